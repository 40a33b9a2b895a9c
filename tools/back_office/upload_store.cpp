/*
 * Keeps what the tills send in an SQLite file, such as raw uploads, orders, accounts, bookings and
 * trading days. `open` must come first, as it gives the worker its connection and creates the
 * tables. The other methods hand the worker a job with copies of their arguments and await its
 * future, except `savedFloors`, which blocks as `open` does. Documents are stored whole as JSON in
 * a `body` column, with the values the queries need repeated in columns beside it, so both have to
 * be written together. Jobs that read before they write do so inside one transaction.
 */
#include "back_office/upload_store.h"

#include "core/database/sqlite_connection.h"
#include "core/json/bounded_json.h"

#include <QCoro/QCoroFuture>
#include <QCryptographicHash>

namespace tabrune::back_office {

namespace {

// Run in this order at each open. IF NOT EXISTS makes that harmless for a file already in use, but
// it also means that editing a column here does not change a table that exists.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS uploads (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, "
    "path TEXT NOT NULL, body TEXT NOT NULL, receivedAt INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS orders (orderId TEXT PRIMARY KEY, localOrderId TEXT NOT NULL UNIQUE, "
    "invoiceNumber INTEGER NOT NULL, orderStatus TEXT, body TEXT NOT NULL, syncedAt INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS tokens (token TEXT PRIMARY KEY, kind TEXT NOT NULL, issuedAt INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS deviceBindings (deviceKey TEXT PRIMARY KEY, machineId TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS secrets (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
    // Trading days: `closedAt` 0 while open; one open day per employee.
    "CREATE TABLE IF NOT EXISTS cashUpDays (uuid TEXT PRIMARY KEY, employeeUuid TEXT NOT NULL, "
    "openedAt INTEGER NOT NULL, closedAt INTEGER NOT NULL DEFAULT 0, body TEXT NOT NULL, savedAt INTEGER NOT NULL)",
    "CREATE UNIQUE INDEX IF NOT EXISTS cashUpDaysOpen ON cashUpDays(employeeUuid) WHERE closedAt = 0",
    // One row: the whole floor plan.
    "CREATE TABLE IF NOT EXISTS floorPlan (id INTEGER PRIMARY KEY CHECK (id = 1), body TEXT NOT NULL, "
    "savedAt INTEGER NOT NULL)",
    // Table bookings, each kept whole as the back office answers it.
    "CREATE TABLE IF NOT EXISTS reservations (seq INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT NOT NULL UNIQUE, "
    "bookingStatus TEXT NOT NULL, reservedAt INTEGER NOT NULL, body TEXT NOT NULL)",
    // Customer accounts, each kept whole in the account form, with its ledger.
    "CREATE TABLE IF NOT EXISTS accounts (accountId TEXT PRIMARY KEY, localAccountId TEXT UNIQUE, "
    "body TEXT NOT NULL, updatedAt INTEGER NOT NULL)",
};

// Order states after which an order is no longer live.
const char* const kFinishedStates =
    "('Delivered','Completed','Settled','CancelByAdmin','CancelByRestaurant','CancelByCustomer','CancelByPos')";

// Tokens are kept only as their SHA-256: the file never holds a usable token.
QString tokenDigest(const QString& token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Lets ids arrive as text or as whole numbers: 7 gives "7". Null, fractions, objects and the rest
// give an empty text, which the callers treat as missing.
QString textOf(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<long long>());
    return {};
}

// The "body" of the first row `sql` selects, read as JSON (its fault kept); none when it selects
// no row.
DbResult<std::optional<JsonReadResult>> firstBody(SqliteConnection& c, const QString& sql, const DbArgs& args = {})
{
    // Three outcomes stay apart for the callers: the query failed, no row was found, or a row was
    // found whose text may still not read as JSON.
    auto rows = c.query(sql, args);
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<JsonReadResult>();
    return std::optional<JsonReadResult>(readBoundedJson(rows->front().value(QStringLiteral("body")).toString().toUtf8()));
}

}  // namespace

UploadStore::UploadStore() : worker_(std::make_unique<DbWorker>()) {}

UploadStore::~UploadStore() = default;

DbStatus UploadStore::open(const QString& path)
{
    auto future = worker_->submit([path](SqliteConnection& connection) -> DbStatus {
        auto opened = SqliteConnection::open(path);
        if (!opened)
            return opened.error();
        // Replaces the worker's own connection object, which is the one that jobs submitted later
        // are given.
        connection = std::move(opened.value());
        // A refusal does not stop the open, since the tables work in any journal mode.
        auto wal = connection.query(QStringLiteral("PRAGMA journal_mode=WAL"));
        (void)wal;
        for (const char* statement : kSchema) {
            auto made = connection.execute(QString::fromLatin1(statement));
            if (!made)
                return made.error();
        }
        return DbStatus::success();
    });
    // Blocks until the tables are there, so the caller learns of a bad path or a failed statement
    // before it submits other jobs.
    future.waitForFinished();
    return future.result();
}

// Appends one row per upload and merges nothing: the same body sent twice is kept twice. The bytes
// are stored as text read from UTF-8, so invalid sequences are not kept byte for byte.
QCoro::Task<DbStatus> UploadStore::recordUpload(QString kind, QString path, QByteArray body, qint64 nowMs)
{
    auto future = worker_->submit([kind, path, body, nowMs](SqliteConnection& c) -> DbStatus {
        DbValues row;
        row.set(QStringLiteral("kind"), kind);
        row.set(QStringLiteral("path"), path);
        row.set(QStringLiteral("body"), QString::fromUtf8(body));
        row.set(QStringLiteral("receivedAt"), nowMs);
        return c.insert(QStringLiteral("uploads"), row);
    });
    co_return co_await future;
}

