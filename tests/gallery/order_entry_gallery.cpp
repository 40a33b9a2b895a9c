// Pictures of the order-entry screens and dialogs: the till's screen (menu and cart), the phone
// menu page and cart page, the order-type chooser, the tab name, the token / table dialog and
// the phone's "Counter Order" dialog and the "Delete this order?" confirmation.
#include "gallery.h"

#include "features/customer/customer_controller.h"
#include "features/cart/menu_list_controller.h"
#include "features/order_entry/order_screen.h"
#include "core/session/session.h"
#include "features/auth/login_controller.h"
#include "features/order_entry/order_delete_dialog.h"
#include "features/order_entry/tax_info_dialog.h"
#include "features/order_entry/order_dialogs.h"
#include "support/login_slot.h"
#include "support/installed_cart.h"

namespace tabrune::gallery {
namespace {

using order_entry::RowMap;
using order_entry::RowMaps;

// Builds one menu row. The category serves as both uuid and name, so it must match a category uuid
// in sampleOrder(). The uuid must not be empty, because its first character decides the
// customizations: "burger" and "bowl" start with b and get one, "fish" gets an empty list.
RowMap item(const char* uuid, const char* title, const char* category, const char* sticker = "")
{
    return RowMap{{QStringLiteral("uuid"), QString::fromUtf8(uuid)},
                  {QStringLiteral("title"), QString::fromUtf8(title)},
                  {QStringLiteral("parentCategoryUuid"), QString::fromUtf8(category)},
                  {QStringLiteral("parentCategory"), QString::fromUtf8(category)},
                  {QStringLiteral("availabilityPrices"), QStringLiteral(R"({"TakeAway": 9.5, "DineIn": 9.5})")},
                  {QStringLiteral("itemCustomizationUuids"), QString::fromUtf8(uuid)[0] == QLatin1Char('b') ? QStringLiteral(R"([{"uuid":"x"}])") : QStringLiteral("[]")},
                  {QStringLiteral("sticker"), QString::fromUtf8(sticker)}};
}

// Builds one cart row. The total is the price plus a tenth, as text with two decimals, and the
// quantity is not multiplied in: quantity 2 at 25.0 gives "27.50". So the price passed in has to
// cover the whole line already.
RowMap line(int id, const char* title, int qty, double price, const char* extra = "")
{
    RowMap l{{QStringLiteral("itemId"), id},
             {QStringLiteral("itemTitle"), QString::fromUtf8(title)},
             {QStringLiteral("quantity"), qty},
             {QStringLiteral("itemPrice"), price},
             {QStringLiteral("itemTotalPrice"), QString::number(price * 1.1, 'f', 2)},
             // A takeaway order's lines as the item dialog stores them: packed, served as takeaway.
             {QStringLiteral("itemServeType"), QStringLiteral("TakeAway")},
             {QStringLiteral("pack"), QStringLiteral("true")},
             {QStringLiteral("deleteFlag"), QStringLiteral("false")},
             {QStringLiteral("removeItemIngredientList"), QStringLiteral("[]")}};
    // Picks at most one variant by exact match. Any other text, including the empty default,
    // leaves a plain line.
    const QString e = QString::fromUtf8(extra);
    if (e == QLatin1String("options"))
        l.insert(QStringLiteral("customizations"),
                 QVariantList{QVariantMap{{QStringLiteral("title"), QStringLiteral("Extra cheese")}, {QStringLiteral("price"), 1.5}},
                              QVariantMap{{QStringLiteral("title"), QStringLiteral("Smoky barbecue sauce on the side please")},
                                          {QStringLiteral("price"), 0.5}}});
    // Replaces the "false" set above. The line keeps its quantity and price, so the cart still
    // holds it as a row, only flagged.
    if (e == QLatin1String("void"))
        l.insert(QStringLiteral("deleteFlag"), QStringLiteral("true"));
    // The ingredients are bracketed plain text without quotes, unlike the JSON text in item().
    if (e == QLatin1String("removed")) {
        l.insert(QStringLiteral("removeItemIngredientList"), QStringLiteral("[Onion, Pickles]"));
        l.insert(QStringLiteral("itemSpecialInstruction"), QStringLiteral("Well done"));
    }
    return l;
}

// The order screen's services over the cart controller, as the start order builds them.
order_entry::OrderEntryServices& services()
{
    // Declared before the services that are built from them, so at exit the services are destroyed
    // first. Both survive a rebuild, so values set on the customers controller stay for later
    // entries.
    static order_entry::OrderActionState actions;
    static CustomerController customers;
    static std::unique_ptr<order_entry::OrderEntryServices> built;
    // The services refer to one particular cart. When the installed cart is a different object,
    // they are built anew; otherwise the same object is returned, and anything set on it, such as
    // the floors in the table dialog entry, stays.
    if (!built || &built->menu != &tabrune::test::cart()) {
        built = std::make_unique<order_entry::OrderEntryServices>(tabrune::test::cart(), actions, customers);
        // The sample order is put into the controller: the screens do not load one.
        built->screensStartThemselves = false;
    }
    return *built;
}

// Puts the sample menu and order into the shared cart controller. Entries share that controller,
// so this also undoes changes made by earlier ones, such as the order type or scheduling. Call it
// first and make an entry's own changes afterwards, or they are overwritten. Without lines, the
// menu stays full while the cart and its tax are empty.
void sampleOrder(bool withLines = true)
{
    MenuListController& menu = tabrune::test::cart();
    RowMaps items;
    items << item("burger", "Harbour Burger", "mains", "Chef's pick") << item("fish", "Fish and Chips with Mushy Peas and Tartare Sauce", "mains")
          << item("bowl", "Poke Bowl", "mains", "New") << item("soup", "Soup of the Day", "mains") << item("salad", "Caesar Salad", "mains")
          << item("wings", "Buffalo Wings", "mains") << item("cola", "Cola", "drinks");
    menu.menuItems.set(items);
    menu.menuCategoryRows.set(RowMaps{RowMap{{QStringLiteral("uuid"), QStringLiteral("mains")}, {QStringLiteral("title"), QStringLiteral("Mains")}, {QStringLiteral("sortOrder"), 1}},
                                      RowMap{{QStringLiteral("uuid"), QStringLiteral("drinks")}, {QStringLiteral("title"), QStringLiteral("Drinks and Cocktails")}, {QStringLiteral("sortOrder"), 2}}});
    records::menu::CategoryDetail mains;
    mains.uuid = QStringLiteral("mains");
    mains.title = QStringLiteral("Mains");
    records::menu::CategoryDetail drinks;
    drinks.uuid = QStringLiteral("drinks");
    drinks.title = QStringLiteral("Drinks and Cocktails");
    drinks.sortOrder = 2;
    // The selected index and uuid below must both point at the same entry of this list: index 0 is
    // "mains". Reordering the list means changing the index too.
    menu.categoryList.set({mains, drinks});
    menu.selectedCategoryIndex.set(0);
    menu.selectedCategoryUuid.set(QStringLiteral("mains"));
    menu.menuBuilderCheck.set(QStringLiteral("true"));
    menu.currencySymbol.set(QStringLiteral("$"));
    menu.orderType.set(QStringLiteral("TakeAway"));
    menu.orderId.set(QStringLiteral("gallery-order"));
    menu.customerName.set(QStringLiteral("Annabel Quibbleworth"));
    menu.tokenNumber.set(QStringLiteral("A-17"));
    menu.cartTaxTotal.set(withLines ? 4.38 : 0);
    menu.isCartLoading.set(false);
    // Works on a copy and sets the whole record back, so fields not named here keep their values.
    // Scheduling is switched off explicitly because the schedule entry turns it on.
    auto detail = menu.restaurantDetail.get();
    detail.kot = true;
    detail.autoPrintKot = true;
    detail.takeAwayPostPaid = true;
    detail.scheduleOrder = false;
    menu.restaurantDetail.set(detail);
    menu.isOrderScheduled.set(false);
    RowMaps lines;
    if (withLines)
        lines << line(1, "Harbour Burger", 2, 25.0, "options") << line(2, "Fish and Chips with Mushy Peas and Tartare Sauce", 1, 15.0, "removed")
              << line(3, "Cola", 1, 3.0, "void") << line(4, "Soup of the Day", 1, 7.5);
    // Set even when the list is empty, which clears the lines left by an earlier entry.
    menu.cartItems.set(lines);
}

// The order id is the one sampleOrder() puts into the controller; keep the two the same.
order_entry::OrderEntryArgs args()
{
    order_entry::OrderEntryArgs a;
    a.orderId = QStringLiteral("gallery-order");
    a.tableNumber = QStringLiteral("default");
    return a;
}

// Chooses the layout by stage: a phone gets the menu page alone, anything else the tablet layout.
// Both use the same services and arguments, so sampleOrder() has to run before this.
void orderScreen(Stage& s)
{
    if (s.phone())
        s.navigator->push(new order_entry::MenuScreen(services(), args(), order_entry::OrderLayout::phoneMenu),
                          QStringLiteral("MenuMobileScreen"));
    else
        s.navigator->push(new order_entry::MenuScreen(services(), args(), order_entry::OrderLayout::tablet),
                          QStringLiteral("MenuScreen"));
}

// The phone cart page over the sample order.
void cartPage(Stage& s)
{
    // Fills its own arguments to include a customer name, which args() leaves unset. The phone
    // cart layout is used whatever the stage is.
    order_entry::OrderEntryArgs cart;
    cart.customerName = QStringLiteral("Annabel");
    cart.orderId = QStringLiteral("gallery-order");
    cart.tableNumber = QStringLiteral("default");
    s.navigator->push(new order_entry::MenuScreen(services(), cart, order_entry::OrderLayout::phoneCart),
                      QStringLiteral("CartMobileScreen"));
}

TABRUNE_GALLERY("order-entry", [](Stage& s) {
    sampleOrder();
    orderScreen(s);
});

TABRUNE_GALLERY("order-entry-empty-cart", [](Stage& s) {
    sampleOrder(false);
    orderScreen(s);
});

TABRUNE_GALLERY("order-entry-cart-mobile", [](Stage& s) {
    sampleOrder();
    cartPage(s);
});

TABRUNE_GALLERY("order-entry-cart-mobile-schedule", [](Stage& s) {
    sampleOrder();
    MenuListController& menu = tabrune::test::cart();
    // Has to follow sampleOrder(), which turns off both the restaurant's scheduling option and the
    // order's scheduled flag. Both are turned on here before the page is built.
    auto detail = menu.restaurantDetail.get();
    detail.scheduleOrder = true;
    menu.restaurantDetail.set(detail);
    menu.isOrderScheduled.set(true);
    cartPage(s);
});

TABRUNE_GALLERY("dialog-order-type", [](Stage& s) {
    sampleOrder();
    order_entry::showOrderTypeChooser(s.screen, {QStringLiteral("DineIn"), QStringLiteral("TakeAway")}, QStringLiteral("TakeAway"), {});
});

TABRUNE_GALLERY("dialog-tab-name", [](Stage& s) {
    // The save callback finishes at once with a default status and ignores the name, so confirming
    // stores nothing. The dialog gets its text directly, so no sample order is needed.
    order_entry::showTabNameDialog(s.screen, QStringLiteral("Annabel"), [](QString) -> QCoro::Task<DbStatus> { co_return DbStatus(); });
});

TABRUNE_GALLERY("dialog-token", [](Stage& s) {
    sampleOrder();
    // Set on the customers controller behind services(), not on the cart, so sampleOrder() does
    // not reset it.
    services().customers.tokenPrefixList.set({QStringLiteral("A"), QStringLiteral("B")});
    order_entry::showTokenOrTableDialog(s.screen, services(), {});
});

TABRUNE_GALLERY("dialog-token-table", [](Stage& s) {
    sampleOrder();
    MenuListController& menu = tabrune::test::cart();
    // Comes after sampleOrder(), which sets "TakeAway". Table "4" is one of the tables listed
    // below.
    menu.orderType.set(QStringLiteral("DineIn"));
    menu.tableTitle.set(QStringLiteral("4"));
    // Builds the list anew on each call and captures nothing, so it can stay on the shared
    // services after this entry. The loop makes t1 to t14 titled 1 to 14, and only table 3 has its
    // flag set; the second floor has a single table.
    services().floors = [] {
        QList<order_entry::FloorChoice> floors;
        order_entry::FloorChoice main{QStringLiteral("f1"), QStringLiteral("Main Hall"), {}};
        for (int i = 1; i <= 14; ++i)
            main.tables << order_entry::TableChoice{QStringLiteral("t%1").arg(i), QString::number(i), i == 3};
        floors << main << order_entry::FloorChoice{QStringLiteral("f2"), QStringLiteral("Patio"), {{QStringLiteral("p1"), QStringLiteral("P1"), false}}};
        return floors;
    };
    order_entry::showTokenOrTableDialog(s.screen, services(), {});
});

TABRUNE_GALLERY("dialog-counter-order", [](Stage& s) {
    sampleOrder();
    order_entry::showCounterOrderDialog(s.screen, tabrune::test::cart());
});

TABRUNE_GALLERY("dialog-delete-this-order", [](Stage& s) {
    sampleOrder();
    // The session and the employee record must carry the same uuid, and the record grants
    // "deleteOrder". Both are set before the confirmation is opened.
    Session::instance().employeeUuid = QStringLiteral("gallery-manager");
    test::logins().current().employees.set({records::staff::RestaurentEmployeList::fromJson(nlohmann::ordered_json{
        {"uuid", "gallery-manager"}, {"drawerAccess", nlohmann::ordered_json::array({"deleteOrder"})}})});
    order_entry::OrderDeleteService::showDeleteConfirmation(s.screen, tabrune::test::cart(), QStringLiteral("gallery-order"));
    // Runs only once the call above has returned, so this entry relies on the confirmation not
    // waiting for an answer. The note belongs to the cart controller, not to the dialog.
    tabrune::test::cart().cancelNoteController.setText(QStringLiteral("Guests left before the food came out"));
});

TABRUNE_GALLERY("dialog-tax-breakdown", [](Stage& s) {
    // Makes a row with the three columns passed to taxBreakdownOf(), so no cart or sample order is
    // needed.
    auto row = [](const char* item, const char* title, double amount) {
        return DbRow({{QStringLiteral("itemTitle"), DbValue(QString::fromUtf8(item))},
                      {QStringLiteral("taxTitle"), DbValue(QString::fromUtf8(title))}, {QStringLiteral("taxAmount"), DbValue(amount)}});
    };
    // Three rows share one tax title and add up to 8.18; the fourth has its own title and 0.40.
    // That gives the breakdown both a repeated tax and a single one, and the first item's long
    // title tests the text layout.
    const DbRows rows{row("Ribeye steak, medium rare with pepper sauce and a side of seasonal greens", "GST 15%", 6.45),
                      row("Fries", "GST 15%", 0.98), row("Lemonade", "GST 15%", 0.75), row("Ribeye steak, medium rare", "City levy", 0.4)};
    order_entry::TaxInfoDialog::open(s.screen, order_entry::taxBreakdownOf(rows), QStringLiteral("$"));
});

}  // namespace
}  // namespace tabrune::gallery
