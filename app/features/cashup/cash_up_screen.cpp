/*
 * Shows the trading day and the list of past days, and runs opening, closing, correcting and
 * printing a day. CashUpScreen::callApi() is the hub: it chooses between back office and till
 * figures, fills the controller and days_, then redraws both halves; nearly every action ends by
 * calling it again. ClosingScreen is the counting page: its fields feed inputs(), recalc() derives
 * the shown totals from them, and its signals hand confirm and close back to CashUpScreen.
 * Coroutines are often started without being awaited, so they check a QPointer after each wait,
 * while loading_, busy_ and sourceGeneration_ keep overlapping work apart.
 */
#include "features/cashup/cash_up_screen.h"

#include "core/errors/app_errors.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "data/repositories/cash_up_units.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/cashup/cash_up_controller.h"
#include "features/cashup/cash_up_settings.h"
#include "features/cashup/day_cycle.h"
#include "features/cart/menu_list_controller.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/toasts.h"
#include "shared/ui/top_bars.h"
#include "domain/entities/record/converters.h"

#include <QCoro/QCoroTimer>
#include <QApplication>
#include <QMouseEvent>
#include <QDateTime>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>

namespace tabrune::cashup {

namespace {

using records::cashup::CashUpListModel;
using records::cashup::CashUpModel;
using Json = nlohmann::ordered_json;

// Green marks a difference below half a cent, red anything from half a cent up; recalc() chooses
// between them.
const QColor kMatched(0x00, 0xB8, 0x77);
const QColor kUnmatched(0xC6, 0x28, 0x28);

// ClosingScreen rewrites the literal "padding: 0 18px" of this style sheet to tighten its Confirm
// button. If that text changes here, the replacement there finds nothing and the button keeps its
// wide padding.
QPushButton* doneButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setMinimumHeight(52);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; font-size: 14pt;"
                                    " font-weight: 600; padding: 0 18px; } QPushButton:disabled { background: #bdbdbd; }")
                         .arg(AppColor::mainColor().name()));
    return b;
}

// Wraps its text by default, so a caller that needs one line, such as a figure or the difference
// chip, has to switch wrapping off afterwards.
QLabel* label(const QString& text, int pt, bool bold, QWidget* parent, const QColor& color = QColor(0x21, 0x21, 0x21))
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(pt);
    f.setBold(bold);
    l->setFont(f);
    l->setWordWrap(true);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

QFrame* card(QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QStringLiteral("cashUpCard"));
    // The rule is bound to the object name because QLabel is itself a QFrame: a plain QFrame
    // selector would draw the border around every label inside the card.
    f->setStyleSheet(QStringLiteral("QFrame#cashUpCard { background: white; border: 1px solid #e0e0e0; border-radius: 10px; }"));
    return f;
}

// Builds the right-aligned number field shared by the counting panels. `digitsOnly` is for pieces
// of a denomination; the other form takes an amount with up to two decimals.
QLineEdit* entry(const QString& name, bool digitsOnly, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setPlaceholderText(QStringLiteral("0"));
    e->setMaxLength(kCountMaxChars);
    e->setMinimumHeight(40);
    e->setMinimumWidth(80);
    // The amount pattern accepts "12", "12.5", "12.50" and ".5" but refuses a third decimal as in
    // "12.505". Both forms also accept an empty field, so a count can be cleared while typing.
    const QString pattern = digitsOnly ? QStringLiteral("\\d{0,10}") : QStringLiteral("\\d{0,10}(\\.\\d{0,2})?");
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    e->setInputMethodHints(digitsOnly ? Qt::ImhDigitsOnly : Qt::ImhFormattedNumbersOnly);
    QFont f = e->font();
    f.setPointSize(13);
    e->setFont(f);
    return e;
}

// The menu's employee takes precedence; the session's is used when the menu has none yet.
QString employeeUuid(CashUpController& c)
{
    const QString fromMenu = c.services().menu.employeeUuid.get();
    return fromMenu.isEmpty() ? Session::instance().employeeUuid : fromMenu;
}

// The day list's five figure columns share the width beside the fixed action column as
// 10 : 14 : 14 : 14 : 14; at phone width they size to their contents and the list scrolls.
class DayColumnShares : public QObject {
public:
    // Being a child of the list, the helper goes when the list goes. It watches the viewport
    // rather than the table, since the viewport's width is what the columns have to fill.
    DayColumnShares(QTableWidget* list, int actionWidth) : QObject(list), list_(list), actionWidth_(actionWidth)
    {
        list->viewport()->installEventFilter(this);
    }
    void fit() const
    {
        static constexpr std::array<int, 5> kShares{10, 14, 14, 14, 14};
        QHeaderView* header = list_->horizontalHeader();
        // Column 0 stands for all five: CashUpScreen::resizeEvent() switches them together. While
        // they size to their contents, fixed widths would undo the phone layout.
        if (header->sectionResizeMode(0) == QHeaderView::ResizeToContents)
            return;
        // The clamp keeps the room at zero when the viewport is narrower than the action column,
        // as it can be before the first layout.
        const int room = std::max(0, list_->viewport()->width() - actionWidth_);
        // The sum of the shares, 10 + 4 × 14; it has to change together with kShares or the last
        // column no longer ends at the edge.
        const int total = 66;
        // Each column ends where its share of the room so far ends, so the rounding is spread
        // (no column is more than a pixel off its share) and the five fill the room exactly.
        int share = 0;
        int used = 0;
        for (int c = 0; c < 5; ++c) {
            header->setSectionResizeMode(c, QHeaderView::Fixed);
            share += kShares[std::size_t(c)];
            // Adding half the total rounds to the nearest pixel. With a room of 501 the ends are
            // 76, 182, 288, 395 and 501, giving widths 76, 106, 106, 107 and 106, which add up to
            // 501 again.
            const int end = (room * share + total / 2) / total;
            list_->setColumnWidth(c, std::max(0, end - used));
            used = end;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            fit();
        // The event is passed on after fitting, so the viewport still handles its own resize.
        return QObject::eventFilter(watched, event);
    }

private:
    QTableWidget* list_;
    int actionWidth_;
};

// None, zero and negative stamps all mean that no time is set and show a dash. Others show as
// local time on a twelve-hour clock.
QString forcedTime(const std::optional<qint64>& stamp)
{
    if (!stamp || *stamp <= 0)
        return QStringLiteral("-");
    return QDateTime::fromMSecsSinceEpoch(*stamp).toString(QStringLiteral("hh:mm AP"));
}

}  // namespace

// ---- CashUpScreen -----------------------------------------------------------------------

CashUpScreen::CashUpScreen(CashUpScreenServices services, QWidget* parent) : QWidget(parent), services_(std::move(services))
{
    setObjectName(QString::fromLatin1(kRoute));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The callbacks below hold this guarded pointer instead of a bare `this`, because a tap or a
    // finished coroutine may arrive after the screen was deleted.
    const QPointer<CashUpScreen> self(this);
    layout->addWidget(Utils::appBarWitSideBarNavigation(
        [self] {
            if (self && self->services_.openMenu)
                self->services_.openMenu(self.data());
        },
        QStringLiteral("CashUp"),
        [self] {
            // The screen is popped only while it is on top; otherwise a second tap could remove
            // whichever route now lies above it.
            if (self && Navigator::instance() && Navigator::instance()->top() == self.data())
                Navigator::instance()->pop();
        }));

    body_ = new QWidget(this);
    // A QBoxLayout rather than a QHBoxLayout, so that resizeEvent() can turn the same row into a
    // column at phone width.
    auto* row = new QBoxLayout(QBoxLayout::LeftToRight, body_);
    bodyRow_ = row;
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);

    auto* leftSide = new QWidget(body_);
    auto* leftSideColumn = new QVBoxLayout(leftSide);
    leftSideColumn->setContentsMargins(0, 0, 0, 0);
    leftSideColumn->setSpacing(12);
    left_ = card(leftSide);
    leftColumn_ = new QVBoxLayout(left_);
    leftColumn_->setContentsMargins(14, 14, 14, 14);
    leftColumn_->setSpacing(8);
    leftSideColumn->addWidget(left_);
    auto* forcedCard = card(leftSide);
    auto* forcedColumn = new QVBoxLayout(forcedCard);
    forcedColumn->setContentsMargins(14, 14, 14, 14);
    forced_ = label(QString(), 11, false, forcedCard);
    forced_->setObjectName(QStringLiteral("forcedTimes"));
    forcedColumn->addWidget(forced_);
    leftSideColumn->addWidget(forcedCard);
    leftSideColumn->addStretch(1);
    // The cards take 24 parts and the list 76. resizeEvent() repeats the 24 when it returns to the
    // wide layout, so both places must agree.
    row->addWidget(leftSide, 24);
    leftSide_ = leftSide;

    auto* listCard = card(body_);
    auto* listColumn = new QVBoxLayout(listCard);
    listColumn->setContentsMargins(0, 0, 0, 0);
    list_ = new QTableWidget(0, 6, listCard);
    list_->setObjectName(QStringLiteral("cashUpDays"));
    list_->setHorizontalHeaderLabels({QStringLiteral("Float Cash Bal."), QStringLiteral("Opening Time"),
                                      QStringLiteral("Summary Actual Cash"), QStringLiteral("Summary POS Cash"),
                                      QStringLiteral("Closing Time"), QString()});
    list_->verticalHeader()->setVisible(false);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: #37474f; color: white; font-weight: bold; padding: 6px; border: none; }"));
    list_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    list_->verticalHeader()->setDefaultSectionSize(48);
    list_->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Fixed);
    // The same 85 pixels are given to DayColumnShares below, which subtracts them from the
    // viewport before sharing out the rest. A different width here would leave a gap or overrun
    // the edge.
    list_->setColumnWidth(5, 85);
    // The helper is kept as a property of the table, under its QObject base. resizeEvent() reads
    // it back by this name and casts it to DayColumnShares, so nothing else may be stored under
    // the name.
    list_->setProperty("dayColumnShares", QVariant::fromValue<QObject*>(new DayColumnShares(list_, 85)));
    list_->setWordWrap(true);
    listColumn->addWidget(list_, 1);
    listState_ = label(QString(), 13, false, listCard, QColor(0x75, 0x75, 0x75));
    listState_->setObjectName(QStringLiteral("cashUpListState"));
    listState_->setAlignment(Qt::AlignCenter);
    listColumn->addWidget(listState_);
    row->addWidget(listCard, 76);
    layout->addWidget(body_, 1);

    syncButton_ = doneButton(QStringLiteral("Sync Device"), this);
    // Hidden until rebuildLeft() finds the controller's syncRequired set, when it takes the place
    // of the whole body.
    syncButton_->hide();
    layout->addWidget(syncButton_, 0, Qt::AlignCenter);
    layout->addStretch(0);
    connect(syncButton_, &QPushButton::clicked, this, [self] {
        if (!self)
            return;
        // The data-sync screen, as the drawer's sync starts it: it uploads the stored days with
        // the rest of the till's work, then clears the days the back office took.
        if (Navigator* nav = Navigator::instance())
            if (QWidget* sync = RouteRegistry::create(routes::firstSync)) {
                nav->push(sync, routes::firstSync);
                return;
            }
        // This route is taken when there is no navigator or no sync screen to push. The lambda
        // takes the screen as a parameter because parameters are copied into the coroutine frame,
        // whereas captures would vanish with the closure at the first wait.
        auto push = [](QPointer<CashUpScreen> screen) -> QCoro::Task<> {
            co_await screen->services_.controller.daySync().pushPending(false);
            if (screen)
                co_await screen->callApi();
        };
        auto pushing = push(self);
        Q_UNUSED(pushing);
    });

    // The gate may not exist, in which case the figures' source is chosen only by the reads
    // themselves.
    if (NetworkGate* gate = NetworkGate::instance())
        gate->isOpen.listen(this, [this](bool open) { gateChanged(open); });
    services_.controller.activeCashUp.listen(this, [this](const CashUpModel&) { rebuildLeft(); });
    // A change of the controller's list triggers a redraw, but rebuildList() draws days_. New rows
    // therefore appear once callApi() has copied them there.
    services_.controller.cashUpList.listen(this, [this](const QList<CashUpListModel>&) { rebuildList(); });
    // The day the controller still holds may be an older read: until the screen's own first
    // read has begun, "Day Closing" waits, so the closing never opens on yesterday's figures.
    ++loading_;
    rebuildLeft();
    showLoading(true);
    // The first read is put off to the event loop, so it begins after the constructor has returned
    // and the creator has had a chance to connect to loaded() or call followDayCycle().
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        --self->loading_;  // the read counts itself from its first step on
        auto loading = self->callApi();
        Q_UNUSED(loading);
    });
}

