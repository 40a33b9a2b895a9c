// The Accounts screen (browsing, empty, charging the open order), the account dialog (new and
// edit) and the charge confirmation, drawn with sample accounts.
#include "gallery.h"

#include "features/account_screens/account_charge_service.h"
#include "features/account_screens/account_form.h"
#include "features/account_screens/accounts_screen.h"
#include "features/accounts/voucher_controller.h"
#include "features/card_terminal/adyen_terminal_client.h"
#include "features/card_terminal/windcave_payment_service.h"
#include "features/menu/menu_list_controller.h"
#include "features/payment/payment_controller.h"

#include <memory>

namespace {

using namespace tabrune;
using namespace tabrune::account_screens;
using tabrune::gallery::Stage;

DbRow accountRowSample(const QString& id, const QString& name, const QString& business, const QString& type, const QString& status,
                    double limit, double used, double discount)
{
    return DbRow({{"localAccountId", id},
                  {"name", name},
                  {"businessName", business},
                  {"accountType", type},
                  {"accountStatus", status},
                  {"accountLimit", limit},
                  {"usedLimit", used},
                  {"discountValue", discount},
                  {"userName", id + "@example.com"},
                  {"phone", "0290000001"},
                  {"isdCode", "+61"},
                  {"createdOn", "1765500000000"}});
}

std::vector<DbRow> accountRowsSample()
{
    return {accountRowSample("a1", "Harbour Rowing Club", "Harbour Rowing Club", "Corporate", "ACTIVE", 500.0, 74.5, 0.0),
            accountRowSample("a2", "Maya Chen", "", "Staff", "ACTIVE", 200.0, -15.0, 10.0),
            accountRowSample("a3", "Terrace Events Pty Ltd", "Terrace Events Pty Ltd", "Corporate", "PENDING", 1000.0, 0.0, 0.0),
            accountRowSample("a4", QString::fromUtf8("Zoë 😀 Whitfield-Montgomery the Third of Ponsonby Road"), "", "Customer", "HOLD", 100.0,
                          100.0, 12.5)};
}

std::vector<DbRow> accountLedgerSample()
{
    return {DbRow({{"transactionType", "ADD"}, {"transactionAmount", 50.0}, {"paymentType", "Card"}, {"createdOn", "1765507200000"}}),
            DbRow({{"transactionType", "LESS"}, {"transactionAmount", 124.5}, {"note", "101"}, {"createdOn", "1765503600000"}})};
}

AccountsScreen* accountsScreenSample(std::optional<double> amount)
{
    MenuListController::shared().currencySymbol.set(QStringLiteral("$"));
    AccountsScreenServices services;
    services.loadOnOpen = false;
    services.notice = [](const QString&) {};
    services.chargeAmount = amount;
    if (!amount)
        services.takePayment = [](QWidget*, double) {};
    return new AccountsScreen(std::move(services));
}

void pushAccounts(Stage& s, AccountsScreen* accounts) { s.navigator->push(accounts, QString::fromLatin1(AccountsScreen::kRoute)); }

TABRUNE_GALLERY("accounts-browse", [](Stage& s) {
    AccountsScreen* accounts = accountsScreenSample(std::nullopt);
    pushAccounts(s, accounts);
    accounts->setAccounts(accountRowsSample());
    accounts->selectAccount("a1");
    accounts->setLedger(accountLedgerSample());
});
TABRUNE_GALLERY("accounts-empty", [](Stage& s) { pushAccounts(s, accountsScreenSample(std::nullopt)); });
TABRUNE_GALLERY("accounts-long-name", [](Stage& s) {
    AccountsScreen* accounts = accountsScreenSample(std::nullopt);
    pushAccounts(s, accounts);
    accounts->setAccounts(accountRowsSample());
    accounts->selectAccount("a4");
});
TABRUNE_GALLERY("accounts-charge", [](Stage& s) {
    AccountsScreen* accounts = accountsScreenSample(42.50);
    pushAccounts(s, accounts);
    accounts->setAccounts(accountRowsSample());
    accounts->setChargeLines({DbRow({{"itemTitle", "Fish Pie"}, {"quantity", qint64(2)}, {"itemTotalPrice", 36.0}}),
                              DbRow({{"itemTitle", "Flat White"}, {"quantity", qint64(1)}, {"itemTotalPrice", 6.5}}),
                              DbRow({{"itemTitle", "Lemonade"}, {"quantity", qint64(1)}, {"itemTotalPrice", 5.0}, {"deleteFlag", "true"}})});
    accounts->selectAccount("a2");
});
// Charging all that is due: the footer shows the order's surcharge and tax above the total.
TABRUNE_GALLERY("accounts-charge-all-due", [](Stage& s) {
    static card_terminal::WindcavePaymentService windcave;
    static card_terminal::AdyenTerminalClient adyen;
    static payment::PaymentController payments({windcave, adyen}, nullptr);
    MenuListController::shared().currencySymbol.set(QStringLiteral("$"));
    accounts::VoucherController::shared().itemTaxTotal.set(3.86);
    accounts::VoucherController::shared().surchargeTotal.set(1.25);
    AccountChargeScope scope;
    scope.amount = 42.50;
    scope.section = payment::Section::remainder;
    AccountsScreenServices services;
    services.loadOnOpen = false;
    services.notice = [](const QString&) {};
    services.chargeAmount = scope.amount;
    services.charge = std::make_shared<AccountChargeService>(payments, scope);
    auto* accounts = new AccountsScreen(std::move(services));
    pushAccounts(s, accounts);
    accounts->setAccounts(accountRowsSample());
    accounts->setChargeLines({DbRow({{"itemTitle", "Fish Pie"}, {"quantity", qint64(2)}, {"itemTotalPrice", 36.0}}),
                              DbRow({{"itemTitle", "Flat White"}, {"quantity", qint64(1)}, {"itemTotalPrice", 6.5}})});
    accounts->selectAccount("a1");
});
TABRUNE_GALLERY("dialog-account-new", [](Stage& s) {
    MenuListController::shared().currencySymbol.set(QStringLiteral("$"));
    AccountFormDialog::open(s.screen, DbRow(), {"+64", "+61"}, {}, {});
});
TABRUNE_GALLERY("dialog-account-edit", [](Stage& s) {
    MenuListController::shared().currencySymbol.set(QStringLiteral("$"));
    AccountFormDialog::open(s.screen, accountRowsSample().front(), {"+64", "+61"}, {}, {});
});
TABRUNE_GALLERY("dialog-account-charge-confirm", [](Stage& s) {
    MenuListController::shared().currencySymbol.set(QStringLiteral("$"));
    AccountsScreen::openChargeConfirmation(s.screen, accountRowsSample()[1], 25.0, std::make_shared<QString>());
});

}  // namespace
