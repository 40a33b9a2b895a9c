/*
 * Turns the chosen payment section into the amount, lines and shares to charge, and opens the
 * accounts screen with them through the dispatch service. With nothing left to pay it goes home
 * instead. An entry that does not fit the amount due ends in a notice before the voucher
 * controller is touched; otherwise its totals are set first and the screen is opened last.
 */
#include "features/payment/payment_navigation_service.h"

#include "core/errors/app_errors.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "domain/entities/account/account_rules.h"
#include "features/accounts/voucher_controller.h"
#include "features/settlement/notice.h"
#include "features/settlement/payment_dispatch_service.h"
#include "features/settlement/payment_state.h"

#include <algorithm>

namespace tabrune::payment {

namespace {

// Every screen goes; the till's home is all that is left.
void replaceByHome()
{
    Navigator* nav = Navigator::instance();
    if (!nav)
        return;
    const QString homeRoute = nav->layout() == LayoutKind::Phone ? routes::homeMobile : routes::home;
    // The stack is cleared only once a home widget exists; if the route yields none, the current
    // screens stay.
    if (QWidget* home = RouteRegistry::create(homeRoute))
        nav->pushAndClear(home, homeRoute);
}

}  // namespace

QCoro::Task<> PaymentNavigationService::navigateToVoucherScreen()
{
    PaymentState& pc = pc_;
    const double remaining = pc.remainingAmount.get();
    if (!(remaining > 0)) {
        replaceByHome();
        co_return;
    }
    accounts::VoucherController& vc = pc.accounts();
    settlement::DispatchArgs args;
    args.section = pc.paymentIndex.get();
    switch (args.section) {
    case Section::split:
        args.amountDue = pc.splitSelectedTotal();
        // At least one share, even when no split part is selected.
        args.shares = std::max(1, pc.splitSelectedCount.get());
        break;
    case Section::items: {
        QStringList ids;
        for (const QString& id : pc.checkedItemIds.get())
            if (pc.itemWiseTenderQuantities({id}).value(id) > 0)
                ids << id;
        const double amount = accounts::round2(pc.selectedItemsTotal());
        // One cent of rounding is tolerated: with 20.00 due, 20.01 passes and 20.02 is refused.
        // The `min` below then charges 20.00, never more than is due.
        if (accounts::cents(amount) > accounts::cents(remaining) + 1) {
            pc.notice.show(QString::fromLatin1(kItemsTooMuch));
            co_return;
        }
        if (ids.isEmpty()) {
            pc.notice.show(QString::fromLatin1(kNoItems));
            co_return;
        }
        args.amountDue = std::min(amount, accounts::round2(remaining));
        args.lineIds = ids;
        args.lineUnits = pc.itemWiseTenderQuantities(ids);
        break;
    }
    case Section::partial:
        // No tolerance here: the typed amount must be above zero and at most the amount due.
        if (!(pc.calcAmount.get() > 0 && accounts::cents(pc.calcAmount.get()) <= accounts::cents(remaining))) {
            pc.notice.show(QString::fromLatin1(kInvalidAmount));
            co_return;
        }
        args.amountDue = pc.calcAmount.get();
        break;
    // Any other section is charged as the whole remainder.
    default: {
        args.section = Section::remainder;
        args.amountDue = remaining;
        // The footer's tax and surcharge: those of every line of the order still on it.
        vc.itemTaxTotal.set(0.0);
        vc.surchargeTotal.set(0.0);
        // The ids are collected before the awaits, so the loop over the cart list is not suspended
        // halfway while the list might change.
        QStringList lines;
        for (const QVariantMap& line : pc.paymentCartList.get())
            if (const QString id = line.value(QStringLiteral("localItemId")).toString();
                !id.isEmpty() && line.value(QStringLiteral("deleteFlag")).toString() != QLatin1String("true"))
                lines << id;
        // A failure skips the remaining lines and is reported, but the accounts screen still
        // opens: the charge does not depend on these totals.
        try {
            for (const QString& id : lines) {
                auto tax = vc.data().updateItemTaxTotal(id);
                co_await std::move(tax);
                auto surcharge = vc.data().updateSurchargeTotal(id);
                co_await std::move(surcharge);
            }
        } catch (const std::exception& e) {
            AppErrors::report(e, QStringLiteral("PaymentNavigationService.navigateToVoucherScreen"), ErrorSeverity::recoverable);
        }
        break;
    }
    }
    // The bill is all that is due, the charge only this payment: one 30.00 share of 90.00 sets
    // 90.00 and 30.00.
    vc.billTotal.set(remaining);
    vc.chargeAmount.set(args.amountDue);
    vc.chargeLineIds.set(args.lineIds);
    auto opening = navigateToWelComeScreen(args);
    co_await std::move(opening);
}

QCoro::Task<> PaymentNavigationService::navigateToWelComeScreen(settlement::DispatchArgs args)
{
    // The accounts screen opens for the amount (and the lines) to charge, through the "Account"
    // slot the accounts screens set.
    auto opening = pc_.dispatch().runSlot(QStringLiteral("Account"), QStringLiteral("Account"), args);
    co_await std::move(opening);
}

}  // namespace tabrune::payment
