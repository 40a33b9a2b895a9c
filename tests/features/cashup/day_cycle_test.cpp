#include "data/data_fixture.h"

#include "core/session/session.h"
#include "data/repositories/db_jobs.h"
#include "core/settings/shared_pref.h"
#include "features/cashup/day_session.h"
#include "features/cart/menu_list_controller.h"
#include "support/cash_up_objects.h"
#include "london_time.h"
#include "support/installed_cart.h"

#include <QSettings>

#include <atomic>
#include <future>

#include <gtest/gtest.h>

using namespace tabrune;

namespace {

using test::stampAt;

// The till offline, on a clock the test moves, with the restaurant's force-open and force-close
// times set; the day cycle as the start order builds it.
class DayCycle : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        emptyDatabase();
        MenuListController& menu = tabrune::test::cart();
        menu.employeeUuid.set(QStringLiteral("emp-1"));
        menu.employeeName.set(QStringLiteral("Maya Chen"));
        menu.tillDeviceType.set(QStringLiteral("Cashier"));
        setTimes(stampAt(9, 0), stampAt(23, 0));
        cash = std::make_unique<test::CashUpObjects>(tabrune::test::london());
    }
    void TearDown() override
    {
        cash->settle();
        cash.reset();
        MenuListController& menu = tabrune::test::cart();
        menu.employeeUuid.set({});
        menu.employeeName.set({});
        menu.tillDeviceType.set({});
        menu.restaurantDetail.set({});
        DataFixture::TearDown();
    }
    void setTimes(std::optional<qint64> open, std::optional<qint64> close)
    {
        records::venue::RestaurentDetailModel r;
        r.cashupForceOpenTimeStamp = open;
        r.cashupForceCloseTimeStamp = close;
        tabrune::test::cart().restaurantDetail.set(r);
    }
    void startCycle()
    {
        auto started = test::start(cash->dayCycle->start());
        ASSERT_TRUE(test::waitUntil([&] { return started.done(); }));
    }
    // Moves the clock to `ms` and lets the check the timer started finish.
    void moveTo(qint64 ms)
    {
        clock.advance(ms - clock.nowMs());
        ASSERT_TRUE(test::waitUntil([&] { return !cash->dayCycle->isBusy(); }));
    }
    qint64 count(const char* where)
    {
        return scalarOf(QStringLiteral("SELECT COUNT(*) FROM CashUPTable WHERE %1").arg(QLatin1String(where))).toInt();
    }
    DbValue scalarOf(const QString& sql)
    {
        auto rows = QCoro::waitFor(DatabaseHelper::instance().rawQuery(sql));
        return rows.ok() && !rows->empty() ? rows->front().cells().front().second : DbValue();
    }
    std::unique_ptr<test::CashUpObjects> cash;
};

}  // namespace

