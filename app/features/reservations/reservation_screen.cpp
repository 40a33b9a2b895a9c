/*
 * Builds the booking form and the reservation lists, side by side or one at a time on a narrow
 * window, and runs the coroutines behind their buttons. The controller's observables hold what is
 * shown: clicks and finished calls change them, and listeners redraw the tabs, cards, picked
 * values and occasions. A booking passes the form's rules, goes to the controller and then reloads
 * the current tab; a status change goes through a confirming dialog and reloads the live list. The
 * screen may close during any wait, so code that uses it afterwards checks a QPointer first.
 */
#include "features/reservations/reservation_screen.h"

#include "core/time/clock.h"
#include "shared/ui/app_color.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/input_builders.h"
#include "shared/ui/schedule_date_time_picker.h"
#include "shared/ui/toasts.h"
#include "shared/ui/top_bars.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tabrune::reservations {

namespace {

// A button busy: its label gives way to a small white spinner in its middle; back to the label
// when it is not.
void showBusy(QPushButton* button, bool busy, const QString& label)
{
    if (!button)
        return;
    // Found by its object name among the button's children, so repeated calls share one spinner
    // and a button that was never busy gets none.
    auto* spinner = button->findChild<BusySpinner*>(QStringLiteral("busy-spinner"));
    if (busy && !spinner) {
        spinner = new BusySpinner(Qt::white, 3, button);
        spinner->setObjectName(QStringLiteral("busy-spinner"));
        spinner->setFixedSize(22, 22);
    }
    if (spinner) {
        // Placed by hand at every call, since the button's size may have changed since the last
        // one.
        spinner->move((button->width() - spinner->width()) / 2, (button->height() - spinner->height()) / 2);
        spinner->setVisible(busy);
    }
    button->setText(busy ? QString() : label);
}


constexpr int kNearEnd = 100;        // the next page is asked for this close to the list's end
constexpr int kPhoneWidth = 800;     // narrower than this, one pane at a time
const QColor kDark(0x21, 0x21, 0x21);

// The status a confirmed action sends, and the text of its button.
QString statusOf(const QString& action)
{
    // The back office's words differ from the action names, which serve as keys in this code:
    // "Check In" is sent as "CheckIn".
    if (action == QLatin1String("Approve"))
        return QStringLiteral("Approved");
    if (action == QLatin1String("Reject"))
        return QStringLiteral("Rejected");
    if (action == QLatin1String("Check In"))
        return QStringLiteral("CheckIn");
    if (action == QLatin1String("Cancel"))
        return QStringLiteral("Cancelled");
    // Of the actions that actionsFor() offers, only NotShow gets this far. A new action needs a
    // case of its own above, or it would be sent as NotShow.
    return QStringLiteral("NotShow");
}

// Only the text on show differs here; the action itself stays "NotShow" for all the comparisons.
QString buttonTextOf(const QString& action) { return action == QLatin1String("NotShow") ? QStringLiteral("Not Show") : action; }

bool asksReason(const QString& action)
{
    return action == QLatin1String("Reject") || action == QLatin1String("Cancel") || action == QLatin1String("NotShow");
}

// Shared by the dialog's icon and its confirm button, so the two match.
QColor colourOf(const QString& action)
{
    if (action == QLatin1String("Approve"))
        return QColor(0x2E, 0x7D, 0x32);
    if (action == QLatin1String("Check In"))
        return AppColor::mainColor();
    if (action == QLatin1String("Reject"))
        return QColor(0xC6, 0x28, 0x28);
    if (action == QLatin1String("Cancel"))
        return QColor(0xEF, 0x6C, 0x00);
    return QColor(0x42, 0x42, 0x42);
}

// The actions a live reservation offers in its state.
QStringList actionsFor(const QString& bookingStatus)
{
    // The status is compared exactly, including its case. Any other one, such as "CheckIn" or an
    // empty text, yields no actions, and the card then has no row of buttons.
    if (bookingStatus == QLatin1String("Requested"))
        return {QStringLiteral("Approve"), QStringLiteral("Reject")};
    if (bookingStatus == QLatin1String("Approved"))
        return {QStringLiteral("Check In"), QStringLiteral("Cancel"), QStringLiteral("NotShow")};
    return {};
}

// The action's sign in a tinted circle: a tick, a calendar with a tick, a cross, a barred circle
// or a crossed-out person.
class ActionIcon : public QWidget {
public:
    // The size is fixed because the drawing below uses coordinates made for 72 by 72 pixels.
    explicit ActionIcon(QString action) : action_(std::move(action)) { setFixedSize(72, 72); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = colourOf(action_);
        QColor tint = colour;
        // An alpha of 40 out of 255 leaves about 16 percent of the action's colour behind the
        // sign.
        tint.setAlpha(40);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawEllipse(rect());
        p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // Centred in the widget: 20 pixels of margin, 32 of box and 20 of margin make 72.
        const QRectF box(20, 20, 32, 32);
        if (action_ == QLatin1String("Approve")) {
            p.drawEllipse(box);
            p.drawPolyline(QPolygonF({QPointF(28, 36), QPointF(34, 42), QPointF(45, 30)}));
        } else if (action_ == QLatin1String("Check In")) {
            p.drawRoundedRect(box, 4, 4);
            p.drawLine(QPointF(20, 28), QPointF(52, 28));
            p.drawPolyline(QPolygonF({QPointF(29, 39), QPointF(34, 44), QPointF(43, 34)}));
        } else if (action_ == QLatin1String("Reject")) {
            p.drawEllipse(box);
            p.drawLine(QPointF(29, 29), QPointF(43, 43));
            p.drawLine(QPointF(43, 29), QPointF(29, 43));
        } else if (action_ == QLatin1String("Cancel")) {
            p.drawEllipse(box);
            p.drawLine(QPointF(25, 25), QPointF(47, 47));
        } else {
            p.drawEllipse(QRectF(30, 20, 12, 12));
            // drawArc() counts in sixteenths of a degree, so 180 * 16 is the upper half of the
            // ellipse: the shoulders below the head.
            p.drawArc(QRectF(24, 36, 24, 20), 0, 180 * 16);
            p.drawLine(QPointF(20, 20), QPointF(52, 52));
        }
    }

private:
    QString action_;
};

// Finds the line edit inside a built input box by the name "field", and gives null when no child
// has it. It has to run before the field is renamed.
QLineEdit* fieldOf(QWidget* box) { return box->findChild<QLineEdit*>(QStringLiteral("field")); }

QLabel* formLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px; color: #212121;"));
    return label;
}

