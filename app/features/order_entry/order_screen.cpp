/*
 * Builds the order-taking page in three shapes, a tablet page with menu and cart side by side, a
 * phone menu and a phone cart, all drawn from one shared menu controller. The constructor lays out
 * the widgets and hooks listeners to the controller's values; start() then opens the order, and
 * the values it changes drive the rebuild and refresh methods. Taps go the other way, into the
 * controller or into the action routines and hooks of the services object, and their effects come
 * back through the listeners. Database and network work runs in coroutines that are often not
 * awaited, so code after a wait checks that the screen still exists before using it. The phone
 * cart sits above the phone menu and leaves the shared cart alone when it closes, while the other
 * two shapes clear it.
 */
#include "features/order_entry/order_screen.h"
#include "shared/ui/scroll_area.h"
#include "features/order_entry/tax_info_dialog.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "core/navigation/navigator.h"
#include "features/access/drawer_access.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "features/order_sync/cart_loader_service.h"
#include "data/repositories/menu_repository.h"
#include "data/repositories/order_merge_repository.h"
#include "features/customer/customer_controller.h"
#include "features/cart/menu_list_controller.h"
#include "features/item_entry/item_dialog.h"
#include "features/order_entry/order_delete_dialog.h"
#include "features/order_entry/order_dialogs.h"
#include "features/order_entry/order_entry_widgets.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/dimen.h"
#include "shared/ui/toasts.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace tabrune::order_entry {

namespace {

// Dark grey fill of the secondary buttons, such as Edit, the tablet token chip and Pay where it
// stands beside the save button.
const QColor kDark(0x42, 0x42, 0x42);

// A share of the recorded screen width in whole pixels, with the fraction cut off: 0.12 of 1280 is
// 153.6 and gives 153. Widgets sized with it pair it with std::max so that a narrow window cannot
// shrink them below a usable width; 0.12 of 800 gives 96, and the category column then takes its
// floor of 112.
int sw(double share) { return static_cast<int>(Dimen::dynamicScreenWidth() * share); }

// The phone cart's tab-name chip: a fifth of the screen, at least 120 wide; its text is cut to
// the same width less the chip's padding.
int phoneTabNameWidth() { return std::max(120, sw(0.20)); }
// Used both in the button's style sheet and in the width arithmetic of refreshPhoneCart(), which
// takes it off twice, left and right: a chip 120 wide leaves 100 for the name. Writing the number
// separately in either place would let the elided text and the real padding drift apart.
constexpr int kHeaderButtonPadding = 10;
int sh(double share) { return static_cast<int>(Dimen::dynamicScreenHeight() * share); }

// The button is created without a parent; the layout it is added to gives it one. Callers that
// need another look replace or extend the style sheet afterwards, so later calls to
// setStyleSheet() must repeat whatever they want to keep from here.
QPushButton* headerButton(const QString& text, const QColor& fill, const QColor& ink = Qt::white)
{
    auto* b = new QPushButton(text);
    b->setMinimumHeight(40);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:6px;font-size:15px;"
                                    "font-weight:600;padding:0 %3px;}")
                         .arg(AppColor::css(fill), AppColor::css(ink))
                         .arg(kHeaderButtonPadding));
    return b;
}

// The visible text is a lone symbol, so the accessible name is what tells a screen reader, or a
// test, what the button does.
QToolButton* iconButton(const QString& glyph, const QString& name)
{
    auto* b = new QToolButton;
    b->setText(glyph);
    b->setAccessibleName(name);
    b->setFixedSize(48, 48);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QToolButton{border:none;color:white;font-size:22px;font-weight:bold;}"));
    return b;
}

// Connects nothing itself, because the two bars react differently to typing: the tablet waits for
// a pause before it searches, the phone searches at once.
QLineEdit* searchBox(QWidget* parent)
{
    auto* f = new QLineEdit(parent);
    f->setObjectName(QStringLiteral("menuSearch"));
    f->setPlaceholderText(QStringLiteral("Search"));
    f->setMinimumHeight(40);
    f->setStyleSheet(QStringLiteral("QLineEdit{background:white;border:none;border-radius:6px;padding:0 10px;font-size:16px;}"));
    return f;
}

// The categories in the order the column shows them, with their position in the controller's list.
std::vector<std::pair<int, records::menu::CategoryDetail>> sortedCategories(const MenuListController& menu)
{
    // The int kept beside each category is its position in the unsorted controller list.
    // selectedCategoryIndex and handleTap() count in that list, so a tile has to pass on this
    // number and not its place on screen.
    std::vector<std::pair<int, records::menu::CategoryDetail>> sorted;
    const auto& list = menu.categoryList.get();
    for (int i = 0; i < list.size(); ++i)
        sorted.emplace_back(i, list[i]);
    // A category without a sort order counts as 0, and the stable sort leaves equal ones in list
    // order. With sort orders 2, none and 0 at positions 0, 1 and 2, the tiles come out as
    // positions 1, 2, 0.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second.sortOrder.value_or(0) < b.second.sortOrder.value_or(0); });
    return sorted;
}

// The controller keeps rows as variant maps while the repository works on DbRow, so the cells are
// converted one by one into new rows. The source maps are left unchanged.
DbRows toDbRows(const RowMaps& maps)
{
    DbRows rows;
    rows.reserve(static_cast<size_t>(maps.size()));
    for (const RowMap& map : maps) {
        DbRow row;
        for (auto it = map.begin(); it != map.end(); ++it)
            row.set(it.key(), DbValue::fromVariant(it.value()));
        rows.push_back(row);
    }
    return rows;
}

RowMaps itemsOfCategory(const MenuListController& menu, const QString& uuid)
{
    // Four controller lists are converted for one call, and the answer is converted back below.
    // That cost is why refreshMenuArea() remembers which category it has loaded and skips the
    // query when nothing relevant changed.
    const DbRows rows = data::MenuRepository::getMenuItemsByCategoryUuid(uuid, toDbRows(menu.sellableItems()), toDbRows(menu.menuCategoryRows.get()),
                                                             menu.menuBuilderCheck.get() == QLatin1String("true"),
                                                             toDbRows(menu.menuItems.get()), toDbRows(menu.thirdPartyMenuRows.get()));
    RowMaps maps;
    for (const DbRow& row : rows) {
        RowMap map;
        for (const auto& [name, value] : row.cells())
            map.insert(name, value.toVariant());
        maps << map;
    }
    return maps;
}

// Selects a category the way the column's tap does: clears the search, stores the choice.
void selectCategory(MenuListController& menu, int index)
{
    const auto& list = menu.categoryList.get();
    // A tile may outlive the list it was built from, and a search sets the selected index to -1,
    // so a position outside the current list is ignored instead of being read.
    if (index < 0 || index >= list.size())
        return;
    menu.handleTap(index, list[index].title.value_or(QString()));
}

// Works on the controller and on its own copy of the arguments, never on the screen, because the
// widget may be closed while a step is waiting. The steps are awaited in turn: item data, the menu
// builder flag, the categories, then the order itself. Loading stays true from the first step to
// the last, which keeps the spinners up in the meantime.
QCoro::Task<> openAndLoad(MenuListController* menu, OrderEntryArgs args, OrderLayout layout)
{
    menu->isLoading.set(true);
    auto items = menu->preloadItemData();
    (void)co_await std::move(items);
    auto builder = menu->getMenuBuilderValue();
    (void)co_await std::move(builder);
    auto categories = menu->loadMenuCategoriesFromDb();
    co_await std::move(categories);
    OpenOrderRequest opening{args.customerName, args.cookingInstruction, args.tableUuid, args.orderId,
                             args.covers, args.tableNumber, args.undoSettlement, args.mobileNo, args.tableInstruction};
    auto open = openOrder(*menu, opening);
    co_await std::move(open);
    // With nothing selected yet, the first category as displayed is chosen, which need not be
    // position 0 of the controller's list. The test for an empty list has to come first, since
    // front() on an empty vector is undefined.
    if (menu->selectedCategoryUuid.get().isEmpty() && !menu->categoryList.get().isEmpty())
        selectCategory(*menu, sortedCategories(*menu).front().first);
    // The order's schedule, not waited for.
    auto schedule = layout == OrderLayout::phoneMenu ? loadPhoneOrderSchedule(*menu, args.orderId)
                                                     : loadOrderSchedule(*menu, args.orderId);
    // A QCoro task starts running when it is called and goes on after its handle is dropped, so
    // the schedule may still arrive after loading has been set to false below.
    Q_UNUSED(schedule);
    menu->isLoading.set(false);
}

// A button whose action is being started: a small progress indicator in place of its text.
QPushButton* busyButton(QPushButton* button)
{
    // The text is emptied because the spinner's layout lies on top of the button and both would be
    // drawn. The button must not have a layout yet, as a widget takes only one; the callers pass
    // buttons they have just created.
    button->setText(QString());
    auto* inside = new QHBoxLayout(button);
    inside->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new BusySpinner(Qt::white, 2);
    spinner->setObjectName(QStringLiteral("orderButtonBusy"));
    spinner->setFixedSize(22, 22);
    inside->addWidget(spinner, 0, Qt::AlignCenter);
    return button;
}

// Drops the cart's order when it never got a line nor a payment, on its own: the screen that
// asked may be gone before the database has answered. Nothing is said either way (the order is
// empty).
QCoro::Task<> dropEmptyOrder(MenuListController& cart)
{
    // The shared pointer lives in the coroutine's frame, so the loader stays alive until
    // clearOrderId() has answered, even when the page that asked for it has been closed.
    auto loader = std::make_shared<order_sync::CartLoaderService>(cart);
    const DbStatus dropped = co_await loader->clearOrderId();
    Q_UNUSED(dropped);
}

}  // namespace

// ======================= the screen and its layouts =======================

