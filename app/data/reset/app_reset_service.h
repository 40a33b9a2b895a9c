#pragma once
// Brings the till back to a signed-out state.
//  - logout: signs the account out of this till but keeps the brand, the local database and
//    the till-to-till memos.
//  - fullReset: wipes the till: the working tables of the local database (unsent work copied
//    aside first), every session and settings key, the till-to-till state with its memos.
// Both stop the realtime listener and disarm the idle lock before anything else; neither stops
// the background workers nor navigates (the caller shows the next screen).
//
// The parts of other areas that a reset stops are reached through hooks the application
// entry sets, so that this service depends on nothing above it.

#include "core/lifecycle/scoped_link.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace tabrune {

// What emptying the working tables did with the work not yet uploaded.
struct WipeOutcome {
    bool ok = true;        // false: nothing was emptied (`error` says why)
    QString error;
    int unsent = 0;        // unsent orders and payments found (-1: they could not be counted)
    bool kept = false;     // the tables were kept as they were: the work belongs to the new binding
    QString backupPath;    // the copy of the database taken before the tables were emptied
    QString notice;        // what staff were told; empty when there was nothing to tell
};

struct ResetOutcome {
    bool ok = true;
    QString error;
    // fullReset: where the copy of the database was kept before the wipe (unsent orders or
    // payments were present); empty when no copy was needed.
    QString backupPath;
    // fullReset: what staff were told of the unsent work (kept in a copy, and where); empty
    // when there was nothing to tell.
    QString notice;
};

class AppResetService {
public:
    // What the reset asks of the areas above the data layer; the start builds the `Link` with
    // them and owns it (a test builds its own). An unset one is skipped.
    struct Neighbours {
        std::function<void()> stopListener;          // the realtime event service
        std::function<void()> disarmIdleLock;        // the idle lock
        // Resets the till-to-till inbox, discovery, sync service and master till; with true the
        // memos of finished orders and foreign customers too. Never fails.
        std::function<QCoro::Task<>(bool clearMemos)> resetTillSync;
        // Stops the store's syncs in progress, so that none writes into emptied tables.
        std::function<void()> stopSyncs;
        // Tells staff what became of unsent work (a copy kept, or nothing emptied and why).
        std::function<void(const QString& notice)> tellStaff;
    };
    using Link = ScopedLink<Neighbours>;

    // A failing settings write ends the logout at that step with its error; the earlier steps
    // stay done.
    static QCoro::Task<ResetOutcome> logout();
    // The wipe (through `emptyWorkingTables`), then the session clear and the two settings
    // writes together; all run to their end and the outcome carries the first failure.
    static QCoro::Task<ResetOutcome> fullReset();

    // The one way the working tables are emptied (signing the till to a device, pairing with a
    // code, the full reset, the back office removing the device). Work not yet uploaded is never
    // dropped silently: when every unsent order was taken on `keepForDevice` (the device the till
    // is being bound to again) the tables are kept as they are; otherwise a user-only copy of the
    // database is kept first and staff are told where and why (`why` names the action). When no
    // copy can be made, nothing is emptied and the outcome says so.
    static QCoro::Task<WipeOutcome> emptyWorkingTables(QString why, QString keepForDevice = {});

    // Unsent work in the database: orders not yet accepted by the back office (never synced,
    // or changed after their last sync) and payments still held here. -1 when it cannot be read.
    static QCoro::Task<int> unsentWorkCount();
    // Keeps a copy of the database file beside it (mode 0600, time-stamped name); the path,
    // or an empty text when the copy failed (reported).
    static QCoro::Task<QString> keepDatabaseCopy();

private:
    static void stopListener();
    static QCoro::Task<> resetTillSync(bool clearMemos);
};

}  // namespace tabrune