// A button styled like an input field. Nothing can be typed into it, so the date and time texts
// come from the picker alone.
QPushButton* pickerBox(const QString& name)
{
    auto* box = new QPushButton;
    box->setObjectName(name);
    box->setMinimumHeight(48);
    box->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 12px; background: white; border: 1px solid #363636;"
                                      " border-radius: 8px; font-size: 15px; color: #3F3D3D; }"));
    return box;
}

// A missing text and an empty one look the same on the card.
QString orNA(const std::optional<QString>& text) { return text && !text->isEmpty() ? *text : QStringLiteral("N/A"); }

}  // namespace

ReservationScreen::ReservationScreen(std::function<void(QWidget*)> openDrawer, QWidget* parent)
    : QWidget(parent), openDrawer_(std::move(openDrawer))
{
    setObjectName(QStringLiteral("reservation-screen"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    setPalette(palette);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(Utils::appBarWitSideBarNavigation(
        [this] {
            // The callback may be empty; the menu button then does nothing.
            if (openDrawer_)
                openDrawer_(this);
        },
        QStringLiteral("Book A Table")));

    // On a phone: which pane is shown.
    paneSwitch_ = new QWidget;
    auto* switchRow = new QHBoxLayout(paneSwitch_);
    switchRow->setContentsMargins(12, 8, 12, 0);
    showForm_ = new QPushButton(QStringLiteral("New Booking"));
    showLists_ = new QPushButton(QStringLiteral("Reservations"));
    showForm_->setObjectName(QStringLiteral("show-form"));
    showLists_->setObjectName(QStringLiteral("show-lists"));
    for (QPushButton* b : {showForm_, showLists_}) {
        b->setCheckable(true);
        b->setMinimumHeight(44);
        b->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #BDBDBD; background: white; font-weight: 700; }"
                                        "QPushButton:checked { background: %1; color: white; border: none; }")
                             .arg(AppColor::mainColor().name()));
        switchRow->addWidget(b, 1);
    }
    showForm_->setChecked(true);
    // The two buttons are not in an exclusive group, so each handler sets both. Qt toggles a
    // checkable button before clicked arrives, so a tap on the button already chosen would leave
    // neither checked without the first call.
    connect(showForm_, &QPushButton::clicked, this, [this] {
        showForm_->setChecked(true);
        showLists_->setChecked(false);
        layOut();
    });
    connect(showLists_, &QPushButton::clicked, this, [this] {
        showForm_->setChecked(false);
        showLists_->setChecked(true);
        layOut();
    });
    column->addWidget(paneSwitch_);

    auto* panes = new QHBoxLayout;
    panes->setContentsMargins(12, 12, 12, 12);
    panes->setSpacing(12);
    auto* formScroll = new QScrollArea;
    formScroll->setObjectName(QStringLiteral("form-pane"));
    formScroll->setWidgetResizable(true);
    formScroll->setFrameShape(QFrame::NoFrame);
    formScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both panes are built before any listener is attached, because the listeners write to widgets
    // created in these two builders.
    formScroll->setWidget(bookNewTableReservationWidget());
    formPane_ = formScroll;
    listPane_ = pendingAndHistoryOrderTabWidget();
    panes->addWidget(formPane_, 45);
    panes->addWidget(listPane_, 55);
    column->addLayout(panes, 1);

    controller_.reservations.listen(this, [this](const auto&) { showList(); });
    // A load sets the entries first and the has-more flag after them. Redrawing on the flag too
    // keeps the spinner row in step with it.
    controller_.liveHasMore.listen(this, [this](const bool&) { showList(); });
    controller_.historyHasMore.listen(this, [this](const bool&) { showList(); });
    controller_.selectedTab.listen(this, [this](const QString&) { showTabBar(); });
    controller_.occasionList.listen(this, [this](const QStringList& titles) {
        // Refilling changes the box's current text on the way. With its signals blocked, those
        // changes do not come back to the controller as if staff had chosen them.
        const QSignalBlocker quiet(occasion_);
        occasion_->clear();
        occasion_->addItems(titles);
        // A title that is not in the list gives -1, which leaves the box without a choice and
        // shows its placeholder.
        occasion_->setCurrentIndex(titles.indexOf(controller_.selectedOccasion.get()));
    });
    controller_.selectedOccasion.listen(this, [this](const QString& title) {
        // Breaks the circle in which the box changes the controller and the controller changes the
        // box.
        const QSignalBlocker quiet(occasion_);
        occasion_->setCurrentIndex(controller_.occasionList.get().indexOf(title));
    });
    controller_.dateText.listen(this, [this](const QString&) { showPickedValues(); });
    controller_.timeText.listen(this, [this](const QString&) { showPickedValues(); });

    // The first drawing, from the controller's starting values.
    showTabBar();
    showList();
    showPickedValues();
    layOut();
    // Put off until the event loop runs, so the constructor has returned before the calls take the
    // screen as their context. With this as the timer's context object, nothing runs if the screen
    // is destroyed first.
    QTimer::singleShot(0, this, [this] { firstLoad(); });
}

