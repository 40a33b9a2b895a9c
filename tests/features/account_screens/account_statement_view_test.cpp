// The statement in the Accounts screen's account pane, offscreen against the till's database and
// the back-office stand-in: the ranges, the rows newest first with their texts and balances, the
// closing row, a charge opening to its stored lines or to the back office's copy (with the
// failure and "Retry"), the open row kept or closed when the host loads again, and the reprints.
#include "data/data_fixture.h"

#include "data/api/back_office_api.h"
#include "features/account_screens/account_order_detail_service.h"
#include "features/account_screens/account_statement_view.h"
#include "features/bill/account_ticket_builder.h"
#include "features/print_queue/print_queue_manager.h"
#include "support/installed_cart_source.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTest>

#include <ctime>

using namespace tabrune;
using namespace tabrune::account_screens;
using data::AccountStatementEntry;
using data::AccountStatementKind;
using Json = nlohmann::ordered_json;

namespace {

// The back office's order history, as the start keeps it (it holds nothing).
HistoryApi statementHistoryReads;

// The address asked for order SRV-1, which the tests both answer and count.
const QByteArray kServerOrderPath = "/pos/v1/restaurant-employee/get-order-details/SRV-1";

// Builds the view's services over the shared test database, with the back office's answers set by
// each test and the notices collected in a list.
class AccountStatementViewTest : public DataFixture {
protected:
    void SetUp() override
    {
        qputenv("TZ", "UTC");
        tzset();
        DataFixture::SetUp();
        // The database helper is one shared instance, so rows from an earlier test have to go
        // before this test adds its own.
        emptyDatabase();
        signInFully();
        statements = std::make_shared<data::AccountStatementService>(DatabaseHelper::instance());
        orders = std::make_unique<AccountOrderDetailService>(DatabaseHelper::instance(), statementHistoryReads, printQueue);
        tickets = std::make_unique<bill::AccountTicketBuilder>(DatabaseHelper::instance(), printQueue, tabrune::test::installedCartSource());
        // 14 December 2025, 10:00 UTC.
        clock.setNow(QDateTime(QDate(2025, 12, 14), QTime(10, 0)).toMSecsSinceEpoch());
        insert("accountTable", {{"localAccountId", QStringLiteral("acc-1")}, {"name", QStringLiteral("Harbour Rowing Club")},
                                {"accountLimit", 500.0}, {"usedLimit", 0.0}, {"accountType", QStringLiteral("Corporate")}});
        // The reprints need a default printer to be accepted.
        insert("PrinterTable", {{"id", QStringLiteral("p-1")}, {"name", QStringLiteral("Counter")}, {"defaultPrinter", qint64(1)},
                                {"ipAddress", QStringLiteral("127.0.0.1")}});
    }

    // A day of December 2025 at a whole hour, in milliseconds. The fixture's zone makes it UTC.
    static qint64 at(int day, int hour) { return QDateTime(QDate(2025, 12, day), QTime(hour, 0)).toMSecsSinceEpoch(); }

    // Writes the five cells each row needs and then the extra ones. A column that is not named is
    // left out of the insert altogether.
    void ledger(const QString& id, const char* type, double amount, qint64 when, std::vector<std::pair<QString, DbValue>> more = {})
    {
        std::vector<std::pair<QString, DbValue>> cells{{"localAccountId", QStringLiteral("acc-1")},
                                                        {"localAccountTransactionId", id},
                                                        {"transactionType", QString::fromLatin1(type)},
                                                        {"transactionAmount", amount},
                                                        {"createdOn", QString::number(when)}};
        for (auto& cell : more)
            cells.push_back(std::move(cell));
        insert("accountTransactionTable", std::move(cells));
    }