// Stores an order under its `localOrderId` and returns it with the back office's numbers in it.
// The first upload gets a new `orderId` and invoice number; a later one with the same local id
// keeps both and replaces the rest of the order. The job is mutable because it stamps these values
// into its own copy.
QCoro::Task<DbResult<Json>> UploadStore::storeOrder(Json order, qint64 nowMs, Json origin)
{
    auto future = worker_->submit([order, nowMs, origin](SqliteConnection& c) mutable -> DbResult<Json> {
        const QString localId = textOf(order.value("localOrderId", Json()));
        if (localId.isEmpty())
            return DbError{1, QStringLiteral("The order has no localOrderId")};
        // Holds an error until the last step of the transaction sets it, as the transaction itself
        // passes back only a status.
        DbResult<Json> outcome = DbError{1, QStringLiteral("not stored")};
        const DbStatus done = c.transaction([&]() -> DbStatus {
            auto known = c.query(QStringLiteral("SELECT orderId, invoiceNumber, body FROM orders WHERE localOrderId = ?"),
                                 {localId});
            if (!known)
                return known.error();
            QString orderId;
            qint64 invoice = 0;
            // The till the order was first uploaded from, unless the order names one itself.
            auto namesTill = [](const Json& o) {
                // Only a parentUuid that is not empty counts; a posDeviceDetail without one is
                // treated as absent.
                return o.is_object() && o.contains("posDeviceDetail") && o["posDeviceDetail"].is_object() &&
                       !textOf(o["posDeviceDetail"].value("parentUuid", Json())).isEmpty();
            };
            // `origin` is only the fallback. If the kept order already names a till, that one is
            // used, so an order updated from a second till stays with its first.
            Json firstTill = origin;
            if (!known->empty()) {
                orderId = known->front().value(QStringLiteral("orderId")).toString();
                invoice = known->front().value(QStringLiteral("invoiceNumber")).toInt();
                auto before = readBoundedJson(known->front().value(QStringLiteral("body")).toString().toUtf8());
                if (before.ok() && namesTill(*before))
                    firstTill = (*before)["posDeviceDetail"];
            } else {
                // An empty table yields 1000, so the first order is number 1001 with the id
                // BO-1001. The highest number is read and used within one transaction, which keeps
                // two orders from getting the same one.
                auto last = c.scalar(QStringLiteral("SELECT COALESCE(MAX(invoiceNumber), 1000) FROM orders"));
                if (!last)
                    return last.error();
                invoice = last->toInt() + 1;
                orderId = QStringLiteral("BO-%1").arg(invoice);
            }
            // Wrapping the candidate in an object lets the same test apply to it; an origin
            // without a parentUuid is not written into the order.
            if (!namesTill(order) && namesTill(Json{{"posDeviceDetail", firstTill}}))
                order["posDeviceDetail"] = firstTill;
            // Written over whatever the till sent and before the dump below, so that the body
            // agrees with the columns.
            order["orderId"] = orderId.toStdString();
            order["fyInvoiceNumber"] = QString::number(invoice).toStdString();
            order["orderSyncedDateTimestamp"] = static_cast<long long>(nowMs);
            DbValues row;
            row.set(QStringLiteral("orderId"), orderId);
            row.set(QStringLiteral("localOrderId"), localId);
            row.set(QStringLiteral("invoiceNumber"), invoice);
            // An order without a status matches none of the finished states and so counts as live.
            row.set(QStringLiteral("orderStatus"), textOf(order.value("orderStatus", Json())));
            row.set(QStringLiteral("body"), QString::fromStdString(order.dump()));
            row.set(QStringLiteral("syncedAt"), nowMs);
            // For a known order `orderId` is unchanged, and being the primary key it makes Replace
            // swap the old row for the new one.
            auto written = c.insert(QStringLiteral("orders"), row, ConflictAlgorithm::Replace);
            if (!written)
                return written.error();
            outcome = order;
            return DbStatus::success();
        });
        if (!done)
            return done.error();
        return outcome;
    });
    co_return co_await future;
}

// Adds one to the order's print count inside its stored body. True means counted; false means that
// there is no such order, which is not an error.
QCoro::Task<DbResult<bool>> UploadStore::countBillPrinted(QString orderId)
{
    auto future = worker_->submit([orderId](SqliteConnection& c) -> DbResult<bool> {
        bool found = false;
        const DbStatus done = c.transaction([&]() -> DbStatus {
            // Either id may be given. Should it be the `orderId` of one order and the
            // `localOrderId` of another, the comparison in ORDER BY is 1 for the former, and DESC
            // puts that one first.
            auto rows = c.query(QStringLiteral("SELECT orderId, body FROM orders WHERE orderId = ? OR localOrderId = ? "
                                               "ORDER BY orderId = ? DESC LIMIT 1"),
                                {orderId, orderId, orderId});
            if (!rows)
                return rows.error();
            if (rows->empty())
                return DbStatus::success();
            auto read = readBoundedJson(rows->front().value(QStringLiteral("body")).toString().toUtf8());
            if (!read.ok() || !read->is_object())
                return DbError{1, QStringLiteral("The kept order cannot be read")};
            Json order = std::move(read).value();
            const Json& count = order.value("orderBillPrintCount", Json());
            // A missing count, or one that is not a whole number, starts from 0, so the first
            // print gives 1 and a kept 4 becomes 5.
            order["orderBillPrintCount"] = (count.is_number_integer() ? count.get<long long>() : 0LL) + 1;
            // `syncedAt` is left alone, so a print does not bring the order into
            // `orderStatusesSince` again.
            auto written = c.execute(QStringLiteral("UPDATE orders SET body = ? WHERE orderId = ?"),
                                     {QString::fromStdString(order.dump()), rows->front().value(QStringLiteral("orderId"))});
            if (!written)
                return written.error();
            found = true;
            return DbStatus::success();
        });
        if (!done)
            return done.error();
        return found;
    });
    co_return co_await future;
}

namespace {

// The kept body of the order whose `column` ("orderId" or "localOrderId") is `id`; none when
// there is no such order or its body does not read.
DbResult<std::optional<Json>> keptOrderBody(SqliteConnection& c, const char* column, const QString& id)
{
    // The column name goes straight into the SQL, as names cannot be bound, so it must stay one of
    // the two fixed names; the id is bound.
    auto body = firstBody(c, QStringLiteral("SELECT body FROM orders WHERE %1 = ?").arg(QLatin1String(column)), {id});
    if (!body)
        return body.error();
    if (!*body || !(*body)->ok())
        return std::optional<Json>();
    return std::optional<Json>(std::move(**body).value());
}

}  // namespace

