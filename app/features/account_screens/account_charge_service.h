#pragma once
// Charging the open order to a customer account from the payment screen: the checks before the
// confirmation (the account's state and its available credit, judged in whole cents), then the
// charge written in one transaction with its settlement and ledger row, the account log, the
// account sync told, and the payment moved on (the order closed when nothing is left to pay).
// A charge carries an id made when it was confirmed, so a second tap writes nothing more.

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace tabrune {
class MenuListController;
}

namespace tabrune::payment {
class PaymentState;
}

namespace tabrune::account_screens {

struct ChargeResult {
    bool charged = false;   // written now or before (the same charge)
    bool cleared = false;   // nothing of the order is left to pay
    QString refusal;        // what staff are told when nothing was written
    double charged_ = 0.0;  // after the account discount
    double discount = 0.0;
};

// What of the order one opening of the accounts screen charges, fixed when the payment screen's
// "Account" tender was tapped: the amount (before the account's discount) and the section it
// comes from, with the split shares it pays or, on the Items section, the lines and their units.
struct AccountChargeScope {
    double amount = 0.0;
    int section = 3;  // payment::Section
    int shares = 1;
    QStringList lineIds;
    QMap<QString, int> lineUnits;
};

class AccountChargeService {
public:
    // `cart`: the start's cart and menu controller, whose open order is charged when the payment
    // state names none and whose signed-in employee makes the charge (none: neither).
    explicit AccountChargeService(payment::PaymentState& pc, AccountChargeScope scope = {}, const MenuListController* cart = nullptr)
        : pc_(pc), scope_(std::move(scope)), cart_(cart)
    {
    }

    // The refusal staff see before the confirmation, empty when the account may be charged
    // `amount` (before its discount).
    QCoro::Task<QString> checkCharge(QString localAccountId, double amount);
    // Writes the charge `chargeId` of `amount` of the order the payment screen settles.
    QCoro::Task<ChargeResult> charge(QString chargeId, QString localAccountId, double amount, std::optional<QString> remark);

    payment::PaymentState& payment() const { return pc_; }
    const AccountChargeScope& scope() const { return scope_; }

private:
    payment::PaymentState& pc_;
    AccountChargeScope scope_;
    const MenuListController* cart_ = nullptr;
};

// The payment screen's "Account" tender: opens the accounts screen to charge `scope` of the
// order; set once on the till's payment state.
using AccountScreenOpener = std::function<void(payment::PaymentState& pc, AccountChargeScope scope)>;
void installAccountCharge(payment::PaymentState& pc, AccountScreenOpener opener);

}  // namespace tabrune::account_screens
