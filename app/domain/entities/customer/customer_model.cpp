#include "domain/entities/customer/customer_model.h"

#include "domain/entities/record/converters.h"

namespace tabrune::records::customer {

TABRUNE_RECORD_DEFINE(CustomerModel,
    field("id", &CustomerModel::id),
    field("uuid", &CustomerModel::uuid),
    field("createdAtTimeStamp", &CustomerModel::createdAtTimeStamp).via(flexibleInt),
    field("firstName", &CustomerModel::firstName),
    field("lastName", &CustomerModel::lastName),
    field("isdCode", &CustomerModel::isdCode),
    field("mobile", &CustomerModel::mobile),
    field("email", &CustomerModel::email))

Whole flexibleInt(const Json& v) { return convert::wholeTextOrNone(v); }

Json withAliases(const Json& row, std::initializer_list<std::pair<const char*, const char*>> keyAndAlias)
{
    if (!row.is_object())
        throwTypeError("", "", "map", row);
    Json copy = row;
    for (const auto& [key, alias] : keyAndAlias) {
        const auto it = row.find(alias);
        if (it != row.end() && !it->is_null())
            copy[key] = *it;
    }
    return copy;
}

CustomerModel CustomerModel::fromJson1(const Json& row)
{
    return fromJson(withAliases(row, {{"id", "customerId"}, {"uuid", "customerUUId"}}));
}

CustomerModel CustomerModel::fromJson1(const DbRow& row) { return fromJson1(jsonFromDbRow(row)); }

}  // namespace tabrune::records::customer
