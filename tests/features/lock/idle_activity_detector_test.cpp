/*
 * Sends Qt input events to a real line edit and reads from the lock service's idle time whether
 * the installed detector counted them. The fixture puts a manual clock in place, arms the service
 * with a 300,000 ms time-out and lets 100,000 ms pass, so a counted event shows as a drop in idle
 * time. The tests cover input that counts, input that must be ignored, and input while the service
 * is disarmed.
 */
#include "features/lock/idle_activity_detector.h"
#include "features/lock/idle_lock_service.h"
#include "support/manual_clock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace tabrune {
namespace {

using test::ManualClock;

class IdleActivityDetectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.install();
        service().timeoutSource = [] { return std::optional<qint64>(300'000); };
        ASSERT_NE(IdleActivityDetector::install(service()), nullptr);
        // Installing again for the same service hands back the same detector, so repeated installs
        // are harmless to callers that keep the pointer.
        EXPECT_EQ(IdleActivityDetector::install(service()), IdleActivityDetector::install(service()));
        service().arm();
        clock.advance(100'000);
        ASSERT_EQ(service().idleMs(), 100'000);
    }
    IdleLockService& service() { return service_; }

    // Whether sending `event` to a real widget counted as activity.
    bool counted(QEvent* event)
    {
        // The comparison is strict, so some idle time must have built up before the event. That is
        // why the tests move the clock by 1000 ms between two counted events; without it the idle
        // time would go from 0 to 0 and look uncounted.
        const qint64 before = service().idleMs();
        QApplication::sendEvent(&field, event);
        return service().idleMs() < before;
    }

    ManualClock clock;
    // The till's idle lock as the start builds it (after the clock it runs on, so it goes first).
    IdleLockService service_;
    QLineEdit field;
};

QMouseEvent mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
{
    return QMouseEvent(type, at, at, button, held, Qt::NoModifier);
}

TEST_F(IdleActivityDetectorTest, PressesDragsWheelAndKeysCountAndPassThrough)
{
    const QPointF at(40, 12);
    auto press = mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(counted(&press));
    clock.advance(1000);
    // A drag differs from a hover only in the held buttons: the event's own button is NoButton in
    // both, but here the left one is still down.
    auto drag = mouse(QEvent::MouseMove, at + QPointF(5, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(counted(&drag));
    clock.advance(1000);
    auto release = mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(counted(&release));
    clock.advance(1000);
    QWheelEvent wheel(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    EXPECT_TRUE(counted(&wheel));
    clock.advance(1000);

    // A key reaches the focused field unchanged after being counted.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_TRUE(counted(&key));
    EXPECT_EQ(field.text(), QStringLiteral("a"));
    clock.advance(1000);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_TRUE(counted(&up));
}

TEST_F(IdleActivityDetectorTest, HoverOriginAndSynthesisedEventsDoNotCount)
{
    auto hover = mouse(QEvent::MouseMove, QPointF(40, 12), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(counted(&hover));
    auto atOrigin = mouse(QEvent::MouseButtonPress, QPointF(0, 0), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(counted(&atOrigin));
    const QPointF at(40, 12);
    QMouseEvent fromTouch(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier,
                          Qt::MouseEventSynthesizedBySystem);
    EXPECT_FALSE(counted(&fromTouch));
    // None of the three events moved the idle time from the 100,000 ms that SetUp left.
    EXPECT_EQ(service().idleMs(), 100'000);
}

TEST_F(IdleActivityDetectorTest, ActivityWhileDisarmedChangesNothing)
{
    service().disarm();
    auto press = mouse(QEvent::MouseButtonPress, QPointF(40, 12), Qt::LeftButton, Qt::LeftButton);
    QApplication::sendEvent(&field, &press);
    EXPECT_FALSE(service().isArmed());
    // Input must not start a countdown by itself; only arm() may do that.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

}  // namespace
}  // namespace tabrune
