// The Accounts screen (browsing, empty, charging the open order), the account dialog (new and
// edit) and the charge confirmation, drawn with sample accounts.
#include "gallery.h"

#include "features/account_screens/account_charge_service.h"
#include "features/account_screens/account_form.h"
#include "features/account_screens/account_statement_dialog.h"
#include "shared/ui/dialog_route.h"
#include "features/account_screens/accounts_report_screen.h"
#include "features/account_screens/accounts_screen.h"
#include "features/accounts/voucher_controller.h"
#include "features/card_terminal/adyen_terminal_client.h"
#include "features/card_terminal/windcave_payment_service.h"
#include "features/cart/menu_list_controller.h"
#include "features/payment/payment_controller.h"
#include "support/installed_cart.h"

#include <QApplication>
#include <QScrollArea>

#include <memory>

namespace {

using namespace tabrune;
using namespace tabrune::account_screens;
using tabrune::gallery::Stage;

// Fills a row under the database's column names. A misspelt key would still compile and just leave
// that field unset. createdOn is text holding milliseconds, and it is the same for each account.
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

// Four accounts, each for a state of its own: a1 owes 74.50 of 500, a2 has a credit of 15
// (negative used limit), a3 is pending with nothing used, and a4 is on hold with its limit of 100
// fully used. The scenes pick them by id and also by position, front() and [1], so the order must
// stay.
std::vector<DbRow> accountRowsSample()
{
    return {accountRowSample("a1", "Harbour Rowing Club", "Harbour Rowing Club", "Corporate", "ACTIVE", 500.0, 74.5, 0.0),
            accountRowSample("a2", "Maya Chen", "", "Staff", "ACTIVE", 200.0, -15.0, 10.0),
            accountRowSample("a3", "Terrace Events Pty Ltd", "Terrace Events Pty Ltd", "Corporate", "PENDING", 1000.0, 0.0, 0.0),
            accountRowSample("a4", QString::fromUtf8("Zoë 😀 Whitfield-Montgomery the Third of Ponsonby Road"), "", "Customer", "HOLD", 100.0,
                          100.0, 12.5)};
}

// Newest first, an hour apart. The charge of 124.50 less the payment of 50.00 gives the 74.50 that
// a1 has in usedLimit, so a change to one sample needs the other changed too.
std::vector<DbRow> accountLedgerSample()
{
    return {DbRow({{"transactionType", "ADD"}, {"transactionAmount", 50.0}, {"paymentType", "Card"}, {"createdOn", "1765507200000"}}),
            DbRow({{"transactionType", "LESS"}, {"transactionAmount", 124.5}, {"note", "101"}, {"createdOn", "1765503600000"}})};
}

// Without an amount the screen is for browsing; with one it is for charging that sum to an
// account.
AccountsScreen* accountsScreenSample(std::optional<double> amount)
{
    tabrune::test::cart().currencySymbol.set(QStringLiteral("$"));
    // Static because the services carry its bare address and the screen lives on after this
    // function returns. Each scene made here therefore shares the one controller.
    static accounts::VoucherController vouchers;
    AccountsScreenServices services;
    services.accounts = &vouchers;
    // Nothing is fetched when the screen opens; a scene hands over its rows through setAccounts.
    services.loadOnOpen = false;
    services.cart = &tabrune::test::cart();
    services.notice = [](const QString&) {};
    services.chargeAmount = amount;
    // Set only when browsing, and does nothing, so pressing the button in the gallery leads
    // nowhere.
    if (!amount)
        services.navigateToPaymentScreen = [](QWidget*, double) {};
    return new AccountsScreen(std::move(services));
}

// The scenes push the screen first and fill it afterwards, so the data goes into a screen already
// placed on the stage.
void pushAccounts(Stage& s, AccountsScreen* accounts) { s.navigator->push(accounts, QString::fromLatin1(AccountsScreen::kRoute)); }

// Harbour Rowing Club's December: a charge with its lines stored on the till (with a note), a
// charge whose order only the back office has, a payment by voucher, a write-off and a cash
// payment, owing 74.50 at the end.
data::AccountStatement accountStatementSample()
{
    // Stores the running balance as given and doesn't work it out. Whoever changes an amount has
    // to correct the balance of that entry and of those after it.
    const auto entry = [](const char* id, data::AccountStatementKind kind, double amount, double balance, qint64 at) {
        data::AccountStatementEntry e;
        e.id = QString::fromLatin1(id);
        e.kind = kind;
        e.amount = amount;
        e.runningBalance = balance;
        e.createdOn = at;
        return e;
    };
    data::AccountStatement st;
    st.from = QDateTime(QDate(2025, 11, 29), QTime(0, 0));
    // The period runs through the last millisecond of its final day, so an entry made late that
    // day still belongs to it.
    st.to = QDateTime(QDate(2025, 12, 14), QTime(23, 59, 59, 999));
    st.openingBalance = 0.0;
    // Amounts are positive for every kind, and the kind decides the direction: 0 + 124.50 =
    // 124.50, + 38.00 = 162.50, - 50.00 = 112.50, - 2.50 = 110.00, - 35.50 = 74.50.
    auto charge = entry("t1", data::AccountStatementKind::charge, 124.5, 124.5, 1765503600000);
    charge.orderId = QStringLiteral("hk-order-0001");
    charge.note = QStringLiteral("101");
    charge.discountAmount = 0.0;
    charge.remark = QStringLiteral("Regatta lunch for the junior crew");
    auto server = entry("t2", data::AccountStatementKind::charge, 38.0, 162.5, 1765600000000);
    // This id has no entry in accountOrderLinesSample, which is what makes opening the row show an
    // order still on its way.
    server.orderId = QStringLiteral("hk-order-0002");
    server.note = QStringLiteral("114");
    auto voucher = entry("t3", data::AccountStatementKind::payment, 50.0, 112.5, 1765700000000);
    voucher.paymentType = QStringLiteral("Other");
    // The type "Other" says little by itself, so the name of the actual means of payment travels
    // in this second field.
    voucher.otherPaymentType = QStringLiteral("Gift voucher");
    auto written = entry("t4", data::AccountStatementKind::writeOff, 2.5, 110.0, 1765710000000);
    written.paymentType = QStringLiteral("ClearBalance");
    auto cash = entry("t5", data::AccountStatementKind::payment, 35.5, 74.5, 1765720000000);
    cash.paymentType = QStringLiteral("Cash");
    st.entries = {charge, server, voucher, written, cash};
    return st;
}

// Order lines keyed by order id. An order missing from the hash counts as not stored on the till.
QHash<QString, QVariantList> accountOrderLinesSample()
{
    // Takes the line's total and derives the price of one from it, for example 48.00 / 2 = 24.00,
    // so quantity must not be zero.
    const auto line = [](const char* title, qint64 quantity, double total, const char* deleted) {
        return QVariant(QVariantMap{{"itemTitle", title}, {"quantity", quantity}, {"itemPrice", total / static_cast<double>(quantity)},
                                    {"itemTotalPrice", total}, {"deleteFlag", deleted}, {"itemSurchargeAmount", 0.0}, {"itemDiscount", 0.0},
                                    {"customizations", QVariantList{}}});
    };
    // Unpacked into a map so a customisation can be added; the list below then holds this changed
    // copy.
    QVariantMap fish = line("Fish and Chips", 2, 48.0, "false").toMap();
    fish.insert("customizations", QVariantList{QVariantMap{{"title", "Extra tartare"}, {"price", 0.0}}});
    // The lines that count add up to the charge t1: 65.00 + 48.00 + 11.50 = 124.50. The sparkling
    // water is flagged as deleted and its 6.00 stays out of the sum.
    return {{QStringLiteral("hk-order-0001"),
             QVariantList{line("Seafood Platter", 1, 65.0, "false"), fish, line("Lemon Lime Bitters", 2, 11.5, "false"),
                          line("Sparkling Water", 1, 6.0, "true")}}};
}

// The Accounts screen on Harbour Rowing Club with its statement.
AccountsScreen* accountsWithStatement(Stage& s)
{
    // The order of calls matters: the rows go in before one is selected by id, and the statement
    // is set after the selection, because a freshly selected account shows its statement as
    // loading.
    AccountsScreen* accounts = accountsScreenSample(std::nullopt);
    pushAccounts(s, accounts);
    accounts->setAccounts(accountRowsSample());
    accounts->selectAccount("a1");
    accounts->setLedger(accountLedgerSample());
    // The view may be null, so each scene that uses it checks first.
    if (AccountStatementView* view = accounts->statementView()) {
        view->setStatement(accountStatementSample(), accountOrderLinesSample());
        // A phone shows the account's header above the statement: scrolled down to the statement.
        QApplication::processEvents();
        // Climbs from the view to the nearest enclosing scroll area and stops there. In a layout
        // without one the loop runs out of parents and nothing moves.
        for (QWidget* w = view->parentWidget(); w; w = w->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
                scroll->ensureWidgetVisible(view, 0, 0);
                break;
            }
    }
    return accounts;
}

TABRUNE_GALLERY("accounts-browse", [](Stage& s) { accountsWithStatement(s); });
// A charge opened to its order's lines.
TABRUNE_GALLERY("accounts-statement-open", [](Stage& s) {
    // t1 belongs to an order whose lines were handed over with the statement, so the row opens
    // straight to them.
    if (AccountStatementView* view = accountsWithStatement(s)->statementView())
        view->toggleRow(QStringLiteral("t1"));
});
// A charge whose order is on its way from the back office.
TABRUNE_GALLERY("accounts-statement-order-loading", [](Stage& s) {
    // t2 names the order without stored lines, so the opened row shows the waiting state.
    if (AccountStatementView* view = accountsWithStatement(s)->statementView())
        view->toggleRow(QStringLiteral("t2"));
});
// The statement while it loads, and a period without rows.
TABRUNE_GALLERY("accounts-statement-loading", [](Stage& s) {
    // Stops after the selection. As no statement is set and none is fetched, the view stays in its
    // loading state.
    AccountsScreen* accounts = accountsScreenSample(std::nullopt);
    pushAccounts(s, accounts);
    accounts->setAccounts(accountRowsSample());
    accounts->selectAccount("a2");
});
TABRUNE_GALLERY("accounts-statement-empty", [](Stage& s) {
    AccountsScreen* accounts = accountsScreenSample(std::nullopt);
    pushAccounts(s, accounts);
    accounts->setAccounts(accountRowsSample());
    accounts->selectAccount("a3");
    // A statement without entries is a different state from no statement: setting it ends the
    // loading and shows the empty period. Just the end date is filled in.
    data::AccountStatement none;
    none.to = QDateTime(QDate(2025, 12, 14), QTime(23, 59, 59, 999));
    if (AccountStatementView* view = accounts->statementView())
        view->setStatement(none, {});
});
// No rows are set at all, which gives the empty list.
TABRUNE_GALLERY("accounts-empty", [](Stage& s) { pushAccounts(s, accountsScreenSample(std::nullopt)); });
TABRUNE_GALLERY("accounts-long-name", [](Stage& s) {
    AccountsScreen* accounts = accountsScreenSample(std::nullopt);
    pushAccounts(s, accounts);
    accounts->setAccounts(accountRowsSample());
    // a4 has the long name with the emoji, which tests the header's width, and is also on hold
    // with no limit left.
    accounts->selectAccount("a4");
});
TABRUNE_GALLERY("accounts-charge", [](Stage& s) {
    // The amount equals the lines that count: 36.00 + 6.50 = 42.50. The lemonade below is flagged
    // as deleted, so its 5.00 is not part of it.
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
    // These three are static because the screen keeps pointing into them after the lambda returns.
    // The two terminals are declared before the controller that is given them, so they are also
    // destroyed after it.
    static card_terminal::WindcavePaymentService windcave;
    static card_terminal::AdyenTerminalClient adyen;
    static payment::PaymentController payments({windcave, adyen}, nullptr, tabrune::settlement::Notice(), test::installedCartSource());
    tabrune::test::cart().currencySymbol.set(QStringLiteral("$"));
    // Set on the very object the screen gets as its accounts service, so the footer can read both
    // sums from there.
    payments.accounts().itemTaxTotal.set(3.86);
    payments.accounts().surchargeTotal.set(1.25);
    AccountChargeScope scope;
    scope.amount = 42.50;
    // Marks the charge as covering what is left to pay, unlike the scene above, which passes a
    // bare amount and no charge service.
    scope.section = payment::Section::remainder;
    AccountsScreenServices services;
    services.accounts = &payments.accounts();
    services.loadOnOpen = false;
    services.cart = &tabrune::test::cart();
    services.notice = [](const QString&) {};
    services.chargeAmount = scope.amount;
    // Reads services.cart, so the cart has to be assigned before this line. The amount in the
    // scope and chargeAmount come from one value and can't drift apart.
    services.charge = std::make_shared<AccountChargeService>(payments, scope, services.cart);
    // The services are moved into the screen, so the local must not be used after this line.
    auto* accounts = new AccountsScreen(std::move(services));
    pushAccounts(s, accounts);
    accounts->setAccounts(accountRowsSample());
    accounts->setChargeLines({DbRow({{"itemTitle", "Fish Pie"}, {"quantity", qint64(2)}, {"itemTotalPrice", 36.0}}),
                              DbRow({{"itemTitle", "Flat White"}, {"quantity", qint64(1)}, {"itemTotalPrice", 6.5}})});
    accounts->selectAccount("a1");
});
TABRUNE_GALLERY("dialog-account-new", [](Stage& s) {
    tabrune::test::cart().currencySymbol.set(QStringLiteral("$"));
    // An empty row opens the form for a new account; the edit scene below passes a filled one
    // through the same call.
    AccountFormDialog::open(s.screen, DbRow(), {"+64", "+61"}, {}, {}, &tabrune::test::cart());
});
TABRUNE_GALLERY("dialog-account-edit", [](Stage& s) {
    tabrune::test::cart().currencySymbol.set(QStringLiteral("$"));
    AccountFormDialog::open(s.screen, accountRowsSample().front(), {"+64", "+61"}, {}, {}, &tabrune::test::cart());
});
TABRUNE_GALLERY("dialog-account-charge-confirm", [](Stage& s) {
    tabrune::test::cart().currencySymbol.set(QStringLiteral("$"));
    // Row [1] is Maya Chen, whose credit of 15 and discount value of 10 give the confirmation more
    // to show than a plain account would.
    AccountsScreen::openChargeConfirmation(s.screen, accountRowsSample()[1], 25.0, std::make_shared<QString>(), QStringLiteral("$"));
});

}  // namespace

