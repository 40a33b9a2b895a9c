// The back office's report of a trading day: the day's sales summed from the uploaded orders'
// settlements (and the refunds reported in the day), as the till reads them when it loads the open
// day, and the day's round-off in the answer to its closing.

#include "back_office/back_office_server.h"
#include "back_office/day_sales.h"
#include "back_office/restaurant_data.h"

#include "http_client.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace tabrune;
using namespace tabrune::back_office;
using tabrune::test::httpCall;
using tabrune::test::HttpReply;

namespace {

const QString kDayCalls = QStringLiteral("/pos/v1/restaurant-employee/");
const char* const kMaya = "704b2595-ec22-5396-a355-89de4fd61b14";
const char* const kTom = "5f6889b9-be15-5fc0-bb58-a5a252a6faf7";
// The cases place settlements by small offsets from these two bounds. A settlement counts when it
// is later than the opening and no later than the closing: one at kOpened is left out, one at
// kOpened + 1 counts, one at kClosed counts and one at kClosed + 1 does not.
constexpr qint64 kOpened = 1'000'000;
constexpr qint64 kClosed = 2'000'000;

// Amounts are in minor units, so 4090 stands for 40.90. The employee defaults to the one openDay()
// names, so a case passes another id just where the settlement must fall outside the day.
Json settlement(int seq, const char* type, qint64 amount, qint64 at, const char* employee = kMaya)
{
    return {{"seqId", seq}, {"createdAtTimestamp", at}, {"settlementType", type}, {"amount", amount},
            {"cashOut", 0}, {"employeeUuid", employee}};
}

// Builds an order settled by kMaya with 100 minor units to the unit. The local id is derived from
// the id, so orders built with an empty id share "local-" until the test overwrites it.
Json order(const char* id, Json settlements, qint64 roundOff = 0, qint64 tip = 0)
{
    return {{"orderId", id}, {"localOrderId", std::string("local-") + id}, {"orderRoundOffAmount", roundOff},
            {"tipAmount", tip}, {"orderSettleByEmployeeUuid", kMaya}, {"currencyDetail", {{"unitSubdivision", 100}}},
            {"orderBillSettlementList", std::move(settlements)}};
}

// A day still running has a closing time of 0, which must not be read as an upper bound:
// settlements after kOpened still count in it.
Json openDay(const char* employee = kMaya)
{
    return {{"uuid", "DAY-1"}, {"employeeDetail", {{"parentUuid", employee}, {"parentTitle", "Maya Chen"}}},
            {"dayOpening", true}, {"dayOpeningAtTimeStamp", kOpened}, {"dayClosing", false}, {"dayClosingAtTimeStamp", 0}};
}

Json closedDay()
{
    Json day = openDay();
    day["dayClosing"] = true;
    day["dayClosingAtTimeStamp"] = kClosed;
    return day;
}

// Pairs the refund's JSON with the time it was reported, which is what places it in a day. The
// amount is in major units here, unlike a settlement's: 14.90 has to take 1490 off the tender.
ReportedRefund refund(const char* txn, const char* orderId, int seq, double amount, qint64 at)
{
    return {{{"refundTxnId", txn}, {"orderId", orderId}, {"settlementSeqId", seq}, {"refundAmount", amount}}, at};
}

// One row of the table below. Rows are filled by position and seven neighbouring fields share a
// type, so a new or moved field needs all the rows changed with it; two swapped figures would
// still compile.
struct SalesCase {
    const char* name;
    Json day;
    std::vector<Json> orders;
    std::vector<ReportedRefund> refunds;
    // Expected, minor units.
    qint64 cash, card, cardCashOut, complimentary, roundOff, cashTip, cardTip;
    // Sums of the "Other" settlements keyed by their type, an empty object when there are none.
    Json others;
    Json account;  // null: no "accountSaleCount"
};

}  // namespace

