/*
 * Deletes an order table by table, each statement bound to the same local order id. The static
 * deleteCascade does the work on the caller's connection and stops at the first error; the
 * coroutine wraps it in a transaction of its own.
 */
#include "data/repositories/order_repository.h"

#include "data/repositories/column_text.h"
#include "data/repositories/order_table_text.h"
#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"

#include <QDebug>

#include <iterator>
#include <string_view>
#include <utility>

namespace tabrune::data {

namespace {

namespace ot = db::OrderTable;
namespace li = db::OrderItemTable;
namespace tx = db::ItemTaxTable;
namespace opt = db::ItemCustomizationTable;
namespace otx = db::OrderTaxTable;
namespace sl = db::OrderStatusLogTable;
namespace marks = db::OrderOutboxMarks;

using column_text::n;
using order_table_text::kByOrder;

// The filter ofLines is built with the tax table's column name but also serves the option table,
// so the two names must stay equal.
static_assert(std::string_view(tx::itemId) == opt::itemId);

}  // namespace

DbStatus OrderRepository::deleteCascade(SqliteConnection& c, const QString& localOrderId)
{
    // The options and taxes of the order's lines, by a sub-select over its lines; then the
    // order's own rows, and what the outbox still had to send of it.
    const QString ofLines = QStringLiteral("%1 IN (SELECT %2 FROM %3 WHERE %4)")
                                .arg(n(tx::itemId), n(li::itemId), n(li::table), kByOrder);
    // The options and taxes are found through the order's lines, so they must go before the lines
    // do; afterwards the sub-select would match nothing and they would be left behind.
    const std::pair<const char*, const QString*> steps[] = {
        {opt::table, &ofLines}, {tx::table, &ofLines}, {otx::table, &kByOrder}, {sl::table, &kByOrder},
        {li::table, &kByOrder}, {ot::table, &kByOrder}, {marks::table, &kByOrder},
    };
    // Filled in the order of steps. The log line reads fixed places, such as 5 for the order row,
    // so moving a step means changing the log too.
    qint64 removed[std::size(steps)] = {};
    for (size_t i = 0; i < std::size(steps); ++i) {
        auto done = c.remove(n(steps[i].first), *steps[i].second, {localOrderId});
        if (!done)
            return done.error();
        removed[i] = *done;
    }
    qDebug().noquote() << "deleteCascade(" + localOrderId + "): order=" << removed[5] << "item=" << removed[4]
                       << "tax=" << removed[2] << "statusLog=" << removed[3] << "itemTax=" << removed[1]
                       << "cust=" << removed[0];
    return {};
}

QCoro::Task<DbStatus> OrderRepository::deleteCascade(QString localOrderId)
{
    auto job = [localOrderId](SqliteConnection& c) -> DbStatus { return deleteCascade(c, localOrderId); };
    co_return co_await runTransaction(helper_, std::move(job));
}

}  // namespace tabrune::data
