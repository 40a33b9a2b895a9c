#pragma once
// The application's start: every process-wide service prepared in a fixed order, the root view
// shown, the first screen decided, and each background worker started once for the life of the
// process. The module's C entry (main.cpp) creates the view and runs this start.
//
// What the start builds is owned by `AppServices` (app_services.h), made in start order and
// handed to the routes and services that use it.

#include "start/entry_screens.h"
#include "start/payment_entry.h"

#include "start/app_services.h"
#include "core/navigation/route_names.h"
#include "core/reactive/observable.h"
#include "core/time/clock.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tabrune {

enum class DrawerEntry;
struct StoreInfoServices;
struct SyncServices;

namespace card_terminal {
class WindcavePaymentService;
class AdyenTerminalClient;
}  // namespace card_terminal
namespace payment {
class PaymentController;
}  // namespace payment
namespace kitchen {
class PrintFailureToast;
class PrintQueueManager;
}  // namespace kitchen
namespace paymentlog {
class PaymentLogService;
}  // namespace paymentlog
namespace accounts {
class AccountLogSyncService;
class AccountSyncService;
}  // namespace accounts
namespace order_sync {
class ClosedElsewhereNotes;
class OrderSyncWorker;
}  // namespace order_sync
namespace till_sync {
class TillSyncService;
}
struct LanServices;
namespace cashup {
class CashUpLogSyncWorker;
}  // namespace cashup
namespace eventlog {
class FirebaseEventLogSyncWorker;
}  // namespace eventlog
namespace kdslog {
class KdsLogSyncWorker;
}  // namespace kdslog
namespace kitchen {
class PrinterHealthWorker;
class PrintLogSyncWorker;
class PrintQueueWorker;
}  // namespace kitchen
namespace accounts {
class AccountLogSyncWorker;
class AccountSyncWorker;
}  // namespace accounts
namespace paymentlog {
class PaymentLogSyncWorker;
}  // namespace paymentlog
namespace order_sync {
class OrderSyncFailureLogSyncWorker;
}  // namespace order_sync
namespace cardrecovery {
class PaymentRecoveryService;
}  // namespace cardrecovery
class DeviceDetailUpdateWorker;
struct NetworkModeServices;

class AppViewController;
struct AppServices;
class ClientConfig;
class ConnectivityService;
class NetworkGate;
class DatabaseHelper;
struct DbError;
class Navigator;
class Session;

// ---- version ----
struct AppVersionInfo {
    QString version = QStringLiteral("0.0.0");
    QString buildNumber = QStringLiteral("0");
};
// "4.0.9+75" gives 4.0.9 and 75; an empty or unreadable text gives "0.0.0" and "0".
AppVersionInfo parseBuiltVersion(const QString& built);
const AppVersionInfo& appVersion();

// What the Online/Offline switch works with in the running till: the network gate, this till's
// place among the restaurant's tills, and the device detail's report of the mode staff chose.
NetworkModeServices networkModeServices();

// ---- first screen ----
// Screen names: core/navigation/route_names.h.

// The first screen: the splash screen when a brand code was accepted before, else the
// brand-code screen.
QString firstScreenFor(const Session& session);
// Where the splash screen goes: login when nobody is logged in, the device choice when the
// till has no device identity in the account, the employee sign-in when the store's details
// are present, the first data sync otherwise.
QString afterSplashFor(const Session& session);


// ---- the app-start controller and root view ----
class AppStartController : public QObject {
    Q_OBJECT
public:
    explicit AppStartController(LoginSlot& logins) : logins_(&logins) {}

    Observable<QString> startPage;  // empty: the progress page
    Observable<bool> forceUpdate{false};
    Observable<bool> newerVersion{false};

    void checkLogin();
    // Asks the back office for the newest published version and sets the two flags.
    QCoro::Task<> checkApkVersion();

private:
    LoginSlot* logins_;
};

// The root view: shows the app-start controller's start page and follows its changes.
class RootView : public QWidget {
    Q_OBJECT
public:
    explicit RootView(AppStartController* controller, QWidget* parent = nullptr);
    QWidget* page() const { return page_; }

private:
    void showPage(const QString& route);
    QPointer<AppStartController> controller_;
    QWidget* page_ = nullptr;
};

class AppEntry {
public:
    struct Step {
        QString name;
        std::function<QCoro::Task<>()> run;
    };