// Answers in the order of the ids asked for, with one query each. Ids that are unknown or whose
// body does not read are left out, so the result can be shorter than the request and must not be
// matched to it by position.
QCoro::Task<DbResult<std::vector<Json>>> UploadStore::orders(QStringList orderIds)
{
    auto future = worker_->submit([orderIds](SqliteConnection& c) -> DbResult<std::vector<Json>> {
        std::vector<Json> found;
        for (const QString& id : orderIds) {
            auto kept = keptOrderBody(c, "orderId", id);
            if (!kept)
                return kept.error();
            if (*kept)
                found.push_back(std::move(**kept));
        }
        return found;
    });
    co_return co_await future;
}

QCoro::Task<DbResult<std::optional<Json>>> UploadStore::order(QString id)
{
    auto future = worker_->submit([id](SqliteConnection& c) -> DbResult<std::optional<Json>> {
        auto byOwnId = keptOrderBody(c, "orderId", id);
        // The back office's own id wins; in every other case the lookup by the till's local id
        // decides the result.
        if (byOwnId && *byOwnId)
            return byOwnId;
        return keptOrderBody(c, "localOrderId", id);
    });
    co_return co_await future;
}

QCoro::Task<DbResult<QStringList>> UploadStore::liveOrderIds()
{
    auto future = worker_->submit([](SqliteConnection& c) -> DbResult<QStringList> {
        // The NULL test is needed because in SQL `NULL NOT IN (...)` is not true, and an order
        // without a status would drop out of the live ones.
        auto rows = c.query(QStringLiteral("SELECT orderId FROM orders WHERE orderStatus IS NULL OR orderStatus NOT IN ") +
                            QLatin1String(kFinishedStates) + QStringLiteral(" ORDER BY invoiceNumber"));
        if (!rows)
            return rows.error();
        QStringList ids;
        for (const auto& row : *rows)
            ids << row.value(QStringLiteral("orderId")).toString();
        return ids;
    });
    co_return co_await future;
}

// Returns id and status of the orders synced at or after `sinceMs`, by invoice number. With 5000,
// an order synced at 5000 is included and one synced at 4999 is not.
QCoro::Task<DbResult<std::vector<std::pair<QString, QString>>>> UploadStore::orderStatusesSince(qint64 sinceMs)
{
    using Statuses = std::vector<std::pair<QString, QString>>;
    auto future = worker_->submit([sinceMs](SqliteConnection& c) -> DbResult<Statuses> {
        QString sql = QStringLiteral("SELECT orderId, orderStatus FROM orders WHERE syncedAt >= ?");
        // With 0 or less there is no earlier answer to update, so finished orders are left out.
        // With a real time they are included, which is how a caller learns that an order has
        // ended.
        if (sinceMs <= 0)
            sql += QStringLiteral(" AND (orderStatus IS NULL OR orderStatus NOT IN ") + QLatin1String(kFinishedStates) +
                   QStringLiteral(")");
        auto rows = c.query(sql + QStringLiteral(" ORDER BY invoiceNumber"), {sinceMs});
        if (!rows)
            return rows.error();
        Statuses out;
        for (const auto& row : *rows)
            out.emplace_back(row.value(QStringLiteral("orderId")).toString(), row.value(QStringLiteral("orderStatus")).toString());
        return out;
    });
    co_return co_await future;
}

namespace {

// The owed and cleared totals of an account's ledger, in minor units.
void settleTotals(Json& account)
{
    // Both totals are summed afresh from the whole ledger, so figures in the upload are
    // overwritten. LESS rows of 5000 and 2000 and an ADD row of 3000 give a `usedLimit` of 4000
    // and a `totalClearedBalance` of 3000.
    long long less = 0;
    long long add = 0;
    for (const Json& e : account.value("accountTransactionList", Json::array())) {
        const Json amount = e.value("transactionAmount", Json(0));
        // A fraction of a minor unit is cut off; an amount that is not a number counts as 0.
        const long long minor = amount.is_number() ? static_cast<long long>(amount.get<double>()) : 0;
        const std::string type = e.value("transactionType", Json("")).is_string() ? e["transactionType"].get<std::string>() : "";
        // Rows of another type, or with none, change neither total.
        if (type == "LESS")
            less += minor;
        else if (type == "ADD")
            add += minor;
    }
    account["usedLimit"] = less - add;
    account["totalClearedBalance"] = add;
}

// Merges an uploaded account with the kept one and writes it. It has to run inside the caller's
// transaction, as it looks up, numbers and writes in separate statements. With `seed`, an account
// that is already known is left as it is and a null value comes back.
DbResult<Json> keepAccount(SqliteConnection& c, Json upload, qint64 nowMs, bool seed)
{
    const QString localId = textOf(upload.value("localAccountId", Json()));
    QString accountId = textOf(upload.value("accountId", Json()));
    if (localId.isEmpty() && accountId.isEmpty())
        return DbError{1, QStringLiteral("The account has neither localAccountId nor accountId")};
    // Either id finds the account. The `? != ''` test switches the local id off when the upload
    // has none.
    auto known = c.query(QStringLiteral("SELECT accountId, body FROM accounts WHERE (localAccountId = ? AND ? != '') OR accountId = ?"),
                         {localId, localId, accountId});
    if (!known)
        return known.error();
    Json kept = Json::object();
    if (!known->empty()) {
        if (seed)
            return Json();  // a sample account is seeded once
        // The kept id wins over the one in the upload, so an account found by its local id does
        // not change its `accountId`.
        accountId = known->front().value(QStringLiteral("accountId")).toString();
        auto read = readBoundedJson(known->front().value(QStringLiteral("body")).toString().toUtf8());
        if (read.ok() && read.value().is_object())
            kept = std::move(read).value();
    } else if (accountId.isEmpty()) {
        auto count = c.scalar(QStringLiteral("SELECT COUNT(*) FROM accounts"));
        if (!count)
            return count.error();
        // Numbered from the rows present: an account without an id gets ACC-1001 in an empty table
        // and ACC-1003 when two are there.
        accountId = QStringLiteral("ACC-%1").arg(count->toInt() + 1001);
    }
    // The ledger: rows already kept stay; new ones (by their own id) are numbered and added.
    Json ledger = kept.value("accountTransactionList", Json::array());
    QStringList ids;
    for (const Json& e : ledger)
        ids << textOf(e.value("localAccountTransactionId", Json()));
    for (Json e : upload.value("accountTransactionList", Json::array())) {
        if (!e.is_object())
            continue;
        const QString txnId = textOf(e.value("localAccountTransactionId", Json()));
        // A row whose id is already kept is skipped, not updated, so sending the whole ledger
        // again adds only what is new. Noting the id below also drops repeats within one upload.
        if (!txnId.isEmpty() && ids.contains(txnId))
            continue;
        ids << txnId;
        // Rows that bring their own `id` keep it; otherwise the third row of account ACC-1001
        // becomes TXN-ACC-1001-3.
        if (textOf(e.value("id", Json())).isEmpty())
            e["id"] = QStringLiteral("TXN-%1-%2").arg(accountId).arg(ledger.size() + 1).toStdString();
        e["accountId"] = accountId.toStdString();
        ledger.push_back(std::move(e));
    }
    // Apart from the id, the ledger and the values worked out below, the upload replaces the kept
    // account; a field that only the kept copy had is gone afterwards.
    Json account = upload;
    account["accountId"] = accountId.toStdString();
    account["accountTransactionList"] = std::move(ledger);
    if (!seed)
        account["modifiedAtTimeStamp"] = static_cast<long long>(nowMs);
    // Has to follow the merged ledger, as it reads the rows from the account.
    settleTotals(account);
    DbValues row;
    row.set(QStringLiteral("accountId"), accountId);
    // NULL instead of an empty text: the column is UNIQUE, which allows many NULLs but just one
    // empty text.
    row.set(QStringLiteral("localAccountId"), localId.isEmpty() ? DbValue() : DbValue(localId));
    row.set(QStringLiteral("body"), QString::fromStdString(account.dump()));
    row.set(QStringLiteral("updatedAt"), nowMs);
    auto written = c.insert(QStringLiteral("accounts"), row, ConflictAlgorithm::Replace);
    if (!written)
        return written.error();
    return account;
}

}  // namespace

