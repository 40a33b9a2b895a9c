// The shared mechanisms every area builds on: container, observable values, clock, channels.
#include "core/di/container.h"
#include "core/navigation/navigator.h"
#include "core/platform/platform_channels.h"
#include "core/reactive/observable.h"
#include "core/time/clock.h"
#include "support/manual_clock.h"
#include "support/tcp_sink.h"
#include "support/temp_home.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tabrune;

namespace {
// Counts its live instances, so a test can tell whether the container destroyed an object or
// merely stopped finding it.
struct Counter {
    static inline int alive = 0;
    Counter() { ++alive; }
    ~Counter() { --alive; }
    int value = 0;
};
// Not registered by any test here, so looking it up shows what find gives for an unknown type:
// null.
struct OtherService {
    int id = 7;
};
}  // namespace

TEST(Container, RegistrationKeepsTheExistingObjectUntilItsRouteCloses)
{
    auto& c = Container::instance();
    // The container is one shared instance, so whatever an earlier test left in it has to go
    // first.
    c.reset();
    auto* first = c.put(std::make_unique<Counter>(), Lifetime::Route, QStringLiteral("menu"));
    // Same type and route as above: put hands back the object already held and destroys the one
    // passed in. A caller must therefore use the returned pointer and not one it took from its own
    // object beforehand.
    auto* again = c.put(std::make_unique<Counter>(), Lifetime::Route, QStringLiteral("menu"));
    EXPECT_EQ(first, again);
    EXPECT_EQ(Counter::alive, 1);  // the second object was dropped, not registered
    EXPECT_EQ(c.find<OtherService>(), nullptr);
    // Closing another route must leave the object alone; closing "menu" below destroys it.
    c.closeRoute(QStringLiteral("tables"));
    EXPECT_EQ(c.find<Counter>(), first);
    c.closeRoute(QStringLiteral("menu"));
    EXPECT_EQ(c.find<Counter>(), nullptr);
    EXPECT_EQ(Counter::alive, 0);
    // With nothing registered this makes a new Counter, and the second call returns that same one.
    auto* fresh = c.findOrCreate<Counter>();
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(c.findOrCreate<Counter>(), fresh);
    // Destroys the object, so fresh must not be dereferenced after this.
    c.reset();
    EXPECT_EQ(Counter::alive, 0);
}

TEST(Observable, NotifiesOnlyWhenTheValueChangesAndDropsDeadListeners)
{
    Observable<int> total(5);
    std::vector<int> heard;
    // The listener's lifetime is tied to this object: once it is destroyed, the callback, which
    // writes to a local vector, is no longer called.
    auto context = std::make_unique<QObject>();
    total.listen(context.get(), [&](const int& v) { heard.push_back(v); });
    // set reports whether the value changed. 5 over 5 gives false and no call, 6 gives one call,
    // the repeated 6 none, and 7 one more.
    EXPECT_FALSE(total.set(5));
    EXPECT_TRUE(total.set(6));
    total.set(6);
    total.set(7);
    context.reset();
    // Stored, as get() shows below, but heard by no one because the context is gone.
    total.set(8);
    EXPECT_EQ(heard, (std::vector<int>{6, 7}));
    EXPECT_EQ(total.get(), 8);
}

TEST(ManualClock, FiresTimersInDueOrderOnlyWhenMovedAndResumesDelays)
{
    test::ManualClock clock;
    // Has to come before Clock::instance() is used, so that the timers and the delay below hang on
    // the manual clock.
    clock.install();
    const qint64 start = Clock::instance().nowMs();
    std::vector<int> fired;
    auto late = Clock::instance().startTimer(300, [&] { fired.push_back(300); });
    auto early = Clock::instance().startTimer(100, [&] { fired.push_back(100); });
    // The returned handle controls the timer, and resetting it cancels the call. That is why the
    // other two handles are kept in variables although nothing reads them.
    auto cancelled = Clock::instance().startTimer(200, [&] { fired.push_back(200); });
    cancelled.reset();

    bool resumed = false;
    auto flow = [&]() -> QCoro::Task<> {
        co_await Clock::instance().delay(250);
        resumed = true;
    }();
    clock.advance(99);
    EXPECT_TRUE(fired.empty());
    // Moves from 99 to 299: the timer at 100 fires and the delay of 250 ends, while the one at 300
    // is still 1 ms away.
    clock.advance(200);
    EXPECT_EQ(fired, (std::vector<int>{100}));
    EXPECT_TRUE(resumed);
    clock.advance(1);
    EXPECT_EQ(fired, (std::vector<int>{100, 300}));
    EXPECT_EQ(Clock::instance().nowMs(), start + 300);
}

