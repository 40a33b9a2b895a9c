#pragma once
// Brings the till back to a signed-out state.
//  - logout: signs the account out of this till but keeps the brand, the local database and
//    the till-to-till memos.
//  - fullReset: wipes the till: the working tables of the local database, every session and
//    settings key, the till-to-till state with its memos.
// Both stop the realtime listener and disarm the idle lock before anything else; neither stops
// the background workers nor navigates (the caller shows the next screen).
//
// The parts of other areas that a reset stops are reached through hooks the application
// entry sets, so that this service depends on nothing above it.

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace tabrune {

struct ResetOutcome {
    bool ok = true;
    QString error;
    // fullReset: where the copy of the database was kept before the wipe (unsent orders or
    // payments were present); empty when no copy was needed.
    QString backupPath;
};

class AppResetService {
public:
    struct Hooks {
        std::function<void()> stopListener;          // the realtime event service
        std::function<void()> disarmIdleLock;        // the idle lock
        // Resets the till-to-till inbox, discovery, sync service and master till; with true the
        // memos of finished orders and foreign customers too. Never fails.
        std::function<QCoro::Task<>(bool clearMemos)> resetTillSync;
    };
    static Hooks& hooks();

    // A failing settings write ends the logout at that step with its error; the earlier steps
    // stay done.
    static QCoro::Task<ResetOutcome> logout();
    // The wipe, the session clear and the two settings writes run together and all run to
    // their end; the outcome carries the first failure.
    static QCoro::Task<ResetOutcome> fullReset();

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