// Ends the wait for uploads so that neither its timer nor its watcher outlasts the screen.
CashUpScreen::~CashUpScreen() { stopUploadWait(); }

// Keeps a bare pointer to the cycle, which callApi() uses after each read, so the cycle has to
// outlive the screen.
void CashUpScreen::followDayCycle(DayAutoCycleService& cycle)
{
    cycle_ = &cycle;
    const QPointer<CashUpScreen> self(this);
    cycle.revision.listen(this, [self](int) {
        // A day changed by the cycle is read again just when the screen is on top. Under an open
        // dialog or counting page the reload is skipped, and the figures stay as they were.
        if (!self || !self->screenIsTop())
            return;
        auto reloading = self->callApi();
        Q_UNUSED(reloading);
    });
}

// Reacts to the connection going or coming back. Going offline reloads at once from the till;
// coming back first waits until offline work has been uploaded, because the back office's figures
// would lack it until then.
void CashUpScreen::gateChanged(bool open)
{
    // The new generation makes checks started under the previous gate state fail checkIsCurrent(),
    // even if they are still waiting for their count.
    ++sourceGeneration_;
    stopUploadWait();
    if (!open) {
        switchSource();
        return;
    }
    // Set before the first check, since checkIsCurrent() refuses to run without it. While it is
    // set, callApi() reads the till's own figures.
    waitingForUploads_ = true;
    lastPendingCount_.reset();
    const int generation = sourceGeneration_;
    // Each finished cycle of an upload worker (the order outbox, the account sync) counts again.
    if (services_.watchUploads) {
        // A separate object stands for the subscription, so that stopUploadWait() can end it
        // without touching the screen's other connections.
        uploadWatch_ = new QObject(this);
        const QPointer<CashUpScreen> self(this);
        services_.watchUploads(uploadWatch_, [self, generation] {
            if (self && self->checkIsCurrent(generation)) {
                auto checking = self->checkUploads(generation);
                Q_UNUSED(checking);
            }
        });
    }
    // The first count is taken immediately: with nothing waiting, the switch to server figures
    // need not wait for an upload worker to finish a cycle.
    auto checking = checkUploads(generation);
    Q_UNUSED(checking);
}

bool CashUpScreen::checkIsCurrent(int generation) const { return waitingForUploads_ && generation == sourceGeneration_; }

// Counts the work still to be uploaded and either ends the wait, restarts the two-minute timer or
// leaves that timer running.
QCoro::Task<> CashUpScreen::checkUploads(int generation)
{
    if (!checkIsCurrent(generation))
        co_return;
    const QPointer<CashUpScreen> self(this);
    const int count = co_await services_.controller.offlineWorkWaitingToUpload();
    // Both conditions are asked again because the gate may have changed, or the screen closed,
    // while the count was being read.
    if (!self || !checkIsCurrent(generation))
        co_return;
    if (count == 0) {
        finishUploadWait(QStringLiteral("uploads done"));
        co_return;
    }
    // Only a falling count is progress. After 5, another 5 or a 6 leaves the timer alone, so a
    // stuck upload cannot extend the wait for ever; a 3 starts a fresh two minutes.
    if (lastPendingCount_ && count >= *lastPendingCount_)
        co_return;  // no progress: the running timer keeps running
    lastPendingCount_ = count;
    // Assigning the new timer replaces the previous one. If 5 items drop to 3 after 90 seconds,
    // the time limit moves to 210 seconds from the start.
    uploadWaitTimer_ = Clock::instance().startTimer(120'000, [self, generation] {
        if (self && self->checkIsCurrent(generation))
            self->finishUploadWait(QStringLiteral("nothing uploaded for 2 min"));
    });
    qDebug().noquote() << QStringLiteral("[CASHUP] back online — keeping local figures, %1 item(s) still uploading").arg(count);
}

void CashUpScreen::finishUploadWait(const QString& reason)
{
    // The last upload and the timer can both arrive here; the flag lets just the first of them
    // reload.
    if (!waitingForUploads_)
        return;
    // The wait must be ended before the reload: callApi() looks at waitingForUploads_ and would
    // otherwise choose the till's figures again.
    stopUploadWait();
    qDebug().noquote() << QStringLiteral("[CASHUP] switching to server figures (%1)").arg(reason);
    switchSource();
}

// Clears the flag, the last count, the timer and the watcher together. It may be called when no
// wait is running.
void CashUpScreen::stopUploadWait()
{
    waitingForUploads_ = false;
    lastPendingCount_.reset();
    uploadWaitTimer_.reset();
    if (uploadWatch_)
        uploadWatch_->deleteLater();  // a watcher may be running now
    uploadWatch_ = nullptr;
}

void CashUpScreen::switchSource()
{
    auto reloading = callApi();
    Q_UNUSED(reloading);
}

// Without a navigator the screen counts as being on top, so reloads still work when it is shown on
// its own.
bool CashUpScreen::screenIsTop() const
{
    Navigator* nav = Navigator::instance();
    return !nav || nav->top() == this;
}

// Only the start of loading is drawn. The end needs nothing, because rebuildList() then hides the
// line or replaces it with "No records found".
void CashUpScreen::showLoading(bool loading)
{
    if (loading) {
        listState_->setText(QStringLiteral("Loading…"));
        listState_->show();
    }
}

// Reads the day and the list again and redraws the screen. With a connection it tries the back
// office, and falls back to the till when those figures are refused; if a sync is required first,
// it loads neither. A failure is reported and the redraw still happens, with an empty list if no
// days had been read.
QCoro::Task<> CashUpScreen::callApi()
{
    const QPointer<CashUpScreen> self(this);
    CashUpController& c = services_.controller;
    showLoading(true);
    // A counter rather than a flag, because reloads can overlap. "Day Closing" stays disabled
    // until the last one has finished and brought it back to zero.
    ++loading_;
    // The existing button is disabled directly, as the left card is not rebuilt until later in the
    // read.
    if (closingButton_)
        closingButton_->setEnabled(false);
    // While work done offline still uploads, the till's own figures are the complete ones.
    bool online = false;
    // canRead is preferred because it is a real, awaited question; canSync below is the immediate
    // answer used when canRead is not provided. During an upload wait neither is asked and
    // `online` stays false.
    if (!waitingForUploads_ && c.services().canRead) {
        online = co_await c.services().canRead();
        if (!self)
            co_return;
    } else {
        online = !waitingForUploads_ && c.services().canSync && c.services().canSync();
    }
    online_ = online;
    QList<CashUpListModel> days;
    try {
        // Duplicate open rows are repaired before anything is read, so the reads below do not pick
        // between two open days.
        co_await services_.dayState.repairDuplicateOpenRows();
        if (!self)
            co_return;
        // Cleared at the start of each read, so that a "Sync Device" state from an earlier one
        // does not stick; checkCashUpSyncFlag() below may lead to it being set again.
        c.syncRequired.set(false);
        bool serverRead = false;
        if (online) {
            // A day closed on this till without the back office goes first.
            co_await c.checkCashUpSyncFlag();
            // After each wait the screen may be gone. Returning at once matters because the next
            // calls pass `this` on and use the controller through it.
            if (!self)
                co_return;
            // With unsent closings still on the till, the back office's figures would be behind,
            // so neither source is read and rebuildLeft() shows the sync button instead.
            if (!c.syncRequired.get()) {
                const QString employee = employeeUuid(c);
                // Figures the back office sent that cannot be right: the till's own stand instead
                // (staff were told), as while the back office cannot be reached.
                const DayLoad day = co_await c.empDayOpeningClosingDetail(this, employee, QStringLiteral("insert"),
                                                                          QStringLiteral("CashUp"));
                if (!self)
                    co_return;
                // When the day's figures were refused, the settlement and the list are skipped
                // too, so the screen does not mix server totals with a day from the till.
                if (day != DayLoad::outOfBounds) {
                    co_await c.cashUpSettlementDetail(this);
                    if (!self)
                        co_return;
                    co_await c.mergePendingOtherSettlements();
                    if (!self)
                        co_return;  // the screen went while the totals merged: its calls go with it
                    // Emptied before the request, so that a list left from an earlier read cannot
                    // be taken for the new answer.
                    c.cashUpList.set({});
                    const DayLoad list = co_await c.empCashUpList(this, employee);
                    if (!self)
                        co_return;
                    // Becomes true only after both the day and the list passed. Otherwise the
                    // fallback below loads both from the till, replacing a server day that had
                    // already been accepted.
                    serverRead = list != DayLoad::outOfBounds;
                }
                if (serverRead) {
                    days = c.cashUpList.get();
                    // The open/closed flags of the till's own open row.
                    co_await c.fetchActiveCashUp();
                    if (!self)
                        co_return;
                }
            }
        }
        // Covers being offline, an upload wait and refused server figures. The day is loaded
        // before the list; both then come from the till.
        if (!serverRead && !c.syncRequired.get()) {
            co_await c.loadLocalDay();
            if (!self)
                co_return;
            days = co_await c.getCashUpByEmployeeUuid();
        }
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("CashUp.callApi"), ErrorSeverity::recoverable);
    }
    if (!self)
        co_return;
    // Balances the increment at the top and must precede rebuildLeft(), which enables "Day
    // Closing" only at zero.
    --loading_;
    days_ = days;
    rebuildLeft();
    rebuildList();
    Q_EMIT loaded();
    // A due automatic opening or closing is done now (not awaited); one that changes the day
    // reloads the screen through the cycle's revision.
    if (cycle_) {
        auto checking = cycle_->check();
        Q_UNUSED(checking);
    }
}

