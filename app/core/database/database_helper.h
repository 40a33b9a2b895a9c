#pragma once
// The owner of the till's one SQLite database. It opens the file once per process on its worker
// thread, brings the schema to the current version on that first open (creating it from nothing
// or upgrading an older file) and hands the same open database to every caller.
//
// The file is the client word followed by "Pos.db" in the user's documents folder. It is the
// till's only copy of orders and payments not yet sent, so the connection writes in WAL mode with
// synchronous=FULL: a committed transaction survives a killed process or a power cut. The file
// and its journal files are the user's own (mode 0600). The worker copies the log into the file
// whenever the till is quiet, and the till closes the database when it quits, so the file itself
// holds the day's data and no log is left behind.

#include "core/database/database.h"
#include "core/database/db_result.h"
#include "core/database/sqlite_connection.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace tabrune {

class DatabaseHelper {
public:
    // The process's one owner, created on first use at `defaultFilePath()`.
    static DatabaseHelper& instance();

    // An owner of the database file at `filePath`, with a worker of its own that copies the log
    // into the file once it has been quiet for `idleCheckpoint` after a write. The till uses
    // `instance()`; tests make their own on a temporary folder.
    explicit DatabaseHelper(QString filePath, std::chrono::milliseconds idleCheckpoint = DbWorker::kIdleCheckpoint);
    ~DatabaseHelper();
    DatabaseHelper(const DatabaseHelper&) = delete;
    DatabaseHelper& operator=(const DatabaseHelper&) = delete;

    // The file name: the client word followed by "Pos.db".
    static QString fileName();
    // The folder `instance()` uses: the user's documents folder unless `setFolder` chose another.
    static QString folder();
    // Chooses the folder of `instance()`'s file; only before its first use (tests).
    static void setFolder(const QString& folder);
    static QString defaultFilePath();
    // Creates `folder()` (for this user alone) when it is missing; the failure says why.
    static DbStatus prepareFolder();
    QString filePath() const { return path_; }

    // Where the upgrade of account ledgers finds the till's device identifier in the account.
    // Called on the thread that asks for the database, before the open runs. None: empty.
    void setDeviceIdSource(std::function<QString()> source);

    // Failures of `query`, `insert` and `clearAllTables` are also handed to this reporter, with
    // the source tags "DatabaseHelper.queryTable", "DatabaseHelper.insertData" and
    // "DatabaseHelper.clearTables", on the caller's thread.
    using ErrorReporter = std::function<void(const DbError& error, const QString& source)>;
    static void setErrorReporter(ErrorReporter reporter);

    // The open database. The first call opens the file; callers that arrive while that open
    // runs share it. A failed open reaches every caller that waited on it, leaves the file as it
    // was, and the next call tries again.
    QCoro::Task<DbResult<Database>> database();
    // The open alone, as a future that completes on the worker.
    QFuture<DbStatus> open();
    bool isOpen() const;
    // How many times the file has been opened (once, unless opens failed).
    int openAttempts() const;
    // Closes the database once the jobs queued before it have run, and waits for that: SQLite
    // copies the log into the file and removes the log. The orderly quit calls it. A later use
    // opens the file again.
    DbStatus close();
    // How many times the worker copied the log into the file while the till was quiet.
    int idleCheckpoints() const;

    // The operations of `Database`, each opening the database first when needed.
    QCoro::Task<DbResult<DbRows>> rawQuery(QString sql, DbArgs args = {});
    QCoro::Task<DbResult<qint64>> execute(QString sql, DbArgs args = {});
    QCoro::Task<DbResult<qint64>> update(QString table, DbValues values, QString where = {}, DbArgs whereArgs = {});
    QCoro::Task<DbResult<qint64>> remove(QString table, QString where = {}, DbArgs whereArgs = {});
    QCoro::Task<DbResult<std::vector<DbBatch::Outcome>>> commit(DbBatch batch, bool collectResults = true);

    // Every row of `table`, in no particular order.
    QCoro::Task<DbResult<DbRows>> query(QString table);
    // Inserts `row`, replacing a row with the same primary or unique key; the new rowid.
    QCoro::Task<DbResult<qint64>> insert(QString table, DbValues row);
    // Deletes every row of `table`; the number deleted.
    QCoro::Task<DbResult<qint64>> deleteAll(QString table);
    // Empties the 40 tables of the till's working data in one transaction and restarts their
    // AUTOINCREMENT counters; all or nothing. The logs, the print queue and a few tables the
    // till needs across a reset keep their rows.
    QCoro::Task<DbStatus> clearAllTables();

    // True when `table` has a column named exactly `column`. Runs on the worker, on the
    // connection given (the schema steps call it while the open is still running).
    static DbResult<bool> columnExists(SqliteConnection& connection, const QString& table, const QString& column);

private:
    static DbStatus openAndMigrate(SqliteConnection& slot, const QString& path, const QString& deviceId);
    static DbStatus openExisting(SqliteConnection& slot, const QString& path, const QString& deviceId);
    static void report(const DbError& error, const QString& source);

    QString path_;
    std::shared_ptr<DbWorker> worker_;
    mutable std::mutex mutex_;
    bool opened_ = false;
    bool closesAsItGoes_ = false;  // the process's owner: closed at the process's end
    int openAttempts_ = 0;
    QFuture<DbStatus> pending_;
    std::function<QString()> deviceIdSource_;
};

}  // namespace tabrune
