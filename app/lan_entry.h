#pragma once
// The till's LAN side joined to the rest at start: the kitchen display link behind the cart,
// the kitchen displays' messages to the home screen, the master till from the back office's
// packets and events, the master relay, and the LAN server once the home screen has the
// restaurant's detail.

#include <QString>

namespace tabrune {

class TableController;

// After the screens' hooks are connected (again after each new connection of them); an order
// stored from another till raises `tables`' order event.
void connectLan(TableController& tables);
// Binds whichever of the two LAN ports is not bound yet; a failure is reported and the caller
// goes on.
void startLanServer(const QString& restaurantUuid);

}  // namespace tabrune
