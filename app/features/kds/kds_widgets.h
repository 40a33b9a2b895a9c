#pragma once
// What the screens show of the kitchen displays: the three-state reachability of one display
// (`KdsDeviceStatusIndicator`).

#include "features/kds/kds_scan.h"

#include <QColor>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tabrune::kds {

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

}  // namespace tabrune::kds
