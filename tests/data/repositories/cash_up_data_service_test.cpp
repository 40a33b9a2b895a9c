#include "repository_fixtures.h"

#include "data/repositories/cash_up_data_service.h"
#include "data/repositories/cash_up_units.h"
#include "data/repositories/offline_cash_up_totals.h"
#include "data/repositories/order_deletion_repository.h"
#include "domain/entities/money/decimal_rounding.h"

#include "support/child_run.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::testing;
using data::CashUpDataService;
using data::OfflineCashUpTotalsService;
using Json = nlohmann::ordered_json;

namespace {

class CashUpDays : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        days = std::make_unique<CashUpDataService>(helper());
        totals = std::make_unique<OfflineCashUpTotalsService>(helper());
    }

    CashUpDataService::DayInput opening(qint64 at, bool pending = false)
    {
        CashUpDataService::DayInput day;
        day.openedAtMs = at;
        day.openingBalance = 150.0;
        day.employeeName = QStringLiteral("Maya Chen");
        day.employeeUuid = QStringLiteral("emp-1");
        day.markSyncPending = pending;
        return day;
    }
    qint64 openCount()
    {
        return scalar("SELECT COUNT(*) FROM CashUPTable WHERE dayOpening = 'true' AND dayClosing = 'false'").toInt();
    }
    void settle(const QString& order, const QString& type, double amount, qint64 at, const QString& device = {},
                double cashOut = 0, const QString& other = {})
    {
        insertRow("OrderBillSettlement", DbValues({{"orderId", order},
                                                   {"settlementType", type},
                                                   {"otherSettlementType", other},
                                                   {"amount", amount},
                                                   {"cashOut", cashOut},
                                                   {"createdAt", at},
                                                   {"deviceId", device.isEmpty() ? DbValue() : DbValue(device)}}));
    }

    std::unique_ptr<CashUpDataService> days;
    std::unique_ptr<OfflineCashUpTotalsService> totals;
};

const qint64 kOpened = 1'760'000'000'000;

}  // namespace

TEST_F(CashUpDays, AnOpeningWhileADayIsOpenIsRefusedAndLeavesOneOpenDay)
{
    EXPECT_GT(*await(days->insertCashUpRecord(opening(kOpened), QStringLiteral("insert"))), 0);
    EXPECT_EQ(*await(days->insertCashUpRecord(opening(kOpened + 5), QStringLiteral("insert"))), CashUpDataService::kRefused);
    EXPECT_EQ(openCount(), 1);
    // The index holds it even against a writer that does not look first.
    auto raw = await(helper().execute(QStringLiteral("INSERT INTO CashUPTable (dayOpening, dayClosing, dayOpeningAt) "
                                                     "VALUES ('true', 'false', '1')")));
    EXPECT_FALSE(raw.ok());
    EXPECT_EQ(openCount(), 1);
}

TEST_F(CashUpDays, ClosingTheDayWithoutTheBackOfficeWritesTheOpenDayAndItsModeCounts)
{
    CashUpDataService::CountedClosing k;
    k.matched = true;
    k.remark = QStringLiteral("short by 2");
    k.cashSaleCount = 120.5;
    k.cardTip = 3.0;
    k.drawerText = QStringLiteral("{50: 2}");
    k.settlementCounts = {{QStringLiteral("Cash"), 120.5}};
    EXPECT_EQ(await(days->updateCashUpTable(k, kOpened + 100)).valueOr(-1), 0);  // no open day

    ASSERT_GT(*await(days->insertCashUpRecord(opening(kOpened), QStringLiteral("insert"))), 0);
    exec("UPDATE CashUPTable SET dayClosingBalance = 455.25, wastageCount = 4");
    insertRow("CashUpPaymentMode", DbValues({{"key", "cash"}, {"label", "Cash"}, {"amount", 0.0}}));
    EXPECT_EQ(await(days->updateCashUpTable(k, kOpened + 100)).valueOr(-1), 1);
    const DbRow row = rows("SELECT * FROM CashUPTable").front();
    EXPECT_EQ(row.value("dayClosingBalance").toDouble(), 0.0);
    EXPECT_EQ(row.value("wastageCount").toDouble(), 0.0);
    EXPECT_EQ(row.value("cashSaleCount").toDouble(), 120.5);
    EXPECT_EQ(row.value("cardTipCount").toDouble(), 3.0);
    EXPECT_EQ(row.value("dayClosing").toString(), "true");
    EXPECT_EQ(row.value("dayClosingAt").toString(), QString::number(kOpened + 100));
    EXPECT_EQ(row.value("syncPending").toString(), "1");
    EXPECT_EQ(row.value("closingBalanceMatched").toString(), "true");
    EXPECT_EQ(row.value("SaleTotalMap").toString(), "{}");
    EXPECT_EQ(row.value("tillDrawerCashCount").toString(), "{50: 2}");
    EXPECT_EQ(scalar("SELECT amount FROM CashUpPaymentMode WHERE label = 'Cash'").toDouble(), 120.5);
    EXPECT_EQ(openCount(), 0);
}

