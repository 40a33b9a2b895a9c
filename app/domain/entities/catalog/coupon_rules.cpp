/*
 * Decides what a coupon covers, whether it can be used and what it takes off, working directly on
 * database rows. The small readers num, jsonList and epochMs turn raw values into usable ones;
 * scopeOf then drives eligibility, and eligibility drives the base amount and the discount.
 * discountFor checks neither dates, order type, scope support nor the minimum: unavailableReason
 * does that, so it belongs before it. No state is kept, and the day is passed in, so equal input
 * gives equal answers.
 */
#include "domain/entities/catalog/coupon_rules.h"

#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/record/json_value.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>

#include <cmath>

namespace tabrune::records {

namespace {

const QString kCouponUuid = QStringLiteral("uuid");
const QString kCouponTitle = QStringLiteral("title");
const QString kCouponStart = QStringLiteral("startDate");
const QString kCouponEnd = QStringLiteral("endDate");
const QString kCouponType = QStringLiteral("discountType");
const QString kCouponValue = QStringLiteral("discountValue");
const QString kCouponMin = QStringLiteral("minOrderValue");
const QString kCouponMax = QStringLiteral("maxDiscountAmount");
const QString kCouponAvailability = QStringLiteral("availabilityList");
const QString kCouponOn = QStringLiteral("discountOn");
const QString kCouponApplicable = QStringLiteral("applicableOnUuids");

// The two kinds that can be computed. They are compared exactly, including case and surrounding
// spaces.
const QString kCouponPercentage = QStringLiteral("PercentageDiscount");
const QString kCouponFlat = QStringLiteral("FlatDiscount");

double couponRound2(double x) { return money::rounded(x, 2, money::Rounding::decimal); }

// The local calendar day of a moment, as a date.
QDate couponLocalDate(qint64 ms, int offsetSeconds)
{
    // The offset is added first and the sum read as UTC, so the machine's own time zone plays no
    // part. With an offset of 19800, 20:00 UTC becomes 01:30 and falls on the next day.
    return QDateTime::fromMSecsSinceEpoch(ms + qint64(offsetSeconds) * 1000, QTimeZone::utc()).date();
}

std::optional<QDate> couponDayOf(const DbValue& v, int offsetSeconds)
{
    // No usable moment gives no day, which the callers take as an open end of the validity period.
    const auto ms = CouponRules::epochMs(v);
    if (!ms)
        return std::nullopt;
    return couponLocalDate(*ms, offsetSeconds);
}

QString couponDayMonthOf(const QDate& d)
{
    // A fixed table keeps the month names English whatever the system language. The date must be
    // valid, since an invalid one has month 0 and the index is month minus one.
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QString::number(d.day()) + QLatin1Char(' ') + QLatin1String(months[d.month() - 1]);
}

// A whole value without decimals, any other with two ("10", "12.50").
QString couponPlainOrTwo(double v)
{
    // The limit keeps the cast within qint64, and below it a double holds whole numbers exactly.
    // Infinity and NaN fail the first test and never reach the cast.
    if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 1e15)
        return QString::number(static_cast<qint64>(v));
    return money::fixed(v, 2, money::Rounding::decimal);
}

}  // namespace

CouponDay CouponDay::current(qint64 nowMs)
{
    // The offset is taken at this very moment, so it includes summer time if that is in force now.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
    return {nowMs, now.offsetFromUtc()};
}

double CouponRules::num(const DbValue& v)
{
    if (v.isNull())
        return 0.0;
    if (auto i = v.integer())
        return static_cast<double>(*i);
    // A stored infinity or NaN would spread through sums and comparisons, so it counts as 0.
    if (auto r = v.real())
        return std::isfinite(*r) ? *r : 0.0;
    bool ok = false;
    // The text must use a decimal point: "12.5" is read, "12,5" gives 0. The finite test is still
    // needed after a successful parse, because "inf" and "nan" parse too.
    const double parsed = v.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : 0.0;
}

