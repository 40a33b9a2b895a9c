#include "start/app_entry.h"
#include "start/app_services.h"
#include "start/gate_menu_refresh.h"
#include "start/lan_entry.h"
#include "start/payment_entry.h"

#include "core/platform/channel_names.h"
#include "core/config/client_config.h"
#include "core/database/database_helper.h"
#include "core/database/sqlite_connection.h"
#include "core/errors/app_errors.h"
#include "core/lifecycle/app_view_controller.h"
#include "core/lifecycle/worker_starter.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_registry.h"
#include "core/network/connectivity_service.h"
#include "core/network/network_gate.h"
#include "core/network/networking_manager.h"
#include "core/platform/platform_channels.h"
#include "core/platform/wake_lock.h"
#include "core/session/session.h"
#include "data/api/back_office_api.h"
#include "features/account_screens/account_order_detail_service.h"
#include "data/repositories/order_deletion_repository.h"
#include "data/reset/app_reset_service.h"
#include "data/sync/realtime_event_service.h"
#include "data/sync/reconnect_catch_up.h"
#include "domain/entities/record/record_report.h"
#include "features/kds/end_drawer.h"
#include "features/kds/kds_order_controller.h"
#include "features/kds/kds_scan.h"
#include "features/till_sync/master_relay.h"
#include "features/till_sync/master_pos.h"
#include "features/till_sync/master_pos_sync.h"
#include "features/till_sync/till_sync_memos.h"
#include "features/till_sync/pos_receiver.h"
#include "features/till_sync/till_sync_startup.h"
#include "features/auth/auth_api_service.h"
#include "features/auth/auth_screens.h"
#include "features/auth/login_controller.h"
#include "features/auth/start_routing.h"
#include "features/bill/account_ticket_builder.h"
#include "features/bill/bill_settings_source.h"
#include "features/bill/bot_logo.h"
#include "features/bill/print_controller.h"
#include "features/card_recovery/payment_recovery_service.h"
#include "features/card_terminal/adyen_terminal_client.h"
#include "features/card_terminal/payment_gateway_service.h"
#include "features/card_terminal/windcave_payment_service.h"
#include "features/refund/refund_service.h"
#include "features/remote_print/remote_print_poller.h"
#include "features/device/device_detail_update_worker.h"
#include "features/floor_editor/floor_editor_screen.h"
#include "features/home/home_screen.h"
#include "shared/ui/dialog_route.h"
#include "features/customer/customer_controller.h"
#include "features/customer/customer_order_port.h"
#include "features/tables/customer_request_service.h"
#include "features/tables/table_controller.h"
#include "features/till_sync/till_discovery.h"
#include "features/kds_log/kds_log_sync.h"
#include "features/card_payment_log/payment_log_sync.h"
#include "features/accounts/account_log_sync.h"
#include "features/accounts/account_sync.h"
#include "features/accounts/voucher_controller.h"
#include "features/till_sync/till_sync_service.h"
#include "features/print_queue/print_log_sync.h"
#include "features/print_queue/print_queue_manager.h"
#include "features/print_queue/print_failure_notice.h"
#include "features/print_queue/print_queue_worker.h"
#include "features/print_queue/printer_health.h"
#include "features/lock/idle_activity_detector.h"
#include "features/lock/idle_lock_service.h"
#include "features/lock/sign_in_day_cycle.h"
#include "features/account_screens/accounts_screen.h"
#include "features/cashup/cash_up_controller.h"
#include "features/cashup/cash_up_log.h"
#include "features/cashup/cash_up_screen.h"
#include "features/cashup/cash_up_ticket.h"
#include "features/cashup/day_cycle.h"
#include "features/cashup/payment_gate.h"
#include "features/lock/welcome_screen.h"
#include "features/order_entry/order_screen.h"
#include "features/payment/payment_controller.h"
#include "features/payment/payment_screen.h"
#include "features/order_sync/cart_loader_service.h"
#include "features/order_sync/closed_elsewhere_notes.h"
#include "features/order_sync/never_placed_sweep.h"
#include "features/event_log/event_log_sync.h"
#include "features/logs/logs_screen.h"
#include "features/card_payment_log/payment_log_service.h"
#include "features/history/history_screen.h"
#include "features/reservations/reservation_screen.h"
#include "data/sync/sync_json_log.h"
#include "features/access/drawer_access.h"
#include "domain/entities/record/json_field_text.h"
#include "features/order_sync/order_sync_failure_log_sync.h"
#include "features/order_sync/order_sync_worker.h"
#include "features/order_sync/outbox_up_sync.h"
#include "features/order_sync/order_sync_service.h"
#include "features/customer/customer_sync_service.h"
#include "features/order_sync/order_down_sync.h"
#include "features/till_sync/till_sync_key.h"
#include "features/cart/menu_list_controller.h"
#include "features/store_data_sync/down_sync.h"
#include "features/store_data_sync/sync_controller.h"
#include "features/store_data_sync/sync_page.h"
#include "features/store_data_sync/sync_screen.h"
#include "features/navigation/drawer.h"
#include "features/printers/printers_screen.h"
#include "features/navigation/network_mode_toggle.h"
#include "features/network_info/store_network_info.h"
#include "features/store_info/store_info_screen.h"
#include "features/web_panel/web_view_screen.h"
#include "features/customer/account_auto_approve_setting.h"
#include "features/cashup/cash_up_settings.h"
#include "data/repositories/menu_repository.h"
#include "shared/ui/common_dialogs.h"
#include "shared/ui/page_route.h"
#include "core/network/app_url.h"
#include "start/order_screen_wiring.h"
#include "core/settings/shared_pref.h"
#include "shared/ui/app_color.h"
#include "shared/dialogs/network_dialogs.h"
#include "shared/ui/toasts.h"
#include "shared/ui/tap_unfocus.h"
#include "shared/utils/versioning.h"
#include "core/database/storage_failure.h"
#include "shared/widgets/plain_pages.h"
#include "shared/widgets/progress_page.h"

#include <QMenu>
#include <QApplication>
#include <QDialog>
#include <QDebug>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <exception>
#include <stdexcept>

#ifndef TABRUNE_APP_VERSION
#define TABRUNE_APP_VERSION ""
#endif

namespace tabrune {

namespace {

const QString kRootRoute = QStringLiteral("MyApp");

QCoro::Task<> nothing() { co_return; }

// ---- framework and platform error hooks ----
QtMessageHandler g_previousHandler = nullptr;
thread_local bool g_inFrameworkHook = false;

void frameworkMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if ((type == QtCriticalMsg || type == QtFatalMsg) && !g_inFrameworkHook) {
        g_inFrameworkHook = true;
        AppErrors::reportFrameworkError(message, {},
                                        QString::fromLatin1(context.category ? context.category : "qt"));
        g_inFrameworkHook = false;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        qt_message_output(type, context, message);  // not reached through the handler again
}

void installErrorHooks()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    g_previousHandler = qInstallMessageHandler(frameworkMessage);
    std::set_terminate([] {
        QString what = QStringLiteral("terminate without an active exception");
        if (auto current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::exception& e) {
                what = QString::fromUtf8(e.what());
            } catch (...) {
                what = QStringLiteral("unknown exception");
            }
        }
        AppErrors::report(what, {}, QStringLiteral("platformDispatcher"), ErrorSeverity::critical);
        std::abort();
    });
}

QString describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

Navigator* navigatorOf(AppViewController* controller)
{
    if (controller && controller->view())
        if (auto* nav = controller->view()->findChild<Navigator*>())
            return nav;
    return Navigator::instance();
}

QCoro::Task<> afterFirstFrame(QPointer<AppStartController> controller)
{
    if (!controller)
        co_return;
    controller->checkLogin();
    if (!controller)
        co_return;
    // The pause belongs to the start controller: it ends at once when the root view goes.
    const bool passed = co_await Clock::instance().delayWhile(controller.data(), 2000);
    if (passed && controller)
        co_await controller->checkApkVersion();
}

// The data sync's "customers & vouchers" stage also brings the back office's customer accounts;
// a list that does not arrive leaves the sync going (the account sync catches up later).
QCoro::Task<sync::StepDownload> fetchAccountsForSync(accounts::VoucherController* vouchers, QWidget* context)
{
    auto fetching = vouchers->getAccountDetails(context);
    if (!co_await std::move(fetching))
        AppErrors::report(QStringLiteral("The account list was not merged"), {}, QStringLiteral("SyncScreen.storeAccount"),
                          ErrorSeverity::recoverable);
    co_return sync::StepDownload{};
}

}  // namespace

// ---- version ----

AppVersionInfo parseBuiltVersion(const QString& built)
{
    AppVersionInfo info;
    const QString text = built.trimmed();
    if (text.isEmpty())
        return info;
    const int plus = text.indexOf(QLatin1Char('+'));
    const QString version = plus < 0 ? text : text.left(plus);
    const QString build = plus < 0 ? QString() : text.mid(plus + 1);
    if (!version.isEmpty())
        info.version = version;
    if (!build.isEmpty())
        info.buildNumber = build;
    return info;
}

namespace {
AppVersionInfo& versionSlot()
{
    static AppVersionInfo v;
    return v;
}
}  // namespace

const AppVersionInfo& appVersion() { return versionSlot(); }

// ---- first screen ----

QString firstScreenFor(const Session& session) { return StartRouting::firstScreen(session); }

QString afterSplashFor(const Session& session) { return StartRouting::afterSplash(session); }


void AppStartController::checkLogin()
{
    // The sign-in controller decides the first screen; the root shows it.
    LoginController& login = logins_->current();
    login.checkLogin();
    startPage.set(login.startScreen.get());
}