    // The account's five rows of December: a charge with its lines stored here, a charge whose
    // order only the back office has, a payment by another tender, a write-off and a cash payment
    // that leaves an advance.
    void december()
    {
        ledger(QStringLiteral("t1"), "LESS", 40.0, at(2, 12), {{"orderID", QStringLiteral("LOC-1")}, {"note", QStringLiteral("101")},
                                                               {"discountAmount", 2.0}, {"remark", QStringLiteral("Team lunch")}});
        // The flags are the texts "true" and "false", as in a stored order. The deleted Lemonade
        // has a discount of 4.00 so that a total which wrongly includes it would show 5.00 instead
        // of 1.00.
        const Json lines = Json::array({{{"itemTitle", "Fish and Chips"}, {"quantity", 2}, {"itemPrice", 15.0}, {"itemTotalPrice", 30.0},
                                         {"itemDiscount", 1.0}, {"itemSurchargeAmount", 0.5}, {"deleteFlag", "false"}},
                                        {{"itemTitle", "Lemonade"}, {"quantity", 1}, {"itemPrice", 5.0}, {"itemTotalPrice", 5.0},
                                         {"itemDiscount", 4.0}, {"deleteFlag", "true"}}});
        // The order id LOC-1 links these lines to the charge t1; t2 gets no such row, which forces
        // its lines to come from the back office.
        insert("accountOrderTable", {{"accountId", QStringLiteral("acc-1")}, {"orderID", QStringLiteral("LOC-1")},
                                     {"orderJSON", QString::fromStdString(lines.dump())}});
        // The empty note makes this charge show a dash in place of a bill number.
        ledger(QStringLiteral("t2"), "LESS", 24.5, at(5, 12), {{"orderID", QStringLiteral("SRV-1")}, {"note", QString()}});
        ledger(QStringLiteral("t3"), "ADD", 20.0, at(8, 12), {{"paymentType", QStringLiteral("Other")}, {"otherPaymentType", QStringLiteral("Voucher")}});
        ledger(QStringLiteral("t4"), "ADD", 4.5, at(10, 12), {{"paymentType", QStringLiteral("ClearBalance")}});
        // The balance runs 40.00, 64.50, 44.50, 40.00 and, after this payment, -10.00.
        ledger(QStringLiteral("t5"), "ADD", 50.0, at(12, 12), {{"paymentType", QStringLiteral("Cash")}});
    }

    // Returns a shown view whose first load has ended. The view borrows the order and ticket
    // services as plain pointers, so it must be destroyed before the fixture, as a local in a test
    // body is.
    std::unique_ptr<AccountStatementView> view(const QString& account = QStringLiteral("acc-1"), int revision = 0)
    {
        AccountStatementViewServices s;
        s.statements = statements;
        s.orderDetails = orders.get();
        s.tickets = tickets.get();
        s.notice = [this](QString message) { told << message; };
        s.currencySymbol = QStringLiteral("$");
        auto v = std::make_unique<AccountStatementView>(std::move(s), account, revision);
        v->resize(1000, 700);
        v->show();
        // EXPECT is used because ASSERT can only stand in a function that returns nothing.
        EXPECT_TRUE(test::waitUntil([&] { return !v->isLoading(); }));
        return v;
    }

    // Widgets added to a shown layout appear once the events ran.
    static QStringList texts(QWidget* root, const QString& name)
    {
        QCoreApplication::processEvents();
        QStringList out;
        // Labels come in the order of the widget tree, which the tests read as the order on
        // screen. Hidden ones are skipped, so a closed row adds no text.
        for (auto* label : root->findChildren<QLabel*>(name))
            if (label->isVisibleTo(root))
                out << label->text();
        return out;
    }

    // Finds a row by the key stored on its widget, and gives null when no visible row has it.
    static QWidget* row(QWidget* root, const QString& key)
    {
        QCoreApplication::processEvents();
        for (auto* w : root->findChildren<QWidget*>(QStringLiteral("statementRow")))
            if (w->property("rowKey").toString() == key && w->isVisibleTo(root))
                return w;
        return nullptr;
    }

    // A null row fails the test here instead of crashing. The click goes near the corner, because
    // by default it would land in the middle of the row.
    static void tap(QWidget* w)
    {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
    }

