#pragma once
// Recovery of interrupted card payments. Every 60 s (while the back office answers) the card
// purchases of the payment log that ended without a settlement are looked at again: the
// terminal the payment used is asked for its outcome, and
//   - approved: the missing "Card" settlement is written once (the check for a settlement of
//     the transaction and the insert are one transaction), the order is closed when now fully
//     paid, and staff are told;
//   - approved although the order was already paid by other means: nothing is written, the
//     row is flagged "POSSIBLE_DOUBLE_CHARGE" for staff (never shown as recovered);
//   - declined or cancelled: the row is closed with that status;
//   - still in progress: asked again next cycle (never taken as declined);
//   - no answer: asked again, and after ten failed attempts closed as "TERMINAL_UNREACHABLE".
// A recovery cut short by a stopped till is taken up again at the next start, and a purchase
// an earlier run left unfinished is asked about at once, without waiting for its quiet time.
// Before staff take another tender on an order, its unknown purchases are asked about at once.

#include "features/card_terminal/terminal_status_port.h"
#include "features/settlement/interrupted_cards.h"
#include "features/settlement/notice.h"
#include "features/settlement/order_upload.h"

#include "core/time/clock.h"
#include "data/repositories/payment_recovery_repository.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>

namespace tabrune {
class MenuListController;
}

namespace tabrune::cardrecovery {

using records::logs::PaymentGateway;
using records::logs::PaymentTransactionLog;

class PaymentRecoveryService {
public:
    static constexpr qint64 kIntervalMs = 60'000;
    static constexpr qint64 kMaxUnreachable = 10;
    // A terminal query not answered by then counts as no answer.
    static constexpr qint64 kQueryTimeoutMs = 15'000;

    // Called after each durable step of a recovery ("pending", "recovering", "asked", "settled",
    // "recovered") with the step's name. The till passes none; the kill test stops its till there
    // to prove that a recovery cut off at any step pays the card once after a restart.
    using StepProbe = std::function<void(const QString& step)>;

    explicit PaymentRecoveryService(data::PaymentRecoveryRepository* repository = nullptr, StepProbe afterStep = {});
    // What the payment state of the running start gives the recovery (each as its member below).
    struct PaymentSide {
        std::function<bool()> paymentScreenHoldsCard;
        settlement::Notice notice;
        settlement::OrderUpload orderUpload;
        std::function<MenuListController*()> cartSource;
    };
    explicit PaymentRecoveryService(PaymentSide side, data::PaymentRecoveryRepository* repository = nullptr,
                                    StepProbe afterStep = {});
    ~PaymentRecoveryService();

    // The status query of one gateway's terminals. A gateway without one gets the verdict
    // unknown for every row except a row its client already logged APPROVED (then approved,
    // with the logged amount).
    void setTerminalQuery(PaymentGateway gateway, TerminalStatusQuery query);

    void start();
    void stop();
    void onClose() { stop(); }
    bool isStarted() const { return started_; }
    bool isRunning() const { return running_; }

    // One pass over the stranded transactions (what the timer runs).
    QCoro::Task<> cycle();
    // One transaction, as a cycle handles it.
    QCoro::Task<> recoverTransaction(PaymentTransactionLog row);
    // Before staff take another tender on `orderId`: its card purchases whose outcome is unknown
    // here are recovered now, whatever their quiet time and whether the back office answers
    // (the terminal is what is asked). What they came to.
    QCoro::Task<settlement::InterruptedCards> recoverOrder(QString orderId);
    // `recoverOrder` for the payment state, safe to call after this service has gone (then
    // nothing is asked).
    settlement::InterruptedCardCheck interruptedCardCheck();

    // Whether the back office can be reached; a cycle does nothing otherwise.
    std::function<QCoro::Task<bool>()> reachable;
    // Whether the payment screen runs a card transaction now (the start hands in the till's
    // payment controller's; empty: never).
    std::function<bool()> paymentScreenHoldsCard;
    // How the staff are told of a recovered payment or a possible double charge (the start hands
    // in the payment state's; by default a toast).
    settlement::Notice notice;
    // Where an order the recovery finishes goes to be uploaded (the start hands in the payment
    // state's; empty: it waits for the outbox's next cycle).
    settlement::OrderUpload orderUpload;
    // The cart of the running start (the start hands in the payment state's source): a pre-paid
    // order the recovered payment completes goes to the kitchen through it (none: it does not go).
    std::function<MenuListController*()> cartSource;

    // Recovery failure reason of an approval found after the order was paid by other means.
    static constexpr const char* kPossibleDoubleCharge = "POSSIBLE_DOUBLE_CHARGE";

private:
    MenuListController* cart() const { return cartSource ? cartSource() : nullptr; }
    void armTimer();
    void passed(const char* step) const;
    QCoro::Task<TerminalVerdict> verify(PaymentTransactionLog row);
    // Writes the settlement of an approved payment unless one exists; true when it wrote it.
    QCoro::Task<DbResult<bool>> insertSettlement(PaymentTransactionLog row, QString localOrderId,
                                                 double settlementAmount, double surcharge,
                                                 std::optional<data::PaymentRecoveryRepository::Approval> approval);
    QCoro::Task<> completeOrder(QString localOrderId);
    QCoro::Task<bool> orderAlreadyPaid(QString localOrderId, const DbRow& order);

    // The repository over the process's database, when none was handed in.
    std::unique_ptr<data::PaymentRecoveryRepository> ownRepository_;
    data::PaymentRecoveryRepository& repository_;
    StepProbe afterStep_;
    std::map<PaymentGateway, TerminalStatusQuery> queries_;
    std::unique_ptr<ClockTimer> timer_;
    bool started_ = false;
    bool running_ = false;
    bool resumed_ = false;
    // When this run first started the service: what the payment log holds from before is
    // stranded without waiting for its quiet time (a till that died mid-payment is asked about
    // at once, before staff take the order's payment again).
    std::optional<QDateTime> startedAt_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tabrune::cardrecovery