QCoro::Task<> AppStartController::checkApkVersion()
{
    QPointer<AppStartController> self(this);
    const bool reachable = co_await NetworkGate::check();
    if (!reachable || !self)
        co_return;
    try {
        auto fetch = logins_->current().getApkVersion(nullptr);
        const AppUpdateService::PublishedVersion published = co_await std::move(fetch);
        if (!self)
            co_return;
        const bool force = published.record.forceUpdate.value_or(false);
        forceUpdate.set(force);
        logins_->current().isForceUpdate.set(force);
        newerVersion.set(Versioning::isNewer(published.versionText, appVersion().version));
        logins_->current().publishedVersion.set(published.versionText);
        logins_->current().isUpdateAvailable.set(newerVersion.get());
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("main.apkVersionCheck"), ErrorSeverity::recoverable);
    }
}

RootView::RootView(AppStartController* controller, QWidget* parent) : QWidget(parent), controller_(controller)
{
    setObjectName(kRootRoute);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    showPage(controller->startPage.get());
    controller->startPage.listen(this, [this](const QString& route) { showPage(route); });
}

void RootView::showPage(const QString& route)
{
    QWidget* next = route.isEmpty() ? static_cast<QWidget*>(new ProgressPage) : createScreen(route);
    next->setParent(this);
    layout()->addWidget(next);
    if (page_) {
        layout()->removeWidget(page_);
        page_->deleteLater();
    }
    page_ = next;
    page_->show();
}

// ---- the entry ----

AppEntry& AppEntry::instance()
{
    static AppEntry entry;
    return entry;
}

AppEntry::AppEntry() = default;
AppEntry::~AppEntry() = default;

till_sync::TillSyncService* AppEntry::tillsNow() const { return lan_ ? lan_->tills.get() : nullptr; }

RealtimeEventService& AppEntry::realtimeEvents()
{
    if (!realtimeEvents_)
        realtimeEvents_ = std::make_unique<RealtimeEventService>();
    return *realtimeEvents_;
}

void AppEntry::resetForTests()
{
    // The screens' routes capture the services that go now: a flow still running would build
    // its next screen on them.
    RouteRegistry::clear();
    services_.reset();
    database_ = nullptr;
    trace_.clear();
    rootShown_ = false;
}

QString databaseStartFailureText(const DbError& error, const QString& path)
{
    const int code = error.code & 0xff;
    QString todo;
    if (storage::isStorageFull(error))
        todo = QStringLiteral("The till's storage is full. Free some space on this computer, then start the till again.");
    else if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
        todo = QStringLiteral("The file has been left exactly as it is: it may hold sales not yet sent. Keep a copy of "
                              "it and contact support; to start with an empty till, move the file to another folder "
                              "and start the till again.");
    else if (code == SQLITE_READONLY || code == SQLITE_PERM || code == SQLITE_AUTH)
        todo = QStringLiteral("The file has been left as it is. Give this user permission to write to the file and "
                              "its folder, then start the till again.");
    else
        todo = QStringLiteral("The file, if there is one, has been left as it is. Check that the folder %1 exists and "
                              "that this user may write to it, then start the till again.")
                   .arg(QFileInfo(path).absolutePath());
    return QStringLiteral("The till's database could not be opened: %1\n\n%2").arg(error.message, todo);
}

QCoro::Task<> AppEntry::openDatabase()
{
    DatabaseHelper& db = database_ ? *database_ : DatabaseHelper::instance();
    if (!database_) {
        // A fresh account may have no documents folder yet.
        const DbStatus folder = DatabaseHelper::prepareFolder();
        if (!folder)
            throw std::runtime_error(databaseStartFailureText(folder.error(), db.filePath()).toStdString());
    }
    auto opening = db.database();
    const auto opened = co_await std::move(opening);
    if (!opened)
        throw std::runtime_error(databaseStartFailureText(opened.error(), db.filePath()).toStdString());
    // Rows left without their order (a process killed between two writes of an older till):
    // reported, and removed where nothing unsent is in them.
    data::OrderDeletionRepository orders(db);
    auto sweeping = orders.sweepOrphanRows();
    const auto swept = co_await std::move(sweeping);
    if (!swept)
        AppErrors::report(swept.error().message, {}, QStringLiteral("main.orphanRows"), ErrorSeverity::recoverable);
    else if (swept->found > 0)
        AppErrors::report(QStringLiteral("%1 row(s) without their order: %2 removed, %3 kept (unsent lines or payments); "
                                         "orders %4")
                              .arg(swept->found)
                              .arg(swept->removed)
                              .arg(swept->kept)
                              .arg(swept->orderIds.join(QStringLiteral(", "))),
                          {}, QStringLiteral("main.orphanRows"),
                          swept->kept > 0 ? ErrorSeverity::critical : ErrorSeverity::recoverable);
}

void AppEntry::connectReporters()
{
    DatabaseHelper::setErrorReporter([](const DbError& error, const QString& source) {
        AppErrors::report(error.message, {}, source, ErrorSeverity::recoverable);
    });
    DatabaseHelper::instance().setDeviceIdSource([] { return Session::instance().serverDeviceId; });
    // A write the till's storage refused (a full disk, a read-only file) is said to staff, once
    // in a while, wherever it happened.
    storage::setSink([](const DbError& error) {
        const QString text = storage::failureText(error);
        QMetaObject::invokeMethod(
            qApp,
            [text] {
                static QString lastText;
                static qint64 lastMs = 0;
                const qint64 now = Clock::instance().monotonicMs();
                if (text == lastText && lastMs != 0 && now - lastMs < 10000)
                    return;
                lastText = text;
                lastMs = now;
                showToast(text);
            },
            Qt::QueuedConnection);
    });
    records::setRecordReportSink([](const QString& error, const QString& source) {
        AppErrors::report(error, {}, source, ErrorSeverity::recoverable);
    });
}

namespace {

// The menu question of the running start's cart (none yet: nothing is asked).
QCoro::Task<bool> askMenuSync(QString leadIn)
{
    AppServices* started = AppEntry::instance().services();
    MenuListController* cart = started ? started->cart : nullptr;
    if (!cart)
        co_return false;
    co_return co_await cart->showSyncMenuIfNeeded(std::move(leadIn));
}

}  // namespace

NetworkModeServices networkModeServices()
{
    NetworkModeServices s;
    s.gate = NetworkGate::instance();
    s.role = [] {
        TillRoleInfo role;
        role.isMaster = till_sync::MasterPos::isMaster();
        role.isSlave = till_sync::MasterPos::isSlave();
        role.masterReachable = till_sync::MasterPos::masterReachable().get();
        role.relayAvailable = till_sync::MasterPos::relayAvailable();
        return role;
    };
    s.canSync = [] { return till_sync::MasterPos::canSyncNow(); };
    s.reportNetworkMode = [](bool online) {
        if (DeviceDetailUpdateWorker* report = AppEntry::instance().deviceDetailUpdate())
            report->reportNetworkMode(online);
    };
    s.showSyncMenuIfNeeded = askMenuSync;
    return s;
}

namespace {

// The till's main menu over the screen of `context` (the home screens, the sync hub, the floor
// editor, the reservations and the store information open it from their menu button).
void openDrawerMenu(QWidget* context) { AppEntry::instance().openDrawer(context); }

// The order history as the running till builds it: the back office read directly or through the
// master till, the store's currency and switches from the cart controller, the bill reprinted
// from the order's stored rows.
history::HistoryScreenServices historyScreenServices(HistoryApi& api, MenuListController& cart)
{
    history::HistoryScreenServices services;
    services.data.api = &api;
    services.data.database = &DatabaseHelper::instance();
    services.data.canReadServer = [] { return till_sync::MasterRelay::canRead(); };
    services.data.store = [cart = &cart] {
        const auto& detail = cart->restaurantDetail.get();
        history::HistoryStore store;
        store.currencySymbol = cart->currencySymbol.get();
        store.unitSubdivision = cart->unitSubdivision.get();
        store.tillName = cart->tillName.get().isEmpty() ? QStringLiteral("POS") : cart->tillName.get();
        store.showYearInvoiceNumber = detail.showYearInvoiceNumber.value_or(false);
        store.sendBillOnMessage = detail.sendBillOnMessage.value_or(false);
        store.tipTaxTitle = detail.tipTaxTitle.value_or(QString());
        store.refundAllowed = detail.refundAllowed;
        return store;
    };
    services.openDrawer = [](QWidget* context) { openDrawerMenu(context); };
    services.cart = [c = &cart] { return c; };
    if (AppServices* built = AppEntry::instance().services()) {
        services.refunds = built->refunds.get();
        // A server order shown offline: the copy the accounts' statements saved of it.
        if (account_screens::AccountOrderDetailService* copies = built->accountOrders.get())
            services.data.savedCopy = [copies](QString orderId) { return copies->savedCopy(std::move(orderId)); };
        // Bills and kitchen tickets printed again go to the start's print queue.
        if (kitchen::PrintQueueManager* queue = built->printQueue) {
            services.printQueue = queue;
            services.printBill = [queue](history::OrderDetailModel order, QString orderId, QString paymentMode,
                                         bill::TaxDetails taxes) {
                return history::reprintHistoryBill(*queue, std::move(order), std::move(orderId), std::move(paymentMode),
                                                   std::move(taxes));
            };
        }
    }
    services.employeeMayRefund = [] { return DrawerAccess::currentAllowsAction(ActionPermission::refund); };
    return services;
}

// A changed floor plan on the back office: downloaded, stored, and shown.
QCoro::Task<> downloadTableLayout(QPointer<TableController> tables)
{
    Navigator* nav = Navigator::instance();
    const QSize screen = nav ? nav->window()->size() : QSize(1280, 720);
    if (!tables)
        co_return;
    try {
        auto downloading = tables->tableListApi(nav, screen);
        (void)(co_await std::move(downloading));
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("RealtimeEventService.TableUpdated.fetch"), ErrorSeverity::recoverable);
    }
    if (!tables)
        co_return;
    // An open floor editor reloads the plan; the home screen rebuilds.
    tables->raiseTableEvent();
    tables->raiseOrderEvent();
}