// A push sends the day as it read it; a closing stored while that copy is on its way is not
// taken by the back office's answer to the older copy: the day keeps its mark, and the next
// push sends it closed. An unchanged copy is settled as before.
TEST_F(CashUpDays, ADayClosedWhileItsOpenCopyIsBeingSentStillWaitsToBeSentClosed)
{
    ASSERT_GT(*await(days->insertCashUpRecord(opening(kOpened, true), QStringLiteral("insert"))), 0);
    const auto sentOpen = await(days->pendingRows(false));
    ASSERT_TRUE(sentOpen && sentOpen->size() == 1);

    CashUpDataService::CountedClosing k;
    k.matched = true;
    k.cashSaleCount = 80.0;
    ASSERT_EQ(await(days->updateCashUpTable(k, kOpened + 100)).valueOr(-1), 1);
    ASSERT_TRUE(await(days->settlePushedRow(sentOpen->front())));
    const auto waiting = await(days->pendingRows(false));
    ASSERT_TRUE(waiting && waiting->size() == 1);
    EXPECT_EQ(waiting->front().value("dayClosing").toString(), "true");

    ASSERT_TRUE(await(days->settlePushedRow(waiting->front())));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CashUPTable").toInt(), 0);  // taken closed: it goes

    ASSERT_GT(*await(days->insertCashUpRecord(opening(kOpened + 200, true), QStringLiteral("insert"))), 0);
    const auto unchanged = await(days->pendingRows(false));
    ASSERT_TRUE(unchanged && unchanged->size() == 1);
    ASSERT_TRUE(await(days->settlePushedRow(unchanged->front())));
    EXPECT_TRUE(await(days->pendingRows(false))->empty());
    EXPECT_EQ(openCount(), 1);
}

TEST_F(CashUpDays, TwoOpeningsAtOnceOpenOneDay)
{
    auto first = days->insertCashUpRecord(opening(kOpened), QStringLiteral("insert"));
    auto second = days->insertCashUpRecord(opening(kOpened + 1), QStringLiteral("insert"));
    const auto a = await(std::move(first));
    const auto b = await(std::move(second));
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(int(*a == CashUpDataService::kRefused) + int(*b == CashUpDataService::kRefused), 1);
    EXPECT_EQ(openCount(), 1);
}

TEST_F(CashUpDays, TheModesOfTheInsert)
{
    struct Case {
        const char* name;
        const char* mode;
        bool currentRowNotOpened;
        bool dayOpen;
        qint64 expected;  // -1 refused, 0 nothing, 1 one row, 2 a new id (> 0)
    };
    const Case cases[] = {
        {"update without an open day", "update", false, false, 0},
        {"update of the open day", "update", false, true, 1},
        {"another mode", "close", false, true, -1},
        {"insert completes a day row not opened yet", "insert", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM CashUPTable");
        if (c.dayOpen) {
            ASSERT_GT(*await(days->insertCashUpRecord(opening(kOpened), QStringLiteral("insert"))), 0);
        }
        if (c.currentRowNotOpened)
            insertRow("CashUPTable", DbValues({{"dayOpening", "false"}, {"dayClosing", "false"}, {"employeeUuid", "emp-x"},
                                               {"cashSaleCount", 7.0}}));
        CashUpDataService::DayInput day = opening(kOpened + 100);
        day.saleCashMinor = 12345;
        day.subdivision = 100;
        const auto result = await(days->insertCashUpRecord(day, QString::fromLatin1(c.mode)));
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(*result, c.expected);
    }
    // The completed row keeps its employee and figures.
    const DbRows rows = this->rows("SELECT * FROM CashUPTable");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value("employeeUuid"), DbValue("emp-x"));
    EXPECT_EQ(rows[0].value("cashSaleCount"), DbValue(7.0));
    EXPECT_EQ(rows[0].value("dayOpening"), DbValue("true"));
}

TEST_F(CashUpDays, TheBackOfficeFiguresAreDividedOnceWithOneRuleForTheSubdivision)
{
    struct Case {
        std::optional<int> subdivision;
        double minor;
        double major;
    };
    const Case cases[] = {{100, 12345, 123.45}, {1000, 12345, 12.345}, {0, 12345, 123.45}, {std::nullopt, 250, 2.5},
                          {-5, 1, 0.01}, {1, 7, 7.0}};
    for (const Case& c : cases) {
        exec("DELETE FROM CashUPTable");
        CashUpDataService::DayInput day = opening(kOpened);
        day.subdivision = c.subdivision;
        day.cashSaleCount = c.minor;
        day.saleCashMinor = qint64(c.minor);
        ASSERT_GT(*await(days->insertCashUpRecord(day, QStringLiteral("insert"))), 0);
        EXPECT_EQ(scalar("SELECT cashSaleCount FROM CashUPTable"), DbValue(c.major)) << c.minor;
        EXPECT_EQ(scalar("SELECT dayClosingBalanceExpected FROM CashUPTable"), DbValue(c.major));
    }
}

