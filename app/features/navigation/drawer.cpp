/*
 * Shows the navigation panel at the left edge and carries a tap on an entry to its page. A fixed
 * table describes the entries; state, access and availability filters choose which are shown, and
 * build() makes the widgets from that list. Changes reported through services_.follow queue a
 * rebuild, which empties the panel and calls build() again. A tap runs navigateToPage(), which
 * checks the connection where the entry needs it, closes the drawer and passes the entry to
 * services.open.
 */
#include "features/navigation/drawer.h"

#include "core/config/client_config.h"
#include "core/navigation/navigator.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/common_dialogs.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tabrune {

namespace {

constexpr QRgb kPanel = 0xFF1E2A30;
constexpr int kPanelMaxWidth = 340;

}  // namespace

// The row order is the display order and also the index: drawerInfo() and navigateToPage() use the
// number of a DrawerEntry as the position in this table. A row that is moved or inserted must
// therefore match the order of the enum, or a tap would open a different entry.
const std::array<DrawerEntryInfo, 15>& drawerTable()
{
    using S = DrawerSection;
    static const std::array<DrawerEntryInfo, 15> table = {{
        {DrawerEntry::home, "Home", "drawer_home", std::nullopt, false, false},
        {DrawerEntry::onlineOrder, "Online Order", "drawer_live_order", S::onlineOrder, true, true},
        {DrawerEntry::inventory, "Inventory", "drawer_tabs", S::inventory, true, true},
        {DrawerEntry::customerRequest, "Customer Request", "drawer_user", S::customerRequest, true, true},
        {DrawerEntry::history, "History", "drawer_history", S::history, false, false},
        {DrawerEntry::tableBuilder, "Table Builder", "drawer_table", S::tableBuilder, true, true},
        {DrawerEntry::account, "Account", "drawer_account", S::account, false, false},
        {DrawerEntry::printersAndKds, "Printers & KDS", "drawer_printer", S::printersAndKds, false, false},
        {DrawerEntry::logs, "Logs", "drawer_logs", S::logs, false, false},
        {DrawerEntry::cashUp, "Cash Up", "drawer_cash", S::cashUp, false, false},
        {DrawerEntry::syncDevice, "Sync Device", "drawer_sync", std::nullopt, true, true},
        {DrawerEntry::reservation, "Reservation", "drawer_reserved", S::reservation, true, true},
        {DrawerEntry::lockDevice, "Lock Device", "drawer_lock", std::nullopt, false, false},
        {DrawerEntry::storeInfo, "Store Info", "drawer_store", std::nullopt, false, false},
        {DrawerEntry::logout, "Logout", "drawer_logout", S::logout, true, false},
    }};
    return table;
}

const DrawerEntryInfo& drawerInfo(DrawerEntry entry) { return drawerTable()[static_cast<std::size_t>(entry)]; }

QList<DrawerEntry> shownEntries(const DrawerState& state)
{
    QList<DrawerEntry> shown;
    for (const DrawerEntryInfo& info : drawerTable()) {
        if (info.entry == DrawerEntry::tableBuilder && !state.dineIn)
            continue;
        if (info.entry == DrawerEntry::reservation && !state.showInReservation)
            continue;
        // Entries without a section (Home, Sync Device, Lock Device and Store Info) are not
        // subject to the access check.
        if (info.section && !DrawerAccess::drawerShows(*info.section))
            continue;
        shown << info.entry;
    }
    return shown;
}

