#pragma once
// A loopback TCP relay between two peers that a test can cut and restore: the stand-in for the
// network between two tills. Cut, it drops every connection it carries and refuses new ones;
// restored, it listens again on the same port and carries new connections.

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <utility>

namespace tabrune::test {

class TcpProxy : public QObject {
    Q_OBJECT
public:
    explicit TcpProxy(QObject* parent = nullptr);
    ~TcpProxy() override;

    // Listens on 127.0.0.1 (an ephemeral port) and carries each connection to 127.0.0.1:`targetPort`.
    bool listen(quint16 targetPort);
    quint16 port() const { return port_; }
    // Drops what it carries and refuses new connections.
    void cut();
    // Listens again where it listened; false when the port could not be taken again.
    bool restore();
    bool isCut() const { return !server_.isListening(); }
    int carried() const { return carried_; }

private:
    struct Pair {
        QPointer<QTcpSocket> inbound;
        QPointer<QTcpSocket> outbound;
    };
    void accept();
    QTcpServer server_;
    quint16 port_ = 0;
    quint16 target_ = 0;
    QList<Pair> pairs_;
    int carried_ = 0;
};

}  // namespace tabrune::test
