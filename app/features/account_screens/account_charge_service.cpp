/*
 * Charges part or all of an order to a customer account, in two steps around the staff's
 * confirmation. `checkCharge` only reads and returns a refusal text; `charge` builds a request
 * from the payment state, the cart and the scope, writes it in one transaction, and only then logs
 * it, wakes the sync and updates the payment state. That state is shared with the payment screen,
 * so it is left untouched when the write fails. `installAccountCharge` connects the "Account"
 * tender to the screen that starts all this.
 */
#include "features/account_screens/account_charge_service.h"

#include "core/errors/app_errors.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "data/accounts/account_charge.h"
#include "data/accounts/account_log_service.h"
#include "data/repositories/db_jobs.h"
#include "domain/entities/account/account_rules.h"
#include "features/accounts/account_sync.h"
#include "features/accounts/voucher_controller.h"
#include "features/cart/menu_list_controller.h"
#include "features/settlement/order_settlement_service.h"
#include "features/settlement/payment_dispatch_service.h"
#include "features/settlement/payment_state.h"
#include "features/settlement/remaining_amount_service.h"
#include "features/settlement/tender_line.h"

#include <algorithm>
#include <cmath>

namespace tabrune::account_screens {

namespace account_charge_service_impl {

// Prefers the displayed order number and falls back to the serial number. Both are trimmed, so one
// made of blanks counts as missing; with neither the result is empty and the charge carries no
// note.
QString orderNumberNote(payment::PaymentState& pc)
{
    if (const QString n = pc.displayOrderNumber.get().trimmed(); !n.isEmpty())
        return n;
    if (const QString s = pc.displaySerialNumber.get().trimmed(); !s.isEmpty())
        return s;
    return {};
}

}  // namespace account_charge_service_impl

using namespace account_charge_service_impl;

QCoro::Task<QString> AccountChargeService::checkCharge(QString localAccountId, double amount)
{
    if (localAccountId.isEmpty())
        co_return QStringLiteral("Account is not selected");
    const QString symbol = pc_.currencySymbol();
    // Captures copies only, so the job never touches the payment state while it runs. It has three
    // outcomes: a database error, a refusal text, or an empty string meaning the charge may go
    // ahead.
    auto job = [localAccountId, amount, symbol](SqliteConnection& c) -> DbResult<QString> {
        auto account = data::AccountStore::account(c, localAccountId);
        if (!account)
            return account.error();
        // The lookup worked but found no such account, which is told apart from the failed lookup
        // above.
        if (!account->has_value())
            return QStringLiteral("Account is not selected");
        const DbRow& row = **account;
        if (QString reason = data::AccountChargeStore::chargeBlockReason(row.value(QStringLiteral("accountStatus")).toString());
            !reason.isEmpty())
            return reason;
        auto totals = data::AccountLedger::totals(c, localAccountId);
        if (!totals)
            return totals.error();
        const double percent = row.value(QStringLiteral("discountValue")).toDouble(0.0);
        const double limit = row.value(QStringLiteral("accountLimit")).toDouble(0.0);
        // A stored percentage that is NaN or infinite counts as 0, so it cannot spoil the sum; the
        // limit is treated the same way in the credit test below.
        const double charge = accounts::AccountCredit::chargeFor(amount, std::isfinite(percent) ? percent : 0.0);
        if (!accounts::AccountCredit::canCharge(totals->owed, charge, std::isfinite(limit) ? limit : 0.0))
            return data::AccountChargeStore::limitMessage(charge, accounts::AccountCredit::available(limit, totals->owed), symbol);
        return QString();
    };
    auto awaited1 = data::runJob(DatabaseHelper::instance(), job);
    auto checked = co_await std::move(awaited1);
    // A database failure comes back as refusal text too, so the caller has a single string to
    // test.
    if (!checked)
        co_return checked.error().message;
    co_return *checked;
}

QCoro::Task<ChargeResult> AccountChargeService::charge(QString chargeId, QString localAccountId, double amount,
                                                       std::optional<QString> remark)
{
    ChargeResult result;
    data::AccountChargeRequest r;
    r.chargeId = chargeId;
    // The cart's order is used only when the payment state names none and there is a cart; without
    // a cart the id stays empty.
    r.orderId = pc_.orderId.get().isEmpty() && cart_ ? cart_->orderId.get() : pc_.orderId.get();
    r.localAccountId = localAccountId;
    r.amount = amount;
    // What is still due before this charge, not the order's full total. It has to be read here
    // because the value is lowered further down.
    r.billTotal = pc_.remainingAmount.get();
    // Shares are filled in for a split only, and line ids with their units for the Items section
    // only. Any section not listed is recorded as "Remainder".
    switch (scope_.section) {
    case payment::Section::split:
        r.settlementSection = QStringLiteral("Split");
        r.shares = std::max(1, scope_.shares);
        break;
    case payment::Section::items:
        r.settlementSection = QStringLiteral("Item");
        r.localOrderItemIds = scope_.lineIds.join(QLatin1Char(','));
        r.localOrderItemQuantities = settlement::ItemQuantityShare::encode(scope_.lineUnits);
        break;
    case payment::Section::partial:
        r.settlementSection = QStringLiteral("Partial");
        break;
    default:
        r.settlementSection = QStringLiteral("Remainder");
    }
    const QString note = orderNumberNote(pc_);
    r.note = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
    // Trimmed before cutting, so leading blanks do not use up the 200 characters. A blank remark
    // stays unset.
    if (remark && !remark->trimmed().isEmpty())
        r.remark = remark->trimmed().left(200);
    r.currencySymbol = pc_.currencySymbol();
    r.deviceId = Session::instance().serverDeviceId;
    r.employeeUuid = cart_ ? cart_->employeeUuid.get() : QString();
    r.nowMs = Clock::instance().nowMs();
    // Takes its own copy of the request; `r` is still needed afterwards for its order id.
    auto job = [r](SqliteConnection& c) { return data::AccountChargeStore::chargeOrder(c, r); };
    auto awaited2 = data::runTransaction(DatabaseHelper::instance(), job);
    auto written = co_await std::move(awaited2);
    if (!written) {
        result.refusal = written.error().message;
        co_return result;
    }
    result.charged = true;
    result.charged_ = written->charged;
    result.discount = written->discount;
    // A repeat of the same charge id reports success with the recorded figures and stops here.
    // Going on would log it again and take the amount off the remaining sum a second time.
    if (written->alreadyCharged)
        co_return result;
    // A line whose options could not be read was charged without them.
    for (const QString& itemId : written->undecodedOptionLines)
        AppErrors::report(QStringLiteral("The chosen options of the line could not be read"), {},
                          QStringLiteral("AccountVoucher.decodeCustomizations(itemId=") + itemId + QLatin1Char(')'),
                          ErrorSeverity::recoverable);

    const data::LedgerMovement& m = written->movement;
    // The charge is already written at this point, so a failing log is reported and swallowed;
    // letting it escape would leave the payment state showing the amount as still due.
    try {
        data::AccountLogService& accountLog = data::AccountLogService::instance();
        auto awaited3 = accountLog.logTransaction(m.row);
        co_await std::move(awaited3);
        auto awaited4 = accountLog.logStatusChange(m.limit, m.statusBefore, localAccountId, QStringLiteral("After a charge"),
                                                   records::logs::AccountLogSource::system, m.owedAfter, m.owedBefore,
                                                   m.statusAfter, r.orderId);
        co_await std::move(awaited4);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("AccountChargeService.charge.log"), ErrorSeverity::recoverable);
    }
    accounts::AccountSyncWorker::kickIfRunning();
    pc_.accounts().selectedOwed.set(m.owedAfter);