// The menu refreshed from the back office into `cart` (none: nothing to refresh).
QCoro::Task<> refreshMenu(MenuListController* cart)
{
    if (cart)
        co_await cart->menuUpdate();
}

// An order replaced by the back office: the tables (its table may be free now), the open cart
// and the home screen show it.
QCoro::Task<> showReplacedOrder(MenuListController* cart, QPointer<TableController> tables)
{
    if (tables) {
        auto rebuilding = tables->getTableListData(true);
        (void)(co_await std::move(rebuilding));
    }
    (void)(co_await cart->fetchCartData());
    if (tables)
        tables->raiseOrderEvent();
}

// What the back-office client asks of the screens: its dialogs, the reset and logout, the
// brand-code and login screens and its notices.
NetworkingManager::Screens backOfficeScreens()
{
    NetworkingManager::Screens http;
    // The client's loader and "Session Expired" dialogs.
    addNetworkDialogs(http);
    http.fullReset = []() -> QCoro::Task<QString> {
        const ResetOutcome outcome = co_await AppResetService::fullReset();
        if (!outcome.ok)
            throw std::runtime_error(outcome.error.toStdString());
        co_return outcome.notice;
    };
    http.logout = []() -> QCoro::Task<> {
        const ResetOutcome outcome = co_await AppResetService::logout();
        if (!outcome.ok)
            AppErrors::report(outcome.error, {}, QStringLiteral("AppResetService.logout"), ErrorSeverity::recoverable);
    };
    http.showBrandCodeScreen = [] {
        if (Navigator* nav = Navigator::instance())
            nav->pushAndClear(createScreen(routes::brandCode), routes::brandCode);
    };
    http.showLoginScreen = [] {
        if (Navigator* nav = Navigator::instance())
            nav->pushAndClear(createScreen(routes::login), routes::login);
    };
    http.brandCodeScreenShowing = [] {
        Navigator* nav = Navigator::instance();
        return nav && nav->top() && nav->top()->objectName() == routes::brandCode;
    };
    // The back office's notices here are failures (the device was removed): the error style.
    http.toast = [](const QString& text) { Utils::showErrorToast(text); };
    return http;
}

}  // namespace

void AppEntry::buildCart()
{
    // The busy flag of the order screen's buttons, which the cart's payment port clears.
    services_->orderActions = std::make_shared<order_entry::OrderActionState>();
    // The payment port opens the payment screens behind the gate the cash-up builds next (the
    // cash-up reads the cart's store values, so the cart comes first).
    AppServices* services = services_.get();
    CartPorts ports = cartPorts(*services_->orderActions, *payments_, [services] { return services->paymentGate.get(); },
                                kitchenDisplayLink([services] { return services->cart; }), *closedElsewhere_, *printQueue_);
    // A new order takes the customer and the address chosen in the customer form built below.
    ports.customer = std::make_shared<CustomerOrderPort>([services] { return services->customers.get(); });
    // The cart reads its stored lines through the cart loader, bound to the cart built next.
    ports.cartLoader = std::make_shared<order_sync::CartLoaderService>([services] { return services->cart; });
    // One cart per start, owned by its services.
    services_->ownedCart = std::make_unique<MenuListController>(std::move(ports));
    services_->cart = services_->ownedCart.get();
    MenuListController* cart = services_->cart;
    // The Online notice closes before the menu question opens over it.
    cart->beforeSyncMenuPrompt = [] { NetworkModeToggle::closeAutoDialog(); };
    services_->downSyncCart = std::make_unique<order_sync::AppController::CartLink>([cart] { return cart; });
    services_->finishedOrdersMemo = std::make_unique<order_sync::FinishedOrdersMemoLink>(order_sync::FinishedOrdersMemoHooks{
        [](const QString& id, const QString& status) { till_sync::FinishedOrdersMemo::remember(id, status); },
        [](const QString& id) { till_sync::FinishedOrdersMemo::forget(id); }});
    // Every order upload pushes the customers and addresses made on this till first (those taken
    // from other tills stay theirs to push).
    // An upload the back office accepted on a slave till whose master answers: the open screens
    // show what the tills hold a moment later (the inbox's pause joins it with the pushes).
    services_->orderUploads = std::make_unique<order_sync::OrderSyncService::Link>(order_sync::OrderSyncService::Neighbours{
        [] { return CustomerSyncService::syncPendingCustomersAndAddresses(till_sync::ForeignCustomersMemo::uuids()); },
        [this](const QString&) {
            if (!till_sync::MasterPos::isConnected())
                return;
            if (till_sync::TillSyncInbox* inbox = lan_ ? lan_->inbox.get() : nullptr)
                inbox->scheduleRefresh();
        }});
    services_->lanKeyRestaurant = std::make_unique<till_sync::TillSyncKey::RestaurantLink>([cart] {
        const auto& uuid = cart->restaurantDetail.get().uuid;
        return uuid ? *uuid : QString();
    });
    // Once a scan finds the kitchen displays, the sends a kill or an outage cut short go out again.
    resumeDisplaySendsWhenFound(*services_->cart);
    // Once the store's settings are in, the placed lines a kill inside "Save" kept from the
    // kitchen are printed.
    resumeKitchenTicketsWhenReady(*services_->cart);
    // The order's customer form, shared by the home and order screens.
    services_->customers = std::make_unique<CustomerController>();
    // What every order screen receives (the order screens on the stack keep theirs).
    order_entry::OrderEntryServices orderEntry(*services_->cart, *services_->orderActions, *services_->customers);
    // The order screen's drawer button opens the same drawer as the other screens.
    orderEntry.openDrawer = [](QWidget* screen) { openDrawerMenu(screen); };
    orderEntry.brandImage = [this] { return logins_ ? logins_->current().brandImage.get() : QString(); };
    // Each order screen looks for the kitchen displays as it opens, as the payment screen does.
    orderEntry.startDisplayScan = [cart = services_->cart] { return startKitchenDisplayScan(*cart); };
    services_->orderEntry = std::make_shared<order_entry::OrderEntryServices>(std::move(orderEntry));
}

void AppEntry::buildHomeServices()
{
    // The tables follow the orders the order down-sync's conflict follow-up stores.
    if (!services_->tables) {
        services_->tables = std::make_unique<TableController>();
        order_sync::AppController::refreshTablesOnStore(*services_->tables);
        services_->floorEditor = std::make_unique<FloorEditorController>(*services_->tables);
    }
    if (!services_->customerRequests) {
        CustomerRequestService::Links links;
        links.canRead = [] { return till_sync::MasterRelay::canRead(); };
        links.read = [](std::function<QCoro::Task<ApiResponse>()> call) {
            return till_sync::MasterRelay::read<ApiResponse>(std::move(call));
        };
        links.employeeName = [] { return Session::instance().employeeFullName(); };
        links.toast = [](const QString& message) { Utils::showToast(message); };
        services_->customerRequests = std::make_unique<CustomerRequestService>(nullptr, std::move(links));
    }
    // The lines kitchen displays report back, held for the home screen's bell and its drawer.
    if (!services_->kdsOrders)
        services_->kdsOrders = std::make_unique<kds::KdsOrderController>();
    kds::KdsOrderController* kdsOrders = services_->kdsOrders.get();
    HomeServices home{*services_->tables, *services_->customerRequests, *services_->cart,
                      *services_->customers, &lan_->receiver->receivedOrders};
    home.createScreen = [](const QString& route) { return createScreen(route); };
    home.openDrawer = [](QWidget* context) { openDrawerMenu(context); };
    // The bell counts the lines the kitchen displays sent back and opens the list of those orders.
    home.kdsLineCount = [kdsOrders] {
        int lines = 0;
        for (const auto& [orderId, orderLines] : kdsOrders->orderLines.get())
            lines += static_cast<int>(orderLines.size());
        return lines;
    };
    home.watchKdsLines = [kdsOrders](QObject* owner, std::function<void()> changed) {
        kdsOrders->orderLines.listen(owner, [changed = std::move(changed)](const auto&) { changed(); });
    };
    // The bell opens the order status drawer; a tap on one of its orders shows that order's lines.
    home.openStatusDrawer = [kdsOrders](QWidget* context) {
        QPointer<HomeScreen> screen = dynamic_cast<HomeScreen*>(context);
        kds::openEndDrawer(context, *kdsOrders, [screen](QString localOrderId) {
            if (!screen)
                return;
            auto showing = screen->getOrderItemList(localOrderId);  // not awaited: the dialog lives on its own
            Q_UNUSED(showing);
        });
    };
    // The "Cash Drawer" button: the same drawer kick as after a cash sale.
    kitchen::PrintQueueManager* printQueue = services_->printQueue;
    home.openCashDrawer = [printQueue] { openCashDrawerFromHome(*printQueue); };
    // The home screen has the restaurant's detail: the realtime events, then the LAN server.
    home.startRealtime = [this](const QString& restaurantUuid) {
        realtimeEvents().startListening(restaurantUuid);
        // The desktop has no push messages: the back office's print requests come by this poll.
        if (services_->printRequests)
            services_->printRequests->start(restaurantUuid);
        startLanServer(restaurantUuid, *lan_);
    };
    // The other tills of the store: one scan when the home screen has loaded.
    home.scanTills = [this] {
        if (lan_)
            lan_->discovery->scanNow();
    };
    // A table switch uploads the moved order at once; what is not accepted waits in the outbox.
    home.uploadOrder = &order_sync::OrderSyncWorker::uploadStoredOrder;
    // The tables screen runs the automatic day cycle while it is shown.
    if (cashup::DayAutoCycleService* dayCycle = services_->dayCycle.get()) {
        home.startDayCycle = [dayCycle] {
            auto starting = dayCycle->start();  // not awaited
            Q_UNUSED(starting);
        };
        home.stopDayCycle = [dayCycle] { dayCycle->stop(); };
    }
    // The tab dialog's scroll follows the sign-in layout.
    home.logins = services_->logins;
    services_->home = std::make_unique<HomeServices>(std::move(home));
}

