// The closing's figures and the cash-up ticket, worked out by hand.
#include "features/cashup/cash_up_ticket.h"
#include "features/cashup/cash_up_totals.h"
#include "shared/print/print_text.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::cashup;
using Json = nlohmann::ordered_json;

namespace {

// Cash sales 150, cash account settlements 20, cash-out 30, float 100; card sales 80 and card
// account settlements 10; one settlement mode "Voucher" with 12.50 recorded; complimentary 5.
ClosingInputs sampleDay()
{
    ClosingInputs in;
    in.day.dayOpeningBalance = 100.0;
    in.day.cashSaleCount = 150.0;
    in.day.cashAccountAndVoucherSaleCount = 20.0;
    in.day.cashOut = 30.0;
    in.day.cardSaleCount = 80.0;
    in.day.cardAccountAndVoucherSaleCount = 10.0;
    in.day.complementarySaleCount = 5.0;
    in.settlement.push_back({QStringLiteral("voucher"), QStringLiteral("Voucher"), 12.5, QString()});
    return in;
}

}  // namespace

TEST(ClosingTotals, CashCardsAndSettlementsAreSetAgainstWhatWasCounted)
{
    ClosingInputs in = sampleDay();
    in.counts[0] = QStringLiteral("2");  // 2 × 100
    in.counts[2] = QStringLiteral("2");  // 2 × 20 → drawer 240
    in.pettyCash = QStringLiteral("5.50");
    in.actualCashOut = QStringLiteral("30");  // counted on the cash side only
    in.cards = {QStringLiteral("50"), QStringLiteral("30.50"), QString(), QString()};
    in.settlement[0].typed = QStringLiteral("10");
    const ClosingTotals t = closingTotals(in);
    EXPECT_DOUBLE_EQ(t.drawerCount, 240.0);
    EXPECT_DOUBLE_EQ(t.actualCashTake, 140.0);
    EXPECT_DOUBLE_EQ(t.posCash, 140.0);          // 150 + 20 − 30
    EXPECT_DOUBLE_EQ(t.actualCash, 145.5);       // 240 − 100 + 5.50
    EXPECT_DOUBLE_EQ(t.cashDifference, -5.5);    // signed: more counted than recorded
    EXPECT_DOUBLE_EQ(t.posCard, 90.0);
    EXPECT_DOUBLE_EQ(t.actualCard, 80.5);        // the cash-out is not a card taking
    EXPECT_DOUBLE_EQ(t.cardDifference, 9.5);
    EXPECT_DOUBLE_EQ(t.posSettlement, 12.5);
    EXPECT_DOUBLE_EQ(t.actualSettlement, 10.0);
    EXPECT_DOUBLE_EQ(t.settlementDifference, 2.5);  // the difference, not the total
    EXPECT_DOUBLE_EQ(t.expectedWithout, 242.5);
    EXPECT_DOUBLE_EQ(t.countedWithout, 236.0);
    EXPECT_DOUBLE_EQ(t.expected, 247.5);
    EXPECT_DOUBLE_EQ(t.counted, 241.0);
    EXPECT_FALSE(t.matched());
    EXPECT_EQ(moneyText(QStringLiteral("$"), t.cashDifference), QStringLiteral("$-5.50"));
}