// The statement dialog of "Print Statement", with a sample statement previewed.
namespace {

// Here the amounts carry their sign, unlike in accountStatementSample: 32.00 + 42.50 = 74.50, -
// 50.00 = 24.50, + 50.00 = 74.50. The balance in each line is typed in, so it must be kept in step
// by hand.
tabrune::bill::AccountSummaryData statementSample()
{
    tabrune::bill::AccountSummaryData d;
    d.name = QStringLiteral("Harbour Rowing Club");
    d.accountType = QStringLiteral("Corporate");
    d.businessName = QStringLiteral("Harbour Rowing Club Inc");
    d.billingAddress = QStringLiteral("12 Quay Street\nAuckland 1010");
    d.phone = QStringLiteral("+64 9 555 0101");
    d.status = QStringLiteral("Active");
    // The two ends span 15 days of 86,400,000 ms, less one millisecond because the end is the last
    // moment of its day. The three lines below all fall between them.
    d.fromMs = 1'764'460'800'000;
    d.toMs = 1'765'756'799'999;
    d.creditLimit = 500;
    d.openingBalance = 32.0;
    d.lines = {{1'764'750'000'000, QStringLiteral("Order 1042"), 42.5, 74.5, QStringLiteral("Acct disc 4.25")},
               {1'765'000'000'000, QStringLiteral("Payment - Card"), -50.0, 24.5, QString()},
               {1'765'300'000'000, QStringLiteral("Order 1107 with a long note"), 50.0, 74.5, QString()}};
    return d;
}

// The same dialog in two states: with a summary it shows the preview, and without one it stays as
// it is while loading.
void openStatement(Stage& s, bool loaded)
{
    tabrune::test::cart().currencySymbol.set(QStringLiteral("$"));
    // The date is a fixed moment and not the current time, so the dialog opens on the same period
    // whenever the gallery runs.
    auto* dialog = new AccountStatementDialog(nullptr, QStringLiteral("a1"), accountRowsSample().front(),
                                              QDateTime::fromMSecsSinceEpoch(1'765'700'000'000), false, nullptr, QStringLiteral("$"));
    if (loaded)
        dialog->showSummary(statementSample());
    tabrune::DialogRoute::Options options;
    // A click outside doesn't close the dialog.
    options.barrierDismissible = false;
    // Works on both the dialog and the options, so it has to run before open() receives them.
    applyStatementSize(s.screen, dialog, options);
    tabrune::DialogRoute::open(s.screen, dialog, options);
}

TABRUNE_GALLERY("dialog-account-statement", [](Stage& s) { openStatement(s, true); });
TABRUNE_GALLERY("dialog-account-statement-loading", [](Stage& s) { openStatement(s, false); });

}  // namespace

