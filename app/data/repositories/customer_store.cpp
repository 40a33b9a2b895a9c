/*
 * Reads and writes the till's customers, their addresses, the delivery addresses of orders, the
 * floor plan's table numbers, the accounts and the lock screen cards. The coroutines check or
 * prepare their input, run a lambda on the database through the shared helper, and turn the rows
 * into models or plain values. A sequence of dependent writes goes through runTransaction, other
 * work through runJob. Two helpers, loadCustomerAndAddress and tableNumberIn, use a connection
 * passed to them, so they can take part in a job that is already running. Failures are returned to
 * the caller, except around saved delivery addresses, where they are reported or read as no
 * address.
 */
#include "data/repositories/customer_store.h"

#include "core/errors/app_errors.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_store_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace tabrune::data {

using namespace records::customer;
using records::staff::LockCharDetails;

namespace {

// Null, empty and blank text all count as not given, which keeps a half-filled form from wiping a
// stored value.
bool given(const std::optional<QString>& v) { return v && !v->trimmed().isEmpty(); }

// The columns of an account row, the only names a caller's column map may use.
const QSet<QString>& accountColumns()
{
    // Built once, on the first call. The lookup is case-sensitive, so "name" is accepted and
    // "Name" is refused. A new column of accountTable has to be added here before insertAccount or
    // updateAccount will write it.
    static const QSet<QString> columns = {
        QStringLiteral("accountId"),       QStringLiteral("localAccountId"),    QStringLiteral("restaurantId"),
        QStringLiteral("accountType"),     QStringLiteral("discountType"),      QStringLiteral("name"),
        QStringLiteral("userName"),        QStringLiteral("discountValue"),     QStringLiteral("accountLimit"),
        QStringLiteral("notes"),           QStringLiteral("orderDetail"),       QStringLiteral("usedLimit"),
        QStringLiteral("totalClearedBalance"), QStringLiteral("lastClearBalanceAt"), QStringLiteral("createdOn"),
        QStringLiteral("modifiedOn"),      QStringLiteral("syncStatus"),        QStringLiteral("syncError"),
        QStringLiteral("businessName"),    QStringLiteral("phone"),             QStringLiteral("isdCode"),
        QStringLiteral("billingAddress"),  QStringLiteral("gstNumber"),         QStringLiteral("accountStatus"),
        QStringLiteral("adminHold"),
    };
    return columns;
}

// Stops at the first unknown name and returns it in the error; nullopt means that the map may be
// used. Column names cannot be bound as SQL parameters the way values can, so they are checked
// against the fixed set. An empty map passes.
std::optional<DbError> refuseUnknownColumns(const DbValues& columns)
{
    for (const QString& name : columns.columns())
        if (!accountColumns().contains(name))
            return DbError{1, QStringLiteral("accountTable has no column %1").arg(name)};
    return std::nullopt;
}

// The text "null" is treated as a missing id as well as the empty string. The match is exact, so
// "NULL" would still be looked up.
bool isNoId(const QString& id) { return id.isEmpty() || id == QLatin1String("null"); }

}  // namespace

// ---- customers and addresses ------------------------------------------------------------------

