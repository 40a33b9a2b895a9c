/*
 * Builds the payment tabs afresh on each call, so icon paths follow the current client word;
 * Coupon shares Discount's icon, and Advance shares Partial's.
 */
#include "core/config/constant.h"

namespace tabrune {

std::array<PaymentTab, 7> Constant::paymentType()
{
    return {{
        {QStringLiteral("Split"), splitIcon()},
        {QStringLiteral("Items"), ItemsIcon()},
        {QStringLiteral("Partial"), partialIcon()},
        {QStringLiteral("Remainder"), remainderIcon()},
        {QStringLiteral("Discount"), DiscountIcon()},
        {QStringLiteral("Coupon"), DiscountIcon()},
        {QStringLiteral("Advance"), partialIcon()},
    }};
}

}  // namespace tabrune