// Rebuilds the left card from the controller's active day and sets the forced times below it. The
// day's two optional flags decide what appears: an unknown flag shows neither its figures nor its
// button.
void CashUpScreen::rebuildLeft()
{
    const CashUpController& c = services_.controller;
    const bool syncRequired = c.syncRequired.get();
    // The body and the sync button exclude each other: while a sync is required, no day can be
    // opened, closed or corrected from this screen.
    body_->setVisible(!syncRequired);
    syncButton_->setVisible(syncRequired);
    while (QLayoutItem* item = leftColumn_->takeAt(0)) {
        if (QWidget* gone = item->widget()) {
            gone->hide();  // no tap reaches a button that is on its way out
            // The removal is deferred because the rebuild can be triggered from a click on one of
            // these very buttons; deleting it at once would destroy the sender in mid-signal.
            gone->deleteLater();
        }
        delete item;
    }
    const CashUpModel& day = c.activeCashUp.get();
    const QString symbol = c.services().menu.currencySymbol.get();
    const bool opened = day.dayOpening.value_or(false);
    // Needs a known "not closed". A day whose closing flag was not delivered shows no cash
    // summary, rather than being taken for open.
    if (day.dayClosing.has_value() && !*day.dayClosing) {
        auto* heading = new QWidget(left_);
        auto* headingRow = new QHBoxLayout(heading);
        headingRow->setContentsMargins(0, 0, 0, 0);
        headingRow->addWidget(label(QStringLiteral("Cash Summary"), 14, true, heading), 1);
        // The float can be edited only after the opening; before that, "Day Opening" below asks
        // for it.
        if (opened) {
            auto* edit = new QToolButton(heading);
            edit->setObjectName(QStringLiteral("editOpeningFloat"));
            edit->setText(QStringLiteral("✎"));
            edit->setToolTip(QStringLiteral("Edit Day Opening Balance"));
            edit->setMinimumSize(40, 40);
            connect(edit, &QToolButton::clicked, this, [this] { openOpeningDialog(true); });
            headingRow->addWidget(edit);
        }
        leftColumn_->addWidget(heading);
        if (day.employeeDetail && !day.employeeDetail->parentTitle.value_or(QString()).isEmpty())
            leftColumn_->addWidget(label(*day.employeeDetail->parentTitle, 12, false, left_));
        if (day.dayOpeningAtTimeStamp) {
            leftColumn_->addWidget(label(QStringLiteral("Day Opening Time:"), 11, false, left_, QColor(0x61, 0x61, 0x61)));
            leftColumn_->addWidget(label(dayTimeText(day.dayOpeningAtTimeStamp), 12, true, left_));
        }
        // The float line needs both an opened day and a balance, so a missing balance is left out
        // rather than shown as zero. Cash sales below do show as zero when absent.
        if (opened && day.dayOpeningBalance) {
            leftColumn_->addWidget(label(QStringLiteral("Day Opening Float Balance:"), 11, false, left_, QColor(0x61, 0x61, 0x61)));
            auto* f = label(moneyText(symbol, *day.dayOpeningBalance), 12, true, left_);
            f->setObjectName(QStringLiteral("openingFloat"));
            leftColumn_->addWidget(f);
        }
        leftColumn_->addWidget(label(QStringLiteral("Cash: "), 11, false, left_, QColor(0x61, 0x61, 0x61)));
        auto* cash = label(moneyText(symbol, day.cashSaleCount.value_or(0.0)), 12, true, left_);
        cash->setObjectName(QStringLiteral("cashSales"));
        leftColumn_->addWidget(cash);
    }
    // Offered when the day is known not to be opened; with an unknown flag the button stays away
    // until a read has settled it.
    if (day.dayOpening.has_value() && !opened) {
        auto* b = doneButton(QStringLiteral("Day Opening"), left_);
        connect(b, &QPushButton::clicked, this, [this] { openOpeningDialog(false); });
        leftColumn_->addWidget(b);
    }
    // Closing requires a day that is both opened and not yet closed.
    if (day.dayClosing.has_value() && !*day.dayClosing && opened) {
        auto* b = doneButton(QStringLiteral("Day Closing"), left_);
        // The counts are checked against the day's round-off and tips, read after the day itself.
        b->setEnabled(loading_ == 0);
        // Remembered so that callApi() can disable it while another read is under way.
        closingButton_ = b;
        connect(b, &QPushButton::clicked, this, [this] {
            auto starting = startClosing();
            Q_UNUSED(starting);
        });
        leftColumn_->addWidget(b);
    }
    const auto& r = c.services().menu.restaurantDetail.get();
    // The same default, when configured, is shown here and prefilled by the opening dialog;
    // without one a dash appears.
    const auto floatDefault = DayOpeningBalanceConfig::resolve(r);
    forced_->setText(QStringLiteral("<b>Force Open Time:</b> %1<br><b>Force Close Time:</b> %2<br><b>Default Day Opening Balance:</b> %3")
                         .arg(forcedTime(r.cashupForceOpenTimeStamp), forcedTime(r.cashupForceCloseTimeStamp),
                              floatDefault ? moneyText(symbol, *floatDefault) : QStringLiteral("-")));
}

// Redraws the table from days_. Cells are recreated each time, and the row number is part of the
// buttons' object names.
void CashUpScreen::rebuildList()
{
    // Dropping all rows first also removes their cell widgets, so buttons of earlier days do not
    // remain behind.
    list_->setRowCount(0);
    if (days_.isEmpty()) {
        listState_->setText(QStringLiteral("No records found"));
        listState_->show();
        return;
    }
    listState_->hide();
    // One reading of the clock serves all rows, so they are judged against the same end of the
    // correction window.
    const qint64 now = Clock::instance().nowMs();
    list_->setRowCount(int(days_.size()));
    for (int i = 0; i < days_.size(); ++i) {
        const CashUpListModel& day = days_[i];
        // Absent amounts are drawn as zero. The closing time stays blank until the day is closed,
        // even if a stamp is present. The order must follow the header labels.
        const QStringList cells{amountText(day.dayOpeningBalance.value_or(0.0)), dayTimeText(day.dayOpeningAtTimeStamp),
                                amountText(day.actualCashupSummaryCount.value_or(0.0)),
                                amountText(day.posCashupSummaryCount.value_or(0.0)),
                                day.dayClosing.value_or(false) ? dayTimeText(day.dayClosingAtTimeStamp) : QString()};
        for (int col = 0; col < cells.size(); ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            item->setTextAlignment(Qt::AlignCenter);
            list_->setItem(i, col, item);
        }
        auto* actions = new QWidget(list_);
        auto* actionsRow = new QHBoxLayout(actions);
        actionsRow->setContentsMargins(2, 2, 6, 2);
        actionsRow->addStretch(1);
        const QPointer<CashUpScreen> self(this);
        // The pencil appears only within the correction window. Since the list can stand for a
        // while, startEditClosing() asks again at the tap.
        if (withinCorrectionWindow(day, now)) {
            auto* edit = new QToolButton(actions);
            edit->setObjectName(QStringLiteral("editDay-%1").arg(i));
            edit->setText(QStringLiteral("✎"));
            edit->setToolTip(QStringLiteral("Edit"));
            edit->setMinimumSize(40, 40);
            // The day is captured by value: days_ may have been replaced by a reload before the
            // tap, and a reference or a row index could then mean another day.
            connect(edit, &QToolButton::clicked, this, [self, day] {
                if (!self)
                    return;
                auto editing = self->startEditClosing(day);
                Q_UNUSED(editing);
            });
            actionsRow->addWidget(edit);
        }
        auto* print = new QToolButton(actions);
        print->setObjectName(QStringLiteral("printDay-%1").arg(i));
        print->setIcon(QIcon(assets::tinted(assets::icon("drawer_printer"), {22, 22}, QColor(0x42, 0x42, 0x42))));
        print->setIconSize({22, 22});
        print->setToolTip(QStringLiteral("Print"));
        print->setAccessibleName(QStringLiteral("Print"));
        print->setMinimumSize(40, 40);
        // Printing has no time limit, so each listed row gets this button. It too holds its own
        // copy of the day.
        connect(print, &QToolButton::clicked, this, [self, day] {
            if (!self)
                return;
            auto printing = self->printDay(day);
            Q_UNUSED(printing);
        });
        actionsRow->addWidget(print);
        // The table takes ownership of the widget, which is how the buttons disappear with their
        // row.
        list_->setCellWidget(i, 5, actions);
    }
}

// Opens the one dialog used both for opening a day and for editing its float. It returns at once;
// the amount is handled when the dialog reports its result.
DialogRoute* CashUpScreen::openOpeningDialog(bool isEdit)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(10);
    column->addWidget(label(QStringLiteral("Day Opening Float Balance:"), 13, false, body));
    auto* field = new QLineEdit(body);
    field->setObjectName(QStringLiteral("openingBalance"));
    field->setPlaceholderText(QStringLiteral("Enter Day Opening Balance"));
    field->setMaxLength(10);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*\\.?\\d{0,2}")), field));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setMinimumHeight(48);
    QFont f = field->font();
    f.setPointSize(14);
    field->setFont(f);
    const CashUpModel& day = services_.controller.activeCashUp.get();
    // An edit starts from the stored float, an opening from the restaurant's configured default.
    field->setText(isEdit ? amountText(day.dayOpeningBalance.value_or(0.0))
                          : DayOpeningBalanceConfig::prefillText(services_.controller.services().menu.restaurantDetail.get()));
    column->addWidget(field);
    AppDialogOptions options;
    // A tap beside the dialog does not close it, so a typed amount is not lost by accident.
    options.barrierDismissible = false;
    const int width = window() ? window()->width() : 1280;
    // Half the window, at least 320 pixels, but leaving 32 free. A 1280 window gives 640, a 360
    // window gives 320, and a 340 window gives 308.
    options.minWidth = std::min(width - 32, std::max(width / 2, 320));
    options.maxWidth = options.minWidth;
    const QPointer<CashUpScreen> self(this);
    const QPointer<QLineEdit> typed(field);
    options.actions.append(AppDialogAction::closeWith(QStringLiteral("Ok"), true));
    DialogRoute* route =
        AppDialog::open(body, this, isEdit ? QStringLiteral("Edit Day Opening Balance") : QStringLiteral("Day Opening"), options);
    connect(route, &DialogRoute::finished, this, [self, typed, isEdit](const DialogResult& result) {
        // Anything but a true result, such as a dismissal without a value, leaves the day
        // untouched.
        if (!self || !result || !result->toBool())
            return;
        // The field belongs to the dialog and may already be gone; it then reads as empty, and
        // submitOpening() asks for an amount instead of storing one.
        const QString text = typed ? typed->text().trimmed() : QString();
        auto submitting = self->submitOpening(text, isEdit);
        Q_UNUSED(submitting);
    });
    // The cash drawer is opened for counting the float, not for a later edit. The kick is not
    // awaited, so a slow or missing printer does not hold up the dialog.
    if (!isEdit && services_.openDrawer) {
        // The services are passed by value, so the kick can finish after the screen has gone.
        auto kick = [](CashUpScreenServices services) -> QCoro::Task<> {
            const bill::BillPrintResult kicked = co_await services.openDrawer();
            if (kicked.status == bill::BillPrintStatus::error) {
                qDebug().noquote() << QStringLiteral("Cash drawer enqueue failed: ") + kicked.message;
                Utils::showToast(QStringLiteral("Cash drawer not available"));
            }
        };
        auto kicking = kick(services_);
        Q_UNUSED(kicking);
    }
    return route;
}

