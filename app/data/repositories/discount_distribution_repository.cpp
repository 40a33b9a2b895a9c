#include "data/repositories/discount_distribution_repository.h"

#include "data/repositories/column_text.h"
#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_totals_repository.h"

#include "domain/entities/catalog/coupon_rules.h"
#include "domain/entities/money/decimal_rounding.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace tabrune::data {

namespace {

namespace ot = db::OrderTable;
namespace li = db::OrderItemTable;
namespace tx = db::ItemTaxTable;
namespace mi = db::itemTable;
namespace cp = db::couponTable;
namespace st = db::OrderBillSettlement;

using column_text::n;
using records::CouponRules;
using records::CouponScope;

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

// Writes the tax part of a line's share over its tax rows.
DbStatus distributeDiscountToItemTaxes(SqliteConnection& c, qint64 itemId, double lineAmount, double share)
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

namespace {

// The line and tax shares of `discount` over the order's lines (see distributeDiscountToItems).
DbStatus spreadOrderDiscount(SqliteConnection& c, const QString& orderId, double discount)
{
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
        const CouponScope scope = CouponRules::scopeOf(**coupon);
        if (scope == CouponScope::items || scope == CouponScope::categories) {
            auto view = c.query(kCouponLinesSql, {orderId});
            if (!view)
                return view.error();
            QSet<qint64> eligible;
            for (const DbRow& row : *view)
                if (CouponRules::isItemEligible(**coupon, row))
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
    const std::vector<double> shares = DiscountDistributionRepository::splitByWeight(weights, discount);
    for (size_t i = 0; i < inScope.size(); ++i) {
        const qint64 itemId = inScope[i]->value(n(li::itemId)).toInt();
        TABRUNE_DB_TRY(c.update(n(li::table), DbValues({{n(li::itemDiscount), shares[i]}}),
                                QStringLiteral("%1 = ?").arg(n(li::itemId)), {itemId}));
        TABRUNE_DB_TRY(distributeDiscountToItemTaxes(c, itemId, weights[i], shares[i]));
    }
    qDebug().noquote() << "[DISC_TRACE] distributed" << discount << "over" << inScope.size() << "line(s) of" << orderId;
    return {};
}

DbStatus clearDiscountShares(SqliteConnection& c, const QString& orderId)
{
    TABRUNE_DB_TRY(c.update(n(li::table), DbValues({{n(li::itemDiscount), qint64(0)}}),
                            QStringLiteral("%1 = ?").arg(n(li::orderId)), {orderId}));
    return c.execute(QStringLiteral("UPDATE %1 SET %2 = 0.0 WHERE %3 IN (SELECT %4 FROM %5 WHERE %6 = ?)")
                         .arg(n(tx::table), n(tx::taxDiscountAmount), n(tx::itemId), n(li::itemId), n(li::table),
                              n(li::orderId)),
                     {orderId});
}

DbResult<bool> orderHasSettlement(SqliteConnection& c, const QString& orderId)
{
    auto count = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(n(st::table), n(st::orderId)), {orderId});
    if (!count)
        return count.error();
    return count->toInt() > 0;
}

// Writes the coupon columns, the line shares and the totals; the caller's transaction.
DbResult<DiscountWrite> writeOrderDiscount(SqliteConnection& c, const QString& orderId, const OrderDiscount& d, qint64 nowMs)
{
    auto exists = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(n(ot::table), n(ot::orderId)), {orderId});
    if (!exists)
        return exists.error();
    if (exists->toInt() == 0)
        return DiscountWrite::missing;
    auto settled = orderHasSettlement(c, orderId);
    if (!settled)
        return settled.error();
    if (*settled)
        return DiscountWrite::settled;
    const double amount = std::isfinite(d.amount) && d.amount > 0 ? round2(d.amount) : 0.0;
    TABRUNE_DB_TRY(c.update(n(ot::table),
                            DbValues({{n(ot::couponCodeUuid), d.couponCodeUuid},
                                      {n(ot::couponCode), d.couponCode},
                                      {n(ot::discountType), d.discountType},
                                      {n(ot::discountValue), std::isfinite(d.discountValue) ? d.discountValue : 0.0},
                                      {n(ot::couponDiscountAmount), amount},
                                      {n(ot::modifiedAt), QString::number(nowMs)}}),
                            QStringLiteral("%1 = ?").arg(n(ot::orderId)), {orderId}));
    TABRUNE_DB_TRY(clearDiscountShares(c, orderId));
    if (amount > 0)
        TABRUNE_DB_TRY(spreadOrderDiscount(c, orderId, amount));
    TABRUNE_DB_TRY(recalcOrderTotals(c, orderId));
    return DiscountWrite::stored;
}

}  // namespace

