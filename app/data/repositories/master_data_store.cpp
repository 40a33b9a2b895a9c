/*
 * Writes downloaded master data, such as menu courses, coupons, customers and payment types, into
 * the local tables over a connection the caller supplies. Most tables are emptied and refilled,
 * while customers and addresses keep the rows that were not uploaded yet. The store methods open
 * no transaction themselves, so the caller must hold one, or a failure halfway leaves a table
 * emptied or half filled. writeOnItsOwn confines one write to a savepoint. The stores return a
 * StoreOutcome with counts and refused rows, which reportSkipped turns into error reports.
 */
#include "data/repositories/master_data_store.h"

#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "data/repositories/printer_health_repository.h"
#include "domain/entities/record/json_value.h"

#include <QHash>
#include <QLocale>
#include <QLoggingCategory>
#include <QSet>

#include <utility>

Q_LOGGING_CATEGORY(lcMasterData, "tabrune.masterdata")

namespace tabrune::data {

using records::Json;

namespace {

QString name(const char* column) { return QString::fromLatin1(column); }

// SQLite's primary result code of constraint failures (a row the table refuses).
constexpr int kConstraintFailure = 19;

DbValue textOr(const records::Text& value, const QString& fallback) { return value.value_or(fallback); }

// A loose number as received (whole or real); text is kept as text, a flag as 1 or 0; none
// gives `fallback`.
DbValue looseNumber(const Json& v, DbValue fallback)
{
    if (v.is_number_integer() || v.is_number_unsigned())
        return DbValue(v.get<qint64>());
    if (v.is_number_float())
        return DbValue(v.get<double>());
    if (v.is_boolean())
        return DbValue(v.get<bool>() ? 1 : 0);
    if (v.is_string())
        return DbValue(QString::fromStdString(v.get<std::string>()));
    // Null, lists and objects end up here.
    return fallback;
}

QString listJson(const records::List<QString>& list)
{
    // An empty list is stored as "[]", which a reader can still parse as a list.
    Json array = Json::array();
    for (const QString& item : list)
        array.push_back(item.toStdString());
    return QString::fromStdString(array.dump());
}

// A real number's decimal text as the back office's own clients print it: the shortest text
// that reads back to the same number, with ".0" on a whole number ("0.0", "51.5").
QString decimalText(double v)
{
    // 0 prints as "0" and becomes "0.0"; 51.5 already has its point. Text with an exponent, "inf"
    // or "nan" is left alone, since ".0" after it would not make a number.
    QString text = QString::number(v, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1String("inf")) &&
        !text.contains(QLatin1String("nan")))
        text += QStringLiteral(".0");
    return text;
}

// Absent gives empty text, not "0".
QString wholeText(const records::Whole& v) { return v ? QString::number(*v) : QString(); }

// Replaces every row of `table` with `rows`: all or nothing inside the caller's transaction.
DbResult<StoreOutcome> replaceAll(SqliteConnection& c, const char* table, const std::vector<DbValues>& rows)
{
    const QString t = name(table);
    // The old rows are gone once this succeeds, so an insert error further down must reach the
    // caller, whose rollback brings them back.
    if (auto cleared = c.remove(t); !cleared)
        return cleared.error();
    StoreOutcome outcome;
    for (const DbValues& row : rows) {
        if (auto done = c.insert(t, row, ConflictAlgorithm::Replace); !done)
            return done.error();
        // Counts inserts and not surviving rows: two rows with one key count as 2, though the
        // second replaces the first.
        ++outcome.written;
    }
    return outcome;
}

// NULL and empty text both count as missing; the SQL conditions below spell out the same two
// cases.
bool isBlank(const DbValue& v) { return v.isNull() || v.toString().isEmpty(); }

// Country code and mobile number together: the key of a customer across tills.
using PhoneKey = std::pair<QString, QString>;

PhoneKey phoneKey(const DbValue& isd, const DbValue& mobile)
{
    // Trimmed so that stray spaces don't split one customer in two. The parts stay a pair because
    // joined text would mix up "1" + "23" with "12" + "3".
    return {isd.toString().trimmed(), mobile.toString().trimmed()};
}

}  // namespace