TEST(DaySales, SumsTheSettlementsTheDaysEmployeeTookInTheDay)
{
    // The zeros are placeholders. Both are replaced by strings, with 1500000 lying inside the day,
    // so the expected 1250 is reached only if amount and time are both read from text.
    Json textual = settlement(1, "Cash", 0, 0);
    textual["amount"] = "1250";
    textual["createdAtTimestamp"] = "1500000";
    // order() names kMaya as the settler, so this 300 still belongs to the day's card sales.
    Json unnamed = settlement(2, "Card", 300, kOpened + 5);
    unnamed.erase("employeeUuid");  // taken by whoever settled the order
    // The cash handed out is reported beside the card sale and does not change it: the case
    // expects card 6000 and cash-out 2000, with cash sales still 0.
    Json cardWithCashOut = settlement(1, "Card", 6000, kOpened + 9);
    cardWithCashOut["cashOut"] = 2000;
    Json other = settlement(2, "Other", 700, kOpened + 9);
    other["otherSettlementType"] = "Uber Eats";

    const std::vector<SalesCase> cases = {
        {"nothing uploaded", openDay(), {}, {}, 0, 0, 0, 0, 0, 0, 0, Json::object(), Json()},
        {"cash and card of the day, each counted once by its tender",
         openDay(),
         {order("A", {settlement(1, "Cash", 4090, kOpened + 1)}),
          order("B", {settlement(1, "Cash", 740, kOpened + 2), settlement(2, "Card", 745, kOpened + 3)}, -5)},
         {}, 4830, 745, 0, 0, -5, 0, 0, Json::object(), Json()},
        {"before the opening (the opening millisecond too), another employee, after the closing: left out",
         closedDay(),
         {order("A", {settlement(1, "Cash", 100, kOpened), settlement(2, "Cash", 200, kOpened - 50),
                      settlement(3, "Cash", 400, kOpened + 1, kTom), settlement(4, "Cash", 800, kClosed + 1),
                      settlement(5, "Cash", 1600, kClosed)},
                -3)},
         {}, 1600, 0, 0, 0, -3, 0, 0, Json::object(), Json()},
        {"amounts and times given as text; a settlement naming no employee is the order's settler's",
         openDay(), {order("A", {textual, unnamed})}, {}, 1250, 300, 0, 0, 0, 0, 0, Json::object(), Json()},
        {"card cash-out, complimentary, other tenders by type and account charges",
         openDay(),
         {order("A", {cardWithCashOut, other, settlement(3, "Complementary", 1500, kOpened + 9),
                      [] {
                          // The lambda runs in place to add a field that settlement() does not
                          // set. Its 2500 is expected both as "accountSaleCount" and under
                          // "Account" in the totals.
                          Json s = settlement(4, "Account", 2500, kOpened + 9);
                          s["accountId"] = "ACC-0001";  // Harbour Rowing Club, as this office numbers it
                          return s;
                      }()}),
          order("B", {[] {
              // Same type as the 700 in the first order, so the two must merge across orders into
              // one entry of 1000.
              Json s = settlement(1, "Other", 300, kOpened + 9);
              s["otherSettlementType"] = "Uber Eats";
              return s;
          }()})},
         {}, 0, 6000, 2000, 1500, 0, 0, 0, Json{{"Uber Eats", 1000}}, Json(2500)},
        {"the round-off only of orders the day took cash for",
         openDay(),
         {order("A", {settlement(1, "Card", 1000, kOpened + 1)}, -4),
          order("B", {settlement(1, "Cash", 1000, kOpened + 1)}, 3)},
         {}, 1000, 1000, 0, 0, 3, 0, 0, Json::object(), Json()},
        {"a tip shared by what cash and card paid of the whole order",
         openDay(),
         {order("A", {settlement(1, "Cash", 6000, kOpened + 1), settlement(2, "Card", 4000, kOpened + 1)}, 0, 1000),
          // half paid on another employee's day: that half's tip is not this day's
          order("B", {settlement(1, "Cash", 5000, kOpened + 1), settlement(2, "Card", 5000, kOpened + 1, kTom)}, 0, 1000)},
         {}, 11000, 4000, 0, 0, 0, 1100, 400, Json::object(), Json()},
        {"refunds reported in the day give back the tender they refund, once each",
         openDay(),
         {order("A", {settlement(1, "Cash", 1490, kOpened + 1)}),
          order("B", {settlement(1, "Card", 900, kOpened + 1), settlement(2, "Cash", 500, kOpened - 10)})},
         {refund("R1", "A", 1, 14.90, kOpened + 20), refund("R1", "A", 1, 14.90, kOpened + 30),
          refund("R2", "B", 1, 2.50, kOpened + 20),
          // of a payment taken before the opening (on an earlier day): still money out of today's drawer
          refund("R3", "B", 2, 5.00, kOpened + 20),
          // reported before the opening, of an unknown order, of an unknown payment: not the day's
          refund("R4", "A", 1, 1.00, kOpened - 1), refund("R5", "Z", 1, 1.00, kOpened + 20),
          refund("R6", "A", 9, 1.00, kOpened + 20)},
         -500, 650, 0, 0, 0, 0, 0, Json::object(), Json()},
        {"a day that names no employee has no sales", Json{{"dayOpeningAtTimeStamp", kOpened}},
         {order("A", {settlement(1, "Cash", 1490, kOpened + 1)})}, {}, 0, 0, 0, 0, 0, 0, 0, Json::object(), Json()},
    };
    for (const SalesCase& c : cases) {
        // Puts the case's name into failure messages. The checks below do not stop the test, so
        // one run shows all the wrong figures of all the cases.
        SCOPED_TRACE(c.name);
        // No account ledgers are passed, so an account figure in these cases can come only from
        // "Account" settlements in the orders.
        const Json sales = daySales(c.day, c.orders, c.refunds);
        // Can be negative: in the refund case 1490 is taken and 1490 given back, then 5.00 is
        // refunded on a payment from before the opening, which leaves -500.
        EXPECT_EQ(sales["cashSaleCount"], c.cash);
        EXPECT_EQ(sales["cardSaleCount"], c.card);
        EXPECT_EQ(sales["cashOut"], c.cardCashOut);
        EXPECT_EQ(sales["complementarySaleCount"], c.complimentary);
        // An order's round-off counts whole once the day took cash for it, even if a card paid the
        // rest: the split order gives -5, while the card-only order's -4 is left out.
        EXPECT_EQ(sales["cashOrderRoundOffAmount"], c.roundOff);
        // The tip is divided over all the order's payments before the day's part is taken. Order
        // A: 1000 * 6000 / 10000 = 600 cash and 400 card. Order B: 500 cash, its other 500 going
        // with the other employee's card payment. Together 1100 cash and 400 card.
        EXPECT_EQ(sales["cashTipCount"], c.cashTip);
        EXPECT_EQ(sales["cardTipCount"], c.cardTip);
        EXPECT_EQ(sales["cashupSettlementModeCount"], c.others);
        // Read with value() because the key may be absent, and operator[] on a const object
        // requires the key to exist. Absence gives null, which is what the cases without account
        // sales expect.
        EXPECT_EQ(sales.value("accountSaleCount", Json()), c.account);
        // "Account" is 0 here even when "accountSaleCount" is absent. The whole object is
        // compared, so an extra key, such as one for the other tenders, would fail.
        const Json totals = {{"Complementary", c.complimentary}, {"Card", c.card}, {"Cash", c.cash},
                             {"Account", c.account.is_null() ? Json(0) : c.account}};
        EXPECT_EQ(sales["saleTotalMap"], totals);
    }
}

