/*
 * Binds the JSON keys of a coupon to its record members, with no converter named on any field.
 * Several of these spellings, such as discountType, are also the column names that
 * coupon_rules.cpp reads.
 */
#include "domain/entities/catalog/coupon_details.h"

namespace tabrune::records {

// A loose amount such as minOrderValue is not turned into a number here; that is left to its
// reader.
TABRUNE_RECORD_DEFINE(CouponDetails,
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

}  // namespace tabrune::records