// Checks the typed amount, then opens the day or changes its float. The result says whether it was
// stored; bad input or a second submit while one is running gives false.
QCoro::Task<bool> CashUpScreen::submitOpening(QString text, bool isEdit)
{
    if (text.isEmpty()) {
        Utils::showToast(QStringLiteral("Please enter day opening balance"));
        co_return false;
    }
    bool ok = false;
    const double amount = text == QLatin1String(".") ? 0.0 : text.toDouble(&ok);
    // The field's validator limits typing; these tests check the finished text again, including
    // the limits of acceptableAmount().
    if (!ok || !std::isfinite(amount) || amount < 0 || !acceptableAmount(text)) {
        Utils::showToast(QStringLiteral("Please enter valid closing balance"));
        co_return false;
    }
    if (busy_)
        co_return false;
    // Held across the write so that a second submit, of an opening or a closing, cannot start
    // meanwhile. All paths that still have a screen clear it below.
    busy_ = true;
    const QPointer<CashUpScreen> self(this);
    CashUpController& c = services_.controller;
    bool stored = false;
    try {
        if (isEdit) {
            stored = co_await c.changeOpeningFloat(this, amount);
            if (stored)
                Utils::showToast(QStringLiteral("Day opening balance updated"));
        } else {
            stored = co_await c.openDayByHand(this, amount);
            if (stored)
                Utils::showToast(QStringLiteral("Day opened"));
        }
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("CashUp.dayOpening"), ErrorSeverity::critical);
        Utils::showToast(QStringLiteral("The day could not be stored: %1").arg(QString::fromUtf8(e.what())));
    }
    // The day may be stored although the screen has gone, so the true result is returned without
    // touching members.
    if (!self)
        co_return stored;
    busy_ = false;
    // The reload also runs after a failure, putting the screen back in line with what is stored.
    co_await callApi();
    co_return stored;
}

// Opens the counting page for the active day and returns it, or null while a read is running or
// when the screen went away.
QCoro::Task<ClosingScreen*> CashUpScreen::startClosing()
{
    // Asked again although the button is disabled during a read: the expected totals, round-off
    // and tips might belong to different reads.
    if (loading_ > 0)
        co_return nullptr;
    const QPointer<CashUpScreen> self(this);
    CashUpController& c = services_.controller;
    // Without a connection the totals are taken fresh from the till, as sales may have been added
    // since the last read. If that fails, the closing goes on with the figures the controller
    // holds.
    if (!(c.services().canSync && c.services().canSync())) {
        try {
            co_await c.loadLocalDay();
        } catch (const std::exception& e) {
            AppErrors::report(e, QStringLiteral("CashUp.loadOfflineClosingTotals"), ErrorSeverity::recoverable);
        }
    }
    if (!self)
        co_return nullptr;
    // The page receives the day's figures as values. A reload behind it does not change what staff
    // are counting against.
    auto* wizard = new ClosingScreen(c.activeCashUp.get(), c.paymentModes.get(), c.subdivision(),
                                     c.services().menu.currencySymbol.get(), c.employeeName(), c.cashRoundOff.get(),
                                     c.cashTip.get(), c.cardTip.get());
    // The counts of a wizard closed earlier are typed already.
    if (draft_)
        wizard->restore(*draft_);
    wizard_ = wizard;
    // The page just signals; storing is done by this screen. Capturing `wizard` bare is fine
    // because it is the sender and therefore exists while the slot starts.
    connect(wizard, &ClosingScreen::confirmRequested, this, [self, wizard] {
        if (!self)
            return;
        auto submitting = self->submitClosing(wizard);
        Q_UNUSED(submitting);
    });
    connect(wizard, &ClosingScreen::closeRequested, this, [self, wizard] {
        // The draft is taken before the pop, while the fields still exist. The next closing
        // restores it, and a successful closing discards it.
        if (self)
            self->draft_ = wizard->draft();
        // Guarded by the top check, so a repeated close signal does not pop the screen underneath.
        if (Navigator* nav = Navigator::instance(); nav && nav->top() == wizard)
            nav->pop();
    });
    if (Navigator* nav = Navigator::instance())
        nav->push(wizard, QString::fromLatin1(ClosingScreen::kRoute));
    if (services_.openDrawer) {
        auto kick = [](CashUpScreenServices services) -> QCoro::Task<> {
            const bill::BillPrintResult kicked = co_await services.openDrawer();
            if (kicked.status == bill::BillPrintStatus::error) {
                qDebug().noquote() << QStringLiteral("Cash drawer enqueue failed: ") + kicked.message;
                Utils::showToast(QStringLiteral("Cash drawer not available"));
            }
        };
        auto kicking = kick(services_);
        Q_UNUSED(kicking);
    }
    co_return wizard;
}

// Stores a counted closing, then takes down the page, reloads, and prints if configured.
// Corrections go to submitCashUpEdit(). The result tells whether the day was closed.
QCoro::Task<bool> CashUpScreen::submitClosing(ClosingScreen* wizard)
{
    if (busy_ || !wizard)
        co_return false;
    // Handed over before busy_ is set, because submitCashUpEdit() tests that flag itself and would
    // turn the request away.
    if (wizard->correction())
        co_return co_await submitCashUpEdit(wizard);
    busy_ = true;
    const QPointer<CashUpScreen> self(this);
    const QPointer<ClosingScreen> page(wizard);
    wizard->setBusy(true);
    CashUpController& c = services_.controller;
    // The typed values are copied before the first wait, so the totals, the stored closing and the
    // later print lookup all refer to the same input.
    const ClosingInputs inputs = wizard->inputs();
    const ClosingTotals totals = closingTotals(inputs);
    const ClosingExtras extras = wizard->extras();
    ClosedDay done;
    try {
        done = co_await c.closeCountedDay(this, inputs, totals, extras);
        // Kept on the till but not closed means that no open day was found. This counts as not
        // taken, so the page stays open.
        if (done.keptHere && !done.closed)
            Utils::showToast(QStringLiteral("No open day to close: it was closed already."));
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("CashUp.submitClosing"), ErrorSeverity::critical);
        Utils::showToast(QStringLiteral("The closing could not be stored: %1").arg(QString::fromUtf8(e.what())));
        // Reset to an empty result, so that the code below treats the exception as neither closed
        // nor kept.
        done = ClosedDay{};
    }
    const bool taken = done.closed;
    const bool local = done.keptHere;
    if (!self)
        co_return taken;
    busy_ = false;
    // The page can have been closed during the wait, independently of the screen, so it has its
    // own guard. On a failed closing this makes Confirm available again with the counts intact.
    if (page)
        page->setBusy(false);
    if (taken) {
        draft_.reset();  // the counts belonged to the day just closed
        if (page) {
            if (Navigator* nav = Navigator::instance()) {
                // Removes all routes above this screen, such as a dialog over the counting page.
                // The depth test keeps the last route in place should this screen not be in the
                // stack.
                while (nav->top() && nav->top() != this && nav->depth() > 1)
                    nav->pop();
            }
        }
        Utils::showToast(local ? QStringLiteral("Day closed. It will sync when you are back online.")
                               : QStringLiteral("Day closed"));
        // Reloading comes before printing because autoPrint() may have to look for the closed day
        // in the fresh days_.
        co_await callApi();
        if (self)
            co_await autoPrint(std::move(done.day), inputs.day.dayOpeningAtTimeStamp);
    }
    if (self)
        Q_EMIT closingFinished(taken);
    co_return taken;
}

// Finds the closed day to print in the list. An exact match of the opening time wins; otherwise
// the most recent closing of the last five minutes is taken, or none.
std::optional<CashUpListModel> closedDayToPrint(const QList<CashUpListModel>& days, std::optional<qint64> openedAt,
                                               qint64 nowMs)
{
    QList<CashUpListModel> closed;
    // Open days are dropped first, so the running day cannot be printed even if its opening time
    // matches.
    for (const CashUpListModel& day : days)
        if (day.dayClosing.value_or(false))
            closed << day;
    if (openedAt && *openedAt >= 1)
        for (const CashUpListModel& day : closed)
            if (day.dayOpeningAtTimeStamp == openedAt)
                return day;
    // With the clock at 1,000,000 ms the cutoff is 700,000: closings at 650,000, 800,000 and
    // 900,000 give the last one, and 650,000 alone gives none. The limit prevents an old report
    // from printing in place of a day that is not listed.
    const qint64 cutoff = nowMs - 300 * 1000;
    std::optional<CashUpListModel> latest;
    for (const CashUpListModel& day : closed) {
        // A closed day without a closing stamp counts as time 0 and so falls before the cutoff.
        const qint64 at = day.dayClosingAtTimeStamp.value_or(0);
        if (at >= cutoff && (!latest || at > latest->dayClosingAtTimeStamp.value_or(0)))
            latest = day;
    }
    return latest;
}

// Prints the report after a closing when the restaurant has it switched on; an absent setting
// counts as off.
QCoro::Task<> CashUpScreen::autoPrint(std::optional<CashUpListModel> closed, std::optional<qint64> openedAt)
{
    if (!services_.controller.services().menu.restaurantDetail.get().autoPrintCashUp.value_or(false))
        co_return;
    // The closing hands back the day as it closed it; when it could not, the reloaded list has it.
    if (!closed)
        closed = closedDayToPrint(days_, openedAt, Clock::instance().nowMs());
    // Printing nothing is preferred to guessing a day. The log line holds the opening time that
    // was searched for, and staff can still print from the list.
    if (!closed) {
        qDebug().noquote() << QStringLiteral("[CASHUP] auto print: closed day not found in history (openedAt=") +
                                  (openedAt ? QString::number(*openedAt) : QStringLiteral("null")) +
                                  QStringLiteral(") — nothing printed");
        co_return;
    }
    qDebug().noquote() << QStringLiteral("[CASHUP] auto print: closed day ") + closed->uuid.value_or(QString());
    co_await printDay(std::move(*closed));
}

// Sends the day to the print service and tells staff the outcome. A queued report counts as
// success, and a missing printer gets its own message because the report can be printed later.
QCoro::Task<bill::BillPrintResult> CashUpScreen::printDay(CashUpListModel day)
{
    bill::BillPrintResult result;
    if (services_.printDay)
        result = co_await services_.printDay(std::move(day));
    if (result.status == bill::BillPrintStatus::queued)
        Utils::showToast1(QStringLiteral("CashUp report printed successfully"));
    else if (result.status == bill::BillPrintStatus::noPrinter)
        Utils::showToast(QStringLiteral("No printer configured: the report can be printed later from this list"));
    else
        Utils::showToast(QStringLiteral("The report could not be printed: %1").arg(result.message));
    co_return result;
}

// ---- correcting a closed day ------------------------------------------------------------

