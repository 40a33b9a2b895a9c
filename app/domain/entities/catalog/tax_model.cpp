#include "domain/entities/catalog/tax_model.h"

#include <cmath>

namespace tabrune::records::catalog {

TABRUNE_RECORD_DEFINE_WITH_READER(TaxModel,
    field("uuid", &TaxModel::uuid),
    field("taxTitle", &TaxModel::taxTitle),
    field("taxDescription", &TaxModel::taxDescription),
    field("taxPercentage", &TaxModel::taxPercentage).out(percentageToJson))

Json percentageToJson(const double& v)
{
    if (std::isfinite(v) && std::trunc(v) == v && std::fabs(v) < 9.0e15)
        return Json(static_cast<std::int64_t>(v));
    return Json(v);
}

TaxModel TaxModel::fromMap(const Json& row)
{
    if (!row.is_object())
        throwTypeError("TaxModel", "", "map", row);
    TaxModel tax;
    const auto requiredText = [&](const char* column, QString& out) {
        const auto it = row.find(column);
        if (it == row.end() || !it->is_string())
            throwTypeError("TaxModel", column, "text", it == row.end() ? Json() : *it);
        out = toQString(*it);
    };
    requiredText("uuid", tax.uuid);
    requiredText("taxTitle", tax.taxTitle);
    if (auto it = row.find("taxDescription"); it != row.end() && !it->is_null()) {
        if (!it->is_string())
            throwTypeError("TaxModel", "taxDescription", "text", *it);
        tax.taxDescription = toQString(*it);
    }
    if (auto it = row.find("taxPercentage"); it != row.end() && !it->is_null()) {
        if (!it->is_number())
            throwTypeError("TaxModel", "taxPercentage", "number", *it);
        const double d = it->get<double>();
        tax.taxPercentage = std::isfinite(d) ? d : 0.0;
    }
    return tax;
}

TaxModel TaxModel::fromMap(const DbRow& row) { return fromMap(jsonFromDbRow(row)); }

}  // namespace tabrune::records::catalog
