/*
 * Runs a till sync as a chain of coroutines and shows it through three observable values of the
 * controller. showEvent queues start, which checks the connection and hands over to apiCall or
 * menuUpdate. Those two wrap an inner run with the running flag, the idle lock hold and the direct
 * relay hold, and turn a thrown error into failureText. The inner run leaves its result in
 * outcome_, and refreshView derives the whole view from isSyncing, failureText and canContinue_.
 * The screen can be deleted while a run is suspended, so the runs hold a QPointer to it and report
 * progress through a local reference to the controller.
 */
#include "features/store_data_sync/sync_screen.h"

#include "core/database/database_helper.h"
#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_registry.h"
#include "core/network/network_gate.h"
#include "core/network/relay_policy.h"
#include "core/settings/shared_pref.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/sync_state_repository.h"
#include "data/reset/app_reset_service.h"
#include "features/lock/idle_lock_service.h"
#include "features/cart/menu_list_controller.h"
#include "features/store_data_sync/sync_controller.h"
#include "features/store_data_sync/up_sync.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/toasts.h"
#include "shared/ui/top_bars.h"
#include "shared/widgets/plain_pages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QUuid>

#include <utility>
#include <QVBoxLayout>

namespace tabrune {

namespace {

// These names serve both as the key asked of the route registry and as the route name pushed on
// the navigator, so they have to match the registered names exactly.
const QString kWelcome = QStringLiteral("WelcomeScreen");
const QString kWelcomeMobile = QStringLiteral("WelcomeMobileScreen");
const QString kLogin = QStringLiteral("LoginScreen");
const QString kCashUp = QStringLiteral("CashUpScreen");

// Stage texts go to the screen's sync controller.
std::function<void(const QString&)> stagesOn(SyncController& state)
{
    // Captures the controller's address by value, so the returned function can outlive this call.
    // It must not outlive the controller.
    return [controller = &state](const QString& text) { controller->statusText.set(text); };
}

QWidget* screenFor(const QString& route)
{
    // A route the registry has no screen for still gets a page, so callers push the result without
    // a null check.
    if (QWidget* screen = RouteRegistry::create(route))
        return screen;
    return new RoutePlaceholderPage(route);
}

// A turning arc in the main colour.
class SyncSpinner : public QWidget {
public:
    explicit SyncSpinner(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(100, 100);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            // 12 degrees every 40 ms makes a full turn in 30 ticks, or 1.2 seconds. The remainder
            // keeps the angle within 0 to 359: 354 is followed by 6.
            angle_ = (angle_ + 12) % 360;
            update();
        });
        timer->start(40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The pen is 8 wide and centred on the outline, so 4 pixels of it fall outside this box.
        // The inset of 8 keeps them inside the widget.
        const QRectF box = QRectF(rect()).adjusted(8, 8, -8, -8);
        QColor faint = AppColor::mainColor();
        faint.setAlpha(40);
        p.setPen(QPen(faint, 8));
        p.drawEllipse(box);
        p.setPen(QPen(AppColor::mainColor(), 8, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
        // minus sign therefore makes a growing angle turn clockwise: at 90 the arc starts at six
        // o'clock and spans 100 degrees.
        p.drawArc(box, -angle_ * 16, 100 * 16);
    }

private:
    int angle_ = 90;
};

QPushButton* bigButton(const QString& text, bool filled, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setMinimumSize(130, 52);
    b->setCursor(Qt::PointingHandCursor);
    const QString main = AppColor::mainColor().name();
    // The outlined style names %1 twice, and one arg() call fills both places.
    b->setStyleSheet(filled ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                                             "font-size: 17px; font-weight: bold; padding: 0 24px; }")
                                  .arg(main)
                            : QStringLiteral("QPushButton { background: white; color: %1; border: 2px solid %1; "
                                             "border-radius: 8px; font-size: 17px; font-weight: bold; padding: 0 24px; }")
                                  .arg(main));
    return b;
}

}  // namespace

SyncScreen::SyncScreen(SyncScreenMode mode, SyncServices services, QWidget* parent)
    : QWidget(parent), mode_(mode), services_(std::move(services))
{
    setObjectName(QStringLiteral("SyncScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    controller_ = services_.controller;
    // The assertion works in debug builds only. The listeners below and refreshView use the
    // controller without a null check, so whoever builds the screen has to supply one.
    Q_ASSERT_X(controller_, "SyncScreen", "built without the till's sync controller");

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 24, 16, 24);
    // Shares the spare height with the stretch added last. Hidden widgets take no room in the
    // layout, so whichever group is visible stands in the middle.
    outer->addStretch(1);

    spinner_ = new SyncSpinner(this);
    outer->addWidget(spinner_, 0, Qt::AlignHCenter);
    outer->addSpacing(20);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("syncStatus"));
    status_->setAlignment(Qt::AlignCenter);
    status_->setWordWrap(true);
    status_->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 16pt; font-weight: bold; }")
                               .arg(AppColor::mainColor().name()));
    outer->addWidget(status_);

    // "✅ Sync complete!": the mark is the till's own picture, the fonts of a till may lack its glyph.
    complete_ = new QWidget(this);
    complete_->setObjectName(QStringLiteral("syncComplete"));
    complete_->setAccessibleName(QStringLiteral("✅ Sync complete!"));
    auto* completeRow = new QHBoxLayout(complete_);
    completeRow->setContentsMargins(0, 0, 0, 0);
    completeRow->setSpacing(10);
    completeRow->addStretch(1);
    auto* doneMark = new QLabel(complete_);
    doneMark->setPixmap(assets::pixmap(assets::icon("done_box"), {30, 30}));
    completeRow->addWidget(doneMark);
    auto* completeText = new QLabel(QStringLiteral("Sync complete!"), complete_);
    completeText->setStyleSheet(QStringLiteral("QLabel { color: #212121; font-size: 20pt; font-weight: bold; }"));
    completeRow->addWidget(completeText);
    completeRow->addStretch(1);
    outer->addWidget(complete_);

    failedPanel_ = new QWidget(this);
    failedPanel_->setObjectName(QStringLiteral("syncFailed"));
    auto* failed = new QVBoxLayout(failedPanel_);
    failed->setSpacing(14);
    auto* title = new QLabel(QStringLiteral("Sync failed"), failedPanel_);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("QLabel { color: #C62828; font-size: 20pt; font-weight: bold; }"));
    failedText_ = new QLabel(failedPanel_);
    failedText_->setObjectName(QStringLiteral("syncFailedText"));
    failedText_->setAlignment(Qt::AlignCenter);
    failedText_->setWordWrap(true);
    failedText_->setStyleSheet(QStringLiteral("QLabel { color: #212121; font-size: 14pt; }"));
    auto* kept = new QLabel(failedPanel_);
    keptText_ = kept;
    kept->setObjectName(QStringLiteral("syncKeptText"));
    kept->setAlignment(Qt::AlignCenter);
    kept->setWordWrap(true);
    kept->setStyleSheet(QStringLiteral("QLabel { color: #4F4F4F; font-size: 13pt; }"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    continue_ = bigButton(QStringLiteral("Continue"), false, failedPanel_);
    continue_->setObjectName(QStringLiteral("syncContinue"));
    retry_ = bigButton(QStringLiteral("Retry"), true, failedPanel_);
    retry_->setObjectName(QStringLiteral("syncRetry"));
    buttons->addStretch(1);
    buttons->addWidget(continue_);
    buttons->addWidget(retry_);
    buttons->addStretch(1);
    failed->addWidget(title);
    failed->addWidget(failedText_);
    failed->addWidget(kept);
    failed->addSpacing(8);
    failed->addLayout(buttons);
    outer->addWidget(failedPanel_);
    outer->addStretch(1);

    connect(retry_, &QPushButton::clicked, this, [this] { retry(); });
    connect(continue_, &QPushButton::clicked, this, [this] {
        // Asked again at the click, so that a click handled after a run has begun does not push
        // the sign-in screen over it.
        if (canContinue_ && !running_)
            navigateNewScreen();
    });

    // The first sync is what makes the till usable: it never offers to go on without it.
    canContinue_ = !mode_.isFirstSync;
    // All three values lead to the same full refresh, which reads every one of them again. The
    // view therefore matches the latest values whichever was set last.
    controller_->isSyncing.listen(this, [this](const bool&) { refreshView(); });
    controller_->statusText.listen(this, [this](const QString&) { refreshView(); });
    controller_->failureText.listen(this, [this](const QString&) { refreshView(); });
    // Fills the view from what the controller already holds, without waiting for a change.
    refreshView();
}

// Shows one of three groups. A running sync wins over a failure text, so an old text never shows
// beside the spinner; a text without a running sync gives the failed panel; neither of them gives
// the complete row.
void SyncScreen::refreshView()
{
    const SyncController* controller = controller_;
    const bool syncing = controller->isSyncing.get();
    const bool failed = !syncing && !controller->failureText.get().isEmpty();
    spinner_->setVisible(syncing);
    status_->setVisible(syncing);
    status_->setText(controller->statusText.get());
    complete_->setVisible(!syncing && !failed);
    failedPanel_->setVisible(failed);
    failedText_->setText(controller->failureText.get());
    continue_->setVisible(canContinue_);
    keptText_->setText(canContinue_ ? QStringLiteral("Nothing was changed on this till. Check the connection and try again.")
                                    : QStringLiteral("Nothing was changed on this till. It needs the store's menu and staff "
                                                     "before it can be used: check the connection and try again."));
}

// Works on a local value and writes the member only after the screen is known to exist. Callers
// await this before they set isSyncing to false, so the failed panel appears with the right
// buttons and text from the start.
QCoro::Task<> SyncScreen::weighContinue()
{
    QPointer<SyncScreen> self(this);
    bool can = !mode_.isFirstSync;
    if (can) {
        // A till without a menu or staff would open a sign-in screen with no one to sign in and
        // nothing to sell.
        data::SyncStateRepository repository(DatabaseHelper::instance());
        auto counting = repository.masterCounts();
        const DbResult<data::StoredMasterCounts> counted = co_await std::move(counting);
        // A count that could not be read means no, as does either table being empty: 120 items
        // with 0 staff gives false.
        can = counted && counted->items > 0 && counted->staff > 0;
    }
    if (!self)
        co_return;
    canContinue_ = can;
    refreshView();
}

void SyncScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A screen can be shown more than once, for example when it is uncovered again. The flag is
    // set before the start is queued, so a second show event does not queue another run.
    if (started_ || !services_.startsByItself)
        return;
    started_ = true;
    QPointer<SyncScreen> self(this);
    // Queued so that the show event has returned before the run can raise a toast or navigate.
    QTimer::singleShot(0, this, [self] {
        // A QCoro task begins running when it is called and goes on after its Task object is
        // dropped, so nothing has to keep it.
        if (self)
            self->start();  // not awaited
    });
}