MenuScreen::MenuScreen(OrderEntryServices& services, OrderEntryArgs args, OrderLayout layout, QWidget* parent)
    : QWidget(parent), services_(services), args_(std::move(args)), layout_(layout), menu_(services.menu)
{
    setAutoFillBackground(true);
    // The search text belongs to the controller and not to the widget. Text left from an earlier
    // page would make refreshMenuArea() open on search results instead of a category.
    menu_.searchText.set({});
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);

    switch (layout_) {
    case OrderLayout::tablet: {
        setObjectName(QStringLiteral("MenuScreen"));
        // The relative sizes of the order screens and their dialogs follow the window of now.
        Dimen::record(nullptr);
        // These two values outlive the widget, as they belong to the controller and to the
        // services, so the tablet page resets them each time it is built.
        menu_.movedToOrderIds.clear();
        services_.actions.placedLineVoided = false;
        // Typing restarts the timer, so a quick run of letters costs one search: three keys
        // pressed 100 ms apart lead to a single searchMenuItems() call 200 ms after the last one.
        searchDebounce_.setSingleShot(true);
        searchDebounce_.setInterval(200);
        connect(&searchDebounce_, &QTimer::timeout, this, [this] { menu_.searchMenuItems(); });
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(buildTopBar());
        auto* body = new QHBoxLayout;
        body->setSpacing(0);
        // Holds the category column and the item grid together, so that refreshMenuArea() can hide
        // both at once. It shares its place in the row with the "No Menu Available" label, and
        // exactly one of the two is shown, depending on the menu builder flag.
        detail_ = new QWidget;
        auto* detailRow = new QHBoxLayout(detail_);
        detailRow->setContentsMargins(0, 0, 0, 0);
        detailRow->setSpacing(4);
        // Stays empty here; rebuildCategories() puts a fresh content widget into it whenever the
        // list, the selection or the loading state changes.
        categoryScroll_ = new QScrollArea;
        categoryScroll_->setWidgetResizable(true);
        categoryScroll_->setFrameShape(QFrame::NoFrame);
        categoryScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        categoryScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        categoryScroll_->setFixedWidth(std::max(112, sw(0.12)));
        detailRow->addWidget(categoryScroll_);
        menuArea_ = new MenuArea(false);
        menuArea_->onItemTap = [this](const RowMap& item) { onItemTap(item); };
        detailRow->addWidget(menuArea_, 1);
        noMenu_ = new QLabel(QStringLiteral("No Menu Available"));
        noMenu_->setAlignment(Qt::AlignCenter);
        noMenu_->setStyleSheet(QStringLiteral("font-size:20px;font-weight:bold;color:#424242;"));
        body->addWidget(detail_, 1);
        body->addWidget(noMenu_, 1);
        body->addWidget(buildCartPanel());
        column->addLayout(body, 1);
        break;
    }
    case OrderLayout::phoneMenu: {
        setObjectName(QStringLiteral("MenuMobileScreen"));
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(buildPhoneMenuBar());
        categoryScroll_ = verticalScrollArea();
        categoryScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        categoryScroll_->setFixedHeight(std::max(80, sh(0.15)));
        // The strip has no scroll bar: it is swiped sideways to reach the tiles past the edge.
        swipeToScroll(categoryScroll_);
        column->addWidget(categoryScroll_);
        menuArea_ = new MenuArea(true);
        menuArea_->onItemTap = [this](const RowMap& item) { onItemTap(item); };
        column->addWidget(menuArea_, 1);
        // Created without text, because the icon, the badge and the label are child widgets in a
        // layout of the button's own. refreshPhoneBar() hides the whole bar while the cart is
        // empty.
        cartBar_ = actionButton(QString(), AppColor::mainColor());
        cartBar_->setObjectName(QStringLiteral("addToCart"));
        cartBar_->setAccessibleName(QStringLiteral("Add to Cart"));
        cartBar_->setMinimumHeight(56);
        {
            // A cart icon with a small dark badge of the number of lines, then the label.
            auto* inside = new QHBoxLayout(cartBar_);
            inside->setContentsMargins(12, 0, 12, 0);
            inside->setSpacing(8);
            inside->addStretch(1);
            auto* icon = new QLabel;
            icon->setPixmap(assets::tinted(assets::icon("cart"), {26, 26}, Qt::white));
            // Lets a press pass through to the button underneath. The badge and the label get the
            // same attribute, so the full width of the bar reacts as one button.
            icon->setAttribute(Qt::WA_TransparentForMouseEvents);
            inside->addWidget(icon);
            cartCount_ = new QLabel;
            cartCount_->setObjectName(QStringLiteral("cartCount"));
            cartCount_->setAlignment(Qt::AlignCenter);
            cartCount_->setMinimumSize(24, 24);
            cartCount_->setStyleSheet(QStringLiteral("background:#212121;color:white;border-radius:12px;font-size:12px;"
                                                     "font-weight:bold;padding:0 6px;"));
            cartCount_->setAttribute(Qt::WA_TransparentForMouseEvents);
            inside->addWidget(cartCount_, 0, Qt::AlignVCenter);
            auto* text = new QLabel(QStringLiteral("Add to Cart"));
            text->setObjectName(QStringLiteral("addToCartText"));
            text->setStyleSheet(QStringLiteral("color:white;font-size:16px;font-weight:600;background:transparent;"));
            text->setAttribute(Qt::WA_TransparentForMouseEvents);
            inside->addWidget(text);
            inside->addStretch(1);
        }
        column->addWidget(cartBar_);
        connect(cartBar_, &QPushButton::clicked, this, [this] {
            // Customer name and order id are read from the controller at the moment of the tap,
            // since they may have changed since this page opened. The table and the user remain
            // those the page was opened with. The cart page's start() hands the order, name and
            // table values to openOrder() again.
            OrderEntryArgs cartArgs;
            cartArgs.customerName = menu_.customerName.get();
            cartArgs.orderId = menu_.orderId.get();
            cartArgs.tableNumber = args_.tableNumber;
            cartArgs.tableUuid = args_.tableUuid;
            cartArgs.userUuid = args_.userUuid;
            auto* cart = new CartMobileScreen(services_, cartArgs);
            if (Navigator* nav = Navigator::instance())
                nav->push(cart, QStringLiteral("CartMobileScreen"));
        });
        break;
    }
    case OrderLayout::phoneCart:
        setObjectName(QStringLiteral("CartMobileScreen"));
        column->setContentsMargins(0, 0, 0, 8);
        column->setSpacing(6);
        buildPhoneCartPage(column);
        break;
    }

    // What each part shows follows the controller's values.
    if (menuArea_) {
        // The tablet and the phone menu create a menu area and the phone cart does not, so this
        // whole group of listeners is skipped there. The end of loading has to refresh both parts,
        // because each of them may be showing a spinner.
        menu_.isLoading.listen(this, [this](bool) {
            rebuildCategories();
            refreshMenuArea();
        });
        menu_.categoryList.listen(this, [this](const auto&) { rebuildCategories(); });
        menu_.selectedCategoryIndex.listen(this, [this](int) { rebuildCategories(); });
        menu_.selectedCategoryUuid.listen(this, [this](const QString&) { refreshMenuArea(); });
        menu_.menuBuilderCheck.listen(this, [this](const QString&) { refreshMenuArea(); });
        menu_.searchResults.listen(this, [this](const RowMaps&) { refreshMenuArea(); });
        // The phone's test for an already loaded category looks at the category and the order type
        // alone, so it has to be reset here for new items to appear. The tablet needs no reset, as
        // its test also compares the number of menu items.
        menu_.menuItems.listen(this, [this](const RowMaps&) {
            if (layout_ == OrderLayout::phoneMenu)
                loadedCategory_.clear();
            refreshMenuArea();
        });
        menu_.searchText.listen(this, [this](const QString& text) {
            // A tap on an item or a cart line ends the search: the field empties with it, and
            // a search still waiting to run is dropped.
            if (text.isEmpty() && search_ && !search_->text().isEmpty()) {
                // The signals are blocked because clear() would otherwise run the field's own text
                // handler, which sets the selected category back to 0 and so would undo the choice
                // of a tile that has just been tapped.
                searchDebounce_.stop();
                const QSignalBlocker quiet(search_);
                search_->clear();
            }
            if (clear_)
                clear_->setVisible(!text.isEmpty());
            refreshMenuArea();
        });
    }
    switch (layout_) {
    case OrderLayout::tablet: {
        // refreshCart() ends with the footer, so a change of lines updates the totals and buttons
        // too. The tax and surcharge totals arrive as separate values and leave the line list
        // untouched, hence the lighter refreshFooter() for them.
        menu_.cartItems.listen(this, [this](const RowMaps&) { refreshCart(); });
        menu_.isCartLoading.listen(this, [this](bool) { refreshCart(); });
        menu_.cartTaxTotal.listen(this, [this](double) { refreshFooter(); });
        menu_.cartSurchargeTotal.listen(this, [this](double) { refreshFooter(); });
        // The order type reaches three places: the title and chips in the header, the pre-paid
        // rule behind the footer's buttons and KOT note, and the item grid, which is drawn for one
        // order type and has to be loaded again for another.
        menu_.orderType.listen(this, [this](const QString&) {
            refreshHeader();
            refreshFooter();
            refreshMenuArea();
        });
        for (Observable<QString>* value : {&menu_.customerName, &menu_.tokenNumber, &menu_.tableTitle,
                                           &menu_.thirdPartyProviderUuid, &menu_.thirdPartyProviderName})
            value->listen(this, [this](const QString&) { refreshHeader(); });
        services_.actions.busy.listen(this, [this](bool) { refreshFooter(); });
        // Another employee signed in: the lines' actions follow their rights.
        menu_.employeeUuid.listen(this, [this](const QString&) { refreshCart(); });
        // Only the Schedule box follows these (a full footer rebuild would move the cart list).
        auto schedule = [this] {
            totals_->setSchedule(menu_.restaurantDetail.get().scheduleOrder.value_or(false), menu_.isOrderScheduled.get());
        };
        menu_.isOrderScheduled.listen(this, [schedule](bool) { schedule(); });
        menu_.restaurantDetail.listen(this, [schedule](const auto&) { schedule(); });
        // First fill, from whatever the controller holds at this point. The footer has no call of
        // its own because refreshCart() includes it.
        rebuildCategories();
        refreshMenuArea();
        refreshHeader();
        refreshCart();
        break;
    }
    case OrderLayout::phoneMenu:
        menu_.cartItems.listen(this, [this](const RowMaps&) { refreshPhoneBar(); });
        for (Observable<QString>* value : {&menu_.tokenNumber, &menu_.orderType})
            value->listen(this, [this](const QString&) { refreshPhoneBar(); });
        menu_.orderType.listen(this, [this](const QString&) { refreshMenuArea(); });
        rebuildCategories();
        refreshMenuArea();
        refreshPhoneBar();
        break;
    case OrderLayout::phoneCart:
        // The cart page has no separate header and footer refresh: refreshPhoneCart() redraws the
        // lines, totals, title and buttons in one go, so nearly all of its listeners lead there.
        menu_.cartItems.listen(this, [this](const RowMaps&) { refreshPhoneCart(); });
        // The end of a reload scrolls to the last line when the cart asks for it.
        menu_.isCartLoading.listen(this, [this](bool loading) {
            if (!loading)
                scrollCartIfAsked();
        });
        menu_.cartTaxTotal.listen(this, [this](double) { refreshPhoneCart(); });
        menu_.cartSurchargeTotal.listen(this, [this](double) { refreshPhoneCart(); });
        services_.actions.busy.listen(this, [this](bool) { refreshPhoneCart(); });
        menu_.employeeUuid.listen(this, [this](const QString&) { refreshPhoneCart(); });
        for (Observable<QString>* value : {&menu_.orderType, &menu_.tokenNumber, &menu_.customerName, &menu_.tableTitle})
            value->listen(this, [this](const QString&) { refreshPhoneCart(); });
        menu_.isOrderScheduled.listen(this, [this](bool) { refreshPhoneCart(); });
        menu_.restaurantDetail.listen(this, [this](const auto&) { refreshPhoneCart(); });
        refreshPhoneCart();
        break;
    }
    // Started from the event loop, so the constructor has returned, derived parts included, before
    // the order begins to open. The timer has this screen as its context and does not fire if the
    // screen is destroyed first. With the flag off, whoever created the screen has to call
    // start().
    if (services_.screensStartThemselves)
        QTimer::singleShot(0, this, [this] { start(); });
}

