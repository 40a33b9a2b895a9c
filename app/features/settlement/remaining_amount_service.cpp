/*
 * Works out what is still due on an order from a fresh read of its stored rows and publishes it,
 * with a summary, into the payment state. The two numbered variants only choose flags and run the
 * same computation. A summary can also be published without a new balance, from a read of its own
 * or from a state the caller holds; it then takes discount, tip, round-off and balance from the
 * payment state, so these must be current first. A failed read is reported and leaves the
 * published amounts as they were.
 */
#include "features/settlement/remaining_amount_service.h"

#include "core/errors/app_errors.h"
#include "features/settlement/payment_state.h"
#include "features/settlement/cash_rounding.h"
#include "features/settlement/discount_controller.h"
#include "features/settlement/settlement_store.h"

namespace tabrune::settlement {

namespace {

QList<PaymentTenderLine> linesOf(const DbRows& rows)
{
    QList<PaymentTenderLine> lines;
    for (const DbRow& row : rows)
        lines << PaymentTenderLine::fromRow(row);
    return lines;
}

// Only amounts that parse as a number and are above zero count, so a row without the field adds
// nothing.
double accountDiscountOf(const DbRows& rows)
{
    double sum = 0.0;
    for (const DbRow& row : rows) {
        bool ok = false;
        const double d = row.value(QStringLiteral("accountDiscountAmount")).toString().toDouble(&ok);
        if (ok && d > 0)
            sum += d;
    }
    return sum;
}

}  // namespace

QCoro::Task<bool> RemainingAmountService::getRemainingAmount(QString orderId, bool stampDiscountToObs,
                                                             RemainingAmountFlags flags)
{
    // Happens before the read, so the keypad text is gone even when the order then cannot be read.
    if (flags.clearCalcInput)
        pc_.calcInput.clear();
    const int s = pc_.subdivision();
    auto loaded = co_await SettlementStore::loadOrder(orderId, s);
    if (!loaded) {
        AppErrors::report(loaded.error().message, {}, QStringLiteral("RemainingAmountService.getRemainingAmount"),
                          ErrorSeverity::recoverable);
        co_return false;
    }
    const OrderPayState& state = *loaded;
    const double paid = SettlementStore::paidOf(state.settlements);
    // Without a stored order row the round-off and tip already in the state enter the sum below.
    // The stored tip replaces the state's only once something was paid, so a tip set before the
    // first payment is not overwritten.
    if (state.exists) {
        pc_.roundOffCents.set(state.roundOffCents);
        if (paid > 0)
            pc_.tipAmount.set(state.tipAmount);
    }
    const double stored = state.exists ? state.couponDiscount : 0.0;
    const double held = flags.subtractCouponDiscountFromRemaining ? pc_.couponDiscountAmount.get() : 0.0;
    const double roundOff = CashRoundingService::toUnits(pc_.roundOffCents.get(), s);
    // Bill 50.00, paid 20.00, stored discount 5.00, round-off -2 minor units at 100 to the unit,
    // tip 3.00 and nothing held give 27.98. There is no lower limit: an overpaid order gets a
    // negative balance.
    const double due = state.billTotal - paid - stored + roundOff + pc_.tipAmount.get() - held;
    pc_.remainingAmount.set(due);
    pc_.baseRemainingAmount = due;
    if (stampDiscountToObs)
        pc_.couponDiscountAmount.set(stored);
    pc_.hasPayment.set(paid > 0);
    PaymentSummary summary;
    summary.orderId = orderId;
    summary.orderTotal = state.billTotal;
    summary.discount = stored + held;
    summary.tip = pc_.tipAmount.get();
    summary.roundOff = roundOff;
    summary.totalPaid = paid;
    summary.balanceDue = due;
    summary.lines = linesOf(state.settlements);
    summary.subdivision = s;
    summary.accountDiscount = accountDiscountOf(state.settlements);
    pc_.paymentSummary.set(summary);
    if (flags.applyCalcAmountAsFlatDiscount) {
        // The discount's own answer is dropped; the true below says only that the order was read.
        const double amount = pc_.calcAmount.get();
        (void)co_await pc_.discounts().applyDiscount(amount, due);
    }
    co_return true;
}

QCoro::Task<bool> RemainingAmountService::getRemainingAmount1(QString orderId)
{
    RemainingAmountFlags flags;
    flags.clearCalcInput = true;
    flags.applyCalcAmountAsFlatDiscount = true;
    const bool read = co_await getRemainingAmount(std::move(orderId), false, flags);
    co_return read;
}

QCoro::Task<bool> RemainingAmountService::getRemainingAmount2(QString orderId)
{
    RemainingAmountFlags flags;
    flags.subtractCouponDiscountFromRemaining = true;
    // With true here the stored discount would land in the state, and the next call would take it
    // off twice: once as stored, once as held.
    const bool read = co_await getRemainingAmount(std::move(orderId), false, flags);
    co_return read;
}

QCoro::Task<> RemainingAmountService::refreshPaymentSummary(QString orderId)
{
    if (orderId.isEmpty())
        co_return;
    auto loaded = co_await SettlementStore::loadOrder(orderId, pc_.subdivision());
    if (!loaded) {
        AppErrors::report(loaded.error().message, {}, QStringLiteral("RemainingAmountService.refreshPaymentSummary"),
                          ErrorSeverity::recoverable);
        co_return;
    }
    publishSummary(orderId, *loaded);
}

void RemainingAmountService::publishSummary(const QString& orderId, const OrderPayState& state)
{
    const int s = pc_.subdivision();
    PaymentSummary summary;
    summary.orderId = orderId;
    summary.orderTotal = state.billTotal;
    summary.discount = pc_.couponDiscountAmount.get();
    summary.tip = pc_.tipAmount.get();
    summary.roundOff = CashRoundingService::toUnits(pc_.roundOffCents.get(), s);
    summary.totalPaid = SettlementStore::paidOf(state.settlements);
    // Not worked out from `state`: the remaining amount must have been set before this runs.
    summary.balanceDue = pc_.remainingAmount.get();
    summary.lines = linesOf(state.settlements);
    summary.subdivision = s;
    summary.accountDiscount = accountDiscountOf(state.settlements);
    pc_.hasPayment.set(summary.totalPaid > 0);
    pc_.paymentSummary.set(summary);
}

}  // namespace tabrune::settlement
