// The sample restaurant is what a real back office would send: every file of it is read through
// the till's own strict readers (the records of domain/entities and the menu step's reading into
// the menu tables), and every value the till would not accept is named as a fault: an unknown
// type, a missing required field, a reference to nothing, a tax the bill cannot print as what it
// is, a floor plan without the table that counter, takeaway and delivery orders are put on.

#include "back_office/restaurant_data.h"
#include "domain/entities/catalog/complementary_head.h"
#include "domain/entities/catalog/coupon_details.h"
#include "domain/entities/catalog/dietary_model.h"
#include "domain/entities/catalog/surcharge_model.h"
#include "domain/entities/customer/address_model.h"
#include "domain/entities/customer/customer_model.h"
#include "domain/entities/account/account_model.h"
#include "domain/entities/delivery/delivery_provider_model.h"
#include "domain/entities/device/brand_model.h"
#include "domain/entities/device/device_model.h"
#include "domain/entities/floor/floor_detail_bean.h"
#include "domain/entities/history/order_history_model.h"
#include "domain/entities/order/order_dtail_model.h"
#include "domain/entities/menu/menu_details.h"
#include "domain/entities/menu/menu_structure.h"
#include "domain/entities/payment/payment_type_model.h"
#include "domain/entities/print/printer_model.h"
#include "domain/entities/staff/lock_char_details.h"
#include "domain/entities/staff/restaurent_employee_list_model.h"
#include "domain/entities/venue/restaurent_detail_model.h"
#include "features/floor_editor/floor_editor_controller.h"
#include "features/item_entry/option_rules.h"
#include "features/store_data_sync/menu_storage.h"
#include "features/tables/table_rules.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

using namespace tabrune;
using namespace tabrune::records;
using back_office::RestaurantData;

