/*
 * Brings card payments whose outcome never reached their order to a definite end. A timer starts
 * passes that look up stranded log rows and take them one at a time through recoverTransaction,
 * which asks the terminal and then writes a settlement, closes the row as failed or leaves it for
 * a later try. recoverOrder runs the same path on demand for one order and condenses the result
 * for the settlement code. Coroutines here can outlive the service, so they hold a shared alive
 * flag and test it after a wait before they touch members again.
 */
#include "features/card_recovery/payment_recovery_service.h"

#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_totals_repository.h"
#include "data/repositories/settlement_repository.h"
#include "features/payment/payment_controller.h"
#include "features/order_sync/cart_order_sync.h"
#include "features/card_terminal/adyen_terminal_client.h"
#include "features/card_terminal/windcave_payment_service.h"
#include "features/settlement/cash_rounding.h"
#include "features/settlement/notice.h"
#include "features/settlement/order_settlement_service.h"
#include "features/settlement/payment_state.h"
#include "features/settlement/settlement_store.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

#include <stdexcept>

namespace tabrune::cardrecovery {

using namespace records::logs;
using data::PaymentRecoveryRepository;

namespace {

namespace st = db::OrderBillSettlement;
namespace ot = db::OrderTable;

QLatin1String c(const char* name) { return QLatin1String(name); }

// Turns a failed database status into an exception, so a flow stops at the failed write and its
// caller reports it.
void check(const DbStatus& status)
{
    if (!status)
        throw std::runtime_error(status.error().message.toStdString());
}

// The counterpart of check for results that carry a value: it moves the value out or throws the
// database error's message.
template <class T>
T checked(DbResult<T> result)
{
    if (!result)
        throw std::runtime_error(result.error().message.toStdString());
    return std::move(result).value();
}

QString amountText(const MenuListController* cart, const std::optional<double>& amount)
{
    return amount ? payment::PaymentState::moneyTextOf(cart, *amount) : QStringLiteral("?");
}

}  // namespace

// ownRepository_ has to be initialised before repository_, which dereferences it when the caller
// passes no repository. Members are initialised in the order of their declaration, not in the
// order written here.
PaymentRecoveryService::PaymentRecoveryService(PaymentRecoveryRepository* repository, StepProbe afterStep)
    : ownRepository_(repository ? nullptr : std::make_unique<PaymentRecoveryRepository>(DatabaseHelper::instance())),
      repository_(repository ? *repository : *ownRepository_),
      afterStep_(std::move(afterStep))
{
    reachable = []() -> QCoro::Task<bool> { return NetworkGate::check(); };
}

PaymentRecoveryService::PaymentRecoveryService(PaymentSide side, PaymentRecoveryRepository* repository, StepProbe afterStep)
    : PaymentRecoveryService(repository, std::move(afterStep))
{
    paymentScreenHoldsCard = std::move(side.paymentScreenHoldsCard);
    notice = std::move(side.notice);
    orderUpload = std::move(side.orderUpload);
    cartSource = std::move(side.cartSource);
}

// Clearing the flag comes first: suspended coroutines and the timer callback hold their own
// pointer to it, so they can still read it once the members are gone.
PaymentRecoveryService::~PaymentRecoveryService()
{
    *alive_ = false;
    stop();
}

// Reports a reached step to the optional probe. The names passed are pending, recovering, asked,
// settled and recovered, each after the work it stands for has finished.
void PaymentRecoveryService::passed(const char* step) const
{
    if (afterStep_)
        afterStep_(QString::fromLatin1(step));
}

// An empty query removes the gateway's entry rather than being stored. verify then falls back to
// the logged status, whereas calling an empty function would throw.
void PaymentRecoveryService::setTerminalQuery(PaymentGateway gateway, TerminalStatusQuery query)
{
    if (query)
        queries_[gateway] = std::move(query);
    else
        queries_.erase(gateway);
}

// Runs the first pass at once instead of waiting a full interval. A second call while started does
// nothing, so there is one timer chain.
void PaymentRecoveryService::start()
{
    if (started_)
        return;
    started_ = true;
    // Set on the first start and kept through stop and a later start, so the search for stranded
    // rows keeps the same reference time.
    if (!startedAt_)
        startedAt_ = Clock::instance().now();
    // Not awaited: a QCoro task begins running immediately and carries on by itself after its
    // first wait.
    cycle();
    armTimer();
}

// Does not cancel a pass that is under way. The row in work is carried on, and the loop in cycle
// ends before the next one.
void PaymentRecoveryService::stop()
{
    if (!started_)
        return;
    timer_.reset();
    started_ = false;
}

// The timer is armed anew after each tick, and the callback does so without waiting for the pass
// it has just begun.
void PaymentRecoveryService::armTimer()
{
    auto alive = alive_;
    timer_ = Clock::instance().startTimer(kIntervalMs, [this, alive] {
        // The flag must be tested before started_, which is a member and may no longer exist.
        if (!*alive || !started_)
            return;
        cycle();
        armTimer();
    });
}

// One pass over the stranded rows. A tick that comes while a pass is still waiting for a terminal
// returns here and is not queued; a later tick picks up what is left.
QCoro::Task<> PaymentRecoveryService::cycle()
{
    if (!started_ || running_)
        co_return;
    // Set before the first wait, since another tick could otherwise enter during it.
    running_ = true;
    auto alive = alive_;
    try {
        const bool online = co_await reachable();
        if (!*alive)
            co_return;
        // Offline, the pass ends without touching a row. The reset of interrupted recoveries also
        // waits for the first pass that is online.
        if (online) {
            if (!resumed_) {
                // The reset belongs to the first online pass alone. Repeated later, it could also
                // hit rows that this service has itself marked as recovering.
                resumed_ = true;
                const auto reset = co_await repository_.resetInterruptedRecoveries(Clock::instance().now());
                // The service may have been stopped and destroyed while the database worked.
                if (!*alive)
                    co_return;
                check(reset);
            }
            // Without a payment screen hook the answer is false, meaning no screen holds a card.
            const bool screen = paymentScreenHoldsCard && paymentScreenHoldsCard();
            auto found = co_await repository_.findStrandedTransactions(screen, Clock::instance().now(), startedAt_);
            if (!*alive)
                co_return;
            const std::vector<PaymentTransactionLog> rows = checked(std::move(found));
            for (const PaymentTransactionLog& row : rows) {
                if (!*alive || !started_)
                    break;
                // Errors are caught per row, so one payment that cannot be recovered does not keep
                // the rows after it from their turn.
                try {
                    co_await recoverTransaction(row);
                } catch (const std::exception& error) {
                    AppErrors::report(error, QStringLiteral("PaymentRecoveryService._recoverTransaction"),
                                      ErrorSeverity::recoverable);
                }
            }
        }
    } catch (const std::exception& error) {
        AppErrors::report(error, QStringLiteral("PaymentRecoveryService._cycle"), ErrorSeverity::recoverable);
    }
    // Reached after an error too, so a failed pass does not block later ones. The flag is tested
    // because running_ is a member.
    if (*alive)
        running_ = false;
}

// Runs one terminal query to its end and hands its verdict on (an error is the verdict unknown).
static QCoro::Task<> askTerminal(TerminalStatusQuery ask, PaymentTransactionLog row,
                          std::function<void(const TerminalVerdict&)> settle)
{
    TerminalVerdict verdict = TerminalVerdict::of(TerminalVerdictKind::unknown);
    try {
        verdict = co_await ask(row);
    } catch (const std::exception& error) {
        AppErrors::report(error, QStringLiteral("PaymentRecoveryService._verifyFromTerminal"), ErrorSeverity::recoverable);
    }
    // Called after an error as well, so the waiting side gets its unknown verdict at once instead
    // of sitting out the time-out.
    settle(verdict);
}

// Asks the terminal behind the row's gateway for the fate of the payment. Errors and silence both
// come back as an unknown verdict, which recoverTransaction counts as a failed attempt.
QCoro::Task<TerminalVerdict> PaymentRecoveryService::verify(PaymentTransactionLog row)
{
    const auto query = queries_.find(row.gateway);
    if (query == queries_.end()) {
        // No way to ask this terminal: only what its client logged as approved counts.
        co_return TerminalVerdict::of(row.status == PaymentTxnStatus::approved ? TerminalVerdictKind::approved
                                                                                : TerminalVerdictKind::unknown);
    }
    // The query answers or the time-out does, whichever comes first: a terminal that never
    // answers must not hold up the recovery of every other payment.
    auto promise = std::make_shared<QPromise<TerminalVerdict>>();
    promise->start();
    // The first answer wins and a later one is dropped. Both closures share ownership of the
    // promise, so a terminal that answers after the time-out still finds it alive.
    auto settle = [promise](const TerminalVerdict& verdict) {
        if (promise->future().isFinished())
            return;
        promise->addResult(verdict);
        promise->finish();
    };
    // Started without awaiting it, since awaiting would bring back the unlimited wait. The task
    // gets its own copy of the query, so setTerminalQuery may replace the stored one meanwhile.
    askTerminal(query->second, std::move(row), settle);
    // The handle is kept in a local so that it lasts for the whole wait below.
    const auto timer = Clock::instance().startTimer(kQueryTimeoutMs, [settle] {
        TerminalVerdict late = TerminalVerdict::of(TerminalVerdictKind::unknown);
        late.detail = QStringLiteral("the terminal did not answer in time");
        settle(late);
    });
    QFuture<TerminalVerdict> answer = promise->future();
    co_return co_await answer;
}

// Takes one row as far as it can go: order lookup, search for an existing settlement, terminal
// query, then one branch per verdict. Database errors leave as exceptions, with the row in the
// last state that was stored.
QCoro::Task<> PaymentRecoveryService::recoverTransaction(PaymentTransactionLog row)
{
    // The service may be stopped and destroyed while the database or the terminal works: after
    // each wait the flow goes on only while it lives. A recovery cut off here is taken up again
    // by the next start (its "recovering" mark is reset then).
    const std::shared_ptr<bool> alive = alive_;
    const QString txn = row.txnId;
    const auto mark = [this, txn](PaymentRecoveryStatus status, std::optional<QString> reason = {}) {
        return repository_.updateRecoveryStatus(txn, status, Clock::instance().now(), std::move(reason));
    };
    // A row new to recovery gets the pending mark before anything is looked up, so an error in the
    // lookups leaves it marked as pending.
    if (row.recoveryStatus == PaymentRecoveryStatus::notApplicable) {
        check(co_await mark(PaymentRecoveryStatus::pendingRecovery));
        if (!*alive)
            co_return;
        passed("pending");
    }
    const QString orderId = row.orderId.value_or(QString()).trimmed();
    // A missing id and one made of blanks end the same way: there is no order to book the payment
    // on, so the terminal is not asked.
    if (orderId.isEmpty()) {
        check(co_await mark(PaymentRecoveryStatus::recoveryFailed, QStringLiteral("NO_ORDER_ID")));
        co_return;
    }
    auto reading = co_await repository_.getOrderForRecovery(orderId);
    if (!*alive)
        co_return;
    const std::optional<DbRow> order = checked(std::move(reading));
    if (!order) {
        check(co_await mark(PaymentRecoveryStatus::recoveryFailed, QStringLiteral("ORDER_NOT_FOUND")));
        co_return;
    }
    // From here the stored order's own id is used for settlements and totals; the logged text
    // serves only if that column is empty.
    QString localOrderId = order->value(c(ot::orderId)).toString();
    if (localOrderId.isEmpty())
        localOrderId = orderId;
    auto settled = co_await repository_.hasSettlementForTxnId(txn);
    if (!*alive)
        co_return;
    // The payment is already booked, for example when an earlier run stopped between writing the
    // settlement and marking the row. Only the link and the mark are brought up to date; the
    // terminal is not asked and nothing is booked twice.
    if (checked(std::move(settled))) {
        check(co_await repository_.markSettlementLinked(txn));
        if (!*alive)
            co_return;
        check(co_await mark(PaymentRecoveryStatus::recovered));
        co_return;
    }

    // Stored before the terminal is asked, so that a recovery cut off during the query can be
    // recognised afterwards.
    check(co_await mark(PaymentRecoveryStatus::recovering));
    if (!*alive)
        co_return;
    passed("recovering");
    const TerminalVerdict verdict = co_await verify(row);
    if (!*alive)
        co_return;
    passed("asked");
    // Read after the query, which may have taken up to the time-out, so the status changes carry
    // the time of the verdict.
    const QDateTime now = Clock::instance().now();
    switch (verdict.kind) {
    // A verdict of 120.00 with 20.00 cash out books 100.00 on the order. Without an amount in the
    // verdict the logged amount counts, and 0.00 if there is none.
    case TerminalVerdictKind::approved: {
        // What the order was paid: the charge without any cash handed out (surcharge included,
        // since it is added to the order's bill).
        const double charged = verdict.amount ? *verdict.amount - verdict.cashOutAmount.value_or(0.0)
                                              : row.amount.value_or(0.0);
        // Falls back independently of the amount: a verdict that gives an amount but no surcharge
        // still takes the logged surcharge for the settlement.
        const double surcharge = verdict.surchargeAmount ? *verdict.surchargeAmount : row.surchargeAmount.value_or(0.0);
        PaymentRecoveryRepository::Approval approval;
        // The approval takes its surcharge from the verdict alone, not from the logged fallback
        // used for the settlement.
        if (verdict.amount) {
            approval.amount = charged;
            approval.surchargeAmount = verdict.surchargeAmount;
        }
        approval.authCode = verdict.authCode;
        approval.gatewayTxnId = verdict.reference;
        // Has to come before any settlement is written, because this payment's own tender would
        // make the order look paid. The order is passed by reference and stays valid, as this
        // frame waits for the answer.
        const bool alreadyPaid = co_await orderAlreadyPaid(localOrderId, *order);
        if (!*alive)
            co_return;
        // The charge is recorded on the log row, but no settlement is added to an order that is
        // already covered. The special failure reason lets recoverOrder tell this case from
        // payments that took no money.
        if (alreadyPaid) {
            check(co_await repository_.recordApproval(txn, approval, now));
            if (!*alive)
                co_return;
            check(co_await mark(PaymentRecoveryStatus::recoveryFailed, QString::fromLatin1(kPossibleDoubleCharge)));
            if (!*alive)
                co_return;
            const QString message = QStringLiteral("Card payment of %1 for Order #%2 was approved on the terminal after "
                                                   "the order was paid. Check for a double charge.")
                                        .arg(payment::PaymentState::moneyTextOf(cart(), charged), orderId);
            AppErrors::report(message, {}, QStringLiteral("PaymentRecoveryService.possibleDoubleCharge"),
                              ErrorSeverity::recoverable);
            notice.show(message);
            co_return;
        }
        std::optional<PaymentRecoveryRepository::Approval> stamp;
        if (verdict.amount)
            stamp = approval;  // without amounts the row keeps what its client logged
        auto write = insertSettlement(row, localOrderId, charged, surcharge, stamp);
        const bool inserted = checked(co_await std::move(write));
        if (!*alive)
            co_return;
        passed("settled");
        // If the flow is cut off before this mark, the next attempt finds the settlement by its
        // transaction id and only completes the marks.
        check(co_await mark(PaymentRecoveryStatus::recovered));
        if (!*alive)
            co_return;
        passed("recovered");
        // False means that the transaction had a settlement by the time the write ran; the order
        // is then not completed and no notice is shown again.
        if (inserted) {
            co_await completeOrder(localOrderId);
            if (!*alive)
                co_return;
            notice.show(QStringLiteral("Card payment of %1 recovered for Order #%2")
                                         .arg(amountText(cart(), verdict.amount ? std::optional<double>(charged) : row.amount),
                                              row.orderId.value_or(QStringLiteral("unknown"))));
        }
        co_return;
    }
    // The terminal's result is stored on the transaction before the recovery is closed, so a
    // closed row already shows why no money was taken.
    case TerminalVerdictKind::declined:
        check(co_await repository_.updateTransactionStatus(txn, PaymentTxnStatus::declined, now));
        if (!*alive)
            co_return;
        check(co_await mark(PaymentRecoveryStatus::recoveryFailed, QStringLiteral("TERMINAL_DECLINED")));
        co_return;
    case TerminalVerdictKind::cancelled:
        check(co_await repository_.updateTransactionStatus(txn, PaymentTxnStatus::cancelled, now));
        if (!*alive)
            co_return;
        check(co_await mark(PaymentRecoveryStatus::recoveryFailed, QStringLiteral("TERMINAL_CANCELLED")));
        co_return;
    // The terminal is still working on the payment. The row goes back to pending, and this does
    // not count as a failed attempt.
    case TerminalVerdictKind::inProgress:
        check(co_await mark(PaymentRecoveryStatus::pendingRecovery));
        co_return;
    // No answer proves neither a charge nor its absence, so the row stays pending until the stored
    // count reaches kMaxUnreachable. That attempt closes it as unreachable.
    case TerminalVerdictKind::unknown: {
        auto counted = co_await repository_.incrementRecoveryAttempts(txn);
        if (!*alive)
            co_return;
        const qint64 attempts = checked(std::move(counted));
        if (attempts >= kMaxUnreachable)
            check(co_await mark(PaymentRecoveryStatus::recoveryFailed, QStringLiteral("TERMINAL_UNREACHABLE")));
        else
            check(co_await mark(PaymentRecoveryStatus::pendingRecovery));
        co_return;
    }
    }
}

// Recovers the unresolved purchases of one order and reduces them to one answer. An unknown
// outcome outweighs a recovered one, and none remains when no purchase is found or each was closed
// without a charge.
QCoro::Task<settlement::InterruptedCards> PaymentRecoveryService::recoverOrder(QString orderId)
{
    using settlement::InterruptedCards;
    const std::shared_ptr<bool> alive = alive_;
    auto finding = co_await repository_.unresolvedPurchasesOf(orderId, Clock::instance().now());
    if (!*alive)
        co_return InterruptedCards::unknown;
    if (!finding) {
        AppErrors::report(finding.error().message, {}, QStringLiteral("PaymentRecoveryService.recoverOrder"),
                          ErrorSeverity::recoverable);
        co_return InterruptedCards::unknown;  // not known to be safe: the tender waits
    }
    if (finding->empty())
        co_return InterruptedCards::none;
    InterruptedCards outcome = InterruptedCards::none;
    for (const PaymentTransactionLog& found : *finding) {
        try {
            co_await recoverTransaction(found);
        } catch (const std::exception& error) {
            AppErrors::report(error, QStringLiteral("PaymentRecoveryService._recoverTransaction"), ErrorSeverity::recoverable);
        }
        if (!*alive)
            co_return InterruptedCards::unknown;
        // recoverTransaction returns no result and may have thrown, so the outcome is read from
        // the stored row. A failed read and a missing row both count as unknown.
        auto reading = co_await repository_.findByTxnId(found.txnId);
        if (!*alive)
            co_return InterruptedCards::unknown;
        const std::optional<PaymentTransactionLog> now = reading ? *reading : std::nullopt;
        if (!now) {
            outcome = InterruptedCards::unknown;
            continue;
        }
        // Closed without a charge of this order: declined, cancelled, the terminal given up on.
        const bool closed = now->recoveryStatus == PaymentRecoveryStatus::recoveryFailed &&
                            now->recoveryFailureReason.value_or(QString()) != QLatin1String(kPossibleDoubleCharge);
        if (closed)
            continue;
        // A row that is still marked recoveryFailed here is the possible double charge, since the
        // other failures were skipped above. The card was charged, so it counts as recovered.
        if (now->recoveryStatus == PaymentRecoveryStatus::recovered || now->settlementLinked ||
            now->recoveryStatus == PaymentRecoveryStatus::recoveryFailed) {
            // Only none is raised to recovered. With one unknown row followed by a recovered one,
            // the answer stays unknown.
            if (outcome == InterruptedCards::none)
                outcome = InterruptedCards::recovered;
        } else {
            outcome = InterruptedCards::unknown;
        }
    }
    co_return outcome;
}

// The frame keeps its own copies: the check's caller holds no lambda that must outlive it.
static QCoro::Task<settlement::InterruptedCards> recoverIfAlive(PaymentRecoveryService* service, std::weak_ptr<bool> alive,
                                                               QString orderId)
{
    // The pointer is empty once the last holder is gone, while the flag is false if the service
    // has ended but a suspended flow still holds it. Both cases must be tested before the service
    // is called.
    const std::shared_ptr<bool> living = alive.lock();
    if (!living || !*living)
        co_return settlement::InterruptedCards::none;
    co_return co_await service->recoverOrder(std::move(orderId));
}

settlement::InterruptedCardCheck PaymentRecoveryService::interruptedCardCheck()
{
    const std::weak_ptr<bool> alive = alive_;
    settlement::InterruptedCardCheck check;
    // The lambda is not a coroutine itself; it passes its captures on as arguments, so the task
    // does not depend on the lambda's lifetime.
    check.ask = [this, alive](QString orderId) { return recoverIfAlive(this, alive, std::move(orderId)); };
    return check;
}

// Trusts the order's Completed status first and otherwise works out what is still due. An order
// without settlements counts as unpaid, even if its bill is zero.
QCoro::Task<bool> PaymentRecoveryService::orderAlreadyPaid(QString localOrderId, const DbRow& order)
{
    if (order.value(c(ot::paymentStatus)).toString() == QLatin1String("Completed"))
        co_return true;
    const int subdivision = payment::PaymentState::subdivisionOf(cart());
    const settlement::OrderPayState state = checked(co_await settlement::SettlementStore::loadOrder(localOrderId, subdivision));
    if (!state.exists || state.settlements.empty())
        co_return false;
    // A bill of 50.00 with 50.00 settled and no tip leaves 0.00, so the order is paid; a tip of
    // 5.00 leaves 5.00 and it is not. The limit of 0.02 absorbs small differences in the sums of
    // doubles.
    const double due = state.billTotal - settlement::SettlementStore::paidOf(state.settlements) - state.couponDiscount +
                       settlement::CashRoundingService::toUnits(state.roundOffCents, subdivision) + state.tipAmount;
    co_return due < 0.02;
}

// Books the card payment as a tender of the order. True means a settlement was inserted, false
// that the transaction already had one; an error means nothing was stored.
QCoro::Task<DbResult<bool>> PaymentRecoveryService::insertSettlement(
    PaymentTransactionLog row, QString localOrderId, double settlementAmount, double surcharge,
    std::optional<PaymentRecoveryRepository::Approval> approval)
{
    const qint64 nowMs = Clock::instance().nowMs();
    DbValues s;
    // With amounts from the terminal the tender carries the present time; otherwise it carries the
    // logged completion time, or the present if the row has none.
    s.set(c(st::createdAt), approval ? nowMs : row.completedAt.value_or(nowMs));
    s.set(c(st::settlementSection), QStringLiteral("Remainder"));
    s.set(c(st::settlementType), QStringLiteral("Card"));
    s.set(c(st::otherSettlementType), QString());
    s.set(c(st::amount), settlementAmount);
    s.set(c(st::paymentTransactionId), row.txnId);
    s.set(c(st::accountId), DbValue());
    s.set(c(st::accountTransactionId), DbValue());
    s.set(c(st::complementaryHead), DbValue());
    s.set(c(st::complementaryNote), DbValue());
    s.set(c(st::localOrderItemIds), QStringLiteral("[]"));
    s.set(c(st::paymentStatus), QStringLiteral("Success"));
    s.set(c(st::cashIn), 0.0);
    s.set(c(st::cashOut), 0.0);
    s.set(c(st::employeeUuid), row.employeeUuid);
    s.set(c(st::deviceId), Session::instance().serverDeviceId);
    // The card fee stays on the tender, where every recalculation of the totals finds it.
    if (surcharge > 0)
        s.set(c(st::cardSurchargeAmount), surcharge);
    const QString txn = row.txnId;
    // The check for an existing settlement of the transaction, the settlement, the order's
    // surcharge and totals, and the link on the log row: all of it or none.
    auto job = [s, txn, localOrderId, approval, nowMs](SqliteConnection& conn) mutable
        -> DbResult<bool> {
        // Repeated inside the transaction, because a settlement may have been written during the
        // terminal query, after the earlier check.
        auto exists = PaymentRecoveryRepository::hasSettlementForTxnId(conn, txn);
        if (!exists)
            return exists.error();
        if (*exists) {
            const DbStatus linked = PaymentRecoveryRepository::markSettlementLinked(conn, txn);
            if (!linked)
                return linked.error();
            return false;
        }
        if (approval) {
            const DbStatus approvedRow = PaymentRecoveryRepository::recordApproval(conn, txn, *approval, nowMs);
            if (!approvedRow)
                return approvedRow.error();
        }
        // Read in the same transaction as the insert, so the number still fits the order's
        // settlements when it is used.
        auto seq = PaymentRecoveryRepository::nextSettlementSeqId(conn, localOrderId);
        if (!seq)
            return seq.error();
        s.set(c(st::orderId), localOrderId);
        s.set(c(st::seqId), *seq);
        if (auto inserted = data::SettlementRepository::insert(conn, s); !inserted)
            return inserted.error();
        // Runs after the insert, so the new totals include this tender and its card fee.
        if (const DbStatus totals = data::recalcOrderTotals(conn, localOrderId); !totals)
            return totals.error();
        DbValues order;
        order.set(c(ot::paymentType), QStringLiteral("Card"));
        if (auto updated = data::SettlementRepository::updateOrder(conn, localOrderId, order); !updated)
            return updated.error();
        if (const DbStatus linked = PaymentRecoveryRepository::markSettlementLinked(conn, txn); !linked)
            return linked.error();
        return true;
    };
    co_return co_await data::runTransaction(DatabaseHelper::instance(), std::move(job));
}

// Closes the order if the recovered payment covers it. Errors are reported here and go no further,
// because the settlement is already stored and the row already marked recovered.
QCoro::Task<> PaymentRecoveryService::completeOrder(QString localOrderId)
{
    try {
        const int subdivision = payment::PaymentState::subdivisionOf(cart());
        const std::shared_ptr<bool> alive = alive_;
        auto loading = co_await settlement::SettlementStore::loadOrder(localOrderId, subdivision);
        if (!*alive)
            co_return;
        const settlement::OrderPayState state = checked(std::move(loading));
        // A missing order has nothing to close, and a finished one must not go through the
        // delivery steps again.
        if (!state.exists || settlement::SettlementStore::isFinishedStatus(state.orderStatus))
            co_return;
        // Unlike orderAlreadyPaid, this sum leaves the tip out. A bill of 50.00 with 49.95 settled
        // leaves about 0.05 and is closed; with 49.50 settled, 0.50 is still due and the order
        // stays open.
        const double due = state.billTotal - settlement::SettlementStore::paidOf(state.settlements) -
                           state.couponDiscount + settlement::CashRoundingService::toUnits(state.roundOffCents, subdivision);
        if (due >= 0.10)
            co_return;
        // A payment state of its own: the open payment screen's (its tip, its order) is left
        // alone. It prints no bill and asks no terminal (its clients are never used).
        card_terminal::WindcavePaymentService windcave;
        card_terminal::AdyenTerminalClient adyen;
        payment::PaymentState controller({windcave, adyen}, nullptr, notice, cartSource);
        // No tip is carried into the closing, in line with the sum above.
        controller.tipAmount.set(0.0);
        settlement::OrderSettlementService closing(controller, orderUpload);
        // A pre-paid order paid by the recovered card goes to the kitchen now, as one paid on
        // the payment screen does (before its upload).
        co_await closing.sendPrePaidOrderToKitchen(localOrderId);
        // No navigation, no drain of the other orders, no kitchen cancel.
        co_await closing.markOrderAsDelivered(localOrderId, false, QStringLiteral("Delivered"), std::nullopt, {}, false, false, false);
    } catch (const std::exception& error) {
        AppErrors::report(error, QStringLiteral("PaymentRecoveryService._syncOrderToBackend"), ErrorSeverity::recoverable);
    }
}

}  // namespace tabrune::cardrecovery