void AppEntry::buildCashUp()
{
    // Built on every start with the rest of the start's services (the entry's tests start the till
    // more than once): the users of the old objects are registered again below.
    DatabaseHelper& db = database_ ? *database_ : DatabaseHelper::instance();
    cashup::CashUpServices cashUp{db, *services_->cart, [] { return till_sync::MasterPos::canSyncNow(); },
                                  [] { return Navigator::instance() ? Navigator::instance()->top() : nullptr; }};
    cashUp.canRead = [] { return till_sync::MasterRelay::canRead(); };
    services_->cashUp = std::make_unique<cashup::CashUpController>(std::move(cashUp));
    services_->dayState = std::make_unique<cashup::DayStateService>(*services_->cashUp);
    services_->dayCycle = std::make_unique<cashup::DayAutoCycleService>(*services_->cashUp, *services_->dayState);
    services_->paymentGate =
        std::make_unique<cashup::CashUpPaymentGate>(*services_->cashUp, *services_->dayState, *services_->dayCycle);
    // The Cash Up screen: the drawer's "Cash Up", the payment gate and the sync screen open it.
    AppServices* services = services_.get();
    RouteRegistry::setFactory(QString::fromLatin1(cashup::CashUpScreen::kRoute), [this, services]() -> QWidget* {
        cashup::CashUpScreenServices screen{*services->cashUp, *services->dayState, {}, {}, {}};
        kitchen::PrintQueueManager* queue = services->printQueue;
        screen.printDay = [queue, cart = services->cart](records::cashup::CashUpListModel day) -> QCoro::Task<bill::BillPrintResult> {
            cashup::CashUpTicketBuilder tickets(*queue, [cart] {
                return cart->restaurantDetail.get().restaurantTitle.value_or(QString());
            });
            co_return co_await tickets.printCashUp(std::move(day));
        };
        screen.openDrawer = [queue, cart = services->cart]() -> QCoro::Task<bill::BillPrintResult> {
            kitchen::PrintController tickets(DatabaseHelper::instance(), *queue, [cart] { return cart; });
            co_return co_await tickets.requestCashDrawer(records::print::PrintAction::cashUpOpenDrawer);
        };
        screen.openMenu = [](QWidget* page) { openDrawerMenu(page); };
        screen.watchUploads = [this](QObject* context, std::function<void()> onCycle) {
            if (outbox_)
                outbox_->lastDrainAt.listen(context, [onCycle](const auto&) { onCycle(); });
            if (accountSyncWorker_)
                accountSyncWorker_->lastRun.listen(context, [onCycle](const auto&) { onCycle(); });
        };
        auto* page = new cashup::CashUpScreen(std::move(screen));
        page->followDayCycle(*services->dayCycle);
        return page;
    });
}

namespace {
// The drawer's entry whose screen holds `context`, if it is one of them.
std::optional<DrawerEntry> drawerEntryShowing(QWidget* context)
{
    QWidget* screen = context;
    while (screen && !qobject_cast<Navigator*>(screen->parentWidget()))
        screen = screen->parentWidget();
    const QString route = Navigator::routeOf(screen);
    if (route.isEmpty())
        return std::nullopt;
    static const std::pair<DrawerEntry, QString> kScreens[] = {
        {DrawerEntry::home, routes::home},
        {DrawerEntry::home, routes::homeMobile},
        {DrawerEntry::history, routes::history},
        {DrawerEntry::tableBuilder, routes::floorEditor},
        {DrawerEntry::account, QString::fromLatin1(account_screens::AccountsScreen::kRoute)},
        {DrawerEntry::printersAndKds, routes::printers},
        {DrawerEntry::logs, routes::logs},
        {DrawerEntry::cashUp, QString::fromLatin1(cashup::CashUpScreen::kRoute)},
        {DrawerEntry::syncDevice, routes::syncPage},
        {DrawerEntry::syncDevice, routes::syncPageMobile},
        {DrawerEntry::reservation, routes::reservation},
        {DrawerEntry::storeInfo, routes::storeInfo},
    };
    for (const auto& [entry, name] : kScreens)
        if (name == route)
            return entry;
    return std::nullopt;
}
}  // namespace

AccountsScreenStart AppEntry::accountsScreenStart()
{
    AccountsScreenStart start;
    start.openDrawer = [](QWidget* page) { openDrawerMenu(page); };
    start.orderDetails = [this]() -> account_screens::AccountOrderDetailService* {
        return services_ ? services_->accountOrders.get() : nullptr;
    };
    start.paymentGate = [this]() -> cashup::CashUpPaymentGate* { return services_ ? services_->paymentGate.get() : nullptr; };
    return start;
}

void AppEntry::openDrawer(QWidget* context)
{
    if (!context || !services_)
        return;
    AppServices* services = services_.get();
    DrawerServices drawer;
    drawer.state = [services, context = QPointer<QWidget>(context)] {
        DrawerState state;
        const auto& detail = services->cart->restaurantDetail.get();
        state.dineIn = detail.dineIn.value_or(false);
        state.showInReservation = detail.showInReservation.value_or(false);
        state.menuSyncPending = services->syncState && services->syncState->menuSyncPending.get();
        state.showing = drawerEntryShowing(context);
        if (services->customerRequests)
            for (const auto& requests : services->customerRequests->requestsByTable.get())
                state.pendingCustomerRequests += static_cast<int>(requests.size());
        return state;
    };
    // Every entry of the drawer has its screen on this till.
    drawer.networkSwitch = [] { return new NetworkModeToggle(true, networkModeServices()); };
    drawer.brandLogoPath = [services] { return services->logins->current().brandLogo.get(); };
    drawer.follow = [services](QObject* owner, std::function<void()> changed) {
        services->cart->restaurantDetail.listen(owner, [changed](const auto&) { changed(); });
        if (services->syncState)
            services->syncState->menuSyncPending.listen(owner, [changed](const auto&) { changed(); });
        if (services->customerRequests)
            services->customerRequests->requestsByTable.listen(owner, [changed](const auto&) { changed(); });
        services->logins->current().employees.listen(owner, [changed](const auto&) { changed(); });
        services->logins->current().brandLogo.listen(owner, [changed](const auto&) { changed(); });
    };
    drawer.version = appVersion().version;
    drawer.open = [this](DrawerEntry entry, QWidget* from) { openDrawerEntry(entry, from); };
    tabrune::openDrawer(context, std::move(drawer));
}

