#include "data/repositories/discount_distribution_repository.h"

#include "data/repositories/column_text.h"
#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"

#include "domain/entities/money/decimal_rounding.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace tabrune::data {

namespace {

namespace ot = db::OrderTable;
namespace li = db::OrderItemTable;
namespace tx = db::ItemTaxTable;
namespace mi = db::itemTable;
namespace cp = db::couponTable;

using column_text::n;

// Two-decimal rounding of the exact value, halves away from zero; non-finite passes through.
double round2(double x)
{
    if (!std::isfinite(x))
        return x;
    return money::fixed(x, 2, money::Rounding::binary).toDouble();
}

const QString kLinesSql = QStringLiteral(
    "SELECT %1, %2 FROM %3 WHERE %4 = ? AND "
    "(%5 IS NULL OR %5 != 'true') ORDER BY %1")
                              .arg(n(li::itemId), n(li::itemPrice), n(li::table), n(li::orderId), n(li::deleteFlag));

// A line's category, or the menu item's when the line has none.
QString categoryOrMenus(const char* lineColumn, const char* itemColumn)
{
    return QStringLiteral(
               "CASE WHEN oi.%1 IS NULL OR oi.%1 = '' THEN "
               "(SELECT it.%2 FROM %3 it WHERE it.%4 = oi.%5 LIMIT 1) "
               "ELSE oi.%1 END AS %1")
        .arg(n(lineColumn), n(itemColumn), n(mi::table), n(mi::uuid), n(li::itemUuid));
}

const QString kCouponLinesSql =
    QStringLiteral("SELECT oi.%1 AS %1, oi.%2 AS %2, oi.%3 AS %3, ")
        .arg(n(li::itemId), n(li::itemUuid), n(li::itemTotalPrice))
    + categoryOrMenus(li::parentCategoryId, mi::parentCategoryUuid) + QStringLiteral(", ")
    + categoryOrMenus(li::subCategoryId, mi::subCategoryUuid)
    + QStringLiteral(" FROM %1 oi WHERE oi.%2 = ? AND "
                     "(oi.%3 IS NULL OR oi.%3 = '' OR lower(oi.%3) = 'false') ORDER BY oi.%4")
          .arg(n(li::table), n(li::orderId), n(li::deleteFlag), n(li::itemId));

DbResult<std::optional<DbRow>> couponOf(SqliteConnection& c, const QString& orderId)
{
    auto code = c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
                             .arg(n(ot::couponCodeUuid), n(ot::table), n(ot::orderId)),
                         {orderId});
    if (!code)
        return code.error();
    const QString uuid = code->toString();
    if (uuid.isEmpty())
        return std::optional<DbRow>();
    auto rows = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? LIMIT 1").arg(n(cp::table), n(cp::uuid)), {uuid});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<DbRow>();
    return std::optional<DbRow>(rows->front());
}

QSet<QString> applicableUuids(const DbRow& coupon)
{
    QSet<QString> uuids;
    const QString text = coupon.value(n(cp::applicableOnUuids)).toString().trimmed();
    if (text.isEmpty())
        return uuids;
    try {
        const Json list = records::parseJsonText(text.toUtf8());
        if (list.is_array()) {
            for (const Json& v : list)
                if (!v.is_null() && !records::jsonText(v).trimmed().isEmpty())
                    uuids.insert(records::jsonText(v).trimmed());
            return uuids;
        }
    } catch (const std::exception&) {
        // Not JSON: a plain list of uuids separated by commas.
    }
    QString plain = text;
    plain.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('"'));
    for (const QString& part : plain.split(QLatin1Char(',')))
        if (!part.trimmed().isEmpty())
            uuids.insert(part.trimmed());
    return uuids;
}