void SyncScreen::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    Utils::lineBandsDecoration(p, rect());
}

// Decides whether a run begins at all. Offline, neither an upload nor a down-sync is tried: a till
// that can continue goes on to the sign-in screen, and the others stay on the failed panel.
// runFinished is emitted on that path too, so a listener is not left waiting.
QCoro::Task<> SyncScreen::start()
{
    SyncController& state = *controller_;  // outlives the screen: the start owns it
    QPointer<SyncScreen> self(this);
    auto checking = NetworkGate::checkDirect();
    const bool direct = co_await std::move(checking);
    if (!self)
        co_return;
    if (!direct) {
        const QString offline =
            QStringLiteral("Sync needs Online. Check the network, or turn Online on in Store Info → Network.");
        Utils::showToast(offline);
        co_await weighContinue();
        if (!self)
            co_return;
        // A till that cannot be used without this sync stays on the failed state (Retry).
        if (!canContinue_)
            state.failureText.set(offline);
        // Set after failureText, so a controller still marked as syncing changes directly to the
        // failed panel without passing through the complete row.
        state.isSyncing.set(false);
        if (canContinue_)
            navigateNewScreen();
        Q_EMIT runFinished();
        co_return;
    }
    // The menu refresh is the one mode with its own run. The full, first, upload-only and logout
    // syncs all go through apiCall and branch inside it.
    if (mode_.isMenuSync)
        co_await menuUpdate();
    else
        co_await apiCall();
}

