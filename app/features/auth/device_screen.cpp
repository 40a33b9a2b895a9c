/*
 * Builds the device choice and, apart from it, checks whether the bound device is still active.
 * The constructor lays out the fixed parts, ties three of the controller's values to a redraw and
 * queues the first fetch; from then on the list is drawn anew from those values, never edited in
 * place. A tap runs from the application-wide press filter through the tile's click and the tap
 * lock to the binding call. The screen and its controller can both go while a coroutine waits, so
 * what is needed afterwards is copied beforehand or held in a QPointer.
 */
#include "features/auth/device_screen.h"

#include "core/errors/app_errors.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "data/repositories/server_repositories.h"
#include "domain/entities/record/json_field_text.h"
#include "features/auth/auth_api_service.h"
#include "features/auth/auth_widgets.h"
#include "features/auth/login_controller.h"
#include "features/auth/setup_code.h"
#include "features/auth/start_routing.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/toasts.h"
#include "shared/ui/top_bars.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tabrune {

Q_LOGGING_CATEGORY(lcDeviceTap, "tabrune.devicetap", QtWarningMsg)

using Json = nlohmann::ordered_json;

namespace {
// The bands of lines over the till layout's background (top right and bottom left); taps pass
// through to what lies below.
class LineBands : public QWidget {
public:
    // `below`: the panel the lines pass under.
    LineBands(QWidget* below, QWidget* parent) : QWidget(parent), below_(below)
    {
        // The screen's resize handler finds this widget by its object name, so the two texts must
        // stay the same.
        setObjectName(QStringLiteral("lineBands"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (below_ && below_->isVisible()) {
            // This widget is stacked above the panel, so the panel's area is cut out of the
            // painting to make the lines seem to pass beneath it. The panel sits in another branch
            // of the widget tree, hence the way through global coordinates.
            const QRect panel(mapFromGlobal(below_->mapToGlobal(QPoint(0, 0))), below_->size());
            p.setClipRegion(QRegion(rect()) - QRegion(panel));
        }
        Utils::lineBandsDecoration(p, rect());
    }

private:
    QPointer<QWidget> below_;
};
}  // namespace

DeviceScreen::DeviceScreen(LoginController& controller, bool phone, QWidget* parent)
    : QWidget(parent), phone_(phone), controller_(&controller)
{
    setObjectName(phone ? routes::deviceChoiceMobile : routes::deviceChoice);
    paintWhite(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("deviceColumn"));
    left->setAutoFillBackground(true);
    QPalette palette = left->palette();
    palette.setColor(QPalette::Window, QColor(0xF4, 0xF6, 0xF9));
    left->setPalette(palette);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(24, 56, 24, 24);
    column->setSpacing(14);
    auto* logo = new BrandLogoView(false, left);
    logo->follow(controller_->brandLogo);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("Select the device"), left);
    title->setObjectName(QStringLiteral("deviceTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: #212121; font-weight: bold; font-size: %1px;").arg(phone_ ? 18 : 20));
    column->addWidget(title);

    panel_ = new QFrame(left);
    panel_->setObjectName(QStringLiteral("devicePanel"));
    panel_->setStyleSheet(QStringLiteral("QFrame#devicePanel { background: white; border: 1px solid #D0D5DD; border-radius: 12px; }"));
    auto* panelLayout = new QVBoxLayout(panel_);
    panelLayout->setContentsMargins(8, 8, 8, 8);
    list_ = new QScrollArea(panel_);
    list_->setObjectName(QStringLiteral("deviceList"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setWidgetResizable(true);
    list_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: white; }"));
    listBody_ = new QWidget;
    listLayout_ = new QVBoxLayout(listBody_);
    listLayout_->setContentsMargins(4, 4, 4, 4);
    listLayout_->setSpacing(8);
    list_->setWidget(listBody_);
    panelLayout->addWidget(list_);
    // On the phone the panel takes all the spare height. On the till its height is fixed by the
    // resize handler and the stretch below it takes up the rest.
    column->addWidget(panel_, phone_ ? 1 : 0);
    column->addStretch(phone_ ? 0 : 1);
    row->addWidget(left, 1);
    if (!phone_)
        row->addWidget(sidePicture(this), 1);

    // The bands and the sign-out button are in no layout; the resize handler places them.
    if (!phone_)
        new LineBands(panel_, this);

    QPointer<DeviceScreen> self(this);
    auto* power = iconButton(authAssets::power, 40, QColor(0xC6, 0x28, 0x28),
                             [self] {
                                 if (self)
                                     self->signOut();
                             },
                             this);
    power->setObjectName(QStringLiteral("signOut"));
    power->setToolTip(QStringLiteral("Sign out"));

    auto redraw = [self] {
        if (self)
            self->rebuild();
    };
    // The screen is the connection's context object, so Qt drops these connections when the screen
    // goes, although the controller lives on.
    controller_->devices.notifier()->connect(controller_->devices.notifier(), &ObservableNotifier::changed, this, redraw);
    controller_->isDeviceListLoading.notifier()->connect(controller_->isDeviceListLoading.notifier(),
                                                         &ObservableNotifier::changed, this, redraw);
    controller_->deviceId.notifier()->connect(controller_->deviceId.notifier(), &ObservableNotifier::changed, this, redraw);
    // Draws the values as they stand now; the connections above only bring later changes.
    rebuild();

    // A press is delivered to the tile or whatever else lies under it, not to this screen, so the
    // filter sits on the application. It sees the press before the button does, and the position
    // is therefore known by the time the click arrives.
    if (!phone_)
        qApp->installEventFilter(this);
    // Waits for the event loop, so the fetch starts after construction has ended.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->getDevices();
    });
}