// Clearing is put off to the event loop and not done inside the destructor, where listeners of a
// half-destroyed widget could still be called.
MenuScreen::~MenuScreen()
{
    // The cart page leaves the cart to the menu page below it.
    if (layout_ == OrderLayout::phoneCart)
        return;
    // The next screen starts from an empty cart (unless the controller has gone meanwhile).
    const std::weak_ptr<int> alive = menu_.liveness();
    // The timer cannot use this screen as its context, since the screen is gone when it fires. The
    // weak pointer takes over that job: if the controller's token has expired, the lambda returns
    // before it touches the raw pointer.
    MenuListController* menu = &menu_;
    QTimer::singleShot(0, [alive, menu] {
        if (alive.expired())
            return;
        menu->clearCart();
    });
}

// Takes one of two ways. The tablet and the phone menu load the whole menu and then the order
// through openAndLoad(); the cart page, opened over a menu that is already loaded, opens just the
// order and then its schedule. The scan's handle is kept in a member, so a second start() does not
// begin another scan.
QCoro::Task<> MenuScreen::start()
{
    // The kitchen displays are looked for beside the opening, not waited for.
    if (services_.startDisplayScan && !displayScan_)
        displayScan_ = services_.startDisplayScan();
    if (layout_ != OrderLayout::phoneCart) {
        co_await openAndLoad(&menu_, args_, layout_);
        co_return;
    }
    OpenOrderRequest opening;
    opening.orderId = args_.orderId;
    opening.customerName = args_.customerName;
    opening.tableUuid = args_.tableUuid;
    opening.tableTitle = args_.tableNumber;
    QPointer<MenuScreen> self(this);
    // The controller pointer and the order id are copied out before the wait, so the steps after
    // it need nothing from the widget except the check that it still exists.
    MenuListController* menu = &menu_;
    const QString orderId = args_.orderId;
    auto open = openOrder(menu_, opening);
    co_await std::move(open);
    if (!self)
        co_return;
    // The cart page's own schedule load writes nothing.
    auto schedule = loadCartPageSchedule(*menu, orderId);
    co_await std::move(schedule);
}

// Worked out anew on each call from the current order type and the restaurant's three post-paid
// settings. A change of either therefore shows at the next refresh or tap, with no stored flag to
// keep in step.
bool MenuScreen::prePaid() const
{
    const auto& detail = menu_.restaurantDetail.get();
    return isPrePaidOrder(menu_.orderType.get(), {detail.dineInPostPaid, detail.takeAwayPostPaid, detail.deliveryPostPaid});
}

// The check on the current widget matters because callers get here after waits or from delayed
// actions: if another page has been pushed meanwhile, a bare pop() would close that page instead
// of this one. Without a navigator nothing happens.
void MenuScreen::popIfOnTop()
{
    if (Navigator* nav = Navigator::instance(); nav && nav->currentWidget() == this)
        nav->pop();
}
QWidget* MenuScreen::buildTopBar()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("menuTopBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the colour on the bar itself. A bare background rule would be
    // inherited by the buttons and the field inside it.
    bar->setStyleSheet(QStringLiteral("#menuTopBar{background:%1;}").arg(AppColor::css(AppColor::mainColor())));
    bar->setFixedHeight(std::max(56, sh(0.07)));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 8, 2);
    row->setSpacing(8);
    auto* left = new QHBoxLayout;
    QToolButton* drawer = iconButton(QStringLiteral("\u2630"), QStringLiteral("Open menu"));
    drawer->setObjectName(QStringLiteral("orderDrawerButton"));
    connect(drawer, &QToolButton::clicked, this, [this] {
        if (services_.openDrawer)
            services_.openDrawer(this);
    });
    left->addWidget(drawer);
    auto* title = new QLabel(QStringLiteral("Menu"));
    title->setStyleSheet(QStringLiteral("color:white;font-size:20px;font-weight:bold;"));
    left->addWidget(title);
    left->addStretch(1);
    search_ = searchBox(bar);
    search_->setFixedWidth(std::max(200, sw(0.25)));
    left->addWidget(search_);
    clear_ = iconButton(QStringLiteral("\u2715"), QStringLiteral("Clear search"));
    clear_->setStyleSheet(QStringLiteral("QToolButton{border:none;color:white;font-size:14px;font-weight:bold;}"
                                         "QToolButton{background:#C62828;border-radius:14px;margin:10px;}"));
    // Hidden until there is something to clear; the searchText listener in the constructor shows
    // and hides it with the text.
    clear_->hide();
    left->addWidget(clear_);
    row->addLayout(left, 1);
    connect(search_, &QLineEdit::textChanged, this, &MenuScreen::onSearchChanged);
    search_->installEventFilter(this);  // its focus leaving is logged
    connect(clear_, &QToolButton::clicked, this, [this] {
        searchDebounce_.stop();
        menu_.selectedCategoryIndex.set(0);
        search_->clear();
        menu_.searchText.set({});
        search_->clearFocus();
    });

    // The cart header's tab bar: tab name, "Edit", token or table, close.
    auto* right = new QHBoxLayout;
    right->setSpacing(6);
    tabName_ = headerButton(QString(), Qt::white, QColor(0x21, 0x21, 0x21));
    tabName_->setObjectName(QStringLiteral("tabNameBox"));
    tabName_->setStyleSheet(tabName_->styleSheet() + QStringLiteral("QPushButton{text-align:left;}"));
    // With the Ignored policy a long customer name cannot push the bar wider: the button takes the
    // room that is left over and its size hint has no say.
    tabName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    right->addWidget(tabName_, 1);
    editButton_ = headerButton(QStringLiteral("Edit"), kDark);
    editButton_->setObjectName(QStringLiteral("headerEdit"));
    right->addWidget(editButton_);
    tokenChip_ = headerButton(QString(), kDark);
    tokenChip_->setObjectName(QStringLiteral("tokenChip"));
    // The chip sizes to its token ("A-17"), so the tab name keeps the room for a whole name.
    tokenChip_->setMinimumWidth(72);
    // refreshHeader() reads this maximum to decide where the token text is cut, so the limit has
    // to be set before the header is first refreshed.
    tokenChip_->setMaximumWidth(std::max(110, sw(0.12)));
    tokenChip_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    right->addWidget(tokenChip_);
    QToolButton* close = iconButton(QStringLiteral("\u2715"), QStringLiteral("Close order"));
    close->setObjectName(QStringLiteral("closeOrder"));
    right->addWidget(close);
    auto* rightBox = new QWidget;
    rightBox->setLayout(right);
    // Same formula as the cart panel's width in buildCartPanel(), so this part of the bar lines up
    // with the cart below it. Change both together.
    rightBox->setFixedWidth(std::max(360, sw(0.30)));
    right->setContentsMargins(0, 0, 0, 0);
    row->addWidget(rightBox);
    connect(tabName_, &QPushButton::clicked, this, &MenuScreen::tapTabName);
    connect(editButton_, &QPushButton::clicked, this, &MenuScreen::tapEdit);
    connect(tokenChip_, &QPushButton::clicked, this, &MenuScreen::tapTokenChip);
    // The task is dropped, so quick repeated taps would start several runs; closing_ makes the
    // later ones return at once.
    connect(close, &QToolButton::clicked, this, [this] { closeMenu(); });
    return bar;
}

QWidget* MenuScreen::buildCartPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("cartPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#cartPanel{background:white;border-left:1px solid #BDBDBD;}"));
    panel->setFixedWidth(std::max(360, sw(0.30)));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 6);
    column->setSpacing(0);
    // The whole strip is one button with the title and the pencil as labels inside it, so a tap
    // anywhere on it reaches tapOrderStrip(). That method decides whether the order type may
    // change.
    auto* strip = new QPushButton;
    strip->setObjectName(QStringLiteral("orderTypeStrip"));
    strip->setFlat(true);
    strip->setFixedHeight(std::max(40, sh(0.05)));
    strip->setStyleSheet(QStringLiteral("QPushButton{background:#F5F5F5;border:none;border-bottom:1px solid #E0E0E0;}"));
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(12, 0, 12, 0);
    strip_ = new QLabel;
    strip_->setAlignment(Qt::AlignCenter);
    strip_->setStyleSheet(QStringLiteral("font-size:16px;font-weight:bold;color:#212121;"));
    stripEdit_ = new QLabel(QStringLiteral("\u270E"));
    stripEdit_->setStyleSheet(QStringLiteral("font-size:18px;color:#424242;"));
    // A spacer as wide as the edit icon balances it, so the title sits in the middle; both go
    // when the order type cannot be changed.
    stripSpacer_ = new QWidget;
    stripSpacer_->setFixedWidth(stripEdit_->sizeHint().width());
    stripRow->addWidget(stripSpacer_);
    stripRow->addWidget(strip_, 1);
    stripRow->addWidget(stripEdit_);
    connect(strip, &QPushButton::clicked, this, &MenuScreen::tapOrderStrip);
    column->addWidget(strip);

    column->addWidget(buildCartList(), 1);

    totals_ = new TotalsBox;
    totals_->setInfoAction([this] { showTaxInfoDialog(); });
    totals_->setStyleSheet(QStringLiteral("#totalsBox{border-top:1px solid #E0E0E0;}"));
    // The controller is updated first, so the screen follows the tick at once, and the database
    // write runs on behind it. Unlike the phone cart, the tablet stores the chosen date and time
    // together with the tick.
    totals_->onScheduleChanged = [this](bool ticked) {
        menu_.isOrderScheduled.set(ticked);
        auto store = storeScheduleChoice(args_.orderId, ticked, menu_.scheduleDateTime.get());  // not awaited
        Q_UNUSED(store);
    };
    column->addWidget(totals_);
    // Left empty here. rebuildOrderButtons() fills the row and casts its layout back to
    // QHBoxLayout, so the layout must keep that type.
    buttonRow_ = new QWidget;
    auto* buttons = new QHBoxLayout(buttonRow_);
    buttons->setContentsMargins(10, 4, 10, 0);
    buttons->setSpacing(8);
    column->addWidget(buttonRow_);
    kotNote_ = new QLabel;
    kotNote_->setObjectName(QStringLiteral("kotNote"));
    kotNote_->setContentsMargins(12, 2, 12, 0);
    column->addWidget(kotNote_);
    return panel;
}