// Merges and stores one account and returns it as kept, with its id, its full ledger and its
// totals.
QCoro::Task<DbResult<Json>> UploadStore::storeAccount(Json account, qint64 nowMs)
{
    auto future = worker_->submit([account, nowMs](SqliteConnection& c) -> DbResult<Json> {
        DbResult<Json> outcome = DbError{1, QStringLiteral("not stored")};
        const DbStatus done = c.transaction([&]() -> DbStatus {
            outcome = keepAccount(c, account, nowMs, false);
            // Passes the failure on as the transaction's status, so that a failed merge does not
            // end as a success.
            return outcome.ok() ? DbStatus::success() : DbStatus(outcome.error());
        });
        if (!done)
            return done.error();
        return outcome;
    });
    co_return co_await future;
}

// Adds the accounts that are not yet known and skips the others, so payments and charges made
// since an earlier seeding survive. All share one transaction, and the first account that cannot
// be stored ends the call with its error. A value that is not a list is accepted and does nothing.
QCoro::Task<DbStatus> UploadStore::seedAccounts(Json accounts, qint64 nowMs)
{
    auto future = worker_->submit([accounts, nowMs](SqliteConnection& c) -> DbStatus {
        return c.transaction([&]() -> DbStatus {
            if (!accounts.is_array())
                return DbStatus::success();
            for (const Json& a : accounts) {
                if (!a.is_object())
                    continue;
                auto kept = keepAccount(c, a, nowMs, true);
                if (!kept)
                    return kept.error();
            }
            return DbStatus::success();
        });
    });
    co_return co_await future;
}

// An empty id asks for all accounts; an unknown one gives an empty list, not an error. Bodies that
// do not read are skipped.
QCoro::Task<DbResult<std::vector<Json>>> UploadStore::accounts(QString accountId)
{
    auto future = worker_->submit([accountId](SqliteConnection& c) -> DbResult<std::vector<Json>> {
        auto rows = accountId.isEmpty() ? c.query(QStringLiteral("SELECT body FROM accounts ORDER BY accountId"))
                                        : c.query(QStringLiteral("SELECT body FROM accounts WHERE accountId = ?"), {accountId});
        if (!rows)
            return rows.error();
        std::vector<Json> found;
        for (const auto& row : *rows) {
            auto read = readBoundedJson(row.value(QStringLiteral("body")).toString().toUtf8());
            if (read.ok())
                found.push_back(std::move(read).value());
        }
        return found;
    });
    co_return co_await future;
}

// Unlike `orders`, which follows the caller's ids, this goes by invoice number; an order whose
// body does not read is left out.
QCoro::Task<DbResult<std::vector<Json>>> UploadStore::allOrders()
{
    auto future = worker_->submit([](SqliteConnection& c) -> DbResult<std::vector<Json>> {
        auto rows = c.query(QStringLiteral("SELECT body FROM orders ORDER BY invoiceNumber"));
        if (!rows)
            return rows.error();
        std::vector<Json> found;
        for (const auto& row : *rows) {
            auto read = readBoundedJson(row.value(QStringLiteral("body")).toString().toUtf8());
            if (read.ok())
                found.push_back(std::move(read).value());
        }
        return found;
    });
    co_return co_await future;
}

// Files a new booking under a `reservationId` made here, replacing any the caller sent, and
// returns the stored form.
QCoro::Task<DbResult<Json>> UploadStore::saveReservation(Json reservation)
{
    auto future = worker_->submit([reservation](SqliteConnection& c) mutable -> DbResult<Json> {
        Json kept;
        const DbStatus done = c.transaction([&]() -> DbStatus {
            auto count = c.scalar(QStringLiteral("SELECT COUNT(*) FROM reservations"));
            if (!count)
                return count.error();
            // Padded to four digits: the first booking is RSV-0001, the twelfth RSV-0012. The id
            // is set before the dump, so the body carries it.
            reservation["reservationId"] = QStringLiteral("RSV-%1").arg(count->toInt() + 1, 4, 10, QLatin1Char('0')).toStdString();
            DbValues row;
            row.set(QStringLiteral("uuid"), textOf(reservation.value("uuid", Json())));
            // Status and time are repeated as columns because `reservations` filters and sorts by
            // them.
            row.set(QStringLiteral("bookingStatus"), textOf(reservation.value("bookingStatus", Json())));
            row.set(QStringLiteral("reservedAt"), reservation.value("reservationDateTimeStamp", Json(0)).get<qint64>());
            row.set(QStringLiteral("body"), QString::fromStdString(reservation.dump()));
            auto written = c.insert(QStringLiteral("reservations"), row);
            if (!written)
                return written.error();
            kept = reservation;
            return DbStatus::success();
        });
        if (!done)
            return done.error();
        return kept;
    });
    co_return co_await future;
}