// The accounts report with sample rows, and its print chooser.
namespace {

// Rows as the report would get them from its query, with the totals already worked out.
std::vector<tabrune::data::AccountsSummaryRow> reportRowsSample()
{
    std::vector<tabrune::data::AccountsSummaryRow> rows;
    // Counts and totals alternate as int and double, which convert into each other silently. Two
    // swapped arguments would still compile, so check the order when adding a row: limit, balance,
    // charges, charged total, payments, paid total.
    const auto add = [&rows](const char* id, const QString& name, const char* business, const char* type, const char* status, double limit,
                             double balance, int charged, double chargedTotal, int paid, double paidTotal) {
        tabrune::data::AccountsSummaryRow r;
        r.localAccountId = QString::fromLatin1(id);
        r.name = name;
        r.businessName = QString::fromLatin1(business);
        r.accountType = QString::fromLatin1(type);
        r.accountStatus = QString::fromLatin1(status);
        r.limit = limit;
        r.balance = balance;
        r.chargedCount = charged;
        r.chargedTotal = chargedTotal;
        // The one number fills both counts, so in these samples each transaction is a payment.
        r.transactionCount = paid;
        r.paidCount = paid;
        r.paidTotal = paidTotal;
        rows.push_back(r);
    };
    // The balance follows from the activity: 124.50 charged less 50.00 paid is 74.50.
    add("a1", QStringLiteral("Ella Brooks"), "Harbour Rowing Club", "Corporate", "ACTIVE", 500, 74.5, 3, 124.5, 1, 50);
    // No charges here, just a payment of 35.00, which leaves the account 15.00 in credit.
    add("a2", QStringLiteral("Maya Chen"), "", "Staff", "ACTIVE", 200, -15, 0, 0, 1, 35);
    add("a3", QStringLiteral("Terrace Events Pty Ltd"), "", "Corporate", "PENDING", 1000, 0, 0, 0, 0, 0);
    // Owes 112.40 against a limit of 100, so the report also has an account over its limit.
    add("a4", QString::fromUtf8("Zoë 😀 Whitfield-Montgomery the Third of Ponsonby Road"), "", "Customer", "HOLD", 100, 112.4, 5, 112.4, 0, 0);
    return rows;
}

TABRUNE_GALLERY("accounts-report", [](Stage& s) {
    tabrune::test::cart().currencySymbol.set(QStringLiteral("$"));
    // The currency symbol is passed as a function, so the screen asks for it when it needs it
    // instead of keeping a copy.
    auto* report = new tabrune::account_screens::AccountsReportScreen(nullptr, {}, false, nullptr, [] { return QStringLiteral("$"); });
    report->setRows(reportRowsSample());
    s.navigator->push(report, QStringLiteral("AccountsReport"));
});
TABRUNE_GALLERY("accounts-report-empty", [](Stage& s) {
    tabrune::test::cart().currencySymbol.set(QStringLiteral("$"));
    auto* report = new tabrune::account_screens::AccountsReportScreen(nullptr, {}, false, nullptr, [] { return QStringLiteral("$"); });
    // An empty list is handed over on purpose, so the report counts as filled and shows that it
    // has no rows.
    report->setRows({});
    s.navigator->push(report, QStringLiteral("AccountsReport"));
});
TABRUNE_GALLERY("dialog-accounts-report-print", [](Stage& s) {
    tabrune::test::cart().currencySymbol.set(QStringLiteral("$"));
    // build works the summary out of the same rows the report scene shows, with no filter on
    // activity, so the chooser and the report agree.
    tabrune::data::AccountsSummaryData d = tabrune::data::AccountsSummaryData::build(
        reportRowsSample(), tabrune::data::AccountActivityFilter::all, QDate(2026, 12, 10), QDate(2026, 12, 17));
    tabrune::account_screens::AccountsReportScreen::openPrintChooser(s.screen, d, QDateTime::fromMSecsSinceEpoch(1'765'700'000'000),
                                                                     QStringLiteral("$"));
});

}  // namespace