// Besides building the form, this fills the member pointers that input(), clearData() and
// showSubmit() use, so it has to run before any of them.
QWidget* ReservationScreen::bookNewTableReservationWidget()
{
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("booking-form"));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(6);
    // Adds a label and an input box to the column and returns the line edit inside, which the
    // caller keeps as a member.
    const auto textField = [&](const QString& label, const QString& hint, KeyboardType keyboard, int maxLength,
                               QList<InputFormatter> formatters = {}) {
        column->addWidget(formLabel(label));
        EditTextOptions options;
        options.keyBoardType = keyboard;
        options.maxLength = maxLength;
        options.inputFormatters = std::move(formatters);
        QWidget* box = Utils::editTextWithBackground(hint, QMargins(0, 0, 0, 6), std::make_shared<StringWrapper>(), QString(), options);
        column->addWidget(box);
        QLineEdit* field = fieldOf(box);
        // Renamed only after fieldOf() has found it under the name the boxes share; the hint
        // "Name" gives "field-Name".
        field->setObjectName(QStringLiteral("field-") + hint);
        return field;
    };
    // Drops what is not a digit and keeps the rest: "1a2" becomes "12".
    const InputFormatter digitsOnly = [](const QString& text) {
        QString digits;
        for (QChar c : text)
            if (c.isDigit())
                digits += c;
        return digits;
    };
    name_ = textField(QStringLiteral("Name*"), QStringLiteral("Name"), KeyboardType::text, 100);
    mobile_ = textField(QStringLiteral("Mobile Number*"), QStringLiteral("Mobile Number"), KeyboardType::number, kMaxMobileLength);
    email_ = textField(QStringLiteral("Email"), QStringLiteral("Email"), KeyboardType::email, 100);

    auto* when = new QHBoxLayout;
    auto* dateColumn = new QVBoxLayout;
    dateColumn->addWidget(formLabel(QStringLiteral("Date*")));
    dateBox_ = pickerBox(QStringLiteral("date-box"));
    dateColumn->addWidget(dateBox_);
    auto* timeColumn = new QVBoxLayout;
    timeColumn->addWidget(formLabel(QStringLiteral("Time*")));
    timeBox_ = pickerBox(QStringLiteral("time-box"));
    timeColumn->addWidget(timeBox_);
    when->addLayout(dateColumn, 1);
    when->addLayout(timeColumn, 1);
    column->addLayout(when);
    // Either box opens the same picker, which sets the date and the time together.
    for (QPushButton* box : {dateBox_, timeBox_})
        connect(box, &QPushButton::clicked, this, [this] { pickDateTime(); });

    column->addWidget(formLabel(QStringLiteral("Occasion*")));
    occasion_ = new QComboBox;
    occasion_->setObjectName(QStringLiteral("occasion"));
    occasion_->setMinimumHeight(48);
    occasion_->setPlaceholderText(QStringLiteral("Occasion*"));
    occasion_->setStyleSheet(QStringLiteral("QComboBox { background: white; border: 1px solid #363636; border-radius: 8px; padding: 0 12px;"
                                            " font-size: 15px; }"));
    // The text is empty when the box has no choice; ignoring that keeps the controller's occasion
    // as it was.
    connect(occasion_, &QComboBox::currentTextChanged, this, [this](const QString& title) {
        if (!title.isEmpty())
            controller_.selectedOccasion.set(title);
    });
    column->addWidget(occasion_);

    // Three digits reach 999 at most, which is kMaxPeople. Zero and an empty field are left to
    // reservationValidation().
    people_ = textField(QStringLiteral("No. of People*"), QStringLiteral("No. of People"), KeyboardType::number, 3, {digitsOnly});
    instruction_ = textField(QStringLiteral("Special Instruction"), QStringLiteral("Special Instruction"), KeyboardType::text, 100);

    submit_ = new QPushButton(QStringLiteral("Submit"));
    submit_->setObjectName(QStringLiteral("submit"));
    submit_->setMinimumHeight(50);
    submit_->setMinimumWidth(160);
    connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
    column->addSpacing(8);
    column->addWidget(submit_, 0, Qt::AlignLeft);
    column->addStretch(1);
    // Gives the button its first style; it reads submit_, so it comes after the button is made.
    showSubmit();
    return form;
}

