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
    ConnectivityService() = default;
    ~ConnectivityService() override { onClose(); }

    Observable<bool> isOnline{true};

    // Starts following the platform's change events. There is no initial query: the flag
    // stays true until an event says otherwise.
    ConnectivityService* init();
    void onClose();

    // One change event: a list of results (online when any is not "none"), a single result
    // (online unless "none"); anything else is ignored.
    void onEvent(const QVariant& event);

    // Clears the cart controller's "menu-sync prompt in progress" flag when the connection is
    // lost; set by the owner of that controller. Never thrown out of.
    static inline std::function<void()> resetMenuUpdateFlag;

private:
    bool last_ = true;
    QMetaObject::Connection subscription_;
};

}  // namespace tabrune
