/*
 * Lets staff choose a date range for an account statement, see it as a ticket and print it. The
 * range, the marked quick range and the last summary are kept in members, and the controls and the
 * preview are rebuilt from them after a change. Choosing a range starts an asynchronous load whose
 * result is dropped if a newer one has begun. printStatement drives the whole: it opens the
 * dialog, waits for its close signal, copies the range out while the dialog still exists, and
 * prints from that copy.
 */
#include "features/account_screens/account_statement_dialog.h"

#include "core/config/app_string.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "features/account_screens/account_view_text.h"
#include "features/account_screens/ticket_preview_kit.h"
#include "features/cart/menu_list_controller.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/toasts.h"
#include "shared/ui/layouts.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace tabrune::account_screens {

namespace statement_dialog_impl {

// The usual lower limit for start dates, and the start of "All time" when the account has no
// usable creation time. Its uses take the earlier of this and another date, so a till clock set
// before 2020 does not turn the limits round.
const QDate kEarliest(2020, 1, 1);

// The locale is fixed to English, so the month name does not follow the till's language: 5 March
// 2024 reads "05 Mar 2024".
QString dateBoxText(const QDate& d) { return QLocale(QLocale::English).toString(d, QStringLiteral("dd MMM yyyy")); }

// The button is made without a parent; the layout it is added to gives it one, and with it an
// owner.
QPushButton* footerButton(const QString& text, bool primary)
{
    auto* b = new QPushButton(text);
    b->setMinimumHeight(44);
    b->setMinimumWidth(96);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(primary ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px; font-size: 15px;"
                                              " font-weight: 600; padding: 0 18px; }")
                                   .arg(AppColor::pink().name())
                             : QStringLiteral("QPushButton { background: white; color: #212121; border: 1px solid #D0D0D0; border-radius: 6px;"
                                              " font-size: 15px; padding: 0 18px; }"));
    return b;
}

}  // namespace statement_dialog_impl

using namespace statement_dialog_impl;

