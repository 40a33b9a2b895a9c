/*
 * Reads the menu data needed to repeat a past order, then writes the new lines and brings the
 * order's totals up to date. menuRows collects items, their category titles and option rows in one
 * job and stops at the first database error. addLines inserts each line first, because its tax and
 * option rows need the new row id, and sums the order only after the last line is in. The totals
 * are worked out from the stored rows and not from the lines passed in, so lines already on the
 * order count too.
 */
#include "data/repositories/reorder_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"
#include "domain/entities/money/decimal_rounding.h"

namespace tabrune::data {

namespace {

// Whole cents of an amount, ties away from zero, on the decimal the double stands for.
qint64 reorderCents(double amount) { return money::scaled(amount, 100, money::Rounding::decimal); }

}  // namespace

QCoro::Task<DbResult<ReorderMenuRows>> ReorderRepository::menuRows(QStringList itemIds, QStringList groupIds)
{
    namespace M = db::itemTable;
    namespace CO = db::customizationOptionsTable;
    auto job = [itemIds, groupIds](SqliteConnection& c) -> DbResult<ReorderMenuRows> {
        ReorderMenuRows rows;
        const QString itemSql =
            QStringLiteral("SELECT * FROM %1 WHERE %2 = ? LIMIT 1").arg(QLatin1String(M::table), QLatin1String(M::uuid));
        const QString optionSql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3")
                                      .arg(QLatin1String(CO::table), QLatin1String(CO::customizationUuid), QLatin1String(CO::id));
        // An item no longer in the menu is no error: its id is simply absent from both items and
        // categoryTitles, and the caller has to check for that.
        for (const QString& id : itemIds) {
            auto found = c.query(itemSql, {id});
            if (!found)
                return found.error();
            if (!found->empty()) {
                auto titles = MenuRepository::categoryTitlesOfItemIn(c, found->front());
                if (!titles)
                    return titles.error();
                rows.categoryTitles.insert(id, *titles);
                rows.items.insert(id, found->front());
            }
        }
        for (const QString& group : groupIds) {
            // Several lines may share an option group, so each group is read once. A group without
            // options is still stored, with an empty list, unlike an item that was not found.
            if (rows.options.contains(group))
                continue;
            auto found = c.query(optionSql, {group});
            if (!found)
                return found.error();
            rows.options.insert(group, *found);
        }
        return rows;
    };
    co_return co_await runJob(helper_, std::move(job));
}

// With no lines the loop does nothing, but the order's totals and modified time are still
// rewritten.
QCoro::Task<DbStatus> ReorderRepository::addLines(QString orderId, std::vector<ReorderedLine> lines, LineTaxWrite writeTax,
                                                  QString modifiedAt)
{
    namespace I = db::OrderItemTable;
    namespace IC = db::ItemCustomizationTable;
    namespace T = db::ItemTaxTable;
    namespace O = db::OrderTable;
    auto job = [lines = std::move(lines), writeTax = std::move(writeTax), orderId, modifiedAt](SqliteConnection& c) -> DbStatus {
        for (const ReorderedLine& l : lines) {
            DbValues row = OrderEntryRepository::orderItemRow(l.line);
            // Has to follow orderItemRow, since it replaces whatever quantity that row carries
            // with the reorder's own value.
            row.set(QLatin1String(I::quantity), DbValue::fromVariant(l.quantity));
            auto itemId = c.insert(QLatin1String(I::table), row);
            if (!itemId)
                return itemId.error();
            // The tax writer may be left empty, and then no tax rows are written here. It gets the
            // same connection, so its rows belong to this transaction, and its failure ends the
            // whole reorder.
            if (writeTax)
                if (const DbStatus taxed = writeTax(c, l, *itemId); !taxed.ok())
                    return taxed;
            if (!l.optionItems.isEmpty()) {
                DbValues cell({{QLatin1String(IC::itemId), *itemId},
                               {QLatin1String(IC::localItemId), l.line.localItemId},
                               {QLatin1String(IC::optionItems), l.optionItems}});
                if (auto stored = c.insert(QLatin1String(IC::table), cell); !stored)
                    return stored.error();
            }
        }
        // The order's totals from all its live lines, the reordered ones included.
        const QString live = QStringLiteral("(%1 IS NULL OR %1 != 'true')");
        // Tax is summed in a subquery of its own. Joined into the outer query, a line of 10.00
        // with two tax rows would appear twice and add 20.00 to the subtotal. Each of the two
        // placeholders takes the order id. COALESCE gives 0 where there is nothing to sum.
        auto sums = c.query(QStringLiteral("SELECT COALESCE(SUM(i.%1), 0) AS sub, COALESCE(SUM(i.%2), 0) AS sur, "
                                           "COALESCE((SELECT SUM(t.%3) FROM %4 t JOIN %5 l ON l.%6 = t.%7 "
                                           "WHERE l.%8 = ? AND %9), 0) AS tax "
                                           "FROM %5 i WHERE i.%8 = ? AND %10")
                                .arg(QLatin1String(I::itemPrice), QLatin1String(I::itemSurchargeAmount),
                                     QLatin1String(T::taxAmount), QLatin1String(T::table), QLatin1String(I::table),
                                     QLatin1String(I::itemId), QLatin1String(T::itemId), QLatin1String(I::orderId),
                                     live.arg(QStringLiteral("l.") + QLatin1String(I::deleteFlag)),
                                     live.arg(QStringLiteral("i.") + QLatin1String(I::deleteFlag))),
                            {orderId, orderId});
        if (!sums)
            return sums.error();
        // An aggregate without GROUP BY yields one row even when no line matches, so there is a
        // front row to read.
        const DbRow& s = sums->front();
        // Each part is rounded to cents before adding, so the stored total equals the sum of the
        // stored parts. With 10.004, 1.004 tax and 0.004 surcharge the parts are 1000, 100 and 0
        // cents and the total is 11.00; rounding the raw sum 11.012 would give 11.01.
        const qint64 sub = reorderCents(s.value(QStringLiteral("sub")).toDouble());
        const qint64 sur = reorderCents(s.value(QStringLiteral("sur")).toDouble());
        const qint64 tax = reorderCents(s.value(QStringLiteral("tax")).toDouble());
        DbValues totals({{QLatin1String(O::orderSubTotal), static_cast<double>(sub) / 100.0},
                         {QLatin1String(O::orderTaxTotal), static_cast<double>(tax) / 100.0},
                         {QLatin1String(O::orderSurchargeAmount), static_cast<double>(sur) / 100.0},
                         {QLatin1String(O::orderTotal), static_cast<double>(sub + tax + sur) / 100.0},
                         {QLatin1String(O::modifiedAt), modifiedAt}});
        auto updated = c.update(QLatin1String(O::table), totals, QStringLiteral("%1 = ?").arg(QLatin1String(O::orderId)), {orderId});
        if (!updated)
            return updated.error();
        return {};
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

}  // namespace tabrune::data