TEST_F(DayCycle, OpensAtTheStartTimeAndClosesAtTheCloseTimeAcrossMidnight)
{
    clock.setNow(test::londonMs(2026, 1, 12, 8, 58));
    startCycle();
    EXPECT_EQ(count("1"), 0);
    // 09:00:01 is nearer than the floor of 300 s: the next check is at 09:03.
    ASSERT_EQ(cash->dayCycle->armedForMs(), test::londonMs(2026, 1, 12, 9, 3));
    moveTo(test::londonMs(2026, 1, 12, 9, 3));
    EXPECT_EQ(count("dayOpening = 'true' AND dayClosing = 'false' AND syncPending = '1'"), 1);
    EXPECT_EQ(scalarOf(QStringLiteral("SELECT dayOpeningAt FROM CashUPTable")), DbValue(QString::number(test::londonMs(2026, 1, 12, 9, 3))));
    EXPECT_EQ(cash->dayCycle->revision.get(), 1);
    // Armed for the close at 23:00:01.
    ASSERT_EQ(cash->dayCycle->armedForMs(), test::londonMs(2026, 1, 12, 23, 0, 1));
    moveTo(test::londonMs(2026, 1, 12, 23, 0, 1));
    EXPECT_EQ(count("dayClosing = 'true' AND syncPending = '1' AND remark = 'Auto closed by system'"), 1);
    EXPECT_EQ(count("dayClosing = 'false'"), 0);
    EXPECT_EQ(cash->dayCycle->revision.get(), 2);
    // Past midnight the next start is the next date's 09:00.
    ASSERT_EQ(cash->dayCycle->armedForMs(), test::londonMs(2026, 1, 13, 9, 0, 1));
    moveTo(test::londonMs(2026, 1, 13, 9, 0, 1));
    EXPECT_EQ(count("dayClosing = 'false'"), 1);
    EXPECT_EQ(count("1"), 2);
    // Each automatic step left its row in the cash-up log, by the system.
    EXPECT_EQ(scalarOf(QStringLiteral("SELECT group_concat(LogType || ':' || Source || ':' || Remark, '|') FROM "
                                      "(SELECT * FROM CashUpLogs ORDER BY Id)")),
              DbValue(QStringLiteral("AUTO_OPEN_DAY:SYSTEM:Auto opened by system|AUTO_CLOSE_DAY:SYSTEM:Auto closed by system|"
                                     "AUTO_OPEN_DAY:SYSTEM:Auto opened by system")));
    EXPECT_EQ(scalarOf(QStringLiteral("SELECT DayOpeningAt FROM CashUpLogs WHERE LogType = 'AUTO_CLOSE_DAY'")),
              DbValue(QString::number(test::londonMs(2026, 1, 12, 9, 3))));
}