TEST_F(CashUpDays, AClosedDayKeepsItsOwnSettlementCountsAndAnUncomparedBalanceGoesAsABoolean)
{
    exec("INSERT INTO CashUpPaymentMode (key, value, label, amount) VALUES ('k1', 'Uber', 'Uber', 12.5)");
    ASSERT_GT(*await(days->insertCashUpRecord(opening(kOpened), QStringLiteral("insert"))), 0);
    ASSERT_EQ(*await(days->markDayClosedBySystem(1.0, 0.05, 2.0, kOpened + 1000)), 1);
    // The next day counts other amounts; the closed day's record keeps its own.
    exec("UPDATE CashUpPaymentMode SET amount = 99");
    const DbRows closed = rows("SELECT * FROM CashUPTable");
    ASSERT_EQ(closed.size(), 1u);
    auto json = await(days->mapCashUpRowToJson(closed[0]));
    ASSERT_TRUE(json.ok()) << json.error().message.toStdString();
    EXPECT_EQ((*json)["cashupSettlementModeCount"], Json({{"Uber", 12.5}}));
    EXPECT_EQ((*json)["posCashupSettlementModeCount"], 12.5);
    EXPECT_EQ((*json)["closingBalanceMatched"], false);
    EXPECT_EQ((*json)["remark"], "Auto closed by system");
    EXPECT_EQ(closed[0].value("syncPending"), DbValue("1"));

    // Never compared (an open day's): the boolean field gets true, never a null it cannot take.
    exec("UPDATE CashUPTable SET closingBalanceMatched = NULL");
    auto unknown = await(days->mapCashUpRowToJson(rows("SELECT * FROM CashUPTable")[0]));
    EXPECT_EQ((*unknown)["closingBalanceMatched"], true);
    exec("UPDATE CashUPTable SET closingBalanceMatched = 'TRUE'");
    auto otherCase = await(days->mapCashUpRowToJson(rows("SELECT * FROM CashUPTable")[0]));
    EXPECT_EQ((*otherCase)["closingBalanceMatched"], false);  // the text exactly "true" only
    EXPECT_FALSE(unknown->contains("uuid"));
}

TEST_F(CashUpDays, TheSettlementModesAreReplacedOnlyAsAWhole)
{
    exec("INSERT INTO CashUpPaymentMode (key, value, label, amount) VALUES ('old', 'Old', 'Old', 3)");
    std::vector<records::cashup::CashUpPaymentModeModel> modes(2);
    modes[0].key = "a";
    modes[0].label = "Uber";
    modes[1].key = "b";
    modes[1].label = "Menulog";
    ASSERT_TRUE(await(days->replacePaymentModes(modes)).ok());
    EXPECT_EQ(scalar("SELECT group_concat(label, ',') FROM (SELECT label FROM CashUpPaymentMode ORDER BY key)"),
              DbValue("Uber,Menulog"));
    // A list that cannot be written whole leaves the stored one (one transaction).
    exec("CREATE TRIGGER refuseBad BEFORE INSERT ON CashUpPaymentMode WHEN NEW.label = 'bad' BEGIN SELECT RAISE(ABORT, 'no'); END");
    modes[1].label = "bad";
    EXPECT_FALSE(await(days->replacePaymentModes(modes)).ok());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CashUpPaymentMode"), DbValue(qint64(2)));
}

TEST_F(CashUpDays, TheRepairKeepsTheNewestOfSameDayCopiesAndDropsCopiesOfClosedDays)
{
    // Rows an older till left: the index would refuse them, so it is set aside for the setup.
    exec("DROP INDEX uq_cashup_open_day");
    for (const char* sql : {"INSERT INTO CashUPTable (dayOpening, dayClosing, dayOpeningAt) VALUES ('true', 'true', '500')",
                            "INSERT INTO CashUPTable (dayOpening, dayClosing, dayOpeningAt) VALUES ('true', 'false', '500')",
                            "INSERT INTO CashUPTable (dayOpening, dayClosing, dayOpeningAt) VALUES ('true', 'false', '900')",
                            "INSERT INTO CashUPTable (dayOpening, dayClosing, dayOpeningAt) VALUES ('true', 'false', '900')"})
        exec(sql);
    auto counts = await(days->repairDuplicateOpenRows(std::nullopt));
    ASSERT_TRUE(counts.ok());
    EXPECT_EQ(counts->closedTwins, 1);
    EXPECT_EQ(counts->sameDay, 1);
    EXPECT_EQ(openCount(), 1);
    EXPECT_EQ(scalar("SELECT MAX(id) FROM CashUPTable"), scalar("SELECT id FROM CashUPTable WHERE dayClosing = 'false'"));
}

TEST_F(CashUpDays, TheDayFiguresPerModeCountOnlyThatDaysRowsOfThisTill)
{
    ASSERT_GT(*await(days->insertCashUpRecord(opening(kOpened), QStringLiteral("insert"))), 0);
    settle("o1", "Cash", 10.0, kOpened + 1);
    settle("o1", "Card", 20.0, kOpened + 2, "dev-1", 5.0);
    settle("o2", "Cash", 7.5, kOpened + 3, "dev-1");
    settle("o3", "Cash", 100.0, kOpened + 4, "dev-other");       // another till
    settle("o4", "Cash", 100.0, kOpened);                        // at the opening itself
    settle("o5", "Complementary", 4.0, kOpened + 5, "");
    settle("o6", "Other", 3.0, kOpened + 6, "", 0, "Uber");
    auto figures = await(totals->currentDayFigures(QStringLiteral("dev-1")));
    ASSERT_TRUE(figures.ok());
    ASSERT_TRUE(figures->has_value());
    const data::DayFigures& f = **figures;
    EXPECT_DOUBLE_EQ(f.cash(), 17.5);
    EXPECT_EQ(f.of("Cash").count, 2);
    EXPECT_DOUBLE_EQ(f.card(), 20.0);
    EXPECT_DOUBLE_EQ(f.cardCashOut(), 5.0);
    EXPECT_DOUBLE_EQ(f.complimentary(), 4.0);
    EXPECT_DOUBLE_EQ(f.otherByType.at("Uber"), 3.0);

    // A closed day counts up to its closing only.
    auto closed = await(totals->dayFigures({kOpened, kOpened + 2}, QStringLiteral("dev-1")));
    EXPECT_DOUBLE_EQ(closed->cash(), 10.0);
    EXPECT_DOUBLE_EQ(closed->card(), 20.0);
}

