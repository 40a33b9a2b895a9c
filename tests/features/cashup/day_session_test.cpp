/*
 * Checks how opening and closing times of day become real instants, then the marks a till keeps of
 * its last start and close. The session functions get the time and the zone as arguments, so their
 * tests are tables of London dates with no shared state. The marks live in a process-wide
 * preferences store, so their tests load one in a temporary folder and install a manual clock;
 * there the older keys are written before the first read of a mark.
 */
#include "features/cashup/day_session.h"
#include "features/cashup/payment_gate.h"
#include "london_time.h"
#include "core/settings/shared_pref.h"
#include "support/manual_clock.h"

#include <QCoro/QCoroTask>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabrune::cashup;

using tabrune::test::london;
using tabrune::test::stampAt;
static QDateTime sessionLocal(int y, int mo, int d, int h, int mi) { return tabrune::test::londonTime(y, mo, d, h, mi); }
// Expected deadlines are given in UTC, so a wrong summer-time offset cannot cancel out by standing
// on both sides of the comparison.
static QDateTime sessionUtc(int y, int mo, int d, int h, int mi) { return tabrune::test::utcTime(y, mo, d, h, mi); }

TEST(DaySession, DeadlinesFollowTheLocalCalendarAcrossBothClockChanges)
{
    ASSERT_TRUE(tabrune::test::london().isValid());
    struct Case {
        const char* name;
        QDateTime opening;
        int closeH, closeM;
        QDateTime deadline;
    };
    // A closing time not after the opening's time of day falls on the next date. On 29 March 02:30
    // is already summer time, so 01:30 UTC, 7 h 25 min after the opening; in October the opening
    // is 17:05 UTC and the same closing comes 9 h 25 min later. Adding fixed hours would miss
    // both.
    const Case cases[] = {
        {"overnight on an ordinary day", sessionLocal(2026, 1, 10, 18, 5), 2, 0, sessionUtc(2026, 1, 11, 2, 0)},
        {"same day", sessionLocal(2026, 1, 10, 9, 3), 23, 0, sessionUtc(2026, 1, 10, 23, 0)},
        // Clocks go forward on 29 March: that night is 23 hours long.
        {"overnight into summer time", sessionLocal(2026, 3, 28, 18, 5), 2, 30, sessionUtc(2026, 3, 29, 1, 30)},
        // Clocks go back on 25 October: that night is 25 hours long.
        {"overnight into winter time", sessionLocal(2026, 10, 24, 18, 5), 2, 30, sessionUtc(2026, 10, 25, 2, 30)},
        {"closing time equal to the opening", sessionLocal(2026, 1, 10, 9, 0), 9, 0, sessionUtc(2026, 1, 11, 9, 0)},
    };
    for (const Case& c : cases) {
        const auto deadline = session::resolveDeadline(c.opening, stampAt(c.closeH, c.closeM), tabrune::test::london());
        ASSERT_TRUE(deadline) << c.name;
        EXPECT_EQ(deadline->toMSecsSinceEpoch(), c.deadline.toMSecsSinceEpoch()) << c.name;
    }
    // A closing time of 0 counts as not set, like nullopt: no deadline, rather than one at
    // midnight.
    EXPECT_FALSE(session::resolveDeadline(sessionLocal(2026, 1, 10, 9, 0), 0, tabrune::test::london()));
    EXPECT_FALSE(session::resolveDeadline(sessionLocal(2026, 1, 10, 9, 0), std::nullopt, tabrune::test::london()));
}

TEST(DaySession, SessionKeysForStartingAndClosing)
{
    struct Case {
        const char* name;
        QDateTime now;
        int openH, closeH;
        bool forClose;
        QDateTime key;
    };
    // The key is the session's start as an instant. At 08:00 with 9 to 23, a start belongs to
    // today's 09:00 but a close still to yesterday's. At 01:00 with 18 to 2, yesterday's session
    // is still running, so both give its 18:00. After the spring change, 24 hours before 09:00 is
    // 08:00 on yesterday's clock, and after the autumn one 10:00, so the key must step back a
    // date, not 24 hours.
    const Case cases[] = {
        {"overnight, after midnight: yesterday's start", sessionLocal(2026, 1, 11, 1, 0), 18, 2, false, sessionLocal(2026, 1, 10, 18, 0)},
        {"overnight, after midnight, for the close", sessionLocal(2026, 1, 11, 1, 0), 18, 2, true, sessionLocal(2026, 1, 10, 18, 0)},
        {"before the start, yesterday closed: today's", sessionLocal(2026, 1, 11, 8, 0), 9, 23, false, sessionLocal(2026, 1, 11, 9, 0)},
        {"before the start, for the close: yesterday's", sessionLocal(2026, 1, 11, 8, 0), 9, 23, true, sessionLocal(2026, 1, 10, 9, 0)},
        {"after the start", sessionLocal(2026, 1, 11, 10, 0), 9, 23, false, sessionLocal(2026, 1, 11, 9, 0)},
        {"the morning after the spring change", sessionLocal(2026, 3, 29, 8, 0), 9, 23, true, sessionLocal(2026, 3, 28, 9, 0)},
        {"the morning after the autumn change", sessionLocal(2026, 10, 25, 8, 0), 9, 23, true, sessionLocal(2026, 10, 24, 9, 0)},
    };
    for (const Case& c : cases) {
        const auto key = session::sessionKey(c.now.toMSecsSinceEpoch(), stampAt(c.openH, 0), stampAt(c.closeH, 0),
                                             c.forClose, tabrune::test::london());
        ASSERT_TRUE(key) << c.name;
        EXPECT_EQ(*key, c.key.toMSecsSinceEpoch()) << c.name;
    }
    EXPECT_FALSE(session::sessionKey(sessionLocal(2026, 1, 11, 8, 0).toMSecsSinceEpoch(), 0, stampAt(23, 0), false, tabrune::test::london()));
}

