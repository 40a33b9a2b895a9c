#include "core/database/database_helper.h"

#include "core/config/app_string.h"

#include "core/database/schema/schema_builder.h"
#include "core/database/write_ahead_log.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <future>


namespace tabrune {

namespace {

std::mutex& settingsMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString& folderOverride()
{
    static QString folder;
    return folder;
}

DatabaseHelper::ErrorReporter& reporter()
{
    static DatabaseHelper::ErrorReporter instance;
    return instance;
}

}  // namespace

DatabaseHelper& DatabaseHelper::instance()
{
    static DatabaseHelper helper(defaultFilePath());
    // The process's owner goes as the process ends: it closes then (see the destructor).
    helper.closesAsItGoes_ = true;
    return helper;
}

DatabaseHelper::DatabaseHelper(QString filePath, std::chrono::milliseconds idleCheckpoint)
    : path_(std::move(filePath)), worker_(std::make_shared<DbWorker>(idleCheckpoint))
{
}

DatabaseHelper::~DatabaseHelper()
{
    // The open job refers to this owner; let it finish first.
    QFuture<DbStatus> pending;
    {
        std::lock_guard lock(mutex_);
        pending = pending_;
    }
    if (pending.isValid())
        pending.waitForFinished();
    // The process's owner goes as the process ends: the jobs queued so far run, and the connection
    // closes, so whatever the quit still wrote is in the file, not left in a log.
    if (closesAsItGoes_)
        (void)close();
}

QString DatabaseHelper::fileName()
{
    // The client word followed by "Pos.db", as the configuration applied at start names it.
    return AppString::dbName;
}

QString DatabaseHelper::folder()
{
    {
        std::lock_guard lock(settingsMutex());
        if (!folderOverride().isEmpty())
            return folderOverride();
    }
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void DatabaseHelper::setFolder(const QString& folder)
{
    std::lock_guard lock(settingsMutex());
    folderOverride() = folder;
}

DbStatus DatabaseHelper::prepareFolder()
{
    const QString dir = folder();
    if (dir.isEmpty())
        return DbError{SQLITE_CANTOPEN, QStringLiteral("The documents folder is not available")};
    if (QFileInfo(dir).isDir())
        return {};
    // A fresh account may have no documents folder yet: made for this user alone.
    if (!QDir().mkpath(dir))
        return DbError{SQLITE_CANTOPEN, QStringLiteral("The folder %1 could not be created").arg(dir)};
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return {};
}

QString DatabaseHelper::defaultFilePath()
{
    const QString dir = folder();
    if (dir.isEmpty())
        return {};  // no documents folder: the open reports it
    return QDir(dir).filePath(fileName());
}

void DatabaseHelper::setDeviceIdSource(std::function<QString()> source)
{
    std::lock_guard lock(mutex_);
    deviceIdSource_ = std::move(source);
}

void DatabaseHelper::setErrorReporter(ErrorReporter r)
{
    std::lock_guard lock(settingsMutex());
    reporter() = std::move(r);
}

void DatabaseHelper::report(const DbError& error, const QString& source)
{
    ErrorReporter r;
    {
        std::lock_guard lock(settingsMutex());
        r = reporter();
    }
    if (r)
        r(error, source);
}

bool DatabaseHelper::isOpen() const
{
    std::lock_guard lock(mutex_);
    return opened_;
}

int DatabaseHelper::openAttempts() const
{
    std::lock_guard lock(mutex_);
    return openAttempts_;
}

DbStatus DatabaseHelper::close()
{
    // Waited for without Qt's future: the process's owner also closes as the process ends, when
    // Qt's thread pool (which a future's wait consults) may already be gone.
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    (void)worker_->submit([this, closed](SqliteConnection& connection) -> DbStatus {
        // The last connection's close copies the log into the file and removes it.
        connection.close();
        {
            std::lock_guard lock(mutex_);
            opened_ = false;
        }
        closed->set_value();
        return {};
    });
    done.wait();
    return {};
}

int DatabaseHelper::idleCheckpoints() const { return worker_->idleCheckpoints(); }

QFuture<DbStatus> DatabaseHelper::open()
{
    std::function<QString()> source;
    {
        std::lock_guard lock(mutex_);
        if (opened_)
            return QtFuture::makeReadyFuture(DbStatus());
        if (pending_.isValid() && !pending_.isFinished())
            return pending_;
        source = deviceIdSource_;
    }
    // Asked outside the lock: the source belongs to another part of the till.
    const QString deviceId = source ? source() : QString();
    std::lock_guard lock(mutex_);
    if (opened_)
        return QtFuture::makeReadyFuture(DbStatus());
    if (pending_.isValid() && !pending_.isFinished())
        return pending_;
    pending_ = worker_->submit([this, path = path_, deviceId](SqliteConnection& connection) -> DbStatus {
        if (connection.isOpen())
            return {};
        DbStatus status = openAndMigrate(connection, path, deviceId);
        std::lock_guard lock(mutex_);
        ++openAttempts_;
        if (status)
            opened_ = true;
        return status;
    });
    return pending_;
}

QCoro::Task<DbResult<Database>> DatabaseHelper::database()
{
    const DbStatus status = co_await open();
    if (!status)
        co_return status.error();
    co_return Database(worker_);
}

DbStatus DatabaseHelper::openAndMigrate(SqliteConnection& slot, const QString& path, const QString& deviceId)
{
    if (path.isEmpty())
        return DbError{SQLITE_CANTOPEN, QStringLiteral("The documents folder is not available")};
    // A new database is made only where no file exists: a file emptied to zero bytes held a
    // till's data once, and opening it as new would make the till look unpaired and unsold.
    const QFileInfo existing(path);
    if (existing.exists() && existing.size() == 0)
        return DbError{SQLITE_NOTADB, QStringLiteral("The database file %1 is damaged: it is empty").arg(path)};
    // The same for a log that holds the till's last writes but none SQLite could take.
    if (existing.exists())
        if (const auto why = wal::damage(path))
            return DbError{SQLITE_CORRUPT, *why};
    // The file holds the restaurant's sales: it is the user's own (0600), and SQLite gives its
    // journal files the mode of the file. A new file is created so before SQLite opens it; an
    // older file readable by others is narrowed to its owner once it opened (never widened).
    bool createdNow = false;
    if (!existing.exists()) {
        QFile created(path);
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return DbError{SQLITE_CANTOPEN,
                           QStringLiteral("Cannot open the database file %1: %2").arg(path, created.errorString())};
        createdNow = true;
    }
    DbStatus status = openExisting(slot, path, deviceId);
    if (!status) {
        if (createdNow)
            for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
                QFile::remove(file);
        return status;  // an existing file is left exactly as it was
    }
    for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        const QFileInfo info(file);
        const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        if (info.exists() && (info.permissions() & ~owner & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser)))
            QFile::setPermissions(file, info.permissions() & owner);
    }
    return status;
}