// The "Other" settlements of the day by their type in whole minor units, each exact at every
// subdivision: 0.29 is 29 cents, where its double product with 100 is 28.999999999999996. A
// currency without a subdivision (0) takes the amounts as they are, as the closing reads them.
TEST_F(CashUpDays, OtherSettlementsCountEveryMinorUnit)
{
    ASSERT_GT(*await(days->insertCashUpRecord(opening(kOpened), QStringLiteral("insert"))), 0);
    const std::vector<std::pair<double, const char*>> amounts{
        {0.29, "Uber"}, {1.13, "Menulog"}, {4.35, "Voucher"}, {0.57, "Gift"}, {2.01, "Cheque"}};
    qint64 at = kOpened;
    for (const auto& [amount, type] : amounts)
        settle(QStringLiteral("o-%1").arg(type), "Other", amount, ++at, "", 0, QString::fromLatin1(type));
    for (const auto& [subdivision, factor] : std::vector<std::pair<int, int>>{{100, 100}, {1000, 1000}, {0, 1}}) {
        SCOPED_TRACE(subdivision);
        auto summary = await(totals->otherSettlementSummary(subdivision, QString(), false));
        ASSERT_TRUE(summary.ok());
        for (const auto& [amount, type] : amounts) {
            const double minor = summary->at(QString::fromLatin1(type));
            if (factor == 1)
                EXPECT_DOUBLE_EQ(minor, amount) << type;
            else
                EXPECT_EQ(money::scaled(minor, 1, money::Rounding::cut), qint64(std::llround(amount * factor))) << type;
        }
    }
}