QCoro::Task<DbResult<std::optional<StoredCustomer>>> CustomerStore::getCustomerDataFromDb(QString isdCode, QString mobile)
{
    // An empty isdCode widens the search to the mobile number alone. When several rows match, the
    // lowest autoId wins, so repeated calls settle on the same customer. No match is an empty
    // optional, not an error.
    auto job = [isdCode, mobile](SqliteConnection& c) -> DbResult<std::optional<StoredCustomer>> {
        auto found = isdCode.isEmpty()
            ? c.query(QStringLiteral("SELECT * FROM CustomerDetails WHERE mobile = ? ORDER BY autoId LIMIT 1"), {mobile})
            : c.query(QStringLiteral("SELECT * FROM CustomerDetails WHERE mobile = ? AND isdCode = ? "
                                     "ORDER BY autoId LIMIT 1"),
                      {mobile, isdCode});
        if (!found)
            return found.error();
        if (found->empty())
            return std::optional<StoredCustomer>();
        StoredCustomer stored;
        stored.customer = CustomerModel::fromJson1(found->front());
        // An empty id becomes nullopt, so callers have just one form of "no id" to test for.
        if (stored.customer.id && stored.customer.id->isEmpty())
            stored.customer.id = std::nullopt;
        // The order by autoId matters beyond display: addressToSelect falls back on the last
        // element of its list, which in this order is the address stored last.
        auto addresses = c.query(QStringLiteral("SELECT * FROM CustomerAddress WHERE customerUUId = ? ORDER BY autoId"),
                                 {stored.customer.uuid.value_or(QString())});
        if (!addresses)
            return addresses.error();
        for (const DbRow& row : *addresses)
            stored.addresses.push_back(AddressModel::fromJson1(row));
        return std::optional<StoredCustomer>(std::move(stored));
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<QString>> CustomerStore::insertOrUpdateCustomer(std::optional<QString> email,
                                                                     std::optional<QString> name, QString isdCode,
                                                                     QString mobile, qint64 nowMs)
{
    // The uuid is made up front but used only if the number turns out to be new. For a known
    // number it is dropped and the stored customerUUId is returned, so addresses that refer to
    // that customer keep their link.
    const QString fresh = newUuid();
    const QString now = QString::number(nowMs);
    // The lookup and the write that depends on it share one transaction, since the choice between
    // insert and update rests on what the lookup found.
    auto job = [=](SqliteConnection& c) -> DbResult<QString> {
        auto found = c.query(QStringLiteral("SELECT customerUUId FROM CustomerDetails WHERE mobile = ? AND isdCode = ? "
                                            "ORDER BY autoId LIMIT 1"),
                             {mobile, isdCode});
        if (!found)
            return found.error();
        // A new customer starts with an empty customerId, meaning that no back-office id is known
        // yet, and with an empty modifiedAt. Missing email or name is stored as empty text, not as
        // null.
        if (found->empty()) {
            DbValues row({{QStringLiteral("customerId"), QString()},
                          {QStringLiteral("customerUUId"), fresh},
                          {QStringLiteral("isdCode"), isdCode},
                          {QStringLiteral("mobile"), mobile},
                          {QStringLiteral("email"), email.value_or(QString())},
                          {QStringLiteral("firstName"), name.value_or(QString())},
                          {QStringLiteral("lastName"), QString()},
                          {QStringLiteral("createdAtTimeStamp"), now},
                          {QStringLiteral("modifiedAt"), QString()}});
            if (auto inserted = c.insert(QStringLiteral("CustomerDetails"), row); !inserted)
                return inserted.error();
            return fresh;
        }
        // Only what was given changes; a last name typed elsewhere stays.
        DbValues changes({{QStringLiteral("modifiedAt"), now}});
        // For example, a call with no email and the name "  " changes modifiedAt alone, while the
        // name "Asha" also replaces firstName. The text is stored as passed, untrimmed.
        if (given(email))
            changes.set(QStringLiteral("email"), *email);
        if (given(name))
            changes.set(QStringLiteral("firstName"), *name);
        if (auto updated = c.update(QStringLiteral("CustomerDetails"), changes, QStringLiteral("mobile = ? AND isdCode = ?"),
                                    {mobile, isdCode});
            !updated)
            return updated.error();
        return found->front().value(QStringLiteral("customerUUId")).toString();
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<QString>> CustomerStore::insertCustomerAddress(NewAddress a, qint64 createdAtSeconds)
{
    // The uuid is created here and returned once the insert has succeeded, so the caller can refer
    // to the address before it has a back-office id; addressId stays empty until then. The
    // creation time is stored as the text of the number passed in, without any conversion of its
    // unit.
    const QString uuid = newUuid();
    DbValues row({{QStringLiteral("addressId"), QString()},
                  {QStringLiteral("addressUUId"), uuid},
                  {QStringLiteral("customerUUId"), a.customerUuid},
                  {QStringLiteral("createdAtTimeStamp"), QString::number(createdAtSeconds)},
                  {QStringLiteral("countryUuid"), a.country},
                  {QStringLiteral("stateUuid"), a.state},
                  {QStringLiteral("cityUuid"), a.city},
                  {QStringLiteral("latitude"), a.latitude},
                  {QStringLiteral("longitude"), a.longitude},
                  {QStringLiteral("addressLine1"), a.addressLine1},
                  {QStringLiteral("addressLine2"), a.addressLine2},
                  {QStringLiteral("addressLine3"), a.addressLine3},
                  {QStringLiteral("pinCode"), a.postCode},
                  {QStringLiteral("addressType"), a.addressType}});
    auto job = [row, uuid](SqliteConnection& c) -> DbResult<QString> {
        if (auto inserted = c.insert(QStringLiteral("CustomerAddress"), row); !inserted)
            return inserted.error();
        return uuid;
    };
    co_return co_await runJob(helper_, std::move(job));
}

// The result is in the opposite order to the parameters: first holds the address row, second the
// customer row. An id that is empty or "null" is not queried, and an id without a row leaves its
// half empty, so both halves may be missing without an error. The two lookups are independent: the
// address is not checked to belong to the customer.
DbResult<std::pair<std::optional<DbRow>, std::optional<DbRow>>> CustomerStore::loadCustomerAndAddress(
    SqliteConnection& c, const QString& customerUuid, const QString& addressUuid)
{
    std::pair<std::optional<DbRow>, std::optional<DbRow>> out;
    if (!isNoId(addressUuid)) {
        auto rows = c.query(QStringLiteral("SELECT * FROM CustomerAddress WHERE addressUUId = ? ORDER BY autoId LIMIT 1"),
                            {addressUuid});
        if (!rows)
            return rows.error();
        if (!rows->empty())
            out.first = rows->front();
    }
    if (!isNoId(customerUuid)) {
        auto rows = c.query(QStringLiteral("SELECT * FROM CustomerDetails WHERE customerUUId = ? ORDER BY autoId LIMIT 1"),
                            {customerUuid});
        if (!rows)
            return rows.error();
        if (!rows->empty())
            out.second = rows->front();
    }
    return out;
}

// Keeps the earlier choice if it is still in the list, otherwise takes the last address. With A, B
// and C, a previous uuid of B gives B, while an unknown or missing one gives C. An address without
// a uuid never matches a previous one.
std::optional<AddressModel> CustomerStore::addressToSelect(const std::vector<AddressModel>& addresses,
                                                           const std::optional<QString>& previousUuid)
{
    if (addresses.empty())
        return std::nullopt;
    if (previousUuid)
        for (const AddressModel& a : addresses)
            if (a.uuid == previousUuid)
                return a;
    return addresses.back();
}

// ---- delivery address of an order ----------------------------------------------------------------

QCoro::Task<void> CustomerStore::saveOrderDeliveryAddress(QString address, QString orderId,
                                                          std::optional<QString> serverOrderId, qint64 nowMs)
{
    // A blank address is ignored and not stored, so it cannot overwrite one saved earlier.
    const QString trimmed = address.trimmed();
    if (orderId.isEmpty() || trimmed.isEmpty())
        co_return;
    // Stays null when no usable server id was passed. The update then leaves the column alone, so
    // a server id saved by an earlier call survives; a new row gets null.
    std::optional<QString> server;
    if (serverOrderId && !serverOrderId->trimmed().isEmpty())
        server = serverOrderId->trimmed();
    auto job = [=](SqliteConnection& c) -> DbStatus {
        DbValues changes({{QStringLiteral("address"), trimmed}});
        if (server)
            changes.set(QStringLiteral("serverOrderId"), *server);
        // The update comes first and its row count decides whether an insert is needed. Inserting
        // with Replace straight away would discard an existing row, and with it the createdAt and
        // any serverOrderId it already had.
        auto updated = c.update(QStringLiteral("OrderDeliveryAddress"), changes, QStringLiteral("orderId = ?"), {orderId});
        if (!updated)
            return updated.error();
        if (*updated == 0) {
            DbValues row({{QStringLiteral("orderId"), orderId},
                          {QStringLiteral("serverOrderId"), DbValue(server)},
                          {QStringLiteral("address"), trimmed},
                          {QStringLiteral("createdAt"), QString::number(nowMs)}});
            if (auto inserted = c.insert(QStringLiteral("OrderDeliveryAddress"), row, ConflictAlgorithm::Replace);
                !inserted)
                return inserted.error();
        }
        // Each save also clears out old rows. With nowMs 1000000 and a keep time of 400000, rows
        // created before 600000 go and one created at exactly 600000 stays. Age counts from the
        // first save, as the update does not touch createdAt. The cast is there because createdAt
        // is written as text, and as text "900" sorts after "1000".
        return c.execute(QStringLiteral("DELETE FROM OrderDeliveryAddress WHERE CAST(createdAt AS INTEGER) < ?"),
                         {nowMs - kDeliveryAddressKeepMs});
    };
    auto saved = co_await runTransaction(helper_, std::move(job));
    // A failed save is only reported, as recoverable. The method returns nothing, so its caller
    // carries on and cannot tell that the address was not stored.
    if (!saved)
        AppErrors::report(saved.error().message, QString(), QStringLiteral("DatabaseHelper.saveOrderDeliveryAddress"),
                          ErrorSeverity::recoverable);
}

QCoro::Task<std::optional<QString>> CustomerStore::getSavedOrderDeliveryAddress(QString orderId)
{
    if (orderId.isEmpty())
        co_return std::nullopt;
    auto job = [orderId](SqliteConnection& c) {
        // The same id is tried against both columns, so an order can be found by its local id or
        // by its server id.
        return c.scalar(QStringLiteral("SELECT address FROM OrderDeliveryAddress WHERE orderId = ? OR serverOrderId = ? "
                                       "LIMIT 1"),
                        {orderId, orderId});
    };
    auto found = co_await runJob(helper_, std::move(job));
    // A database error, a missing row, a null and a blank address all end as nullopt; the caller
    // cannot tell them apart.
    if (!found || found->isNull() || found->toString().trimmed().isEmpty())
        co_return std::nullopt;
    co_return found->toString().trimmed();
}

QCoro::Task<DbResult<std::optional<DbRow>>> CustomerStore::getDeliveryAddressByOrderId(QString orderId)
{
    if (orderId.isEmpty())
        co_return std::optional<DbRow>();
    // Reads the address linked to the order itself, not the text kept in OrderDeliveryAddress. The
    // inner join means that an order whose address row is gone gives an empty optional, as does an
    // order of another type. Unlike getSavedOrderDeliveryAddress, a database error reaches the
    // caller.
    auto job = [orderId](SqliteConnection& c) -> DbResult<std::optional<DbRow>> {
        auto rows = c.query(QStringLiteral("SELECT a.addressLine1, a.addressLine2, a.addressLine3, a.pinCode "
                                           "FROM OrderTable o JOIN CustomerAddress a ON a.addressUUId = o.customerAddressUuid "
                                           "WHERE (o.orderId = ? OR o.orderId1 = ?) AND o.orderType = 'HomeDelivery' "
                                           "AND o.customerAddressUuid IS NOT NULL AND o.customerAddressUuid != '' LIMIT 1"),
                            {orderId, orderId});
        if (!rows)
            return rows.error();
        if (rows->empty())
            return std::optional<DbRow>();
        return std::optional<DbRow>(rows->front());
    };
    co_return co_await runJob(helper_, std::move(job));
}

// ---- floor plan ------------------------------------------------------------------------------------

QHash<QString, QString> CustomerStore::tableNumbers(const QString& floorListJson)
{
    // Flattens the floors into one map from table id to table number. For example,
    // [{"floorTableList":[{"tableId":"t1","tableNumber":7}]}] gives t1 -> "7". A wrong shape
    // anywhere, such as a floor that is not an object, discards the whole map, including tables
    // already read. Absent data is milder: a floor without a table list is skipped, and so is a
    // table without an id or number.
    QHash<QString, QString> map;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(floorListJson.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return {};
    // Ids and numbers may be JSON strings or JSON numbers. A whole number comes out without a
    // decimal part, so 12 becomes "12". Other kinds of value give empty text, which makes the loop
    // below pass over that table.
    auto text = [](const QJsonValue& v) -> QString {
        if (v.isString())
            return v.toString();
        if (v.isDouble())
            return QString::number(v.toDouble(), 'g', 17);
        return QString();
    };
    for (const QJsonValue& floor : doc.array()) {
        if (!floor.isObject())
            return {};
        const QJsonValue tables = floor.toObject().value(QStringLiteral("floorTableList"));
        if (tables.isUndefined() || tables.isNull())
            continue;
        if (!tables.isArray())
            return {};
        for (const QJsonValue& table : tables.toArray()) {
            if (!table.isObject())
                return {};
            const QString id = text(table.toObject().value(QStringLiteral("tableId")));
            const QString number = text(table.toObject().value(QStringLiteral("tableNumber")));
            // Inserting an id a second time overwrites the first entry, so the last table with
            // that id wins across all floors.
            if (!id.isEmpty() && !number.isEmpty())
                map.insert(id, number);
        }
    }
    return map;
}

// Runs on the caller's connection, so it can be used within a larger job. An empty string stands
// for a blank id, an absent floor plan, an unreadable one or an unknown table; only a failed query
// is an error. The plan is parsed anew on each call, so getTableNumberMap suits many lookups
// better.
DbResult<QString> CustomerStore::tableNumberIn(SqliteConnection& connection, const QString& tableId)
{
    if (tableId.trimmed().isEmpty())
        return QString();
    auto stored = connection.scalar(QStringLiteral("SELECT jsonTableData FROM table_List LIMIT 1"));
    if (!stored)
        return stored.error();
    return tableNumbers(stored->toString()).value(tableId.trimmed());
}

QCoro::Task<DbResult<QHash<QString, QString>>> CustomerStore::getTableNumberMap()
{
    auto job = [](SqliteConnection& c) {
        return c.scalar(QStringLiteral("SELECT jsonTableData FROM table_List LIMIT 1"));
    };
    // The job only fetches the text; the JSON is parsed after it has finished, which keeps the
    // database work short.
    auto stored = co_await runJob(helper_, std::move(job));
    if (!stored)
        co_return stored.error();
    co_return tableNumbers(stored->toString());
}

// ---- accounts ------------------------------------------------------------------------------------------

QCoro::Task<DbResult<DbRows>> CustomerStore::fetchAllAccount()
{
    auto job = [](SqliteConnection& c) {
        // Newest first. The cast compares the creation times as numbers, and rowid settles equal
        // times in favour of the row with the higher rowid.
        return c.query(QStringLiteral("SELECT * FROM accountTable ORDER BY CAST(createdOn AS INTEGER) DESC, rowid DESC"));
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<DbRow>> CustomerStore::fetchAccountByRecordId(QString localAccountId)
{
    auto job = [localAccountId](SqliteConnection& c) -> DbResult<DbRow> {
        auto rows = c.query(QStringLiteral("SELECT * FROM accountTable WHERE localAccountId = ? LIMIT 1"), {localAccountId});
        if (!rows)
            return rows.error();
        // An unknown account is an empty row and not an error, so callers must test the row for
        // emptiness before using it.
        return rows->empty() ? DbRow() : rows->front();
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> CustomerStore::insertAccount(DbValues columns)
{
    // Refused before a job is started, so a bad column name never reaches the database.
    if (auto refused = refuseUnknownColumns(columns))
        co_return *refused;
    auto job = [columns](SqliteConnection& c) {
        return c.insert(QStringLiteral("accountTable"), columns);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> CustomerStore::updateAccount(DbValues columns, QString localAccountId)
{
    if (auto refused = refuseUnknownColumns(columns))
        co_return *refused;
    // An update needs at least one column to set, so an empty map ends here with 0, the same
    // answer as when no account matched.
    if (columns.isEmpty())
        co_return qint64(0);
    auto job = [columns, localAccountId](SqliteConnection& c) {
        return c.update(QStringLiteral("accountTable"), columns, QStringLiteral("localAccountId = ?"), {localAccountId});
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<bool>> CustomerStore::isUsernameExists(QString userName, std::optional<QString> excludeLocalAccountId)
{
    // Names are compared without surrounding spaces and without regard to case, so " Anna "
    // clashes with "anna". SQLite's built-in LOWER folds only ASCII letters, so "É" and "é" count
    // as different names there.
    QString sql = QStringLiteral("SELECT 1 FROM accountTable WHERE LOWER(TRIM(userName)) = LOWER(TRIM(?))");
    DbArgs args{userName};
    if (excludeLocalAccountId && !excludeLocalAccountId->isEmpty()) {
        // Leaves out the account being edited, so that keeping its own name is not a clash. The IS
        // NULL test is needed because comparing NULL with != gives NULL, which would drop accounts
        // without a local id from the check. The placeholders are positional, so the argument must
        // be appended in step with this clause.
        sql += QStringLiteral(" AND (localAccountId IS NULL OR localAccountId != ?)");
        args.emplace_back(*excludeLocalAccountId);
    }
    sql += QStringLiteral(" LIMIT 1");
    auto job = [sql, args = std::move(args)](SqliteConnection& c) -> DbResult<bool> {
        auto rows = c.query(sql, args);
        if (!rows)
            return rows.error();
        return !rows->empty();
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<DbRows>> CustomerStore::fetchTransactionsByAccountId(QString localAccountId)
{
    auto job = [localAccountId](SqliteConnection& c) {
        return c.query(QStringLiteral("SELECT * FROM accountTransactionTable WHERE localAccountId = ? "
                                      "ORDER BY createdOn DESC"),
                       {localAccountId});
    };
    co_return co_await runJob(helper_, std::move(job));
}

// ---- lock screen cards ------------------------------------------------------------------------------------

QCoro::Task<DbResult<qint64>> CustomerStore::insertTableEmployeeLockImages(std::vector<LockCharDetails> cards)
{
    std::vector<DbValues> rows;
    for (const LockCharDetails& card : cards)
        rows.push_back(DbValues({{QStringLiteral("characterSeq"), DbValue(card.characterSeq)},
                                 {QStringLiteral("characterImageUrl"), DbValue(card.characterImageUrl)}}));
    // Replaces the whole set of cards: the table is cleared and refilled in one transaction, and
    // the result is the number of cards stored. An empty list therefore clears the table and
    // returns 0. Any failure ends the job at once with the error instead of a partial count.
    auto job = [rows = std::move(rows)](SqliteConnection& c) -> DbResult<qint64> {
        if (auto cleared = c.remove(QStringLiteral("lock_Table")); !cleared)
            return cleared.error();
        qint64 stored = 0;
        for (const DbValues& row : rows) {
            auto inserted = c.insert(QStringLiteral("lock_Table"), row);
            if (!inserted)
                return inserted.error();
            ++stored;
        }
        return stored;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<LockCharDetails>>> CustomerStore::getEmployeeLockImages()
{
    auto job = [](SqliteConnection& c) -> DbResult<std::vector<LockCharDetails>> {
        auto rows = c.query(QStringLiteral("SELECT * FROM lock_Table"));
        if (!rows)
            return rows.error();
        std::vector<LockCharDetails> read;
        std::vector<QString> keys;
        for (const DbRow& row : *rows) {
            LockCharDetails card = LockCharDetails::fromMap(row);
            // The sequence is the sort key, so a single card without one fails the whole read; the
            // error names the card's lock id, or "none" if that is missing too.
            if (!card.characterSeq)
                return DbError{1, QStringLiteral("A lock card (id %1) has no characterSeq")
                                      .arg(card.lockId ? QString::number(*card.lockId) : QStringLiteral("none"))};
            // The key is copied before the card is moved away on the next line; keys and read stay
            // aligned by position, which the sort below relies on.
            keys.push_back(*card.characterSeq);
            read.push_back(std::move(card));
        }
        // In the order of their character sequences, equal ones as stored (sorted by position, so
        // the cards themselves are moved once).
        std::vector<std::size_t> order(read.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Keys B, A, B at positions 0, 1, 2 give the order 1, 0, 2: the stable sort keeps position
        // 0 ahead of 2. The keys are compared as text, so "10" comes before "2".
        std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
        std::vector<LockCharDetails> cards;
        cards.reserve(read.size());
        // Each position occurs exactly once in the order, so no card is moved from twice.
        for (std::size_t i : order)
            cards.push_back(std::move(read[i]));
        return cards;
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
