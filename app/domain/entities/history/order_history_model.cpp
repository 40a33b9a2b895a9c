#include "domain/entities/history/order_history_model.h"

#include "domain/entities/record/converters.h"

namespace tabrune::records::history {

Whole parseInt(const Json& v)
{
    if (v.is_null())
        return std::nullopt;
    if (v.is_number_integer())
        return detail::wholeFromNumber(v);
    if (v.is_number_float())
        return wholeValueOfReal(v);
    if (!v.is_string())
        return std::nullopt;
    const QString text = toQString(v).trimmed();
    if (text.isEmpty() || text.contains(QLatin1String("0x"), Qt::CaseInsensitive))
        return std::nullopt;
    if (auto whole = parseWholeText(text))
        return whole;
    if (auto real = parseRealText(text))
        return wholeValueOfReal(Json(*real));
    return std::nullopt;
}

Real parseDouble(const Json& v)
{
    if (!v.is_number() && !v.is_string())
        return std::nullopt;
    return convert::realOrNone(v);
}

namespace {

const Json& column(const Json& row, const char* name)
{
    static const Json null;
    const auto it = row.find(name);
    return it == row.end() ? null : *it;
}

// The first of `names` whose value is present and not null.
const Json& firstPresent(const Json& row, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const Json& v = column(row, name);
        if (!v.is_null())
            return v;
    }
    static const Json null;
    return null;
}

Text strictText(const Json& row, const char* name)
{
    const Json& v = column(row, name);
    if (v.is_null())
        return std::nullopt;
    if (!v.is_string())
        throwTypeError("Datum", name, "text", v);
    return toQString(v);
}

}  // namespace

Datum Datum::fromMap(const Json& row)
{
    if (!row.is_object())
        throwTypeError("Datum", "", "map", row);
    Datum d;
    const Json& orderId1 = column(row, "orderId1");
    if (!orderId1.is_null() && !jsonText(orderId1).isEmpty())
        d.orderId1 = jsonText(orderId1);
    else if (const Json& sno = column(row, "sno"); !sno.is_null())
        d.orderId1 = jsonText(sno);
    d.orderId = strictText(row, "orderId");
    if (const Json& sno = column(row, "sno"); !sno.is_null()) {
        if (!sno.is_number_integer())
            throwTypeError("Datum", "sno", "whole number", sno);
        d.sno = detail::wholeFromNumber(sno);
    }
    d.orderType = strictText(row, "orderType");
    d.deliveryProvider = strictText(row, "deliveryProvider");
    d.orderStatus = strictText(row, "orderStatus");
    d.tableUuid = strictText(row, "tableUuid");
    const Json& schedule = column(row, "isOrderSchedule");
    d.schedule = schedule.is_string() && schedule.get_ref<const std::string&>() == "true";
    d.discountValue = parseDouble(column(row, "discountValue"));
    d.createdAtTimestamp = parseInt(firstPresent(row, {"createdAtTimestamp", "createdAt"}));
    d.orderSyncedDateTimestamp = parseInt(firstPresent(row, {"orderSyncedAtTimestamp", "orderSyncedDateTimestamp"}));
    d.orderSettledDateTimestamp =
        parseInt(firstPresent(row, {"orderSettledDateTime", "orderSettledDateTimestamp", "modifiedAt"}));
    d.orderTotal = parseDouble(column(row, "orderTotal"));
    d.orderTaxTotal = parseDouble(column(row, "orderTaxTotal"));
    d.tipAmount = parseDouble(column(row, "tipAmount"));
    d.pointOfSell = strictText(row, "pointOfSale");
    d.tokenNumber = strictText(row, "tokenNumber");
    return d;
}

Datum Datum::fromMap(const DbRow& row) { return fromMap(jsonFromDbRow(row)); }

}  // namespace tabrune::records::history