TEST(DaySession, AStartPastTheDaysCloseWaitsForTomorrow)
{
    const QDateTime todayStart = sessionLocal(2026, 1, 11, 9, 0);
    // 09:03 lies between the start and the 23:00 close, 23:30 does not. Without a closing time
    // nothing ends the window, so 23:30 is accepted.
    EXPECT_TRUE(session::withinStartWindow(sessionLocal(2026, 1, 11, 9, 3), todayStart, stampAt(23, 0), tabrune::test::london()));
    EXPECT_FALSE(session::withinStartWindow(sessionLocal(2026, 1, 11, 23, 30), todayStart, stampAt(23, 0), tabrune::test::london()));
    EXPECT_TRUE(session::withinStartWindow(sessionLocal(2026, 1, 11, 23, 30), todayStart, std::nullopt, tabrune::test::london()));
}

TEST(DaySession, TodaysCycleOnTheBackOfficeIsTheLatestOpeningOfToday)
{
    using records::cashup::CashUpListModel;
    auto day = [](QDateTime opened, bool closed) {
        CashUpListModel d;
        d.dayOpeningAtTimeStamp = opened.toMSecsSinceEpoch();
        d.dayClosing = closed;
        return d;
    };
    const QDateTime now = sessionLocal(2026, 1, 11, 12, 0);
    const qint64 start = stampAt(9, 0);
    // Yesterday's row is still open, yet gives none: a day counts for today by when it opened, not
    // by being open now.
    EXPECT_EQ(session::classifyTodayCycle(now, start, {day(sessionLocal(2026, 1, 10, 9, 5), false)}, tabrune::test::london()).status,
              session::DayCycleStatus::none);
    // The 10:00 opening is the later of the two, so it sets both status and time; the closed 09:05
    // one does not make the result complete.
    const auto open = session::classifyTodayCycle(now, start, {day(sessionLocal(2026, 1, 11, 9, 5), true), day(sessionLocal(2026, 1, 11, 10, 0), false)}, tabrune::test::london());
    EXPECT_EQ(open.status, session::DayCycleStatus::open);
    EXPECT_EQ(open.openedAt, sessionLocal(2026, 1, 11, 10, 0).toMSecsSinceEpoch());
    EXPECT_EQ(session::classifyTodayCycle(now, 0, {day(sessionLocal(2026, 1, 11, 10, 0), false)}, tabrune::test::london()).status,
              session::DayCycleStatus::none);
}

// The day cycle's and the payment gate's results read the same in every debug line.
TEST(DaySession, TheCycleAndGateResultsHaveTheirTextForms)
{
    const std::pair<QString, QString> cases[] = {
        {session::toString(session::DayCycleStatus::none), QStringLiteral("DayCycleStatus.none")},
        {session::toString(session::DayCycleStatus::complete), QStringLiteral("DayCycleStatus.complete")},
        {session::toString(session::DayCycleSnapshot{}), QStringLiteral("DayCycleSnapshot(DayCycleStatus.none, openedAt=null)")},
        {session::toString(session::DayCycleSnapshot{session::DayCycleStatus::open, 1735430400000}),
         QStringLiteral("DayCycleSnapshot(DayCycleStatus.open, openedAt=1735430400000)")},
        {toString(CashUpGateResult::dayOpen), QStringLiteral("CashUpGateResult.dayOpen")},
        {toString(CashUpGateResult::blocked), QStringLiteral("CashUpGateResult.blocked")},
        {toString(CashUpGateResult::dismissed), QStringLiteral("CashUpGateResult.dismissed")},
    };
    for (const auto& [shown, expected] : cases)
        EXPECT_EQ(shown, expected);
}