// Returns one page together with the number of all bookings of that kind. Pages count from 0: page
// 2 of size 20 skips 40 rows.
QCoro::Task<DbResult<ReservationPage>> UploadStore::reservations(bool live, int pageNumber, int pageSize)
{
    auto future = worker_->submit([live, pageNumber, pageSize](SqliteConnection& c) -> DbResult<ReservationPage> {
        // Live: still to come (asked for or approved), soonest first; past: the rest, latest first.
        const QString where = live ? QStringLiteral("bookingStatus IN ('Requested','Approved')")
                                   : QStringLiteral("bookingStatus NOT IN ('Requested','Approved')");
        // `seq` breaks ties between bookings for the same time, so that a row does not move
        // between pages from one query to the next.
        const QString order = live ? QStringLiteral("reservedAt ASC, seq ASC") : QStringLiteral("reservedAt DESC, seq DESC");
        ReservationPage page;
        auto total = c.scalar(QStringLiteral("SELECT COUNT(*) FROM reservations WHERE ") + where);
        if (!total)
            return total.error();
        page.totalItems = total->toInt();
        // The offset is widened to 64 bits before the multiplication, so a high page number cannot
        // overflow an int.
        auto rows = c.query(QStringLiteral("SELECT body FROM reservations WHERE ") + where + QStringLiteral(" ORDER BY ") + order +
                                QStringLiteral(" LIMIT ? OFFSET ?"),
                            {pageSize, static_cast<qint64>(pageNumber) * pageSize});
        if (!rows)
            return rows.error();
        for (const auto& row : *rows) {
            auto read = readBoundedJson(row.value(QStringLiteral("body")).toString().toUtf8());
            if (read.ok())
                page.entries.push_back(std::move(read).value());
        }
        return page;
    });
    co_return co_await future;
}

// Changes status and note of one booking. False means that there is none with this uuid or that
// its body does not read; the note is overwritten even by an empty one.
QCoro::Task<DbResult<bool>> UploadStore::setReservationStatus(QString uuid, QString status, QString note)
{
    auto future = worker_->submit([uuid, status, note](SqliteConnection& c) -> DbResult<bool> {
        bool found = false;
        const DbStatus done = c.transaction([&]() -> DbStatus {
            auto body = c.scalar(QStringLiteral("SELECT body FROM reservations WHERE uuid = ?"), {uuid});
            if (!body)
                return body.error();
            if (body->isNull())
                return DbStatus::success();
            auto read = readBoundedJson(body->toString().toUtf8());
            if (!read.ok())
                return DbStatus::success();
            Json reservation = std::move(read).value();
            reservation["bookingStatus"] = status.toStdString();
            reservation["note"] = note.toStdString();
            // Column and body change together: `reservations` chooses rows by the column but
            // returns the body, and the two would otherwise disagree.
            auto written = c.execute(QStringLiteral("UPDATE reservations SET bookingStatus = ?, body = ? WHERE uuid = ?"),
                                     {status, QString::fromStdString(reservation.dump()), uuid});
            if (!written)
                return written.error();
            found = true;
            return DbStatus::success();
        });
        if (!done)
            return done.error();
        return found;
    });
    co_return co_await future;
}

// The whole plan goes into the single row with id 1, so each save replaces the one before.
QCoro::Task<DbStatus> UploadStore::saveFloors(Json floors, qint64 nowMs)
{
    const QString body = QString::fromStdString(floors.dump());
    auto future = worker_->submit([body, nowMs](SqliteConnection& c) -> DbStatus {
        DbValues row;
        row.set(QStringLiteral("id"), 1);
        row.set(QStringLiteral("body"), body);
        row.set(QStringLiteral("savedAt"), nowMs);
        auto written = c.insert(QStringLiteral("floorPlan"), row, ConflictAlgorithm::Replace);
        if (!written)
            return written.error();
        return DbStatus::success();
    });
    co_return co_await future;
}

// Blocks the caller instead of being awaited. An empty result means that no plan is saved; a plan
// that is there but does not read is an error, so it is not mistaken for a missing one.
DbResult<std::optional<Json>> UploadStore::savedFloors()
{
    auto future = worker_->submit([](SqliteConnection& c) -> DbResult<std::optional<Json>> {
        auto body = firstBody(c, QStringLiteral("SELECT body FROM floorPlan WHERE id = 1"));
        if (!body)
            return body.error();
        if (!*body)
            return std::optional<Json>();
        JsonReadResult& read = **body;
        if (!read.ok())
            return DbError{1, QStringLiteral("The saved floor plan is not JSON: ") + read.error().message};
        if (!read.value().is_array())
            return DbError{1, QStringLiteral("The saved floor plan is not a list of floors")};
        return std::optional<Json>(std::move(read).value());
    });
    future.waitForFinished();
    return future.result();
}

// Hands only the digest to the worker. Saving the same token again replaces its kind and issue
// time.
QCoro::Task<DbStatus> UploadStore::saveToken(QString token, QString kind, qint64 nowMs)
{
    token = tokenDigest(token);
    auto future = worker_->submit([token, kind, nowMs](SqliteConnection& c) -> DbStatus {
        DbValues row;
        row.set(QStringLiteral("token"), token);
        row.set(QStringLiteral("kind"), kind);
        row.set(QStringLiteral("issuedAt"), nowMs);
        return c.insert(QStringLiteral("tokens"), row, ConflictAlgorithm::Replace);
    });
    co_return co_await future;
}

// True only for a token saved with the same `kind`; a failed query counts as no.
QCoro::Task<bool> UploadStore::hasToken(QString token, QString kind)
{
    if (token.isEmpty())
        co_return false;
    token = tokenDigest(token);
    auto future = worker_->submit([token, kind](SqliteConnection& c) -> DbResult<DbValue> {
        return c.scalar(QStringLiteral("SELECT COUNT(*) FROM tokens WHERE token = ? AND kind = ?"), {token, kind});
    });
    const DbResult<DbValue> found = co_await future;
    co_return found.ok() && found->toInt() > 0;
}

