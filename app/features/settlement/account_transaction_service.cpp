#include "features/settlement/account_transaction_service.h"

#include "core/config/app_string.h"
#include "core/errors/app_errors.h"
#include "core/navigation/navigator.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "data/accounts/account_log_service.h"
#include "data/accounts/account_store.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/payment_recovery_repository.h"
#include "domain/entities/account/account_rules.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/accounts/account_sync.h"
#include "features/accounts/voucher_controller.h"
#include "features/bill/account_ticket_builder.h"
#include "features/cart/menu_list_controller.h"
#include "features/settlement/order_settlement_service.h"
#include "features/settlement/payment_dispatch_service.h"
#include "features/settlement/payment_state.h"
#include "shared/format/format_utils.h"

#include <utility>

namespace tabrune::settlement {

using payment::Section;

namespace {

// Closes the screens above the account-mode payment screen and that screen itself, so that the
// accounts screen that opened it shows again; without it the stack goes back to its root.
void returnToAccountScreen()
{
    Navigator* nav = Navigator::instance();
    if (!nav)
        return;
    const QString route = QString::fromLatin1(AccountTransactionService::kAccountPaymentRoute);
    while (nav->depth() > 1 && Navigator::routeOf(nav->top()) != route)
        nav->pop();
    if (Navigator::routeOf(nav->top()) == route)
        nav->pop();
}

}  // namespace

std::optional<QString> AccountTransactionService::cleanRemark(const std::optional<QString>& text)
{
    const QString t = text.value_or(QString()).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t.left(200);
}

QCoro::Task<bool> AccountTransactionService::insertAccountTransactionTable(QString orderId, QString localAccountId, QString mode,
                                                                           QString paymentType, QString note, double amount,
                                                                           std::optional<double> discountAmount,
                                                                           std::optional<QString> remark)
{
    const bool clearsWholeBalance = std::exchange(clearsBalance_, false);
    if (localAccountId.isEmpty()) {
        pc_.notice.show(QStringLiteral("Account is not selected"));
        co_return false;
    }
    const bool isCharge = mode == QLatin1String("Assign");
    if (!isCharge) {
        if (paymentType != QLatin1String(accounts::kClearBalance) && pc_.confirmedAdvance && pc_.isConfirmedAdvance(amount)) {
            pc_.confirmedAdvance.reset();  // an advance may exceed what is owed
        } else {
            auto job9 = data::runJob(helper(), [localAccountId](SqliteConnection& c) {
                return data::AccountStore::account(c, localAccountId);
            });
            auto row = co_await std::move(job9);
            if (!row)
                throw std::runtime_error(row.error().message.toStdString());
            const double owed = *row ? (**row).value(QStringLiteral("usedLimit")).toDouble(0.0) : 0.0;
            if (owed > 0 && accounts::cents(amount) > accounts::cents(owed)) {
                pc_.remainingAmount.set(owed);
                pc_.notice.show(AppString::accountUpdatedOnlyDue(pc_.currencySymbol() +
                                                                  money::fixed(owed, 2, money::Rounding::binary)));
                co_return false;
            }
            if (owed <= 0) {
                pc_.remainingAmount.set(0.0);
                pc_.notice.show(QStringLiteral("Balance already settled"));
                co_return false;
            }
        }
    }

    data::NewLedgerRow row;
    row.localAccountTransactionId = Utils::generateRandomHex();
    row.localAccountId = localAccountId;
    row.orderId = orderId.isEmpty() ? std::nullopt : std::optional<QString>(orderId);
    row.amount = amount;
    row.isCharge = isCharge;
    if (!isCharge) {
        row.paymentType = paymentType;
        if (paymentType == QLatin1String("Other"))
            row.otherPaymentType = pc_.selectedPaymentLabel;
    }
    row.note = note;
    row.remark = cleanRemark(remark ? remark : (isCharge ? std::nullopt : std::optional<QString>(pc_.accountRemark.get())));
    row.discountAmount = discountAmount;
    row.deviceId = Session::instance().serverDeviceId;
    row.createdOn = Clock::instance().nowMs();
    const bool clearing = !isCharge && (paymentType == QLatin1String(accounts::kClearBalance) || clearsWholeBalance);
    const qint64 now = row.createdOn;
    // A payment's row and the account's balance go in together; a charge's account update is the
    // accounts screen's, with its order, in its own transaction.
    auto job10 = data::runTransaction(helper(), [row, isCharge, clearing, now](SqliteConnection& c) {
        return data::AccountStore::writeMovement(c, row, !isCharge, clearing, now);
    });
    auto written = co_await std::move(job10);
    if (!written) {
        pc_.notice.show(written.error().message);
        co_return false;
    }
    lastWrittenId_ = row.localAccountTransactionId;
    if (!isCharge)
        pc_.accountRemark.set(QString());
    if (!isCharge && written->accountFound) {
        lastPayment_ = Pending{localAccountId, written->owedBefore, written->owedAfter, written->limit, written->statusBefore,
                               written->statusAfter};
    }
    data::AccountLogService& accountLog = data::AccountLogService::instance();
    auto logging = accountLog.logTransaction(written->row);
    co_await std::move(logging);
    accounts::AccountSyncWorker::kickIfRunning();
    co_return true;
}

QCoro::Task<> AccountTransactionService::updateAccountLimit(QString localAccountId, bool clearBalance, double amount)
{
    (void)clearBalance;  // stamped with the row, in the same transaction
    if (!lastPayment_ || lastPayment_->localAccountId != localAccountId)
        co_return;  // no account row: nothing changes
    const Pending p = *lastPayment_;
    lastPayment_.reset();
    data::AccountLogService& accountLog = data::AccountLogService::instance();
    auto logging = accountLog.logStatusChange(p.limit, p.statusBefore, localAccountId, QStringLiteral("After a payment"),
                                              records::logs::AccountLogSource::system, p.owedAfter,
                                              accounts::round2(p.owedAfter + amount), p.statusAfter);
    co_await std::move(logging);
    accounts::AccountSyncWorker::kickIfRunning();
    pc_.accounts().selectedOwed.set(p.owedAfter);
    pc_.remainingAmount.set(accounts::round2(pc_.remainingAmount.get() - amount));
    if (pc_.remainingAmount.get() > 0)
        co_return;
    if (pc_.accountMode.get()) {
        returnToAccountScreen();
        co_return;
    }
    // Nothing is left due on the open order the payment was taken on: it is closed (and the till
    // led on) as any settled order.
    const MenuListController* cart = pc_.cart();
    const QString orderId = pc_.orderId.get().isEmpty() && cart ? cart->orderId.get() : pc_.orderId.get();
    if (!orderId.isEmpty())
        co_await pc_.settlement().markOrderAsDelivered(orderId, true);
}

QCoro::Task<bool> AccountTransactionService::payIntoAccount(QString localAccountId, QString tenderLabel, bool clearBalance)
{
    const double remaining = pc_.remainingAmount.get();
    double amount = remaining;
    // A write-off is of what is owed (or the typed part of it), never of an advance confirmed
    // for a tender that was then not taken.
    if (pc_.confirmedAdvance && !clearBalance)
        amount = *pc_.confirmedAdvance;
    else if (pc_.paymentIndex.get() == Section::advance && !clearBalance) {
        // An advance is paid only once it is confirmed.
        pc_.notice.show(QStringLiteral("Please enter valid amount"));
        co_return false;
    } else if (pc_.paymentIndex.get() == Section::partial) {
        if (!(pc_.calcAmount.get() > 0 && pc_.calcAmount.get() <= remaining)) {
            pc_.notice.show(QStringLiteral("Please enter valid amount"));
            co_return false;
        }
        amount = pc_.calcAmount.get();
    }
    amount = accounts::round2(amount);
    const QString paymentType = clearBalance ? QString::fromLatin1(accounts::kClearBalance) : tenderLabel;
    try {
        // A payment of the whole balance due (within half a cent) clears the account.
        clearsBalance_ = clearBalance || (remaining > 0 && amount >= remaining - 0.005);
        auto writing = insertAccountTransactionTable(QString(), localAccountId, QStringLiteral("Payment"), paymentType, QString(), amount);
        const bool written = co_await std::move(writing);
        if (!written)
            co_return false;
        const QString paymentId = lastWrittenId_;
        // A card payment is in the ledger now: the interrupted-payment recovery never books it
        // again as a card settlement of an order.
        if (tenderLabel == QLatin1String("Card") && !pc_.card.txnReferenceId.get().isEmpty()) {
            auto linking = data::PaymentRecoveryRepository(DatabaseHelper::instance()).markSettlementLinked(pc_.card.txnReferenceId.get());
            if (const DbStatus linked = co_await std::move(linking); !linked.ok())
                AppErrors::report(linked.error().message, {}, QStringLiteral("AccountTransactionService.payIntoAccount"),
                                  ErrorSeverity::recoverable);
        }
        if (clearBalance)
            pc_.confirmedAdvance.reset();
        auto updating = updateAccountLimit(localAccountId, clearBalance, amount);
        co_await std::move(updating);
        // The typed part is written off: the keypad starts again from nothing.
        if (clearBalance && pc_.paymentIndex.get() == Section::partial)
            pc_.clearKeypad();
        // The receipt of this payment (never "the account's latest"); it reports its own failures.
        if (const std::shared_ptr<bill::AccountTicketBuilder> tickets = tickets_) {
            auto printing = tickets->printPayment(localAccountId, paymentId);
            co_await std::move(printing);
        }
        co_return true;
    } catch (const std::exception& error) {
        AppErrors::report(error, QStringLiteral("AccountTransactionService.payIntoAccount"), ErrorSeverity::critical);
        pc_.notice.show(QStringLiteral("The payment into the account could not be recorded"));
        co_return false;
    }
}

void installAccountTenders(payment::PaymentState& pc, std::shared_ptr<bill::AccountTicketBuilder> tickets)
{
    auto service = std::make_shared<AccountTransactionService>(pc, std::move(tickets));
    accounts::VoucherController* chosen = &pc.accounts();
    const auto slot = [service, chosen](bool clearBalance) {
        return [service, chosen, clearBalance](QString label, DispatchArgs) -> QCoro::Task<> {
            const QString account = chosen->selectedAccountId.get();
            co_await service->payIntoAccount(account, label, clearBalance);
        };
    };
    pc.dispatch().setSlot(QStringLiteral("Account mode"), slot(false));
    pc.dispatch().setSlot(QStringLiteral("Clear Balance"), slot(true));
}

}  // namespace tabrune::settlement
