// What the order repositories cost beside plain SQLite inserts of the same rows in one
// transaction, in the same run: merging a 100-line server order over its local copy (also
// against SQLite's C API writing the same rows in the same iterations, "x_baseline"), and writing
// a 100-line local order (line by line as the item dialogs do, and in one batch).
#include "../support/baseline.h"
#include "core/database/database_helper.h"
#include "data/repositories/cart_line_repository.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_entry_repository.h"
#include "data/repositories/order_merge_repository.h"
#include "data/repositories/order_store_support.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using namespace tabrune;
using Json = nlohmann::ordered_json;

// Lines per order in the repository and the plain SQLite benchmarks alike, so their times compare
// directly.
constexpr int kLines = 100;

// Blocks until the task has finished, so that the plain benchmark functions can call the coroutine
// interfaces. The task is taken by rvalue and used up: pass a fresh call, not a task kept for
// later.
template <class T>
T await(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

// `dir` must stay the first member: the helper's path comes from it, and being destroyed last it
// removes the directory only after `db` and `helper` are gone.
struct OpenDatabase {
    QTemporaryDir dir;
    std::unique_ptr<DatabaseHelper> helper;
    Database db;

    OpenDatabase() : helper(std::make_unique<DatabaseHelper>(dir.filePath(QStringLiteral("bench.db"))))
    {
        auto opened = await(helper->database());
        if (!opened)
            qFatal("%s", qPrintable(opened.error().message));
        db = *opened;
    }
};

// Builds the order through JSON, the form fromJson() takes. Whole-number amounts are in hundredths
// of what the plain inserts write: 450 + n here is 4.5 + n / 100.0 there, and 57500 is 575.0.
// Change one side and the other has to follow, or the benchmarks stop writing the same rows.
records::order::OrderDetails serverOrder()
{
    Json lines = Json::array();
    for (int n = 0; n < kLines; ++n)
        lines.push_back(Json{{"localItemId", "line-" + std::to_string(n)},
                             {"itemId", "item-" + std::to_string(n % 17)},
                             {"title", "Soup of the day"},
                             {"quantity", 1 + n % 3},
                             {"itemPrice", 450 + n},
                             {"itemTotalPrice", 450 + n},
                             {"orderItemStatus", "Accepted"},
                             {"modifiedAtTimestamp", 1700000000000LL + n},
                             {"orderPunchTimeStamp", 1700000000000LL},
                             {"taxes", Json::array({{{"taxId", "gst"}, {"taxTitle", "GST"}, {"taxPercentage", 15}, {"taxAmount", 68}}})},
                             {"itemCustomizations",
                              Json::array({{{"itemCustomizationId", "c1"},
                                            {"customizationOptions", Json::array({{{"title", "Extra cheese"}, {"price", 1.5}}})}}})}});
    // The totals are fixed figures, not summed from the lines: 50000 plus 15% tax, 7500, is 57500.
    Json order = {{"localOrderId", "order-1"}, {"orderId", "server-1"}, {"posOrderId", "12"}, {"orderType", "DineIn"},
                  {"orderStatus", "Accepted"}, {"paymentStatus", "Pending"}, {"orderSubTotal", 50000}, {"orderTotal", 57500},
                  {"orderTaxes", Json::array({{{"taxId", "gst"}, {"taxAmount", 7500}}})},
                  {"orderStatusLogs", Json::array({{{"sequenceNumber", 1}, {"orderStatus", "Ordered"}}})},
                  {"itemRequestList", lines}};
    return records::order::OrderDetails::fromJson(order);
}

// A database holding the local copy of the server order, and the merge of that order over it.
struct MergeOverLocalCopy {
    // Declared before `merge`, which is constructed from its helper.
    OpenDatabase open;
    data::OrderMergeRepository merge{*open.helper};
    records::order::OrderDetails order = serverOrder();
    data::OrderStoreContext context{100, QStringLiteral("Till"), QStringLiteral("till-1")};

    // Stores the order once, so that each later run() finds a copy already there. Without this the
    // first measured merge would be a plain insert. If it fails, the benchmark's loop does not
    // start.
    explicit MergeOverLocalCopy(benchmark::State& state)
    {
        if (!await(merge.insertOrderFromSocket(order, context)))  // the local copy
            state.SkipWithError("first store failed");
    }
    // Hands over the same order and context each time, so the iterations repeat one merge instead
    // of adding orders.
    DbResult<data::SocketInsertResult> run() { return await(merge.insertOrderFromSocket(order, context)); }
};

// Building the database, the order and the first copy happens before the loop and is not timed.
void BM_MergeServerOrderOverLocalCopy(benchmark::State& state)
{
    MergeOverLocalCopy merging(state);
    for (auto _ : state) {
        auto stored = merging.run();
        if (!stored)
            state.SkipWithError(qPrintable(stored.error().message));
    }
}
// Real time, because a commit spends much of its time waiting for the disk, which CPU time would
// leave out.
BENCHMARK(BM_MergeServerOrderOverLocalCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

// The rows the merge writes, by SQLite's C API on a connection of its own to the same file, with
// the till's journal settings: the old copy's lines, taxes and options removed, the order row
// updated, 100 lines with a tax and an option each inserted, in one transaction.
class RawMerge {
public:
    // The file and its tables must exist already: the open has no create flag and the statements
    // are prepared against those tables. Construct it after the database has been opened through
    // the helper.
    explicit RawMerge(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            qFatal("raw open failed");
        // Both settings belong to a connection, not to the file, so this one needs its own. The
        // timeout makes it wait up to five seconds for a lock the helper's connection holds
        // instead of failing at once.
        sqlite3_exec(db_, "PRAGMA synchronous = FULL; PRAGMA busy_timeout = 5000;", nullptr, nullptr, nullptr);
        // A separate order row, raw-1, so the raw writes never touch the lines of order-1, which
        // the merge works on in the same file.
        sqlite3_exec(db_, "INSERT INTO OrderTable (orderId, orderId1) VALUES ('raw-1', 'raw-server-1')", nullptr, nullptr, nullptr);
        // The position in this array is the index into `statements_`, and run() uses the numbers:
        // 0 to 2 delete, 3 updates the order, 4 to 6 insert a line, its tax and its option. Taxes
        // and options are deleted before the lines because their subqueries find the item ids
        // through OrderItemTable; with the lines gone first they would match nothing.
        const char* sql[] = {
            "DELETE FROM ItemTaxTable WHERE itemId IN (SELECT itemId FROM OrderItemTable WHERE orderId = ?1)",
            "DELETE FROM ItemCustomizationTable WHERE itemId IN (SELECT itemId FROM OrderItemTable WHERE orderId = ?1)",
            "DELETE FROM OrderItemTable WHERE orderId = ?1",
            "UPDATE OrderTable SET orderSubTotal = ?2, orderTotal = ?3, orderStatus = ?4 WHERE orderId = ?1",
            "INSERT INTO OrderItemTable (orderId, localItemId, itemUuid, itemTitle, quantity, itemPrice, itemTotalPrice, "
            "orderItemStatus, modifiedAt, punchAt, isKotPrint, isKotSend, itemSequenceNo) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            "INSERT INTO ItemTaxTable (itemId, localItemId, taxUuid, taxTitle, taxPercentage, taxAmount) VALUES (?, ?, ?, ?, ?, ?)",
            "INSERT INTO ItemCustomizationTable (itemId, localItemId, optionItems) VALUES (?, ?, ?)"};
        for (size_t i = 0; i < std::size(sql); ++i)
            if (sqlite3_prepare_v2(db_, sql[i], -1, &statements_[i], nullptr) != SQLITE_OK)
                qFatal("raw prepare failed: %s", sqlite3_errmsg(db_));
    }
    // Finalizes before closing, as SQLite refuses to close a connection with live statements.
    ~RawMerge()
    {
        for (sqlite3_stmt* s : statements_)
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    // Returns true only if the begin, each step and the commit all succeeded. The first call
    // deletes nothing; each later call replaces the 100 lines left by the one before, so the
    // tables do not grow.
    bool run()
    {
        // Takes the write lock at once, so any wait for the other connection happens here and not
        // partway through the writes.
        bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        // SQLITE_TRANSIENT makes SQLite copy the text. That is needed because several callers pass
        // a temporary string that is gone before the statement is stepped.
        const auto text = [](sqlite3_stmt* s, int at, const std::string& value) {
            sqlite3_bind_text(s, at, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        };
        // The step stands left of && so that it still runs after an earlier failure, while `ok`,
        // once false, stays false. The reset lets the statement be bound again for the next line.
        const auto step = [&ok](sqlite3_stmt* s) {
            ok = sqlite3_step(s) == SQLITE_DONE && ok;
            sqlite3_reset(s);
        };
        for (int i = 0; i < 3; ++i) {
            text(statements_[i], 1, "raw-1");
            step(statements_[i]);
        }
        sqlite3_stmt* update = statements_[3];
        text(update, 1, "raw-1");
        sqlite3_bind_double(update, 2, 500.0);
        sqlite3_bind_double(update, 3, 575.0);
        text(update, 4, "Accepted");
        step(update);
        sqlite3_stmt* line = statements_[4];
        sqlite3_stmt* tax = statements_[5];
        sqlite3_stmt* option = statements_[6];
        for (int n = 0; n < kLines; ++n) {
            const std::string lineId = "line-" + std::to_string(n);
            text(line, 1, "raw-1");
            text(line, 2, lineId);
            text(line, 3, "item-" + std::to_string(n % 17));
            text(line, 4, "Soup of the day");
            sqlite3_bind_int(line, 5, 1 + n % 3);
            sqlite3_bind_double(line, 6, 4.5 + n / 100.0);
            sqlite3_bind_double(line, 7, 4.5 + n / 100.0);
            text(line, 8, "Accepted");
            text(line, 9, std::to_string(1700000000000LL + n));
            sqlite3_bind_int64(line, 10, 1700000000000LL);
            text(line, 11, "false");
            text(line, 12, "false");
            sqlite3_bind_int64(line, 13, 1700000000000LL);
            step(line);
            // Read before the tax insert, which would replace it with the tax row's id. Both the
            // tax and the option need the line's id.
            const sqlite3_int64 itemId = sqlite3_last_insert_rowid(db_);
            sqlite3_bind_int64(tax, 1, itemId);
            text(tax, 2, lineId);
            text(tax, 3, "gst");
            text(tax, 4, "GST");
            sqlite3_bind_int(tax, 5, 15);
            sqlite3_bind_double(tax, 6, 0.68);
            step(tax);
            sqlite3_bind_int64(option, 1, itemId);
            text(option, 2, lineId);
            text(option, 3, R"([{"title":"Extra cheese","price":1.5}])");
            step(option);
        }
        // Any failed step turns the commit into a rollback. The trailing `&& ok` keeps the result
        // false even when the rollback itself succeeds.
        ok = sqlite3_exec(db_, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
        return ok;
    }

private:
    sqlite3* db_ = nullptr;
    // One slot per entry of the constructor's array, in the same order; the two must keep the same
    // length. Slots start null, which sqlite3_finalize accepts.
    sqlite3_stmt* statements_[7] = {};
};

// The merge and the C API's writes of the same rows, in the same iterations.
void BM_MergeAgainstRawSqlite(benchmark::State& state)
{
    // Comes first because it creates the database file that `raw` then opens. Being destroyed in
    // reverse order, `raw` closes its connection before the directory is removed.
    MergeOverLocalCopy merging(state);
    RawMerge raw(merging.open.dir.filePath(QStringLiteral("bench.db")));
    bool failed = false;
    // The run is called left of `|| failed`, so both sides keep writing in each iteration after a
    // failure, and one failure is remembered to the end.
    bench::againstBaseline(
        state,
        [&] { failed = !merging.run() || failed; },
        [&] { failed = !raw.run() || failed; });
    if (failed)
        state.SkipWithError("a merge or the raw writes failed");
}
// Manual time, as the loop holds both the merge and its baseline and the whole iteration would
// count the two together.
BENCHMARK(BM_MergeAgainstRawSqlite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// The same rows written by plain prepared inserts in one transaction: the old copy's lines,
// taxes and options removed, the order row updated, then 100 lines, taxes and options.
void BM_RawRowsOfTheMerge(benchmark::State& state)
{
    // Uses a database of its own and goes through the application's connection class, so unlike
    // RawMerge its time includes that layer. The order row is added once up front, for the update
    // in each iteration to hit.
    OpenDatabase open;
    (void)await(open.db.execute(QStringLiteral("INSERT INTO OrderTable (orderId, orderId1) VALUES ('order-1', 'server-1')")));
    for (auto _ : state) {
        auto done = await(open.db.transaction([](SqliteConnection& c) -> DbStatus {
            // Used by both child deletes, which must run while the order's lines still exist to be
            // looked up.
            const QString sub = QStringLiteral("itemId IN (SELECT itemId FROM OrderItemTable WHERE orderId = ?)");
            TABRUNE_DB_TRY(c.execute(QStringLiteral("DELETE FROM ItemTaxTable WHERE ") + sub, {QStringLiteral("order-1")}));
            TABRUNE_DB_TRY(c.execute(QStringLiteral("DELETE FROM ItemCustomizationTable WHERE ") + sub, {QStringLiteral("order-1")}));
            TABRUNE_DB_TRY(c.execute(QStringLiteral("DELETE FROM OrderItemTable WHERE orderId = ?"), {QStringLiteral("order-1")}));
            TABRUNE_DB_TRY(c.execute(QStringLiteral("UPDATE OrderTable SET orderSubTotal = ?, orderTotal = ?, orderStatus = ? "
                                                    "WHERE orderId = ?"),
                                     {500.0, 575.0, QStringLiteral("Accepted"), QStringLiteral("order-1")}));
            // The values mirror RawMerge::run() line by line; keep the two alike, or their times
            // no longer describe the same rows.
            for (int n = 0; n < kLines; ++n) {
                TABRUNE_DB_TRY(c.execute(
                    QStringLiteral("INSERT INTO OrderItemTable (orderId, localItemId, itemUuid, itemTitle, quantity, itemPrice, "
                                   "itemTotalPrice, orderItemStatus, modifiedAt, punchAt, isKotPrint, isKotSend, itemSequenceNo) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {QStringLiteral("order-1"), QStringLiteral("line-%1").arg(n), QStringLiteral("item-%1").arg(n % 17),
                     QStringLiteral("Soup of the day"), 1 + n % 3, 4.5 + n / 100.0, 4.5 + n / 100.0,
                     QStringLiteral("Accepted"), QString::number(1700000000000LL + n), qint64(1700000000000LL),
                     QStringLiteral("false"), QStringLiteral("false"), qint64(1700000000000LL)}));
                // Must be taken before the tax insert, which changes the last row id.
                const qint64 itemId = c.lastInsertRowId();
                TABRUNE_DB_TRY(c.execute(QStringLiteral("INSERT INTO ItemTaxTable (itemId, localItemId, taxUuid, taxTitle, "
                                                        "taxPercentage, taxAmount) VALUES (?, ?, ?, ?, ?, ?)"),
                                         {itemId, QStringLiteral("line-%1").arg(n), QStringLiteral("gst"), QStringLiteral("GST"),
                                          15, 0.68}));
                TABRUNE_DB_TRY(c.execute(QStringLiteral("INSERT INTO ItemCustomizationTable (itemId, localItemId, optionItems) "
                                                        "VALUES (?, ?, ?)"),
                                         {itemId, QStringLiteral("line-%1").arg(n),
                                          QStringLiteral(R"([{"title":"Extra cheese","price":1.5}])")}));
            }
            return {};
        }));
        if (!done)
            state.SkipWithError(qPrintable(done.error().message));
    }
}
BENCHMARK(BM_RawRowsOfTheMerge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

data::NewOrderLine localLine(const QString& orderId, int n)
{
    data::NewOrderLine line;
    line.orderId = orderId;
    line.localItemId = QStringLiteral("%1-line-%2").arg(orderId).arg(n);
    line.itemUuid = QStringLiteral("item-%1").arg(n % 17);
    line.itemTitle = QStringLiteral("Soup of the day");
    line.quantity = 1 + n % 3;
    line.itemPrice = 4.5 + n / 100.0;
    // A fixed time as text, so the clock is not read per line and each run writes the same values.
    line.createdAt = QStringLiteral("1700000000000");
    line.modifiedAt = line.createdAt;
    return line;
}

// `Batch` is a compile-time choice, so neither variant carries a branch on it in its measured
// loop.
template <bool Batch>
void BM_InsertLocalOrder(benchmark::State& state)
{
    OpenDatabase open;
    data::OrderEntryRepository entry(*open.helper);
    data::CartLineRepository cart(*open.helper);
    int orderNumber = 0;
    for (auto _ : state) {
        // A new id for each iteration, since earlier orders stay in the database. The tables
        // therefore grow by 100 lines an iteration, unlike in the merge benchmarks.
        const QString orderId = QStringLiteral("local-%1").arg(++orderNumber);
        data::NewOrder order;
        order.orderId = orderId;
        order.orderType = QStringLiteral("DineIn");
        // Stored in a call of its own in both variants, before any line, and counted in the time.
        if (!await(entry.insertOrder(order, data::OrderEntryContext{})))
            state.SkipWithError("order failed");
        if constexpr (Batch) {
            // As a reorder writes its lines: all in the caller's one transaction.
            auto job = [orderId](SqliteConnection& c) -> DbStatus {
                for (int n = 0; n < kLines; ++n)
                    TABRUNE_DB_TRY(data::OrderEntryRepository::insertOrderItemIn(c, localLine(orderId, n)));
                return {};
            };
            if (!await(data::runTransaction(*open.helper, std::move(job))))
                state.SkipWithError("lines failed");
        } else {
            // As the item dialogs add them: each line with its order update in its own transaction.
            for (int n = 0; n < kLines; ++n) {
                // Built anew for each line, so nothing carries over from the previous one.
                data::AddLineRequest add;
                add.order.orderId = orderId;
                add.order.orderType = order.orderType;
                add.line = localLine(orderId, n);
                add.lineAmount = add.line.itemPrice;
                add.mergeIntoEqualLine = false;
                if (!await(cart.addLine(add)))
                    state.SkipWithError("line failed");
            }
        }
    }
}
// Named explicitly, so reports show what is measured instead of the template argument.
BENCHMARK(BM_InsertLocalOrder<true>)->Name("BM_InsertLocalOrder100LinesOneTransaction")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
// Only five iterations, because each makes 100 separate addLine calls.
BENCHMARK(BM_InsertLocalOrder<false>)->Name("BM_InsertLocalOrder100LinesLineByLine")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The baseline for the local order: the order row and its 100 lines go into one transaction,
// whereas the batch variant stores the order in a separate call first. The columns are written out
// here by hand, so a change to what the repositories store has to be repeated here for the
// comparison to hold.
void BM_RawRowsOfTheLocalOrder(benchmark::State& state)
{
    OpenDatabase open;
    int orderNumber = 0;
    for (auto _ : state) {
        // Numbered like the repository variants' orders, so this database also gains one order of
        // 100 lines per iteration.
        const QString orderId = QStringLiteral("raw-%1").arg(++orderNumber);
        auto done = await(open.db.transaction([orderId](SqliteConnection& c) -> DbStatus {
            TABRUNE_DB_TRY(c.execute(QStringLiteral("INSERT INTO OrderTable (orderId, orderType, orderStatus, paymentStatus, "
                                                    "pointOfSale) VALUES (?, 'DineIn', 'Accepted', 'Pending', 'PosApp')"),
                                     {orderId}));
            for (int n = 0; n < kLines; ++n)
                TABRUNE_DB_TRY(c.execute(
                    QStringLiteral("INSERT INTO OrderItemTable (orderId, localItemId, itemUuid, itemTitle, quantity, itemPrice, "
                                   "orderItemStatus, createdAt, modifiedAt, deleteFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {orderId, QStringLiteral("%1-line-%2").arg(orderId).arg(n), QStringLiteral("item-%1").arg(n % 17),
                     QStringLiteral("Soup of the day"), 1 + n % 3, 4.5 + n / 100.0, QStringLiteral("Accepted"),
                     QStringLiteral("1700000000000"), QStringLiteral("1700000000000"), QStringLiteral("false")}));
            return {};
        }));
        if (!done)
            state.SkipWithError(qPrintable(done.error().message));
    }
}
// 30 iterations, like the batch variant, so both tables grow to 3,000 lines and the averages cover
// the same sizes.
BENCHMARK(BM_RawRowsOfTheLocalOrder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

}  // namespace