// The round-off the back office answers a closing with, in minor units: 35 is 0.35 at 100 and
// 35.00 in a currency without minor units (0); before the currency is known it counts as 100.
TEST(CashUpUnits, AClosingsRoundOffIsReadInTheCurrencysUnits)
{
    const struct {
        double minor;
        std::optional<int> subdivision;
        double major;
    } cases[] = {{35, 100, 0.35}, {35, 0, 35.0}, {35, std::nullopt, 0.35}, {35, 1000, 0.04}, {-5, 100, -0.05}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(cashup_units::closingRoundOff(c.minor, c.subdivision), c.major)
            << c.minor << " at " << c.subdivision.value_or(-1);
}

// Open, sell in cash and card, close offline: the closed day carries its own figures per mode,
// and its record (what the back office gets) says so.
TEST_F(CashUpDays, ADayClosedOfflineCarriesItsOwnFiguresPerMode)
{
    struct Sale {
        const char* type;
        double amount;
        double cashOut;
        qint64 at;
    };
    const Sale sales[] = {{"Cash", 12.5, 0, kOpened + 1}, {"Card", 30.0, 10.0, kOpened + 2}, {"Cash", 7.25, 0, kOpened + 3},
                          {"Complementary", 4.0, 0, kOpened + 4}, {"Cash", 99.0, 0, kOpened + 5000}};  // after the close
    ASSERT_GT(*await(days->insertCashUpRecord(opening(kOpened), QStringLiteral("insert"))), 0);
    for (const Sale& s : sales)
        settle(QStringLiteral("o-%1").arg(s.at), QString::fromLatin1(s.type), s.amount, s.at, {}, s.cashOut);
    ASSERT_EQ(*await(days->markDayClosedBySystem(0, 0, 0, kOpened + 1000, QStringLiteral("dev-1"))), 1);
    const DbRows closed = rows("SELECT * FROM CashUPTable");
    ASSERT_EQ(closed.size(), 1u);
    struct Figure {
        const char* column;
        double value;
    };
    for (const Figure& f : {Figure{"cashSaleCount", 19.75}, Figure{"cardSaleCount", 30.0}, Figure{"complementaryCount", 4.0},
                            Figure{"cashOut", 10.0}}) {
        EXPECT_EQ(closed[0].value(QString::fromLatin1(f.column)), DbValue(f.value)) << f.column;
        EXPECT_EQ((*await(days->mapCashUpRowToJson(closed[0])))[f.column], f.value) << f.column;
    }
}

TEST_F(CashUpDays, NoCurrentDayGivesNoFigures)
{
    settle("o1", "Cash", 10.0, kOpened + 1);
    EXPECT_FALSE(await(totals->currentDayFigures({}))->has_value());
    EXPECT_FALSE(await(totals->currentDayAccounts({}))->has_value());
    const auto tips = await(totals->getOfflineTipByTender({}));
    EXPECT_EQ(tips->cash, 0.0);
    EXPECT_EQ(tips->card, 0.0);
}

TEST_F(CashUpDays, TipsAreSharedByWhatEachTenderPaidAndTheRoundOffIsTakenInMajorUnits)
{
    ASSERT_GT(*await(days->insertCashUpRecord(opening(kOpened), QStringLiteral("insert"))), 0);
    insertRow("OrderTable", DbValues({{"orderId", "o1"}, {"tipAmount", 10.0}, {"orderRoundOffAmount", 250.0}}));
    insertRow("OrderTable", DbValues({{"orderId", "o2"}, {"tipAmount", 10.0}, {"orderRoundOffAmount", 5.0}}));
    settle("o1", "Cash", 60.0, kOpened + 1);
    settle("o1", "Card", 40.0, kOpened + 2);
    settle("o2", "Cash", 50.0, kOpened + 3);
    settle("o2", "Card", 50.0, kOpened + 4, "dev-other");
    const auto tips = await(totals->getOfflineTipByTender(QStringLiteral("dev-1")));
    ASSERT_TRUE(tips.ok());
    EXPECT_DOUBLE_EQ(tips->cash, 11.0);  // 6.00 + 5.00
    EXPECT_DOUBLE_EQ(tips->card, 4.0);
    EXPECT_DOUBLE_EQ(*await(totals->getOfflineCashRoundOff(100, QStringLiteral("dev-1"))), 2.55);
    EXPECT_DOUBLE_EQ(*await(totals->getOfflineCashRoundOff(0, QStringLiteral("dev-1"))), 2.55);
}

// The till removes a finished order once the back office has it. A closing without the back
// office still counts that order's tenders and tip; an order removed for any other reason
// (deleted, or a copy of another till's) no longer counts, as before. What the back office does
// not hold yet (the cash added to its figures, the local round-off, the pending "Other" tenders)
// stays the tenders still stored on the till.
TEST_F(CashUpDays, AnOrderRemovedOnceUploadedStillCountsInTheDaysClosing)
{
    struct Case {
        const char* name;
        bool uploaded;  // removed as an uploaded order, else deleted outright
        double cash, card, other, cashTip, cardTip, onTillCash, roundOff, pendingOther;
    };
    // o1 (removed): 60.00 cash + 40.00 card + 2.00 "Menulog", tip 10.20 shared 60/102 and 40/102,
    // round-off 250 minor units; o2 (still on the till): 7.50 cash, 3.00 "Uber", round-off 5.
    const Case cases[] = {
        {"deleted", false, 7.5, 0.0, 3.0, 0.0, 0.0, 7.5, 0.05, 300},
        {"uploaded", true, 60.0 + 7.5, 40.0, 5.0, 6.0, 4.0, 7.5, 0.05, 300},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (const char* table : {"CashUPTable", "DayTenderRecord", "DayOrderRecord"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        ASSERT_GT(*await(days->insertCashUpRecord(opening(kOpened), QStringLiteral("insert"))), 0);
        insertRow("OrderTable", DbValues({{"orderId", "o1"}, {"tipAmount", 0.0}, {"orderRoundOffAmount", 250.0}}));
        insertRow("OrderTable", DbValues({{"orderId", "o2"}, {"orderRoundOffAmount", 5.0}}));
        settle("o1", "Cash", 60.0, kOpened + 1);
        settle("o1", "Card", 40.0, kOpened + 2, "dev-1");
        settle("o1", "Other", 2.0, kOpened + 3, "", 0, "Menulog");
        settle("o2", "Cash", 7.5, kOpened + 4);
        settle("o2", "Other", 3.0, kOpened + 5, "", 0, "Uber");
        exec("UPDATE OrderTable SET tipAmount = 10.2 WHERE orderId = 'o1'");  // the tip comes with the last tender
        data::OrderDeletionRepository orders(helper());
        ASSERT_TRUE((k.uploaded ? await(orders.removeUploadedOrder(QStringLiteral("o1")))
                                : await(orders.deleteEntireOrder(QStringLiteral("o1"))))
                        .ok());
        ASSERT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'o1'").toInt(), 0);

        auto figures = await(totals->currentDayFigures(QStringLiteral("dev-1")));
        ASSERT_TRUE(figures.ok() && figures->has_value());
        EXPECT_DOUBLE_EQ((*figures)->cash(), k.cash);
        EXPECT_DOUBLE_EQ((*figures)->card(), k.card);
        EXPECT_DOUBLE_EQ((*figures)->of("Other").amount, k.other);
        const auto tips = await(totals->getOfflineTipByTender(QStringLiteral("dev-1")));
        EXPECT_DOUBLE_EQ(tips->cash, k.cashTip);
        EXPECT_DOUBLE_EQ(tips->card, k.cardTip);
        EXPECT_DOUBLE_EQ(*await(totals->getOfflineCashRoundOff(100, QStringLiteral("dev-1"))), k.roundOff);
        auto onTill = await(totals->currentDayFigures(QStringLiteral("dev-1"), data::TenderScope::stillOnTill));
        ASSERT_TRUE(onTill.ok() && onTill->has_value());
        EXPECT_DOUBLE_EQ((*onTill)->cash(), k.onTillCash);
        const auto pending = await(totals->otherSettlementSummary(100, QStringLiteral("dev-1"), true));
        EXPECT_EQ(pending->size(), 1u);  // the back office has o1's "Menulog" already
        EXPECT_DOUBLE_EQ(pending->at(QStringLiteral("Uber")), k.pendingOther);
        // The day closed without the back office carries the removed order's tenders.
        ASSERT_EQ(*await(days->markDayClosedBySystem(0, 0, 0, kOpened + 1000, QStringLiteral("dev-1"))), 1);
        EXPECT_EQ(rows("SELECT cashSaleCount FROM CashUPTable").front().value(QStringLiteral("cashSaleCount")), DbValue(k.cash));
        exec("DELETE FROM OrderBillSettlement");
        exec("DELETE FROM OrderTable");
    }
    // The next day's opening forgets the records of the tenders gone before it (o1's, kept above).
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM DayTenderRecord").toInt(), 3);
    exec("DELETE FROM CashUPTable");
    ASSERT_GT(*await(days->insertCashUpRecord(opening(kOpened + 10'000), QStringLiteral("insert"))), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM DayTenderRecord").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM DayOrderRecord").toInt(), 0);
}

// ---- the open day's running totals against a scan of its records ---------------------------

namespace {

// What the cash-up shows of the open day, read through the service (its running totals) and
// worked out by scanning the day's records and the orders on the till as the till used to.
struct ShownDay {
    std::map<QString, std::pair<qint64, qint64>> byMode;  // mode → (amount, cash-out) in cents
    std::map<QString, qint64> countByMode;
    std::map<QString, double> other;  // "Other" type → minor units
    double cashTip = 0, cardTip = 0, roundOff = 0;
    bool open = false;
    bool operator==(const ShownDay&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ShownDay& d)
{
    out << (d.open ? "open" : "none") << " tips " << d.cashTip << "/" << d.cardTip << " round-off " << d.roundOff;
    for (const auto& [mode, f] : d.byMode)
        out << " " << mode.toStdString() << "=" << f.first << "/" << f.second << "x" << d.countByMode.at(mode);
    for (const auto& [type, minor] : d.other)
        out << " " << type.toStdString() << ":" << minor;
    return out;
}

qint64 centsOf(double major) { return money::scaled(major, 100, money::Rounding::decimal); }

class OpenDayTotals : public CashUpDays {
protected:
    ShownDay viaTotals(const QString& device)
    {
        ShownDay d;
        auto figures = await(totals->currentDayFigures(device));
        EXPECT_TRUE(figures.ok());
        if (!figures.ok() || !figures->has_value())
            return d;
        d.open = true;
        for (const auto& [mode, f] : (*figures)->byMode) {
            d.byMode[mode] = {centsOf(f.amount), centsOf(f.cashOut)};
            d.countByMode[mode] = f.count;
        }
        const auto tips = await(totals->getOfflineTipByTender(device));
        d.cashTip = tips->cash;
        d.cardTip = tips->card;
        d.roundOff = *await(totals->getOfflineCashRoundOff(100, device));
        const auto others = await(totals->otherSettlementSummary(100, device, false));
        for (const auto& [type, minor] : *others)
            d.other[type] = minor;
        return d;
    }

    // The scan: every record of the day's tenders, every tipped order, every order on the till.
    ShownDay viaScan(const QString& device)
    {
        ShownDay d;
        const DbRows day = rows("SELECT dayOpeningAt FROM CashUPTable WHERE dayClosing = 'false' ORDER BY id DESC LIMIT 1");
        if (day.empty())
            return d;
        d.open = true;
        const qint64 at = day.front().cells().front().second.toInt(0);
        const QString own = QStringLiteral("CAST(s.createdAt AS INTEGER) > ? AND (s.deviceId IS NULL OR s.deviceId = '' OR "
                                           "s.deviceId = ?)");
        auto figures = await(totals->dayFigures({at, std::nullopt}, device));
        for (const auto& [mode, f] : figures->byMode) {
            d.byMode[mode] = {centsOf(f.amount), centsOf(f.cashOut)};
            d.countByMode[mode] = f.count;
        }
        // Each order's tip shared by what its cash and card tenders of the day paid of all it paid.
        std::map<QString, double> tips;
        for (const DbRow& r : rows("SELECT orderId, tipAmount FROM DayOrderRecord WHERE CAST(tipAmount AS REAL) > 0"))
            tips[r.cells()[0].second.toString()] = r.cells()[1].second.toDouble(0);
        struct Paid {
            double paid = 0, cash = 0, card = 0;
        };
        std::map<QString, Paid> paid;
        for (const DbRow& r : rows(QStringLiteral("SELECT s.orderId, s.settlementType, CAST(s.amount AS REAL), (%1) FROM "
                                                  "DayTenderRecord s WHERE s.orderId IS NOT NULL AND s.amount IS NOT NULL "
                                                  "ORDER BY s.orderId, s.settlementId")
                                       .arg(own),
                                   {at, device})) {
            Paid& p = paid[r.cells()[0].second.toString()];
            const double amount = r.cells()[2].second.toDouble(0);
            p.paid += amount;
            if (r.cells()[3].second.toInt(0) == 0)
                continue;
            if (r.cells()[1].second.toString() == QLatin1String("Cash"))
                p.cash += amount;
            else if (r.cells()[1].second.toString() == QLatin1String("Card"))
                p.card += amount;
        }
        for (const auto& [order, p] : paid)
            if (tips.count(order) && p.paid > 0) {
                d.cashTip += p.cash / p.paid * tips[order];
                d.cardTip += tips[order] * (p.card / p.paid);
            }
        d.cashTip = cashup_units::cents(d.cashTip);
        d.cardTip = cashup_units::cents(d.cardTip);
        const double roundOff = scalar(QStringLiteral("SELECT TOTAL(o.orderRoundOffAmount) FROM OrderTable o WHERE o.orderId IN "
                                                      "(SELECT s.orderId FROM OrderBillSettlement s WHERE s.settlementType = "
                                                      "'Cash' AND %1)")
                                           .arg(own),
                                       {at, device})
                                    .toDouble(0);
        d.roundOff = cashup_units::toMajor(double(money::scaled(roundOff, 1, money::Rounding::cut)), 100);
        for (const DbRow& r : rows(QStringLiteral("SELECT s.otherSettlementType, TOTAL(s.amount) FROM DayTenderRecord s WHERE "
                                                  "s.settlementType = 'Other' AND IFNULL(s.otherSettlementType, '') <> '' AND "
                                                  "%1 GROUP BY 1")
                                       .arg(own),
                                   {at, device}))
            d.other[r.cells()[0].second.toString()] = cashup_units::exactMinor(r.cells()[1].second.toDouble(0), 100);
        return d;
    }

    void expectSame(const char* when)
    {
        for (const QString& device : {QStringLiteral("dev-1"), QStringLiteral("dev-other"), QString()}) {
            const ShownDay scanned = viaScan(device);
            EXPECT_EQ(viaTotals(device), scanned) << when << " on the till '" << device.toStdString() << "'";
        }
    }

    void order(const QString& id, double tip, double roundOff)
    {
        insertRow("OrderTable", DbValues({{"orderId", id}, {"tipAmount", tip}, {"orderRoundOffAmount", roundOff}}));
    }
};

}  // namespace

// A day of splits, voids, refunds, corrections, several tenders and tills, a tender from before
// the opening, an order the back office has (removed, its records kept) and one deleted: what the
// cash-up reads of the open day equals the scan of its records at every step, for this till and
// for another; and a closing and the next opening start the totals again.
TEST_F(OpenDayTotals, TheDaysFiguresEqualAScanOfItsRecordsAtEveryStep)
{
    ASSERT_GT(*await(days->insertCashUpRecord(opening(kOpened), QStringLiteral("insert"))), 0);
    order("o1", 5.0, 3.0);
    settle("o1", "Cash", 30.0, kOpened + 1);  // a split: cash and card
    settle("o1", "Card", 20.0, kOpened + 2, "dev-1", 2.0);
    expectSame("a split");
    order("o2", 0.0, 0.0);
    settle("o2", "Cash", 12.95, kOpened + 3, "dev-1");
    exec("DELETE FROM OrderBillSettlement WHERE orderId = 'o2' AND settlementType = 'Cash'");  // the tender voided
    settle("o2", "Card", 12.95, kOpened + 4, "dev-1");
    expectSame("a void paid again by card");
    order("o3", 2.0, -2.0);
    settle("o3", "Cash", 40.0, kOpened + 5);
    settle("o3", "Cash", -15.0, kOpened + 6, "dev-1");  // a refund
    expectSame("a refund");
    order("o4", 0.0, 0.0);
    settle("o4", "Other", 18.4, kOpened + 7, "", 0, "Uber");
    settle("o4", "Other", 4.0, kOpened + 8, "dev-1", 0, "Menulog");
    settle("o4", "Other", 0.29, kOpened + 9, "dev-other", 0, "Uber");
    expectSame("other tenders of two tills");
    order("o5", 3.0, 4.0);
    settle("o5", "Card", 25.0, kOpened + 10, "dev-other");
    settle("o5", "Cash", 5.0, kOpened + 11, "dev-1");
    settle("o5", "Cash", 1.0, kOpened + 12);
    expectSame("an order paid on two tills");
    order("o6", 1.0, 5.0);
    settle("o6", "Cash", 9.0, kOpened - 10);  // before the opening
    settle("o6", "Cash", 6.0, kOpened + 13);
    settle({}, "Complementary", 4.0, kOpened + 14);  // a tender of no order
    expectSame("a tender before the opening and one without an order");
    exec("UPDATE OrderBillSettlement SET amount = 22.5 WHERE orderId = 'o1' AND settlementType = 'Card'");  // corrected
    exec("UPDATE OrderTable SET tipAmount = 7.25, orderRoundOffAmount = 1 WHERE orderId = 'o1'");
    exec("UPDATE OrderTable SET orderStatus = 'Delivered' WHERE orderId = 'o3'");
    expectSame("a corrected tender, tip and round-off");
    order("o7", 1.5, 2.0);
    settle("o7", "Cash", 11.1, kOpened + 15);
    settle("o7", "Card", 8.9, kOpened + 16, "dev-1");
    data::OrderDeletionRepository orders(helper());
    ASSERT_TRUE(await(orders.removeUploadedOrder(QStringLiteral("o7"))).ok());
    expectSame("an order removed once uploaded");
    ASSERT_TRUE(await(orders.deleteEntireOrder(QStringLiteral("o2"))).ok());
    expectSame("an order deleted");
    const ShownDay before = viaTotals(QStringLiteral("dev-1"));
    EXPECT_EQ(before.byMode.at("Cash").first, 3000 + 4000 - 1500 + 500 + 100 + 600 + 1110);
    EXPECT_EQ(before.byMode.at("Card").first, 2250 + 890);  // o2's went with it, o5's was another till's
    EXPECT_DOUBLE_EQ(before.roundOff, 0.08);  // o1, o3, o5 and o6; o7 is no longer on the till

    // Random tenders, voids, corrections, tips and removals on top of that day.
    QRandomGenerator random(75);
    const QString types[] = {QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("Other"), QStringLiteral("Complementary")};
    const QString devices[] = {QString(), QStringLiteral("dev-1"), QStringLiteral("dev-other")};
    QStringList held = {"o1", "o3", "o4", "o5", "o6"};
    for (int step = 0; step < 300; ++step) {
        const QString id = held.isEmpty() ? QString() : held[random.bounded(int(held.size()))];
        switch (random.bounded(6)) {
        case 0: {
            const QString fresh = QStringLiteral("r%1").arg(step);
            order(fresh, random.bounded(4) * 0.35, random.bounded(7) - 3);
            held << fresh;
            break;
        }
        case 1:
        case 2:
            if (!id.isEmpty())
                settle(id, types[random.bounded(4)], (random.bounded(4000) - 500) / 100.0, kOpened + 100 + step - random.bounded(2) * 200,
                       devices[random.bounded(3)], random.bounded(2) * 1.5, random.bounded(2) ? QStringLiteral("Uber") : QString());
            break;
        case 3:
            exec("DELETE FROM OrderBillSettlement WHERE orderBillSettlementId = (SELECT MAX(orderBillSettlementId) FROM "
                 "OrderBillSettlement WHERE orderId = ?)",
                 {id});
            break;
        case 4:
            exec("UPDATE OrderTable SET tipAmount = ?, orderRoundOffAmount = ? WHERE orderId = ?",
                 {random.bounded(5) * 0.7, double(random.bounded(5)), id});
            break;
        case 5:
            if (!id.isEmpty() && random.bounded(3) == 0) {
                ASSERT_TRUE(await(orders.removeUploadedOrder(id)).ok());
                held.removeAll(id);
            }
            break;
        }
        if (step % 10 == 9)
            expectSame(qPrintable(QStringLiteral("step %1").arg(step)));
    }
    expectSame("the random day");

    // Closed: no open day, no figures; the next day counts only its own tenders.
    ASSERT_EQ(*await(days->markDayClosedBySystem(0, 0, 0, kOpened + 10'000, QStringLiteral("dev-1"))), 1);
    EXPECT_FALSE(viaTotals(QStringLiteral("dev-1")).open);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OpenDayTenderTotals").toInt(), 0);
    ASSERT_GT(*await(days->insertCashUpRecord(opening(kOpened + 20'000), QStringLiteral("insert"))), 0);
    expectSame("the next day, before its first tender");
    settle("o1", "Cash", 10.0, kOpened + 20'001);
    expectSame("the next day");
    EXPECT_EQ(viaTotals(QStringLiteral("dev-1")).byMode.at("Cash").first, 1000);
}

// ---- a till killed while it opens and closes days ---------------------------------------------

namespace {

const char* const kKillFile = "TABRUNE_CASHUP_KILL_FILE";

}  // namespace

// The child: opens and closes days on the file as fast as it can and is killed (SIGKILL) in the
// middle of it, with a job of the database worker running.
TEST(CashUpDaysKilled, DISABLED_OpensAndClosesUntilKilled)
{
    const QString file = qEnvironmentVariable(kKillFile);
    ASSERT_FALSE(file.isEmpty());
    DatabaseHelper helper(file);
    ASSERT_TRUE(QCoro::waitFor(helper.database()).ok());
    CashUpDataService days(helper);
    QTimer::singleShot(40 + QRandomGenerator::global()->bounded(120), [] { ::raise(SIGKILL); });
    for (qint64 n = 1;; ++n) {
        CashUpDataService::DayInput day;
        day.openedAtMs = n;
        day.employeeUuid = QStringLiteral("emp-1");
        day.markSyncPending = true;
        // Two openings at once: one of them is refused.
        auto a = days.insertCashUpRecord(day, QStringLiteral("insert"));
        auto b = days.insertCashUpRecord(day, QStringLiteral("insert"));
        (void)QCoro::waitFor(std::move(a));
        (void)QCoro::waitFor(std::move(b));
        (void)QCoro::waitFor(days.markDayClosedBySystem(0.5, 0.05, 1.0, n + 1));
    }
}

TEST(CashUpDaysKilled, AKilledTillLeavesOneOpenDayOrNoneAndEveryClosedDayWhole)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("killed.db"));
    {
        DatabaseHelper helper(file);
        ASSERT_TRUE(QCoro::waitFor(helper.database()).ok());
        ASSERT_TRUE(QCoro::waitFor(helper.execute(QStringLiteral("INSERT INTO CashUpPaymentMode (key, label, amount) VALUES ('k', 'Uber', 4)"))).ok());
    }
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(test::runTestInChild(QStringLiteral("CashUpDaysKilled.DISABLED_OpensAndClosesUntilKilled"),
                                       {{QString::fromLatin1(kKillFile), file}}),
                  -9);
    DatabaseHelper helper(file);
    ASSERT_TRUE(QCoro::waitFor(helper.database()).ok());
    auto open = QCoro::waitFor(helper.rawQuery(
        QStringLiteral("SELECT COUNT(*) FROM CashUPTable WHERE dayOpening = 'true' AND dayClosing = 'false'")));
    ASSERT_TRUE(open.ok());
    EXPECT_LE(open->front().cells().front().second.toInt(), 1);
    auto closed = QCoro::waitFor(helper.rawQuery(QStringLiteral(
        "SELECT COUNT(*) FROM CashUPTable WHERE dayClosing = 'true' AND (settlementModeCounts IS NULL OR "
        "remark IS NOT 'Auto closed by system' OR syncPending IS NOT '1' OR dayClosingAt IS NULL)")));
    EXPECT_EQ(closed->front().cells().front().second.toInt(), 0);
    auto all = QCoro::waitFor(helper.rawQuery(QStringLiteral("SELECT COUNT(*) FROM CashUPTable")));
    EXPECT_GT(all->front().cells().front().second.toInt(), 0);
}
