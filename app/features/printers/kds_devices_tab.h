#pragma once
// The "KDS" page of the printers screen: the kitchen displays the till knows, each with its last
// send, its sent and failed counts from the send log and whether it answers now; a scan of the
// local network for displays; and a display's detail dialog with its ten newest failed sends.

#include "core/database/database_helper.h"
#include "features/kds/kds_widgets.h"
#include "features/kds_log/kds_send_log.h"
#include "shared/widgets/log_widgets.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tabrune::printers {

class KdsDevicesTab : public QWidget {
    Q_OBJECT
public:
    // `health`: the till's one watch over the displays (the start's).
    KdsDevicesTab(kds::KdsHealth& health, kdslog::KdsSendLog log, QWidget* parent = nullptr);
    ~KdsDevicesTab() override;

    // The scan of the local network (a new `KdsScan` each time unless replaced).
    std::function<QCoro::Task<>()> scan;

    QCoro::Task<> refresh();
    QCoro::Task<> scanNow();
    QString toolbarText() const;
    QString emptyText() const;
    QList<QWidget*> rows() const;
    const std::map<QString, kdslog::KdsDeviceStats>& stats() const { return stats_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // One display's counts, stored and shown as soon as they arrive.
    QCoro::Task<> loadStats(kdslog::KdsSendLog log, QString ip, std::shared_ptr<bool> alive);
    void rebuild();
    void showToolbar();
    QWidget* row(const QString& ip);

    kdslog::KdsSendLog log_;
    kds::KdsHealth& health_;
    std::map<QString, kdslog::KdsDeviceStats> stats_;
    bool scanning_ = false;
    bool refreshing_ = false;
    QLabel* count_ = nullptr;
    QPushButton* scanButton_ = nullptr;
    QWidget* header_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QLabel* empty_ = nullptr;
    logs::PhoneLayoutSwitch layout_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// "Total", "Success Rate" and such of a display's statistics: "75.0%" or "—".
QString kdsSuccessRate(const kdslog::KdsDeviceStats& stats);

// The display's dialog, with the reachability and check time of the moment it was tapped.
QCoro::Task<> showKdsDeviceDetailDialog(QWidget* context, std::optional<qint64> lastCheckedAt, QString ip,
                                        kds::KdsReachability reachability, kdslog::KdsSendLog log);

}  // namespace tabrune::printers
