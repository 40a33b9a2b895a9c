// Pictures of the item-entry dialogs: the item dialog (add and edit), the move dialog, the
// miscellaneous item with its tax choice, and the tab information.
#include "gallery.h"

#include "features/item_entry/dialog_parts.h"
#include "features/item_entry/item_dialog.h"
#include "features/item_entry/misc_item_dialog.h"
#include "features/item_entry/move_item_dialog.h"
#include "features/customer/customer_controller.h"
#include "features/item_entry/tab_info_dialog.h"
#include "support/installed_cart.h"

namespace tabrune::gallery {
namespace {

using namespace item_entry;

// Writes the sample values into the shared cart of the test support and returns that same object,
// not a copy. Each picture that calls it sets these fields again, so a value changed by an earlier
// picture is put back. Fields not set here keep whatever they held, so a picture that depends on
// another field has to add it here.
MenuListController& sampleController()
{
    MenuListController& controller = tabrune::test::cart();
    controller.currencySymbol.set(QStringLiteral("$"));
    controller.orderType.set(QStringLiteral("DineIn"));
    RestaurentDetailModel store;
    store.dineIn = true;
    store.takeaway = true;
    store.delivery = true;
    controller.restaurantDetail.set(store);
    controller.dietLabels.set({QStringLiteral("Vegetarian"), QStringLiteral("Gluten free")});
    controller.customerName.set(QStringLiteral("Window table"));
    // Kept as text in the controller; the picture of the open tab turns it into the number 4 with
    // toLongLong.
    controller.covers.set(QStringLiteral("4"));
    controller.mobileNumber.set(QStringLiteral("0211234567"));
    controller.tableInstruction.set(QStringLiteral("Birthday at 8"));
    return controller;
}

// Builds one option group whose options get consecutive ids counted up from firstId. The title
// doubles as the uuid, so two groups in one item need different titles to stay apart.
OptionGroup sampleGroup(const QString& title, const QString& type, qint64 max, const QStringList& options, qint64 firstId)
{
    OptionGroup group;
    group.uuid = title;
    group.title = title;
    group.type = type;
    group.maximum = max;
    qint64 id = firstId;
    for (const QString& name : options) {
        OptionChoice option;
        option.id = id++;
        option.title = name;
        // option.id already holds its own id here, so the first option is free and each later one
        // costs 0.50 more. With firstId 10 the three extras get ids 10, 11 and 12 and prices 0.00,
        // 0.50 and 1.00.
        option.price = 0.5 * static_cast<double>(option.id - firstId);
        group.options.push_back(option);
    }
    return group;
}

// Fills a prepared item, opens a draft from it and then makes the choices a guest would make. The
// controller should have its sample values before this runs, because the draft is opened against
// it.
ItemDraft sampleDraft(MenuListController& controller)
{
    PreparedItem prepared;
    prepared.title = QStringLiteral("Flat White");
    prepared.item.set(QStringLiteral("title"), prepared.title);
    prepared.item.set(QStringLiteral("description"), QStringLiteral("Double ristretto with silky steamed milk."));
    // Prices per order type, stored as JSON text. The key DineIn is spelled like the order type
    // that sampleController sets.
    prepared.item.set(QStringLiteral("availabilityPrices"), QStringLiteral(R"({"DineIn":4.0,"TakeAway":4.5})"));
    prepared.item.set(QStringLiteral("maximumRetailPrice"), 4.0);
    prepared.item.set(QStringLiteral("condimentList"), QStringLiteral("Sugar, Cinnamon"));
    // This list is written with square brackets, unlike the condiments above. Foam appears again
    // below as the removed ingredient, so the two spellings have to stay the same.
    prepared.item.set(QStringLiteral("removeItemIngredientList"), QStringLiteral("[Foam, Chocolate]"));
    prepared.item.set(QStringLiteral("itemVariationTitle"), QStringLiteral("Size"));
    prepared.item.set(QStringLiteral("itemVariationRefList"),
                      QStringLiteral(R"([{"sequenceNumber":1,"title":"Regular","price":0},
                                         {"sequenceNumber":2,"title":"Large","price":1.0}])"));
    // The first group takes ids 1 to 4 and the second 10 to 12. The ranges do not overlap, so an
    // id belongs to one option across the whole item. Adding options to the first group must keep
    // it below 10.
    prepared.groups = {sampleGroup(QStringLiteral("Milk"), QStringLiteral("SingleSelection"), 1,
                                   {QStringLiteral("Full cream"), QStringLiteral("Oat"), QStringLiteral("Almond"),
                                    QStringLiteral("Soy")},
                                   1),
                       sampleGroup(QStringLiteral("Extras"), QStringLiteral("MultiSelection"), 2,
                                   {QStringLiteral("Extra shot"), QStringLiteral("Vanilla"), QStringLiteral("Caramel")}, 10)};
    // The prepared item has to be complete by now, since the draft is made from it; the lines
    // below change the draft and no longer the prepared item.
    ItemDraft draft = openingDraft(controller, prepared);
    // Neither size has option groups of its own, so the choice is made at once.
    QCoro::waitFor(draft.variation.select(1));
    // The first number is the position of the group, the second the id of an option in it: id 2 is
    // Oat at 0.50, and id 11 in the next line is Vanilla, also at 0.50.
    draft.options.tap(0, 2);
    draft.options.tap(1, 11);
    draft.removedIngredients = {QStringLiteral("Foam")};
    return draft;
}

// The controller is set up in a statement of its own before the draft is built, so the draft and
// the dialog work with the same sample values.
TABRUNE_GALLERY("item-dialog", [](Stage& s) {
    MenuListController& controller = sampleController();
    auto* panel = new ItemDialog(controller, sampleDraft(controller), ItemDialog::Mode::add, s.phone());
    ItemDialog::open(s.screen, panel);
});

TABRUNE_GALLERY("item-dialog-edit", [](Stage& s) {
    MenuListController& controller = sampleController();
    ItemDraft draft = sampleDraft(controller);
    // Quantity and note are changed on the finished draft, so this picture differs from the one
    // for adding in these two values, the mode and the last arguments.
    draft.quantity = 3;
    draft.note = QStringLiteral("Extra hot");
    auto* panel = new ItemDialog(controller, draft, ItemDialog::Mode::edit, s.phone(), {}, 42);
    ItemDialog::open(s.screen, panel);
});

TABRUNE_GALLERY("move-item-dialog", [](Stage& s) {
    std::vector<MoveTarget> targets;
    // Read in step with the types below: entry i of both arrays describes order i. A new order
    // needs an entry in each array and a higher loop limit. The empty strings show how a card
    // looks without a customer name.
    const char* customers[] = {"Ann", "", "Raj", "Birthday party", "", "Tom"};
    const char* types[] = {"DineIn", "TakeAway", "HomeDelivery", "DineIn", "Quick Order", "TakeAway"};
    for (int i = 0; i < 6; ++i) {
        MoveTarget t;
        t.orderId = QStringLiteral("o%1").arg(i);
        t.orderNum = QString::number(101 + i);
        t.orderType = QString::fromLatin1(types[i]);
        // The types that are known get a readable label; another one, such as Quick Order, falls
        // through to the end and is shown as it is.
        t.orderTypeLabel = t.orderType == QLatin1String("DineIn")     ? QStringLiteral("Dine-In")
                           : t.orderType == QLatin1String("TakeAway") ? QStringLiteral("Take Away")
                           : t.orderType == QLatin1String("HomeDelivery") ? QStringLiteral("Delivery")
                                                                          : t.orderType;
        t.deviceOrderNum = QStringLiteral("Front-%1").arg(101 + i);
        // Dine-in orders alone get a table: i = 0 gives table 4 and i = 3 gives table 7. The
        // others keep an empty name.
        t.tableName = t.orderType == QLatin1String("DineIn") ? QString::number(4 + i) : QString();
        t.displayCustomer = QString::fromLatin1(customers[i]);
        // Every second order has a token, so both layouts are in the picture: i = 1, 3 and 5 give
        // 21, 23 and 25.
        t.displayToken = i % 2 ? QString::number(20 + i) : QString();
        targets.push_back(t);
    }
    auto* panel = new MoveItemDialog(QStringLiteral("Flat White x2"), QStringLiteral("$11.00"), targets, s.phone());
    // The id was made in the loop above, so o2 is the third target, the home delivery. Choosing
    // before opening lets the dialog appear with its choice made.
    panel->choose(QStringLiteral("o2"));
    openSizedDialog(s.screen, panel, dialogOptions(s.screen, 0.65, 0.75, 0.9, false));
});

TABRUNE_GALLERY("misc-item-dialog", [](Stage& s) {
    MenuListController& controller = sampleController();
    TaxModel gst;
    gst.uuid = QStringLiteral("gst");
    gst.taxTitle = QStringLiteral("GST 10%");
    gst.taxPercentage = 10;
    MiscEntry entry;
    entry.name = QStringLiteral("Birthday cake");
    entry.priceText = QStringLiteral("24.50");
    entry.quantityText = QStringLiteral("1");
    entry.description = QStringLiteral("Brought in by the guests");
    entry.taxes = {gst};
    auto* panel = new MiscItemDialog(controller, entry, {}, s.phone(), false);
    MiscPrinterSelection printers;
    // The ids are text because the selection below is a list of texts too, and the two have to
    // match exactly.
    printers.printers = {RowMap{{QStringLiteral("id"), QStringLiteral("1")}, {QStringLiteral("name"), QStringLiteral("Kitchen")},
                                {QStringLiteral("defaultPrinter"), 1}},
                         RowMap{{QStringLiteral("id"), QStringLiteral("3")}, {QStringLiteral("name"), QStringLiteral("Bar")},
                                {QStringLiteral("defaultPrinter"), 0}},
                         RowMap{{QStringLiteral("id"), QStringLiteral("7")}, {QStringLiteral("name"), QStringLiteral("Pastry")},
                                {QStringLiteral("defaultPrinter"), 0}}};
    // Picks the two printers that are not marked as default, so the picture shows a selection that
    // differs from the default one.
    printers.selected = {QStringLiteral("3"), QStringLiteral("7")};
    panel->setPrinters(printers);
    openSizedDialog(s.screen, panel, dialogOptions(s.screen, 0.5, 0.9, 0.95, false));
});

TABRUNE_GALLERY("misc-tax-dialog", [](Stage& s) {
    QList<TaxModel> taxes;
    // The rate is part of the title here; taxPercentage keeps its initial value, unlike in the
    // dialog for the miscellaneous item.
    for (auto [uuid, title] : {std::pair{"gst", "GST 10%"}, std::pair{"city", "City 5%"}, std::pair{"wine", "Wine levy 2%"}}) {
        TaxModel tax;
        tax.uuid = QString::fromLatin1(uuid);
        tax.taxTitle = QString::fromLatin1(title);
        taxes << tax;
    }
    // The first tax is passed as the chosen one. front() needs a list that is not empty, which the
    // loop above guarantees.
    auto* panel = new TaxChoicePanel(taxes, {taxes.front()});
    DialogRoute::open(s.screen, panel, dialogOptions(s.screen, 0.3, 0.7, 0.8, false));
});

// The tab of the open order in mode edit ("Update"), and a new tab in mode add ("OK").
TABRUNE_GALLERY("tab-info-dialog", [](Stage& s) {
    MenuListController& controller = sampleController();
    // Static, like the fields below, because the dialog is still open when this function returns
    // and was given references to both.
    static CustomerController customers;
    customers.isdCodeList.set({QStringLiteral("+64"), QStringLiteral("+61")});
    static TabInfoFields fields;
    // The values are taken in the order name, mobile number, table instruction, special
    // instruction, covers. They are read from the controller after sampleController has set them,
    // so the covers text becomes 4.
    TabInfoStart start{controller.customerName.get(), controller.mobileNumber.get(), controller.tableInstruction.get(),
                       QStringLiteral("No onions"), controller.covers.get().toLongLong()};
    auto open = TabInfoDialog::show(QStringLiteral("Update"), s.screen, fields.covers, controller, customers, nullptr, fields.mobile,
                                    TabInfoMode::edit, {}, fields.special, fields.tabName, fields.tableInstruction, start);
    Q_UNUSED(open);
});

// A guest's number being looked up: the search button with its progress ring.
TABRUNE_GALLERY("tab-info-dialog-searching", [](Stage& s) {
    MenuListController& controller = sampleController();
    // Each picture has a controller of its own, so the search switched on below does not show up
    // in the other tab dialogs.
    static CustomerController customers;
    static TabInfoFields fields;
    TabInfoStart start{QString(), QStringLiteral("0211234567"), QString(), QString(), 2};
    auto open = TabInfoDialog::show(QStringLiteral("Update"), s.screen, fields.covers, controller, customers, nullptr, fields.mobile,
                                    TabInfoMode::edit, {}, fields.special, fields.tabName, fields.tableInstruction, start);
    Q_UNUSED(open);
    // Switched on after the dialog is up, so the dialog has to follow the change of the value and
    // not just read it once while it is built.
    customers.isSearching.set(true);
});

TABRUNE_GALLERY("tab-info-dialog-new", [](Stage& s) {
    MenuListController& controller = sampleController();
    static CustomerController customers;
    static TabInfoFields fields;
    // No start values are passed, unlike in the two pictures above: a new tab begins with what the
    // dialog sets by itself.
    auto open = TabInfoDialog::show(QStringLiteral("OK"), s.screen, fields.covers, controller, customers, nullptr, fields.mobile,
                                    TabInfoMode::add, {}, fields.special, fields.tabName, fields.tableInstruction);
    Q_UNUSED(open);
});

}  // namespace
}  // namespace tabrune::gallery
