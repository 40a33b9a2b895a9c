#pragma once
// Whether the platform reports any connection at all. The network gate follows `isOnline`.

#include "core/reactive/observable.h"

#include <QMetaObject>
#include <QObject>
#include <QVariant>

#include <functional>

namespace tabrune {

class ConnectivityService : public QObject {
    Q_OBJECT
public:
    // `onConnectionLost` runs when the connection is lost (the start clears the cart
    // controller's "menu-sync prompt in progress" flag with it); never thrown out of.
    explicit ConnectivityService(std::function<void()> onConnectionLost = {})
        : onConnectionLost_(std::move(onConnectionLost))
    {
    }
    ~ConnectivityService() override { onClose(); }

    Observable<bool> isOnline{true};

    // Starts following the platform's change events. There is no initial query: the flag
    // stays true until an event says otherwise.
    ConnectivityService* init();
    void onClose();

    // One change event: a list of results (online when any is not "none"), a single result
    // (online unless "none"); anything else is ignored.
    void onEvent(const QVariant& event);

private:
    std::function<void()> onConnectionLost_;
    bool last_ = true;
    QMetaObject::Connection subscription_;
};

}  // namespace tabrune
