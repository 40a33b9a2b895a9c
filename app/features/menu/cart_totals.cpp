/*
 * Works out the cart's totals in whole cents and publishes them to the controller's observable
 * values. computeCartTotals and billTotalOf are pure sums, while the services read the cart and
 * the surcharge list from their owner and write results back. Tax is never calculated here: it
 * comes in as a finished total.
 */
#include "features/menu/cart_totals.h"

#include "features/menu/menu_list_controller.h"
#include "shared/pricing/cart_calculator.h"

#include <vector>

namespace tabrune {

CartTotals computeCartTotals(const RowMaps& lines, double taxTotal)
{
    qint64 itemCents = 0;
    qint64 surchargeCents = 0;
    // Voided lines can still be in the list but add nothing. Each amount is turned into cents
    // before adding, so double errors do not build up: three lines of 0.10 sum to 30 cents,
    // exactly 0.30.
    for (const RowMap& line : lines) {
        if (cartline::isVoided(line))
            continue;
        itemCents += cartline::cents(cartline::lineAmount(line));
        surchargeCents += cartline::cents(cartline::lineSurcharge(line));
    }
    CartTotals totals;
    totals.itemTotal = static_cast<double>(itemCents) / 100.0;
    totals.surchargeTotal = static_cast<double>(surchargeCents) / 100.0;
    totals.taxTotal = taxTotal;
    totals.billTotal = billTotalOf(taxTotal, totals.itemTotal, totals.surchargeTotal);
    return totals;
}

double billTotalOf(double taxTotal, double itemTotal, double surchargeTotal)
{
    // Each part is rounded to cents on its own: tax 1.24, items 12.50 and surcharge 0.50 give 124
    // + 1250 + 50 = 1424, so 14.24.
    const qint64 sum = cartline::cents(taxTotal) + cartline::cents(itemTotal) + cartline::cents(surchargeTotal);
    return static_cast<double>(sum) / 100.0;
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

// Uses the tax total the controller holds at this moment, so that must be set first. Only the bill
// total is published; the surcharge total is left to calculateSurchargeAmount.
CartTotals CartTotalsService::recompute()
{
    const CartTotals totals = computeCartTotals(owner_.cartItems.get(), owner_.cartTaxTotal.get());
    owner_.billTotal.set(totals.billTotal);
    return totals;
}

// Besides returning the surcharge, this updates the controller's surcharge id. A missing quantity
// counts as 1.
double CartMathService::calculateSurcharge(double amount, std::optional<qint64> quantity)
{
    const qint64 q = quantity.value_or(1);
    const QList<SurchargeModel>& list = owner_.surchargeList.get();
    const std::vector<SurchargeModel> surcharges(list.begin(), list.end());
    const auto [surcharge, id] = CartCalculator::surchargeAmount(q, surcharges, amount);
    if (!id.isEmpty()) {
        owner_.holidaySurchargeId.set(id);
    } else {
        // No id came back for this amount. The remembered id is cleared only when no surcharge is
        // active now; while one is, the earlier id stays.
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
    owner_.amountWithSurchargeTax.set(amount);
    return amount;
}

double CartMathService::assignAmountWithSurchargeTax(double amount)
{
    MenuListController::updateCustomizationPrice(owner_.customizationPrice, amount);
    return amount;
}

}  // namespace tabrune
