#pragma once
// The ledger writer of customer accounts: one "accountTransactionTable" row for each charge of
// an order to an account ("Assign") and each payment into one, with the available credit before
// and after it. A payment's row and the account's new balance, status and sync state are written
// in one transaction, so a failure (or the till stopping) leaves both or neither. The account log
// entry follows the stored row; the account sync and the other tills are told.
//
// The payment screen's account mode hands its tenders here ("Account mode" and "Clear Balance"
// of the tender dispatch, installed by `installAccountTenders`): the account is the accounts
// controller's selected one.

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace tabrune::payment {
class PaymentState;
}

namespace tabrune::bill {
class AccountTicketBuilder;
}

namespace tabrune::settlement {

class AccountTransactionService {
public:
    // The route of the payment screen that the accounts screen opens to take a payment.
    static constexpr const char* kAccountPaymentRoute = "/account-payment";

    // `tickets` prints the receipt of each payment taken (none: no receipt).
    explicit AccountTransactionService(payment::PaymentState& pc, std::shared_ptr<bill::AccountTicketBuilder> tickets = nullptr,
                                       DatabaseHelper* helper = nullptr)
        : pc_(pc), tickets_(std::move(tickets)), helper_(helper)
    {
    }

    // True when the row was written. `mode` "Assign" is a charge; anything else a payment of
    // `paymentType`. A payment above what is owed (by more than 0.005) or into a settled
    // account is refused with a message, unless it is the confirmed advance. A payment also
    // updates the account's balance and status in the same transaction.
    QCoro::Task<bool> insertAccountTransactionTable(QString orderId, QString localAccountId, QString mode, QString paymentType,
                                                    QString note, double amount, std::optional<double> discountAmount = std::nullopt,
                                                    std::optional<QString> remark = std::nullopt);
    // After a payment was written: the status change's log entry, the sync told, the remaining
    // amount lowered by `amount`. Once nothing remains, an account-mode payment screen closes
    // and the accounts screen shows again.
    QCoro::Task<> updateAccountLimit(QString localAccountId, bool clearBalance, double amount);

    // Trimmed; none when empty; at most 200 characters.
    static std::optional<QString> cleanRemark(const std::optional<QString>& text);

    // The payment into an account of the screen's account mode: the amount by the section,
    // the ledger row, then `updateAccountLimit`, then the receipt of that very row.
    QCoro::Task<bool> payIntoAccount(QString localAccountId, QString tenderLabel, bool clearBalance);

private:
    DatabaseHelper& helper() const { return helper_ ? *helper_ : DatabaseHelper::instance(); }

    struct Pending {
        QString localAccountId;
        double owedBefore = 0.0;
        double owedAfter = 0.0;
        double limit = 0.0;
        std::optional<QString> statusBefore;
        QString statusAfter;
    };

    payment::PaymentState& pc_;
    std::shared_ptr<bill::AccountTicketBuilder> tickets_;
    DatabaseHelper* helper_;
    std::optional<Pending> lastPayment_;
    QString lastWrittenId_;  // the ledger id of the row written last
    // Set by `payIntoAccount` for the next row it writes: the payment covers the whole balance
    // due, so the account is stamped as cleared.
    bool clearsBalance_ = false;
};

// Sets the dispatch's "Account mode" and "Clear Balance" slots of `pc` to pay into the account
// the accounts controller has selected.
void installAccountTenders(payment::PaymentState& pc, std::shared_ptr<bill::AccountTicketBuilder> tickets);

}  // namespace tabrune::settlement
