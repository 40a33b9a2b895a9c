/*
 * Reads an order's settlement state and makes the two writes that change it: recording a tender
 * and closing the order. Reading, recording and closing all build the state through the same
 * helpers, so they agree on the bill and on what counts as paid. Each write is a lambda run as one
 * transaction, and a step that fails ends it by returning its error. A tender is refused once the
 * order is finished, so tenders have to be recorded before the close, which then judges the
 * payment from the rows stored by that time.
 */
#include "features/settlement/settlement_store.h"

#include "core/database/database_helper.h"
#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_entry_repository.h"
#include "data/repositories/order_outbox_repository.h"
#include "data/repositories/order_rows_repository.h"
#include "data/repositories/order_totals_repository.h"
#include "data/repositories/payment_recovery_repository.h"
#include "data/repositories/settlement_repository.h"
#include "features/settlement/cash_rounding.h"
#include "domain/entities/money/order_totals.h"
#include "features/settlement/tender_line.h"

#include <QSet>

#include <utility>
#include <vector>

namespace tabrune::settlement {

namespace ot = db::OrderTable;
namespace st = db::OrderBillSettlement;
namespace li = db::OrderItemTable;
namespace tx = db::ItemTaxTable;

namespace {

QString c(const char* name) { return QLatin1String(name); }

using data::SettlementRepository;

// A line counts unless voided: no flag, an empty one or "false" in any case.
bool countsForBill(const DbRow& line)
{
    const QString flag = line.value(c(li::deleteFlag)).toString();
    return flag.isEmpty() || flag.toLower() == QLatin1String("false");
}

// The bill of the live lines, added as the bill adds them (money::orderTotalsOf: items and
// surcharges line by line in whole cents, the lines' tax rows summed and taken to the cent), in
// units of the currency's subdivision.
double billTotalOf(const DbRows& lines, const DbRows& lineTaxes, int subdivision)
{
    // Tax rows name their line by item id, so the ids of the live lines are gathered first. A tax
    // row of a voided line, or one without a line id, then stays out of the bill.
    QSet<QString> live;
    std::vector<money::LineAmounts> amounts;
    amounts.reserve(lines.size());
    for (const DbRow& line : lines) {
        if (!countsForBill(line))
            continue;
        live.insert(line.value(c(li::itemId)).toString());
        amounts.push_back(money::LineAmounts{line.value(c(li::itemPrice)).toDouble(0.0),
                                             line.value(c(li::itemSurchargeAmount)).toDouble(0.0), 0.0, false});
    }
    double tax = 0.0;
    for (const DbRow& row : lineTaxes) {
        const DbValue line = row.value(c(tx::itemId));
        if (!line.isNull() && live.contains(line.toString()))
            tax += row.value(c(tx::taxAmount)).toDouble(0.0);
    }
    const money::OrderTotals totals = money::orderTotalsOf(amounts, tax);
    const int s = CashRoundingService::safeSubdivision(subdivision);
    // Each total becomes whole minor units before the three are added, so the addition itself
    // brings in no floating-point error. At 100 to the unit, tax 0.83, items 10.10 and surcharges
    // 0.20 give 83 + 1010 + 20 = 1113, which is 11.13.
    const qint64 minor = CashRoundingService::toMinorUnits(totals.taxTotal(), s) +
                         CashRoundingService::toMinorUnits(totals.itemTotal(), s) +
                         CashRoundingService::toMinorUnits(totals.surchargeTotal(), s);
    return CashRoundingService::toUnits(minor, s);
}

// The settlement state of an order from its rows as read; `stored`: the order's row was there.
OrderPayState payStateOf(const data::OrderRows& rows, bool stored, int subdivision)
{
    // Without the order's row the defaults stand: `exists` is false and discount, round-off and
    // tip are 0. The bill and the settlements are filled in either way, so callers must look at
    // `exists` before they rely on the order's own fields.
    OrderPayState state;
    if (stored) {
        const DbRow& row = rows.order;
        state.exists = true;
        state.orderType = row.value(c(ot::orderType)).toString();
        state.orderStatus = row.value(c(ot::orderStatus)).toString();
        state.paymentStatus = row.value(c(ot::paymentStatus)).toString();
        // The flag is compared as text: "true" in any case sets it, anything else reads as false.
        state.undoSettlement = row.value(c(ot::undoSettlement)).toString().toLower() == QLatin1String("true");
        state.couponDiscount = row.value(c(ot::couponDiscountAmount)).toDouble(0.0);
        state.roundOffCents = row.value(c(ot::orderRoundOffAmount)).toInt(0);
        state.tipAmount = row.value(c(ot::tipAmount)).toDouble(0.0);
    }
    state.billTotal = billTotalOf(rows.lines, rows.lineTaxes, subdivision);
    state.settlements = rows.settlements;
    return state;
}

// The order's rows in one read; an order without its row still has its lines and settlements.
DbResult<std::pair<data::OrderRows, bool>> readRows(SqliteConnection& conn, const QString& orderId)
{
    auto rows = data::readOrderRows(conn, orderId);
    if (!rows)
        return rows.error();
    // A read can succeed and still find no order row, which is why the optional is checked apart
    // from the error. The second member of the pair carries that difference on to `payStateOf`.
    if (rows->has_value())
        return std::make_pair(std::move(**rows), true);
    auto lines = data::readOrderLineRows(conn, orderId);
    if (!lines)
        return lines.error();
    auto settlements = SettlementRepository::rowsOf(conn, orderId);
    if (!settlements)
        return settlements.error();
    // Put into the same structure as the lines, so both ways out of this function hand back rows
    // of one shape.
    lines->settlements = std::move(*settlements);
    return std::make_pair(std::move(*lines), false);
}

DbResult<OrderPayState> readState(SqliteConnection& conn, const QString& orderId, int subdivision)
{
    auto rows = readRows(conn, orderId);
    if (!rows)
        return rows.error();
    return payStateOf(rows->first, rows->second, subdivision);
}

}  // namespace

bool SettlementStore::isFinishedStatus(const QString& status)
{
    return data::OrderOutboxRepository::finishedStatuses().contains(status);
}

// `PaymentTenderLine` decides which rows count and how much each covers. The balance, the summary
// and the closing test all add up through here; a second way of summing would let them disagree
// about whether an order is paid.
double SettlementStore::paidOf(const DbRows& settlements)
{
    double paid = 0.0;
    for (const DbRow& row : settlements)
        if (PaymentTenderLine::countsAsPaid(row))
            paid += PaymentTenderLine::coveredAmount(row);
    return paid;
}

// The id is taken by value: the coroutine keeps its own copy across the suspension, when a
// reference to the caller's string might no longer be valid.
QCoro::Task<DbResult<OrderPayState>> SettlementStore::loadOrder(QString orderId, int subdivision)
{
    auto job = [orderId, subdivision](SqliteConnection& conn) { return readState(conn, orderId, subdivision); };
    co_return co_await data::runJob(DatabaseHelper::instance(), job);
}

QCoro::Task<DbResult<RecordedTender>> SettlementStore::recordTender(TenderWrite w, int subdivision)
{
    auto job = [w, subdivision](SqliteConnection& conn) -> DbResult<RecordedTender> {
        // Checked inside the transaction that writes the rows, so the answer belongs to the very
        // state the tender is added to. A missing order and a finished one are refused with the
        // same code and message.
        auto status = SettlementRepository::orderStatus(conn, w.orderId);
        if (!status)
            return status.error();
        if (!status->has_value())
            return DbError{1, QStringLiteral("Order not found. maybe order already settled")};
        if (isFinishedStatus(**status))
            return DbError{1, QStringLiteral("Order not found. maybe order already settled")};
        auto maxSeq = SettlementRepository::lastSeqId(conn, w.orderId);
        if (!maxSeq)
            return maxSeq.error();
        // The shares are numbered on from the order's largest seqId: with 4 as the largest, three
        // shares get 5, 6 and 7. The number is read in this transaction, together with the inserts
        // that use it.
        const qint64 base = *maxSeq;
        DbRows written;
        for (int i = 0; i < w.rowAmounts.size(); ++i) {
            // One row per share. Apart from the seqId, the amount and the card surcharge the rows
            // are alike; cashIn and cashOut stand in full on each of them, not divided by share.
            DbValues row;
            row.set(c(st::seqId), DbValue(base + i + 1));
            row.set(c(st::createdAt), DbValue(w.createdAtMs));
            row.set(c(st::settlementSection), DbValue(w.settlementSection));
            row.set(c(st::settlementType), DbValue(w.settlementType));
            row.set(c(st::otherSettlementType), DbValue(w.otherSettlementType));
            row.set(c(st::amount), DbValue(w.rowAmounts[i]));
            row.set(c(st::paymentTransactionId), DbValue(w.paymentTransactionId));
            row.set(c(st::accountId), DbValue());
            row.set(c(st::accountTransactionId), DbValue());
            row.set(c(st::complementaryHead), DbValue(w.complementaryHead));
            row.set(c(st::complementaryNote), DbValue(w.complementaryNote));
            row.set(c(st::localOrderItemIds), DbValue(w.localOrderItemIds));
            row.set(c(st::localOrderItemQuantities), DbValue(w.localOrderItemQuantities));
            row.set(c(st::orderId), DbValue(w.orderId));
            row.set(c(st::paymentStatus), DbValue(QStringLiteral("Success")));
            row.set(c(st::cashIn), DbValue(w.cashIn));
            row.set(c(st::cashOut), DbValue(w.cashOut));
            row.set(c(st::employeeUuid), DbValue(w.employeeUuid));
            row.set(c(st::deviceId), DbValue(w.deviceId));
            // Kept on the first row alone, so that adding up the rows of a tender counts the
            // surcharge once. Without a surcharge the column is not set at all.
            if (i == 0 && w.cardSurchargeAmount > 0)
                row.set(c(st::cardSurchargeAmount), DbValue(w.cardSurchargeAmount));
            auto id = SettlementRepository::insert(conn, row);
            if (!id)
                return id.error();
            // The key exists only after the insert. It is added here so that the rows handed back
            // carry it as well.
            row.set(c(st::orderBillSettlementId), DbValue(*id));
            written.push_back(std::move(row));
        }
        // The card transaction's payment-log row is linked with its tender in the same write: the
        // recovery of interrupted card payments leaves a recorded card alone.
        if (w.paymentTransactionId && !w.paymentTransactionId->isEmpty())
            if (const DbStatus linked = data::PaymentRecoveryRepository::markSettlementLinked(conn, *w.paymentTransactionId);
                !linked)
                return linked.error();
        DbValues order;
        // The order carries the type of its latest tender: paid partly by "Cash" and then by
        // "Card", it ends as "Card".
        order.set(c(ot::paymentType), DbValue(w.settlementType));
        // The change is added to what is stored, not put in its place: -2 stored and a change of 3
        // leave 1. With no change the column is not written.
        if (w.roundOffDeltaCents != 0) {
            auto stored = SettlementRepository::roundOffCents(conn, w.orderId);
            if (!stored)
                return stored.error();
            order.set(c(ot::orderRoundOffAmount), DbValue(*stored + w.roundOffDeltaCents));
        }
        auto updated = SettlementRepository::updateOrder(conn, w.orderId, order);
        if (!updated)
            return updated.error();
        // Runs after the rows and the round-off are written, and before the order is read again
        // below, so that this read finds both the new round-off and the recalculated totals.
        const DbStatus totals = data::recalcOrderTotals(conn, w.orderId);
        if (!totals.ok())
            return totals.error();
        // The back office must hear of the tender even when the order stays open (a part
        // payment): the order waits in the outbox until it has.
        auto held = data::OrderOutboxRepository::holdForUpload(conn, w.orderId);
        if (!held)
            return held.error();
        // The order as this transaction leaves it, read once: the balance, the bill and the
        // closing that follow work from it.
        auto rows = readRows(conn, w.orderId);
        if (!rows)
            return rows.error();
        // State and bill are built from the same rows, so the balance and the printed bill cannot
        // come from different moments.
        auto read = std::make_shared<OrderRead>();
        read->state = payStateOf(rows->first, rows->second, subdivision);
        read->bill = data::storedBillOf(rows->first);
        return RecordedTender{std::move(written), std::move(read)};
    };
    co_return co_await data::runTransaction(DatabaseHelper::instance(), job);
}

QCoro::Task<DbResult<CloseOutcome>> SettlementStore::closeOrder(CloseRequest r)
{
    auto job = [r](SqliteConnection& conn) -> DbResult<CloseOutcome> {
        CloseOutcome outcome;
        // The totals are stored while the order is still open (a finished order's are kept).
        const DbStatus totals = data::recalcOrderTotals(conn, r.orderId);
        if (!totals.ok())
            return totals.error();
        // Fully paid when what the paid rows cover leaves less than 0.10 of what the order owes,
        // or when it owes nothing. When that cannot be told (the order cannot be read), a
        // delivery counts as paid and a cancel does not.
        bool fullyPaid = r.orderStatus == QLatin1String("Delivered");
        if (auto state = readState(conn, r.orderId, r.subdivision); state && state->exists) {
            // The tip comes from the request, because the order's row receives it only further
            // down and may still hold another one. With 40.00 owed, 39.95 paid leaves 0.05 and the
            // order is "Completed"; 39.85 paid leaves 0.15 and it is "Pending".
            const double owed = state->billTotal - state->couponDiscount +
                                CashRoundingService::toUnits(state->roundOffCents, r.subdivision) + r.tipAmount;
            fullyPaid = owed <= 0 || owed - paidOf(state->settlements) < 0.10;
        }
        outcome.paymentStatus = fullyPaid ? QStringLiteral("Completed") : QStringLiteral("Pending");
        DbValues values;
        values.set(c(ot::orderStatus), DbValue(r.orderStatus));
        values.set(c(ot::paymentStatus), DbValue(outcome.paymentStatus));
        values.set(c(ot::orderSettledDateTime), DbValue(r.settledAtMs));
        values.set(c(ot::modifiedAt), DbValue(QString::number(r.settledAtMs)));
        values.set(c(ot::tipAmount), DbValue(r.tipAmount));
        values.set(c(ot::tipPercentage), DbValue(r.tipPercentage));
        // The title is the percentage as text, 12.5 becoming "12.5". Without a percentage an empty
        // optional is handed on, not the text "0".
        values.set(c(ot::tipTitle), DbValue(r.tipPercentage ? std::optional<QString>(QString::number(*r.tipPercentage))
                                                            : std::optional<QString>()));
        // A cancel's note replaces the order's cooking instruction. A delivery, or an empty note,
        // leaves that text as it is.
        if (r.orderStatus != QLatin1String("Delivered") && r.cancelNote && !r.cancelNote->isEmpty())
            values.set(c(ot::cookingInstruction), DbValue(*r.cancelNote));
        auto changed = SettlementRepository::updateOpenOrder(conn, r.orderId, values, data::OrderOutboxRepository::finishedStatuses());
        if (!changed)
            return changed.error();
        // The update itself decides whether the order was still open, so a second close changes
        // nothing. `closed` then stays false and no status is logged, though the payment status
        // worked out above is still answered.
        if (*changed == 0)
            return outcome;
        outcome.closed = true;
        // Asked only after the order was closed: finding a delivery in the log leaves out the new
        // entry, while the close itself stands and is answered as such.
        if (r.unlessDeliveredLogged) {
            auto delivered = SettlementRepository::hasStatus(conn, r.orderId, QStringLiteral("Delivered"));
            if (!delivered)
                return delivered.error();
            if (*delivered)
                return outcome;
        }
        // Either the action's entry is written or the plain closing status further down, not both;
        // hence the return inside this branch.
        if (!r.statusLogAction.isEmpty()) {
            const DbStatus logged = data::OrderEntryRepository::appendStatusLog(conn, r.orderId, r.statusLogAction, r.cancelNote,
                                                                               r.employeeUuid, r.settledAtMs);
            if (!logged.ok())
                return logged.error();
            return outcome;
        }
        const DbStatus logged = SettlementRepository::appendStatus(conn, r.orderId, r.orderStatus, r.settledAtMs);
        // A failed log entry fails the whole job, so an order is not left closed without its
        // entry.
        if (!logged.ok())
            return logged.error();
        return outcome;
    };
    co_return co_await data::runTransaction(DatabaseHelper::instance(), job);
}

}  // namespace tabrune::settlement