void AppEntry::openDrawerEntry(DrawerEntry entry, QWidget* context)
{
    Navigator* nav = Navigator::instance();
    if (!nav || !services_)
        return;
    const bool phone = nav->layout() == LayoutKind::Phone;
    const auto pushRoute = [nav](const QString& route) { pushUnlessCurrent(*nav, route, [route] { return createScreen(route); }); };
    const auto webPage = [context](QString title, std::optional<QString> url) {
        const QString token = Session::instance().authToken;
        PageRouteCreate::createNavigationRoute(context, web_panel::WebViewScreen(std::move(title), token, std::move(url)).build());
    };
    const QString employee = Session::instance().employeeUuid;
    switch (entry) {
    case DrawerEntry::home: pushRoute(phone ? routes::homeMobile : routes::home); break;
    case DrawerEntry::onlineOrder: webPage(QString(), std::nullopt); break;
    case DrawerEntry::inventory:
        webPage(QStringLiteral("Inventory"), AppUrl::posInventory(Session::instance().authToken, employee));
        break;
    case DrawerEntry::customerRequest:
        webPage(QStringLiteral("Customer Request"), AppUrl::posCustomerRequest(Session::instance().authToken, employee));
        break;
    case DrawerEntry::tableBuilder: openFloorEditor(context); break;
    case DrawerEntry::logs: {
        paymentlog::PaymentLogService* paymentLog = paymentLog_.get();
        order_sync::OrderSyncWorker* outbox = outbox_.get();
        kitchen::PrintQueueManager* queue = services_->printQueue;
        pushUnlessCurrent(*nav, routes::logs, [cart = services_->cart, paymentLog, outbox, queue] {
            return new logs::LogsScreen(logs::LogsScreen::tillScreens(*cart, *paymentLog, outbox, queue),
                                        [](QWidget* page) { openDrawerMenu(page); });
        });
        break;
    }
    case DrawerEntry::account:
        if (payments_) {
            payment::PaymentController* pc = payments_.get();
            std::shared_ptr<bill::AccountTicketBuilder> tickets = services_ ? services_->accountTickets : nullptr;
            pushUnlessCurrent(*nav, QString::fromLatin1(account_screens::AccountsScreen::kRoute),
                              [this, pc, tickets] { return makeAccountsScreen(*pc, tickets, accountsScreenStart(), std::nullopt); });
        }
        break;
    case DrawerEntry::cashUp:
        // Through the sync screen first while a closed day's orders are still on the till.
        if (services_ && services_->paymentGate &&
            !(nav->top() && nav->top()->property("tabruneRoute").toString() == QLatin1String(cashup::CashUpScreen::kRoute))) {
            auto opening = services_->paymentGate->openCashUpScreen(nav->top());
            Q_UNUSED(opening);
        } else {
            pushUnlessCurrent(*nav, QString::fromLatin1(cashup::CashUpScreen::kRoute),
                              [] { return RouteRegistry::create(QString::fromLatin1(cashup::CashUpScreen::kRoute)); });
        }
        break;
    case DrawerEntry::syncDevice:
        if (services_->syncState)
            services_->syncState->isSyncing.set(true);
        pushRoute(phone ? routes::syncPageMobile : routes::syncPage);
        break;
    case DrawerEntry::reservation:
        pushUnlessCurrent(*nav, routes::reservation, [] {
            return new reservations::ReservationScreen([](QWidget* page) { openDrawerMenu(page); });
        });
        break;
    case DrawerEntry::lockDevice: pushRoute(phone ? routes::welcomeMobile : routes::welcome); break;
    case DrawerEntry::storeInfo:
        pushUnlessCurrent(*nav, routes::storeInfo, [this] { return new StoreInfoScreen(storeInfoServices()); });
        break;
    case DrawerEntry::logout: {
        auto leaving = [](QPointer<QWidget> from) -> QCoro::Task<> {
            auto asking = Utils::showLogoutDialogAsync(from);
            const std::optional<bool> sure = co_await std::move(asking);
            if (!sure || !*sure)
                co_return;
            if (AppServices* started = AppEntry::instance().services(); started && started->kdsOrders)
                started->kdsOrders->clearAllOrders();
            if (Navigator* n = Navigator::instance()) {
                SyncScreenMode mode;
                mode.isLogout = true;
                n->pushAndClear(new SyncScreen(mode, AppEntry::instance().syncServices()), routes::firstSync);
            }
        };
        auto running = leaving(QPointer<QWidget>(context));  // not awaited
        Q_UNUSED(running);
        break;
    }
    case DrawerEntry::history:
        pushUnlessCurrent(*nav, routes::history, [api = services_->historyApi.get(), cart = services_->cart] {
            return new history::HistoryScreen(historyScreenServices(*api, *cart));
        });
        break;
    case DrawerEntry::printersAndKds:
        if (!services_->kdsHealth)
            break;
        pushUnlessCurrent(*nav, routes::printers, [kdsHealth = services_->kdsHealth.get(), printerHealth = printerHealth_.get()] {
            return new printers::PrintersScreen(*kdsHealth, [](QWidget* page) { openDrawerMenu(page); }, nullptr, nullptr, printerHealth);
        });
        break;
    }
}

SyncServices AppEntry::syncServices() const
{
    return services_ && services_->sync ? *services_->sync : SyncServices{};
}

StoreInfoServices AppEntry::storeInfoServices()
{
    StoreInfoServices info;
    MenuListController* cart = services_->cart;
    info.restaurantDetail = [cart] { return std::optional(cart->restaurantDetail.get()); };
    info.employeeFullName = [] { return Session::instance().employeeFullName(); };
    info.tillName = [cart] { return cart->tillName.get(); };
    info.tillNameLabel = [cart] { return cart->tillNameLabel(); };
    info.surcharges = []() -> QCoro::Task<std::vector<records::catalog::SurchargeModel>> {
        auto read = co_await data::MenuRepository(DatabaseHelper::instance()).getSurcharges();
        co_return read ? *read : std::vector<records::catalog::SurchargeModel>{};
    };
    info.cashUpRequired = {[]() -> QCoro::Task<bool> { co_return cashup::CashUpRequiredSetting::isRequired(); },
                           [](bool value) -> QCoro::Task<bool> {
                               const bool stored = cashup::CashUpRequiredSetting::setRequired(value);
                               co_return stored && cashup::CashUpRequiredSetting::isRequired() == value;
                           }};
    info.autoApproveAccounts = {[]() -> QCoro::Task<bool> { co_return AccountAutoApproveSetting::isEnabled(); },
                                [](bool value) -> QCoro::Task<bool> { co_return AccountAutoApproveSetting::setEnabled(value); }};
    info.gate = NetworkGate::instance();
    // The Network tab reads the services registered in the running till when it is chosen.
    info.networkTab = [this, kdsHealth = services_ ? services_->kdsHealth.get() : nullptr, printerHealth = printerHealth_.get()] {
        return new network_info::StoreNetworkInfo(
            network_info::NetworkInfoSources::running(networkModeServices(), kdsHealth, outbox_.get(),
                                                     lan_ ? lan_->discovery.get() : nullptr, tillsNow(), printerHealth));
    };
    info.openDrawer = [](QWidget* context) { openDrawerMenu(context); };
    info.logins = logins_.get();
    return info;
}