DbResult<StoreOutcome> MenuLocalStore::storeCouponsInLocalDB(SqliteConnection& c,
                                                             const std::vector<records::CouponDetails>& coupons)
{
    namespace col = db::couponTable;
    const QString table = name(col::table);
    // The old coupons go first, so a refused coupon is absent afterwards even if an earlier
    // download had stored it.
    if (auto cleared = c.remove(table); !cleared)
        return cleared.error();
    StoreOutcome outcome;
    for (const records::CouponDetails& coupon : coupons) {
        // uuid and title are passed on as they are, absent or not. The other columns get a
        // default, so a missing number is stored as 0 and a missing discountOn as "None".
        const DbValues row({
            {name(col::uuid), DbValue(coupon.uuid)},
            {name(col::title), DbValue(coupon.title)},
            {name(col::description), textOr(coupon.description, QString())},
            {name(col::startDate), looseNumber(coupon.startDate, 0)},
            {name(col::endDate), looseNumber(coupon.endDate, 0)},
            {name(col::discountType), textOr(coupon.discountType, QString())},
            {name(col::minOrderValue), looseNumber(coupon.minOrderValue, 0)},
            {name(col::discountValue), looseNumber(coupon.discountValue, 0)},
            {name(col::maxDiscountAmount), looseNumber(coupon.maxDiscountAmount, 0)},
            {name(col::maxUsePerUser), looseNumber(coupon.maxUsePerUser, 0)},
            {name(col::availabilityList), listJson(coupon.availabilityList)},
            {name(col::couponCode), textOr(coupon.couponCode, QString())},
            {name(col::freeItemUuid), coupon.freeItemUuid.is_null() ? QString() : records::jsonText(coupon.freeItemUuid)},
            {name(col::discountOn), textOr(coupon.discountOn, QStringLiteral("None"))},
            {name(col::applicableOnUuids), listJson(coupon.applicableOnUuids)},
            {name(col::postTaxCalculation), coupon.postTaxCalculation.value_or(false) ? 1 : 0},
        });
        // Replace settles a clash of unique keys by dropping the older row; a constraint such as
        // NOT NULL or CHECK can still refuse the new one.
        auto done = c.insert(table, row, ConflictAlgorithm::Replace);
        if (done) {
            ++outcome.written;
            continue;
        }
        // A refused coupon is left out and the others kept; any other failure ends the write.
        if ((done.error().code & 0xff) != kConstraintFailure)
            return done.error();
        // Reached for constraint failures alone, extended codes included, since the mask keeps
        // SQLite's primary code: 1299 & 0xff = 19. The refusal is collected and not reported here,
        // which leaves the moment of the report to the caller.
        outcome.skipped.push_back(
            {QStringLiteral("MenuLocalStore.storeCouponsInLocalDB(coupon=%1 \"%2\")")
                 .arg(coupon.uuid.value_or(QStringLiteral("null")), coupon.title.value_or(QStringLiteral("null"))),
             done.error().message});
    }
    return outcome;
}

