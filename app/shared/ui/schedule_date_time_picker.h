#pragma once
// The schedule date-time picker: a month calendar and a 12-hour time setter in a dialog
// that refuses a moment in the past. Used for scheduled pickups, deliveries and table
// reservations.

#include "shared/ui/dialog_panel.h"
#include "shared/ui/dialog_route.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QWidget>

#include <optional>

class QCalendarWidget;

namespace tabrune {

class TextBox;

// How one use of the picker closes: the confirm button's text, and whether a tap outside the
// panel closes it without an answer.
struct SchedulePickerOptions {
    QString confirmText = QStringLiteral("Confirm");
    bool closeOnOutsideTap = false;
};

// The picker's panel and its working values (now, the selected date, hour and minute).
class ScheduleDateTimePicker : public DialogPanel {
    Q_OBJECT
public:
    ScheduleDateTimePicker(const std::optional<QDateTime>& start, const QString& title, QWidget* parent = nullptr,
                           const QString& confirmText = QStringLiteral("Confirm"));

    // "Mon, 5 Jan 2026": the weekday's and the month's three-letter English names.
    static QString dateLine(const QDate& date);
    // "01:05 PM": the 12-hour hour in two digits (12 for 0 and 12), the minute, AM or PM.
    static QString timeLine(int hour, int minute);

    QDate selectedDate() const { return date_; }
    int hour() const { return hour_; }
    int minute() const { return minute_; }
    QDate firstSelectableDay() const { return first_; }
    QDate lastSelectableDay() const { return last_; }
    QCalendarWidget* calendar() const { return calendar_; }

    void hourUp();
    void hourDown();
    void minuteUp();
    void minuteDown();
    void toggleAmPm();
    void selectDate(const QDate& date);
    // The chosen moment when it is not in the past (read against the clock again), with the
    // toast "Please select a future time." otherwise.
    std::optional<QDateTime> confirmChoice();

Q_SIGNALS:
    void confirmed(const QDateTime& chosen);
    void cancelled();

private:
    void refresh();

    QDate date_;
    int hour_ = 0;
    int minute_ = 0;
    QDate first_;
    QDate last_;
    QCalendarWidget* calendar_ = nullptr;
    TextBox* dateText_ = nullptr;
    TextBox* timeText_ = nullptr;
    TextBox* hourText_ = nullptr;
    TextBox* minuteText_ = nullptr;
};

namespace schedule_date_time_picker {

// Opens the picker over the window of `context` (by default a tap outside does nothing) and
// returns its route: closed with the chosen local QDateTime, or without a result on "Cancel"
// and the close cross.
DialogRoute* openScheduleDateTimePicker(QWidget* context, const std::optional<QDateTime>& start,
                                        const QString& title, const SchedulePickerOptions& how = {});
// The same, answered: the chosen date-time (seconds zero), or none.
QCoro::Task<std::optional<QDateTime>> showScheduleDateTimePicker(QWidget* context, std::optional<QDateTime> start,
                                                                 QString title, SchedulePickerOptions how = {});

}  // namespace schedule_date_time_picker
}  // namespace tabrune
