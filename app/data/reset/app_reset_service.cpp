/*
 * Signs the till out or wipes it, as a chain of coroutines that first quiets the other areas
 * through the linked hooks and then changes stored state. A logout clears settings one by one and
 * stops at the first failure, while a full reset empties the tables and then clears the session
 * and settings. The emptying counts unsent work, and either keeps the tables, copies the database
 * aside before wiping, or refuses to wipe. That order matters: the copy has to exist before the
 * tables are cleared.
 */
#include "data/reset/app_reset_service.h"

#include "core/database/database_helper.h"
#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "core/settings/shared_pref.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace tabrune {

// The category starts at warning level, so the qCDebug lines here stay silent until a logging rule
// turns them on.
Q_LOGGING_CATEGORY(lcReset, "tabrune.reset", QtWarningMsg)

namespace {

ResetOutcome failed(const PrefResult& r) { return ResetOutcome{false, r.error, {}}; }

// The reset's one read of its link: the hook `member` of the newest live link, as a copy, so a
// hook started before a wait runs to its end even when that link ends during the wait.
template <class Hook>
Hook hookOf(Hook AppResetService::Neighbours::*member)
{
    // A hook that was not set comes back as an empty std::function, so callers test the result
    // before calling it.
    return AppResetService::Link::current().*member;
}

// Orders the back office has not accepted yet, and payments still held locally.
QString unsentWorkSql()
{
    namespace order = db::OrderTable;
    // Adds unsent orders and held payments: 2 orders and 3 settlement rows give 5. An order synced
    // at 1000 and modified at 1500 counts, one modified at 900 does not. With a sync time but a
    // NULL modifiedAt the comparison yields NULL, so that order is not counted.
    return QStringLiteral("SELECT (SELECT COUNT(*) FROM %1 WHERE %2 IS NULL OR TRIM(%2) = ''"
                          " OR CAST(%3 AS INTEGER) > CAST(%2 AS INTEGER))"
                          " + (SELECT COUNT(*) FROM %4) AS unsent")
        .arg(QLatin1String(order::table), QLatin1String(order::orderSyncedAtTimestamp), QLatin1String(order::modifiedAt),
             QLatin1String(db::OrderBillSettlement::table));
}

// The devices the unsent orders were taken on (their till's id as stored with the order).
QString unsentDevicesSql()
{
    namespace order = db::OrderTable;
    // The order condition has to stay the same as in unsentWorkSql, or the devices would not match
    // the work counted. The LEFT JOIN keeps a payment whose order row is gone; it gives an empty
    // device, which can never equal the non-empty device the caller compares with. UNION removes
    // duplicates across both halves.
    return QStringLiteral("SELECT DISTINCT IFNULL(%4, '') AS device FROM %1 WHERE %2 IS NULL OR TRIM(%2) = ''"
                          " OR CAST(%3 AS INTEGER) > CAST(%2 AS INTEGER)"
                          " UNION SELECT DISTINCT IFNULL(o.%4, '') FROM %5 s LEFT JOIN %1 o ON o.%6 = s.%7")
        .arg(QLatin1String(order::table), QLatin1String(order::orderSyncedAtTimestamp), QLatin1String(order::modifiedAt),
             QLatin1String(order::tillUuid), QLatin1String(db::OrderBillSettlement::table), QLatin1String(order::orderId),
             QLatin1String(db::OrderBillSettlement::orderId));
}

void tell(const QString& notice)
{
    // A std::exception from the hook is logged and dropped, so a notice that cannot be shown does
    // not stop the wipe that is under way.
    try {
        if (const auto tellStaff = hookOf(&AppResetService::Neighbours::tellStaff))
            tellStaff(notice);
    } catch (const std::exception& e) {
        qCDebug(lcReset) << "⚠️ AppResetService: the notice could not be shown — " << e.what();
    }
}

}  // namespace


void AppResetService::stopListener()
{
    // Whatever the hook throws ends here, so a listener that fails to stop cannot hold up a logout
    // or a reset.
    try {
        if (const auto stop = hookOf(&Neighbours::stopListener))
            stop();
    } catch (const std::exception& e) {
        qCDebug(lcReset) << "⚠️ AppResetService: stopListening failed — " << e.what();
    } catch (...) {
        qCDebug(lcReset) << "⚠️ AppResetService: stopListening failed";
    }
}

QCoro::Task<> AppResetService::resetTillSync(bool clearMemos)
{
    // The try covers both the call of the hook and the wait for its task, so a failure at the
    // start or half way is logged and the caller carries on.
    try {
        if (const auto resetHook = hookOf(&Neighbours::resetTillSync)) {
            auto reset = resetHook(clearMemos);
            co_await std::move(reset);
        }
    } catch (const std::exception& e) {
        qCDebug(lcReset) << "⚠️ till-sync reset failed: " << e.what();
    } catch (...) {
        qCDebug(lcReset) << "⚠️ till-sync reset failed";
    }
}