// Shared by the tablet panel and the phone cart. Just the phone flag is known at this point;
// currency, order type and the right to void arrive later, with the setOptions() call of each
// refresh.
CartLineList* MenuScreen::buildCartList()
{
    CartLineRow::Options options;
    options.phone = isPhone();
    cartList_ = new CartLineList(options);
    cartList_->onTap = [this](CartLineRow* row) { lineTap(actionContext(), row->line()); };
    // On the tablet the row's revealed action buttons are folded away before the action runs. The
    // phone skips that step, and it also gets no move action, as onMove is left unset below.
    cartList_->onFirstAction = [this](CartLineRow* row) {
        if (!isPhone())
            row->revealActions(false);
        lineFirstAction(actionContext(), row->line());
    };
    if (!isPhone())
        cartList_->onMove = [this](CartLineRow* row) {
            row->revealActions(false);
            lineMove(actionContext(), row->line());
        };
    return cartList_;
}

// The right to void is asked for again at each refresh and not stored. That is how the listeners
// on employeeUuid change what the lines offer when another employee signs in.
CartLineRow::Options MenuScreen::cartLineOptions() const
{
    CartLineRow::Options options;
    options.phone = isPhone();
    options.currency = menu_.currencySymbol.get();
    options.orderType = menu_.orderType.get();
    options.canVoid = DrawerAccess::currentAllowsAction(ActionPermission::voidItem);
    return options;
}

// Bundles what the shared line, save and pay routines need. The phone passes an empty
// undo-settlement value and true for the last flag, while the tablet passes on the value it was
// opened with.
CartActionContext MenuScreen::actionContext()
{
    if (isPhone())
        return {&services_, this, {}, true};
    return {&services_, this, args_.undoSettlement, false};
}

// An order has a table only while it has no token and is dine-in; an order type not yet set does
// not rule a table out. With token "17" the result is empty even if a table uuid is still stored.
// Otherwise the controller's table wins over the one the screen was opened with.
QString MenuScreen::currentTableUuid() const
{
    if (!menu_.tokenNumber.get().trimmed().isEmpty())
        return {};
    if (!menu_.orderType.get().isEmpty() && menu_.orderType.get() != QLatin1String("DineIn"))
        return {};
    if (!menu_.tableUuid.get().isEmpty())
        return menu_.tableUuid.get();
    return args_.tableUuid;
}

PlainItemContext MenuScreen::itemContext() const
{
    if (isPhone()) {
        // The phone pages carry the header they were opened with.
        PlainItemContext own;
        own.userUuid = args_.userUuid;
        own.tableUuid = args_.tableUuid;
        own.covers = args_.covers;
        own.customerName = args_.customerName;
        own.tableInstruction = args_.tableInstruction;
        own.cookingInstruction = args_.cookingInstruction;
        own.mobileNumber = args_.mobileNo;
        return own;
    }
    // The covers are text in the controller. "4" gives 4 and "0" is a valid number that gives 0,
    // while empty or non-numeric text clears ok and falls back to the covers the screen was opened
    // with.
    bool ok = false;
    const qint64 covers = menu_.covers.get().toLongLong(&ok);
    PlainItemContext c;
    c.userUuid = args_.userUuid;
    c.tableUuid = currentTableUuid();
    c.covers = ok ? covers : args_.covers;
    // The controller's value comes first because the header can be edited while the screen is
    // open. This and the three lines like it fall back to the opening values when the controller
    // has none.
    c.customerName = menu_.customerName.get().isEmpty() ? args_.customerName : menu_.customerName.get();
    c.tableInstruction = menu_.tableInstruction.get().isEmpty() ? args_.tableInstruction : menu_.tableInstruction.get();
    c.cookingInstruction = menu_.cookingInstruction.get().isEmpty() ? args_.cookingInstruction : menu_.cookingInstruction.get();
    c.mobileNumber = menu_.mobileNumber.get().isEmpty() ? args_.mobileNo : menu_.mobileNumber.get();
    return c;
}

// Builds a complete new strip of tiles and swaps it in with setWidget(), which deletes the
// previous content, tiles included. Pointers to tiles must therefore not be kept across a call.
// During a search the selected index is -1, which matches no position, so no tile is highlighted.
void MenuScreen::rebuildCategories()
{
    // A column beside the items on the tablet, a strip above them on the phone.
    const bool phone = isPhone();
    auto* content = new QWidget;
    QBoxLayout* line = phone ? static_cast<QBoxLayout*>(new QHBoxLayout(content)) : new QVBoxLayout(content);
    line->setContentsMargins(phone ? 4 : 6, phone ? 4 : 6, phone ? 4 : 6, phone ? 4 : 6);
    line->setSpacing(6);
    const Qt::Alignment place = phone ? Qt::Alignment() : Qt::AlignHCenter;
    const QString brandImage = services_.brandImage ? services_.brandImage() : QString();
    // A spinner while the categories of the opening are still coming.
    if (menu_.isLoading.get() && menu_.categoryList.get().isEmpty()) {
        // Shown only while loading with no categories at all. Once some exist, a reload keeps the
        // tiles on screen, and a finished load that found none still shows the MISC tile.
        auto* spinner = new BusySpinner(AppColor::mainColor(), 4);
        spinner->setObjectName(QStringLiteral("categoriesLoading"));
        spinner->setFixedSize(36, 36);
        line->addWidget(spinner, 0, Qt::AlignCenter);
        line->addStretch(1);
        categoryScroll_->setWidget(content);
        return;
    }
    for (const auto& [index, category] : sortedCategories(menu_)) {
        const QString title = category.title.value_or(QString());
        const bool selected = menu_.selectedCategoryIndex.get() == index;
        CategoryTile* tile = phone ? static_cast<CategoryTile*>(new CustomMobileContainer(title, selected))
                                   : new CustomContainer(title, selected);
        tile->setObjectName(QStringLiteral("categoryTile"));
        tile->setBrandImage(brandImage);
        const int at = index;
        connect(tile, &QAbstractButton::clicked, this, [this, at] { tapCategory(at); });
        line->addWidget(tile, 0, place);
    }
    // Stands after the categories and is never drawn as selected: it opens the dialog for a free
    // line and leaves the chosen category as it is.
    CategoryTile* misc = phone ? static_cast<CategoryTile*>(new CustomMobileContainer(QStringLiteral("MISC"), false))
                               : new CustomContainer(QStringLiteral("MISC"), false);
    if (!phone)
        misc->setObjectName(QStringLiteral("miscTile"));
    connect(misc, &QAbstractButton::clicked, this, &MenuScreen::onMiscTap);
    line->addWidget(misc, 0, place);
    line->addStretch(1);
    // The column (the strip) stays where staff scrolled it: a tap on a tile far down (or far
    // along) keeps that tile in view.
    const QPoint kept(categoryScroll_->horizontalScrollBar()->value(), categoryScroll_->verticalScrollBar()->value());
    categoryScroll_->setWidget(content);
    const auto restore = [scroll = categoryScroll_, kept] {
        scroll->horizontalScrollBar()->setValue(kept.x());
        scroll->verticalScrollBar()->setValue(kept.y());
    };
    // Called twice on purpose. A scroll bar limits setValue() to its current range, and the new
    // content may not have its full size yet, so this first call may fall short. The call from the
    // event loop below then reaches the kept position.
    restore();
    // Once the new tiles are laid out the range is known.
    QTimer::singleShot(0, categoryScroll_, restore);
}

void MenuScreen::tapCategory(int index)
{
    if (isPhone()) {
        selectCategory(menu_, index);
        return;
    }
    // A search still waiting is dropped and the field is emptied with its signals off, because
    // onSearchChanged() would set the selection to 0 and start the timer again. The phone does
    // none of this here: its field is emptied by the searchText listener.
    searchDebounce_.stop();
    search_->blockSignals(true);
    search_->clear();
    search_->blockSignals(false);
    selectCategory(menu_, index);
}

