// The register of the screens that show an order.
#include "features/order_sync/open_order_screens.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tabrune::order_sync;

namespace {

// Each owner registers a function that returns an order id, and the register, shared through
// static calls, runs those functions on every read and gathers the answers into a set.
TEST(OpenOrderScreens, EachFunctionIsAskedAfreshEmptyIdsAndDestroyedOwnersCountNoMore)
{
    OpenOrderScreens::clear();
    auto first = std::make_unique<QObject>();
    auto second = std::make_unique<QObject>();
    QObject blank;
    QString shown = QStringLiteral("order-1");
    OpenOrderScreens::show(first.get(), [&] { return shown; });
    OpenOrderScreens::show(first.get(), [&] { return shown; });  // registered twice: once
    OpenOrderScreens::show(second.get(), [] { return QStringLiteral("order-1"); });
    OpenOrderScreens::show(&blank, [] { return QString(); });
    // The owner with the empty id counts here, but the set read next leaves it out and merges the
    // two equal ids into one.
    EXPECT_EQ(OpenOrderScreens::size(), 3);
    EXPECT_EQ(OpenOrderScreens::orderIds(), QSet<QString>{QStringLiteral("order-1")});
    shown = QStringLiteral("order-2");
    EXPECT_EQ(OpenOrderScreens::orderIds(), (QSet<QString>{QStringLiteral("order-1"), QStringLiteral("order-2")}));
    second.reset();
    EXPECT_EQ(OpenOrderScreens::orderIds(), QSet<QString>{QStringLiteral("order-2")});
    OpenOrderScreens::hide(first.get());
    EXPECT_TRUE(OpenOrderScreens::orderIds().isEmpty());
    // Only the blank owner remains: one was destroyed, the other hidden.
    EXPECT_EQ(OpenOrderScreens::size(), 1);
    OpenOrderScreens::clear();
}

}  // namespace
