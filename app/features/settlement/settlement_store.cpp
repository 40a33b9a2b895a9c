#include "features/settlement/settlement_store.h"

#include "core/database/database_helper.h"
#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_entry_repository.h"
#include "data/repositories/order_outbox_repository.h"
#include "features/order_sync/cart_order_sync.h"
#include "features/settlement/cash_rounding.h"
#include "features/settlement/tender_line.h"

namespace tabrune::settlement {

namespace ot = db::OrderTable;
namespace st = db::OrderBillSettlement;
namespace sl = db::OrderStatusLogTable;

namespace {

QString c(const char* name) { return QLatin1String(name); }

const QString kLive = QStringLiteral("(deleteFlag IS NULL OR deleteFlag = '' OR LOWER(deleteFlag) = 'false')");

DbResult<double> sum(SqliteConnection& conn, const QString& sql, const QString& orderId)
{
    auto v = conn.scalar(sql, {orderId});
    if (!v)
        return v.error();
    return v->toDouble(0.0);
}

// The bill of the live lines in minor units: tax rounded to the cent, items and surcharges.
DbResult<double> billTotalOf(SqliteConnection& conn, const QString& orderId, int subdivision)
{
    auto items = sum(conn, QStringLiteral("SELECT SUM(itemPrice) FROM OrderItemTable WHERE orderId = ? AND %1").arg(kLive), orderId);
    if (!items)
        return items.error();
    auto surcharge = sum(conn, QStringLiteral("SELECT SUM(itemSurchargeAmount) FROM OrderItemTable WHERE orderId = ? AND %1").arg(kLive),
                         orderId);
    if (!surcharge)
        return surcharge.error();
    auto tax = sum(conn,
                   QStringLiteral("SELECT SUM(taxAmount) FROM ItemTaxTable WHERE itemId IN "
                                  "(SELECT itemId FROM OrderItemTable WHERE orderId = ? AND %1)")
                       .arg(kLive),
                   orderId);
    if (!tax)
        return tax.error();
    const int s = CashRoundingService::safeSubdivision(subdivision);
    const double taxToCent = CashRoundingService::toUnits(CashRoundingService::toMinorUnits(*tax, 100), 100);
    const qint64 cents = CashRoundingService::toMinorUnits(taxToCent, s) + CashRoundingService::toMinorUnits(*items, s) +
                         CashRoundingService::toMinorUnits(*surcharge, s);
    return CashRoundingService::toUnits(cents, s);
}

DbResult<OrderPayState> readState(SqliteConnection& conn, const QString& orderId, int subdivision)
{
    OrderPayState state;
    auto order = conn.query(QStringLiteral("SELECT orderType, orderStatus, paymentStatus, undoSettlement, couponDiscountAmount, "
                                           "orderRoundOffAmount, tipAmount FROM OrderTable WHERE orderId = ? LIMIT 1"),
                            {orderId});
    if (!order)
        return order.error();
    if (!order->empty()) {
        const DbRow& row = order->front();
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
    auto rows = conn.query(QStringLiteral("SELECT * FROM OrderBillSettlement WHERE orderId = ? ORDER BY seqId ASC"), {orderId});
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
        auto status = conn.query(QStringLiteral("SELECT orderStatus FROM OrderTable WHERE orderId = ? LIMIT 1"), {w.orderId});
        if (!status)
            return status.error();
        if (status->empty())
            return DbError{1, QStringLiteral("Order not found. maybe order already settled")};
        if (isFinishedStatus(status->front().value(c(ot::orderStatus)).toString()))
            return DbError{1, QStringLiteral("Order not found. maybe order already settled")};
        auto maxSeq = conn.scalar(QStringLiteral("SELECT MAX(seqId) as maxSeq FROM OrderBillSettlement WHERE orderId = ?"),
                                  {w.orderId});
        if (!maxSeq)
            return maxSeq.error();
        const qint64 base = maxSeq->toInt(0);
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
            auto id = conn.insert(c(st::table), row);
            if (!id)
                return id.error();
            row.set(c(st::orderBillSettlementId), DbValue(*id));
            written.push_back(std::move(row));
        }
        DbValues order;
        order.set(c(ot::paymentType), DbValue(w.settlementType));
        if (w.roundOffDeltaCents != 0) {
            auto stored = conn.scalar(QStringLiteral("SELECT orderRoundOffAmount FROM OrderTable WHERE orderId = ?"), {w.orderId});
            if (!stored)
                return stored.error();
            order.set(c(ot::orderRoundOffAmount), DbValue(stored->toInt(0) + w.roundOffDeltaCents));
        }
        auto updated = conn.update(c(ot::table), order, QStringLiteral("orderId = ?"), {w.orderId});
        if (!updated)
            return updated.error();
        const DbStatus totals = order_sync::recalcOrderTotals(conn, w.orderId);
        if (!totals.ok())
            return totals.error();
        return written;
    };
    co_return co_await data::runTransaction(DatabaseHelper::instance(), job);
}

QCoro::Task<DbResult<CloseOutcome>> SettlementStore::closeOrder(CloseRequest r)
{
    auto job = [r](SqliteConnection& conn) -> DbResult<CloseOutcome> {
        CloseOutcome outcome;
        // The totals are stored while the order is still open (a finished order's are kept).
        const DbStatus totals = order_sync::recalcOrderTotals(conn, r.orderId);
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
        QStringList finished;
        for (const QString& s : data::OrderOutboxRepository::finishedStatuses())
            finished << QLatin1Char('\'') + s + QLatin1Char('\'');
        auto changed = conn.update(c(ot::table), values,
                                   QStringLiteral("orderId = ? AND (orderStatus IS NULL OR orderStatus NOT IN (%1))")
                                       .arg(finished.join(QStringLiteral(", "))),
                                   {r.orderId});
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
        auto seq = conn.scalar(QStringLiteral("SELECT MAX(sequenceNumber) FROM OrderStatusLogTable WHERE orderId = ?"), {r.orderId});
        if (!seq)
            return seq.error();
        DbValues log;
        log.set(c(sl::orderId), DbValue(r.orderId));
        log.set(c(sl::sequenceNumber), DbValue(seq->toInt(0) + 1));
        log.set(c(sl::orderStatus), DbValue(r.orderStatus));
        log.set(c(sl::modifiedAtTimestamp), DbValue(r.settledAtMs));
        auto logged = conn.insert(c(sl::table), log);
        if (!logged)
            return logged.error();
        return outcome;
    };
    co_return co_await data::runTransaction(DatabaseHelper::instance(), job);
}

}  // namespace tabrune::settlement
