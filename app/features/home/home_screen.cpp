/*
 * Builds the home screen for till and phone: a header with title, order buttons and a status bell,
 * a stack with the floor canvas and the order list, and a bottom bar with the floor tabs. The
 * constructor creates the widgets once and listens to the table, menu and request controllers;
 * each change then rebuilds the parts that show it. Loading, opening orders and table actions are
 * handed to helper objects that share the screen's services. Showing the screen starts startUp()
 * once, which loads the data through callApi() and then picks the view. The stack's page and the
 * view marked on the toggle are separate states and may differ, so code that changes one must
 * consider the other.
 */
#include "features/home/home_screen.h"

#include "core/errors/app_errors.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "core/time/clock.h"
#include "features/access/drawer_access.h"
#include "features/auth/login_controller.h"
#include "features/home/home_cells.h"
#include "features/home/home_loading.h"
#include "features/home/home_order_list.h"
#include "features/home/home_widgets.h"
#include "features/home/order_opening.h"
#include "features/home/table_actions.h"
#include "features/till_sync/received_kds_orders.h"
#include "features/cart/menu_list_controller.h"
#include "features/order_entry/order_delete_dialog.h"
#include "features/tables/customer_request_service.h"
#include "features/tables/quick_order_service.h"
#include "shared/ui/dimen.h"
#include "shared/ui/text_builders.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/toasts.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tabrune {

using tables::FloorDetailBean;
using tables::FloorTableList;
using home::BellButton;
using home::flatButton;
using home::headerButtonStyle;

namespace {

QString cellText(const OrderRow& row, const char* key) { return row.value(QLatin1String(key)).toString(); }

constexpr const char* kWholeLabel = "tabruneWholeLabel";
constexpr int kTitleRoom = 90;  // what the header keeps for its title, at least

// `label` broken at the space nearest its middle (a label of two lines stays as it is).
QString twoLines(const QString& label)
{
    // Labels with their own break, such as "Quick Order\nCounter Order", keep it, so no third line
    // can arise.
    if (label.contains(QLatin1Char('\n')))
        return label;
    int best = -1;
    // The strict comparison keeps the first of two equally near spaces. "Third Party Order" has 17
    // characters and middle 8; its spaces at 5 and 11 are both 3 away, so it becomes "Third\nParty
    // Order".
    for (int i = 0; i < label.size(); ++i)
        if (label[i] == QLatin1Char(' ') && (best < 0 || qAbs(i - label.size() / 2) < qAbs(best - label.size() / 2)))
            best = i;
    // A single word has no space to break at and stays on one line.
    if (best < 0)
        return label;
    QString out = label;
    out[best] = QLatin1Char('\n');
    return out;
}

// Fits the till header's order buttons into the room `room` the header leaves them: first
// their whole labels, then each label on two lines, then in a smaller type as well.
void fitHeaderButtons(QHBoxLayout* row, int room)
{
    QList<QPushButton*> buttons;
    // Items without a push button, such as spacers, give a null cast and are left out of the
    // measurement.
    for (int i = 0; i < row->count(); ++i)
        if (auto* b = qobject_cast<QPushButton*>(row->itemAt(i)->widget()); b && !b->isHidden())
            buttons << b;
    const auto needed = [&buttons, row] {
        // There is one gap fewer than there are buttons; the max() keeps an empty row at 0 instead
        // of minus one gap.
        int w = row->spacing() * std::max(0, int(buttons.size()) - 1);
        for (QPushButton* b : buttons) {
            b->ensurePolished();  // measured in the type of its style sheet
            w += b->sizeHint().width();
        }
        return w;
    };
    // Each pass starts again from the whole labels, so a window that grows gets its one-line
    // buttons back. When even the third pass is too wide, the loop ends and the smallest form
    // stays.
    for (int step = 0; step < 3; ++step) {
        for (QPushButton* b : buttons) {
            // The whole label is stored on the button the first time it is fitted. Later calls
            // read it from there, because text() may by then hold the broken form and the original
            // spacing could not be restored from it.
            if (!b->property(kWholeLabel).isValid())
                b->setProperty(kWholeLabel, b->text());
            const QString whole = b->property(kWholeLabel).toString();
            b->setText(step == 0 ? whole : twoLines(whole));
            // The smaller type is appended after the shared style, so its font size and padding
            // win over the same properties set there.
            b->setStyleSheet(home::headerButtonStyle() +
                             (step == 2 ? QStringLiteral("QPushButton { font-size: 12px; padding: 2px 6px; }") : QString()));
        }
        if (needed() <= room)
            return;
    }
}

}  // namespace

// ---------------------------------------------------------------- home screen

