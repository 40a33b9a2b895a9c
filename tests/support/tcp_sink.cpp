#include "support/tcp_sink.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

namespace tabrune::test {

TcpSink::TcpSink(QObject* parent) : QObject(parent)
{
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            const int index = static_cast<int>(received_.size());
            received_.append(QByteArray());
            Q_EMIT connectionOpened(index);
            if (mode_ == Mode::CloseOnConnect) {
                socket->close();
                socket->deleteLater();
                continue;
            }
            if (mode_ == Mode::Silent)
                continue;
            const bool cut = mode_ == Mode::CutAfterFirstRead;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, index, cut] {
                received_[index].append(socket->readAll());
                Q_EMIT bytesReceived();
                if (cut && !cut_.contains(index)) {
                    cut_.append(index);
                    socket->abort();
                }
            });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket, index] {
                if (socket->isOpen())  // a socket closed by the peer keeps what it had not read yet
                    received_[index].append(socket->readAll());
                socket->deleteLater();
                Q_EMIT connectionClosed(index);
            });
        }
    });
}

TcpSink::~TcpSink() = default;

bool TcpSink::listen(Mode mode)
{
    mode_ = mode;
    if (!server_.listen(QHostAddress::LocalHost, 0))
        return false;
    lastAddress_ = server_.serverAddress();
    lastPort_ = server_.serverPort();
    return true;
}

bool TcpSink::listenOnOwnLoopback(quint16 port, Mode mode)
{
    mode_ = mode;
    // Every address of 127.0.0.0/8 is this machine's loopback; one picked at random keeps
    // parallel runs off each other's port.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const quint32 host = QRandomGenerator::global()->bounded(1u, 0xFFFEu);
        const QHostAddress address((127u << 24) | (1u << 16) | host);
        if (server_.listen(address, port)) {
            lastAddress_ = address;
            lastPort_ = port;
            return true;
        }
    }
    return false;
}

void TcpSink::close() { server_.close(); }

bool TcpSink::relisten()
{
    if (server_.isListening())
        return true;
    return lastPort_ != 0 && server_.listen(lastAddress_, lastPort_);
}

QByteArray TcpSink::allBytes() const
{
    QByteArray all;
    for (const auto& bytes : received_)
        all += bytes;
    return all;
}

bool TcpSink::waitForBytes(qsizetype bytes, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (allBytes().size() < bytes && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        connect(this, &TcpSink::bytesReceived, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return allBytes().size() >= bytes;
}

}  // namespace tabrune::test
