#include "data/repositories/order_history_repository.h"

#include "core/database/schema/columns.h"
#include "core/database/schema/tables.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/like_pattern.h"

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

// Whether `text` can stand in a serial number's digits (a whole number, or a real one written
// by SQLite): other text never matches a serial, and its test is left out.
bool couldBeInANumber(const QString& text)
{
    for (const QChar ch : text)
        if (!ch.isDigit() && !QStringLiteral("-+.e").contains(ch))
            return false;
    return true;
}

// The condition on OrderTable rows of a search; its values are appended to `args` in order. Every
// typed text is a bound value, matched with LIKE patterns whose "%" and "_" are escaped (no
// wildcards). The back office's entries (`excluded`) are left out when `withExcluded`.
//
// The text is looked for in the order number (the stored one, else the serial), the serial and
// "<till>-<serial>". The label's test is worked out here, once: the text lies in the till's name
// (every order with a serial holds it), in the serial, or across the "-" (a suffix of the name,
// "-", a prefix of the serial); so each row is tested with plain LIKEs on its own columns, which
// the search index holds.
QString searchCondition(const LocalHistorySearch& search, DbArgs& args, bool withExcluded = true)
{
    QStringList terms = {n(hist_ot::orderStatus) + QStringLiteral(" = ?")};
    args.push_back(QStringLiteral("Delivered"));
    if (const QString text = search.text.trimmed().toLower(); !text.isEmpty()) {
        const QString like = QStringLiteral("%1 LIKE ? ESCAPE '\\'");
        const QString serial = n(hist_ot::sno);
        QStringList ways = {like.arg(n(hist_ot::orderId1))};
        args.push_back(containsPattern(text));
        if (couldBeInANumber(text)) {
            ways << like.arg(serial);
            args.push_back(containsPattern(text));
        }
        const QString till = search.tillName.toLower();
        bool anySerial = till.contains(text);
        for (qsizetype dash = text.indexOf(QLatin1Char('-')); dash >= 0 && !anySerial;
             dash = text.indexOf(QLatin1Char('-'), dash + 1)) {
            if (!till.endsWith(text.left(dash)))
                continue;
            const QString start = text.mid(dash + 1);
            if (start.isEmpty()) {
                anySerial = true;
            } else if (couldBeInANumber(start)) {
                ways << like.arg(serial);
                args.push_back(escapeLike(start) + QLatin1Char('%'));
            }
        }
        if (anySerial)
            ways << serial + QStringLiteral(" IS NOT NULL");
        terms << QLatin1Char('(') + ways.join(QStringLiteral(" OR ")) + QLatin1Char(')');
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
    if (withExcluded && !search.excluded.isEmpty()) {
        terms << QStringLiteral("%1 NOT IN (%2)").arg(n(hist_ot::orderId), marksFor(search.excluded.size()));
        for (const QString& id : search.excluded)
            args.push_back(id);
    }
    return terms.join(QStringLiteral(" AND "));
}

bool isNarrowed(const LocalHistorySearch& search)
{
    return !search.text.trimmed().isEmpty() || !search.orderType.isEmpty() || !search.appType.isEmpty() ||
           search.thirdPartyOnly;
}

// The finished orders a search and its filters look at: those narrowed are read through the
// search index, which holds every column they test, so a row is read only when it matches.
QString historySource(const LocalHistorySearch& search)
{
    if (!isNarrowed(search))
        return n(hist_ot::table);
    return QStringLiteral("%1 INDEXED BY %2").arg(n(hist_ot::table), schema::orderHistorySearchIndexName());
}

// Every match of `search`: those of the search and its filters, less the back office's entries
// among them (looked up by their ids, so the count reads the index alone).
DbResult<qint64> countMatches(SqliteConnection& c, const LocalHistorySearch& search)
{
    DbArgs args;
    const QString where = searchCondition(search, args, false);
    auto all = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(historySource(search), where), args);
    if (!all)
        return all.error();
    qint64 matching = all->toInt(0);
    if (search.excluded.isEmpty() || matching == 0)
        return matching;
    args.clear();
    const QString listed = searchCondition(search, args, false);
    for (const QString& id : search.excluded)
        args.push_back(id);
    auto named = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 AND %3 IN (%4)")
                              .arg(n(hist_ot::table), listed, n(hist_ot::orderId), marksFor(search.excluded.size())),
                          args);
    if (!named)
        return named.error();
    return matching - named->toInt(0);
}

}  // namespace

