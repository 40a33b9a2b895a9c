/*
 * Answers small read-only questions about menu items, diet labels and printers, each as one query
 * whose failure is passed back as the error. The member functions wrap the query in a job for
 * runJob, while condimentListTextIn works directly on a connection so that another job can use it
 * too.
 */
#include "data/repositories/cart_lookup_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"

namespace tabrune::data {

namespace {

namespace lookupItem = db::itemTable;
namespace lookupDiet = db::dietaryTable;
namespace lookupPrinter = db::PrinterTable;

using column_text::n;

}  // namespace

DbResult<std::optional<QString>> CartLookupRepository::condimentListTextIn(SqliteConnection& c, const QString& itemUuid)
{
    auto rows = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
                            .arg(n(lookupItem::condimentList), n(lookupItem::table), n(lookupItem::uuid)),
                        {itemUuid});
    if (!rows)
        return rows.error();
    // A missing item and an item with a blank list are different answers: no value here, a text
    // below.
    if (rows->empty())
        return std::optional<QString>();
    return std::optional<QString>(rows->front().value(n(lookupItem::condimentList)).toString());
}

QCoro::Task<DbResult<std::optional<QString>>> CartLookupRepository::condimentListText(QString itemUuid)
{
    auto job = [itemUuid](SqliteConnection& c) { return condimentListTextIn(c, itemUuid); };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<QStringList>> CartLookupRepository::dietLabels(QStringList keys)
{
    auto job = [keys](SqliteConnection& c) -> DbResult<QStringList> {
        QStringList marks;
        DbArgs args;
        // One placeholder per key keeps the keys out of the SQL text: three keys give "?,?,?". No
        // keys give "IN ()", which SQLite accepts and which matches nothing.
        for (const QString& key : keys) {
            marks << QStringLiteral("?");
            args.push_back(key);
        }
        auto rows = c.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 IN (%4)")
                                .arg(n(lookupDiet::dietKey), n(lookupDiet::dietLabel), n(lookupDiet::table),
                                     marks.join(QLatin1Char(','))),
                            args);
        if (!rows)
            return rows.error();
        // Labels do not line up with the keys by position: unknown keys add nothing and a repeated
        // key matches its row once.
        QStringList labels;
        for (const DbRow& row : *rows)
            labels << row.value(n(lookupDiet::dietLabel)).toString();
        return labels;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<DbRows>> CartLookupRepository::getAllPrinters()
{
    auto job = [](SqliteConnection& c) -> DbResult<DbRows> {
        return c.query(QStringLiteral("SELECT * FROM %1").arg(n(lookupPrinter::table)));
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