void AppEntry::connectScreenHooks()
{
    // The sync runs' state and the stored "menu update waits" flag, shared by the sync screens,
    // the drawer's badge and the realtime events.
    services_->syncState = SyncController::restored();
    // The customer-account tickets (payment receipts, statements, the accounts report), then the
    // payment state, once for the life of the process: the cart's payment port, the screens and
    // the workers built below keep it.
    if (!services_->accountTickets)
        services_->accountTickets = std::make_shared<bill::AccountTicketBuilder>(
            DatabaseHelper::instance(), *printQueue_, [this] { return services_ ? services_->cart : nullptr; });
    if (!payments_) {
        windcave_ = std::make_unique<card_terminal::WindcavePaymentService>(idleLock_.get(), paymentLog_.get());
        adyen_ = std::make_unique<card_terminal::AdyenTerminalClient>(idleLock_.get(), paymentLog_.get());
        // The payment state outlives a start: it reads the cart of the start that runs.
        payments_ = makePaymentController({*windcave_, *adyen_, idleLock_.get(), paymentLog_.get()}, services_->accountTickets,
                                          [this] { return services_ ? services_->cart : nullptr; }, *printQueue_,
                                          accountsScreenStart());
    }
    // The notes of orders closed elsewhere, once for the life of the process: the order screens'
    // check, the cart's order sync, the down-sync and the other tills' order store use them.
    if (!closedElsewhere_)
        closedElsewhere_ = makeClosedElsewhereNotes([this] { return services_ ? services_->cart : nullptr; });
    // The exchange of orders with the other tills, once for the life of the process.
    if (!lan_)
        lan_ = std::make_unique<LanServices>(*closedElsewhere_);
    // The order outbox's worker, once for the life of the process: it leaves the orders of the
    // open screens to them and announces a cancelled order's kitchen cancel before its rows go.
    if (!outbox_) {
        auto neighbours =
            orderSyncWorkerNeighbours([this] { return services_ ? services_->cart : nullptr; }, [this] { return tillsNow(); });
        // Every cycle also sends the days closed offline, through this start's cash-up.
        neighbours.pushWaitingDays = [this] { return cashup::pushWaitingDays(services_ ? services_->cashUp.get() : nullptr); };
        // An accepted order's removal waits behind the order downloads under way.
        neighbours.downloads = &realtimeEvents().orderDownloads();
        // A cycle whenever the back office can be reached again (through the master on a slave).
        neighbours.reachable = &till_sync::MasterPos::canSyncRx();
        outbox_ = std::make_unique<order_sync::OrderSyncWorker>(std::move(neighbours));
    }
    // The cart controller with its ports, and the order screens' services on it.
    buildCart();
    // The one watch over the kitchen displays (those the cart knows), shown by the printers' and
    // the network's screens.
    services_->kdsHealth = std::make_unique<kds::KdsHealth>(*services_->cart);
    // The trading day: its records, its automatic cycle and the payment gate.
    buildCashUp();
    // The sign-in controller on this start's cart, handed to the sign-in and lock screens' routes;
    // the login screen's second back request ends the program.
    if (logins_)
        logins_->renew();
    else
        logins_ = std::make_unique<LoginSlot>([this]() -> MenuListController& { return *services_->cart; });
    services_->logins = logins_.get();
    services_->billSettings = std::make_unique<bill::BillSettingsLink>([this, cart = services_->cart, logins = logins_.get()] {
        bill::BillSettings settings = bill::billSettingsOf(*cart, &logins->current());
        // The payment screen's order and the card surcharge its terminal reported.
        if (payments_) {
            settings.paymentOrderId = payments_->orderId.get();
            settings.paymentCardSurcharge = payments_->card.cardSurchargeAmount.get();
        }
        return settings;
    });
    services_->drawerAccess = std::make_unique<DrawerAccess::Link>(logins_.get());
    registerAuthScreens(AuthServices{services_->logins, [] { QCoreApplication::quit(); }});
    SignInServices signIn;
    signIn.dayCycle = services_->dayCycle.get();
    signIn.idleLock = idleLock_.get();
    signIn.cart = services_->cart;
    signIn.logins = services_->logins;
    signIn.closeApplication = [] {
        if (Navigator* nav = Navigator::instance())
            nav->window()->close();
        else
            QCoreApplication::quit();
    };
    registerWelcomeScreens(signIn);
    // The tables, the requests at tables and the floor-plan editor, and what the home screens use.
    buildHomeServices();
    QPointer<TableController> tables(services_->tables.get());
    // Orders changed elsewhere: the store of the bulk sync, the full sync's live-order download
    // and the realtime events.
    auto orderStore = std::make_shared<order_sync::DownSyncOrderStore>(*closedElsewhere_, [tables]() -> QCoro::Task<> {
        if (tables)
            tables->raiseOrderEvent();
        co_return;
    });
    // The kinds of request raised at tables come down with every new menu.
    CustomerRequestService* tableRequests = services_->customerRequests.get();
    // The sync pages' menu button opens the same drawer as the home screen's.
    services_->sync = std::make_unique<SyncServices>(SyncServices{
        .controller = services_->syncState.get(),
        .orderStore = orderStore,
        .openDrawer = services_->home->openDrawer,
        .cart = services_->cart,
        .customers = services_->customers.get(),
        .idleLock = idleLock_.get(),
        .storeRequestTypes = [tableRequests](QWidget* screen) { return tableRequests->fetchAndStoreTypes(screen); }});
    registerSyncRoutes(*services_->sync);
    registerHomeScreens(*services_->home);
    // The floor-plan editor, reached through the drawer's "Table Builder".
    registerFloorEditorScreens(FloorEditorServices{*services_->floorEditor, *services_->tables, services_->home->openDrawer});
    // The back office's order history, read by the history screen and the account statements.
    services_->historyApi = std::make_unique<HistoryApi>();
    // The orders behind the account statements' charges, read by the Accounts screen.
    if (!services_->accountOrders)
        services_->accountOrders = std::make_unique<account_screens::AccountOrderDetailService>(DatabaseHelper::instance(),
                                                                                                *services_->historyApi, *printQueue_);
    if (!services_->refunds) {
        services_->refunds = std::make_unique<refund::RefundService>(
            card_terminal::TerminalClients{*windcave_, *adyen_, idleLock_.get(), paymentLog_.get()}, nullptr);
        services_->refunds->startRecovery();  // refunds a stopped till left unfinished, then every minute
    }
    payment::PaymentController& payments = *payments_;
    // The order screen's services joined to the item dialogs, the order sync and the tables, and
    // handed to its routes.
    wireOrderScreens(*services_->orderEntry, *services_->tables, *closedElsewhere_, *outbox_);
    order_entry::registerOrderEntryScreens(services_->orderEntry);
    payment::registerPaymentScreens(payments, services_->paymentGate.get());

    // What the realtime events ask of the screens and the areas above the data layer (the LAN's
    // part is added with the LAN below); the link is built once all are known.
    RealtimeEventService::Neighbours realtime;
    MenuListController* cart = services_->cart;
    realtime.restaurantUuid = [cart] { return cart->restaurantDetail.get().uuid.value_or(QString()); };
    realtime.recordEvent = [](const QString& name) { eventlog::FirebaseEventLog::record(name); };
    realtime.showSyncScreen = [] { replaceStackWhenFree(routes::firstSync); };
    realtime.askMenuUpdate = &askMenuUpdate;
    // Through the sync controller, so that the drawer's badge follows at once.
    SyncController* syncState = services_->syncState.get();
    realtime.markMenuSyncPending = [syncState] { syncState->markMenuSyncPending(); };
    realtime.clearMenuSyncPending = [syncState] { syncState->clearMenuSyncPending(); };
    CustomerRequestService* requests = services_->customerRequests.get();
    realtime.applyCustomerRequest = [requests](const EventMap& event) {
        requests->apply(event);  // not awaited
    };
    realtime.refreshTableLayout = [tables] { return downloadTableLayout(tables); };

    // Orders changed elsewhere: the bulk sync's and the live-order download's store, the forced replacement.
    realtime.orderStore = orderStore;
    // An account changed elsewhere: pulled (after this till's own changes went up), not awaited.
    accounts::AccountSyncService* accountSync = accountSync_.get();
    realtime.accountEvent = [accountSync](const AccountEventMessage& message) { accountSync->onAccountEvent(message); };
    order_sync::ClosedElsewhereNotes* closedElsewhere = closedElsewhere_.get();
    realtime.forceOrderReplace = [closedElsewhere](QString serverOrderId) {
        return order_sync::AppController::forceOrderReplace(serverOrderId, *closedElsewhere);
    };
    realtime.refreshAfterForceOrder = [cart, tables] { return showReplacedOrder(cart, tables); };
    // Orders closed elsewhere (the open screens' orders, the dialog): joined with the order screens.
    // The back office's print requests: checked, recorded by id and printed here.
    if (!services_->pushPrint) {
        services_->pushPrint = std::make_unique<remote_print::PushPrintHandler>(
            DatabaseHelper::instance(), *printQueue_, [this] { return services_ ? services_->cart : nullptr; });
        services_->printRequests = std::make_unique<remote_print::RemotePrintPoller>(*services_->pushPrint);
    }
    remote_print::PushPrintHandler* pushPrint = services_->pushPrint.get();
    realtime.print = [pushPrint](const QString& restaurantUuid, const QMessage& message) {
        auto printing = pushPrint->handle(restaurantUuid, message);  // not awaited
        Q_UNUSED(printing);
    };

    // Binding: a freshly downloaded restaurant detail fetches the bills' logo again (not
    // awaited); the master till named in a device packet is taken up by the LAN side.
    AuthApiService::Neighbours binding;
    binding.refreshBillLogo = [](const nlohmann::ordered_json& detail) {
        bill::BotLogo::refresh(bill::BotLogo::urlFrom(detail), [] { return NetworkGate::checkDirect(); });
    };
    binding.applyMasterPos = [](const nlohmann::ordered_json& packet) { applyMasterPosPacket(packet); };
    services_->binding = std::make_unique<AuthApiService::Link>(std::move(binding));

    // The LAN: kitchen display link, master till and relay, the LAN server's start.
    connectLan(*services_->cart, *tables, realtimeEvents(), *lan_);
    // Accounts another till sent were merged: the accounts screens follow.
    QObject::disconnect(tillAccounts_);
    if (till_sync::TillSyncInbox* inbox = lan_ ? lan_->inbox.get() : nullptr) {
        accounts::VoucherController* vouchers = &payments_->accounts();
        tillAccounts_ = QObject::connect(inbox, &till_sync::TillSyncInbox::accountsUpdated, inbox,
                                         [vouchers] { vouchers->bumpRevision(); });
    }
    // Orders another till pushed were stored or removed here: the outbox's waiting count (the
    // network information, the outbox screen) follows at once instead of at its next cycle.
    QObject::disconnect(tillOutboxCount_);
    if (till_sync::TillSyncInbox* inbox = lan_ ? lan_->inbox.get() : nullptr; inbox && outbox_) {
        QPointer<order_sync::OrderSyncWorker> outbox(outbox_.get());
        tillOutboxCount_ = QObject::connect(inbox, &till_sync::TillSyncInbox::refreshScreens, inbox, [outbox](const QStringList&) {
            if (outbox) {
                auto counting = outbox->refreshCount();  // not awaited
                Q_UNUSED(counting);
            }
        });
    }
    addLanEventNeighbours(realtime, *lan_);
    services_->realtime = std::make_unique<RealtimeEventService::Link>(std::move(realtime));
    // The lines kitchen displays report back, held for the header count and the drawer list.
    services_->kdsOrders->follow(lan_->receiver->receivedOrders);
    // Bills and the cash drawer for the payment screens.
    connectPayment(payments, outbox_.get(), [this] { return tillsNow(); }, services_->cashUp.get());
}

