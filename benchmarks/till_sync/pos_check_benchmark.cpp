// "/pos-check" of the till port on loopback, against a bare Qt HTTP server answering the same
// bytes in the same run. The till's side is built as the LAN's start builds it: the discovery
// that notes every caller, the master-till rule, the network gate and the catch-up driver that
// watches the discovered list. A client thread keeps as many requests in flight as the server
// takes from one address, each signed with the till key, in rounds that alternate between the
// two servers until each has answered `requests`; it reports requests per second and latency
// quantiles of both. By default each connection is kept for the next request, as the other tills
// ask; "close" asks the servers to close after each answer (a connection per request).
//
// Then a keyed till whose address changes with every request (one device id calling from the
// loopback addresses 127.0.0.2 to 127.0.0.250 in turn, a connection per request): requests per
// second, latency and how often the remembered addresses were written to the settings.
//
// Exit code 2 when any request was not answered 200.
// Run: build/benchmarks/bench_till_sync [requests] [in-flight] [keep-alive|close]
#include "core/database/database_helper.h"
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "core/settings/shared_pref.h"
#include "features/till_sync/lan_routes.h"
#include "features/till_sync/master_pos.h"
#include "features/till_sync/pos_receiver.h"
#include "features/till_sync/till_discovery.h"
#include "features/till_sync/till_order_store.h"
#include "features/till_sync/till_sync_driver.h"
#include "features/till_sync/till_sync_key.h"
#include "features/till_sync/till_sync_service.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtHttpServer/QAbstractHttpServer>
#include <QtHttpServer/QHttpServerRequest>
#include <QtHttpServer/QHttpServerResponder>
#include <QtHttpServer/QHttpServerResponse>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

using namespace tabrune;
using namespace tabrune::till_sync;

namespace {

// Whether `raw` holds a whole answer: headers and as many bytes as "Content-Length" says.
bool wholeAnswer(const QByteArray& raw)
{
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const qsizetype at = raw.left(end).toLower().indexOf("content-length:");
    if (at < 0)
        return false;
    const qsizetype lineEnd = raw.indexOf('\r', at);
    return raw.size() - end - 4 >= raw.mid(at + 15, lineEnd - at - 15).trimmed().toLongLong();
}

// The answer's bytes after the headers.
QByteArray bodyOf(const QByteArray& raw)
{
    const qsizetype end = raw.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : raw.mid(end + 4);
}

// Qt's HTTP server with nothing of the till's: it answers every request with fixed bytes (the
// till's answer body, its content type and a signature header of the same length), keeping the
// connection where the request asks as the till's server does.
class BareServer : public QAbstractHttpServer {
public:
    QByteArray body;
    QByteArray signature = QByteArray(64, 'a');

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        const bool keep = !request.value("connection").toLower().contains("close");
        QHttpServerResponse response("application/json", body);
        response.addHeader("x-pos-key", signature);
        response.addHeader("Connection", keep ? "keep-alive" : "close");
        response.write(makeResponder(request, socket));
        if (!keep)
            socket->disconnectFromHost();
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket* socket) override { socket->disconnectFromHost(); }
};

struct Figures {
    std::vector<double> latenciesMs;
    int failures = 0;
    std::map<QByteArray, int> failedWith;  // the first line of each failed answer ("" for none)
    double seconds = 0;
    QByteArray lastAnswer;

    void add(const Figures& round)
    {
        latenciesMs.insert(latenciesMs.end(), round.latenciesMs.begin(), round.latenciesMs.end());
        failures += round.failures;
        for (const auto& [line, n] : round.failedWith)
            failedWith[line] += n;
        seconds += round.seconds;
    }
    double perSecond() const { return seconds > 0 ? double(latenciesMs.size()) / seconds : 0; }
    double quantile(double p)
    {
        std::sort(latenciesMs.begin(), latenciesMs.end());
        return latenciesMs.empty() ? 0.0 : latenciesMs[std::min(latenciesMs.size() - 1, std::size_t(p * double(latenciesMs.size())))];
    }
};

struct LoadPlan {
    quint16 port = 0;
    int total = 0;
    int inFlight = 1;
    bool keepAlive = true;
    bool addressPerRequest = false;  // each request from the next loopback address
    QByteArray deviceId = "bench";
};

// Keeps `inFlight` requests going until `total` have been answered (on the thread it lives on).
class Load : public QObject {
public:
    explicit Load(LoadPlan plan) : plan_(std::move(plan)) {}

    void run()
    {
        clock_.start();
        for (int i = 0; i < plan_.inFlight; ++i)
            launch(nullptr);
    }

    Figures figures;

private:
    struct Slot {
        QTcpSocket* socket = nullptr;
        QByteArray got;
        qint64 startedNs = 0;
        bool waiting = false;  // a request sent and not answered yet
    };

