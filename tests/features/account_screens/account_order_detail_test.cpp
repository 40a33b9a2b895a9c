// The orders behind an account's charges: fetched from the back office (the stand-in on a
// loopback port), kept in memory and in the till's database, read from there offline for 15 days
// and no longer after; one fetch for two askers; refused answers keep nothing. Also the lines the
// statement shows of a fetched order, the tender its bill names, and the reprints on the printer
// queue.
#include "data/data_fixture.h"

#include "core/time/clock.h"
#include "data/api/back_office_api.h"
#include "features/account_screens/account_order_detail_service.h"
#include "features/print_queue/print_queue_manager.h"

#include <nlohmann/json.hpp>

using namespace tabrune;
using namespace tabrune::account_screens;
using Json = nlohmann::ordered_json;

namespace {

// The back office's order history, as the start keeps it (it holds nothing).
HistoryApi orderDetailHistoryReads;

// One day in milliseconds, 24 × 60 × 60 × 1000, the unit of the test clock and of the `SavedAt`
// column.
constexpr qint64 kDayMs = 86'400'000;
// Ends in the order's id, so scripted answers and request counts under this path concern ORD-1
// alone.
const QByteArray kPath = "/pos/v1/restaurant-employee/get-order-details/ORD-1";

// Builds an order with a chosen number of lines, which is how the tests tell one answer from
// another. Each line is 500, so two lines make a total of 1000.
Json orderWith(int lines)
{
    // Made an array from the start, so an order with no lines would carry an empty list and not
    // null.
    Json items = Json::array();
    for (int i = 0; i < lines; ++i)
        items.push_back({{"title", "Line " + std::to_string(i + 1)}, {"quantity", 1}, {"itemPrice", 500}, {"itemTotalPrice", 500},
                         {"itemTotalTax", 45}, {"orderItemStatus", "Delivered"}});
    return {{"orderId", "ORD-1"}, {"orderTotal", 500 * lines}, {"foodOrderItems", items}};
}

class AccountOrderDetailTest : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        emptyDatabase();
        signInFully();
    }

    // Each call gives a service with an empty memory over the same database, which is how the
    // tests play a restart of the till.
    std::unique_ptr<AccountOrderDetailService> service()
    {
        return std::make_unique<AccountOrderDetailService>(DatabaseHelper::instance(), orderDetailHistoryReads, printQueue);
    }

    // Counts a missing order as 0 lines, so an expected count above 0 also proves that the order
    // is there.
    static std::size_t linesOf(const std::optional<AccountOrderDetailService::OrderDetail>& detail)
    {
        return detail ? detail->foodOrderItems.size() : 0;
    }

    // Reads the first row only, so it has a clear meaning while a single order is saved. A failed
    // query and an empty table both give -1, which no clock time in these tests equals.
    qint64 savedAt()
    {
        auto rows = QCoro::waitFor(DatabaseHelper::instance().query(QStringLiteral("AccountOrderCache")));
        return rows.ok() && !rows->empty() ? rows->front().value(QStringLiteral("SavedAt")).toInt() : -1;
    }
    // The till's print queue, as the start builds it.
    kitchen::PrintQueueManager printQueue{DatabaseHelper::instance()};
};