// Writes the tax part of a line's share over its tax rows.
DbStatus spreadOverTaxes(SqliteConnection& c, qint64 itemId, double lineAmount, double share)
{
    if (share <= 0)
        return c.update(n(tx::table), DbValues({{n(tx::taxDiscountAmount), 0.0}}),
                        QStringLiteral("%1 = ?").arg(n(tx::itemId)), {itemId});
    auto taxes = c.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? ORDER BY %1")
                             .arg(n(tx::taxId), n(tx::taxAmount), n(tx::table), n(tx::itemId)),
                         {itemId});
    if (!taxes)
        return taxes.error();
    if (taxes->empty())
        return {};
    double total = 0.0;
    for (const DbRow& t : *taxes)
        total += numberOf(t.value(n(tx::taxAmount)));
    if (total <= 0)
        return {};
    const double taxPart = total / (lineAmount + total) * share;
    double given = 0.0;
    for (size_t i = 0; i < taxes->size(); ++i) {
        const DbRow& t = (*taxes)[i];
        double value;
        if (i + 1 < taxes->size()) {
            value = round2(numberOf(t.value(n(tx::taxAmount))) / total * taxPart);
            given += value;
        } else {
            value = std::max(0.0, round2(taxPart - given));
        }
        TABRUNE_DB_TRY(c.update(n(tx::table), DbValues({{n(tx::taxDiscountAmount), value}}),
                                QStringLiteral("%1 = ?").arg(n(tx::taxId)), {t.value(n(tx::taxId))}));
    }
    return {};
}

}  // namespace

CouponScope DiscountDistributionRepository::couponScope(const DbRow& coupon)
{
    const QString on = coupon.value(n(cp::discountOn)).toString().trimmed();
    if (on.isEmpty() || on == QLatin1String("None") || on == QLatin1String("Order"))
        return CouponScope::wholeBill;
    const bool items = on == QLatin1String("ItemDiscount") || on == QLatin1String("Item");
    const bool categories = on == QLatin1String("CategoryDiscount") || on == QLatin1String("Category");
    if (!items && !categories)
        return CouponScope::unsupported;
    if (applicableUuids(coupon).isEmpty())
        return CouponScope::wholeBill;
    return items ? CouponScope::items : CouponScope::categories;
}

bool DiscountDistributionRepository::isItemEligible(const DbRow& coupon, const DbRow& line)
{
    const CouponScope scope = couponScope(coupon);
    if (scope == CouponScope::wholeBill)
        return true;
    if (scope == CouponScope::unsupported)
        return false;
    const QSet<QString> uuids = applicableUuids(coupon);
    if (scope == CouponScope::items) {
        const QString item = line.value(n(li::itemUuid)).toString();
        return !item.isEmpty() && uuids.contains(item);
    }
    const QString parent = line.value(n(li::parentCategoryId)).toString();
    const QString sub = line.value(n(li::subCategoryId)).toString();
    return (!parent.isEmpty() && uuids.contains(parent)) || (!sub.isEmpty() && uuids.contains(sub));
}

std::vector<double> DiscountDistributionRepository::splitByWeight(const std::vector<double>& weights, double total)
{
    std::vector<double> shares(weights.size(), 0.0);
    if (weights.empty())
        return shares;
    double sum = 0.0;
    for (double w : weights)
        sum += w;
    const qint64 cents = money::scaled(total, 100, money::Rounding::decimal);
    if (sum <= 0 || cents <= 0)
        return shares;
    qint64 given = 0;
    for (size_t i = 0; i + 1 < weights.size(); ++i) {
        qint64 share = std::llround(std::max(0.0, weights[i]) / sum * static_cast<double>(cents));
        share = std::clamp<qint64>(share, 0, cents - given);
        shares[i] = static_cast<double>(share) / 100.0;
        given += share;
    }
    shares.back() = static_cast<double>(cents - given) / 100.0;
    return shares;
}

