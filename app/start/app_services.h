#pragma once
// What the start order builds and owns for the life of the process, in the order it builds it.
//
// Each area that needs collaborators has a services struct of its own in its feature folder
// (references and owned objects, no global hooks); the start order makes the objects here, fills
// each area's struct from them, and hands the struct to the route that builds the area's screens.
// Nothing here is found by a getter: a screen or service receives what it uses when it is built.
//
// Members are added where their area is built, in start order, each with a line saying what it
// is for.

#include "start/gate_menu_refresh.h"

#include "core/network/networking_manager.h"
#include "data/reset/app_reset_service.h"
#include "data/sync/realtime_event_service.h"
#include "features/auth/auth_api_service.h"
#include "features/auth/login_controller.h"  // completes what the sign-in calls point at
#include "features/lock/idle_lock_service.h"
#include "features/floor_editor/floor_editor_controller.h"
#include "features/order_sync/finished_orders_memo_link.h"
#include "features/order_sync/order_sync_service.h"
#include "features/home/home_services.h"
#include "features/store_data_sync/sync_services.h"
#include "features/tables/customer_request_service.h"
#include "features/tables/table_controller.h"

#include <functional>
#include <memory>

namespace tabrune::card_terminal {
class AdyenTerminalClient;
class WindcavePaymentService;
}  // namespace tabrune::card_terminal

namespace tabrune::payment {
class PaymentController;
}

namespace tabrune::account_screens {
class AccountOrderDetailService;
}

namespace tabrune::bill {
class AccountTicketBuilder;
struct BillSettings;
}

namespace tabrune::kitchen {
class PrintQueueManager;
}

namespace tabrune::kds {
class KdsHealth;
class KdsOrderController;
}

