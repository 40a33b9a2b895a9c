#pragma once
// The "Network" tab of the store information screen: the Online/Offline switch with the legend of
// the connection words, five summary cards, the master banner, the table of tills, printers and
// kitchen displays, and the counters of the till-to-till exchange. The tab owns no data: it reads
// the services it is given and rebuilds when one of their values changes; while it is open the
// gate, the printer health worker and the kitchen-display check measure every 10 seconds.

#include "domain/entities/print/printer_model.h"
#include "features/navigation/network_mode_toggle.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tabrune {
class NetworkGate;
namespace order_sync {
class OrderSyncWorker;
}
namespace till_sync {
class TillDiscoveryService;
class TillSyncService;
class TillSyncInbox;
}  // namespace till_sync
namespace kitchen {
class PrinterHealthWorker;
}
namespace kds {
class KdsHealth;
}
}  // namespace tabrune

namespace tabrune::network_info {

struct NetworkSnapshot;

// What the tab reads; a missing service gives a neutral or empty value.
struct NetworkInfoSources {
    NetworkGate* gate = nullptr;  // none: the tab shows nothing
    NetworkModeServices mode;     // the Online/Offline switch
    order_sync::OrderSyncWorker* outbox = nullptr;
    till_sync::TillDiscoveryService* discovery = nullptr;
    kitchen::PrinterHealthWorker* printerHealth = nullptr;
    kds::KdsHealth* kdsHealth = nullptr;
    till_sync::TillSyncService* tillSync = nullptr;
    till_sync::TillSyncInbox* inbox = nullptr;
    std::function<QString()> deviceName;      // this till's
    std::function<QString()> serverDeviceId;  // this till's
    // This till's printers; throws with the reason when they cannot be read.
    std::function<QCoro::Task<std::vector<records::print::PrinterModel>>()> printers;
    std::function<std::optional<QString>()> myAddress;

    // The services registered in the running till, with `mode` for the switch, the start's
    // watch over the kitchen displays, the start's outbox worker, the discovery of the other
    // tills, the sync service of the exchange with them (with its inbox) and its printer health worker.
    static NetworkInfoSources running(NetworkModeServices mode, kds::KdsHealth* kdsHealth, order_sync::OrderSyncWorker* outbox,
                                      till_sync::TillDiscoveryService* discovery, till_sync::TillSyncService* tillSync,
                                      kitchen::PrinterHealthWorker* printerHealth);
};

class StoreNetworkInfo : public QWidget {
    Q_OBJECT
public:
    explicit StoreNetworkInfo(NetworkInfoSources sources, QWidget* parent = nullptr);
    ~StoreNetworkInfo() override;

    // Refresh: one run at a time; a second request while one runs is ignored.
    QCoro::Task<> refresh();
    bool refreshing() const { return refreshing_; }
    // Why the last Refresh did not finish, or empty.
    QString refreshFailure() const { return failure_; }
    NetworkSnapshot snapshot() const;
    // Rebuilds now (the tab otherwise rebuilds on the next pass of the event loop after a change).
    void rebuild();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> loadPrinters(bool reportFailure);
    QCoro::Task<> checkPrinters();
    void scheduleRebuild();
    void follow();

    NetworkInfoSources sources_;
    std::vector<records::print::PrinterModel> printers_;
    bool checkingPrinters_ = false;
    bool refreshing_ = false;
    QString myAddress_;
    QString failure_;
    bool rebuildQueued_ = false;
    bool wide_ = true;
    QWidget* content_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tabrune::network_info