namespace {

// The folder comes from a compile definition, so the tests do not depend on the directory they are
// started in. The tests treat it as read-only: the one that changes values works on a temporary
// copy, because a write here would alter the data that the other tests read.
const QString kSampleDir = QStringLiteral(TABRUNE_SAMPLE_RESTAURANT_DIR);

// The option group types the item dialog knows; any other type lets no option be chosen.
const QSet<QString> kOptionGroupTypes = {QStringLiteral("SingleSelection"), QStringLiteral("MultiSelection"),
                                         QStringLiteral("FixedSelection")};

// The files of a restaurant folder, each read below.
const QSet<QString> kFiles = {QStringLiteral("brand.json"),  QStringLiteral("devices.json"), QStringLiteral("restaurant.json"),
                              QStringLiteral("staff.json"),  QStringLiteral("lock_cards.json"), QStringLiteral("menu.json"),
                              QStringLiteral("floors.json"), QStringLiteral("lists.json"),
                              QStringLiteral("past_orders.json")};

// Gives an empty text for a value that is no object, a missing key and a value of another type
// alike. Callers can therefore build fault labels such as "item " from broken data without
// checking first, and Faults::texts needs one emptiness test for all these cases.
QString text(const Json& object, const char* key)
{
    // The key must be looked for before it is read: operator[] on a const JSON object requires
    // that the key exists.
    if (!object.is_object() || !object.contains(key) || !object[key].is_string())
        return {};
    return QString::fromStdString(object[key].get<std::string>());
}

// Unlike text(), this never loses a value: whatever is not a text is shown as its JSON, so 15
// reads "15" and null reads "null". References to taxes, option groups and printers go through it,
// which lets a fault name the reference exactly as it stood in the data.
QString textOf(const Json& value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

// Collects faults instead of stopping at the first, so that one run names as much as it can. The
// checks below share a single instance and append to it in the order they run; an empty list at
// the end means the restaurant passed.
class Faults {
public:
    void add(const QString& fault) { list_ << fault; }

    // The record's strict reader accepts the value.
    template <class R>
    bool reads(const Json& value, const QString& where)
    {
        // The record made here is dropped, as only the verdict and the reader's own message
        // matter. The result is returned for callers that go on to use the value, as checkFloors
        // does before it builds a floor from it.
        QString error;
        if (R::tryFromJson(value, &error))
            return true;
        add(where + QStringLiteral(": the till's reader refuses it: ") + error);
        return false;
    }
    template <class R>
    void readsAll(const Json& list, const QString& where)
    {
        // A value that is no list gives one fault and ends the check, since there are no entries
        // to index. An empty list gives no fault. Entries are labelled by position from 0, so the
        // first printer is "printer-list[0]".
        if (!list.is_array()) {
            add(where + QStringLiteral(": not a list"));
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i)
            reads<R>(list[i], QStringLiteral("%1[%2]").arg(where).arg(i));
    }
    // Each key is there as a text that is not empty.
    void texts(const Json& object, const QString& where, std::initializer_list<const char*> keys)
    {
        // The text is trimmed before the test, so a value of blanks counts as missing. When the
        // object itself is no JSON object, one fault is added for each key asked for.
        for (const char* key : keys)
            if (text(object, key).trimmed().isEmpty())
                add(QStringLiteral("%1: \"%2\" is missing or not a text").arg(where, QLatin1String(key)));
    }
    // Each key is there as a finite number.
    void numbers(const Json& object, const QString& where, std::initializer_list<const char*> keys)
    {
        // The order of the conditions matters: the type is settled before get<double>() is called,
        // which throws on a value that is no number. A number written as a text, such as "5", is
        // therefore reported and not converted.
        for (const char* key : keys)
            if (!object.is_object() || !object.contains(key) || !object[key].is_number() ||
                !std::isfinite(object[key].get<double>()))
                add(QStringLiteral("%1: \"%2\" is missing or not a number").arg(where, QLatin1String(key)));
    }

    const QStringList& list() const { return list_; }

private:
    QStringList list_;
};

// The lists below the employee API, each read as the till reads it.
using ListCheck = std::function<void(Faults&, const Json&, const QString&)>;

// The strict reader and the text check both run on each entry, so one bad value can be named
// twice. A label of 5, for instance, is refused by the reader and then also reported by texts() as
// "label" not being a text.
void keyValueList(Faults& f, const Json& list, const QString& where)
{
    f.readsAll<payment::PaymentTypeModel>(list, where);
    for (std::size_t i = 0; i < list.size(); ++i)
        f.texts(list[i], QStringLiteral("%1[%2]").arg(where).arg(i), {"key", "label"});
}

// One fault is added per entry that is no text, without its position; the list's own name is what
// the message carries.
void textList(Faults& f, const Json& list, const QString& where)
{
    if (!list.is_array())
        return f.add(where + QStringLiteral(": not a list"));
    for (const Json& entry : list)
        if (!entry.is_string())
            f.add(where + QStringLiteral(": an entry is not a text"));
}

// Maps each list's path, as lists.json spells it, to the check for its entries. restaurantFaults
// looks a path up here and reports one that is missing, so a list added to the data also needs an
// entry in this map before the sample passes.
const std::map<std::string, ListCheck>& listChecks()
{
    // Built once, on the first call, and shared by later calls. Callers may hold iterators into it
    // because it is never changed afterwards.
    static const std::map<std::string, ListCheck> checks = {
        {"get-payment-mode-list", keyValueList},
        {"get-cashup-settlement-mode-list", keyValueList},
        {"get-dietary-tag-list",
         [](Faults& f, const Json& l, const QString& w) {
             // These entries have to satisfy two readers: their own record and, through
             // keyValueList, the payment type record, and they need both "key" and "label" as
             // texts.
             f.readsAll<catalog::DietaryModel>(l, w);
             keyValueList(f, l, w);
         }},
        {"get-complementary-head-list",
         [](Faults& f, const Json& l, const QString& w) {
             f.readsAll<catalog::ComplementaryHead>(l, w);
             keyValueList(f, l, w);
         }},
        {"reservation/occasion-list",
         [](Faults& f, const Json& l, const QString& w) {
             // This list is wrapped in an object, unlike its neighbours. The type is tested first
             // because value() throws on anything but an object; a missing "data" becomes null and
             // so ends in the same fault as a wrong type.
             const Json list = l.is_object() ? l.value("data", Json()) : Json();
             if (!list.is_array())
                 return f.add(w + QStringLiteral(": the occasions are not {\"data\": [...]}"));
             for (std::size_t i = 0; i < list.size(); ++i)
                 f.texts(list[i], QStringLiteral("%1.data[%2]").arg(w).arg(i), {"uuid", "title"});
         }},
        {"printer-list",
         [](Faults& f, const Json& l, const QString& w) {
             f.readsAll<print::PrinterModel>(l, w);
             for (std::size_t i = 0; i < l.size(); ++i)
                 f.texts(l[i], QStringLiteral("%1[%2]").arg(w).arg(i), {"id", "name", "ipAddress"});
         }},
        {"get-holiday-surcharge-list",
         [](Faults& f, const Json& l, const QString& w) {
             f.readsAll<catalog::SurchargeModel>(l, w);
             for (std::size_t i = 0; i < l.size(); ++i) {
                 // The id and title are texts while the percentage must be a JSON number, so "10"
                 // in quotes is a fault here even if it looks right in the file.
                 f.texts(l[i], QStringLiteral("%1[%2]").arg(w).arg(i), {"id", "title"});
                 f.numbers(l[i], QStringLiteral("%1[%2]").arg(w).arg(i), {"percentage"});
             }
         }},
        {"staff-coupon-code-list",
         [](Faults& f, const Json& l, const QString& w) {
             f.readsAll<CouponDetails>(l, w);
             for (std::size_t i = 0; i < l.size(); ++i)
                 f.texts(l[i], QStringLiteral("%1[%2]").arg(w).arg(i), {"uuid", "couponCode", "discountType"});
         }},
        {"get-token-prefix-list", textList},
        {"get-isd-code-list", textList},
        {"get-assigned-delivery-provider-list",
         [](Faults& f, const Json& l, const QString& w) {
             f.readsAll<delivery::DeliveryProviderModel>(l, w);
             for (std::size_t i = 0; i < l.size(); ++i)
                 f.texts(l[i], QStringLiteral("%1[%2]").arg(w).arg(i), {"uuid", "title"});
         }},
        {"get-delivery-provider-menu-list",
         [](Faults& f, const Json& l, const QString& w) { f.readsAll<delivery::DeliveryProviderMenuModel>(l, w); }},
        {"get-account-list", [](Faults& f, const Json& l, const QString& w) { f.readsAll<account::AccountModel>(l, w); }},
        {"get-customer-list", [](Faults& f, const Json& l, const QString& w) { f.readsAll<customer::CustomerModel>(l, w); }},
        {"get-customer-address-list",
         [](Faults& f, const Json& l, const QString& w) { f.readsAll<customer::AddressModel>(l, w); }},
        {"customer-request/types",
         [](Faults& f, const Json& l, const QString& w) {
             if (!l.is_array())
                 return f.add(w + QStringLiteral(": not a list"));
             for (std::size_t i = 0; i < l.size(); ++i)
                 f.texts(l[i], QStringLiteral("%1[%2]").arg(w).arg(i), {"key", "label"});
         }},
    };
    return checks;
}

// Checks the menu in two stages: first the till's own reading of the whole, then the links between
// its parts that a reader of single records cannot see. The printer ids come from the caller
// because they live in another file.
void checkMenu(Faults& f, const RestaurantData& d, const QSet<QString>& printers)
{
    const Json& menu = d.menu;
    // The menu is presented as the body of an answer with status 200, the same entry point that
    // takes a download. When it is refused the function returns at once: the loops below rely on
    // the shapes the reader has accepted. An itemType of "Dish" therefore gives this one fault and
    // no checks of single items.
    const menu::MenuDownload download = menu::menuFromDownload(200, menu);
    if (!download.ok())
        return f.add(QStringLiteral("menu: the till's reader refuses it: ") + download.error);
    // A failure to fill the menu tables does not end the check. The menu was readable, so the
    // links below can still be followed and their faults named in the same run.
    if (auto tables = sync::readMenuTables(*download.menu, d.menuBuilder); !tables)
        f.add(QStringLiteral("menu: the menu step cannot store it: ") + tables.error().message);
    f.readsAll<menu::MenuStructure>(d.menuStructure, QStringLiteral("menuStructure"));

    // The uuids of categories, taxes and option groups are gathered before the items are looked
    // at, because each item refers to them by uuid. Moving the item loop up would report every
    // reference as pointing to nothing.
    QSet<QString> categories, groups;
    std::map<QString, double> taxes;
    for (const Json& c : menu.value("categoryDetails", Json::array())) {
        const QString where = QStringLiteral("category %1").arg(text(c, "title"));
        f.texts(c, where, {"uuid", "title", "itemType"});
        categories.insert(text(c, "uuid"));
    }
    for (const Json& t : menu.value("taxDetails", Json::array())) {
        const QString title = text(t, "taxTitle");
        const QString where = QStringLiteral("tax %1").arg(title);
        f.texts(t, where, {"uuid", "taxTitle"});
        f.numbers(t, where, {"taxPercentage"});
        // The bill prints the whole tax in its "GST Amount" row and its total as
        // "Total (Inclusive GST)": a tax of another kind would be printed as GST.
        if (!title.contains(QLatin1String("GST")))
            f.add(where + QStringLiteral(": the bill would print it as GST"));
        // A tax whose percentage is no number is left out of the map. It has its own fault
        // already, and an item that uses it is then also told that the tax is not in the menu,
        // since there is no rate to add up.
        if (t.value("taxPercentage", Json()).is_number())
            taxes[text(t, "uuid")] = t["taxPercentage"].get<double>();
    }
    for (const Json& g : menu.value("itemCustomizationDetails", Json::array())) {
        const QString where = QStringLiteral("option group %1").arg(text(g, "title"));
        f.texts(g, where, {"uuid", "title", "customizationType"});
        f.numbers(g, where, {"minimumSelection", "maximumSelection"});
        const QString type = text(g, "customizationType");
        if (!type.isEmpty() && !kOptionGroupTypes.contains(type))
            f.add(QStringLiteral("%1: unknown customizationType \"%2\"").arg(where, type));
        // The range is judged only when both ends are numbers; a missing one was reported just
        // above. Equal values are fine, so 1 and 1 passes, while a minimum of 2 with a maximum of
        // 1 or a minimum of -1 is a fault.
        const Json min = g.value("minimumSelection", Json()), max = g.value("maximumSelection", Json());
        if (min.is_number() && max.is_number() && (min.get<double>() < 0 || min.get<double>() > max.get<double>()))
            f.add(where + QStringLiteral(": the minimum is not between 0 and the maximum"));
        const Json options = g.value("customizationOptions", Json());
        if (!options.is_array() || options.empty())
            f.add(where + QStringLiteral(": no customizationOptions"));
        else
            for (const Json& o : options) {
                f.texts(o, where + QStringLiteral(" option"), {"title"});
                f.numbers(o, QStringLiteral("%1 option %2").arg(where, text(o, "title")), {"sequenceNumber", "price"});
            }
        // A group goes into the set even when it has faults of its own, so that items which use it
        // are not reported as well for a reference that does lead somewhere.
        groups.insert(text(g, "uuid"));
    }

    for (const Json& item : menu.value("itemDetails", Json::array())) {
        const QString where = QStringLiteral("item %1").arg(text(item, "title"));
        f.texts(item, where, {"uuid", "title", "itemType", "parentCategoryUuid"});
        f.numbers(item, where, {"maximumRetailPrice", "aggregateTaxPercentage"});
        // An item without "availabilityPrices" is checked as if it had an empty object, which
        // makes the missing "DineIn" price show up as a fault instead of passing unseen.
        f.numbers(item.value("availabilityPrices", Json::object()), where + QStringLiteral(" availabilityPrices"), {"DineIn"});
        if (!categories.contains(text(item, "parentCategoryUuid")))
            f.add(where + QStringLiteral(": its category is not in the menu"));
        // This field may be absent. When it is present it must be a value the menu's own
        // conversion knows, so "Meat" is reported, with the value printed through textOf.
        if (item.contains("vegNonVeg") && !menu::vegNonVegFromJson(item["vegNonVeg"]))
            f.add(QStringLiteral("%1: unknown vegNonVeg %2").arg(where, textOf(item["vegNonVeg"])));
        // Adds up the rates of the taxes the item names. An item without taxes keeps 0 and so must
        // state an aggregate of 0. A tax that is not found adds nothing, which can bring a second
        // fault from the comparison below.
        double rate = 0;
        for (const Json& t : item.value("taxUuids", Json::array())) {
            auto found = taxes.find(textOf(t));
            if (found == taxes.end())
                f.add(QStringLiteral("%1: tax %2 is not in the menu").arg(where, textOf(t)));
            else
                rate += found->second;
        }
        // The line's tax is worked out from the aggregate and shared out over the taxes: they agree.
        if (item.value("aggregateTaxPercentage", Json()).is_number() &&
            std::abs(item["aggregateTaxPercentage"].get<double>() - rate) > 1e-9)
            f.add(QStringLiteral("%1: aggregateTaxPercentage %2 is not the sum of its taxes (%3)")
                      .arg(where, textOf(item["aggregateTaxPercentage"]))
                      .arg(rate));
        // Option groups and printers are compared as texts, and an item that names none passes.
        // Each unknown id gives its own fault, so an item with two bad references is listed twice.
        for (const Json& g : item.value("itemCustomizationUuids", Json::array()))
            if (!groups.contains(textOf(g)))
                f.add(QStringLiteral("%1: option group %2 is not in the menu").arg(where, textOf(g)));
        for (const Json& p : item.value("printerIds", Json::array()))
            if (!printers.contains(textOf(p)))
                f.add(QStringLiteral("%1: printer %2 is not in the printer list").arg(where, textOf(p)));
        if (item.contains("itemVariationRefList")) {
            // Sizes are only held to having option groups when the item itself has some. An item
            // with groups whose "Large" has an empty list is a fault, because picking that size
            // would take the choices away; an item with no groups at all may leave the list out.
            const bool hasGroups = !item.value("itemCustomizationUuids", Json::array()).empty();
            for (const Json& v : item["itemVariationRefList"]) {
                const QString variation = QStringLiteral("%1 variation %2").arg(where, text(v, "title"));
                f.texts(v, where + QStringLiteral(" variation"), {"title"});
                f.numbers(v, variation, {"sequenceNumber", "price"});
                // The item dialog offers the option groups of the chosen size.
                const Json sizeGroups = v.value("itemCustomizationUuids", Json::array());
                if (hasGroups && sizeGroups.empty())
                    f.add(variation + QStringLiteral(": choosing it leaves out the item's option groups"));
                for (const Json& g : sizeGroups)
                    if (!groups.contains(textOf(g)))
                        f.add(QStringLiteral("%1: option group %2 is not in the menu").arg(variation, textOf(g)));
            }
        }
    }
}

// Checks each floor by itself and then the plan as a whole. The readable floors are collected as
// till records because the search for the default table runs on those and not on JSON.
void checkFloors(Faults& f, const RestaurantData& d)
{
    if (!d.floors.is_array())
        return f.add(QStringLiteral("floors: not a list"));
    QList<floor::FloorDetailBean> floors;
    for (const Json& fl : d.floors) {
        const QString where = QStringLiteral("floor %1").arg(text(fl, "floorTitle"));
        f.texts(fl, where, {"uuid", "floorTitle"});
        // A refused floor is left out of the list, so if the default table stood on it, the fault
        // about the missing default table follows as well. The tables of a refused floor are still
        // checked below, from the JSON.
        if (f.reads<floor::FloorDetailBean>(fl, where))
            floors << floor::FloorDetailBean::fromJson(fl);
        for (const Json& t : fl.value("floorTableList", Json::array())) {
            const QString table = QStringLiteral("%1 table %2").arg(where, text(t, "tableNumber"));
            f.texts(t, table, {"uuid", "tableId", "tableNumber", "tableType"});
            const QString type = text(t, "tableType");
            if (!type.isEmpty() && type != floor_editor::kSquareTable && type != floor_editor::kRoundTable)
                f.add(QStringLiteral("%1: unknown tableType \"%2\"").arg(table, type));
            // Each table repeats the uuid of the floor it stands on, and the two must agree. A
            // table without "tableFloorDetail" compares as an empty text and is reported on any
            // floor that has a uuid.
            if (text(t.value("tableFloorDetail", Json::object()), "parentUuid") != text(fl, "uuid"))
                f.add(table + QStringLiteral(": tableFloorDetail names another floor"));
        }
    }
    // The search runs once over the floors together, after the loop, because the table may stand
    // on any of them. Erasing the last floor of the sample is how the second test provokes this
    // fault.
    if (!tables::findDefaultTable(floors))
        f.add(QStringLiteral("floors: no table numbered \"Default\" for counter, takeaway and delivery orders"));
}

// Every fault of the restaurant in `folder`; none for a restaurant the till takes as it is.
QStringList restaurantFaults(const QString& folder)
{
    Faults f;
    QString error;
    // Without loaded data there is nothing to check, so the load error is the single fault
    // returned. The other checks add to one list and do not stop each other.
    const auto loaded = RestaurantData::load(folder, &error);
    if (!loaded)
        return {QStringLiteral("load: ") + error};
    const RestaurantData& d = *loaded;
    // Compares the folder with the fixed set of names, so a misspelt or left-over JSON file is
    // noticed even though loading succeeds. Only names ending in .json are looked at.
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files))
        if (!kFiles.contains(name))
            f.add(name + QStringLiteral(": a file nothing reads"));