std::vector<AppEntry::Step> AppEntry::steps(AppViewController* controller)
{
    QPointer<AppViewController> view(controller);
    return {
        {QStringLiteral("bindings"), [view]() -> QCoro::Task<> {
             if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
                 throw std::runtime_error("no application object for the screens");
             // The screens speak English (United States) whatever the machine's own language:
             // fields, pickers and calendars show its numbers, dates and day names. The view
             // came before this step, inside the window: it is told too, and its screens follow it.
             const QLocale english(QLocale::English, QLocale::UnitedStates);
             QLocale::setDefault(english);
             if (view && view->view())
                 view->view()->setLocale(english);
             co_return;
         }},
        {QStringLiteral("database"), [this]() -> QCoro::Task<> {
             // Load the SQLite library once, before any database work.
             auto probe = SqliteConnection::open(QStringLiteral(":memory:"));
             if (!probe)
                 throw std::runtime_error(("SQLite cannot be loaded: " + probe.error().message).toStdString());
             connectReporters();
             co_return;
         }},
        {QStringLiteral("frameworkErrorHook"), []() -> QCoro::Task<> {
             installErrorHooks();
             co_return;
         }},
        {QStringLiteral("platformErrorHook"), []() -> QCoro::Task<> { co_return; }},  // installed with the above
        // Orientation and system bars belong to the desktop here.
        {QStringLiteral("orientation"), &nothing},
        {QStringLiteral("systemUiMode"), &nothing},
        // The till's screen stays lit while it runs.
        {QStringLiteral("wakeLock"), []() -> QCoro::Task<> {
             WakeLock::enable();
             co_return;
         }},
        {QStringLiteral("pushAndCrashReports"), [this]() -> QCoro::Task<> {
             try {
                 auto init = PlatformChannels::instance().invoke(QString::fromLatin1(channels::kPushCore),
                                                                QStringLiteral("initializeApp"));
                 const engine::ChannelReply reply = co_await std::move(init);
                 if (reply.kind == engine::ChannelReply::Kind::Error)
                     throw std::runtime_error(reply.errorMessage.toStdString());
                 const QString word = config_ ? config_->clientWord() : KelvorConfig().clientWord();
                 QList<std::pair<QString, QVariant>> keys{{QStringLiteral("flavor"), word}};
                 co_await AppErrors::initCrashlytics(keys);
             } catch (const std::exception& e) {
                 AppErrors::report(e, QStringLiteral("firebase-init"), ErrorSeverity::recoverable);
             }
         }},
        // The store reloads the session when one of its keys is written.
        {QStringLiteral("settingsWarmUp"), []() -> QCoro::Task<> {
             co_await SharedPref::warmUp(QString(), &NetworkingManager::reloadSessionAfterWrite);
         }},
        {QStringLiteral("sessionLoad"), []() -> QCoro::Task<> {
             const PrefResult loaded = co_await Session::instance().load();
             if (!loaded.ok)
                 throw std::runtime_error(("The settings could not be read: " + loaded.error).toStdString());
         }},
        // After the session: the upgrade of an older file reads the till's device from it.
        {QStringLiteral("databaseOpen"), [this]() -> QCoro::Task<> { co_await openDatabase(); }},
        {QStringLiteral("appVersion"), []() -> QCoro::Task<> {
             versionSlot() = parseBuiltVersion(QStringLiteral(TABRUNE_APP_VERSION));
             if (versionSlot().version == QLatin1String("0.0.0"))
                 AppErrors::report(QStringLiteral("no version in this build"), {}, QStringLiteral("main.loadAppVersion"),
                                   ErrorSeverity::expected);
             co_return;
         }},
        // The settings' change observer was given to the store at its warm-up.
        {QStringLiteral("settingsChangeHook"), &nothing},
        {QStringLiteral("connectivity"), [this]() -> QCoro::Task<> {
             // Once for the process: replacing the root view keeps it.
             if (!connectivity_) {
                 // A lost connection ends a menu-sync prompt that was starting.
                 connectivity_ = std::make_unique<ConnectivityService>([this] {
                     if (services_ && services_->cart)
                         services_->cart->syncMenuPromptOpen = false;
                 });
                 connectivity_->init();
             }
             co_return;
         }},
        {QStringLiteral("clientConfig"), [this]() -> QCoro::Task<> {
             const KelvorConfig edition;
             const ClientConfig& config = config_ ? static_cast<const ClientConfig&>(*config_) : static_cast<const ClientConfig&>(edition);
             applyClientConfig(config);
             AppColor::applyEdition(config);  // the main colour of buttons, title bands and toasts
             // The back-office client's link to the screens, for the life of the process.
             services_->backOfficeScreens = std::make_unique<NetworkingManager::ScreensLink>(backOfficeScreens());
             services_->syncPayloads = std::make_unique<SyncJsonLogService>();
             services_->syncPayloadsLink = std::make_unique<SyncJsonLogService::Link>(services_->syncPayloads.get());
             // What logout and full reset stop and forget above the data layer; what became of
             // unsent work when the tables were emptied is said long enough to be read.
             services_->reset = std::make_unique<AppResetService::Link>(AppResetService::Neighbours{
                 [this] {
                     realtimeEvents().stopListening();
                     if (services_->printRequests)
                         services_->printRequests->stop();
                 },
                 [lock = idleLock_.get()] { lock->disarm(); }, [this](bool clearMemos) {
                     return till_sync::resetTillSync(lan_ ? lan_->discovery.get() : nullptr, tillsNow(), clearMemos, [this] {
                         if (services_ && services_->kdsOrders)
                             services_->kdsOrders->clearAllOrders();
                     });
                 }, &sync::DownSync::stopRunning,
                 [](const QString& notice) { showToast(notice, 15000); }});
             co_return;
         }},
        {QStringLiteral("networkGate"), [this]() -> QCoro::Task<> {
             // Once for the process, following the connectivity; the static operations consult it.
             if (!gate_) {
                 // A slave whose master answers reaches the back office through it.
                 auto created = std::make_unique<NetworkGate>(&till_sync::MasterPos::gateRoad, connectivity_.get());
                 // The local back office of a demo machine needs no network beside loopback.
                 created->setBackOfficeOnThisMachine(AppUrl::apiOnThisMachine());
                 co_await created->init();
                 gate_ = std::move(created);
                 NetworkGate::install(gate_.get());
             }
             NetworkGate* gate = gate_.get();
             // The gate's opening refreshes the menu (at most once a minute), never on a slave
             // whose master answers.
             services_->gateMenuRefresh = std::make_unique<GateOpenedMenuRefresh>(GateOpenedMenuRefresh::Sources{
                 [] { return till_sync::MasterPos::isConnected(); },
                 [this] { return services_ && services_->cart; },
                 // The switch to Online asks about the menu itself once it has said so.
                 [this] { return refreshMenu(services_ && !NetworkModeToggle::switchingOnline() ? services_->cart : nullptr); }});
             // The back office lost and found again: the Online/Offline switch goes by itself and says so.
             gate->onInternetLost = [](AutoOfflineReason reason) { NetworkModeToggle::autoSwitchOff(reason, networkModeServices()); };
             gate->onInternetBack = [] {
                 auto switching = NetworkModeToggle::autoSwitchOn(networkModeServices());  // not awaited
                 Q_UNUSED(switching);
             };
             gate->onOpened = [this] {
                 if (!services_)
                     return;
                 // The days opened, closed or edited while the till was offline go to the back office now.
                 if (services_->cashUp) {
                     auto pushing = cashup::pushWaitingDays(services_->cashUp.get());  // not awaited
                     Q_UNUSED(pushing);
                 }
                 // A switch to Online asks about the menu itself, after saying the till is Online.
                 if (services_->gateMenuRefresh && !NetworkModeToggle::switchingOnline())
                     services_->gateMenuRefresh->onOpened();
             };
         }},
        {QStringLiteral("neverPlacedOrderSweep"), [this, view]() -> QCoro::Task<> {
             // Closing the window ends the till as leaving the order screen ends a visit: an order
             // that was never placed goes, instead of lingering unseen until the next start.
             if (view)
                 QObject::connect(view.data(), &QObject::destroyed, [] { order_sync::NeverPlacedOrderSweep::runAtClose(); });
             auto sweep = order_sync::NeverPlacedOrderSweep::run();
             co_await std::move(sweep);
         }},
        {QStringLiteral("rootView"), [this, view]() -> QCoro::Task<> {
             Navigator* nav = navigatorOf(view.data());
             if (!nav)
                 throw std::runtime_error("the till's window has no navigator");
             connectScreenHooks();
             auto* controller = new AppStartController(*services_->logins);
             auto owned = std::unique_ptr<AppStartController>(controller);
             // The app-start controller lives with the root view.
             auto* root = new RootView(controller);
             controller->setParent(root);
             owned.release();
             startController_ = controller;
             nav->pushAndClear(root, kRootRoute);
             followLayout(*nav);
             ToastHost::followTaps();
             TapUnfocus::install();
             rootShown_ = true;
             QPointer<AppStartController> guard(controller);
             if (view) {
                 view->runAfterNextFrame([guard] { afterFirstFrame(guard); });
                 view->forceRedraw();
             } else {
                 QTimer::singleShot(0, [guard] { afterFirstFrame(guard); });
             }
             co_return;
         }},
        {QStringLiteral("workers"), [this]() -> QCoro::Task<> {
             startWorkers();
             co_return;
         }},
        {QStringLiteral("reconnectCatchUp"), [this]() -> QCoro::Task<> {
             // The route to the back office as the master-till rule gives it: a slave whose
             // master answers reaches it through the master, whatever its own link.
             if (NetworkGate::instance())
                 ReconnectCatchUp::start(till_sync::MasterPos::canSyncRx(), realtimeEvents());
             co_return;
         }},
        // The order history's texts are set once, unseen, from the turn of the event loop after
        // the first screen's frame, so that its first open does not rasterise every glyph it shows.
        {QStringLiteral("historyTexts"), []() -> QCoro::Task<> {
             history::drawHistoryTextsAhead();
             co_return;
         }},
        {QStringLiteral("idleLock"), [this]() -> QCoro::Task<> {
             services_->idleLock = std::make_unique<IdleLockService::Link>(
                 IdleLockService::LockAction{[this] { lockAction(); }});  // not awaited
             IdleActivityDetector::install(*idleLock_);
             co_return;
         }},
    };
}

