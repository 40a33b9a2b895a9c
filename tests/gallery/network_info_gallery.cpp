// The store information screen's Network tab with sample tills, printers and kitchen displays.
#include "core/network/network_gate.h"
#include "features/kds/kds_scan.h"
#include "features/cart/menu_list_controller.h"
#include "features/network_info/store_network_info.h"
#include "features/store_info/store_info_screen.h"
#include "features/till_sync/till_discovery.h"
#include "gallery.h"

namespace tabrune::gallery {
namespace {

// The lambda runs once, so the readings are set before anyone gets the reference, and later calls
// return the same gate. networkTab() passes it both as the tab's gate and as the mode services'
// gate, so the two show one state.
NetworkGate& networkTabGate()
{
    static NetworkGate* gate = [] {
        auto* g = new NetworkGate;  // lives with the gallery run
        g->linkQuality.set(LinkQuality::good);
        g->latencyMs.set(86);
        g->linkType.set(QStringLiteral("Wi-Fi"));
        return g;
    }();
    return *gate;
}

till_sync::TillDiscoveryService& networkTabTills()
{
    static till_sync::TillDiscoveryService* tills = [] {
        till_sync::TillDiscoveryInputs inputs;
        // With no own address and a sweep that finds no hosts, these inputs add no real tills. The
        // picture depends only on the two noteTill() calls below.
        inputs.ownAddress = [] { return std::optional<QString>(); };
        inputs.sweepHosts = [](const QString&) { return std::vector<LanHost>{}; };
        auto* d = new till_sync::TillDiscoveryService(inputs);
        till_sync::NearbyTill bar;
        bar.deviceId = QStringLiteral("dev-bar");
        bar.name = QStringLiteral("Bar Till");
        bar.ip = QStringLiteral("192.168.1.21");
        bar.online = true;
        bar.onlineDirect = true;
        bar.linkQuality = LinkQuality::littleSlow;
        bar.latencyMs = 420;
        d->noteTill(bar);
        // Copied from the bar till, so online stays true. The direct flag, quality and latency
        // must be cleared by hand, or this till would also show 420 ms; the result is a till that
        // is online without a direct link or a reading.
        till_sync::NearbyTill patio = bar;
        patio.deviceId = QStringLiteral("dev-patio");
        patio.name = QStringLiteral("Patio Till");
        patio.ip = QStringLiteral("192.168.1.22");
        patio.onlineDirect = false;
        patio.linkQuality.reset();
        patio.latencyMs.reset();
        d->noteTill(patio);
        return d;
    }();
    return *tills;
}

QWidget* networkTab()
{
    network_info::NetworkInfoSources s;
    s.gate = &networkTabGate();
    s.mode.gate = &networkTabGate();
    s.discovery = &networkTabTills();
    // No health worker here: the printers show as not checked yet.
    static MenuListController cart;
    // Built from the cart, so it has to come after it. Both are static because s.kdsHealth keeps
    // an address that must outlive this function.
    static kds::KdsHealth kdsHealth(cart);
    s.kdsHealth = &kdsHealth;
    cart.kdsDevices.set({QStringLiteral("192.168.1.40"), QStringLiteral("192.168.1.41")});
    // Keyed by the same addresses as kdsDevices above: .40 passes with 35, .41 fails and so has no
    // time. A new address needs an entry in both places.
    kdsHealth.results.set({{QStringLiteral("192.168.1.40"), kds::KdsCheck{true, 35}},
                                            {QStringLiteral("192.168.1.41"), kds::KdsCheck{false, std::nullopt}}});
    s.deviceName = [] { return QStringLiteral("Front Till"); };
    s.serverDeviceId = [] { return QStringLiteral("dev-front"); };
    // Captures nothing and builds its records inside the coroutine, so it does not depend on
    // networkTab()'s locals when it runs later.
    s.printers = []() -> QCoro::Task<std::vector<records::print::PrinterModel>> {
        records::print::PrinterModel front;
        front.id = QStringLiteral("p1");
        front.name = QStringLiteral("Front Counter");
        front.ipAddress = "192.168.1.50";
        records::print::PrinterModel kitchen;
        kitchen.id = QStringLiteral("p2");
        kitchen.name = QStringLiteral("Kitchen");
        kitchen.ipAddress = "192.168.1.51";
        co_return std::vector{front, kitchen};
    };
    s.myAddress = [] { return std::optional<QString>(QStringLiteral("192.168.1.20")); };
    auto* tab = new network_info::StoreNetworkInfo(s);
    return tab;
}

TABRUNE_GALLERY("store-info-network", [](Stage& s) {
    StoreInfoServices services;
    // A callback, so the tab is built when the screen asks for it. The tab is selected before the
    // push, so the screen is already on it when it appears.
    services.networkTab = [] { return networkTab(); };
    auto* screen = new StoreInfoScreen(services);
    screen->select(StoreInfoTab::network);
    s.navigator->push(screen, QStringLiteral("StoreInfoScreen"));
});

}  // namespace
}  // namespace tabrune::gallery