// Goes directly to the run without the connection check that start makes first.
void SyncScreen::retry()
{
    if (running_)
        return;
    if (mode_.isMenuSync)
        menuUpdate();  // not awaited
    else
        apiCall();  // not awaited
}

// The outer half of the run. Its closing order matters: the holds end, canContinue_ is decided,
// isSyncing drops, running_ is cleared, and only then does it navigate and signal the end.
QCoro::Task<> SyncScreen::apiCall()
{
    SyncController& state = *controller_;  // outlives the screen: the start owns it
    if (running_)
        co_return;
    // Set before the first suspension, so a second call made while this one waits returns at once.
    running_ = true;
    QPointer<SyncScreen> self(this);
    bool ok = false;
    // The idle lock is the process's: it outlives the screen.
    IdleLockService* idleLock = services_.idleLock;
    const IdleLockHoldPtr held = idleLock ? idleLock->hold(QStringLiteral("device-sync")) : nullptr;
    // Every call of the run goes straight to the back office, also on a slave till (not the
    // calls made while a failed run waits for staff).
    auto direct = std::make_unique<RelayPolicy::DirectHold>();
    try {
        auto inner = apiCallInner();
        co_await std::move(inner);
        // outcome_ belongs to the screen, so the pointer is tested first. A thrown error skips
        // this line and leaves ok false.
        ok = self && outcome_.ok;
    } catch (const std::exception& e) {
        // Also receives the UnsentOrdersError of a declined question, whose message becomes the
        // failure text: 3 orders and 0 days read "3 finished order(s) could not be uploaded".
        AppErrors::report(e, QStringLiteral("SyncScreen.apiCall"), ErrorSeverity::critical, true);
        state.failureText.set(QString::fromUtf8(e.what()));
    }
    // Held through a pointer so that it can end here, before the function does.
    direct.reset();
    if (idleLock)
        idleLock->release(held);
    if (!ok && self)
        co_await weighContinue();
    // Comes before the check for the screen on purpose. The controller outlives the screen and
    // would stay marked as syncing if a closed screen skipped this.
    state.isSyncing.set(false);
    if (!self)
        co_return;
    running_ = false;
    // A failed run stays on its failed state (Retry, or Continue to the sign-in screen).
    if (ok && !mode_.isUpSyncOnly && !mode_.isLogout)
        navigateNewScreen();
    Q_EMIT runFinished();
}

