#pragma once
// A loopback port with nothing listening on it: a connect there is refused at once.

#include <QHostAddress>
#include <QTcpServer>

namespace tabrune::test {

// The port a listener held a moment ago and let go; 0 when no listener could be opened.
inline quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

}  // namespace tabrune::test
