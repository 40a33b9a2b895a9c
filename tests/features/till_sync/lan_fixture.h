#pragma once
// What the LAN tests share: a signed-in till of one restaurant (the key's inputs), a manual
// clock, and raw HTTP over a plain socket for requests Qt's client would not send.

#include "core/di/container.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "core/database/database_helper.h"
#include "features/cart/menu_list_controller.h"
#include "features/till_sync/master_pos.h"
#include "features/till_sync/till_discovery.h"
#include "features/till_sync/till_sync_key.h"
#include "features/till_sync/till_sync_memos.h"
#include "support/manual_clock.h"
#include "support/installed_cart.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace tabrune::test {

inline till_sync::KeyMaterial harbourKey()
{
    return {true, QStringLiteral("HARBOUR"), QStringLiteral("b7d1c2aa-0000-4000-8000-000000000001"),
            QStringLiteral("r-5f2e-0001"), QStringLiteral("lan-secret-of-harbour-from-the-back-office")};
}

// Puts the key's inputs where the till keeps them: the session (sign-in, brand, the LAN secret)
// and the restaurant detail of the menu controller.
inline void useKeyMaterial(const till_sync::KeyMaterial& m)
{
    linkKeyRestaurant();
    Session& session = Session::instance();
    session.loggedIn = m.loggedIn;
    session.brandCodeValue = m.brandCode;
    session.brandUuid = m.brandUuid;
    session.tillSyncSecret = m.lanSecret;
    tabrune::test::cart().restaurantDetail.set(
        records::venue::RestaurentDetailModel::fromJson(nlohmann::ordered_json{{"uuid", m.restaurantUuid.toStdString()}}));
}

// Empties the object container; the restaurant detail the key is bound to is put back.
inline void resetContainer()
{
    const QString restaurant = till_sync::TillSyncKey::restaurantUuid();
    Container::instance().reset();
    tabrune::test::cart().restaurantDetail.set(
        records::venue::RestaurentDetailModel::fromJson(nlohmann::ordered_json{{"uuid", restaurant.toStdString()}}));
}

// A till of no restaurant: signed out, no brand, no secret.
inline void forgetKeyMaterial() { useKeyMaterial(till_sync::KeyMaterial{false, {}, {}, {}, {}}); }

// A discovery for the tests: the master-till logic as the till hands it in, a loopback address of
// its own, and a scan (a missed master starts one) that never sweeps the machine's real subnet.
inline till_sync::TillDiscoveryInputs loopbackDiscoveryInputs()
{
    till_sync::TillDiscoveryInputs inputs = till_sync::masterTillDiscoveryInputs();
    inputs.ownAddress = [] { return std::optional<QString>(QStringLiteral("127.0.0.77")); };
    inputs.sweepHosts = [](const QString&) { return std::vector<LanHost>{}; };
    return inputs;
}

// The discovery as the LAN's services build it: the master till's rule reaches it while it lives.
struct LinkedDiscovery {
    explicit LinkedDiscovery(till_sync::TillDiscoveryInputs inputs) : service(std::move(inputs)), link(&service) {}
    till_sync::TillDiscoveryService service;
    till_sync::MasterPos::Link link;
};

inline bool pumpUntil(const std::function<bool()>& done, int realMs = 5000)
{
    QDeadlineTimer deadline(realMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Whether `raw` holds a whole answer: its headers and as many bytes after them as its
// "Content-Length" says (a connection kept for the next request is not closed after it).
inline bool wholeAnswer(const QByteArray& raw)
{
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    for (const QByteArray& line : raw.left(end).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            return raw.size() - end - 4 >= line.mid(colon + 1).trimmed().toLongLong();
    }
    return false;
}

// Sends raw bytes and reads the answer until it is whole or the peer closes (bounded by real
// time).
inline QByteArray rawExchange(quint16 port, const QByteArray& bytes, int realMs = 5000)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(realMs))
        return {};
    socket.write(bytes);
    socket.flush();
    QByteArray answer;
    QDeadlineTimer deadline(realMs);
    while (socket.state() == QAbstractSocket::ConnectedState && !wholeAnswer(answer) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        socket.waitForReadyRead(5);
        answer += socket.readAll();
    }
    answer += socket.readAll();
    return answer;
}

inline int statusOf(const QByteArray& raw)
{
    const QList<QByteArray> first = raw.left(raw.indexOf("\r\n")).split(' ');
    return first.size() >= 2 ? first[1].toInt() : 0;
}

inline QByteArray bodyOf(const QByteArray& raw)
{
    const qsizetype at = raw.indexOf("\r\n\r\n");
    return at < 0 ? QByteArray() : raw.mid(at + 4);
}

// One process plays both tills in these tests, and discovery never lists this till itself: a
// till is noted as another till of the restaurant would see it.
inline void noteAsSeenByAnotherTill(till_sync::TillDiscoveryService& discovery, const till_sync::NearbyTill& till)
{
    const QString own = Session::instance().serverDeviceId;
    Session::instance().serverDeviceId = QStringLiteral("observing-till");
    discovery.noteTill(till);
    Session::instance().serverDeviceId = own;
}

class LanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The till's own database (customers and accounts of a change set) lives in a
        // temporary folder for the whole run.
        static QTemporaryDir databaseFolder;
        static const bool chosen = [] {
            DatabaseHelper::setFolder(databaseFolder.path());
            return true;
        }();
        (void)chosen;
        till_sync::FinishedOrdersMemo::unload();
        till_sync::ForeignCustomersMemo::unload();
        clock.install();
        // A signed-in till of that restaurant.
        useKeyMaterial(harbourKey());
        till_sync::TillSyncKey::forgetNonces();
        Session::instance().serverDeviceId = QStringLiteral("till-A");
        Session::instance().deviceName = QStringLiteral("Front Counter");
    }
    void TearDown() override
    {
        forgetKeyMaterial();
        Session::instance().serverDeviceId.clear();
        till_sync::FinishedOrdersMemo::unload();
        till_sync::ForeignCustomersMemo::unload();
    }
    ManualClock clock;
};

}  // namespace tabrune::test