// Picks what the item area shows, in a fixed order: no menu, then search results, then a waiting
// state without a category, then the chosen category's grid. It is called from many listeners, so
// the last case has to be cheap when nothing changed, which the loaded values take care of.
void MenuScreen::refreshMenuArea()
{
    menuArea_->setShowImages(menu_.restaurantDetail.get().showImage.value_or(false));
    if (layout_ == OrderLayout::phoneMenu) {
        if (menu_.menuBuilderCheck.get() != QLatin1String("true")) {
            menuArea_->showMessage(QStringLiteral("No Menu Available"));
            loadedCategory_.clear();
            return;
        }
        const GridShape shape = phoneGridShape(menu_.restaurantDetail.get().posItemTileNumberCount);
        if (!menu_.searchText.get().isEmpty()) {
            // Forgetting the loaded category marks the grid as replaced. Take category A on
            // screen, then a search: when the text is cleared, A no longer matches the empty
            // loaded value and its grid is built again. Without this line the test below would
            // find A already loaded and the old results would stay.
            loadedCategory_.clear();
            menuArea_->showResults(menu_.searchResults.get(), menu_.orderType.get(), shape);
            return;
        }
        const QString uuid = menu_.selectedCategoryUuid.get();
        if (uuid.isEmpty()) {
            // No category chosen yet: a spinner while the menu loads.
            loadedCategory_.clear();
            if (menu_.isLoading.get())
                menuArea_->showLoading();
            return;
        }
        // Category and order type are the whole test on the phone. New menu items get past it
        // because their listener empties loadedCategory_ beforehand.
        if (uuid == loadedCategory_ && menu_.orderType.get() == loadedOrderType_)
            return;
        loadedCategory_ = uuid;
        loadedOrderType_ = menu_.orderType.get();
        categoryRows_ = itemsOfCategory(menu_, uuid);
        menuArea_->showCategory(categoryRows_, menu_.orderType.get(), shape);
        return;
    }
    const bool builder = menu_.menuBuilderCheck.get() == QLatin1String("true");
    // The grid is hidden here, not emptied, so the loaded values stay true and the same category
    // needs no new query when the menu builder is switched on again.
    detail_->setVisible(builder);
    noMenu_->setVisible(!builder);
    if (!builder)
        return;
    const GridShape shape = tabletGridShape(menu_.restaurantDetail.get().posItemTileNumberCount);
    // No category chosen yet: a spinner while the menu loads.
    const auto waiting = [this] {
        loadedCategory_.clear();
        if (menu_.isLoading.get())
            menuArea_->showLoading();
        else
            menuArea_->showMessage(QString());
    };
    if (!menu_.searchText.get().isEmpty()) {
        loadedCategory_.clear();
        // The tablet shows no results until a category has been chosen, which also covers a search
        // typed while the menu is loading. The phone shows results without this condition.
        if (menu_.selectedCategoryUuid.get().isEmpty())
            waiting();
        else
            menuArea_->showResults(menu_.searchResults.get(), menu_.orderType.get(), shape);
        return;
    }
    const QString uuid = menu_.selectedCategoryUuid.get();
    if (uuid.isEmpty()) {
        waiting();
        return;
    }
    // One query per category and menu size: other rebuilds keep the grid.
    if (uuid == loadedCategory_ && menu_.menuItems.get().size() == loadedMenuSize_ && menu_.orderType.get() == loadedOrderType_)
        return;
    // The three loaded values are stored together with the rows they describe. If the menu grows
    // from 120 to 121 items, the size no longer matches and the category is queried again.
    loadedCategory_ = uuid;
    loadedOrderType_ = menu_.orderType.get();
    loadedMenuSize_ = static_cast<int>(menu_.menuItems.get().size());
    categoryRows_ = itemsOfCategory(menu_, uuid);
    menuArea_->showCategory(categoryRows_, menu_.orderType.get(), shape);
}

// Typing "Tea" sets the index to -1, so no tile is highlighted, and the search text to "tea"; an
// emptied field selects index 0 again. The text change refreshes the item area at once through its
// listener, while the search itself waits for the timer.
void MenuScreen::onSearchChanged(const QString& text)
{
    qDebug().noquote() << QStringLiteral("[SEARCH_KB] onChanged \"%1\" focus=%2").arg(text).arg(search_ && search_->hasFocus());
    menu_.selectedCategoryIndex.set(text.isEmpty() ? 0 : -1);
    menu_.searchText.set(text.toLower());
    searchDebounce_.start();
}

void MenuScreen::onItemTap(const RowMap& item)
{
    // An item card does nothing while an item or edit dialog is open or being prepared.
    if (item_entry::isItemDialogOpen())
        return;
    MenuItemTap tap;
    tap.item = item;
    // The flag travels through the screen's arguments as text, and only the exact string "true"
    // counts as set.
    tap.undoSettlement = args_.undoSettlement == QLatin1String("true");
    if (isPhone()) {
        qDebug().noquote() << "dietaryLabels: " + item.value(QStringLiteral("dietary")).toString();
        qDebug().noquote() << "condimentList: " + item.value(QStringLiteral("condimentList")).toString();
        qDebug().noquote() << "UNDO SETTLE FLAG: " + args_.undoSettlement;
    } else {
        qDebug().noquote() << "datata = " + customizationUuids(item).join(QStringLiteral(", "));
    }
    // The table, covers and customer details are collected at the tap, so a line added now carries
    // the header as it stands now and not as it was when the page opened.
    tap.header = itemContext();
    if (!isPhone())
        tap.screenOrderId = args_.orderId;
    services_.tapItem(this, std::move(tap));  // not awaited: the dialog answers later
}

// Bridges the tile's plain click signal to the coroutine, which runs on by itself after its handle
// is dropped.
void MenuScreen::onMiscTap()
{
    auto opening = openMisc();  // not awaited
    Q_UNUSED(opening);
}

QCoro::Task<> MenuScreen::openMisc()
{
    // A new misc line starts unpacked, on the store's taxes as stored now, with none chosen.
    QPointer<MenuScreen> self(this);
    menu_.isPack.set(false);
    auto loading = menu_.loadTaxes();
    // The wait makes the dialog open on taxes that have just been read. If the read fails the
    // error is reported as recoverable and the dialog still opens, so staff can go on with the
    // line.
    const DbStatus loaded = co_await std::move(loading);
    if (!self)
        co_return;
    if (!loaded)
        AppErrors::report(loaded.error().message, {}, QStringLiteral("MenuScreen.loadTaxes"), ErrorSeverity::recoverable);
    menu_.miscSelectedTaxes.set({});
    if (auto& open = services_.openMiscItem)
        open(this, itemContext());
}

// The options go in before the lines, so that the list already has the current currency, order
// type and rights when it receives them.
void MenuScreen::refreshCart()
{
    const RowMaps& lines = menu_.cartItems.get();
    cartList_->setOptions(cartLineOptions());
    cartList_->setLines(lines, menu_.isCartLoading.get());
    scrollCartIfAsked();
    refreshFooter();
}

void MenuScreen::scrollCartIfAsked()
{
    // Scrolled once the reload has ended, so that the lines it brings are the ones shown.
    if (menu_.scrollCartToEnd.get() && !menu_.cartItems.get().isEmpty() && !menu_.isCartLoading.get()) {
        QPointer<MenuScreen> self(this);
        // Waits one turn of the event loop so that new rows can be laid out and the end of the
        // list is known. The request is cleared only after the scroll has been done.
        QTimer::singleShot(0, this, [self] {
            if (self) {
                self->cartList_->scrollToEnd();
                self->menu_.scrollCartToEnd.set(false);
            }
        });
    }
}

// Derives everything below the cart lines from the current values: totals, schedule box, buttons
// and the KOT note. It is safe to think of it as repeatable, since it keeps no state except the
// key of the buttons last built.
void MenuScreen::refreshFooter()
{
    const RowMaps& lines = menu_.cartItems.get();
    const QString currency = menu_.currencySymbol.get();
    const CartTotals totals = cartTotals(lines, menu_.cartTaxTotal.get(), menu_.cartSurchargeTotal.get());
    totals_->setTotals(totals, currency, totals.surcharge != 0);
    const auto& detail = menu_.restaurantDetail.get();
    totals_->setSchedule(detail.scheduleOrder.value_or(false), menu_.isOrderScheduled.get());
    const bool none = nothingLive(lines);
    const bool paidFirst = prePaid();
    const bool busy = services_.actions.busy.get();
    const bool platform = !menu_.thirdPartyProviderUuid.get().isEmpty();
    const QString saveText = isOrderPlaced(lines) ? QStringLiteral("Update Order") : QStringLiteral("Place Order");
    const QString payText = platform ? QStringLiteral("Settle Now") : QStringLiteral("Pay");

    // Two kinds of till are treated alike here: a captain's till and one whose device type reads
    // "nosettlement" in any letter case. buttonLayout() gets them as one condition, next to
    // whether the cart has a live line and whether the order is paid first.
    const ButtonLayout shape = buttonLayout(none, menu_.isCaptainTill() || menu_.tillDeviceType.get().compare(QLatin1String("nosettlement"), Qt::CaseInsensitive) == 0,
                                            paidFirst);
    // The buttons are built again only when what they show changed (not on every cart line).
    const QString buttonsKey = QStringLiteral("%1|%2|%3|%4").arg(static_cast<int>(shape)).arg(saveText, payText).arg(busy);
    if (buttonsKey != buttonsKey_) {
        buttonsKey_ = buttonsKey;
        rebuildOrderButtons(shape, saveText, payText, busy);
    }
    // Runs on each refresh, also when the row was kept, and covers buttons that have only just
    // been built. While an action is starting, none of them can be pressed.
    for (QPushButton* b : orderButtons())
        b->setEnabled(!busy);
    const auto note = kotNote(none, detail.kot.value_or(false), paidFirst, detail.autoPrintKot.value_or(false));
    kotNote_->setVisible(note.has_value());
    if (note) {
        kotNote_->setText(note->text);
        const QString style = QStringLiteral("font-size:13px;font-weight:600;color:%1;").arg(note->good ? QStringLiteral("#2E7D32") : QStringLiteral("#C62828"));
        // Setting a style sheet makes Qt work out the widget's style again even when the text is
        // the same, so it is set only on a real change of colour.
        if (kotNote_->styleSheet() != style)
            kotNote_->setStyleSheet(style);
    }
}

void MenuScreen::showTaxInfoDialog()
{
    auto show = TaxInfoDialog::show(this, menu_.orderId.get(), menu_.currencySymbol.get());
    Q_UNUSED(show);
}

void MenuScreen::rebuildOrderButtons(ButtonLayout shape, const QString& saveText, const QString& payText, bool busy)
{
    auto* layout = static_cast<QHBoxLayout*>(buttonRow_->layout());
    // The old buttons go after the event that may be running in one of them.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            // Taking the parent away at once matters as much as the late deletion: orderButtons()
            // searches the row's children, and it would otherwise still find the old buttons until
            // the event loop deletes them.
            old->setParent(nullptr);
            old->deleteLater();
        }
        // takeAt() hands the layout item over to the caller, and the item does not own its widget,
        // so the two are disposed of separately.
        delete item;
    }
    const QColor red(0xD3, 0x2F, 0x2F);
    switch (shape) {
    case ButtonLayout::deleteOnly: {
        // Offered only to staff who may delete orders (the tap asks again).
        if (!mayDeleteOrders())
            break;
        QPushButton* del = actionButton(QStringLiteral("Delete"), red);
        del->setObjectName(QStringLiteral("deleteOrder"));
        del->setIcon(QIcon(assets::tinted(assets::icon("delete"), {22, 22}, Qt::white)));
        del->setIconSize({22, 22});
        connect(del, &QPushButton::clicked, this, [this] {
            // The order id is checked when the button is pressed, not when it is built, because
            // the row may have been built before the order had one.
            if (menu_.orderId.get().isEmpty())
                return;
            if (auto& remove = services_.deleteOrder)
                remove(this);
        });
        layout->addWidget(del);
        break;
    }
    case ButtonLayout::saveOnly: {
        QPushButton* save = actionButton(saveText, AppColor::mainColor());
        // Save carries the spinner when it is the only button. Where Pay stands beside it, Pay
        // carries the spinner instead and Save is merely disabled by refreshFooter().
        if (busy)
            busyButton(save);
        save->setObjectName(QStringLiteral("saveOrder"));
        connect(save, &QPushButton::clicked, this, [this] { pressTabletSave(); });
        layout->addWidget(save);
        break;
    }
    case ButtonLayout::saveAndPay: {
        QPushButton* save = actionButton(saveText, AppColor::mainColor());
        save->setObjectName(QStringLiteral("saveOrder"));
        QPushButton* pay = actionButton(payText, kDark);
        if (busy)
            busyButton(pay);
        pay->setObjectName(QStringLiteral("payOrder"));
        connect(save, &QPushButton::clicked, this, [this] { pressTabletSave(); });
        connect(pay, &QPushButton::clicked, this, [this] { pressTabletPay(); });
        layout->addWidget(save, 1);
        layout->addWidget(pay, 1);
        break;
    }
    case ButtonLayout::payOnly: {
        QPushButton* pay = actionButton(payText, AppColor::mainColor());
        if (busy)
            busyButton(pay);
        pay->setObjectName(QStringLiteral("payOrder"));
        connect(pay, &QPushButton::clicked, this, [this] { pressTabletPay(); });
        layout->addWidget(pay);
        break;
    }
    }
}