DeviceScreen::~DeviceScreen()
{
    // The application object may already be gone at shutdown. On the phone layout no filter was
    // installed, and Qt ignores the removal.
    if (qApp)
        qApp->removeEventFilter(this);
}

QString DeviceScreen::source(const char* operation) const
{
    // Builds the label under which errors are reported, for example
    // "DeviceScreenMobile.storeDevice".
    return (phone_ ? QStringLiteral("DeviceScreenMobile.") : QStringLiteral("DeviceScreen.")) + QLatin1String(operation);
}

bool DeviceScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Only notes where the press began, in global coordinates; the event itself is passed on and
    // not consumed.
    if (event->type() == QEvent::MouseButtonPress)
        lastDown_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    return QWidget::eventFilter(watched, event);
}

void DeviceScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Half the screen's height, but no less than 200: a height of 700 gives 350, a height of 300
    // gives 200.
    if (!phone_)
        panel_->setFixedHeight(std::max(200, height() / 2));
    // The phone layout has no bands, so the search finds nothing there. The sign-out button is
    // raised after the bands and so ends up on top of them.
    if (auto* bands = findChild<QWidget*>(QStringLiteral("lineBands"), Qt::FindDirectChildrenOnly)) {
        bands->setGeometry(rect());
        bands->raise();
    }
    if (auto* power = findChild<QWidget*>(QStringLiteral("signOut"))) {
        power->move(width() - power->width() - 12, 8);
        power->raise();
    }
}

void DeviceScreen::rebuild()
{
    // takeAt hands the item over, so it has to be deleted here, and spacers have no widget.
    // Widgets are hidden at once but deleted later, which keeps a button alive if the redraw was
    // set off from its own click handler.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Loading goes before everything else: whatever list is held from before stays hidden behind
    // the spinner.
    if (controller_->isDeviceListLoading.get()) {
        auto* spinner = new BusySpinner(AppColor::mainColor(), 4, listBody_);
        spinner->setObjectName(QStringLiteral("deviceListLoading"));
        spinner->setFixedSize(40, 40);
        listLayout_->addStretch(1);
        listLayout_->addWidget(spinner, 0, Qt::AlignCenter);
        listLayout_->addStretch(1);
        return;
    }
    // With the machine id "A1", devices holding no id or "A1" are shown and one holding "B2" is
    // skipped. While the id is still empty, a device bound to this machine is skipped as well;
    // setting the id triggers the redraw that brings it in.
    const QString machine = controller_->deviceId.get();
    int shown = 0;
    QPointer<DeviceScreen> self(this);
    for (const auto& device : controller_->devices.get()) {
        // A device bound to another machine is not offered; only an absent id counts as free.
        if (device.deviceId && *device.deviceId != machine)
            continue;
        ++shown;
        const QString label = device.label.value_or(QString());
        // "No Label" stands for an absent label only; a label that is present but empty is shown
        // as it is.
        auto* tile = new QPushButton(label.isEmpty() && !device.label ? QStringLiteral("No Label") : label, listBody_);
        tile->setObjectName(QStringLiteral("deviceTile"));
        tile->setProperty("deviceKey", device.key.value_or(QString()));
        tile->setIcon(QIcon(assets::tinted(authAssets::devices, QSize(48, 48), AppColor::mainColor())));
        tile->setIconSize(QSize(26, 26));
        tile->setMinimumHeight(phone_ ? 56 : 60);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 16px; border: 1px solid #E0E0E0; "
                                           "border-radius: 10px; background: white; color: #212121; font-size: 18px; "
                                           "font-weight: %1; } QPushButton:pressed { background: #EEF3F8; }")
                                .arg(phone_ ? QStringLiteral("bold") : QStringLiteral("normal")));
        // The handler keeps its own copies, because the controller's list may be replaced while
        // the tile is still on screen.
        const std::optional<QString> key = device.key;
        const std::optional<QString> labelValue = device.label;
        QPointer<QPushButton> guard(tile);
        connect(tile, &QPushButton::clicked, this, [self, guard, key, labelValue] {
            if (self && guard)
                self->onTileTapped(guard, key.value_or(QString()), labelValue.value_or(QString()));
        });
        // The click handler turns an absent key or label into an empty text; these two properties
        // let the tap code still tell absent from empty.
        tile->setProperty("hasKey", key.has_value());
        tile->setProperty("hasLabel", labelValue.has_value());
        listLayout_->addWidget(tile);
    }
    // Counts the devices offered, not those received: three devices all bound to other machines
    // also lead to this message.
    if (shown == 0) {
        auto* none = new QLabel(QStringLiteral("No Devices Found"), listBody_);
        none->setObjectName(QStringLiteral("noDevices"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: #616161; font-size: 18px;"));
        auto* refresh = new QPushButton(QStringLiteral("Refresh"), listBody_);
        refresh->setObjectName(QStringLiteral("refreshDevices"));
        refresh->setIcon(QIcon(assets::tinted(authAssets::refresh, QSize(48, 48), Qt::white)));
        refresh->setMinimumSize(160, 48);
        refresh->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px; "
                                              "font-size: 17px; padding: 0 18px; }")
                                   .arg(AppColor::mainColor().name()));
        connect(refresh, &QPushButton::clicked, this, [self] {
            if (self)
                self->getDevices();
        });
        listLayout_->addStretch(1);
        listLayout_->addWidget(none);
        listLayout_->addWidget(refresh, 0, Qt::AlignCenter);
        listLayout_->addStretch(1);
        return;
    }
    // Keeps a short list at the top instead of spreading the tiles over the height.
    listLayout_->addStretch(1);
}