QCoro::Task<DbResult<LocalHistoryPage>> OrderHistoryRepository::localHistoryPage(LocalHistorySearch search, int offset,
                                                                                 int limit, QStringList settlementsAlsoOf,
                                                                                 HistoryCount count, HistoryFirstOrder first)
{
    auto job = [search = std::move(search), offset, limit, count, first,
                also = std::move(settlementsAlsoOf)](SqliteConnection& c) -> DbResult<LocalHistoryPage> {
        LocalHistoryPage page;
        DbArgs args;
        const QString where = searchCondition(search, args);
        // Sorted by the text of the status-and-settle-time index (and the row id inside it), so
        // SQLite walks that index from its newest end and stops at the page's end instead of
        // sorting every finished order.
        args.push_back(qint64(std::max(limit, 0)));
        args.push_back(qint64(std::max(offset, 0)));
        auto orders = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 DESC, rowid DESC LIMIT ? OFFSET ?")
                                  .arg(historyOrderColumns(), historySource(search), where, schema::orderHistoryKeySql()),
                              args);
        if (!orders)
            return orders.error();
        page.orders = std::move(*orders);
        // A page that is not full holds the last of the matches: no second pass to count them.
        page.matching = std::max(offset, 0) + static_cast<qint64>(page.orders.size());
        if (static_cast<qint64>(page.orders.size()) >= limit) {
            if (count == HistoryCount::later) {
                page.counted = false;
            } else {
                auto counted = countMatches(c, search);
                if (!counted)
                    return counted.error();
                page.matching = *counted;
            }
        }
        if (first == HistoryFirstOrder::withPage && !page.orders.empty()) {
            const QString id = page.orders.front().value(n(hist_ot::orderId)).toString();
            auto rows = readOrderRows(c, id);
            if (!rows)
                return rows.error();
            auto discount = readAccountDiscount(c, id);
            if (!discount)
                return discount.error();
            if (*rows)
                page.first = LocalHistoryPage::FirstOrder{id, std::move(**rows), *discount};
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

QCoro::Task<DbResult<qint64>> OrderHistoryRepository::localHistoryCount(LocalHistorySearch search)
{
    auto job = [search = std::move(search)](SqliteConnection& c) { return countMatches(c, search); };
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

QCoro::Task<DbResult<std::optional<qint64>>> OrderHistoryRepository::snoOf(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) -> DbResult<std::optional<qint64>> {
        auto row = readOrderRow(c, orderId);
        if (!row)
            return row.error();
        if (!*row)
            return std::optional<qint64>();
        const DbValue sno = (*row)->value(column_text::n(hist_ot::sno));
        if (auto whole = sno.integer())
            return std::optional<qint64>(*whole);
        bool ok = false;
        const qint64 parsed = sno.toString().trimmed().toLongLong(&ok);
        return std::optional<qint64>(ok ? parsed : 0);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<double>>> OrderHistoryRepository::storedRoundOff(QString id)
{
    auto job = [id](SqliteConnection& c) -> DbResult<std::optional<double>> {
        if (id.isEmpty())
            return std::optional<double>();
        auto row = readOrderRowByEitherId(c, id);
        if (!row)
            return row.error();
        if (!*row)
            return std::optional<double>();
        const DbValue stored = (*row)->value(column_text::n(hist_ot::orderRoundOffAmount));
        if (stored.isNull())
            return std::optional<double>();
        bool ok = false;
        const double value = stored.isText() ? stored.toString().trimmed().toDouble(&ok) : (ok = true, stored.toDouble());
        return ok ? std::optional<double>(value) : std::nullopt;
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