QCoro::Task<ResetOutcome> AppResetService::logout()
{
    qCDebug(lcReset) << "🔄 AppResetService.logout — stopping listener, clearing login state";
    stopListener();
    if (const auto disarm = hookOf(&Neighbours::disarmIdleLock))
        disarm();
    co_await resetTillSync(false);

    // The logged-in flag is written first, so a logout cut short by a later failure has already
    // recorded the till as signed out.
    Session& s = Session::instance();
    // One after another, in this order; the first failure ends the logout.
    const std::vector<std::function<QCoro::Task<PrefResult>()>> steps = {
        [&s] { return s.setLoggedIn(false); },
        [&s] { return s.setIsDetailFound(false); },
        [&s] { return s.setServerDeviceId({}); },
        [&s] { return s.setDeviceName({}); },
        [&s] { return s.setDeviceId({}); },
        [&s] { return s.setAuthToken({}); },
        [&s] { return s.setRefreshToken({}); },
        [&s] { return s.setEmployeeUuid({}); },
        [&s] { return s.setEmpFirstName({}); },
        [&s] { return s.setEmpLastName({}); },
        [&s] { return s.setUsername({}); },
        [&s] { return s.setUserData({}); },
        [&s] { return s.setLockCodeMatch({}); },
        [&s] { return s.setTillDevice({}); },
        [&s] { return s.setPosDeviceId({}); },
        [&s] { return s.setPosDeviceTitle({}); },
        [&s] { return s.setPosPaymentDeviceIds({}); },
        [&s] { return s.setRecordId({}); },
        [&s] { return s.setOrderId({}); },
        [&s] { return s.setIsAbleToLogout(false); },
        [] { return SharedPref::setSharedData(SharedPref::fcmTokenRegistered(), QString()); },
        [] { return SharedPref::setSharedData(SharedPref::lastOrderDownSyncTimestamp(), QStringLiteral("0")); },
    };
    // A QCoro task starts running as soon as it is created, which is why the list holds functions
    // and not tasks: each write begins only when its step is called here. If setDeviceId fails,
    // for example, the login flag, detail flag, server device id and device name are already
    // reset, and the tokens after it are untouched.
    for (const auto& step : steps) {
        auto write = step();
        const PrefResult r = co_await std::move(write);
        if (!r.ok)
            co_return failed(r);
    }
    co_return ResetOutcome{};
}

QCoro::Task<int> AppResetService::unsentWorkCount()
{
    auto query = DatabaseHelper::instance().rawQuery(unsentWorkSql());
    auto rows = co_await std::move(query);
    // A failed read gives -1 and not 0, because emptyWorkingTables wipes without a copy only on
    // exactly 0. An unreadable count is therefore handled as if unsent work were present.
    if (!rows || rows->empty()) {
        AppErrors::report(rows ? QStringLiteral("no answer") : rows.error().message, {},
                          QStringLiteral("AppResetService.unsentWorkCount"), ErrorSeverity::recoverable);
        co_return -1;
    }
    co_return static_cast<int>(rows->front().value(QStringLiteral("unsent")).toInt());
}