// The day's order discounts (a manual discount or a coupon, the order's "couponDiscountAmount"),
// in minor units: once for each order the day's employee took a tender of in the day.
TEST(DaySales, TheDaysOrderDiscountsCountOncePerOrderTheDayTookATenderOf)
{
    // Takes an order from order() and adds the discount, so that order E can leave the field out
    // altogether and show that a missing discount adds nothing.
    const auto discounted = [](const char* id, Json settlements, qint64 discount) {
        Json o = order(id, std::move(settlements));
        o["couponDiscountAmount"] = discount;
        return o;
    };
    const std::vector<Json> orders = {
        discounted("A", {settlement(1, "Cash", 990, kOpened + 1)}, 500),
        discounted("B", {settlement(1, "Cash", 670, kOpened + 2), settlement(2, "Card", 670, kOpened + 3)}, 150),
        discounted("C", {settlement(1, "Cash", 1000, kOpened + 4, kTom)}, 300),  // another employee's
        discounted("D", {settlement(1, "Cash", 1000, kOpened - 4)}, 200),        // before the opening
        order("E", {settlement(1, "Card", 1490, kOpened + 5)}),                   // no discount
    };
    // 500 from A plus 150 from B. B was paid by two tenders of the day, and adding its discount
    // per settlement would give 800.
    EXPECT_EQ(daySales(openDay(), orders, {})["discountCount"], 650);
    EXPECT_EQ(daySales(openDay(), {}, {})["discountCount"], 0);
}

