/*
 * Builds a customer bill from an order's stored rows and reads the tax rows a bill needs. Voided
 * lines are dropped first, and the taxes are then filtered by the row ids of the lines that
 * remain, so a voided line's tax does not reach the bill. storedBillOf works on rows already read
 * and touches no database; read and taxRows fetch the rows in a job and apply the same filters.
 * taxRowsOfLines queries the tax table itself for lines the caller names.
 */
#include "data/repositories/order_bill_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_rows_repository.h"

#include <QSet>

#include <cmath>

namespace tabrune::data {

namespace {

namespace bill_li = db::OrderItemTable;
namespace bill_tx = db::ItemTaxTable;
namespace bill_opt = db::ItemCustomizationTable;

using column_text::n;

// The rows' "itemId" values as the texts they compare by.
QSet<QString> rowIdsOf(const std::vector<const DbRow*>& lines)
{
    // Ids are compared as texts, so an id stored as the number 7 and one stored as "7" match. A
    // null id is left out, or it would turn into a text that other rows could match.
    QSet<QString> ids;
    for (const DbRow* line : lines) {
        const DbValue id = line->value(n(bill_li::itemId));
        if (!id.isNull())
            ids.insert(id.toString());
    }
    return ids;
}

// A bill counts the lines that are not voided.
std::vector<const DbRow*> liveLinesOf(const OrderRows& rows)
{
    // The result points into rows.lines, so `rows` must outlive it and its lines must not be added
    // to or removed meanwhile.
    std::vector<const DbRow*> live;
    for (const DbRow& line : rows.lines)
        if (!isVoidedLine(line))
            live.push_back(&line);
    return live;
}

// The tax rows of the live lines (a line's tax rows name it by its row id), in the order they
// were written.
std::vector<BillTaxRow> taxRowsOf(const OrderRows& rows, const std::vector<const DbRow*>& live)
{
    const QSet<QString> ids = rowIdsOf(live);
    std::vector<BillTaxRow> taxes;
    for (const DbRow& row : rows.lineTaxes) {
        const DbValue line = row.value(n(bill_tx::itemId));
        // A tax row without a line row id is skipped here; taxRowsOfLines is the read that can
        // match such a row, by the line's local id.
        if (line.isNull() || !ids.contains(line.toString()))
            continue;
        taxes.push_back(BillTaxRow{row.value(n(bill_tx::taxTitle)).toString(), row.value(n(bill_tx::taxAmount)).toFiniteNumber()});
    }
    return taxes;
}

}  // namespace

StoredBill storedBillOf(const OrderRows& rows)
{
    StoredBill bill;
    bill.order = rows.order;
    const std::vector<const DbRow*> live = liveLinesOf(rows);
    // Copies each live line into the bill, so the bill stays valid after `rows` is gone.
    for (const DbRow* line : live) {
        StoredBillLine stored;
        stored.row = *line;
        // A line's option rows name it by its local id.
        const QString localItemId = line->value(n(bill_li::localItemId)).toString();
        // A line without a local id gets no options; otherwise it would pick up each option row
        // whose own local id is empty.
        if (!localItemId.isEmpty()) {
            for (const DbRow& o : rows.lineOptions) {
                if (o.value(n(bill_opt::localItemId)).toString() != localItemId)
                    continue;
                const QString text = o.value(n(bill_opt::optionItems)).toString();
                if (!text.isEmpty())
                    stored.optionTexts << text;
            }
        }
        bill.lines.push_back(std::move(stored));
    }
    bill.taxes = taxRowsOf(rows, live);
    bill.settlements = rows.settlements;
    return bill;
}

QCoro::Task<DbResult<std::optional<StoredBill>>> OrderBillRepository::read(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) -> DbResult<std::optional<StoredBill>> {
        auto rows = readOrderRows(c, orderId);
        if (!rows)
            return rows.error();
        // An unknown order is an empty optional, not an error.
        if (!rows->has_value())
            return std::optional<StoredBill>();
        return std::optional<StoredBill>(storedBillOf(**rows));
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<BillTaxRow>>> OrderBillRepository::taxRows(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) -> DbResult<std::vector<BillTaxRow>> {
        auto rows = readOrderLineRows(c, orderId);
        if (!rows)
            return rows.error();
        // Uses the same two filters as storedBillOf, so both give the same taxes for the same
        // rows.
        return taxRowsOf(*rows, liveLinesOf(*rows));
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<BillTaxRow>>> OrderBillRepository::taxRowsOfLines(std::vector<LineRef> lines)
{
    auto job = [lines](SqliteConnection& c) -> DbResult<std::vector<BillTaxRow>> {
        // The row id decides when a tax row has one; the local id counts only when it is null. For
        // a line with id 7 and local id "a", a row with id 7 matches and so does a row with no id
        // and local id "a", but a row with id 8 and local id "a" does not.
        const QString sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? OR (%4 IS NULL AND %5 = ?) ORDER BY %6")
                                .arg(n(bill_tx::taxTitle), n(bill_tx::taxAmount), n(bill_tx::table), n(bill_tx::itemId),
                                     n(bill_tx::localItemId), n(bill_tx::taxId));
        std::vector<BillTaxRow> taxes;
        // Taxes are appended line by line and equal titles are not summed. A line given twice
        // yields its taxes twice.
        for (const LineRef& line : lines) {
            auto rows = c.query(sql, {line.itemId, line.localItemId});
            if (!rows)
                return rows.error();
            for (const DbRow& row : *rows)
                taxes.push_back(BillTaxRow{row.value(n(bill_tx::taxTitle)).toString(), row.value(n(bill_tx::taxAmount)).toFiniteNumber()});
        }
        return taxes;
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
