#pragma once
// One settlement of an order's bill as the back office keeps it: a tender or a refund.
// Money ("amount", "cashIn", "cashOut", "accountDiscountAmount") is in minor units.

#include "domain/entities/record/record.h"

namespace tabrune::records {

namespace settlement {
// Whole number that never fails: 0 for null, empty or unparsable values; a whole number or
// a text of one as that number; a real gives 0, even 1234.0.
qint64 flexibleInt(const Json& v);
// The elements' text forms; anything but a list gives the empty list.
List<QString> stringList(const Json& v);
// The elements that are maps, in order; anything but a list gives the empty list.
List<Json> quantityList(const Json& v);
// None for null, empty or unparsable; numbers and numeric texts as reals.
Real flexibleDouble(const Json& v);
}  // namespace settlement

struct BillSettlementModel {
    Whole orderBillSettlementId;
    Whole seqId;
    qint64 createdAtTimestamp = 0;
    Text settlementSection;
    Text settlementType;
    Text otherSettlementType;
    Real amount;
    Text paymentTransactionId;
    Text accountId;
    Text accountTransactionId;
    Text complementaryHead;
    Text complementaryNote;
    List<QString> localOrderItemIds;
    List<Json> localOrderItemQuantities;
    Text orderId;
    Text paymentStatus;
    Text cardResponseData;
    Whole cashIn;
    Whole cashOut;
    Whole refundOfSeqId;
    Text deviceId;
    Text employeeUuid;
    Real accountDiscountAmount;

    TABRUNE_RECORD_DECLARE(BillSettlementModel)
};

}  // namespace tabrune::records
