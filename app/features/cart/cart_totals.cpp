/*
 * Adds up the cart's lines and publishes the results on the owning controller. computeCartTotals
 * and billTotalOf depend only on their arguments and leave the sums to money::OrderTotals; the
 * service methods feed them from the owner's current fields. Some methods only return a figure
 * while others also store it in the owner, so choosing one decides what observers of those fields
 * see.
 */
#include "features/cart/cart_totals.h"

#include "features/cart/menu_list_controller.h"
#include "domain/entities/money/order_totals.h"
#include "shared/pricing/cart_calculator.h"

#include <vector>

namespace tabrune {

CartTotals computeCartTotals(const RowMaps& lines, double taxTotal)
{
    std::vector<money::LineAmounts> amounts;
    amounts.reserve(static_cast<std::size_t>(lines.size()));
    // Voided lines are handed over with their flag instead of being skipped here. A line's own tax
    // is not read; tax enters only through `taxTotal`.
    for (const RowMap& line : lines)
        amounts.push_back(money::LineAmounts{cartline::lineAmount(line), cartline::lineSurcharge(line), 0.0,
                                             cartline::isVoided(line)});
    const money::OrderTotals sums = money::orderTotalsOf(amounts, taxTotal);
    CartTotals totals;
    totals.itemTotal = sums.itemTotal();
    totals.surchargeTotal = sums.surchargeTotal();
    totals.taxTotal = taxTotal;
    totals.billTotal = sums.billTotal();
    return totals;
}

// Each part becomes whole cents before the sum, so fractions cannot add up to an extra cent:
// 10.004, 0.004 and 0.004 give 1000 + 0 + 0 cents.
double billTotalOf(double taxTotal, double itemTotal, double surchargeTotal)
{
    money::OrderTotals sums;
    sums.itemCents = money::amountCents(itemTotal);
    sums.surchargeCents = money::amountCents(surchargeTotal);
    sums.taxCents = money::amountCents(taxTotal);
    return sums.billTotal();
}

double CartTotalsService::getItemTotalCartAmount() const
{
    return computeCartTotals(owner_.cartItems.get(), 0.0).itemTotal;
}

double CartTotalsService::calculateItemTotalCartAmount() const { return getItemTotalCartAmount(); }

double CartTotalsService::calculateSurchargeAmount()
{
    const double total = computeCartTotals(owner_.cartItems.get(), 0.0).surchargeTotal;
    owner_.cartSurchargeTotal.set(total);
    return total;
}

CartTotals CartTotalsService::recompute()
{
    // The tax is taken from the owner as it stands, so `cartTaxTotal` must be up to date before
    // this call. Only `billTotal` is stored; the surcharge field is left to
    // calculateSurchargeAmount.
    const CartTotals totals = computeCartTotals(owner_.cartItems.get(), owner_.cartTaxTotal.get());
    owner_.billTotal.set(totals.billTotal);
    return totals;
}

double CartMathService::calculateSurcharge(double amount, std::optional<qint64> quantity)
{
    const qint64 q = quantity.value_or(1);
    const QList<SurchargeModel>& list = owner_.surchargeList.get();
    const std::vector<SurchargeModel> surcharges(list.begin(), list.end());
    const auto [surcharge, id] = CartCalculator::surchargeAmount(q, surcharges, amount);
    if (!id.isEmpty()) {
        owner_.holidaySurchargeId.set(id);
    } else {
        // An empty id alone does not clear the stored one: it stays while any surcharge in the
        // list is active now, and is reset once none is, which includes an empty list.
        bool anyActive = false;
        for (const SurchargeModel& s : surcharges)
            anyActive = anyActive || CartCalculator::isSurchargeActiveNow(s);
        if (!anyActive)
            owner_.holidaySurchargeId.set(QString());
    }
    return surcharge;
}

double CartMathService::calculateAmountWithSurchargeTax(double amount)
{
    // The amount is stored and returned unchanged; nothing is added to it here.
    owner_.amountWithSurchargeTax.set(amount);
    return amount;
}

double CartMathService::assignAmountWithSurchargeTax(double amount)
{
    // The target is `customizationPrice`; `amountWithSurchargeTax` is not passed on.
    MenuListController::updateCustomizationPrice(owner_.customizationPrice, amount);
    return amount;
}

}  // namespace tabrune
