/*
 * Checks what a logout, a full reset and a wipe of the working tables leave in the database, the
 * stored settings and the session. The fixtures put in one order that was sent and, on request,
 * one that was not; a test then runs the reset call to its end and reads rows, settings and
 * callback records back. Callbacks reach the service through a Link object that must live as long
 * as the call runs. Unsent work decides the outcome of a wipe: it is kept, copied to a file beside
 * the database, or, when no copy can be made, it stops the wipe.
 */
#include "data/data_fixture.h"

#include "core/time/clock.h"
#include "data/reset/app_reset_service.h"
#include "domain/entities/print/print_job.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

using namespace tabrune;

namespace {

class Reset : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        emptyDatabase();
    }
    void TearDown() override
    {
        DataFixture::TearDown();
    }

    // An order the back office has accepted, one it has not, a payment, a print job and a log.
    void fillDatabase(bool withUnsent)
    {
        // L-1 counts as sent: it has a second id, and its sync time 2000 is later than its change
        // time 1000. L-2 below has neither a second id nor a sync time.
        insert(QStringLiteral("OrderTable"), {{"orderId", DbValue(QStringLiteral("L-1"))},
                                              {"orderId1", DbValue(QStringLiteral("S-1"))},
                                              {"modifiedAt", DbValue(QStringLiteral("1000"))},
                                              {"orderSyncedAtTimestamp", DbValue(QStringLiteral("2000"))}});
        if (withUnsent) {
            insert(QStringLiteral("OrderTable"), {{"orderId", DbValue(QStringLiteral("L-2"))},
                                                  {"modifiedAt", DbValue(QStringLiteral("3000"))}});
            insert(QStringLiteral("OrderBillSettlement"), {{"orderId", DbValue(QStringLiteral("L-2"))},
                                                           {"amount", DbValue(12.5)}});
        }
        records::print::PrintJob::NewJob job;
        job.jobId = QStringLiteral("8b0e8f2a-1c3d-4e5f-9a0b-1c2d3e4f5a6b");
        job.now = records::MicroDateTime::utc(1700000000123000);
        job.printerId = QStringLiteral("P1");
        job.printerIp = QStringLiteral("127.0.0.1");
        // The length is given, so the payload is exactly two bytes, without the literal's closing
        // zero.
        job.payload = QByteArray("\x1b\x40", 2);
        job.printType = records::print::PrintType::bot;
        insert(QStringLiteral("PrintJobs"), records::print::PrintJob::create(job).toMap().cells());
        insert(QStringLiteral("FirebaseEventLogs"), {{"EventType", DbValue(QStringLiteral("OrderUpdated"))},
                                                     {"ReceivedAt", DbValue(qint64(1700000000000))}});
    }

    // Gives the settings recognisable values, so that a test can tell kept from cleared: "777"
    // must turn into "0", while the push token must outlive a logout but not a full reset. The
    // brand code and brand uuid that the logout test expects come from the base fixture.
    void setBrandAndSignIn()
    {
        signInFully();
        auto& s = Session::instance();
        QCoro::waitFor(s.setBrandCodeSet(true));
        QCoro::waitFor(s.setBrandName(QStringLiteral("Kelvor Cafe")));
        QCoro::waitFor(s.setDeviceName(QStringLiteral("Till 1")));
        QCoro::waitFor(s.setNotificationToken(QStringLiteral("push-token-1")));
        QCoro::waitFor(s.setLanguageCode(QStringLiteral("en")));
        QCoro::waitFor(SharedPref::setSharedData(SharedPref::lastOrderDownSyncTimestamp(), QStringLiteral("777")));
        QCoro::waitFor(SharedPref::setSharedData(SharedPref::menuSyncPending(), true));
    }

    // Reads the setting itself instead of the session's field, so a value cleared in memory but
    // left in storage is noticed. The QVariant lets one helper serve text and bool keys.
    template <class T>
    QVariant stored(const SharedObject<T>& key)
    {
        return QVariant::fromValue(QCoro::waitFor(SharedPref::getSharedData(key)).value);
    }
};

}  // namespace