QWidget* ReservationScreen::pendingAndHistoryOrderTabWidget()
{
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("list-pane"));
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* tabs = new QFrame;
    tabs->setObjectName(QStringLiteral("reservation-tabs"));
    tabs->setStyleSheet(QStringLiteral("QFrame#reservation-tabs { background: #E0E0E0; border-radius: 8px; }"));
    auto* row = new QHBoxLayout(tabs);
    row->setContentsMargins(4, 4, 4, 4);
    liveTab_ = new QPushButton(QStringLiteral("Live Reservations"));
    historyTab_ = new QPushButton(QStringLiteral("Reservations History"));
    liveTab_->setObjectName(QStringLiteral("tab-Live"));
    historyTab_->setObjectName(QStringLiteral("tab-History"));
    for (QPushButton* tab : {liveTab_, historyTab_}) {
        tab->setMinimumHeight(44);
        row->addWidget(tab, 1);
    }
    connect(liveTab_, &QPushButton::clicked, this, [this] { showTab(QStringLiteral("Live")); });
    // The screen calls this tab "History" while the back office's list type is "Past"; showTab()
    // translates between them.
    connect(historyTab_, &QPushButton::clicked, this, [this] { showTab(QStringLiteral("History")); });
    column->addWidget(tabs);

    listScroll_ = new QScrollArea;
    listScroll_->setObjectName(QStringLiteral("reservation-list"));
    listScroll_->setWidgetResizable(true);
    listScroll_->setFrameShape(QFrame::NoFrame);
    listScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // showList() empties and refills the layout of this widget; the widget and the scroll area
    // around it stay.
    auto* content = new QWidget;
    listColumn_ = new QVBoxLayout(content);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(8);
    listScroll_->setWidget(content);
    connect(listScroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Scrolling reports many values in a row; while a page is on its way they are ignored.
        if (controller_.isLoadingMore.get())
            return;
        // With a maximum of 900, a position of 800 or more asks for the next page.
        if (value >= listScroll_->verticalScrollBar()->maximum() - kNearEnd)
            loadMoreReservations();
    });
    column->addWidget(listScroll_, 1);
    return pane;
}

void ReservationScreen::layOut()
{
    // On a wide window both panes show whatever the buttons say, and the layout shares the width
    // 45 to 55. On a phone only the checked one shows, and a hidden pane takes no room.
    paneSwitch_->setVisible(phone_);
    formPane_->setVisible(!phone_ || showForm_->isChecked());
    listPane_->setVisible(!phone_ || showLists_->isChecked());
}

void ReservationScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool phone = event->size().width() < kPhoneWidth;
    // The panes are arranged again only when the limit is crossed: 799 pixels count as a phone,
    // 800 do not.
    if (phone != phone_) {
        phone_ = phone;
        layOut();
    }
}

QCoro::Task<> ReservationScreen::firstLoad()
{
    QPointer<ReservationScreen> self(this);
    // The form starts with nothing chosen, so these are cleared before the first wait, while no
    // answer can have filled them yet.
    controller_.selectedOccasion.set(QString());
    controller_.timeText.set(QString());
    controller_.dateText.set(QString());
    controller_.occasionList.set({});
    // A failed call is reported by the controller and returns here as usual, so the live list is
    // loaded even without occasions.
    co_await controller_.getOccasionList(this);
    if (!self)
        co_return;
    auto first = controller_.getOrderHistoryAndLive(this, QStringLiteral("Live"), getReservation(0));
    co_await std::move(first);
}

// Starts a tab afresh from page 0, also when it is already the one on show; submit() and
// confirmStatus() use it that way to fetch the list again after a change.
QCoro::Task<> ReservationScreen::showTab(QString tab, bool showLoader)
{
    const bool live = tab == QLatin1String("Live");
    // Set before the load, because showList() asks for the selected tab when the entries arrive:
    // it decides whether cards get action buttons and which has-more flag counts.
    controller_.selectedTab.set(tab);
    (live ? controller_.livePageNumber : controller_.historyPageNumber).set(0);
    (live ? controller_.liveHasMore : controller_.historyHasMore).set(true);
    auto load = controller_.getOrderHistoryAndLive(this, live ? QStringLiteral("Live") : QStringLiteral("Past"), getReservation(0),
                                                   false, showLoader);
    // Nothing of the screen is used after this wait, so no guard pointer is needed here.
    co_await std::move(load);
}

QCoro::Task<> ReservationScreen::loadMoreReservations()
{
    const bool live = controller_.selectedTab.get() == QLatin1String("Live");
    // The tab's own flag decides, so a history read to its end does not stop the live list from
    // growing.
    if (!(live ? controller_.liveHasMore : controller_.historyHasMore).get() || controller_.isLoadingMore.get())
        co_return;
    QPointer<ReservationScreen> self(this);
    // Set before the wait, so scrolling that goes on meanwhile does not ask for the same page
    // twice.
    controller_.isLoadingMore.set(true);
    // After a fresh tab the stored page is 0, so the first call from here asks for page 1.
    const int next = (live ? controller_.livePageNumber : controller_.historyPageNumber).get() + 1;
    // Appends to the entries on show, without the loader, since the list's last row already has a
    // spinner.
    auto load = controller_.getOrderHistoryAndLive(this, live ? QStringLiteral("Live") : QStringLiteral("Past"), getReservation(next),
                                                   true, false);
    co_await std::move(load);
    // The screen owns the widgets that the observables' listeners write to, so nothing is set once
    // it has gone.
    if (!self)
        co_return;
    (live ? controller_.livePageNumber : controller_.historyPageNumber).set(next);
    controller_.isLoadingMore.set(false);
}

void ReservationScreen::showTabBar()
{
    const bool live = controller_.selectedTab.get() == QLatin1String("Live");
    const QString on = QStringLiteral("QPushButton { background: %1; color: white; font-weight: 700; border: none; border-radius: 6px;"
                                      " font-size: 14px; padding: 0 6px; }")
                           .arg(AppColor::pink().name());
    const QString off = QStringLiteral("QPushButton { background: transparent; color: #212121; font-weight: 700; border: none;"
                                       " font-size: 14px; padding: 0 6px; }");
    // The two styles are swapped as a pair, so exactly one tab looks chosen.
    liveTab_->setStyleSheet(live ? on : off);
    historyTab_->setStyleSheet(live ? off : on);
}

