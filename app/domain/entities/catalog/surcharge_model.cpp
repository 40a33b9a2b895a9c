#include "domain/entities/catalog/surcharge_model.h"

#include "domain/entities/record/converters.h"

namespace tabrune::records::catalog {

TABRUNE_RECORD_DEFINE(SurchargeModel,
    field("id", &SurchargeModel::id),
    field("title", &SurchargeModel::title),
    field("availableAllDay", &SurchargeModel::availableAllDay),
    field("holidayDateTimeStamp", &SurchargeModel::holidayDateTimeStamp),
    field("startTimeStamp", &SurchargeModel::startTimeStamp),
    field("endTimeStamp", &SurchargeModel::endTimeStamp),
    field("percentage", &SurchargeModel::percentage))

namespace {

const Json& column(const Json& row, const char* name)
{
    static const Json null;
    const auto it = row.find(name);
    return it == row.end() ? null : *it;
}

Text textOrNone(const Json& row, const char* name)
{
    const Json& v = column(row, name);
    if (v.is_null())
        return std::nullopt;
    if (!v.is_string())
        throwTypeError("SurchargeModel", name, "text", v);
    return toQString(v);
}

Whole wholeOrNone(const Json& row, const char* name)
{
    const Json& v = column(row, name);
    if (v.is_null())
        return std::nullopt;
    if (!v.is_number_integer())
        throwTypeError("SurchargeModel", name, "whole number", v);
    return detail::wholeFromNumber(v);
}

}  // namespace

SurchargeModel SurchargeModel::fromMap(const Json& row)
{
    if (!row.is_object())
        throwTypeError("SurchargeModel", "", "map", row);
    SurchargeModel s;
    s.id = textOrNone(row, "surId");
    s.title = textOrNone(row, "surTitle");
    const Json& allDay = column(row, "surAvailableAllDay");
    s.availableAllDay = allDay.is_string() && allDay.get_ref<const std::string&>() == "true";
    s.holidayDateTimeStamp = wholeOrNone(row, "surDateStamp");
    s.startTimeStamp = wholeOrNone(row, "surStartTime");
    s.endTimeStamp = wholeOrNone(row, "surEndTime");
    s.percentage = convert::realOrNone(column(row, "surPercentage")).value_or(0.0);
    return s;
}

SurchargeModel SurchargeModel::fromMap(const DbRow& row) { return fromMap(jsonFromDbRow(row)); }

}  // namespace tabrune::records::catalog
