#include "domain/entities/history/order_history_model.h"

#include "domain/entities/record/converters.h"

namespace tabrune::records::history {

TABRUNE_RECORD_DEFINE(Datum,
    field("createdAtTimestamp", &Datum::createdAtTimestamp).via(parseInt),
    field("posDeviceDetail", &Datum::posDeviceDetail),
    field("modifiedAtTimestamp", &Datum::modifiedAtTimestamp).via(parseInt),
    field("orderSyncedDateTimestamp", &Datum::orderSyncedDateTimestamp).via(parseInt),
    field("uuid", &Datum::uuid),
    field("orderId", &Datum::orderId),
    field("localOrderId", &Datum::localOrderId),
    field("posOrderId", &Datum::posOrderId),
    field("tableUuid", &Datum::tableUuid),
    field("tableDetail", &Datum::tableDetail),
    field("orderType", &Datum::orderType),
    field("deliveryProvider", &Datum::deliveryProvider),
    field("orderStatus", &Datum::orderStatus),
    field("pointOfSell", &Datum::pointOfSell),
    field("orderTotal", &Datum::orderTotal).via(parseDouble),
    field("orderTaxTotal", &Datum::orderTaxTotal).via(parseDouble),
    field("tipAmount", &Datum::tipAmount).via(parseDouble),
    field("orderSettledDateTimestamp", &Datum::orderSettledDateTimestamp).via(parseInt),
    field("paymentStatus", &Datum::paymentStatus),
    field("discountValue", &Datum::discountValue).via(parseDouble),
    field("settlementList", &Datum::settlementList).key("orderBillSettlementList"),
    field("schedule", &Datum::schedule),
    field("showYearInvoiceNumber", &Datum::showYearInvoiceNumber),
    field("fyInvoiceNumber", &Datum::fyInvoiceNumber),
    field("orderId1", &Datum::orderId1),
    field("sno", &Datum::sno),
    field("tokenNumber", &Datum::tokenNumber))

TABRUNE_RECORD_DEFINE(OrderHistoryModel,
    field("currentPage", &OrderHistoryModel::currentPage),
    field("pageSize", &OrderHistoryModel::pageSize),
    field("totalPages", &OrderHistoryModel::totalPages),
    field("totalItems", &OrderHistoryModel::totalItems),
    field("data", &OrderHistoryModel::data))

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