// Zero and negative counts give an empty text, which build() takes as no badge; 99 gives "99" and
// 100 gives "99+".
QString requestBadge(int count)
{
    if (count <= 0)
        return {};
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

// `make` is called only when the page is really pushed, so no widget is created for a route
// already on top. Only the top page is compared: a route further down the stack is pushed again.
bool pushUnlessCurrent(Navigator& navigator, const QString& route, const std::function<QWidget*()>& make)
{
    if (QWidget* top = navigator.top(); top && Navigator::routeOf(top) == route)
        return false;
    navigator.push(make(), route);
    return true;
}

// ---- the panel ----

Drawer::Drawer(DrawerServices services, QWidget* context, QWidget* parent)
    : SideSheet(Side::left, kPanelMaxWidth, kPanel, parent), services_(std::move(services)), context_(context)
{
    setObjectName(QStringLiteral("navigation-drawer"));
    build();
    // Changes go through rebuildSoon() and not straight to build(), which expects a panel without
    // a layout.
    if (services_.follow)
        services_.follow(this, [this] { rebuildSoon(); });
}

void Drawer::rebuildSoon()
{
    // Several changes before the queued call runs lead to a single rebuild. The flag is cleared at
    // the start of that call, so a change arriving while it builds queues another one.
    if (rebuildDue_)
        return;
    rebuildDue_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            rebuildDue_ = false;
            if (isClosing())
                return;
            // The old panel's widgets go after this turn (a tap may be on one of them).
            for (QWidget* child : panel()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                child->hide();
                child->deleteLater();
            }
            // Deleting a layout does not delete the widgets it arranged, which is why they are
            // handled above. It has to go before build(), because Qt does not install a second
            // layout on a widget that still has one.
            delete panel()->layout();
            build();
        },
        Qt::QueuedConnection);
}

void Drawer::build()
{
    // Without a state callback the drawer is built from a default DrawerState.
    const DrawerState state = services_.state ? services_.state() : DrawerState{};
    shown_ = shownEntries(state);
    // This last filter works on shown_ itself, so the member holds exactly the entries that get a
    // row.
    if (services_.available)
        shown_.removeIf([this](DrawerEntry entry) { return !services_.available(entry); });

    panel()->setObjectName(QStringLiteral("drawer-panel"));
    auto* column = new QVBoxLayout(panel());
    column->setContentsMargins(0, 25, 0, 5);
    column->setSpacing(0);

    // The brand's logo, else the edition's.
    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("drawer-logo"));
    logo->setAlignment(Qt::AlignCenter);
    QString path = services_.brandLogoPath ? services_.brandLogoPath() : QString();
    // Strips the wrapping of a stored file text: "File: '/data/logo.png'" becomes
    // "/data/logo.png". Each apostrophe is removed, not just the outer pair.
    path = path.remove(QStringLiteral("File: ")).remove(QLatin1Char('\'')).trimmed();
    QPixmap picture;
    // A path that is empty or cannot be loaded falls back to the edition's picture. The brand logo
    // keeps its proportions: 400 x 200 becomes 140 x 70.
    if (!path.isEmpty() && picture.load(path))
        picture = picture.scaledToHeight(70, Qt::SmoothTransformation);
    else
        picture = assets::pixmap(assets::editionWebp(QStringLiteral("ic_login_icon11")), QSize(270, 70));
    logo->setPixmap(picture);
    column->addWidget(logo);
    column->addSpacing(8);
    if (services_.networkSwitch) {
        // The layout makes the row a child of the panel, so a rebuild deletes it and asks for
        // another; the callback has to return a new widget each time, or null for no row.
        if (QWidget* row = services_.networkSwitch())
            column->addWidget(row);
    }
    column->addSpacing(8);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"
                                         "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
                                         "QScrollBar::handle:vertical { background: #546E7A; border-radius: 3px; min-height: 24px; }"
                                         "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                                         "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(10, 0, 10, 0);
    rows->setSpacing(4);
    for (DrawerEntry entry : shown_) {
        const DrawerEntryInfo& info = drawerInfo(entry);
        const bool selected = state.showing == entry;
        // Dark on the white tile of the page being shown, white on the others; the icon, label and
        // signal mark share this colour.
        const QColor ink = selected ? QColor(0x21, 0x21, 0x21) : Qt::white;
        auto* tile = new QPushButton;
        tile->setObjectName(QStringLiteral("drawer-entry-") + QString::fromLatin1(info.label));
        tile->setMinimumHeight(52);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 8px; text-align: left; }"
                                           "QPushButton:pressed { background: %2; }")
                                .arg(selected ? QStringLiteral("white") : QStringLiteral("transparent"),
                                     selected ? QStringLiteral("#E0E0E0") : QStringLiteral("#2F3E46")));
        auto* line = new QHBoxLayout(tile);
        line->setContentsMargins(14, 0, 10, 0);
        line->setSpacing(16);
        auto* icon = new QLabel;
        icon->setPixmap(assets::tinted(assets::icon(info.icon), QSize(24, 24), ink));
        // The tile's content consists of child widgets lying on the button. Each one lets mouse
        // events through, so that a tap on the icon or text still clicks the tile.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(icon);
        auto* label = new QLabel(QString::fromLatin1(info.label));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(ink.name()));
        line->addWidget(label, 1);
        if (entry == DrawerEntry::syncDevice && state.menuSyncPending) {
            auto* arrow = new QLabel;
            arrow->setObjectName(QStringLiteral("drawer-sync-pending"));
            arrow->setPixmap(assets::tinted(assets::icon("drawer_up_arrow"), QSize(22, 22), QColor(0xFF, 0xC1, 0x07)));
            arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
            line->addWidget(arrow);
        }
        if (entry == DrawerEntry::customerRequest) {
            const QString badge = requestBadge(state.pendingCustomerRequests);
            if (!badge.isEmpty()) {
                auto* count = new QLabel(badge);
                count->setObjectName(QStringLiteral("drawer-request-badge"));
                count->setAlignment(Qt::AlignCenter);
                count->setMinimumWidth(25);
                count->setFixedHeight(25);
                count->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 12px; padding: 0 6px;"
                                                    " font-weight: 700;")
                                         .arg(AppColor::mainColor().name()));
                count->setAttribute(Qt::WA_TransparentForMouseEvents);
                line->addWidget(count, 0, Qt::AlignVCenter);
            }
        }
        if (info.marked) {
            auto* signal = new QLabel;
            signal->setPixmap(assets::tinted(assets::icon("drawer_signal"), QSize(22, 22), ink));
            signal->setAttribute(Qt::WA_TransparentForMouseEvents);
            line->addWidget(signal);
        }
        // The enum number is captured, not the row's position, because hidden entries shift the
        // rows: with Online Order hidden, Inventory is the second row but still sends its own
        // number.
        const int index = static_cast<int>(entry);
        connect(tile, &QPushButton::clicked, this, [this, index] { navigateToPage(index); });
        rows->addWidget(tile);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    auto* version = new QLabel(QStringLiteral("Version: ") + services_.version);
    version->setObjectName(QStringLiteral("drawer-version"));
    version->setAlignment(Qt::AlignCenter);
    version->setStyleSheet(QStringLiteral("color: white; font-size: 16px; padding: 5px 0;"));
    column->addWidget(version);
}

