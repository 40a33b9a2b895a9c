/*
 * Builds three tables about the late-bound parts of the program: hooks that can be tested, members
 * filled after their owner is made, and the places that read a process-wide link. In the hook
 * table an entry pairs a name with a test that looks the owner up again whenever it runs, so its
 * answer follows the running start and not the moment the table was made. Templates and macros
 * turn one list of member names into both the entries and a compile-time count check. The other
 * two tables are plain text, so renames must be carried into them by hand.
 */
#include "start/hook_list.h"

#include "start/app_entry.h"
#include "start/lan_entry.h"
#include "start/order_screen_wiring.h"

#include "core/network/networking_manager.h"
#include "data/api/back_office_api.h"
#include "data/reset/app_reset_service.h"
#include "data/sync/realtime_event_service.h"
#include "features/order_sync/finished_orders_memo_link.h"
#include "features/accounts/account_sync.h"
#include "features/auth/auth_api_service.h"
#include "features/auth/login_controller.h"
#include "features/bill/bot_logo.h"
#include "features/customer/customer_sync_service.h"
#include "features/lock/idle_lock_service.h"
#include "features/cart/menu_list_controller.h"
#include "features/navigation/network_mode_toggle.h"
#include "features/order_sync/order_sync_service.h"
#include "features/print_queue/print_failure_notice.h"
#include "features/print_queue/print_queue_manager.h"
#include "features/payment/payment_controller.h"
#include "features/store_data_sync/down_sync.h"
#include "features/store_data_sync/sync_page.h"
#include "features/store_data_sync/sync_screen.h"
#include "features/till_sync/pos_receiver.h"
#include "features/till_sync/till_sync_key.h"

#include <cstddef>
#include <initializer_list>
#include <iterator>