DbResult<StoreOutcome> MenuLocalStore::storeCustomerInLocalDB(
    SqliteConnection& c, const std::vector<records::customer::CustomerModel>& customers)
{
    namespace col = db::CustomerDetails;
    const QString table = name(col::table);
    // Read before anything is deleted, as the old uuids are needed further down to move the
    // orders. Sorting by autoId is what makes the later row win in the hash.
    auto before = c.query(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 ORDER BY %7")
                              .arg(name(col::customerId), name(col::customerUUId), name(col::isdCode), name(col::mobile),
                                   name(col::modifiedAt), table, name(col::autoId)));
    if (!before)
        return before.error();

    // Rows not yet sent (no back-office id) or changed here since stay; the others are replaced.
    // For the replaced ones, note the uuid each phone number had (a later row wins).
    QSet<PhoneKey> keptPhones;
    QHash<PhoneKey, QString> replacedUuids;
    StoreOutcome outcome;
    for (const DbRow& row : *before) {
        const PhoneKey key = phoneKey(row.value(name(col::isdCode)), row.value(name(col::mobile)));
        // One sign is enough to keep a row: an empty id or a filled modifiedAt. A row with id "c1"
        // and an empty modifiedAt is replaceable.
        const bool pending = isBlank(row.value(name(col::customerId))) || !isBlank(row.value(name(col::modifiedAt)));
        if (pending) {
            ++outcome.kept;
            // Without a mobile the key can't tell customers apart; one kept row without a number
            // would block downloaded customers that have none either.
            if (!key.second.isEmpty())
                keptPhones.insert(key);
        } else if (!key.second.isEmpty()) {
            replacedUuids.insert(key, row.value(name(col::customerUUId)).toString());
        }
    }
    // The SQL twin of `pending`, negated. Change both together, or rows counted as kept would be
    // deleted. With id "c1" and modifiedAt '' the inner tests are all false, so the row goes; with
    // id NULL the first is true and it stays.
    const QString sentOnly = QStringLiteral("NOT (%1 IS NULL OR %1 = '' OR (%2 IS NOT NULL AND %2 <> ''))")
                                 .arg(name(col::customerId), name(col::modifiedAt));
    if (auto removed = c.remove(table, sentOnly); !removed)
        return removed.error();

    // The uuid now stored for each phone number: the first downloaded row of that number.
    QHash<PhoneKey, QString> storedUuids;
    for (const records::customer::CustomerModel& customer : customers) {
        // Built the same way as phoneKey, trimming included, or the lookups would miss.
        const PhoneKey key{customer.isdCode.value_or(QString()).trimmed(), customer.mobile.value_or(QString()).trimmed()};
        if (!key.second.isEmpty() && keptPhones.contains(key))
            continue;  // the local, not yet uploaded record of this customer wins
        // modifiedAt is stored empty so that the next download doesn't take the row for one
        // changed here.
        const DbValues row({
            {name(col::customerId), customer.id.value_or(QString())},
            {name(col::customerUUId), customer.uuid.value_or(QString())},
            {name(col::isdCode), customer.isdCode.value_or(QString())},
            {name(col::mobile), customer.mobile.value_or(QString())},
            {name(col::email), customer.email.value_or(QString())},
            {name(col::firstName), customer.firstName.value_or(QString())},
            {name(col::lastName), customer.lastName.value_or(QString())},
            {name(col::createdAtTimeStamp), wholeText(customer.createdAtTimeStamp)},
            {name(col::modifiedAt), QString()},
        });
        if (auto done = c.insert(table, row, ConflictAlgorithm::Replace); !done)
            return done.error();
        ++outcome.written;
        // The first row claims the number even when its uuid is empty; in that case no orders are
        // moved for it below.
        if (!key.second.isEmpty() && !storedUuids.contains(key))
            storedUuids.insert(key, customer.uuid.value_or(QString()));
    }

    // Orders of a replaced customer follow the back office's record of the same phone number.
    QHash<QString, QString> moves;  // old uuid -> new uuid
    QHash<QString, QString> movedMobiles;  // old uuid -> the mobile both records carry
    for (auto it = replacedUuids.cbegin(); it != replacedUuids.cend(); ++it) {
        const QString newUuid = storedUuids.value(it.key());
        // A move needs both uuids and a real change. If the old row of a number had uuid A and the
        // download brought B, A maps to B; equal or empty uuids leave the orders as they are.
        if (!it.value().isEmpty() && !newUuid.isEmpty() && it.value() != newUuid) {
            moves.insert(it.value(), newUuid);
            movedMobiles.insert(it.value(), it.key().second);
        }
    }
    if (!moves.isEmpty()) {
        const QString orders = name(db::OrderTable::table);
        const QString customerUuid = name(db::OrderTable::customerUuid);
        // The rows are collected before the first update, and each order is looked up once, by the
        // uuid it had then. With moves A to B and B to C, an order of A therefore ends at B. One
        // UPDATE per old uuid could carry it on to C.
        auto linked = c.query(QStringLiteral("SELECT rowid AS r, %1 FROM %2 WHERE %1 IS NOT NULL AND %1 <> ''")
                                  .arg(customerUuid, orders));
        if (!linked)
            return linked.error();
        for (const DbRow& order : *linked) {
            const QString oldUuid = order.value(customerUuid).toString();
            const auto move = moves.constFind(oldUuid);
            if (move == moves.cend())
                continue;
            auto moved = c.update(orders, DbValues({{customerUuid, *move}}), QStringLiteral("rowid = ?"),
                                  {order.value(QStringLiteral("r"))});
            if (!moved)
                return moved.error();
            // Adds the rows the update changed, so the total counts orders and not customers.
            outcome.remapped += *moved;
        }
        for (auto it = moves.cbegin(); it != moves.cend(); ++it)
            qCDebug(lcMasterData).noquote() << QStringLiteral("🔄 Remapped customer UUID: %1 → %2 (mobile=%3)")
                                                   .arg(it.key(), it.value(), movedMobiles.value(it.key()));
    }
    qCDebug(lcMasterData).noquote() << QStringLiteral("customers stored: %1, kept (not yet sent): %2, orders moved: %3")
                                           .arg(outcome.written)
                                           .arg(outcome.kept)
                                           .arg(outcome.remapped);
    return outcome;
}