// The customer accounts' ledgers in the day: cash and card paid into accounts, balances cleared
// and the discounts of the charges, in minor units as the tills upload them; rows outside the
// day's time are another day's.
TEST(DaySales, AccountPaymentsAndDiscountsComeFromTheLedgersOfTheDay)
{
    // A ledger row. Without a payment type the field is JSON null; wrapping both branches in Json
    // keeps the null pointer from being taken as a string. The discount is null too unless given.
    const auto entry = [](const char* type, const char* paid, qint64 amount, qint64 at, Json discount = nullptr) {
        return Json{{"createdAtTimeStamp", at}, {"transactionType", type},
                    {"paymentType", paid ? Json(paid) : Json(nullptr)}, {"transactionAmount", amount},
                    {"discountAmount", std::move(discount)}};
    };
    const std::vector<Json> accounts = {
        {{"accountId", "ACC-1"},
         {"accountTransactionList",
          {entry("ADD", "Cash", 1000, kOpened + 5), entry("LESS", nullptr, 1121, kOpened + 6, 280),
           entry("ADD", "Card", 500, kOpened + 7), entry("ADD", "Cash", 9900, kOpened - 1)}}},
        {{"accountId", "ACC-2"},
         {"accountTransactionList", {entry("ADD", "ClearBalance", 750, kOpened + 8), entry("ADD", "Cash", 250, kOpened + 9)}}}};
    const Json sales = daySales(openDay(), {}, {}, accounts);
    // 1000 from the first account plus 250 from the second. The 9900 row predates the opening, and
    // the cleared balance of 750 is reported apart from cash and card.
    EXPECT_EQ(sales["cashAccountAndVoucherSaleCount"], 1250);
    EXPECT_EQ(sales["cardAccountAndVoucherSaleCount"], 500);
    EXPECT_EQ(sales["accountClearBalanceCount"], 750);
    // The one row with a discount is the charge; the null discounts of the other rows add nothing.
    EXPECT_EQ(sales["accountDiscountCount"], 280);
    EXPECT_EQ(sales["accountSaleCount"], 0);  // the charge's sale is its order's "Account" settlement

    // No ledger row in the day: the payments are 0 and no account figure is reported.
    const std::vector<Json> earlier = {Json{{"accountTransactionList", {entry("ADD", "Cash", 5, kOpened - 2)}}}};
    // The only row is two milliseconds before the opening, so the ledger counts as empty for this
    // day. The account keys must then be missing, not 0 as "accountSaleCount" is above.
    const Json quiet = daySales(openDay(), {}, {}, earlier);
    EXPECT_EQ(quiet["cashAccountAndVoucherSaleCount"], 0);
    EXPECT_FALSE(quiet.contains("accountDiscountCount"));
    EXPECT_FALSE(quiet.contains("accountSaleCount"));
}

namespace {

// Runs a real server over HTTP on the sample restaurant, with a fresh database for each test and a
// clock the test moves by hand, so that day times are exact.
class DayReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        auto data = RestaurantData::load(QStringLiteral(TABRUNE_SAMPLE_RESTAURANT_DIR), &error);
        ASSERT_TRUE(data) << error.toStdString();
        server = std::make_unique<BackOfficeServer>(std::move(*data));
        // The server reads the fixture's clock at the time of the call, so assigning to clock in a
        // test takes effect from the next request.
        server->now = [this] { return clock; };
        ASSERT_TRUE(server->start(dir.filePath(QStringLiteral("back_office.db")))) << server->errorString().toStdString();
        // The login needs the brand's uuid, so the brand is looked up first. Both calls go out
        // while token is still empty; later ones carry the key the login returned.
        const std::string brand = call("GET", "/auth/brand-detail-by-brand-code/harbour").packet().value("uuid", "");
        const Json form = {{"userName", "demo@harbourkitchen.example"}, {"password", "harbour-demo"}};
        token = QByteArray::fromStdString(
            call("POST", QStringLiteral("/auth/restaurant-login?brandUuid=%1").arg(QString::fromStdString(brand)), text(form))
                .packet()
                .value("secretKey", ""));
        // A failed login yields an empty key. Stopping here keeps the test body from running and
        // reporting misleading failures.
        ASSERT_FALSE(token.isEmpty());
    }
    static QByteArray text(const Json& json) { return QByteArray::fromStdString(json.dump()); }
    HttpReply call(const QByteArray& method, const QString& path, const QByteArray& body = {})
    {
        return httpCall(method, server->baseUrl() + path, body, token);
    }
    // Uploads an order; answers its back-office id.
    std::string upload(const Json& order)
    {
        const HttpReply r = call("POST", kDayCalls + "sync-order", text(order));
        // A non-fatal check, since the fatal ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        return r.packet().value("orderId", std::string());
    }
    Json openDayAnswer() { return call("GET", kDayCalls + "day-opening-closing-detail/" + kMaya).packet(); }

    // Declared before the server, so it is destroyed after it: the server is gone before the
    // directory holding its database is removed.
    QTemporaryDir dir;
    std::unique_ptr<BackOfficeServer> server;
    QByteArray token;
    qint64 clock = kOpened;
};

}  // namespace