// Tells whether the last press began on this tile while the whole tile could be seen in the list.
// With no press noted yet, a hidden list or an empty tile the answer is no.
bool DeviceScreen::downOnVisibleTile(QWidget* tile) const
{
    if (!tile || !lastDown_ || !list_->viewport()->isVisible() || tile->size().isEmpty())
        return false;
    const QRect area(list_->viewport()->mapToGlobal(QPoint(0, 0)), list_->viewport()->size());
    const QRect tileRect(tile->mapToGlobal(QPoint(0, 0)), tile->size());
    // Lets a tile overhang the visible area by one pixel. A viewport covering rows 100 to 499
    // grows to 99 to 500, so a tile of height 60 starting at 441 ends on row 500 and passes, while
    // one starting at 442 does not.
    const QRect grown = area.adjusted(-1, -1, 1, 1);
    auto contains = [](const QRect& r, const QPoint& p) {
        return p.x() >= r.left() && p.x() < r.left() + r.width() && p.y() >= r.top() && p.y() < r.top() + r.height();
    };
    const QPoint bottomRight(tileRect.left() + tileRect.width() - 1, tileRect.top() + tileRect.height() - 1);
    return contains(grown, tileRect.topLeft()) && contains(grown, bottomRight) && contains(tileRect, *lastDown_);
}

void DeviceScreen::onTileTapped(QWidget* tile, const QString& key, const QString& label)
{
    if (tapLock_)
        return;
    // Comes before the lock is set, so an ignored touch does not block the next proper tap.
    if (!phone_ && !downOnVisibleTile(tile)) {
        qCDebug(lcDeviceTap).noquote() << QStringLiteral("[DEVICE_TAP] ignored \"%1\" — touch at").arg(label)
                                       << (lastDown_ ? *lastDown_ : QPoint()) << " was not on the fully visible tile";
        return;
    }
    // Time alone lifts the lock, not the outcome of the binding: after a tap at 0 ms another at
    // 1500 ms is dropped and one at 2100 ms is taken, even if the first call is still running. A
    // device without key or label holds the lock just as long.
    tapLock_ = true;
    QPointer<DeviceScreen> self(this);
    unlock_ = Clock::instance().startTimer(kTapLockMs, [self] {
        if (self)
            self->tapLock_ = false;
    });
    const bool hasKey = tile->property("hasKey").toBool();
    const bool hasLabel = tile->property("hasLabel").toBool();
    if (!hasKey || !hasLabel) {
        AppErrors::report(QStringLiteral("the device has no key or no label"), {}, source("storeBrandUuid"),
                          ErrorSeverity::critical, true);
        return;
    }
    // The task is not awaited. QCoro starts it at once and it runs on after the handle is dropped,
    // so it has to catch its own exceptions.
    updateDevice(key, label);
}

