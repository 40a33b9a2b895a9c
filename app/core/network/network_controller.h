#pragma once
// The connection level: 0 none, 1 mobile data, 2 Wi-Fi or wired. The back-office client
// shows its loader only when the level is not 0.

#include "core/reactive/observable.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QVariant>

namespace tabrune {

class NetworkController : public QObject {
    Q_OBJECT
public:
    NetworkController() = default;
    ~NetworkController() override { onClose(); }

    Observable<int> connectionLevel{0};

    // Subscribes to change events, then asks for the current connectivity (not awaited).
    void onInit();
    void onClose();

    void onEvent(const QVariant& event);
    // 2 with Wi-Fi or wired, else 1 with mobile, else 0 with none; only other kinds leave
    // the level unchanged and notify nothing.
    void updateState(const QStringList& results);

Q_SIGNALS:
    void updated();

private:
    QCoro::Task<> checkInitialConnectivity();
    QMetaObject::Connection subscription_;
};

}  // namespace tabrune