records::cashup::CashUpModel dayForCorrection(const CashUpListModel& day, std::optional<int> subdivision)
{
    // Rebuilds the active-day model from a listed day, so that ClosingScreen can show a correction
    // exactly like a closing. Fields not copied keep the model's defaults.
    CashUpModel m;
    m.dayOpening = day.dayOpening;
    m.dayOpeningAtTimeStamp = day.dayOpeningAtTimeStamp;
    m.dayOpeningBalance = day.dayOpeningBalance;
    m.dayClosing = day.dayClosing;
    m.saleTotalMap = day.saleTotalMap;
    m.cashSaleCount = day.cashSaleCount;
    m.cashAccountAndVoucherSaleCount = day.cashAccountAndVoucherSaleCount;
    m.cashOut = day.cashOut;
    m.cashOrderRoundOffAmount = day.cashOrderRoundOffAmount;
    m.cardSaleCount = day.cardSaleCount;
    m.cardAccountAndVoucherSaleCount = day.cardAccountAndVoucherSaleCount;
    m.accountSaleCount = day.accountSaleCount;
    m.accountClearBalanceCount = day.accountClearBalanceCount;
    m.accountDiscountCount = day.accountDiscountCount;
    m.cashTipCount = day.cashTipCount;
    m.cardTipCount = day.cardTipCount;
    // These figures are held as raw JSON in the list model: a number or a numeric text is taken,
    // anything else becomes zero.
    const auto lenient = [](const Json& v) { return records::convert::realOrNone(v).value_or(0.0); };
    m.wastageCount = lenient(day.wastageCount);
    m.discountCount = lenient(day.discountCount);
    m.complementarySaleCount = day.complementaryCount;
    // Without a positive subdivision the amounts are treated as whole units, the same rule
    // takeSettlementModes() applies.
    const qint64 unit = subdivision && *subdivision > 0 ? *subdivision : 1;
    if (day.cashupSettlementModeCount.is_object()) {
        Json minor = Json::object();
        // The list holds settlement amounts in main units, while ClosingScreen divides by the
        // unit. With 100, 12.34 becomes 1234 here and 12.34 again there; left unscaled it would
        // show as 0.1234. Non-numbers become 0.
        for (auto it = day.cashupSettlementModeCount.begin(); it != day.cashupSettlementModeCount.end(); ++it)
            minor[it.key()] = it.value().is_number() ? money::scaled(it.value().get<double>(), unit, money::Rounding::decimal)
                                                     : qint64(0);
        m.cashupSettlementModeCount = records::Map(minor);
    }
    return m;
}

// Whoever works the Cash Up screen may correct a day it lists, once closed and for 48 hours.
bool CashUpScreen::canEditCashUp(const CashUpListModel& day) const
{
    return withinCorrectionWindow(day, Clock::instance().nowMs());
}

// Opens the counting page filled with a closed day's stored figures. It returns null, with a
// message, once the correction window has passed.
QCoro::Task<ClosingScreen*> CashUpScreen::startEditClosing(CashUpListModel day)
{
    // The window is asked again at the tap: the list may have been drawn a while ago.
    if (!withinCorrectionWindow(day, Clock::instance().nowMs())) {
        Utils::showToast(QStringLiteral("Only a day closed within the last 48 hours can be edited"));
        co_return nullptr;
    }
    CashUpController& c = services_.controller;
    // Round-off and tips come from the listed day rather than the controller, whose values belong
    // to the current day.
    auto* wizard = new ClosingScreen(dayForCorrection(day, c.subdivision()), c.paymentModes.get(), c.subdivision(),
                                     c.services().menu.currencySymbol.get(), c.employeeName(),
                                     day.cashOrderRoundOffAmount.value_or(0.0), day.cashTipCount.value_or(0.0),
                                     day.cardTipCount.value_or(0.0));
    // Besides filling the fields, this marks the page as a correction; submitClosing() relies on
    // that mark to update the old day instead of closing the open one.
    wizard->fillFrom(day);
    wizard_ = wizard;
    const QPointer<CashUpScreen> self(this);
    connect(wizard, &ClosingScreen::confirmRequested, this, [self, wizard] {
        if (!self)
            return;
        auto submitting = self->submitClosing(wizard);
        Q_UNUSED(submitting);
    });
    // Unlike a normal closing, no draft is kept: these counts belong to an old day and must not
    // appear in the next closing. The list is reloaded after the page has gone.
    connect(wizard, &ClosingScreen::closeRequested, this, [self, wizard] {
        if (Navigator* nav = Navigator::instance(); nav && nav->top() == wizard)
            nav->pop();
        if (self) {
            auto reloading = self->callApi();
            Q_UNUSED(reloading);
        }
    });
    if (Navigator* nav = Navigator::instance())
        nav->push(wizard, QString::fromLatin1(ClosingScreen::kRoute));
    co_return wizard;
}

// Stores a correction on the till first, logs it, takes down the page and then tries to send it.
// The result is true once the till has stored it, whether or not the back office was reached.
QCoro::Task<bool> CashUpScreen::submitCashUpEdit(ClosingScreen* wizard)
{
    if (busy_ || !wizard || !wizard->correction())
        co_return false;
    busy_ = true;
    const QPointer<CashUpScreen> self(this);
    const QPointer<ClosingScreen> page(wizard);
    wizard->setBusy(true);
    CashUpController& c = services_.controller;
    // Copied out of the page, since the page is popped below while the day is still needed for
    // sending and marking.
    const CashUpListModel day = *wizard->correction();
    const ClosingInputs inputs = wizard->inputs();
    const ClosingExtras extras = wizard->extras();
    Json edit = closingBody(inputs, closingTotals(inputs), extras);
    // Identity and times are taken from the original day, so the correction addresses the same
    // record; a missing uuid or a stamp of zero is left out of the body.
    if (day.uuid && !day.uuid->isEmpty())
        edit["uuid"] = day.uuid->toStdString();
    if (day.dayOpeningAtTimeStamp.value_or(0) > 0)
        edit["dayOpeningAtTimeStamp"] = *day.dayOpeningAtTimeStamp;
    if (day.dayClosingAtTimeStamp.value_or(0) > 0)
        edit["dayClosingAtTimeStamp"] = *day.dayClosingAtTimeStamp;
    // The float is not editable on this page; the stored amount is converted with the same
    // subdivision as the rest of the body.
    edit["dayOpeningBalance"] = cashup_units::onWire(day.dayOpeningBalance.value_or(0.0), inputs.subdivision);
    edit["dayOpening"] = true;
    edit["dayClosing"] = true;
    edit["remark"] = extras.remark.toStdString();
    const QString name = c.employeeName();
    const QString employee = c.employeeUuid();
    const QString uuid = day.uuid.value_or(QString());
    // Asked once, so the stored marks, the decision to send and the message to staff agree even if
    // the link changes during the write.
    const bool online = c.services().canSync && c.services().canSync();
    bool stored = false;
    try {
        // Tasks are built before they are awaited: GCC 12 mishandles temporaries inside a co_await.
        auto writing = c.upsertEditedCashUp(day.dayClosingAtTimeStamp, day.dayOpeningAtTimeStamp, day.dayOpeningBalance,
                                            name, employee, !online, !online, edit, uuid);
        co_await std::move(writing);
        stored = true;
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("CashUp.submitCashUpEdit"), ErrorSeverity::critical);
        Utils::showToast(QStringLiteral("The correction could not be stored: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!stored) {
        // The wizard stays with its counts.
        if (self)
            busy_ = false;
        if (page)
            page->setBusy(false);
        co_return false;
    }
    // Logged after the correction is stored, so a failed write leaves no change row behind. The
    // log compares the original day with the edited body.
    auto logging = c.log().logClosingEdit(day, name, employee, edit);
    co_await std::move(logging);
    // The wizard goes once the correction is kept; the send follows.
    if (page) {
        if (Navigator* nav = Navigator::instance(); nav && nav->top() == page.data())
            nav->pop();
    }
    if (online) {
        auto sending = c.empDayClosing(edit, self.data(), employee, false, true);
        const bool sent = co_await std::move(sending);
        // After a successful send the mark for an edited day is cleared, so that the day sync does
        // not send it again.
        if (sent) {
            auto clearing = c.clearEditedMark(uuid, day.dayOpeningAtTimeStamp);
            co_await std::move(clearing);
        } else if (!(c.services().canSync && c.services().canSync())) {
            // The link went while sending: the correction is kept for the day sync.
            try {
                // Written a second time with both marks set, which the first write left unset
                // because the link was up then.
                auto keeping = c.upsertEditedCashUp(day.dayClosingAtTimeStamp, day.dayOpeningAtTimeStamp,
                                                    day.dayOpeningBalance, name, employee, true, true, edit, uuid);
                co_await std::move(keeping);
            } catch (const std::exception& e) {
                AppErrors::report(e, QStringLiteral("CashUp.submitCashUpEdit"), ErrorSeverity::critical);
            }
        }
        Utils::showToast(QStringLiteral("Cash up updated"));
    } else {
        Utils::showToast(QStringLiteral("Cash up updated. It will sync when you are back online."));
    }
    // The work is complete even without the screen; only the reload and the signal are left out.
    if (!self)
        co_return true;
    busy_ = false;
    co_await callApi();
    if (self)
        Q_EMIT closingFinished(true);
    co_return true;
}

void CashUpScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // At phone width the cards stand above the list, and the list's columns keep their headers
    // whole (the list scrolls sideways instead).
    const bool narrow = width() < 600;
    // Compares the wanted layout with the present direction and leaves when they agree, so the
    // column modes are changed only on crossing 600 pixels, not at each step of a resize.
    if (!bodyRow_ || narrow == (bodyRow_->direction() == QBoxLayout::TopToBottom))
        return;
    bodyRow_->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // In a column the cards keep their natural height with stretch 0 and the list takes the rest;
    // side by side they get their 24 parts back.
    bodyRow_->setStretchFactor(leftSide_, narrow ? 0 : 24);
    for (int c = 0; c < 5; ++c)
        list_->horizontalHeader()->setSectionResizeMode(c, narrow ? QHeaderView::ResizeToContents : QHeaderView::Fixed);
    // The fit has to follow the change of modes: it does nothing while column 0 sizes to its
    // contents, so calling it earlier would keep the phone widths.
    if (auto* shares = static_cast<DayColumnShares*>(list_->property("dayColumnShares").value<QObject*>()))
        shares->fit();
}

// ---- ClosingScreen ----------------------------------------------------------------------

namespace {

// Builds a titled box. With `grid` given it also returns a three-column grid for text, till figure
// and counted figure; the minimum widths keep the figure columns lined up between panels.
QFrame* panel(const QString& title, QWidget* parent, QGridLayout** grid, bool accent = false, const QString& trailing = {})
{
    auto* f = new QFrame(parent);
    f->setObjectName(QStringLiteral("closingPanel"));
    f->setStyleSheet(QStringLiteral("QFrame#closingPanel { background: white; border: 1px solid %1; border-radius: 10px; }")
                         .arg(accent ? AppColor::mainColor().name() : QStringLiteral("#e0e0e0")));
    auto* column = new QVBoxLayout(f);
    column->setContentsMargins(12, 10, 12, 10);
    auto* head = new QHBoxLayout;
    auto* t = label(title.toUpper(), 11, true, f, accent ? AppColor::mainColor().darker(130) : QColor(0x42, 0x42, 0x42));
    head->addWidget(t, 1);
    if (!trailing.isEmpty())
        head->addWidget(label(trailing, 10, false, f, QColor(0x75, 0x75, 0x75)));
    column->addLayout(head);
    // The drawer takes this way out and adds its own rows, relying on the box's layout being a
    // QVBoxLayout.
    if (!grid)
        return f;  // the caller lays out the body itself
    *grid = new QGridLayout;
    (*grid)->setHorizontalSpacing(12);
    (*grid)->setVerticalSpacing(6);
    (*grid)->setColumnStretch(0, 1);
    (*grid)->setColumnMinimumWidth(1, 72);
    (*grid)->setColumnMinimumWidth(2, 96);
    column->addLayout(*grid);
    return f;
}

// The column heads of a panel's figures at `row`: "POS", and "ACTUAL TAKE" unless `posOnly`.
void figureHeader(QGridLayout* grid, int row, QWidget* parent, bool posOnly = false)
{
    grid->addWidget(label(QStringLiteral("POS"), 9, true, parent, QColor(0x75, 0x75, 0x75)), row, 1, Qt::AlignRight);
    if (!posOnly)
        grid->addWidget(label(QStringLiteral("ACTUAL TAKE"), 9, true, parent, QColor(0x75, 0x75, 0x75)), row, 2,
                        Qt::AlignRight);
}

// Counted less expected, signed as the cash-up ticket prints it, with the word a manager reads
// it by: "$9.50 over", "$-0.50 short"; below half a cent apart the sides match ("$0.00").
QString differenceText(const QString& symbol, double counted, double expected)
{
    const double difference = counted - expected;
    // Half a cent is the smallest amount that could show in two decimals. It also hides
    // floating-point residue: 0.3 against 0.1 + 0.2 reads "$0.00", not "short".
    if (std::abs(difference) < 0.005)
        return moneyText(symbol, 0.0);
    return moneyText(symbol, difference) + (difference > 0 ? QStringLiteral(" over") : QStringLiteral(" short"));
}

}  // namespace