TEST(PlatformChannels, AnswersThroughTheRegisteredHandlerOrNotImplemented)
{
    auto& channels = PlatformChannels::instance();
    channels.clear();
    auto* registrar = channels.registrarForPlugin(QStringLiteral("EchoPlugin"));
    registrar->setMethodHandler(QStringLiteral("tabrune/echo"),
                                [](const QString& method, const QVariant& args, engine::ReplyFn reply) {
                                    // This branch answers from the event loop after the handler
                                    // has returned, so reply and args are captured by value.
                                    // waitFor keeps the loop running until the answer arrives.
                                    if (method == QLatin1String("later"))
                                        QTimer::singleShot(0, [reply, args] { reply(engine::ChannelReply::success(args)); });
                                    else
                                        reply(engine::ChannelReply::error(QStringLiteral("bad"), method));
                                });
    const auto later = QCoro::waitFor(channels.invoke(QStringLiteral("tabrune/echo"), QStringLiteral("later"), 42));
    EXPECT_TRUE(later.ok());
    EXPECT_EQ(later.value.toInt(), 42);
    const auto failed = QCoro::waitFor(channels.invoke(QStringLiteral("tabrune/echo"), QStringLiteral("x")));
    EXPECT_EQ(failed.kind, engine::ChannelReply::Kind::Error);
    // A channel without a handler still gets an answer, so a caller doesn't wait forever.
    const auto missing = QCoro::waitFor(channels.invoke(QStringLiteral("tabrune/none"), QStringLiteral("x")));
    EXPECT_EQ(missing.kind, engine::ChannelReply::Kind::NotImplemented);
    EXPECT_EQ(channels.registeredPlugins(), QStringList{QStringLiteral("EchoPlugin")});
    channels.clear();
}

TEST(Navigator, PicksTheLayoutByTheShortestSideAndClosesRoutesOnPop)
{
    // The shorter side decides and 600 is the first tablet value: 600 by 1024 is a tablet, 599 by
    // 1024 a phone. 2400 by 390 is a phone too, however wide.
    EXPECT_EQ(layoutForSize({1280, 720}), LayoutKind::Tablet);
    EXPECT_EQ(layoutForSize({600, 1024}), LayoutKind::Tablet);
    EXPECT_EQ(layoutForSize({599, 1024}), LayoutKind::Phone);
    EXPECT_EQ(layoutForSize({2400, 390}), LayoutKind::Phone);

    Container::instance().reset();
    Navigator nav;
    nav.push(new QWidget, QStringLiteral("tables"));
    nav.push(new QWidget, QStringLiteral("menu"));
    // Filed under the name of the route on top, which links the object's life to that page: pop
    // closes the route by name and the Counter goes with it.
    Container::instance().put(std::make_unique<Counter>(), Lifetime::Route, QStringLiteral("menu"));
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_TRUE(nav.pop());
    EXPECT_EQ(Container::instance().find<Counter>(), nullptr);
    EXPECT_FALSE(nav.pop());  // the root stays
    EXPECT_EQ(nav.depth(), 1);
}

TEST(TestSupport, TempHomeRedirectsDocumentsAndTcpSinkKeepsBytes)
{
    // Declared outside the block so the path can still be checked after TempHome has removed the
    // directory.
    QString root;
    {
        test::TempHome home;
        root = home.path();
        EXPECT_TRUE(QDir::homePath().startsWith(root));
        EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).startsWith(root));
    }
    EXPECT_FALSE(QDir(root).exists());

    test::TcpSink sink;
    ASSERT_TRUE(sink.listen());
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, sink.port());
    ASSERT_TRUE(socket.waitForConnected(3000));
    socket.write("\x1b@hello");
    socket.flush();
    // The escape ends at the @, which is no hex digit, so the text is 1 + 1 + 5 = 7 bytes.
    ASSERT_TRUE(sink.waitForBytes(7));
    EXPECT_EQ(sink.allBytes(), QByteArray("\x1b@hello"));
    EXPECT_EQ(sink.connectionCount(), 1);
}
