/*
 * Sorts SQLite errors into storage failures and others, words them for staff, and passes storage
 * failures to one process-wide sink. sqliteError calls notify on the thread that met the error,
 * while setSink may run on another, so a mutex guards the sink.
 */
#include "core/database/storage_failure.h"

#include <sqlite3.h>

#include <mutex>

namespace tabrune::storage {

namespace {

std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

Sink& sinkSlot()
{
    static Sink sink;
    return sink;
}

// Extended codes keep the primary code in their low byte: SQLITE_IOERR_WRITE, 778, gives 10, which
// is SQLITE_IOERR.
int primary(const DbError& error) { return error.code & 0xff; }

}  // namespace

bool isStorageFull(const DbError& error) { return primary(error) == SQLITE_FULL; }

bool isStorageFailure(const DbError& error)
{
    const int code = primary(error);
    return code == SQLITE_FULL || code == SQLITE_IOERR || code == SQLITE_READONLY;
}

QString failureText(const DbError& error, const QString& fallback)
{
    if (isStorageFull(error))
        return QStringLiteral("The till's storage is full, so this change was not saved. Nothing saved before was lost. "
                              "Free some space on the till, then try again.");
    if (primary(error) == SQLITE_READONLY)
        return QStringLiteral("The till's storage cannot be written to (it became read-only), so this change was not "
                              "saved. Nothing saved before was lost. Restart the till; if it happens again, contact "
                              "support.");
    if (primary(error) == SQLITE_IOERR)
        return QStringLiteral("The till could not write to its storage, so this change was not saved. Nothing saved "
                              "before was lost. Try again; if it keeps failing, contact support.");
    if (!fallback.isEmpty())
        return fallback;
    return QStringLiteral("This change could not be saved. Nothing saved before was lost. Please try again.");
}

void setSink(Sink sink)
{
    std::lock_guard lock(sinkMutex());
    sinkSlot() = std::move(sink);
}

void notify(const DbError& error)
{
    if (!isStorageFailure(error))
        return;
    // Copied under the lock and called after it is released, so a slow sink holds up no other
    // thread and may itself call setSink without deadlock.
    Sink sink;
    {
        std::lock_guard lock(sinkMutex());
        sink = sinkSlot();
    }
    if (sink)
        sink(error);
}

}  // namespace tabrune::storage