QCoro::Task<> SyncScreen::apiCallInner()
{
    SyncController& state = *controller_;  // outlives the screen: the start owns it
    QPointer<SyncScreen> self(this);
    state.failureText.set(QString());
    state.isSyncing.set(true);
    // Clears the previous result, so that a retry is not judged by an earlier run.
    outcome_ = {};
    // Without this reset the run stops before anything is uploaded or replaced.
    auto resetting = SharedPref::setSharedData(SharedPref::lastOrderDownSyncTimestamp(), QStringLiteral("0"));
    const PrefResult reset = co_await std::move(resetting);
    if (!reset.ok)
        throw std::runtime_error(reset.error.toStdString());
    // C++ does not allow co_await inside a catch block. The handler therefore only keeps the
    // counts, and the question is asked after it.
    std::optional<std::pair<int, int>> unsent;  // orders, cash-up days
    try {
        auto uploading = UpSync::current().run(self.data(), state);
        co_await std::move(uploading);
    } catch (const UnsentOrdersError& e) {
        // In a run that would replace the store's data, unsent work is an error: the rethrow ends
        // the run before the down-sync.
        if (!mode_.isLogout && !mode_.isUpSyncOnly)
            throw;
        unsent = std::make_pair(e.count(), e.cashUpDays());
    }
    if (!self)
        co_return;
    if (unsent) {
        // Never a logout or a cash-up as if everything went up: say how many stay, and ask.
        auto asking = askGoOnWithout(unsent->first, unsent->second);
        const bool goOn = co_await std::move(asking);
        if (!self)
            co_return;
        // Cancel ends the run as a failure with the same counts, so the failed panel says what is
        // still on the till.
        if (!goOn)
            throw UnsentOrdersError(unsent->first, unsent->second);
    }
    // No down-sync follows here, so success is recorded by hand. apiCall leaves the navigation of
    // this mode to this branch.
    if (mode_.isUpSyncOnly) {
        outcome_.ok = true;
        if (Navigator* nav = Navigator::instance())
            nav->push(screenFor(kCashUp), kCashUp);
        co_return;
    }
    co_await downSyncApiCall();
    if (!self || !outcome_.ok)
        co_return;
    // Reached only after a successful down-sync, so a failed one leaves the pending mark in place.
    co_await state.clearMenuSyncPending();
    if (self && mode_.isFirstSync)
        co_await storeRecordId();
}