HomeScreen::HomeScreen(Options options, HomeServices services, QWidget* parent)
    : QWidget(parent),
      options_(options),
      services_(std::move(services)),
      tables_(&services_.tables),
      menu_(&services_.menu),
      requests_(&services_.requests),
      loading_(new HomeLoading(services_, options.phone, this)),
      opening_(new OrderOpening(services_, this)),
      actions_(new TableActions(services_, options.phone, this, *opening_, *loading_)),
      orders_(nullptr)
{
    // The screen's sizes are shares of the window as it is now (a window turned to the phone
    // size builds a new home screen).
    Dimen::record(nullptr);
    setObjectName(options.phone ? routes::homeMobile : routes::home);
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("HomeScreen, TabScreen, TabMobileScreen { background: #F5F5F5; }"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    buildHeader();
    root->addWidget(header_);

    // The order in which pages are added matters: the floor view becomes index 0 and the list
    // index 1, which isListView() and showBody() rely on.
    body_ = new QStackedWidget(this);
    // Floor view: the canvas and the floor tabs.
    auto* floorView = new QWidget(body_);
    auto* floorLayout = new QVBoxLayout(floorView);
    floorLayout->setContentsMargins(0, 0, 0, 0);
    floorLayout->setSpacing(0);
    canvasScroll_ = new QScrollArea(floorView);
    canvasScroll_->setFrameShape(QFrame::NoFrame);
    canvasScroll_->setWidgetResizable(false);  // the canvas keeps its size and scrolls both ways
    canvas_ = new FloorCanvas(options_.phone, canvasScroll_);
    canvasScroll_->setWidget(canvas_);
    floorLayout->addWidget(canvasScroll_, 1);
    body_->addWidget(floorView);

    // List view: the order sections.
    auto* listScroll = new QScrollArea(body_);
    listScroll->setFrameShape(QFrame::NoFrame);
    // The list takes the width of the viewport, unlike the canvas, so it needs no sideways
    // scrolling as long as its content can shrink to that width.
    listScroll->setWidgetResizable(true);
    list_ = new QWidget(listScroll);
    list_->setObjectName(QStringLiteral("orderList"));
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(12, 12, 12, 12);
    listLayout_->setSpacing(12);
    listScroll->setWidget(list_);
    // Created here and not in the initializer list, because it needs list_ and listLayout_. It has
    // to exist before the listeners below and the rebuild() at the end, since rebuildList() uses
    // it unchecked.
    orders_ = new HomeOrderList(services_, this, list_, listLayout_, *opening_, *actions_);
    connect(orders_, &HomeOrderList::rebuildWanted, this, &HomeScreen::rebuildList);
    body_->addWidget(listScroll);
    root->addWidget(body_, 1);

    // The bottom bar, under both views: the floor tabs (floor view only) and the view toggle.
    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("floorBar"));
    bottom->setStyleSheet(QStringLiteral("#floorBar { background: white; border-top: 1px solid #E0E0E0; }"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(8, 4, 8, 4);
    auto* tabsScroll = new QScrollArea(bottom);
    tabsScroll->setFrameShape(QFrame::NoFrame);
    tabsScroll->setWidgetResizable(true);
    tabsScroll->setFixedHeight(56);
    tabsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tabsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabsScroll->viewport()->setStyleSheet(QStringLiteral("background: white;"));
    floorTabs_ = new QWidget(tabsScroll);
    floorTabsLayout_ = new QHBoxLayout(floorTabs_);
    floorTabsLayout_->setContentsMargins(0, 0, 0, 0);
    floorTabsLayout_->setSpacing(10);
    tabsScroll->setWidget(floorTabs_);
    bottomLayout->addWidget(tabsScroll, 1);
    floorTabsScroll_ = tabsScroll;
    bottomBar_ = bottom;

    // The view toggle: a pill in the main colour with the halves "Tables" and "List".
    auto* toggleBar = new QFrame(bottom);
    toggleBar->setObjectName(QStringLiteral("viewToggle"));
    toggleBar->setStyleSheet(QStringLiteral("#viewToggle { background: %1; border-radius: 26px; }")
                                 .arg(AppColor::css(AppColor::mainColor())));
    auto* toggleLayout = new QHBoxLayout(toggleBar);
    toggleLayout->setContentsMargins(3, 3, 3, 3);
    toggleLayout->setSpacing(0);
    for (const bool list : {false, true}) {
        auto* half = flatButton(list ? QStringLiteral("List") : QStringLiteral("Tables"), toggleBar, QString());
        half->setObjectName(list ? QStringLiteral("toggleList") : QStringLiteral("toggleTables"));
        // With the margins of 3 above and below, 46 makes a bar 52 high. The radius 26 of the pill
        // and 23 of the marked half in showBody() are half of these heights and round the ends
        // fully, so the numbers change together.
        half->setMinimumHeight(46);
        connect(half, &QPushButton::clicked, this, [this, list] { setListView(list); });
        toggleLayout->addWidget(half);
        (list ? toggleList_ : toggleTables_) = half;
    }
    viewToggle_ = toggleBar;
    if (options_.phone) {
        // The phone shows the switch under the header, centred, half the screen wide.
        toggleRow_ = new QWidget(this);
        toggleRow_->setObjectName(QStringLiteral("viewToggleRow"));
        auto* rowLayout = new QHBoxLayout(toggleRow_);
        rowLayout->setContentsMargins(0, 6, 0, 6);
        rowLayout->addStretch(1);
        toggleBar->setParent(toggleRow_);
        rowLayout->addWidget(toggleBar);
        rowLayout->addStretch(1);
        // Position 1 lies between the header, added first, and the body, which moves down to 2.
        root->insertWidget(1, toggleRow_);
    } else {
        bottomLayout->addWidget(toggleBar);
    }
    root->addWidget(bottom);

    connect(canvas_, &FloorCanvas::tileTapped, this, &HomeScreen::tableTapped);
    // The handle of the task is dropped here: the coroutine has already started and runs on
    // without anyone awaiting it. The same pattern is used for the other tasks started from
    // signals.
    connect(canvas_, &FloorCanvas::tileLongPressed, this, [this](FloorTableList table, QPoint pos) {
        auto flow = showRaiseMenu(std::move(table), pos);
        Q_UNUSED(flow);
    });

    // Floors and the selected floor touch tabs, canvas and list, so they rebuild everything. The
    // listeners below are narrower: orders renew the list, table requests the canvas, and store
    // settings, providers and till name the header.
    tables_->floorList.listen(this, [this](const auto&) { rebuild(); });
    tables_->selectedFloorUuid.listen(this, [this](const auto&) { rebuild(); });
    tables_->openOrders.listen(this, [this](const auto&) { rebuildList(); });
    tables_->scheduledOrders.listen(this, [this](const auto&) { rebuildList(); });
    requests_->requestsByTable.listen(this, [this](const auto&) { rebuildCanvas(); });
    menu_->restaurantDetail.listen(this, [this](const auto&) { rebuildHeaderButtons(); });
    menu_->deliveryProviders.listen(this, [this](const auto&) { rebuildHeaderButtons(); });
    menu_->tillName.listen(this, [this](const auto&) { rebuildHeaderButtons(); });
    connect(opening_, &OrderOpening::orderEntryClosed, this, [this] {
        auto refresh = callApiData();
        Q_UNUSED(refresh);
    });
    // The flag is text, and just the value "true" asks for a refresh. One that arrives while a
    // refresh is running starts no second one.
    tables_->eventFlag.listen(this, [this](const QString& value) {
        if (value == QLatin1String("true") && !refreshRunning()) {
            auto refresh = triggerEventRefresh();
            Q_UNUSED(refresh);
        }
    });
    // The view chosen last: the cart controller keeps it for every home screen opened after.
    showBody(menu_->homeViewIndex.get() == 1);
    // Comes after showBody(), because the header's bar visibility on the phone and the list's
    // rebuild both ask which page is current.
    rebuild();
}

// started_ is set when start-up is scheduled, before the day cycle begins. A screen closed while
// still loading, or with the sign-in on top, therefore calls stopDayCycle without having called
// startDayCycle.
HomeScreen::~HomeScreen()
{
    if (started_ && services_.stopDayCycle)
        services_.stopDayCycle();
}

// Runs before body_ and the bottom bar exist, so it creates the fixed header parts and leaves
// headerButtons_ empty. rebuildHeaderButtons() fills that layout later, since it needs those
// widgets.
void HomeScreen::buildHeader()
{
    header_ = new QFrame(this);
    header_->setObjectName(QStringLiteral("homeHeader"));
    header_->setStyleSheet(QStringLiteral("#homeHeader { background: %1; }").arg(AppColor::css(AppColor::mainColor())));
    auto* layout = new QHBoxLayout(header_);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(6);
    auto* menuButton = flatButton(QStringLiteral("☰"), header_,
                                  QStringLiteral("QPushButton { color: white; background: transparent; border: none; "
                                                 "font-size: 28px; }"));
    menuButton->setAccessibleName(QStringLiteral("Menu"));
    // This size, like the bell's 56, is repeated as a plain number in headerButtonRoom() and has
    // to be changed there too.
    menuButton->setFixedSize(48, 48);
    connect(menuButton, &QPushButton::clicked, this, [this] {
        if (services_.openDrawer)
            services_.openDrawer(this);
    });
    layout->addWidget(menuButton);
    // The title cuts with "…" where the header's buttons leave it no room.
    title_ = new ElidedLine({}, {}, header_);
    title_->setObjectName(QStringLiteral("homeTitle"));
    title_->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 16px;"));
    layout->addWidget(title_, 1);
    headerButtons_ = new QHBoxLayout;
    headerButtons_->setSpacing(6);
    // The till has its buttons between title and bell; on the phone the same layout is added after
    // the bell, at the end of this method.
    if (!options_.phone)
        layout->addLayout(headerButtons_);
    auto* bell = new BellButton(header_);
    bell->setCursor(Qt::PointingHandCursor);
    bell->setFocusPolicy(Qt::NoFocus);
    bell->setObjectName(QStringLiteral("statusBell"));
    bell->setAccessibleName(QStringLiteral("Order status"));
    bell->setFixedSize(56, 56);
    connect(bell, &QPushButton::clicked, this, [this] {
        if (services_.openStatusDrawer)
            services_.openStatusDrawer(this);
        // The count is taken again once openStatusDrawer has returned, as lines may have changed
        // there.
        refreshBell();
    });
    bell_ = bell;
    // The badge is in no layout, so nothing moves it along with the bell. The filter reports the
    // bell's moves and resizes, and eventFilter() puts the badge back in place.
    bell->installEventFilter(this);
    // The badge sits over the bell's upper right corner, 4 beyond its edges.
    bellBadge_ = new QLabel(header_);
    bellBadge_->setObjectName(QStringLiteral("statusBadge"));
    bellBadge_->setAlignment(Qt::AlignCenter);
    // Clicks on the part of the bell covered by the badge pass through the label.
    bellBadge_->setAttribute(Qt::WA_TransparentForMouseEvents);
    bellBadge_->setStyleSheet(QStringLiteral("background: #E53935; color: white; font-weight: bold; font-size: 12px; "
                                             "border-radius: 10px; padding: 0 5px;"));
    bellBadge_->setMinimumSize(20, 20);
    bellBadge_->hide();
    layout->addWidget(bell);
    if (options_.phone)
        layout->addLayout(headerButtons_);  // the order-kind menu right of the bell
    // Lines the kitchen displays report: the badge follows every message.
    if (services_.kitchenLines)
        connect(services_.kitchenLines, &kds::ReceivedKdsOrders::received, this, [this] { refreshBell(); });
    if (services_.watchKdsLines)
        services_.watchKdsLines(this, [this] { refreshBell(); });
}

// A count from the services' own function wins, even when it is 0. The messages are counted just
// when that function is not set, and with neither source the result is 0, which hides the badge.
int HomeScreen::kdsLineCount() const
{
    if (services_.kdsLineCount)
        return services_.kdsLineCount();
    if (!services_.kitchenLines)
        return 0;
    // Without a kitchen order store: every line message the LAN server holds.
    int lines = 0;
    for (const auto& message : services_.kitchenLines->orders())
        if (message.is_object() && message.contains("itemDetailsJson") && message["itemDetailsJson"].is_string())
            ++lines;
    return lines;
}

// Counts anew on each call and keeps no number, so it may be called from any event as often as
// needed. 999 is shown as it is, 1000 as "999+".
void HomeScreen::refreshBell()
{
    if (!bellBadge_)
        return;
    const int count = kdsLineCount();
    bellBadge_->setVisible(count > 0);
    if (count <= 0)
        return;
    bellBadge_->setText(count > 999 ? QStringLiteral("999+") : QString::number(count));
    // adjustSize() gives the width the new text needs. The next line then sets the height to 20,
    // twice the border radius, and the width to at least 20: one digit gives a circle, longer
    // numbers a pill.
    bellBadge_->adjustSize();
    bellBadge_->resize(std::max(20, bellBadge_->width()), 20);
    placeBellBadge();
}

void HomeScreen::placeBellBadge()
{
    if (!bellBadge_ || !bell_)
        return;
    const QRect bell = bell_->geometry();
    // QRect::right() is the last pixel inside, hence the + 1. A bell at x 900, 56 wide, gives 955
    // + 1 + 4 = 960, so a badge 20 wide starts at 940. The outer min and max keep it inside the
    // header, which would cut it off.
    bellBadge_->move(std::max(0, std::min(header_->width() - bellBadge_->width(), bell.right() + 1 + 4 - bellBadge_->width())),
                     std::max(0, bell.top() - 4));
    bellBadge_->raise();
}

// Watches without consuming: the event goes on to the base class in every case, so the bell still
// handles its own move or resize.
bool HomeScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == bell_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeBellBadge();
    return QWidget::eventFilter(watched, event);
}

// Throws the buttons away and makes new ones from the current settings, so no button has to be
// updated in place. It also sets the title and the visibility of the bottom bar, which depend on
// the same settings. The phone branch returns early with its single menu button.
void HomeScreen::rebuildHeaderButtons()
{
    while (QLayoutItem* item = headerButtons_->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // Gone at once (no longer the header's), deleted on the next pass: a button may
            // be rebuilt from its own tap.
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        // takeAt() hands the item to the caller. The item does not own its widget, which is why
        // the two are deleted separately.
        delete item;
    }
    const bool captain = menu_->isCaptainTill();
    // The bottom bar: not for a store without dine-in, nor on a captain till that may not take dine-in.
    const auto& store = menu_->restaurantDetail.get();
    if (options_.phone) {
        // The switch unless the store has no dine-in (a missing setting shows it); the floor bar
        // only under the floor view.
        toggleRow_->setVisible(store.dineIn.value_or(true));
        bottomBar_->setVisible(!isListView());
    } else {
        // On the till the view toggle sits inside this bar and disappears with it, so the user
        // cannot switch views while it is hidden.
        bottomBar_->setVisible(store.dineIn.value_or(true) && !(captain && !store.allowCaptainDineInPostpaid));
    }
    const QString till = menu_->tillName.get().isEmpty() ? QStringLiteral("POS") : menu_->tillName.get();
    const QString titleText = QStringLiteral("Tabrune  (%1 %2)")
                                  .arg(captain ? QStringLiteral("Captain Till:-") : QStringLiteral("Cashier Till:-"), till);
    // The phone names the till without its kind.
    const QString phoneTitle = QStringLiteral("Tabrune  (Till Name:- %1)").arg(till);
    // wholeTitle_ has to be set before phoneTitleText() is called, which measures it.
    wholeTitle_ = options_.phone ? phoneTitle : titleText;
    title_->setWhole(options_.phone ? phoneTitleText() : titleText);
    title_->setToolTip(wholeTitle_);
    const auto& detail = menu_->restaurantDetail.get();
    // 6 % of the screen's height but at least 48: a height of 1000 gives 60, one of 700 gives 42
    // and so 48. Before the first layout the height may be 0, which also gives 48.
    const int h = std::max(48, height() > 0 ? int(height() * 0.06) : 48);
    auto add = [&](const QString& label, const QString& name, std::function<void()> tap) {
        auto* b = flatButton(label, header_, headerButtonStyle());
        b->setObjectName(name);
        // The accessible name is the first line of the label: "TakeAway Order\nPhone Order" is
        // announced as "TakeAway Order".
        b->setAccessibleName(label.section(QLatin1Char('\n'), 0, 0));
        b->setMinimumHeight(h);
        connect(b, &QPushButton::clicked, this, std::move(tap));
        headerButtons_->addWidget(b);
        return b;
    };
    const bool quick = QuickOrderService::canRaise(*menu_);
    if (options_.phone) {
        // The order kinds in one menu, each offered by the store's setting alone.
        auto* more = flatButton(QStringLiteral("⋮"), header_,
                                QStringLiteral("QPushButton { color: white; background: transparent; border: none; "
                                               "font-size: 32px; font-weight: bold; }"));
        more->setObjectName(QStringLiteral("orderKindMenu"));
        more->setAccessibleName(QStringLiteral("New order"));
        more->setFixedSize(48, 48);
        connect(more, &QPushButton::clicked, this, [this, more] {
            QMenu* menu = orderKindMenu();
            // Under the button, its right edge at the button's: it opens inside the window.
            menu->popup(more->mapToGlobal(QPoint(more->width() - menu->sizeHint().width(), more->height())));
        });
        headerButtons_->addWidget(more);
        return;
    }
    // Both the store's setting and at least one provider are needed. While the provider list is
    // empty the button is missing; the listener on deliveryProviders rebuilds the header when it
    // changes.
    if (detail.posAllowedThirdPartyDeliveryProvider && !menu_->deliveryProviders.get().isEmpty())
        add(QStringLiteral("Third Party Order"), QStringLiteral("thirdPartyOrder"),
            [this] {
                auto flow = thirdPartyOrderTap();
                Q_UNUSED(flow);
            });
    if (quick)
        add(QStringLiteral("Quick Order\nCounter Order"), QStringLiteral("quickOrder"), [this] { opening_->quickOrder(QString()); });
    // A missing setting counts as not offered. A captain till needs the store's takeaway setting
    // and its own permission, a cashier till just the first; delivery below follows the same rule.
    if (detail.takeaway.value_or(false) && (!captain || detail.allowCaptainTakeawayPostpaid))
        add(QStringLiteral("TakeAway Order\nPhone Order"), QStringLiteral("takeawayOrder"),
            [this] { opening_->quickOrder(QStringLiteral("TakeAway")); });
    if (detail.delivery.value_or(false) && (!captain || detail.allowCaptainDeliveryPostpaid))
        add(QStringLiteral("Delivery Order"), QStringLiteral("deliveryOrder"),
            [this] { opening_->quickOrder(QStringLiteral("HomeDelivery")); });
    if (!captain) {
        QPushButton* drawer = add(QStringLiteral("Cash Drawer"), QStringLiteral("cashDrawer"), [this] {
            if (services_.openCashDrawer)
                services_.openCashDrawer();
            else
                Utils::showToast(QStringLiteral("Cash drawer not available"));
        });
        // A till before its label.
        const int px = std::max(16, height() > 0 ? int(height() * 0.025) : 18);
        drawer->setIcon(QIcon(assets::tinted(assets::icon("drawer_cash"), QSize(px, px), AppColor::mainColor())));
        drawer->setIconSize(QSize(px, px));
    }
    // Comes last, since the fit depends on the widths of all buttons together, including the
    // drawer's icon.
    fitHeaderButtons(headerButtons_, headerButtonRoom());
}

// A width of 1280 leaves 1280 - 16 margins - 48 menu - 56 bell - 18 for three gaps of 6 - 90 title
// = 1052. The screen's own width is used, as the header spans it fully. In a narrow window the
// result can be negative; the buttons then end in their smallest form.
int HomeScreen::headerButtonRoom() const
{
    // The header less its margins, the menu button, the bell, the spaces between and the title.
    const auto* row = qobject_cast<QHBoxLayout*>(header_->layout());
    const QMargins m = row ? row->contentsMargins() : QMargins();
    return width() - m.left() - m.right() - 48 - 56 - 3 * (row ? row->spacing() : 0) - kTitleRoom;
}

void HomeScreen::rebuildFloorTabs()
{
    while (QLayoutItem* item = floorTabsLayout_->takeAt(0)) {
        // The stretch added at the end of the last build is taken out here as well; it has no
        // widget, hence the check.
        if (item->widget()) {
            item->widget()->hide();  // gone at once, deleted on the next pass
            item->widget()->deleteLater();
        }
        delete item;
    }
    const QString selected = tables_->selectedFloorUuid.get();
    for (const FloorDetailBean& floor : tables_->floorList.get()) {
        const QString title = floor.floorTitle.value_or(QString());
        // A floor titled "default", in any letter case, gets no tab, though rebuildCanvas() still
        // draws it when it is selected.
        if (title.toLower() == QLatin1String("default"))
            continue;
        const QString uuid = floor.uuid.value_or(QString());
        const bool isSelected = uuid == selected;
        auto* tab = flatButton(title.isEmpty() ? QStringLiteral("Floor") : title, floorTabs_,
                               QStringLiteral("QPushButton { background: white; border: none; border-top: 4px solid %1; "
                                              "color: %2; font-weight: bold; font-size: %3px; padding: 4px 12px; "
                                              "min-width: 60px; }")
                                   .arg(isSelected ? AppColor::css(AppColor::mainColor()) : QStringLiteral("#EEEEEE"),
                                        isSelected ? AppColor::css(AppColor::mainColor()) : QStringLiteral("black"),
                                        options_.phone ? QStringLiteral("16") : QStringLiteral("20")));
        tab->setObjectName(QStringLiteral("floorTab"));
        tab->setMinimumHeight(48);
        // The uuid is captured by value because the loop's floor is gone by the time of the tap.
        // The tables of the floor are asked for first, then the full refresh runs unawaited.
        connect(tab, &QPushButton::clicked, this, [this, uuid] {
            tables_->toolbarFloorUuid.set(uuid);
            tables_->loadTablesForFloor1(uuid);
            auto refresh = callApiData();
            Q_UNUSED(refresh);
        });
        floorTabsLayout_->addWidget(tab);
    }
    floorTabsLayout_->addStretch(1);
}

// Looks the selected floor up anew in the current list. When the selection is not in it, the
// canvas gets no floor. A floor without a uuid compares as empty text and matches an empty
// selection.
void HomeScreen::rebuildCanvas()
{
    std::optional<FloorDetailBean> shown;
    for (const FloorDetailBean& floor : tables_->floorList.get())
        if (floor.uuid.value_or(QString()) == tables_->selectedFloorUuid.get()) {
            shown = floor;
            break;
        }
    const bool captainWithoutDineIn = menu_->isCaptainTill() && !menu_->restaurantDetail.get().allowCaptainDineInPostpaid;
    // A captain till without dine-in permission gets no floor at all, even if one is selected. The
    // phone passes no request service, matching startUp(), which loads the requests for the till
    // layout alone.
    canvas_->setFloor(captainWithoutDineIn ? std::nullopt : shown, options_.phone ? nullptr : requests_);
}

void HomeScreen::rebuildList() { orders_->rebuild(isListView()); }

void HomeScreen::rebuild()
{
    rebuildHeaderButtons();
    rebuildFloorTabs();
    rebuildCanvas();
    rebuildList();
}

bool HomeScreen::isListView() const { return body_->currentIndex() == 1; }

// showBody() rebuilds the list when the page changes. The extra rebuild here covers the other
// case: a store without dine-in may show the list while the toggle still marks "Tables", so a tap
// on "List" changes the mark and not the page.
void HomeScreen::setListView(bool list)
{
    // This and the next line compare with the state before the tap, so they must be read before
    // the controller and the stack are changed.
    const bool sameBody = isListView() == list;
    const bool marked = menu_->homeViewMode.get() == (list ? QLatin1String("List") : QLatin1String("Tables"));
    menu_->setListView(list);  // the index, the flag and the switch's text ("Tables" / "List")
    showBody(list);
    // The empty-state picture follows the switch's text.
    if (sameBody && !marked && listLayout_)
        rebuildList();
}

// Sets the page and everything that depends on it, without writing to the controller. Calling it
// with the current view is cheap: it renews the toggle's styles and leaves the list alone, which
// resizeEvent() uses.
void HomeScreen::showBody(bool list)
{
    // Read before setCurrentIndex(); afterwards the two would be equal and the list would not be
    // rebuilt.
    const bool changed = isListView() != list;
    body_->setCurrentIndex(list ? 1 : 0);
    if (options_.phone && bottomBar_)
        bottomBar_->setVisible(!list);
    // The floor tabs belong to the floor view; in the list view their place stays empty. On the
    // till they follow the switch's text, which a store without dine-in leaves at "Tables".
    floorTabs_->setVisible(options_.phone ? !list : menu_->homeViewMode.get() == QLatin1String("Tables"));
    const QString main = AppColor::css(AppColor::mainColor());
    const QString selected = QStringLiteral("QPushButton { background: white; color: %1; border: none; border-radius: 23px; "
                                            "font-weight: bold; font-size: %3px; padding: 0 %2px; }")
                                 .arg(main)
                                 .arg(options_.phone ? 4 : 28)
                                 .arg(toggleFontPx_);
    // arg() replaces the lowest number first, not the first in the text. The padding is %1 and so
    // comes first here, although it stands last in the string.
    const QString other = QStringLiteral("QPushButton { background: transparent; color: white; border: none; "
                                         "font-weight: %2; font-size: %3px; padding: 0 %1px; }")
                              .arg(options_.phone ? 4 : 28)
                              .arg(options_.phone ? QStringLiteral("bold") : QStringLiteral("500"))
                              .arg(toggleFontPx_);
    // The switch marks the view last tapped, which the start-up may not have shown.
    const bool listMarked = menu_->homeViewMode.get() == QLatin1String("List");
    toggleTables_->setStyleSheet(listMarked ? other : selected);
    toggleList_->setStyleSheet(listMarked ? selected : other);
    if (changed && listLayout_)
        rebuildList();
}

// Measures with 16 px bold, the values the title's style sheet sets in buildHeader(), so both must
// change together. A width of 400 leaves a room of 220; under 260 the room stays at 80. The till's
// name is cut just when it is wider than that room itself.
QString HomeScreen::phoneTitleText() const
{
    // The whole title when it fits the header, else the till's name alone (cut at its end).
    QFont font = title_->font();
    font.setPixelSize(16);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int room = std::max(80, width() - 180);
    const QString whole = wholeTitle_;
    if (metrics.horizontalAdvance(whole) <= room)
        return whole;
    const QString till = menu_->tillName.get().isEmpty() ? QStringLiteral("POS") : menu_->tillName.get();
    return metrics.elidedText(till, Qt::ElideRight, room);
}

// The texts are both the menu's labels and the values handed to OrderOpening::phoneOrderKind(), so
// rewording one changes what that method receives. Missing settings count as not offered; the
// result is empty when none is set.
QStringList HomeScreen::phoneOrderKinds() const
{
    const auto& detail = menu_->restaurantDetail.get();
    QStringList kinds;
    if (detail.qsr.value_or(false))
        kinds << QStringLiteral("QSR Order");
    if (detail.takeaway.value_or(false))
        kinds << QStringLiteral("Takeaway Order");
    if (detail.delivery.value_or(false))
        kinds << QStringLiteral("Delivery Order");
    return kinds;
}

QMenu* HomeScreen::orderKindMenu()
{
    auto* menu = new QMenu(this);
    // A new menu is made for each opening and deletes itself when it closes, so the pointer must
    // not be kept after that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("orderKindPopup"));
    menu->setStyleSheet(QStringLiteral("QMenu { background: white; font-size: 16px; } QMenu::item { min-height: 48px; padding: 0 20px; }"));
    for (const QString& kind : phoneOrderKinds()) {
        QPointer<HomeScreen> self(this);
        connect(menu->addAction(kind), &QAction::triggered, this, [self, kind] {
            // After the popup has gone.
            QTimer::singleShot(0, self.data(), [self, kind] {
                if (self)
                    self->opening_->phoneOrderKind(kind);
            });
        });
    }
    return menu;
}

OrderRows HomeScreen::thirdPartyOrders(const OrderRows& open)
{
    OrderRows out;
    // A provider text that is empty or just spaces counts as none. Matching rows keep their order.
    for (const OrderRow& row : open)
        if (!cellText(row, "deliveryProvider").trimmed().isEmpty())
            out << row;
    return out;
}

void HomeScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_ || !options_.startOnShow)
        return;
    // Set before the timer fires, so hiding and showing the screen again in between does not queue
    // a second start. The zero timer lets the show event finish before loading begins.
    started_ = true;
    QTimer::singleShot(0, this, [this] {
        auto flow = startUp();
        Q_UNUSED(flow);
    });
}