// The expected cash of each tender, worked by hand: cash sales and the cash paid into accounts,
// less the cash handed out on card payments, against the drawer less the float; the cards'
// sales and account payments against the terminal's figures.
TEST(ClosingTotals, TheExpectedTakeOfEachTenderCountsItsAccountPayments)
{
    struct Case {
        const char* name;
        double cashSales, cashIntoAccounts, cashOut, floatAmount;
        const char* fifties;  // 50.00 pieces counted
        const char* twos;     // 2.00 pieces counted
        const char* fiftyCents;
        double cardSales, cardIntoAccounts;
        const char* eftpos;
        double posCash, actualCash, posCard, actualCard, countedLessExpected;
    };
    const Case cases[] = {
        // 37.50 sold and 10.00 paid into an account in cash over a float of 200: 247.50 due,
        // 247.00 counted (4 × 50 + 23 × 2 + 2 × 0.50): 0.50 short, not 9.50 over.
        {"cash paid into an account", 37.5, 10.0, 0.0, 200.0, "4", "23", "2", 0, 0, "", 47.5, 47.0, 0, 0, -0.5},
        {"cash handed out on cards", 40.0, 0.0, 5.0, 100.0, "2", "17", "2", 0, 0, "", 35.0, 35.0, 0, 0, 0.0},
        {"a card paid into an account", 0.0, 0.0, 0.0, 0.0, "", "", "", 20.0, 5.0, "25", 0.0, 0.0, 25.0, 25.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClosingInputs in;
        in.day.dayOpeningBalance = c.floatAmount;
        in.day.cashSaleCount = c.cashSales;
        in.day.cashAccountAndVoucherSaleCount = c.cashIntoAccounts;
        in.day.cashOut = c.cashOut;
        in.day.cardSaleCount = c.cardSales;
        in.day.cardAccountAndVoucherSaleCount = c.cardIntoAccounts;
        in.counts[1] = QString::fromLatin1(c.fifties);
        in.counts[5] = QString::fromLatin1(c.twos);
        in.counts[7] = QString::fromLatin1(c.fiftyCents);
        in.cards[0] = QString::fromLatin1(c.eftpos);
        const ClosingTotals t = closingTotals(in);
        EXPECT_DOUBLE_EQ(t.posCash, c.posCash);
        EXPECT_DOUBLE_EQ(t.actualCash, c.actualCash);
        EXPECT_DOUBLE_EQ(t.posCard, c.posCard);
        EXPECT_DOUBLE_EQ(t.actualCard, c.actualCard);
        EXPECT_NEAR(t.counted - t.expected, c.countedLessExpected, 1e-9);
    }
}

// With no settlement mode to count them in, what the day took in those modes (minor units) stands
// on both sides of the grand totals: 1250 + 300 is 15.50 at 100, 1550 without minor units (0).
TEST(ClosingTotals, SettlementAmountsWithoutAModeCountOnBothSides)
{
    for (const auto& [unit, recorded] : {std::pair{100, 15.5}, std::pair{0, 1550.0}}) {
        SCOPED_TRACE(unit);
        ClosingInputs in;
        in.day.cashupSettlementModeCount = records::Map(Json{{"Uber", 1250}, {"Menulog", 300}});
        in.settlementUnit = unit;
        in.day.cashSaleCount = 10.0;
        in.counts[4] = QStringLiteral("2");  // 2 × 5: the cash as recorded
        const ClosingTotals t = closingTotals(in);
        EXPECT_DOUBLE_EQ(t.posSettlement, recorded);
        EXPECT_DOUBLE_EQ(t.actualSettlement, recorded);
        EXPECT_DOUBLE_EQ(t.expected, 10.0 + recorded);
        EXPECT_DOUBLE_EQ(t.counted, 10.0 + recorded);
        EXPECT_TRUE(t.matched());
    }
    // Listed modes are counted as typed; a label no mode counts (a tender of an "Other" type
    // that is no cash-up mode) stands on both sides, so the day's takings are all in the totals.
    ClosingInputs listed = sampleDay();
    listed.day.cashupSettlementModeCount = records::Map(Json{{"Uber", 1250}, {"Voucher", 999}});
    listed.settlementUnit = 100;
    listed.settlement[0].typed = QStringLiteral("10.00");
    const ClosingTotals t = closingTotals(listed);
    EXPECT_DOUBLE_EQ(t.posSettlement, 12.5 + 12.5);
    EXPECT_DOUBLE_EQ(t.actualSettlement, 10.0 + 12.5);
    EXPECT_DOUBLE_EQ(t.settlementDifference, 2.5);
    ASSERT_EQ(t.settlementCounts.size(), 1u);  // the body's map names the counted modes only
    EXPECT_EQ(t.settlementCounts[0].first, QStringLiteral("Voucher"));
}

TEST(ClosingTotals, BadCountsCountNothingAndBigCountsCountInFull)
{
    struct Case {
        const char* typed;
        double drawer;
    } cases[] = {{"", 0}, {"abc", 0}, {"-3", 0}, {"2.5", 0}, {"99999999999", 0}, {"1000", 50000}, {"3", 150}};
    for (const Case& c : cases) {
        ClosingInputs in;
        in.counts[1] = QString::fromLatin1(c.typed);  // the 50 note
        EXPECT_DOUBLE_EQ(closingTotals(in).drawerCount, c.drawer) << c.typed;
    }
    EXPECT_DOUBLE_EQ(typedAmount(QStringLiteral("12.345")), 0.0);
    EXPECT_DOUBLE_EQ(typedAmount(QStringLiteral("12.34")), 12.34);
    EXPECT_TRUE(acceptableAmount(QStringLiteral("12.")));
    EXPECT_FALSE(acceptableAmount(QStringLiteral("1.2.3")));
}

TEST(ClosingTotals, AMatchBelowHalfACentAndTheBodyCarriesWhatWasCounted)
{
    ClosingInputs in;
    in.day.dayOpeningBalance = 100.0;
    in.day.cashSaleCount = 20.004;
    in.counts[0] = QStringLiteral("1");
    in.counts[3] = QStringLiteral("2");
    const ClosingTotals t = closingTotals(in);
    EXPECT_TRUE(t.matched());

    ClosingInputs counted = sampleDay();
    counted.counts[0] = QStringLiteral("2");
    counted.cards = {QStringLiteral("50"), QString(), QString(), QStringLiteral("1.25")};
    counted.actualCashOut = QStringLiteral("28");
    const ClosingTotals ct = closingTotals(counted);
    const Json body = closingBody(counted, ct, {0.05, 1.0, 2.0, QStringLiteral("two notes short")});
    EXPECT_EQ(body["tillDrawerCashCount"].size(), 10u);
    EXPECT_EQ(body["tillDrawerCashCount"]["100.0"], 2);
    EXPECT_EQ(body["tillDrawerCashCount"]["0.5"], 0);
    EXPECT_EQ(body["eftPosCount"], 50.0);
    EXPECT_EQ(body["otherCardCount"], 1.25);
    EXPECT_EQ(body["actualCashOut"], 28.0);
    EXPECT_EQ(body["cashOut"], 30.0);
    EXPECT_EQ(body["closingBalanceMatched"], false);
    EXPECT_EQ(body["remark"], "two notes short");
    EXPECT_EQ(body["cashupSettlementModeCount"]["Voucher"], 0.0);
    EXPECT_EQ(drawerText(ct.drawer), QStringLiteral("{100.0: 2, 50.0: 0, 20.0: 0, 10.0: 0, 5.0: 0, 2.0: 0, 1.0: 0, 0.5: 0, 0.2: 0, 0.1: 0}"));
}

TEST(ClosingTotals, ClosedDaysMayBeCorrectedForFortyEightHours)
{
    const qint64 now = 1'800'000'000'000;
    const qint64 h48 = qint64(48) * 3600 * 1000;
    auto day = [](std::optional<bool> closed, std::optional<qint64> closedAt, std::optional<qint64> openedAt) {
        records::cashup::CashUpListModel d;
        d.dayClosing = closed;
        d.dayClosingAtTimeStamp = closedAt;
        d.dayOpeningAtTimeStamp = openedAt;
        return d;
    };
    EXPECT_TRUE(withinCorrectionWindow(day(true, now - h48, std::nullopt), now));
    EXPECT_FALSE(withinCorrectionWindow(day(true, now - h48 - 1, std::nullopt), now));
    EXPECT_TRUE(withinCorrectionWindow(day(true, std::nullopt, now - 1000), now));
    EXPECT_FALSE(withinCorrectionWindow(day(true, std::nullopt, std::nullopt), now));
    EXPECT_FALSE(withinCorrectionWindow(day(false, now, now), now));
}

TEST(CashUpTicket, PrintsTheDayWithItsCountsAndSignedDifferences)
{
    Json j = {{"employeeDetail", {{"parentUuid", "e1"}, {"parentTitle", "Maya Chen"}}},
              {"dayOpeningBalance", 100.0},
              {"tillDrawerCashCount", {{"50.0", 2}, {"0.5", 3}, {"x", 4}}},
              {"cashSaleCount", 150.0},
              {"cashAccountAndVoucherSaleCount", 20.0},
              {"cashOut", 30.0},
              {"cashOrderRoundOffAmount", 0.0},
              {"cardSaleCount", 80.0},
              {"actualCardTakeCount", 80.5},
              {"eftPosCount", 50},
              {"cashupSettlementModeCount", {{"Cheque", 0}, {"Voucher", 12.5}}},
              {"complementaryCount", 12.349},
              {"posCashupSummaryCount", 247.5},
              {"actualCashupSummaryCount", 241.0}};
    const auto day = records::cashup::CashUpListModel::fromJson(j);
    const QString text = kitchen::PrintText::decodeCp437(CashUpTicketBuilder::printCashUpFunction(day, QStringLiteral("Harbour Kitchen"), {}));
    for (const char* expected : {"Register closure summary", "Maya Chen", "Harbour Kitchen", "Drawer Cash Count", "101.50",
                                 "1.50", "Cash to Bank", "Voucher", "12.50", "12.34", "247.50", "241.00", "-6.50"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
    // The cash row sets what the drawer should hold beside what was counted (101.50): the float
    // and the cash taken for sales and into accounts, less the cash handed out on cards,
    // 100.00 + 150.00 + 20.00 - 30.00 = 240.00 (not the float and the sales alone, 250.00).
    QStringList lines;
    static const QRegularExpression commands(QStringLiteral("\\x{1b}@|[\\x{1b}\\x{1d}].."));
    for (QString line : text.split(QLatin1Char('\n')))
        lines << line.remove(commands).simplified();
    EXPECT_TRUE(lines.contains(QStringLiteral("Cash 240.00 101.50"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Cheque")));
    EXPECT_FALSE(text.contains(QStringLiteral("Order Round Off")));
    EXPECT_FALSE(text.contains(QStringLiteral("Account Sale")));
    EXPECT_THROW(CashUpTicketBuilder::printCashUpFunction(records::cashup::CashUpListModel{}, QStringLiteral("Harbour Kitchen"), {}),
                 std::runtime_error);
}
