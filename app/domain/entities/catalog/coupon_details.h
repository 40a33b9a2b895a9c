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

    TABRUNE_RECORD(CouponDetails,
        field("uuid", &CouponDetails::uuid),
        field("title", &CouponDetails::title),
        field("description", &CouponDetails::description),
        field("startDate", &CouponDetails::startDate),
        field("endDate", &CouponDetails::endDate),
        field("discountType", &CouponDetails::discountType),
        field("minOrderValue", &CouponDetails::minOrderValue),
        field("discountValue", &CouponDetails::discountValue),
        field("maxDiscountAmount", &CouponDetails::maxDiscountAmount),
        field("maxUsePerUser", &CouponDetails::maxUsePerUser),
        field("availabilityList", &CouponDetails::availabilityList),
        field("couponCode", &CouponDetails::couponCode),
        field("freeItemUuid", &CouponDetails::freeItemUuid),
        field("discountOn", &CouponDetails::discountOn),
        field("applicableOnUuids", &CouponDetails::applicableOnUuids),
        field("postTaxCalculation", &CouponDetails::postTaxCalculation))
};

}  // namespace tabrune::records