// Sizes that are shares of the window are set here, each with a lower limit. The header takes 10 %
// of the height but at least 64: 800 gives 80, 600 gives 64.
void HomeScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    header_->setFixedHeight(std::max(64, int(height() * 0.10)));
    if (options_.phone) {
        // The switch: half the screen wide, each half 22 % of it, labels at 1.8 % of the height.
        viewToggle_->setFixedWidth(std::max(200, int(width() * 0.5)));
        for (QAbstractButton* half : {toggleTables_, toggleList_})
            half->setFixedWidth(std::max(94, int(width() * 0.22)));
        // Must be set before showBody(), which writes this size into the styles of both halves. A
        // height of 900 gives 16; the limit of 14 applies at small heights.
        toggleFontPx_ = std::max(14, int(height() * 0.018));
        showBody(isListView());
    }
    if (options_.phone) {
        title_->setWhole(phoneTitleText());
        title_->setToolTip(wholeTitle_);
    } else {
        // The till refits the existing buttons instead of making new ones, so a button's minimum
        // height stays as it was at the last header rebuild.
        fitHeaderButtons(headerButtons_, headerButtonRoom());
    }
    refreshBell();
    // The cards follow the width: rebuild when a row takes another number of cards.
    const int columns = home::orderGridColumns(std::max(150, width() - 40));
    // Comparing the column count avoids rebuilding all cards for every pixel while the window is
    // dragged.
    if (columns != listColumns_) {
        listColumns_ = columns;
        rebuildList();
    }
}