TEST_F(DayReport, TheOpenDayCarriesTheSalesSoFarAndTheClosingAnswersTheDaysRoundOff)
{
    // The clock still stands at kOpened, which becomes the opening time; the settlements below are
    // all stamped later than that.
    ASSERT_EQ(call("POST", kDayCalls + "day-opening/" + kMaya, text({{"dayOpeningBalance", 200}})).status, 200);
    EXPECT_EQ(openDayAnswer()["cashSaleCount"], 0);

    // A dine-in paid 40.90 in cash; a takeaway paid 14.90 in cash and refunded; a takeaway split
    // 7.40 in cash (round-off -0.05) and 7.45 by card. Tom's sale is his day's, not Maya's.
    Json dineIn = order("", {settlement(1, "Cash", 4090, kOpened + 10)});
    // The helper would give all four orders the local id "local-", so each gets its own to remain
    // a separate order.
    dineIn["localOrderId"] = "local-1";
    Json takeaway = order("", {settlement(1, "Cash", 1490, kOpened + 20)});
    takeaway["localOrderId"] = "local-2";
    Json split = order("", {settlement(1, "Cash", 740, kOpened + 30), settlement(2, "Card", 745, kOpened + 31)}, -5);
    split["localOrderId"] = "local-3";
    Json toms = order("", {settlement(1, "Cash", 999, kOpened + 40, kTom)});
    toms["localOrderId"] = "local-4";
    // The settlement already names the other employee; the order's settler is changed too, so
    // nothing in this order points to kMaya.
    toms["orderSettleByEmployeeUuid"] = kTom;
    upload(dineIn);
    // The refund calls below need the id the back office answered, not the local one.
    const std::string takeawayId = upload(takeaway);
    upload(split);
    upload(toms);
    // Uploaded again (a later state of the same order): still counted once.
    upload(dineIn);

    // Past the takeaway's payment at kOpened + 20, so the refund is reported within the open day.
    clock = kOpened + 25;
    // A refund takes two calls: this one answers a transaction id, and the next reports success
    // under that id. Sequence id 1 is the takeaway's cash payment, so the 14.90 comes off cash.
    const HttpReply started = call("POST", kDayCalls + "initiate-refund",
                                   text({{"orderId", takeawayId}, {"refundAmount", 14.90}, {"refundReason", "Wrong order"},
                                         {"paymentGateway", ""}, {"originalTxnRef", ""}, {"settlementSeqId", 1}}));
    ASSERT_EQ(started.status, 200) << started.body.toStdString();
    const std::string txn = started.packet().value("refundTxnId", "");
    ASSERT_EQ(call("POST", kDayCalls + "update-refund-status",
                   text({{"orderId", takeawayId}, {"refundTxnId", txn}, {"refundStatus", "Success"}, {"refundAmount", 14.90}}))
                  .status,
              200);

    // Cash 4090 + 1490 - 1490 + 740 = 4830; card 745; round-off -5 (the split's, paid partly in cash).
    const Json day = openDayAnswer();
    EXPECT_EQ(day["cashSaleCount"], 4830) << day.dump(1);
    EXPECT_EQ(day["cardSaleCount"], 745);
    EXPECT_EQ(day["cashOrderRoundOffAmount"], -5);
    EXPECT_EQ(day["saleTotalMap"], (Json{{"Complementary", 0}, {"Card", 745}, {"Cash", 4830}, {"Account", 0}}));
    EXPECT_EQ(day["dayOpeningBalance"], 200);
    EXPECT_EQ(day["employeeDetail"]["parentUuid"], kMaya);

    // Later than the last settlement at kOpened + 40, so the day closes after all its sales.
    clock = kOpened + 100;
    const HttpReply closed = call("POST", kDayCalls + "day-closing/" + kMaya,
                                  text({{"cashSaleCount", 48.3}, {"cashOrderRoundOffAmount", -0.05},
                                        {"actualCashupSummaryCount", 55.45}, {"closingBalanceMatched", false}}));
    ASSERT_EQ(closed.status, 200) << closed.body.toStdString();
    // The till sent -0.05 in major units, while the answer gives the day's own sum in minor units.
    EXPECT_EQ(closed.packet()["cashOrderRoundOffAmount"], -5);
    // The closed day keeps the counts the till sent; no day is open any more.
    EXPECT_EQ(openDayAnswer(), Json::object());
    const Json list = call("POST", kDayCalls + "employee-cashup-list/" + kMaya).packet();
    // Fatal, because the lines below index the first entry and an empty list would have none.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["dayClosing"], true);
    // Still the till's 48.3 in major units, not the 4830 that the open day's answer computed from
    // the orders.
    EXPECT_EQ(list[0]["cashSaleCount"], 48.3);
    EXPECT_EQ(list[0]["actualCashupSummaryCount"], 55.45);
    EXPECT_EQ(list[0]["closingBalanceMatched"], false);
}