DialogRoute* SyncScreen::openUnsentOrdersDialog(QWidget* context, int unsentOrders, bool logout, int unsentDays)
{
    QString what;
    if (unsentOrders > 0)
        what = QStringLiteral("%1 order(s)").arg(unsentOrders);
    // Joins only the parts that exist: 3 and 2 give "3 order(s) and 2 cash-up day(s)", while 0 and
    // 2 give "2 cash-up day(s)".
    if (unsentDays > 0)
        what += (what.isEmpty() ? QString() : QStringLiteral(" and ")) + QStringLiteral("%1 cash-up day(s)").arg(unsentDays);
    auto* body = new QLabel(QStringLiteral("%1 could not be uploaded. They stay on this till and upload when the "
                                           "back office can be reached.")
                                .arg(what));
    body->setObjectName(QStringLiteral("unsentOrdersText"));
    body->setWordWrap(true);
    const QString goOn = logout ? QStringLiteral("Log out anyway") : QStringLiteral("Go to cash up anyway");
    AppDialogOptions options;
    options.actions << AppDialogAction::closeWith(QStringLiteral("Cancel"), false, QColor(0x75, 0x75, 0x75));
    options.actions << AppDialogAction::closeWith(goOn, true);
    options.actions.last().maxLines = 2;  // half of a phone's dialog holds it on two lines
    options.barrierDismissible = false;
    // A window 360 wide gives min(440, 328), so 328. Without a window the assumed 800 gives the
    // full 440.
    const int screenWidth = context && context->window() ? context->window()->width() : 800;
    options.minWidth = std::min(440, screenWidth - 32);  // wide enough for its text on a phone
    options.maxWidth = options.minWidth;
    const QString title = unsentOrders > 0 ? QStringLiteral("Orders not uploaded") : QStringLiteral("Cash up not uploaded");
    return AppDialog::open(body, context, title, options);
}

QCoro::Task<bool> SyncScreen::askGoOnWithout(int unsentOrders, int unsentDays)
{
    QPointer<SyncScreen> self(this);
    QPointer<DialogRoute> route(openUnsentOrdersDialog(this, unsentOrders, mode_.isLogout, unsentDays));
    auto answering = DialogRoute::answer(route);
    const DialogResult answer = co_await std::move(answering);
    // Only an explicit true counts as consent. A dialog that ended without an answer, or a screen
    // that has gone, means no.
    co_return self && answer && answer->toBool();
}

QCoro::Task<> SyncScreen::downSyncApiCall()
{
    SyncController& state = *controller_;  // outlives the screen: the start owns it
    QPointer<SyncScreen> self(this);
    // Logging out takes the place of the down-sync: no store data is fetched, and a failed reset
    // is thrown to apiCall.
    if (mode_.isLogout) {
        auto leaving = AppResetService::logout();
        const ResetOutcome out = co_await std::move(leaving);
        if (!out.ok)
            throw std::runtime_error(out.error.toStdString());
        outcome_.ok = true;
        if (Navigator* nav = Navigator::instance())
            nav->pushAndClear(screenFor(kLogin), kLogin);
        co_return;
    }
    MenuListController* cart = services_.cart;  // the start owns it, as the state above
    std::vector<sync::DownSyncStep> steps = sync::DownSync::fullSyncSteps(services_.orderStore, cart, services_.customers);
    auto running = sync::DownSync::run(self.data(), std::move(steps), sync::DownSync::fullSyncStageTexts(), stagesOn(state),
                                       &DatabaseHelper::instance());
    const sync::DownSyncOutcome outcome = co_await std::move(running);
    // Leaves failureText alone and skips the reloads below.
    if (outcome.stopped) {
        // The till was reset or this screen closed while the sync ran: nothing to show.
        AppErrors::report(outcome.error, {}, QStringLiteral("SyncScreen.apiCall"), ErrorSeverity::expected);
        if (self)
            outcome_ = outcome;
        co_return;
    }
    if (!outcome.ok) {
        const QString why = outcome.error;
        AppErrors::report(why, {}, QStringLiteral("SyncScreen.apiCall"), ErrorSeverity::critical, true);
        state.failureText.set(why);
    }
    if (self)
        outcome_ = outcome;
    // Not tied to the screen: the tables are already replaced, so the cart has to follow them even
    // if the screen was closed. The request kinds do need the screen and check for it themselves.
    if (outcome.ok) {
        co_await reloadCaches(cart);
        co_await storeRequestTypes(self);
    }
}

