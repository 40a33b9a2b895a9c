/*
 * Turns a tap on a tender button into a request for the payment record, or hands it to a slot.
 * runPaymentDispatch takes the busy flag and lets inner decide: slot labels and account payments
 * leave through toSlot, the rest get an amount from the current section and go to
 * updatePaymentRecord. complementaryTap shares the flag and follows the same sections under
 * stricter conditions. A refused tender comes back as a default RecordResult, in some cases after
 * a notice on the screen.
 */
#include "features/settlement/payment_dispatch_service.h"

#include "core/database/database_helper.h"
#include "data/repositories/order_entry_repository.h"
#include "features/cart/menu_list_controller.h"
#include "features/settlement/discount_controller.h"
#include "features/settlement/post_settlement_navigator.h"
#include "core/navigation/navigator.h"
#include "features/settlement/payment_state.h"
#include "features/settlement/notice.h"
#include "features/settlement/payment_record_service.h"

#include <algorithm>

namespace tabrune::settlement {

using payment::Section;

namespace {

// Clears the busy flag however the dispatch ends.
struct BusyGuard {
    // A reference to the service's own flag. The guard lives in the coroutine frame, so the flag
    // stays set across suspensions and falls when the frame is destroyed.
    bool& flag;
    explicit BusyGuard(bool& f) : flag(f) { flag = true; }
    ~BusyGuard() { flag = false; }
};

}  // namespace

PaymentDispatchService::PaymentDispatchService(payment::PaymentState& controller) : pc_(controller)
{
    // Pay Later is an ordinary slot, so it is reached through toSlot like the others, and setSlot
    // with the same name replaces it.
    slots_[QStringLiteral("Pay Later")] = [this](QString, DispatchArgs) { return handlePayLater(); };
}

QCoro::Task<> PaymentDispatchService::handlePayLater()
{
    const MenuListController* cart = pc_.cart();
    // The payment state's order id wins; the cart's is the fallback while the state has none.
    const QString orderId = pc_.orderId.get().isEmpty() && cart ? cart->orderId.get() : pc_.orderId.get();
    if (orderId.isEmpty() || pc_.remainingAmount.get() < 0 || pc_.accountMode.get())
        co_return;
    const int section = pc_.paymentIndex.get();
    // Remainder and Partial always qualify. Split needs at least one share left and Items at least
    // one ticked line; in any other section the tap does nothing.
    const bool allowed = section == Section::remainder || section == Section::partial ||
                         (section == Section::split && pc_.splitSharesLeft.get() > 0) ||
                         (section == Section::items && !pc_.checkedItemIds.get().isEmpty());
    if (!allowed)
        co_return;
    const double gross = cart ? cart->billTotal.get() : 0.0;
    // Discount and gross are read before the await, and the cart pointer is not used after it.
    auto storing = data::OrderEntryRepository(DatabaseHelper::instance())
                       .handlePaymentType(orderId, QStringLiteral("Pay Later"), pc_.couponDiscountAmount.get(), gross);
    const DbStatus stored = co_await std::move(storing);
    if (!stored)
        co_return;  // reported by the store; the payment screen stays
    // A QCoro task starts running when called and goes on when its handle is dropped, so the way
    // home does not wait for the coupon details. It starts after the order is stored.
    auto coupon = pc_.discounts().updateCouponDetails(orderId);  // not awaited
    (void)coupon;
    if (Navigator::instance())
        PostSettlementNavigator::toHome();
}

QCoro::Task<RecordResult> PaymentDispatchService::runPaymentDispatch(QString label, DispatchArgs args)
{
    // No suspension lies between this check and the guard below, so two taps handled by one event
    // loop cannot both get through.
    if (busy_)
        co_return RecordResult{};
    BusyGuard guard(busy_);
    RecordResult result = co_await inner(label, args);
    co_return result;
}

QCoro::Task<> PaymentDispatchService::toSlot(QString name, QString label, DispatchArgs args)
{
    const auto it = slots_.constFind(name);
    // A name registered with an empty function is refused like an unknown one, although hasSlot
    // answers true for it.
    if (it == slots_.constEnd() || !*it) {
        pc_.notice.show(name + QStringLiteral(" is not available on this till yet"));
        co_return;
    }
    // A copy, because the slot may suspend: a setSlot meanwhile could replace or move the hash
    // entry together with the captures the running callable still uses.
    const TenderSlot slot = *it;
    co_await slot(label, args);
}

// The busy flag is not taken here, so a slot started this way can itself call runPaymentDispatch.
// One reached through runPaymentDispatch cannot: its nested call would be dropped.
QCoro::Task<> PaymentDispatchService::runSlot(QString name, QString label, DispatchArgs args)
{
    auto handing = toSlot(name, label, args);
    co_await std::move(handing);
}

QCoro::Task<RecordResult> PaymentDispatchService::inner(QString label, DispatchArgs args)
{
    const MenuListController* cart = pc_.cart();
    const QString orderId = pc_.orderId.get().isEmpty() && cart ? cart->orderId.get() : pc_.orderId.get();
    const double r = pc_.remainingAmount.get();
    const int section = pc_.paymentIndex.get();
    // Written on every dispatch, so a tender without cash-out clears the change left by the one
    // before.
    pc_.changeDue.set(args.cashOut > 0 ? args.cashOut : 0.0);
    // A balance of exactly 0 still counts as an order tender; a negative one does not.
    const bool orderMode = !orderId.isEmpty() && r >= 0 && !pc_.accountMode.get();

    // The label Card is split by isCardFlow: without the flag it goes to the Card slot, with it
    // the tender passes on to be recorded below.
    if (label == QLatin1String("Pay Later") || label == QLatin1String("Clear Balance") || (label == QLatin1String("Card") && !args.isCardFlow))
        {
            co_await toSlot(label, label, args);
            co_return RecordResult{};
        }
    if (!orderMode) {
        // Only a payment into a customer account goes on from here; a tender on no order, or on
        // an order paid beyond its bill, takes nothing.
        if (pc_.accountMode.get())
            co_await toSlot(QStringLiteral("Account mode"), label, args);
        co_return RecordResult{};
    }

    TenderRequest request;
    request.orderId = orderId;
    request.paymentType = label;
    request.cashIn = args.cashIn;
    request.cashOut = args.cashOut;
    request.isCardFlow = args.isCardFlow;
    request.tapToken = args.tapToken;
    switch (section) {
    case Section::remainder:
        request.amount = r;
        break;
    case Section::partial:
        // No rounding tolerance here: with 20.00 due, 20.00 is accepted and 20.01 refused. The
        // negated form also refuses a NaN.
        if (!(pc_.calcAmount.get() > 0 && pc_.calcAmount.get() <= r)) {
            pc_.notice.show(QStringLiteral("Please enter valid amount"));
            co_return RecordResult{};
        }
        request.amount = pc_.calcAmount.get();
        break;
    case Section::split:
        // In a card flow the amount given for the terminal takes precedence over the ticked
        // shares: amountDue 12.49 is recorded as 12.49 even if the shares add up to 12.50. Without
        // it the shares decide.
        request.amount = args.isCardFlow && args.amountDue > 0 ? args.amountDue : pc_.splitSelectedTotal();
        if (!(request.amount > 0)) {
            pc_.notice.show(QStringLiteral("Total bill should be greater than 0"));
            co_return RecordResult{};
        }
        break;
    case Section::items: {
        // These ids serve as a filter: a ticked line that gets no quantity is left out of the
        // request.
        const QStringList ids = pc_.itemWiseTenderQuantities(pc_.checkedItemIds.get()).keys();
        if (ids.isEmpty()) {
            pc_.notice.show(QStringLiteral("Items are not selected"));
            co_return RecordResult{};
        }
        request.amount = pc_.selectedItemsTotal();
        // With 30.00 due, a selection of 30.005 passes and is cut to 30.00 below, while 30.02 is
        // refused.
        if (request.amount > r + 0.01) {
            pc_.notice.show(QStringLiteral("Items total bill cannot be greater Order total bill"));
            co_return RecordResult{};
        }
        // A cent of rounding over the balance is not charged.
        request.amount = std::min(request.amount, r);
        // The order the staff ticked the lines in.
        for (const QString& id : pc_.checkedItemIds.get())
            if (ids.contains(id))
                request.lineIds << id;
        break;
    }
    default:
        // The Advance section takes payments into an account only; account mode is off here.
        co_return RecordResult{};
    }
    RecordResult recorded = co_await pc_.paymentRecord().updatePaymentRecord(request);
    co_return recorded;
}

// Unlike a normal dispatch this uses no slot, leaves changeDue alone and needs a balance above 0.
// Head and note travel in the request to the payment record.
QCoro::Task<RecordResult> PaymentDispatchService::complementaryTap(QString head, QString note)
{
    if (busy_)
        co_return RecordResult{};
    BusyGuard guard(busy_);
    const QString label = QStringLiteral("Complementary");
    const MenuListController* cart = pc_.cart();
    const QString orderId = pc_.orderId.get().isEmpty() && cart ? cart->orderId.get() : pc_.orderId.get();
    const double r = pc_.remainingAmount.get();
    TenderRequest request;
    request.orderId = orderId;
    request.paymentType = label;
    request.complementaryHead = head;
    request.complementaryNote = note;
    // Only a balance still due can be given away.
    if (orderId.isEmpty() || !(r > 0))
        co_return RecordResult{};
    switch (pc_.paymentIndex.get()) {
    case Section::remainder:
        request.amount = r;
        break;
    case Section::partial:
        if (!(pc_.calcAmount.get() > 0 && pc_.calcAmount.get() <= r)) {
            pc_.notice.show(QStringLiteral("Please enter valid amount"));
            co_return RecordResult{};
        }
        request.amount = pc_.calcAmount.get();
        break;
    case Section::split:
        // The ticked shares, given away as one tender of as many rows.
        request.amount = pc_.splitSelectedTotal();
        break;
    case Section::items: {
        // The units ticked on the Items section, in the order they were ticked; nothing ticked
        // gives nothing away.
        const QStringList ids = pc_.itemWiseTenderQuantities(pc_.checkedItemIds.get()).keys();
        if (ids.isEmpty())
            co_return RecordResult{};
        const double total = pc_.selectedItemsTotal();
        // The same cent of tolerance as for a paid selection, and the same cut to the balance.
        if (total > r + 0.01) {
            pc_.notice.show(QStringLiteral("Items total bill cannot be greater Order total bill"));
            co_return RecordResult{};
        }
        request.amount = std::min(total, r);
        for (const QString& id : pc_.checkedItemIds.get())
            if (ids.contains(id))
                request.lineIds << id;
        break;
    }
    default:
        co_return RecordResult{};
    }
    // Account mode is checked after the section's own checks, so a notice from those can appear
    // first.
    if (orderId.isEmpty() || pc_.accountMode.get())
        co_return RecordResult{};
    RecordResult recorded = co_await pc_.paymentRecord().updatePaymentRecord(request);
    co_return recorded;
}

}  // namespace tabrune::settlement
