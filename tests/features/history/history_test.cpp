/*
 * Exercises the order history from its plain functions up to the whole screen. The first tests
 * hand made-up entries to the merging, filtering, label and totals functions and compare the
 * results. The tests on the History fixture start from an emptied database and a signed-in till
 * with a local back office, store or upload orders, then load a HistoryController or show a
 * HistoryScreen. Loading fills the controller's observable lists and selects an order, whose
 * detail fills further observables that the widgets show. Orders must therefore be in place before
 * the load, and tests of the screen wait on the event loop until the values and widgets have
 * arrived.
 */
#include "data/data_fixture.h"

#include "back_office/back_office_server.h"
#include "back_office/restaurant_data.h"
#include "core/database/schema/columns.h"
#include "core/database/schema/tables.h"
#include "core/network/app_url.h"
#include "data/repositories/order_history_repository.h"
#include "data/api/back_office_api.h"
#include "data/repositories/server_repositories.h"
#include "features/bill/kot_reprint_dialog.h"
#include "features/cart/cart_variation_line.h"
#include "features/print_queue/print_queue_manager.h"
#include "features/history/history_controller.h"
#include "features/history/history_kot.h"
#include "features/history/history_list.h"
#include "features/history/history_screen.h"
#include "features/history/local_order_detail.h"
#include "features/history/transaction_info.h"
#include "shared/format/payment_mode.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/pull_to_refresh.h"
#include "shared/ui/text_builders.h"
#include "support/back_office_stand_in.h"
#include "support/manual_clock.h"
#include "support/report_capture.h"
#include "support/host_table.h"
#include "support/scripted_http_server.h"
#include "support/local_back_office.h"
#include "tools/back_office/http_client.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::history;
using Json = nlohmann::ordered_json;

