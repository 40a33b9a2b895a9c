#include "core/di/container.h"
#include "core/network/connectivity_events.h"
#include "core/network/connectivity_service.h"
#include "core/network/local_network_permission.h"
#include "core/network/network_controller.h"
#include "core/network/networking_manager.h"
#include "core/platform/channel_names.h"
#include "core/platform/platform_channels.h"
#include "plugins/connectivity_plugin.h"
#include "plugins/native_plugins.h"
#include "support/async_helpers.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace tabrune;

namespace {
QVariant list(std::initializer_list<const char*> kinds)
{
    QVariantList l;
    for (const char* k : kinds)
        l << QString::fromLatin1(k);
    return l;
}
}  // namespace

TEST(ConnectivityServiceEvents, OnlineWhenAnyResultIsAConnection)
{
    int resets = 0;
    std::function<void()> lost = [&] { ++resets; };
    ConnectivityService service([&] { lost(); });
    int notified = 0;
    QObject context;
    service.isOnline.listen(&context, [&](const bool&) { ++notified; });

    struct Step {
        QVariant event;
        bool online;
        int resets;
        int notified;
    };
    const Step steps[] = {
        {list({"none", "wifi"}), true, 0, 0},            // still online: nothing to tell
        {list({}), false, 1, 1},                         // an empty list is offline
        {list({"none"}), false, 1, 1},                   // a repeated offline does not clear again
        {QVariant(42), false, 1, 1},                     // not an event: ignored
        {QVariant(QStringLiteral("mobile")), true, 1, 2},  // a single result
        {QVariant(QStringLiteral("none")), false, 2, 3},
        {list({"other"}), true, 2, 4},                   // a VPN is a connection
    };
    for (const auto& s : steps) {
        service.onEvent(s.event);
        EXPECT_EQ(service.isOnline.get(), s.online) << s.event.toString().toStdString();
        EXPECT_EQ(resets, s.resets);
        EXPECT_EQ(notified, s.notified);
    }

    lost = [] { throw std::runtime_error("controller gone"); };
    service.onEvent(list({"wifi"}));
    service.onEvent(list({"none"}));  // the failure is reported, not thrown
    EXPECT_FALSE(service.isOnline.get());
}

TEST(NetworkControllerLevels, BestConnectionWinsOtherKindsChangeNothing)
{
    NetworkController controller;
    int updates = 0;
    QObject::connect(&controller, &NetworkController::updated, [&] { ++updates; });
    struct Step {
        QVariant event;
        int level;
        int updates;
    };
    const Step steps[] = {
        {list({"wifi", "mobile"}), 2, 1},
        {list({"other"}), 2, 1},  // only a VPN: unchanged, nobody told
        {list({"none", "mobile"}), 1, 2},
        {QVariant(QStringLiteral("ethernet")), 2, 3},
        {list({"none"}), 0, 4},
        {list({"none"}), 0, 5},  // written again, listeners told again
    };
    for (const auto& s : steps) {
        controller.onEvent(s.event);
        EXPECT_EQ(controller.connectionLevel.get(), s.level) << s.event.toStringList().join(',').toStdString();
        EXPECT_EQ(updates, s.updates);
    }
}

TEST(NetworkControllerLevels, StartsFromThePlatformsCurrentReading)
{
    PlatformChannels::instance().clear();
    Container::instance().reset();
    host::setConnectivityReader([] { return QStringList{QStringLiteral("ethernet")}; });
    host::registerConnectivityPlugin(PlatformChannels::instance().registrarForPlugin(QStringLiteral("ConnectivityPlugin")));
    NetworkController* controller = NetworkingManager::networkController();
    ASSERT_TRUE(test::waitUntil([&] { return controller->connectionLevel.get() == 2; }));
    EXPECT_EQ(NetworkingManager::networkController(), controller);  // one controller, one subscription

    // Later changes arrive through the plug-in's stream.
    host::setConnectivityReader([] { return QStringList{QStringLiteral("none")}; });
    host::pollConnectivityNow();
    ASSERT_TRUE(test::waitUntil([&] { return controller->connectionLevel.get() == 0; }));
    Container::instance().reset();
    host::setConnectivityReader(nullptr);
    PlatformChannels::instance().clear();
}

TEST(LocalNetworkPermissionCheck, GrantedOnTheTillWithoutAPrompt)
{
    PlatformChannels::instance().clear();
    EXPECT_TRUE(QCoro::waitFor(LocalNetworkPermission::ensureGranted()));
    QCoro::waitFor(LocalNetworkPermission::openSettings());  // no plug-in: only a debug line
}

// A printer on this machine (a loopback address) is reached whatever the network; anything
// else, a name included, waits on the shop network.
TEST(ConnectivityEventsLan, OnlyALoopbackAddressIsReachedWithoutTheShopNetwork)
{
    const struct {
        const char* address;
        bool needsLan;
    } cases[] = {
        {"127.0.0.1", false}, {"127.0.91.2", false}, {" 127.0.0.1 ", false}, {"::1", false},
        {"192.168.1.50", true}, {"10.0.0.1", true},  {"0.0.0.0", true},       {"", true},
        {"localhost", true},    {"printer.local", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectivityEvents::needsLan(QString::fromLatin1(c.address)), c.needsLan) << c.address;
}

// The change stream's loop waits on the plug-in's "nextChange"; when the plug-in's channel goes
// away the waiting call ends and so does the loop (no coroutine left suspended), and a later
// ensureWatching starts a new one.
TEST(ConnectivityEventsWatch, TheLoopEndsWithItsChannelAndStartsAgainLater)
{
    auto& platform = PlatformChannels::instance();
    platform.clear();
    QCoreApplication::processEvents();
    const QString channel = QString::fromLatin1(channels::kConnectivity);
    int nextChangeCalls = 0;
    std::vector<engine::ReplyFn> kept;
    const auto handler = [&](const QString& method, const QVariant&, engine::ReplyFn reply) {
        if (method == QLatin1String("nextChange")) {
            ++nextChangeCalls;
            kept.push_back(std::move(reply));
        } else {
            reply(engine::ChannelReply::notImplemented());
        }
    };
    platform.setMethodHandler(channel, handler);
    ConnectivityEvents::instance().ensureWatching();
    EXPECT_EQ(nextChangeCalls, 1);

    platform.clear();
    QCoreApplication::processEvents();
    platform.setMethodHandler(channel, handler);
    ConnectivityEvents::instance().ensureWatching();
    EXPECT_EQ(nextChangeCalls, 2);

    platform.clear();
    QCoreApplication::processEvents();
}
