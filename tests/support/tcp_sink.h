#pragma once
// A TCP listener on 127.0.0.1 that keeps every byte it receives, per connection: a stand-in
// for network receipt printers and other raw-socket peers.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

namespace tabrune::test {

class TcpSink : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        Keep,              // read everything, keep the connection open until the peer closes
        CloseOnConnect,    // accept, then close at once
        Silent,            // accept, never read (the peer's writes pile up)
        CutAfterFirstRead  // keep what the first read brings, then drop the connection (a printer
                           // that dies half-way through a ticket)
    };

    explicit TcpSink(QObject* parent = nullptr);
    ~TcpSink() override;

    bool listen(Mode mode = Mode::Keep);  // on an ephemeral port
    // On a fixed port of a loopback address of its own (127.a.b.c, tried until one is free):
    // the stand-in for a printer the till reaches at its fixed port.
    bool listenOnOwnLoopback(quint16 port, Mode mode = Mode::Keep);
    // Where it listens, or listened last while closed: a peer configured while it refuses
    // connections is still given the address it will listen on again.
    quint16 port() const { return server_.isListening() ? server_.serverPort() : lastPort_; }
    QString address() const { return server_.isListening() ? server_.serverAddress().toString() : lastAddress_.toString(); }
    void setMode(Mode mode) { mode_ = mode; }
    void close();  // stop listening: later connections are refused
    bool relisten();  // listen again where it listened last
    // The indexes of the connections dropped by CutAfterFirstRead.
    QList<int> cutConnections() const { return cut_; }

    QList<QByteArray> connections() const { return received_; }
    QByteArray allBytes() const;
    int connectionCount() const { return static_cast<int>(received_.size()); }

    // Waits (processing events) until `bytes` bytes arrived in total, up to `timeoutMs`.
    bool waitForBytes(qsizetype bytes, int timeoutMs = 5000);

Q_SIGNALS:
    // A peer connected; nothing of it has been read yet.
    void connectionOpened(int index);
    void bytesReceived();
    void connectionClosed(int index);

private:
    QTcpServer server_;
    Mode mode_ = Mode::Keep;
    QList<QByteArray> received_;
    QList<int> cut_;
    QHostAddress lastAddress_;
    quint16 lastPort_ = 0;
};

}  // namespace tabrune::test