    // The payment moves on by the amount of the order the charge covered: the shares paid leave
    // the split (whose amount per share is fixed by the first share paid), the lines paid leave
    // the selection.
    if (scope_.section == payment::Section::split)
        pc_.lockSplitBasisIfNeeded();
    // Lowers the sum by the amount before the account discount. With 50.00 due and 20.00 charged
    // at a discount of 2.00, 30.00 remains, not 32.00.
    pc_.remainingAmount.set(accounts::round2(pc_.remainingAmount.get() - amount));
    // A leftover below 0.02 counts as paid: 0.01 closes the bill, 0.02 keeps it open.
    result.cleared = !(pc_.remainingAmount.get() >= 0.02);
    if (scope_.section == payment::Section::partial)
        pc_.clearKeypad();
    // With 4 shares left and 1 charged, 3 remain. Charging all 4 while money is still due leaves
    // 1, so the rest still has a share to be paid by.
    if (scope_.section == payment::Section::split) {
        // The shares charged leave the split; once the bill is cleared none is left.
        pc_.splitSharesLeft.set(result.cleared ? 0 : std::max(1, pc_.splitSharesLeft.get() - std::max(1, scope_.shares)));
        pc_.selectAmount();
        pc_.splitSelectedCount.set(1);
        auto persisting = pc_.persistSplitCount(r.orderId);
        co_await std::move(persisting);
    }
    if (scope_.section == payment::Section::items) {
        auto marking = pc_.markItemUnitsPaid(scope_.lineUnits);
        co_await std::move(marking);
    }
    // A cleared bill first drops any leftover cent to exactly 0, then refreshes the summary before
    // the order is finalized. Otherwise the remaining amount is fetched again and the order is
    // queued for upload.
    if (result.cleared) {
        pc_.remainingAmount.set(0.0);
        auto awaited5 = pc_.remaining().refreshPaymentSummary(r.orderId);
        co_await std::move(awaited5);
        auto awaited6 = pc_.settlement().finalizeBillCleared(r.orderId, QStringLiteral("Account"), false, false);
        co_await std::move(awaited6);
    } else {
        auto awaited7 = pc_.remaining().getRemainingAmount(r.orderId);
        co_await std::move(awaited7);
        pc_.orderUpload.queue(r.orderId);
    }
    co_return result;
}

void installAccountCharge(payment::PaymentState& pc, AccountScreenOpener opener)
{
    payment::PaymentState* state = &pc;
    // The handler keeps a bare pointer, so it must not run once `pc` is gone. It awaits nothing;
    // the `co_return` only makes it the coroutine a slot has to be.
    pc.dispatch().setSlot(QStringLiteral("Account"), [state, opener](QString, settlement::DispatchArgs args) -> QCoro::Task<> {
        AccountChargeScope scope;
        scope.amount = args.amountDue;
        // A negative section means the caller named none, so the section showing at the moment of
        // the tap is used: -1 with payment index 2 gives 2.
        scope.section = args.section < 0 ? static_cast<int>(state->paymentIndex.get()) : args.section;
        scope.shares = args.shares;
        scope.lineIds = args.lineIds;
        scope.lineUnits = args.lineUnits;
        // With an empty opener the tender does nothing.
        if (opener)
            opener(*state, std::move(scope));
        co_return;
    });
}

}  // namespace tabrune::account_screens