QCoro::Task<QString> AppResetService::keepDatabaseCopy()
{
    DatabaseHelper& db = DatabaseHelper::instance();
    // Local time down to the millisecond, so that copies taken shortly after one another get
    // different names.
    const QString stamp = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    const QString path = db.filePath() + QStringLiteral(".before-reset-") + stamp;
    // Create the file user-only first, so that the copy never exists with wider permissions.
    {
        QFile target(path);
        // An existing file is never overwritten. This case and a failed create both return an
        // empty path, which emptyWorkingTables takes as the sign not to wipe.
        if (target.exists() || !target.open(QIODevice::WriteOnly)) {
            AppErrors::report(QStringLiteral("cannot create ") + path, {}, QStringLiteral("AppResetService.keepDatabaseCopy"),
                              ErrorSeverity::critical);
            co_return QString();
        }
        target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        target.close();  // VACUUM INTO writes into an empty file and keeps its mode
    }
    // A consistent copy through the open connection (includes what is still in the WAL).
    const QString sql = QStringLiteral("VACUUM INTO ?");
    // The path is bound as a value, so quotes or spaces in it need no escaping.
    DbArgs args{DbValue(path)};
    auto copying = db.execute(sql, args);
    auto copied = co_await std::move(copying);
    if (!copied) {
        AppErrors::report(copied.error().message, {}, QStringLiteral("AppResetService.keepDatabaseCopy"),
                          ErrorSeverity::critical);
        // Removes the empty or half-written target, so that it is not mistaken for a usable copy.
        QFile::remove(path);
        co_return QString();
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    co_return path;
}

QCoro::Task<WipeOutcome> AppResetService::emptyWorkingTables(QString why, QString keepForDevice)
{
    // No sync of the store goes on writing into the tables being emptied.
    if (const auto stopSyncs = hookOf(&Neighbours::stopSyncs))
        stopSyncs();
    // With 3 unsent orders all taken on device A and keepForDevice A, the tables stay. If one of
    // them came from B, or keepForDevice is empty, a copy is made and then the tables are emptied.
    // With 0 unsent the tables are emptied at once, without copy or notice.
    WipeOutcome outcome;
    outcome.unsent = co_await unsentWorkCount();
    // A count of -1 comes in here too. If the device query then fails or returns nothing, control
    // falls through to the copy below, so the tables are kept only on a positive match.
    if (outcome.unsent != 0 && !keepForDevice.isEmpty()) {
        auto devices = co_await DatabaseHelper::instance().rawQuery(unsentDevicesSql());
        if (devices && !devices->empty()) {
            // One differing row is enough to make this false, including an order stored without a
            // device, which reads as an empty text.
            bool allTheSame = true;
            for (const DbRow& row : *devices)
                allTheSame = allTheSame && row.value(QStringLiteral("device")).toString() == keepForDevice;
            if (allTheSame) {
                // Signed to the same device again: its unsent work stays, to be uploaded as usual.
                AppErrors::report(QStringLiteral("%1: %2 unsent order(s) or payment(s) of this device kept")
                                      .arg(why)
                                      .arg(outcome.unsent),
                                  {}, QStringLiteral("AppResetService.emptyWorkingTables"), ErrorSeverity::expected);
                // ok stays true here, so a caller has to look at kept to tell tables left alone
                // from tables emptied.
                outcome.kept = true;
                co_return outcome;
            }
        }
    }
    if (outcome.unsent != 0) {
        // The -1 of a failed count must not reach staff as a number, so the text says "Some"
        // instead.
        const QString count = outcome.unsent < 0 ? QStringLiteral("Some") : QString::number(outcome.unsent);
        outcome.backupPath = co_await keepDatabaseCopy();
        if (outcome.backupPath.isEmpty()) {
            // Returning here, ahead of clearAllTables, is what keeps the only record of the unsent
            // work in place when no copy exists.
            outcome.ok = false;
            outcome.error = QStringLiteral("%1 order(s) or payment(s) not yet sent to the back office are on this till, "
                                           "and no copy of them could be kept, so nothing was emptied (%2). Free some "
                                           "space on the till and try again, or contact support.")
                                .arg(count, why);
            AppErrors::report(outcome.error, {}, QStringLiteral("AppResetService.emptyWorkingTables"),
                              ErrorSeverity::critical);
            outcome.notice = outcome.error;
            tell(outcome.notice);
            co_return outcome;
        }
        outcome.notice = QStringLiteral("%1 order(s) or payment(s) not yet sent to the back office were kept in a copy "
                                        "of the till's data before it was emptied (%2). Nothing was lost: contact "
                                        "support to send them. The copy is at %3")
                             .arg(count, why, outcome.backupPath);
        // Reported before staff are told, so the path of the copy is on record even if the notice
        // cannot be shown.
        AppErrors::report(outcome.notice, {}, QStringLiteral("AppResetService.emptyWorkingTables.backup"),
                          ErrorSeverity::recoverable);
        tell(outcome.notice);
    }
    const DbStatus wiped = co_await DatabaseHelper::instance().clearAllTables();
    if (!wiped.ok()) {
        // backupPath and notice keep their values when the wipe fails, so the caller still learns
        // where the copy is.
        outcome.ok = false;
        outcome.error = wiped.error().message;
    }
    co_return outcome;
}

QCoro::Task<ResetOutcome> AppResetService::fullReset()
{
    qCDebug(lcReset) << "🔄 AppResetService.fullReset — stopping listener, wiping DB & session";
    stopListener();
    if (const auto disarm = hookOf(&Neighbours::disarmIdleLock))
        disarm();
    co_await resetTillSync(true);

    // The wipe first (unsent work copied aside, or nothing emptied), then the session clear
    // and the two settings writes together; each runs until its first wait before the next starts.
    auto wipe = emptyWorkingTables(QStringLiteral("full reset"));
    // Awaited to its end before the session clear starts, so the unsent work is dealt with while
    // the session is still in place.
    const WipeOutcome wiped = co_await std::move(wipe);
    auto session = Session::instance().clear();
    auto fcm = SharedPref::setSharedData(SharedPref::fcmTokenRegistered(), QString());
    auto cutOff = SharedPref::setSharedData(SharedPref::lastOrderDownSyncTimestamp(), QStringLiteral("0"));
    // All three are awaited before any result is looked at, so one failed write does not cut off
    // the others. They run even when the wipe failed: the session is cleared although the tables
    // may still be full.
    const PrefResult cleared = co_await std::move(session);
    const PrefResult fcmWritten = co_await std::move(fcm);
    const PrefResult cutOffWritten = co_await std::move(cutOff);

    ResetOutcome outcome;
    // Copied ahead of the success check, so that a failed reset also passes on where the copy is
    // and what staff were told.
    outcome.backupPath = wiped.backupPath;
    outcome.notice = wiped.notice;
    if (!wiped.ok) {
        outcome.ok = false;
        outcome.error = wiped.error;
    } else {
        // A wipe error takes precedence; otherwise the first failure in this order is the one
        // returned. If both settings writes fail, the caller sees the fcm one.
        for (const PrefResult* r : {&cleared, &fcmWritten, &cutOffWritten})
            if (!r->ok) {
                outcome.ok = false;
                outcome.error = r->error;
                break;
            }
    }
    co_return outcome;
}

}  // namespace tabrune
