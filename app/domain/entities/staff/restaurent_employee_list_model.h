#pragma once
// One employee as the back office lists them: name, stored sign-in code digest and rights.

#include "domain/entities/record/record.h"

namespace tabrune::records::staff {

// The restaurant an employee belongs to. A type of its own: it never equals the same two
// fields of another family's reference, and it prints under its own name.
struct RestaurantDetail {
    Text parentUuid;
    Text parentTitle;

    TABRUNE_RECORD_DECLARE(RestaurantDetail)
};

// "drawerAccess" keeps an absent key apart from a null value: absent gives none (no key is
// written back), null gives an empty list, anything else is kept as received.
Json readDrawerAccess(const Json* raw);

struct RestaurentEmployeList {
    Text uuid;
    Ref<RestaurantDetail> restaurantDetail;
    Text firstName;
    Text lastName;
    Text username;
    Text photoImageUrl;
    Text employeeType;
    Text lockCode;      // digest of the sign-in code; masked in the text form
    Loose drawerAccess; // null when the key was absent

    // The sign-in code digest is a credential: log lines never show it.
    TABRUNE_RECORD_DECLARE(RestaurentEmployeList)

    // First name, a blank and last name, none taken as empty text.
    QString displayName() const;
};

// Whether `drawerAccess` grants `key` (a drawer section or a guarded action). Where the back
// office restricts nothing, everything is granted: no rights at all (an absent key) and a kind of
// rights that is neither a list nor an object allow every key. A list grants a key that equals
// the trimmed text form of one element (a null list arrives as an empty one: nothing); an object
// grants a key it holds when the value is true, a text other than "false" (trimmed, any case) or
// any other value.
bool drawerAccessAllows(const Json& drawerAccess, const QString& key);

// Reads the JSON array text kept in the employee cache.
List<RestaurentEmployeList> employeeListFromJson(const QByteArray& text);
// The JSON array text of `employees` as the cache keeps it.
QByteArray employeeListToJson(const List<RestaurentEmployeList>& employees);

}  // namespace tabrune::records::staff
