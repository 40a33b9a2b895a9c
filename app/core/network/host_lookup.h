#pragma once
// The operating system's name service: the addresses a host name resolves to, asked through
// Qt's host look-up and awaited, so the screen never waits on it. Tests set a look-up of their
// own that answers from a table, so that nothing they run leaves loopback.

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QString>

namespace tabrune {

class HostLookup {
public:
    virtual ~HostLookup() = default;
    // The addresses `name` resolves to, in the name service's order; empty when it does not
    // resolve or the look-up fails (no network, no name service). No time-out of its own: the
    // answer comes when the system's look-up ends.
    virtual QCoro::Task<QList<QHostAddress>> addresses(QString name);

    // The look-up in use: the system's unless a test set another. Not owned.
    static HostLookup& instance();
    static void setInstance(HostLookup* lookup);  // null: back to the system's
};

}  // namespace tabrune