QCoro::Task<DbStatus> DiscountDistributionRepository::distributeDiscountToItems(QString orderId, double totalDiscount)
{
    // A discount below 0 would raise the bill; it is spread as 0.
    const double discount = std::isfinite(totalDiscount) && totalDiscount > 0 ? totalDiscount : 0.0;
    auto job = [orderId, discount](SqliteConnection& c) -> DbStatus { return spreadOrderDiscount(c, orderId, discount); };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbStatus> DiscountDistributionRepository::clearItemDiscounts(QString orderId)
{
    auto job2 = [orderId](SqliteConnection& c) -> DbStatus { return clearDiscountShares(c, orderId); };
    co_return co_await runTransaction(helper_, std::move(job2));
}

QCoro::Task<DbResult<DiscountWrite>> DiscountDistributionRepository::storeOrderDiscount(QString orderId, OrderDiscount discount,
                                                                                         qint64 nowMs)
{
    auto job = [orderId, discount, nowMs](SqliteConnection& c) { return writeOrderDiscount(c, orderId, discount, nowMs); };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<DiscountWrite>> DiscountDistributionRepository::clearOrderDiscount(QString orderId, qint64 nowMs)
{
    auto job = [orderId, nowMs](SqliteConnection& c) { return writeOrderDiscount(c, orderId, OrderDiscount{}, nowMs); };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<OrderDiscount>>> DiscountDistributionRepository::orderDiscount(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) -> DbResult<std::optional<OrderDiscount>> {
        auto rows = c.query(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE %7 = ? LIMIT 1")
                                .arg(n(ot::couponCodeUuid), n(ot::couponCode), n(ot::discountType), n(ot::discountValue),
                                     n(ot::couponDiscountAmount), n(ot::table), n(ot::orderId)),
                            {orderId});
        if (!rows)
            return rows.error();
        if (rows->empty())
            return std::optional<OrderDiscount>();
        const DbRow& r = rows->front();
        OrderDiscount d;
        d.couponCodeUuid = r.value(n(ot::couponCodeUuid)).toString();
        d.couponCode = r.value(n(ot::couponCode)).toString();
        d.discountType = r.value(n(ot::discountType)).toString();
        d.discountValue = numberOf(r.value(n(ot::discountValue)));
        d.amount = numberOf(r.value(n(ot::couponDiscountAmount)));
        return std::optional<OrderDiscount>(d);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<bool>> DiscountDistributionRepository::hasAnySettlement(QString orderId)
{
    if (orderId.isEmpty())
        co_return false;
    auto job = [orderId](SqliteConnection& c) { return orderHasSettlement(c, orderId); };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<double>> DiscountDistributionRepository::storedDiscount(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) -> DbResult<double> {
        auto v = c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
                              .arg(n(ot::couponDiscountAmount), n(ot::table), n(ot::orderId)),
                          {orderId});
        if (!v)
            return v.error();
        return numberOf(*v);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<QString>> DiscountDistributionRepository::orderType(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) -> DbResult<QString> {
        auto v = c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1").arg(n(ot::orderType), n(ot::table), n(ot::orderId)),
                          {orderId});
        if (!v)
            return v.error();
        return v->toString();
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<DbRows>> DiscountDistributionRepository::allCoupons()
{
    co_return co_await helper_.rawQuery(QStringLiteral("SELECT * FROM %1").arg(n(cp::table)));
}

QCoro::Task<DbResult<QHash<QString, QString>>> DiscountDistributionRepository::scopeNames(QStringList uuids)
{
    uuids.removeDuplicates();
    uuids.removeAll(QString());
    auto job = [uuids](SqliteConnection& c) -> DbResult<QHash<QString, QString>> {
        QHash<QString, QString> names;
        if (uuids.isEmpty())
            return names;
        QStringList marks;
        DbArgs args;
        for (const QString& u : uuids) {
            marks << QStringLiteral("?");
            args.push_back(u);
        }
        // One query per table over the whole set; categories first, so their titles win.
        for (const auto& [table, uuid, title] : {std::tuple{n(db::categoryTable::table), n(db::categoryTable::uuid), n(db::categoryTable::title)},
                                                 std::tuple{n(mi::table), n(mi::uuid), n(mi::title)}}) {
            auto rows = c.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 IN (%4)").arg(uuid, title, table, marks.join(QLatin1Char(','))),
                                args);
            if (!rows)
                return rows.error();
            for (const DbRow& r : *rows) {
                const QString key = r.value(uuid).toString();
                const QString text = r.value(title).toString();
                if (!text.isEmpty() && !names.contains(key))
                    names.insert(key, text);
            }
        }
        return names;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<DbRows>> DiscountDistributionRepository::complementaryHeads()
{
    namespace ch = db::complementaryHead;
    co_return co_await helper_.rawQuery(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY rowid")
                                            .arg(n(ch::columnKey), n(ch::columnValue), n(ch::columnLabel), n(ch::table)));
}

QCoro::Task<DbResult<QStringList>> DiscountDistributionRepository::paymentTypeLabels()
{
    namespace pt = db::PaymentTypeTable;
    auto rows = co_await helper_.rawQuery(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(n(pt::paymentLabel), n(pt::table)));
    if (!rows)
        co_return rows.error();
    QStringList labels;
    for (const DbRow& r : *rows) {
        const DbValue label = r.value(QLatin1String(pt::paymentLabel));
        if (label.isText() && !label.toString().isEmpty())
            labels << label.toString();
    }
    co_return labels;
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