TEST_F(Reset, LogoutKeepsTheBrandAndTheDatabaseAndEndsTheSignIn)
{
    fillDatabase(true);
    setBrandAndSignIn();
    int stops = 0;
    int disarms = 0;
    QList<bool> tillSyncResets;
    AppResetService::Neighbours neighbours;
    neighbours.stopListener = [&] { ++stops; };
    neighbours.disarmIdleLock = [&] { ++disarms; };
    // A coroutine lambda keeps its captures in the closure, not in the running task, so the
    // closure and the list it refers to must outlive the call. They do, as both waits end inside
    // this test.
    neighbours.resetTillSync = [&](bool memos) -> QCoro::Task<> {
        tillSyncResets << memos;
        co_return;
    };
    const AppResetService::Link link(neighbours);

    for (int round = 0; round < 2; ++round) {  // twice: the same state as once
        const ResetOutcome outcome = QCoro::waitFor(AppResetService::logout());
        ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
        const Session& s = Session::instance();
        EXPECT_FALSE(s.loggedIn);
        EXPECT_TRUE(s.authToken.isEmpty());
        EXPECT_TRUE(s.deviceId.isEmpty());
        EXPECT_TRUE(s.serverDeviceId.isEmpty());
        EXPECT_TRUE(s.deviceName.isEmpty());
        EXPECT_TRUE(s.brandCodeSet);
        EXPECT_EQ(s.brandCodeValue, QStringLiteral("KELV01"));
        EXPECT_EQ(s.brandName, QStringLiteral("Kelvor Cafe"));
        EXPECT_EQ(s.brandUuid, QStringLiteral("brand-1"));
        EXPECT_EQ(stored(SharedPref::notificationToken()).toString(), QStringLiteral("push-token-1"));
        EXPECT_EQ(stored(SharedPref::languageCode()).toString(), QStringLiteral("en"));
        // The cut-off goes from "777" back to "0", so the next order sync asks from the beginning
        // again.
        EXPECT_EQ(stored(SharedPref::lastOrderDownSyncTimestamp()).toString(), QStringLiteral("0"));
        EXPECT_TRUE(stored(SharedPref::menuSyncPending()).toBool());
        EXPECT_EQ(rowCount(QStringLiteral("OrderTable")), 2);
    }
    // Two rounds, two calls: the second logout finds nobody signed in and must still succeed and
    // call its neighbours.
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(disarms, 2);
    // The flag is what tells the two resets apart for the till sync: false on a logout, true on a
    // full reset.
    EXPECT_EQ(tillSyncResets, (QList<bool>{false, false}));
}

TEST_F(Reset, FullResetEmptiesTheWorkingTablesKeepsPrintJobsAndLogsAndForgetsEverything)
{
    fillDatabase(false);
    setBrandAndSignIn();
    QList<bool> tillSyncResets;
    AppResetService::Neighbours neighbours;
    // The other callbacks stay empty, and the reset has to finish without them.
    neighbours.resetTillSync = [&](bool memos) -> QCoro::Task<> {
        tillSyncResets << memos;
        co_return;
    };
    const AppResetService::Link link(neighbours);
    const ResetOutcome outcome = QCoro::waitFor(AppResetService::fullReset());
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_TRUE(outcome.backupPath.isEmpty());  // nothing unsent: no copy
    EXPECT_EQ(rowCount(QStringLiteral("OrderTable")), 0);
    EXPECT_EQ(rowCount(QStringLiteral("PrintJobs")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("FirebaseEventLogs")), 1);
    // The session is loaded again before its fields are checked, so they must be empty in what is
    // stored too, not just in memory.
    QCoro::waitFor(Session::instance().load());
    const Session& s = Session::instance();
    EXPECT_FALSE(s.brandCodeSet);
    EXPECT_TRUE(s.brandCodeValue.isEmpty());
    EXPECT_TRUE(s.authToken.isEmpty());
    EXPECT_TRUE(s.deviceId.isEmpty());
    EXPECT_TRUE(stored(SharedPref::notificationToken()).toString().isEmpty());
    EXPECT_TRUE(stored(SharedPref::languageCode()).toString().isEmpty());
    EXPECT_EQ(stored(SharedPref::lastOrderDownSyncTimestamp()).toString(), QStringLiteral("0"));
    EXPECT_TRUE(stored(SharedPref::menuSyncPending()).toBool());  // kept by both
    EXPECT_EQ(tillSyncResets, QList<bool>{true});
}

