/*
 * Opens the schedule picker in its dialog, clicks its buttons by object name and reads back its
 * state, its text lines, the toasts or the awaited answer. A refused confirmation shows a toast
 * and leaves the answer pending, so one open picker can be refused, changed and confirmed within a
 * test. An accepted time completes the answer with a value; cancelling, closing or a permitted tap
 * outside completes it without one. The present moment comes from the fixture's clock, so expected
 * dates are worked out from that and not from fixed days.
 */
#include "shared/ui/schedule_date_time_picker.h"

#include "../screen_fixture.h"
#include "shared/ui/text_builders.h"
#include "shared/ui/toasts.h"

#include <QCalendarWidget>
#include <QTest>

using namespace tabrune;
using namespace tabrune::schedule_date_time_picker;

namespace {

// Finds the controls afresh at each call, so the helpers follow whichever dialog is on top after a
// second one opens. text() and press() use the found pointers unchecked: a picker must be open and
// the child name must exist.
class Picker : public test::ScreenFixture {
protected:
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(clock.nowMs()); }
    ScheduleDateTimePicker* picker() const
    {
        // Null when no dialog is open and also when the top dialog holds no picker, which lets a
        // test assert that opening worked.
        return topDialog() ? topDialog()->findChild<ScheduleDateTimePicker*>() : nullptr;
    }
    QString text(const char* name) const { return picker()->findChild<TextBox*>(QLatin1String(name))->text(); }
    void press(const char* name) const { QTest::mouseClick(picker()->findChild<QAbstractButton*>(QLatin1String(name)), Qt::LeftButton); }
};

TEST(PickerTexts, DateAndTimeLines)
{
    EXPECT_EQ(ScheduleDateTimePicker::dateLine(QDate(2026, 1, 5)), QStringLiteral("Mon, 5 Jan 2026"));
    EXPECT_EQ(ScheduleDateTimePicker::dateLine(QDate(2027, 12, 26)), QStringLiteral("Sun, 26 Dec 2027"));
    // An invalid date gives an empty line, not a placeholder.
    EXPECT_EQ(ScheduleDateTimePicker::dateLine(QDate()), QString());
    // Hours 0 and 12 both read as 12, and the rest are taken modulo 12 and padded to two digits:
    // 13:30 becomes 01:30 PM.
    const struct {
        int h, m;
        const char* text;
    } cases[] = {{0, 0, "12:00 AM"}, {12, 5, "12:05 PM"}, {13, 30, "01:30 PM"}, {11, 59, "11:59 AM"},
                 {23, 7, "11:07 PM"}, {1, 0, "01:00 AM"}};
    for (const auto& c : cases)
        EXPECT_EQ(ScheduleDateTimePicker::timeLine(c.h, c.m), QString::fromLatin1(c.text));
}

TEST_F(Picker, ConfirmingTheCurrentMinuteIsRefusedAndOneStepLaterIsAccepted)
{
    // With no start given the picker takes the present hour and minute, as the next checks show.
    auto answer = test::start(showScheduleDateTimePicker(screen, std::nullopt, QStringLiteral("Pickup Date & Time")));
    ASSERT_NE(picker(), nullptr);
    EXPECT_EQ(picker()->hour(), now().time().hour());
    EXPECT_EQ(picker()->minute(), now().time().minute());
    // The opening minute is not in the future, so it is refused; the dialog stays up and the
    // answer stays open for another try.
    press("pickerConfirm");
    EXPECT_EQ(ToastHost::visibleToasts(window.get()), QStringList{QStringLiteral("Please select a future time.")});
    EXPECT_FALSE(answer.done());

    press("minuteUp");
    press("pickerConfirm");
    ASSERT_TRUE(test::waitUntil([&] { return answer.done(); }));
    ASSERT_TRUE(answer.result().has_value());
    const QDateTime chosen = *answer.result();
    EXPECT_EQ(chosen.date(), now().date());
    // One step goes to the next multiple of five: 37 / 5 + 1 = 8, times 5 is 40. From minute 55 on
    // the result is 00 of the same hour, which has already passed, so this test relies on the
    // fixture's clock standing before minute 55.
    EXPECT_EQ(chosen.time(), QTime(now().time().hour(), (now().time().minute() / 5 + 1) * 5 % 60));
    EXPECT_EQ(chosen.time().second(), 0);
}