// Escape or the back key quits when pressed twice within 2000 ms. After a press at 5000, one at
// 6500 quits; one at 7000 is exactly 2000 later and counts as a first press again, with a new
// toast. Other keys go to the base class.
void HomeScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape && event->key() != Qt::Key_Back) {
        QWidget::keyPressEvent(event);
        return;
    }
    const qint64 now = Clock::instance().nowMs();
    if (!lastBack_ || now - *lastBack_ >= 2000) {
        lastBack_ = now;
        Utils::showToast(QStringLiteral("Press back again to exit"));
        return;
    }
    QApplication::quit();
}

// ---------------------------------------------------------------- start-up

QCoro::Task<> HomeScreen::startUp()
{
    // The screen may be deleted while the coroutine waits. The pointer then turns null and is
    // checked after the wait, before any member is used.
    QPointer<HomeScreen> self(this);
    // Also set here for a start without the show event; a later showEvent() then does not start
    // again.
    started_ = true;
    // The till layout's floor shows the tables' pending requests: read while the rest loads.
    if (!options_.phone) {
        auto loading = requests_->load();  // not awaited: the floor follows the lists
        Q_UNUSED(loading);
    }
    if (services_.logins)
        services_.logins->current().getBrandImage();
    // callApi() returns no result, so the steps below also run after a load that failed.
    co_await callApi();
    if (!self)
        co_return;
    // Other tills of the store: one scan now (the discovery service keeps what it finds).
    if (services_.scanTills)
        services_.scanTills();
    refreshBell();
    // Not while the employee sign-in stands over this screen: the screen the sign-in opens runs it.
    const bool welcomeOnTop = options_.welcomeOnTop || property(routes::welcomeOnTopProperty).toBool();
    if (!welcomeOnTop && services_.startDayCycle)
        services_.startDayCycle();
}

