/*
 * Keeps the coupon or discount shown on the payment screen in step with the one stored on the
 * order. Applying one fills the fields of the payment state first and then writes them to the
 * order through updateCouponDetails; removing one clears the fields first and then the order. When
 * that write fails or finds the order settled, restoreFromOrder reads the stored discount back
 * into the fields. After the write the cart may be reloaded and the amount due is worked out
 * again. The coupon cards are judged here too, against the order as it stood before its present
 * discount.
 */
#include "features/settlement/discount_controller.h"

#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "data/repositories/discount_distribution_repository.h"
#include "domain/entities/catalog/coupon_rules.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/cart/menu_list_controller.h"
#include "features/settlement/applied_discount_percent_store.h"
#include "features/settlement/payment_state.h"
#include "features/settlement/remaining_amount_service.h"
#include "features/settlement/settlement_store.h"

#include <algorithm>
#include <cmath>

namespace tabrune::settlement {

using records::CouponDay;
using records::CouponRules;

namespace {

const QString kChangeAfterPayment = QStringLiteral("Cannot change discount after payment has been made");
const QString kRemoveAfterPayment = QStringLiteral("Cannot remove discount after payment has been made");

qint64 discCents(double v) { return money::scaled(v, 100, money::Rounding::decimal); }
double discRound2(double v) { return money::rounded(v, 2, money::Rounding::decimal); }

data::DiscountDistributionRepository discountRepo() { return data::DiscountDistributionRepository(DatabaseHelper::instance()); }

void reportDiscountFailure(const DbError& error, const char* source)
{
    AppErrors::report(error.message, {}, QString::fromLatin1(source), ErrorSeverity::recoverable);
}

}  // namespace

// The payment state's own order id wins, and the cart's is used while that is empty. The result
// can still be empty, which the callers treat as an order with nothing stored yet.
QString DiscountController::openOrderId() const
{
    const MenuListController* cart = pc_.cart();
    return pc_.orderId.get().isEmpty() && cart ? cart->orderId.get() : pc_.orderId.get();
}

// Changes memory only. It leaves discountApplied, discountPreset and remainingAmount alone, so a
// caller that needs those changed does it itself. The coupon becomes none here, which is different
// from the empty row restoreFromOrder sets.
void DiscountController::clearFields()
{
    pc_.appliedCoupon.reset();
    pc_.discountValue = 0.0;
    pc_.discountType.clear();
    pc_.couponDiscountAmount.set(0.0);
    pc_.couponCodeUuid.set(QString());
    pc_.couponCode.clear();
    pc_.couponTitle.set(QString());
}

// An early check that lets a change be refused before any field is touched. The write to the order
// can still answer that it is settled, and the callers of the write handle that as well.
QCoro::Task<bool> DiscountController::hasAnySettlement(QString orderId)
{
    if (orderId.isEmpty())
        co_return false;
    auto any = co_await discountRepo().hasAnySettlement(orderId);
    if (!any) {
        reportDiscountFailure(any.error(), "DiscountController._hasAnySettlement");
        co_return true;  // unknown: treated as settled, so nothing changes
    }
    co_return *any;
}

// Shows the notice itself when a discount is stored. A failed read is reported and answers false.
QCoro::Task<bool> DiscountController::hasOrderDiscount(QString orderId)
{
    auto stored = co_await discountRepo().storedDiscount(orderId);
    if (!stored) {
        reportDiscountFailure(stored.error(), "DiscountController.hasOrderDiscount");
        co_return false;
    }
    if (*stored > 0) {
        pc_.notice.show(QStringLiteral("Discount already applied for this order!"));
        co_return true;
    }
    co_return false;
}

QCoro::Task<> DiscountController::recompute(QString orderId)
{
    if (orderId.isEmpty())
        co_return;
    co_await pc_.remaining().getRemainingAmount(orderId);
}

QCoro::Task<> DiscountController::recomputeWithHeldDiscount(QString orderId)
{
    // A refused coupon while the screen shows a discount: the amount due from the order, less
    // the discount shown.
    if (orderId.isEmpty() || !pc_.discountApplied.get())
        co_return;
    (void)co_await pc_.getRemainingAmount2(orderId);
}

// Stores what the payment state holds at this moment, so the caller must have set all the coupon
// and discount fields first. True only when the order took the discount.
QCoro::Task<bool> DiscountController::updateCouponDetails(QString orderId)
{
    // A copy taken before the first suspension, so a later change of the fields cannot reach this
    // write.
    data::OrderDiscount d;
    d.couponCodeUuid = pc_.couponCodeUuid.get();
    d.couponCode = pc_.couponCode;
    d.discountType = pc_.discountType;
    d.discountValue = pc_.discountValue;
    d.amount = pc_.couponDiscountAmount.get();
    auto written = co_await discountRepo().storeOrderDiscount(orderId, d, Clock::instance().nowMs());
    // Three outcomes: stored, settled (a notice to the staff) or a database error (reported). The
    // last two both count as not done.
    bool ok = written && *written == data::DiscountWrite::stored;
    if (!written)
        reportDiscountFailure(written.error(), "DiscountController.updateCouponDetails");
    else if (*written == data::DiscountWrite::settled)
        pc_.notice.show(kChangeAfterPayment);
    if (!ok) {
        // Back to what the order stores.
        co_await restoreFromOrder(orderId);
    } else if (MenuListController* cart = pc_.cart()) {
        auto reloaded = cart->fetchCartData();
        co_await std::move(reloaded);
    }
    // Runs after success and failure alike, and after the restore, because the fields have changed
    // in both cases.
    co_await recompute(orderId);
    co_return ok;
}

// With `adjusted` the discount in place stays until the new coupon has passed its checks, and a
// saving above the amount due is refused. Without it the coupon before is taken off first, and a
// saving above the amount due is cut down to it.
QCoro::Task<bool> DiscountController::applyCoupon(DbRow coupon, bool adjusted)
{
    const QString orderId = openOrderId();
    if (co_await hasAnySettlement(orderId)) {
        pc_.notice.show(kChangeAfterPayment);
        co_return false;
    }
    auto linesRead = co_await discountRepo().orderItemsForCoupon(orderId);
    if (!linesRead) {
        reportDiscountFailure(linesRead.error(), "DiscountController.applyCoupon");
        co_return false;
    }
    const DbRows lines = *linesRead;
    if (const auto blocker = CouponRules::applyBlocker(coupon, lines)) {
        pc_.notice.show(*blocker);
        co_return false;
    }
    if (!adjusted)
        co_await removeCoupon2();  // the coupon before gives back what it took (in memory only)
    const double minimum = CouponRules::num(coupon.value(QStringLiteral("minOrderValue")));
    // Read only after the removal above, so that it includes what the coupon before gave back.
    const double r = pc_.remainingAmount.get();
    if (CouponRules::belowMinimum(r, minimum)) {
        // The coupon before is already off in memory, so the amount due has to be worked out again
        // from the order.
        if (!adjusted)
            co_await recompute(orderId);
        pc_.notice.show(CouponRules::minimumOrderMessage(pc_.currencySymbol(), minimum));
        if (adjusted)
            co_await recomputeWithHeldDiscount(orderId);
        co_return false;
    }
    const double d = CouponRules::discountFor(coupon, lines, r);
    // Against the amount due the coupon's own saving counts, before it is cut to what is left:
    // a flat 50.00 on 30.00 due does not apply.
    double saving = CouponRules::num(coupon.value(QStringLiteral("discountValue")));
    // A percentage is taken of the coupon's own base: 10 percent of 80.00 saves 8.00, and a
    // maximum of 5.00 then lowers that to 5.00. A maximum of 0 means no cap.
    if (coupon.value(QStringLiteral("discountType")).toString() == QLatin1String("PercentageDiscount"))
        saving = saving * CouponRules::baseFor(coupon, lines, r) / 100.0;
    if (const double max = CouponRules::num(coupon.value(QStringLiteral("maxDiscountAmount"))); max > 0 && saving > max)
        saving = max;
    if (adjusted && discCents(saving) > discCents(r)) {
        pc_.notice.show(QStringLiteral("Coupon is not applicable."));
        co_await recomputeWithHeldDiscount(orderId);
        co_return false;
    }
    pc_.couponCodeUuid.set(coupon.value(QStringLiteral("uuid")).toString());
    if (!adjusted || pc_.couponTitle.get().isEmpty())
        pc_.couponTitle.set(coupon.value(QStringLiteral("title")).toString());
    pc_.couponCode = coupon.value(QStringLiteral("couponCode")).toString();
    pc_.discountType = coupon.value(QStringLiteral("discountType")).toString();
    pc_.discountValue = CouponRules::num(coupon.value(QStringLiteral("discountValue")));
    // The coupon never takes more than is left to pay.
    pc_.couponDiscountAmount.set(discCents(d) >= discCents(r) ? discRound2(std::max(0.0, r)) : d);
    pc_.appliedCoupon = coupon;
    // The preset is the percent label of a discount without a coupon, so it must not stay beside
    // one.
    if (adjusted) {
        pc_.discountApplied.set(true);
        pc_.discountPreset.set(QString());
    }
    co_return co_await updateCouponDetails(orderId);
}

// `amountDue` is the caller's ceiling for the discount. The amount is stored as a flat discount
// even if it was worked out from a percentage.
QCoro::Task<bool> DiscountController::applyDiscount(double amount, double amountDue)
{
    const QString orderId = openOrderId();
    if (co_await hasAnySettlement(orderId)) {
        pc_.notice.show(kChangeAfterPayment);
        co_return false;
    }
    if (pc_.appliedCoupon && !pc_.appliedCoupon->isEmpty()) {
        // The coupon gives way in memory; the store below replaces it on the order.
        clearFields();
    }
    // The finite check comes first, since infinity and not-a-number have no value in cents. An
    // amount such as 0.004 rounds to 0 cents and is refused too.
    if (!std::isfinite(amount) || discCents(amount) <= 0) {
        pc_.notice.show(QStringLiteral("Discount value is not available"));
        co_return false;
    }
    // A discount equal to the amount due is allowed: 30.00 on 30.00 passes, 30.01 does not.
    if (discCents(amount) > discCents(amountDue)) {
        pc_.notice.show(QStringLiteral("Flat discount cannot be greater than Cart Bill Total"));
        co_return false;
    }
    const double a = discRound2(amount);
    // The coupon id must be empty, because restoreFromOrder takes any stored discount with an id
    // for a coupon.
    pc_.couponCodeUuid.set(QString());
    pc_.couponCode.clear();
    pc_.couponTitle.set(QString());
    pc_.discountValue = a;
    pc_.discountType = QStringLiteral("FlatDiscount");
    pc_.couponDiscountAmount.set(a);
    pc_.discountApplied.set(true);
    pc_.calcAmount.set(a);
    co_return co_await updateCouponDetails(orderId);
}

// `forceClear` goes on without an applied coupon but first refuses an order that has a settlement.
// `quickRevert` stops after the change in memory and leaves the order's row as it is.
QCoro::Task<bool> DiscountController::clearCoupon(bool forceClear, bool quickRevert)
{
    const QString orderId = openOrderId();
    if (!forceClear && !pc_.appliedCoupon)
        co_return false;
    if (forceClear && co_await hasAnySettlement(orderId)) {
        pc_.notice.show(kRemoveAfterPayment);
        co_return false;
    }
    // Title and amount are read before clearFields wipes them; the notice and the amount given
    // back need them.
    const QString title = pc_.couponTitle.get();
    const double taken = pc_.couponDiscountAmount.get();
    // An applied coupon that is an empty row is the mark restoreFromOrder leaves for an order
    // without a discount, so there is nothing to give back.
    const bool stored = !pc_.appliedCoupon || !pc_.appliedCoupon->isEmpty();
    clearFields();
    if (quickRevert) {
        // In memory only: what the coupon took is due again.
        if (stored && taken > 0)
            pc_.remainingAmount.set(discRound2(pc_.remainingAmount.get() + taken));
        co_return true;
    }
    bool ok = true;
    // Without an order id there is no row to clear, and the change in memory counts as success.
    if (!orderId.isEmpty()) {
        auto cleared = co_await discountRepo().clearOrderDiscount(orderId, Clock::instance().nowMs());
        if (!cleared) {
            reportDiscountFailure(cleared.error(), "DiscountController.clearCoupon");
            ok = false;
        } else if (*cleared == data::DiscountWrite::settled) {
            pc_.notice.show(kRemoveAfterPayment);
            ok = false;
        }
        if (!ok)
            co_await restoreFromOrder(orderId);
        if (MenuListController* cart = pc_.cart()) {
            auto reloaded = cart->fetchCartData();
            co_await std::move(reloaded);
        }
    }
    co_await recompute(orderId);
    if (ok)
        pc_.notice.show(title + QStringLiteral(" Coupon Removed"));
    co_return ok;
}

// Removes a coupon or a plain discount alike. Unlike hasAnySettlement, this looks at the paid sum,
// and a failed read does not stop it; the write below still answers when the order is settled.
QCoro::Task<bool> DiscountController::clearDiscountCoupon()
{
    const QString orderId = openOrderId();
    if (!orderId.isEmpty()) {
        auto paid = co_await SettlementStore::loadOrder(orderId, pc_.subdivision());
        if (paid && SettlementStore::paidOf(paid->settlements) > 0) {
            pc_.notice.show(kRemoveAfterPayment);
            co_return false;
        }
    }
    // The kind and the label are taken before the fields are cleared, as the closing notice names
    // what was removed.
    const bool isCoupon = !pc_.couponCodeUuid.get().isEmpty();
    const QString label = isCoupon ? pc_.couponTitle.get() : pc_.discountPreset.get();
    AppliedDiscountPercentStore::forget(orderId);
    clearFields();
    // clearFields does not cover the flag, the preset and the keypad, so they are reset here.
    pc_.discountApplied.set(false);
    pc_.discountPreset.set(QString());
    pc_.clearKeypad();
    bool ok = true;
    if (!orderId.isEmpty()) {
        auto cleared = co_await discountRepo().clearOrderDiscount(orderId, Clock::instance().nowMs());
        if (!cleared) {
            reportDiscountFailure(cleared.error(), "PaymentTableState.clearDiscountCoupon");
            ok = false;
        } else if (*cleared == data::DiscountWrite::settled) {
            pc_.notice.show(kRemoveAfterPayment);
            ok = false;
        }
        if (!ok)
            co_await restoreFromOrder(orderId);
        if (MenuListController* cart = pc_.cart()) {
            auto reloaded = cart->fetchCartData();
            co_await std::move(reloaded);
        }
    }
    co_await recompute(orderId);
    if (ok)
        pc_.notice.show(label + (isCoupon ? QStringLiteral(" Coupon Removed") : QStringLiteral(" Discount Removed")));
    co_return ok;
}

// Makes the fields match the order's row, undoing a change that was not stored. When the read
// fails, the fields stay as they are.
QCoro::Task<> DiscountController::restoreFromOrder(QString orderId)
{
    if (orderId.isEmpty())
        co_return;
    auto read = co_await discountRepo().orderDiscount(orderId);
    if (!read) {
        reportDiscountFailure(read.error(), "RemainingAmountService.getRemainingAmount");
        co_return;
    }
    // Written as a negation so that an amount that is not a number also counts as no discount.
    if (!*read || !((*read)->amount > 0)) {
        clearFields();
        // An empty row, not none: clearCoupon without force still goes on, but finds nothing to
        // give back.
        pc_.appliedCoupon = DbRow();
        pc_.discountApplied.set(false);
        pc_.discountPreset.set(QString());
        co_return;
    }
    const data::OrderDiscount d = **read;
    pc_.couponCodeUuid.set(d.couponCodeUuid);
    pc_.couponCode = d.couponCode;
    pc_.discountType = d.discountType;
    pc_.discountValue = d.discountValue;
    pc_.couponDiscountAmount.set(d.amount);
    // Rebuilt from the order, so it has only these five values; the title, minimum and cap of a
    // coupon row are not in it.
    pc_.appliedCoupon = DbRow({{QStringLiteral("uuid"), d.couponCodeUuid},
                               {QStringLiteral("couponCode"), d.couponCode},
                               {QStringLiteral("discountType"), d.discountType},
                               {QStringLiteral("discountValue"), d.discountValue},
                               {QStringLiteral("couponDiscountAmount"), d.amount}});
    // The coupon id decides first, then the discount type. Only the last case, a flat discount,
    // sets discountApplied.
    if (!d.couponCodeUuid.isEmpty()) {
        auto coupon = co_await discountRepo().couponForOrder(orderId);
        // The title stays empty when the coupon cannot be read or no longer exists; the discount
        // itself is still restored.
        pc_.couponTitle.set(coupon && *coupon ? (**coupon).value(QStringLiteral("title")).toString() : QString());
        pc_.discountPreset.set(QString());
        pc_.discountApplied.set(false);
    } else if (d.discountType == QLatin1String("PercentageDiscount")) {
        // A percentage stored on the order itself shows its whole percent.
        pc_.couponTitle.set(QString());
        // The cast cuts off the fraction: 12.5 shows as "12%".
        pc_.discountPreset.set(QString::number(static_cast<qint64>(d.discountValue)) + QLatin1Char('%'));
        pc_.discountApplied.set(false);
    } else {
        pc_.couponTitle.set(QString());
        // A label remembered as "10%" for 5.00 comes back only while the order stores 5.00; with
        // 4.99 stored the preset is empty.
        pc_.discountPreset.set(AppliedDiscountPercentStore::recall(orderId, d.amount).value_or(QString()));
        pc_.discountApplied.set(true);
    }
}

// Builds the whole list first and replaces the cards at the end, so a failed read of the coupons
// leaves the cards as they were. Failures of the later reads only leave their part empty.
QCoro::Task<> DiscountController::refreshCouponCards()
{
    const QString orderId = openOrderId();
    auto coupons = co_await discountRepo().allCoupons();
    if (!coupons) {
        reportDiscountFailure(coupons.error(), "DiscountController.refreshCouponCards");
        co_return;
    }
    QString orderType;
    if (!orderId.isEmpty()) {
        auto stored = co_await discountRepo().orderType(orderId);
        if (stored)
            orderType = *stored;
    }
    // The type stored on the order comes first; the cart's serves when there is no order yet or
    // its type could not be read.
    if (orderType.isEmpty())
        if (const MenuListController* cart = pc_.cart())
            orderType = cart->orderType.get();
    DbRows lines;
    if (auto read = co_await discountRepo().orderItemsForCoupon(orderId))
        lines = *read;
    const QString symbol = pc_.currencySymbol();
    // The discount in place is added back, so coupons are judged as if it were not there: 45.00
    // due with 5.00 taken is judged as 50.00.
    const double orderAmount = pc_.remainingAmount.get() + pc_.couponDiscountAmount.get();
    // The ids of all coupons are collected first, so one read fetches every name the cards need.
    QStringList uuids;
    for (const DbRow& c : *coupons)
        uuids << CouponRules::applicableUuids(c);
    QHash<QString, QString> names;
    if (!uuids.isEmpty()) {
        auto read = co_await discountRepo().scopeNames(uuids);
        if (read)
            names = *read;
    }
    // Taken once, so all cards are judged by the same day even if midnight passes during the loop.
    const CouponDay today = CouponDay::current(Clock::instance().nowMs());
    QList<CouponCard> cards;
    for (const DbRow& c : *coupons) {
        CouponCard card;
        card.coupon = c;
        card.reason = CouponRules::unavailableReason(c, symbol, lines, orderType, orderAmount, today);
        card.headline = CouponRules::headlineFor(c, symbol);
        card.cap = CouponRules::capFor(c, symbol);
        card.scopeText = CouponRules::scopeTextFor(c, names);
        card.conditions = CouponRules::conditionsFor(c, symbol, today);
        card.amount = card.reason ? 0.0 : CouponRules::discountFor(c, lines, orderAmount);
        cards << card;
    }
    // Usable coupons come first, the largest saving on top; the others follow by title, ignoring
    // case. Savings of 5.00 and 8.00 and one unusable coupon give 8.00, 5.00, unusable. Being
    // stable, the sort keeps equal cards in the order they were read.
    std::stable_sort(cards.begin(), cards.end(), [](const CouponCard& a, const CouponCard& b) {
        if (a.available() != b.available())
            return a.available();
        if (a.available())
            return a.amount > b.amount;
        return a.title().toLower() < b.title().toLower();
    });
    // Built after the sort, so it has the order of the cards, and assigned before them, so it is
    // already current when the cards are set.
    DbRows available;
    for (const CouponCard& card : cards)
        if (card.available())
            available.push_back(card.coupon);
    pc_.availableCoupons = available;
    pc_.couponCards.set(cards);
}

// When the read fails, the heads loaded before stay in place.
QCoro::Task<> DiscountController::fetchHeads()
{
    auto heads = co_await discountRepo().complementaryHeads();
    if (!heads) {
        reportDiscountFailure(heads.error(), "DiscountController.fetchHeads");
        co_return;
    }
    pc_.complementaryHeads.set(*heads);
}

}  // namespace tabrune::settlement