DbResult<StoreOutcome> MenuLocalStore::storeCustomerAddressInLocalDB(
    SqliteConnection& c, const std::vector<records::customer::AddressModel>& addresses)
{
    namespace col = db::CustomerAddress;
    const QString table = name(col::table);
    const auto failed = [](const DbError& error) {
        qCDebug(lcMasterData).noquote() << QStringLiteral("📥 storeAddress EXCEPTION: ") + error.message;
        return error;
    };
    auto before = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    if (!before)
        return failed(before.error());
    // Must run before the download is inserted: it counts the rows made here, which the opposite
    // condition in the delete below leaves alone.
    auto local = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS NULL OR %2 = ''").arg(table, name(col::addressId)));
    if (!local)
        return failed(local.error());
    qCDebug(lcMasterData).noquote() << QStringLiteral("📥 storeAddress: before delete — total=%1, pending(local)=%2")
                                           .arg(before->toInt())
                                           .arg(local->toInt());
    // Only the rows that came from the back office: addresses made here and not yet sent stay.
    auto removed = c.remove(table, QStringLiteral("%1 IS NOT NULL AND %1 <> ''").arg(name(col::addressId)));
    if (!removed)
        return failed(removed.error());
    qCDebug(lcMasterData).noquote() << QStringLiteral("📥 storeAddress: deleted %1 server-synced rows").arg(*removed);
    StoreOutcome outcome;
    outcome.kept = local->toInt();
    for (const records::customer::AddressModel& a : addresses) {
        // The country, state and city columns take titles here, despite their names, so they can't
        // be joined on as ids. Coordinates are stored as text, 0 as "0.0".
        const DbValues row({
            {name(col::addressId), a.id.value_or(QString())},
            {name(col::addressUUId), a.uuid.value_or(QString())},
            {name(col::customerUUId), a.userCustomerUuid.value_or(QString())},
            {name(col::createdAtTimeStamp), wholeText(a.createdAtTimeStamp)},
            {name(col::countryUuid), a.countryTitle.value_or(QString())},
            {name(col::stateUuid), a.stateTitle.value_or(QString())},
            {name(col::cityUuid), a.cityTitle.value_or(QString())},
            {name(col::latitude), decimalText(a.latitude)},
            {name(col::longitude), decimalText(a.longitude)},
            {name(col::addressLine1), a.addressLine1.value_or(QString())},
            {name(col::addressLine2), a.addressLine2.value_or(QString())},
            {name(col::addressLine3), a.addressLine3.value_or(QString())},
            {name(col::pinCode), a.pinCode.value_or(QString())},
            {name(col::addressType), a.addressType.value_or(QString())},
        });
        if (auto done = c.insert(table, row, ConflictAlgorithm::Replace); !done)
            return failed(done.error());
        ++outcome.written;
    }
    // Counted afresh, as Replace may drop rows with the same key, and kept plus written can then
    // exceed what the table holds.
    auto after = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    if (!after)
        return failed(after.error());
    qCDebug(lcMasterData).noquote() << QStringLiteral("📥 storeAddress: after fetch — total=%1").arg(after->toInt());
    qCDebug(lcMasterData).noquote() << QStringLiteral("addresses stored: %1, kept (not yet sent): %2")
                                           .arg(outcome.written)
                                           .arg(outcome.kept);
    return outcome;
}

