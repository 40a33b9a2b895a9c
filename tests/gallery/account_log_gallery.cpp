// The account log tab of the logs hub (entries of every kind, and the empty log) and the
// account log entry's detail dialog (an edit of the limit, a status change).
#include "gallery.h"

#include "core/database/database_helper.h"
#include "data/accounts/account_log_service.h"
#include "features/logs/account_log_screen.h"
#include "features/logs/logs_screen.h"
#include "features/cart/menu_list_controller.h"
#include "support/async_helpers.h"

#include <QTemporaryDir>

namespace {

using namespace tabrune;
using namespace tabrune::logs;
using records::logs::AccountLog;
using records::logs::AccountLogSource;
using records::logs::AccountLogSyncStatus;
using records::logs::AccountLogType;
using tabrune::gallery::Stage;

// One entry for each kind the tab is shown with. The order matters: the detail dialogs below take
// the charge by index 0 and the edit by index 3, so new samples belong at the end.
std::vector<AccountLog> accountLogSamples()
{
    // A fixed moment in milliseconds, so the entries' times don't depend on when the gallery runs.
    const qint64 t = 1'765'600'000'000;
    // The number i drives the varying fields. Each step is one hour (3,600,000 ms) further back,
    // so entry 6 is the oldest; odd entries are synced and even ones pending; i % 3 spreads six
    // entries over three account ids, so entries 1 and 4 share acc-1.
    auto entry = [t](int i, AccountLogType type, const QString& name) {
        AccountLog e;
        e.logId = QStringLiteral("log-%1").arg(i);
        e.logType = type;
        e.createdAt = t - i * 3'600'000;
        e.employeeName = QStringLiteral("Maya Chen");
        e.deviceName = QStringLiteral("Front Till");
        e.localAccountId = QStringLiteral("acc-%1").arg(i % 3);
        e.accountId = QStringLiteral("9001%1").arg(i % 3);
        e.accountName = name;
        e.syncStatus = i % 2 ? AccountLogSyncStatus::synced : AccountLogSyncStatus::pending;
        return e;
    };
    std::vector<AccountLog> out;
    AccountLog charge = entry(1, AccountLogType::charge, QStringLiteral("Harbour Rowing Club"));
    charge.orderNumber = QStringLiteral("1042");
    charge.amount = 42.5;
    // Balances count what the account owes, so a charge raises them: 32.00 + 42.50 = 74.50.
    charge.balanceBefore = 32.0;
    charge.balanceAfter = 74.5;
    out.push_back(charge);
    AccountLog payment = entry(2, AccountLogType::payment, QStringLiteral("Maya Chen"));
    payment.amount = 50.0;
    payment.paymentType = QStringLiteral("Card");
    // A payment larger than the debt leaves a credit, shown as a negative balance: 35.00 - 50.00 =
    // -15.00.
    payment.balanceBefore = 35.0;
    payment.balanceAfter = -15.0;
    out.push_back(payment);
    AccountLog status = entry(3, AccountLogType::statusChanged, QStringLiteral("Terrace Events Pty Ltd"));
    status.source = AccountLogSource::admin;
    status.statusBefore = QStringLiteral("PENDING");
    status.statusAfter = QStringLiteral("ACTIVE");
    out.push_back(status);
    // A long name with an accent and an emoji, to show how the row and the dialog cope with a
    // title wider than its space. The emoji takes two UTF-16 units, so cutting by index could
    // split it.
    AccountLog edited = entry(4, AccountLogType::edited, QString::fromUtf8("Zoë 😀 Whitfield-Montgomery the Third of Ponsonby Road"));
    edited.creditLimit = 750.0;
    // An edit stores a from and to pair for each changed field, with an empty from where there was
    // no value before. The created entry below stores plain values instead.
    edited.detail = QStringLiteral(R"({"limit":{"from":500,"to":750},"gstNumber":{"from":"","to":"123-456-789"},"billingAddress":{"from":"1 Quay St","to":"2 Wharf Rd"}})");
    out.push_back(edited);
    AccountLog created = entry(5, AccountLogType::created, QStringLiteral("Terrace Events Pty Ltd"));
    created.source = AccountLogSource::system;
    created.statusAfter = QStringLiteral("ACTIVE");
    created.remark = QStringLiteral("Auto-approved");
    created.detail = QStringLiteral(R"({"accountType":"Corporate","name":"Terrace Events Pty Ltd","limit":1000,"isdCode":"+61"})");
    out.push_back(created);
    AccountLog cleared = entry(6, AccountLogType::clearBalance, QStringLiteral("Harbour Rowing Club"));
    cleared.amount = 12.25;
    cleared.paymentType = QStringLiteral("ClearBalance");
    cleared.balanceBefore = 12.25;
    cleared.balanceAfter = 0.0;
    out.push_back(cleared);
    return out;
}

// Everything here is a function static, built on the first call and kept until the program ends,
// so screens may hold the returned reference. The folder is declared first and is thus destroyed
// last, after the databases whose files lie in it.
data::AccountLogService& sampleAccountLog(bool empty)
{
    static QTemporaryDir dir;
    static DatabaseHelper full(dir.filePath(QStringLiteral("account-log.db")));
    static DatabaseHelper none(dir.filePath(QStringLiteral("account-log-empty.db")));
    static data::AccountLogService fullLog(full);
    static data::AccountLogService noneLog(none);
    // A static initialiser runs once, so later calls don't insert the same entries again. Each
    // insert is waited for, so the rows are there before any screen reads them. The second
    // database gets none.
    static const bool filled = [] {
        for (const AccountLog& e : accountLogSamples())
            (void)QCoro::waitFor(full.insert(QStringLiteral("AccountLogs"), e.toMap()));
        return true;
    }();
    (void)filled;
    return empty ? noneLog : fullLog;
}

void accountLogOn(Stage& s, bool empty)
{
    // The hub calls this to make a tab's page. The flag is captured by value, since the hub may
    // call it after this function has returned.
    auto* hub = new LogsScreen([empty](LogTab tab) -> QWidget* {
        if (tab == LogTab::account)
            return new AccountLogScreen(&sampleAccountLog(empty), [] { return QStringLiteral("$"); });
        // The other tabs get a blank widget, so no services are needed for them.
        return new QWidget;
    });
    hub->select(LogTab::account);
    s.navigator->push(hub, QStringLiteral("LogsScreen"));
    // The log is read asynchronously. Waiting for loading to clear keeps the scene from being
    // drawn half filled; if no account page was built, there is nothing to wait for.
    if (auto* screen = hub->findChild<AccountLogScreen*>())
        test::waitUntil([screen] { return !screen->controller().loading; });
}

TABRUNE_GALLERY("logs-account", [](Stage& s) { accountLogOn(s, false); });
TABRUNE_GALLERY("logs-account-empty", [](Stage& s) { accountLogOn(s, true); });
TABRUNE_GALLERY("dialog-account-log-detail-edit", [](Stage& s) {
    // Index 3 is the edit with its from and to pairs. The formatter gives two decimals, so 750
    // reads $750.00.
    AccountLogScreen::showAccountLogDetailDialog(s.screen, accountLogSamples().at(3), [](double v) { return QStringLiteral("$%1").arg(v, 0, 'f', 2); });
});
TABRUNE_GALLERY("dialog-account-log-detail-charge", [](Stage& s) {
    AccountLogScreen::showAccountLogDetailDialog(s.screen, accountLogSamples().at(0), [](double v) { return QStringLiteral("$%1").arg(v, 0, 'f', 2); });
});

}  // namespace
