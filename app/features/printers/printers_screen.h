#pragma once
// The till's "Printers & KDS" screen, opened from the drawer: the printers stored on this till
// with their live reachability and latency (a tap opens a printer's detail), and a "KDS" tab
// with the kitchen displays. While open it asks the printer health worker to check every 10 s.

#include "core/reactive/observable.h"
#include "domain/entities/print/printer_model.h"
#include "shared/widgets/log_widgets.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tabrune {
class DatabaseHelper;
}
namespace tabrune::kitchen {
class PrinterHealthWorker;
}
namespace tabrune::kds {
class KdsHealth;
}

namespace tabrune::printers {

class PrintersScreen : public QWidget {
    Q_OBJECT
public:
    // `openMenu` opens the navigation drawer over the screen; `kdsHealth` is the till's one watch
    // over the kitchen displays, which the "KDS" tab shows; `printerHealth` the till's printer
    // health worker (none: the printers show as not checked).
    explicit PrintersScreen(kds::KdsHealth& kdsHealth, std::function<void(QWidget*)> openMenu = {}, DatabaseHelper* helper = nullptr,
                            QWidget* parent = nullptr, kitchen::PrinterHealthWorker* printerHealth = nullptr);
    ~PrintersScreen() override;

    Observable<std::vector<records::print::PrinterModel>> printers;
    Observable<bool> refreshing{false};

    // Reads the stored printers into `printers`; throws on a failed read.
    QCoro::Task<> callApi();
    // A forced health check; nothing without a health worker.
    QCoro::Task<> refreshHealth();
    void selectKds(bool kds);
    bool showsKds() const { return showKds_; }
    QList<QWidget*> rows() const;
    QToolButton* refreshButton() const { return refresh_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyleTabs();
    void showTable();
    QWidget* row(const records::print::PrinterModel& printer);
    kitchen::PrinterHealthWorker* health() const;

    DatabaseHelper* helper_;
    kds::KdsHealth& kdsHealth_;
    kitchen::PrinterHealthWorker* printerHealth_ = nullptr;
    bool showKds_ = false;
    kitchen::PrinterHealthWorker* watched_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QPushButton* printersTab_ = nullptr;
    QPushButton* kdsTab_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QWidget* page_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QWidget* header_ = nullptr;
    logs::PhoneLayoutSwitch layout_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tabrune::printers