// The click handler drops the returned task; the coroutine carries on by itself after its first
// suspension, so it cannot count on the drawer still being there.
QCoro::Task<> Drawer::navigateToPage(int index)
{
    // The isClosing() test makes a second tap during closing do nothing, so one drawer does not
    // open two pages.
    if (index < 0 || index >= static_cast<int>(drawerTable().size()) || isClosing())
        co_return;
    const DrawerEntryInfo& info = drawerTable()[static_cast<std::size_t>(index)];
    // Everything needed after the wait is copied into locals first, as the drawer may be destroyed
    // while the connection is being checked. The QPointers turn null if their widget goes away,
    // and the copy of the services stays usable without the drawer.
    QPointer<Drawer> self(this);
    const QPointer<QWidget> context = context_;
    const DrawerServices services = services_;
    if (info.needsServer) {
        auto asking = NoInternetDialog::ensure(this);
        const bool reachable = co_await std::move(asking);
        if (!reachable || !self)
            co_return;  // the drawer stays open; the dialog said why
    }
    // From here on only the locals are used, so the page can be opened even if closing destroys
    // the drawer. `context` may be null by now and is passed on as it is.
    close();
    if (services.open)
        services.open(info.entry, context);
}

Drawer* openDrawerOf(QWidget* context)
{
    return openSheetOf<Drawer>(context);
}

Drawer* openDrawer(QWidget* context, DrawerServices services)
{
    // The drawer is made a child of the top-level window rather than of `context`, so it is not
    // confined to the widget that asked for it. A null context gives no drawer and returns null.
    QWidget* window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    // A drawer that is already open is returned unchanged, and the `services` passed in this call
    // are then not used.
    if (Drawer* open = openDrawerOf(context))
        return open;
    auto* drawer = new Drawer(std::move(services), context, window);
    showSheet(drawer);
    return drawer;
}

}  // namespace tabrune