void AppEntry::startWorkers()
{
    // Started in this fixed order, each once for the life of the process (one already held is
    // skipped), each reporting its own failures with "main.start<Name>":
    //   print queue (critical), print-log upload, printer health, cash-up-log upload,
    //   account-log upload, event-log upload, kitchen-display-log upload, payment-log upload,
    //   account sync, payment recovery, order-sync-failure-log upload, order outbox (critical),
    //   till sync; after the reconnect catch-up, the device-detail update.
    // A worker joins this list, at its place, with the area that builds it:
    //   startPermanentWorker<PrintQueueWorker>(printWorker_, QStringLiteral("main.startPrintQueueWorker"),
    //                                          ErrorSeverity::critical);
    kitchen::PrintFailureToast* printFailures = printFailures_.get();
    startPermanentWorker<kitchen::PrintQueueWorker>(printWorker_, QStringLiteral("main.startPrintQueueWorker"), ErrorSeverity::critical,
                                                    [printFailures] {
                                                        kitchen::PrintWorkerConfig config;
                                                        config.firstPassDelayMs = 2000;
                                                        // Tells the queue's own notice of tickets not sent.
                                                        return std::make_unique<kitchen::PrintQueueWorker>(
                                                            DatabaseHelper::instance(), config, printFailures);
                                                    });
    // The queue kicks its sender when a job is stored.
    kitchen::PrintQueueWorker* printWorker = printWorker_.get();
    printQueue_->kickWorker = [printWorker] {
        if (printWorker)
            printWorker->kick();
    };
    // The log uploads reach the back office by the master-till rule; the print log's waits while
    // the print queue is sending.
    startPermanentWorker<kitchen::PrintLogSyncWorker>(printLogUpload_, QStringLiteral("main.startPrintLogSyncWorker"), ErrorSeverity::recoverable, [printWorker] {
        auto upload = std::make_unique<kitchen::PrintLogSyncWorker>(DatabaseHelper::instance(), till_sync::masterSyncReach());
        upload->printService().printWorkerBusy() = [printWorker] { return printWorker && printWorker->activeLanes() > 0; };
        return upload;
    });
    startPermanentWorker<kitchen::PrinterHealthWorker>(printerHealth_, QStringLiteral("main.startPrinterHealthWorker"),
                                                       ErrorSeverity::recoverable);
    startPermanentWorker<cashup::CashUpLogSyncWorker>(cashUpLogUpload_, QStringLiteral("main.startCashUpLogSyncWorker"), ErrorSeverity::recoverable, [] {
        return std::make_unique<cashup::CashUpLogSyncWorker>(DatabaseHelper::instance(), till_sync::masterSyncReach());
    });
    accounts::AccountLogSyncService* accountLogSync = accountLogSync_.get();
    startPermanentWorker<accounts::AccountLogSyncWorker>(accountLogUpload_, QStringLiteral("main.startAccountLogSyncWorker"), ErrorSeverity::recoverable, [accountLogSync] {
        return std::make_unique<accounts::AccountLogSyncWorker>(*accountLogSync, till_sync::masterSyncReach());
    });
    startPermanentWorker<eventlog::FirebaseEventLogSyncWorker>(
        eventLogUpload_, QStringLiteral("main.startFirebaseEventLogSyncWorker"), ErrorSeverity::recoverable, [] {
            return std::make_unique<eventlog::FirebaseEventLogSyncWorker>(DatabaseHelper::instance(), till_sync::masterSyncReach());
        });
    startPermanentWorker<kdslog::KdsLogSyncWorker>(kdsLogUpload_, QStringLiteral("main.startKdsLogSyncWorker"), ErrorSeverity::recoverable, [this] {
        return std::make_unique<kdslog::KdsLogSyncWorker>(
            DatabaseHelper::instance(), [this] { return services_ ? services_->cart : nullptr; }, till_sync::masterSyncReach());
    });
    paymentlog::PaymentLogService* paymentLog = paymentLog_.get();
    startPermanentWorker<paymentlog::PaymentLogSyncWorker>(paymentLogUpload_, QStringLiteral("main.startPaymentLogSyncWorker"), ErrorSeverity::recoverable, [paymentLog] {
        return std::make_unique<paymentlog::PaymentLogSyncWorker>(*paymentLog, till_sync::masterSyncReach());
    });
    // Customer accounts: uploads of local changes, the back office's copies pulled (also by the
    // data sync), the other tills told of every change.
    // The accounts are the payment state's, built once for the process like it.
    accounts::VoucherController* vouchers = payments_ ? &payments_->accounts() : nullptr;
    if (static bool accountsInSync = false; !accountsInSync && vouchers) {
        accountsInSync = true;
        sync::DownSync::extraFullSyncSteps().push_back(
            {QStringLiteral("storeAccount"), 3, [vouchers](QWidget* context, std::shared_ptr<sync::DownSyncShared>) {
                 return fetchAccountsForSync(vouchers, context);
             }});
    }
    // The data sync and the menu-only refresh also learn which till the back office names master.
    if (static bool masterInSync = false; !masterInSync) {
        masterInSync = true;
        sync::DownSync::extraFullSyncSteps().push_back(till_sync::fetchMasterPosStep());
    }
    accounts::AccountSyncService* accountSync = accountSync_.get();
    // A merge of account copies (pulled or from another till) raises the accounts' revision.
    accountSync->bumpRevision = [vouchers] {
        if (vouchers)
            vouchers->bumpRevision();
    };
    startPermanentWorker<accounts::AccountSyncWorker>(accountSyncWorker_, QStringLiteral("main.startAccountSyncWorker"), ErrorSeverity::recoverable, [this, accountSync] {
        return std::make_unique<accounts::AccountSyncWorker>(*accountSync, till_sync::masterSyncReach(), [this] {
            if (till_sync::TillSyncService* tills = tillsNow())
                tills->accountsChanged();
        });
    });
    // Interrupted card payments: each gateway's terminal is asked about the payment it ran.
    startPermanentWorker<cardrecovery::PaymentRecoveryService>(
        paymentRecovery_, QStringLiteral("main.startPaymentRecoveryService"), ErrorSeverity::recoverable,
        [this] { return makePaymentRecovery(payments_.get()); });
    // The customer upload leaves customers taken from other tills to the till that has them; the
    // days go up through the cash-up of the running start.
    UpSync::install(std::make_unique<order_sync::OutboxUpSync>(
        [] { return till_sync::ForeignCustomersMemo::uuids(); },
        [this]() -> cashup::CashUpDaySync* { return services_ && services_->cashUp ? &services_->cashUp->daySync() : nullptr; },
        accountSync_.get(), accountLogSync_.get(),
        order_sync::RunningLogUploads{printLogUpload_.get(), eventLogUpload_.get(), kdsLogUpload_.get(), cashUpLogUpload_.get(),
                                    paymentLogUpload_.get()},
        outbox_.get()));
    startPermanentWorker<order_sync::OrderSyncFailureLogSyncWorker>(
        orderSyncFailureLogUpload_, QStringLiteral("main.startOrderSyncFailureLogWorker"), ErrorSeverity::recoverable, [] {
            return std::make_unique<order_sync::OrderSyncFailureLogSyncWorker>(DatabaseHelper::instance(), till_sync::masterSyncReach());
        });
    // The order outbox's worker the start built (starting it again does nothing).
    if (outbox_) {
        try {
            outbox_->start();
        } catch (const std::exception& e) {
            AppErrors::report(e, QStringLiteral("main.startOrderSyncWorker"), ErrorSeverity::critical);
        }
    }
    startPermanentWorker<DeviceDetailUpdateWorker>(
        deviceDetailUpdate_, QStringLiteral("main.startDeviceDetailUpdateWorker"), ErrorSeverity::recoverable, [this] {
            return std::make_unique<DeviceDetailUpdateWorker>(DeviceDetailUpdateWorker::Sources{
                [] { return appVersion().version; }, &AuthApiService::getDeviceId, connectivity_.get()});
        });
}

QCoro::Task<bool> AppEntry::run(AppViewController* controller, std::vector<Step> steps)
{
    QPointer<AppViewController> view(controller);
    rootShown_ = false;
    trace_.clear();
    services_ = std::make_unique<AppServices>();
    realtimeEvents();
    if (!printQueue_) {
        printFailures_ = std::make_unique<kitchen::PrintFailureToast>();
        // The jobs carry the store of the running start.
        printQueue_ = std::make_unique<kitchen::PrintQueueManager>(
            DatabaseHelper::instance(), printFailures_.get(), builtAppVersion(), [this]() -> kitchen::QueueRestaurant {
                if (!services_ || !services_->cart)
                    return {};
                const RestaurentDetailModel store = services_->cart->restaurantDetail.get();
                return {store.uuid, store.showYearInvoiceNumber.value_or(false)};
            });
    }
    services_->printQueue = printQueue_.get();
    if (!idleLock_)
        idleLock_ = std::make_unique<IdleLockService>([this] { return IdleLockConfig::currentTimeout(services_ ? services_->cart : nullptr); });
    if (!paymentLog_)
        paymentLog_ = std::make_unique<paymentlog::PaymentLogService>(DatabaseHelper::instance());
    if (!accountSync_)
        accountSync_ = std::make_unique<accounts::AccountSyncService>();
    if (!accountLogSync_)
        accountLogSync_ = std::make_unique<accounts::AccountLogSyncService>(data::AccountLogService(DatabaseHelper::instance()));
    for (auto& step : steps) {
        std::exception_ptr failure;
        try {
            auto running = step.run();
            co_await std::move(running);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            const QString reason = describe(failure);
            AppErrors::report(step.name + QStringLiteral(": ") + reason, {}, QStringLiteral("uncaught-zone"),
                              ErrorSeverity::critical);
            if (!rootShown_) {
                if (Navigator* nav = navigatorOf(view.data()))
                    nav->pushAndClear(new StartFailurePage(reason), QStringLiteral("StartFailurePage"));
            }
            co_return false;
        }
        trace_ << step.name;
    }
    co_return true;
}

// ---- hooks the entry fills ----

QCoro::Task<> AppEntry::lockAction()
{
    QPointer<Navigator> nav = Navigator::instance();
    if (!nav)
        co_return;
    showToast(QStringLiteral("Screen locked due to inactivity."));
    co_await Clock::instance().delay(1500);
    if (!nav || !nav->top())
        co_return;
    const bool tablet = nav->layout() == LayoutKind::Tablet;
    const QString route = tablet ? routes::welcome : routes::welcomeMobile;
    qDebug().noquote() << QStringLiteral("🔒 idle lock navigating to the PIN screen (tablet=%1)")
                              .arg(tablet ? QStringLiteral("true") : QStringLiteral("false"));
    nav->push(createScreen(route), route);
}

}  // namespace tabrune


