#pragma once
// The device choice: the account's till devices that are free or already bound to this
// machine; tapping one binds this till to it and leads to the first data sync. Also the check
// that this till's device is still active in the account, which the tables screen runs.

#include "core/time/clock.h"

#include <QCoro/QCoroTask>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tabrune {

class LoginController;

class DeviceScreen : public QWidget {
    Q_OBJECT
public:
    // `phone`: the phone layout (MobileDeviceScreen).
    explicit DeviceScreen(LoginController& controller, bool phone = false, QWidget* parent = nullptr);
    ~DeviceScreen() override;

    static constexpr qint64 kTapLockMs = 2000;

    // (Re)loads the device list, then reads this machine's identifier.
    QCoro::Task<> getDevices();
    // Binds the device `key` to this till.
    QCoro::Task<> updateDevice(QString key, QString label);
    QCoro::Task<> signOut();
    // A tile was tapped: binds it unless the tap lock is set or (till layout) the tap did
    // not start on the tile while it was wholly visible.
    void onTileTapped(QWidget* tile, const QString& key, const QString& label);
    bool tapLocked() const { return tapLock_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    bool downOnVisibleTile(QWidget* tile) const;
    QString source(const char* operation) const;

    bool phone_;
    // The sign-in controller the route handed over (gone after a lock-out logout).
    QPointer<LoginController> controller_;
    QWidget* panel_ = nullptr;
    QScrollArea* list_ = nullptr;
    QWidget* listBody_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    bool tapLock_ = false;
    std::unique_ptr<ClockTimer> unlock_;
    std::optional<QPoint> lastDown_;
};

// Whether this till's device is still active in the account. Inactive: signs the account out
// and opens the login screen; every failure leaves the till as it was.
namespace DeviceActivationService {
QCoro::Task<> isDeviceActive(QWidget* context, QString serverDeviceId);
}

}  // namespace tabrune