// Builds one entry's card, with action buttons only for a live reservation. It has no parent yet;
// the layout it is added to puts it under the list's widget, which then owns it.
QWidget* ReservationScreen::card(const Datum& reservation, bool live)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("reservation-card"));
    box->setProperty("uuid", reservation.uuid.value_or(QString()));
    box->setStyleSheet(QStringLiteral("QFrame#reservation-card { background: white; border: 1px solid #E0E0E0; border-radius: 10px; }"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(4);
    const auto buildRow = [&](const QString& label, const QString& value) {
        auto* line = new QHBoxLayout;
        auto* name = new QLabel(label);
        name->setStyleSheet(QStringLiteral("color: #616161; font-size: 14px;"));
        auto* text = new QLabel;
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        text->setMaximumWidth(200);
        // The font is set on the label instead of in the style sheet, so the same font can measure
        // the text below.
        QFont font = text->font();
        font.setPixelSize(14);
        font.setWeight(QFont::DemiBold);
        text->setFont(font);
        // Shortened to 196 pixels, just inside the label's limit of 200, so a long name cannot
        // push the card wider; the tooltip keeps the full text.
        text->setText(QFontMetrics(font).elidedText(value, Qt::ElideRight, 196));
        text->setToolTip(value);
        text->setStyleSheet(QStringLiteral("color: #212121;"));
        line->addWidget(name);
        line->addStretch(1);
        line->addWidget(text);
        column->addLayout(line);
    };
    buildRow(QStringLiteral("Reservation ID"), orNA(reservation.reservationId));
    buildRow(QStringLiteral("Name"), orNA(reservation.reservedForName));
    buildRow(QStringLiteral("Mobile No."), orNA(reservation.reservedForMobile));
    buildRow(QStringLiteral("No. of People"), reservation.numberOfPeople ? QString::number(*reservation.numberOfPeople) : QStringLiteral("N/A"));
    const QString status = reservation.bookingStatus.value_or(QString());
    buildRow(QStringLiteral("Status"), status.isEmpty() ? QStringLiteral("N/A") : status);
    // The stamp counts milliseconds since the epoch and is shown in the till's local time.
    buildRow(QStringLiteral("Date"), reservation.reservationDateTimeStamp
                                         ? QDateTime::fromMSecsSinceEpoch(*reservation.reservationDateTimeStamp)
                                               .toLocalTime()
                                               .toString(QStringLiteral("dd MMM yyyy, h:mm AP"))
                                         : QString());
    const QStringList actions = live ? actionsFor(status) : QStringList();
    const QString uuid = reservation.uuid.value_or(QString());
    // Without a uuid the status call could not name the reservation, so such a card gets no
    // buttons.
    if (!actions.isEmpty() && !uuid.isEmpty()) {
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        for (const QString& action : actions) {
            auto* button = new QPushButton(buttonTextOf(action));
            button->setObjectName(QStringLiteral("action-") + action);
            button->setMinimumHeight(40);
            button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                                 " font-weight: 700; padding: 0 10px; }")
                                      .arg(AppColor::pink().name()));
            // The action and the uuid are captured as copies, because the reservation passed in
            // may be replaced in the controller long before the button is tapped.
            connect(button, &QPushButton::clicked, this, [this, action, uuid] { eventDialog(action, uuid); });
            buttons->addWidget(button, 1);
        }
        column->addSpacing(6);
        column->addLayout(buttons);
    }
    return box;
}

// Rebuilds the whole column from the controller's state, so it can be called at any time and as
// often as a listener asks.
void ReservationScreen::showList()
{
    // takeAt() hands the item over, hence the delete below, and gives null once the layout is
    // empty, which ends the loop. The widget is a separate object and needs its own deletion;
    // deleteLater() waits for the event loop, so a card is not destroyed while it still handles an
    // event.
    while (QLayoutItem* item = listColumn_->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    const auto& entries = controller_.reservations.get();
    const bool live = controller_.selectedTab.get() == QLatin1String("Live");
    // An empty list shows only the notice; the return below also leaves out the spinner row,
    // whatever the has-more flag says.
    if (entries.empty()) {
        auto* none = new QLabel(QStringLiteral("No Event found"));
        none->setObjectName(QStringLiteral("no-reservations"));
        none->setAlignment(Qt::AlignCenter);
        none->setMinimumHeight(240);
        none->setStyleSheet(QStringLiteral("color: #616161; font-size: 16px;"));
        listColumn_->addWidget(none);
        listColumn_->addStretch(1);
        return;
    }
    for (const Datum& reservation : entries)
        listColumn_->addWidget(card(reservation, live));
    if ((live ? controller_.liveHasMore : controller_.historyHasMore).get()) {
        // The list's last row: a progress indicator while a further page may come.
        auto* more = new QWidget;
        more->setObjectName(QStringLiteral("more-row"));
        more->setMinimumHeight(40);
        auto* centre = new QHBoxLayout(more);
        auto* spinner = new BusySpinner(AppColor::mainColor(), 3);
        spinner->setFixedSize(26, 26);
        centre->addWidget(spinner, 0, Qt::AlignCenter);
        listColumn_->addWidget(more);
    }
    // Takes the spare height, so that a few cards stay at the top instead of spreading out.
    listColumn_->addStretch(1);
}

// Draws the button from submitting_ alone, so each change of that flag has to be followed by a
// call.
void ReservationScreen::showSubmit()
{
    submit_->setEnabled(!submitting_);
    showBusy(submit_, submitting_, QStringLiteral("Submit"));
    QColor colour = AppColor::mainColor();
    if (submitting_)
        colour.setAlphaF(0.6);
    // The faded colour goes through css() because QColor::name() would drop its alpha by default.
    submit_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                          " font-size: 16px; font-weight: 700; padding: 0 24px; }")
                               .arg(AppColor::css(colour)));
}

