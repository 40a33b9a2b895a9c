#pragma once
// One coupon of the restaurant: code, discount kind and size, scope, limits and validity.
// Seven fields are loose and keep the received value unchanged.

#include "domain/entities/record/record.h"

namespace tabrune::records {

struct CouponDetails {
    Text uuid;
    Text title;
    Text description;
    Loose startDate;
    Loose endDate;
    Text discountType;
    Loose minOrderValue;
    Loose discountValue;
    Loose maxDiscountAmount;
    Loose maxUsePerUser;
    List<QString> availabilityList;
    Text couponCode;
    Loose freeItemUuid;
    Text discountOn;
    List<QString> applicableOnUuids;
    Flag postTaxCalculation;

    TABRUNE_RECORD_DECLARE(CouponDetails)
};

}  // namespace tabrune::records