    QByteArray requestBytes() const
    {
        QByteArray req = "GET /pos-check HTTP/1.1\r\nHost: 127.0.0.1\r\nx-pos-key: " +
                         TillSyncKey::requestProof("GET", "/pos-check", {}, {}, plan_.deviceId) +
                         "\r\nx-pos-device-id: " + plan_.deviceId + "\r\nx-pos-online: 1\r\n";
        if (!plan_.keepAlive)
            req += "Connection: close\r\n";
        return req + "\r\n";
    }

    // The next request on the slot's kept connection, or on a new one.
    void launch(Slot* slot)
    {
        if (started_ >= plan_.total)
            return;
        ++started_;
        if (slot && slot->socket && slot->socket->state() == QAbstractSocket::ConnectedState) {
            slot->got.clear();
            slot->startedNs = clock_.nsecsElapsed();
            slot->waiting = true;
            slot->socket->write(requestBytes());
            return;
        }
        slots_.push_back(std::make_unique<Slot>());
        Slot* fresh = slots_.back().get();
        fresh->startedNs = clock_.nsecsElapsed();
        fresh->waiting = true;
        auto* socket = new QTcpSocket(this);
        fresh->socket = socket;
        if (plan_.addressPerRequest)
            socket->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + started_ % 249)), 0);
        connect(socket, &QTcpSocket::connected, socket, [this, socket] { socket->write(requestBytes()); });
        connect(socket, &QTcpSocket::readyRead, socket, [this, fresh] {
            fresh->got += fresh->socket->readAll();
            if (plan_.keepAlive && wholeAnswer(fresh->got))
                answered(fresh);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, fresh] {
            fresh->got += fresh->socket->readAll();
            fresh->socket->deleteLater();
            fresh->socket = nullptr;
            // A connection per request ends with its answer; a kept one closed in the middle of
            // a request is a failure.
            if (fresh->waiting)
                answered(fresh);
        });
        connect(socket, &QTcpSocket::errorOccurred, socket, [socket](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError)
                socket->abort();
        });
        socket->connectToHost(QStringLiteral("127.0.0.1"), plan_.port);
    }

    void answered(Slot* slot)
    {
        slot->waiting = false;
        if (slot->got.startsWith("HTTP/1.1 200") && wholeAnswer(slot->got))
            figures.latenciesMs.push_back(double(clock_.nsecsElapsed() - slot->startedNs) / 1e6);
        else {
            ++figures.failures;
            ++figures.failedWith[slot->got.left(slot->got.indexOf('\r'))];
        }
        figures.lastAnswer = slot->got;
        slot->got.clear();
        if (++done_ == plan_.total) {
            figures.seconds = double(clock_.nsecsElapsed()) / 1e9;
            for (QTcpSocket* s : findChildren<QTcpSocket*>())
                s->disconnect(this);
            thread()->quit();
            return;
        }
        if (plan_.keepAlive)
            launch(slot);
        else
            launch(nullptr);
    }

    LoadPlan plan_;
    std::vector<std::unique_ptr<Slot>> slots_;
    int started_ = 0;
    int done_ = 0;
    QElapsedTimer clock_;
};

// One round of load on a thread of its own while this thread serves.
Figures runLoad(const LoadPlan& plan)
{
    QThread worker;
    Load load(plan);
    load.moveToThread(&worker);
    QEventLoop serving;
    QObject::connect(&worker, &QThread::started, &load, [&load] { load.run(); });
    QObject::connect(&worker, &QThread::finished, &serving, &QEventLoop::quit);
    worker.start();
    serving.exec();
    worker.wait();
    const auto sockets = load.findChildren<QTcpSocket*>();
    for (QTcpSocket* s : sockets)
        delete s;
    QCoreApplication::processEvents();  // the servers see the kept connections close
    return load.figures;
}

