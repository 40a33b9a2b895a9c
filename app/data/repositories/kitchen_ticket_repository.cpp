/*
 * Reads what a kitchen ticket is made from and records which lines have gone to the kitchen. The
 * reads run as jobs through runJob, with their arguments copied in. Time passes between reading
 * the lines and storing the ticket, so kitchenStateOf turns a line into a comparable text, and
 * stillAsSeen later compares that text with the stored rows, inside the write. The static
 * markPrinted can then set the flag on the same connection.
 */
#include "data/repositories/kitchen_ticket_repository.h"

#include "core/database/schema/columns.h"
#include "core/json/bounded_json.h"
#include "data/repositories/db_jobs.h"
#include "domain/entities/record/json_value.h"

#include <QHash>

namespace tabrune::data {

namespace {

namespace KI = db::OrderItemTable;

// "?, ?, ..." for `count` values.
QString kitchenMarks(qsizetype count)
{
    // A count of 3 gives "?, ?, ?" and 0 gives empty text; the callers here return before using it
    // on an empty list.
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

}  // namespace

QCoro::Task<DbResult<DbRows>> KitchenTicketRepository::orderLines(QString orderId)
{
    namespace C = db::ItemCustomizationTable;
    const QString linesSql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY rowid")
                                 .arg(QLatin1String(KI::table), QLatin1String(KI::orderId));
    const QString optionsSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                   .arg(QLatin1String(C::optionItems), QLatin1String(C::table), QLatin1String(C::localItemId));
    auto job = [linesSql, optionsSql, orderId](SqliteConnection& c) -> DbResult<DbRows> {
        auto lines = c.query(linesSql, {orderId});
        if (!lines)
            return lines.error();
        // Taken by reference, because the set below has to change the rows that are returned. The
        // options are queried once per line.
        for (DbRow& line : *lines) {
            auto options = c.query(optionsSql, {line.value(QLatin1String(KI::localItemId))});
            if (!options)
                return options.error();
            records::Json titles = records::Json::array();
            for (const DbRow& o : *options) {
                // Option text that can't be read is skipped while the line stays, so bad options
                // cost their titles but not the line.
                const JsonReadResult read = readBoundedJson(o.value(QLatin1String(C::optionItems)).toString().toUtf8());
                if (!read)
                    continue;
                // The column may hold a list or a single value; a single one is wrapped so that
                // the loop below handles both. {"title":"Large"} becomes [{"title":"Large"}] and
                // adds one title.
                const records::Json list = read->is_array() ? *read : records::Json::array({*read});
                for (const records::Json& option : list)
                    if (option.is_object() && option.contains("title") && !option["title"].is_null())
                        titles.push_back(records::Json{{"title", records::jsonText(option["title"]).toStdString()}});
            }
            // Set even when no title was found, so a reader finds "[]" and not a missing column.
            line.set(QStringLiteral("customizations"), QString::fromStdString(titles.dump()));
        }
        return lines;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<DbRows>> KitchenTicketRepository::menuFacts(QStringList itemUuids)
{
    namespace M = db::itemTable;
    namespace C = db::MenuStructure;
    auto job = [itemUuids](SqliteConnection& c) -> DbResult<DbRows> {
        if (itemUuids.isEmpty())
            return DbRows{};
        DbArgs args;
        for (const QString& u : itemUuids)
            args.emplace_back(u);
        // The LEFT JOIN keeps an item whose course is not stored. Unknown uuids give no row, and
        // the IN test promises no order, so match the rows by uuid and not by position in the
        // list.
        return c.query(QStringLiteral("SELECT i.%1 AS %1, i.%2 AS %2, i.%3 AS %3, c.%4 AS courseTitle FROM %5 i "
                                      "LEFT JOIN %6 c ON c.%7 = i.%8 WHERE i.%1 IN (%9)")
                           .arg(QLatin1String(M::uuid), QLatin1String(M::isKOTExclude), QLatin1String(M::condimentList),
                                QLatin1String(C::title), QLatin1String(M::table), QLatin1String(C::table),
                                QLatin1String(C::uuid), QLatin1String(M::courseUuid), kitchenMarks(itemUuids.size())),
                       args);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<DbRow>>> KitchenTicketRepository::orderRow(QString orderId)
{
    namespace O = db::OrderTable;
    auto job = [orderId](SqliteConnection& c) -> DbResult<std::optional<DbRow>> {
        auto rows = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? LIMIT 1").arg(QLatin1String(O::table), QLatin1String(O::orderId)),
                            {orderId});
        if (!rows)
            return rows.error();
        // An order that isn't stored is a success with an empty optional, distinct from the error
        // above.
        if (rows->empty())
            return std::optional<DbRow>();
        return std::optional<DbRow>(rows->front());
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<QString>>> KitchenTicketRepository::tableLayoutJson()
{
    namespace T = db::table_List;
    auto job = [](SqliteConnection& c) -> DbResult<std::optional<QString>> {
        auto rows = c.query(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(QLatin1String(T::jsonTableData), QLatin1String(T::table)));
        if (!rows)
            return rows.error();
        if (rows->empty())
            return std::optional<QString>();
        return std::optional<QString>(rows->front().value(QLatin1String(T::jsonTableData)).toString());
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<DbRows>> KitchenTicketRepository::printedFlags(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) {
        return c.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                           .arg(QLatin1String(KI::localItemId), QLatin1String(KI::isKotPrint), QLatin1String(KI::table),
                                QLatin1String(KI::orderId)),
                       {orderId});
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> KitchenTicketRepository::markPrinted(QStringList localItemIds)
{
    if (localItemIds.isEmpty())
        co_return DbStatus{};
    auto job = [localItemIds](SqliteConnection& c) -> DbStatus { return markPrinted(c, localItemIds); };
    co_return co_await runJob(helper_, std::move(job));
}

DbStatus KitchenTicketRepository::markPrinted(SqliteConnection& c, const QStringList& localItemIds)
{
    if (localItemIds.isEmpty())
        return DbStatus{};
    // "true" comes first because the SET mark stands before the IN marks.
    DbArgs args{QStringLiteral("true")};
    for (const QString& id : localItemIds)
        args.emplace_back(id);
    return c.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 IN (%4)")
                         .arg(QLatin1String(KI::table), QLatin1String(KI::isKotPrint), QLatin1String(KI::localItemId),
                              kitchenMarks(localItemIds.size())),
                     args);
}

// The deletion flag is compared without regard to case or outer spaces. A line with flag "TRUE",
// quantity 2 and an empty modifiedAt gives "voided|2|". stillAsSeen compares the whole text, so
// states made before a change of this format no longer match.
QString KitchenTicketRepository::kitchenStateOf(const DbRow& line)
{
    const bool voided = line.value(QLatin1String(KI::deleteFlag)).toString().trimmed().toLower() == QLatin1String("true");
    return QStringList{voided ? QStringLiteral("voided") : QStringLiteral("live"),
                       line.value(QLatin1String(KI::quantity)).toString(),
                       line.value(QLatin1String(KI::modifiedAt)).toString()}
        .join(QLatin1Char('|'));
}

// Has to run in the same transaction as the store that relies on it, or a line could change
// between the two. An empty `seen` counts as unchanged.
DbResult<bool> KitchenTicketRepository::stillAsSeen(SqliteConnection& c, const QString& orderId,
                                                    const std::vector<KitchenLineSeen>& seen)
{
    if (seen.empty())
        return true;
    QStringList ids;
    for (const KitchenLineSeen& line : seen)
        ids << line.localItemId;
    // A line seen twice is queried once, but the loop below still checks both entries, so two
    // differing states for one id can't both pass.
    ids.removeDuplicates();
    DbArgs args{orderId};
    for (const QString& id : ids)
        args.emplace_back(id);
    auto rows = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3 IN (%4)")
                            .arg(QLatin1String(KI::table), QLatin1String(KI::orderId), QLatin1String(KI::localItemId),
                                 kitchenMarks(ids.size())),
                        args);
    if (!rows)
        return rows.error();
    QHash<QString, DbRow> stored;
    for (const DbRow& row : *rows)
        stored.insert(row.value(QLatin1String(KI::localItemId)).toString(), row);
    for (const KitchenLineSeen& line : seen) {
        const auto now = stored.constFind(line.localItemId);
        // The missing-line test comes first, since `now` may be dereferenced only after it. A line
        // seen as "live|2|" and stored as "live|3|" fails here, as does one already flagged as
        // printed; a single failure decides the whole answer.
        if (now == stored.constEnd() || kitchenStateOf(*now) != line.state ||
            now->value(QLatin1String(KI::isKotPrint)).toString().trimmed().toLower() == QLatin1String("true"))
            return false;
    }
    return true;
}

}  // namespace tabrune::data