    std::shared_ptr<data::AccountStatementService> statements;
    // The till's print queue, as the start builds it.
    kitchen::PrintQueueManager printQueue{DatabaseHelper::instance()};
    // The queue above is declared before these two services, which were built with it, so it is
    // destroyed after them.
    std::unique_ptr<AccountOrderDetailService> orders;
    std::unique_ptr<bill::AccountTicketBuilder> tickets;
    QStringList told;
};

// Checks the view's static rules alone, without a database or a widget.
TEST(AccountStatementViewRules, RangesStartWholeDaysBackAndRowsReadAsTheirKind)
{
    const QDateTime now(QDate(2025, 12, 14), QTime(10, 0));
    // Counted from 14 December: 15 days back is 29 November, 30 days is 14 November and 90 days is
    // 15 September.
    EXPECT_EQ(AccountStatementView::rangeStart(AccountStatementRange::days15, now)->date(), QDate(2025, 11, 29));
    EXPECT_EQ(AccountStatementView::rangeStart(AccountStatementRange::days30, now)->date(), QDate(2025, 11, 14));
    EXPECT_EQ(AccountStatementView::rangeStart(AccountStatementRange::days90, now)->date(), QDate(2025, 9, 15));
    // The full range has no start at all, which is different from a very early date.
    EXPECT_FALSE(AccountStatementView::rangeStart(AccountStatementRange::all, now));

    const auto entry = [](AccountStatementKind kind, QString note, QString type, QString other, double balance) {
        AccountStatementEntry e;
        e.kind = kind;
        e.note = std::move(note);
        e.paymentType = std::move(type);
        e.otherPaymentType = std::move(other);
        e.runningBalance = balance;
        return e;
    };
    // "Advance" is added only when the balance after a payment is below zero, so -5 gets it and 0
    // does not. A tender typed "Other" shows its own name if it has one.
    const struct {
        AccountStatementEntry entry;
        const char* details;
    } cases[] = {
        {entry(AccountStatementKind::charge, "101", "", "", 10), "101"},
        {entry(AccountStatementKind::charge, "", "", "", 10), "—"},
        {entry(AccountStatementKind::writeOff, "", "ClearBalance", "", 0), "Balance cleared (written off)"},
        {entry(AccountStatementKind::payment, "", "Cash", "", -5), "Payment · Cash · Advance"},
        {entry(AccountStatementKind::payment, "", "Other", "Voucher", 5), "Payment · Voucher"},
        {entry(AccountStatementKind::payment, "", "Other", "", 5), "Payment · Other"},
        {entry(AccountStatementKind::payment, "", "", "", 0), "Payment"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccountStatementView::details(c.entry), c.details);

    AccountStatementEntry keyed;
    keyed.id = QStringLiteral("t9");
    EXPECT_EQ(AccountStatementView::rowKey(keyed), "t9");
    // An entry without an id still needs a stable key to be opened by. It is joined from the time,
    // the order and the amount: 1700, O-1 and 12.5.
    AccountStatementEntry bare;
    bare.createdOn = 1700;
    bare.orderId = QStringLiteral("O-1");
    bare.amount = 12.5;
    EXPECT_EQ(AccountStatementView::rowKey(bare), "1700-O-1-12.5");
}

// Reads the table column by column. The expected lists run from the newest row, t5, to the oldest,
// t1.
TEST_F(AccountStatementViewTest, RowsNewestFirstWithTheirFiguresAndTheClosingRow)
{
    december();
    auto v = view();
    ASSERT_TRUE(v->statement());
    ASSERT_EQ(v->statement()->entries.size(), 5u);
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementDetails")),
              (QStringList{"Payment · Cash · Advance", "Balance cleared (written off)", "Payment · Voucher", "—", "101"}));
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementRemark")), QStringList{"Note: Team lunch"});
    // A row leaves an empty text in the column that does not apply to it, so both lists keep five
    // places and line up with the rows.
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementCharge")), (QStringList{"", "", "", "$24.50", "$40.00"}));
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementPayment")), (QStringList{"$50.00", "$4.50", "$20.00", "", ""}));
    // 40 + 24.50 − 20 − 4.50 − 50 = −10: an advance.
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementBalance")), (QStringList{"$10.00", "$40.00", "$44.50", "$64.50", "$40.00"}));
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementAdvance")), QStringList{"ADV"});
    // 40.00 + 24.50 makes 64.50 of charges. The payments below count the write-off too: 20.00 +
    // 4.50 + 50.00 = 74.50.
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementChargesTotal")), QStringList{"$64.50"});
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementPaymentsTotal")), QStringList{"$74.50"});
    // 64.50 - 74.50 is -10.00, shown without its sign; the ADV mark is what tells it from a debt.
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementClosingBalance")), QStringList{"$10.00"});
    QStringList tips;
    // Payments and the write-off offer a receipt, while charges offer a bill.
    for (auto* b : v->findChildren<QAbstractButton*>(QStringLiteral("statementReprint")))
        tips << b->toolTip();
    EXPECT_EQ(tips, (QStringList{"Print Receipt", "Print Receipt", "Print Receipt", "Print Bill", "Print Bill"}));

    // Nothing in the last 15 days but the period's opening balance: the closing row shows it.
    clock.setNow(at(31, 10) + 20LL * 86'400'000);
    v->chooseRange(AccountStatementRange::days15);  // already chosen: nothing happens
    // The clock now stands at 20 January 2026, but choosing the current range again loads nothing.
    // Going to 30 days and back forces a load whose 15 days begin on 5 January, after the last
    // entry.
    v->chooseRange(AccountStatementRange::days30);
    v->chooseRange(AccountStatementRange::days15);
    // A load reads the database in two steps: two round trips through its worker after the
    // last load started mean it has landed.
    for (int trip = 0; trip < 2; ++trip) {
        auto roundTrip = test::start(DatabaseHelper::instance().rawQuery(QStringLiteral("SELECT 1")));
        ASSERT_TRUE(test::waitUntil([&] { return roundTrip.done(); }));
    }
    // Empty text means the note is not on screen yet, so the wait goes on until it appears.
    ASSERT_TRUE(test::waitUntil([&] { return !texts(v.get(), QStringLiteral("statementEmpty")).isEmpty(); }));
    EXPECT_EQ(v->range(), AccountStatementRange::days15);
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementEmpty")), QStringList{"No transactions in this period"});
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementChargesTotal")), QStringList{"$0.00"});
    // With no entries the closing balance equals the opening one, -10.00, carried over from
    // December.
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementClosingBalance")), QStringList{"$10.00"});
    EXPECT_DOUBLE_EQ(v->statement()->openingBalance, -10.0);
}

// Follows a charge from t1, whose lines are in the database, to t2, whose lines have to be
// fetched, then through a failure, a retry and a change of account.
TEST_F(AccountStatementViewTest, AChargeOpensToItsStoredLinesOrToTheBackOfficesCopy)
{
    december();
    auto v = view();
    // Stored here: at once, the deleted line struck through and left out of the adjustments.
    tap(row(v.get(), QStringLiteral("t1")));
    EXPECT_EQ(v->expandedKey(), QStringLiteral("t1"));
    // The deleted line is still listed, so the customer can see what was removed.
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementItem")), (QStringList{"2 × Fish and Chips", "1 × Lemonade"}));
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementItemAmount")), (QStringList{"$30.00", "$5.00"}));
    // Only the Fish and Chips line counts here: a surcharge of 0.50 and a discount of 1.00.
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementSurchargeAmount")), QStringList{"$0.50"});
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementDiscountAmount")), QStringList{"$1.00"});
    // The account discount comes from the ledger row, not from the order's lines.
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementAccountDiscountAmount")), QStringList{"$2.00"});
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementChargedAmount")), QStringList{"$40.00"});
    // A payment row does not open.
    tap(row(v.get(), QStringLiteral("t3")));
    // The tap on the payment also leaves the row that was already open as it is.
    EXPECT_EQ(v->expandedKey(), QStringLiteral("t1"));

    // Only the back office has the other order: offline first, then "Retry" once it answers.
    backOffice.answer("GET", kServerOrderPath, test::BackOfficeStandIn::serverError(503, "Service unavailable"));
    // The failing answer has to be in place before this tap, because opening the row is what sends
    // the request.
    tap(row(v.get(), QStringLiteral("t2")));
    EXPECT_EQ(v->expandedKey(), QStringLiteral("t2"));
    EXPECT_TRUE(texts(v.get(), QStringLiteral("statementItem")).isEmpty());  // the other row closed
    ASSERT_TRUE(test::waitUntil([&] { return !texts(v.get(), QStringLiteral("statementItemsFailed")).isEmpty(); }));
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementItemsFailed")), QStringList{"Couldn't load this order. Check the connection."});
    // The back office counts in cents, so 2450 reads as $24.50 and 150 as $1.50, while stored
    // lines hold whole currency amounts. The surcharge comes as text and is zero.
    const Json order = {{"orderId", "SRV-1"},
                        {"couponDiscountAmount", 150},
                        {"orderSurchargeAmount", "0"},
                        {"foodOrderItems",
                         Json::array({{{"title", "Seafood Platter"}, {"quantity", 1}, {"itemPrice", 2450}, {"itemTotalPrice", 2450},
                                       {"itemTotalTax", 223}, {"orderItemStatus", "Delivered"},
                                       {"itemCustomizations", Json::array({{{"title", "Options"},
                                                                            {"customizationOptions", Json::array({{{"title", "Extra lemon"}, {"price", 0}}})}}})}}})}};
    backOffice.answer("GET", kServerOrderPath, test::BackOfficeStandIn::envelope(order));
    auto* retry = v->findChild<QAbstractButton*>(QStringLiteral("statementItemsRetry"));
    ASSERT_TRUE(retry);
    // The good answer was set before this click, so the second request finds it.
    retry->click();
    ASSERT_TRUE(test::waitUntil([&] { return !texts(v.get(), QStringLiteral("statementItem")).isEmpty(); }));
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementItem")), QStringList{"1 × Seafood Platter"});
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementItemAmount")), QStringList{"$24.50"});
    // An option is indented under its dish, and a price of zero is not shown. The title of its
    // group does not appear.
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementOption")), QStringList{"    + Extra lemon"});
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementDiscountAmount")), QStringList{"$1.50"});
    // An adjustment of zero, or one that is absent, gets no row instead of a row with $0.00.
    EXPECT_TRUE(texts(v.get(), QStringLiteral("statementSurchargeAmount")).isEmpty());
    EXPECT_TRUE(texts(v.get(), QStringLiteral("statementAccountDiscountAmount")).isEmpty());
    // The charged amount is that of the ledger row, 24.50.
    EXPECT_EQ(texts(v.get(), QStringLiteral("statementChargedAmount")), QStringList{"$24.50"});
    // One request failed and one was the retry; any further request, for instance one sent by
    // redrawing the row, would break this count.
    EXPECT_EQ(backOffice.count("GET", kServerOrderPath), 2);

    // The host loads again: the same account keeps the open row, another closes it.
    v->setAccount(QStringLiteral("acc-1"), 1);
    // The new revision number makes the view load again, and the lines come back without another
    // tap.
    ASSERT_TRUE(test::waitUntil([&] { return !texts(v.get(), QStringLiteral("statementItem")).isEmpty(); }));
    EXPECT_EQ(v->expandedKey(), QStringLiteral("t2"));
    // No ledger row belongs to acc-2, so its statement ends up empty, which the wait below relies
    // on.
    v->setAccount(QStringLiteral("acc-2"), 1);
    // A load reads the database in two steps: two round trips through its worker after the
    // last load started mean it has landed.
    for (int trip = 0; trip < 2; ++trip) {
        auto roundTrip = test::start(DatabaseHelper::instance().rawQuery(QStringLiteral("SELECT 1")));
        ASSERT_TRUE(test::waitUntil([&] { return roundTrip.done(); }));
    }
    ASSERT_TRUE(test::waitUntil([&] { return !texts(v.get(), QStringLiteral("statementEmpty")).isEmpty(); }));
    // The open row belonged to the previous account and must not be carried over to this one.
    EXPECT_FALSE(v->expandedKey());
}

// Calls the print methods directly with entries of the statement and judges them by their notices.
// The entries run oldest first, the reverse of the rows on screen: index 0 is t1 and index 4 is
// t5.
TEST_F(AccountStatementViewTest, BillsAndReceiptsAreReprintedFromTheirRows)
{
    december();
    auto v = view();
    // The payment's receipt.
    QCoro::waitFor(v->printReceipt(v->statement()->entries[4]));
    // A charge whose order left this till and the back office is unreachable, then reachable.
    backOffice.answer("GET", kServerOrderPath, test::BackOfficeStandIn::serverError(503, "Service unavailable"));
    // waitFor runs the event loop until the coroutine ends, so each notice is in the list before
    // the next step begins.
    QCoro::waitFor(v->printBill(v->statement()->entries[1]));
    // The same charge is tried again once the back office answers, which shows that the earlier
    // failure is not remembered.
    backOffice.answer("GET", kServerOrderPath, test::BackOfficeStandIn::envelope(Json{
        {"orderId", "SRV-1"},
        {"orderTotal", 2450},
        {"foodOrderItems", Json::array({{{"title", "Seafood Platter"}, {"quantity", 1}, {"itemPrice", 2450}, {"itemTotalPrice", 2450}}})}}));
    QCoro::waitFor(v->printBill(v->statement()->entries[1]));
    // A charge without an order, and a write-off's receipt that the till cannot find.
    AccountStatementEntry orphan = v->statement()->entries[0];
    // Without an order id there is nothing to look up, and the message is the same as for a failed
    // connection.
    orphan.orderId.clear();
    QCoro::waitFor(v->printBill(orphan));
    AccountStatementEntry unknown = v->statement()->entries[3];
    // No ledger row has this id, so the receipt cannot be put together, although the copied entry
    // still holds its amounts.
    unknown.id = QStringLiteral("missing");
    QCoro::waitFor(v->printReceipt(unknown));
    // One notice for each of the five calls, in the order they were made; an extra or missing one
    // fails the comparison.
    EXPECT_EQ(told, (QStringList{"Receipt sent to printer", "Couldn't load this order. Check the connection.", "Bill sent to printer",
                                 "Couldn't load this order. Check the connection.", "Couldn't print this receipt"}));
}

}  // namespace
