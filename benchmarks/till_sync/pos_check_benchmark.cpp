// "/pos-check" of the till port on loopback: a client thread keeps as many requests in flight as
// the server takes from one address (each signed with the till key, each on its own connection as
// the server closes after answering) until 20,000 have been answered, and reports requests per
// second and the latency quantiles. More in flight than that cap measures the server's refusals.
// Run: build/benchmarks/bench_till_sync [requests] [in-flight]
#include "core/session/session.h"
#include "features/till_sync/lan_routes.h"
#include "features/till_sync/pos_receiver.h"
#include "features/till_sync/till_sync_key.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

using namespace tabrune;
using namespace tabrune::till_sync;

namespace {

class Load : public QObject {
public:
    Load(quint16 port, int total, int inFlight) : port_(port), total_(total), inFlight_(inFlight) {}

    void run()
    {
        clock_.start();
        for (int i = 0; i < inFlight_; ++i)
            launch();
    }

    std::vector<double> latenciesMs;
    int failures = 0;
    double seconds = 0;
    std::atomic<bool> finished{false};

private:
    void launch()
    {
        if (started_ >= total_)
            return;
        ++started_;
        auto* socket = new QTcpSocket(this);
        const qint64 t0 = clock_.nsecsElapsed();
        auto* got = new QByteArray;
        connect(socket, &QTcpSocket::connected, socket, [socket] {
            QByteArray req = "GET /pos-check HTTP/1.1\r\nHost: 127.0.0.1\r\nx-pos-key: " +
                             TillSyncKey::requestProof("GET", "/pos-check", {}, {}, "bench") +
                             "\r\nx-pos-device-id: bench\r\nx-pos-online: 1\r\n\r\n";
            socket->write(req);
        });
        connect(socket, &QTcpSocket::readyRead, socket, [socket, got] { *got += socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, got, t0] {
            *got += socket->readAll();
            if (got->startsWith("HTTP/1.1 200"))
                latenciesMs.push_back(double(clock_.nsecsElapsed() - t0) / 1e6);
            else
                ++failures;
            delete got;
            socket->deleteLater();
            if (++done_ == total_) {
                seconds = double(clock_.nsecsElapsed()) / 1e9;
                finished = true;
                thread()->quit();
                return;
            }
            launch();
        });
        connect(socket, &QTcpSocket::errorOccurred, socket, [socket](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError)
                socket->abort();
        });
        socket->connectToHost(QStringLiteral("127.0.0.1"), port_);
    }

    quint16 port_;
    int total_;
    int inFlight_;
    int started_ = 0;
    int done_ = 0;
    QElapsedTimer clock_;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int total = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int inFlight = argc > 2 ? std::atoi(argv[2]) : LanServerLimits{}.maxConnectionsPerAddress;
    // A signed-in till of one restaurant: the key's inputs where the till keeps them.
    Session& session = Session::instance();
    session.loggedIn = true;
    session.brandCodeValue = QStringLiteral("HARBOUR");
    session.brandUuid = QStringLiteral("b7d1c2aa-0000-4000-8000-000000000001");
    session.tillSyncSecret = QStringLiteral("bench-lan-secret");
    session.serverDeviceId = QStringLiteral("till-A");
    const TillSyncKey::RestaurantLink restaurant([] { return QStringLiteral("r-5f2e-0001"); });
    PosReceiver receiver;
    if (!receiver.startServer(QHostAddress::LocalHost, 0, 0))
        return 1;
    QThread worker;
    Load load(receiver.tillPort(), total, inFlight);
    load.moveToThread(&worker);
    QObject::connect(&worker, &QThread::started, &load, [&load] { load.run(); });
    QObject::connect(&worker, &QThread::finished, &app, &QCoreApplication::quit);
    worker.start();
    app.exec();
    worker.wait();
    std::vector<double> l = load.latenciesMs;
    std::sort(l.begin(), l.end());
    auto q = [&l](double p) { return l.empty() ? 0.0 : l[std::min(l.size() - 1, std::size_t(p * double(l.size())))]; };
    std::printf("/pos-check on loopback: %d requests, %d in flight, %d failed\n", total, inFlight, load.failures);
    std::printf("requests/s: %.0f\nlatency ms: p50 %.3f  p99 %.3f  max %.3f\n", double(l.size()) / load.seconds, q(0.50),
                q(0.99), l.empty() ? 0.0 : l.back());
    return load.failures == 0 ? 0 : 2;
}