TEST_F(DayCycle, TheNextStartIsTheNextDatesTimeAcrossBothClockChanges)
{
    struct Case {
        const char* name;
        qint64 closedAt;     // a check just after the close
        qint64 nextStartMs;  // the next date's 09:00 (+1 s)
        qint64 hoursAway;
    };
    const Case cases[] = {
        {"into summer time", test::londonMs(2026, 3, 28, 23, 0, 1), test::londonMs(2026, 3, 29, 9, 0, 1), 9},
        {"into winter time", test::londonMs(2026, 10, 24, 23, 0, 1), test::londonMs(2026, 10, 25, 9, 0, 1), 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyDatabase();
        cash = std::make_unique<test::CashUpObjects>(tabrune::test::london());
        if (QSettings* p = SharedPref::preferences())
            for (const char* key : {cashup::CashUpDayMarker::kStartSession, cashup::CashUpDayMarker::kCloseSession})
                p->remove(QString::fromLatin1(key));
        // A day opened that morning, now past its close.
        clock.setNow(c.closedAt - 14 * 3600 * 1000);
        startCycle();
        ASSERT_EQ(count("dayClosing = 'false'"), 1);
        moveTo(c.closedAt);
        ASSERT_EQ(count("dayClosing = 'false'"), 0);
        ASSERT_TRUE(cash->dayCycle->armedForMs());
        EXPECT_EQ(*cash->dayCycle->armedForMs(), c.nextStartMs);
        // Not 24 hours of 86,400 s each: the wall clock's 09:00 of the next date.
        EXPECT_EQ(*cash->dayCycle->armedForMs() - c.closedAt, c.hoursAway * 3600 * 1000);
        moveTo(c.nextStartMs);
        EXPECT_EQ(count("dayClosing = 'false'"), 1);
        EXPECT_EQ(scalarOf(QStringLiteral("SELECT dayOpeningAt FROM CashUPTable WHERE dayClosing = 'false'")),
                  DbValue(QString::number(c.nextStartMs)));
        cash->dayCycle->stop();
    }
}

TEST_F(DayCycle, ASessionThatRanNeverOpensAgainAndAClockMovedBackOpensNothingTwice)
{
    clock.setNow(test::londonMs(2026, 1, 12, 9, 30));
    startCycle();
    ASSERT_EQ(count("dayClosing = 'false'"), 1);
    // Closed by hand in the same session, then the cycle looks again.
    ASSERT_TRUE(QCoro::waitFor(cash->controller->data().markDayClosedBySystem(0, 0, 0, clock.nowMs())).ok());
    cashup::CashUpDayMarker::recordClose(std::nullopt, cash->controller->currentSessionKey(true), clock.nowMs());
    auto again = test::start(cash->dayCycle->check());
    ASSERT_TRUE(test::waitUntil([&] { return again.done(); }));
    EXPECT_EQ(count("dayClosing = 'false'"), 0);
    // The clock moved back an hour: still the same session, still nothing opened.
    clock.setNow(test::londonMs(2026, 1, 12, 9, 10));
    auto back = test::start(cash->dayCycle->check());
    ASSERT_TRUE(test::waitUntil([&] { return back.done(); }));
    EXPECT_EQ(count("dayClosing = 'false'"), 0);
}

TEST_F(DayCycle, RestsWithoutTimesWhilePausedAndOnACaptainTill)
{
    setTimes(std::nullopt, std::nullopt);
    clock.setNow(test::londonMs(2026, 1, 12, 10, 0));
    startCycle();
    EXPECT_FALSE(cash->dayCycle->hasTimer());
    EXPECT_EQ(count("1"), 0);

    setTimes(stampAt(9, 0), stampAt(23, 0));
    cash->dayCycle->pause();
    auto paused = test::start(cash->dayCycle->check());
    ASSERT_TRUE(test::waitUntil([&] { return paused.done(); }));
    EXPECT_EQ(count("1"), 0);
    EXPECT_FALSE(cash->dayCycle->hasTimer());

    tabrune::test::cart().tillDeviceType.set(QStringLiteral("noSETTLEMENT"));
    cash->dayCycle->resume();
    ASSERT_TRUE(test::waitUntil([&] { return !cash->dayCycle->isBusy(); }));
    EXPECT_EQ(count("1"), 0);

    tabrune::test::cart().tillDeviceType.set(QStringLiteral("Cashier"));
    cash->dayCycle->resume();
    ASSERT_TRUE(test::waitUntil([&] { return count("dayClosing = 'false'") == 1; }));
}

// The automatic close names whose day it closed: the employee who opened it, also when another
// employee is signed in by then.
TEST_F(DayCycle, TheAutomaticCloseLogsTheClosedDaysEmployee)
{
    clock.setNow(test::londonMs(2026, 1, 12, 9, 30));
    startCycle();
    ASSERT_EQ(count("dayClosing = 'false' AND employeeName = 'Maya Chen'"), 1);
    tabrune::test::cart().employeeName.set(QStringLiteral("Ravi Patel"));
    moveTo(test::londonMs(2026, 1, 12, 23, 0, 1));
    ASSERT_EQ(count("dayClosing = 'false'"), 0);
    EXPECT_EQ(scalarOf(QStringLiteral("SELECT EmployeeName FROM CashUpLogs WHERE LogType = 'AUTO_CLOSE_DAY'")),
              DbValue(QStringLiteral("Maya Chen")));
}

// The repair of duplicate open rows runs once: a second question while it runs waits for it, so
// no caller reads the day before the duplicates are gone.
TEST_F(DayCycle, ASecondCallerWaitsForTheRepairAlreadyRunning)
{
    cashup::DayStateService state(*cash->controller);
    // The database is kept busy, so the first repair's read stays under way while the second
    // question comes (a read that is quick enough would otherwise end before the second starts).
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<bool> held{false};
    auto hold = test::start(data::runJob(DatabaseHelper::instance(), [gate, &held](SqliteConnection&) -> DbResult<int> {
        held = true;
        gate.wait();
        return 0;
    }));
    ASSERT_TRUE(test::waitUntil([&] { return held.load(); }));
    auto first = test::start(state.repairDuplicateOpenRows());
    auto second = test::start(state.repairDuplicateOpenRows());
    EXPECT_FALSE(first.done());
    EXPECT_FALSE(second.done());
    release.set_value();
    ASSERT_TRUE(test::waitUntil([&] { return hold.done() && first.done() && second.done(); }));
    auto third = test::start(state.repairDuplicateOpenRows());
    EXPECT_TRUE(third.done());
}
