#include "start/lan_entry.h"

#include "core/config/constant.h"
#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "data/sync/realtime_event_service.h"
#include "features/auth/auth_api_service.h"
#include "features/auth/login_controller.h"
#include "features/kds/kds_display_port.h"
#include "features/kds/kds_order_controller.h"
#include "features/cart/menu_list_controller.h"
#include "features/tables/order_update_receiver.h"
#include "features/tables/table_controller.h"
#include "features/till_sync/master_pos.h"
#include "features/till_sync/pos_receiver.h"
#include "features/till_sync/till_discovery.h"
#include "features/till_sync/till_sync_service.h"
#include "features/till_sync/till_order_store.h"
#include "features/till_sync/till_sync_driver.h"
#include "features/till_sync/till_sync_startup.h"

#include <QDebug>
#include <QPointer>

namespace tabrune {

namespace {

// Copies from another till were stored or orders removed: the open cart, when it is one of
// them, and the home screen show it.
QCoro::Task<> showStoredOrders(MenuListController* cart, QStringList localOrderIds, QPointer<TableController> tables)
{
    if (cart && !cart->orderId.get().isEmpty() && localOrderIds.contains(cart->orderId.get())) {
        auto reloaded = co_await cart->fetchCartData();
        (void)reloaded;
    }
    if (tables)
        tables->raiseOrderEvent();
}

// The pushes of this till's order changes and the catch-up from the other tills, once a
// signed-in till has its LAN server.
void startTillSyncDriver(LanServices& lan)
{
    try {
        if (!lan.tills || lan.driver)
            return;
        lan.driver = std::make_unique<till_sync::TillSyncDriver>(*lan.orders, *lan.tills);
        auto starting = lan.driver->start();  // not awaited
        (void)starting;
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("main.startTillSync"), ErrorSeverity::recoverable);
    }
}

}  // namespace

namespace {

till_sync::TillDiscoveryInputs withMasterTillRule(till_sync::TillDiscoveryInputs inputs)
{
    const till_sync::TillDiscoveryInputs rule = till_sync::masterTillDiscoveryInputs();
    inputs.masterId = rule.masterId;
    inputs.isMaster = rule.isMaster;
    return inputs;
}

}  // namespace

LanServices::LanServices(order_sync::ClosedElsewhereNotes& closedElsewhere)
    : LanServices(closedElsewhere, till_sync::TillDiscoveryInputs{})
{
}

LanServices::LanServices(order_sync::ClosedElsewhereNotes& closedElsewhere, const till_sync::TillDiscoveryInputs& discoveryInputs)
    : discovery(std::make_unique<till_sync::TillDiscoveryService>(withMasterTillRule(discoveryInputs))),
      receiver(std::make_unique<till_sync::PosReceiver>(discovery.get())),
      orders(std::make_unique<till_sync::DatabaseTillOrderStore>(
          DatabaseHelper::instance(), till_sync::DatabaseTillOrderStore::ContextSource{}, &closedElsewhere))
{
    // Neither LAN port opened, also at the second attempt: the tables screen goes on without them.
    QObject::connect(receiver.get(), &till_sync::PosReceiver::startFailed, receiver.get(), [](const QString& error) {
        AppErrors::report(error, {}, QStringLiteral("TabsScreen.startKdsServer"), ErrorSeverity::recoverable);
    });
}

LanServices::~LanServices() = default;

void startLanServer(const QString& restaurantUuid, LanServices& lan)
{
    startLanServer(restaurantUuid, QHostAddress::AnyIPv4, quint16(Constant::kdsPort), quint16(Constant::tillSyncPort), lan);
}

void startLanServer(const QString& restaurantUuid, const QHostAddress& address, quint16 kdsPort, quint16 tillPort,
                    LanServices& lan)
{
    till_sync::PosReceiver& receiver = *lan.receiver;
    if (receiver.kdsServer() && receiver.tillServer()) {
        qDebug().noquote() << QStringLiteral("⚠️ KDS server already running on port %1").arg(receiver.kdsPort());
        return;
    }
    receiver.ownRestaurantUuid = restaurantUuid;
    receiver.startServer(address, kdsPort, tillPort);
    startTillSyncDriver(lan);
}

void applyMasterPosPacket(const nlohmann::ordered_json& packet) { till_sync::MasterPos::applyFromPacket(packet); }

void addLanEventNeighbours(RealtimeEventService::Neighbours& realtime, LanServices& lan)
{
    // The master till named by the back office in its events, and the master's forwarding.
    realtime.applyMasterPos = [](const EventMap& packet) { till_sync::MasterPos::applyFromPacket(packet); };
    realtime.isMaster = [] { return till_sync::MasterPos::isMaster(); };
    // A slave whose master answers takes the events its master relays, with or without its own link.
    realtime.canSyncNow = [] { return till_sync::MasterPos::canSyncNow(); };
    realtime.forwardToTills = [discovery = lan.discovery.get()](const EventMap& event) {
        till_sync::TillSyncService::forwardEventToTills(discovery, event);
    };
}

