// The footer's "Schedule" box: shown only for stores that schedule orders, and a tick written to
// the order row with the chosen time (or none).
#include "order_entry_fixture.h"

#include "shared/ui/dialog_route.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::order_entry;

namespace {

class ScheduleRowTest : public test::OrderEntryFixture {
protected:
    // Waits until order-1's row holds the schedule flag `flag` and the time text `time`.
    bool rowHolds(const QString& flag, const QString& time)
    {
        return test::waitUntil([&] {
            const DbRows r = rows(QStringLiteral("SELECT isOrderSchedule, scheduleDateTimestamp FROM OrderTable WHERE orderId = ?"),
                                  {QStringLiteral("order-1")});
            return !r.empty() && r.front().value(QStringLiteral("isOrderSchedule")).toString() == flag &&
                   r.front().value(QStringLiteral("scheduleDateTimestamp")).toString() == time;
        });
    }
};

TEST_F(ScheduleRowTest, TheBoxShowsForSchedulingStoresAndATickIsWrittenToTheOrder)
{
    openWindow();
    auto* screen = openScreen(args());
    add(QStringLiteral("burger"));
    QCoreApplication::processEvents();
    QCheckBox* box = screen->totals()->scheduleBox();
    EXPECT_FALSE(box->isVisibleTo(screen));

    auto detail = menu().restaurantDetail.get();
    detail.scheduleOrder = true;
    menu().restaurantDetail.set(detail);
    menu().isOrderScheduled.set(false);
    QCoreApplication::processEvents();
    ASSERT_TRUE(box->isVisibleTo(screen));
    EXPECT_FALSE(box->isChecked());

    const QDateTime at(QDate(2026, 12, 24), QTime(19, 15));
    menu().scheduleDateTime.set(at);
    box->click();
    EXPECT_TRUE(menu().isOrderScheduled.get());
    ASSERT_TRUE(rowHolds(QStringLiteral("true"), QString::number(at.toMSecsSinceEpoch())));

    menu().scheduleDateTime.set(std::nullopt);
    box->click();
    ASSERT_TRUE(rowHolds(QStringLiteral("false"), QString()));
}

// Reopening an order that was scheduled: the box is ticked again with its time; a store that no
// longer schedules orders clears both.
TEST_F(ScheduleRowTest, AScheduledOrderOpensWithItsTickAndTime)
{
    const QDateTime at(QDate(2026, 12, 24), QTime(19, 15));
    for (const bool storeSchedules : {true, false}) {
        SCOPED_TRACE(storeSchedules ? "store schedules" : "store does not schedule");
        emptyDatabase();
        add(QStringLiteral("burger"));
        rows(QStringLiteral("UPDATE OrderTable SET isOrderSchedule = 'true', scheduleDateTimestamp = ? WHERE orderId = ?"),
             {QString::number(at.toMSecsSinceEpoch()), QStringLiteral("order-1")});
        auto detail = menu().restaurantDetail.get();
        detail.scheduleOrder = storeSchedules;
        menu().restaurantDetail.set(detail);
        // As the tables screen leaves them before an order opens.
        menu().isOrderScheduled.set(false);
        menu().scheduleChosen.set(false);
        menu().scheduleDateTime.set(std::nullopt);

        openWindow();
        auto* screen = openScreen(args());
        QCoro::waitFor(screen->start());
        if (storeSchedules) {
            ASSERT_TRUE(test::waitUntil([&] { return menu().isOrderScheduled.get(); }));
            EXPECT_TRUE(menu().scheduleChosen.get());
            EXPECT_EQ(menu().scheduleDateTime.get(), std::optional<QDateTime>(at));
            QCoreApplication::processEvents();
            EXPECT_TRUE(screen->totals()->scheduleBox()->isChecked());
        } else {
            ASSERT_TRUE(test::waitUntil([&] { return menu().scheduleChosen.get(); }));  // read from the row
            ASSERT_TRUE(test::waitUntil([&] { return !menu().scheduleDateTime.get().has_value(); }));
            EXPECT_FALSE(menu().isOrderScheduled.get());
        }
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The phone menu page: a time the tables screen chose wins over the row's and is written back
// ticked, whatever the store's setting; without one the row's tick and time stand, and the
// chosen flag is left as it was.
TEST_F(ScheduleRowTest, ThePhonePageKeepsATimeChosenBeforeItOpened)
{
    const QDateTime stored(QDate(2026, 12, 24), QTime(19, 15));
    const QDateTime picked(QDate(2026, 12, 24), QTime(20, 30));
    for (const bool pickedFirst : {false, true}) {
        SCOPED_TRACE(pickedFirst ? "a time was picked" : "none picked");
        emptyDatabase();
        add(QStringLiteral("burger"));
        rows(QStringLiteral("UPDATE OrderTable SET isOrderSchedule = 'false', scheduleDateTimestamp = ? WHERE orderId = ?"),
             {QString::number(stored.toMSecsSinceEpoch()), QStringLiteral("order-1")});
        auto detail = menu().restaurantDetail.get();
        detail.scheduleOrder = false;
        menu().restaurantDetail.set(detail);
        menu().isOrderScheduled.set(false);
        menu().scheduleChosen.set(pickedFirst);
        menu().scheduleDateTime.set(pickedFirst ? std::optional<QDateTime>(picked) : std::nullopt);

        openWindow({400, 860});
        auto* page = openScreen(args(), OrderLayout::phoneMenu);
        QCoro::waitFor(page->start());
        const QDateTime expected = pickedFirst ? picked : stored;
        ASSERT_TRUE(test::waitUntil([&] { return menu().scheduleDateTime.get() == std::optional<QDateTime>(expected); }));
        EXPECT_EQ(menu().isOrderScheduled.get(), pickedFirst);
        EXPECT_EQ(menu().scheduleChosen.get(), pickedFirst);
        const auto stamped = [&] {
            const DbRows r = rows(QStringLiteral("SELECT isOrderSchedule, scheduleDateTimestamp FROM OrderTable WHERE orderId = ?"),
                                  {QStringLiteral("order-1")});
            return r.front().value(QStringLiteral("isOrderSchedule")).toString() == QLatin1String(pickedFirst ? "true" : "false") &&
                   r.front().value(QStringLiteral("scheduleDateTimestamp")).toString() == QString::number(expected.toMSecsSinceEpoch());
        };
        EXPECT_TRUE(test::waitUntil(stamped));
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The phone cart page has the box too: a tick writes the order row's flag alone (the time is
// asked for later), and "Save" of a ticked order asks for the time instead of saving.
TEST_F(ScheduleRowTest, ThePhoneCartPageTicksTheOrderAndItsSaveAsksForTheTime)
{
    add(QStringLiteral("burger"));
    rows(QStringLiteral("UPDATE OrderTable SET scheduleDateTimestamp = '' WHERE orderId = ?"), {QStringLiteral("order-1")});
    auto detail = menu().restaurantDetail.get();
    detail.scheduleOrder = true;
    menu().restaurantDetail.set(detail);
    menu().isOrderScheduled.set(false);
    menu().scheduleDateTime.set(QDateTime(QDate(2026, 12, 24), QTime(19, 15)));
    int saves = 0;
    services->saveOrder = [&saves](QString) -> QCoro::Task<DbStatus> {
        ++saves;
        co_return DbStatus{};
    };
    openWindow({400, 860});
    auto* cart = openScreen(args(), OrderLayout::phoneCart);
    QCoreApplication::processEvents();
    QCheckBox* box = cart->totals()->scheduleBox();
    ASSERT_TRUE(box->isVisibleTo(cart));
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_TRUE(menu().isOrderScheduled.get());
    ASSERT_TRUE(rowHolds(QStringLiteral("true"), QString()));

    QCoro::waitFor(cart->pressSave());
    ASSERT_TRUE(test::waitUntil([&] { return DialogRoute::topmost(window.get()) != nullptr; }));
    EXPECT_EQ(saves, 0);
    // The order's status log has its "Ordered" before the time is asked for, as the till's pay
    // writes it before its schedule dialog.
    const DbRows ordered = rows(QStringLiteral("SELECT orderStatus FROM OrderStatusLogTable WHERE orderId = ? AND orderStatus = 'Ordered'"),
                                {QStringLiteral("order-1")});
    EXPECT_EQ(ordered.size(), 1u);
    services->saveOrder = nullptr;
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The phone cart page's own load writes nothing: in a store that schedules orders a time the
// tables screen chose comes back when the row holds none; in one that does not, no tick, no time.
TEST_F(ScheduleRowTest, ThePhoneCartPageLoadsTheScheduleWithoutWritingIt)
{
    const QDateTime picked(QDate(2026, 12, 24), QTime(20, 30));
    for (const bool scheduling : {true, false}) {
        SCOPED_TRACE(scheduling ? "a store that schedules" : "a store that does not");
        emptyDatabase();
        add(QStringLiteral("burger"));
        rows(QStringLiteral("UPDATE OrderTable SET isOrderSchedule = 'false', scheduleDateTimestamp = '' WHERE orderId = ?"),
             {QStringLiteral("order-1")});
        auto detail = menu().restaurantDetail.get();
        detail.scheduleOrder = scheduling;
        menu().restaurantDetail.set(detail);
        menu().scheduleChosen.set(true);
        menu().scheduleDateTime.set(picked);
        openWindow({400, 860});
        auto* cart = openScreen(args(), OrderLayout::phoneCart);
        QCoro::waitFor(cart->start());
        EXPECT_EQ(menu().isOrderScheduled.get(), scheduling);
        EXPECT_EQ(menu().scheduleDateTime.get(), scheduling ? std::optional<QDateTime>(picked) : std::nullopt);
        EXPECT_TRUE(menu().scheduleChosen.get());
        EXPECT_TRUE(rowHolds(QStringLiteral("false"), QString())) << "the cart page writes nothing";
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