    f.reads<device::BrandModel>(d.brandDetail, QStringLiteral("brandDetail"));
    f.texts(d.brandDetail, QStringLiteral("brandDetail"), {"uuid", "brandCode", "brandTitle"});
    f.readsAll<device::DeviceModel>(d.devices, QStringLiteral("devices"));
    for (const Json& device : d.devices)
        f.texts(device, QStringLiteral("device %1").arg(text(device, "value")),
                {"key", "value", "label", "posDeviceTitle", "tillDeviceType"});
    f.reads<venue::RestaurentDetailModel>(d.restaurantDetail, QStringLiteral("restaurant"));
    // The back office's past orders: each an order detail and an entry of the order history.
    f.readsAll<orderdetail::OrderDetailModel>(d.pastOrders, QStringLiteral("past_orders"));
    // The same orders are read a second time as history entries, because they serve both the order
    // detail and the history list. An order has to suit both readers, and the label tells which of
    // them refused it.
    f.readsAll<history::Datum>(d.pastOrders, QStringLiteral("past_orders (history)"));
    f.texts(d.restaurantDetail, QStringLiteral("restaurant"), {"uuid", "restaurantTitle"});
    // The value has to be a JSON true or false. Null stands in for a missing key, so a missing
    // flag and a text such as "yes" end in the same fault.
    if (!d.restaurantDetail.value("showItemPriceWithTax", Json()).is_boolean())
        f.add(QStringLiteral("restaurant: \"showItemPriceWithTax\" (whether prices include tax) is not a flag"));
    f.readsAll<staff::RestaurentEmployeList>(d.employees, QStringLiteral("staff"));
    for (const Json& e : d.employees)
        f.texts(e, QStringLiteral("employee %1").arg(text(e, "firstName")), {"uuid", "firstName", "employeeType", "lockCode"});
    f.readsAll<staff::LockCharDetails>(d.lockCards, QStringLiteral("lock cards"));
    for (const Json& card : d.lockCards)
        f.texts(card, QStringLiteral("lock card"), {"characterSeq", "name"});