// Loads the data, then decides which view to show. A failed load returns before any change, so the
// screen keeps the view and content it had.
QCoro::Task<> HomeScreen::callApi()
{
    QPointer<HomeScreen> self(this);
    const bool loaded = co_await loading_->callApi();
    if (!loaded || !self)
        co_return;
    // A missing setting counts as no dine-in here and opens the list, while rebuildHeaderButtons()
    // treats it as dine-in and keeps the toggle visible.
    const bool dineIn = menu_->restaurantDetail.get().dineIn.value_or(false);
    if (!dineIn)
        menu_->homeViewIndex.set(1);
    if (options_.phone) {
        // A dine-in store keeps the view chosen last; the switch's text is left as it was.
        if (dineIn)
            menu_->isListView.set(false);
        showBody(menu_->homeViewIndex.get() == 1);
    } else {
        // A store without dine-in opens on the list; the switch's text stays as it was.
        if (!dineIn)
            menu_->isListView.set(true);
        showBody(menu_->homeViewIndex.get() == 1);
    }
    // Needed even after showBody(), which renews the list just when the page changes and does not
    // touch header buttons, tabs or canvas.
    rebuild();
}

// Plain forwarding without a co_await: the caller awaits the helper's own task, and nothing of the
// screen is touched afterwards. callApi() differs, as it works on the screen after its wait and so
// needs the guard.
QCoro::Task<> HomeScreen::callApiData() { return loading_->callApiData(); }