namespace tabrune {

class CustomerController;
class HistoryApi;
class SyncJsonLogService;
class SyncController;
class MenuListController;

namespace order_entry {
class OrderActionState;
struct OrderEntryServices;
}  // namespace order_entry

namespace refund {
class RefundService;
}

namespace remote_print {
class PushPrintHandler;
class RemotePrintPoller;
}  // namespace remote_print

namespace cashup {
class CashUpController;
class DayStateService;
class DayAutoCycleService;
class CashUpPaymentGate;
}  // namespace cashup

struct AppServices {
    AppServices();
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    // The till's print queue (owned by the entry for the life of the process): every screen and
    // service that prints (bills, kitchen tickets, receipts, the cash drawer, the print logs) is
    // handed it.
    kitchen::PrintQueueManager* printQueue = nullptr;
    // The cart and menu controller, built with its ports (`CartPorts`) at each start and owned
    // here: it goes with this start's services, after everything below that holds it.
    std::unique_ptr<MenuListController> ownedCart;
    MenuListController* cart = nullptr;
    // The cart linked for the order down-sync's static operations (`AppController::CartLink`): a
    // copy of the order open on it merges live and it reloads after a store.
    std::unique_ptr<ScopedLink<std::function<MenuListController*()>>> downSyncCart;
    // The till-to-till sync's memo of finished orders, linked for the order down-sync and the
    // closed-elsewhere notes (`order_sync::FinishedOrdersMemoLink`).
    std::unique_ptr<ScopedLink<order_sync::FinishedOrdersMemoHooks>> finishedOrdersMemo;
    // What every order upload runs first (`order_sync::OrderSyncService::Link`): the customers and
    // addresses made on this till go up before the order that names them.
    std::unique_ptr<order_sync::OrderSyncService::Link> orderUploads;
    // The order's customer form: what staff type about a takeaway, delivery or tab customer and
    // the token prefix chosen last (the home and order screens).
    std::unique_ptr<CustomerController> customers;
    // The trading day's local records, back-office calls, tips and round-off (the cash-up).
    std::unique_ptr<cashup::CashUpController> cashUp;
    // Whether a trading day is open, with the once-per-run repair of duplicate open days.
    std::unique_ptr<cashup::DayStateService> dayState;
    // The automatic day cycle at the restaurant's force-open and force-close times.
    std::unique_ptr<cashup::DayAutoCycleService> dayCycle;
    // Payment waits for an open trading day (the payment screens' tender taps ask it).
    std::unique_ptr<cashup::CashUpPaymentGate> paymentGate;
    // The sign-in controller of now, made afresh on each start's cart in the process's one slot
    // (`AppEntry`): the sign-in, device and lock screens, the app-start controller, the drawer's
    // logo and the home's tab dialog get the slot; the lock-out logout renews its controller.
    LoginSlot* logins = nullptr;
    // What the bills print with (`bill::BillSettingsLink`): this start's cart and the sign-in
    // controller of now.
    std::unique_ptr<ScopedLink<std::function<bill::BillSettings()>>> billSettings;
    // Whose staff list the drawer rights and guarded actions are read from (`DrawerAccess::Link`).
    std::unique_ptr<ScopedLink<LoginSlot*>> drawerAccess;
    // The restaurant the LAN key is bound to (`TillSyncKey::RestaurantLink`): this start's cart's.
    std::unique_ptr<ScopedLink<std::function<QString()>>> lanKeyRestaurant;
    // The back-office client's link to the screens (dialogs, reset, logout, sign-in screens).
    std::unique_ptr<NetworkingManager::ScreensLink> backOfficeScreens;
    // The in-memory sync payload log (what the order upload sent and the order down-sync
    // received), linked for the static back-office calls and the upload that record into it.
    std::unique_ptr<SyncJsonLogService> syncPayloads;
    std::unique_ptr<ScopedLink<SyncJsonLogService*>> syncPayloadsLink;
    // What logout and full reset stop and forget above the data layer, and the staff notice.
    std::unique_ptr<AppResetService::Link> reset;
    // The menu refresh the network gate's opening runs (built with the gate).
    std::unique_ptr<GateOpenedMenuRefresh> gateMenuRefresh;
    // What the realtime events ask of the screens, the LAN and the order sync.
    std::unique_ptr<RealtimeEventService::Link> realtime;
    // What device binding asks of the bill logo and the master till.
    std::unique_ptr<AuthApiService::Link> binding;
    // What the idle lock runs when it fires: the notice, then the employee sign-in.
    std::unique_ptr<IdleLockService::Link> idleLock;
    // The floors, tables and order tabs shared by the home screens, the editor, the order dialogs,
    // the realtime and LAN joins and the order down-sync's conflict follow-up.
    std::unique_ptr<TableController> tables;
    // The service requests raised at tables (chips on the home screen's tiles).
    std::unique_ptr<CustomerRequestService> customerRequests;
    // The floor-plan editor's state: the floor chosen last outlasts the screen.
    std::unique_ptr<FloorEditorController> floorEditor;
    // Whether a sync runs and how the last one ended, and whether a menu update waits (the sync
    // screens, the drawer's badge and the realtime events).
    std::unique_ptr<SyncController> syncState;
    // What the sync screens receive: the sync state, the order store of the bulk sync and the drawer.
    std::unique_ptr<SyncServices> sync;
    // The lines kitchen displays report back (in memory): the home screen's bell and its drawer;
    // logout and the full reset clear them.
    std::unique_ptr<kds::KdsOrderController> kdsOrders;
    // What the home screens use; their routes build each screen with a copy.
    std::unique_ptr<HomeServices> home;
    // The busy flag of the order screen's buttons (cleared also by the cart's payment port).
    std::shared_ptr<order_entry::OrderActionState> orderActions;
    // What every order screen receives: the cart controller, the busy flag, the till's dialogs and actions.
    std::shared_ptr<order_entry::OrderEntryServices> orderEntry;
    // The customer-account tickets (payment receipts, statements, the accounts report), on the
    // till's database and print queue; shared with the payment state and the Accounts screens.
    std::shared_ptr<bill::AccountTicketBuilder> accountTickets;
    // Refunds of past orders' settlements, built with the payment state (the order history's
    // refund dialog starts them with `RefundService::processRefund`); carries on unfinished ones.
    std::unique_ptr<refund::RefundService> refunds;
    // The back office's print requests: the handler checks and prints each (also those the
    // realtime events bring); the poll fetches and answers them beside the realtime events.
    std::unique_ptr<remote_print::PushPrintHandler> pushPrint;
    std::unique_ptr<remote_print::RemotePrintPoller> printRequests;
    // The back office's order history (it holds nothing): the history screen's route and the
    // account orders below read the back office through it.
    std::unique_ptr<HistoryApi> historyApi;
    // The back office's copies of the orders charged to customer accounts (the account
    // statement's order lines and bill reprints), kept in memory and for 15 days on disk.
    std::unique_ptr<account_screens::AccountOrderDetailService> accountOrders;
    // Whether the kitchen displays answer, checked while a screen shows it (the "KDS" tab of
    // "Printers & KDS" and the store's network tab).
    std::unique_ptr<kds::KdsHealth> kdsHealth;
};

}  // namespace tabrune
