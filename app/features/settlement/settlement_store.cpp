#include "features/settlement/settlement_store.h"

#include "core/database/database_helper.h"
#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_entry_repository.h"
#include "data/repositories/order_outbox_repository.h"
#include "data/repositories/order_totals_repository.h"
#include "data/repositories/payment_recovery_repository.h"
#include "data/repositories/settlement_repository.h"
#include "features/settlement/cash_rounding.h"
#include "features/settlement/tender_line.h"

namespace tabrune::settlement {

namespace ot = db::OrderTable;
namespace st = db::OrderBillSettlement;

namespace {

QString c(const char* name) { return QLatin1String(name); }

using data::SettlementRepository;

// The bill of the live lines in minor units: tax rounded to the cent, items and surcharges.
DbResult<double> billTotalOf(SqliteConnection& conn, const QString& orderId, int subdivision)
{
    auto sums = data::liveLineSums(conn, orderId);
    if (!sums)
        return sums.error();
    const int s = CashRoundingService::safeSubdivision(subdivision);
    const double taxToCent = CashRoundingService::toUnits(CashRoundingService::toMinorUnits(sums->tax, 100), 100);
    const qint64 cents = CashRoundingService::toMinorUnits(taxToCent, s) + CashRoundingService::toMinorUnits(sums->items, s) +
                         CashRoundingService::toMinorUnits(sums->surcharge, s);
    return CashRoundingService::toUnits(cents, s);
}

DbResult<OrderPayState> readState(SqliteConnection& conn, const QString& orderId, int subdivision)
{
    OrderPayState state;
    auto order = SettlementRepository::payRow(conn, orderId);
    if (!order)
        return order.error();
    if (order->has_value()) {
        const DbRow& row = **order;
        state.exists = true;
        state.orderType = row.value(c(ot::orderType)).toString();
        state.orderStatus = row.value(c(ot::orderStatus)).toString();
        state.paymentStatus = row.value(c(ot::paymentStatus)).toString();
        state.undoSettlement = row.value(c(ot::undoSettlement)).toString().toLower() == QLatin1String("true");
        state.couponDiscount = row.value(c(ot::couponDiscountAmount)).toDouble(0.0);
        state.roundOffCents = row.value(c(ot::orderRoundOffAmount)).toInt(0);
        state.tipAmount = row.value(c(ot::tipAmount)).toDouble(0.0);
    }
    auto bill = billTotalOf(conn, orderId, subdivision);
    if (!bill)
        return bill.error();
    state.billTotal = *bill;
    auto rows = SettlementRepository::rowsOf(conn, orderId);
    if (!rows)
        return rows.error();
    state.settlements = std::move(*rows);
    return state;
}

}  // namespace

bool SettlementStore::isFinishedStatus(const QString& status)
{
    return data::OrderOutboxRepository::finishedStatuses().contains(status);
}

double SettlementStore::paidOf(const DbRows& settlements)
{
    double paid = 0.0;
    for (const DbRow& row : settlements)
        if (PaymentTenderLine::countsAsPaid(row))
            paid += PaymentTenderLine::coveredAmount(row);
    return paid;
}

QCoro::Task<DbResult<OrderPayState>> SettlementStore::loadOrder(QString orderId, int subdivision)
{
    auto job = [orderId, subdivision](SqliteConnection& conn) { return readState(conn, orderId, subdivision); };
    co_return co_await data::runJob(DatabaseHelper::instance(), job);
}

QCoro::Task<DbResult<DbRows>> SettlementStore::recordTender(TenderWrite w)
{
    auto job = [w](SqliteConnection& conn) -> DbResult<DbRows> {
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
        const qint64 base = *maxSeq;
        DbRows written;
        for (int i = 0; i < w.rowAmounts.size(); ++i) {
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
            if (i == 0 && w.cardSurchargeAmount > 0)
                row.set(c(st::cardSurchargeAmount), DbValue(w.cardSurchargeAmount));
            auto id = SettlementRepository::insert(conn, row);
            if (!id)
                return id.error();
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
        order.set(c(ot::paymentType), DbValue(w.settlementType));
        if (w.roundOffDeltaCents != 0) {
            auto stored = SettlementRepository::roundOffCents(conn, w.orderId);
            if (!stored)
                return stored.error();
            order.set(c(ot::orderRoundOffAmount), DbValue(*stored + w.roundOffDeltaCents));
        }
        auto updated = SettlementRepository::updateOrder(conn, w.orderId, order);
        if (!updated)
            return updated.error();
        const DbStatus totals = data::recalcOrderTotals(conn, w.orderId);
        if (!totals.ok())
            return totals.error();
        // The back office must hear of the tender even when the order stays open (a part
        // payment): the order waits in the outbox until it has.
        auto held = data::OrderOutboxRepository::holdForUpload(conn, w.orderId);
        if (!held)
            return held.error();
        return written;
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
        // Fully paid only when it can be shown from the stored rows; anything unknown is
        // recorded as pending.
        bool fullyPaid = false;
        if (auto state = readState(conn, r.orderId, r.subdivision); state && state->exists) {
            const double due = state->billTotal - paidOf(state->settlements) - state->couponDiscount +
                               CashRoundingService::toUnits(state->roundOffCents, r.subdivision) + r.tipAmount;
            fullyPaid = !state->settlements.empty() && due < 0.10;
        }
        outcome.paymentStatus = fullyPaid ? QStringLiteral("Completed") : QStringLiteral("Pending");
        DbValues values;
        values.set(c(ot::orderStatus), DbValue(r.orderStatus));
        values.set(c(ot::paymentStatus), DbValue(outcome.paymentStatus));
        values.set(c(ot::orderSettledDateTime), DbValue(r.settledAtMs));
        values.set(c(ot::modifiedAt), DbValue(QString::number(r.settledAtMs)));
        values.set(c(ot::tipAmount), DbValue(r.tipAmount));
        values.set(c(ot::tipPercentage), DbValue(r.tipPercentage));
        values.set(c(ot::tipTitle), DbValue(r.tipPercentage ? std::optional<QString>(QString::number(*r.tipPercentage))
                                                            : std::optional<QString>()));
        if (r.orderStatus != QLatin1String("Delivered") && r.cancelNote && !r.cancelNote->isEmpty())
            values.set(c(ot::cookingInstruction), DbValue(*r.cancelNote));
        auto changed = SettlementRepository::updateOpenOrder(conn, r.orderId, values, data::OrderOutboxRepository::finishedStatuses());
        if (!changed)
            return changed.error();
        if (*changed == 0)
            return outcome;
        outcome.closed = true;
        if (!r.statusLogAction.isEmpty()) {
            const DbStatus logged = data::OrderEntryRepository::appendStatusLog(conn, r.orderId, r.statusLogAction, r.cancelNote,
                                                                               r.employeeUuid, r.settledAtMs);
            if (!logged.ok())
                return logged.error();
            return outcome;
        }
        const DbStatus logged = SettlementRepository::appendStatus(conn, r.orderId, r.orderStatus, r.settledAtMs);
        if (!logged.ok())
            return logged.error();
        return outcome;
    };
    co_return co_await data::runTransaction(DatabaseHelper::instance(), job);
}

}  // namespace tabrune::settlement