DbStatus DatabaseHelper::openExisting(SqliteConnection& slot, const QString& path, const QString& deviceId)
{
    auto opened = SqliteConnection::open(path);
    if (!opened)
        return opened.error();
    SqliteConnection connection = std::move(opened).value();

    // A file that is not a database, or is damaged, is refused before anything is written to it.
    auto check = connection.query(QStringLiteral("PRAGMA quick_check"));
    if (!check)
        return DbError{check.error().code,
                       QStringLiteral("The database file %1 cannot be read: %2").arg(path, check.error().message)};
    if (check->size() != 1 || check->front().cells().front().second.toString() != QLatin1String("ok")) {
        QStringList problems;
        for (const auto& row : *check)
            problems << row.cells().front().second.toString();
        return DbError{SQLITE_CORRUPT, QStringLiteral("The database file %1 is damaged: %2")
                                           .arg(path, problems.mid(0, 3).join(QStringLiteral("; ")))};
    }
    if (connection.isReadOnly())
        return DbError{SQLITE_READONLY, QStringLiteral("The database file %1 is read-only").arg(path)};

    // A file from a newer till holds tables and steps this one does not know: it is refused
    // before anything (even the journal mode) is written, so the newer till finds it as it left it.
    auto version = connection.userVersion();
    if (!version)
        return version.error();
    if (*version > schema::kCurrentVersion)
        return DbError{SQLITE_CANTOPEN,
                       QStringLiteral("The database file %1 was made by a newer version of the till "
                                      "(database version %2; this till knows up to %3). Update the till to open it.")
                           .arg(path)
                           .arg(*version)
                           .arg(schema::kCurrentVersion)};

    // Durability: WAL with a full sync at every commit.
    auto journal = connection.scalar(QStringLiteral("PRAGMA journal_mode = WAL"));
    if (!journal)
        return DbError{journal.error().code, QStringLiteral("Cannot prepare the database file %1: %2")
                                                 .arg(path, journal.error().message)};
    for (const char* pragma : {"PRAGMA synchronous = FULL", "PRAGMA busy_timeout = 5000"}) {
        if (auto set = connection.execute(QString::fromLatin1(pragma)); !set)
            return DbError{set.error().code,
                           QStringLiteral("Cannot prepare the database file %1: %2").arg(path, set.error().message)};
    }

    if (*version != schema::kCurrentVersion) {
        // The schema changes in one exclusive transaction: a failure leaves the file as it was.
        DbStatus built = connection.transaction(
            [&]() -> DbStatus {
                auto current = connection.userVersion();
                if (!current)
                    return current.error();
                schema::SchemaBuilder builder(connection, deviceId);
                if (*current == 0) {
                    if (DbStatus created = builder.createSchema(); !created)
                        return created;
                } else if (*current < schema::kCurrentVersion) {
                    if (DbStatus upgraded = builder.upgrade(*current); !upgraded)
                        return upgraded;
                } else if (*current > schema::kCurrentVersion) {
                    return DbError{SQLITE_CANTOPEN, QStringLiteral("The file was made by a newer version of the till")};
                }
                if (*current != schema::kCurrentVersion)
                    return connection.setUserVersion(schema::kCurrentVersion);
                return {};
            },
            true);
        if (!built)
            return DbError{built.error().code, QStringLiteral("Cannot bring the database file %1 to version %2: %3")
                                                   .arg(path)
                                                   .arg(schema::kCurrentVersion)
                                                   .arg(built.error().message)};
    }
    slot = std::move(connection);
    return {};
}