ClosingScreen::ClosingScreen(const CashUpModel& day, const QList<records::cashup::CashUpPaymentModeModel>& modes,
                             std::optional<int> subdivision, QString symbol, QString employeeName, double cashRoundOff,
                             double cashTip, double cardTip, QWidget* parent)
    : QWidget(parent), day_(day), symbol_(std::move(symbol)), cashRoundOff_(cashRoundOff), cashTip_(cashTip), cardTip_(cardTip)
{
    setObjectName(QString::fromLatin1(kRoute));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    setPalette(palette);

    // Has to run before the panels are built, as buildSettlementPanel() makes one row and one
    // field for each entry of modes_.
    takeSettlementModes(modes, subdivision);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopBar(employeeName));
    // Keeps the content's minimum size from being forced on the page, which could otherwise not
    // shrink to phone width.
    layout->setSizeConstraint(QLayout::SetNoConstraint);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll_ = scroll;
    scroll->setObjectName(QStringLiteral("closingBody"));
    auto* content = new QWidget(scroll);
    auto* columns = new QBoxLayout(QBoxLayout::TopToBottom, content);
    columns->setContentsMargins(12, 12, 12, 12);
    columns->setSpacing(12);

    QWidget* drawer = buildDrawerPanel(content);
    drawer_ = drawer;
    // Side by side the reconcile panels scroll on their own, beside the drawer that fills the
    // height; in one column the page scrolls as a whole (see fitColumns).
    rightScroll_ = new QScrollArea(content);
    rightScroll_->setObjectName(QStringLiteral("reconcilePanels"));
    rightScroll_->setWidgetResizable(true);
    rightScroll_->setFrameShape(QFrame::NoFrame);
    rightScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rightScroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* right = new QWidget(rightScroll_);
    right_ = right;
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(12);
    rightColumn->addWidget(buildCashPanel(right));
    rightColumn->addWidget(buildCardsPanel(right));
    rightColumn->addWidget(buildSettlementPanel(right));
    // The account panel is built only when the day has an account sale or a cleared balance.
    // recalc() skips figures without a label, so it needs no matching test.
    if (day_.accountSaleCount || day_.accountClearBalanceCount)
        rightColumn->addWidget(buildAccountPanel(right));
    rightColumn->addWidget(buildSummaryPanel(right));
    rightColumn->addStretch(1);

    rightScroll_->setWidget(right);
    // The 85 to 115 split is repeated in fitColumns(), which resets it whenever the page is wide.
    columns->addWidget(drawer, 85);
    columns->addWidget(rightScroll_, 115);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    columns_ = columns;
    // Comes last because it reads the fields of all panels and writes to the chip and the note
    // row; any of them missing would be a null access.
    recalc();
}

// The two layouts of the body: from a width of 760 the drawer fills the height on the left (its
// rows scroll inside it only when they do not fit) and the reconcile panels scroll on the right;
// below it one column with the drawer at its natural height above the panels, scrolled whole.
void ClosingScreen::fitColumns()
{
    // A resize can arrive before the constructor has finished the body; there is nothing to
    // arrange then.
    if (!columns_)
        return;
    const bool wide = width() >= 760;
    columns_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // In one column the outer page does the scrolling, so the inner bars are switched off to avoid
    // a scroll area within a scroll area.
    const Qt::ScrollBarPolicy inner = wide ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    denomsScroll_->setVerticalScrollBarPolicy(inner);
    rightScroll_->setVerticalScrollBarPolicy(inner);
    if (wide) {
        // Releases the natural heights set for the narrow layout; kept, they would force the
        // panels taller than the window after widening.
        denomsScroll_->setMinimumHeight(0);
        rightScroll_->setMinimumHeight(0);
        columns_->setStretchFactor(drawer_, 85);
        columns_->setStretchFactor(rightScroll_, 115);
        return;
    }
    // The 24 are the body's left and right margins of 12 each. The width matters because wrapped
    // labels need more height when it shrinks.
    const int innerWidth = std::max(1, scroll_->viewport()->width() - 24);
    const auto naturalHeight = [innerWidth](QWidget* w) {
        return w->hasHeightForWidth() ? w->heightForWidth(innerWidth) : w->sizeHint().height();
    };
    // A scroll area does not grow to its content by itself. Giving it the content's full height as
    // a minimum makes the rows visible without an inner bar and hands the scrolling to the page.
    denomsScroll_->setMinimumHeight(naturalHeight(denomsScroll_->widget()));
    rightScroll_->setMinimumHeight(naturalHeight(right_));
    columns_->setStretchFactor(drawer_, 0);
    columns_->setStretchFactor(rightScroll_, 1);
}

// Keeps the drawer counts and the petty cash as typed. Card and settlement amounts and the note
// are not part of the draft.
DrawerDraft ClosingScreen::draft() const
{
    DrawerDraft d;
    for (size_t i = 0; i < counts_.size(); ++i)
        d.counts[i] = counts_[i]->text();
    d.pettyCash = pettyCash_->text();
    return d;
}

// Puts an earlier draft back by position, so counts must be in the order of kDenominations. The
// closing recalc() also covers a draft that leaves the fields unchanged and so sends no signals.
void ClosingScreen::restore(const DrawerDraft& draft)
{
    for (size_t i = 0; i < counts_.size(); ++i)
        counts_[i]->setText(draft.counts[i]);
    pettyCash_->setText(draft.pettyCash);
    recalc();
}

void ClosingScreen::mousePressEvent(QMouseEvent* event)
{
    // A tap beside the fields puts the keyboard away.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}

// The settlement figures are taken once, now: the typed amounts start at what the till
// recorded and are never overwritten afterwards.
void ClosingScreen::takeSettlementModes(const QList<records::cashup::CashUpPaymentModeModel>& modes,
                                        std::optional<int> subdivision)
{
    // A missing, zero or negative subdivision becomes 1, which also rules out a division by zero
    // below.
    const int unit = subdivision && *subdivision > 0 ? *subdivision : 1;
    settlementUnit_ = unit;
    // The original value is kept beside the corrected unit, because inputs() passes both on.
    subdivision_ = subdivision;
    for (const auto& mode : modes) {
        SettlementEntry e;
        e.key = mode.key;
        e.label = mode.label;
        const auto& map = day_.cashupSettlementModeCount;
        // Amounts are looked up by the mode's label, not its key. A stored 1234 with a unit of 100
        // becomes 12.34; a missing or non-numeric entry gives 0.
        const Json& v = map ? map.value(e.label) : Json();
        e.pos = v.is_number() ? v.get<double>() / unit : 0.0;
        modes_.push_back(e);
    }
}

// A figure the panels show on the right of a row, kept by name for recalc().
QLabel* ClosingScreen::figure(const QString& name, QWidget* parent)
{
    auto* l = label(QString(), 12, false, parent);
    l->setObjectName(name);
    l->setWordWrap(false);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // recalc() finds the label by this name, so names must be unique in the page: a second label
    // with the same name would replace the first, which then stays blank.
    figures_[name] = l;
    return l;
}

// A row of a panel: its text, the till's figure `pos` and the counted one `act` (either
// omitted when empty).
void ClosingScreen::figureLine(QGridLayout* grid, int row, QWidget* parent, const QString& text, const QString& pos,
                               const QString& act, bool bold)
{
    // The label is created here without a value; recalc() supplies the text. An empty name leaves
    // its grid cell free.
    grid->addWidget(label(text, 12, bold, parent), row, 0);
    if (!pos.isEmpty())
        grid->addWidget(figure(pos, parent), row, 1);
    if (!act.isEmpty())
        grid->addWidget(figure(act, parent), row, 2);
}

// Top bar: close, title and employee, the difference chip, "Confirm".
QWidget* ClosingScreen::buildTopBar(const QString& employeeName)
{
    auto* bar = new QWidget(this);
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, Qt::white);
    bar->setPalette(barPalette);
    // The bar ignores its own width hint, so a long employee name is cut off instead of widening
    // the page.
    bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    bar->setMinimumWidth(0);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 8, 8);
    barRow->setSpacing(6);
    auto* close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("closingClose"));
    close->setText(QStringLiteral("✕"));
    close->setMinimumSize(44, 44);
    connect(close, &QToolButton::clicked, this, [this] { Q_EMIT closeRequested(); });
    barRow->addWidget(close);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    title_ = label(QStringLiteral("Day Closing"), 14, true, bar);
    title_->setObjectName(QStringLiteral("closingTitle"));
    title_->setWordWrap(false);
    // The title gives way first when space is short, leaving the chip and the Confirm button at
    // full size.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(title_);
    auto* who = label(employeeName, 10, false, bar, QColor(0x75, 0x75, 0x75));
    who->setWordWrap(false);
    who->setMinimumWidth(0);
    who->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(who);
    barRow->addLayout(titles, 1);
    chip_ = label(QString(), 11, true, bar);
    chip_->setObjectName(QStringLiteral("closingDifference"));
    chip_->setWordWrap(false);
    barRow->addWidget(chip_);
    confirm_ = doneButton(QStringLiteral("Confirm"), bar);
    // Replaces the padding written by doneButton(). resizeEvent() later swaps between 10 and 6
    // pixels by searching for these exact texts.
    confirm_->setStyleSheet(confirm_->styleSheet().replace(QStringLiteral("padding: 0 18px"), QStringLiteral("padding: 0 10px")));
    connect(confirm_, &QPushButton::clicked, this, [this] {
        // Brings the shown totals and the note row up to date before the receiver reads inputs()
        // and extras().
        recalc();
        Q_EMIT confirmRequested();
    });
    barRow->addWidget(confirm_);
    return bar;
}