QCoro::Task<> HomeScreen::triggerEventRefresh() { return loading_->triggerEventRefresh(); }

bool HomeScreen::refreshRunning() const { return loading_->refreshRunning(); }

// ---------------------------------------------------------------- orders and tables

bool HomeScreen::navigating() const { return opening_->navigating(); }

bool HomeScreen::startTab(const FloorTableList& table, const QString& name, const QString& covers, const QString& mobile,
                          const QString& instruction)
{
    return opening_->startTab(table, name, covers, mobile, instruction);
}

// The row is the caller's copy and is moved on, so the forwarding adds no second copy. The task
// methods below pass their arguments in the same way.
QCoro::Task<bool> HomeScreen::openOrder(OrderRow order) { return opening_->openOrder(std::move(order)); }

QCoro::Task<> HomeScreen::thirdPartyOrderTap() { return opening_->thirdPartyOrderTap(); }

void HomeScreen::tableTapped(const FloorTableList& table) { actions_->tableTapped(table); }

void HomeScreen::openStartDialog(const FloorTableList& table) { actions_->openStartDialog(table); }

QCoro::Task<> HomeScreen::openTableOrders(FloorTableList table) { return actions_->openTableOrders(std::move(table)); }

void HomeScreen::openSwitchDialog(const QString& orderId, const QString& currentTableId)
{
    actions_->openSwitchDialog(orderId, currentTableId);
}