TEST_F(Reset, FullResetWithUnsentOrdersKeepsAUserOnlyCopyFirst)
{
    fillDatabase(true);
    setBrandAndSignIn();
    const ResetOutcome outcome = QCoro::waitFor(AppResetService::fullReset());
    ASSERT_TRUE(outcome.ok);
    ASSERT_FALSE(outcome.backupPath.isEmpty());
    const QFileInfo copy(outcome.backupPath);
    EXPECT_EQ(copy.absolutePath(), QFileInfo(DatabaseHelper::instance().filePath()).absolutePath());
    // The mask keeps the read and write bits of group and others and drops the owner's, so
    // whatever the owner may do does not matter. A copy that others could read would leave
    // ReadOther here and fail.
    EXPECT_EQ(copy.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                    QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // The copy holds the orders and the payment the wipe removed.
    DatabaseHelper copyDb(outcome.backupPath);
    auto orders = QCoro::waitFor(copyDb.query(QStringLiteral("OrderTable")));
    ASSERT_TRUE(orders.ok());
    EXPECT_EQ(orders->size(), 2u);
    auto payments = QCoro::waitFor(copyDb.query(QStringLiteral("OrderBillSettlement")));
    EXPECT_EQ(payments->size(), 1u);
    // Two orders in the copy and none here: the copy was made before the tables were emptied.
    EXPECT_EQ(rowCount(QStringLiteral("OrderTable")), 0);
    QFile::remove(outcome.backupPath);
}

TEST_F(Reset, WorksWhenNothingWasStartedAndNoHookIsSet)
{
    const ResetOutcome logout = QCoro::waitFor(AppResetService::logout());
    EXPECT_TRUE(logout.ok);
    const ResetOutcome reset = QCoro::waitFor(AppResetService::fullReset());
    EXPECT_TRUE(reset.ok);
}

namespace {

// Unsent work taken on one device: an order the back office never accepted, with its payment.
class Wipe : public Reset {
protected:
    // The order has no second id and no sync time, which makes it unsent. Its tillUuid is the
    // device that the wipe compares with the one the till is bound to next.
    void addUnsentWork(const QString& device)
    {
        insert(QStringLiteral("OrderTable"), {{"orderId", DbValue(QStringLiteral("L-9"))},
                                              {"tillUuid", DbValue(device)},
                                              {"modifiedAt", DbValue(QStringLiteral("3000"))}});
        insert(QStringLiteral("OrderBillSettlement"), {{"orderId", DbValue(QStringLiteral("L-9"))}, {"amount", DbValue(8.0)}});
    }
    QStringList told;
};

}  // namespace

// Without unsent work the tables are emptied and nothing is copied. With it, dev-A bound to dev-A
// keeps the rows, while dev-B or an empty device leads to a copy, a notice and empty tables.
TEST_F(Wipe, UnsentWorkIsKeptForItsOwnDeviceAndCopiedAsideOtherwise)
{
    struct Case {
        const char* name;
        bool unsent;
        QString bindTo;        // the device the till is bound to again; empty: a reset
        bool kept;             // the tables stay as they were
        bool copied;           // a copy is kept and staff are told
    };
    const std::vector<Case> cases = {
        {"no unsent work", false, QStringLiteral("dev-A"), false, false},
        {"bound again to the device that took it", true, QStringLiteral("dev-A"), true, false},
        {"bound to another device", true, QStringLiteral("dev-B"), false, true},
        {"a reset", true, QString(), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case that keeps its rows would otherwise hand two orders and a payment on to the
        // next one and spoil its counts.
        emptyDatabase();
        told.clear();
        int syncStops = 0;
        AppResetService::Neighbours neighbours;
        neighbours.tellStaff = [this](const QString& notice) { told << notice; };
        neighbours.stopSyncs = [&] { ++syncStops; };
        // Declared after the counter and inside the loop, so the link goes away before the counter
        // its callback refers to.
        const AppResetService::Link link(neighbours);
        fillDatabase(false);
        if (c.unsent)
            addUnsentWork(QStringLiteral("dev-A"));
        const WipeOutcome outcome = QCoro::waitFor(AppResetService::emptyWorkingTables(QStringLiteral("test"), c.bindTo));
        ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
        // The syncs are stopped once in all four cases, even where the tables then stay as they
        // are.
        EXPECT_EQ(syncStops, 1);
        EXPECT_EQ(outcome.kept, c.kept);
        EXPECT_EQ(rowCount(QStringLiteral("OrderBillSettlement")), c.kept ? 1 : 0);
        // One sent order plus the unsent one makes 2 when kept. Without unsent work there was no
        // payment to lose, so there the orders going from 1 to 0 are what shows the wipe.
        EXPECT_EQ(rowCount(QStringLiteral("OrderTable")), c.kept ? 2 : 0);
        EXPECT_EQ(!outcome.backupPath.isEmpty(), c.copied);
        EXPECT_EQ(told.size(), c.copied ? 1 : 0);
        if (c.copied) {
            EXPECT_TRUE(told.front().contains(outcome.backupPath));
            EXPECT_TRUE(told.front().contains(QStringLiteral("not yet sent")));
            DatabaseHelper copy(outcome.backupPath);
            auto payments = QCoro::waitFor(copy.query(QStringLiteral("OrderBillSettlement")));
            ASSERT_TRUE(payments.ok());
            EXPECT_EQ(payments->size(), 1u);
            QFile::remove(outcome.backupPath);
        }
    }
}

TEST_F(Wipe, WhenNoCopyCanBeKeptNothingIsEmptiedAndStaffAreTold)
{
    fillDatabase(true);
    // The callbacks are filled in by position, and the notice to staff is the fifth. A member
    // added in front of it would move this lambda to another callback.
    const AppResetService::Link link(AppResetService::Neighbours{{}, {}, {}, {}, [this](const QString& notice) { told << notice; }});
    // The copy's name is taken by a folder: the copy cannot be made.
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    // This must equal, to the millisecond, the name the reset builds, so the clock may not move
    // between here and the two calls below.
    const QString blocked = DatabaseHelper::instance().filePath() + QStringLiteral(".before-reset-") + stamp;
    ASSERT_TRUE(QDir().mkpath(blocked));
    const WipeOutcome outcome = QCoro::waitFor(AppResetService::emptyWorkingTables(QStringLiteral("test")));
    const ResetOutcome reset = QCoro::waitFor(AppResetService::fullReset());
    // Removed before the checks, since a failing ASSERT leaves the test at once and the folder
    // would stay behind.
    QDir(blocked).removeRecursively();
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(reset.ok);
    EXPECT_EQ(rowCount(QStringLiteral("OrderTable")), 2);
    EXPECT_EQ(rowCount(QStringLiteral("OrderBillSettlement")), 1);
    // Both calls tell staff, hence two notices. The size is asserted because front() on an empty
    // list is undefined.
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told.front().contains(QStringLiteral("nothing was emptied")));
}
