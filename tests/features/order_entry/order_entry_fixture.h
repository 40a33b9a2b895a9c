#pragma once
// The order-entry tests: a signed-in till with an empty database, a small sample menu put into
// the cart controller, and the till's window with a navigator to push the screens on.

#include "core/database/database_helper.h"
#include "core/di/container.h"
#include "core/navigation/navigator.h"
#include "data/data_fixture.h"
#include "data/repositories/order_entry_repository.h"
#include "features/customer/customer_controller.h"
#include "features/cart/menu_list_controller.h"
#include "features/item_entry/item_dialog.h"
#include "features/order_entry/item_tap.h"
#include "features/order_entry/order_screen.h"
#include "features/order_entry/order_entry_services.h"
#include "features/order_entry/order_entry_store.h"
#include "features/order_entry/order_entry_widgets.h"
#include "shared/ui/dimen.h"
#include "shared/ui/toasts.h"
#include "support/async_helpers.h"
#include "support/installed_cart.h"
#include "support/navigator_window.h"

#include <QApplication>
#include <QVBoxLayout>

namespace tabrune::test {

using order_entry::RowMap;
using order_entry::RowMaps;

inline RowMap sampleItem(const QString& uuid, const QString& title, const QString& category, const QString& prices,
                         const QString& customizations = QStringLiteral("[]"))
{
    return RowMap{{QStringLiteral("uuid"), uuid},
                  {QStringLiteral("title"), title},
                  {QStringLiteral("parentCategoryUuid"), category},
                  {QStringLiteral("parentCategory"), category},
                  {QStringLiteral("availabilityPrices"), prices},
                  {QStringLiteral("itemCustomizationUuids"), customizations},
                  {QStringLiteral("itemType"), QStringLiteral("Recipe")}};
}

// Two categories: Mains (burger 12.50, fish 15, a dine-in-only steak) and Drinks (cola 3).
inline void fillSampleMenu(MenuListController& menu)
{
    RowMaps items;
    items << sampleItem(QStringLiteral("burger"), QStringLiteral("Harbour Burger"), QStringLiteral("mains"),
                        QStringLiteral(R"({"TakeAway": 12.5, "DineIn": 12.5})"),
                        QStringLiteral(R"([{"uuid": "sauces"}])"));
    items << sampleItem(QStringLiteral("fish"), QStringLiteral("Fish and Chips with a Very Long Name Indeed"), QStringLiteral("mains"),
                        QStringLiteral(R"({"TakeAway": 15, "DineIn": 15})"));
    items << sampleItem(QStringLiteral("steak"), QStringLiteral("Steak"), QStringLiteral("mains"), QStringLiteral(R"({"DineIn": 30})"));
    items << sampleItem(QStringLiteral("cola"), QStringLiteral("Cola"), QStringLiteral("drinks"),
                        QStringLiteral(R"({"TakeAway": 3, "DineIn": 3})"));
    menu.menuItems.set(items);
    menu.menuCategoryRows.set(RowMaps{
        RowMap{{QStringLiteral("uuid"), QStringLiteral("mains")}, {QStringLiteral("title"), QStringLiteral("Mains")}, {QStringLiteral("sortOrder"), 1}},
        RowMap{{QStringLiteral("uuid"), QStringLiteral("drinks")}, {QStringLiteral("title"), QStringLiteral("Drinks")}, {QStringLiteral("sortOrder"), 2}}});
    records::menu::CategoryDetail mains;
    mains.uuid = QStringLiteral("mains");
    mains.title = QStringLiteral("Mains");
    mains.sortOrder = 1;
    records::menu::CategoryDetail drinks;
    drinks.uuid = QStringLiteral("drinks");
    drinks.title = QStringLiteral("Drinks");
    drinks.sortOrder = 2;
    // Stored out of their order: the column sorts them.
    menu.categoryList.set({drinks, mains});
    menu.menuBuilderCheck.set(QStringLiteral("false"));
    menu.menuBuilderCheck.set(QStringLiteral("true"));
    menu.currencySymbol.set(QStringLiteral("$"));
    auto detail = menu.restaurantDetail.get();
    detail.dineIn = true;
    detail.takeaway = true;
    menu.restaurantDetail.set(detail);
    menu.isLoading.set(false);
    menu.isCartLoading.set(false);
}

class OrderEntryFixture : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        signInFully();
        emptyDatabase();
        buildCart();
    }
    // The cart with `ports` (none: the port-less cart of the order screens' own tests), its
    // order-1 over the sample menu, and the order screen's services on it; a tap on an item opens
    // its dialog, as on the till. Built again by a test that needs its own ports, before it
    // opens a screen.
    void buildCart(CartPorts ports = {})
    {
        services.reset();
        MenuListController& cart = test::installCart(std::move(ports));
        services = std::make_unique<order_entry::OrderEntryServices>(cart, actions, customers);
        services->openItemDialog = order_entry::itemDialogOpener(cart);
        services->screensStartThemselves = false;
        cart.orderId.set(QStringLiteral("order-1"));
        cart.orderType.set(QStringLiteral("TakeAway"));
        cart.serveType.set(QStringLiteral("TakeAway"));
        fillSampleMenu(cart);
    }
    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        services.reset();
        Container::instance().reset();
        Dimen::resetForTests();
        DataFixture::TearDown();
    }

    MenuListController& menu() { return tabrune::test::cart(); }

    void openWindow(QSize size = {1280, 720})
    {
        window = tabrune::test::navigatorWindow(navigator);
        navigator->push(new QWidget, QStringLiteral("TabScreen"));
        window->resize(size);
        window->show();
        Dimen::resetForTests();
    }

    order_entry::OrderEntryArgs args(const QString& orderId = QStringLiteral("order-1"))
    {
        order_entry::OrderEntryArgs a;
        a.orderId = orderId;
        a.tableNumber = QStringLiteral("default");
        a.userUuid = QStringLiteral("user-1");
        a.customerName = QStringLiteral("Counter");
        return a;
    }

    // The item dialog a tap opened, once it shows; none when none opens within `realMs`.
    static item_entry::ItemDialog* openItemPanel(int realMs = 3000)
    {
        item_entry::ItemDialog* found = nullptr;
        test::waitUntil(
            [&] {
                for (QWidget* w : QApplication::allWidgets())
                    if (auto* panel = qobject_cast<item_entry::ItemDialog*>(w); panel && panel->isVisible()) {
                        found = panel;
                        return true;
                    }
                return false;
            },
            realMs);
        return found;
    }
    // Confirms the item dialog a tap opened, as staff do with its button; false when none opened.
    static bool confirmItemDialog()
    {
        item_entry::ItemDialog* panel = openItemPanel();
        if (!panel)
            return false;
        QCoro::waitFor(panel->confirm());
        // Closed and done, as before staff's next tap.
        return test::waitUntil([] { return !item_entry::isItemDialogOpen(); });
    }

    // Adds `count` units of the item as the till does (the tap's item dialog, confirmed) and
    // waits for the cart.
    void add(const QString& uuid, int count = 1)
    {
        if (!window)
            openWindow();
        for (int i = 0; i < count; ++i) {
            RowMap item;
            for (const RowMap& row : menu().menuItems.get())
                if (row.value(QStringLiteral("uuid")).toString() == uuid)
                    item = row;
            order_entry::PlainItemContext context;
            context.userUuid = QStringLiteral("user-1");
            MenuItemTap tapped;
            tapped.item = item;
            tapped.header = context;
            auto tap = test::start(services->tapItem(navigator->top(), tapped));
            ASSERT_TRUE(confirmItemDialog()) << uuid.toStdString();
            ASSERT_TRUE(test::waitUntil([&] { return tap.done(); }));
            ASSERT_TRUE(tap.result().ok()) << tap.result().error().message.toStdString();
        }
        ASSERT_TRUE(test::drainPosted());
        ASSERT_TRUE(test::waitUntil([&] { return !menu().isCartLoading.get(); }));
    }

    // Stores `count` plain take-away lines of 4.00 on order-1 (titled `title` with %1 their
    // index) and loads the cart: a long order without tapping each line in.
    void storeLines(int count, const QString& title)
    {
        for (int i = 0; i < count; ++i) {
            data::NewOrderLine l;
            l.orderId = QStringLiteral("order-1");
            l.localItemId = QStringLiteral("stored-%1").arg(i);
            l.itemUuid = QStringLiteral("stored-item-%1").arg(i);
            l.itemTitle = title.arg(i);
            l.itemPrice = 4.0;
            l.itemTotalPrice = QStringLiteral("4.00");
            l.itemServeType = QStringLiteral("TakeAway");
            l.createdAt = QStringLiteral("1");
            ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(QStringLiteral("OrderItemTable"),
                                                                         data::OrderEntryRepository::orderItemRow(l)))
                            .ok());
        }
        ASSERT_TRUE(QCoro::waitFor(order_entry::loadCart(menu())).ok());
    }

    DbRows rows(const QString& sql, DbArgs args = {})
    {
        auto read = QCoro::waitFor(DatabaseHelper::instance().rawQuery(sql, std::move(args)));
        EXPECT_TRUE(read.ok());
        return read.ok() ? *read : DbRows();
    }

    bool toastShown(const QString& text)
    {
        return ToastHost::visibleToasts(window.get()).contains(text) || ToastHost::visibleToasts(ToastHost::window()).contains(text);
    }

    // An order screen of `layout` on the navigator.
    order_entry::MenuScreen* openScreen(const order_entry::OrderEntryArgs& opening,
                                         order_entry::OrderLayout layout = order_entry::OrderLayout::tablet)
    {
        auto* screen = new order_entry::MenuScreen(*services, opening, layout);
        navigator->push(screen, screen->objectName());
        return screen;
    }

    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    order_entry::OrderActionState actions;
    CustomerController customers;  // the order's customer form, as the start builds it
    std::unique_ptr<order_entry::OrderEntryServices> services;
};

}  // namespace tabrune::test