namespace {

// The back office's order history, as the start keeps it (it holds nothing).
HistoryApi historyReads;

// Without a localOrderId the field stays unset, which is not the same as an empty id. `settledAt`
// is set even when it is 0, so an entry with a zero settle time can be made.
Datum entry(const char* orderId, qint64 settledAt, const char* localOrderId = nullptr)
{
    Datum d;
    d.orderId = QString::fromLatin1(orderId);
    if (localOrderId)
        d.localOrderId = QString::fromLatin1(localOrderId);
    d.orderSettledDateTimestamp = settledAt;
    return d;
}

// The back office's entry of `orderId` in the history's list; an empty one when it is not listed.
Datum onlineEntry(const HistoryController& controller, const char* orderId)
{
    // Returns a copy, because a later load or selection may replace the list it came from. Callers
    // check orderId to tell a found entry from the empty one.
    for (const Datum& d : controller.onlineOrders.get())
        if (d.orderId.value_or(QString()) == QLatin1String(orderId))
            return d;
    return Datum();
}

// An entry without an id gives an empty string instead of being skipped, so the result has as many
// items as the list and stays in its order.
QStringList ids(const std::vector<Datum>& entries)
{
    QStringList out;
    for (const Datum& d : entries)
        out << d.orderId.value_or(QString());
    return out;
}

// ---- merging the till's orders with the back office's ----

TEST(HistoryMerge, LocalAndServerOrdersAreListedOnceNewestFirst)
{
    // `listed` is the expected order of the merged list, newest first, and `offline` the part that
    // counts as the till's own. In the row where both hold L1, the server's copy wins, so
    // `offline` is empty although a local order went in.
    struct Case {
        const char* what;
        std::vector<Datum> server;
        std::vector<Datum> local;
        QStringList listed;
        QStringList offline;
    } cases[] = {
        {"only local", {}, {entry("L1", 1000), entry("L2", 3000)}, {"L2", "L1"}, {"L2", "L1"}},
        {"only server", {entry("BO-1", 2000), entry("BO-2", 5000)}, {}, {"BO-2", "BO-1"}, {}},
        {"both, apart", {entry("BO-1", 2000)}, {entry("L1", 1000), entry("L2", 3000)}, {"L2", "BO-1", "L1"}, {"L2", "L1"}},
        // The local order L1 was uploaded: the server names it as its local id and its total
        // may differ; it is listed once, as the server's entry.
        {"both, the same order", {entry("BO-1", 2000, "L1")}, {entry("L1", 1000)}, {"BO-1"}, {}},
        {"a server entry under the local id", {entry("L1", 2000)}, {entry("L1", 1000)}, {"L1"}, {}},
    };
    for (const Case& c : cases) {
        const MergedHistory merged = mergeHistory(c.server, c.local);
        EXPECT_EQ(ids(merged.orders), c.listed) << c.what;
        EXPECT_EQ(ids(offlineOf(merged)), c.offline) << c.what;
        // The online and offline parts together must be as long as the merged list, so that no
        // entry is lost or shown in both sections.
        EXPECT_EQ(ids(onlineOf(merged)).size() + ids(offlineOf(merged)).size(), c.listed.size()) << c.what;
    }
}

// Covers two steps around the merge: the sort key of an entry that lacks a settle time, and
// filling the server's entries with the payments that the till itself has stored.
TEST(HistoryMerge, SettleTimeOrCreationTimeSortsAndStoredSettlementsFillEntries)
{
    Datum created;
    // This entry has only a creation time. The keys are then 4000 for C, 1000 for A and 0 for B,
    // which gives C, A, B.
    created.orderId = QStringLiteral("C");
    created.createdAtTimestamp = 4000;
    std::vector<Datum> list = {entry("A", 1000), created, entry("B", 0)};
    sortNewestFirst(list);
    EXPECT_EQ(ids(list), (QStringList{"C", "A", "B"}));

    // A settlement as the database holds it, with the amount as text in major units. With 100
    // minor units to the dollar, "12.5" becomes 1250, the unit the back office's entries use.
    DbRow cash({{QStringLiteral("orderBillSettlementId"), DbValue(qint64(1))},
                {QStringLiteral("seqId"), DbValue(qint64(1))},
                {QStringLiteral("orderId"), DbValue(QStringLiteral("L1"))},
                {QStringLiteral("settlementType"), DbValue(QStringLiteral("Cash"))},
                {QStringLiteral("amount"), DbValue(QStringLiteral("12.5"))}});
    // BO-1 names L1 as its local id and so takes the stored cash payment. BO-2 names no local
    // order and stays without settlements.
    std::vector<Datum> server = {entry("BO-1", 2000, "L1"), entry("BO-2", 1000)};
    const auto filled = withLocalSettlements(server, DbRows{cash}, 100);
    ASSERT_EQ(filled[0].settlementList.size(), 1);
    EXPECT_EQ(*filled[0].settlementList[0].amount, 1250);
    EXPECT_EQ(filled[1].settlementList.size(), 0);
}

// ---- search and filters ----

TEST(HistorySearch, MatchesNumbersAsTypedAndEveryFilter)
{
    // Three entries that differ in the fields being searched. The serial 12 under the till name
    // Till1 reads as "Till1-12", and the blank delivery provider of the second must count as none.
    Datum a = entry("BO-1001", 3);
    a.posOrderId = QStringLiteral("41");
    a.sno = 12;
    a.orderType = QStringLiteral("DineIn");
    Datum b = entry("BO-1002", 2);
    b.orderId1 = QStringLiteral("100%_off");
    b.pointOfSell = QStringLiteral("KioskApp");
    b.deliveryProvider = QStringLiteral("  ");
    Datum c = entry("BO-1003", 1);
    c.deliveryProvider = QStringLiteral("Menulog");
    c.orderType = QStringLiteral("HomeDelivery");
    const std::vector<Datum> all = {a, b, c};
    // Runs a filter over all three entries with the till name Till1. The name is part of what is
    // searched, so it has to be given with each call.
    const auto found = [&](HistoryFilter f) { return ids(applyFilter(all, f, QStringLiteral("Till1"))); };
    // The filter's members are, in order, the search text, the order type, the point of sale and
    // the third-party switch; a row leaves out those it does not need. "%" finds just the entry
    // holding "100%_off": read as a wildcard it would find all three.
    struct Case {
        const char* what;
        HistoryFilter filter;
        QStringList expected;
    } cases[] = {
        {"blanks only is no search", {QStringLiteral("   ")}, {"BO-1001", "BO-1002", "BO-1003"}},
        {"serial", {QStringLiteral("12")}, {"BO-1001"}},
        {"till label, any case", {QStringLiteral(" TILL1-12 ")}, {"BO-1001"}},
        {"percent is no wildcard", {QStringLiteral("%")}, {"BO-1002"}},
        {"underscore is no wildcard", {QStringLiteral("%_")}, {"BO-1002"}},
        {"a quote", {QStringLiteral("\"")}, {}},
        {"200 characters", {QString(200, QLatin1Char('x'))}, {}},
        {"order type", {{}, QStringLiteral("HomeDelivery")}, {"BO-1003"}},
        {"no point of sale counts as PosApp", {{}, {}, QStringLiteral("PosApp")}, {"BO-1001", "BO-1003"}},
        {"third party drops blanks", {{}, {}, {}, true}, {"BO-1003"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(found(c.filter), c.expected) << c.what;
}

// The payment status outranks the order status just when it says Refunded; with Completed the row
// still reads Delivered.
TEST(HistoryLabels, SettlementAndTransactionTexts)
{
    // (the payment mode of an order's settlements: tests/shared/format/payment_mode_test.cpp)
    EXPECT_EQ(paymentModeOf(Json::array({{{"settlementType", "Card"}}, {{"settlementType", "Cash"}}})), "Card, Cash");
    // A row names an order whose every payment was given back as refunded.
    Datum served;
    served.orderStatus = QStringLiteral("Delivered");
    served.paymentStatus = QStringLiteral("Completed");
    EXPECT_EQ(historyRowStatus(served), "Delivered");
    served.paymentStatus = QStringLiteral("Refunded");
    EXPECT_EQ(historyRowStatus(served), "Refunded");
    // The section decides the suffix: a Card settlement in the REFUND section reads
    // "Card(Refund)". The label function also takes a null pointer, for a row that has no
    // settlement, and gives a dash.
    BillSettlementModel refund;
    refund.settlementType = QStringLiteral("Card");
    refund.settlementSection = QStringLiteral("REFUND");
    EXPECT_EQ(settlementTypeLabel(&refund), "Card(Refund)");
    EXPECT_EQ(settlementTypeLabel(nullptr), "-");
    // 1250 with 100 minor units reads 12.50. With a subdivision of 0 the amount is shown
    // undivided, 1250.00, so a currency without that setting does not divide by zero.
    EXPECT_EQ(minorAmountText(1250, 100), "12.50");
    EXPECT_EQ(minorAmountText(1250, 0), "1250.00");
    EXPECT_EQ(historyTimeText(0), "—");
}

// The detail's totals box reads as the bill does and adds up: the items as their lines show them
// (GST included), plus the surcharge and the tip, less the discounts, with the round-off and the
// card charge, give the total bill; the GST the total holds (the tip's tax included, the bill's
// figure) stands below it. Worked by hand, in cents as the back office keeps them:
//   a $30.00 pizza less 15 % takeaway (4.50): 30.00 - 4.50 = 25.50, GST 25.50 / 11 = 2.32;
//   $73.00 of goods less 5.00 with a 5.00 tip taxed 15 % (5.75): 73.00 + 5.75 - 5.00 = 73.75,
//     GST 68.00 / 11 = 6.18 and the tip's 0.75: 6.93;
//   the same with a line voided (its 10.00 counts nothing), a surcharge of 1.20, an account
//     discount of 2.00, a cash round-off of -0.05 and a card charge of 0.60:
//     73.00 + 1.20 + 5.75 - 5.00 - 2.00 - 0.05 + 0.60 = 73.50.
TEST(HistoryDetailTotals, TheRowsAddUpToTheTotalBillAndTheGstIsTheBills)
{
    // Makes one detail line with its total in cents. An empty status leaves the key out, which is
    // how a line that is not voided arrives.
    const auto line = [](int totalPrice, const char* status) {
        Json l = {{"itemDetail", {{"parentTitle", "Item"}}}, {"quantity", 1}, {"itemTotalPrice", totalPrice}};
        if (*status)
            l["orderItemStatus"] = status;
        return l;
    };
    // The order's JSON is in cents, while the round-off, the account discount and the expected
    // figures are in dollars. The expected members run items, surcharge, tip, discount, account
    // discount, round-off, card charge, total bill, GST.
    struct Case {
        const char* what;
        Json order;
        double roundOff, accountDiscount;
        DetailTotals expected;
    };
    // In "every row" orderTotal is 7295, already net of both discounts: 72.95 less the round-off
    // 0.05 plus the card charge 0.60 gives 73.50. The voided 1000 is in none of the figures. The
    // last row has no lines, so its item total falls back to the order total of 25.50.
    const Case cases[] = {
        {"pizza less a coupon",
         {{"orderSubTotal", 2727}, {"orderTaxTotal", 232}, {"couponDiscountAmount", 450}, {"orderTotal", 2550},
          {"foodOrderItems", {line(3000, "")}}},
         0, 0, {30.00, 0, 0, 4.50, 0, 0, 0, 25.50, 2.32}},
        {"a discount and a taxed tip",
         {{"orderSubTotal", 6636}, {"orderTaxTotal", 693}, {"couponDiscountAmount", 500}, {"tipAmount", 575},
          {"tipPercentage", 15}, {"orderTotal", 7375}, {"foodOrderItems", {line(5000, ""), line(2300, "")}}},
         0, 0, {73.00, 0, 5.75, 5.00, 0, 0, 0, 73.75, 6.93}},
        {"every row",
         {{"orderSubTotal", 6636}, {"orderSurchargeAmount", 120}, {"orderTaxTotal", 693}, {"couponDiscountAmount", 500},
          {"tipAmount", 575}, {"tipPercentage", 15}, {"orderTotal", 7295}, {"orderChargeTotal", 60},
          {"foodOrderItems", {line(5000, ""), line(1000, "Deleted"), line(2300, "")}}},
         -0.05, 2.00, {73.00, 1.20, 5.75, 5.00, 2.00, -0.05, 0.60, 73.50, 6.93}},
        {"known from its list entry alone", {{"orderTotal", 2550}, {"orderTaxTotal", 232}}, 0, 0,
         {25.50, 0, 0, 0, 0, 0, 0, 25.50, 2.32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An order that cannot be read gives an empty result, so this is checked before it is
        // dereferenced.
        const auto order = records::orderdetail::OrderDetailModel::tryFromJson(c.order);
        ASSERT_TRUE(order);
        const DetailTotals f = detailTotalsOf(*order, 100, c.roundOff, c.accountDiscount);
        EXPECT_DOUBLE_EQ(f.items, c.expected.items);
        EXPECT_DOUBLE_EQ(f.surcharge, c.expected.surcharge);
        EXPECT_DOUBLE_EQ(f.tip, c.expected.tip);
        EXPECT_DOUBLE_EQ(f.discount, c.expected.discount);
        EXPECT_DOUBLE_EQ(f.accountDiscount, c.expected.accountDiscount);
        EXPECT_DOUBLE_EQ(f.roundOff, c.expected.roundOff);
        EXPECT_DOUBLE_EQ(f.cardCharge, c.expected.cardCharge);
        // The total is a sum of several decimal fractions, whose rounding errors can add up to
        // more than EXPECT_DOUBLE_EQ allows, so a small tolerance is used. The single figures are
        // compared more strictly.
        EXPECT_NEAR(f.totalBill, c.expected.totalBill, 1e-9);
        EXPECT_DOUBLE_EQ(f.gst, c.expected.gst);
        // The rule the box keeps, whatever the figures: the rows shown, with their signs, give the
        // total. A change to one row's meaning that is not carried into the total fails here.
        EXPECT_NEAR(f.items + f.surcharge + f.tip - f.discount - f.accountDiscount + f.roundOff + f.cardCharge, f.totalBill, 1e-9);
    }
}

// A listed order shows what it took: its total (the discount already inside it) with its cash
// round-off; a discount's value as given (a coupon's 10 %, a flat 5) is never taken off again.
TEST(HistoryLabels, AListedOrderShowsWhatItTookWithItsRoundOff)
{
    // A till's order is told from another platform's by having a local id. The total is optional,
    // so a missing total can be tested apart from one of 0.
    const auto server = [](std::optional<double> total, double discountValue, double roundOff, bool fromATill) {
        Datum d;
        d.orderTotal = total;
        d.discountValue = discountValue;
        d.orderRoundOffAmount = roundOff;
        if (fromATill)
            d.localOrderId = QStringLiteral("local-1");
        return d;
    };
    // 7965 with a round-off of -5 reads 79.60, and the discount value 10 changes nothing. The last
    // row is built from major units with a round-off in minor ones: 14.90 + 1.50 - 0.05 = 16.35.
    // Without a total the row shows 0.00 and not the round-off alone.
    const struct {
        const char* what;
        Datum entry;
        bool offline;
        const char* shown;
    } cases[] = {
        {"WELCOME10 over 79.65, rounded down 0.05", server(7965, 10, -5, true), false, "79.60"},
        {"96.30 with a coupon of 15 %", server(9630, 15, 0, true), false, "96.30"},
        {"25.40 with a flat 1.00 off", server(2540, 1, 0, true), false, "25.40"},
        {"a split of 100.00 rounded down 0.10", server(10000, 0, -10, true), false, "99.90"},
        {"a till's order not yet at the back office", server(7965, 10, -5, true), true, "79.60"},
        {"an order of another platform", server(1230, 0, 0, false), false, "12.30"},
        {"no total", server(std::nullopt, 5, -5, true), false, "0.00"},
        {"a local row: 14.90 with a 1.50 tip, rounded down 0.05",
         Datum::fromMap(Json{{"orderTotal", 14.9}, {"tipAmount", 1.5}, {"orderRoundOffAmount", -5}, {"discountValue", 10}}),
         true, "16.35"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(historyRowAmount(c.entry, c.offline, 100), c.shown) << c.what;
}

// The transaction information of one settlement: the tender, the section, the ids, and for a card
// the terminal's data read from its stored answer (an unreadable answer reported once, one of
// another shape quietly left out).
TEST(HistoryTransactionInfo, LinesOfEachKindOfSettlement)
{
    // The adjoining string pieces are joined into one JSON text. The payment sits deep inside the
    // status answer, and the sale's part has an id but no time stamp, which the expected lines
    // below show as N/A.
    const QString answer = QStringLiteral(
        R"({"SaleToPOIResponse":{"TransactionStatusResponse":{"RepeatedMessageResponse":{"RepeatedResponseMessageBody":)"
        R"({"PaymentResponse":{"POIData":{"POITransactionID":{"TransactionID":"poi-7","TimeStamp":"2025-03-05T15:07:00.250Z"}},)"
        R"("SaleData":{"SaleTransactionID":{"TransactionID":"sale-7"}},)"
        R"("PaymentResult":{"AmountsResp":{"AuthorizedAmount":12,"Currency":"AUD"},)"
        R"("PaymentInstrumentData":{"CardData":{"MaskedPan":"411111******1111","PaymentBrand":"visa","CardCountryCode":"036"}},)"
        R"("PaymentAcquirerData":{"MerchantID":"M-1","ApprovalCode":"A77"}}}}}}}})");
    using Lines = std::vector<std::pair<QString, QString>>;
    // `lines` are the ids shown for any tender, `cardLines` the terminal's data, and `card` tells
    // whether the second list applies at all. `reports` is the number of error reports the reading
    // may raise.
    struct Case {
        const char* name;
        BillSettlementModel settlement;
        QString tender;
        QString section;
        Lines lines;
        bool card;
        Lines cardLines;
        int reports;
    };
    // The optionals keep apart a field that is missing and one that is present but empty. A null
    // type leaves settlementType unset, which reads as N/A.
    const auto settlement = [](const char* type, std::optional<QString> other, std::optional<QString> section, std::optional<QString> txn,
                               std::optional<QString> account, std::optional<QString> accountTxn, std::optional<QString> response) {
        BillSettlementModel s;
        if (type)
            s.settlementType = QString::fromLatin1(type);
        s.otherSettlementType = other;
        s.settlementSection = section;
        s.paymentTransactionId = txn;
        s.accountId = account;
        s.accountTransactionId = accountTxn;
        s.cardResponseData = response;
        return s;
    };
    // The expected reading of the answer above: the T in the time stamp gives way to a space, the
    // whole amount 12 is written 12.0 with its currency, and the sale's missing time stamp still
    // has its line.
    const Lines cardLines{{"POI Txn ID", "poi-7"},
                          {"POI Timestamp", "2025-03-05 15:07:00.250Z"},
                          {"Sale Txn ID", "sale-7"},
                          {"Sale Timestamp", "N/A"},
                          {"Amount", "12.0 AUD"},
                          {"Card Number", "411111******1111"},
                          {"Brand", "visa"},
                          {"Country", "036"},
                          {"Merchant ID", "M-1"},
                          {"Approval Code", "A77"}};
    // An empty transaction id gives no line, as the account row shows, and for a card the line is
    // called "Card Txn ID" instead of "Payment Txn ID". Blank answers and answers with unknown
    // keys or an early end raise no report; text that is not JSON, an array and a number where an
    // object belongs raise one each.
    const std::vector<Case> cases{
        {"cash", settlement("Cash", {}, QStringLiteral("Payment"), QStringLiteral("T-1"), {}, {}, {}), "Cash", "Payment",
         {{"Payment Txn ID", "T-1"}}, false, {}, 0},
        {"other without a name", settlement("Other", {}, QString(), {}, {}, {}, {}), "Other (N/A)", "", {}, false, {}, 0},
        {"other", settlement("Other", QStringLiteral("Voucher"), {}, {}, {}, {}, {}), "Other (Voucher)", "", {}, false, {}, 0},
        {"account", settlement("Account", {}, {}, QString(), QStringLiteral("AC-3"), QStringLiteral("AT-9"), {}), "Account", "",
         {{"Account ID", "AC-3"}, {"Account Txn ID", "AT-9"}}, false, {}, 0},
        {"no type", settlement(nullptr, {}, {}, {}, {}, {}, {}), "N/A", "", {}, false, {}, 0},
        {"card", settlement("Card", {}, QStringLiteral("Refund"), QStringLiteral("C-5"), {}, {}, answer), "Card", "Refund",
         {{"Card Txn ID", "C-5"}}, true, cardLines, 0},
        {"card without an answer", settlement("Card", {}, {}, QStringLiteral("C-6"), {}, {}, QStringLiteral("  ")), "Card", "",
         {{"Card Txn ID", "C-6"}}, true, {}, 0},
        {"card with an answer that is not JSON", settlement("Card", {}, {}, QStringLiteral("C-7"), {}, {}, QStringLiteral("{nope")),
         "Card", "", {{"Card Txn ID", "C-7"}}, true, {}, 1},
        {"card with JSON of another shape", settlement("Card", {}, {}, {}, {}, {}, QStringLiteral(R"([1,{"a":2}])")), "Card", "", {},
         true, {}, 1},
        {"card whose header holds a number", settlement("Card", {}, {}, {}, {}, {},
                                                         QStringLiteral(R"({"SaleToPOIResponse":{"MessageHeader":{"POIID":7}}})")),
         "Card", "", {}, true, {}, 1},
        {"card with unknown keys only", settlement("Card", {}, {}, {}, {}, {}, QStringLiteral(R"({"Other":{"A":1}})")), "Card", "", {},
         true, {}, 0},
        {"card whose answer stops early", settlement("Card", {}, {}, {}, {}, {}, QStringLiteral(R"({"SaleToPOIResponse":{}})")), "Card",
         "", {}, true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, made before the reading, so the count starts at zero and no
        // report of the case before is included.
        test::ReportCapture capture;
        const TransactionInfo info = transactionInfoOf(c.settlement);
        // Runs pending events before the reports are counted, so one that is delivered through the
        // event loop is not missed.
        QCoreApplication::processEvents();
        EXPECT_EQ(info.tender, c.tender);
        EXPECT_EQ(info.section, c.section);
        EXPECT_EQ(info.lines, c.lines);
        EXPECT_EQ(info.card, c.card);
        EXPECT_EQ(info.cardLines, c.cardLines);
        // ASSERT, because the next step reads the first report and must not do so when the count
        // is wrong.
        ASSERT_EQ(capture.reports.size(), c.reports);
        if (c.reports) {
            EXPECT_EQ(capture.reports[0].toMap().value(QStringLiteral("reason")).toString(), "orderhistory.parseCardResponseData");
        }
    }
}

// The title is used when it holds text after trimming, else the number that the floor plan gives
// for the table's uuid, else nothing.
TEST(HistoryLabels, ARowsTableIsItsTitleElseItsNumberInTheFloorPlan)
{
    // The second table's number is the word Default, which marks no real number: an order at that
    // table shows none.
    const QHash<QString, QString> numbers{{QStringLiteral("t-1"), QStringLiteral("12")},
                                          {QStringLiteral("t-2"), QStringLiteral("Default")}};
    // This lambda hides the file's own `entry` helper inside the test. A null title leaves
    // tableDetail unset, while "" sets it with an empty title; both must fall through to the floor
    // plan.
    const auto entry = [](const char* title, const char* tableUuid) {
        Datum d;
        if (title) {
            records::history::Detail detail;
            detail.parentTitle = QString::fromLatin1(title);
            d.tableDetail = detail;
        }
        if (tableUuid)
            d.tableUuid = QString::fromLatin1(tableUuid);
        return d;
    };
    const struct {
        const char* what;
        Datum entry;
        const char* shown;
    } cases[] = {
        {"a title", entry(" 5 ", "t-1"), "5"},
        {"no title: the floor plan's number", entry(nullptr, " t-1 "), "12"},
        {"an empty title: the floor plan's number", entry("", "t-1"), "12"},
        {"a table the floor plan lacks", entry(nullptr, "t-9"), ""},
        {"the default table", entry(nullptr, "t-2"), ""},
        {"no table", entry(nullptr, nullptr), ""},
    };
    // " t-1 " finds "12" although the key in the map has no blanks, so the uuid is trimmed before
    // it is looked up.
    for (const auto& c : cases)
        EXPECT_EQ(tableNumberFor(c.entry, numbers), QString::fromLatin1(c.shown)) << c.what;
}

// Three steps of the same panel: what it is filled with when it opens, what it refuses, and the
// body it sends.
TEST(HistorySendBill, PrefillChecksAndBody)
{
    // With both an address and a number stored, email is chosen. The address is trimmed and the
    // number reduced to its digits, so the plus sign, blank and dashes go.
    OrderDetailModel withMail;
    withMail.customerDetail = Json{{"email", " ana@example.com "}, {"mobile", "+61 412-555-018"}};
    auto p = HistoryScreen::prefillOf(withMail);
    EXPECT_TRUE(p.byEmail);
    EXPECT_EQ(p.email, "ana@example.com");
    EXPECT_EQ(p.mobile, "61412555018");
    OrderDetailModel mobileOnly;
    // 21 digits are cut to the first 15. With no address known the panel opens on the mobile side,
    // and with neither it opens on email.
    mobileOnly.mobileNumber = QStringLiteral("123456789012345678901");
    p = HistoryScreen::prefillOf(mobileOnly);
    EXPECT_FALSE(p.byEmail);
    EXPECT_EQ(p.mobile, "123456789012345");
    EXPECT_TRUE(HistoryScreen::prefillOf(OrderDetailModel{}).byEmail);

    // The check is a coroutine, since it may have to look up the address's domain, so the test
    // blocks until it has answered. An empty text means the input is accepted.
    const auto refusal = [](bool byEmail, QString mobile, QString email) {
        return QCoro::waitFor(HistoryScreen::sendBillInputError(byEmail, std::move(mobile), std::move(email)));
    };
    // Gives the domain of the accepted address a fixed answer, so the result does not depend on
    // the network. It must exist before the checks run. The other domain is not entered, and that
    // address is refused although it is well formed.
    test::HostTable names;
    names.resolve(QStringLiteral("b.co"), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(refusal(true, {}, {}), "Please enter Email id");
    // A leading blank is refused here and not trimmed away, unlike the address the panel is filled
    // with.
    EXPECT_EQ(refusal(true, {}, QStringLiteral(" a@b.co")), "Please enter valid Email id");
    EXPECT_EQ(refusal(true, {}, QStringLiteral("a@b.co")), "");
    EXPECT_EQ(refusal(true, {}, QStringLiteral("a@unknown-domain.co")), "Please enter valid Email id");  // does not resolve
    EXPECT_EQ(refusal(false, QStringLiteral("  "), {}), "Please enter Mobile no.");
    // The channel that was not chosen is sent as empty text, even when the caller passes a value
    // for it, and the number is trimmed. The JSON type keeps its keys in the order of insertion,
    // so the body can be compared as text.
    EXPECT_EQ(HistoryScreen::sendBillBody(false, QStringLiteral("+64"), QStringLiteral(" 0412 "), QStringLiteral("x")).dump(),
              R"({"isdCode":"+64","mobile":"0412","email":""})");
    EXPECT_EQ(HistoryScreen::sendBillBody(true, QStringLiteral("+64"), QStringLiteral("0412"), QStringLiteral("a@b.co")).dump(),
              R"({"isdCode":"","mobile":"","email":"a@b.co"})");
}

// ---- against the database and the local back office ----

class History : public DataFixture {
protected:
    // The database is emptied and the till signed in before the back office starts. The back
    // office's address is set before the second sign-in, with the token that this server gave out.
    void SetUp() override
    {
        DataFixture::SetUp();
        emptyDatabase();
        signInFully();
        test::LocalBackOffice office;
        ASSERT_NO_FATAL_FAILURE(test::startLocalBackOffice(dir.filePath(QStringLiteral("bo.db")), office));
        restaurant = office.restaurant;
        // Taken over by the fixture, so the server outlives this function. A test may reset it to
        // have the back office go down.
        local = std::move(office.server);
        token = office.token;
        AppUrl::baseLive = local->baseUrl();
        signIn(token);
    }

    // A finished order of this till: three lines (one voided), GST 10 % on top, paid by card.
    // L-6 and the newer L-7, and an Account settlement of 2.50 of discount on `discounted`.
    void storeTwoOrdersOneWithAnAccountDiscount(const QString& discounted)
    {
        // L-7 is settled 100 seconds after L-6, so L-7 stands first in the list and is the one a
        // load selects.
        storeLocalOrder(QStringLiteral("L-6"), 13, 1'700'000'500'000);
        storeLocalOrder(QStringLiteral("L-7"), 14, 1'700'000'600'000);
        // The sequence number is 2 because storeLocalOrder gives the order its Card settlement as
        // number 1. The discount 2.5 is in dollars, as the till stores it.
        insert("OrderBillSettlement", {{"seqId", qint64(2)}, {"orderId", discounted}, {"settlementType", QStringLiteral("Account")},
                                       {"amount", QStringLiteral("5")}, {"accountDiscountAmount", 2.5}});
    }

    // Item ids are built from the serial: 12 gives 121, 122 and 123. Orders stored together
    // therefore need different serials, or their lines and taxes would mix. Some tests rely on
    // these ids to change a line afterwards.
    void storeLocalOrder(const QString& id, qint64 sno, qint64 settledAt)
    {
        insert("OrderTable", {{"orderId", id}, {"sno", sno}, {"orderStatus", QStringLiteral("Delivered")},
                              {"orderType", QStringLiteral("TakeAway")}, {"orderTotal", 24.5},
                              {"orderSettledDateTime", QString::number(settledAt)}, {"createdAt", QString::number(settledAt - 60000)},
                              {"couponDiscountAmount", QStringLiteral("0")}, {"tipAmount", 0.0}, {"orderRoundOffAmount", QStringLiteral("0")}});
        // The line's price is 9.8 before tax for both cups, and with the 0.89 of tax stored below
        // it makes the 10.69 the line shows.
        insert("OrderItemTable", {{"itemId", sno * 10 + 1}, {"localItemId", id + QStringLiteral("-1")}, {"orderId", id},
                                  {"itemTitle", QStringLiteral("Flat White")}, {"quantity", QStringLiteral("2")},
                                  {"itemPrice", QStringLiteral("9.8")}, {"itemTotalPrice", QStringLiteral("10.69")}, {"deleteFlag", QStringLiteral("false")}});
        // The voided line. Its 24 and its tax of 2.18 must stay out of the totals, while the line
        // itself stays in the order, marked.
        insert("OrderItemTable", {{"itemId", sno * 10 + 2}, {"localItemId", id + QStringLiteral("-2")}, {"orderId", id},
                                  {"itemTitle", QStringLiteral("Eggs Benedict")}, {"quantity", QStringLiteral("1")},
                                  {"itemPrice", QStringLiteral("24")}, {"itemTotalPrice", QStringLiteral("26.18")}, {"deleteFlag", QStringLiteral("true")}});
        // The second live line: 14.7 plus 1.34 of tax is 16.04. The two live lines give 24.50
        // before tax, 2.23 of tax and 26.73 in all, the figures that the tests of the detail
        // expect. The removed ingredients hold an empty place, which must not count as one.
        insert("OrderItemTable", {{"itemId", sno * 10 + 3}, {"localItemId", id + QStringLiteral("-3")}, {"orderId", id},
                                  {"itemTitle", QStringLiteral("Banana Bread")}, {"quantity", QStringLiteral("1")},
                                  {"itemPrice", QStringLiteral("14.7")}, {"itemTotalPrice", QStringLiteral("16.04")}, {"deleteFlag", QStringLiteral("false")},
                                  {"removeItemIngredientList", QStringLiteral("[Butter, , Honey ]")},
                                  {"itemType", QStringLiteral("Veg")}, {"itemVariationTitle", QStringLiteral("Size")},
                                  {"variationTitle", QStringLiteral("Large")}, {"variationSequenceNumber", qint64(2)},
                                  {"dishPreparationTime", 12.0}});
        // Taxes hang on the line's itemId, not on the order, so these ids have to match those of
        // the lines above.
        insert("ItemTaxTable", {{"itemId", sno * 10 + 1}, {"taxTitle", QStringLiteral("GST")}, {"taxAmount", 0.89}});
        insert("ItemTaxTable", {{"itemId", sno * 10 + 2}, {"taxTitle", QStringLiteral("GST")}, {"taxAmount", 2.18}});
        insert("ItemTaxTable", {{"itemId", sno * 10 + 3}, {"taxTitle", QStringLiteral("GST")}, {"taxAmount", 1.34}});
        insert("OrderBillSettlement", {{"seqId", qint64(1)}, {"orderId", id}, {"settlementType", QStringLiteral("Card")},
                                       {"amount", QStringLiteral("24.5")}, {"createdAt", QString::number(settledAt)}});
    }

    // `readable` is what the till answers when asked whether the back office may be read. It is
    // fixed for the life of the services; tests that change it midway put their own function in
    // its place.
    HistoryServices services(bool readable)
    {
        HistoryServices s;
        s.api = &historyReads;
        s.database = &DatabaseHelper::instance();
        s.canReadServer = [readable]() -> QCoro::Task<bool> { co_return readable; };
        // The till's name gives the labels their first half, so serial 7 reads as "Counter-7".
        s.store = [] {
            HistoryStore store;
            store.tillName = QStringLiteral("Counter");
            return store;
        };
        return s;
    }

    // The history screen at tablet size, shown, over the history's services.
    std::unique_ptr<HistoryScreen> shownScreen(bool readable)
    {
        // Returns as soon as the screen is shown, while its first load is still running. Tests
        // wait for the list and the detail before they look at widgets.
        HistoryScreenServices s;
        s.data = services(readable);
        auto screen = std::make_unique<HistoryScreen>(s);
        screen->resize(1280, 800);
        screen->show();
        return screen;
    }

    // Declared before the server, so on destruction the server goes first and the directory
    // holding its database file is removed afterwards.
    QTemporaryDir dir;
    back_office::RestaurantData restaurant;
    std::unique_ptr<back_office::BackOfficeServer> local;
    QString token;
};

// Goes through the repository and the rebuild without a controller, so a wrong figure points at
// one of these two.
TEST_F(History, TheLocalDetailIsRebuiltFromTheStoredRowsInMinorUnits)
{
    storeLocalOrder(QStringLiteral("L-1"), 7, 1'700'000'000'000);
    // The answer has two layers: whether the read worked, and whether an order of that id was
    // found. Both are checked before it is dereferenced.
    auto rows = QCoro::waitFor(data::OrderHistoryRepository(DatabaseHelper::instance()).orderByEitherId(QStringLiteral("L-1")));
    ASSERT_TRUE(rows.ok());
    ASSERT_TRUE(rows->has_value());
    // The context gives what the rows do not hold: the 100 minor units of the currency and the
    // till's name for the label.
    const OrderDetailModel d = LocalOrderDetail::apply(**rows, LocalDetailContext{100, QStringLiteral("Counter"), {}});
    EXPECT_EQ(d.posOrderId.value_or(QString()), "Counter-7");
    EXPECT_EQ(d.localOrderId.value_or(QString()), "L-1");
    // 9.8 + 14.7 = 24.50 gives 2450, the taxes 0.89 + 1.34 give 223, and together they make 2673.
    // The order's own stored total of 24.5 is not what is shown.
    EXPECT_EQ(d.orderSubTotal.get<double>(), 2450);   // the voided line adds nothing
    EXPECT_EQ(d.orderTaxTotal.get<double>(), 223);
    EXPECT_EQ(d.orderTotal.get<double>(), 2673);
    // The voided line is kept among the three, at its place and with the status "Deleted", so the
    // screen can show it struck from the totals.
    ASSERT_EQ(d.foodOrderItems.size(), 3);
    EXPECT_EQ(d.foodOrderItems[1].orderItemStatus.value_or(QString()), "Deleted");
    EXPECT_EQ(d.foodOrderItems[0].itemTotalPrice.get<double>(), 1069);
    // "[Butter, , Honey ]" holds three places between its commas, and the blank one is dropped.
    EXPECT_EQ(d.foodOrderItems[2].removeItemIngredientList.size(), 2);
    // The size chosen, as the line stores it: its place in the item's sizes and its preparation time.
    const Json size = d.foodOrderItems[2].itemVariationRef.json();
    EXPECT_EQ(size.value("title", Json()), Json("Large"));
    EXPECT_EQ(size.value("sequenceNumber", Json()), Json(2));
    EXPECT_EQ(size.value("dishPreparationTime", Json()), Json(12.0));
    EXPECT_EQ(LocalOrderDetail::loadPaymentMode((*rows)->settlements), "Card");
}

// A local order's totals in the currency's own minor units, each line taken as its lines show it,
// and its tax net of the discounts with the tip's tax, as the order was uploaded with.
TEST(HistoryLocalDetail, TotalsAreInTheCurrencysMinorUnitsAndTheTaxIsNet)
{
    // Prices are given as text, as the order's rows hold them, so no rounding has taken place
    // before the rebuild reads them.
    const auto line = [](qint64 id, const char* price, const char* total, const char* deleted) {
        return DbRow({{"itemId", id}, {"orderId", QStringLiteral("L-9")}, {"itemPrice", QString::fromLatin1(price)},
                      {"itemTotalPrice", QString::fromLatin1(total)}, {"deleteFlag", QString::fromLatin1(deleted)}});
    };
    const auto tax = [](qint64 id, double amount) { return DbRow({{"itemId", id}, {"taxAmount", amount}}); };
    // The first three figures are in major units, as the till stores them, and the four expected
    // ones in the minor units that `subdivision` sets.
    struct Case {
        const char* name;
        int subdivision;
        double coupon, tip, tipPercentage;
        double subTotal, taxTotal, total, lineTotal;
    };
    // Each line is rounded in the target unit before the lines are added. In cents 13.5795 becomes
    // 1358 and 0.55 becomes 55, in all 1413; in thousandths 13580 and 550 give 14130. The discount
    // then leaves 1413 - 200 = 1213, and the tip makes it 1413 + 575 = 1988.
    const Case cases[] = {
        // 12.345 + 0.5 before tax, 1.2345 + 0.05 tax: each line in thousandths, no cent in between
        // (the net tax is a figure to the cent: 1.29).
        {"thousandths", 1000, 0, 0, 0, 12845, 1290, 14130, 13580},
        {"cents", 100, 0, 0, 0, 1285, 129, 1413, 1358},
        // A discount of 2.00 takes its share of the tax off: 12.125 still to pay holds 1.11 of 10 %.
        {"discount", 100, 2, 0, 0, 1285, 111, 1213, 1358},
        // A tip of 5.75 with 15 % tax in it adds its 0.75 to the tax.
        {"tip", 100, 0, 5.75, 15, 1285, 204, 1988, 1358},
    };
    for (const Case& c : cases) {
        // The rows are made in memory, since the rebuild takes them as values. The third line is
        // voided, so neither its 44 nor its tax of 4 may appear in a total.
        data::OrderRows rows;
        rows.order = DbRow({{"orderId", QStringLiteral("L-9")}, {"sno", qint64(9)},
                            {"couponDiscountAmount", QString::number(c.coupon)}, {"tipAmount", c.tip},
                            {"tipPercentage", c.tipPercentage}});
        rows.lines = {line(1, "12.345", "13.5795", "false"), line(2, "0.5", "0.55", "false"),
                      line(3, "40", "44", "true")};
        rows.lineTaxes = {tax(1, 1.2345), tax(2, 0.05), tax(3, 4)};
        const OrderDetailModel d = LocalOrderDetail::apply(rows, LocalDetailContext{c.subdivision, QStringLiteral("Bar"), {}});
        EXPECT_EQ(d.orderSubTotal.get<double>(), c.subTotal) << c.name;
        EXPECT_EQ(d.orderTaxTotal.get<double>(), c.taxTotal) << c.name;
        EXPECT_EQ(d.orderTotal.get<double>(), c.total) << c.name;
        ASSERT_EQ(d.foodOrderItems.size(), 3) << c.name;
        EXPECT_EQ(d.foodOrderItems[0].itemTotalPrice.get<double>(), c.lineTotal) << c.name;
    }
}

// L-11 is the newest and L-12 next, although L-12 was stored last and has the highest serial. The
// order must come from the settle time.
TEST_F(History, TheNewestOrdersAreReadFirstWithTheirOwnSettlements)
{
    storeLocalOrder(QStringLiteral("L-10"), 20, 1'700'000'100'000);
    storeLocalOrder(QStringLiteral("L-11"), 21, 1'700'000'300'000);
    storeLocalOrder(QStringLiteral("L-12"), 22, 1'700'000'200'000);
    // Reads from the start with a limit of 2 and no filter. The settlements come with the page, so
    // they must belong to its two orders and leave out those of L-10.
    auto read = QCoro::waitFor(data::OrderHistoryRepository(DatabaseHelper::instance()).localHistoryPage({}, 0, 2));
    ASSERT_TRUE(read.ok());
    const std::vector<Datum> entries = localEntries(read->orders);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(ids(entries), (QStringList{"L-11", "L-12"}));
    ASSERT_EQ(read->settlements.size(), 2);
    for (const DbRow& s : read->settlements)
        EXPECT_NE(s.value(QStringLiteral("orderId")).toString(), "L-10");
    // the whole load then lists every order, newest first
    HistoryController controller(services(false));
    QCoro::waitFor(controller.load(nullptr));
    EXPECT_EQ(ids(controller.historyOrders.get()), (QStringList{"L-11", "L-12", "L-10"}));
    EXPECT_EQ(controller.selectedOrderId.get(), "L-11");
}

// Staff close the history while its first load waits on the database or the back office: the
// load ends quietly instead of writing into the controller that went with the screen.
TEST_F(History, ALoadOutlivesItsControllerWithoutTouchingIt)
{
    // Both ways are tried, because the load waits on different things in each: on the database
    // alone, or on the back office as well.
    for (const bool readable : {false, true}) {
        SCOPED_TRACE(readable ? "with the back office" : "local only");
        // The id and serial differ between the two turns, as the database is not emptied in
        // between.
        storeLocalOrder(QStringLiteral("L-%1").arg(readable ? 31 : 30), readable ? 31 : 30, 1'700'000'100'000);
        auto controller = std::make_unique<HistoryController>(services(readable));
        // Starts the load without waiting for it, so it is still under way when the controller is
        // destroyed on the next line. The services passed in refer to the database, which outlives
        // both.
        auto loading = test::start(controller->load(nullptr));
        controller.reset();  // the screen closed at once
        // The load must reach its end, not just leave the destroyed controller alone. A task that
        // never resumed would fail here after the wait.
        ASSERT_TRUE(test::waitUntil([&] { return loading.done(); }));
    }
}

// The first page is read by the same key the whole list is sorted by, whichever of the settle,
// change and creation times an order holds, and through the index (no sort of every order).
TEST_F(History, TheFirstPageIsTheNewestOfTheWholeListReadThroughTheIndex)
{
    // The keys come out as B from its change time, C from its creation time since its change time
    // is empty, then A and E from their settle times. D has a settle time of 0, which counts as
    // present, so its late creation time is not used and it comes last. F has the newest time but
    // is not a finished order.
    struct Row {
        const char* id;
        const char* status;
        DbValue settled, modified, created;
    } rows[] = {
        {"A", "Delivered", DbValue(QStringLiteral("1700000300000")), DbValue(), DbValue(QStringLiteral("1"))},
        {"B", "Delivered", DbValue(), DbValue(QStringLiteral("1700000500000")), DbValue(QStringLiteral("1"))},
        {"C", "Delivered", DbValue(), DbValue(QStringLiteral("")), DbValue(QStringLiteral("1700000400000"))},
        {"D", "Delivered", DbValue(qint64(0)), DbValue(), DbValue(QStringLiteral("1700000900000"))},
        {"E", "Delivered", DbValue(qint64(1'700'000'100'000)), DbValue(), DbValue()},
        {"F", "Ordered", DbValue(qint64(1'900'000'000'000)), DbValue(), DbValue()},
    };
    for (const Row& r : rows)
        insert("OrderTable", {{"orderId", QString::fromLatin1(r.id)}, {"orderStatus", QString::fromLatin1(r.status)},
                              {"orderSettledDateTime", r.settled}, {"modifiedAt", r.modified}, {"createdAt", r.created}});
    HistoryController controller(services(false));
    QCoro::waitFor(controller.load(nullptr));
    const QStringList whole = ids(controller.historyOrders.get());
    EXPECT_EQ(whole, (QStringList{"B", "C", "A", "E", "D"}));
    // For each page length the database's first page must equal the head of the list sorted in
    // memory. If the two keys differed, orders would jump or go missing when the next page is
    // read.
    for (int limit : {1, 3, 5}) {
        auto read = QCoro::waitFor(data::OrderHistoryRepository(DatabaseHelper::instance()).localHistoryPage({}, 0, limit));
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(ids(localEntries(read->orders)), whole.mid(0, limit)) << limit;
    }
    // Asks SQLite how it would run the query instead of running it. The ORDER BY uses the same key
    // expression as the index, which is what lets the index give the order.
    auto plan = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
        QStringLiteral("EXPLAIN QUERY PLAN SELECT orderId FROM OrderTable WHERE orderStatus = 'Delivered' ORDER BY %1 DESC LIMIT 30")
            .arg(schema::orderHistoryKeySql())));
    ASSERT_TRUE(plan.ok());
    QStringList steps;
    for (const DbRow& step : *plan)
        steps << step.value(QStringLiteral("detail")).toString();
    // Exactly one step is allowed. A sort would show as a further step, and a missing or unused
    // index as a different first one.
    EXPECT_EQ(steps, QStringList{"SEARCH OrderTable USING INDEX idx_order_history_newest (orderStatus=?)"});
}

// A till that kept more finished orders than a page: the history holds the newest page, counts
// them all, reads the next page on demand, and a search or filter is run by the database, so it
// finds an order that was never read into the list (and only what the same rule in memory finds).
TEST_F(History, TheTillsOwnOrdersAreReadAPageAtATimeAndSearchedByTheDatabase)
{
    // Ten orders more than a page, so that the oldest ten are not read at first.
    const int total = HistoryController::kPageSize + 10;
    // The remainders spread the kinds independently: 3 for the order type, 4 for the point of sale
    // with every fourth unset, 5 for the provider with one in five blank. Order 7 has a number
    // holding both wildcard signs. Settle times rise with the serial, so the highest serial is the
    // newest.
    for (int sno = 1; sno <= total; ++sno) {
        const QString kinds[] = {QStringLiteral("DineIn"), QStringLiteral("TakeAway"), QStringLiteral("HomeDelivery")};
        const DbValue pointOfSale = sno % 4 == 0 ? DbValue() : DbValue(sno % 4 == 1 ? QStringLiteral("PosApp") : QStringLiteral("KioskApp"));
        const DbValue provider = sno % 5 == 0 ? DbValue(QStringLiteral("Menulog")) : DbValue(sno % 5 == 1 ? QStringLiteral(" ") : QString());
        const DbValue number = sno == 7 ? DbValue(QStringLiteral("100%_OFF")) : DbValue();
        insert("OrderTable", {{"orderId", QStringLiteral("L-%1").arg(sno)}, {"sno", qint64(sno)}, {"orderId1", number},
                              {"orderStatus", QStringLiteral("Delivered")}, {"orderType", kinds[sno % 3]},
                              {"pointOfSale", pointOfSale}, {"deliveryProvider", provider},
                              {"orderSettledDateTime", QString::number(1'700'000'000'000LL + sno * 60'000LL)}});
    }
    // L-5 is among the ten oldest, so this settlement can arrive only with the second page.
    insert("OrderBillSettlement", {{"seqId", qint64(1)}, {"orderId", QStringLiteral("L-5")},
                                   {"settlementType", QStringLiteral("Cash")}, {"amount", QStringLiteral("3")}});
    HistoryController controller(services(false));
    QCoro::waitFor(controller.load(nullptr));
    // The list holds one page, while offlineMatching gives the number in the database. That
    // difference is what hasMoreOffline stands on.
    ASSERT_EQ(controller.offlineOrders.get().size(), size_t(HistoryController::kPageSize));
    EXPECT_EQ(controller.offlineMatching.get(), total);
    EXPECT_EQ(controller.offlineOrders.get().front().orderId, QStringLiteral("L-%1").arg(total));
    EXPECT_TRUE(controller.hasMoreOffline());
    QCoro::waitFor(controller.loadMoreOffline());
    ASSERT_EQ(controller.offlineOrders.get().size(), size_t(total));
    EXPECT_FALSE(controller.hasMoreOffline());
    EXPECT_EQ(controller.offlineOrders.get().back().orderId, QStringLiteral("L-1"));
    // Newest first, index i holds serial total - i, so index total - 5 is L-5.
    EXPECT_EQ(controller.offlineOrders.get()[size_t(total - 5)].settlementList.size(), 1);  // L-5's, read with its page
    // A copy of the complete list. Filtering it in memory gives the expected result for each
    // search that the database runs below, and the controller's own list changes with every
    // filter.
    const std::vector<Datum> everyOrder = controller.offlineOrders.get();

    // Setting the filter starts a new read from the first page. The ids may be taken only once
    // this read and its count are done, else those of the search before could be returned.
    const auto searched = [&controller](HistoryFilter f) {
        controller.filter.set(f);
        // read, and counted: a full page is counted after it shows
        EXPECT_TRUE(test::waitUntil([&] { return controller.offlineCounted(); }));
        return ids(controller.filteredOfflineOrders());
    };
    // Filters that a search in SQL could read differently from the rule in memory: wildcard signs,
    // a quote, upper and lower case, and text that spans the till's name, the dash and the serial.
    struct Case {
        const char* what;
        HistoryFilter filter;
    } cases[] = {
        {"the till's label of an old order", {QStringLiteral("counter-5")}},
        {"any case, blanks around", {QStringLiteral("  COUNTER-25 ")}},
        {"a serial", {QStringLiteral("13")}},
        {"a stored order number", {QStringLiteral("100%_off")}},
        {"percent is no wildcard", {QStringLiteral("%")}},
        {"underscore is no wildcard", {QStringLiteral("_")}},
        {"a quote", {QStringLiteral("'")}},
        {"the label across its dash", {QStringLiteral("ter-25")}},
        {"the label from its dash", {QStringLiteral("-3")}},
        {"the till's name and dash: every order", {QStringLiteral("counter-")}},
        {"inside the till's name: every order", {QStringLiteral("unt")}},
        {"the label with more than a serial", {QStringLiteral("counter-2x")}},
        {"another till's label", {QStringLiteral("bar-1")}},
        {"a stored number's part", {QStringLiteral("%_o")}},
        {"order type", {{}, QStringLiteral("HomeDelivery")}},
        {"no point of sale counts as PosApp", {{}, {}, QStringLiteral("PosApp")}},
        {"third party drops blanks", {{}, {}, {}, true}},
        {"all at once", {QStringLiteral("1"), QStringLiteral("DineIn"), QStringLiteral("KioskApp"), true}},
    };
    // The controller shows at most one page, so the expected list is cut to that length, while the
    // count is compared with the whole. For a search such as "counter-", which finds every order,
    // the two differ by ten.
    for (const Case& c : cases) {
        const QStringList expected = ids(applyFilter(everyOrder, c.filter, QStringLiteral("Counter")));
        const QStringList found = searched(c.filter);
        EXPECT_EQ(found, expected.mid(0, HistoryController::kPageSize)) << c.what;
        EXPECT_EQ(controller.filteredOfflineCount(), expected.size()) << c.what;
    }
    // Makes sure that the search really found an order outside the first page, which equal results
    // alone would not prove.
    EXPECT_TRUE(searched({QStringLiteral("counter-5")}).contains("L-5"));  // never on the first page
}

// A full first page shows with the selected order's detail before the count of every order is
// read: the count comes last, and until then the list offers more.
TEST_F(History, AFullFirstPageShowsBeforeItsCount)
{
    // Three more than a page, so the first page is full and its length does not tell how many
    // orders there are.
    const int total = HistoryController::kPageSize + 3;
    for (int sno = 1; sno <= total; ++sno)
        insert("OrderTable", {{"orderId", QStringLiteral("L-%1").arg(sno)}, {"sno", qint64(sno)},
                              {"orderStatus", QStringLiteral("Delivered")},
                              {"orderSettledDateTime", QString::number(1'700'000'000'000LL + sno * 60'000LL)}});
    HistoryController controller(services(false));
    // Filled at the moment the list changes. Checking after the load would be too late, since by
    // then the count has arrived.
    std::vector<std::pair<bool, qint64>> listed;  // counted, matching, as each list was shown
    QObject::connect(controller.historyOrders.notifier(), &ObservableNotifier::changed,
                     [&] { listed.emplace_back(controller.offlineCounted(), controller.offlineMatching.get()); });
    bool detailBeforeCount = false;
    // Notes, when the count arrives, whether the newest order's detail was already there and no
    // longer loading. Changes of the number before the count is known are passed over.
    QObject::connect(controller.offlineMatching.notifier(), &ObservableNotifier::changed, [&] {
        if (controller.offlineCounted())
            detailBeforeCount = !controller.isDetailLoading.get() &&
                                controller.orderDetail.get().localOrderId == QStringLiteral("L-%1").arg(total);
    });
    QCoro::waitFor(controller.load(nullptr));
    // One change of the list means that the count did not cause it to be shown a second time.
    // Until then the number matching is the page's own length.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_FALSE(listed.front().first);
    EXPECT_EQ(listed.front().second, HistoryController::kPageSize);
    EXPECT_TRUE(detailBeforeCount);
    EXPECT_TRUE(controller.offlineCounted());
    EXPECT_EQ(controller.offlineMatching.get(), total);
    EXPECT_TRUE(controller.hasMoreOffline());
    // a search with fewer matches than a page is counted by its page
    HistoryFilter few;
    // With 253 orders, "counter-25" finds serials 25, 250, 251, 252 and 253. Five are fewer than a
    // page, so the page itself gives the count and no second query is needed to know it.
    few.searchText = QStringLiteral("counter-25");
    controller.filter.set(few);
    ASSERT_TRUE(test::waitUntil([&] { return controller.offlineReadForFilter(); }));
    EXPECT_TRUE(controller.offlineCounted());
    EXPECT_EQ(controller.filteredOfflineCount(), 5);  // 25 and 250 to 253
}

// The Transactions pill loads the selected order's detail again (also on the current tab), with
// its own loading flag; with nothing listed it only switches the tab; the Orders pill clears it.
TEST_F(History, TheTransactionsPillLoadsTheSelectedOrdersDetailAgain)
{
    // A controller that was never loaded has no selected order. The tab must change, but without
    // an order the loading flag must not be raised even for a moment, so its changes are counted.
    HistoryController empty(services(false));
    int busyTurns = 0;
    QObject::connect(empty.isTransactionLoading.notifier(), &ObservableNotifier::changed, [&] { ++busyTurns; });
    QCoro::waitFor(empty.showTab(1, nullptr));
    EXPECT_EQ(empty.tabIndex.get(), 1);
    EXPECT_EQ(busyTurns, 0);

    storeLocalOrder(QStringLiteral("L-8"), 8, 1'700'000'000'000);
    HistoryController controller(services(false));
    QCoro::waitFor(controller.load(nullptr));
    ASSERT_EQ(controller.selectedOrderId.get(), "L-8");
    // Empties the detail by hand. If the tab showed what was already there instead of loading, the
    // three lines expected below would be missing.
    controller.orderDetail.set(OrderDetailModel{});  // so a load again shows
    QStringList flags;
    QObject::connect(controller.isTransactionLoading.notifier(), &ObservableNotifier::changed,
                     [&] { flags << (controller.isTransactionLoading.get() ? "on" : "off"); });
    // The first tap changes the tab and the second finds it already chosen. Both must load, which
    // gives two pairs of on and off.
    for (int tap = 0; tap < 2; ++tap)
        QCoro::waitFor(controller.showTab(1, nullptr));
    EXPECT_EQ(flags, (QStringList{"on", "off", "on", "off"}));
    EXPECT_EQ(controller.orderDetail.get().foodOrderItems.size(), 3);
    QCoro::waitFor(controller.showTab(0, nullptr));
    EXPECT_EQ(controller.tabIndex.get(), 0);
    EXPECT_FALSE(controller.isTransactionLoading.get());
}

// The back office comes with orders of its own, among them BO-0901 and BO-0902; the latter has a
// delivery provider, two lines and a customer, and other tests use it as well.
TEST_F(History, TheBackOfficeHistoryIsMergedWithTheLocalOrdersAndTheFirstIsSelected)
{
    storeLocalOrder(QStringLiteral("L-1"), 7, 1'700'000'000'000);
    HistoryController controller(services(true));
    QCoro::waitFor(controller.load(nullptr));
    EXPECT_TRUE(controller.showOnlineOrders.get());
    const QStringList online = ids(controller.onlineOrders.get());
    EXPECT_TRUE(online.contains("BO-0901")) << online.join(',').toStdString();
    EXPECT_TRUE(online.contains("BO-0902"));
    // The local order was not uploaded, so it stays in the offline list and is not among the back
    // office's entries.
    EXPECT_EQ(ids(controller.offlineOrders.get()), QStringList{"L-1"});
    // the local order is selected first, rebuilt from its rows
    EXPECT_EQ(controller.selectedOrderId.get(), "L-1");
    EXPECT_FALSE(controller.isOnlineOrder.get());
    EXPECT_EQ(controller.paymentMode.get(), "Card");
    EXPECT_EQ(controller.orderDetail.get().foodOrderItems.size(), 3);

    // a server order's detail comes from the back office
    Datum server = onlineEntry(controller, "BO-0902");
    // The same selection call serves both kinds. For a server order the detail, the payment mode
    // and the online flag must all change over from the local order shown before.
    QCoro::waitFor(controller.select(server, nullptr));
    EXPECT_TRUE(controller.isOnlineOrder.get());
    EXPECT_EQ(controller.orderDetail.get().foodOrderItems.size(), 2);
    EXPECT_EQ(controller.paymentMode.get(), "Menulog");
    EXPECT_EQ(controller.orderDetail.get().orderTotal.get<double>(), 2850);

    // searched and filtered
    HistoryFilter f;
    f.thirdPartyOnly = true;
    controller.filter.set(f);
    EXPECT_EQ(ids(controller.filteredOnlineOrders()), QStringList{"BO-0902"});
    EXPECT_TRUE(controller.filteredOfflineOrders().empty());
}

// A server order selected while the back office cannot be read shows the copy this till saved of
// it when it was shown before (an account's charged order), not only the list's entry.
TEST_F(History, AServerOrderShownOfflineComesFromItsSavedCopy)
{
    // Captured by reference in canReadServer, so the back office can become unreadable while the
    // controller lives on.
    bool readable = true;
    HistoryServices s = services(true);
    s.canReadServer = [&readable]() -> QCoro::Task<bool> { co_return readable; };
    QStringList asked;
    // Notes which orders it is asked for and has a copy of just one. The copy's single line "Saved
    // Soup" differs from the two lines of the back office's detail, so the source of what is shown
    // can be told.
    s.savedCopy = [&asked](QString orderId) -> QCoro::Task<std::optional<OrderDetailModel>> {
        asked << orderId;
        if (orderId != QLatin1String("BO-0902"))
            co_return std::nullopt;
        QString error;
        co_return OrderDetailModel::tryFromJson(
            Json{{"orderId", "BO-0902"}, {"orderTotal", 2850},
                 {"orderBillSettlementList", Json::array({{{"settlementType", "Other"}, {"otherSettlementType", "Menulog"}}})},
                 {"foodOrderItems", Json::array({{{"title", "Saved Soup"}, {"quantity", 1}, {"itemTotalPrice", 2850}}})}},
            &error);
    };
    HistoryController controller(s);
    QCoro::waitFor(controller.load(nullptr));
    Datum server = onlineEntry(controller, "BO-0902");
    ASSERT_TRUE(server.orderId);
    readable = false;  // the link went down after the list was read
    // A reload while the back office cannot be read keeps its entries listed, their copies shown.
    QCoro::waitFor(controller.load(nullptr));
    // Emptied first, so that the entry must be found in the list after the offline reload and
    // cannot be left over from before.
    server = Datum();
    for (const Datum& d : controller.onlineOrders.get())
        if (d.orderId.value_or(QString()) == "BO-0902")
            server = d;
    ASSERT_TRUE(server.orderId) << "the back office's entries stay listed offline";
    // The reload may have asked for copies as well; from here on only the selection counts.
    asked.clear();
    QCoro::waitFor(controller.select(server, nullptr));
    EXPECT_EQ(asked, QStringList{"BO-0902"});
    ASSERT_EQ(controller.orderDetail.get().foodOrderItems.size(), 1);
    EXPECT_EQ(controller.orderDetail.get().foodOrderItems[0].title, QStringLiteral("Saved Soup"));
    EXPECT_EQ(controller.paymentMode.get(), "Menulog");
}

// An order that both sides hold is matched by the local id it was uploaded with, not by its
// figures: 2673 cents here against the till's stored 24.5.
TEST_F(History, AnUploadedOrderIsListedOnceAsTheBackOfficesEntry)
{
    storeLocalOrder(QStringLiteral("L-2"), 8, 1'700'000'100'000);
    const Json upload = {{"localOrderId", "L-2"}, {"posOrderId", "8"}, {"orderStatus", "Delivered"}, {"orderTotal", 2673},
                         {"orderSettledDateTimestamp", 1'700'000'100'000}, {"itemRequestList", Json::array()}};
    const auto stored = test::httpCall("POST", local->baseUrl() + QStringLiteral("/pos/v1/restaurant-employee/sync-order"),
                                       QByteArray::fromStdString(upload.dump()), token.toUtf8());
    ASSERT_EQ(stored.status, 200);
    HistoryController controller(services(true));
    QCoro::waitFor(controller.load(nullptr));
    EXPECT_TRUE(controller.offlineOrders.get().empty());
    int found = 0;
    // Counts an entry that carries the id as its local or as its own id, so the order would be
    // noticed twice if the till's copy were listed beside the back office's.
    for (const Datum& d : controller.historyOrders.get())
        found += d.localOrderId.value_or(QString()) == "L-2" || d.orderId.value_or(QString()) == "L-2";
    EXPECT_EQ(found, 1);
}

TEST_F(History, WithTheBackOfficeUnreadableTheLocalOrdersStillShow)
{
    storeLocalOrder(QStringLiteral("L-3"), 9, 1'700'000'200'000);
    // The server is gone but its address is still set, so a request made in the second turn finds
    // nobody there.
    local.reset();  // the back office is down
    // With false the back office is not asked at all; with true it is asked and fails. The result
    // on the screen has to be the same, and no empty online section may show.
    for (bool readable : {false, true}) {
        HistoryController controller(services(readable));
        QCoro::waitFor(controller.load(nullptr));
        EXPECT_EQ(ids(controller.offlineOrders.get()), QStringList{"L-3"}) << readable;
        EXPECT_FALSE(controller.showOnlineOrders.get()) << readable;
        EXPECT_EQ(controller.orderDetail.get().foodOrderItems.size(), 3) << readable;
    }
}

// The answer's own status and message reach the caller, also when the back office does not know
// the order: 404 for BO-9999.
TEST_F(History, SendBillIsAskedOfTheBackOffice)
{
    HistoryController controller(services(true));
    const Json body = HistoryScreen::sendBillBody(true, {}, {}, QStringLiteral("sam@example.com"));
    auto answer = QCoro::waitFor(controller.sendBillApi(nullptr, QStringLiteral("BO-0902"), body));
    EXPECT_EQ(answer.statusCode, 200);
    EXPECT_EQ(answer.message, "Bill sent successfully");
    answer = QCoro::waitFor(controller.sendBillApi(nullptr, QStringLiteral("BO-9999"), body));
    EXPECT_EQ(answer.statusCode, 404);
}

// Switched offline, asking for a bill to be sent answers at once that it was not sent.
TEST_F(History, SendBillOfflineSaysSoAtOnce)
{
    // The services still say that the back office may be read. The switch of the network gate is
    // what must stop this request.
    HistoryController controller(services(true));
    NetworkGate* gate = registerGate();
    QCoro::waitFor(gate->setManualOnline(false));
    const Json body = HistoryScreen::sendBillBody(true, {}, {}, QStringLiteral("sam@example.com"));
    // Started without waiting for it, so that the time it takes can be limited below.
    auto answer = test::start(controller.sendBillApi(nullptr, QStringLiteral("BO-0902"), body));
    ASSERT_TRUE(test::waitUntil([&] { return answer.done(); }, 1000));  // no attempt, no time-out
    // isOffline tells the caller why nothing was sent, so that it need not take this for a refusal
    // by the back office.
    EXPECT_TRUE(answer.result().isOffline);
    EXPECT_FALSE(answer.result().status);
}

// The order names its table by uuid and has no title, so the number can come only from the floor
// plan, which is stored as one JSON text.
TEST_F(History, ALocalOrdersRowShowsItsTableNumberFromTheStoredFloorPlan)
{
    insert("table_List", {{"jsonTableData", QStringLiteral(R"([{"floorTableList":[{"tableId":"t-7","tableNumber":"12"}]}])")}});
    insert("OrderTable", {{"orderId", QStringLiteral("L-7")}, {"sno", qint64(17)}, {"orderStatus", QStringLiteral("Delivered")},
                          {"orderType", QStringLiteral("DineIn")}, {"tableUuid", QStringLiteral("t-7")}, {"orderTotal", 10.0},
                          {"orderSettledDateTime", QStringLiteral("1700000300000")}, {"createdAt", QStringLiteral("1700000240000")}});
    auto screen = shownScreen(false);
    ASSERT_TRUE(test::waitUntil([&] { return !screen->controller().historyOrders.get().empty() && !screen->controller().isDetailLoading.get(); }));
    EXPECT_EQ(screen->controller().tableNumbers.get().value(QStringLiteral("t-7")), QStringLiteral("12"));
    QStringList tables;
    // The labels are read anew on each turn, since rows may be rebuilt when the table numbers
    // arrive after the orders.
    EXPECT_TRUE(test::waitUntil([&] {
        tables.clear();
        for (auto* l : screen->findChildren<QLabel*>(QStringLiteral("history-row-table")))
            tables << l->text();
        return tables.contains(QStringLiteral("Table-12"));
    })) << tables.join(',').toStdString();
}

// One long walk over a single screen: the list, the detail, a selection by tap, the scheduled
// badge, the Transactions tab with its dialog, and the search. Each part starts from the state
// that the one before left behind.
TEST_F(History, TheScreenListsTheOrdersAndShowsTheSelectedOrder)
{
    storeLocalOrder(QStringLiteral("L-4"), 11, 1'700'000'300'000);
    // A line with its size, shown under its title as the cart shows it (voided, so that the
    // order's totals stay as they were).
    insert("OrderItemTable", {{"itemId", qint64(119)}, {"localItemId", QStringLiteral("L-4-9")}, {"orderId", QStringLiteral("L-4")},
                              {"itemTitle", QStringLiteral("Cappuccino")}, {"itemType", QStringLiteral("Recipe")},
                              {"quantity", QStringLiteral("1")}, {"itemPrice", QStringLiteral("5.4")},
                              {"itemTotalPrice", QStringLiteral("5.4")}, {"deleteFlag", QStringLiteral("true")},
                              {"itemVariationUuid", QStringLiteral("v-size")}, {"itemVariationTitle", QStringLiteral("Size")},
                              {"variationTitle", QStringLiteral("Large")}, {"variationPrice", 0.8}});
    HistoryScreenServices s;
    s.data = services(true);
    // No parent and no smart pointer, so the test deletes the screen itself at the end.
    auto* screen = new HistoryScreen(s);
    screen->resize(1280, 800);
    screen->show();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->controller().historyOrders.get().empty() && !screen->controller().isDetailLoading.get(); }));
    // Runs the event loop for 100 ms, as the rows and the detail's widgets are built after the
    // controller has its values.
    test::waitUntil([] { return false; }, 100);
    QStringList rows;
    for (auto* row : screen->findChildren<QPushButton*>(QStringLiteral("history-row")))
        rows << row->property("orderId").toString();
    EXPECT_TRUE(rows.contains("L-4"));
    EXPECT_TRUE(rows.contains("BO-0901"));
    auto* strip = screen->findChild<QLabel*>(QStringLiteral("history-detail-number"));
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->text(), "Counter-11");
    // its totals as the bill reads them: the lines' 10.69 + 16.04 (GST in), adding up to the
    // total bill, with the GST that total holds below it
    const auto totalsShown = [&] {
        // Several boxes can exist while the detail is being rebuilt, so those hidden within the
        // screen are left out. Labels come in the order they were added, which makes the list read
        // as the box does.
        QStringList out;
        for (auto* box : screen->findChildren<QFrame*>(QStringLiteral("history-totals")))
            if (box->isVisibleTo(screen))
                for (auto* l : box->findChildren<QLabel*>())
                    out << l->text();
        return out;
    };
    // 10.69 + 16.04 = 26.73, and 0.89 + 1.34 = 2.23 of GST. Rows whose figure is zero, such as the
    // tip or a discount, are not shown at all.
    EXPECT_EQ(totalsShown(), (QStringList{"Item Total (incl. GST)", "$26.73", "Total Bill", "$26.73", "GST included", "$2.23",
                                          "Payment Mode", "Card"}));
    // the header bar over the rows names their columns, titles over sub-titles
    auto* header = screen->findChild<QWidget*>(QStringLiteral("history-list-header"));
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->isVisibleTo(screen));
    // The first column has both a title and a sub-title, hence the eight texts.
    QStringList headings;
    for (auto* l : header->findChildren<QLabel*>())
        headings << l->text();
    EXPECT_EQ(headings, (QStringList{"Order Id", "Order Id · POS · Table · Token", "App", "Order Type", "Order Total",
                                     "Order Status", "Settled At", "Action"}));
    // a line's variation shows under its title, as in the cart
    QStringList variations;
    for (auto* v : screen->findChildren<CartVariationLine*>())
        if (v->isVisibleTo(screen))
            variations << v->text();
    // (the order's Banana Bread and the voided Cappuccino both carry a size)
    EXPECT_EQ(variations, (QStringList{"Size: Large", "Size: Large"}));
    // and its type under its title
    QStringList types;
    // The labels are found by a property, not by name. The lines without a stored item type add
    // nothing.
    for (auto* l : screen->findChildren<QLabel*>())
        if (l->isVisibleTo(screen) && l->property("historyPart").toString() == QLatin1String("item-type"))
            types << l->text();
    EXPECT_EQ(types, (QStringList{"+ Veg", "+ Recipe"}));
    // a tap on another order marks its row, and only its row, as the selected one
    const auto marked = [&] {
        // Collects the rows marked as selected, so that a mark left behind on the old row shows as
        // a second id.
        QStringList out;
        for (auto* row : screen->findChildren<QPushButton*>(QStringLiteral("history-row")))
            if (row->isVisibleTo(screen) && row->property("historySelected").toBool())
                out << row->property("orderId").toString();
        return out;
    };
    EXPECT_EQ(marked(), QStringList{"L-4"});
    for (auto* row : screen->findChildren<QPushButton*>(QStringLiteral("history-row")))
        if (row->isVisibleTo(screen) && row->property("orderId").toString() == "BO-0901") {
            row->click();
            // Leaves the loop at once, because the click may rebuild the rows that the loop is
            // going through.
            break;
        }
    EXPECT_TRUE(test::waitUntil([&] { return marked() == QStringList{"BO-0901"} && !screen->controller().isDetailLoading.get(); }))
        << marked().join(',').toStdString();
    // The old detail may still be there, hidden, for a moment. Reading the visible numbers shows
    // that exactly one order is on display.
    const auto numbers = [&] {
        QStringList out;
        for (auto* l : screen->findChildren<QLabel*>(QStringLiteral("history-detail-number")))
            if (l->isVisibleTo(screen))
                out << l->text();
        return out;
    };
    EXPECT_TRUE(test::waitUntil([&] { return numbers() == QStringList{"BO-0901"}; })) << numbers().join(',').toStdString();
    auto* total = screen->findChild<QLabel*>(QStringLiteral("total-Total Bill"));
    ASSERT_TRUE(total);
    EXPECT_EQ(total->text(), "$26.73");
    // A scheduled order's number carries a small "S"; the others none.
    std::vector<Datum> online = screen->controller().onlineOrders.get();
    ASSERT_FALSE(online.empty());
    // Set on a copy of the online list, which is then put back. The refresh tells the listeners of
    // the whole list that it has changed, so the rows are built again.
    online.front().schedule = true;
    const QString scheduledId = online.front().orderId.value_or(QString());
    screen->controller().onlineOrders.set(online);
    screen->controller().historyOrders.refresh();
    // The badge is looked for inside each visible row, so the result names the orders that carry
    // one. Just the first online entry may be in it.
    const auto scheduledRows = [&] {
        QStringList out;
        for (auto* row : screen->findChildren<QPushButton*>(QStringLiteral("history-row")))
            if (row->isVisibleTo(screen))
                for (auto* badge : row->findChildren<QLabel*>(QStringLiteral("history-row-scheduled")))
                    if (badge->text() == QLatin1String("S"))
                        out << row->property("orderId").toString();
        return out;
    };
    EXPECT_TRUE(test::waitUntil([&] { return scheduledRows() == QStringList{scheduledId}; })) << scheduledRows().join(',').toStdString();
    // The Transactions tab: each payment's amount stands apart from its date ("12.30  18 Dec 2026").
    for (auto* b : screen->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Transactions") && b->isVisibleTo(screen)) {
            // The tab is found by its text among the visible buttons, and the loop ends with the
            // click, as the tab's content changes with it.
            b->click();
            break;
        }
    const auto transactionRows = [&] {
        QList<QPushButton*> out;
        for (auto* row : screen->findChildren<QPushButton*>(QStringLiteral("history-transaction")))
            if (row->isVisibleTo(screen))
                out << row;
        return out;
    };
    ASSERT_TRUE(test::waitUntil([&] { return !transactionRows().isEmpty(); }));
    // The distance is measured from the amount's right edge to the date's left edge, because these
    // are the sides on which the texts stand. At least 12 pixels keep them from being read as one
    // number.
    for (QPushButton* row : transactionRows()) {
        auto* amount = row->findChild<QLabel*>(QStringLiteral("history-transaction-amount"));
        auto* when = row->findChild<QLabel*>(QStringLiteral("history-transaction-time"));
        ASSERT_TRUE(amount && when);
        // The amount is drawn against its right edge, the date from its left edge.
        EXPECT_GE(when->geometry().left() - amount->geometry().right(), 12) << amount->text().toStdString() << " | " << when->text().toStdString();
    }
    // The information icon of a row opens "Transaction Info" without selecting the row: the
    // payment's tender and ids, or the order's status on the row of an order without a payment.
    const QString selectedBefore = screen->controller().selectedOrderId.get();
    // A row of an order other than the selected one is needed: a click on the icon that also chose
    // its row would then change the selection, and the check below would see it.
    QPushButton* paidRow = nullptr;
    for (QPushButton* row : transactionRows())
        if (row->property("orderId").toString() != selectedBefore)
            paidRow = row;
    ASSERT_TRUE(paidRow);
    auto* info = paidRow->findChild<QPushButton*>(QStringLiteral("history-transaction-info"));
    ASSERT_TRUE(info && info->isVisibleTo(screen));
    info->click();
    // Looks through the widgets of the whole application, as the dialog need not be a child of the
    // screen. A dialog counts only with the transaction's content in it, which comes under one of
    // two names.
    const auto openDialog = [] {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String("appDialog") && w->isVisible() &&
                (w->findChild<QWidget*>(QStringLiteral("transaction-info")) || w->findChild<QWidget*>(QStringLiteral("transaction-info-box"))))
                return w;
        return static_cast<QWidget*>(nullptr);
    };
    ASSERT_TRUE(test::waitUntil([&] { return openDialog() != nullptr; }));
    QWidget* dialog = openDialog();
    auto* title = dialog->findChild<TextBox*>(QStringLiteral("dialogTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Transaction Info");
    // The icon lies inside the row's button, so this shows that the click on it did not reach the
    // row.
    EXPECT_EQ(screen->controller().selectedOrderId.get(), selectedBefore);
    QAbstractButton* ok = nullptr;
    for (auto* b : dialog->findChildren<QAbstractButton*>())
        if (b->text() == QLatin1String("OK") || b->text() == QLatin1String("Ok"))
            ok = b;
    ASSERT_TRUE(ok);
    ok->click();
    EXPECT_TRUE(test::waitUntil([&] { return openDialog() == nullptr; }));
    // The text goes into the filter and finds neither a local nor a server order. The message
    // repeats the search as typed.
    screen->findChild<QLineEdit*>(QStringLiteral("history-search"))->setText(QStringLiteral("no-such-order"));
    test::waitUntil([] { return false; }, 50);
    auto* none = screen->findChild<QLabel*>(QStringLiteral("history-no-match"));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->text(), "No orders match \"no-such-order\"");
    // The search's clear button stands in the box while it holds text and empties it.
    auto* search = screen->findChild<QLineEdit*>(QStringLiteral("history-search"));
    auto* clear = search->findChild<QAction*>(QStringLiteral("history-search-clear"));
    ASSERT_TRUE(clear);
    // The action is visible just while there is text. Triggering it must empty the box and the
    // controller's filter, or the list would stay narrowed with an empty box.
    EXPECT_TRUE(clear->isVisible());
    EXPECT_EQ(clear->toolTip(), "Clear search");
    clear->trigger();
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_TRUE(screen->controller().filter.get().searchText.isEmpty());
    EXPECT_FALSE(clear->isVisible());
    delete screen;
}

// The back office down: the till's own orders show under "Offline Orders" with their detail, and
// an empty history ends its loading animation with "No Live order found": at once when the back
// office may not be read, after the wait when it was asked and never answered.
TEST_F(History, WithTheBackOfficeDownTheScreenShowsItsOfflineTexts)
{
    // Installed before the screen is made, so that the screen's timer for an empty history runs on
    // this clock and can be moved forward by hand.
    test::ManualClock clock;
    clock.install();
    // The back office stays down for every case below; whether it is asked at all is the case's
    // `readable`.
    local.reset();
    const auto visibleTexts = [](QWidget* screen, const char* name) {
        QStringList out;
        for (auto* l : screen->findChildren<QLabel*>(QString::fromLatin1(name)))
            if (l->isVisibleTo(screen))
                out << l->text();
        return out;
    };
    // `before` is what the list says after the load and `after` what it says when the waiting time
    // has passed. They differ just for an empty list whose back office was asked: until then an
    // answer might still come.
    struct Case {
        const char* what;
        bool withLocalOrder;
        bool readable;
        QStringList before;  // the list's texts once loaded
        QStringList after;   // and after the wait
    } cases[] = {
        {"a local order, back office asked", true, true, {"Offline Orders (1)"}, {"Offline Orders (1)"}},
        {"a local order, back office not asked", true, false, {"Offline Orders (1)"}, {"Offline Orders (1)"}},
        {"nothing, back office not asked", false, false, {"No Live order found"}, {"No Live order found"}},
        {"nothing, back office asked", false, true, {}, {"No Live order found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without orders, so the one stored for an earlier case does not fill the
        // list of a later one.
        emptyDatabase();
        if (c.withLocalOrder)
            storeLocalOrder(QStringLiteral("L-5"), 12, 1'700'000'400'000);
        auto screen = shownScreen(c.readable);
        // A timer must be pending before the clock is moved. If the clock went forward first, a
        // timer started afterwards would not be due, and the text for an empty history would not
        // come.
        ASSERT_TRUE(test::waitUntil([&] { return !screen->controller().isDetailLoading.get() && clock.pendingTimers() > 0; }));
        const auto texts = [&] {
            return visibleTexts(screen.get(), "history-section") + visibleTexts(screen.get(), "history-empty");
        };
        EXPECT_TRUE(test::waitUntil([&] { return texts() == c.before; })) << texts().join('|').toStdString();
        // Until the history is known to be empty, its loading animation.
        const auto spinning = [&] {
            auto* loading = screen->findChild<QWidget*>(QStringLiteral("history-loading"));
            return loading && loading->isVisibleTo(screen.get());
        };
        // The animation stands exactly where no text does: either the list says something or it is
        // still loading.
        EXPECT_EQ(spinning(), c.before.isEmpty());
        // Moves the clock by the screen's own waiting time, so the test follows that constant if
        // it is changed.
        clock.advance(HistoryScreen::kEmptyAfterMs);
        EXPECT_TRUE(test::waitUntil([&] { return texts() == c.after; })) << texts().join('|').toStdString();
        EXPECT_FALSE(spinning());
        if (c.withLocalOrder) {
            auto* number = screen->findChild<QLabel*>(QStringLiteral("history-detail-number"));
            ASSERT_TRUE(number);
            EXPECT_EQ(number->text(), "Counter-12");
            int rows = 0;
            for (auto* row : screen->findChildren<QPushButton*>(QStringLiteral("history-row")))
                rows += row->isVisibleTo(screen.get());
            EXPECT_EQ(rows, 1);
        }
    }
}

// An order the back office keeps with most of its fields missing is listed and shown, and its
// bill prints from its copy, without failing.
TEST_F(History, AnOrderFromTheBackOfficeWithMissingFieldsShows)
{
    // It has no total, no lines, no payments and no type. Its settle time is later than those of
    // the other orders, so it comes first and is selected by the load.
    const Json bare = {{"localOrderId", "BARE-1"}, {"orderStatus", "Delivered"}, {"orderSettledDateTimestamp", 1'800'000'000'000},
                       {"itemRequestList", Json::array()}};
    const auto stored = test::httpCall("POST", local->baseUrl() + QStringLiteral("/pos/v1/restaurant-employee/sync-order"),
                                       QByteArray::fromStdString(bare.dump()), token.toUtf8());
    ASSERT_EQ(stored.status, 200);
    auto screen = shownScreen(true);
    HistoryController& controller = screen->controller();
    // Waits for the online section as well, since a finished detail alone does not tell that the
    // back office's list has arrived.
    ASSERT_TRUE(test::waitUntil([&] { return controller.showOnlineOrders.get() && !controller.isDetailLoading.get(); }));
    // the newest order, the bare one, is selected: nothing local is listed
    ASSERT_FALSE(controller.onlineOrders.get().empty());
    const Datum& newest = controller.onlineOrders.get().front();
    // The entry is known here by its local id, because the back office gave it an order id of its
    // own, and that is the one the selection uses.
    EXPECT_EQ(newest.localOrderId.value_or(QString()), "BARE-1");
    EXPECT_EQ(controller.selectedOrderId.get(), newest.orderId.value_or(QString()));
    EXPECT_TRUE(controller.isOnlineOrder.get());
    EXPECT_TRUE(controller.orderDetail.get().foodOrderItems.empty());
    // With no settlement the payment mode is "N/A", in the detail and in the row's texts alike.
    EXPECT_EQ(controller.paymentMode.get(), "N/A");
    QPushButton* row = nullptr;
    for (auto* r : screen->findChildren<QPushButton*>(QStringLiteral("history-row")))
        if (r->property("orderId").toString() == controller.selectedOrderId.get())
            row = r;
    ASSERT_TRUE(row);
    QStringList rowTexts;
    for (auto* l : row->findChildren<QLabel*>())
        rowTexts << l->text();
    EXPECT_TRUE(rowTexts.contains("N/A")) << rowTexts.join('|').toStdString();
    // The detail panel shows it once its rows are built (a turn of the event loop later).
    EXPECT_TRUE(test::waitUntil([&] {
        // The search covers all labels, because the text belongs to the detail panel and the panel
        // is built anew for the order. A hidden one of an older build does not count.
        for (auto* l : screen->findChildren<QLabel*>())
            if (l->text() == "No items available" && l->isVisibleTo(screen.get()))
                return true;
        return false;
    }));
}

// The back office's history page is read as one page. A page of another shape (an entry whose
// uuid is a number, a page count sent as text) is reported, and its entries that read are listed.
TEST_F(History, AHistoryPageOfAnotherShapeIsReportedAndItsReadableEntriesListed)
{
    // Takes the place of the fixture's back office, so the test decides on the exact answers. Its
    // address is set before the controllers below are made.
    test::ScriptedHttpServer office;
    AppUrl::baseLive = office.baseUrl();
    // Wraps the packet in the envelope that the till expects around the back office's answers,
    // here with code 0 and no message.
    const auto answer = [](const Json& packet) { return test::BackOfficeStandIn::envelope(packet, 0, ""); };
    const Json first = {{"orderId", "BO-3001"}, {"orderStatus", "Delivered"}, {"orderTotal", 1200}};
    // The total is sent as text here, and that must still read without a report, as the first case
    // shows.
    const Json second = {{"orderId", "BO-3002"}, {"orderStatus", "Delivered"}, {"orderTotal", "8.50"}};
    const Json odd = {{"orderId", "BO-3003"}, {"uuid", 7}};
    // `listed` are the entries that must survive and `reports` how often the page is reported. The
    // page with one odd entry keeps its other two, and a wrong page count costs no entry at all.
    struct Case {
        const char* name;
        Json page;
        QStringList listed;
        int reports;
    };
    const Case cases[] = {
        {"a whole page",
         {{"currentPage", 0}, {"pageSize", 250}, {"totalPages", 1}, {"totalItems", 2}, {"data", Json::array({first, second})}},
         {"BO-3001", "BO-3002"}, 0},
        {"an entry whose uuid is a number", {{"data", Json::array({first, odd, second})}}, {"BO-3001", "BO-3002"}, 1},
        {"a page count sent as text", {{"currentPage", "0"}, {"data", Json::array({first})}}, {"BO-3001"}, 1},
        {"a page without entries", Json::object(), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One answer is queued for each case, for the single page that is asked for below.
        office.queue("POST", "/pos/v1/restaurant-employee/order-history-list", answer(c.page));
        // A new controller for each case, so that serverOrders holds this page's entries and none
        // of the last one's.
        HistoryController controller(services(true));
        test::ReportCapture capture;
        const auto listed =
            QCoro::waitFor(controller.orderHistory(Json{{"pageNumber", 0}, {"pageSize", 250}, {"search", ""}}, nullptr));
        QCoreApplication::processEvents();
        // A page that reads in part still gives a list. An empty result would mean that the read
        // failed, which a page without entries is not.
        ASSERT_TRUE(listed);
        EXPECT_EQ(ids(*listed), c.listed);
        EXPECT_EQ(ids(controller.serverOrders.get()), c.listed);
        // At most one report for a page, and it names the place that was reading, so the cases
        // with a fault can be told apart from those without.
        ASSERT_EQ(capture.reports.size(), c.reports);
        if (c.reports) {
            EXPECT_EQ(capture.reports[0].toMap().value(QStringLiteral("reason")).toString(), "HistoryDataService.orderHistory");
        }
    }
}

// A back office whose history page leaves an order's payments out: the order's detail brings them,
// and its entry takes those it lacks (by sequence number), so its Transactions rows name them.
TEST_F(History, AServerOrdersDetailGivesItsEntryThePaymentsItsPageLeftOut)
{
    test::ScriptedHttpServer office;
    AppUrl::baseLive = office.baseUrl();
    const auto answer = [](const Json& packet) { return test::BackOfficeStandIn::envelope(packet, 0, ""); };
    // Without `seq` the sequence number is left out. Such a payment cannot be matched with one
    // that the entry holds already.
    const auto settlement = [](std::optional<int> seq, const char* type, int amount) {
        Json s = {{"settlementType", type}, {"amount", amount}, {"createdAtTimestamp", 1'800'000'000'000}};
        if (seq)
            s["seqId"] = *seq;
        return s;
    };
    // BO-2001 is settled one second later than BO-2002, so it comes first and is selected by the
    // load. It has no payment list at all, while BO-2002 has two of its three numbered payments.
    const Json page = {{"data", Json::array({{{"orderId", "BO-2001"}, {"orderStatus", "Delivered"}, {"orderTotal", 1500},
                                              {"orderSettledDateTimestamp", 1'800'000'002'000}},
                                             {{"orderId", "BO-2002"}, {"orderStatus", "Delivered"}, {"orderTotal", 1500},
                                              {"orderSettledDateTimestamp", 1'800'000'001'000},
                                              {"orderBillSettlementList", Json::array({settlement(1, "Cash", 500), settlement(2, "Card", 500)})}}})}};
    // The answers stay in place for the whole test, since the detail of BO-2001 is read by the
    // load and again when the Transactions tab opens.
    office.on("POST", "/pos/v1/restaurant-employee/order-history-list", answer(page));
    office.on("GET", "/pos/v1/restaurant-employee/get-order-details/BO-2001",
              answer({{"orderId", "BO-2001"}, {"orderTotal", 1500}, {"orderBillSettlementList", Json::array({settlement(1, "Cash", 1500)})}}));
    office.on("GET", "/pos/v1/restaurant-employee/get-order-details/BO-2002",
              answer({{"orderId", "BO-2002"},
                      {"orderTotal", 1500},
                      {"orderBillSettlementList", Json::array({settlement(2, "Card", 500), settlement(3, "Cash", 500),
                                                               settlement(std::nullopt, "Other", 100)})}}));
    office.on("GET", "/pos/v1/restaurant-employee/get-order-details/BO-9999",
              answer({{"orderId", "BO-9999"}, {"orderBillSettlementList", Json::array({settlement(1, "Cash", 100)})}}));
    // A payment without a number shows as -1, so one that was wrongly taken over would appear in
    // the result.
    const auto seqsOf = [](const std::vector<Datum>& list, const char* id) {
        QList<qint64> seqs;
        for (const Datum& d : list)
            if (d.orderId.value_or(QString()) == QLatin1String(id))
                for (const auto& s : d.settlementList)
                    seqs << s.seqId.value_or(-1);
        return seqs;
    };

    auto screen = shownScreen(true);
    HistoryController& controller = screen->controller();
    ASSERT_TRUE(test::waitUntil([&] { return controller.showOnlineOrders.get() && !controller.isDetailLoading.get(); }));
    // The newest, BO-2001, is selected: its entry now holds its one payment.
    ASSERT_EQ(controller.selectedOrderId.get(), "BO-2001");
    // The detail's payment also gives the mode, and the entry is completed in both lists. The
    // lists hold their entries separately, so one of them could be left behind.
    EXPECT_EQ(controller.paymentMode.get(), "Cash");
    EXPECT_EQ(seqsOf(controller.historyOrders.get(), "BO-2001"), (QList<qint64>{1}));
    EXPECT_EQ(seqsOf(controller.onlineOrders.get(), "BO-2001"), (QList<qint64>{1}));
    EXPECT_EQ(controller.serverOrders.get().size(), 2u);
    QCoro::waitFor(controller.showTab(1, screen.get()));
    // Rows that were replaced are deleted later, through the event loop. Until that has happened
    // they are still found as children, and the old row's dash would be counted below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the rows of the list as it was
    QStringList types;
    for (auto* row : screen->findChildren<QPushButton*>(QStringLiteral("history-transaction")))
        if (row->property("orderId").toString() == "BO-2001")
            for (auto* l : row->findChildren<QLabel*>())
                if (l->text() == "Cash" || l->text() == "-")
                    types << l->text();
    EXPECT_EQ(types, QStringList{"Cash"}) << "a payment row, not the row of an order without payments";

    // An entry holding payments 1 and 2 takes 3 from a detail listing 2 and 3, never one without a
    // sequence number.
    QCoro::waitFor(controller.select(onlineEntry(controller, "BO-2002"), screen.get()));
    // From the detail's 2, 3 and the unnumbered one, 2 is there already, 3 is added, and the last
    // is left out. Payment 1, which the detail does not name, stays.
    EXPECT_EQ(seqsOf(controller.historyOrders.get(), "BO-2002"), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(seqsOf(controller.onlineOrders.get(), "BO-2002"), (QList<qint64>{1, 2, 3}));
    // A detail of an order the list does not hold changes no entry.
    const std::vector<Datum> before = controller.historyOrders.get();
    Datum unlisted;
    unlisted.orderId = QStringLiteral("BO-9999");
    QCoro::waitFor(controller.select(unlisted, screen.get()));
    EXPECT_EQ(controller.historyOrders.get(), before);
}

// The Transactions tab's rows select their order with the tab's detail loading meanwhile; a server
// order's rows are marked by its place in the list, a local order's by its id.
TEST_F(History, ATransactionRowMarksItsOrdersRowsAndLoadsTheTabsDetail)
{
    // Settled later than the back office's orders, so the local order stands first and its place
    // in the list differs from that of the server's order.
    storeLocalOrder(QStringLiteral("L-1"), 7, 1'900'000'000'000);
    HistoryController controller(services(true));
    // What the controller holds before anything is loaded: cash as the payment mode and -1 for no
    // marked row.
    EXPECT_EQ(controller.paymentMode.get(), "Cash");
    EXPECT_EQ(controller.selectedTransactionIndex.get(), -1);
    QCoro::waitFor(controller.load(nullptr));
    // Sets the tab directly instead of through showTab, so no detail is loaded and the flags
    // recorded below belong to the selection alone.
    controller.tabIndex.set(1);
    Datum server = onlineEntry(controller, "BO-0902");
    ASSERT_TRUE(server.orderId);
    int at = 0;
    // Finds the place of the server's order in the whole list. The check above makes sure that it
    // is listed, so the loop ends.
    while (controller.historyOrders.get()[static_cast<size_t>(at)].orderId != server.orderId)
        ++at;
    QStringList flags;
    QObject::connect(controller.isTransactionLoading.notifier(), &ObservableNotifier::changed,
                     [&] { flags << (controller.isTransactionLoading.get() ? "on" : "off"); });
    // While this runs it is the tab's own loading flag that goes on and off, once each.
    QCoro::waitFor(controller.selectTransaction(server, nullptr));
    EXPECT_EQ(flags, (QStringList{"on", "off"}));
    EXPECT_EQ(controller.selectedTransactionIndex.get(), at);
    EXPECT_EQ(controller.detailOrderId.get(), "BO-0902");
    EXPECT_TRUE(controller.isOnlineOrder.get());
    EXPECT_EQ(controller.orderDetail.get().foodOrderItems.size(), 2u);
    Datum local;
    // Just one local order was stored, so the last entry is that order.
    for (const Datum& d : controller.offlineOrders.get())
        local = d;
    QCoro::waitFor(controller.selectTransaction(local, nullptr));
    // Back to -1, so that the rows of the server's order lose their mark. The local order is known
    // by selectedOrderId instead.
    EXPECT_EQ(controller.selectedTransactionIndex.get(), -1);
    EXPECT_EQ(controller.selectedOrderId.get(), "L-1");
    EXPECT_FALSE(controller.isTransactionLoading.get());
}

// The stored lines of an order, as the history holds them beside its detail: each line with its
// options and its tax, the order's serial, the tax and surcharge of its live lines and its discount;
// the tax by title leaves the voided line out. An order the till does not hold leaves no lines.
TEST_F(History, AnOrdersStoredLinesAreHeldWithTheirOptionsAndTaxes)
{
    // Serial 12 gives the item ids 121 to 123, which the inserts and updates below refer to: 121
    // the first live line, 122 the voided one, 123 the second live line.
    storeLocalOrder(QStringLiteral("L-4"), 12, 1'700'000'000'000);
    insert("ItemCustomizationTable", {{"itemId", qint64(121)},
                                      {"optionItems", QStringLiteral(R"([{"title":"Oat","price":0.8}])")}});
    insert("ItemTaxTable", {{"itemId", qint64(123)}, {"taxTitle", QStringLiteral("Levy")}, {"taxAmount", 0.5}});
    auto& db = DatabaseHelper::instance();
    ASSERT_TRUE(QCoro::waitFor(db.update(QStringLiteral("OrderTable"), DbValues({{QStringLiteral("couponDiscountAmount"), QStringLiteral("2.5")}}),
                                         QStringLiteral("orderId = ?"), {QStringLiteral("L-4")})).ok());
    ASSERT_TRUE(QCoro::waitFor(db.update(QStringLiteral("OrderItemTable"), DbValues({{QStringLiteral("itemSurchargeAmount"), 1.2}}),
                                         QStringLiteral("itemId = ?"), {qint64(121)})).ok());
    ASSERT_TRUE(QCoro::waitFor(db.update(QStringLiteral("OrderItemTable"), DbValues({{QStringLiteral("itemSurchargeAmount"), 3.0}}),
                                         QStringLiteral("itemId = ?"), {qint64(122)})).ok());  // the voided line
    HistoryController controller(services(false));
    // Reads the order's lines into the controller without selecting the order or loading the
    // history first.
    QCoro::waitFor(controller.fetchCartData(QStringLiteral("L-4")));
    const QList<QVariantMap> lines = controller.cartItems.get();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].value("itemTitle").toString(), "Flat White");
    // The options are stored as one JSON text and handed on as a list of maps. The voided line has
    // none and gives an empty list, not a missing value.
    const QVariantList options = lines[0].value("customizations").toList();
    ASSERT_EQ(options.size(), 1);
    EXPECT_EQ(options[0].toMap().value("title").toString(), "Oat");
    EXPECT_DOUBLE_EQ(lines[0].value("itemTotalTax").toDouble(), 0.89);
    EXPECT_DOUBLE_EQ(lines[2].value("itemTotalTax").toDouble(), 1.84);
    EXPECT_TRUE(lines[1].value("customizations").toList().isEmpty());
    EXPECT_EQ(controller.sno.get(), 12);
    EXPECT_NEAR(controller.taxTotal.get(), 2.73, 1e-9);        // 0.89 + 1.34 + 0.5, the voided 2.18 left out
    EXPECT_NEAR(controller.surchargeTotal.get(), 1.2, 1e-9);   // the voided line's left out
    EXPECT_DOUBLE_EQ(controller.discountValue.get(), 2.5);
    // Works on the lines just read and groups their taxes by title: GST 0.89 + 1.34 = 2.23 and
    // Levy 0.5, in all 2.73. The voided line's 2.18 is missing from each figure.
    const bill::TaxDetails taxes = QCoro::waitFor(controller.calculateTaxDetails());
    EXPECT_NEAR(taxes.taxWiseTotal.value("GST"), 2.23, 1e-9);
    EXPECT_NEAR(taxes.taxWiseTotal.value("Levy"), 0.5, 1e-9);
    EXPECT_NEAR(taxes.finalTaxTotal, 2.73, 1e-9);

    // Asking for an order that is not stored must also clear what the order before left behind, or
    // its lines and totals would pass for this one's.
    QCoro::waitFor(controller.fetchCartData(QStringLiteral("NOT-HELD")));
    EXPECT_TRUE(controller.cartItems.get().isEmpty());
    EXPECT_DOUBLE_EQ(controller.taxTotal.get(), 0);
    EXPECT_DOUBLE_EQ(controller.surchargeTotal.get(), 0);
}

// Every line the till writes while staff open an order with a customer, offer to send its bill
// and send it (also to an order the back office refuses), without the customer's details.
TEST_F(History, NoCustomerDetailReachesTheLogs)
{
    // The message handler is a plain function pointer, so its lambda cannot capture anything. It
    // reaches the list through this static pointer, which is null whenever nothing is being
    // collected.
    static QStringList* lines = nullptr;
    QStringList captured;
    lines = &captured;
    // Turns on the debug lines of all categories, which are the ones most likely to carry whole
    // requests and answers.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (lines)
            *lines << m;
    });
    {
        // The inner block ends the screen while the handler is still in place, so lines written on
        // its way out are caught as well.
        auto screen = shownScreen(true);
        HistoryController& controller = screen->controller();
        ASSERT_TRUE(test::waitUntil([&] { return controller.showOnlineOrders.get() && !controller.isDetailLoading.get(); }));
        Datum withCustomer;
        for (const Datum& d : controller.onlineOrders.get())
            if (d.orderId.value_or(QString()) == "BO-0902")
                withCustomer = d;
        QCoro::waitFor(controller.select(withCustomer, screen.get()));
        // Makes sure that the order shown really has the customer's address. Without it the checks
        // on the log would pass without testing anything.
        ASSERT_EQ(controller.orderDetail.get().customerDetail.value("email", ""), "sam@example.com");
        screen->openSendBill(QStringLiteral("BO-0902"));
        // The bill is sent by both channels to an order that the back office knows and to one that
        // it refuses, since the error path may write other lines than the successful one.
        for (const char* id : {"BO-0902", "BO-9999"}) {
            const Json body = HistoryScreen::sendBillBody(true, {}, {}, QStringLiteral("sam@example.com"));
            QCoro::waitFor(controller.sendBillApi(screen.get(), QString::fromLatin1(id), body));
            const Json byPhone = HistoryScreen::sendBillBody(false, QStringLiteral("+61"), QStringLiteral("0412555018"), {});
            QCoro::waitFor(controller.sendBillApi(screen.get(), QString::fromLatin1(id), byPhone));
        }
        test::waitUntil([] { return false; }, 50);
    }
    // The handler goes back before the pointer is cleared and the list goes out of scope, so no
    // later message can reach it.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    lines = nullptr;
    const QString all = captured.join(QLatin1Char('\n'));
    // An empty log would pass the checks below without proving anything.
    EXPECT_FALSE(captured.isEmpty());  // the lines were caught
    EXPECT_FALSE(all.contains("sam@example.com"));
    EXPECT_FALSE(all.contains("0412555018"));
    // The number without its leading zero is looked for as well, as it is written that way behind
    // a calling code.
    EXPECT_FALSE(all.contains("412555018"));
}

// While the back office is asked to send a bill, a progress indicator covers the panel, so "Ok"
// cannot be pressed twice; it closes with the answer, and a sent bill closes the panel too.
TEST_F(History, SendingABillShowsTheProgressUntilTheAnswer)
{
    auto screen = shownScreen(true);
    HistoryController& controller = screen->controller();
    ASSERT_TRUE(test::waitUntil([&] { return controller.showOnlineOrders.get() && !controller.isDetailLoading.get(); }));
    // Goes through the list to choose BO-0902, so the panel opens on an order with a customer.
    for (const Datum& d : controller.onlineOrders.get())
        if (d.orderId.value_or(QString()) == "BO-0902")
            QCoro::waitFor(controller.select(d, screen.get()));
    screen->openSendBill(QStringLiteral("BO-0902"));
    auto* ok = screen->findChild<QPushButton*>(QStringLiteral("send-bill-ok"));
    ASSERT_NE(ok, nullptr);
    // A lambda called on the spot. The field has no object name to search by, so it is found by
    // its placeholder text.
    auto* email = [&]() -> QLineEdit* {
        for (QLineEdit* field : screen->findChildren<QLineEdit*>())
            if (field->placeholderText() == "Enter Email id")
                return field;
        return nullptr;
    }();
    ASSERT_NE(email, nullptr);
    // The address is checked by looking up its domain before anything is sent. The table answers
    // for it, so the test needs no network.
    test::HostTable names;
    names.resolve(QStringLiteral("example.com"), QStringLiteral("127.0.0.1"));
    email->setText(QStringLiteral("sam@example.com"));
    ok->click();
    // Looked for right after the click, before the event loop runs. The indicator has to be there
    // at once, or a second click could come in between.
    DialogRoute* progress = DialogRoute::topmost(screen.get());
    ASSERT_NE(progress, nullptr);
    EXPECT_NE(progress->findChild<QWidget*>(QStringLiteral("loaderDialog")), nullptr);
    EXPECT_FALSE(ok->isEnabled());
    // The panel counts as closed when its button can no longer be found, which is so once the
    // panel has been deleted and not just hidden.
    ASSERT_TRUE(test::waitUntil([&] { return !screen->findChild<QPushButton*>(QStringLiteral("send-bill-ok")); }));
    // The panel and the indicator close separately, so the indicator has a wait of its own. It
    // passes when no open route shows the loader.
    EXPECT_TRUE(test::waitUntil([&] {
        for (DialogRoute* route : DialogRoute::openRoutes(screen.get()))
            if (route->findChild<QWidget*>(QStringLiteral("loaderDialog")) && route->isVisible())
                return false;
        return true;
    }));
}

// The send-bill panel offers the calling codes the till stores, the first chosen at first; a
// customer's own code (stored without its "+") is chosen when it is one of them, and a code that
// is not leaves the last choice in place.
TEST_F(History, TheSendBillPanelOffersTheTillsStoredCallingCodes)
{
    // Stored before the screen is made, because the screen reads the codes from the database as it
    // loads.
    ASSERT_TRUE(QCoro::waitFor(CustomerRepository::insertIsdList({QStringLiteral("+91"), QStringLiteral("+64")})).ok());
    auto screen = shownScreen(false);
    HistoryController& controller = screen->controller();
    ASSERT_TRUE(test::waitUntil([&] { return !controller.isDetailLoading.get(); }));
    // Puts an order with the given customer straight into the detail and opens the panel for it.
    // The box returned belongs to the screen and may be a null pointer.
    const auto openFor = [&](const Json& customer) -> QComboBox* {
        OrderDetailModel d;
        d.orderId = QStringLiteral("BO-7");
        d.customerDetail = customer;
        controller.orderDetail.set(d);
        screen->openSendBill(QStringLiteral("BO-7"));
        return screen->findChild<QComboBox*>(QStringLiteral("send-bill-isd"));
    };
    const auto items = [](QComboBox* box) {
        QStringList all;
        for (int i = 0; i < box->count(); ++i)
            all << box->itemText(i);
        return all;
    };
    // The codes are read in the background, so the panel is opened anew on each turn until it
    // offers both. A customer without a code leaves the first one chosen.
    ASSERT_TRUE(test::waitUntil([&] {
        QComboBox* box = openFor(Json::object());
        return box && box->count() == 2;
    }));
    QComboBox* box = screen->findChild<QComboBox*>(QStringLiteral("send-bill-isd"));
    EXPECT_EQ(items(box), (QStringList{"+91", "+64"}));
    EXPECT_EQ(box->currentText(), "+91");
    // The stored "64" matches the offered "+64". The next customer's "+44" is not offered, so the
    // choice stays at "+64" and does not fall back to the first.
    box = openFor(Json{{"mobile", "21 555 0101"}, {"isdCode", "64"}});
    EXPECT_EQ(box->currentText(), "+64");
    box = openFor(Json{{"mobile", "21 555 0101"}, {"isdCode", "+44"}});
    EXPECT_EQ(box->currentText(), "+64") << "a code the till does not store leaves the last choice";
}

// A kitchen ticket is built from lines as the till stores them. Lines that come from the back
// office must first take that form, with text for the flags and times.
TEST(HistoryKot, AServerOrdersLinesAreShapedAsStoredLines)
{
    struct Case {
        Json quantity;
        qint64 expected;
    };
    // A fraction is cut off, 2.7 to 2, and text is read as a number. What cannot be read, the word
    // or a null, counts as 1, so the line is still printed.
    for (const Case& c : std::vector<Case>{{2, 2}, {2.7, 2}, {"3", 3}, {"three", 1}, {Json(), 1}}) {
        records::orderdetail::FoodOrderItem line;
        line.quantity = c.quantity;
        EXPECT_EQ(reprintLineOf(line).value("quantity").toLongLong(), c.expected) << c.quantity.dump();
    }
    QString error;
    auto food = records::orderdetail::FoodOrderItem::tryFromJson(
        Json{{"title", "Soup"}, {"orderItemStatus", "Deleted"}, {"orderPunchAtTimestamp", 1'700'000'000'000},
             {"itemCustomizations", {{{"title", "Size"}, {"customizationOptions", {{{"title", "Large"}}, {{"title", "Hot"}}}}}}}},
        &error);
    ASSERT_TRUE(food) << error.toStdString();
    // A history line has no printer of its own, so printerId is empty, and the voided line is
    // passed on with its flag instead of being left out.
    const QVariantMap fromHistory = reprintLineOf(*food);
    EXPECT_EQ(fromHistory.value("itemTitle").toString(), "Soup");
    EXPECT_EQ(fromHistory.value("deleteFlag").toString(), "true");  // voided lines stay, marked
    EXPECT_EQ(fromHistory.value("printerId").toString(), "");       // the default printer's
    EXPECT_EQ(fromHistory.value("punchAt").toString(), "1700000000000");
    // The two options of the one group "Size" become two separate options; the group's own title
    // is not carried along.
    EXPECT_EQ(fromHistory.value("customizations").toList().size(), 2);
    // The row the ticket builder reads carries the options as the till stores them: JSON text.
    const DbValue options = bill::reprintRowOf(fromHistory).value(QStringLiteral("customizations"));
    EXPECT_EQ(Json::parse(options.toString().toStdString(), nullptr, false),
              (Json::array({{{"title", "Large"}}, {{"title", "Hot"}}})));

    // This is the other form in which an order arrives, with itemRequestList. It does name a
    // printer for each line, the flag "TRUE" is put in lower case, and the boolean and the number
    // become text.
    const QList<QVariantMap> downSynced = reprintLinesOfServerOrder(
        Json{{"orderId", "BO-1"},
             {"itemRequestList", {{{"title", "Tea"}, {"itemId", "i-1"}, {"printerId", "p-bar"}, {"quantity", "2"}, {"deleteFlag", "TRUE"},
                                   {"pack", true}, {"orderPunchTimeStamp", 1000}}}}});
    ASSERT_EQ(downSynced.size(), 1);
    EXPECT_EQ(downSynced[0].value("printerId").toString(), "p-bar");
    EXPECT_EQ(downSynced[0].value("deleteFlag").toString(), "true");
    EXPECT_EQ(downSynced[0].value("pack").toString(), "true");
    EXPECT_EQ(downSynced[0].value("punchAt").toString(), "1000");
    // An answer that is not an object gives no lines, so the caller finds nothing to print instead
    // of a failure.
    EXPECT_TRUE(reprintLinesOfServerOrder(Json::array()).isEmpty());
}

// The lines' punch times decide what the button does: with none there is nothing to choose from
// and all lines print at once, with some a dialog offers the batches.
TEST_F(History, PrintKotOffersTheOrdersBatchesAndWithoutPunchTimesReprintsAtOnce)
{
    storeLocalOrder(QStringLiteral("L-5"), 12, 1'700'000'400'000);  // no line has a punch time
    insert("PrinterTable", {{"id", QStringLiteral("p-1")}, {"name", QStringLiteral("Kitchen")}, {"defaultPrinter", qint64(1)},
                            {"ipAddress", QStringLiteral("127.0.0.1")}});
    // The till's print queue lives as long as the process: a reprint's last ticket may still be
    // on its way into the queue when the screen is gone, as it may be on the till.
    static kitchen::PrintQueueManager queue(DatabaseHelper::instance());
    HistoryScreenServices s;
    s.data = services(false);
    s.printQueue = &queue;
    auto* screen = new HistoryScreen(s);
    screen->resize(1280, 800);
    screen->show();
    ASSERT_TRUE(test::waitUntil([&] { return screen->controller().selectedOrderId.get() == "L-5" && !screen->controller().isDetailLoading.get(); }));
    // The jobs are compared before and after, since the number of tickets a reprint makes is not
    // what is being tested.
    const qint64 jobsBefore = rowCount(QStringLiteral("PrintJobs"));
    // The detail pane is rebuilt as its values arrive: the button shown now, never an old one.
    const auto kot = [&] {
        for (auto* b : screen->findChildren<QPushButton*>(QStringLiteral("history-print-kot")))
            if (b->isVisibleTo(screen))
                return b;
        return static_cast<QPushButton*>(nullptr);
    };
    ASSERT_TRUE(test::waitUntil([&] { return kot() != nullptr; }));
    kot()->click();
    EXPECT_TRUE(test::waitUntil([&] { return rowCount(QStringLiteral("PrintJobs")) > jobsBefore; }));
    EXPECT_EQ(DialogRoute::topmost(screen), nullptr);  // no dialog: every line at once

    // Lines sent to the kitchen in two batches: the dialog lists them, oldest first.
    insert("OrderItemTable", {{"itemId", qint64(901)}, {"localItemId", QStringLiteral("L-5-9")}, {"orderId", QStringLiteral("L-5")},
                              {"itemTitle", QStringLiteral("Tea")}, {"quantity", QStringLiteral("1")}, {"punchAt", QStringLiteral("2000")}});
    // The option hangs on the second batch, so the printed ticket can be searched for it at the
    // end.
    insert("ItemCustomizationTable", {{"itemId", qint64(901)}, {"localItemId", QStringLiteral("L-5-9")},
                                      {"optionItems", QStringLiteral(R"([{"title":"Extra honey","price":0.5}])")}});
    // Stored after the other line but punched earlier, at 1000 against 2000.
    insert("OrderItemTable", {{"itemId", qint64(902)}, {"localItemId", QStringLiteral("L-5-10")}, {"orderId", QStringLiteral("L-5")},
                              {"itemTitle", QStringLiteral("Scone")}, {"quantity", QStringLiteral("1")}, {"punchAt", QStringLiteral("1000")}});
    const qint64 jobsThen = rowCount(QStringLiteral("PrintJobs"));
    ASSERT_TRUE(kot());
    kot()->click();
    ASSERT_TRUE(test::waitUntil([&] { return DialogRoute::topmost(screen) != nullptr; }));
    // The route is deleted when it closes. A QPointer becomes null then, so the wait below can ask
    // for it without touching a deleted object.
    QPointer<DialogRoute> route = DialogRoute::topmost(screen);
    // Each batch has a check box named after its punch time, one for each of the two times stored
    // above.
    EXPECT_TRUE(route->findChild<QCheckBox*>(QStringLiteral("kotBatchCheck-1000")));
    EXPECT_TRUE(route->findChild<QCheckBox*>(QStringLiteral("kotBatchCheck-2000")));
    route->findChild<QAbstractButton*>(QStringLiteral("kotReprint-Cancel"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return route.isNull() || !route->isVisible(); }));
    // Gives a job that was wrongly started some time to reach the table before the rows are
    // counted.
    test::waitUntil([] { return false; }, 50);
    EXPECT_EQ(rowCount(QStringLiteral("PrintJobs")), jobsThen);  // "Cancel" never prints

    ASSERT_TRUE(kot());
    kot()->click();
    ASSERT_TRUE(test::waitUntil([&] { return DialogRoute::topmost(screen) != nullptr; }));
    route = DialogRoute::topmost(screen);
    // Chooses just the later batch, the one with the optioned line.
    route->findChild<QCheckBox*>(QStringLiteral("kotBatchCheck-2000"))->setChecked(true);
    route->findChild<QAbstractButton*>(QStringLiteral("kotReprint-RePrintKOT"))->click();
    EXPECT_TRUE(test::waitUntil([&] { return rowCount(QStringLiteral("PrintJobs")) > jobsThen; }));
    // The ticket carries each line's options, as the first one did.
    const auto payloads = [] {
        QByteArray all;
        const DbRows jobs = QCoro::waitFor(DatabaseHelper::instance().rawQuery(QStringLiteral("SELECT Payload FROM PrintJobs"))).value();
        for (const DbRow& job : jobs)
            all += job.value(QStringLiteral("Payload")).blob().value_or(job.value(QStringLiteral("Payload")).toString().toUtf8());
        return all.toUpper();
    };
    // The ticket may be queued a little after its first job appears, so the content is waited for
    // and not read once.
    EXPECT_TRUE(test::waitUntil([&] { return payloads().contains("EXTRA HONEY"); })) << payloads().toStdString();
    delete screen;
}

// The order exists only at the back office, so no stored rows can help: the bill must be made from
// the detail that the selection loaded.
TEST_F(History, TheBillOfAServerOnlyOrderPrintsFromTheBackOfficesCopy)
{
    insert("PrinterTable", {{"id", QStringLiteral("p-1")}, {"name", QStringLiteral("Counter")}, {"defaultPrinter", qint64(1)},
                            {"ipAddress", QStringLiteral("127.0.0.1")}});
    HistoryController controller(services(true));
    QCoro::waitFor(controller.load(nullptr));
    Datum server = onlineEntry(controller, "BO-0902");
    QCoro::waitFor(controller.select(server, nullptr));
    // Confirms that the detail has arrived with both its lines, since the bill is made from it.
    ASSERT_EQ(controller.orderDetail.get().foodOrderItems.size(), 2);
    kitchen::PrintQueueManager queue(DatabaseHelper::instance());
    const QString said = QCoro::waitFor(reprintHistoryBill(queue, controller.orderDetail.get(), controller.actionOrderId(),
                                                           controller.paymentMode.get()));
    // Either text is accepted, as this test is about the job and not about the printer being
    // reached. The checks below look at the table of jobs.
    EXPECT_TRUE(said == "Bill sent to the printer" || said == "no printer configured") << said.toStdString();
    auto jobs = QCoro::waitFor(DatabaseHelper::instance().query(QStringLiteral("PrintJobs")));
    ASSERT_TRUE(jobs.ok());
    int history = 0;
    // The comparison adds 1 for each job with both the history bill's encoder and this order's id,
    // so the total also shows that it was queued just once.
    for (const DbRow& job : *jobs)
        history += job.value(QStringLiteral("EncoderName")).toString() == "printHistoryBillFunction"
                   && job.value(QStringLiteral("OrderId")).toString() == "BO-0902";
    EXPECT_EQ(history, 1);
}

// A finished order this till still holds prints again as the history bill (its own date and
// figures), not as a live bill of today.
TEST_F(History, TheBillOfAStoredOrderPrintsAgainAsTheHistoryBill)
{
    insert("PrinterTable", {{"id", QStringLiteral("p-1")}, {"name", QStringLiteral("Counter")}, {"defaultPrinter", qint64(1)},
                            {"ipAddress", QStringLiteral("127.0.0.1")}});
    // Stored with serial 15, and kept in the database, so a live bill of it could be made as well;
    // the job's encoder and action tell which of the two was printed.
    storeLocalOrder(QStringLiteral("L-8"), 15, 1'700'000'700'000);
    HistoryController controller(services(false));
    QCoro::waitFor(controller.load(nullptr));
    Datum stored;
    for (const Datum& d : controller.offlineOrders.get())
        if (d.orderId.value_or(QString()) == "L-8")
            stored = d;
    QCoro::waitFor(controller.select(stored, nullptr));
    kitchen::PrintQueueManager queue(DatabaseHelper::instance());
    const QString said = QCoro::waitFor(reprintHistoryBill(queue, controller.orderDetail.get(), controller.actionOrderId(),
                                                           controller.paymentMode.get()));
    EXPECT_TRUE(said == "Bill sent to the printer" || said == "no printer configured") << said.toStdString();
    const auto jobs = QCoro::waitFor(DatabaseHelper::instance().rawQuery(QStringLiteral("SELECT EncoderName, ActionType FROM PrintJobs")));
    ASSERT_TRUE(jobs.ok());
    // One job in all, so no live bill was queued beside the history one.
    ASSERT_EQ(jobs->size(), 1u);
    EXPECT_EQ(jobs->front().value(QStringLiteral("EncoderName")).toString(), "printHistoryBillFunction");
    EXPECT_EQ(jobs->front().value(QStringLiteral("ActionType")).toString(), "HISTORY_BOT");
}

TEST_F(History, AnOrdersAccountDiscountComesFromItsOwnSettlementsOnly)
{
    // The discount belongs to the older order L-6. The load selects L-7, so each order is then
    // selected on purpose.
    storeTwoOrdersOneWithAnAccountDiscount(QStringLiteral("L-6"));
    HistoryController controller(services(false));
    QCoro::waitFor(controller.load(nullptr));
    Datum discounted;
    Datum plain;
    // The conditional gives one of the two variables, and the entry is assigned to that one.
    for (const Datum& d : controller.offlineOrders.get())
        (d.orderId.value_or(QString()) == "L-6" ? discounted : plain) = d;
    QCoro::waitFor(controller.select(discounted, nullptr));
    EXPECT_DOUBLE_EQ(controller.accountDiscountAmount.get(), 2.5);
    // Going from the discounted order to the plain one is the step that matters: the figure must
    // go back to 0 and not stay at 2.5.
    QCoro::waitFor(controller.select(plain, nullptr));
    EXPECT_EQ(controller.selectedOrderId.get(), "L-7");
    EXPECT_DOUBLE_EQ(controller.accountDiscountAmount.get(), 0.0);  // never the order shown before
}

// A load reads its first order's rows with its page: the detail it shows is the one a selection
// reads, and a selection later on (the one kept, the newest tapped again) reads the order afresh.
TEST_F(History, TheFirstOrderReadWithThePageShowsAsASelectionReadsIt)
{
    // This time the discount is on L-7, the newest, which is the order whose rows are read
    // together with the page.
    storeTwoOrdersOneWithAnAccountDiscount(QStringLiteral("L-7"));
    HistoryController controller(services(false));
    QCoro::waitFor(controller.load(nullptr));
    ASSERT_EQ(controller.selectedOrderId.get(), "L-7");
    // Kept as JSON, a copy that covers the whole detail, so the two ways of reading can be
    // compared in one step.
    const Json shownFirst = controller.orderDetail.get().toJson();
    const QString modeFirst = controller.paymentMode.get();
    EXPECT_DOUBLE_EQ(controller.accountDiscountAmount.get(), 2.5);
    // Looks the entry up anew for each selection and returns a copy, since a load replaces the
    // list in between.
    const auto entry = [&controller](const char* id) {
        for (const Datum& d : controller.offlineOrders.get())
            if (d.orderId.value_or(QString()) == QLatin1String(id))
                return d;
        return Datum();
    };
    // L-6 is selected in between, so the second selection of L-7 has to read it and cannot leave
    // the detail as it is.
    QCoro::waitFor(controller.select(entry("L-6"), nullptr));
    QCoro::waitFor(controller.select(entry("L-7"), nullptr));
    EXPECT_EQ(controller.orderDetail.get().toJson(), shownFirst);
    EXPECT_EQ(controller.paymentMode.get(), modeFirst);
    EXPECT_DOUBLE_EQ(controller.accountDiscountAmount.get(), 2.5);

    // A load that keeps its selection (L-6) leaves nothing read for a later tap on L-7.
    QCoro::waitFor(controller.select(entry("L-6"), nullptr));
    // This load keeps L-6 selected although L-7 is the newest, so the rows it read for its first
    // order are not used for the detail.
    QCoro::waitFor(controller.load(nullptr));
    ASSERT_EQ(controller.selectedOrderId.get(), "L-6");
    // Added after the load. L-7's two discounts are now 2.5 + 1.25 = 3.75; rows kept from the load
    // would still give 2.5.
    insert("OrderBillSettlement", {{"seqId", qint64(3)}, {"orderId", QStringLiteral("L-7")}, {"settlementType", QStringLiteral("Account")},
                                   {"amount", QStringLiteral("1")}, {"accountDiscountAmount", 1.25}});
    QCoro::waitFor(controller.select(entry("L-7"), nullptr));
    EXPECT_DOUBLE_EQ(controller.accountDiscountAmount.get(), 3.75) << "the order as it is now, not as the load read it";
}

// A server order's account discount is what this till's own settlements of it hold; only without
// them do the back office's "Account" entries count, never its other tenders.
TEST_F(History, AServerOrdersAccountDiscountIsTheTillsOwnElseItsAccountEntries)
{
    // Captured by reference, so the list can be read from the back office and the detail
    // afterwards from the saved copy.
    bool readable = true;
    HistoryServices s = services(true);
    s.canReadServer = [&readable]() -> QCoro::Task<bool> { co_return readable; };
    // The copy names L-9 as its local id, which is how the till's own settlements are found. The
    // Cash entry's 500 must not count; the Account entry's 150 cents are 1.50.
    s.savedCopy = [](QString orderId) -> QCoro::Task<std::optional<OrderDetailModel>> {
        QString error;
        co_return OrderDetailModel::tryFromJson(
            Json{{"orderId", orderId.toStdString()}, {"localOrderId", "L-9"}, {"orderTotal", 2850},
                 {"orderBillSettlementList", Json::array({{{"settlementType", "Cash"}, {"accountDiscountAmount", 500}},
                                                          {{"settlementType", "Account"}, {"accountDiscountAmount", 150}}})}},
            &error);
    };
    HistoryController controller(s);
    QCoro::waitFor(controller.load(nullptr));
    Datum server = onlineEntry(controller, "BO-0902");
    ASSERT_TRUE(server.orderId);
    readable = false;
    QCoro::waitFor(controller.select(server, nullptr));
    EXPECT_DOUBLE_EQ(controller.accountDiscountAmount.get(), 1.50) << "the Account entry alone, in cents";
    // Stored in dollars under the local id. The same selection now gives 2.25, so the till's
    // figure takes the place of the copy's 1.50 and is not added to it.
    insert("OrderBillSettlement", {{"seqId", qint64(3)}, {"orderId", QStringLiteral("L-9")}, {"settlementType", QStringLiteral("Account")},
                                   {"amount", QStringLiteral("5")}, {"accountDiscountAmount", 2.25}});
    QCoro::waitFor(controller.select(server, nullptr));
    EXPECT_DOUBLE_EQ(controller.accountDiscountAmount.get(), 2.25) << "the till's own settlement first";
}

// This is about the rows that the screen draws. All 65 orders are in the controller from the
// start, and the button only adds rows for orders that are already there.
TEST_F(History, TheListShowsAPageOfRowsAndLoadMoreAddsTheNext)
{
    for (int i = 0; i < 65; ++i)
        insert("OrderTable", {{"orderId", QStringLiteral("P-%1").arg(i)}, {"sno", qint64(100 + i)}, {"orderStatus", QStringLiteral("Delivered")},
                              {"orderType", QStringLiteral("TakeAway")}, {"orderTotal", 10.0},
                              {"orderSettledDateTime", QString::number(1'700'000'000'000 + i * 60'000)}});
    HistoryScreenServices s;
    s.data = services(false);
    auto* screen = new HistoryScreen(s);
    screen->resize(1280, 800);
    screen->show();
    // the newest orders show first, then the whole history
    ASSERT_TRUE(test::waitUntil([&] { return screen->controller().historyOrders.get().size() == 65 && !screen->controller().isDetailLoading.get(); }));
    // Counts the rows visible within the screen, so rows kept hidden or waiting to be deleted do
    // not count.
    const auto rows = [&] {
        int shown = 0;
        for (auto* row : screen->findChildren<QPushButton*>(QStringLiteral("history-row")))
            shown += row->isVisibleTo(screen);
        return shown;
    };
    // Looked up before each click, as the button may be replaced when rows are added, and it is
    // gone when there is nothing more to show.
    const auto more = [&] {
        for (auto* b : screen->findChildren<QPushButton*>(QStringLiteral("history-more-offline")))
            if (b->isVisibleTo(screen))
                return b;
        return static_cast<QPushButton*>(nullptr);
    };
    // Rows added to the shown list show once the event loop runs.
    const auto shows = [&](int n) { return test::waitUntil([&] { return rows() == n; }); };
    EXPECT_TRUE(shows(HistoryScreen::kRowsPerPage)) << rows();
    QStringList sections;
    for (auto* label : screen->findChildren<QLabel*>(QStringLiteral("history-section")))
        if (label->isVisibleTo(screen))
            sections << label->text();
    // The title gives the number of all orders, not of the rows shown so far.
    EXPECT_EQ(sections, QStringList{"Offline Orders (65)"});
    ASSERT_TRUE(more());
    more()->click();
    EXPECT_TRUE(shows(2 * HistoryScreen::kRowsPerPage)) << rows();
    ASSERT_TRUE(more());
    more()->click();
    EXPECT_TRUE(shows(65)) << rows();
    EXPECT_EQ(more(), nullptr);
    // a search starts again at its first page, and finds any order
    screen->findChild<QLineEdit*>(QStringLiteral("history-search"))->setText(QStringLiteral("counter-10"));
    EXPECT_TRUE(shows(10)) << rows();  // Counter-100 … Counter-109
    EXPECT_EQ(more(), nullptr);
    // Without the search the list starts again with one page, although all 65 rows were open
    // before it.
    screen->findChild<QLineEdit*>(QStringLiteral("history-search"))->clear();
    EXPECT_TRUE(shows(HistoryScreen::kRowsPerPage)) << rows();
    delete screen;
}

// Every face the screen sets its texts in, on a first page with both sections and a selected order
// with voided and optioned lines, is one the start sets ahead (so none is first drawn by the tap
// that opens the history), at tablet and phone size; the faces are the application's family.
TEST_F(History, EveryFaceTheFirstPageShowsIsOneTheStartSetsAhead)
{
    storeLocalOrder(QStringLiteral("L-4"), 11, 1'700'000'300'000);
    // The family and the size in points that the application sets, taken as the measure for each
    // widget below.
    const QFont application = QApplication::font();
    // The phone width lays the screen out differently and may use other sizes, so both are gone
    // through.
    for (const QSize size : {QSize(1280, 800), QSize(400, 800)}) {
        HistoryScreenServices s;
        s.data = services(true);
        auto screen = std::make_unique<HistoryScreen>(s);
        screen->resize(size);
        screen->show();
        ASSERT_TRUE(test::waitUntil([&] {
            return screen->controller().historyOrders.get().size() > 1 && !screen->controller().isDetailLoading.get();
        }));
        test::waitUntil([] { return false; }, 100);
        int texts = 0;
        for (QWidget* w : screen->findChildren<QWidget*>()) {
            const auto* label = qobject_cast<QLabel*>(w);
            const auto* button = qobject_cast<QAbstractButton*>(w);
            // Text boxes and combo boxes count even when empty, since they draw a placeholder or a
            // choice. Labels and buttons without text draw none and are left out.
            const bool setsText = (label && !label->text().isEmpty()) || (button && !button->text().isEmpty()) ||
                                  qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w);
            if (!setsText || !w->isVisibleTo(screen.get()))
                continue;
            ++texts;
            const QFont font = w->font();
            // A pixel size of 0 in the list stands for a font that follows the application's own
            // size in points. Qt gives -1 as the pixel size of a font that is set in points.
            HistoryTextFace face{font.pixelSize() > 0 ? font.pixelSize() : 0, font.weight()};
            if (font.pixelSize() <= 0 && font.pointSizeF() != application.pointSizeF())
                face.pixels = -1;  // a size in points the list does not hold
            EXPECT_NE(std::find(historyTextFaces().begin(), historyTextFaces().end(), face), historyTextFaces().end())
                << size.width() << " " << qPrintable(w->objectName()) << " " << qPrintable(w->metaObject()->className())
                << " sets text in " << face.pixels << " px, weight " << face.weight;
            EXPECT_EQ(font.families(), application.families()) << qPrintable(w->objectName());
        }
        // Guards against a screen that has not been built: with no text found, the loop above
        // would pass without checking anything.
        EXPECT_GT(texts, 30) << size.width();
    }
}

// The order rows stand in the header bar's columns to the pixel, with or without their send icon
// and whatever their texts, at tablet size; on a phone the first column's sub-title reads on one
// line.
TEST_F(History, TheRowsStandInTheHeadersColumns)
{
    storeLocalOrder(QStringLiteral("L-4"), 11, 1'700'000'300'000);
    // Above 600 pixels the header has five columns and on the phone three, which gives the 10 and
    // 6 edges expected below.
    for (const QSize size : {QSize(1280, 800), QSize(400, 860)}) {
        SCOPED_TRACE(size.width());
        HistoryScreenServices s;
        s.data = services(true);
        s.data.store = [] {
            HistoryStore store;
            store.tillName = QStringLiteral("Counter");
            // Makes the online rows carry an icon that the offline rows lack. Both kinds must be
            // present, or the comparison would not show an icon pushing the columns aside.
            store.sendBillOnMessage = true;  // the online rows carry the send icon
            return store;
        };
        auto screen = std::make_unique<HistoryScreen>(s);
        screen->resize(size);
        screen->show();
        ASSERT_TRUE(test::waitUntil([&] { return !screen->controller().historyOrders.get().empty() && !screen->controller().isDetailLoading.get(); }));
        test::waitUntil([] { return false; }, 100);
        auto* header = screen->findChild<QWidget*>(QStringLiteral("history-list-header"));
        ASSERT_TRUE(header && header->isVisibleTo(screen.get()));
        // Takes the left and right edge of each column in the screen's coordinates, so a header
        // and a row with different parents can be compared. Just direct children count, not
        // columns nested deeper.
        const auto edges = [&](QWidget* line) {
            QList<int> out;
            for (auto* column : line->findChildren<QWidget*>(QStringLiteral("history-column"), Qt::FindDirectChildrenOnly))
                out << column->mapTo(screen.get(), QPoint(0, 0)).x() << column->mapTo(screen.get(), QPoint(column->width(), 0)).x();
            return out;
        };
        const QList<int> wanted = edges(header);
        ASSERT_EQ(wanted.size(), size.width() > 600 ? 10 : 6);
        int online = 0;
        int offline = 0;
        for (auto* row : screen->findChildren<QPushButton*>(QStringLiteral("history-row"))) {
            if (!row->isVisibleTo(screen.get()))
                continue;
            const bool withSend = row->findChild<QPushButton*>(QStringLiteral("history-send-bill")) != nullptr;
            (withSend ? online : offline) += 1;
            // All edges are compared exactly, so a column that is one pixel too wide is found and
            // the order it belongs to is named.
            EXPECT_EQ(edges(row), wanted) << row->property("orderId").toString().toStdString();
            // Inside its row: on a phone the icon hung below the row's 71 pixels, cut at its foot.
            if (auto* send = row->findChild<QPushButton*>(QStringLiteral("history-send-bill"))) {
                // The icon's rectangle is moved into the row's coordinates, and the row must hold
                // it entirely.
                EXPECT_TRUE(row->rect().contains(QRect(send->mapTo(row, QPoint(0, 0)), send->size())))
                    << send->mapTo(row, QPoint(0, 0)).y() << "+" << send->height() << " in " << row->height();
            }
        }
        // Without a row of each kind the loop would have proved nothing about the other.
        EXPECT_GT(online, 0);
        EXPECT_GT(offline, 0);
        auto* sub = header->findChild<QLabel*>(QStringLiteral("history-header-sub"));
        ASSERT_TRUE(sub);
        EXPECT_EQ(sub->text(), "Order Id · POS · Table · Token");
        // The label may be two pixels higher than its font, which is too little for a second line.
        // Its width is checked as well, since a single line could also come from cutting the text
        // off.
        EXPECT_LE(sub->height(), sub->fontMetrics().height() + 2) << "one line";
        EXPECT_GE(sub->width(), sub->fontMetrics().horizontalAdvance(sub->text())) << "not cut";
        // The payments' rows hold their information icon too.
        for (auto* b : screen->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Transactions") && b->isVisibleTo(screen.get())) {
                b->click();
                break;
            }
        int transactions = 0;
        // The counter is set back on each turn, because the wait runs this several times and would
        // otherwise add up the same rows.
        ASSERT_TRUE(test::waitUntil([&] {
            transactions = 0;
            for (auto* row : screen->findChildren<QPushButton*>(QStringLiteral("history-transaction")))
                transactions += row->isVisibleTo(screen.get()) ? 1 : 0;
            return transactions > 0;
        }));
        test::waitUntil([] { return false; }, 50);
        for (auto* row : screen->findChildren<QPushButton*>(QStringLiteral("history-transaction"))) {
            // Hidden rows and rows without the icon are passed over; the rest must hold it within
            // their height, as with the send icon above.
            auto* info = row->findChild<QPushButton*>(QStringLiteral("history-transaction-info"));
            if (!row->isVisibleTo(screen.get()) || !info)
                continue;
            EXPECT_TRUE(row->rect().contains(QRect(info->mapTo(row, QPoint(0, 0)), info->size())))
                << info->mapTo(row, QPoint(0, 0)).y() << "+" << info->height() << " in " << row->height();
        }
    }
}

// A downward drag or flick that starts at the top of the order list loads the lists again, by
// mouse and by touch: the spinner shows while it pulls and for two seconds after, and the row the
// drag started on is not chosen. A drag too short to pull loads nothing.
TEST_F(History, PullingTheListDownAtItsTopLoadsTheOrdersAgain)
{
    // The spinner's two seconds run on this clock, so the test can stop one millisecond before
    // their end.
    test::ManualClock clock;
    clock.install();
    storeLocalOrder(QStringLiteral("L-3"), 10, 1'700'000'200'000);
    storeLocalOrder(QStringLiteral("L-4"), 11, 1'700'000'300'000);
    auto screen = shownScreen(false);
    ASSERT_TRUE(test::waitUntil([&] { return screen->controller().historyOrders.get().size() == 2 && !screen->controller().isDetailLoading.get(); }));
    test::waitUntil([] { return false; }, 100);
    const QString selected = screen->controller().selectedOrderId.get();
    // L-4 is selected and the drags below start on the row of L-3, so a drag that was taken for a
    // tap would change the selection.
    ASSERT_EQ(selected, "L-4");
    // The indicator exists from the start and is hidden, so its visibility tells whether a pull is
    // under way.
    auto* indicator = screen->findChild<QWidget*>(QStringLiteral("pull-to-refresh"));
    ASSERT_TRUE(indicator);
    EXPECT_FALSE(indicator->isVisible());
    const auto listed = [&](const QString& id) {
        for (const Datum& d : screen->controller().historyOrders.get())
            if (d.orderId.value_or(QString()) == id)
                return true;
        return false;
    };
    // Looked up for each case, because the reload of the case before has built the rows again.
    const auto rowOf = [&](const QString& id) -> QPushButton* {
        for (auto* row : screen->findChildren<QPushButton*>(QStringLiteral("history-row")))
            if (row->isVisibleTo(screen.get()) && row->property("orderId").toString() == id)
                return row;
        return nullptr;
    };
    QPointingDevice* finger = QTest::createTouchDevice();
    // 140 and 120 pixels are far enough to load, while 40 is not.
    struct Case {
        const char* what;
        bool touch;
        int down;  // how far the drag goes, in steps of 20
        bool loads;
    } cases[] = {
        {"a mouse drag", false, 140, true},
        {"a touch flick", true, 120, true},
        {"a mouse drag too short", false, 40, false},
    };
    int sno = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = QStringLiteral("L-%1").arg(sno);
        // Written straight to the database, which the open screen does not notice. The order can
        // appear in the list only if the lists are loaded again.
        storeLocalOrder(id, sno, 1'700'000'300'000 + sno * 1000);
        ++sno;
        QPushButton* row = rowOf(QStringLiteral("L-3"));
        ASSERT_TRUE(row);
        // Ten pixels below the row's top and in its middle, clear of the icons at its sides.
        const QPoint from(row->width() / 2, 10);
        if (c.touch) {
            // Each statement sends one touch event, since the sequence is sent when its temporary
            // object is destroyed. Press, moves and release thus arrive one after the other, as
            // from a finger.
            QTest::touchEvent(row, finger).press(0, from, row);
            for (int y = 20; y <= c.down; y += 20)
                QTest::touchEvent(row, finger).move(0, from + QPoint(0, y), row);
            QTest::touchEvent(row, finger).release(0, from + QPoint(0, c.down), row);
        } else {
            QTest::mousePress(row, Qt::LeftButton, {}, from);
            // The drag moves in steps of 20, as a hand does. One jump from start to end would not
            // show that the pull is followed on its way.
            for (int y = 20; y <= c.down; y += 20)
                QTest::mouseMove(row, from + QPoint(0, y));
            QTest::mouseRelease(row, Qt::LeftButton, {}, from + QPoint(0, c.down));
        }
        if (c.loads) {
            EXPECT_TRUE(indicator->isVisible()) << "the spinner shows while the load runs";
            EXPECT_TRUE(test::waitUntil([&] { return listed(id); })) << "the new order is listed";
            // The spinner stays for the holding time even though the load is long done: one
            // millisecond before the end it is still there, and at the end it is gone.
            clock.advance(PullToRefresh::kHoldMs - 1);
            EXPECT_TRUE(indicator->isVisible());
            clock.advance(1);
            EXPECT_FALSE(indicator->isVisible()) << "two seconds after the pull";
        } else {
            // Gives a load that was wrongly started time to show the new order before it is looked
            // for.
            test::waitUntil([] { return false; }, 100);
            EXPECT_FALSE(listed(id));
            EXPECT_FALSE(indicator->isVisible());
        }
        // Lets a click that would arrive late be handled before the selection is compared.
        test::waitUntil([] { return false; }, 50);
        EXPECT_EQ(screen->controller().selectedOrderId.get(), selected) << "the row under the drag was not chosen";
    }
    // A tap is still a tap.
    QPushButton* row = rowOf(QStringLiteral("L-3"));
    ASSERT_TRUE(row);
    // The same point as the drags started from, now without moving. The row must still take a tap,
    // so following the drags has not swallowed its clicks.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, 10));
    EXPECT_TRUE(test::waitUntil([&] { return screen->controller().selectedOrderId.get() == "L-3"; }));
}

}  // namespace
