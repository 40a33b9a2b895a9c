#include "data/repositories/repository_fixtures.h"
#include "data/repositories/discount_distribution_repository.h"
#include "data/repositories/order_tip_repository.h"
#include "features/bill/bill_print_service.h"
#include "features/bill/history_bill.h"
#include "features/bill/bot_logo.h"
#include "features/history/local_order_detail.h"
#include "data/repositories/order_history_repository.h"
#include "features/print_queue/print_failure_notice.h"
#include "shared/format/payment_mode.h"
#include "features/print_queue/print_queue_manager.h"
#include "features/print_queue/print_queue_worker.h"
#include "support/async_helpers.h"
#include "support/connectivity_answer.h"
#include "support/manual_clock.h"
#include "support/tcp_sink.h"
#include "support/temp_home.h"

#include "golden.h"

#include <QRegularExpression>

#include <ctime>

namespace tabrune::testing {
namespace {

using namespace bill;
using namespace kitchen;
using namespace records::print;

constexpr qint64 kNow = 1'765'000'000'000;  // Sat 06 Dec 2025, 05:46AM UTC

records::staff::RestaurentEmployeList employee(const QString& uuid, const QString& first, const QString& last)
{
    records::staff::RestaurentEmployeList e;
    e.uuid = uuid;
    e.firstName = first;
    e.lastName = last;
    return e;
}

class BillPrintTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        qputenv("TZ", "UTC");
        tzset();
        RepositoryTest::SetUp();
        clock.install();
        BotLogo::setFolder(home.documents());
        BotLogo::resetForTests();
        ASSERT_TRUE(sink.listen());
        queue = std::make_unique<PrintQueueManager>(helper(), &notice);
        queue->requester = [] { return PrintRequester{"pos-1", "dev-1", "Front", "emp-1", "Maya Chen", "4.0.9+75"}; };
        queue->billPrinterId = [this] { return billPrinterId; };
        queue->printerPort = sink.port();
        worker = std::make_unique<PrintQueueWorker>(helper(), PrintWorkerConfig{}, &notice);
        queue->kickWorker = [this] { worker->kick(); };
        service = std::make_unique<BillPrintService>(helper(), *queue);
        service->settings = [this] { return settings; };

        settings.currencySymbol = QStringLiteral("£");
        settings.unitSubdivision = 100;
        records::venue::PrinterSetup setup;
        setup.restaurantName = "Harbour Kitchen";
        setup.restaurantAddress = "12 Quay Street, Auckland";
        setup.restaurantPhoneNumber = "09 555 0100";
        setup.taxNumber = "123-456-789";
        setup.signOffMessage = "Thank you!";
        setup.printItemCustomization = true;
        settings.restaurant.uuid = "rest-1";
        settings.restaurant.printerSetup = setup;
        settings.staff.employees = {employee("emp-1", "Maya", "Chen"), employee("emp-2", "Ana", "Ruiz"),
                                    employee("emp-3", "Tom", "Hale")};
        settings.staff.signedInUuid = "emp-2";
        settings.staff.signedInName = "Ana Ruiz";
        test::start(worker->start());
    }
    void TearDown() override
    {
        worker->stop();
        // A lane still sending finishes its job by itself: let it, before the database goes.
        EXPECT_TRUE(test::waitUntil([this] { return worker->activeLanes() == 0; }));
        BotLogo::setFolder({});
        BotLogo::resetForTests();
    }

    void addPrinter(const QString& id, bool isDefault)
    {
        insertRow("PrinterTable", values({{"id", id}, {"name", "Counter"}, {"defaultPrinter", isDefault ? 1 : 0},
                                          {"ipAddress", "127.0.0.1"}}));
    }
    // A takeaway order of two lines: Flat White x2 (9.00) and a large soup with croutons (12.55).
    // As the till stores a line: its amount before tax in "itemPrice", its tax in ItemTaxTable
    // rows (the line's "itemTotalTax" column stays empty).
    void addOrder(const QString& orderId, const QString& type = "TakeAway")
    {
        insertRow("OrderTable", values({{"orderId", orderId}, {"orderId1", "1042"}, {"sno", 7}, {"tillName", "Front"},
                                        {"orderType", type}, {"customerName", "Lee"}, {"mobileNumber", "021 555 0199"},
                                        {"orderBillPrintCount", 0}, {"orderRoundOffAmount", -5}, {"tipAmount", 0.0},
                                        {"couponDiscountAmount", 0.0}}));
        const qint64 first =
            insertRow("OrderItemTable", values({{"localItemId", "line-1"}, {"orderId", orderId}, {"itemTitle", "Flat White"},
                                                {"quantity", 2}, {"itemPrice", 7.83}, {"itemTotalPrice", 9.0},
                                                {"orderCreatedByUserUuid", "emp-1"}, {"pack", "false"}, {"deleteFlag", "false"}}));
        insertRow("ItemTaxTable", values({{"itemId", first}, {"localItemId", "line-1"}, {"taxTitle", "GST"}, {"taxAmount", 1.17}}));
        const qint64 second =
            insertRow("OrderItemTable", values({{"localItemId", "line-2"}, {"orderId", orderId}, {"itemTitle", "Seafood Chowder"},
                                                {"quantity", 1}, {"itemPrice", 10.91}, {"itemTotalPrice", 12.55},
                                                {"orderCreatedByUserUuid", "emp-3"}, {"variationTitle", "Large"},
                                                {"itemVariationTitle", "Size"}, {"pack", "false"}}));
        insertRow("ItemTaxTable", values({{"itemId", second}, {"localItemId", "line-2"}, {"taxTitle", "GST"}, {"taxAmount", 1.64}}));
        insertRow("ItemCustomizationTable", values({{"localItemId", "line-2"}, {"optionItems", R"([{"title":"Croutons"}])"}}));
        // A voided line prints nothing.
        insertRow("OrderItemTable", values({{"localItemId", "line-3"}, {"orderId", orderId}, {"itemTitle", "Scone"},
                                            {"quantity", 1}, {"itemTotalPrice", 5.0}, {"deleteFlag", "true"}}));
    }
    QString jobStatus(const QString& id) { return scalar("SELECT Status FROM PrintJobs WHERE JobId = ?", {id}).toString(); }
    QByteArray payload(const QString& id)
    {
        const DbValue v = scalar("SELECT Payload FROM PrintJobs WHERE JobId = ?", {id});
        return v.blob().value_or(v.toString().toUtf8());
    }
    // The bytes the printer received for a job once the worker printed it.
    QByteArray printed(const QString& id)
    {
        EXPECT_TRUE(test::waitUntil([&] { return jobStatus(id) == "PRINTED"; })) << jobStatus(id).toStdString();
        const QByteArray bytes = payload(id);
        EXPECT_TRUE(test::waitUntil([&] { return sink.connections().contains(bytes); }));
        return sink.connections().contains(bytes) ? bytes : QByteArray();
    }

public:
    void add(const QString& table, const DbValues& row) { insertRow(table, row); }

protected:
    BillPrintResult printBill(const QString& orderId, const QString& mode)
    {
        return await(service->printBill(orderId, mode));
    }

