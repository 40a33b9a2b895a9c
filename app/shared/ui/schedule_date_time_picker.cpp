/*
 * Lays out a dialog with a month calendar and a 12-hour time setter over one working state: a
 * date, an hour from 0 to 23 and a minute. The arrows, the AM/PM chip and the calendar change that
 * state through small slots, and refresh() then rewrites the texts from it. Confirm checks the
 * state against the clock before it emits the chosen moment, while Cancel and the title band emit
 * cancelled. The free functions at the end put the panel on a dialog route, turn those signals
 * into the route closing with or without a value, and let a coroutine await the answer.
 */
#include "shared/ui/schedule_date_time_picker.h"

#include "core/time/clock.h"
#include "shared/ui/app_color.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/assets.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/dimen.h"
#include "shared/ui/text_builders.h"
#include "shared/ui/toasts.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace tabrune {

namespace {

// Monday comes first because QDate::dayOfWeek() counts from 1 for Monday to 7 for Sunday, so a
// day's name sits at that number minus one. Months are indexed the same way.
constexpr std::array<const char*, 7> kWeekdays{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QLabel* iconLabel(const char* icon, const QColor& color, int side)
{
    auto* label = new QLabel;
    label->setFixedSize(side, side);
    label->setPixmap(assets::tinted(assets::icon(icon), {side, side}, color));
    return label;
}

QToolButton* arrowButton(const char* icon, const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFixedSize(48, 40);
    button->setIconSize({28, 28});
    button->setIcon(QIcon(assets::tinted(assets::icon(icon), {28, 28}, QColor::fromRgba(AppColor::darkText))));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                         "QToolButton:pressed { background: rgba(0, 0, 0, 30); border-radius: 8px; }"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A light strip in the main colour at 8 % opacity.
class Strip : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor tint = AppColor::mainColor();
        tint.setAlphaF(0.08);
        painter.fillRect(rect(), tint);
    }
};

}  // namespace

QString ScheduleDateTimePicker::dateLine(const QDate& date)
{
    // An invalid date reports 0 for its weekday and month, and 0 - 1 cast to size_t would index
    // far outside the name arrays.
    if (!date.isValid())
        return {};
    // 25 December 2026 has weekday 5 and month 12, so it reads entries 4 and 11 and gives "Fri, 25
    // Dec 2026".
    return QStringLiteral("%1, %2 %3 %4")
        .arg(QLatin1String(kWeekdays[static_cast<size_t>(date.dayOfWeek() - 1)]))
        .arg(date.day())
        .arg(QLatin1String(kMonths[static_cast<size_t>(date.month() - 1)]))
        .arg(date.year());
}