QCoro::Task<DbResult<DbRows>> DatabaseHelper::query(QString table)
{
    auto db = co_await database();
    if (!db)
        co_return db.error();
    if (!SqliteConnection::isIdentifier(table)) {
        DbError error{SQLITE_MISUSE, QStringLiteral("Invalid table name \"%1\"").arg(table)};
        report(error, QStringLiteral("DatabaseHelper.queryTable"));
        co_return error;
    }
    auto rows = co_await db->rawQuery(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
    if (!rows)
        report(rows.error(), QStringLiteral("DatabaseHelper.queryTable"));
    co_return rows;
}

QCoro::Task<DbResult<qint64>> DatabaseHelper::insert(QString table, DbValues row)
{
    auto db = co_await database();
    if (!db)
        co_return db.error();
    auto id = co_await db->insert(std::move(table), std::move(row), ConflictAlgorithm::Replace);
    if (!id)
        report(id.error(), QStringLiteral("DatabaseHelper.insertData"));
    co_return id;
}

QCoro::Task<DbResult<DbRows>> DatabaseHelper::rawQuery(QString sql, DbArgs args)
{
    auto db = co_await database();
    if (!db)
        co_return db.error();
    co_return co_await db->rawQuery(std::move(sql), std::move(args));
}

QCoro::Task<DbResult<qint64>> DatabaseHelper::execute(QString sql, DbArgs args)
{
    auto db = co_await database();
    if (!db)
        co_return db.error();
    co_return co_await db->execute(std::move(sql), std::move(args));
}

QCoro::Task<DbResult<qint64>> DatabaseHelper::update(QString table, DbValues values, QString where, DbArgs whereArgs)
{
    auto db = co_await database();
    if (!db)
        co_return db.error();
    co_return co_await db->update(std::move(table), std::move(values), std::move(where), std::move(whereArgs));
}

QCoro::Task<DbResult<qint64>> DatabaseHelper::remove(QString table, QString where, DbArgs whereArgs)
{
    auto db = co_await database();
    if (!db)
        co_return db.error();
    co_return co_await db->remove(std::move(table), std::move(where), std::move(whereArgs));
}

QCoro::Task<DbResult<std::vector<DbBatch::Outcome>>> DatabaseHelper::commit(DbBatch batch, bool collectResults)
{
    auto db = co_await database();
    if (!db)
        co_return db.error();
    co_return co_await db->commit(std::move(batch), collectResults);
}

QCoro::Task<DbResult<qint64>> DatabaseHelper::deleteAll(QString table)
{
    auto db = co_await database();
    if (!db)
        co_return db.error();
    co_return co_await db->remove(std::move(table));
}

QCoro::Task<DbStatus> DatabaseHelper::clearAllTables()
{
    auto db = co_await database();
    if (!db)
        co_return db.error();
    DbBatch batch;
    for (const QString& table : schema::SchemaBuilder::wipedTableNames()) {
        batch.remove(table);
        batch.remove(QStringLiteral("sqlite_sequence"), QStringLiteral("name = ?"), {table});
    }
    auto done = co_await db->commit(std::move(batch), false);
    if (!done) {
        report(done.error(), QStringLiteral("DatabaseHelper.clearTables"));
        co_return done.error();
    }
    co_return DbStatus();
}

DbResult<bool> DatabaseHelper::columnExists(SqliteConnection& connection, const QString& table, const QString& column)
{
    return connection.columnExists(table, column);
}

}  // namespace tabrune