    // Collected before the menu is checked, as its items name printers by id. If the list is
    // missing or no list, the set stays empty and each printer an item names is reported.
    QSet<QString> printers;
    if (auto it = d.lists.find("printer-list"); it != d.lists.end() && it->second.is_array())
        for (const Json& p : it->second)
            printers.insert(text(p, "id"));
    checkMenu(f, d, printers);
    checkFloors(f, d);

    // Goes through the lists that were loaded, not through the known checks: a list that is absent
    // from the data is not reported here, whereas one without a check is.
    for (const auto& [path, list] : d.lists) {
        auto check = listChecks().find(path);
        if (check == listChecks().end())
            f.add(QStringLiteral("lists.json: \"%1\" is no list the till reads").arg(QString::fromStdString(path)));
        else
            check->second(f, list, QStringLiteral("lists.json %1").arg(QString::fromStdString(path)));
    }
    return f.list();
}

// A file that cannot be opened gives a null value, while text that is not JSON makes parse() throw
// and so fails the running test.
Json readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Json::parse(file.readAll().toStdString());
}

// The function returns void because ASSERT_TRUE leaves with a plain return. It ends this helper
// only, not the test that called it. The file is closed when it goes out of scope, so the content
// is on disk before the folder is loaded again.
void writeFile(const QString& path, const Json& json)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::fromStdString(json.dump(1)));
}

