/*
 * Switches the till between Online and Offline, by hand or automatically, and tells staff about
 * it. A press on the row or the box runs setOnline, which asks the network gate to change; the box
 * then shows whatever value the gate holds. Going Online ends in announceOnline, which opens a
 * notice and may ask about a menu update. Automatic notices go through one state shared by the
 * whole program, so a newer one replaces the one on show. The services are passed by value into
 * the coroutines, whose copies must outlive the caller across each wait.
 */
#include "features/navigation/network_mode_toggle.h"

#include "core/config/app_string.h"
#include "core/errors/app_errors.h"
#include "core/network/network_gate.h"
#include "core/navigation/navigator.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/dialog_route.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScopeGuard>

#include <deque>

namespace tabrune {

namespace {

// The one automatic notice on show, and the one waiting behind it.
struct AutoNotice {
    // Becomes null by itself when the route is destroyed. A route can also be finished but not yet
    // destroyed, so callers test both.
    QPointer<DialogRoute> shown;
    // Title and message of the next notice. There is one slot, so a later notice overwrites an
    // earlier one that was not shown yet.
    std::optional<std::pair<QString, QString>> waiting;
    bool nextScheduled = false;  // the waiting one shows once the closed one has gone
};

AutoNotice& notice()
{
    static AutoNotice state;
    return state;
}

// An automatic change starts from no widget, so its notice opens over the top screen, or over the
// navigator itself when no screen is on it. Null means there is no navigator yet.
QWidget* noticeContext()
{
    if (Navigator* navigator = Navigator::instance())
        return navigator->top() ? navigator->top() : navigator;
    return nullptr;
}

}  // namespace

// Without a gate the row collapses to zero height and box_ stays null, so showValue may run only
// when there is a gate.
NetworkModeToggle::NetworkModeToggle(bool inDrawer, NetworkModeServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services))
{
    setObjectName(inDrawer ? QStringLiteral("drawer-network-mode") : QStringLiteral("network-tab-mode"));
    if (!services_.gate) {
        setFixedHeight(0);
        return;
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(inDrawer ? 20 : 14, 8, inDrawer ? 20 : 14, 8);
    auto* label = new QLabel(QStringLiteral("Network"));
    label->setStyleSheet(inDrawer ? QStringLiteral("color: white; font-size: 16px;") : QStringLiteral("color: #212121; font-size: 16px;"));
    // Presses on the text go to the row, so mousePressEvent handles them like presses on the empty
    // space.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label, 1);
    box_ = new QCheckBox;
    box_->setObjectName(QStringLiteral("network-mode-switch"));
    box_->setStyleSheet(QStringLiteral("QCheckBox { color: %1; font-size: 14px; spacing: 8px; }"
                                       "QCheckBox::indicator { width: 44px; height: 24px; border-radius: 12px; background: #9E9E9E; }"
                                       "QCheckBox::indicator:checked { background: #2E7D32; }")
                            .arg(inDrawer ? QStringLiteral("white") : QStringLiteral("#212121")));
    row->addWidget(box_);
    if (!inDrawer)
        setStyleSheet(QStringLiteral("QWidget#network-tab-mode { border: 1px solid #BDBDBD; border-radius: 8px; background: white; }"));
    showValue(services_.gate->manualOnline.get());
    services_.gate->manualOnline.listen(this, [this](const bool& online) { showValue(online); });
    // Uses clicked, which setChecked does not emit, so updates from the gate never start a switch.
    // The box has already flipped itself by now; it is put back at once, and `checked` still holds
    // the mode that was asked for. A cancelled confirmation therefore leaves nothing to undo.
    connect(box_, &QCheckBox::clicked, this, [this](bool checked) {
        showValue(services_.gate->manualOnline.get());  // the gate decides; the box follows it
        setOnline(this, checked, services_);
    });
}

void NetworkModeToggle::showValue(bool online)
{
    const QSignalBlocker quiet(box_);
    box_->setChecked(online);
    box_->setText(online ? QStringLiteral("Online") : QStringLiteral("Offline"));
}

// Handles left presses beside the box. The box takes its own presses, so one click does not switch
// twice.
void NetworkModeToggle::mousePressEvent(QMouseEvent* event)
{
    if (services_.gate && event->button() == Qt::LeftButton)
        setOnline(this, !services_.gate->manualOnline.get(), services_);
}

QString NetworkModeToggle::confirmTitle(bool isMaster)
{
    return isMaster ? QStringLiteral("This till is the Master POS") : QStringLiteral("Switch this till Offline?");
}

QString NetworkModeToggle::confirmText(bool isMaster)
{
    return isMaster ? QStringLiteral("The other tills send their orders to the server through this till. If you switch it Offline, "
                                     "their orders will wait until it is back Online.\n\nAre you sure you want to switch this till Offline?")
                    : QStringLiteral("Orders taken on this till will wait on it and go to the server when it is back Online.\n\n"
                                     "Are you sure you want to switch this till Offline?");
}

// True only for "Go Offline". Cancel gives false, and so does a dialog that closes without an
// answer.
QCoro::Task<bool> NetworkModeToggle::confirmOffline(QWidget* context, bool isMaster)
{
    auto* text = new QLabel(confirmText(isMaster));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("font-size: 15px; color: #212121;"));
    AppDialogOptions options;
    options.barrierDismissible = false;
    // Takes 36% of the window's width but at least 360: a window 1280 wide gives 460, one 900 wide
    // gives 324 and so 360.
    if (context && context->window())
        options.maxWidth = std::max(360, context->window()->width() * 36 / 100);
    options.actions << AppDialogAction::closeWith(QStringLiteral("Cancel"), false, QColor(0x9E, 0x9E, 0x9E));
    options.actions << AppDialogAction::closeWith(QStringLiteral("Go Offline"), true);
    auto asking = AppDialog::show(text, context, confirmTitle(isMaster), options);
    const DialogResult answer = co_await std::move(asking);
    co_return answer && answer->toBool();
}