DbResult<StoreOutcome> MenuLocalStore::storePaymentTypeInLocalDB(
    SqliteConnection& c, const std::vector<records::payment::PaymentTypeModel>& types)
{
    namespace col = db::PaymentTypeTable;
    std::vector<DbValues> rows;
    rows.reserve(types.size());
    for (const auto& t : types)
        rows.push_back(DbValues({{name(col::paymentKey), DbValue(t.key)},
                                 {name(col::paymentValue), DbValue(t.value)},
                                 {name(col::paymentLabel), DbValue(t.label)}}));
    return replaceAll(c, col::table, rows);
}

DbResult<StoreOutcome> MenuLocalStore::storeSurchargeTypeInLocalDB(
    SqliteConnection& c, const std::vector<records::catalog::SurchargeModel>& surcharges)
{
    namespace col = db::SurchargeTable;
    std::vector<DbValues> rows;
    rows.reserve(surcharges.size());
    for (const auto& s : surcharges) {
        // The stored flag is the flag's text form: "true", "false", or "null" when absent.
        const QString allDay = s.availableAllDay ? (*s.availableAllDay ? QStringLiteral("true") : QStringLiteral("false"))
                                                 : QStringLiteral("null");
        rows.push_back(DbValues({{name(col::surId), DbValue(s.id)},
                                 {name(col::surTitle), DbValue(s.title)},
                                 {name(col::surAvailableAllDay), allDay},
                                 {name(col::surDateStamp), DbValue(s.holidayDateTimeStamp)},
                                 {name(col::surStartTime), DbValue(s.startTimeStamp)},
                                 {name(col::surEndTime), DbValue(s.endTimeStamp)},
                                 {name(col::surPercentage), DbValue(s.percentage)}}));
    }
    return replaceAll(c, col::table, rows);
}

DbResult<StoreOutcome> MenuLocalStore::storeDietaryInLocalDB(SqliteConnection& c,
                                                             const std::vector<records::catalog::DietaryModel>& tags)
{
    namespace col = db::dietaryTable;
    std::vector<DbValues> rows;
    rows.reserve(tags.size());
    // A missing label becomes empty text, while key and value pass as they came.
    for (const auto& t : tags)
        rows.push_back(DbValues({{name(col::dietKey), DbValue(t.key)},
                                 {name(col::dietValue), DbValue(t.value)},
                                 {name(col::dietLabel), textOr(t.label, QString())}}));
    return replaceAll(c, col::table, rows);
}

DbResult<StoreOutcome> MenuLocalStore::storeHeaderInLocalDB(
    SqliteConnection& c, const std::vector<records::catalog::ComplementaryHead>& heads)
{
    namespace col = db::complementaryHead;
    std::vector<DbValues> rows;
    rows.reserve(heads.size());
    // The key column "id" stays NULL, so heads never replace each other.
    for (const auto& h : heads)
        rows.push_back(DbValues({{name(col::columnKey), textOr(h.key, QString())},
                                 {name(col::columnValue), textOr(h.value, QString())},
                                 {name(col::columnLabel), textOr(h.label, QString())}}));
    return replaceAll(c, col::table, rows);
}

DbResult<StoreOutcome> MenuLocalStore::storePrinterInLocalDB(SqliteConnection& c,
                                                             const std::vector<records::print::PrinterModel>& printers)
{
    // Both steps use the caller's connection, so its transaction covers the clearing as well as
    // the storing. The count is the one storePrinters returns.
    if (DbStatus cleared = PrinterRepository::clearPrinters(c); !cleared)
        return cleared.error();
    auto stored = PrinterRepository::storePrinters(c, printers);
    if (!stored)
        return stored.error();
    StoreOutcome outcome;
    outcome.written = *stored;
    return outcome;
}