QString ScheduleDateTimePicker::timeLine(int hour, int minute)
{
    // In C++ the remainder keeps the sign, so -1 % 24 is -1; adding 24 and taking the remainder
    // again gives 23. The minute wraps the same way but does not carry into the hour: 9 and 60
    // give "09:00 AM".
    hour = ((hour % 24) + 24) % 24;
    minute = ((minute % 60) + 60) % 60;
    const int twelve = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
    return QStringLiteral("%1:%2 %3")
        .arg(twelve, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'))
        .arg(hour >= 12 ? QStringLiteral("PM") : QStringLiteral("AM"));
}

// The working values are set first, then the widgets are built from top to bottom, and refresh()
// comes last because it writes into text boxes and a chip that must exist by then.
ScheduleDateTimePicker::ScheduleDateTimePicker(const std::optional<QDateTime>& start, const QString& title,
                                               QWidget* parent, const QString& confirmText)
    : DialogPanel(parent)
{
    setObjectName(QStringLiteral("scheduleDateTimePicker"));
    setRadius(16);
    // The clock is read once here, so the fallback start, the first day and the last day all come
    // from the same instant, even around midnight.
    const QDateTime now = Clock::instance().now().toLocalTime();
    // The start is converted to local time because its date, hour and minute are used as
    // wall-clock values. A missing or invalid start falls back to now. The minute is kept as it
    // is, not rounded to a five-minute mark.
    const QDateTime from = start && start->isValid() ? start->toLocalTime() : now;
    date_ = from.date();
    hour_ = from.time().hour();
    minute_ = from.time().minute();
    first_ = now.date();
    // The last selectable day is 31 December of next year: on any day of 2026 it is 31 December
    // 2027.
    last_ = QDate(now.date().year() + 1, 12, 31);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    column->addWidget(dialogTitleBand(title, [this] { Q_EMIT cancelled(); }));

    // The strip with the chosen date and time.
    auto* strip = new Strip;
    strip->setObjectName(QStringLiteral("pickerSummary"));
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(20, 10, 20, 10);
    stripRow->setSpacing(8);
    const QColor main = AppColor::mainColor();
    stripRow->addWidget(iconLabel("calendar", main, 22));
    dateText_ = Utils::addText(QString(), QColor::fromRgba(AppColor::darkText), 16, {.maxLines = 1});
    dateText_->setObjectName(QStringLiteral("pickerDateLine"));
    stripRow->addWidget(dateText_, 1);
    stripRow->addWidget(iconLabel("clock", main, 22));
    timeText_ = Utils::addText(QString(), QColor::fromRgba(AppColor::darkText), 16, {.maxLines = 1});
    timeText_->setObjectName(QStringLiteral("pickerTimeLine"));
    timeText_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    stripRow->addWidget(timeText_);
    column->addWidget(strip);

    // The month calendar.
    calendar_ = new QCalendarWidget;
    calendar_->setObjectName(QStringLiteral("pickerCalendar"));
    // A fixed English locale keeps the calendar's month and day names in the same language as
    // dateLine(), whatever the system's locale is.
    calendar_->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    calendar_->setFirstDayOfWeek(Qt::Monday);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    calendar_->setGridVisible(false);
    // A start value outside the selectable days still opens its month with its day marked;
    // the days before today are shown greyed and cannot be chosen.
    if (!date_.isValid())
        date_ = first_;
    // QCalendarWidget keeps its selection inside its range, so the range is widened to take in a
    // start outside the selectable days. The calendar then accepts clicks on the added days too,
    // which is why selectDate() checks first_ and last_ itself.
    calendar_->setDateRange(std::min(date_, first_), std::max(date_, last_));
    QTextCharFormat past;
    past.setForeground(QColor(0xBD, 0xBD, 0xBD));
    // With today on 10 March and a start on 3 March this greys the 3rd to the 9th. When the start
    // is today or later, the loop does not run.
    for (QDate day = std::min(date_, first_); day < first_; day = day.addDays(1))
        calendar_->setDateTextFormat(day, past);
    calendar_->setSelectedDate(date_);
    calendar_->setCurrentPage(date_.year(), date_.month());
    calendar_->setMinimumHeight(250);
    calendar_->setStyleSheet(
        QStringLiteral("QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: %1; min-height: 44px; }"
                       "QCalendarWidget QToolButton { color: white; font-size: 16px; font-weight: 600;"
                       " background: transparent; border: none; min-height: 40px; min-width: 44px; }"
                       "QCalendarWidget QToolButton::menu-indicator { image: none; }"
                       "QCalendarWidget QSpinBox { font-size: 16px; min-height: 32px; }"
                       "QCalendarWidget QAbstractItemView { font-size: 15px; outline: 0;"
                       " selection-background-color: %1; selection-color: white; }"
                       "QCalendarWidget QAbstractItemView:disabled { color: #BDBDBD; }")
            .arg(AppColor::css(main)));
    // These are the object names Qt gives the calendar's own month buttons. If a lookup finds
    // nothing, that button keeps its default arrow.
    if (auto* prev = calendar_->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")))
        prev->setIcon(QIcon(assets::tinted(assets::icon("chevron_left"), {24, 24}, Qt::white)));
    if (auto* next = calendar_->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")))
        next->setIcon(QIcon(assets::tinted(assets::icon("chevron_right"), {24, 24}, Qt::white)));
    QPalette palette = calendar_->palette();
    palette.setColor(QPalette::Highlight, main);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    calendar_->setPalette(palette);
    // Both signals report a choice made by the user. setSelectedDate() emits neither, so
    // selectDate() can correct the calendar without being called again by it.
    connect(calendar_, &QCalendarWidget::clicked, this, &ScheduleDateTimePicker::selectDate);
    connect(calendar_, &QCalendarWidget::activated, this, &ScheduleDateTimePicker::selectDate);
    auto* calendarBox = new QWidget;
    auto* calendarRow = new QHBoxLayout(calendarBox);
    calendarRow->setContentsMargins(16, 12, 16, 8);
    calendarRow->addWidget(calendar_);
    column->addWidget(calendarBox, 1);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    column->addWidget(divider);

    // The time setter.
    auto* timeRow = new QHBoxLayout;
    timeRow->setContentsMargins(20, 6, 20, 6);
    timeRow->setSpacing(6);
    timeRow->addWidget(iconLabel("clock", main, 24), 0, Qt::AlignVCenter);
    auto* timeLabel = Utils::addText(QStringLiteral("Time"), QColor::fromRgba(AppColor::darkText), 16, {.maxLines = 1});
    timeLabel->setFixedWidth(timeLabel->sizeHint().width());
    timeRow->addWidget(timeLabel, 0, Qt::AlignVCenter);
    timeRow->addStretch(1);
    // Adds one column of up arrow, value and down arrow to the time row. `value` is a reference to
    // the member pointer, so the text box made here is the one refresh() writes to later. The name
    // prefix gives the object names, such as "hourUp", "hourValue" and "hourDown".
    auto spinner = [&](const QString& name, TextBox*& value, void (ScheduleDateTimePicker::*up)(),
                       void (ScheduleDateTimePicker::*down)()) {
        auto* box = new QVBoxLayout;
        box->setSpacing(0);
        auto* upButton = arrowButton("arrow_up", name + QStringLiteral("Up"));
        auto* downButton = arrowButton("arrow_down", name + QStringLiteral("Down"));
        value = Utils::addText(QString(), QColor::fromRgba(AppColor::darkText), 22,
                               {.startPadding = 0, .textAlign = Qt::AlignCenter});
        value->setObjectName(name + QStringLiteral("Value"));
        QFont f = value->font();
        f.setWeight(QFont::DemiBold);
        value->setFont(f);
        box->addWidget(upButton, 0, Qt::AlignHCenter);
        box->addWidget(value);
        box->addWidget(downButton, 0, Qt::AlignHCenter);
        connect(upButton, &QToolButton::clicked, this, up);
        connect(downButton, &QToolButton::clicked, this, down);
        timeRow->addLayout(box);
    };
    spinner(QStringLiteral("hour"), hourText_, &ScheduleDateTimePicker::hourUp, &ScheduleDateTimePicker::hourDown);
    timeRow->addWidget(Utils::addText(QStringLiteral(":"), QColor::fromRgba(AppColor::darkText), 22,
                                      {.startPadding = 4, .textAlign = Qt::AlignCenter}),
                       0, Qt::AlignVCenter);
    spinner(QStringLiteral("minute"), minuteText_, &ScheduleDateTimePicker::minuteUp,
            &ScheduleDateTimePicker::minuteDown);
    timeRow->addSpacing(10);
    auto* chip = new FilledButton(QStringLiteral("AM"), {.fill = main, .borderWidth = 0, .radius = 18,
                                                         .textSize = 16, .bold = true, .padding = 6});
    // refresh() finds the chip by this name, so the two must change together. The chip becomes a
    // descendant of the panel only when timeRow is added to the column, so the first refresh() has
    // to come after that; it also replaces the initial "AM".
    chip->setObjectName(QStringLiteral("amPmChip"));
    chip->setFixedSize(64, 48);
    connect(chip, &QAbstractButton::clicked, this, &ScheduleDateTimePicker::toggleAmPm);
    timeRow->addWidget(chip, 0, Qt::AlignVCenter);
    column->addLayout(timeRow);

    // Cancel and Confirm.
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 8, 20, 0);
    buttons->setSpacing(12);
    auto* cancel = Utils::customElevatedButton([this] { Q_EMIT cancelled(); }, QStringLiteral("Cancel"),
                                               QColor::fromRgba(AppColor::darkText), 0,
                                               {.borderColor = QColor::fromRgba(AppColor::lightGrey),
                                                .buttonColor = QColor::fromRgba(AppColor::lightGrey)});
    cancel->setObjectName(QStringLiteral("pickerCancel"));
    auto* confirm = Utils::customElevatedButton(
        [this] {
            // A refused choice emits nothing, so the dialog stays open and the user can pick
            // another time.
            if (const auto chosen = confirmChoice())
                Q_EMIT confirmed(*chosen);
        },
        confirmText, Qt::white, 0);
    confirm->setObjectName(QStringLiteral("pickerConfirm"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    column->addLayout(buttons);

    refresh();
}

// Every slot that changes the date, hour or minute ends here, so the summary strip, the setter and
// the chip agree. The calendar's selection is not touched; selectDate() looks after that.
void ScheduleDateTimePicker::refresh()
{
    dateText_->setText(dateLine(date_));
    timeText_->setText(timeLine(hour_, minute_));
    // The same mapping as in timeLine(): 0 shows as 12, 12 stays 12 and 15 shows as 3.
    const int twelve = hour_ == 0 ? 12 : (hour_ > 12 ? hour_ - 12 : hour_);
    hourText_->setText(QStringLiteral("%1").arg(twelve, 2, 10, QLatin1Char('0')));
    minuteText_->setText(QStringLiteral("%1").arg(minute_, 2, 10, QLatin1Char('0')));
    if (auto* chip = findChild<FilledButton*>(QStringLiteral("amPmChip")))
        chip->setText(hour_ >= 12 ? QStringLiteral("PM") : QStringLiteral("AM"));
}

void ScheduleDateTimePicker::hourUp()
{
    // 23 goes on to 0 and the date stays as it is. Stepping from 11 to 12 turns the chip to PM.
    hour_ = (hour_ + 1) % 24;
    refresh();
}

void ScheduleDateTimePicker::hourDown()
{
    // Adding 23 is one step back without a negative remainder: 0 becomes 23 and 12 becomes 11.
    hour_ = (hour_ + 23) % 24;
    refresh();
}

// The minute steps through the five-minute marks of the clock (a start at 37 goes up to 40
// and down to 35), so every round hour and quarter is reachable from any start; the hour
// never changes.
void ScheduleDateTimePicker::minuteUp()
{
    // 37 / 5 is 7, plus one is 8, times 5 is 40. From 55 the product is 60, which wraps to 0.
    minute_ = (minute_ / 5 + 1) * 5 % 60;
    refresh();
}

void ScheduleDateTimePicker::minuteDown()
{
    // Adding 4 before the division rounds up to the next mark, so a minute between marks falls to
    // the one just below it: 37 gives 8, less one is 7, so 35. From 35 it gives 7, then 6, so 30.
    // From 0 it gives -1, which the added 12 turns into 11, so 55.
    minute_ = ((minute_ + 4) / 5 - 1 + 12) % 12 * 5;
    refresh();
}

void ScheduleDateTimePicker::toggleAmPm()
{
    // Moves half a day without changing the hour shown: 9 becomes 21 and 21 becomes 9, both
    // displayed as 09.
    hour_ = (hour_ + 12) % 24;
    refresh();
}

void ScheduleDateTimePicker::selectDate(const QDate& date)
{
    // A click has already moved the calendar's own selection by the time this runs, so a refused
    // day is undone by selecting date_ again. The working date has not changed, so no refresh is
    // needed.
    if (!date.isValid() || date < first_ || date > last_) {
        if (calendar_->selectedDate() != date_)
            calendar_->setSelectedDate(date_);
        return;
    }
    date_ = date;
    // Brings the calendar along when the date is set from code; after a click it already matches.
    if (calendar_->selectedDate() != date)
        calendar_->setSelectedDate(date);
    refresh();
}

std::optional<QDateTime> ScheduleDateTimePicker::confirmChoice()
{
    // The seconds are zero, so a minute that has already begun counts as past: at 14:37:20 a
    // choice of 14:37 is refused.
    const QDateTime chosen(date_, QTime(hour_, minute_, 0, 0));
    // The clock is read again because the dialog may have stood open for a while: 15:00 chosen at
    // 14:50 is refused if confirmed at 15:01.
    const QDateTime now = Clock::instance().now().toLocalTime();
    if (!chosen.isValid() || chosen < now) {
        Utils::showToast(QStringLiteral("Please select a future time."));
        return std::nullopt;
    }
    return chosen;
}

namespace schedule_date_time_picker {

DialogRoute* openScheduleDateTimePicker(QWidget* context, const std::optional<QDateTime>& start, const QString& title,
                                        const SchedulePickerOptions& how)
{
    const QSize screen = Dimen::screenOf(context);
    auto* picker = new ScheduleDateTimePicker(start, title, nullptr, how.confirmText);
    DialogRoute::Options options;
    options.barrierDismissible = how.closeOnOutsideTap;
    options.canPop = true;
    options.insetHorizontal = 40;
    options.insetVertical = 24;
    // On a screen of 1280 by 800 the panel may grow to 614 by 704, as integer division drops the
    // fraction.
    options.maxWidth = screen.width() * 48 / 100;
    options.maxHeight = screen.height() * 88 / 100;
    // A calendar needs room for seven day columns a finger can hit.
    options.minWidth = std::min(std::max(1, screen.width() - 2 * options.insetHorizontal), 360);
    // On a narrow screen the percentage falls below the minimum. At 400 wide, 48 % is 192 but the
    // minimum is 320 (400 less two insets of 40), so the maximum is raised to 320.
    options.maxWidth = std::max(options.maxWidth, options.minWidth);
    DialogRoute* route = DialogRoute::open(context, picker, options);
    if (!route)
        return nullptr;
    QPointer<DialogRoute> guard(route);
    // The route is the context object of both connections, so they end with it, and the guard
    // keeps the lambda from using a route that is gone.
    QObject::connect(picker, &ScheduleDateTimePicker::confirmed, route, [guard](const QDateTime& chosen) {
        if (guard)
            guard->closeWith(chosen);
    });
    QObject::connect(picker, &ScheduleDateTimePicker::cancelled, route, [guard] {
        if (guard)
            guard->dismiss();
    });
    return route;
}

// The start, title and options are taken by value because the coroutine outlives the call that
// starts it, and references to the caller's temporaries could dangle across the await.
QCoro::Task<std::optional<QDateTime>> showScheduleDateTimePicker(QWidget* context, std::optional<QDateTime> start,
                                                                 QString title, SchedulePickerOptions how)
{
    QPointer<DialogRoute> route = openScheduleDateTimePicker(context, start, title, how);
    if (!route)
        co_return std::nullopt;
    const DialogResult result = co_await DialogRoute::answer(route);
    // A dismissed dialog has no result, and a result that is not a date-time is treated the same
    // way: the caller gets none.
    if (!result || !result->canConvert<QDateTime>())
        co_return std::nullopt;
    co_return result->toDateTime();
}

}  // namespace schedule_date_time_picker
}  // namespace tabrune
