/*
 * Builds the fixed dialogs as white panels and hands each to DialogRoute, which shows it over the
 * window and carries the answer back. Most of them describe title, content and buttons in a
 * BoxSpec that openBox turns into widgets; the loader lays out its own panel and the network
 * dialog goes through AppDialog. Button callbacks receive the route and must close it themselves,
 * with a result or without one. The coroutine forms open a dialog, wait for its route to finish
 * and translate the outcome. A route deletes itself after closing, so code that waits keeps it in
 * a QPointer.
 */
#include "shared/ui/common_dialogs.h"

#include "core/network/network_gate.h"
#include "shared/ui/app_color.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/assets.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/dialog_panel.h"
#include "shared/ui/dimen.h"
#include "shared/ui/input_builders.h"
#include "shared/ui/text_builders.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace tabrune {

namespace {

// Floor for boxes sized by a fraction of the window. It yields when the window itself has less
// room.
constexpr int kMinBoxWidth = 320;

// One button of a box. openBox does not close the box after a press, so onPressed has to; an empty
// callback makes the button do nothing.
struct BoxButton {
    QString label;
    DialogCallback onPressed;
    bool primary = true;  // main colour; otherwise light grey with dark text
    QString name;         // the button's object name (callers find it by it), when given
};

// What openBox needs to build one box. Content may be null, and otherwise passes to the panel when
// it is added to the layout. The two fractions refer to the window size: the width is then fixed,
// while the height is only a minimum.
struct BoxSpec {
    QString title;
    QWidget* content = nullptr;
    QList<BoxButton> buttons;
    double widthFraction = 0;  // 0: the full width a dialog may take
    double heightFraction = 0.25;
    bool barrierDismissible = false;
    bool canPop = true;
    bool buttonsAtBottom = false;
    QString name;
};

// A white box: the title, the content, and a row of buttons.
DialogRoute* openBox(QWidget* context, BoxSpec spec)
{
    // The box keeps 80 pixels of the window's width free. With fraction 0.30 a window 1280 wide
    // gives 384; one 800 wide gives 240, raised to 320; one 360 wide has room for only 280, which
    // wins over the minimum. Fraction 0 takes all the room.
    const QSize screen = Dimen::screenOf(context);
    const int room = std::max(1, screen.width() - 80);
    const int width = spec.widthFraction > 0
                          ? std::min(room, std::max(kMinBoxWidth, static_cast<int>(screen.width() * spec.widthFraction)))
                          : room;
    auto* panel = new DialogPanel;
    panel->setObjectName(spec.name);
    // Only a lower bound, so a long text can still make the box taller: 0.25 of a window 800 high
    // reserves 200.
    panel->setMinimumHeight(static_cast<int>(screen.height() * spec.heightFraction));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    auto* title = Utils::addBoldText(spec.title, QColor::fromRgba(AppColor::darkText), 20, {.startPadding = 0});
    title->setObjectName(QStringLiteral("boxTitle"));
    QFont f = title->font();
    // addBoldText sets up the label; the weight is then set to demi-bold on a copy of its font,
    // which keeps the size.
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    column->addWidget(title);
    if (spec.content)
        column->addWidget(spec.content);
    // The spare height from the minimum goes above the buttons here, or below them through the
    // matching stretch after the row. Exactly one of the two is added.
    if (spec.buttonsAtBottom)
        column->addStretch(1);

    // The buttons are built before the route exists, so their callbacks share this holder, which
    // is filled once the route is open. Its QPointer turns null when the route is deleted, and a
    // late click then does nothing.
    auto routeHolder = std::make_shared<QPointer<DialogRoute>>();
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    for (const BoxButton& button : spec.buttons) {
        const QColor fill = button.primary ? AppColor::mainColor() : QColor::fromRgba(AppColor::lightGrey);
        const QColor text = button.primary ? QColor(Qt::white) : QColor::fromRgba(AppColor::darkText);
        // The same colour goes to fill and border; otherwise a grey button would get a border in
        // the main colour.
        auto* widget = Utils::customElevatedButton(
            [routeHolder, onPressed = button.onPressed] {
                if (*routeHolder && onPressed)
                    onPressed(**routeHolder);
            },
            button.label, text, 0, {.borderColor = fill, .buttonColor = fill});
        if (!button.name.isEmpty())
            widget->setObjectName(button.name);
        widget->setMinimumWidth(110);
        // Width 0 made the button expanding. Preferred lets the stretch at the start of the row
        // take the free space, so the buttons stay at the right, each at least 110 wide.
        widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        row->addWidget(widget);
    }
    column->addLayout(row);
    if (!spec.buttonsAtBottom)
        column->addStretch(1);

    // Equal minimum and maximum widths fix the panel at the computed width, so the route's layout
    // settles only the height.
    DialogRoute::Options options;
    options.barrierDismissible = spec.barrierDismissible;
    options.canPop = spec.canPop;
    options.minWidth = width;
    options.maxWidth = width;
    // Null when the context has no window; the panel is then already due for deletion, and the
    // callers pass the null on.
    DialogRoute* route = DialogRoute::open(context, panel, options);
    *routeHolder = route;
    return route;
}

TextBox* bodyText(const QString& text)
{
    auto* box = Utils::addText(text, QColor::fromRgba(AppColor::darkText), 16, {.startPadding = 0});
    box->setObjectName(QStringLiteral("boxText"));
    return box;
}

}  // namespace