void ReservationScreen::showPickedValues()
{
    const QString date = controller_.dateText.get();
    const QString time = controller_.timeText.get();
    // "Date" and "Time" are only texts on the buttons; input() reads the observables, so they are
    // not taken for a choice.
    dateBox_->setText(date.isEmpty() ? QStringLiteral("Date") : date);
    timeBox_->setText(time.isEmpty() ? QStringLiteral("Time") : time);
}

// Takes a copy of the form. Date, time and occasion come from the controller, because their
// widgets show a placeholder when nothing is chosen.
ReservationInput ReservationScreen::input() const
{
    ReservationInput in;
    in.name = name_->text();
    in.mobile = mobile_->text();
    in.email = email_->text();
    in.date = controller_.dateText.get();
    in.time = controller_.timeText.get();
    in.people = people_->text();
    in.instruction = instruction_->text();
    in.occasion = controller_.selectedOccasion.get();
    return in;
}

void ReservationScreen::setPicked(const QDateTime& picked)
{
    // Both texts are made from one local moment, so the date and the time belong together even
    // near midnight.
    const QDateTime local = picked.toLocalTime();
    controller_.dateText.set(dateTextOf(local.date()));
    controller_.timeText.set(timeTextOf(local.time()));
}

QCoro::Task<> ReservationScreen::pickDateTime()
{
    QPointer<ReservationScreen> self(this);
    // The picker opens at the present choice, or with no start of its own when neither text is
    // set.
    const auto start = pickerInitialDateTime(controller_.dateText.get(), controller_.timeText.get(), Clock::instance().now());
    auto picking = schedule_date_time_picker::showScheduleDateTimePicker(this, start, QStringLiteral("Reservation Date & Time"));
    const std::optional<QDateTime> picked = co_await std::move(picking);
    if (!self)
        co_return;
    // No result means nothing was picked, and the earlier date and time stay.
    if (picked)
        setPicked(*picked);
    Utils::keyWordFoucus(this);
}

// The chosen occasion is not cleared and so also stands for the next booking.
void ReservationScreen::clearData()
{
    for (QLineEdit* field : {name_, mobile_, email_, people_, instruction_})
        field->clear();
    controller_.timeText.set(QString());
    controller_.dateText.set(QString());
}

QCoro::Task<bool> ReservationScreen::submit()
{
    if (submitting_)
        co_return false;  // one booking at a time: a second tap waits for the first
    Utils::hideCurrentSnackBar(this);
    // Read once: the values checked are the ones sent, whatever is typed while the call runs.
    const ReservationInput in = input();
    const QString problem = reservationValidation(in, Clock::instance().now());
    if (!problem.isEmpty()) {
        Utils::showSnackBar(this, problem, SnackBarOptions{std::nullopt, 1000});
        co_return false;
    }
    const auto booking = bookingOf(in);
    if (!booking)
        co_return false;  // the date and time were checked above
    QPointer<ReservationScreen> self(this);
    Utils::keyWordFoucus(this);
    // Set before the wait, since the check at the top relies on it to turn away a second tap.
    submitting_ = true;
    showSubmit();
    auto saving = controller_.saveReservationDetails(*booking, this);
    const bool saved = co_await std::move(saving);
    // The back office may have taken the booking although the screen has closed, so the result is
    // still handed back.
    if (!self)
        co_return saved;
    // After a failure the fields keep their texts, so the booking can be sent again without typing
    // it anew.
    if (saved)
        clearData();
    showTab(controller_.selectedTab.get(), false);  // the list follows without being waited for
    submitting_ = false;
    showSubmit();
    co_return saved;
}

