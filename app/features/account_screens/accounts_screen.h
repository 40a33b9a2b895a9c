#pragma once
// The Accounts screen: the store's customer accounts on the left (searchable by name), the
// chosen account on the right with its state, its four figures and its statement. Opened from the
// navigation drawer it browses; opened by the payment screen's "Account" tender with an amount
// it charges that amount of the open order to the chosen account, after the account's state and
// its available credit were checked and the charge confirmed.

#include "core/database/db_value.h"
#include "features/account_screens/account_statement_view.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSpacerItem;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tabrune {
class DialogRoute;
}

namespace tabrune::accounts {
class VoucherController;
}

namespace tabrune::bill {
class AccountTicketBuilder;
}

namespace tabrune {
class MenuListController;
}

namespace tabrune::account_screens {

class AccountChargeService;

struct AccountsScreenServices {
    accounts::VoucherController* accounts = nullptr;  // the till's accounts (the payment state's)
    std::function<void(QWidget*)> openDrawer;        // the menu icon
    std::function<void(QString)> notice;             // what staff are told (a toast when empty)
    std::shared_ptr<AccountChargeService> charge;   // with `chargeAmount`: charge mode
    std::optional<double> chargeAmount;
    std::function<void(QWidget* from, double due)> navigateToPaymentScreen;  // browse mode's "Take Payment"
    std::shared_ptr<bill::AccountTicketBuilder> tickets;          // the statement and report tickets (none: previews)
    bool loadOnOpen = true;                          // false: the rows are given (previews)
    // The chosen account's statement in browse mode (its currency fields are the store's, filled
    // by the screen); its order details are purged of old copies when the screen opens.
    AccountStatementViewServices statement;
    // The start's cart and menu controller: the store's currency and settings (none: amounts
    // without a symbol, a new account without its restaurant).
    const MenuListController* cart = nullptr;
};

class AccountsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kRoute = "AccountVoucher";

    explicit AccountsScreen(AccountsScreenServices services, QWidget* parent = nullptr);

    // Reloads the accounts (newest first) and the chosen account's ledger.
    QCoro::Task<> reload();
    // Shows `rows` as the account list (previews, and after a reload).
    void setAccounts(std::vector<DbRow> rows);
    // Shows the open order's lines being charged (charge mode).
    void setChargeLines(std::vector<DbRow> lines);
    // Shows `ledger` (newest first) as the chosen account's rows (its figures).
    void setLedger(std::vector<DbRow> ledger);
    // The chosen account's statement (browse mode with an account chosen), else none.
    AccountStatementView* statementView() const { return statementView_; }
    // Chooses the account; its ledger is loaded when the screen loads its own rows.
    void selectAccount(const QString& localAccountId);
    QString selectedId() const { return selectedId_; }
    void setSearch(const QString& text);
    bool isChargeMode() const { return services_.chargeAmount.has_value(); }

    // The buttons.
    void newAccountTap();
    void editTap();
    void assignFunction();
    void takePaymentTap();
    // "Print Statement": the statement dialog of the chosen account.
    void printStatementTap();
    // "Report": the accounts report; a tapped row comes back chosen here.
    void openReportTap();

    // The "Charge to Account" confirmation of charging `amount` (before the account's discount)
    // to `account`; the typed note lands in `note`. Answers true when the charge is confirmed.
    static DialogRoute* openChargeConfirmation(QWidget* context, const DbRow& account, double amount, std::shared_ptr<QString> note,
                                               const QString& currencySymbol);

    // The tiles shown in the list, in order (their account ids).
    QStringList shownIds() const;

Q_SIGNALS:
    void chargeFinished(bool written);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> assign();
    QCoro::Task<> getAccountTransactions(QString localAccountId);
    QWidget* buildTopBar();
    void fitTopBar(bool narrow);
    QWidget* accountView();
    QWidget* cartView();
    void accountListUI();
    void refreshDetails();
    void addAccountHeader(const DbRow& account);
    QVBoxLayout* accountTitleColumn(const DbRow& account, const QString& title);
    QHBoxLayout* accountActions();
    void addAccountFigures(const DbRow& account, const QString& symbol);
    void addChargedOrder(const QString& symbol);
    void showStatement(const QString& symbol);
    void finalAmt(const DbRow& account, const QString& symbol);
    void tell(const QString& message);
    DbRow selectedRow() const;
    QString currencySymbol() const;

    AccountsScreenServices services_;
    std::vector<DbRow> accounts_;
    std::vector<DbRow> ledger_;
    std::vector<DbRow> chargeLines_;  // the open order's lines, in charge mode
    QString selectedId_;
    QStringList isdCodes_;
    bool assigning_ = false;
    bool narrow_ = false;  // a phone: the list above the account
    bool buttonsBelow_ = false;  // the header too narrow for its buttons beside the title
    QSpacerItem* barGap_ = nullptr;  // tops up the gap between "Report" and "+ New Account" to 8
    QBoxLayout* body_ = nullptr;
    QWidget* left_ = nullptr;
    QLineEdit* search_ = nullptr;
    QWidget* listHost_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QWidget* details_ = nullptr;
    QVBoxLayout* detailsLayout_ = nullptr;
    QWidget* footer_ = nullptr;
    QVBoxLayout* footerLayout_ = nullptr;
    AccountStatementView* statementView_ = nullptr;  // kept across the pane's rebuilds
    int statementRevision_ = 0;                      // raised by every reload of the screen
};

}  // namespace tabrune::account_screens