QStringList CouponRules::jsonList(const DbValue& v)
{
    QStringList out;
    if (v.isNull())
        return out;
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return out;
    try {
        const Json list = parseJsonText(text.toUtf8());
        if (!list.is_array())
            return out;
        // A null element becomes an empty string and still counts, so [null] is a list of one, not
        // an empty list.
        for (const Json& e : list)
            out << (e.is_null() ? QString() : jsonText(e));
    } catch (const std::exception&) {
        // Returns a fresh list instead of the one being filled, so a failure halfway leaves no
        // partial result.
        return {};
    }
    return out;
}

std::optional<qint64> CouponRules::epochMs(const DbValue& v)
{
    // Integer, real and text are tried in that order. The bound on reals lies just under the
    // qint64 maximum of about 9.22e18, since casting a larger double would be undefined.
    std::optional<qint64> ms;
    if (auto i = v.integer())
        ms = *i;
    else if (auto r = v.real(); r && std::isfinite(*r) && std::abs(*r) < 9e18)
        ms = static_cast<qint64>(std::trunc(*r));
    else if (!v.isNull()) {
        bool ok = false;
        const qint64 parsed = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            ms = parsed;
    }
    // Zero and negative moments count as no date, so a stored 0 leaves the period open instead of
    // ending it in 1970.
    if (ms && *ms > 0)
        return ms;
    return std::nullopt;
}

QStringList CouponRules::applicableUuids(const DbRow& coupon)
{
    QStringList kept;
    // Trimming serves only the blank test; an id is kept and later compared with its spaces.
    for (const QString& u : jsonList(coupon.value(kCouponApplicable)))
        if (!u.trimmed().isEmpty())
            kept << u;
    return kept;
}

CouponScope CouponRules::scopeOf(const DbRow& coupon)
{
    const QString on = coupon.value(kCouponOn).toString().trimmed();
    if (on.isEmpty() || on == QLatin1String("None") || on == QLatin1String("Order"))
        return CouponScope::wholeBill;
    // Long and short spellings mean the same. An item coupon whose list is empty, unreadable or
    // all blank covers the whole bill, and the category case below follows the same rule.
    if (on == QLatin1String("ItemDiscount") || on == QLatin1String("Item"))
        return applicableUuids(coupon).isEmpty() ? CouponScope::wholeBill : CouponScope::items;
    if (on == QLatin1String("CategoryDiscount") || on == QLatin1String("Category"))
        return applicableUuids(coupon).isEmpty() ? CouponScope::wholeBill : CouponScope::categories;
    // An unknown word is not treated as the whole bill, so applyBlocker can refuse it.
    return CouponScope::unsupported;
}

bool CouponRules::isItemEligible(const DbRow& coupon, const DbRow& line)
{
    switch (scopeOf(coupon)) {
    case CouponScope::wholeBill:
        return true;
    case CouponScope::unsupported:
        return false;
    case CouponScope::items: {
        const QString item = line.value(QStringLiteral("itemUuid")).toString();
        // The list holds no blank ids, so an empty item could not match anyway; testing it first
        // saves decoding the list.
        return !item.isEmpty() && applicableUuids(coupon).contains(item);
    }
    case CouponScope::categories: {
        const QStringList uuids = applicableUuids(coupon);
        // A match at either category level is enough, so a coupon on a parent category also covers
        // its subcategories' lines.
        for (const char* column : {"parentCategoryId", "subCategoryId"}) {
            const QString id = line.value(QLatin1String(column)).toString();
            if (!id.isEmpty() && uuids.contains(id))
                return true;
        }
        return false;
    }
    }
    return false;
}

bool CouponRules::isSupportedType(const QString& discountType)
{
    return discountType == kCouponPercentage || discountType == kCouponFlat;
}

double CouponRules::baseFor(const DbRow& coupon, const DbRows& lines, double orderAmount)
{
    // An unsupported scope also gets the full amount here; refusing it is applyBlocker's part.
    const CouponScope scope = scopeOf(coupon);
    if (scope != CouponScope::items && scope != CouponScope::categories)
        return orderAmount;
    double sum = 0.0;
    for (const DbRow& line : lines)
        if (isItemEligible(coupon, line))
            sum += num(line.value(QStringLiteral("itemTotalPrice")));
    // Line totals may exceed the order amount: eligible lines of 60 and 50 on an order of 100 give
    // a base of 100, not 110.
    return std::min(sum, orderAmount);
}