// Builds and opens the confirming dialog and returns at once with its route; what staff choose is
// dealt with later in the two click handlers.
DialogRoute* ReservationScreen::eventDialog(const QString& action, const QString& uuid)
{
    // The shown text goes into the title and, in lower case, into the question: "Check In" asks
    // "Are you sure you want to check in this reservation?"
    const QString text = buttonTextOf(action);
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("reservation-status-dialog"));
    panel->setStyleSheet(QStringLiteral("QFrame#reservation-status-dialog { background: white; border-radius: 12px; }"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(10);
    column->addWidget(new ActionIcon(action), 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("Confirm ") + text);
    title->setObjectName(QStringLiteral("dialog-title"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700; color: #212121;"));
    column->addWidget(title);
    auto* message = new QLabel(QStringLiteral("Are you sure you want to ") + text.toLower() + QStringLiteral(" this reservation?"));
    message->setObjectName(QStringLiteral("dialog-message"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setStyleSheet(QStringLiteral("font-size: 15px; color: #424242;"));
    column->addWidget(message);
    // The reason is read when a button is tapped (an editor being destroyed still reports changes).
    QPointer<QPlainTextEdit> reason;
    if (asksReason(action)) {
        reason = new QPlainTextEdit(reason_);
        reason->setObjectName(QStringLiteral("reason"));
        reason->setPlaceholderText(QStringLiteral("Enter Reason (Optional)"));
        reason->setFixedHeight(64);
        column->addWidget(reason);
    }
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("dialog-cancel"));
    // Only Approve is named on its button. For the action "Cancel" that would put two buttons
    // reading "Cancel" next to each other.
    auto* confirm = new QPushButton(action == QLatin1String("Approve") ? QStringLiteral("Approve") : QStringLiteral("Confirm"));
    confirm->setObjectName(QStringLiteral("dialog-confirm"));
    for (QPushButton* b : {cancel, confirm})
        b->setMinimumHeight(44);
    cancel->setStyleSheet(QStringLiteral("QPushButton { background: white; border: 1px solid #BDBDBD; border-radius: 8px; font-weight: 700; }"));
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; font-weight: 700; }"
                                          "QPushButton:disabled { background: #BDBDBD; }")
                               .arg(colourOf(action).name()));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    column->addLayout(buttons);

    DialogRoute::Options options;
    options.barrierDismissible = false;
    options.maxWidth = 420;
    // Held in a QPointer, because the handlers below may run when the dialog has already gone.
    QPointer<DialogRoute> route = DialogRoute::open(this, panel, options);
    connect(cancel, &QPushButton::clicked, this, [this, route, reason] {
        if (reason)
            reason_ = reason->toPlainText();
        // Closed once the button's click has returned: the button goes with the dialog.
        if (route)
            QMetaObject::invokeMethod(route, [route] { if (route) route->dismiss(); }, Qt::QueuedConnection);
        Utils::keyWordFoucus(this);
    });
    connect(confirm, &QPushButton::clicked, this, [this, route, action, uuid, confirm, cancel, reason] {
        // Stored before confirmStatus() starts, since that builds its note from reason_.
        if (reason)
            reason_ = reason->toPlainText();
        confirmStatus(route, action, uuid, confirm, cancel);
    });
    return route;
}

QCoro::Task<> ReservationScreen::confirmStatus(QPointer<DialogRoute> route, QString action, QString uuid, QPointer<QPushButton> confirm,
                                               QPointer<QPushButton> cancel)
{
    // The dialog and its buttons come in as QPointers and the texts as copies: any of the widgets
    // may be destroyed during the waits below, and the captures of the click handler go with the
    // button.
    QPointer<ReservationScreen> self(this);
    // Kept because showBusy() empties the button's text and needs the label to put it back.
    const QString label = confirm ? confirm->text() : QString();
    // Captures by reference: label and the pointers live in the coroutine's frame, which lasts
    // through the waits. Each pointer is checked, so widgets that have gone are left out.
    const auto busy = [&](bool on) {
        if (confirm) {
            confirm->setEnabled(!on);
            showBusy(confirm, on, label);
        }
        if (cancel)
            cancel->setEnabled(!on);
        if (route)
            route->setUserClosable(false, !on);
    };
    // Comes before the call, so a second tap on either button cannot start or abandon anything
    // while it runs.
    busy(true);
    controller_.statusToSend.set(statusOf(action));
    // Rejecting with the reason "late" sends {"bookingStatus": "Rejected", "note": "late"}.
    const Json body{{"bookingStatus", controller_.statusToSend.get().toStdString()}, {"note", reason_.toStdString()}};
    auto update = controller_.updateReservationStatus(this, uuid, body);
    co_await std::move(update);
    if (!self)
        co_return;
    // Only live cards carry action buttons, so it is the live list that has to be fetched again.
    // It is awaited, so the dialog stays until the new cards are in place.
    auto reload = showTab(QStringLiteral("Live"), false);
    co_await std::move(reload);
    // The reload was a second wait, so the screen has to be checked once more.
    if (!self)
        co_return;
    reason_.clear();
    if (route)
        route->closeWith(true);
    Utils::keyWordFoucus(this);
    // The dialog may or may not be destroyed by now; whichever of its widgets remain are put back
    // to normal.
    busy(false);
}

}  // namespace tabrune::reservations
