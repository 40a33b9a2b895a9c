#include "data/repositories/order_bill_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"

#include <cmath>

namespace tabrune::data {

namespace {

namespace ot = db::OrderTable;
namespace li = db::OrderItemTable;
namespace tx = db::ItemTaxTable;
namespace opt = db::ItemCustomizationTable;
namespace st = db::OrderBillSettlement;

using column_text::n;

const QString kVoided = QStringLiteral("true");

// A line counts on the bill unless it is voided ("deleteFlag" exactly "true"): bound with the
// order id and kVoided.
const QString& liveLines()
{
    static const QString where = QStringLiteral("%1 = ? AND (%2 IS NULL OR %2 != ?)").arg(n(li::orderId), n(li::deleteFlag));
    return where;
}

double amountOf(const DbValue& v)
{
    const double d = v.toDouble(0.0);
    return std::isfinite(d) ? d : 0.0;
}

DbResult<std::vector<BillTaxRow>> readTaxRows(SqliteConnection& c, const QString& orderId)
{
    // A line's tax rows name it by its row id; the rows come in the order they were written.
    const QString sql = QStringLiteral("SELECT t.%1 AS title, t.%2 AS amount FROM %3 t JOIN %4 i ON i.%5 = t.%6 "
                                       "WHERE i.%7 = ? AND (i.%8 IS NULL OR i.%8 != ?) ORDER BY t.%9")
                            .arg(n(tx::taxTitle), n(tx::taxAmount), n(tx::table), n(li::table), n(li::itemId), n(tx::itemId),
                                 n(li::orderId), n(li::deleteFlag), n(tx::taxId));
    auto rows = c.query(sql, {orderId, kVoided});
    if (!rows)
        return rows.error();
    std::vector<BillTaxRow> taxes;
    taxes.reserve(rows->size());
    for (const DbRow& row : *rows)
        taxes.push_back(BillTaxRow{row.value(QStringLiteral("title")).toString(), amountOf(row.value(QStringLiteral("amount")))});
    return taxes;
}

DbResult<std::optional<StoredBill>> readBill(SqliteConnection& c, const QString& orderId)
{
    auto order = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? LIMIT 1").arg(n(ot::table), n(ot::orderId)), {orderId});
    if (!order)
        return order.error();
    if (order->empty())
        return std::optional<StoredBill>();
    StoredBill bill;
    bill.order = order->front();

    auto lines = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3").arg(n(li::table), liveLines(), n(li::itemId)),
                         {orderId, kVoided});
    if (!lines)
        return lines.error();
    for (const DbRow& line : *lines) {
        StoredBillLine stored;
        stored.row = line;
        const QString localItemId = line.value(n(li::localItemId)).toString();
        if (!localItemId.isEmpty()) {
            auto options = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                                       .arg(n(opt::optionItems), n(opt::table), n(opt::localItemId), n(opt::customizationId)),
                                   {localItemId});
            if (!options)
                return options.error();
            for (const DbRow& o : *options) {
                const QString text = o.value(n(opt::optionItems)).toString();
                if (!text.isEmpty())
                    stored.optionTexts << text;
            }
        }
        bill.lines.push_back(std::move(stored));
    }

    auto taxes = readTaxRows(c, orderId);
    if (!taxes)
        return taxes.error();
    bill.taxes = std::move(*taxes);

    auto settlements =
        c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3").arg(n(st::table), n(st::orderId), n(st::seqId)),
                {orderId});
    if (!settlements)
        return settlements.error();
    bill.settlements = std::move(*settlements);
    return std::optional<StoredBill>(std::move(bill));
}

}  // namespace

QCoro::Task<DbResult<std::optional<StoredBill>>> OrderBillRepository::read(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) { return readBill(c, orderId); };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<BillTaxRow>>> OrderBillRepository::taxRows(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) { return readTaxRows(c, orderId); };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
