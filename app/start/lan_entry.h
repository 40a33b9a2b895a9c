#pragma once
// The till's LAN side joined to the rest at start: the kitchen display link the cart is built with,
// the kitchen displays' messages to the home screen, the master till from the back office's
// packets and events, the master relay, and the LAN server once the home screen has the
// restaurant's detail.

#include "core/lifecycle/scoped_link.h"
#include "data/sync/realtime_event_service.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <memory>
#include <nlohmann/json.hpp>

namespace tabrune {

class TableController;
class MenuListController;

namespace order_sync {
class ClosedElsewhereNotes;
}

namespace till_sync {
class DatabaseTillOrderStore;
class TillDiscoveryService;
struct TillDiscoveryInputs;
class PosReceiver;
class TillSyncDriver;
class TillSyncInbox;
class TillSyncService;
}  // namespace till_sync

// The LAN side of the till, built once for the process: the discovery of the other tills of the
// restaurant (with the master till's rule), its LAN server (the kitchen displays' and the other
// tills' port; the lines the displays report go to the home screen's bell and drawer; a till that
// asks for this one is noted in the discovery), this till's orders as the other tills see them (an
// open order another till finished is noted in the notes of orders closed elsewhere), then, at the
// first connection of the LAN, the master till's link to the discovery (the master till is watched
// and the relay through it installed from then on), the inbox of what the other tills push and the
// sync service, and once the LAN server runs, the driver of the pushes and catch-ups. The LAN
// server, the outbox, the account sync, the reset and the network tab are handed the sync service;
// the home screen's scan, the reset, the realtime events' forwarding and the network tab the
// discovery.
struct LanServices {
    explicit LanServices(order_sync::ClosedElsewhereNotes& closedElsewhere);
    // The same with the discovery's own address and hosts given (a till of a test run beside
    // another on one machine); the master till's part of `discoveryInputs` is replaced by the
    // master till's rule, as the start hands it.
    LanServices(order_sync::ClosedElsewhereNotes& closedElsewhere, const till_sync::TillDiscoveryInputs& discoveryInputs);
    ~LanServices();
    LanServices(const LanServices&) = delete;
    LanServices& operator=(const LanServices&) = delete;

    std::unique_ptr<till_sync::TillDiscoveryService> discovery;
    std::unique_ptr<till_sync::PosReceiver> receiver;
    std::unique_ptr<till_sync::DatabaseTillOrderStore> orders;
    std::unique_ptr<till_sync::TillSyncInbox> inbox;
    std::unique_ptr<till_sync::TillSyncService> tills;
    std::unique_ptr<till_sync::TillSyncDriver> driver;
    // The master till's rule reaches `discovery` through this link while it lives (none before the
    // first connection: no master till is reached).
    std::unique_ptr<ScopedLink<till_sync::TillDiscoveryService*>> masterLink;
    // The inbox's screen refresh joined to the cart and tables of the latest connection.
    QMetaObject::Connection screensRefresh;
};

namespace cartport {
class KitchenDisplayPort;
}

// The kitchen display link the start gives the cart (`CartPorts.kitchenDisplay`): the LAN posts,
// with what was not sent kept in the kitchen-display send log (its rows name the restaurant and
// displays of the cart `cart` gives, the start's).
std::shared_ptr<cartport::KitchenDisplayPort> kitchenDisplayLink(std::function<const MenuListController*()> cart);
// After the screens' hooks are connected (again after each new connection of them); an order
// stored from another till (once the inbox's pause after it ended) reloads `cart` when it shows
// that order and raises `tables`' order event. The first connection builds `lan`'s inbox and sync service and hands them to the LAN server.
void connectLan(MenuListController& cart, TableController& tables, RealtimeEventService& events, LanServices& lan);
// Once the kitchen displays are known (a scan found them), the display sends a kill or an
// outage cut short go out again: the open orders' lines the kitchen printer has had and the
// displays have not. Each call replaces the listener of the one before; the listener's
// context (a child of the list's notifier) is returned, and deleting it stops the listening.
QObject* resumeDisplaySendsWhenFound(MenuListController& menu);
// Once the store's settings say kitchen tickets print by themselves (now, or when they arrive),
// once per call: the placed lines of open orders that a kill inside "Save" kept from their
// kitchen ticket are sent to the kitchen. The listener's context (a child of the settings'
// notifier, replaced on each call) is returned; deleting it stops the listening.
QObject* resumeKitchenTicketsWhenReady(MenuListController& menu);
// The master till named by the back office in a device packet ("masterPosDeviceId",
// "masterPosDeviceName").
void applyMasterPosPacket(const nlohmann::ordered_json& packet);
// The LAN's part of what the realtime events ask: the master till and the forwarding to the
// tills `lan`'s discovery finds.
void addLanEventNeighbours(RealtimeEventService::Neighbours& realtime, LanServices& lan);
// Binds whichever of the two LAN ports is not bound yet (a failure is reported and the caller
// goes on), then starts `lan`'s driver of the pushes and catch-ups once.
void startLanServer(const QString& restaurantUuid, LanServices& lan);
// The same on the address and ports given (a till of a test run beside another on one machine).
void startLanServer(const QString& restaurantUuid, const QHostAddress& address, quint16 kdsPort, quint16 tillPort,
                    LanServices& lan);

}  // namespace tabrune