QCoro::Task<DbStatus> UploadStore::dropToken(QString token)
{
    // Must be hashed as in `saveToken`, or the row would not be found.
    token = tokenDigest(token);
    auto future = worker_->submit([token](SqliteConnection& c) -> DbStatus {
        return c.remove(QStringLiteral("tokens"), QStringLiteral("token = ?"), {token});
    });
    co_return co_await future;
}

// Returns one lasting secret: the first candidate offered is stored, and later callers get that
// one back whatever they offer.
QCoro::Task<DbResult<QString>> UploadStore::tillSyncSecret(QString candidate)
{
    auto future = worker_->submit([candidate](SqliteConnection& c) -> DbResult<QString> {
        QString kept;
        const DbStatus done = c.transaction([&]() -> DbStatus {
            // OR IGNORE leaves an existing row untouched; reading the row afterwards in the same
            // transaction gives the valid secret in both cases.
            auto inserted = c.execute(QStringLiteral("INSERT OR IGNORE INTO secrets (name, value) VALUES ('tillSync', ?)"),
                                      {candidate});
            if (!inserted)
                return inserted.error();
            auto value = c.scalar(QStringLiteral("SELECT value FROM secrets WHERE name = 'tillSync'"));
            if (!value)
                return value.error();
            kept = value->toString();
            return DbStatus::success();
        });
        if (!done)
            return done.error();
        return kept;
    });
    co_return co_await future;
}

// Keeps devices and machines one to one. If a machine bound to device A is now bound to B, the row
// of A is removed, and Replace overwrites whatever machine B had before.
QCoro::Task<DbStatus> UploadStore::bindDevice(QString deviceKey, QString machineId)
{
    auto future = worker_->submit([deviceKey, machineId](SqliteConnection& c) -> DbStatus {
        return c.transaction([&]() -> DbStatus {
            // A machine is bound to one device at a time.
            auto cleared = c.remove(QStringLiteral("deviceBindings"), QStringLiteral("machineId = ?"), {machineId});
            if (!cleared)
                return cleared.error();
            DbValues row;
            row.set(QStringLiteral("deviceKey"), deviceKey);
            row.set(QStringLiteral("machineId"), machineId);
            return c.insert(QStringLiteral("deviceBindings"), row, ConflictAlgorithm::Replace);
        });
    });
    co_return co_await future;
}

// Maps each bound device key to its machine; a device without a binding has no entry.
QCoro::Task<DbResult<std::map<QString, QString>>> UploadStore::deviceBindings()
{
    auto future = worker_->submit([](SqliteConnection& c) -> DbResult<std::map<QString, QString>> {
        auto rows = c.query(QStringLiteral("SELECT deviceKey, machineId FROM deviceBindings"));
        if (!rows)
            return rows.error();
        std::map<QString, QString> bindings;
        for (const auto& row : *rows)
            bindings[row.value(QStringLiteral("deviceKey")).toString()] = row.value(QStringLiteral("machineId")).toString();
        return bindings;
    });
    co_return co_await future;
}

namespace {

// A stored day that does not read is an error here, not a missing day: otherwise `openNewDay`
// would find no open day and start another.
DbResult<std::optional<Json>> dayRow(SqliteConnection& c, const QString& sql, const DbArgs& args)
{
    auto body = firstBody(c, sql, args);
    if (!body)
        return body.error();
    if (!*body)
        return std::optional<Json>();
    if (!(*body)->ok())
        return DbError{1, QStringLiteral("A stored day cannot be read")};
    return std::optional<Json>(std::move(**body).value());
}

// Writes a day with its columns worked out from the body. Replace also removes a row that clashes
// on the index for open days, so a caller storing an open day has to deal with the employee's
// other open day first.
DbStatus keepDay(SqliteConnection& c, const Json& day, qint64 nowMs)
{
    DbValues row;
    row.set(QStringLiteral("uuid"), textOf(day.value("uuid", Json())));
    const Json employee = day.value("employeeDetail", Json::object());
    row.set(QStringLiteral("employeeUuid"), textOf(employee.is_object() ? employee.value("parentUuid", Json()) : Json()));
    row.set(QStringLiteral("openedAt"), static_cast<qint64>(day.value("dayOpeningAtTimeStamp", 0LL)));
    const bool closed = day.value("dayClosing", false) == true;
    const qint64 closedAt = static_cast<qint64>(day.value("dayClosingAtTimeStamp", 0LL));
    // 0 in `closedAt` stands for open, so a closed day without a closing time is stored as 1.
    row.set(QStringLiteral("closedAt"), closed ? std::max<qint64>(closedAt, 1) : qint64(0));
    row.set(QStringLiteral("body"), QString::fromStdString(day.dump()));
    row.set(QStringLiteral("savedAt"), nowMs);
    return c.insert(QStringLiteral("cashUpDays"), row, ConflictAlgorithm::Replace);
}

// A number of a day record: a number, else 0 (a text holding a number is read as one).
double dayFigure(const Json& v)
{
    if (v.is_number())
        return v.get<double>();
    if (v.is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(v.get<std::string>()).toDouble(&ok);
        return ok ? d : 0.0;
    }
    return 0.0;
}

}  // namespace

// Finds at most one day, as the partial index on `cashUpDays` allows one open day per employee.
QCoro::Task<DbResult<std::optional<Json>>> UploadStore::openDay(QString employeeUuid)
{
    auto future = worker_->submit([employeeUuid](SqliteConnection& c) {
        return dayRow(c, QStringLiteral("SELECT body FROM cashUpDays WHERE employeeUuid = ? AND closedAt = 0"), {employeeUuid});
    });
    co_return co_await future;
}

