/*
 * Drives the connectivity plug-in through the same channel and event objects the application uses,
 * with a replaceable reader in place of the network state. A direct check comes first, then
 * watching starts, and each poll is followed by a turn of the event loop before the received
 * events are counted.
 */
#include "core/network/connectivity_events.h"
#include "core/platform/platform_channels.h"
#include "plugins/connectivity_plugin.h"
#include "plugins/native_plugins.h"

#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace tabrune;

TEST(ConnectivityPlugin, AnswersTheCurrentKindsAndStreamsChanges)
{
    // The channel table is one per process, so registrations left by other tests are removed
    // first.
    PlatformChannels::instance().clear();
    QStringList now{QStringLiteral("wifi")};
    // Captures the local list by reference: assigning to it later changes what the next poll
    // reads.
    host::setConnectivityReader([&] { return now; });
    host::registerConnectivityPlugin(PlatformChannels::instance().registrarForPlugin(QStringLiteral("ConnectivityPlugin")));

    EXPECT_EQ(QCoro::waitFor(ConnectivityEvents::check()).value_or(QStringList()), QStringList{QStringLiteral("wifi")});

    QList<QVariant> events;
    QObject context;
    // Declared after the event list, the context object is destroyed first and ends the connection
    // while the list still exists.
    QObject::connect(&ConnectivityEvents::instance(), &ConnectivityEvents::changed, &context,
                     [&](const QVariant& e) { events << e; });
    ConnectivityEvents::instance().ensureWatching();
    QCoreApplication::processEvents();
    host::pollConnectivityNow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.isEmpty());  // no change, no event

    now = {QStringLiteral("none")};
    host::pollConnectivityNow();
    QCoreApplication::processEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].toStringList(), QStringList{QStringLiteral("none")});

    // Two kinds at once arrive as one event carrying the whole list in the reader's order, so the
    // count goes from 1 to 2, not 3.
    now = {QStringLiteral("ethernet"), QStringLiteral("wifi")};
    host::pollConnectivityNow();
    QCoreApplication::processEvents();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[1].toStringList(), (QStringList{QStringLiteral("ethernet"), QStringLiteral("wifi")}));

    // Also drops the lambda, which refers to a local that ends with this test.
    host::setConnectivityReader(nullptr);
    const QStringList real = QCoro::waitFor(ConnectivityEvents::check()).value_or(QStringList());
    EXPECT_FALSE(real.isEmpty());  // the machine's own reading: some kinds, or "none" alone
}
