// A print job written to a real SQLite table and read back keeps every value and its kind.
#include "domain/entities/print/print_job.h"

#include "core/database/schema/tables.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace print_job_sqlite_test {

using namespace tabrune;
using namespace tabrune::records;
using namespace tabrune::records::print;

namespace {

// A minimal in-memory database: binds a row's values by column and reads rows back with
// their storage classes.
class MemoryDb {
public:
    // SQLite gives every ":memory:" connection a private, empty database that vanishes on close,
    // so rows from one test can't reach another.
    MemoryDb() { sqlite3_open(":memory:", &db_); }
    // sqlite3_close refuses to close while statements are open, which is why insert and first
    // finalize theirs before they return.
    ~MemoryDb() { sqlite3_close(db_); }

    // ASSERT_EQ needs a void function and leaves just this one on failure; the calling test
    // carries on with its next line.
    void exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_); }

    // Names and question marks are gathered in cell order, and the bind loop walks the cells in
    // that same order, so mark n belongs to name n. Cells A and B give INSERT INTO t ("A","B")
    // VALUES (?,?). False means the SQL didn't compile, for example because of an unknown column,
    // or the table refused the row.
    bool insert(const char* table, const DbRow& row)
    {
        QStringList names, marks;
        for (const auto& [name, value] : row.cells()) {
            names << QLatin1Char('"') + name + QLatin1Char('"');
            marks << QStringLiteral("?");
        }
        const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(QLatin1String(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                                   .toUtf8();
        sqlite3_stmt* st = nullptr;
        // A failed prepare leaves st null, so there is nothing to finalize on this early return.
        if (sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            return false;
        // SQLite numbers parameters from 1, while the result columns read in first start at 0.
        int i = 1;
        for (const auto& [name, v] : row.cells()) {
            switch (v.type()) {
            case DbValue::Type::Null:
                sqlite3_bind_null(st, i);
                break;
            case DbValue::Type::Integer:
                sqlite3_bind_int64(st, i, *v.integer());
                break;
            case DbValue::Type::Real:
                sqlite3_bind_double(st, i, *v.real());
                break;
            case DbValue::Type::Text: {
                const QByteArray t = v.text()->toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. The array dies at
                // the end of this case, well before sqlite3_step runs.
                sqlite3_bind_text(st, i, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
                break;
            }
            case DbValue::Type::Blob: {
                const QByteArray b = *v.blob();
                // The explicit size lets zero bytes through, such as the third byte of the payload
                // in job().
                sqlite3_bind_blob(st, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
                break;
            }
            }
            ++i;
        }
        // An INSERT yields no rows, so success is SQLITE_DONE; a broken constraint shows up here
        // as another code.
        const bool ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
        return ok;
    }

    // Reads at most one row and returns a row without cells when the query finds none.
    DbRow first(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
        std::vector<std::pair<QString, DbValue>> cells;
        if (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const QString name = QString::fromUtf8(sqlite3_column_name(st, c));
                // This is the storage class of the value itself, not the column's declared type,
                // so a number stored as text would show up as Text.
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    cells.emplace_back(name, DbValue(static_cast<qint64>(sqlite3_column_int64(st, c))));
                    break;
                case SQLITE_FLOAT:
                    cells.emplace_back(name, DbValue(sqlite3_column_double(st, c)));
                    break;
                case SQLITE_TEXT:
                    cells.emplace_back(name, DbValue(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                                        sqlite3_column_bytes(st, c))));
                    break;
                case SQLITE_BLOB:
                    cells.emplace_back(name, DbValue(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)),
                                                                sqlite3_column_bytes(st, c))));
                    break;
                // SQLITE_NULL is the one class left, and it becomes an empty DbValue so the column
                // stays present.
                default:
                    cells.emplace_back(name, DbValue());
                }
            }
        }
        sqlite3_finalize(st);
        return DbRow(std::move(cells));
    }

private:
    sqlite3* db_ = nullptr;
};

// The queue table as the till's schema creates it, with its limits and checks.
QByteArray printJobsTable() { return schema::printJobs().createSql().toUtf8(); }

PrintJob::NewJob job()
{
    PrintJob::NewJob n;
    n.action = PrintAction::settlementPay;
    n.jobId = QStringLiteral("8b0e8f2a-1c3d-4e5f-9a0b-1c2d3e4f5a6b");
    // A whole number of milliseconds, so the stored 1700000000123 loses nothing.
    n.now = MicroDateTime::utc(1700000000123000);
    // The length is needed: without it the array would stop at the zero byte and hold two bytes
    // instead of four.
    n.payload = QByteArray("\x1b\x40\x00\xff", 4);
    n.printType = PrintType::bot;
    n.printerId = QStringLiteral("P1");
    n.printerIp = QStringLiteral("127.0.0.1");
    n.printerType = PrinterType::receipt;
    n.printedLines = List<QString>({QStringLiteral("Total 12.50")});
    n.itemKeys = List<KotItemKey>({KotItemKey{QStringLiteral("u1"), 1000}});
    return n;
}

}  // namespace

TEST(PrintJobTable, RowSurvivesTheDatabase)
{
    MemoryDb db;
    db.exec(printJobsTable().constData());
    const PrintJob written = PrintJob::create(job());
    ASSERT_TRUE(db.insert(db::PrintJobs::table, written.toMap()));
    const DbRow stored = db.first("SELECT * FROM PrintJobs");
    EXPECT_EQ(stored, written.toMap());  // every value comes back with its storage class
    const PrintJob read = PrintJob::fromMap(stored);
    EXPECT_EQ(read.payload, written.payload);
    EXPECT_EQ(read.createdAt.millisecondsSinceEpoch(), 1700000000123);
    // The rows are compared, not the jobs, because a time read from a row doesn't keep the zone it
    // was created with.
    EXPECT_EQ(read.toMap(), written.toMap());
}

// Both builders must shorten 5000-character texts before they reach the table's checks:
// encodeFailure first, then create.
TEST(PrintJobTable, ALongEncoderErrorStillInsertsItsFailureRow)
{
    MemoryDb db;
    db.exec(printJobsTable().constData());
    auto n = job();
    n.errorMessage = QString(5000, QLatin1Char('x'));
    n.remarks = QString(5000, QLatin1Char('y'));
    EXPECT_TRUE(db.insert(db::PrintJobs::table, PrintJob::encodeFailure(n).toMap()));
    // The first row is still in the table, so the second job gets its own id. The long texts stay
    // in n and go through create this time.
    n.jobId = QStringLiteral("9b0e8f2a-1c3d-4e5f-9a0b-1c2d3e4f5a6b");
    n.status = PrintJobStatus::skipped;
    n.failureReason = FailureReason::noPrinter;
    EXPECT_TRUE(db.insert(db::PrintJobs::table, PrintJob::create(n).toMap()));
}

}  // namespace print_job_sqlite_test
