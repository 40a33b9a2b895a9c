#pragma once
// Counts the staff's input as activity for the idle lock. Installed once as an event filter on
// the application, it sees every pointer and key event of every window and lets each one
// pass unchanged.
//
// Counted: mouse presses and releases, moves with a button held (a drag), wheel turns, touch
// and tablet contact, and every key press and release (auto-repeat included). Not counted: a
// mouse moving without a pressed button, events the framework synthesised from others, and
// pointer events exactly at (0, 0).

#include <QObject>

#include <memory>

namespace tabrune {

class IdleLockService;

class IdleActivityDetector : public QObject {
    Q_OBJECT
public:
    explicit IdleActivityDetector(IdleLockService& service, QObject* parent = nullptr);

    // Installs the one detector on the running application, counting into `service` (again: the
    // same detector, now counting into `service`). Null when there is no application object.
    static IdleActivityDetector* install(IdleLockService& service);

    // Whether `event` counts as activity.
    static bool counts(const QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void countInto(IdleLockService& service);

    IdleLockService* service_ = nullptr;
    std::weak_ptr<bool> serviceLifetime_;  // the service's: expired when it went
};

}  // namespace tabrune