DbResult<StoreOutcome> MenuLocalStore::replaceMenuStructure(SqliteConnection& c,
                                                            const std::vector<records::menu::MenuStructure>& courses)
{
    namespace col = db::MenuStructure;
    std::vector<DbValues> rows;
    for (const auto& course : courses) {
        // A course whose uuid is absent or only spaces is dropped without an entry in `skipped`,
        // so written can be lower than the number received. The trimmed uuid is the one stored.
        const QString uuid = course.uuid.value_or(QString()).trimmed();
        if (uuid.isEmpty())
            continue;
        rows.push_back(DbValues({{name(col::uuid), uuid},
                                 {name(col::title), course.title.value_or(QString())},
                                 {name(col::sortOrder), course.sortOrder.value_or(0)}}));
    }
    return replaceAll(c, col::table, rows);
}

// Runs `write` so that its failure undoes its own changes and nothing before them, which lets a
// larger transaction go on with other work. `write` has to use this same connection, as the
// savepoint covers no other.
DbStatus MenuLocalStore::writeOnItsOwn(SqliteConnection& c, const std::function<DbStatus()>& write)
{
    const QString point = QStringLiteral("master_data_writer");
    if (auto begun = c.execute(QStringLiteral("SAVEPOINT ") + point); !begun)
        return begun.error();
    DbStatus result;
    // An exception must not leave the savepoint open, or later statements would still run inside
    // it. ROLLBACK TO undoes the changes but keeps the savepoint on the stack, hence the RELEASE
    // after it; the exception then goes on to the caller.
    try {
        result = write();
    } catch (...) {
        (void)c.execute(QStringLiteral("ROLLBACK TO ") + point);
        (void)c.execute(QStringLiteral("RELEASE ") + point);
        throw;
    }
    if (!result)
        (void)c.execute(QStringLiteral("ROLLBACK TO ") + point);
    // Runs after a success and after a rollback alike. Its own error is returned only when the
    // write succeeded, so a follow-up failure doesn't hide the first cause.
    if (auto released = c.execute(QStringLiteral("RELEASE ") + point); !released && result)
        return released.error();
    return result;
}

DbStatus MenuLocalStore::storeMenuTimestamp(SqliteConnection& c, std::optional<qint64> modifiedAtMs)
{
    namespace col = db::menuUpdateTimestamp;
    const QString table = name(col::table);
    // Stays unset when no time is given, yet a row is still written: readMenuTimestamp then gives
    // 0 and not none.
    DbValue stamp;
    if (modifiedAtMs)
        stamp = QString::number(*modifiedAtMs);
    // The row with the lowest recordID is the one in use; readMenuTimestamp picks it the same way,
    // so change both together. Updating it in place means that repeated downloads add no second
    // row.
    auto first = c.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1 LIMIT 1").arg(name(col::recordID), table));
    if (!first)
        return first.error();
    const DbValues row({{name(col::menuTimeStamp), stamp}});
    if (first->empty())
        return c.insert(table, row);
    return c.update(table, row, name(col::recordID) + QStringLiteral(" = ?"),
                    {first->front().value(name(col::recordID))});
}

DbResult<std::optional<qint64>> MenuLocalStore::readMenuTimestamp(SqliteConnection& c)
{
    namespace col = db::menuUpdateTimestamp;
    auto first = c.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 LIMIT 1")
                             .arg(name(col::menuTimeStamp), name(col::table), name(col::recordID)));
    if (!first)
        return first.error();
    // No row gives none, which a caller can tell from the 0 of a row without a usable stamp.
    std::optional<qint64> none;
    if (first->empty())
        return none;
    const DbValue v = first->front().value(name(col::menuTimeStamp));
    if (auto whole = v.integer())
        return std::optional<qint64>(*whole);
    // storeMenuTimestamp writes text, so "1700000000000" is parsed here if integer() doesn't yield
    // it. Empty or non-numeric text leaves ok false and gives 0.
    bool ok = false;
    const qint64 parsed = v.toString().trimmed().toLongLong(&ok);
    // A menu kept without a time stamp asks about every change.
    return std::optional<qint64>(ok ? parsed : 0);
}

// Kept apart from the writing, so the caller can choose the moment, such as after its transaction
// has ended. Of the stores above, the coupon one fills `skipped`; with an empty list nothing is
// reported.
void MenuLocalStore::reportSkipped(const StoreOutcome& outcome)
{
    for (const SkippedRow& skipped : outcome.skipped)
        AppErrors::report(skipped.message, {}, skipped.tag, ErrorSeverity::recoverable);
}

}  // namespace tabrune::data