// Opens a day for an employee who has none open and returns it. The search for an open day, the
// new id and the write share one transaction, so two requests cannot both open one.
QCoro::Task<DbResult<Json>> UploadStore::openNewDay(QString employeeUuid, QString employeeName, double balance, qint64 nowMs)
{
    auto future = worker_->submit([=](SqliteConnection& c) -> DbResult<Json> {
        DbResult<Json> outcome = DbError{1, QStringLiteral("not stored")};
        const DbStatus done = c.transaction([&]() -> DbStatus {
            auto open = dayRow(c, QStringLiteral("SELECT body FROM cashUpDays WHERE employeeUuid = ? AND closedAt = 0"),
                               {employeeUuid});
            if (!open)
                return open.error();
            if (*open) {
                // Nothing went wrong in the database, so the transaction ends well and the refusal
                // travels in `outcome`. Code 2 sets it apart from the code 1 of "not stored".
                outcome = DbError{2, QStringLiteral("Day already opened")};
                return DbStatus::success();
            }
            auto count = c.scalar(QStringLiteral("SELECT COUNT(*) FROM cashUpDays"));
            if (!count)
                return count.error();
            Json day = Json::object();
            // Opened at 5000 with three days already kept, the id is DAY-5000-4.
            day["uuid"] = QStringLiteral("DAY-%1-%2").arg(nowMs).arg(count->toInt() + 1).toStdString();
            day["employeeDetail"] = {{"parentUuid", employeeUuid.toStdString()}, {"parentTitle", employeeName.toStdString()}};
            day["dayOpening"] = true;
            day["dayOpeningAtTimeStamp"] = static_cast<long long>(nowMs);
            day["dayOpeningBalance"] = balance;
            day["dayClosing"] = false;
            day["dayClosingAtTimeStamp"] = 0;
            // The figures are written out as 0, so a reader finds these keys in a day without
            // sales too.
            day["saleTotalMap"] = {{"Complementary", 0}, {"Card", 0}, {"Cash", 0}, {"Account", 0}};
            for (const char* key : {"cashSaleCount", "cashAccountAndVoucherSaleCount", "cashOut", "cashOrderRoundOffAmount",
                                    "cardSaleCount", "cardAccountAndVoucherSaleCount", "wastageCount",
                                    "complementarySaleCount", "discountCount"})
                day[key] = 0;
            day["cashupSettlementModeCount"] = Json::object();
            const DbStatus kept = keepDay(c, day, nowMs);
            if (!kept)
                return kept;
            outcome = day;
            return DbStatus::success();
        });
        if (!done)
            return done.error();
        return outcome;
    });
    co_return co_await future;
}

// Lays the closing figures over the employee's open day and closes it at `nowMs`. An empty result
// means that there was no open day, and nothing is written.
QCoro::Task<DbResult<std::optional<Json>>> UploadStore::closeOpenDay(QString employeeUuid, Json closing, qint64 nowMs)
{
    auto future = worker_->submit([=](SqliteConnection& c) -> DbResult<std::optional<Json>> {
        DbResult<std::optional<Json>> outcome = std::optional<Json>();
        const DbStatus done = c.transaction([&]() -> DbStatus {
            auto open = dayRow(c, QStringLiteral("SELECT body FROM cashUpDays WHERE employeeUuid = ? AND closedAt = 0"),
                               {employeeUuid});
            if (!open)
                return open.error();
            if (!*open)
                return DbStatus::success();
            Json day = **open;
            // Which day it is, whose it is and when it opened stay as stored, whatever `closing`
            // says; a value that is not an object adds no figures, but the day is closed all the
            // same.
            if (closing.is_object())
                for (const auto& [key, value] : closing.items())
                    if (key != "uuid" && key != "employeeDetail" && key != "dayOpeningAtTimeStamp")
                        day[key] = value;
            // Set after the merge, so `closing` can neither leave the day open nor choose its
            // closing time.
            day["dayClosing"] = true;
            day["dayClosingAtTimeStamp"] = static_cast<long long>(nowMs);
            // The round-off may arrive as text: "12.5" is stored as the number 12.5, and a missing
            // one as 0.
            day["cashOrderRoundOffAmount"] = dayFigure(day.value("cashOrderRoundOffAmount", Json(0)));
            const DbStatus kept = keepDay(c, day, nowMs);
            if (!kept)
                return kept;
            outcome = std::optional<Json>(day);
            return DbStatus::success();
        });
        if (!done)
            return done.error();
        return outcome;
    });
    co_return co_await future;
}

// Changes figures of a day that is already closed. The uuid comes from `closing` itself; without
// one, or when it names an open day or another employee's, the result is empty and nothing is
// written.
QCoro::Task<DbResult<std::optional<Json>>> UploadStore::correctClosedDay(QString employeeUuid, Json closing, qint64 nowMs)
{
    const QString uuid = closing.is_object() ? textOf(closing.value("uuid", Json())) : QString();
    auto future = worker_->submit([=](SqliteConnection& c) -> DbResult<std::optional<Json>> {
        DbResult<std::optional<Json>> outcome = std::optional<Json>();
        if (uuid.isEmpty())
            return outcome;
        const DbStatus done = c.transaction([&]() -> DbStatus {
            auto closed = dayRow(c, QStringLiteral("SELECT body FROM cashUpDays WHERE uuid = ? AND employeeUuid = ? AND closedAt <> 0"),
                                 {uuid, employeeUuid});
            if (!closed)
                return closed.error();
            if (!*closed)
                return DbStatus::success();
            Json day = **closed;
            // Beyond the fields that `closeOpenDay` protects, the closing time and both state
            // flags are kept too, as this is a correction and not a second closing.
            for (const auto& [key, value] : closing.items())
                if (key != "uuid" && key != "employeeDetail" && key != "dayOpeningAtTimeStamp" &&
                    key != "dayClosingAtTimeStamp" && key != "dayOpening" && key != "dayClosing")
                    day[key] = value;
            // Gives the correction its own time, so the time of closing stays readable beside it.
            day["editedAtTimeStamp"] = static_cast<long long>(nowMs);
            const DbStatus kept = keepDay(c, day, nowMs);
            if (!kept)
                return kept;
            outcome = std::optional<Json>(day);
            return DbStatus::success();
        });
        if (!done)
            return done.error();
        return outcome;
    });
    co_return co_await future;
}