// The minute moves through the clock's five-minute marks: from 37 up to 40, 45 … and round to
// 00 (the hour stays), down to 55; so a round hour is reachable whatever minute it opened at.
TEST_F(Picker, SpinnersWrapWithoutChangingTheDateAndStepTheMinuteOnTheFiveMinuteMarks)
{
    // 23:37 sits next to both wraps: one hour up crosses midnight and a few minute steps cross the
    // hour. Three days ahead keeps the date apart from today, so a changed date would show.
    const QDateTime start(now().date().addDays(3), QTime(23, 37));
    openScheduleDateTimePicker(screen, start, QStringLiteral("Delivery Date & Time"));
    EXPECT_EQ(text("pickerTimeLine"), QStringLiteral("11:37 PM"));
    EXPECT_EQ(text("hourValue"), QStringLiteral("11"));
    press("hourUp");
    EXPECT_EQ(picker()->hour(), 0);
    // Going from 23 to 0 moves back to the start of the same day, not on to the next one.
    EXPECT_EQ(picker()->selectedDate(), start.date());
    EXPECT_EQ(text("hourValue"), QStringLiteral("12"));
    EXPECT_EQ(text("pickerTimeLine"), QStringLiteral("12:37 AM"));
    press("hourDown");
    EXPECT_EQ(picker()->hour(), 23);
    QStringList minutes;
    for (int i = 0; i < 5; ++i) {
        press("minuteUp");
        minutes << text("minuteValue");
    }
    EXPECT_EQ(minutes, (QStringList{"40", "45", "50", "55", "00"}));
    EXPECT_EQ(picker()->hour(), 23);
    press("minuteDown");
    EXPECT_EQ(picker()->minute(), 55);
    // The chip shifts the hour by twelve and leaves minute and date alone: 23:55 becomes 11:55.
    press("amPmChip");
    EXPECT_EQ(picker()->hour(), 11);
    EXPECT_EQ(text("pickerTimeLine"), QStringLiteral("11:55 AM"));
    EXPECT_EQ(text("pickerDateLine"), ScheduleDateTimePicker::dateLine(start.date()));
}

// A reservation at 7:00 PM tomorrow, from a picker that opened at 10:37 AM: eight steps down
// reach :00 and the AM/PM chip with two hours down makes it 7 PM.
TEST_F(Picker, ARoundHourIsReachedFromAnyStartMinute)
{
    const QDate tomorrow = now().date().addDays(1);
    auto answer = test::start(showScheduleDateTimePicker(screen, QDateTime(tomorrow, QTime(10, 37)),
                                                         QStringLiteral("Reservation Date & Time")));
    ASSERT_NE(picker(), nullptr);
    QStringList minutes;
    for (int i = 0; i < 8; ++i) {
        press("minuteDown");
        minutes << text("minuteValue");
    }
    // The first press only drops from 37 to the mark below it, 35; the other seven take five
    // minutes each.
    EXPECT_EQ(minutes, (QStringList{"35", "30", "25", "20", "15", "10", "05", "00"}));
    // The chip turns 10 into 22, and the three presses after it give 21, 20 and 19.
    press("amPmChip");
    press("hourDown");
    press("hourDown");
    press("hourDown");
    EXPECT_EQ(text("pickerTimeLine"), QStringLiteral("07:00 PM"));
    press("pickerConfirm");
    ASSERT_TRUE(test::waitUntil([&] { return answer.done(); }));
    ASSERT_TRUE(answer.result().has_value());
    EXPECT_EQ(*answer.result(), QDateTime(tomorrow, QTime(19, 0)));
    // A start just past the hour checks both directions from an unmarked minute: 3 goes up to 5,
    // then down to 0 and on to 55, while the hour stays 18.
    const QDateTime odd(tomorrow, QTime(18, 3));
    openScheduleDateTimePicker(screen, odd, QStringLiteral("Reservation Date & Time"));
    press("minuteUp");
    EXPECT_EQ(picker()->minute(), 5);
    press("minuteDown");
    press("minuteDown");
    EXPECT_EQ(picker()->minute(), 55);
    EXPECT_EQ(picker()->hour(), 18);
}

TEST_F(Picker, TodayEarlierIsRefusedTheNextDayIsAccepted)
{
    // An hour back may fall on yesterday when the clock stands before 01:00, so the calendar
    // checks use this value's own date.
    const QDateTime earlier = now().addSecs(-3600);
    auto answer = test::start(showScheduleDateTimePicker(screen, earlier, QStringLiteral("Reservation Date & Time")));
    EXPECT_EQ(picker()->calendar()->monthShown(), earlier.date().month());
    EXPECT_EQ(picker()->calendar()->selectedDate(), earlier.date());
    press("pickerConfirm");
    EXPECT_FALSE(answer.done());
    EXPECT_EQ(ToastHost::visibleToasts(window.get()).size(), 1);
    picker()->selectDate(now().date().addDays(1));
    press("pickerConfirm");
    ASSERT_TRUE(test::waitUntil([&] { return answer.done(); }));
    // Choosing a day keeps the hour and minute already set. The expected time is rebuilt from
    // those two because the answer carries no seconds.
    EXPECT_EQ(*answer.result(), QDateTime(now().date().addDays(1), QTime(earlier.time().hour(), earlier.time().minute())));
}

