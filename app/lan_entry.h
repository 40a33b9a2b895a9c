#pragma once
// The till's LAN side joined to the rest at start: the kitchen display link the cart is built with,
// the kitchen displays' messages to the home screen, the master till from the back office's
// packets and events, the master relay, and the LAN server once the home screen has the
// restaurant's detail.

#include "data/sync/realtime_event_service.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <memory>
#include <nlohmann/json.hpp>

namespace tabrune {

class TableController;
class MenuListController;

namespace cartport {
class KitchenDisplayPort;
}

// The kitchen display link the start gives the cart (`CartPorts.kitchenDisplay`): the LAN posts,
// with what was not sent kept in the kitchen-display send log.
std::shared_ptr<cartport::KitchenDisplayPort> kitchenDisplayLink();
// After the screens' hooks are connected (again after each new connection of them); an order
// stored from another till reloads `cart` when it shows that order and raises `tables`' order event.
void connectLan(MenuListController& cart, TableController& tables, RealtimeEventService& events);
// Once the kitchen displays are known (a scan found them), the display sends a kill or an
// outage cut short go out again: the open orders' lines the kitchen printer has had and the
// displays have not. Each call replaces the listener of the one before; the listener's
// context (a child of the list's notifier) is returned, and deleting it stops the listening.
QObject* resumeDisplaySendsWhenFound(MenuListController& menu);
// The master till named by the back office in a device packet ("masterPosDeviceId",
// "masterPosDeviceName").
void applyMasterPosPacket(const nlohmann::ordered_json& packet);
// The LAN's part of what the realtime events ask: the master till and the forwarding to tills.
void addLanEventNeighbours(RealtimeEventService::Neighbours& realtime);
// Binds whichever of the two LAN ports is not bound yet; a failure is reported and the caller
// goes on.
void startLanServer(const QString& restaurantUuid);
// The same on the address and ports given (a till of a test run beside another on one machine).
void startLanServer(const QString& restaurantUuid, const QHostAddress& address, quint16 kdsPort, quint16 tillPort);

}  // namespace tabrune