// The drawer: a count per denomination, its value, and the drawer's total on a tinted bar.
QWidget* ClosingScreen::buildDrawerPanel(QWidget* content)
{
    // Passing no grid leaves the body to this method: the rows go into their own scroll area and
    // the total bar stays below it, always in view.
    auto* drawer = panel(QStringLiteral("Till Drawer"), content, nullptr, false, QStringLiteral("Drawer Count"));
    auto* column = static_cast<QVBoxLayout*>(drawer->layout());
    denomsScroll_ = new QScrollArea(drawer);
    denomsScroll_->setObjectName(QStringLiteral("drawerRows"));
    denomsScroll_->setWidgetResizable(true);
    denomsScroll_->setFrameShape(QFrame::NoFrame);
    denomsScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    denomsScroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* rows = new QWidget(denomsScroll_);
    auto* g = new QGridLayout(rows);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    g->setColumnStretch(3, 1);
    for (size_t i = 0; i < kDenominations.size(); ++i) {
        // The key links the three parts of a row: the field's name, the value label's name and the
        // name recalc() uses when it writes count times denomination.
        const QString key = denominationKey(kDenominations[i]);
        auto* denomination = label(moneyText(symbol_, kDenominations[i]) + QStringLiteral(" x"), 12, false, rows);
        denomination->setWordWrap(false);  // "$100.00 x" stays on one line at phone width
        g->addWidget(denomination, int(i), 0);
        counts_[i] = entry(QStringLiteral("count-") + key, true, rows);
        // Each typed digit recalculates all totals, so no separate step is needed before
        // confirming.
        connect(counts_[i], &QLineEdit::textChanged, this, [this] { recalc(); });
        g->addWidget(counts_[i], int(i), 1);
        g->addWidget(label(QStringLiteral("="), 12, false, rows), int(i), 2);
        countValues_[i] = figure(QStringLiteral("value-") + key, rows);
        g->addWidget(countValues_[i], int(i), 3);
    }
    denomsScroll_->setWidget(rows);
    // Takes the spare height, which pushes the total bar to the bottom of the panel.
    column->addWidget(denomsScroll_, 1);
    auto* bar = new QFrame(drawer);
    bar->setObjectName(QStringLiteral("drawerTotalBar"));
    bar->setStyleSheet(QStringLiteral("QFrame#drawerTotalBar { background: %1; border-radius: 6px; }")
                           .arg(AppColor::mainColor().lighter(185).name()));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(10, 8, 10, 8);
    barRow->addWidget(label(QStringLiteral("Total cash in Drawer"), 12, true, bar), 1);
    drawerTotal_ = figure(QStringLiteral("drawerTotal"), bar);
    QFont bold = drawerTotal_->font();
    bold.setBold(true);
    drawerTotal_->setFont(bold);
    barRow->addWidget(drawerTotal_);
    column->addWidget(bar);
    return drawer;
}

QWidget* ClosingScreen::buildCashPanel(QWidget* right)
{
    QGridLayout* g = nullptr;
    auto* cash = panel(QStringLiteral("Cash"), right, &g);
    int r = 0;
    figureLine(g, r++, cash, QStringLiteral("Cash Count"), {}, QStringLiteral("cashCount"));
    figureLine(g, r++, cash, QStringLiteral("Less Float"), {}, QStringLiteral("lessFloat"));
    figureLine(g, r++, cash, QStringLiteral("Actual Cash Take"), {}, QStringLiteral("actualCashTake"), true);
    figureHeader(g, r++, cash);
    figureLine(g, r++, cash, QStringLiteral("Sales"), QStringLiteral("cashSalesPos"), QStringLiteral("cashSalesAct"));
    figureLine(g, r++, cash, QStringLiteral("Account Settlement"), QStringLiteral("cashAccountPos"), QStringLiteral("cashAccountAct"));
    // The cash handed out on card payments is the till's own figure on both sides: nothing typed
    // here would count anywhere, so no field is offered (the closing sends the figure as counted).
    figureLine(g, r++, cash, QStringLiteral("Less Cash Out"), QStringLiteral("cashOutPos"), QStringLiteral("cashOutAct"));
    // A hidden field carries the cash-out, so that inputs() can read it like any other entry. It
    // has no recalc() connection because nobody can type in it.
    cashOut_ = entry(QStringLiteral("actualCashOut"), false, this);
    cashOut_->hide();
    cashOut_->setText(amountText(day_.cashOut.value_or(0.0)));
    // A zero round-off or tip gets no row; recalc() still sets those names and passes over the
    // missing labels.
    if (cashRoundOff_ != 0.0)
        figureLine(g, r++, cash, QStringLiteral("Order Round Off"), QStringLiteral("roundOffPos"), QStringLiteral("roundOffAct"));
    if (cashTip_ != 0.0)
        figureLine(g, r++, cash, QStringLiteral("Voluntary Tip"), QStringLiteral("cashTipPos"), QStringLiteral("cashTipAct"));
    g->addWidget(label(QStringLiteral("Plus Petty Cash Receipts"), 12, false, cash), r, 0);
    pettyCash_ = entry(QStringLiteral("pettyCash"), false, cash);
    connect(pettyCash_, &QLineEdit::textChanged, this, [this] { recalc(); });
    // The row number advances here and not at the label, so both stand in the same row; column 2
    // is the counted side.
    g->addWidget(pettyCash_, r++, 2);
    figureLine(g, r++, cash, QStringLiteral("Total"), QStringLiteral("cashTotalPos"), QStringLiteral("cashTotalAct"), true);
    figureLine(g, r++, cash, QStringLiteral("Difference"), {}, QStringLiteral("cashDifference"), true);
    return cash;
}

QWidget* ClosingScreen::buildCardsPanel(QWidget* right)
{
    QGridLayout* g = nullptr;
    auto* cards = panel(QStringLiteral("Cards"), right, &g);
    int r = 0;
    figureHeader(g, r++, cards);
    figureLine(g, r++, cards, QStringLiteral("Sales"), QStringLiteral("cardSalesPos"), QStringLiteral("cardSalesAct"));
    figureLine(g, r++, cards, QStringLiteral("Account Settlement"), QStringLiteral("cardAccountPos"), QStringLiteral("cardAccountAct"));
    if (cardTip_ != 0.0)
        figureLine(g, r++, cards, QStringLiteral("Voluntary Tip"), QStringLiteral("cardTipPos"), QStringLiteral("cardTipAct"));
    const QStringList cardNames{QStringLiteral("Eftpos"), QStringLiteral("Visa"), QStringLiteral("Master Card"),
                                QStringLiteral("Other Card")};
    // The order is fixed: fillFrom() writes Eftpos, Visa, Master Card and Other Card to positions
    // 0 to 3, and inputs() passes them on by position.
    for (int i = 0; i < 4; ++i) {
        g->addWidget(label(cardNames[i], 12, false, cards), r, 0);
        cards_[size_t(i)] = entry(QStringLiteral("card-") + cardNames[i], false, cards);
        connect(cards_[size_t(i)], &QLineEdit::textChanged, this, [this] { recalc(); });
        g->addWidget(cards_[size_t(i)], r++, 2);
    }
    figureLine(g, r++, cards, QStringLiteral("Total"), QStringLiteral("cardTotalPos"), QStringLiteral("cardTotalAct"), true);
    figureLine(g, r++, cards, QStringLiteral("Difference"), {}, QStringLiteral("cardDifference"), true);
    return cards;
}

QWidget* ClosingScreen::buildSettlementPanel(QWidget* right)
{
    QGridLayout* g = nullptr;
    auto* settlement = panel(QStringLiteral("CashUp Settlement"), right, &g);
    int r = 0;
    figureHeader(g, r++, settlement);
    if (modes_.empty())
        g->addWidget(label(QStringLiteral("No payment modes configured"), 11, false, settlement, QColor(0x75, 0x75, 0x75)), r++, 0);
    for (size_t i = 0; i < modes_.size(); ++i) {
        g->addWidget(label(modes_[i].label, 12, false, settlement), r, 0);
        // Named by index rather than label, so two modes with the same label still have separate
        // figures.
        auto* pos = figure(QStringLiteral("modePos-%1").arg(i), settlement);
        g->addWidget(pos, r, 1);
        auto* field = entry(QStringLiteral("mode-") + modes_[i].key, false, settlement);
        // Filled before the signal is connected. Connected first, it would run recalc() while the
        // summary panel and its note row do not exist yet.
        field->setText(amountText(modes_[i].pos));
        connect(field, &QLineEdit::textChanged, this, [this] { recalc(); });
        // Pushed once per mode and in the same order, so modeFields_[i] belongs to modes_[i];
        // inputs() depends on this.
        modeFields_.push_back(field);
        g->addWidget(field, r++, 2);
    }
    figureLine(g, r++, settlement, QStringLiteral("Total"), QStringLiteral("settlementTotalPos"), QStringLiteral("settlementTotalAct"), true);
    figureLine(g, r++, settlement, QStringLiteral("Difference"), {}, QStringLiteral("settlementDifference"), true);
    return settlement;
}

QWidget* ClosingScreen::buildAccountPanel(QWidget* right)
{
    QGridLayout* g = nullptr;
    auto* account = panel(QStringLiteral("Account"), right, &g);
    int r = 0;
    // Account figures come from the till alone and are not counted, so there is no actual column.
    figureHeader(g, r++, account, true);
    figureLine(g, r++, account, QStringLiteral("Account Sale"), QStringLiteral("accountSale"), {});
    figureLine(g, r++, account, QStringLiteral("Bad Debt"), QStringLiteral("badDebt"), {});
    if (day_.accountDiscountCount.value_or(0.0) > 0)
        figureLine(g, r++, account, QStringLiteral("Account Discount"), QStringLiteral("accountDiscount"), {});
    return account;
}

QWidget* ClosingScreen::buildSummaryPanel(QWidget* right)
{
    QGridLayout* g = nullptr;
    auto* summary = panel(QStringLiteral("Summary"), right, &g, true);
    int r = 0;
    figureHeader(g, r++, summary);
    figureLine(g, r++, summary, QStringLiteral("Cash"), QStringLiteral("sumCashPos"), QStringLiteral("sumCashAct"));
    figureLine(g, r++, summary, QStringLiteral("Cards"), QStringLiteral("sumCardPos"), QStringLiteral("sumCardAct"));
    figureLine(g, r++, summary, QStringLiteral("CashUp Settlement"), QStringLiteral("sumModePos"), QStringLiteral("sumModeAct"));
    figureLine(g, r++, summary, QStringLiteral("Discounts"), QStringLiteral("sumDiscountPos"), QStringLiteral("sumDiscountAct"));
    figureLine(g, r++, summary, QStringLiteral("Total"), QStringLiteral("grandPos"), QStringLiteral("grandAct"), true);
    figureLine(g, r++, summary, QStringLiteral("Difference"), {}, QStringLiteral("grandDifference"), true);
    // The caption and the field share one widget, so recalc() can show or hide them with a single
    // call when the totals differ or match.
    noteRow_ = new QWidget(summary);
    auto* noteLine = new QHBoxLayout(noteRow_);
    noteLine->setContentsMargins(0, 0, 0, 0);
    noteLine->addWidget(label(QStringLiteral("Note:"), 12, true, noteRow_));
    note_ = new QLineEdit(noteRow_);
    note_->setObjectName(QStringLiteral("closingNote"));
    note_->setPlaceholderText(QStringLiteral("Text here"));
    note_->setMaxLength(250);
    note_->setMinimumHeight(40);
    noteLine->addWidget(note_, 1);
    g->addWidget(noteRow_, r++, 0, 1, 3);
    figureLine(g, r++, summary, QStringLiteral("Complementary"), QStringLiteral("complimentaryPos"), QStringLiteral("complimentaryAct"));
    return summary;
}

void ClosingScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitColumns();
    // At phone width the top bar's chip and button draw tighter, so the title keeps its words.
    const bool compact = width() < 480;
    // The style and fonts are changed only when the width crosses 480, because resize events come
    // in quick succession.
    if (compact != compactBar_) {
        compactBar_ = compact;
        QFont f = title_->font();
        f.setPointSize(compact ? 12 : 14);
        title_->setFont(f);
        confirm_->setStyleSheet(confirm_->styleSheet().replace(compact ? QStringLiteral("padding: 0 10px") : QStringLiteral("padding: 0 6px"),
                                                               compact ? QStringLiteral("padding: 0 6px") : QStringLiteral("padding: 0 10px")));
        // The chip's padding and font size depend on compactBar_ and are written by recalc(), so
        // it has to run after the switch.
        recalc();
    }
}