QCoro::Task<> DeviceScreen::getDevices()
{
    QPointer<DeviceScreen> self(this);
    // Built before the first wait, since the screen it reads from may be gone when the catch block
    // runs.
    const QString tag = source("storeDevice");
    try {
        // A copy in the coroutine's own frame: after a wait the member can no longer be relied on,
        // because the screen may have been destroyed.
        QPointer<LoginController> controller(controller_);
        co_await controller_->getDevices(this);
        const QString id = co_await AuthApiService::getDeviceId();
        // The id is set after the list has been fetched, and setting it redraws the tiles with the
        // devices bound to this machine.
        if (controller)
            controller->deviceId.set(id);
    } catch (const std::exception& e) {
        AppErrors::report(e, tag, ErrorSeverity::critical, true);
    }
}

QCoro::Task<> DeviceScreen::updateDevice(QString key, QString label)
{
    const QString tag = source("storeBrandUuid");
    QPointer<DeviceScreen> self(this);
    try {
        const QString machine = co_await AuthApiService::getDeviceId();
        // The screen must be checked before the controller member, which is part of it.
        if (!self)
            co_return;
        Json body = Json::object();
        // This is the machine's own identifier; the chosen device is named separately, by the key
        // passed to the controller.
        body["deviceId"] = machine.toStdString();
        body["appVersion"] = kBindingAppVersion;
        (void)label;
        if (!controller_)
            co_return;
        auto bind = controller_->updateDevice(std::move(body), this, key);
        co_await std::move(bind);
    } catch (const std::exception& e) {
        AppErrors::report(e, tag, ErrorSeverity::critical, true);
    }
}

QCoro::Task<> DeviceScreen::signOut()
{
    // Read before the first wait; nothing after it touches the screen, so signing out completes
    // even if the screen goes meanwhile.
    const bool phone = phone_;
    Session& s = Session::instance();
    // The session is cleared before the stack is replaced, so the login screen opens on a
    // signed-out till. The brand is left in place, which is why the way leads to the login and not
    // to the brand code.
    co_await s.setLoggedIn(false);
    co_await s.setServerDeviceId(QString());
    co_await s.setDeviceName(QString());
    // Signing out ends the account's session on this till: its tokens go too.
    co_await s.setAuthToken(QString());
    co_await s.setRefreshToken(QString());
    StartRouting::replaceStackWith(phone ? routes::loginMobile : routes::login);
}

namespace DeviceActivationService {

QCoro::Task<> isDeviceActive(QWidget* context, QString serverDeviceId)
{
    const bool reachable = co_await NetworkGate::checkDirect();
    if (!reachable)
        co_return;
    auto call = SyncRepository::deviceIsActive(context, serverDeviceId);
    const ApiResponse answer = co_await std::move(call);
    // A failed call says nothing about the device, so the session stays. Only a successful answer
    // whose data is null counts as inactive.
    if (!answer.status)
        co_return;
    Session& s = Session::instance();
    if (answer.data.is_null()) {
        Utils::showToast(QStringLiteral("This device is inactive. Please contact your administrator."));
        co_await s.setLoggedIn(false);
        // Unlike the sign-out on the device screen, this also clears the brand, while the stored
        // device id and name are left alone.
        co_await s.setBrandUuid(QString());
        co_await s.setAuthToken(QString());
        co_await s.setRefreshToken(QString());
        // Without a navigator the session is still cleared; only the change of screen is left out.
        if (Navigator* nav = Navigator::instance()) {
            nav->replaceTop(StartRouting::createScreen(routes::login), routes::login);
        }
        co_return;
    }
    if (!answer.data.is_object())
        co_return;
    const Json& data = answer.data;
    // Loosely typed values are read as their text (a numbered device id as its digits); a list
    // or a map where a text belongs counts as absent.
    auto text = [&](const char* key) -> std::optional<QString> {
        auto it = data.find(key);
        if (it == data.end() || it->is_null() || it->is_structured())
            return std::nullopt;
        return records::jsonFieldText(*it);
    };
    const auto posDeviceId = text("posDeviceId");
    const auto title = text("posDeviceTitle");
    std::optional<QString> map;
    // Kept as compact JSON text, with its keys in the order received; anything other than an
    // object is passed over.
    if (auto it = data.find("posPaymentDeviceMap"); it != data.end() && it->is_object())
        map = QString::fromStdString(it->dump());
    // Each value is stored only if the answer holds it, so an answer with just a title changes the
    // name and keeps the stored device id and payment map.
    if (posDeviceId)
        co_await s.setServerDeviceId(*posDeviceId);
    if (title)
        co_await s.setDeviceName(*title);
    if (map)
        co_await s.setPosPaymentDeviceIds(*map);
    AuthApiService::takeMasterPosOf(data);
}

}  // namespace DeviceActivationService

}  // namespace tabrune