QCoro::Task<> SyncScreen::storeRequestTypes(QPointer<SyncScreen> self)
{
    // After the menu, while the screen is still open; the service reports its own failures.
    if (!self || !self->services_.storeRequestTypes)
        co_return;
    auto storing = self->services_.storeRequestTypes(self.data());
    co_await std::move(storing);
}

QCoro::Task<> SyncScreen::reloadCaches(MenuListController* cart)
{
    // What the order screens hold in memory follows the new tables.
    if (!cart)
        co_return;
    co_await cart->getRestaurantDetail();
    co_await cart->loadCurrencySymbol();
    const DbStatus flag = co_await cart->getMenuBuilderValue();
    (void)flag;  // the loader reports its own failure
}

// A failure here is reported but does not undo the result, so the first sync still counts as
// successful.
QCoro::Task<> SyncScreen::storeRecordId()
{
    // The row that seeds the local order numbering.
    data::SyncStateRepository repository(DatabaseHelper::instance());
    auto storing = repository.seedOrderNumbering(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const DbStatus stored = co_await std::move(storing);
    if (!stored)
        AppErrors::report(stored.error().message, {}, QStringLiteral("DatabaseHelper.addPosOrderRecord"),
                          ErrorSeverity::recoverable);
}

// Same frame as apiCall, with two differences: the inner run does its own navigation, and errors
// are reported as recoverable.
QCoro::Task<> SyncScreen::menuUpdate()
{
    SyncController& state = *controller_;  // outlives the screen: the start owns it
    if (running_)
        co_return;
    running_ = true;
    QPointer<SyncScreen> self(this);
    IdleLockService* idleLock = services_.idleLock;
    const IdleLockHoldPtr held = idleLock ? idleLock->hold(QStringLiteral("device-sync-menu")) : nullptr;
    auto direct = std::make_unique<RelayPolicy::DirectHold>();
    try {
        auto inner = menuUpdateInner();
        co_await std::move(inner);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("SyncScreen.menuUpdate"), ErrorSeverity::recoverable);
        state.failureText.set(QString::fromUtf8(e.what()));
    }
    direct.reset();
    if (idleLock)
        idleLock->release(held);
    if (self && !outcome_.ok)
        co_await weighContinue();
    state.isSyncing.set(false);
    if (!self)
        co_return;
    running_ = false;
    Q_EMIT runFinished();
}

// Refreshes the menu without the upload step, so unsent orders do not stop it.
QCoro::Task<> SyncScreen::menuUpdateInner()
{
    SyncController& state = *controller_;  // outlives the screen: the start owns it
    QPointer<SyncScreen> self(this);
    state.failureText.set(QString());
    state.isSyncing.set(true);
    outcome_ = {};
    MenuListController* cart = services_.cart;  // the start owns it, as the state above
    auto running = sync::DownSync::run(self.data(), sync::DownSync::menuSyncSteps(cart), {QStringLiteral("Fetching menu...")},
                                       stagesOn(state), &DatabaseHelper::instance());
    const sync::DownSyncOutcome outcome = co_await std::move(running);
    if (self)
        outcome_ = outcome;
    if (!outcome.ok) {
        AppErrors::report(outcome.error, {}, QStringLiteral("SyncScreen.menuUpdate"), ErrorSeverity::recoverable);
        state.failureText.set(outcome.error);
        co_return;
    }
    co_await reloadCaches(cart);
    co_await storeRequestTypes(self);
    if (self)
        navigateNewScreen();
    // Goes through the local reference, so the mark is cleared even if the screen has gone by now.
    co_await state.clearMenuSyncPending();
}

// The layout is read at the moment of leaving, not when the screen was built. Without a navigator
// the screen simply stays.
void SyncScreen::navigateNewScreen()
{
    Navigator* nav = Navigator::instance();
    if (!nav)
        return;
    const QString route = nav->layout() == LayoutKind::Tablet ? kWelcome : kWelcomeMobile;
    nav->push(screenFor(route), route);
}

}  // namespace tabrune