// A month calendar between `first` and `last`, opened on `current`; the tapped day, or none when
// closed without one.
QCoro::Task<std::optional<QDate>> pickAccountDay(QWidget* context, QString title, QDate first, QDate last, QDate current)
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("statementDatePicker"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#statementDatePicker { background: white; border-radius: 12px; }"));
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(16, 14, 16, 12);
    auto* heading = new QLabel(title);
    heading->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold; color: #212121;"));
    col->addWidget(heading);
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("statementCalendar"));
    calendar->setMinimumDate(first);
    calendar->setMaximumDate(last);
    calendar->setSelectedDate(current);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setMinimumSize(300, 260);
    calendar->setStyleSheet(QStringLiteral("QCalendarWidget QAbstractItemView { font-size: 15px; selection-background-color: %1;"
                                           " selection-color: white; background: white; color: #212121; }"
                                           " QCalendarWidget QWidget#qt_calendar_navigationbar { background: %1; }"
                                           " QCalendarWidget QToolButton { color: white; font-size: 15px; background: transparent; }")
                                .arg(AppColor::pink().name()));
    col->addWidget(calendar, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = footerButton(QStringLiteral("Cancel"), false);
    auto* ok = footerButton(QStringLiteral("OK"), true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    col->addLayout(buttons);
    DialogRoute::Options options;
    options.maxWidth = 420;
    // Held through a QPointer because the handlers below can run when the route is already gone.
    // The route is also their context object, so the connections end with it.
    QPointer<DialogRoute> route = DialogRoute::open(context, panel, options);
    QObject::connect(cancel, &QPushButton::clicked, route, [route] {
        if (route)
            route->dismiss();
    });
    // Takes whatever day is selected, which is `current` if the user changed nothing.
    QObject::connect(ok, &QPushButton::clicked, route, [route, calendar] {
        if (route)
            route->closeWith(calendar->selectedDate());
    });
    // Qt sends activated on a double click or the Enter key, so such a day closes the calendar
    // without OK. A single click just moves the selection.
    QObject::connect(calendar, &QCalendarWidget::activated, route, [route](QDate d) {
        if (route)
            route->closeWith(d);
    });
    auto answering = DialogRoute::answer(route);
    const DialogResult answer = co_await std::move(answering);
    // Cancel closes without a value, and anything that is not a date is treated the same way.
    if (!answer || !answer->canConvert<QDate>())
        co_return std::nullopt;
    co_return answer->toDate();
}


// Fits the dialog to the window it opens over. For a window 800 high, maxHeight is 720, and the
// panel's minimum height is the smaller of 720 and 800 less both vertical insets. The minimum
// width follows the window up to 900, so a small window is not overrun. Without a context the
// width limit alone is set.
void applyStatementSize(QWidget* context, QWidget* panel, DialogRoute::Options& options)
{
    options.maxWidth = 900;
    const QWidget* window = context ? context->window() : nullptr;
    if (!window)
        return;
    options.maxHeight = window->height() * 9 / 10;
    options.minWidth = std::min(900, window->width() - 2 * options.insetHorizontal);
    panel->setMinimumHeight(std::min(options.maxHeight, window->height() - 2 * options.insetVertical));
}

// A span of 0 days stands for all time, which chooseRange resolves through allTimeStart. The
// labels also serve as keys: chooseRange and the chip marking compare them, so they must differ.
// The first entry is the one marked when the dialog opens.
const std::vector<AccountStatementDialog::QuickRange>& AccountStatementDialog::quickRanges()
{
    static const std::vector<QuickRange> ranges{{QStringLiteral("Last 15 days"), 15},
                                                {QStringLiteral("Last 30 days"), 30},
                                                {QStringLiteral("Last 90 days"), 90},
                                                {QStringLiteral("All time"), 0}};
    return ranges;
}

// The creation time arrives as text in milliseconds. Empty text, "abc", "0" and negative numbers
// fall back to the fixed earliest date, while "1700000000000" gives a day in November 2023. A time
// in the future is held at today, so the range cannot start after it ends.
QDate AccountStatementDialog::allTimeStart(const QString& createdOn, const QDate& today)
{
    bool whole = false;
    const qint64 ms = createdOn.trimmed().toLongLong(&whole);
    if (!whole || ms < 1)
        return std::min(kEarliest, today);
    const QDate created = QDateTime::fromMSecsSinceEpoch(ms).date();
    return created > today ? today : created;
}

QString AccountStatementDialog::countText(int lines)
{
    return AppString::statementPreviewCount(lines);
}

// Builds the fixed frame once; what changes with the range is left to rebuildControls and
// rebuildPreview. The dates and the preset are set first because those two read them. Loading
// needs both the `load` flag and a ticket builder; without either, changing the range updates the
// controls alone.
AccountStatementDialog::AccountStatementDialog(bill::AccountTicketBuilder* tickets, QString localAccountId, DbRow account, QDateTime openedAt,
                                               bool load, QWidget* parent, QString currencySymbol)
    : QWidget(parent), tickets_(tickets), currencySymbol_(std::move(currencySymbol)), localAccountId_(std::move(localAccountId)),
      account_(std::move(account)),
      openedAt_(std::move(openedAt)), loadOnChange_(load && tickets)
{
    setObjectName(QStringLiteral("accountStatementDialog"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#accountStatementDialog { background: white; border-radius: 12px; }"));
    end_ = today();
    // The 15 has to agree with the first quick range, whose label is marked as chosen on the next
    // line.
    start_ = QDateTime(end_, QTime(0, 0)).addSecs(-15 * kDay).date();
    preset_ = quickRanges().front().label;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The title bar.
    auto* bar = new QWidget;
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(18, 10, 8, 10);
    const QString name = account_.isEmpty() ? QString() : accountTitle(account_);
    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("statementTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #212121;"));
    const QString full = QStringLiteral("Account Statement · ") + name;
    // The dialog has no real width yet, so the title is cut to a fixed 560 pixels; resizeEvent
    // cuts it again to fit.
    title->setText(title->fontMetrics().elidedText(full, Qt::ElideRight, 560));
    // More than a hint: resizeEvent takes the full title back from here, as the label itself may
    // hold a shortened one.
    title->setToolTip(full);
    title_ = title;
    barRow->addWidget(title, 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("statementClose"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Close"));
    close->setMinimumSize(44, 44);
    close->setStyleSheet(QStringLiteral("QToolButton { border: none; font-size: 20px; color: #616161; }"));
    connect(close, &QToolButton::clicked, this, &AccountStatementDialog::closeRequested);
    barRow->addWidget(close);
    column->addWidget(bar);
    auto* rule = new QFrame;
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    column->addWidget(rule);

    // The body: the controls and the preview.
    body_ = new QBoxLayout(QBoxLayout::LeftToRight);
    body_->setContentsMargins(16, 12, 16, 12);
    body_->setSpacing(16);
    auto* controlsScroll = new QScrollArea;
    controlsScroll->setObjectName(QStringLiteral("statementControls"));
    controlsScroll->setFrameShape(QFrame::NoFrame);
    controlsScroll->setWidgetResizable(true);
    controlsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    controlsScroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: white; }"));
    controls_ = new QWidget;
    controlsLayout_ = new QVBoxLayout(controls_);
    controlsLayout_->setContentsMargins(0, 0, 4, 0);
    controlsLayout_->setSpacing(10);
    controlsScroll->setWidget(controls_);
    // Must stay the first item of the body, since placeBody finds the controls by position 0.
    body_->addWidget(controlsScroll);
    previewPanel_ = new QWidget;
    previewPanel_->setObjectName(QStringLiteral("statementPreview"));
    previewPanel_->setAttribute(Qt::WA_StyledBackground);
    previewPanel_->setStyleSheet(QStringLiteral("#statementPreview { background: #EEEEEE; border-radius: 10px; }"));
    auto* previewColumn = new QVBoxLayout(previewPanel_);
    previewColumn->setContentsMargins(8, 8, 8, 8);
    previewScroll_ = new QScrollArea;
    previewScroll_->setFrameShape(QFrame::NoFrame);
    previewScroll_->setWidgetResizable(true);
    previewScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    previewScroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    previewColumn->addWidget(previewScroll_);
    body_->addWidget(previewPanel_, 1);
    column->addLayout(body_, 1);

    // The footer.
    auto* footRule = new QFrame;
    footRule->setFixedHeight(1);
    footRule->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    column->addWidget(footRule);
    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(16, 10, 16, 12);
    foot->addStretch(1);
    auto* cancel = footerButton(QStringLiteral("Cancel"), false);
    cancel->setObjectName(QStringLiteral("statementCancel"));
    // Cancel and the close button send the same signal and leave printRequested_ alone, which is
    // how printStatement tells them from Print.
    connect(cancel, &QPushButton::clicked, this, &AccountStatementDialog::closeRequested);
    auto* print = footerButton(QStringLiteral("Print"), true);
    print->setObjectName(QStringLiteral("statementPrint"));
    connect(print, &QPushButton::clicked, this, &AccountStatementDialog::requestPrint);
    foot->setSpacing(10);
    foot->addWidget(cancel);
    foot->addWidget(print);
    column->addLayout(foot);

    rebuildControls();
    rebuildPreview();
    if (loadOnChange_) {
        // A QCoro task starts running at once and goes on after its handle is dropped, so the load
        // need not be awaited in a constructor, where that is impossible.
        auto loading = reload();
        Q_UNUSED(loading);
    }
}

// The count changes when a summary arrives, so while a later range is loading the text still gives
// the previous count.
QString AccountStatementDialog::statusText() const
{
    return shownCount_ ? countText(*shownCount_) : QStringLiteral("Loading the statement…");
}

void AccountStatementDialog::requestPrint()
{
    // Set before the signal, because the handler in printStatement reads the flag while the signal
    // is being delivered.
    printRequested_ = true;
    Q_EMIT closeRequested();
}

// Moves the end to today as well, even if another end date had been picked. A label that matches
// no quick range changes nothing.
void AccountStatementDialog::chooseRange(const QString& label)
{
    for (const QuickRange& r : quickRanges()) {
        if (r.label != label)
            continue;
        end_ = today();
        const QDate first = r.days > 0 ? QDateTime(end_, QTime(0, 0)).addSecs(-r.days * kDay).date()
                                       : allTimeStart(rowText(account_, "createdOn"), end_);
        start_ = first > end_ ? end_ : first;
        preset_ = label;
        rebuildControls();
        if (loadOnChange_) {
            auto loading = reload();
            Q_UNUSED(loading);
        }
        return;
    }
}

void AccountStatementDialog::pickedStart(const QDate& day)
{
    if (!day.isValid())
        return;
    // With an end of 10 March, picking 15 March gives 10 March. The lower limit is itself held at
    // the end date, because std::clamp is undefined when its lower bound exceeds the upper.
    start_ = std::clamp(day, std::min(kEarliest, end_), end_);
    // A date picked by hand belongs to no quick range, so no chip is marked after the rebuild.
    preset_.clear();
    rebuildControls();
    if (loadOnChange_) {
        auto loading = reload();
        Q_UNUSED(loading);
    }
}

void AccountStatementDialog::pickedEnd(const QDate& day)
{
    if (!day.isValid())
        return;
    // The upper limit is today, or the start date if that lies later, as after the clock was set
    // back; this keeps the bounds in order for std::clamp.
    end_ = std::clamp(day, start_, std::max(start_, today()));
    preset_.clear();
    rebuildControls();
    if (loadOnChange_) {
        auto loading = reload();
        Q_UNUSED(loading);
    }
}

QCoro::Task<> AccountStatementDialog::pickStartTap()
{
    // The dialog can be destroyed while the calendar is open, and the coroutine still resumes
    // then. The guarded pointer is tested before a member is touched.
    QPointer<AccountStatementDialog> self(this);
    const QDate first = std::min(kEarliest, start_);
    auto picking = pickAccountDay(this, QStringLiteral("Start Date"), first, end_, start_);
    const std::optional<QDate> day = co_await std::move(picking);
    if (self && day)
        self->pickedStart(*day);
}

QCoro::Task<> AccountStatementDialog::pickEndTap()
{
    QPointer<AccountStatementDialog> self(this);
    // The calendar gets the same limits that pickedEnd applies, so a day it offers is taken over
    // unchanged.
    auto picking = pickAccountDay(this, QStringLiteral("End Date"), start_, std::max(start_, today()), end_);
    const std::optional<QDate> day = co_await std::move(picking);
    if (self && day)
        self->pickedEnd(*day);
}

// Shows the busy bar, asks for the summary of the present range and hands it to showSummary. Loads
// may overlap; the sequence number lets the newest one win, whichever answers first.
QCoro::Task<> AccountStatementDialog::reload()
{
    QPointer<AccountStatementDialog> self(this);
    // Two quick taps give loads 1 and 2. When load 1 answers, loadSeq_ is already 2, so its
    // summary is dropped and the busy bar stays until load 2 is done.
    const int seq = ++loadSeq_;
    loading_ = true;
    rebuildPreview();
    if (!tickets_)
        co_return;
    // Both dates are passed as local midnight, just as printStatement passes them, so the printout
    // asks for the same range as the preview.
    auto loading = tickets_->loadSummary(localAccountId_, QDateTime(start_, QTime(0, 0)), QDateTime(end_, QTime(0, 0)));
    std::optional<bill::AccountSummaryData> summary = co_await std::move(loading);
    // The pointer is tested first, since loadSeq_ is a member and cannot be read once the dialog
    // is gone.
    if (!self || seq != loadSeq_)
        co_return;  // gone, or a later range was chosen meanwhile
    showSummary(std::move(summary));
}

void AccountStatementDialog::showSummary(std::optional<bill::AccountSummaryData> summary)
{
    // Cleared before the rebuild below, which would otherwise draw the busy bar again instead of
    // the summary.
    loading_ = false;
    summary_ = std::move(summary);
    if (summary_)
        shownCount_ = static_cast<int>(summary_->lines.size());
    rebuildControls();
    rebuildPreview();
}

// Empties the column and builds it again from start_, end_, preset_ and the status text, so those
// must be up to date before the call. Pointers to the old chips and date fields must not be kept
// across it.
void AccountStatementDialog::rebuildControls()
{
    clearLayout(controlsLayout_);
    auto* quick = new QLabel(QStringLiteral("Quick range"));
    quick->setStyleSheet(QStringLiteral("font-size: 13px; color: #757575;"));
    controlsLayout_->addWidget(quick);
    auto* chips = new QGridLayout;
    chips->setSpacing(8);
    int i = 0;
    for (const QuickRange& r : quickRanges()) {
        auto* chip = new QPushButton(r.label);
        chip->setObjectName(QStringLiteral("statementChip-") + r.label);
        chip->setMinimumHeight(40);
        chip->setCursor(Qt::PointingHandCursor);
        const bool on = r.label == preset_;
        chip->setStyleSheet(on ? QStringLiteral("QPushButton { background: #212121; color: white; border: none; border-radius: 18px; font-size: 14px; padding: 0 12px; }")
                               : QStringLiteral("QPushButton { background: white; color: #212121; border: 1px solid #BDBDBD; border-radius: 18px; font-size: 14px; padding: 0 12px; }"));
        const QString label = r.label;
        connect(chip, &QPushButton::clicked, this, [this, label] { chooseRange(label); });
        // Two chips to a row: the fourth, with i = 3, lands in row 1, column 1.
        chips->addWidget(chip, i / 2, i % 2);
        ++i;
    }
    controlsLayout_->addLayout(chips);
    auto* dates = new QHBoxLayout;
    dates->setSpacing(8);
    // The two date fields differ just in label, name, value and handler: 0 is the start, 1 the
    // end.
    for (int which = 0; which < 2; ++which) {
        auto* box = new QVBoxLayout;
        box->setSpacing(4);
        auto* label = new QLabel(which == 0 ? QStringLiteral("Start Date") : QStringLiteral("End Date"));
        label->setStyleSheet(QStringLiteral("font-size: 13px; color: #757575;"));
        auto* field = new QPushButton(dateBoxText(which == 0 ? start_ : end_));
        field->setIcon(QIcon(assets::tinted(assets::icon("calendar"), {18, 18}, QColor(0x61, 0x61, 0x61))));
        field->setIconSize({18, 18});
        field->setObjectName(which == 0 ? QStringLiteral("statementStart") : QStringLiteral("statementEnd"));
        field->setMinimumHeight(44);
        field->setCursor(Qt::PointingHandCursor);
        field->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #212121; border: 1px solid #BDBDBD; border-radius: 8px;"
                                            " font-size: 14px; text-align: left; padding: 0 8px; }"));
        if (which == 0)
            connect(field, &QPushButton::clicked, this, [this] {
                auto picking = pickStartTap();
                Q_UNUSED(picking);
            });
        else
            connect(field, &QPushButton::clicked, this, [this] {
                auto picking = pickEndTap();
                Q_UNUSED(picking);
            });
        box->addWidget(label);
        box->addWidget(field);
        dates->addLayout(box, 1);
    }
    controlsLayout_->addLayout(dates);
    auto* status = new QLabel(statusText());
    status->setObjectName(QStringLiteral("statementStatus"));
    status->setWordWrap(true);
    status->setStyleSheet(QStringLiteral("font-size: 14px; color: #1565C0; background: #E3F2FD; border-radius: 8px; padding: 10px;"));
    controlsLayout_->addWidget(status);
    controlsLayout_->addStretch(1);
}

// Replaces the preview's whole content by one of three states: busy, account not found, or the
// ticket. Loading is tested first, so an older summary is not shown while a new one is on its way.
void AccountStatementDialog::rebuildPreview()
{
    // takeWidget hands the old content over to the caller, so it has to be deleted here.
    // deleteLater puts that off until control is back in the event loop.
    QWidget* old = previewScroll_->takeWidget();
    if (old)
        old->deleteLater();
    auto* host = new QWidget;
    auto* col = new QVBoxLayout(host);
    col->setContentsMargins(0, 0, 0, 0);
    // The old ticket belongs to the widget just given up for deletion. Clearing the pointer keeps
    // a pending fitPaperLater from reaching it.
    paper_ = nullptr;
    if (loading_) {
        auto* spin = new QProgressBar;
        spin->setObjectName(QStringLiteral("statementLoading"));
        // Equal limits make Qt show a moving busy bar instead of a percentage.
        spin->setRange(0, 0);
        spin->setFixedSize(120, 6);
        spin->setTextVisible(false);
        col->addStretch(1);
        col->addWidget(spin, 0, Qt::AlignHCenter);
        col->addStretch(1);
    } else if (!summary_) {
        auto* missing = new QLabel(QStringLiteral("This account could not be found."));
        missing->setObjectName(QStringLiteral("statementMissing"));
        missing->setAlignment(Qt::AlignCenter);
        missing->setStyleSheet(QStringLiteral("font-size: 15px; color: #9E9E9E;"));
        col->addWidget(missing, 1);
    } else {
        paper_ = new AccountStatementTicketPreview(*summary_, openedAt_, tickets_ ? tickets_->ticketShopInfo() : bill::TicketShopInfo(),
                                                   Session::instance().employeeFullName(), currencySymbol_);
        // A first fit with the width known now; the viewport may not have its final size yet, so
        // fitPaperLater repeats it.
        paper_->fitWidth(previewScroll_->viewport()->width() - 8);
        fitPaperLater();
        col->addWidget(paper_, 0, Qt::AlignHCenter | Qt::AlignTop);
        col->addStretch(1);
    }
    previewScroll_->setWidget(host);
}

// Puts the controls beside the preview or above it. The 32 are the body's left and right margins,
// so the change comes at a dialog width of 672: 671 stacks them, 672 sets them side by side.
void AccountStatementDialog::placeBody()
{
    const bool wide = width() - 32 >= 640;
    QWidget* controlsScroll = body_->itemAt(0)->widget();
    if (wide) {
        body_->setDirection(QBoxLayout::LeftToRight);
        controlsScroll->setFixedWidth(270);
        // Lifts the height limit that setFixedHeight left behind in the stacked layout; otherwise
        // the controls would stay that short beside the preview.
        controlsScroll->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        body_->setDirection(QBoxLayout::TopToBottom);
        // Resetting both widths undoes the fixed 270 of the side by side layout.
        controlsScroll->setMinimumWidth(0);
        controlsScroll->setMaximumWidth(QWIDGETSIZE_MAX);
        // Controls that ask for 250 get 254; those that ask for 400 get 300 and scroll, which
        // leaves room for the preview below.
        controlsScroll->setFixedHeight(std::min(controls_->sizeHint().height() + 4, 300));
    }
    wide_ = wide;
}

void AccountStatementDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBody();
    // Keeps 90 pixels for the close button and the margins: a width of 900 leaves 810 for the
    // title, and a very narrow dialog still gives it 80.
    if (title_)
        title_->setText(title_->fontMetrics().elidedText(title_->toolTip(), Qt::ElideRight, std::max(80, width() - 90)));
    fitPaperLater();
}