void print(const char* name, Figures& f)
{
    const double p50 = f.quantile(0.50);
    const double p99 = f.quantile(0.99);
    std::printf("%-28s %8.0f req/s   p50 %7.3f ms   p99 %7.3f ms   max %7.3f ms   %d failed\n", name, f.perSecond(), p50,
                p99, f.latenciesMs.empty() ? 0.0 : f.latenciesMs.back(), f.failures);
    for (const auto& [line, n] : f.failedWith)
        std::printf("    %d answered \"%s\"\n", n, line.constData());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int total = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int inFlight = argc > 2 ? std::atoi(argv[2]) : LanServerLimits{}.maxConnectionsPerAddress;
    const bool keepAlive = !(argc > 3 && std::strcmp(argv[3], "close") == 0);

    QTemporaryDir folder;
    DatabaseHelper::setFolder(folder.path());
    int settingsWrites = 0;
    QCoro::waitFor(SharedPref::warmUp(folder.filePath(QStringLiteral("preferences.ini")), [&settingsWrites](QString key) -> QCoro::Task<> {
        settingsWrites += key == SharedPref::tillSyncSavedTills().name();
        co_return;
    }));
    // A signed-in till of one restaurant: the key's inputs where the till keeps them.
    Session& session = Session::instance();
    session.loggedIn = true;
    session.brandCodeValue = QStringLiteral("HARBOUR");
    session.brandUuid = QStringLiteral("b7d1c2aa-0000-4000-8000-000000000001");
    session.tillSyncSecret = QStringLiteral("bench-lan-secret");
    session.serverDeviceId = QStringLiteral("till-A");
    session.deviceName = QStringLiteral("Front Counter");
    const TillSyncKey::RestaurantLink restaurant([] { return QStringLiteral("r-5f2e-0001"); });

    // The LAN as the start builds it.
    NetworkGate gate(&MasterPos::gateRoad);
    NetworkGate::install(&gate);
    TillDiscoveryInputs inputs = masterTillDiscoveryInputs();
    inputs.ownAddress = [] { return std::optional<QString>(QStringLiteral("127.0.0.1")); };
    inputs.sweepHosts = [](const QString&) { return std::vector<LanHost>{}; };
    TillDiscoveryService discovery(inputs);
    const MasterPos::Link masterLink(&discovery);
    MasterPos::watch();
    DatabaseTillOrderStore orders(DatabaseHelper::instance());
    TillSyncInbox inbox(orders);
    TillSyncService tills(orders, inbox, &discovery);
    TillSyncDriver driver(orders, tills);
    QCoro::waitFor(driver.start());
    PosReceiver receiver(&discovery);
    receiver.tills = &tills;
    if (!receiver.startServer(QHostAddress::LocalHost, 0, 0))
        return 1;
    // The callers are noted at the till port of their address: this server's, so that the
    // catch-up from them stays inside the benchmark.
    MasterPos::tillPort = receiver.tillPort();

    BareServer bare;
    auto* bareListener = new QTcpServer(&bare);
    bareListener->setListenBacklogSize(1024);
    if (!bareListener->listen(QHostAddress::LocalHost, 0))
        return 1;
    bare.bind(bareListener);

    // The bare server answers the till's own answer.
    LoadPlan first{receiver.tillPort(), 1, 1, false};
    Figures sample = runLoad(first);
    bare.body = bodyOf(sample.lastAnswer);
    if (bare.body.isEmpty())
        return 1;
    // That first request had the driver catch up from the caller once; the rounds measure a
    // till already caught up, as the other tills of a restaurant mostly are.
    QElapsedTimer catchingUp;
    catchingUp.start();
    while (driver.completedCatchUps() == 0 && catchingUp.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (driver.completedCatchUps() == 0)
        std::printf("the first catch-up from the caller did not complete\n");

    // Alternating rounds, so that the machine's load weighs on both alike.
    constexpr int kRounds = 4;
    Figures ours;
    Figures baseline;
    for (int round = 0; round < kRounds; ++round) {
        const int n = total / kRounds;
        ours.add(runLoad(LoadPlan{receiver.tillPort(), n, inFlight, keepAlive}));
        baseline.add(runLoad(LoadPlan{bareListener->serverPort(), n, inFlight, keepAlive}));
    }
    std::printf("/pos-check on loopback: %d requests to each server, %d in flight, %s\n", total / kRounds * kRounds, inFlight,
                keepAlive ? "connections kept" : "a connection per request");
    print("till server", ours);
    print("bare Qt HTTP server", baseline);
    std::printf("till / bare requests per second: %.0f %%\n",
                baseline.perSecond() > 0 ? 100.0 * ours.perSecond() / baseline.perSecond() : 0.0);

    // A keyed till that calls from another address with every request.
    LoadPlan moving{receiver.tillPort(), std::max(1, total / 4), inFlight, false, true, "moving-till"};
    const int writesBefore = settingsWrites;
    QElapsedTimer spell;
    spell.start();
    Figures moved = runLoad(moving);
    std::printf("\na keyed till whose address changes with every request: %d requests, %d in flight\n", moving.total, inFlight);
    print("till server", moved);
    std::printf("remembered addresses written to the settings: %d times in %.1f s\n", settingsWrites - writesBefore,
                double(spell.elapsed()) / 1000.0);

    MasterPos::unwatch();
    NetworkGate::install(nullptr);
    return ours.failures == 0 && baseline.failures == 0 && moved.failures == 0 ? 0 : 2;
}
