/*
 * Records an approved card tender and reports the outcome as a value instead of throwing. Callers
 * queue on two process-wide variables, a waiting count and a busy flag, so one recording runs at a
 * time. The call that gets its turn checks whether the transaction is already settled, then takes
 * one of three paths: the account ledger, the open order through the shared controller, or another
 * order through a temporary controller. Both order paths meet in recordWith, which builds the
 * tender and turns the record service's result into a CardRecordOutcome.
 */
#include "features/payment/card_recording.h"

#include "core/errors/app_errors.h"
#include "core/database/database_helper.h"
#include "core/time/clock.h"
#include "data/repositories/payment_recovery_repository.h"
#include "features/payment/payment_controller.h"
#include "features/settlement/payment_dispatch_service.h"
#include "features/settlement/payment_record_service.h"
#include "features/settlement/remaining_amount_service.h"

#include <memory>

namespace tabrune::payment {

namespace {

// Counts the calls held in the waiting loop of recordCardTender. It is a plain int without
// locking, as is the flag below, so the callers have to share one thread.
int& waiting()
{
    static int count = 0;
    return count;
}

bool& recording()
{
    static bool busy = false;
    return busy;
}

settlement::TenderRequest tenderOf(const CardRecordRequest& request)
{
    settlement::TenderRequest tender;
    tender.orderId = request.orderId;
    tender.amount = request.amountDue;
    tender.paymentType = QStringLiteral("Card");
    tender.cashIn = request.cashIn;
    tender.cashOut = request.cashOut;
    tender.isCardFlow = true;
    tender.cardSurchargeAmount = request.surchargeAmount;
    // The token is derived from the transaction reference alone, so a reference of T42 gives
    // card:T42 each time the same approval is submitted.
    tender.tapToken = QStringLiteral("card:") + request.txnReference;
    return tender;
}

// Records through `pc` (the screen's controller for the open order, or one of its own for
// another order).
QCoro::Task<CardRecordOutcome> recordWith(PaymentController& pc, CardRecordRequest request)
{
    // The order matters: the controller's amount, reference and surcharge are set before the
    // record call, and the keypad is cleared only after the remaining amount has been read.
    CardRecordOutcome outcome;
    if (request.section == Section::partial || request.section == Section::advance)
        pc.calcAmount.set(request.amountDue);
    pc.card.txnReferenceId.set(request.txnReference);
    pc.card.cardSurchargeAmount.set(request.surchargeAmount);
    const settlement::RecordResult result = co_await pc.paymentRecord().updatePaymentRecord1(tenderOf(request));
    // A repeat counts as recorded even when it brings no rows, so a tender that was already taken
    // is not reported to the cashier as a failure.
    outcome.recorded = !result.rows.empty() || result.repeat;
    if (!outcome.recorded)
        outcome.error = result.refusal.isEmpty() ? QStringLiteral("nothing was recorded") : result.refusal;
    outcome.remainingAfter = pc.remainingAmount.get();
    pc.clearKeypad();
    co_return outcome;
}

}  // namespace

// Waiting calls count as well as the running one, so the answer stays true while a queue of
// approvals is worked off.
bool cardRecordingBusy() { return recording() || waiting() > 0; }

QCoro::Task<CardRecordOutcome> recordCardTender(PaymentController& payments, CardRecordRequest request)
{
    PaymentController& shared = payments;
    // Another tender being recorded (by the screen or another card flow): wait for it.
    ++waiting();
    // Polls every 100 ms. Nothing suspends between leaving this loop and setting the flag, so a
    // second waiter cannot slip in between and record at the same time.
    while (recording() || shared.dispatch().busy())
        co_await Clock::instance().delay(100);
    --waiting();
    recording() = true;
    // The destructor clears the flag on each way out, including the early return for a settled
    // transaction and an exception. A flag left set would keep later recordings waiting forever.
    struct Reset {
        ~Reset() { recording() = false; }
    } reset;
    CardRecordOutcome outcome;
    try {
        // Recovery may have settled the transaction meanwhile: never twice.
        if (!request.txnReference.isEmpty()) {
            data::PaymentRecoveryRepository repository(DatabaseHelper::instance());
            const DbResult<bool> settled = co_await repository.hasSettlementForTxnId(request.txnReference);
            if (settled.ok() && *settled) {
                // An earlier settlement is a success for the caller. The balance is known here
                // only for the open order; for another order 0.0 is reported without reading it.
                outcome.recorded = true;
                outcome.onOpenOrder = request.orderId == shared.orderId.get();
                outcome.remainingAfter = outcome.onOpenOrder ? shared.remainingAmount.get() : 0.0;
                co_return outcome;
            }
        }
        if (shared.accountMode.get()) {
            // A payment into a customer account by card: the approval goes to the account's
            // ledger (through the screen's account tenders), never onto an order.
            if (request.section == Section::partial || request.section == Section::advance)
                shared.calcAmount.set(request.amountDue);
            shared.card.txnReferenceId.set(request.txnReference);
            const double dueBefore = shared.remainingAmount.get();
            settlement::DispatchArgs args;
            args.cashIn = request.cashIn;
            args.cashOut = request.cashOut;
            args.amountDue = request.amountDue;
            args.isCardFlow = true;
            auto paying = shared.dispatch().runSlot(QStringLiteral("Account mode"), QStringLiteral("Card"), args);
            co_await std::move(paying);
            // Success is judged by the balance falling by more than 0.004, which ignores floating
            // point noise but accepts one cent: 50.00 to 49.99 passes, 50.00 to 49.998 does not.
            outcome.recorded = shared.remainingAmount.get() < dueBefore - 0.004;
            if (!outcome.recorded)
                outcome.error = QStringLiteral("the payment into the account was not recorded");
            outcome.remainingAfter = shared.remainingAmount.get();
            shared.clearKeypad();
        } else if (!request.orderId.isEmpty() && request.orderId == shared.orderId.get()) {
            outcome = co_await recordWith(shared, request);
        } else {
            // The payment screen shows another order (or none): a controller of its own, so
            // the open order's balance and section stay as they are.
            auto own = std::make_unique<PaymentController>(shared.gateway.clients(), shared.billPrint, shared.notice,
                                                           [source = &shared] { return source->cart(); }, shared.printQueue,
                                                           shared.quickOrderMenu);
            // Partial and advance keep their section; any other value is recorded as remainder.
            own->paymentIndex.set(request.section == Section::partial || request.section == Section::advance
                                      ? request.section
                                      : static_cast<int>(Section::remainder));
            // The new controller knows nothing of the order yet, so its balance has to be loaded
            // before the tender is recorded against it.
            const bool loaded = co_await own->remaining().getRemainingAmount(request.orderId);
            if (!loaded) {
                outcome.error = QStringLiteral("the order could not be read");
            } else {
                outcome = co_await recordWith(*own, request);
            }
            // Set last because recordWith returns a fresh outcome whose onOpenOrder defaults to
            // true.
            outcome.onOpenOrder = false;
        }
    } catch (const std::exception& e) {
        outcome.recorded = false;
        outcome.error = QString::fromUtf8(e.what());
        AppErrors::report(e, QStringLiteral("PaymentScreen.recordCardTender"), ErrorSeverity::recoverable);
    } catch (...) {
        outcome.recorded = false;
        outcome.error = QStringLiteral("unknown error");
        AppErrors::report(outcome.error, {}, QStringLiteral("PaymentScreen.recordCardTender"), ErrorSeverity::recoverable);
    }
    co_return outcome;
}

}  // namespace tabrune::payment