namespace {

// A listener lives with a child of the notifier it listens to, named `name`: a new one replaces
// the one an earlier call left.
QObject* freshListenerContext(ObservableNotifier* notifier, const QString& name)
{
    delete notifier->findChild<QObject*>(name, Qt::FindDirectChildrenOnly);
    auto* context = new QObject(notifier);
    context->setObjectName(name);
    return context;
}

}  // namespace

QObject* resumeDisplaySendsWhenFound(MenuListController& menu)
{
    QObject* context = freshListenerContext(menu.kdsDevices.notifier(), QStringLiteral("resumeDisplaySends"));
    MenuListController* controller = &menu;
    menu.kdsDevices.listen(context, [controller](const QStringList& devices) {
        if (devices.isEmpty())
            return;
        auto resuming = controller->orderActions().resumeDisplaySends();  // not awaited
        Q_UNUSED(resuming);
    });
    return context;
}

QObject* resumeKitchenTicketsWhenReady(MenuListController& menu)
{
    QObject* context = freshListenerContext(menu.restaurantDetail.notifier(), QStringLiteral("resumeKitchenTickets"));
    MenuListController* controller = &menu;
    const auto resume = [controller, context = QPointer<QObject>(context)](const auto& detail) {
        if (!context || context->property("resumed").toBool() || !detail.kot.value_or(false) ||
            !detail.autoPrintKot.value_or(false))
            return;
        context->setProperty("resumed", true);
        auto resuming = controller->orderActions().resumeKitchenTickets();  // not awaited
        Q_UNUSED(resuming);
    };
    menu.restaurantDetail.listen(context, resume);
    resume(menu.restaurantDetail.get());
    return context;
}

std::shared_ptr<cartport::KitchenDisplayPort> kitchenDisplayLink(std::function<const MenuListController*()> cart)
{
    return std::make_shared<kds::KdsDisplayPort>(kdslog::KdsSendLog(DatabaseHelper::instance(), std::move(cart)));
}

void connectLan(MenuListController& cart, TableController& tables, RealtimeEventService& events, LanServices& lan)
{
    using Json = nlohmann::ordered_json;

    // What the kitchen displays and the master till send to this till's LAN server.
    till_sync::PosReceiver& receiver = *lan.receiver;
    // A display's bump reaches the order's rows whatever screen is open.
    receiver.receivedOrders.onOrderReceived = [](const Json& message) {
        auto applied = OrderUpdateReceiver::processOrder(message);  // not awaited
        Q_UNUSED(applied);
    };
    receiver.onMasterEvent = [events = &events](const Json& event) { events->handleEventMessage(event, QStringLiteral("master")); };

    // The exchange of orders between the tills, over this till's order store.
    till_sync::DatabaseTillOrderStore& store = *lan.orders;
    // The master till's rule linked to the discovery, the master watched and the relay through it
    // (once), then the inbox and the sync service (once), handed to the LAN server.
    if (!lan.masterLink) {
        lan.masterLink = std::make_unique<till_sync::MasterPos::Link>(lan.discovery.get());
        till_sync::startMasterRelay(*lan.discovery);
    }
    if (!lan.tills) {
        // The realtime events are built once for the process, as the inbox: their queue of order
        // downloads outlives every start.
        lan.inbox = std::make_unique<till_sync::TillSyncInbox>(store, &events.orderDownloads());
        lan.tills = std::make_unique<till_sync::TillSyncService>(store, *lan.inbox, lan.discovery.get());
    }
    receiver.tills = lan.tills.get();
    // What the inbox stored is shown once a pause follows it. The LAN's inbox lives for the
    // process, the cart only for its start (a sign-out ends it): a copy stored once the cart is
    // gone is shown on the tables alone.
    QObject::disconnect(lan.screensRefresh);
    QPointer<TableController> shownTables(&tables);
    lan.screensRefresh = QObject::connect(
        lan.inbox.get(), &till_sync::TillSyncInbox::refreshScreens, lan.inbox.get(),
        [cart = &cart, alive = cart.liveness(), shownTables](const QStringList& localOrderIds) {
            auto shown = showStoredOrders(alive.expired() ? nullptr : cart, localOrderIds, shownTables);  // not awaited
            (void)shown;
        });
    // Discovery of the other tills: its timers now.
    lan.discovery->start();
    // Its first scan when the home screen has loaded, and the LAN server's start with the
    // restaurant's uuid: the home screen's services (the entry's).
}

}  // namespace tabrune