namespace {

// A preferences store of the test's own, loaded for the test and forgotten after it.
class DayMarks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store is shared by the whole process, so one left loaded by another test is dropped
        // before this test's file is loaded.
        tabrune::SharedPref::unload();
        ASSERT_TRUE(folder.isValid());
        (void)QCoro::waitFor(tabrune::SharedPref::warmUp(folder.filePath(QStringLiteral("preferences.ini"))));
        clock.install();
    }
    // Runs before the members are destroyed, so the store is let go while its temporary folder
    // still exists.
    void TearDown() override { tabrune::SharedPref::unload(); }
    static QSettings& prefs() { return *tabrune::SharedPref::preferences(); }

    QTemporaryDir folder;
    tabrune::test::ManualClock clock{1'767'000'000'000};
};

}  // namespace

TEST_F(DayMarks, MarksOfTheOlderFormMoveToTheDeviceOnceAndStay)
{
    // The latest start wins and brings its own session: 3000 beats 1000, so 2900 is moved and 900
    // is not. emp-c has no session, so if its equal 3000 took over, the session would be lost.
    prefs().setValue(QStringLiteral("cashup_last_start_emp-a"), 1000);
    prefs().setValue(QStringLiteral("cashup_last_start_session_emp-a"), 900);
    prefs().setValue(QStringLiteral("cashup_last_start_emp-b"), 3000);
    prefs().setValue(QStringLiteral("cashup_last_start_session_emp-b"), 2900);
    prefs().setValue(QStringLiteral("cashup_last_start_emp-c"), 3000);  // equal: the earlier key keeps it
    prefs().setValue(QStringLiteral("cashup_last_close_at_emp-a"), 5000);
    prefs().setValue(QStringLiteral("cashup_last_closed_day_opened_at_emp-a"), 4000);
    prefs().setValue(QStringLiteral("cashup_last_close_session_emp-a"), 0);  // not above 0: not copied
    prefs().setValue(QStringLiteral("cashup_last_close_at_emp-b"), -1);

    // This first read does the move, so it has to come before the direct looks at the device's own
    // keys.
    EXPECT_EQ(CashUpDayMarker::lastStartSession(), 2900);
    EXPECT_EQ(prefs().value(QString::fromLatin1(CashUpDayMarker::kStart)).toLongLong(), 3000);
    EXPECT_EQ(prefs().value(QString::fromLatin1(CashUpDayMarker::kCloseAt)).toLongLong(), 5000);
    EXPECT_EQ(CashUpDayMarker::lastClosedDayOpenedAt(), 4000);
    EXPECT_EQ(CashUpDayMarker::lastCloseSession(), std::nullopt);
    EXPECT_TRUE(prefs().value(QString::fromLatin1(CashUpDayMarker::kMigrated)).toBool());
    EXPECT_EQ(prefs().value(QStringLiteral("cashup_last_start_emp-b")).toLongLong(), 3000);  // the older keys stay

    // Once moved, later marks of the older form are not looked at again.
    prefs().setValue(QStringLiteral("cashup_last_start_session_emp-d"), 9999);
    // 9999 is above the 3000 already moved, so a second move would show up below as a session of
    // 9999.
    prefs().setValue(QStringLiteral("cashup_last_start_emp-d"), 9999);
    EXPECT_EQ(CashUpDayMarker::lastStartSession(), 2900);
}

TEST_F(DayMarks, AStartOrCloseWithoutASessionRemovesItsSessionAndAnUnknownOpeningKeepsTheOldOne)
{
    CashUpDayMarker::recordStart(1'766'995'200'000, 1'767'000'000'000);
    EXPECT_EQ(CashUpDayMarker::lastStartSession(), 1'766'995'200'000);
    CashUpDayMarker::recordStart(std::nullopt, 0);  // a given time is written as it is, also 0
    EXPECT_EQ(CashUpDayMarker::lastStartSession(), std::nullopt);
    EXPECT_EQ(prefs().value(QString::fromLatin1(CashUpDayMarker::kStart)).toLongLong(), 0);

    CashUpDayMarker::recordClose(1'766'995'300'000, 1'766'995'200'000, 1'767'000'100'000);
    EXPECT_EQ(CashUpDayMarker::lastClosedDayOpenedAt(), 1'766'995'300'000);
    EXPECT_EQ(CashUpDayMarker::lastCloseSession(), 1'766'995'200'000);
    // No opening time and no close time: the earlier opening stays, the close is now.
    CashUpDayMarker::recordClose(std::nullopt, std::nullopt, 0);
    // An unknown opening leaves the last known one in place, while an unknown session clears its
    // mark, so this close is not credited to the earlier session.
    EXPECT_EQ(CashUpDayMarker::lastClosedDayOpenedAt(), 1'766'995'300'000);
    EXPECT_EQ(CashUpDayMarker::lastCloseSession(), std::nullopt);
    // Unlike a start, a close given as 0 takes the clock's time. That is 100 s before the close
    // recorded above, so the check also shows that the older value was overwritten.
    EXPECT_EQ(prefs().value(QString::fromLatin1(CashUpDayMarker::kCloseAt)).toLongLong(), clock.nowMs());
}