namespace tabrune {

namespace {

// Converts to any member type; only named in unevaluated checks.
struct AnyMember {
    // `T` is deduced from the member being initialised, so one type fits members of unrelated
    // types. It has no body because a `requires` check never runs it; a real call would fail at
    // link time.
    template <class T>
    operator T() const;  // NOLINT: implicit on purpose
};

// The number of members of the aggregate `T`: the most initialisers its braces take.
template <class T, class... Taken>
constexpr std::size_t memberCount()
{
    // Tries one more initialiser than the last round and stops when the braces no longer accept
    // it. For a struct with two members, one and two `AnyMember`s compile and three do not, so the
    // pack holds two and the result is 2. `T` has to stay an aggregate: with a constructor of its
    // own, the braces would measure the constructor's parameters instead.
    if constexpr (requires { T{Taken{}..., AnyMember{}}; })
        return memberCount<T, Taken..., AnyMember>();
    else
        return sizeof...(Taken);
}

// Erases the member's own type, so that functions, pointers and other testable members of one
// struct fit in a single vector.
template <class T>
struct Member {
    // Not owned. The macros pass string literals made with `#m`, which live as long as the
    // program.
    const char* name;
    // Takes the owner as an argument instead of keeping one, so the same test works on whichever
    // object is current when it is asked.
    std::function<bool(const T&)> isSet;
};

// `M` is deduced from the pointer to member, so the macro needs to write just the name and
// `&T::name`. A name that is not a member of `T` stops the build here.
template <class T, class M>
Member<T> member(const char* name, M T::*field)
{
    // The cast is explicit because `std::function` and smart pointers convert to bool only on
    // request. An empty function or a null pointer therefore reads as not set. A field with no
    // conversion to bool cannot be listed.
    return {name, [field](const T& owner) { return static_cast<bool>(owner.*field); }};
}

// Adds one entry per member and evaluates none of them. `access` is a callable that yields the
// owner, not the owner itself, so an entry can be made before the object it asks about exists.
template <class T, class Access>
void addMembers(std::vector<DeclaredHook>& out, const QString& label, Access access, std::vector<Member<T>> members)
{
    // The reference is not const because the test is moved out of this function's own copy of the
    // list; the name stays in place for the label.
    for (Member<T>& m : members) {
        auto test = std::move(m.isSet);
        // With the label `IdleLockService::LockAction` and the member `lock`, the name becomes
        // `IdleLockService::LockAction.lock`. `access()` runs inside the lambda, so each question
        // fetches the owner afresh. Both captures are copies, as the entry outlives this call.
        out.push_back({label + QLatin1Char('.') + QLatin1String(m.name), [access, test] { return test(access()); }});
    }
}

}  // namespace

// One macro step per member: `f(Type, member)`.
#define TABRUNE_HOOK_PARENS ()
// The preprocessor does not expand a macro inside itself, so the loop over the members advances
// one step per rescan. Four nested calls on each of three levels give 4 x 4 x 4 = 64 calls of
// `TABRUNE_HOOK_EXPAND1` alone, well above the longest list here, the 18 members of
// `RealtimeEventService::Neighbours`. A list that outgrew the rescans would leave an unexpanded
// macro name behind and fail the build.
#define TABRUNE_HOOK_EXPAND(...) TABRUNE_HOOK_EXPAND3(TABRUNE_HOOK_EXPAND3(TABRUNE_HOOK_EXPAND3(TABRUNE_HOOK_EXPAND3(__VA_ARGS__))))
#define TABRUNE_HOOK_EXPAND3(...) TABRUNE_HOOK_EXPAND2(TABRUNE_HOOK_EXPAND2(TABRUNE_HOOK_EXPAND2(TABRUNE_HOOK_EXPAND2(__VA_ARGS__))))
#define TABRUNE_HOOK_EXPAND2(...) TABRUNE_HOOK_EXPAND1(TABRUNE_HOOK_EXPAND1(TABRUNE_HOOK_EXPAND1(TABRUNE_HOOK_EXPAND1(__VA_ARGS__))))
// Changes nothing in its arguments; passing through it is what makes the preprocessor scan them
// once more.
#define TABRUNE_HOOK_EXPAND1(...) __VA_ARGS__
// `__VA_OPT__` makes an empty member list expand to nothing, instead of a step with no first
// member.
#define TABRUNE_HOOK_FOR_EACH(f, T, ...) __VA_OPT__(TABRUNE_HOOK_EXPAND(TABRUNE_HOOK_FOR_EACH_STEP(f, T, __VA_ARGS__)))
// Emits `f` for the first member and defers the rest. `TABRUNE_HOOK_FOR_EACH_AGAIN` is followed by
// `TABRUNE_HOOK_PARENS`, not by a parenthesis, so it is not yet a call in this scan. The next
// rescan sees `()` there and goes on: for `a, b` the first scan gives `f(T, a)` and a later one
// `f(T, b)`. After the last member `__VA_OPT__` drops the tail and the loop ends.
#define TABRUNE_HOOK_FOR_EACH_STEP(f, T, first, ...) \
    f(T, first) __VA_OPT__(TABRUNE_HOOK_FOR_EACH_AGAIN TABRUNE_HOOK_PARENS(f, T, __VA_ARGS__))
// Gives back the step's name without calling it; the arguments already standing behind it complete
// the call on the rescan.
#define TABRUNE_HOOK_FOR_EACH_AGAIN() TABRUNE_HOOK_FOR_EACH_STEP
// The comma belongs to the output: `remember, forget` becomes `"remember", "forget",`, and a
// braced list accepts the trailing one.
#define TABRUNE_HOOK_NAME(T, m) #m,
// For `lock` this yields `member("lock", &IdleLockService::LockAction::lock),`, one element of the
// vector `addMembers` takes.
#define TABRUNE_HOOK_MEMBER(T, m) member(#m, &T::m),

// Every member of the hook struct `Type`, reached through `access`; a member of the struct
// missing from the list fails the build.
#define TABRUNE_HOOK_STRUCT(out, Label, Type, access, ...)                                                        \
    do {                                                                                                          \
        constexpr const char* names[] = {TABRUNE_HOOK_FOR_EACH(TABRUNE_HOOK_NAME, Type, __VA_ARGS__)};            \
        static_assert(std::size(names) == memberCount<Type>(), Label " has a member missing from the hook list"); \
        addMembers<Type>(out, QStringLiteral(Label), []() -> const Type& { return access; },                     \
                         {TABRUNE_HOOK_FOR_EACH(TABRUNE_HOOK_MEMBER, Type, __VA_ARGS__)});                        \
    } while (false)

// The LAN server the start built (none before its first start).
static till_sync::PosReceiver* startReceiver()
{
    // Looked up on every call, so a test made before the LAN exists sees the receiver once there
    // is one. The result can be null, and callers check it before they touch a hook.
    LanServices* lan = AppEntry::instance().lan();
    return lan ? lan->receiver.get() : nullptr;
}

// Single hooks of a service or a static callback: `name` is how the list calls it.
#define TABRUNE_HOOK(out, name, expression) \
    out.push_back({QStringLiteral(name), [] { return static_cast<bool>(expression); }})

namespace {

// The ports of the cart the start built (none before a start).
const CartPorts& startedCartPorts()
{
    // Static, so the returned reference stays valid after the call and a caller has an object to
    // read even with no services or no cart.
    static const CartPorts none;
    AppServices* started = AppEntry::instance().services();
    return started && started->cart ? started->cart->ports() : none;
}

// What the Online/Offline switch gets from the running till now.
const NetworkModeServices& startedNetworkModeServices()
{
    // The hook macro's accessor returns a reference, so the value needs a home that outlives the
    // call. It is overwritten on each call: a reference kept from an earlier one shows the newer
    // values, and testing the five members refreshes it five times.
    static NetworkModeServices now;
    now = networkModeServices();
    return now;
}

}  // namespace

// Entries follow the order written below. The accessors and expressions sit in lambdas without
// captures, so they may use globals, statics and `AppEntry::instance()`, but no local variable of
// this function.
std::vector<DeclaredHook> declaredHooks()
{
    std::vector<DeclaredHook> out;

    // ---- what the start gives the links of the process-wide services (built with them) ----
    TABRUNE_HOOK_STRUCT(out, "NetworkingManager::Screens", NetworkingManager::Screens,
                        NetworkingManager::ScreensLink::current(), showLoader, hideLoader, sessionExpired, fullReset,
                        logout, showBrandCodeScreen, showLoginScreen, brandCodeScreenShowing, toast);
    TABRUNE_HOOK_STRUCT(out, "IdleLockService::LockAction", IdleLockService::LockAction, IdleLockService::Link::current(),
                        lock);
    TABRUNE_HOOK_STRUCT(out, "AppResetService::Neighbours", AppResetService::Neighbours, AppResetService::Link::current(),
                        stopListener, disarmIdleLock, resetTillSync, stopSyncs, tellStaff);

    // ---- hook structs and ports ----
    TABRUNE_HOOK_STRUCT(out, "RealtimeEventService::Neighbours", RealtimeEventService::Neighbours,
                        RealtimeEventService::Link::current(), recordEvent, isMaster, canSyncNow, forwardToTills,
                        applyMasterPos, applyCustomerRequest, markMenuSyncPending, clearMenuSyncPending, showSyncScreen,
                        askMenuUpdate, refreshTableLayout, forceOrderReplace, refreshAfterForceOrder, restaurantUuid, print,
                        accountEvent, hasNavigationContext, orderStore);
    TABRUNE_HOOK_STRUCT(out, "AuthApiService::Neighbours", AuthApiService::Neighbours, AuthApiService::Link::current(),
                        applyMasterPos, refreshBillLogo);
    // Reads through `startedCartPorts`, so these seven entries describe the cart of the running
    // start, also when a later start has replaced the one that was there when the list was built.
    TABRUNE_HOOK_STRUCT(out, "CartPorts", CartPorts, startedCartPorts(), cartLoader, lineTax, orderSync,
                        kitchenTicket, kitchenDisplay, payment, customer);
    TABRUNE_HOOK_STRUCT(out, "FinishedOrdersMemoHooks", order_sync::FinishedOrdersMemoHooks,
                        order_sync::FinishedOrdersMemoLink::current(), remember, forget);
    TABRUNE_HOOK_STRUCT(out, "OrderSyncService::Neighbours", order_sync::OrderSyncService::Neighbours,
                        order_sync::OrderSyncService::Link::current(), beforeUpload,
                        afterAccepted);
    TABRUNE_HOOK_STRUCT(out, "NetworkModeServices", NetworkModeServices, startedNetworkModeServices(), gate, role, canSync,
                        reportNetworkMode, showSyncMenuIfNeeded);
    TABRUNE_HOOK(out, "SyncServices.storeRequestTypes", AppEntry::instance().syncServices().storeRequestTypes);
    // The checks run left to right, so with no services or no cart the test answers false before
    // the hook is reached.
    TABRUNE_HOOK(out, "MenuListController.beforeSyncMenuPrompt",
                 AppEntry::instance().services() && AppEntry::instance().services()->cart &&
                     AppEntry::instance().services()->cart->beforeSyncMenuPrompt);

    // ---- what the start hands the payment state it built ----
    TABRUNE_HOOK(out, "PaymentState.quickOrderMenu",
                 AppEntry::instance().payments() && AppEntry::instance().payments()->quickOrderMenu);
    // ---- hooks of the LAN server the start built ----
    TABRUNE_HOOK(out, "PosReceiver.markServed", startReceiver() && startReceiver()->markServed);
    // The expression is a single macro argument, so a comma outside parentheses would split it.
    TABRUNE_HOOK(out, "PosReceiver.recallOrder", startReceiver() && startReceiver()->recallOrder);
    TABRUNE_HOOK(out, "PosReceiver.ownDeviceId", startReceiver() && startReceiver()->ownDeviceId);
    TABRUNE_HOOK(out, "PosReceiver.onMasterEvent", startReceiver() && startReceiver()->onMasterEvent);
    TABRUNE_HOOK(out, "PosReceiver.tills", startReceiver() && startReceiver()->tills);
    // The hook sits one object deeper; the dotted name is spelled exactly as `lateSlots` composes
    // it, so the two lists agree on it.
    TABRUNE_HOOK(out, "PosReceiver.receivedOrders.onOrderReceived",
                 startReceiver() && startReceiver()->receivedOrders.onOrderReceived);

    return out;
}

std::vector<LateSlot> lateSlots()
{
    std::vector<LateSlot> out;
    // Spreads one reason over several members, one entry each: the owner `PaymentController` with
    // `openDrawer` gives `PaymentController.openDrawer`. An owner whose members are late for
    // different reasons is added more than once.
    const auto add = [&out](const char* owner, const QString& why, std::initializer_list<const char*> members) {
        for (const char* member : members) {
            const QString name = QString::fromLatin1(owner) + QLatin1Char('.') + QString::fromLatin1(member);
            out.push_back({name, why});
        }
    };
    add("MenuListController",
        QStringLiteral("the cart is built from its ports alone; the Online notice it closes before its menu "
                       "question is the navigation feature's, which the cart may not know"),
        {"beforeSyncMenuPrompt"});
    // A state flag and not a callback, which is why `declaredHooks` has no test for it.
    add("MenuListController",
        QStringLiteral("not a collaborator: the menu question's open flag, cleared by the step that answers it"),
        {"syncMenuPromptOpen"});
    add("NetworkGate",
        QStringLiteral("the gate outlives a start (it is made once for the process); each start tells it what "
                       "losing, finding and opening the back office do with that start's services"),
        {"onInternetLost", "onInternetBack", "onOpened"});
    add("PrintQueueManager",
        QStringLiteral("the queue is built early, since the payment state and the cart's kitchen ticket print "
                       "through it; its sender is a worker, and workers start only after the first screen"),
        {"kickWorker"});
    add("PrintLogSyncService",
        QStringLiteral("the print log's upload is made inside its worker's start, after the print queue's "
                       "sender it waits for"),
        {"printWorkerBusy"});
    add("AccountSyncService",
        QStringLiteral("made before the start's steps run, and so before the payment state whose accounts' "
                       "revision a merge of account copies raises"),
        {"bumpRevision"});
    // `AppServices` holds these services in a `shared_ptr`, so a slot filled later is also seen
    // through pointers handed out earlier.
    add("OrderEntryServices",
        QStringLiteral("the order screens' services are made with the cart; what they open (the item and "
                       "customer dialogs, the tables' floors, the outbox's upload) is built later in the start, "
                       "and no order screen is shown before the start has filled them"),
        {"openItemDialog", "editLine", "moveLine", "openMiscItem", "openTabInfo", "openCustomerDialog", "saveOrder",
         "payOrder", "syncOrderDetailsChange", "afterPlaceOrder", "closeOrder", "deleteOrder", "floors",
         "queueUpload"});
    add("PosReceiver",
        QStringLiteral("the LAN server is made once for the process; its restaurant, the events it hands on and "
                       "the till-to-till service are those of the signed-in start, given when it connects"),
        {"ownRestaurantUuid", "receivedOrders.onOrderReceived", "onMasterEvent", "tills"});
    add("PaymentController",
        QStringLiteral("the display scan reads the payment state's own cart, the interrupted-card check is the "
                       "recovery's, which is built from the payment state, and the order outbox is built after "
                       "the payment state"),
        {"startDisplayScan", "orderUpload", "interruptedCards"});
    add("PaymentController",
        QStringLiteral("the drawer is the start's navigation, which the payment state is built before; it is "
                       "the drawer the Accounts screen opens"),
        {"openDrawer"});
    return out;
}

std::vector<LinkRead> linkReads()
{
    std::vector<LinkRead> out;
    // One entry per file that reads the link, with paths written as the includes write them. A
    // link and a file together identify an entry: `features/store_data_sync/down_sync.cpp` appears
    // under two links.
    const auto add = [&out](const char* link, const QString& why, std::initializer_list<const char*> files) {
        for (const char* file : files)
            out.push_back({QString::fromLatin1(link), QString::fromLatin1(file), why});
    };
    add("NetworkingManager::ScreensLink",
        QStringLiteral("the back-office client is made once for the process in the core layer, below every screen; "
                       "its loader, notices and the session's end are shown by the screens the start links"),
        {"core/network/networking_manager.cpp"});
    add("IdleLockService::Link",
        QStringLiteral("the idle lock is made once for the process, before any start; what it locks is the signed-in "
                       "start's, whose link ends with that start's services"),
        {"features/lock/idle_lock_service.cpp"});
    add("AuthApiService::Link",
        QStringLiteral("binding, pairing and the device check are static operations of the sign-in screens, which "
                       "routes build; the master till and the bill logo they hand on are areas above sign-in; the "
                       "data sync's steps are free functions of its plan and hand the new profile's bill logo on too"),
        {"features/auth/auth_api_service.cpp", "features/store_data_sync/down_sync.cpp"});
    // `AppServices::downSyncCart` holds this link and is declared after `ownedCart`. Members are
    // destroyed in reverse order, so the link object goes before the cart its function returns.
    add("AppController::CartLink",
        QStringLiteral("the order down-sync's operations are static, started by the realtime events, the sync screen "
                       "and an upload's conflict; the cart open on the till is the running start's"),
        {"features/order_sync/order_down_sync.h"});
    add("FinishedOrdersMemoLink",
        QStringLiteral("a finish is remembered from the static upload and merge operations; the memo of finished "
                       "orders belongs to the exchange with the other tills"),
        {"features/order_sync/finished_orders_memo_link.h"});
    add("OrderSyncService::Link",
        QStringLiteral("the order upload is a static operation of the outbox, the cart's sync and the order "
                       "down-sync; the customers it pushes first are sorted by the exchange with the other tills"),
        {"features/order_sync/order_sync_service.cpp"});
    add("BillSettingsLink",
        QStringLiteral("the static ticket builders of every printout read the bill's settings; they come from the "
                       "running start's cart and staff list"),
        {"features/bill/bill_settings_source.cpp"});
    add("DrawerAccess::Link",
        QStringLiteral("the rights are asked by many screens and dialogs with no sign-in area of their own (the "
                       "drawer, the guarded actions, the cash tender); a screen built with the slot reads that"),
        {"features/access/drawer_access.cpp"});
    add("RealtimeEventService::Link",
        QStringLiteral("the full sync's steps and the menu's live-order download are static operations of the sync "
                       "screens; the order store they fill, when none is handed in, is the realtime events' one"),
        {"features/cart/menu_remote_sync.cpp", "features/store_data_sync/down_sync.cpp"});
    add("RealtimeEventService::Link",
        QStringLiteral("a test seam: whether a navigator exists is asked of the link, and empty runs the till's own "
                       "check"),
        {"data/sync/reconnect_catch_up.cpp"});
    add("RealtimeEventService::Link",
        QStringLiteral("the realtime events' own read of what the start gives them: the service is made before the "
                       "start's services it calls, and outlives each start"),
        {"data/sync/realtime_event_service.h"});
    add("MasterPos::Link",
        QStringLiteral("the network gate and the log uploads ask for the master till before the LAN is built; the "
                       "LAN's services own the link to their discovery"),
        {"features/till_sync/master_pos.h"});
    add("TillSyncKey::RestaurantLink",
        QStringLiteral("the till-to-till key is derived in static operations of the LAN's requests and answers; its "
                       "restaurant is the running start's cart's"),
        {"features/till_sync/till_sync_key.cpp"});
    // `syncPayloadsLink` is declared after `syncPayloads` in `AppServices` and so is destroyed
    // before the log it points at; swapping the two members would reverse that.
    add("SyncJsonLogService::Link",
        QStringLiteral("the back-office client and the order upload record their payloads from static operations "
                       "of the layers below the start, which keeps the log"),
        {"data/sync/sync_json_log.cpp"});
    add("OrderDownSyncQueue::Link",
        QStringLiteral("order downloads are queued by static operations (an upload's conflict, the full sync); the "
                       "queue is the realtime events' (the outbox's worker is handed it when built)"),
        {"data/sync/order_down_sync_queue.cpp"});
    add("AppResetService::Link",
        QStringLiteral("logout, the full reset and the wipe are static operations of the sign-in, lock and sync "
                       "screens; what they stop above the data layer is the running start's"),
        {"data/reset/app_reset_service.cpp"});
    return out;
}

}  // namespace tabrune