// Takes a whole day as a till recorded it and makes it the stored copy. It is matched to a kept
// day first, so sending it again replaces that day instead of adding one. The result is the day in
// its stored form, with the employee under `employeeDetail`.
QCoro::Task<DbResult<Json>> UploadStore::syncDay(Json record, qint64 nowMs)
{
    auto future = worker_->submit([record, nowMs](SqliteConnection& c) mutable -> DbResult<Json> {
        if (!record.is_object())
            return DbError{1, QStringLiteral("The day is not an object")};
        const QString employee = textOf(record.value("employeeUuid", Json()));
        // Only a whole number counts as an opening time; anything else becomes 0 and is refused
        // below.
        const qint64 openedAt = record.value("dayOpeningAtTimeStamp", Json(0)).is_number_integer()
                                    ? record["dayOpeningAtTimeStamp"].get<long long>()
                                    : 0;
        if (employee.isEmpty() || openedAt <= 0)
            return DbError{1, QStringLiteral("The day names no employee or opening time")};
        DbResult<Json> outcome = DbError{1, QStringLiteral("not stored")};
        const DbStatus done = c.transaction([&]() -> DbStatus {
            QString uuid = textOf(record.value("uuid", Json()));
            // A known uuid decides. Otherwise the same employee and opening time mean the same
            // day, which covers a record that does not carry the uuid given here.
            auto known = c.query(QStringLiteral("SELECT uuid FROM cashUpDays WHERE uuid = ? OR (employeeUuid = ? AND "
                                                "openedAt = ?) ORDER BY (uuid = ?) DESC LIMIT 1"),
                                 {uuid, employee, openedAt, uuid});
            if (!known)
                return known.error();
            // The id stored first is kept, even when the record brings another.
            if (!known->empty())
                uuid = known->front().value(QStringLiteral("uuid")).toString();
            // Built from the opening time and the employee alone, so the same record leads to the
            // same id each time.
            if (uuid.isEmpty())
                uuid = QStringLiteral("DAY-%1-%2").arg(openedAt).arg(employee);
            // The employee's name: the record's, else the one the kept copy of the day has.
            QString name = textOf(record.value("employeeName", Json()));
            if (name.isEmpty()) {
                auto kept = dayRow(c, QStringLiteral("SELECT body FROM cashUpDays WHERE uuid = ?"), {uuid});
                if (kept && *kept)
                    name = textOf((**kept).value("employeeDetail", Json::object()).value("parentTitle", Json()));
            }
            // The record replaces the kept body as a whole: apart from the uuid and the name found
            // above, nothing of the old copy is carried over.
            Json day = record;
            day.erase("employeeUuid");
            day.erase("employeeName");
            day["uuid"] = uuid.toStdString();
            day["employeeDetail"] = {{"parentUuid", employee.toStdString()}, {"parentTitle", name.toStdString()}};
            if (!day.contains("saleTotalMap"))
                day["saleTotalMap"] = {{"Complementary", 0}, {"Card", 0}, {"Cash", 0}, {"Account", 0}};
            // An open copy of a day while another day of the employee is open: the older one is
            // closed first, so the employee keeps one open day.
            if (day.value("dayClosing", false) != true) {
                // Without this the day would clash with the other one on the index for open days.
                // `uuid <> ?` spares the day being stored, and `nowMs` serves as the closing time
                // in the column.
                auto others = c.execute(QStringLiteral("UPDATE cashUpDays SET closedAt = ? WHERE employeeUuid = ? AND "
                                                       "closedAt = 0 AND uuid <> ?"),
                                        {nowMs, employee, uuid});
                if (!others)
                    return others.error();
            }
            // Shares the transaction with the write that follows, so the day is not removed on its
            // own.
            auto removed = c.execute(QStringLiteral("DELETE FROM cashUpDays WHERE uuid = ?"), {uuid});
            if (!removed)
                return removed.error();
            const DbStatus kept = keepDay(c, day, nowMs);
            if (!kept)
                return kept;
            outcome = day;
            return DbStatus::success();
        });
        if (!done)
            return done.error();
        return outcome;
    });
    co_return co_await future;
}

// An empty uuid asks for the days of all employees, latest opening first; days whose body does not
// read are skipped.
QCoro::Task<DbResult<std::vector<Json>>> UploadStore::days(QString employeeUuid)
{
    auto future = worker_->submit([employeeUuid](SqliteConnection& c) -> DbResult<std::vector<Json>> {
        auto rows = employeeUuid.isEmpty()
                        ? c.query(QStringLiteral("SELECT body FROM cashUpDays ORDER BY openedAt DESC"))
                        : c.query(QStringLiteral("SELECT body FROM cashUpDays WHERE employeeUuid = ? ORDER BY openedAt DESC"),
                                  {employeeUuid});
        if (!rows)
            return rows.error();
        std::vector<Json> out;
        for (const auto& row : *rows) {
            auto read = readBoundedJson(row.value(QStringLiteral("body")).toString().toUtf8());
            if (read.ok())
                out.push_back(std::move(read).value());
        }
        return out;
    });
    co_return co_await future;
}

// An empty kind counts all uploads.
QCoro::Task<DbResult<qint64>> UploadStore::uploadCount(QString kind)
{
    auto future = worker_->submit([kind](SqliteConnection& c) -> DbResult<qint64> {
        auto counted = kind.isEmpty()
                           ? c.scalar(QStringLiteral("SELECT COUNT(*) FROM uploads"))
                           : c.scalar(QStringLiteral("SELECT COUNT(*) FROM uploads WHERE kind = ?"), {kind});
        if (!counted)
            return counted.error();
        return counted->toInt();
    });
    co_return co_await future;
}

// Returns the raw texts, unparsed, in the order they were received, as `id` grows with each
// upload.
QCoro::Task<DbResult<QStringList>> UploadStore::uploadBodies(QString kind)
{
    auto future = worker_->submit([kind](SqliteConnection& c) -> DbResult<QStringList> {
        auto rows = c.query(QStringLiteral("SELECT body FROM uploads WHERE kind = ? ORDER BY id"), {kind});
        if (!rows)
            return rows.error();
        QStringList bodies;
        for (const auto& row : *rows)
            bodies << row.value(QStringLiteral("body")).toString();
        return bodies;
    });
    co_return co_await future;
}

// Selects the same rows in the same order as `uploadBodies`, each paired with the time stored when
// it was recorded.
QCoro::Task<DbResult<std::vector<std::pair<QString, qint64>>>> UploadStore::uploadsReceived(QString kind)
{
    auto future = worker_->submit([kind](SqliteConnection& c) -> DbResult<std::vector<std::pair<QString, qint64>>> {
        auto rows = c.query(QStringLiteral("SELECT body, receivedAt FROM uploads WHERE kind = ? ORDER BY id"), {kind});
        if (!rows)
            return rows.error();
        std::vector<std::pair<QString, qint64>> out;
        for (const auto& row : *rows)
            out.emplace_back(row.value(QStringLiteral("body")).toString(), row.value(QStringLiteral("receivedAt")).toInt(0));
        return out;
    });
    co_return co_await future;
}

}  // namespace tabrune::back_office
