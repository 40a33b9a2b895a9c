/*
 * Reads and writes the cached employee list and answers what an employee may do. The cache text is
 * a JSON array; employeeListFromJson turns it into records and employeeListToJson turns them back.
 * While a record is read, readDrawerAccess settles the form of the rights, and drawerAccessAllows
 * later relies on that form to tell "nothing sent" from "no rights".
 */
#include "domain/entities/staff/restaurent_employee_list_model.h"

namespace tabrune::records::staff {

TABRUNE_RECORD_DEFINE(RestaurantDetail,
    field("parentUuid", &RestaurantDetail::parentUuid),
    field("parentTitle", &RestaurantDetail::parentTitle))

TABRUNE_RECORD_DEFINE(RestaurentEmployeList,
    field("uuid", &RestaurentEmployeList::uuid),
    field("restaurantDetail", &RestaurentEmployeList::restaurantDetail),
    field("firstName", &RestaurentEmployeList::firstName),
    field("lastName", &RestaurentEmployeList::lastName),
    field("username", &RestaurentEmployeList::username),
    field("photoImageUrl", &RestaurentEmployeList::photoImageUrl),
    field("employeeType", &RestaurentEmployeList::employeeType),
    field("lockCode", &RestaurentEmployeList::lockCode).masked(),
    field("drawerAccess", &RestaurentEmployeList::drawerAccess).viaRaw(readDrawerAccess).omitWhenNone())

Json readDrawerAccess(const Json* raw)
{
    // An empty Json is null, which drawerAccessAllows answers with yes for any key.
    if (!raw)
        return Json();  // absent: none
    // An empty list instead of null, so that drawerAccessAllows finds no match and refuses.
    if (raw->is_null())
        return Json::array();  // present but null: no rights
    return *raw;
}

QString RestaurentEmployeList::displayName() const
{
    // Nothing is trimmed: "Ann" without a last name gives "Ann " with the blank kept.
    return firstName.value_or(QString()) + QLatin1Char(' ') + lastName.value_or(QString());
}

bool drawerAccessAllows(const Json& drawerAccess, const QString& key)
{
    if (drawerAccess.is_array()) {
        for (const Json& element : drawerAccess)
            if (jsonText(element).trimmed() == key)
                return true;
        return false;
    }
    if (drawerAccess.is_object()) {
        // Here the key must match exactly; the trimming applies to list elements and text values,
        // not to the object's own keys.
        const auto it = drawerAccess.find(key.toStdString());
        if (it == drawerAccess.end())
            return false;
        if (it->is_boolean())
            return it->get<bool>();
        // " FALSE " refuses, while "no", "0" or an empty text grants.
        if (it->is_string())
            return jsonText(*it).trimmed().toLower() != QLatin1String("false");
        // A number or a null value grants too, even 0: holding the key is enough.
        return true;
    }
    return true;  // no rights sent, or a kind the back office restricts nothing with
}

List<RestaurentEmployeList> employeeListFromJson(const QByteArray& text)
{
    const Json doc = parseJsonText(text);
    if (!doc.is_array())
        throwTypeError("RestaurentEmployeList", "", "list", doc);
    std::vector<RestaurentEmployeList> out;
    long index = 0;
    for (const Json& element : doc) {
        if (!element.is_object())
            throwTypeError("RestaurentEmployeList", "", "map", element);
        // One unreadable employee fails the whole list. The rethrow adds the position counted from
        // zero, so a fault in the second employee is reported with index 1.
        try {
            out.push_back(RestaurentEmployeList::fromJson(element));
        } catch (const RecordReadError& e) {
            rethrowWithPath(e, "RestaurentEmployeList", "", index);
        }
        ++index;
    }
    return List<RestaurentEmployeList>(std::move(out));
}

QByteArray employeeListToJson(const List<RestaurentEmployeList>& employees)
{
    // Started as an array so that no employees gives "[]"; a default Json would dump as "null",
    // which employeeListFromJson refuses.
    Json array = Json::array();
    for (const auto& e : employees)
        array.push_back(e.toJson());
    return QByteArray::fromStdString(array.dump());
}

}  // namespace tabrune::records::staff
