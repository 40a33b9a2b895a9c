// The navigation drawer with every entry (the badge and the marks on), and the Online/Offline
// switch's confirmation and notices.
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "features/navigation/drawer.h"
#include "features/navigation/network_mode_toggle.h"
#include "features/auth/login_controller.h"
#include "gallery.h"
#include "support/login_slot.h"

#include <QApplication>

namespace tabrune::gallery {
namespace {

// The one gate that the switch samples here share, built on the first call and never deleted. The
// raw pointer that switchServices() stores therefore stays valid in callbacks that run after an
// entry has returned, and a mode set on the gate by one entry carries over to the next.
NetworkGate& sampleGate()
{
    static NetworkGate* gate = new NetworkGate;  // lives with the gallery run
    return *gate;
}

NetworkModeServices switchServices(bool master)
{
    NetworkModeServices s;
    s.gate = &sampleGate();
    // Captured by value, because the callback can run after this function has returned. The first
    // two flags are opposites: master true gives {true, false, true, true}.
    s.role = [master] { return TillRoleInfo{master, !master, true, true}; };
    return s;
}

void drawer(Stage& s)
{
    static const QList<RestaurentEmployeList> everyone = {RestaurentEmployeList::fromJson(records::Json::parse(
        R"({"uuid": "g-1", "firstName": "Maya", "drawerAccess": ["onlineOrder","inventory","customerRequest","history",
            "tableBuilder","account","printersAndKds","logs","cashUp","reservation","logout"]})"))};
    // Set again on each call, while the parsed list is reused. The uuid here and the session's
    // must both be "g-1", and both are in place before openDrawer().
    test::logins().current().employees.set(everyone);
    Session::instance().employeeUuid = QStringLiteral("g-1");
    DrawerServices services;
    services.state = [] { return DrawerState{true, true, true, 4}; };
    services.networkSwitch = [] { return new NetworkModeToggle(true, switchServices(false)); };
    services.version = QStringLiteral("4.0.9");
    openDrawer(s.screen, services);
}

TABRUNE_GALLERY("navigation-drawer", [](Stage& s) { drawer(s); });
TABRUNE_GALLERY("dialog-switch-offline", [](Stage& s) { NetworkModeToggle::setOnline(s.screen, false, switchServices(false)); });
TABRUNE_GALLERY("dialog-switch-offline-master", [](Stage& s) { NetworkModeToggle::setOnline(s.screen, false, switchServices(true)); });
TABRUNE_GALLERY("dialog-switched-to-offline", [](Stage&) {
    NetworkModeToggle::closeAutoDialog();
    NetworkModeToggle::autoSwitchOff(AutoOfflineReason::noInternet, switchServices(true));
});

}  // namespace
}  // namespace tabrune::gallery