QCoro::Task<> NetworkModeToggle::setOnline(QWidget* context, bool online, NetworkModeServices services)
{
    NetworkGate* gate = services.gate;
    if (!gate)
        co_return;
    // The gate may be destroyed while the dialog or the switch is waited for, so it is checked
    // again after a wait before it is used.
    QPointer<NetworkGate> alive(gate);
    if (!online) {
        const bool isMaster = services.role && services.role().isMaster;
        auto asking = confirmOffline(context, isMaster);
        if (!co_await std::move(asking) || !alive)
            co_return;
        // The second argument tells the gate whether the change is automatic; here staff made it.
        auto switching = gate->setManualOnline(false, false);
        co_await std::move(switching);
        if (services.reportNetworkMode)
            services.reportNetworkMode(false);
        co_return;
    }
    // The guard clears the flag on every way out, including an exception. It lives to the end of
    // the coroutine, so the flag also covers the announcement and the menu question.
    switchingOnline_ = true;
    auto done = qScopeGuard([] { switchingOnline_ = false; });
    auto switching = gate->setManualOnline(true, false);
    co_await std::move(switching);
    if (!alive)
        co_return;
    // The gate is still closed after the switch and the till may switch by itself, so it goes back
    // Offline. A network without an open gate gives noInternet, no network gives noNetwork. This
    // path does not report Online.
    if (!gate->isOpen.get() && gate->autoSwitch.get()) {
        autoSwitchOff(gate->hasNetwork.get() ? AutoOfflineReason::noInternet : AutoOfflineReason::noNetwork, services);
        co_return;
    }
    if (services.reportNetworkMode)
        services.reportNetworkMode(true);
    auto telling = announceOnline(services, QStringLiteral("This till is Online."), QStringLiteral("This till is Online now."));
    co_await std::move(telling);
}

// Builds one paragraph per fact, parted by a blank line. A slave that reaches its master with the
// relay available gets two: the reason, then that orders still go through the Master POS.
QString NetworkModeToggle::autoOfflineText(AutoOfflineReason reason, const QString& linkType, const TillRoleInfo& role)
{
    QStringList lines;
    if (reason == AutoOfflineReason::noNetwork)
        lines << QStringLiteral("This till has no network connection, so it was switched Offline. Orders are saved here and upload "
                                "when it's back. It will switch back Online by itself.");
    else
        lines << AppString::autoOfflineNoInternet(linkType);
    if (role.isMaster)
        lines << QStringLiteral("Other tills' orders will also wait until this till is back Online.");
    if (role.isSlave && role.masterReachable && role.relayAvailable)
        lines << QStringLiteral("Orders still go to the server through the Master POS.");
    return lines.join(QStringLiteral("\n\n"));
}

