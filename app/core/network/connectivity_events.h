#pragma once
// The platform's connectivity reports, as the connectivity plug-in gives them: a query of the
// current results and a stream of change events. A result is "wifi", "ethernet", "mobile",
// "none" or "other"; an event is a list of results or a single result.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace tabrune {

class ConnectivityEvents : public QObject {
    Q_OBJECT
public:
    static ConnectivityEvents& instance();

    // The current results; none when the platform cannot tell.
    static QCoro::Task<std::optional<QStringList>> check();

    // Whether `results` leave the shop network usable for LAN printers: refused only when the
    // platform reports nothing but "mobile" or "none"; a platform that cannot tell (no results)
    // never refuses.
    static bool lanUsable(const std::optional<QStringList>& results);
    // The LAN test of printing: the current results by the rule above.
    static QCoro::Task<bool> lanUp();
    // Whether reaching `address` needs the shop network: a loopback address (127.0.0.0/8, ::1)
    // stays on this machine and is reached whatever the network, so it never waits on the LAN
    // test; any other text, a host name included, does.
    static bool needsLan(const QString& address);

    // Starts following the plug-in's change stream (once; later calls do nothing).
    void ensureWatching();

    // Hands one change event to every listener (the plug-in's stream lands here).
    void publish(const QVariant& event);

Q_SIGNALS:
    void changed(const QVariant& event);

private:
    QCoro::Task<> watchLoop();
    bool watching_ = false;
};

}  // namespace tabrune