    static AppEntry& instance();
    ~AppEntry();

    // The edition the start applies: the one built into the program unless another was set
    // (tests point the back-office addresses at a loopback stand-in).
    void setClientConfig(std::shared_ptr<ClientConfig> config) { config_ = std::move(config); }
    // The database the start opens: the process's one unless another was set (tests start the
    // till on a damaged, empty or read-only file of their own).
    void setDatabase(DatabaseHelper* database) { database_ = database; }

    // The start order, in its fixed order, for the view of `controller`.
    std::vector<Step> steps(AppViewController* controller);
    // Runs `steps`. A failing step ends the start: it is reported as "uncaught-zone", critical,
    // and, when the root view is not shown yet, a page with the reason and a Quit button takes
    // its place. True when every step ran.
    QCoro::Task<bool> run(AppViewController* controller, std::vector<Step> steps);
    QCoro::Task<bool> run(AppViewController* controller) { return run(controller, steps(controller)); }

    // The names of the steps run, in order (the workers as "start:<Type>").
    QStringList trace() const { return trace_; }
    AppStartController* startController() const { return startController_; }

    // The background workers, in their fixed order (only those whose areas are present).
    void startWorkers();

    // What the start built and owns (empty before the start and after `resetForTests`).
    AppServices* services() const { return services_.get(); }
    // The platform's view of the link, built once for the process by the start's first run.
    ConnectivityService* connectivity() const { return connectivity_.get(); }
    // The device detail's report, started by the start's workers (none before).
    DeviceDetailUpdateWorker* deviceDetailUpdate() const { return deviceDetailUpdate_.get(); }
    // The realtime events of the process, built once (at the first start, or by a test before it).
    RealtimeEventService& realtimeEvents();
    // The LAN side the start built once for the process (none before the first start's screens).
    LanServices* lan() const { return lan_.get(); }
    // The payment state built once for the process (none before the first start's screens).
    payment::PaymentController* payments() const { return payments_.get(); }
    // The idle lock's action: toast, 1.5 s, then the employee sign-in screen on top.
    QCoro::Task<> lockAction();

    // Connects what other areas left for the entry (reporters, the HTTP client's hooks, the
    // reset's hooks, the realtime events' screen hooks). Done by the start order's first steps.
    void connectReporters();
    void connectScreenHooks();

    // The navigation drawer over the screen of `context`, with this start's services.
    void openDrawer(QWidget* context);
    // What the sync screens receive (the order store, the drawer).
    SyncServices syncServices() const;
    // What the Accounts screen receives (the drawer, this start's copies of charged orders).
    AccountsScreenStart accountsScreenStart();

    void resetForTests();

private:
    // Opens the till's database (creating its folder); a failure ends the start on the
    // start-failure page with the reason and what to do.
    QCoro::Task<> openDatabase();

    AppEntry();

    // The till's one print queue and the notice of its tickets not sent, built once for the life of
    // the process (before the first start's steps): the print queue worker tells the notice; the
    // payment state, the back office's print requests and each start's services keep the queue.
    std::unique_ptr<kitchen::PrintFailureToast> printFailures_;
    std::unique_ptr<kitchen::PrintQueueManager> printQueue_;

    std::unique_ptr<AppServices> services_;