// On the tablet the buttons come and go, so they are looked up in the row. The phone cart has
// three fixed ones and returns those not hidden. isHidden() is used because isVisible() would be
// false for all of them until the window itself is shown. The phone menu has no order buttons and
// gets an empty list.
QList<QPushButton*> MenuScreen::orderButtons() const
{
    if (layout_ == OrderLayout::tablet)
        return buttonRow_->findChildren<QPushButton*>();
    QList<QPushButton*> shown;
    if (layout_ == OrderLayout::phoneCart)
        for (QPushButton* b : {first_, pay_, closeTab_})
            if (!b->isHidden())
                shown << b;
    return shown;
}

QString MenuScreen::cartBadge() const { return cartCount_ ? cartCount_->text() : QString(); }

// Empty both on a layout without the note and while the note is hidden, since the label keeps its
// old text when it is hidden.
QString MenuScreen::kotNoteText() const { return !kotNote_ || kotNote_->isHidden() ? QString() : kotNote_->text(); }

QCoro::Task<> MenuScreen::pressTabletSave()
{
    // Saving may take a while and the page can be closed in the meantime, so after the wait the
    // code goes through this guarded pointer. Any outcome other than saved keeps the page open.
    // The hook, when set, decides where to go next; otherwise the page is popped, if it is still
    // on top.
    QPointer<MenuScreen> self(this);
    auto save = saveOrderAction(actionContext());
    const SaveOutcome outcome = co_await std::move(save);
    if (outcome != SaveOutcome::saved || !self)
        co_return;
    if (auto& leave = self->services_.afterPlaceOrder)
        leave(self);
    else if (Navigator* nav = Navigator::instance(); nav && nav->currentWidget() == self.data())
        nav->pop();
}

QCoro::Task<> MenuScreen::pressTabletPay()
{
    // The pre-paid rule and the third-party test are evaluated at the press, so the payment
    // follows the order type of that moment. The phone passes false for both in pressPay().
    auto pay = payOrderAction(actionContext(), prePaid(), !menu_.thirdPartyProviderUuid.get().isEmpty());
    co_await std::move(pay);
}

// For a third-party order the provider leads and the type follows in brackets, so provider P with
// type title T reads "P (T)"; if the type has no title, P stands alone. The edit pencil goes for
// home delivery and for third-party orders, the same two cases that tapOrderStrip() refuses.
void MenuScreen::refreshHeader()
{
    const QString type = menu_.orderType.get();
    const bool platform = !menu_.thirdPartyProviderUuid.get().isEmpty();
    QString title = orderTypeTitle(type);
    if (platform) {
        const QString provider = menu_.thirdPartyProviderName.get();
        title = title.isEmpty() ? provider : provider + QStringLiteral(" (") + title + QStringLiteral(")");
    }
    strip_->setText(title);
    stripEdit_->setVisible(type != QLatin1String("HomeDelivery") && !platform);
    // Follows isHidden() and not isVisible(), because the first refresh runs in the constructor,
    // when no part of the page is visible yet and isVisible() would always be false.
    stripSpacer_->setVisible(!stripEdit_->isHidden());
    const bool ownDelivery = type == QLatin1String("HomeDelivery") && !platform;
    const QString name = menu_.customerName.get().trimmed();
    tabName_->setText(name.isEmpty() ? QStringLiteral("Enter Tab Name") : name);
    tabName_->setStyleSheet(QStringLiteral("QPushButton{background:white;color:%1;border:none;border-radius:6px;font-size:15px;"
                                           "padding:0 10px;text-align:left;}")
                                .arg(name.isEmpty() ? QStringLiteral("#9E9E9E") : QStringLiteral("#212121")));
    editButton_->setVisible(!ownDelivery);
    const QString chip = tokenChipText(type, menu_.tableTitle.get(), menu_.tokenNumber.get());
    // Elided to the room the chip may grow to (its width before the first layout is too small).
    const int room = std::min(tokenChip_->maximumWidth(), 4000) - 16;
    tokenChip_->setText(QFontMetrics(tokenChip_->font()).elidedText(chip, Qt::ElideRight, room));
    tokenChip_->setToolTip(chip);
    // A store's own delivery order has no table to show, so its chip appears only once it has a
    // token.
    tokenChip_->setVisible(!(ownDelivery && menu_.tokenNumber.get().isEmpty()));
}

QString MenuScreen::stripTitle() const { return strip_ ? strip_->text() : QString(); }
QString MenuScreen::tokenChip() const { return !tokenChip_ || tokenChip_->isHidden() ? QString() : tokenChip_->toolTip(); }
QString MenuScreen::tabName() const { return tabName_ ? tabName_->text() : QString(); }

void MenuScreen::tapOrderStrip()
{
    const QString type = menu_.orderType.get();
    if (type == QLatin1String("HomeDelivery") || !menu_.thirdPartyProviderUuid.get().isEmpty())
        return;
    // The chooser answers later, when this page may be gone, so its callback goes through a
    // guarded pointer.
    QPointer<MenuScreen> self(this);
    showOrderTypeChooser(this, offeredOrderTypes(menu_), type, [self](QString chosen) {
        if (self)
            self->chooseOrderType(chosen);
    });
}

// Runs in steps that build on each other: store the new type, clear the details that belonged to
// the old one, then pass the details on. A failed step is reported and shown as a toast and the
// rest is skipped; if the clearing fails, the new type is already applied and stays. Choosing the
// current type does nothing, so its details are not cleared.
QCoro::Task<> MenuScreen::chooseOrderType(QString type)
{
    if (type == menu_.orderType.get())
        co_return;
    QPointer<MenuScreen> self(this);
    // Captures nothing from the screen, so a failure can still be reported and shown when the page
    // was closed during the wait.
    const auto refused = [](const DbStatus& status) {
        AppErrors::report(status.error().message, QString(), QStringLiteral("MenuScreen._onOrderTypeChosen"), ErrorSeverity::recoverable);
        Utils::showErrorToast(QStringLiteral("The order type could not be saved: ") + status.error().message);
    };
    auto apply = applyOrderType(menu_, type);
    const DbStatus applied = co_await std::move(apply);
    if (!applied)
        refused(applied);
    if (!applied || !self)
        co_return;
    // The customer form's special instruction belongs to the order type left behind.
    services_.customers.instructionField.clear();
    auto clear = clearDetailsOnOrderTypeChange(menu_);
    const DbStatus cleared = co_await std::move(clear);
    if (!cleared) {
        refused(cleared);
        co_return;
    }
    co_await services_.syncDetails(prePaid());
}

QCoro::Task<> MenuScreen::syncEdit()
{
    co_await services_.syncDetails(prePaid());
}

void MenuScreen::tapTabName()
{
    // The store's own delivery orders take their name from the customer form, so the box does not
    // react for them. A delivery from a third-party provider may be renamed here.
    if (menu_.orderType.get() == QLatin1String("HomeDelivery") && menu_.thirdPartyProviderUuid.get().isEmpty())
        return;
    QPointer<MenuScreen> self(this);
    MenuListController* menu = &menu_;
    CustomerController* customers = &services_.customers;
    showTabNameDialog(this, menu_.customerName.get(), [self, menu, customers](QString name) -> QCoro::Task<DbStatus> {
        // The customer form shows the new name too: "Edit" then confirm keeps it.
        customers->nameField.setText(name);
        auto apply = applyTabName(*menu, name);
        // The dialog gets the result of storing the name and can react to a failure. The details
        // are passed on only after a successful store and while the page still exists; that later
        // step has no influence on the status returned.
        const DbStatus done = co_await std::move(apply);
        if (done && self)
            co_await self->syncEdit();
        co_return done;
    });
}

void MenuScreen::tapTokenChip()
{
    if (menu_.orderType.get() == QLatin1String("HomeDelivery") && menu_.thirdPartyProviderUuid.get().isEmpty())
        return;
    QPointer<MenuScreen> self(this);
    // The callback runs after the dialog has changed the token or table, and it passes the edited
    // details on just as a new tab name does.
    showTokenOrTableDialog(this, services_, [self]() -> QCoro::Task<> {
        if (self)
            co_await self->syncEdit();
    });
}

// A dine-in order has tab details kept with the order and read from the database first; the other
// types go to the customer dialog, which is told the type. Without that hook the tap has no
// effect.
void MenuScreen::tapEdit()
{
    const QString type = menu_.orderType.get();
    if (type == QLatin1String("DineIn")) {
        auto open = openTabInfo();
        Q_UNUSED(open);
    } else if (auto& open = services_.openCustomerDialog) {
        open(this, type);
    }
}

void MenuScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (layout_ != OrderLayout::tablet)
        return;
    // Serves only the log line: the number shows how often the tablet page was resized, which
    // helps when tracing why the search field lost its focus.
    ++buildCount_;
    qDebug().noquote() << QStringLiteral("[SEARCH_KB] build() #%1 %2x%3 keyboard=0 focus=%4")
                              .arg(buildCount_)
                              .arg(width())
                              .arg(height())
                              .arg(search_ && search_->hasFocus());
}

bool MenuScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == search_ && event->type() == QEvent::FocusOut)
        qDebug().noquote() << "[SEARCH_KB] the search field lost the focus";
    // The event is only watched, not consumed. Returning true for it would keep the field from
    // handling its own loss of focus.
    return QWidget::eventFilter(watched, event);
}

void MenuScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape && event->key() != Qt::Key_Back) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepting the key stops it from travelling on to the parent widget, which could act on the
    // same press. Key_Back is the back button of Android devices and is treated like Escape.
    event->accept();
    switch (layout_) {
    case OrderLayout::tablet: {
        auto closing = closeMenu();  // not awaited: the routine guards itself against a second run
        Q_UNUSED(closing);
        break;
    }
    case OrderLayout::phoneMenu: back(); break;
    case OrderLayout::phoneCart: back(); break;
    }
}

// Leaves the tablet page in stages: an order already stored but without a live line is offered for
// deletion, otherwise the close routine decides whether the page may go. closing_ is set before
// the first wait, so a second tap or an Escape in the meantime returns at once.
QCoro::Task<> MenuScreen::closeMenu()
{
    if (closing_)
        co_return;
    closing_ = true;
    QPointer<MenuScreen> self(this);
    MenuListController* menu = &menu_;
    qDebug().noquote() << QStringLiteral("Close tapped, orderType=%1, isPrePaid=%2")
                              .arg(menu->orderType.get(), menu->isPrePaidOrder() ? QStringLiteral("true") : QStringLiteral("false"));
    // An order left with no live line is offered for deletion instead; the screen stays.
    const QString orderId = menu->orderId.get();
    if (!orderId.isEmpty()) {
        data::OrderMergeRepository merges(DatabaseHelper::instance());
        auto exists = merges.orderRowExists(orderId);
        const DbResult<bool> stored = co_await std::move(exists);
        if (!self)
            co_return;
        // An order that was never written to the database skips this part and simply closes. So
        // does one whose lookup failed, because the result is tested before it is read.
        if (stored && *stored) {
            // The lines are read again first, so the decision to offer deletion rests on what is
            // stored and not on a list that may be out of date.
            auto reload = menu->fetchCartData();
            (void)co_await std::move(reload);
            if (!self)
                co_return;
            if (nothingLive(menu->cartItems.get())) {
                // Released before the delete hook is called, because the page stays open in this
                // branch and a later tap on close has to work again.
                closing_ = false;
                if (auto& remove = services_.deleteOrder)
                    remove(this);
                co_return;
            }
        }
    }
    // Without a close routine the page leaves. With one, its answer decides, and false keeps the
    // page open.
    bool leave = true;
    if (auto& routine = services_.closeOrder) {
        auto close = routine(this);
        leave = co_await std::move(close);
    }
    if (!self)
        co_return;
    if (leave)
        if (Navigator* nav = Navigator::instance(); nav && nav->currentWidget() == self.data())
            nav->pop();
    // Checked once more because the pop above may have destroyed this page, and writing the member
    // would then touch freed memory.
    if (self)
        self->closing_ = false;
}

// ======================= the phone layout =======================

QWidget* MenuScreen::buildPhoneMenuBar()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("menuMobileBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#menuMobileBar{background:%1;}").arg(AppColor::css(AppColor::mainColor())));
    auto* barColumn = new QVBoxLayout(bar);
    barColumn->setContentsMargins(4, 4, 8, 6);
    auto* top = new QHBoxLayout;
    QToolButton* backButton = iconButton(QStringLiteral("\u2190"), QStringLiteral("Back"));
    top->addWidget(backButton);
    auto* title = new QLabel(QStringLiteral("Menu"));
    title->setStyleSheet(QStringLiteral("color:white;font-size:20px;font-weight:bold;"));
    top->addWidget(title, 1);
    editButton_ = headerButton(QStringLiteral("Edit"), kDark);
    editButton_->setObjectName(QStringLiteral("mobileEdit"));
    top->addWidget(editButton_);
    tokenChip_ = headerButton(QString(), kDark);
    tokenChip_->setObjectName(QStringLiteral("mobileTokenChip"));
    top->addWidget(tokenChip_);
    barColumn->addLayout(top);
    search_ = searchBox(bar);
    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(4);
    searchRow->addWidget(search_, 1);
    clear_ = iconButton(QStringLiteral("\u2715"), QStringLiteral("Clear search"));
    clear_->setStyleSheet(QStringLiteral("QToolButton{border:none;color:white;font-size:14px;font-weight:bold;}"
                                         "QToolButton{background:#C62828;border-radius:14px;margin:10px;}"));
    clear_->hide();
    searchRow->addWidget(clear_);
    barColumn->addLayout(searchRow);

    connect(backButton, &QToolButton::clicked, this, &MenuScreen::back);
    // Searches on every change of the text, without the tablet's pause. The index and the text are
    // set first, so that searchMenuItems() works with the new text.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        menu_.selectedCategoryIndex.set(text.isEmpty() ? 0 : -1);
        menu_.searchText.set(text.toLower());
        menu_.searchMenuItems();
    });
    connect(clear_, &QToolButton::clicked, this, [this] {
        menu_.selectedCategoryIndex.set(0);
        search_->clear();
        menu_.searchText.set({});
        Utils::keyWordFoucus(this);
    });
    // Edit leads to the tab details only for dine-in orders; openTabInfoOnPhone() answers other
    // types with a toast, in case the button is reached before refreshPhoneBar() has hidden it.
    connect(editButton_, &QPushButton::clicked, this, &MenuScreen::openTabInfoOnPhone);
    connect(tokenChip_, &QPushButton::clicked, this, [this] { showCounterOrderDialog(this, menu_); });
    return bar;
}

void MenuScreen::buildPhoneCartPage(QVBoxLayout* column)
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("cartMobileBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#cartMobileBar{background:%1;}").arg(AppColor::css(AppColor::mainColor())));
    auto* top = new QHBoxLayout(bar);
    top->setContentsMargins(4, 4, 8, 4);
    QToolButton* backButton = iconButton(QStringLiteral("\u2190"), QStringLiteral("Back"));
    top->addWidget(backButton);
    auto* title = new QLabel(QStringLiteral("Cart"));
    title->setStyleSheet(QStringLiteral("color:white;font-size:20px;font-weight:bold;"));
    top->addWidget(title, 1);
    column->addWidget(bar);
    // Returns to the menu page directly. The cart lives in the shared controller, so its lines are
    // still there on the page below.
    connect(backButton, &QToolButton::clicked, this, &MenuScreen::popIfOnTop);

    auto* tabBar = new QWidget;
    auto* tabRow = new QHBoxLayout(tabBar);
    tabRow->setContentsMargins(10, 0, 10, 0);
    tabName_ = headerButton(QString(), QColor(0xEE, 0xEE, 0xEE), QColor(0x21, 0x21, 0x21));
    // The same function supplies the width to which refreshPhoneCart() cuts the name, so chip and
    // text keep matching when the rule is changed.
    tabName_->setMaximumWidth(phoneTabNameWidth());
    tabRow->addWidget(tabName_);
    tabRow->addStretch(1);
    editButton_ = headerButton(QStringLiteral("Edit"), kDark);
    tabRow->addWidget(editButton_);
    tokenChip_ = headerButton(QString(), AppColor::mainColor());
    tokenChip_->setObjectName(QStringLiteral("cartTokenChip"));
    tabRow->addWidget(tokenChip_);
    column->addWidget(tabBar);
    connect(editButton_, &QPushButton::clicked, this, &MenuScreen::openTabInfoOnPhone);
    connect(tokenChip_, &QPushButton::clicked, this, [this] { showCounterOrderDialog(this, menu_); });

    strip_ = new QLabel;
    strip_->setAlignment(Qt::AlignCenter);
    strip_->setMinimumHeight(36);
    strip_->setStyleSheet(QStringLiteral("font-size:16px;font-weight:bold;color:#212121;background:#F5F5F5;"));
    column->addWidget(strip_);
    column->addWidget(buildCartList());
    // A fixed share of the screen height, never under 200, keeps the totals and buttons in place
    // whatever the number of lines; on a screen 400 high, 0.47 gives 188 and the floor applies.
    cartList_->setFixedHeight(std::max(200, sh(0.47)));
    totals_ = new TotalsBox;
    totals_->setInfoAction([this] { showTaxInfoDialog(); });
    // Sends just the tick to the database, with no date or time, which is why it uses a different
    // store routine from the tablet's.
    totals_->onScheduleChanged = [this](bool ticked) {
        menu_.isOrderScheduled.set(ticked);
        auto store = storeScheduleTick(args_.orderId, ticked);  // not awaited
        Q_UNUSED(store);
    };
    column->addWidget(totals_);
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 0, 10, 0);
    buttons->setSpacing(8);
    first_ = actionButton(QStringLiteral("Save"), AppColor::mainColor());
    first_->setObjectName(QStringLiteral("cartFirst"));
    pay_ = actionButton(QStringLiteral("Pay"), kDark);
    pay_->setObjectName(QStringLiteral("cartPay"));
    {
        // While a payment starts the label gives way to a progress indicator.
        auto* inside = new QHBoxLayout(pay_);
        inside->setContentsMargins(0, 0, 0, 0);
        auto* spinner = new BusySpinner(Qt::white, 2);
        // refreshPhoneCart() finds the spinner by this name in order to show or hide it, so the
        // two strings have to stay the same. The tablet builds a new button for the busy state,
        // whereas this one is kept and switched.
        spinner->setObjectName(QStringLiteral("orderButtonBusy"));
        spinner->setFixedSize(22, 22);
        spinner->hide();
        inside->addWidget(spinner, 0, Qt::AlignCenter);
    }
    closeTab_ = actionButton(QStringLiteral("Close Tab"), QColor(0x61, 0x61, 0x61));
    closeTab_->setObjectName(QStringLiteral("cartCloseTab"));
    buttons->addWidget(first_, 1);
    buttons->addWidget(pay_, 1);
    buttons->addWidget(closeTab_, 1);
    column->addLayout(buttons);
    // One button with two jobs, told apart by the same test for an empty cart that gives it its
    // label in refreshPhoneCart(). The test is repeated at the press, so the action fits the cart
    // of that moment.
    connect(first_, &QPushButton::clicked, this, [this] {
        if (menu_.cartItems.get().isEmpty())
            pressDelete();
        else
            pressSave();
    });
    connect(pay_, &QPushButton::clicked, this, [this] { pressPay(); });
    connect(closeTab_, &QPushButton::clicked, this, [this] { pressCloseTab(); });
}

void MenuScreen::openTabInfoOnPhone()
{
    if (menu_.orderType.get() != QLatin1String("DineIn")) {
        Utils::showToast1(QStringLiteral("Please Select Dine In order"));
        return;
    }
    auto open = openTabInfo();
    Q_UNUSED(open);
}

