#include "support/tcp_proxy.h"

namespace tabrune::test {

TcpProxy::TcpProxy(QObject* parent) : QObject(parent)
{
    connect(&server_, &QTcpServer::newConnection, this, &TcpProxy::accept);
}

TcpProxy::~TcpProxy() { cut(); }

bool TcpProxy::listen(quint16 targetPort)
{
    target_ = targetPort;
    if (!server_.listen(QHostAddress::LocalHost, port_))
        return false;
    port_ = server_.serverPort();
    return true;
}

void TcpProxy::cut()
{
    server_.close();
    const QList<Pair> pairs = std::exchange(pairs_, {});
    for (const Pair& p : pairs) {
        if (p.inbound)
            p.inbound->abort();
        if (p.outbound)
            p.outbound->abort();
        if (p.inbound)
            p.inbound->deleteLater();
        if (p.outbound)
            p.outbound->deleteLater();
    }
}

bool TcpProxy::restore()
{
    if (server_.isListening())
        return true;
    return port_ != 0 && server_.listen(QHostAddress::LocalHost, port_);
}

void TcpProxy::accept()
{
    while (QTcpSocket* in = server_.nextPendingConnection()) {
        auto* out = new QTcpSocket(this);
        in->setParent(this);
        ++carried_;
        pairs_.append(Pair{in, out});
        // Bytes that arrive before the far side is connected wait in the inbound socket.
        auto forward = [](QTcpSocket* from, QTcpSocket* to) {
            if (to->state() == QAbstractSocket::ConnectedState)
                to->write(from->readAll());
        };
        connect(out, &QTcpSocket::connected, this, [in = QPointer(in), out, forward] {
            if (in)
                forward(in, out);
        });
        connect(in, &QTcpSocket::readyRead, this, [in, out = QPointer(out), forward] {
            if (out)
                forward(in, out);
        });
        connect(out, &QTcpSocket::readyRead, this, [in = QPointer(in), out, forward] {
            if (in)
                forward(out, in);
        });
        // One side closed: the other is closed once what it still holds is written.
        auto closeAfterWrite = [](QTcpSocket* s) {
            if (!s)
                return;
            if (s->state() == QAbstractSocket::ConnectedState)
                s->disconnectFromHost();
            else
                s->abort();
        };
        connect(in, &QTcpSocket::disconnected, this, [out = QPointer(out), closeAfterWrite] { closeAfterWrite(out); });
        connect(out, &QTcpSocket::disconnected, this, [in = QPointer(in), out, closeAfterWrite] {
            if (in && out->bytesAvailable() > 0)
                in->write(out->readAll());
            closeAfterWrite(in);
        });
        connect(out, &QTcpSocket::errorOccurred, this, [in = QPointer(in), out](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError && in)
                in->abort();
        });
        connect(in, &QTcpSocket::disconnected, in, &QObject::deleteLater);
        connect(out, &QTcpSocket::disconnected, out, &QObject::deleteLater);
        out->connectToHost(QHostAddress::LocalHost, target_);
    }
    pairs_.removeIf([](const Pair& p) { return !p.inbound && !p.outbound; });
}

}  // namespace tabrune::test