// Returns a pointer into the document passed in, so a change through it lands in what is written
// back. It points at an array element and must not be kept across an insertion or removal in that
// array. Null means that no item has the title.
Json* itemNamed(Json& menu, const std::string& title)
{
    for (Json& item : menu["menu"]["itemDetails"])
        if (item["title"] == title)
            return &item;
    return nullptr;
}

}  // namespace

TEST(SampleRestaurantData, EveryFileReadsThroughTheTillsStrictReadersWithoutAFault)
{
    // The faults are joined into the failure message, so a failed run prints the whole list and
    // not just that there was one.
    const QStringList faults = restaurantFaults(kSampleDir);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// The check itself finds each kind of fault, in a copy of the sample with one value changed.
TEST(SampleRestaurantData, AValueTheTillWouldNotAcceptIsNamed)
{
    // One change to one file and the words it must lead to. The fault is compared as a part of the
    // report, which is why several entries below end before the reader's own wording begins.
    struct Case {
        const char* file;
        std::function<void(Json&)> change;
        const char* fault;
    };
    const Case cases[] = {
        {"menu.json", [](Json& m) { m["menu"]["itemCustomizationDetails"][0]["customizationType"] = "Single"; },
         "option group Milk: unknown customizationType \"Single\""},
        {"menu.json", [](Json& m) { m["menu"]["itemCustomizationDetails"][1].erase("customizationType"); },
         "option group Coffee extras: \"customizationType\" is missing"},
        {"menu.json", [](Json& m) { m["menu"]["itemDetails"][0]["itemType"] = "Dish"; },
         "menu: the till's reader refuses it: "},
        {"menu.json", [](Json& m) { (*itemNamed(m, "Flat White"))["itemVariationRefList"][1].erase("price"); },
         "item Flat White variation Large: \"price\" is missing"},
        {"menu.json", [](Json& m) { (*itemNamed(m, "Cappuccino"))["itemVariationRefList"][1]["itemCustomizationUuids"] = Json::array(); },
         "item Cappuccino variation Large: choosing it leaves out the item's option groups"},
        {"menu.json",
         [](Json& m) {
             // The new tax is added to the item together with a raised aggregate, so that the case
             // is about the tax's name, which lacks "GST", and not about a sum that no longer
             // fits.
             m["menu"]["taxDetails"].push_back({{"uuid", "levy"}, {"taxTitle", "Liquor Levy 5%"}, {"taxPercentage", 5}});
             Json& beer = *itemNamed(m, "Harbour Pale Ale");
             beer["taxUuids"].push_back("levy");
             beer["aggregateTaxPercentage"] = 15;
         },
         "tax Liquor Levy 5%: the bill would print it as GST"},
        {"menu.json", [](Json& m) { (*itemNamed(m, "Barossa Shiraz"))["aggregateTaxPercentage"] = 15; },
         "item Barossa Shiraz: aggregateTaxPercentage 15 is not the sum of its taxes (10)"},
        {"menu.json", [](Json& m) { m["menu"]["itemDetails"][2]["vegNonVeg"] = "Meat"; },
         "item Eggs Benedict with Ham: unknown vegNonVeg Meat"},
        {"menu.json", [](Json& m) { m["menu"]["itemDetails"][3]["taxUuids"] = Json::array({"no-such-tax"}); },
         "item Buttermilk Pancakes: tax no-such-tax is not in the menu"},
        {"floors.json", [](Json& fl) { fl.erase(fl.size() - 1); },
         "floors: no table numbered \"Default\""},
        {"floors.json", [](Json& fl) { fl[0]["floorTableList"][0].erase("tableId"); },
         "floor Dining Room table 1: \"tableId\" is missing"},
        {"floors.json", [](Json& fl) { fl[1]["floorTableList"][0]["tableType"] = "Oval"; },
         "floor Terrace table T1: unknown tableType \"Oval\""},
        {"floors.json", [](Json& fl) { fl[0]["floorTableList"][1]["sittingCapacity"] = "four"; },
         "floor Dining Room: the till's reader refuses it: "},
        {"lists.json", [](Json& l) { l["get-kitchen-list"] = Json::array(); },
         "lists.json: \"get-kitchen-list\" is no list the till reads"},
        {"lists.json", [](Json& l) { l["printer-list"][0].erase("ipAddress"); },
         "lists.json printer-list[0]: \"ipAddress\" is missing"},
        {"lists.json", [](Json& l) { l["get-payment-mode-list"][0]["label"] = 5; },
         "lists.json get-payment-mode-list[0]: the till's reader refuses it: "},
        {"restaurant.json", [](Json& r) { r["showItemPriceWithTax"] = "yes"; },
         "restaurant: \"showItemPriceWithTax\" (whether prices include tax) is not a flag"},
        {"devices.json", [](Json& d) { d[0].erase("tillDeviceType"); },
         "device Front Counter: \"tillDeviceType\" is missing"},
        {"extra.json", nullptr, "extra.json: a file nothing reads"},
    };
    // Each case starts from a fresh copy that is removed at the end of its turn. Changes cannot
    // add up, and a fault found belongs to the change made in that turn.
    for (const Case& c : cases) {
        QTemporaryDir copy;
        for (const QString& name : QDir(kSampleDir).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(kSampleDir).filePath(name), copy.filePath(name)));
        const QString path = copy.filePath(QLatin1String(c.file));
        // A file the sample does not have starts as an empty object. Together with the null change
        // this is how "extra.json" comes into being, and why the function object is tested before
        // it is called.
        Json json = QFile::exists(path) ? readFile(path) : Json::object();
        if (c.change)
            c.change(json);
        writeFile(path, json);
        const QStringList faults = restaurantFaults(copy.path());
        // Only the expected fault has to be present; others may stand beside it, since one change
        // can break more than one rule. The full report is printed when it is missing.
        EXPECT_TRUE(faults.join(QLatin1Char('\n')).contains(QLatin1String(c.fault)))
            << "expected: " << c.fault << "\nfound:\n" << faults.join(QLatin1Char('\n')).toStdString();
    }
}