namespace Utils {

DialogRoute* showLoaderDialog(QWidget* context)
{
    auto* panel = new DialogPanel;
    panel->setObjectName(QStringLiteral("loaderDialog"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(28, 24, 36, 24);
    row->setSpacing(20);
    // The ring starts turning by itself when the route is shown and stops when it is hidden.
    auto* spinner = new BusySpinner(AppColor::mainColor(), 4, panel);
    spinner->setFixedSize(40, 40);
    row->addWidget(spinner);
    row->addWidget(addText(QStringLiteral("Loading..."), QColor::fromRgba(AppColor::darkText), 18), 1,
                   Qt::AlignVCenter);
    DialogRoute::Options options;
    options.barrierDismissible = false;
    return DialogRoute::open(context, panel, options);
}

DialogRoute* showCommonDialog(QWidget* context)
{
    // A tap outside is ignored, but Escape or the back key closes this box just as "Ok" does,
    // without a result.
    return openBox(context, {.title = QStringLiteral("TabRune"),
                             .content = bodyText(QStringLiteral("Please contact administrator")),
                             .buttons = {{QStringLiteral("Ok"), [](DialogRoute& d) { d.dismiss(); }}},
                             .widthFraction = 0,
                             .heightFraction = 0.25,
                             .barrierDismissible = false,
                             .canPop = true,
                             .name = QStringLiteral("commonDialog")});
}

DialogRoute* showCommonDialog1(QWidget* context, DialogCallback callback)
{
    // With both flags false, neither Escape nor a tap outside closes the box, and DialogRoute does
    // not dismiss it when its screen goes away. The callback has to close it; with an empty one,
    // "OK" does nothing.
    return openBox(context,
                   {.title = QStringLiteral("Local Network Access Required"),
                    .content = bodyText(QStringLiteral(
                        "This app needs local network access to communicate with KDS display devices. Please enable "
                        "Local Network access in Settings to continue.")),
                    .buttons = {{QStringLiteral("OK"), std::move(callback)}},
                    .widthFraction = 0,
                    .heightFraction = 0.25,
                    .barrierDismissible = false,
                    .canPop = false,
                    .name = QStringLiteral("commonDialog1")});
}

DialogRoute* showCommonDialog2(QWidget* context, const QString& title, DialogCallback onYes)
{
    // "No" dismisses without a result, so a caller awaiting the route gets no value rather than
    // false. Escape and taps outside are ignored, which forces a choice between the two buttons.
    return openBox(context, {.title = title,
                             .content = bodyText(QString()),
                             .buttons = {{QStringLiteral("No"), [](DialogRoute& d) { d.dismiss(); }, false},
                                         {QStringLiteral("Yes"), std::move(onYes)}},
                             .widthFraction = 0.35,
                             .heightFraction = 0.25,
                             .barrierDismissible = false,
                             .canPop = false,
                             .name = QStringLiteral("commonDialog2")});
}

DialogRoute* showCommonPOSDialog(QWidget* context, TextController* cancelNote, DialogCallback onCancel,
                                 DialogCallback onOk, const QString& title)
{
    const QSize screen = Dimen::screenOf(context);
    // Repeats openBox's width rule so that the note field fits; the 0.30 here must stay equal to
    // the widthFraction passed below.
    const int boxWidth = std::min(std::max(1, screen.width() - 80),
                                  std::max(kMinBoxWidth, static_cast<int>(screen.width() * 0.30)));
    // 48 is the sum of openBox's left and right margins. A window 1280 wide gives a box of 384 and
    // a field of 332; at 800 the box is 320 and the field 272; at 360 the box is 280 and the field
    // shrinks to 232.
    const int fieldWidth = std::min(boxWidth - 48, std::max(kMinBoxWidth - 48, static_cast<int>(screen.width() * 0.26)));
    QWidget* note = customTextField(cancelNote, QColor(0xF2, 0xF2, 0xF2), fieldWidth);
    return openBox(context, {.title = title,
                             .content = note,
                             .buttons = {{QStringLiteral("Cancel"), std::move(onCancel), false, QStringLiteral("deleteOrderCancel")},
                                         {QStringLiteral("OK"), std::move(onOk), true, QStringLiteral("deleteOrderOk")}},
                             .widthFraction = 0.30,
                             .heightFraction = 0.28,
                             .barrierDismissible = true,
                             .canPop = true,
                             .buttonsAtBottom = true,
                             .name = QStringLiteral("deleteOrderDialog")});
}

DialogRoute* openLogoutDialog(QWidget* context)
{
    // Both buttons close with a value, while Escape or a tap outside dismisses without one, so
    // awaiting code can tell Cancel from no answer.
    return openBox(context,
                   {.title = QStringLiteral("Logout"),
                    .content = bodyText(QStringLiteral("Are you sure you want to log out and sync all data?")),
                    .buttons = {{QStringLiteral("Cancel"), [](DialogRoute& d) { d.closeWith(false); }, false},
                                {QStringLiteral("OK"), [](DialogRoute& d) { d.closeWith(true); }}},
                    .widthFraction = 0.30,
                    .heightFraction = 0.22,
                    .barrierDismissible = true,
                    .canPop = true,
                    .buttonsAtBottom = true,
                    .name = QStringLiteral("logoutDialog")});
}

QCoro::Task<std::optional<bool>> showLogoutDialogAsync(QWidget* context)
{
    // Held weakly because the route deletes itself after closing. It is null when the context has
    // no window, which counts as no answer.
    QPointer<DialogRoute> route = openLogoutDialog(context);
    if (!route)
        co_return std::nullopt;
    const DialogResult result = co_await DialogRoute::answer(route);
    // An empty result means that the dialog was dismissed or destroyed, and must not be read as
    // false, which stands for Cancel.
    if (!result)
        co_return std::nullopt;
    co_return result->toBool();
}

}  // namespace Utils

DialogRoute* NoInternetDialog::open(QWidget* context, bool switchedOffline)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("noInternetBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* icon = new QLabel(body);
    icon->setObjectName(QStringLiteral("wifiOffIcon"));
    icon->setPixmap(assets::tinted(assets::icon("wifi_off"), {48, 48}, QColor(0x75, 0x75, 0x75)));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    const QString text = switchedOffline
                             ? QStringLiteral("The app is switched to Offline.\nTurn Online on in Store Info \u2192 "
                                              "Network to use this.")
                             : QStringLiteral("Internet connection required.\nPlease check your network and try again.");
    auto* message = Utils::addText(text, QColor::fromRgba(AppColor::darkText), 16,
                                   {.startPadding = 0, .textAlign = Qt::AlignCenter});
    message->setObjectName(QStringLiteral("noInternetText"));
    column->addWidget(message);

    AppDialogOptions options;
    // A fixed width of 340, which the route keeps even where its side insets would leave less, as
    // long as the window is that wide.
    options.maxWidth = 340;
    options.minWidth = 340;
    options.bodyPadding = {20, 20, 20, 8};
    options.actions = {AppDialogAction{QStringLiteral("OK"), [](DialogRoute& d) { d.dismiss(); }, std::nullopt}};
    DialogRoute* route = AppDialog::open(body, context,
                                         switchedOffline ? QStringLiteral("Offline Mode") : QStringLiteral("No Internet"),
                                         std::move(options));
    // The name goes on the panel, not on the route, whose own object name is the same for every
    // dialog.
    if (route)
        route->panel()->setObjectName(QStringLiteral("noInternetDialog"));
    return route;
}

QCoro::Task<bool> NoInternetDialog::ensure(QWidget* context)
{
    // The screen may be deleted while the check is awaited, so the raw pointer is not used after
    // that point.
    QPointer<QWidget> screen(context);
    const bool direct = co_await NetworkGate::checkDirect();
    // Read after the wait, so the message matches the switch as it stands now. Without a gate the
    // dialog reports missing internet, not Offline mode.
    NetworkGate* gate = NetworkGate::instance();
    const bool switchedOffline = gate && !gate->manualOnline.get();
    // Tested before the screen, so a positive check answers true even if the screen closed
    // meanwhile.
    if (direct)
        co_return true;
    if (!screen)
        co_return false;
    QPointer<DialogRoute> route = open(screen, switchedOffline);
    if (!route)
        co_return false;
    // Only the closing matters here; how the dialog was closed does not change the answer.
    co_await DialogRoute::answer(route);
    co_return false;
}

}  // namespace tabrune