    // Builds the cart controller with its ports, and the order screens' services on it.
    void buildCart();
    // Builds the tables' objects and the home screens' services.
    void buildHomeServices();
    // The till's one idle countdown, built once for the life of the process (before the first
    // start's steps): the application-wide input filter counts into it, the sign-in screens arm
    // and disarm it, card terminal work holds it; logout and the full reset disarm it.
    std::unique_ptr<IdleLockService> idleLock_;
    // The slot of the sign-in controller, built once the same way: the screens and the app-start
    // controller of an earlier start keep pointing at it; each start makes its controller afresh.
    std::unique_ptr<LoginSlot> logins_;
    // The till's one payment log, built once the same way: the card terminal clients write every
    // step of a card transaction to it, the payment log screen reads it and its worker uploads it.
    std::unique_ptr<paymentlog::PaymentLogService> paymentLog_;
    // The card terminal clients and the payment state, built once for the life of the process: the
    // cart's ports, the card recovery worker and the payment screens keep them across starts.
    std::unique_ptr<card_terminal::WindcavePaymentService> windcave_;
    std::unique_ptr<card_terminal::AdyenTerminalClient> adyen_;
    std::unique_ptr<payment::PaymentController> payments_;
    // The payment state's accounts follow the account copies another till sent (one join, renewed
    // at each start).
    QMetaObject::Connection tillAccounts_;
    // What another till pushed was stored: the outbox counts again.
    QMetaObject::Connection tillOutboxCount_;
    // The customer accounts' sync with the back office, built once for the life of the process
    // (before the first start's steps): the accounts' worker, the realtime events and the sync
    // screen's upload keep it across starts.
    std::unique_ptr<accounts::AccountSyncService> accountSync_;
    // The account log's upload, built once the same way (its worker and the sync screen's upload).
    std::unique_ptr<accounts::AccountLogSyncService> accountLogSync_;
    // The workers of the other log uploads, started once for the life of the process; the
    // up-sync's flush before a logout runs through their uploads.
    std::unique_ptr<kitchen::PrintLogSyncWorker> printLogUpload_;
    std::unique_ptr<kdslog::KdsLogSyncWorker> kdsLogUpload_;
    std::unique_ptr<cashup::CashUpLogSyncWorker> cashUpLogUpload_;
    std::unique_ptr<eventlog::FirebaseEventLogSyncWorker> eventLogUpload_;
    // The printers' health checks, started once for the process; the printers' screen, a
    // printer's detail and the store's network tab show them.
    std::unique_ptr<kitchen::PrinterHealthWorker> printerHealth_;
    // The other background workers, started once for the process the same way: the print queue's
    // sender (which the queue kicks and the print log's upload waits for), the account log's and
    // the payment log's uploads (the up-sync's flush runs through the latter), the account sync,
    // the order-sync failure log's upload, the card payments' recovery and the device detail's
    // update.
    std::unique_ptr<kitchen::PrintQueueWorker> printWorker_;
    std::unique_ptr<accounts::AccountLogSyncWorker> accountLogUpload_;
    std::unique_ptr<paymentlog::PaymentLogSyncWorker> paymentLogUpload_;
    std::unique_ptr<accounts::AccountSyncWorker> accountSyncWorker_;
    std::unique_ptr<order_sync::OrderSyncFailureLogSyncWorker> orderSyncFailureLogUpload_;
    std::unique_ptr<cardrecovery::PaymentRecoveryService> paymentRecovery_;
    std::unique_ptr<DeviceDetailUpdateWorker> deviceDetailUpdate_;
    // The platform's view of the link and the Online/Offline gate over it, built once for the
    // process by the start's steps of those names (the gate is installed for its static
    // operations).
    std::unique_ptr<ConnectivityService> connectivity_;
    std::unique_ptr<NetworkGate> gate_;
    // The one listener of the back office's pushed events and its order catch-ups, built once the
    // same way: the LAN server's master events, the reconnect catch-up, the home screen's start
    // and the reset reach it; queued order downloads keep pointing at it across starts.
    std::unique_ptr<RealtimeEventService> realtimeEvents_;
    // The notes of orders closed on another till or in the back office, built once the same way:
    // the other tills' order store (once per process) and the cart's order sync keep them.
    std::unique_ptr<order_sync::ClosedElsewhereNotes> closedElsewhere_;
    // The order outbox's upload worker, built once the same way (started with the workers): the
    // payment state's order upload, the closing order screens, the sync screen's upload, the
    // outbox tab of the logs and the store's network tab keep it.
    std::unique_ptr<order_sync::OrderSyncWorker> outbox_;
    // The order exchange between the tills, built once the same way (its store with the notes
    // above; its inbox and sync service at the first connection of the LAN).
    std::unique_ptr<LanServices> lan_;
    // The sync service of the exchange with the other tills, once the LAN has built it.
    till_sync::TillSyncService* tillsNow() const;
    // Builds the cash-up's objects into `services_` (before the screens that use them).
    void buildCashUp();
    // Runs a drawer entry after the drawer closed.
    void openDrawerEntry(DrawerEntry entry, QWidget* context);
    StoreInfoServices storeInfoServices();
    std::shared_ptr<ClientConfig> config_;
    DatabaseHelper* database_ = nullptr;
    QStringList trace_;
    QPointer<AppStartController> startController_;
    bool rootShown_ = false;
};

// Why the till's database could not be opened at the start, and what staff can do; the file is
// left as it was.
QString databaseStartFailureText(const DbError& error, const QString& path);

}  // namespace tabrune