double CouponRules::discountFor(const DbRow& coupon, const DbRows& lines, double orderAmount)
{
    const QString type = coupon.value(kCouponType).toString();
    if (!isSupportedType(type))
        return 0.0;
    const double base = baseFor(coupon, lines, orderAmount);
    double value = num(coupon.value(kCouponValue));
    // For a percentage the value is a rate: 10 on a base of 250 gives 25. For a flat coupon it
    // already is the amount.
    if (type == kCouponPercentage)
        value = value * base / 100.0;
    // A flat 50 on a base of 30 is cut to 30, and a maximum of 20 then cuts it to 20. A maximum of
    // 0 or less means no cap.
    if (value > base)
        value = base;
    const double max = num(coupon.value(kCouponMax));
    if (max > 0 && value > max)
        value = max;
    // Comes after the caps because a negative base would itself pull the value below zero.
    if (value < 0)
        value = 0.0;
    // Rounded once, at the end, so the caps work on the exact value: 12.5% of 33.30 is 4.1625 and
    // becomes 4.16.
    return couponRound2(value);
}

std::optional<QString> CouponRules::applyBlocker(const DbRow& coupon, const DbRows& lines)
{
    // The coupon's own properties are tested before the order's lines, so a coupon that can never
    // apply is not blamed on the order.
    if (!isSupportedType(coupon.value(kCouponType).toString()))
        return QStringLiteral("This coupon cannot be applied");
    if (scopeOf(coupon) == CouponScope::unsupported)
        return QStringLiteral("This coupon type is not supported yet");
    // One eligible line is enough. An order without lines is blocked even for a whole-bill coupon.
    for (const DbRow& line : lines)
        if (isItemEligible(coupon, line))
            return std::nullopt;
    return QStringLiteral("No items in this order are eligible for this coupon");
}

bool CouponRules::isAvailableFor(const DbRow& coupon, const QString& orderType)
{
    if (orderType.trimmed().isEmpty())
        return true;
    const QStringList list = jsonList(coupon.value(kCouponAvailability));
    // An empty or unreadable list opens the coupon to every order type; otherwise the name must
    // match exactly.
    return list.isEmpty() || list.contains(orderType);
}

bool CouponRules::belowMinimum(double amount, double minimum)
{
    return money::scaled(amount, 100, money::Rounding::decimal) < money::scaled(minimum, 100, money::Rounding::decimal);
}

std::optional<QString> CouponRules::unavailableReason(const DbRow& coupon, const QString& currencySymbol, const DbRows& lines,
                                                      const QString& orderType, double orderAmount, const CouponDay& today)
{
    // Whole days are compared, not moments, so both ends are inclusive: a coupon ending at 09:00
    // on 5 Jan works all that day. The first failing test gives the reason, so an expired coupon
    // is called expired even if the order is also too small.
    const QDate now = couponLocalDate(today.nowMs, today.offsetSeconds);
    if (const auto start = couponDayOf(coupon.value(kCouponStart), today.offsetSeconds); start && now < *start)
        return QStringLiteral("Starts on ") + couponDayMonthOf(*start);
    if (const auto end = couponDayOf(coupon.value(kCouponEnd), today.offsetSeconds); end && now > *end)
        return QStringLiteral("Expired on ") + couponDayMonthOf(*end);
    if (!isAvailableFor(coupon, orderType))
        return QStringLiteral("Not for ") + orderType + QStringLiteral(" orders");
    if (auto blocker = applyBlocker(coupon, lines))
        return blocker;
    // A missing minimum reads as 0, which no order of zero or more falls below.
    const double minimum = num(coupon.value(kCouponMin));
    if (belowMinimum(orderAmount, minimum))
        return QStringLiteral("Minimum order ") + money(currencySymbol, minimum);
    return std::nullopt;
}