// The ticket is looked up when the timer fires, not when it is set, so a preview rebuilt in
// between is fitted and a missing one skipped. With the dialog as context, the timer's call is
// dropped if the dialog is destroyed first.
void AccountStatementDialog::fitPaperLater()
{
    // Once the layout has given the preview its width.
    QTimer::singleShot(0, this, [this] {
        if (paper_)
            paper_->fitWidth(previewScroll_->viewport()->width() - 8);
    });
}

// None means nothing was printed by choice, or that there is no ticket builder; true or false
// tells how the printing itself went. The dialog holds a plain pointer to the builder, which this
// coroutine's shared pointer keeps alive while it waits.
QCoro::Task<std::optional<bool>> AccountStatementDialog::printStatement(QWidget* context, std::shared_ptr<bill::AccountTicketBuilder> tickets,
                                                                       QString localAccountId, DbRow account, QString currencySymbol)
{
    if (!tickets)
        co_return std::nullopt;
    // The account id is copied, not moved, because the print call after the dialog needs it again.
    auto* dialog = new AccountStatementDialog(tickets.get(), localAccountId, std::move(account), Clock::instance().now(), true, nullptr,
                                              std::move(currencySymbol));
    DialogRoute::Options options;
    options.barrierDismissible = false;
    applyStatementSize(context, dialog, options);
    QPointer<DialogRoute> route = DialogRoute::open(context, dialog, options);
    // The range to print is taken when the dialog closes: the panel goes with its route.
    auto range = std::make_shared<std::pair<QDate, QDate>>();
    // The range is written before closeWith, which lets the waiting coroutine go on. It lives in a
    // shared pair, so it outlasts the dialog.
    connect(dialog, &AccountStatementDialog::closeRequested, route, [route, dialog, range] {
        *range = {dialog->startDate(), dialog->endDate()};
        if (route)
            route->closeWith(dialog->printRequested());
    });
    auto answering = DialogRoute::answer(route);
    const DialogResult answer = co_await std::move(answering);
    // The dates are still invalid if the dialog went away without closeRequested, so that case
    // ends here too, along with Cancel's false.
    if (!answer || !answer->toBool() || !range->first.isValid())
        co_return std::nullopt;
    const QDate start = range->first;
    const QDate end = range->second;
    auto printing = tickets->printSummary(localAccountId, QDateTime(start, QTime(0, 0)), QDateTime(end, QTime(0, 0)));
    const bool printed = co_await std::move(printing);
    Utils::showToast(printed ? QStringLiteral("Account statement sent to printer") : QStringLiteral("Couldn't print the account statement"));
    co_return printed;
}

}  // namespace tabrune::account_screens
