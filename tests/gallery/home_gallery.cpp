// Pictures of the home screen with the sample restaurant's floor: the floor view with busy
// tables and request chips, the list view with order cards, and the table dialogs.
#include "gallery.h"
#include "core/database/database_helper.h"

#include "core/json/bounded_json.h"
#include "core/navigation/route_names.h"
#include "core/session/session.h"
#include "features/auth/login_controller.h"
#include "features/home/delivery_provider_dialog.h"
#include "features/home/home_screen.h"
#include "features/home/merge_order_dialog.h"
#include "features/home/raise_request_menu.h"
#include "features/home/table_actions.h"
#include "features/till_sync/pos_receiver.h"
#include "shared/ui/dialog_route.h"
#include "support/home_services_for.h"
#include "features/cart/menu_list_controller.h"
#include "support/login_slot.h"
#include "support/installed_cart.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QTemporaryDir>

namespace tabrune::gallery {

namespace {

// The gallery's tables and requests: what the start order builds for the till. The tables read
// their orders from a database of the gallery's own.
TableController& galleryTables()
{
    // The order of these three matters: the controller points to the store and the store's file
    // lies in the folder. Statics are destroyed in reverse, so the controller goes first and the
    // temporary folder is removed last.
    static QTemporaryDir folder;
    static DatabaseHelper store(folder.filePath(QStringLiteral("home.db")));
    static TableController tables(&store);
    return tables;
}

CustomerController& homeCustomers()
{
    // Home screens get this by reference through their services, so it has to outlive them. A
    // static does.
    static CustomerController customers;
    return customers;
}

CustomerRequestService& galleryRequests()
{
    // Shared by the pictures in a run. showHome() replaces its types and pending requests, so
    // nothing carries over from the picture before.
    static CustomerRequestService requests;
    return requests;
}

QList<records::floor::FloorDetailBean> sampleFloors()
{
    // The file is read again on each call, so a caller gets floors that no earlier picture has
    // changed. If it can't be opened the list is empty, and pictures that take the first floor
    // need it to be there.
    QFile file(QStringLiteral(TABRUNE_SAMPLE_RESTAURANT_DIR "/floors.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    auto json = readBoundedJson(file.readAll());
    QList<records::floor::FloorDetailBean> floors;
    if (!json || !json->is_array())
        return floors;
    for (const auto& f : *json) {
        auto floor = records::floor::FloorDetailBean::fromJson(f);
        // Tables 2, 5 and T3 hold orders.
        auto tables = floor.floorTableList.toVector();
        // The mark is assigned for each table, so one that came from the file is overwritten. A
        // table without a number compares as empty text and ends up unmarked.
        for (auto& t : tables) {
            const QString n = t.tableNumber.value_or(QString());
            t.isCheck = n == QLatin1String("2") || n == QLatin1String("5") || n == QLatin1String("T3");
        }
        // The tables were changed in a copy, so the floor needs a new list built from it.
        floor.floorTableList = records::List<records::floor::FloorTableList>(tables);
        floors << floor;
    }
    return floors;
}

// An open order as a row keyed by column name. The serial number comes from the digits after the
// first character of the id: "#12" gives 100012. An empty customer name is left out of the row,
// while an empty provider is kept as empty text.
QVariantMap order(const QString& id, const QString& name, const QString& type, double total, const QString& provider = {})
{
    QVariantMap row{{QStringLiteral("orderId"), id},           {QStringLiteral("orderType"), type},
                    {QStringLiteral("orderTotal"), total},     {QStringLiteral("sno"), 100000 + id.mid(1).toInt()},
                    {QStringLiteral("tillName"), QStringLiteral("Front Counter")},
                    {QStringLiteral("createdAt"), QStringLiteral("1765880000000")},
                    {QStringLiteral("deliveryProvider"), provider}, {QStringLiteral("orderStatus"), QStringLiteral("Preparing")}};
    if (!name.isEmpty())
        row.insert(QStringLiteral("customerName"), name);
    if (id == QLatin1String("#12"))
        row.insert(QStringLiteral("orderId1"), QStringLiteral("88213"));
    return row;
}

QList<QVariantMap> sampleProviders()
{
    // The availability list is JSON text inside a string, not a list. The uuids are the keys that
    // setCounts() is given below, and the second provider is the one with several order types.
    auto row = [](const char* uuid, const char* title, const char* types) {
        return QVariantMap{{QStringLiteral("uuid"), QString::fromUtf8(uuid)}, {QStringLiteral("title"), QString::fromUtf8(title)},
                           {QStringLiteral("availabilityList"), QString::fromUtf8(types)}};
    };
    return {row("p1", "FoodRunner", R"(["TakeAway"])"), row("p2", "EatNow", R"(["DineIn","HomeDelivery","TakeAway"])"),
            row("p3", "Menu Not Assigned Delivery Platform With A Long Name", R"(["TakeAway"])")};
}

// A manager who may delete orders is signed in.
void signInManager()
{
    // The session only names the employee, while the rights stand in the employee list, so the two
    // ids must be equal for the deleteOrder right to be found.
    Session::instance().employeeUuid = QStringLiteral("gallery-manager");
    test::logins().current().employees.set({records::staff::RestaurentEmployeList::fromJson(nlohmann::ordered_json{
        {"uuid", "gallery-manager"}, {"drawerAccess", nlohmann::ordered_json::array({"deleteOrder"})}})});
}

// Stores the order rows that sit at a table as the table's order list reads them (every other
// stored order goes).
void storeTableOrders(const QList<QVariantMap>& rows)
{
    // waitFor() runs the event loop until the statement is done, so the inserts below start on an
    // emptied table.
    DatabaseHelper& store = galleryTables().database();
    (void)QCoro::waitFor(store.execute(QStringLiteral("DELETE FROM OrderTable")));
    for (const QVariantMap& row : rows) {
        if (!row.contains(QStringLiteral("tableUuid")))
            continue;
        // Names, marks and values grow together in the loop below, so the nth question mark gets
        // the nth value. Adding to one without the others would shift the values into wrong
        // columns.
        QStringList names;
        QStringList marks;
        DbArgs args;
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            if (it.value().toString().isEmpty())
                continue;  // left unset, as the till leaves what it does not know
            names << it.key();
            marks << QStringLiteral("?");
            args.push_back(DbValue::fromVariant(it.value()));
        }
        // The keys become column names in the statement, so each key with a value must be a column
        // of OrderTable. The values are bound. A row with orderId and sno gives "(orderId,sno)
        // VALUES (?,?)". A failed insert is logged and the picture goes on without that order.
        auto stored = QCoro::waitFor(store.execute(
            QStringLiteral("INSERT INTO OrderTable (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')), args));
        if (!stored.ok())
            qWarning().noquote() << "gallery: order row not stored:" << stored.error().message;
    }
}

// Signs in the manager, fills the shared cart, table and request controllers, then builds the home
// screen from them and pushes it. The controllers outlive a picture, so this sets them anew each
// time. A builder that wants other data must change it after this call.
HomeScreen* showHome(Stage& s, bool list)
{
    signInManager();
    auto& menu = tabrune::test::cart();
    // A new record is set as a whole, so a flag that another picture turned on, such as several
    // orders per table, is back at its default here.
    records::venue::RestaurentDetailModel detail;
    detail.dineInPostPaid = true;
    detail.takeAwayPostPaid = true;
    detail.dineIn = true;
    detail.takeaway = true;
    detail.delivery = true;
    detail.qsr = true;
    detail.posAllowedThirdPartyDeliveryProvider = true;
    menu.restaurantDetail.set(detail);
    menu.tillName.set(QStringLiteral("Front Counter"));
    menu.tillDeviceType.set(QString());
    menu.currencySymbol.set(QStringLiteral("$"));
    auto& tables = galleryTables();
    const auto floors = sampleFloors();
    tables.floorList.set(floors);
    tables.allFloorList.set(floors);
    tables.selectedFloorUuid.set(floors.isEmpty() ? QString() : floors.front().uuid.value_or(QString()));
    // The builders below pick orders by position, so the order of these rows matters: the first is
    // #12 with a name, the second a takeaway, and the last, #15, has no type and a total of 0.
    tables.openOrders.set({order(QStringLiteral("#12"), QStringLiteral("Window seat"), QStringLiteral("DineIn"), 48.5),
                           order(QStringLiteral("#13"), QString(), QStringLiteral("TakeAway"), 12),
                           order(QStringLiteral("#14"), QStringLiteral("Alexandra Montgomery-Smythe"),
                                 QStringLiteral("HomeDelivery"), 31.2, QStringLiteral("FoodRunner")),
                           order(QStringLiteral("#15"), QString(), QString(), 0, QStringLiteral("FoodRunner"))});
    tables.scheduledOrders.set({QVariantMap{{QStringLiteral("orderId"), QStringLiteral("s1")}, {QStringLiteral("sno"), 31},
                                            {QStringLiteral("customerName"), QStringLiteral("Birthday party of twelve")},
                                            {QStringLiteral("orderStatus"), QStringLiteral("Preparing")},
                                            {QStringLiteral("isOrderSchedule"), QStringLiteral("true")},
                                            {QStringLiteral("scheduleDateTimestamp"), QStringLiteral("1765900000000")}}});
    tables.hasOccupiedTables.set(true);
    {
        // A floor counts as busy when at least one of its tables holds an order. The marks go into
        // a copy that replaces floorList, while allFloorList keeps the floors without this step.
        auto marked = floors;
        for (auto& f : marked)
            for (const auto& t : f.floorTableList)
                f.isCheck = f.isCheck || t.isCheck;
        tables.floorList.set(marked);
    }
    menu.deliveryProviders.set(sampleProviders());
    auto& requests = galleryRequests();
    requests.requestTypes.set({{QStringLiteral("CleanTable"), QStringLiteral("Clean Table"), QStringLiteral("bx-brush")},
                        {QStringLiteral("CallCaptain"), QStringLiteral("Call Captain"), QStringLiteral("bx-user-voice")}});
    QMap<QString, QList<CustomerRequest>> pending;
    // The fifth table is read by index, so the floor needs more than four. Requests are grouped by
    // table id: the fifth table asks for cleaning and the first for the captain.
    if (!floors.isEmpty() && floors.front().floorTableList.size() > 4) {
        const QString t = floors.front().floorTableList[4].tableId.value_or(QString());
        pending[t] = {{QStringLiteral("r1"), t, QStringLiteral("5"), QStringLiteral("CleanTable"), {}}};
        const QString u = floors.front().floorTableList[0].tableId.value_or(QString());
        pending[u] = {{QStringLiteral("r2"), u, QStringLiteral("1"), QStringLiteral("CallCaptain"), {}}};
    }
    requests.requestsByTable.set(pending);
    // The phone option here and the route below both come from the stage's size, so the 400x860
    // picture gets the phone home under the phone route. The phone home test checks that route.
    // The screen doesn't start by itself when shown, which leaves the data set above as it is.
    auto* home = new HomeScreen(HomeScreen::Options{.phone = s.phone(), .startOnShow = false},
                                test::homeServicesFor(galleryTables(), galleryRequests(), homeCustomers()));
    s.navigator->push(home, s.phone() ? routes::homeMobile : routes::home);
    home->setListView(list);
    home->rebuild();
    // Three kitchen-display lines reported: the bell's badge.
    auto& received = test::receivedDisplayLines();
    // The received lines are shared between pictures. Without clearing them the count would grow
    // by three with each home picture. The bell is refreshed only once they are in.
    received.clear();
    for (int i = 0; i < 3; ++i)
        received.add(nlohmann::ordered_json{{"orderId", "s"}, {"posId", "o"}, {"itemDetailsJson", "{}"}});
    home->refreshBell();
    return home;
}

}  // namespace

// The phone home test looks up this picture and the next by name, so renaming either one breaks
// that test.
TABRUNE_GALLERY("home-floor", [](Stage& s) { showHome(s, false); });
TABRUNE_GALLERY("home-list", [](Stage& s) { showHome(s, true); });
// Nothing open and nothing scheduled, after "List" was tapped: the takeaway picture and its text.
TABRUNE_GALLERY("home-list-empty", [](Stage& s) {
    HomeScreen* home = showHome(s, false);
    // Emptied after showHome(), which fills both lists, and before the rebuild, which draws the
    // list view from them.
    galleryTables().openOrders.set({});
    galleryTables().scheduledOrders.set({});
    home->setListView(true);
    home->rebuild();
});
// The long-press menu of table 2, a cleaning request pending on it: drawn inside the window.
TABRUNE_GALLERY("menu-raise-request", [](Stage& s) {
    HomeScreen* home = showHome(s, false);
    const QList<CustomerRequestType> types{{QStringLiteral("CleanTable"), QStringLiteral("Clean Table"), QStringLiteral("bx-brush")},
                                           {QStringLiteral("CallCaptain"), QStringLiteral("Call Captain"), QStringLiteral("bx-user-voice")},
                                           {QStringLiteral("Napkins"), QString(), QString()}};
    // Keyed by request type, for the one table the menu is about, whereas the service's map is
    // keyed by table id. The last type above has an id only, without title or icon.
    QMap<QString, CustomerRequest> pending;
    pending.insert(QStringLiteral("CleanTable"), CustomerRequest{QStringLiteral("r-1"), QStringLiteral("t-2"), QStringLiteral("2"),
                                                                 QStringLiteral("CleanTable"), QStringLiteral("Clean Table")});
    auto flow = home::RaiseRequestMenu::show(home, home->mapToGlobal(QPoint(40, 40)), pending, QStringLiteral("2"), types);
    Q_UNUSED(flow);
    // The menu is a top-level window, which a grab of the stage window would not contain. It is
    // found by its object name and moved into the stage. Hidden widgets of the same name are
    // passed over, as is any further match.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(home::RaiseRequestMenu::kObjectName) && w->isVisible()) {
            s.embed(w);
            break;
        }
});
TABRUNE_GALLERY("dialog-start-tab", [](Stage& s) {
    HomeScreen* home = showHome(s, false);
    // The first tile supplies the table, so the selected floor has to have at least one.
    home->openStartDialog(home->canvas()->tiles().value(0)->table());
});
TABRUNE_GALLERY("dialog-switch-table", [](Stage& s) {
    HomeScreen* home = showHome(s, false);
    const auto floors = galleryTables().floorList.get();
    // Order #12 is shown as sitting at the first floor's second table, so that floor needs two
    // tables or more.
    home->openSwitchDialog(QStringLiteral("#12"), floors.front().floorTableList[1].tableId.value_or(QString()));
});

// The item details of a tab: lines with their states and chosen options, more than fit. The
// lines are read from a database of the picture's own.
TABRUNE_GALLERY("dialog-item-details", [](Stage& s) {
    // Called for its effects: it fills the shared controllers, and the floors and selected floor
    // are copied from them below. The home it pushes is covered by the second one.
    showHome(s, false);
    static QTemporaryDir folder;
    // Static, so it still holds its rows when this builder runs for the second size in the same
    // process. Hence the two deletes before the inserts, which would otherwise add the items
    // again.
    static DatabaseHelper db(folder.filePath(QStringLiteral("item-details.db")));
    static TableController itemTables(&db);
    itemTables.floorList.set(galleryTables().floorList.get());
    itemTables.selectedFloorUuid.set(galleryTables().selectedFloorUuid.get());
    (void)QCoro::waitFor(db.execute(QStringLiteral("DELETE FROM OrderItemTable")));
    (void)QCoro::waitFor(db.execute(QStringLiteral("DELETE FROM ItemCustomizationTable")));
    const char* titles[] = {"Flat White", "Eggs Benedict with Smoked Salmon and Hollandaise", "Sourdough Toast", "Orange Juice",
                            "Pancakes", "Bacon Side", "Long Black", "Fruit Salad"};
    // The count must match the titles above. Every third item from the first is marked bumped (1,
    // 4 and 7), and the first three get two options each. Item and options are tied by the same
    // itemId and localItemId, such as 1 and gi-0.
    for (int i = 0; i < 8; ++i) {
        (void)QCoro::waitFor(db.execute(QStringLiteral("INSERT INTO OrderItemTable (itemId, localItemId, orderId, itemTitle, deleteFlag, "
                                                       "itemBumped) VALUES (?, ?, 'gallery-items', ?, 'false', ?)"),
                                        {1 + i, QStringLiteral("gi-%1").arg(i), QString::fromUtf8(titles[i]),
                                         i % 3 == 0 ? QStringLiteral("true") : QStringLiteral("false")}));
        if (i < 3)
            (void)QCoro::waitFor(db.execute(QStringLiteral("INSERT INTO ItemCustomizationTable (itemId, localItemId, optionItems) "
                                                           "VALUES (?, ?, ?)"),
                                            {1 + i, QStringLiteral("gi-%1").arg(i),
                                             QStringLiteral(R"([{"title":"Oat milk"},{"title":"Extra shot"}])")}));
    }
    // This home gets the picture's own table controller, so the item lines come from the database
    // filled above and not from the gallery's shared one.
    auto* home = new HomeScreen(HomeScreen::Options{.phone = s.phone(), .startOnShow = false},
                                test::homeServicesFor(itemTables, galleryRequests(), homeCustomers()));
    s.navigator->push(home, s.phone() ? routes::homeMobile : routes::home);
    home->rebuild();
    (void)QCoro::waitFor(home->getOrderItemList(QStringLiteral("gallery-items")));
});

TABRUNE_GALLERY("dialog-table-orders", [](Stage& s) {
    HomeScreen* home = showHome(s, false);
    // get() gives a copy to change, and set() puts it back. The flag lasts until the next
    // showHome() sets a new record.
    auto detail = tabrune::test::cart().restaurantDetail.get();
    detail.allowMultipleOrdersPerTable = true;
    tabrune::test::cart().restaurantDetail.set(detail);
    auto& tables = galleryTables();
    const auto floors = tables.floorList.get();
    const auto table = floors.front().floorTableList[1];
    auto rows = tables.openOrders.get();
    // Seats the first two orders, #12 and #13, at the table with 2 and 3 covers. The other rows
    // get no table, so storeTableOrders() skips them.
    for (int i = 0; i < 2; ++i) {
        rows[i].insert(QStringLiteral("tableUuid"), table.tableId.value_or(QString()));
        rows[i].insert(QStringLiteral("covers"), 2 + i);
    }
    // The same rows go into the controller and into the database, since the table's order list is
    // read from the stored orders. Both must be in place before the dialog opens.
    tables.openOrders.set(rows);
    storeTableOrders(rows);
    QCoro::waitFor(home->openTableOrders(table));
});
TABRUNE_GALLERY("dialog-delivery-provider", [](Stage& s) {
    HomeScreen* home = showHome(s, true);
    DialogRoute* route = DeliveryProviderDialog::open(home, sampleProviders(), false);
    // The counts are put in by hand under the providers' uuids. The third provider gets none. The
    // route is checked first, so with no dialog the home list is drawn alone.
    if (auto* body = route ? route->findChild<DeliveryProviderDialogBody*>() : nullptr)
        body->setCounts({{QStringLiteral("p1"), 12}, {QStringLiteral("p2"), 40}});
});
TABRUNE_GALLERY("dialog-delivery-provider-types", [](Stage& s) {
    HomeScreen* home = showHome(s, true);
    DialogRoute* route = DeliveryProviderDialog::open(home, sampleProviders(), false);
    if (auto* body = route ? route->findChild<DeliveryProviderDialogBody*>() : nullptr) {
        body->setCounts({{QStringLiteral("p1"), 12}, {QStringLiteral("p2"), 40}});
        // Taps the second provider, p2, the one offering three order types, to bring up the choice
        // between them. The index depends on the order in sampleProviders().
        body->onProviderTap(sampleProviders()[1]);
    }
});

TABRUNE_GALLERY("dialog-merge-order", [](Stage& s) {
    HomeScreen* home = showHome(s, true);
    // Builds an item row whose local id is derived from the number: 3 gives "l3", the key that
    // stage() takes below.
    auto lineOf = [](int id, const char* title, int quantity) {
        return QVariantMap{{QStringLiteral("itemId"), id}, {QStringLiteral("localItemId"), QStringLiteral("l%1").arg(id)},
                           {QStringLiteral("itemTitle"), QString::fromUtf8(title)}, {QStringLiteral("quantity"), quantity}};
    };
    const QList<QVariantMap> lines{lineOf(1, "Ribeye steak, medium rare with pepper sauce", 3), lineOf(2, "Fries", 1),
                                   lineOf(3, "Garden salad", 2), lineOf(4, "Lemonade", 4)};
    const auto rows = galleryTables().openOrders.get();
    QList<MergeOrderBody::Candidate> candidates{{rows[1], {lineOf(9, "Flat white", 2)}}, {rows[0], {}}};
    DialogRoute* route = MergeOrderDialog::open(home, rows[0], lines, candidates, tabrune::test::cart(), galleryTables());
    if (auto* body = route ? route->findChild<MergeOrderBody*>() : nullptr) {
        // Stages the salad (l3) and then the steak (l1), against their order in the list. The
        // fries and lemonade stay unstaged, so the picture shows both kinds of line.
        body->stage(QStringLiteral("l3"));
        body->stage(QStringLiteral("l1"));
    }
});
TABRUNE_GALLERY("dialog-delete-order-home", [](Stage& s) {
    HomeScreen* home = showHome(s, true);
    // The last order is #15, with no name or type and a total of 0. The manager signed in by
    // showHome() has the right to delete it.
    home->actions().deleteOrder(galleryTables().openOrders.get().back());
});
TABRUNE_GALLERY("dialog-table-orders-zero", [](Stage& s) {
    HomeScreen* home = showHome(s, false);
    auto& tables = galleryTables();
    const auto table = tables.floorList.get().front().floorTableList[1];
    auto rows = tables.openOrders.get();
    // Puts #12, with a total of 48.5, and #15, with a total of 0, at the same table.
    rows[0].insert(QStringLiteral("tableUuid"), table.tableId.value_or(QString()));
    rows[3].insert(QStringLiteral("tableUuid"), table.tableId.value_or(QString()));
    // With an empty provider, #15 is stored without one, because storeTableOrders() leaves out
    // empty values.
    rows[3].insert(QStringLiteral("deliveryProvider"), QString());
    tables.openOrders.set(rows);
    storeTableOrders(rows);
    QCoro::waitFor(home->openTableOrders(table));
});

}  // namespace tabrune::gallery