TEST_F(Picker, AStartInThePastOpensItsMonthWithItsDayMarkedAndIsRefused)
{
    // Forty days is longer than any month, so the calendar has to open on a month other than the
    // present one.
    const QDateTime past = now().addDays(-40);
    auto answer = test::start(showScheduleDateTimePicker(screen, past, QStringLiteral("Reservation Date & Time")));
    EXPECT_EQ(picker()->calendar()->monthShown(), past.date().month());
    // The limits on selectable days apply to later choices, not to the start: a past start is
    // still marked, and only confirming it is refused.
    EXPECT_EQ(picker()->calendar()->selectedDate(), past.date());
    press("pickerConfirm");
    EXPECT_FALSE(answer.done());
    EXPECT_EQ(ToastHost::visibleToasts(window.get()), QStringList{QStringLiteral("Please select a future time.")});
    picker()->selectDate(past.date().addDays(1));  // still before today: not chosen
    EXPECT_EQ(picker()->selectedDate(), past.date());
}

TEST_F(Picker, SelectableDaysRunFromTodayToTheEndOfNextYear)
{
    openScheduleDateTimePicker(screen, std::nullopt, QStringLiteral("Pickup Date & Time"));
    EXPECT_EQ(picker()->firstSelectableDay(), now().date());
    // Both ends of the range are included. With today in 2026 the last day is 31 Dec 2027, and 1
    // Jan 2028 is the first one turned down.
    EXPECT_EQ(picker()->lastSelectableDay(), QDate(now().date().year() + 1, 12, 31));
    const QDate today = now().date();
    picker()->selectDate(today.addDays(-1));
    // A day outside the range is ignored and the earlier selection stands; it is not moved to the
    // nearest allowed day.
    EXPECT_EQ(picker()->selectedDate(), today);
    picker()->selectDate(QDate(today.year() + 2, 1, 1));
    EXPECT_EQ(picker()->selectedDate(), today);
    picker()->selectDate(QDate(today.year() + 1, 12, 31));
    EXPECT_EQ(picker()->selectedDate(), QDate(today.year() + 1, 12, 31));
}

TEST_F(Picker, ATapOutsideDoesNothingCancelAndTheCrossAnswerNone)
{
    auto answer = test::start(showScheduleDateTimePicker(screen, std::nullopt, QStringLiteral("Pickup Date & Time")));
    // The point is in the dialog's own coordinates, close to its corner and clear of the panel.
    QTest::mouseClick(topDialog(), Qt::LeftButton, {}, QPoint(3, 3));
    QApplication::processEvents();
    EXPECT_FALSE(answer.done());
    EXPECT_NE(picker(), nullptr);
    press("pickerCancel");
    ASSERT_TRUE(test::waitUntil([&] { return answer.done(); }));
    EXPECT_FALSE(answer.result().has_value());

    auto second = test::start(showScheduleDateTimePicker(screen, std::nullopt, QStringLiteral("Pickup Date & Time")));
    // The cross is looked up below the picker, so it has to remain one of the picker's
    // descendants.
    press("dialogClose");
    ASSERT_TRUE(test::waitUntil([&] { return second.done(); }));
    EXPECT_FALSE(second.result().has_value());
}

TEST_F(Picker, ThePayingUseNamesItsButtonPayAndClosesOnATapOutside)
{
    // Closing on an outside tap has to be asked for: the same click at (3, 3) leaves a picker
    // opened without these options in place.
    const SchedulePickerOptions paying{.confirmText = QStringLiteral("Pay"), .closeOnOutsideTap = true};
    auto answer = test::start(showScheduleDateTimePicker(screen, std::nullopt, QStringLiteral("Set Schedule"), paying));
    ASSERT_NE(picker(), nullptr);
    EXPECT_EQ(picker()->findChild<QAbstractButton*>(QStringLiteral("pickerConfirm"))->text(), QStringLiteral("Pay"));
    QTest::mouseClick(topDialog(), Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(test::waitUntil([&] { return answer.done(); }));
    EXPECT_FALSE(answer.result().has_value());
}

TEST_F(Picker, ItFitsTheWindowAtBothSizes)
{
    for (const QSize size : {QSize(1280, 720), QSize(400, 860)}) {
        open(size);
        openScheduleDateTimePicker(screen, std::nullopt, QStringLiteral("Pickup Date & Time"));
        const QRect panel = picker()->geometry();
        EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(panel)) << size.width();
        // The width limit holds for wide windows only: 1280 allows at most 614 pixels, while at
        // 400 the panel merely has to fit inside. The height limit holds for both, 633 of 720 and
        // 756 of 860.
        if (size.width() >= 1000) {
            EXPECT_LE(panel.width(), size.width() * 48 / 100);
        }
        EXPECT_LE(panel.height(), size.height() * 88 / 100);
        EXPECT_GE(picker()->findChild<QAbstractButton*>(QStringLiteral("pickerConfirm"))->height(), 48);
    }
}

}  // namespace