TEST_F(AccountOrderDetailTest, AFetchedOrderIsKeptAndReadOfflineForFifteenDaysThenPurged)
{
    backOffice.answer("GET", kPath, test::BackOfficeStandIn::envelope(orderWith(2)));
    auto first = service();
    EXPECT_EQ(linesOf(QCoro::waitFor(first->load(QStringLiteral("ORD-1")))), 2u);
    EXPECT_EQ(linesOf(first->cached(QStringLiteral("ORD-1"))), 2u);
    EXPECT_EQ(linesOf(QCoro::waitFor(first->load(QStringLiteral("ORD-1")))), 2u);  // from memory
    // Two loads and one request: the second was answered from memory.
    EXPECT_EQ(backOffice.count("GET", kPath), 1);
    EXPECT_EQ(savedAt(), clock.nowMs());

    // The back office gone: a fresh start reads the saved copy, up to 15 days after it was saved.
    backOffice.answer("GET", kPath, test::BackOfficeStandIn::serverError(503, "Service unavailable"));
    const qint64 saved = clock.nowMs();
    clock.setNow(saved + 14 * kDayMs);
    // A new service has nothing in memory, so what it returns now can only come from the saved row
    // or from the back office, and the latter answers 503.
    auto later = service();
    EXPECT_EQ(linesOf(QCoro::waitFor(later->savedCopy(QStringLiteral("ORD-1")))), 2u);
    EXPECT_EQ(linesOf(QCoro::waitFor(later->load(QStringLiteral("ORD-1")))), 2u);
    // Still one request: a saved copy that is young enough is used without asking the back office
    // first.
    EXPECT_EQ(backOffice.count("GET", kPath), 1);
    EXPECT_EQ(QCoro::waitFor(later->purgeExpired()), 0);

    // One millisecond past the fifteen days, so the copy is now too old.
    clock.setNow(saved + 15 * kDayMs + 1);
    auto tooLate = service();
    // The age is checked on reading. The row itself is still in the table here, as the purge below
    // removes exactly one.
    EXPECT_FALSE(QCoro::waitFor(tooLate->savedCopy(QStringLiteral("ORD-1"))));
    EXPECT_FALSE(QCoro::waitFor(tooLate->load(QStringLiteral("ORD-1"))));  // asked, refused
    EXPECT_EQ(backOffice.count("GET", kPath), 2);
    // Purged through `later`, not `tooLate`, because `later` still holds the order in memory from
    // its load on day 14; only there can the next check show that the memory is cleared too.
    EXPECT_EQ(QCoro::waitFor(later->purgeExpired()), 1);
    EXPECT_FALSE(later->cached(QStringLiteral("ORD-1")));  // a purge forgets the memory too
    EXPECT_EQ(rowCount(QStringLiteral("AccountOrderCache")), 0);
}

TEST_F(AccountOrderDetailTest, TwoLoadsOfOneOrderShareOneFetch)
{
    backOffice.answer("GET", kPath, test::BackOfficeStandIn::envelope(orderWith(1)));
    auto orders = service();
    // Both loads are started before either is waited for, so the second one finds the first still
    // under way. Waiting for each in turn would test the memory copy instead.
    auto a = test::start(orders->load(QStringLiteral("ORD-1")));
    auto b = test::start(orders->load(QStringLiteral("ORD-1")));
    ASSERT_TRUE(test::waitUntil([&] { return a.done() && b.done(); }));
    EXPECT_EQ(linesOf(a.result()), 1u);
    EXPECT_EQ(linesOf(b.result()), 1u);
    EXPECT_EQ(backOffice.count("GET", kPath), 1);
}

TEST_F(AccountOrderDetailTest, AForcedLoadAsksAgainAndReplacesBothCopies)
{
    backOffice.answer("GET", kPath, test::BackOfficeStandIn::envelope(orderWith(1)));
    auto orders = service();
    EXPECT_EQ(linesOf(QCoro::waitFor(orders->load(QStringLiteral("ORD-1")))), 1u);
    backOffice.answer("GET", kPath, test::BackOfficeStandIn::envelope(orderWith(3)));
    // The `true` forces the request. Without it the one-line order in memory would be returned and
    // the new answer never seen.
    EXPECT_EQ(linesOf(QCoro::waitFor(orders->load(QStringLiteral("ORD-1"), true))), 3u);
    EXPECT_EQ(linesOf(orders->cached(QStringLiteral("ORD-1"))), 3u);
    // Asked of a new service, so the three lines come from the database and not from the memory of
    // `orders`.
    EXPECT_EQ(linesOf(QCoro::waitFor(service()->savedCopy(QStringLiteral("ORD-1")))), 3u);
    EXPECT_EQ(backOffice.count("GET", kPath), 2);
    // The forced load overwrote the row of ORD-1; a second row for the same order would make this
    // 2.
    EXPECT_EQ(rowCount(QStringLiteral("AccountOrderCache")), 1);
}

