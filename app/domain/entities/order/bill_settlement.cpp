#include "domain/entities/order/bill_settlement.h"

#include "domain/entities/record/converters.h"

namespace tabrune::records {

TABRUNE_RECORD_DEFINE(BillSettlementModel,
    field("orderBillSettlementId", &BillSettlementModel::orderBillSettlementId),
    field("seqId", &BillSettlementModel::seqId),
    field("createdAtTimestamp", &BillSettlementModel::createdAtTimestamp).via(settlement::flexibleInt),
    field("settlementSection", &BillSettlementModel::settlementSection),
    field("settlementType", &BillSettlementModel::settlementType),
    field("otherSettlementType", &BillSettlementModel::otherSettlementType),
    field("amount", &BillSettlementModel::amount).via(settlement::flexibleDouble),
    field("paymentTransactionId", &BillSettlementModel::paymentTransactionId),
    field("accountId", &BillSettlementModel::accountId),
    field("accountTransactionId", &BillSettlementModel::accountTransactionId),
    field("complementaryHead", &BillSettlementModel::complementaryHead),
    field("complementaryNote", &BillSettlementModel::complementaryNote),
    field("localOrderItemIds", &BillSettlementModel::localOrderItemIds).via(settlement::stringList),
    field("localOrderItemQuantities", &BillSettlementModel::localOrderItemQuantities).via(settlement::quantityList),
    field("orderId", &BillSettlementModel::orderId),
    field("paymentStatus", &BillSettlementModel::paymentStatus),
    field("cardResponseData", &BillSettlementModel::cardResponseData),
    field("cashIn", &BillSettlementModel::cashIn),
    field("cashOut", &BillSettlementModel::cashOut),
    field("refundOfSeqId", &BillSettlementModel::refundOfSeqId),
    field("deviceId", &BillSettlementModel::deviceId),
    field("employeeUuid", &BillSettlementModel::employeeUuid),
    field("accountDiscountAmount", &BillSettlementModel::accountDiscountAmount).via(settlement::flexibleDouble))

}  // namespace tabrune::records

namespace tabrune::records::settlement {

qint64 flexibleInt(const Json& v) { return convert::wholeTextOrZero(v); }

List<QString> stringList(const Json& v) { return convert::textFormsOfList(v); }

List<Json> quantityList(const Json& v)
{
    if (!v.is_array())
        return {};
    std::vector<Json> maps;
    for (const Json& e : v)
        if (e.is_object())
            maps.push_back(e);
    return List<Json>(std::move(maps));
}

Real flexibleDouble(const Json& v) { return convert::realOrNone(v); }

}  // namespace tabrune::records::settlement