// Fills the fields from a closed day and marks the page as its correction. Settlement fields are
// not touched: they already started from the day's figures when the page was built.
void ClosingScreen::fillFrom(const CashUpListModel& day)
{
    correction_ = day;
    // A correction says so: its counts replace a closed day's, not close the open one.
    title_->setText(QStringLiteral("Edit Day Closing"));
    title_->setWordWrap(true);  // two lines at phone width, never cut
    // A zero is shown as an empty field, where the placeholder "0" appears and typing needs no
    // deleting first.
    const auto shown = [](double v) { return v == 0.0 ? QString() : amountText(v); };
    const auto lenient = [](const Json& v) { return records::convert::realOrNone(v).value_or(0.0); };
    // Each denomination takes the last entry whose key reads as its value.
    for (size_t i = 0; i < kDenominations.size(); ++i) {
        qint64 pieces = 0;
        if (day.tillDrawerCashCount)
            for (auto it = day.tillDrawerCashCount.begin(); it != day.tillDrawerCashCount.end(); ++it) {
                bool ok = false;
                // Keys are compared as numbers, so "0.5" and "0.50" both belong to the 0.50
                // denomination. A key that is not a number is passed over.
                const double key = QString::fromStdString(it.key()).trimmed().toDouble(&ok);
                if (ok && std::abs(key - kDenominations[i]) < 1e-9)
                    pieces = qint64(lenient(it.value()));
            }
        // Setting a field, even to empty, replaces any count left there, so denominations missing
        // from the day end up without pieces.
        counts_[i]->setText(pieces == 0 ? QString() : QString::number(pieces));
    }
    pettyCash_->setText(shown(day.pettyCashReceiptCount.value_or(0.0)));
    cashOut_->setText(amountText(day.cashOut.value_or(0.0)));
    // The positions follow the card names in buildCardsPanel().
    cards_[0]->setText(shown(lenient(day.eftPosCount)));
    cards_[1]->setText(shown(lenient(day.visaCount)));
    cards_[2]->setText(shown(lenient(day.masterCardCount)));
    cards_[3]->setText(shown(lenient(day.otherCardCount)));
    note_->setText(day.remark.value_or(QString()));
    recalc();
}

// Collects the day and all typed texts without interpreting them; parsing is left to the totals.
// recalc() and the submit methods use the same result, so what is shown and what is stored start
// from the same input.
ClosingInputs ClosingScreen::inputs() const
{
    ClosingInputs in;
    in.day = day_;
    for (size_t i = 0; i < counts_.size(); ++i)
        in.counts[i] = counts_[i]->text();
    in.pettyCash = pettyCash_->text();
    in.actualCashOut = cashOut_->text();
    for (size_t i = 0; i < cards_.size(); ++i)
        in.cards[i] = cards_[i]->text();
    // Copies keys, labels and till figures first; the loop below then adds the typed text to each
    // copy.
    in.settlement = modes_;
    in.settlementUnit = settlementUnit_;
    in.subdivision = subdivision_;
    for (size_t i = 0; i < modes_.size() && i < modeFields_.size(); ++i)
        in.settlement[i].typed = modeFields_[i]->text();
    return in;
}

ClosingExtras ClosingScreen::extras() const
{
    ClosingExtras e;
    e.cashRoundOff = cashRoundOff_;
    e.cashTip = cashTip_;
    e.cardTip = cardTip_;
    // The note is read even when its row is hidden, so a corrected day keeps its earlier remark
    // although the totals match.
    e.remark = note_->text().trimmed();
    return e;
}

// Just Confirm is locked; the fields and the close button remain usable while a closing is being
// stored.
void ClosingScreen::setBusy(bool busy) { confirm_->setEnabled(!busy); }

// Derives all shown figures from the present fields. It writes to labels, the chip and the note
// row but not to fields, so it cannot set itself off again through textChanged.
void ClosingScreen::recalc()
{
    const CashUpTotalsExt figures(inputs(), symbol_);
    const ClosingTotals& t = figures.totals();
    qDebug().noquote() << QStringLiteral("Till Drawer Cash Count: ") + drawerText(figures.updateTillDrawerCount());
    const auto show = [this](const QString& name, const QString& text, std::optional<QColor> color = std::nullopt) {
        // An unknown name is ignored. This lets the calls below list every figure, while the
        // panels leave out rows such as tips or accounts that do not apply.
        auto it = figures_.find(name);
        if (it == figures_.end())
            return;
        it->second->setText(text);
        QPalette p = it->second->palette();
        // Without a colour the default grey is set explicitly, so a figure does not keep a colour
        // from an earlier call.
        p.setColor(QPalette::WindowText, color.value_or(QColor(0x42, 0x42, 0x42)));
        it->second->setPalette(p);
    };
    const auto set = [this, &show](const QString& name, double amount, std::optional<QColor> color = std::nullopt) {
        show(name, moneyText(symbol_, amount), color);
    };
    // Uses the same half-cent limit as differenceText(), so a green figure never reads "over" or
    // "short".
    const auto diffColor = [](double d) { return std::abs(d) >= 0.005 ? kUnmatched : kMatched; };
    for (size_t i = 0; i < t.drawer.size(); ++i)
        set(QStringLiteral("value-") + denominationKey(t.drawer[i].first), t.drawer[i].first * double(t.drawer[i].second));
    set(QStringLiteral("drawerTotal"), figures.calculateGrandTotal());
    set(QStringLiteral("cashCount"), figures.calculateGrandTotal());
    set(QStringLiteral("lessFloat"), day_.dayOpeningBalance.value_or(0.0));
    // This figure and the totals shown the same way arrive as finished texts, so they bypass the
    // amount formatter.
    show(QStringLiteral("actualCashTake"), figures.getActualCashTake());
    set(QStringLiteral("cashSalesPos"), day_.cashSaleCount.value_or(0.0));
    set(QStringLiteral("cashSalesAct"), day_.cashSaleCount.value_or(0.0));
    set(QStringLiteral("cashAccountPos"), day_.cashAccountAndVoucherSaleCount.value_or(0.0));
    set(QStringLiteral("cashAccountAct"), day_.cashAccountAndVoucherSaleCount.value_or(0.0));
    set(QStringLiteral("cashOutPos"), day_.cashOut.value_or(0.0));
    set(QStringLiteral("cashOutAct"), day_.cashOut.value_or(0.0));
    // The round-off is shown as a bare amount: it is information, not money counted.
    show(QStringLiteral("roundOffPos"), amountText(cashRoundOff_), QColor(0x9e, 0x9e, 0x9e));
    show(QStringLiteral("roundOffAct"), amountText(cashRoundOff_), QColor(0x9e, 0x9e, 0x9e));
    set(QStringLiteral("cashTipPos"), cashTip_, QColor(0x9e, 0x9e, 0x9e));
    set(QStringLiteral("cashTipAct"), cashTip_, QColor(0x9e, 0x9e, 0x9e));
    show(QStringLiteral("cashTotalPos"), figures.getPosTotalCash());
    show(QStringLiteral("cashTotalAct"), figures.getActualTotalCash());
    // The differences are counted less expected, as the ticket prints them, with over or short;
    // the colour says whether they match.
    show(QStringLiteral("cashDifference"), differenceText(symbol_, t.actualCash, t.posCash), diffColor(t.cashDifference));
    set(QStringLiteral("cardSalesPos"), day_.cardSaleCount.value_or(0.0));
    set(QStringLiteral("cardSalesAct"), day_.cardSaleCount.value_or(0.0));
    set(QStringLiteral("cardAccountPos"), day_.cardAccountAndVoucherSaleCount.value_or(0.0));
    set(QStringLiteral("cardAccountAct"), day_.cardAccountAndVoucherSaleCount.value_or(0.0));
    set(QStringLiteral("cardTipPos"), cardTip_, QColor(0x9e, 0x9e, 0x9e));
    set(QStringLiteral("cardTipAct"), cardTip_, QColor(0x9e, 0x9e, 0x9e));
    show(QStringLiteral("cardTotalPos"), figures.getCardTabRuneTotal());
    show(QStringLiteral("cardTotalAct"), figures.getCardActualTotal());
    show(QStringLiteral("cardDifference"), differenceText(symbol_, t.actualCard, t.posCard), diffColor(t.cardDifference));
    for (size_t i = 0; i < modes_.size(); ++i) {
        auto it = figures_.find(QStringLiteral("modePos-%1").arg(i));
        // The till's side of a mode stays at the recorded amount; typing changes only the field
        // beside it and the totals.
        if (it != figures_.end())
            it->second->setText(amountText(modes_[i].pos));
    }
    set(QStringLiteral("settlementTotalPos"), figures.getTotalSettlementAmountWithUnit());
    set(QStringLiteral("settlementTotalAct"), figures.getSettlementActualTotal());
    show(QStringLiteral("settlementDifference"), differenceText(symbol_, t.actualSettlement, t.posSettlement),
         diffColor(t.settlementDifference));
    set(QStringLiteral("accountSale"), day_.accountSaleCount.value_or(0.0));
    set(QStringLiteral("badDebt"), day_.accountClearBalanceCount.value_or(0.0));
    set(QStringLiteral("accountDiscount"), day_.accountDiscountCount.value_or(0.0));
    set(QStringLiteral("sumCashPos"), t.posCash);
    set(QStringLiteral("sumCashAct"), t.actualCash);
    set(QStringLiteral("sumCardPos"), t.posCard);
    set(QStringLiteral("sumCardAct"), t.actualCard);
    set(QStringLiteral("sumModePos"), t.posSettlement);
    set(QStringLiteral("sumModeAct"), t.actualSettlement);
    set(QStringLiteral("sumDiscountPos"), t.discounts);
    set(QStringLiteral("sumDiscountAct"), t.discounts);
    set(QStringLiteral("grandPos"), figures.getExpectedTotalCash1());
    set(QStringLiteral("grandAct"), figures.getActualTotalTake1());
    // The overall colour and the note row follow matched(), not the size of the grand difference
    // shown next to them.
    const QColor color = t.matched() ? kMatched : kUnmatched;
    // One text serves both the summary row and the chip in the top bar, so the two cannot
    // disagree.
    const QString difference = differenceText(symbol_, figures.getActualTotalTake(), figures.getExpectedTotalCash());
    show(QStringLiteral("grandDifference"), difference, color);
    set(QStringLiteral("complimentaryPos"), t.complimentary);
    set(QStringLiteral("complimentaryAct"), t.complimentary);
    chip_->setText(QStringLiteral("DIFFERENCE\n") + difference);
    chip_->setStyleSheet(QStringLiteral("QLabel { color: %1; border: 2px solid %1; border-radius: 8px; padding: %2; font-size: %3pt; }")
                             .arg(color.name(), compactBar_ ? QStringLiteral("3px 5px") : QStringLiteral("6px 10px"),
                                  compactBar_ ? QStringLiteral("9") : QStringLiteral("11")));
    // A note is asked for only when the totals do not match. Hiding the row leaves its text in
    // place, so it returns if a later count differs again.
    noteRow_->setVisible(!t.matched());
    fitColumns();  // the one-column page follows the note row
}

}  // namespace tabrune::cashup
