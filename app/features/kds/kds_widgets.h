#pragma once
// What the screens show of the kitchen displays: the three-state reachability of one display
// (`KdsDeviceStatusIndicator`), the list of known displays with it (`KdsDevicesStatusPanel`,
// which probes every 10 s while shown) and the header's count of the orders the displays
// reported back (`KdsOrdersCountBadge`).

#include "features/kds/kds_scan.h"

#include <QColor>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tabrune::kds {

class KdsOrderController;

enum class KdsReachability { checking, reachable, unreachable };

QString reachabilitySymbol(KdsReachability r);
QString reachabilityLabel(KdsReachability r);
QColor reachabilityColor(KdsReachability r);
// "checking" when the address has no result yet.
KdsReachability reachabilityOf(const QString& address, const std::map<QString, KdsCheck>& results);

class KdsDeviceStatusIndicator : public QWidget {
public:
    explicit KdsDeviceStatusIndicator(KdsReachability reachability, QWidget* parent = nullptr);
    void setReachability(KdsReachability reachability);
    KdsReachability reachability() const { return reachability_; }
    QString labelText() const;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();
    KdsReachability reachability_;
    QLabel* symbol_;
    QWidget* dot_ = nullptr;
    QLabel* label_;
};

class KdsDevicesStatusPanel : public QWidget {
public:
    explicit KdsDevicesStatusPanel(KdsHealth& health, QWidget* parent = nullptr);
    ~KdsDevicesStatusPanel() override;
    void rebuild();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    KdsHealth& health_;
    bool watching_ = false;
    QVBoxLayout* rows_;
    QLabel* footer_;
};

class KdsOrdersCountBadge : public QWidget {
public:
    explicit KdsOrdersCountBadge(KdsOrderController& controller, QWidget* parent = nullptr);
    QString text() const;

private:
    void update();
    KdsOrderController& controller_;
    QLabel* label_;
};

}  // namespace tabrune::kds
