#include "data/repositories/order_history_repository.h"

#include "core/database/schema/columns.h"
#include "core/database/schema/tables.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"

namespace tabrune::data {

namespace {

namespace hist_ot = db::OrderTable;
namespace hist_st = db::OrderBillSettlement;

}  // namespace

namespace {

using column_text::n;

// Only the columns a list entry shows: an order row has well over a hundred.
QString historyOrderColumns()
{
    const QStringList columns = {n(hist_ot::orderId),         n(hist_ot::orderId1),        n(hist_ot::sno),
                                 n(hist_ot::orderType),       n(hist_ot::deliveryProvider), n(hist_ot::orderStatus),
                                 n(hist_ot::tableUuid),       n(hist_ot::isOrderSchedule), n(hist_ot::discountValue),
                                 n(hist_ot::createdAt),       n(hist_ot::orderSyncedAtTimestamp),
                                 n(hist_ot::orderSettledDateTime), n(hist_ot::modifiedAt), n(hist_ot::orderTotal),
                                 n(hist_ot::orderTaxTotal),   n(hist_ot::tipAmount),       n(hist_ot::pointOfSale),
                                 n(hist_ot::tokenNumber),     n(hist_ot::orderRoundOffAmount)};
    return columns.join(QStringLiteral(", "));
}

QString historySettlementColumns()
{
    const QStringList columns = {
        n(hist_st::orderBillSettlementId), n(hist_st::seqId),          n(hist_st::createdAt),
        n(hist_st::settlementSection),     n(hist_st::settlementType), n(hist_st::otherSettlementType),
        n(hist_st::paymentTransactionId),  n(hist_st::accountId),      n(hist_st::accountTransactionId),
        n(hist_st::complementaryHead),     n(hist_st::complementaryNote), n(hist_st::paymentStatus),
        n(hist_st::orderId),               n(hist_st::cashIn),         n(hist_st::cashOut),
        n(hist_st::amount)};
    return columns.join(QStringLiteral(", "));
}

}  // namespace

namespace {

// "?, ?, …" for `count` values.
QString marksFor(qsizetype count)
{
    QStringList marks;
    marks.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// The condition on OrderTable rows of a search; its values are appended to `args` in order. Every
// typed text is a bound value, matched with instr (no wildcards).
QString searchCondition(const LocalHistorySearch& search, DbArgs& args)
{
    QStringList terms = {n(hist_ot::orderStatus) + QStringLiteral(" = ?")};
    args.push_back(QStringLiteral("Delivered"));
    if (const QString text = search.text.trimmed().toLower(); !text.isEmpty()) {
        // The order number (the stored one, else the serial), the serial, and "<till>-<serial>".
        const QString serial = QStringLiteral("CAST(%1 AS TEXT)").arg(n(hist_ot::sno));
        terms << QStringLiteral("(instr(lower(COALESCE(%1, %2)), ?) > 0 OR (%3 IS NOT NULL AND (instr(%2, ?) > 0 "
                                "OR instr(? || '-' || %2, ?) > 0)))")
                     .arg(n(hist_ot::orderId1), serial, n(hist_ot::sno));
        for (const QString& value : {text, text, search.tillName.toLower(), text})
            args.push_back(value);
    }
    if (!search.orderType.isEmpty()) {
        terms << n(hist_ot::orderType) + QStringLiteral(" = ?");
        args.push_back(search.orderType);
    }
    if (!search.appType.isEmpty()) {
        terms << QStringLiteral("COALESCE(%1, 'PosApp') = ?").arg(n(hist_ot::pointOfSale));
        args.push_back(search.appType);
    }
    if (search.thirdPartyOnly)
        terms << QStringLiteral("trim(COALESCE(%1, '')) <> ''").arg(n(hist_ot::deliveryProvider));
    if (!search.excluded.isEmpty()) {
        terms << QStringLiteral("%1 NOT IN (%2)").arg(n(hist_ot::orderId), marksFor(search.excluded.size()));
        for (const QString& id : search.excluded)
            args.push_back(id);
    }
    return terms.join(QStringLiteral(" AND "));
}

}  // namespace

QCoro::Task<DbResult<LocalHistoryPage>> OrderHistoryRepository::localHistoryPage(LocalHistorySearch search, int offset,
                                                                                 int limit, QStringList settlementsAlsoOf)
{
    auto job = [search = std::move(search), offset, limit,
                also = std::move(settlementsAlsoOf)](SqliteConnection& c) -> DbResult<LocalHistoryPage> {
        LocalHistoryPage page;
        DbArgs args;
        const QString where = searchCondition(search, args);
        // Sorted by the text of the status-and-settle-time index (and the row id inside it), so
        // SQLite walks that index from its newest end and stops at the page's end instead of
        // sorting every finished order.
        DbArgs pageArgs = args;
        pageArgs.push_back(qint64(std::max(limit, 0)));
        pageArgs.push_back(qint64(std::max(offset, 0)));
        auto orders = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 DESC, rowid DESC LIMIT ? OFFSET ?")
                                  .arg(historyOrderColumns(), n(hist_ot::table), where, schema::orderHistoryKeySql()),
                              pageArgs);
        if (!orders)
            return orders.error();
        page.orders = std::move(*orders);
        // A page that is not full holds the last of the matches: no second pass to count them.
        page.matching = std::max(offset, 0) + static_cast<qint64>(page.orders.size());
        if (static_cast<qint64>(page.orders.size()) >= limit) {
            auto counted = c.query(QStringLiteral("SELECT COUNT(*) AS matching FROM %1 WHERE %2").arg(n(hist_ot::table), where), args);
            if (!counted)
                return counted.error();
            page.matching = counted->empty() ? 0 : counted->front().value(QStringLiteral("matching")).toInt();
        }
        DbArgs ids;
        for (const DbRow& order : page.orders)
            ids.push_back(order.value(n(hist_ot::orderId)));
        for (const QString& id : also)
            if (!id.isEmpty())
                ids.push_back(id);
        if (ids.empty())
            return page;
        auto settlements = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4) ORDER BY %5")
                                       .arg(historySettlementColumns(), n(hist_st::table), n(hist_st::orderId),
                                            marksFor(static_cast<qsizetype>(ids.size())), n(hist_st::orderBillSettlementId)),
                                   ids);
        if (!settlements)
            return settlements.error();
        page.settlements = std::move(*settlements);
        return page;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<OrderRows>>> OrderHistoryRepository::orderByEitherId(QString id)
{
    auto job = [id](SqliteConnection& c) -> DbResult<std::optional<OrderRows>> {
        if (id.isEmpty())
            return std::optional<OrderRows>();
        auto row = readOrderRowByEitherId(c, id);
        if (!row)
            return row.error();
        if (!*row)
            return std::optional<OrderRows>();
        return readOrderRows(c, (*row)->value(column_text::n(hist_ot::orderId)).toString());
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