QString CouponRules::headlineFor(const DbRow& coupon, const QString& currencySymbol)
{
    const QString type = coupon.value(kCouponType).toString();
    const double value = num(coupon.value(kCouponValue));
    if (type == kCouponPercentage)
        return couponPlainOrTwo(value) + QStringLiteral("% OFF");
    if (type == kCouponFlat)
        return money(currencySymbol, value) + QStringLiteral(" OFF");
    // An unsupported type gets a dash, as its value has no known unit.
    return QStringLiteral("—");
}

std::optional<QString> CouponRules::capFor(const DbRow& coupon, const QString& currencySymbol)
{
    const double max = num(coupon.value(kCouponMax));
    if (coupon.value(kCouponType).toString() == kCouponPercentage && max > 0)
        return QStringLiteral("up to ") + money(currencySymbol, max);
    return std::nullopt;
}

QString CouponRules::scopeTextFor(const DbRow& coupon, const QHash<QString, QString>& names)
{
    const CouponScope scope = scopeOf(coupon);
    if (scope == CouponScope::wholeBill)
        return QStringLiteral("Whole bill");
    if (scope == CouponScope::unsupported)
        return QStringLiteral("—");
    const QStringList uuids = applicableUuids(coupon);
    QStringList titles;
    // Ids without a known name are skipped, which leaves fewer titles than ids and so leads to the
    // count below.
    for (const QString& u : uuids)
        if (const auto it = names.constFind(u); it != names.constEnd())
            titles << *it;
    // Names appear only when all are known and there are at most two. Three items, or two with one
    // unknown, read "3 items" or "2 items".
    if (titles.size() == uuids.size() && uuids.size() <= 2)
        return titles.join(QStringLiteral(", "));
    const int count = static_cast<int>(uuids.size());
    const bool one = count == 1;
    const QString noun = scope == CouponScope::items ? (one ? QStringLiteral("item") : QStringLiteral("items"))
                                                     : (one ? QStringLiteral("category") : QStringLiteral("categories"));
    return QString::number(count) + QLatin1Char(' ') + noun;
}

std::optional<QString> CouponRules::validityText(const DbRow& coupon, const CouponDay& today)
{
    const auto start = couponDayOf(coupon.value(kCouponStart), today.offsetSeconds);
    const auto end = couponDayOf(coupon.value(kCouponEnd), today.offsetSeconds);
    // A one-day coupon shows its day once. The year is not shown, so periods in different years
    // can look alike.
    if (start && end)
        return *start == *end ? couponDayMonthOf(*start) : couponDayMonthOf(*start) + QStringLiteral(" – ") + couponDayMonthOf(*end);
    if (start)
        return QStringLiteral("from ") + couponDayMonthOf(*start);
    if (end)
        return QStringLiteral("till ") + couponDayMonthOf(*end);
    return std::nullopt;
}

QStringList CouponRules::conditionsFor(const DbRow& coupon, const QString& currencySymbol, const CouponDay& today)
{
    QStringList out;
    const double minimum = num(coupon.value(kCouponMin));
    if (minimum > 0)
        out << QStringLiteral("Min ") + money(currencySymbol, minimum);
    if (auto validity = validityText(coupon, today))
        out << *validity;
    return out;
}

QString CouponRules::money(const QString& currencySymbol, double amount)
{
    // The namespace is still found inside a function of the same name, because lookup before ::
    // ignores functions.
    return currencySymbol + money::fixed(amount, 2, money::Rounding::decimal);
}

QString CouponRules::minimumOrderMessage(const QString& currencySymbol, double minimum)
{
    // The plain decimal form: at least one decimal, no trailing zeros beyond it.
    QString text = money::fixed(minimum, 2, money::Rounding::decimal);
    // Two decimals are present, so dropping one zero leaves at least one: 20.00 becomes 20.0,
    // 12.50 becomes 12.5 and 12.34 stays.
    if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return QStringLiteral("Minimum order value should be ") + currencySymbol + text + QStringLiteral(" to apply this coupon.");
}

// The moment is used as given, without the positive test for stored dates: 0 with offset 0 gives
// "1 Jan".
QString CouponRules::dayMonth(qint64 epochMs, int offsetSeconds) { return couponDayMonthOf(couponLocalDate(epochMs, offsetSeconds)); }

}  // namespace tabrune::records
