/*
 * Arranges order lines by menu course and picks out the lines that the kitchen displays must not
 * show. Sorting gathers the item uuids of the lines, looks up their ranks together and reorders
 * the lines in memory, writing nothing to the database. The exclusion starts from line ids
 * instead, joins them to their items, and leaves the marking of handled lines to the order rows
 * repository. When no rank is found, the lines come back in the order given.
 */
#include "data/repositories/course_sort.h"

#include "core/database/schema/columns.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_rows_repository.h"

#include <QVariantMap>

#include <algorithm>
#include <numeric>

namespace tabrune::data {

namespace {

using column_text::n;
using column_text::placeholders;

// The distinct non-empty texts of `values`, in their first order.
QStringList distinctTexts(const QStringList& values)
{
    // The linear search in the list is what keeps first-seen order; it suits the short lists of an
    // order.
    QStringList out;
    for (const QString& v : values)
        if (!v.isEmpty() && !out.contains(v))
            out << v;
    return out;
}

}  // namespace

std::optional<QString> CourseSort::itemUuidOfRow(const QVariant& line)
{
    if (line.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant v = line.toMap().value(QLatin1String(db::OrderItemTable::itemUuid));
    // An empty text counts as a value and is returned as such; only a missing or null one gives
    // none.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

std::optional<QString> CourseSort::itemUuidOfRow(const DbRow& line)
{
    const DbValue v = line.value(n(db::OrderItemTable::itemUuid));
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

DbResult<DbRows> CourseSort::sort(SqliteConnection& c, DbRows lines)
{
    if (lines.size() <= 1)
        return lines;
    QStringList uuids;
    for (const DbRow& l : lines)
        uuids << itemUuidOfRow(l).value_or(QString());
    // Lines of the same item share one rank, so each uuid is looked up once; lines without a uuid
    // drop out of the look-up but stay in the list.
    uuids = distinctTexts(uuids);
    if (uuids.isEmpty())
        return lines;
    auto ranks = courseRanks(c, uuids);
    if (!ranks)
        return ranks.error();
    const QHash<QString, qint64>& rankOf = *ranks;
    if (rankOf.isEmpty())
        return lines;
    // Positions are sorted rather than the rows, because the comparison reads the rows through
    // their index; the lines must stay unmoved until the copy below.
    std::vector<size_t> positions(lines.size());
    std::iota(positions.begin(), positions.end(), 0);
    // A line without a uuid or without a known course gets a number meant to exceed the real
    // ranks. Ranks 2, none, 1, 2 give the positions 2, 0, 3, 1.
    auto rank = [&](size_t i) { return rankOf.value(itemUuidOfRow(lines[i]).value_or(QString()), 1073741824); };
    // Stability is required here: a plain sort could swap lines of equal rank and lose their given
    // order.
    std::stable_sort(positions.begin(), positions.end(), [&](size_t a, size_t b) { return rank(a) < rank(b); });
    DbRows sorted;
    sorted.reserve(lines.size());
    for (size_t i : positions)
        sorted.push_back(lines[i]);
    return sorted;
}

QCoro::Task<DbResult<DbRows>> CourseSort::sort(DbRows lines)
{
    if (lines.size() <= 1)
        co_return lines;
    auto job = [lines = std::move(lines)](SqliteConnection& c) { return sort(c, lines); };
    co_return co_await runJob(DatabaseHelper::instance(), std::move(job));
}

QCoro::Task<QSet<QString>> ItemKitchenExclusion::excludedLocalItemIds(QStringList localItemIds, DatabaseHelper& helper)
{
    const QStringList ids = distinctTexts(localItemIds);
    if (ids.isEmpty())
        co_return QSet<QString>();
    namespace li = db::OrderItemTable;
    namespace it = db::itemTable;
    auto job = [ids](SqliteConnection& c) {
        // The inner join drops lines whose item is not in the item table, so those are never
        // reported as excluded. The ids are bound as values, one placeholder for each.
        return c.query(QStringLiteral("SELECT l.%1 AS id FROM %2 l JOIN %3 i ON i.%4 = l.%5 WHERE i.%6 = '1' AND l.%1 IN (%7)")
                           .arg(n(li::localItemId), n(li::table), n(it::table), n(it::uuid), n(li::itemUuid),
                                n(it::isKDSExclude), placeholders(ids.size())),
                       DbArgs(ids.begin(), ids.end()));
    };
    const DbResult<DbRows> rows = co_await runJob(helper, std::move(job));
    QSet<QString> excluded;
    if (!rows)
        co_return excluded;
    for (const DbRow& r : *rows) {
        const QString id = r.value(QStringLiteral("id")).toString();
        if (!id.isEmpty())
            excluded.insert(id);
    }
    co_return excluded;
}

QCoro::Task<DbStatus> ItemKitchenExclusion::markKdsHandled(QSet<QString> localItemIds, DatabaseHelper& helper)
{
    // The repository is a local of this coroutine, so its task is awaited here; returned
    // unawaited, it could outlive the object it runs on.
    OrderRowsRepository rows(helper);
    co_return co_await rows.markSentToKitchenDisplays(QStringList(localItemIds.begin(), localItemIds.end()));
}

}  // namespace tabrune::data