QCoro::Task<> HomeScreen::getOrderItemList(QString orderId) { return actions_->getOrderItemList(std::move(orderId)); }

QCoro::Task<TableSwitchOutcome> HomeScreen::confirmSwitch(QString orderId, QString currentTableId, FloorTableList target)
{
    return actions_->confirmSwitch(std::move(orderId), std::move(currentTableId), std::move(target));
}

QCoro::Task<> HomeScreen::showRaiseMenu(FloorTableList table, QPoint globalPos)
{
    return actions_->showRaiseMenu(std::move(table), globalPos);
}

// ---------------------------------------------------------------- the two screens

TabScreen::TabScreen(HomeServices services, bool cashOut, bool welcomeOnTop, QWidget* parent)
    : HomeScreen(Options{.phone = false, .cashOut = cashOut, .welcomeOnTop = welcomeOnTop}, std::move(services), parent)
{
}

// Sets just the phone flag; cashOut and welcomeOnTop keep the defaults of Options.
TabMobileScreen::TabMobileScreen(HomeServices services, QWidget* parent)
    : HomeScreen(Options{.phone = true}, std::move(services), parent)
{
}

// Each factory holds its own copy of the services and passes a copy to every screen it builds, so
// one screen's set is not used up by the next. It has to run before either route is opened, or the
// registry has no factory from here to build it.
void registerHomeScreens(HomeServices services)
{
    RouteRegistry::setFactory(routes::home, [services] { return new TabScreen(services); });
    RouteRegistry::setFactory(routes::homeMobile, [services] { return new TabMobileScreen(services); });
}

}  // namespace tabrune