// A variation's price is added to the item's price, so the sample gives each size what it adds:
// read through the menu step and the item dialog's own rules, a Large Flat White is $5.60, not
// $4.80 + $5.60.
TEST(SampleRestaurantData, ASizeCostsTheItemsPricePlusWhatTheSizeAdds)
{
    QString error;
    const auto d = RestaurantData::load(kSampleDir, &error);
    ASSERT_TRUE(d) << error.toStdString();
    const menu::MenuDownload download = menu::menuFromDownload(200, d->menu);
    ASSERT_TRUE(download.ok()) << download.error.toStdString();
    // The prices are taken from the rows that the menu step would store and not from the JSON, so
    // the test covers the conversion as well as the addition.
    auto tables = sync::readMenuTables(*download.menu, d->menuBuilder);
    ASSERT_TRUE(tables) << tables.error().message.toStdString();

    struct Case {
        const char* item;
        const char* size;
        const char* serveType;
        double amount;
    };
    const Case cases[] = {
        {"Flat White", "Regular", "DineIn", 4.80},         {"Flat White", "Large", "DineIn", 5.60},
        {"Cappuccino", "Large", "HomeDelivery", 6.10},     {"Margherita", "Large 13\"", "DineIn", 28.00},
        {"Sydney Rock Oysters", "Dozen", "DineIn", 44.00}, {"Harbour Pale Ale", "Pint", "TakeAway", 13.00},
        {"Barossa Shiraz", "Bottle", "DineIn", 64.00},
    };
    for (const Case& c : cases) {
        // The row is found by title, and the pointer stays good because the tables live to the end
        // of the test and are not changed. Without the assertion after the loop, a renamed item
        // would be read through a null pointer.
        const DbRow* row = nullptr;
        for (const DbRow& item : tables->items)
            if (item.value(QStringLiteral("title")).toString() == QLatin1String(c.item))
                row = &item;
        ASSERT_NE(row, nullptr) << c.item;
        // A line of that size: the dialog opens on it.
        DbRow line;
        // The size is chosen the way a saved line would choose it, by its title, so the title must
        // match the menu's text exactly, inch sign included.
        line.set(QStringLiteral("variationTitle"), QString::fromUtf8(c.size));
        item_entry::ItemVariationSelection choice = item_entry::ItemVariationSelection::fromItem(*row, line);
        // Confirms that the wanted size is really the current one before its price is used.
        // Otherwise a missing size could be judged by the price of another and the message would
        // speak of a wrong amount.
        ASSERT_TRUE(choice.current() && choice.current()->title == QString::fromUtf8(c.size)) << c.item << " has no " << c.size;
        const double amount = item_entry::lineAmount(item_entry::priceForServeType(*row, QLatin1String(c.serveType)),
                                                     choice.price(), 1, 0.0);
        // Compared with a small tolerance because sums such as 4.80 + 0.80 are not exact in binary
        // floating point. Here 0.80 is what the large size adds to the item's own 4.80.
        EXPECT_NEAR(amount, c.amount, 1e-9) << c.item << ' ' << c.size;
    }
}