void NetworkModeToggle::autoSwitchOff(AutoOfflineReason reason, const NetworkModeServices& services)
{
    NetworkGate* gate = services.gate;
    if (!gate)
        return;
    gate->setManualOnline(false, true);  // not waited for: the gate remembers the switch was automatic
    // Without a role callback every flag is false, so the notice holds just the reason.
    const TillRoleInfo role = services.role ? services.role() : TillRoleInfo{};
    showAutoDialog(QStringLiteral("Switched to Offline"), autoOfflineText(reason, gate->linkType.get(), role));
}

QCoro::Task<> NetworkModeToggle::autoSwitchOn(NetworkModeServices services)
{
    NetworkGate* gate = services.gate;
    if (!gate)
        co_return;
    {
        // The inner block ends before the announcement, so here the flag covers the switch and its
        // report but not the menu question.
        switchingOnline_ = true;
        auto done = qScopeGuard([] { switchingOnline_ = false; });
        auto switching = gate->setManualOnline(true, true);
        co_await std::move(switching);
        if (services.reportNetworkMode)
            services.reportNetworkMode(true);
    }
    const QString back = QStringLiteral("The internet is back, so this till switched Online again.");
    auto telling = announceOnline(services, back, back);
    co_await std::move(telling);
}

// `message` is the text of the notice, `leadIn` the text handed to the menu question.
QCoro::Task<> NetworkModeToggle::announceOnline(NetworkModeServices services, QString leadIn, QString message)
{
    if (services.canSync && !services.canSync())
        co_return;  // a slave whose master cannot reach the back office says nothing yet
    showAutoDialog(QStringLiteral("You're Online"), message);
    const TillRoleInfo role = services.role ? services.role() : TillRoleInfo{};
    // A slave that cannot reach its master goes on and asks about the menu itself.
    if (role.isSlave && role.masterReachable)
        co_return;  // its master keeps the menu
    if (!services.showSyncMenuIfNeeded)
        co_return;
    // The till is already Online here, so a failing menu question is reported and goes no further.
    try {
        auto asking = services.showSyncMenuIfNeeded(leadIn);
        co_await std::move(asking);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("NetworkModeToggle.announceOnline.menuUpdate"), ErrorSeverity::recoverable);
    }
}

// Shows the notice now, or stores it when another is open or about to open. If A is on show and B
// and then C arrive before the next one opens, A is closed, C overwrites B, and C alone follows.
void NetworkModeToggle::showAutoDialog(const QString& title, const QString& message)
{
    AutoNotice& state = notice();
    if ((state.shown && !state.shown->isFinished()) || state.nextScheduled) {
        // A newer notice closes the one on show and takes its place; only the latest waits.
        state.waiting = std::make_pair(title, message);
        // `waiting` must be filled before this, because the finished handler reads it to decide
        // whether a notice follows.
        if (state.shown && !state.shown->isFinished())
            state.shown->dismiss();
        return;
    }
    // With no screen to stand on, the notice is dropped, not stored.
    QWidget* context = noticeContext();
    if (!context)
        return;
    auto* text = new QLabel(message);
    text->setObjectName(QStringLiteral("network-notice-text"));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("font-size: 15px; color: #212121;"));
    AppDialogOptions options;
    options.actions << AppDialogAction::closeWith(QStringLiteral("OK"), true);
    options.maxWidth = std::max(360, context->window()->width() * 36 / 100);
    DialogRoute* route = AppDialog::open(text, context, title, options);
    state.shown = route;
    QObject::connect(route, &DialogRoute::finished, route, [] {
        AutoNotice& now = notice();
        now.shown = nullptr;
        if (!now.waiting || now.nextScheduled)
            return;
        now.nextScheduled = true;
        // Queued, so the next notice opens in a later turn of the event loop, after the closing
        // route's handlers have returned.
        QMetaObject::invokeMethod(
            qApp,
            [] {
                AutoNotice& later = notice();
                // Must be cleared before showAutoDialog runs; otherwise that call would store the
                // notice again with nothing left to open it.
                later.nextScheduled = false;
                if (auto next = std::exchange(later.waiting, std::nullopt))
                    showAutoDialog(next->first, next->second);
            },
            Qt::QueuedConnection);
    });
}

void NetworkModeToggle::closeAutoDialog()
{
    AutoNotice& state = notice();
    // Emptied before the dismissal, so the finished handler finds nothing to schedule. If a turn
    // is already queued, it finds the slot empty and only clears its flag.
    state.waiting.reset();
    if (state.shown)
        state.shown->dismiss();
}

}  // namespace tabrune