TEST_F(AccountOrderDetailTest, ADamagedSavedCopyCountsAsMissingAndTheNextFetchReplacesIt)
{
    DbValues row;
    row.set(QStringLiteral("OrderId"), QStringLiteral("ORD-1"));
    // JSON cut off in the middle, which cannot be parsed.
    row.set(QStringLiteral("OrderJson"), QStringLiteral("[1, 2"));
    // Saved just now, so the copy can be turned down for its content alone and not for its age.
    row.set(QStringLiteral("SavedAt"), clock.nowMs());
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(QStringLiteral("AccountOrderCache"), row)).ok());
    backOffice.answer("GET", kPath, test::BackOfficeStandIn::envelope(orderWith(2)));
    auto orders = service();
    // Damage reads as "no copy" and not as an error, which lets the load below go on to the back
    // office.
    EXPECT_FALSE(QCoro::waitFor(orders->savedCopy(QStringLiteral("ORD-1"))));
    EXPECT_EQ(linesOf(QCoro::waitFor(orders->load(QStringLiteral("ORD-1")))), 2u);
    EXPECT_EQ(linesOf(QCoro::waitFor(service()->savedCopy(QStringLiteral("ORD-1")))), 2u);
    EXPECT_EQ(rowCount(QStringLiteral("AccountOrderCache")), 1);
}

// One refused answer. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct Refused {
    const char* name;
    test::ScriptedResponse answer;
};

// The base is a plain fixture, so the parameter comes in through `WithParamInterface`; the tests
// of the base are not run again for these rows.
class AccountOrderRefusalTest : public AccountOrderDetailTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(AccountOrderRefusalTest, NothingIsKeptAndTheNextLoadAsksAgain)
{
    backOffice.answer("GET", kPath, GetParam().answer);
    auto orders = service();
    EXPECT_FALSE(QCoro::waitFor(orders->load(QStringLiteral("ORD-1"))));
    EXPECT_FALSE(orders->cached(QStringLiteral("ORD-1")));
    // Checked before the second load, so a row written by the first refusal could not hide behind
    // a later one.
    EXPECT_EQ(rowCount(QStringLiteral("AccountOrderCache")), 0);
    EXPECT_FALSE(QCoro::waitFor(orders->load(QStringLiteral("ORD-1"))));
    // A refusal is not remembered either: the second load went to the back office again.
    EXPECT_EQ(backOffice.count("GET", kPath), 2);
    EXPECT_FALSE(QCoro::waitFor(orders->load(QString())));  // no id: nothing asked
    EXPECT_EQ(backOffice.count("GET", kPath), 2);
}

