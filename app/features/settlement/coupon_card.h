#pragma once
// One stored coupon as the payment screen's coupon panel shows it, judged against the open
// order when the cards were last refreshed: its texts, the saving it would give now and, when it
// cannot be used, why.

#include "core/database/db_value.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tabrune::settlement {

struct CouponCard {
    DbRow coupon;                  // the couponTable row, handed to apply
    QString headline;              // "10% OFF", "$5.00 OFF"
    std::optional<QString> cap;    // "up to $20.00"
    QString scopeText;             // "Whole bill", "Burger, Fries", "3 items"
    QStringList conditions;        // "Min $20.00", "1 Dec – 31 Dec"
    double amount = 0.0;           // the saving now; 0 when unavailable
    std::optional<QString> reason; // none: usable

    QString title() const { return coupon.value(QStringLiteral("title")).toString(); }
    QString uuid() const { return coupon.value(QStringLiteral("uuid")).toString(); }
    bool available() const { return !reason.has_value(); }
    friend bool operator==(const CouponCard&, const CouponCard&) = default;
};

}  // namespace tabrune::settlement