QCoro::Task<DbStatus> DiscountDistributionRepository::distributeDiscountToItems(QString orderId, double totalDiscount)
{
    // A discount below 0 would raise the bill; it is spread as 0.
    const double discount = std::isfinite(totalDiscount) && totalDiscount > 0 ? totalDiscount : 0.0;
    auto job = [orderId, discount](SqliteConnection& c) -> DbStatus {
        auto lines = c.query(kLinesSql, {orderId});
        if (!lines)
            return lines.error();
        std::vector<const DbRow*> inScope;
        for (const DbRow& row : *lines)
            inScope.push_back(&row);

        auto coupon = couponOf(c, orderId);
        if (!coupon)
            return coupon.error();
        if (*coupon) {
            const CouponScope scope = couponScope(**coupon);
            if (scope == CouponScope::items || scope == CouponScope::categories) {
                auto view = c.query(kCouponLinesSql, {orderId});
                if (!view)
                    return view.error();
                QSet<qint64> eligible;
                for (const DbRow& row : *view)
                    if (isItemEligible(**coupon, row))
                        eligible.insert(row.value(n(li::itemId)).toInt());
                std::vector<const DbRow*> kept;
                for (const DbRow* row : inScope)
                    if (eligible.contains(row->value(n(li::itemId)).toInt()))
                        kept.push_back(row);
                qDebug().noquote() << "[DISC_TRACE] coupon scope" << orderId << "eligible=" << kept.size();
                if (!kept.empty())
                    inScope = std::move(kept);
            }
        }
        if (inScope.empty())
            return {};
        // A line weighs by its amount: "itemPrice" already holds its whole quantity.
        std::vector<double> weights;
        for (const DbRow* row : inScope)
            weights.push_back(numberOf(row->value(n(li::itemPrice))));
        double sum = 0.0;
        for (double w : weights)
            sum += w;
        if (sum <= 0)
            return {};
        const std::vector<double> shares = splitByWeight(weights, discount);
        for (size_t i = 0; i < inScope.size(); ++i) {
            const qint64 itemId = inScope[i]->value(n(li::itemId)).toInt();
            TABRUNE_DB_TRY(c.update(n(li::table), DbValues({{n(li::itemDiscount), shares[i]}}),
                                    QStringLiteral("%1 = ?").arg(n(li::itemId)), {itemId}));
            TABRUNE_DB_TRY(spreadOverTaxes(c, itemId, weights[i], shares[i]));
        }
        qDebug().noquote() << "[DISC_TRACE] distributed" << discount << "over" << inScope.size() << "line(s) of" << orderId;
        return {};
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbStatus> DiscountDistributionRepository::clearItemDiscounts(QString orderId)
{
    auto job2 = [orderId](SqliteConnection& c) -> DbStatus {
        TABRUNE_DB_TRY(c.update(n(li::table), DbValues({{n(li::itemDiscount), qint64(0)}}),
                                QStringLiteral("%1 = ?").arg(n(li::orderId)), {orderId}));
        return c.execute(QStringLiteral("UPDATE %1 SET %2 = 0.0 WHERE %3 IN (SELECT %4 FROM %5 WHERE %6 = ?)")
                             .arg(n(tx::table), n(tx::taxDiscountAmount), n(tx::itemId), n(li::itemId), n(li::table),
                                  n(li::orderId)),
                         {orderId});
    };
    co_return co_await runTransaction(helper_, std::move(job2));
}

QCoro::Task<DbResult<bool>> DiscountDistributionRepository::hasStoredItemDiscounts(QString orderId)
{
    DbArgs args1{orderId};
    const QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE %2 = ? AND "
                                       "%3 > 0 AND (%4 IS NULL OR %4 != 'true')")
                            .arg(n(li::table), n(li::orderId), n(li::itemDiscount), n(li::deleteFlag));
    auto rows = co_await helper_.rawQuery(sql, args1);
    if (!rows)
        co_return rows.error();
    co_return !rows->empty() && rows->front().value(QStringLiteral("n")).toInt() > 0;
}

QCoro::Task<DbResult<DbRows>> DiscountDistributionRepository::orderItemsForCoupon(QString orderId)
{
    if (orderId.isEmpty())
        co_return DbRows{};
    DbArgs args2{orderId};
    co_return co_await helper_.rawQuery(kCouponLinesSql, args2);
}

QCoro::Task<DbResult<std::optional<DbRow>>> DiscountDistributionRepository::couponForOrder(QString orderId)
{
    auto job3 = [orderId](SqliteConnection& c) { return couponOf(c, orderId); };
    co_return co_await runJob(helper_, std::move(job3));
}

}  // namespace tabrune::data