    test::TempHome home;
    test::ManualClock clock{kNow};
    test::TcpSink sink;
    QStringList toasts;
    // The till's print notices, toasted into `toasts`.
    PrintFailureToast notice{[this](const QString& t) { toasts << t; }, [] { return true; }};
    std::unique_ptr<PrintQueueManager> queue;
    std::unique_ptr<PrintQueueWorker> worker;
    std::unique_ptr<BillPrintService> service;
    BillSettings settings;
    // The till's connectivity plug-in (nobody answers until a test chooses: the link is unknown).
    test::ConnectivityAnswer link;
    QString billPrinterId;
};

struct BillCase {
    const char* golden;
    const char* paymentMode;
    std::function<void(BillPrintTest&)> setup;
};

class BillGoldenTest : public BillPrintTest, public ::testing::WithParamInterface<BillCase> {};

TEST_P(BillGoldenTest, TheLoopbackPrinterReceivesTheGoldenBill)
{
    addPrinter("p-bill", true);
    addOrder("order-1");
    GetParam().setup(*this);
    const BillPrintResult result = printBill("order-1", QString::fromLatin1(GetParam().paymentMode));
    ASSERT_EQ(result.status, BillPrintStatus::queued) << result.message.toStdString();
    ASSERT_TRUE(result.jobId);
    const QByteArray bytes = printed(*result.jobId);
    EXPECT_EQ(bytes, payload(*result.jobId));
    expectGolden(QString::fromLatin1(GetParam().golden), bytes, *result.jobId);
    // The job row: a bill on the bill printer, for the order, with the till's serial.
    const DbRow job = rows("SELECT * FROM PrintJobs WHERE JobId = ?", {*result.jobId}).front();
    EXPECT_EQ(job.value("EncoderName").toString(), "printBillFunction");
    EXPECT_EQ(job.value("PrintType").toString(), "BOT");
    EXPECT_EQ(job.value("OrderId").toString(), "order-1");
    EXPECT_EQ(job.value("PosOrderId").toString(), "Front-7");
    EXPECT_EQ(job.value("BackendOrderId").toString(), "1042");
    // A printed bill counts: the order's next bill is a duplicate.
    EXPECT_TRUE(test::waitUntil([&] { return scalar("SELECT orderBillPrintCount FROM OrderTable").toInt() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(
    Bills, BillGoldenTest,
    ::testing::Values(
        // A cash sale: 21.55 rounded down by 5 c to 21.50 with the store's own currency symbol.
        BillCase{"cash_sale", "Cash", [](BillPrintTest&) {}},
        // Settled by two employees: the later one is the cashier; two captains took the lines.
        BillCase{"staff_lines", "Cash",
                 [](BillPrintTest& t) {
                     t.add("OrderBillSettlement", values({{"orderId", "order-1"}, {"employeeUuid", "emp-1"},
                                                                {"settlementType", "Card"}, {"amount", 10.0}}));
                     t.add("OrderBillSettlement", values({{"orderId", "order-1"}, {"employeeUuid", "emp-3"},
                                                                {"settlementType", "Cash"}, {"amount", 11.5}}));
                 }},
        // Charged to an account that holds an advance afterwards.
        BillCase{"account_charge_advance", "Account",
                 [](BillPrintTest& t) {
                     t.add("accountTable", values({{"localAccountId", "acc-1"}, {"accountId", "srv-acc-1"},
                                                         {"name", "Harbour Rowing Club Social Fund"}}));
                     t.add("accountTransactionTable",
                                 values({{"localAccountId", "acc-1"}, {"transactionType", "ADD"}, {"transactionAmount", 50.0},
                                         {"createdOn", "1764990000000"}}));
                     t.add("accountTransactionTable",
                                 values({{"localAccountId", "acc-1"}, {"orderID", "order-1"}, {"transactionType", "LESS"},
                                         {"transactionAmount", 21.5}, {"discountAmount", 1.25},
                                         {"createdOn", "1764999000000"}}));
                 }},
        // Charged to an account that owes afterwards: no advance row.
        BillCase{"account_charge_owing", "Account",
                 [](BillPrintTest& t) {
                     t.add("accountTable", values({{"localAccountId", "acc-2"}, {"name", "Quay Office"}}));
                     t.add("accountTransactionTable",
                                 values({{"localAccountId", "acc-2"}, {"orderID", "order-0"}, {"transactionType", "LESS"},
                                         {"transactionAmount", 18.5}, {"createdOn", 1764990000000LL}}));
                     t.add("accountTransactionTable",
                                 values({{"localAccountId", "acc-2"}, {"orderID", "order-1"}, {"transactionType", "LESS"},
                                         {"transactionAmount", 21.5}, {"createdOn", 1764999000000LL}}));
                 }}),
    [](const ::testing::TestParamInfo<BillCase>& info) { return std::string(info.param.golden); });

TEST_F(BillPrintTest, WithoutAPrinterTheBillIsKeptAndPrintsOnceAPrinterIsThere)
{
    addOrder("order-1");
    const BillPrintResult missing = printBill("order-1", "Cash");
    EXPECT_EQ(missing.status, BillPrintStatus::noPrinter);
    EXPECT_EQ(missing.message, "no printer configured");
    ASSERT_TRUE(missing.jobId);
    const DbRow skipped = rows("SELECT * FROM PrintJobs WHERE JobId = ?", {*missing.jobId}).front();
    EXPECT_EQ(skipped.value("Status").toString(), "SKIPPED");
    EXPECT_EQ(skipped.value("Remarks").toString(), "no printer configured");
    EXPECT_EQ(skipped.value("FailureReason").toString(), "NO_PRINTER");
    EXPECT_EQ(skipped.value("PrinterType").toString(), "RECEIPT");
    EXPECT_FALSE(payload(*missing.jobId).isEmpty());
    EXPECT_EQ(toasts, QStringList{"BOT not printed"});

    // A bill printer id whose printer is gone falls back to the default printer.
    billPrinterId = "p-gone";
    addPrinter("p-bill", true);
    const BillPrintResult later = printBill("order-1", "Cash");
    ASSERT_EQ(later.status, BillPrintStatus::queued);
    const QByteArray first = printed(*later.jobId);
    // The skipped bill never printed, so this one is the first: no duplicate mark.
    EXPECT_FALSE(first.contains("DUPLICATE BILL"));
    EXPECT_TRUE(first.contains("TOTAL"));
    ASSERT_TRUE(test::waitUntil([&] { return scalar("SELECT orderBillPrintCount FROM OrderTable").toInt() == 1; }));

    const BillPrintResult again = printBill("order-1", "Cash");
    ASSERT_EQ(again.status, BillPrintStatus::queued);
    EXPECT_TRUE(printed(*again.jobId).contains("DUPLICATE BILL"));
}

TEST_F(BillPrintTest, TheDiscountAndTheTipStoredOnTheOrderPrintOnTheBill)
{
    addPrinter("p-bill", true);
    addOrder("order-1");
    data::OrderDiscount flat;
    flat.discountType = "FlatDiscount";
    flat.discountValue = 2.55;
    flat.amount = 2.55;
    ASSERT_EQ(await(data::DiscountDistributionRepository(helper()).storeOrderDiscount("order-1", flat, kNow)).value(),
              data::DiscountWrite::stored);
    ASSERT_EQ(await(data::OrderTipRepository(helper()).storeTip("order-1", 5.75, kNow)).value(), data::TipWrite::stored);
    const BillPrintResult result = printBill("order-1", "Cash");
    ASSERT_EQ(result.status, BillPrintStatus::queued) << result.message.toStdString();
    const QByteArray bytes = printed(*result.jobId);
    // 21.55 less 2.55, plus a 5.75 tip, less the 5 c round-off: 24.70.
    EXPECT_TRUE(bytes.contains("Discount")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("2.55")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("Voluntary Tip")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("5.75")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("24.70")) << bytes.toStdString();
}

// The bill is a tax invoice: its GST row states the tax the customer pays, the tip's included.
// The goods carry 1.17 + 1.64 = 2.81; a 10.00 tip stored as 11.50 with its 15 % carries 1.50
// (11.50 - 11.50 / 1.15); so 4.31, whether the rate is still the store's (the bill printed
// before the order closes) or already the order's own.
TEST_F(BillPrintTest, TheGstRowCountsTheTaxInTheTip)
{
    addPrinter("p-bill", true);
    const auto gstRow = [](const QByteArray& bytes) {
        const QRegularExpression row(QStringLiteral("GST Amount\\D*?(\\d+\\.\\d\\d)"));
        const QRegularExpressionMatch m = row.match(QString::fromLatin1(bytes));
        return m.hasMatch() ? QStringLiteral("GST Amount ") + m.captured(1) : QString();
    };
    settings.restaurant.tipPercentage = 15.0;
    const struct {
        const char* orderId;
        double tip;
        double storedRate;
        const char* row;
    } cases[] = {{"order-none", 0.0, 0.0, "GST Amount 2.81"},
                 {"order-store", 11.5, 0.0, "GST Amount 4.31"},
                 {"order-own", 11.5, 15.0, "GST Amount 4.31"}};
    for (const auto& c : cases) {
        addOrder(c.orderId);
        if (c.tip > 0) {
            ASSERT_EQ(await(data::OrderTipRepository(helper()).storeTip(c.orderId, c.tip, kNow)).value(), data::TipWrite::stored);
        }
        exec("UPDATE OrderTable SET tipPercentage = ? WHERE orderId = ?", {c.storedRate, QString::fromLatin1(c.orderId)});
        const BillPrintResult result = printBill(c.orderId, "Cash");
        ASSERT_EQ(result.status, BillPrintStatus::queued) << result.message.toStdString();
        EXPECT_EQ(gstRow(printed(*result.jobId)), QString::fromLatin1(c.row)) << c.orderId;
    }
}

// What one row of a printed bill shows: the first capture of `pattern` in the bill's text, its
// columns' bold switches left out.
QString billRow(QByteArray bytes, const char* pattern)
{
    bytes.replace(QByteArray("\x1b" "E\x00", 3), QByteArray()).replace(QByteArray("\x1b" "E\x01", 3), QByteArray());
    return QRegularExpression(QString::fromLatin1(pattern)).match(QString::fromLatin1(bytes)).captured(1).trimmed();
}

// An order paid half in cash and half by card prints the same tax, total and payment mode on its
// paid bill and on every reprint from the order history: of the till's own copy of the order and
// of the back office's. Worked by hand: a fish and chips 55.00 (50.00 + GST 5.00) and a lemonade
// 22.00 (20.00 + GST 2.00), 77.00 with GST 7.00 at 10 %; 5.00 off leaves 72.00, which holds
// 72.00 - 72.00 / 1.1 = 72.00 - 65.45 = 6.55 of GST; a 5.00 tip with its 15 % is 5.75 and holds
// 0.75: GST 6.55 + 0.75 = 7.30, total 72.00 + 5.75 = 77.75, paid 38.90 in cash, then 38.85 by card.
TEST_F(BillPrintTest, ASplitOrdersReprintsStateThePaidBillsTaxTotalAndPaymentMode)
{
    addPrinter("p-bill", true);
    insertRow("OrderTable", values({{"orderId", "order-77"}, {"orderId1", "1077"}, {"sno", 77}, {"tillName", "Front"},
                                    {"orderType", "DineIn"}, {"orderStatus", "Delivered"}, {"orderBillPrintCount", 0},
                                    {"orderRoundOffAmount", 0}, {"couponDiscountAmount", 5.0}, {"tipAmount", 5.75},
                                    {"tipPercentage", 15.0}, {"orderSettledDateTime", "1765000000000"}}));
    const qint64 fish = insertRow("OrderItemTable", values({{"localItemId", "l-1"}, {"orderId", "order-77"}, {"itemTitle", "Fish and Chips"},
                                                            {"quantity", 1}, {"itemPrice", 50.0}, {"itemTotalPrice", 55.0},
                                                            {"deleteFlag", "false"}}));
    insertRow("ItemTaxTable", values({{"itemId", fish}, {"localItemId", "l-1"}, {"taxTitle", "GST"}, {"taxAmount", 5.0}}));
    const qint64 lemonade = insertRow("OrderItemTable", values({{"localItemId", "l-2"}, {"orderId", "order-77"}, {"itemTitle", "Lemonade"},
                                                                {"quantity", 1}, {"itemPrice", 20.0}, {"itemTotalPrice", 22.0},
                                                                {"deleteFlag", "false"}}));
    insertRow("ItemTaxTable", values({{"itemId", lemonade}, {"localItemId", "l-2"}, {"taxTitle", "GST"}, {"taxAmount", 2.0}}));
    insertRow("OrderBillSettlement", values({{"seqId", 1}, {"orderId", "order-77"}, {"settlementSection", "Split"},
                                             {"settlementType", "Cash"}, {"amount", 38.9}}));
    insertRow("OrderBillSettlement", values({{"seqId", 2}, {"orderId", "order-77"}, {"settlementSection", "Split"},
                                             {"settlementType", "Card"}, {"amount", 38.85}}));
    struct Shown {
        QString gst, total, mode;
    };
    const auto shownOn = [](const QByteArray& bytes) {
        return Shown{billRow(bytes, "GST Amount\\D*?(\\d+\\.\\d\\d)"), billRow(bytes, "TOTAL\\D*?(\\d+\\.\\d\\d)"),
                     billRow(bytes, "Payment Mode +([A-Za-z][A-Za-z ,]*[A-Za-z])")};
    };
    const auto expectTheBills = [](const Shown& shown, const char* what) {
        EXPECT_EQ(shown.gst, "7.30") << what;
        EXPECT_EQ(shown.total, "77.75") << what;
        EXPECT_EQ(shown.mode, "Cash, Card") << what;
    };

    // The paid bill, printed once the card took the rest: the card was the last tender.
    const BillPrintResult paid = printBill("order-77", "Card");
    ASSERT_EQ(paid.status, BillPrintStatus::queued) << paid.message.toStdString();
    expectTheBills(shownOn(printed(*paid.jobId)), "the paid bill");

    // The order history's copy of the order while the till holds it, and its reprint.
    const auto rows = await(data::OrderHistoryRepository(helper()).orderByEitherId("order-77"));
    ASSERT_TRUE(rows.ok() && rows->has_value());
    records::orderdetail::OrderDetailModel local =
        history::LocalOrderDetail::apply(**rows, history::LocalDetailContext{100, QStringLiteral("Front"), {}});
    const QString mode = history::LocalOrderDetail::loadPaymentMode((*rows)->settlements);
    const BillPrintResult again = await(service->printHistoryBill(local, "order-77", mode, PrintAction::historyBot, "k-local"));
    ASSERT_EQ(again.status, BillPrintStatus::queued) << again.message.toStdString();
    expectTheBills(shownOn(printed(*again.jobId)), "the reprint of the till's own copy");

    // The back office's copy, once uploaded: numbered, with the tax the till sent (7.30 in cents).
    records::orderdetail::OrderDetailModel server = local;
    server.orderId = QStringLiteral("BO-1077");
    server.fyInvoiceNumber = QStringLiteral("1077");
    ASSERT_EQ(server.orderTaxTotal.get<double>(), 730);
    const BillPrintResult reprint = await(service->printHistoryBill(server, "BO-1077", paymentModeOf(server.orderBillSettlementList),
                                                                    PrintAction::historyBot, "k-server"));
    ASSERT_EQ(reprint.status, BillPrintStatus::queued) << reprint.message.toStdString();
    expectTheBills(shownOn(printed(*reprint.jobId)), "the reprint of the back office's copy");
}

TEST_F(BillPrintTest, TheDrawerKickIsFiveBytesOnTheDefaultPrinter)
{
    const BillPrintResult none = await(service->openCashDrawer());
    EXPECT_EQ(none.status, BillPrintStatus::noPrinter);
    EXPECT_EQ(none.message, "no printer configured");
    EXPECT_TRUE(toasts.isEmpty());  // a drawer job raises no notice

    addPrinter("p-bill", true);
    const BillPrintResult kicked = await(service->openCashDrawer());
    ASSERT_EQ(kicked.status, BillPrintStatus::queued);
    EXPECT_EQ(printed(*kicked.jobId), QByteArray("\x1b\x70\x30\x33\x30", 5));
    const DbRow job = rows("SELECT * FROM PrintJobs WHERE JobId = ?", {*kicked.jobId}).front();
    EXPECT_EQ(job.value("EncoderName").toString(), "openCashDrawer");
    EXPECT_EQ(job.value("PrintType").toString(), "DRAWER");
    EXPECT_EQ(job.value("ActionType").toString(), "SETTLEMENT_OPEN_DRAWER");
}

// A bill printer on this machine (a loopback address) needs no link at all.
TEST_F(BillPrintTest, OnlyAReportedMobileOrMissingLinkStopsTheBill)
{
    addPrinter("p-bill", true);
    addOrder("order-1");
    const QString lan = QStringLiteral("192.168.1.50");  // refused before a send: never contacted
    const QString here = QStringLiteral("127.0.0.1");
    struct Case {
        std::optional<QStringList> link;
        QString address;
        BillPrintStatus expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, here, BillPrintStatus::queued},  // no network manager: the link is unknown
        {QStringList{}, here, BillPrintStatus::queued},
        {QStringList{"ethernet"}, here, BillPrintStatus::queued},
        {QStringList{"wifi", "mobile"}, here, BillPrintStatus::queued},
        {QStringList{"other"}, here, BillPrintStatus::queued},
        {QStringList{"mobile"}, lan, BillPrintStatus::notConnected},
        {QStringList{"none"}, lan, BillPrintStatus::notConnected},
        {QStringList{"none"}, here, BillPrintStatus::queued},
        {QStringList{"mobile"}, here, BillPrintStatus::queued},
    };
    for (const Case& c : cases) {
        link.answer(c.link);
        exec("UPDATE PrinterTable SET ipAddress = ?", {c.address});
        const qint64 before = scalar("SELECT COUNT(*) FROM PrintJobs").toInt();
        const BillPrintResult result = printBill("order-1", "Cash");
        EXPECT_EQ(result.status, c.expected)
            << (c.link ? c.link->join(",").toStdString() : "unknown") << " " << c.address.toStdString();
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM PrintJobs").toInt() - before, c.expected == BillPrintStatus::queued ? 1 : 0);
    }
}

TEST_F(BillPrintTest, AnUnknownOrderOrAnUnreadableLineStoresNoBill)
{
    addPrinter("p-bill", true);
    EXPECT_EQ(printBill("order-x", "Cash").status, BillPrintStatus::noOrder);
    addOrder("order-1");
    exec("UPDATE OrderItemTable SET itemTotalPrice = 'abc' WHERE localItemId = 'line-1'");
    const BillPrintResult broken = printBill("order-1", "Cash");
    EXPECT_EQ(broken.status, BillPrintStatus::error);
    EXPECT_TRUE(broken.message.contains("line-1")) << broken.message.toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM PrintJobs").toInt(), 0);
}

TEST_F(BillPrintTest, ASignatureReceiptPrintsAndMakesTheNextBillADuplicate)
{
    addPrinter("p-bill", true);
    addOrder("order-1");
    SignatureReceipt receipt;
    receipt.eftposReceiptText = "HARBOUR KITCHEN\n*** EFTPOS ***\nCREDIT  VISA\nREF123456 AUTH0042\nTOTAL NZD25.00\nTHANK YOU";
    receipt.amount = 25;
    const BillPrintResult signature = await(service->printSignatureReceipt("order-1", receipt));
    ASSERT_EQ(signature.status, BillPrintStatus::queued);
    const QByteArray bytes = printed(*signature.jobId);
    expectGolden("signature_terminal_text", bytes, *signature.jobId);
    ASSERT_TRUE(test::waitUntil([&] { return scalar("SELECT orderBillPrintCount FROM OrderTable").toInt() == 1; }));
    const BillPrintResult bill = printBill("order-1", "Card");
    ASSERT_EQ(bill.status, BillPrintStatus::queued);
    EXPECT_TRUE(printed(*bill.jobId).contains("DUPLICATE BILL"));
}

// The back office's copy of an order this till never held: a burger x2 with a surcharge and a
// cheese option, a voided line, a coupon, a tip, a card charge and a round-off (minor units).
records::orderdetail::OrderDetailModel serverOrder()
{
    const nlohmann::ordered_json order = {
        {"orderId", "BO-77"}, {"posOrderId", "12"}, {"posDeviceDetail", {{"parentTitle", "Bar"}}},
        {"orderType", "TakeAway"}, {"tokenNumber", "A7"}, {"tabName", "Kim"},
        {"orderSettledDateTimestamp", 1'700'000'000'000}, {"orderBillPrintCount", 1},
        {"orderSubTotal", 2174}, {"orderTotal", 2250}, {"couponDiscountAmount", 500}, {"tipAmount", 300},
        {"orderChargeTotal", 250}, {"orderRoundOffAmount", -3},
        {"orderBillSettlementList", {{{"settlementType", "Card"}, {"amount", 2550}}}},
        {"foodOrderItems",
         {{{"itemDetail", {{"parentTitle", "Burger"}}}, {"quantity", 2}, {"itemTotalPrice", 2500},
           {"itemSurchargeAmount", 50}, {"taxes", {{{"taxTitle", "GST"}, {"taxAmount", 326}}}},
           {"itemCustomizations", {{{"title", "Extras"}, {"customizationOptions", {{{"title", "Cheese"}}}}}}}},
          {{"itemDetail", {{"parentTitle", "Fries"}}}, {"orderItemStatus", "Deleted"}, {"quantity", 1},
           {"itemTotalPrice", 600}, {"taxes", {{{"taxTitle", "GST"}, {"taxAmount", 78}}}}}}}};
    QString error;
    auto read = records::orderdetail::OrderDetailModel::tryFromJson(order, &error);
    EXPECT_TRUE(read) << error.toStdString();
    return read.value_or(records::orderdetail::OrderDetailModel{});
}

TEST_F(BillPrintTest, TheBillOfAnOrderThisTillNeverHeldPrintsFromTheBackOfficesCopyAlone)
{
    addPrinter("p-bill", true);
    addOrder("order-1");  // open on this till meanwhile: nothing of it reaches the reprint
    const BillPrintResult result = await(service->printHistoryBill(serverOrder(), "BO-77", "Card"));
    ASSERT_EQ(result.status, BillPrintStatus::queued) << result.message.toStdString();
    const QByteArray bytes = printed(*result.jobId);
    expectGolden("history_server_order", bytes, *result.jobId);
    EXPECT_TRUE(bytes.contains("DUPLICATE BILL"));
    EXPECT_TRUE(bytes.contains("Burger"));
    EXPECT_FALSE(bytes.contains("Fries"));
    EXPECT_FALSE(bytes.contains("Flat White"));
    EXPECT_EQ(scalar("SELECT EncoderName FROM PrintJobs WHERE JobId = ?", {*result.jobId}).toString(), "printHistoryBillFunction");
    // the open order's print count is untouched
    EXPECT_EQ(scalar("SELECT orderBillPrintCount FROM OrderTable WHERE orderId = 'order-1'").toInt(), 0);
}

// The GST of a past order's bill takes off the order's account discount: the till's own record
// of it first, else the back office's "Account" entries; another tender's field never counts.
TEST_F(BillPrintTest, AHistoryBillsGstTakesOffOnlyTheOrdersAccountDiscount)
{
    addPrinter("p-bill", true);
    int printed_ = 0;
    const auto gstPrinted = [this, &printed_](const nlohmann::ordered_json& settlements, const char* localId) {
        records::orderdetail::OrderDetailModel order = serverOrder();
        order.orderBillSettlementList = settlements;
        if (localId)
            order.localOrderId = QString::fromLatin1(localId);
        const BillPrintResult result = await(service->printHistoryBill(order, "BO-77", "Card", PrintAction::historyBot,
                                                                       QStringLiteral("k-") + QString::number(++printed_)));
        EXPECT_EQ(result.status, BillPrintStatus::queued) << result.message.toStdString();
        const QRegularExpression gst(QStringLiteral("GST Amount[^0-9]+([0-9.]+)"));
        return result.jobId ? gst.match(QString::fromLatin1(printed(*result.jobId))).captured(1) : QString();
    };
    using J = nlohmann::ordered_json;
    EXPECT_EQ(gstPrinted(J::array({{{"settlementType", "Card"}, {"amount", 2550}}}), nullptr), "2.67");
    EXPECT_EQ(gstPrinted(J::array({{{"settlementType", "Card"}, {"amount", 2550}, {"accountDiscountAmount", 500}}}), nullptr), "2.67");
    const QString lowered = gstPrinted(J::array({{{"settlementType", "Account"}, {"amount", 2050}, {"accountDiscountAmount", 500}}}), nullptr);
    EXPECT_NE(lowered, "2.67");
    exec("INSERT INTO OrderBillSettlement (orderId, settlementType, amount, accountDiscountAmount) VALUES ('L-77', 'Account', 20.5, 5.0)");
    EXPECT_EQ(gstPrinted(J::array({{{"settlementType", "Card"}, {"amount", 2550}}}), "L-77"), lowered) << "the till's own record";
}

// A home delivery known only from the back office's copy: its address, one line or by its
// parts, shows on the bill and is kept for the order, so the next print finds it without the copy.
TEST_F(BillPrintTest, ADeliveryAddressOnlyInTheBackOfficesCopyShowsAndIsKeptForTheNextPrint)
{
    addPrinter("p-bill", true);
    struct Case {
        const char* what;
        nlohmann::ordered_json address;
        const char* localId;  // the copy's local order id ("" for none)
        const char* orderType;
        const char* shown;    // the kept and printed address ("" for none)
        const char* keptFor;  // the id it is kept under ("": the back office's id)
    };
    const std::vector<Case> cases = {
        {"by its parts", {{"uuid", "ad-1"}, {"addressLine1", " 1 Harbour St "}, {"addressLine2", "null"}, {"addressLine3", "Ponsonby"},
                          {"pinCode", 1011}},
         "L-7", "HomeDelivery", "1 Harbour St, Ponsonby, 1011", "L-7"},
        {"one line", "  22 Quay Rd, Parnell  ", "", "HomeDelivery", "22 Quay Rd, Parnell", ""},
        {"empty parts", {{"addressLine1", ""}, {"addressLine2", "NULL"}}, "L-9", "HomeDelivery", "", ""},
        {"not a delivery", {{"addressLine1", "5 Wharf St"}}, "L-10", "TakeAway", "", ""},
        {"another shape", nlohmann::ordered_json::array({"5 Wharf St"}), "L-11", "HomeDelivery", "", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString serverId = QStringLiteral("BO-%1").arg(78 + n++);
        nlohmann::ordered_json copy = {{"orderId", serverId.toStdString()}, {"localOrderId", c.localId},
                                       {"orderType", c.orderType}, {"orderTotal", 1000},
                                       {"deliveryAddressDetail", c.address}};
        auto order = records::orderdetail::OrderDetailModel::tryFromJson(copy, nullptr);
        ASSERT_TRUE(order);
        const BillPrintResult first = await(service->printHistoryBill(*order, serverId, "Cash"));
        ASSERT_EQ(first.status, BillPrintStatus::queued) << first.message.toStdString();
        const QString keptUnder = QByteArray(c.keptFor).isEmpty() ? serverId : QString::fromLatin1(c.keptFor);
        const DbRows kept = rows("SELECT orderId, serverOrderId, address FROM OrderDeliveryAddress WHERE serverOrderId = ?",
                                 {serverId});
        if (QByteArray(c.shown).isEmpty()) {
            EXPECT_TRUE(kept.empty());
            EXPECT_FALSE(printed(*first.jobId).contains("Address"));
            continue;
        }
        EXPECT_TRUE(printed(*first.jobId).contains(c.shown));
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept.front().value("orderId").toString(), keptUnder);
        EXPECT_EQ(kept.front().value("address").toString(), QString::fromUtf8(c.shown));
        // The next print of the order, from a copy without the address, finds the kept one.
        copy.erase("deliveryAddressDetail");
        auto again = records::orderdetail::OrderDetailModel::tryFromJson(copy, nullptr);
        ASSERT_TRUE(again);
        const BillPrintResult second = await(service->printHistoryBill(*again, serverId, "Cash"));
        ASSERT_EQ(second.status, BillPrintStatus::queued);
        EXPECT_TRUE(printed(*second.jobId).contains(c.shown));
    }
}

// Rows of the history bill, read from its bytes.
TEST(HistoryBill, ItsRowsComeFromTheOrdersOwnFigures)
{
    qputenv("TZ", "UTC");
    tzset();
    BillSettings settings;
    settings.currencySymbol = QStringLiteral("$");
    settings.unitSubdivision = 100;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(kNow);
    const auto encode = [&](const records::orderdetail::OrderDetailModel& order, const HistoryBillFacts& facts = {}) {
        const HistoryBill bill = layOutHistoryBill(order, QStringLiteral("BO-77"), QStringLiteral("Card"), settings, facts,
                                                   QStringLiteral("k"), now);
        return QString::fromLatin1(printHistoryBillFunction(bill.receipt, bill.values, QString()));
    };
    const auto order = serverOrder();
    const QString bill = encode(order);
    EXPECT_TRUE(bill.contains("Tuesday 14 Nov 2023, 10:13PM")) << bill.toStdString();
    EXPECT_TRUE(bill.contains("25.00"));
    EXPECT_TRUE(bill.contains("Surcharge"));
    EXPECT_EQ(bill.count("Card Surcharge"), 1);  // the order's own card charge; the payment screen's never
    EXPECT_TRUE(bill.contains("2.50"));
    EXPECT_TRUE(bill.contains("5.00"));  // the coupon
    EXPECT_TRUE(bill.contains("Voluntary Tip"));
    EXPECT_TRUE(bill.contains("(-)"));
    // The order's total 22.50 (its tip inside it, as the till uploads it) - 0.03 + the card charge 2.50
    EXPECT_TRUE(bill.contains("$24.97")) << bill.toStdString();
    EXPECT_TRUE(bill.contains("GST Amount              "));

    struct Case {
        const char* what;
        std::function<void(records::orderdetail::OrderDetailModel&)> change;
        const char* shows;
        const char* hides;
    };
    const std::vector<Case> cases = {
        {"no settle or creation time: no date", [](auto& o) { o.orderSettledDateTimestamp = nullptr; }, "", "Date"},
        {"a creation time of 0: no date",
         [](auto& o) {
             o.orderSettledDateTimestamp = nullptr;
             o.createdAtTimestamp = 0;
         },
         "", "Date"},
        {"a negative coupon prints", [](auto& o) { o.couponDiscountAmount = -500; }, "-5.00", ""},
        {"a total that is not a number counts 0", [](auto& o) { o.orderTotal = "abc"; }, "$2.47", ""},
        // The tip is never added to the order's total a second time, numbered or not.
        {"a fiscal-year number changes nothing of the total",
         [](auto& o) { o.fyInvoiceNumber = QStringLiteral("FY-1"); }, "$24.97", "$27.97"},
        {"a tip with its tax rate adds its tax to the GST, not to the total",
         [](auto& o) { o.tipPercentage = 15; }, "$24.97", "$27.97"},
        {"no card charge, no row", [](auto& o) { o.orderChargeTotal = nullptr; }, "", "Card Surcharge"},
    };
    for (const Case& c : cases) {
        auto changed = order;
        c.change(changed);
        const QString text = encode(changed);
        if (*c.shows) {
            EXPECT_TRUE(text.contains(QLatin1String(c.shows))) << c.what << "\n" << text.toStdString();
        }
        if (*c.hides) {
            EXPECT_FALSE(text.contains(QLatin1String(c.hides))) << c.what;
        }
    }

    // "GST Amount" is the tax cut at two decimals, never a cent short of the tax: the double
    // product of these taxes with 100 truncates to a cent less.
    const auto gstRow = [](const QString& text) {
        const qsizetype at = text.indexOf(QLatin1String("GST Amount"));
        return at < 0 ? QString() : text.mid(at, text.indexOf(QLatin1Char('\n'), at) - at);
    };
    // A plain order: one line of 10.00 before its tax, nothing off or added, so the GST is the tax.
    const auto plainOrder = [](int taxMinor) {
        const nlohmann::ordered_json order = {
            {"orderId", "BO-9"}, {"orderType", "TakeAway"}, {"orderSettledDateTimestamp", 1'700'000'000'000},
            {"orderSubTotal", 1000}, {"orderTotal", 1000 + taxMinor},
            {"orderBillSettlementList", {{{"settlementType", "Card"}, {"amount", 1000 + taxMinor}}}},
            {"foodOrderItems",
             {{{"itemDetail", {{"parentTitle", "Tea"}}}, {"quantity", 1}, {"itemTotalPrice", 1000 + taxMinor},
               {"taxes", {{{"taxTitle", "GST"}, {"taxAmount", taxMinor}}}}}}}};
        auto read = records::orderdetail::OrderDetailModel::tryFromJson(order);
        EXPECT_TRUE(read);
        return read.value_or(records::orderdetail::OrderDetailModel{});
    };
    for (const auto& [minor, shown] : std::vector<std::pair<int, const char*>>{
             {29, "0.29"}, {113, "1.13"}, {435, "4.35"}, {57, "0.57"}, {201, "2.01"}}) {
        const QString row = gstRow(encode(plainOrder(minor)));
        EXPECT_TRUE(row.contains(QLatin1String(" ") + QLatin1String(shown))) << minor << ": " << row.toStdString();
    }

    // The item text lines and the figures the receipt carries.
    const HistoryBill laid = layOutHistoryBill(order, QStringLiteral("BO-77"), QStringLiteral("Card"), settings, {}, "k", now);
    ASSERT_EQ(laid.itemTexts.size(), 1);
    EXPECT_EQ(laid.itemTexts.front(), "1. Burger 2.0 25.00\n  > Cheese\n");
    EXPECT_DOUBLE_EQ(laid.receipt.taxTotal(), 3.26);  // the voided line's tax is left out
    EXPECT_DOUBLE_EQ(laid.receipt.surchargeTotal().value_or(0), 0.5);
    EXPECT_EQ(laid.info.tillSerial, "Bar-12");
    EXPECT_EQ(laid.receipt.tokenNumber(), "A7");
    EXPECT_EQ(laid.receipt.customerName(), "Kim");

    // A receipt that carries no tip still prints its bill: no tip row, the same total.
    const ReceiptWidget r = laid.receipt;
    const ReceiptWidget untipped(r.staffName(), r.deliveryProvider(), r.isDuplicate(), r.itemLines(), r.orderNumber(),
                                 r.discount(), r.grandTotal(), r.taxTotal(), r.orderTime(), r.otherItemLines(), r.totalText(),
                                 r.paymentMode(), r.customerPhone(), r.printedTime(), r.captureKey(), r.customerName(),
                                 r.tableNumber(), r.taxWiseTotal(), r.tokenNumber());
    QString plain;
    EXPECT_NO_THROW(plain = QString::fromLatin1(printHistoryBillFunction(untipped, laid.values, QString())));
    EXPECT_FALSE(plain.contains("Voluntary Tip"));
    EXPECT_TRUE(plain.contains("$22.50")) << plain.toStdString();  // the order total alone: this receipt carries no round-off or card charge
}

// The card surcharge the payment screen's terminal reported prints on the bill of the order that
// screen settles, before the order's own card charge, and is not added to the total; the
// payment screen's surcharge of another order never shows.
TEST(HistoryBill, ThePaymentScreensCardSurchargeShowsOnlyOnItsOwnOrdersBill)
{
    qputenv("TZ", "UTC");
    tzset();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(kNow);
    struct Case {
        const char* what;
        const char* paying;  // the payment screen's order
        double surcharge;    // its terminal's card surcharge
        const char* localId; // the copy's local order id
        QStringList rows;    // the "Card Surcharge" figures, in print order
    };
    const std::vector<Case> cases = {
        {"the order on the payment screen by its server id", "BO-77", 1.0, "", {"1.00", "2.50"}},
        {"the order on the payment screen by its local id", "L-77", 1.0, "L-77", {"1.00", "2.50"}},
        {"another order on the payment screen", "order-9", 1.0, "L-77", {"2.50"}},
        {"no payment screen", "", 1.0, "", {"2.50"}},
        {"no surcharge reported", "BO-77", 0.0, "", {"2.50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BillSettings settings;
        settings.currencySymbol = QStringLiteral("$");
        settings.paymentOrderId = QString::fromLatin1(c.paying);
        settings.paymentCardSurcharge = c.surcharge;
        auto order = serverOrder();
        if (*c.localId)
            order.localOrderId = QString::fromLatin1(c.localId);
        const HistoryBill bill = layOutHistoryBill(order, QStringLiteral("BO-77"), QStringLiteral("Card"), settings, {},
                                                   QStringLiteral("k"), now);
        const QString text = QString::fromLatin1(printHistoryBillFunction(bill.receipt, bill.values, QString()));
        QStringList figures;
        const QRegularExpression row(QStringLiteral("Card Surcharge\\D*?(\\d+\\.\\d\\d)"));
        for (auto it = row.globalMatch(text); it.hasNext();)
            figures << it.next().captured(1);
        EXPECT_EQ(figures, c.rows) << text.toStdString();
        // 22.50 - 0.03 + the order's card charge 2.50 alone.
        EXPECT_TRUE(text.contains("$24.97")) << text.toStdString();
    }
}

}  // namespace
}  // namespace tabrune::testing