QCoro::Task<> MenuScreen::openTabInfo()
{
    if (!services_.openTabInfo)
        co_return;
    QPointer<MenuScreen> self(this);
    // The stored order is read first, so the dialog starts from saved values. If the read fails,
    // the error is reported and no dialog opens, as half-filled fields might be confirmed over
    // good data.
    auto stored = co_await getOrderInfo(menu_.orderId.get());
    if (!stored) {
        AppErrors::report(stored.error().message, QString(), QStringLiteral("MenuScreen.getOrderInfo"), ErrorSeverity::recoverable);
        co_return;
    }
    // Besides being gone, the page may have been covered by another one during the read; the
    // dialog must not open for a page the user no longer sees.
    if (!self || !self->isVisible())
        co_return;
    // The values the page was opened with go along with the stored row and the controller, and
    // tabInfoShown() makes the dialog's fields out of the three.
    data::TabInfoValues screen;
    screen.customerName = args_.customerName;
    screen.covers = args_.covers;
    screen.mobileNumber = args_.mobileNo;
    screen.cookingInstruction = args_.cookingInstruction;
    screen.tableInstruction = args_.tableInstruction;
    services_.openTabInfo(this, tabInfoShown(*stored, menu_, screen), layout_ == OrderLayout::tablet);
}

// The badge counts cart rows, not quantities: one row with three of an item counts as 1. With no
// rows the whole cart bar disappears, and with it the way to the cart page.
void MenuScreen::refreshPhoneBar()
{
    const int count = static_cast<int>(menu_.cartItems.get().size());
    cartBar_->setVisible(count > 0);
    cartCount_->setText(QString::number(count));
    const QString type = menu_.orderType.get();
    editButton_->setVisible(type == QLatin1String("DineIn"));
    const QString token = menu_.tokenNumber.get();
    tokenChip_->setVisible(type != QLatin1String("HomeDelivery"));
    // The chip doubles as a prompt: without a token it says "Token" on dark grey, and with one it
    // shows the number on the main colour.
    tokenChip_->setText(token.isEmpty() ? QStringLiteral("Token") : token);
    tokenChip_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:1px solid white;border-radius:6px;"
                                             "font-size:15px;font-weight:600;padding:0 10px;}")
                                  .arg(AppColor::css(token.isEmpty() ? kDark : AppColor::mainColor())));
}

// Redraws the complete cart page from the controller's values. The line list is told it is not
// loading, so the current lines stay on screen during a reload instead of giving way to a loading
// state.
void MenuScreen::refreshPhoneCart()
{
    const RowMaps& lines = menu_.cartItems.get();
    cartList_->setOptions(cartLineOptions());
    cartList_->setLines(lines, false);
    scrollCartIfAsked();
    const CartTotals totals = cartTotals(lines, menu_.cartTaxTotal.get(), menu_.cartSurchargeTotal.get());
    totals_->setTotals(totals, menu_.currencySymbol.get(), menu_.cartSurchargeTotal.get() != 0);
    totals_->setSchedule(menu_.restaurantDetail.get().scheduleOrder.value_or(false), menu_.isOrderScheduled.get());
    const QString type = menu_.orderType.get();
    if (type == QLatin1String("DineIn"))
        strip_->setText(QStringLiteral("TABLE NO-") + seatedTableNumber(menu_.tableTitle.get()));
    else if (type == QLatin1String("HomeDelivery"))
        strip_->setText(QStringLiteral("Delivery Order"));
    else if (type == QLatin1String("TakeAway"))
        strip_->setText(QStringLiteral("Takeaway Order"));
    else
        strip_->clear();
    const QString name = menu_.customerName.get().trimmed();
    tabName_->setVisible(!name.isEmpty());
    // Cut to the chip's width less its padding on both sides; at the smallest width that is 120 -
    // 20 = 100 pixels.
    tabName_->setText(QFontMetrics(tabName_->font()).elidedText(name, Qt::ElideRight, phoneTabNameWidth() - 2 * kHeaderButtonPadding));
    editButton_->setVisible(type == QLatin1String("DineIn"));
    tokenChip_->setVisible(!menu_.tokenNumber.get().isEmpty());
    tokenChip_->setText(menu_.tokenNumber.get());
    first_->setText(lines.isEmpty() ? QStringLiteral("Delete") : QStringLiteral("Save"));
    // An empty cart offers "Delete" only to staff who may delete orders.
    first_->setVisible(!lines.isEmpty() || mayDeleteOrders());
    first_->setStyleSheet(actionButton(QString(), lines.isEmpty() ? QColor(0xD3, 0x2F, 0x2F) : AppColor::mainColor())->styleSheet());
    pay_->setVisible(!lines.isEmpty());
    const bool busy = services_.actions.busy.get();
    // The label is emptied while busy because the spinner sits in the middle of the same button.
    pay_->setText(busy ? QString() : QStringLiteral("Pay"));
    if (auto* spinner = pay_->findChild<QWidget*>(QStringLiteral("orderButtonBusy")))
        spinner->setVisible(busy);
    // Comes after the visibility changes above, since orderButtons() returns only the buttons that
    // are not hidden. One that was hidden is given its state by the refresh that shows it again.
    for (QPushButton* b : orderButtons())
        b->setEnabled(!busy);
}

// One entry point for both kinds of page, so a caller need not know which layout it holds. The
// phone version adds a network check and the scheduling step.
QCoro::Task<> MenuScreen::pressSave()
{
    if (layout_ == OrderLayout::tablet)
        co_await pressTabletSave();
    else
        co_await pressPhoneSave();
}

QCoro::Task<> MenuScreen::pressPay()
{
    if (layout_ == OrderLayout::tablet) {
        co_await pressTabletPay();
        co_return;
    }
    auto pay = payOrderAction(actionContext(), false, false);
    co_await std::move(pay);
}

QCoro::Task<> MenuScreen::pressPhoneSave()
{
    OrderActionState& state = services_.actions;
    // The busy flag is shared through the services, so a save or payment already starting anywhere
    // blocks this one. It is raised before the network check, the first wait, and its listener
    // disables the buttons in the meantime.
    if (state.busy.get())
        co_return;
    // The save is kept on this till and sent when the back office is reachable again, so an
    // offline till saves like the tablet does; the user is only told that it waits.
    state.busy.set(true);
    auto check = services_.checkNetwork();
    const bool online = co_await std::move(check);
    state.busy.set(false);
    // A scheduled order asks for its time first; the schedule dialog then leads to the payment.
    // The order's status log has its "orderProcess" first, as a save or a pay writes it.
    if (menu_.isOrderScheduled.get()) {
        QPointer<MenuScreen> self(this);
        // The log entry is awaited before the dialog opens, which keeps it ahead of anything the
        // later payment writes.
        auto log = logOrderProcess(menu_);
        co_await std::move(log);
        if (!self)
            co_return;
        menu_.scheduleSetDialog(this, args_.orderId);
        co_return;
    }
    auto save = saveOrderAction(actionContext());
    const SaveOutcome outcome = co_await std::move(save);
    // Both conditions count: a save that did not go through must not promise a later sync, and an
    // online one needs no message.
    if (outcome == SaveOutcome::saved && !online)
        Utils::showToast(QStringLiteral("Internet connection is not available. The order will sync when online."));
}

QCoro::Task<> MenuScreen::pressCloseTab()
{
    QPointer<MenuScreen> self(this);
    // An empty cart has nothing to save and the page just closes. With lines in it, the page
    // closes only after a successful save, so a failed or declined one leaves the user on the
    // cart.
    if (!menu_.cartItems.get().isEmpty()) {
        auto save = saveOrderAction(actionContext());
        const SaveOutcome outcome = co_await std::move(save);
        if (outcome != SaveOutcome::saved)
            co_return;
    }
    if (self)
        self->popIfOnTop();
}

void MenuScreen::pressDelete()
{
    // Drops an order that never got a line nor a payment, with its own rows, in one job.
    auto dropping = dropEmptyOrder(menu_);  // not awaited
    Q_UNUSED(dropping);
    popIfOnTop();
}

// Leaving with lines in the cart starts a save in the background and goes back at once, without
// looking at its result. An empty cart is left as it is.
void MenuScreen::back()
{
    if (!menu_.cartItems.get().isEmpty())
        services_.save(args_.undoSettlement);  // not awaited
    popIfOnTop();
}

// ======================= routes =======================

void registerOrderEntryScreens(std::shared_ptr<OrderEntryServices> services)
{
    // The lambda owns a share of the services, and both factories below hold a copy of it. The
    // services and the references the screens take from them thus stay valid for as long as the
    // routes are registered.
    auto make = [from = std::move(services)](OrderLayout layout) -> QWidget* {
        // The opener put the order's values into the controller (the home screen's start and
        // open); the screen opens the order with them.
        MenuListController& menu = from->menu;
        OrderEntryArgs args;
        // Without an order in the controller a new id is made here. It goes into the screen's
        // arguments alone; the controller is not changed at this point, and openOrder() receives
        // the id when the screen starts.
        args.orderId = menu.orderId.get().isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : menu.orderId.get();
        args.tableNumber = menu.tableTitle.get().isEmpty() ? QStringLiteral("default") : menu.tableTitle.get();
        args.tableUuid = menu.tableUuid.get();
        args.customerName = menu.customerName.get();
        // Text that is not a number, the empty string included, gives 0 covers, as no success flag
        // is asked for here.
        args.covers = menu.covers.get().toLongLong();
        args.mobileNo = menu.mobileNumber.get();
        args.tableInstruction = menu.tableInstruction.get();
        args.cookingInstruction = menu.cookingInstruction.get();
        args.undoSettlement = menu.isUndoSettlement.get() ? QStringLiteral("true") : QString();
        args.userUuid = menu.employeeUuid.get();
        // Set in the controller before the screen is built, so the first refresh of the header,
        // the buttons and the item grid already has an order type to work with.
        if (menu.orderType.get().isEmpty())
            menu.orderType.set(QStringLiteral("TakeAway"));
        if (layout == OrderLayout::phoneMenu)
            return new MenuMobileScreen(*from, args);
        return new MenuScreen(*from, args, layout);
    };
    // The two routes differ only in the layout they ask for. The phone cart has no route here,
    // because the phone menu creates it directly and pushes it on top of itself.
    RouteRegistry::setFactory(routes::orderEntry, [make] { return make(OrderLayout::tablet); });
    RouteRegistry::setFactory(routes::orderEntryMobile, [make] { return make(OrderLayout::phoneMenu); });
}

}  // namespace tabrune::order_entry
