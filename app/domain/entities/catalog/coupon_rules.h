#pragma once
// The rules of one coupon over the lines of one order, as static functions: which part of the
// bill it covers, whether it can be used now and why not, how much it takes off, and the short
// texts of its card. A coupon is a `couponTable` row; a coupon line is a row of the order's
// coupon view (itemId, itemUuid, itemTotalPrice, parentCategoryId, subCategoryId). Nothing here
// fails: missing or malformed values read as empty, 0 or none.
//
// Limits are compared in whole minor units, so a minimum of 20.00 is met by 20.00 and not by
// 19.99 whatever binary form the amounts arrive in.

#include "core/database/db_value.h"

#include <QString>
#include <QHash>
#include <QStringList>

#include <optional>

namespace tabrune::records {

enum class CouponScope { wholeBill, items, categories, unsupported };

// Today as the rules see it: the moment (ms since the epoch) and the local offset from UTC in
// seconds at that moment (used for every date, also one in another season).
struct CouponDay {
    qint64 nowMs = 0;
    int offsetSeconds = 0;
    // The till's current moment and offset.
    static CouponDay current(qint64 nowMs);
};

struct CouponRules {
    static double num(const DbValue& v);
    static QStringList jsonList(const DbValue& v);
    static std::optional<qint64> epochMs(const DbValue& v);

    static QStringList applicableUuids(const DbRow& coupon);
    static CouponScope scopeOf(const DbRow& coupon);
    static bool isItemEligible(const DbRow& coupon, const DbRow& line);
    static bool isSupportedType(const QString& discountType);
    static double baseFor(const DbRow& coupon, const DbRows& lines, double orderAmount);
    static double discountFor(const DbRow& coupon, const DbRows& lines, double orderAmount);
    static std::optional<QString> applyBlocker(const DbRow& coupon, const DbRows& lines);
    static bool isAvailableFor(const DbRow& coupon, const QString& orderType);
    static std::optional<QString> unavailableReason(const DbRow& coupon, const QString& currencySymbol, const DbRows& lines,
                                                    const QString& orderType, double orderAmount, const CouponDay& today);
    static QString headlineFor(const DbRow& coupon, const QString& currencySymbol);
    static std::optional<QString> capFor(const DbRow& coupon, const QString& currencySymbol);
    static QString scopeTextFor(const DbRow& coupon, const QHash<QString, QString>& names);
    static QStringList conditionsFor(const DbRow& coupon, const QString& currencySymbol, const CouponDay& today);
    static std::optional<QString> validityText(const DbRow& coupon, const CouponDay& today);

    // The symbol directly followed by the amount with two decimals ($12.50).
    static QString money(const QString& currencySymbol, double amount);
    // "Minimum order value should be $20.0 to apply this coupon.": the minimum in its plain
    // decimal form (20 as 20.0, 12.5 as 12.5).
    static QString minimumOrderMessage(const QString& currencySymbol, double minimum);
    // Whether `amount` is below `minimum`, compared in whole minor units.
    static bool belowMinimum(double amount, double minimum);
    // Day of month and English month abbreviation ("5 Jan") of a moment, as a local calendar day.
    static QString dayMonth(qint64 epochMs, int offsetSeconds);
};

}  // namespace tabrune::records