// The first two rows do carry a good order, one under a status of 1 and one wrapped in an array.
// The service must therefore look at the status and the shape of the data, not just for an order
// somewhere in the answer. The other two fail by their HTTP status.
INSTANTIATE_TEST_SUITE_P(
    Answers, AccountOrderRefusalTest,
    ::testing::Values(Refused{"NotSuccess", test::BackOfficeStandIn::envelope(orderWith(1), 1, "No such order")},
                      Refused{"DataNotAnObject", test::BackOfficeStandIn::envelope(Json::array({orderWith(1)}))},
                      Refused{"Unavailable", test::BackOfficeStandIn::serverError(503, "Service unavailable")},
                      Refused{"NotFound", test::ScriptedResponse::json(404, R"({"errorCode":1,"message":"Order not found"})")}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

TEST(AccountOrderDetailPanel, TheLinesAreInCurrencyUnitsWithTheirOptionsAndDeletions)
{
    // The input mixes numbers with texts that hold numbers, leaves fields out and puts words where
    // numbers belong; a line must come out of each entry all the same.
    const Json order = {{"foodOrderItems",
                         Json::array({{{"title", "Fish"}, {"quantity", "2"}, {"itemPrice", 575}, {"itemTotalPrice", 1150},
                                       {"itemTotalTax", 150}, {"orderItemStatus", "Delivered"},
                                       {"itemCustomizations",
                                        Json::array({{{"title", "Sides"},
                                                      {"customizationOptions",
                                                       Json::array({{{"title", "Chips"}, {"price", "250"}},
                                                                    {{"title", "Salad"}, {"price", "1.5"}}})}},
                                                     {{"title", "Sauce"}, {"customizationOptions", Json::array({{{"price", 50}}})}}})}},
                                      {{"title", "Gone"}, {"quantity", "abc"}, {"itemPrice", "x"}, {"itemTotalPrice", 800},
                                       {"itemTotalTax", 0}, {"orderItemStatus", "Deleted"}},
                                      {{"quantity", 2.9}}})}};
    const auto detail = records::orderdetail::OrderDetailModel::tryFromJson(order);
    ASSERT_TRUE(detail);
    // 100 is the number of small units in one unit of currency, by which the amounts are divided.
    const QVariantList lines = AccountOrderDetailPanel::toLocalItems(*detail, 100);
    ASSERT_EQ(lines.size(), 3);
    const QVariantMap fish = lines[0].toMap();
    // Pins the whole set of keys: the six read here and `customizations` below. A new key has to
    // be added to this count.
    EXPECT_EQ(fish.keys().size(), 7);
    EXPECT_EQ(fish.value("itemTitle").toString(), "Fish");
    EXPECT_EQ(fish.value("quantity").toLongLong(), 2);
    EXPECT_DOUBLE_EQ(fish.value("itemPrice").toDouble(), 5.75);
    // The line's total is shown without its tax: (1150 - 150) / 100 = 10.0, and the tax of 150
    // becomes 1.5.
    EXPECT_DOUBLE_EQ(fish.value("lineTotal").toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(fish.value("lineTax").toDouble(), 1.5);
    EXPECT_EQ(fish.value("deleteFlag").toString(), "false");
    const QVariantList options = fish.value("customizations").toList();
    // The groups are flattened into one list: two options from Sides and one from Sauce. The group
    // titles are not among the options checked here.
    ASSERT_EQ(options.size(), 3);
    EXPECT_EQ(options[0].toMap().value("title").toString(), "Chips");
    EXPECT_DOUBLE_EQ(options[0].toMap().value("price").toDouble(), 2.5);
    // A price given as text is divided like the others, fraction included: 1.5 / 100 = 0.015.
    EXPECT_DOUBLE_EQ(options[1].toMap().value("price").toDouble(), 0.015);
    // An option without a title stays in the list with an empty one.
    EXPECT_EQ(options[2].toMap().value("title").toString(), "");
    const QVariantMap gone = lines[1].toMap();
    // A quantity that is no number counts as 1, while a price that is no number counts as 0.
    EXPECT_EQ(gone.value("quantity").toLongLong(), 1);
    EXPECT_DOUBLE_EQ(gone.value("itemPrice").toDouble(), 0.0);
    // A deleted line is kept and marked. The flag is the text "true" or "false", the same form
    // that the till's own item rows use.
    EXPECT_EQ(gone.value("deleteFlag").toString(), "true");
    const QVariantMap bare = lines[2].toMap();
    EXPECT_EQ(bare.value("itemTitle").toString(), "");
    // 2.9 is cut to 2, not rounded to 3.
    EXPECT_EQ(bare.value("quantity").toLongLong(), 2);
    // A subdivision of 0 counts as 1.
    EXPECT_DOUBLE_EQ(AccountOrderDetailPanel::toLocalItems(*detail, 0)[0].toMap().value("lineTotal").toDouble(), 1000.0);
}

TEST(AccountOrderDetailPanel, TheBillNamesTheFirstSettlementsTender)
{
    // Only the first settlement counts, and "Other" gives way to its own text, trimmed. With no
    // settlement object to read (an empty list, null, or a list of plain texts) the tender is
    // "Account"; an object that is there but names nothing gives "N/A".
    const struct {
        Json settlements;
        const char* mode;
    } cases[] = {
        {Json::array({{{"settlementType", "Other"}, {"otherSettlementType", "  Menulog "}}, {{"settlementType", "Cash"}}}), "Menulog"},
        {Json::array({{{"settlementType", " Card "}}}), "Card"},
        {Json::array(), "Account"},
        {Json(), "Account"},
        {Json::array({"Cash"}), "Account"},
        {Json::array({{{"settlementType", ""}}}), "N/A"},
        {Json::array({{{"settlementType", "Other"}, {"otherSettlementType", ""}}}), "N/A"},
    };
    for (const auto& c : cases) {
        records::orderdetail::OrderDetailModel order;
        // Set directly on the model, so null and badly shaped lists reach `paymentMode` without
        // passing through the order's parser.
        order.orderBillSettlementList = c.settlements;
        EXPECT_EQ(AccountOrderDetailService::paymentMode(order), c.mode) << c.settlements.dump();
    }
}

TEST_F(AccountOrderDetailTest, ABillIsReprintedFromTheTillsRowsElseFromTheBackOfficesCopy)
{
    // Stores one row in the named table. ASSERT_TRUE leaves by a plain `return`, which is why the
    // lambda must return nothing; it ends the lambda, not the test.
    auto insert = [](const char* table, std::vector<std::pair<QString, DbValue>> cells) {
        DbValues row;
        for (auto& [name, value] : cells)
            row.set(name, value);
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(QString::fromLatin1(table), row)).ok());
    };
    insert("PrinterTable", {{"id", QStringLiteral("p-1")}, {"name", QStringLiteral("Counter")}, {"defaultPrinter", qint64(1)},
                            {"ipAddress", QStringLiteral("127.0.0.1")}});
    // The till's own rows hold amounts in currency units, 2 × 4.9 = 9.8, where the back office's
    // order counts in small units. The item belongs to the order through `orderId`.
    insert("OrderTable", {{"orderId", QStringLiteral("LOCAL-1")}, {"sno", qint64(7)}, {"orderStatus", QStringLiteral("Delivered")},
                          {"orderType", QStringLiteral("TakeAway")}, {"orderTotal", 9.8}});
    insert("OrderItemTable", {{"itemId", qint64(71)}, {"localItemId", QStringLiteral("LOCAL-1-1")}, {"orderId", QStringLiteral("LOCAL-1")},
                              {"itemTitle", QStringLiteral("Flat White")}, {"quantity", QStringLiteral("2")},
                              {"itemPrice", QStringLiteral("4.9")}, {"itemTotalPrice", QStringLiteral("9.8")},
                              {"deleteFlag", QStringLiteral("false")}});
    auto orders = service();
    // An empty result means that the till has no such order, which differs from a print that was
    // tried and not sent; the caller can then turn to the back office's copy.
    EXPECT_FALSE(QCoro::waitFor(orders->printLocalBill(QStringLiteral("ORD-1"))));  // not on this till
    const auto local = QCoro::waitFor(orders->printLocalBill(QStringLiteral("LOCAL-1")));
    ASSERT_TRUE(local);
    EXPECT_TRUE(local->sent) << local->message.toStdString();

    backOffice.answer("GET", kPath, test::BackOfficeStandIn::envelope(orderWith(2)));
    const auto detail = QCoro::waitFor(orders->load(QStringLiteral("ORD-1")));
    ASSERT_TRUE(detail);
    // Printed from the fetched order itself, as ORD-1 has no row in the till's order table.
    const AccountBillPrint server = QCoro::waitFor(orders->printBill(*detail));
    EXPECT_TRUE(server.sent) << server.message.toStdString();

    auto jobs = QCoro::waitFor(DatabaseHelper::instance().query(QStringLiteral("PrintJobs")));
    ASSERT_TRUE(jobs.ok());
    QStringList printed;
    // Each job becomes "order:encoder", so one text shows both whose bill it was and which way it
    // was printed.
    for (const DbRow& job : *jobs)
        printed << job.value(QStringLiteral("OrderId")).toString() + QLatin1Char(':') + job.value(QStringLiteral("EncoderName")).toString();
    printed.sort();
    // One job for each of the two bills; the attempt on the unknown order queued nothing.
    EXPECT_EQ(printed.size(), 2) << printed.join(u',').toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("ORD-1:printHistoryBillFunction"))) << printed.join(u',').toStdString();
}

}  // namespace
