#include "data/repositories/offline_cash_up_totals.h"

#include "core/database/schema/columns.h"
#include "data/repositories/cash_up_units.h"
#include "data/repositories/db_jobs.h"

#include <cmath>
#include <string_view>

namespace tabrune::data {

namespace {

// The day's records of tenders and order figures: they outlive the orders that the till removes
// once the back office has them (see DayTenderRecord).
const QString kTenders = QLatin1String(db::DayTenderRecord::table);
const QString kOrderFigures = QLatin1String(db::DayOrderRecord::table);

// This till's tenders, after the opening and up to the closing (bound in that order).
const QString kOwnDaySettlements = QStringLiteral(
    "CAST(s.createdAt AS INTEGER) > ? AND (? IS NULL OR CAST(s.createdAt AS INTEGER) <= ?) "
    "AND (s.deviceId IS NULL OR s.deviceId = '' OR s.deviceId = ?)");
// This till's ledger rows after the opening.
const QString kOwnDayLedger = QStringLiteral(
    "CAST(createdOn AS INTEGER) > ? AND (createdOnThisDevice = 'true' OR (? <> '' AND deviceId = ?))");

DbArgs settlementArgs(const DayBounds& day, const QString& deviceId)
{
    const DbValue closed = day.closedAtMs ? DbValue(*day.closedAtMs) : DbValue();
    return {day.openedAtMs, closed, closed, deviceId};
}

// The arguments of a condition written twice in one statement.
DbArgs twice(DbArgs args)
{
    const std::size_t n = args.size();
    for (std::size_t i = 0; i < n; ++i)
        args.push_back(args[i]);
    return args;
}

DbArgs ledgerArgs(const DayBounds& day, const QString& deviceId)
{
    return {day.openedAtMs, deviceId, deviceId};
}

DbResult<std::optional<DayBounds>> currentBounds(SqliteConnection& c)
{
    auto rows = c.query(QStringLiteral("SELECT dayOpeningAt FROM CashUPTable WHERE dayClosing = 'false' ORDER BY id DESC LIMIT 1"));
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<DayBounds>();
    DayBounds day;
    day.openedAtMs = rows->front().cells().front().second.toInt(0);
    return std::optional<DayBounds>(day);
}

// `read` over the current day's bounds on the database worker; `none` without a current day.
template <class T, class Read>
QCoro::Task<DbResult<T>> onCurrentDay(DatabaseHelper& helper, T none, Read read)
{
    auto job = [none = std::move(none), read = std::move(read)](SqliteConnection& c) -> DbResult<T> {
        auto day = currentBounds(c);
        if (!day)
            return day.error();
        if (!*day)
            return none;
        return read(c, **day);
    };
    co_return co_await runJob(helper, std::move(job));
}

// The day's records and the settlement rows still on the till name these columns alike.
static_assert(std::string_view(db::DayTenderRecord::settlementType) == db::OrderBillSettlement::settlementType &&
              std::string_view(db::DayTenderRecord::otherSettlementType) == db::OrderBillSettlement::otherSettlementType &&
              std::string_view(db::DayTenderRecord::amount) == db::OrderBillSettlement::amount &&
              std::string_view(db::DayTenderRecord::cashOut) == db::OrderBillSettlement::cashOut &&
              std::string_view(db::DayTenderRecord::createdAt) == db::OrderBillSettlement::createdAt &&
              std::string_view(db::DayTenderRecord::deviceId) == db::OrderBillSettlement::deviceId &&
              std::string_view(db::DayTenderRecord::orderId) == db::OrderBillSettlement::orderId);

DbResult<DayFigures> figuresOfDay(SqliteConnection& c, const DayBounds& day, const QString& deviceId, TenderScope scope)
{
    const QString tenders = scope == TenderScope::wholeDay ? kTenders : QLatin1String(db::OrderBillSettlement::table);
    auto rows = c.query(QStringLiteral("SELECT s.settlementType t, s.otherSettlementType o, TOTAL(s.amount) a, "
                                       "TOTAL(s.cashOut) x, COUNT(*) n FROM %1 s WHERE %2 "
                                       "GROUP BY s.settlementType, s.otherSettlementType")
                            .arg(tenders, kOwnDaySettlements),
                        settlementArgs(day, deviceId));
    if (!rows)
        return rows.error();
    DayFigures out;
    for (const DbRow& row : *rows) {
        const auto& cells = row.cells();
        const QString type = cells[0].second.toString();
        const QString other = cells[1].second.toString();
        SettlementFigures& f = out.byMode[type];
        f.amount += cells[2].second.toDouble(0.0);
        f.cashOut += cells[3].second.toDouble(0.0);
        f.count += cells[4].second.toInt(0);
        if (type == QLatin1String("Other") && !other.isEmpty())
            out.otherByType[other] += cells[2].second.toDouble(0.0);
    }
    return out;
}

}  // namespace

DbResult<DayFigures> dayFiguresOn(SqliteConnection& c, const DayBounds& day, const QString& deviceId, TenderScope scope)
{
    return figuresOfDay(c, day, deviceId, scope);
}

QCoro::Task<DbResult<std::optional<DayBounds>>> OfflineCashUpTotalsService::currentDay()
{
    co_return co_await runJob(helper_, [](SqliteConnection& c) { return currentBounds(c); });
}

QCoro::Task<DbResult<DayFigures>> OfflineCashUpTotalsService::dayFigures(DayBounds day, QString deviceId)
{
    auto job = [day, deviceId](SqliteConnection& c) { return figuresOfDay(c, day, deviceId, TenderScope::wholeDay); };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<DayFigures>>> OfflineCashUpTotalsService::currentDayFigures(QString deviceId,
                                                                                               TenderScope scope)
{
    co_return co_await onCurrentDay(
        helper_, std::optional<DayFigures>(),
        [deviceId, scope](SqliteConnection& c, const DayBounds& day) -> DbResult<std::optional<DayFigures>> {
            auto figures = figuresOfDay(c, day, deviceId, scope);
            if (!figures)
                return figures.error();
            return std::optional<DayFigures>(std::move(*figures));
        });
}

QCoro::Task<DbResult<qint64>> OfflineCashUpTotalsService::pendingAccountPaymentCount(QString deviceId)
{
    co_return co_await onCurrentDay(helper_, qint64(0), [deviceId](SqliteConnection& c, const DayBounds& day) -> DbResult<qint64> {
        auto rows = c.query(QStringLiteral("SELECT COUNT(*) n FROM accountTransactionTable WHERE transactionType = 'ADD' AND "
                                           "syncStatus = 'PENDING' AND %1")
                                .arg(kOwnDayLedger),
                            ledgerArgs(day, deviceId));
        if (!rows)
            return rows.error();
        return rows->empty() || rows->front().isEmpty() ? qint64(0) : rows->front().cells().front().second.toInt(0);
    });
}

QCoro::Task<DbResult<std::map<QString, double>>> OfflineCashUpTotalsService::pendingAccountPayments(QString deviceId)
{
    using Out = std::map<QString, double>;
    co_return co_await onCurrentDay(helper_, Out(), [deviceId](SqliteConnection& c, const DayBounds& day) -> DbResult<Out> {
        auto rows = c.query(QStringLiteral("SELECT paymentType, TOTAL(transactionAmount) FROM accountTransactionTable WHERE "
                                           "transactionType = 'ADD' AND syncStatus = 'PENDING' AND %1 GROUP BY paymentType")
                                .arg(kOwnDayLedger),
                            ledgerArgs(day, deviceId));
        if (!rows)
            return rows.error();
        Out out;
        for (const DbRow& row : *rows)
            out[row.cells()[0].second.toString()] = cashup_units::cents(row.cells()[1].second.toDouble(0.0));
        return out;
    });
}

QCoro::Task<DbResult<std::optional<AccountFigures>>> OfflineCashUpTotalsService::currentDayAccounts(QString deviceId)
{
    using Out = std::optional<AccountFigures>;
    co_return co_await onCurrentDay(helper_, Out(), [deviceId](SqliteConnection& c, const DayBounds& day) -> DbResult<Out> {
        auto rows = c.query(QStringLiteral("SELECT transactionType t, paymentType p, TOTAL(transactionAmount) a, "
                                           "TOTAL(discountAmount) d FROM accountTransactionTable WHERE %1 "
                                           "GROUP BY transactionType, paymentType")
                                .arg(kOwnDayLedger),
                            ledgerArgs(day, deviceId));
        if (!rows)
            return rows.error();
        AccountFigures out;
        for (const DbRow& row : *rows) {
            const auto& cells = row.cells();
            const QString type = cells[0].second.toString();
            const QString payment = cells[1].second.toString();
            const double amount = cells[2].second.toDouble(0.0);
            if (type == QLatin1String("LESS")) {
                out.sales += amount;
                out.discounts += cells[3].second.toDouble(0.0);
            } else if (type == QLatin1String("ADD")) {
                out.paymentsByType[payment] += amount;
                if (payment == QLatin1String("ClearBalance"))
                    out.badDebt += amount;
            }
        }
        out.sales = cashup_units::cents(out.sales);
        out.discounts = cashup_units::cents(out.discounts);
        out.badDebt = cashup_units::cents(out.badDebt);
        for (auto& [type, amount] : out.paymentsByType)
            amount = cashup_units::cents(amount);
        return Out(out);
    });
}

QCoro::Task<DbResult<TipsByTender>> OfflineCashUpTotalsService::tipsByTender(QString deviceId)
{
    co_return co_await onCurrentDay(
        helper_, TipsByTender{}, [deviceId](SqliteConnection& c, const DayBounds& day) -> DbResult<TipsByTender> {
            // Each order with a tip once, through its tenders by the order's index (no sort of
            // the day's tenders): what it paid in all, and in cash and by card on the day here.
            const QString ownDay = kOwnDaySettlements;
            auto rows = c.query(
                QStringLiteral("SELECT o.tipAmount tip, TOTAL(s.amount) paid, "
                               "TOTAL(CASE WHEN s.settlementType = 'Cash' AND %3 THEN s.amount END) cash, "
                               "TOTAL(CASE WHEN s.settlementType = 'Card' AND %3 THEN s.amount END) card "
                               "FROM %1 o JOIN %2 s ON s.orderId = o.orderId WHERE CAST(o.tipAmount AS REAL) > 0 "
                               "GROUP BY o.orderId")
                    .arg(kOrderFigures, kTenders, ownDay),
                twice(settlementArgs(day, deviceId)));
            if (!rows)
                return rows.error();
            TipsByTender out;
            for (const DbRow& row : *rows) {
                const auto& cells = row.cells();
                const double tip = cells[0].second.toDouble(0.0);
                const double paid = cells[1].second.toDouble(0.0);
                const double cash = cells[2].second.toDouble(0.0);
                const double card = cells[3].second.toDouble(0.0);
                if (!(tip > 0) || !(paid > 0) || (cash == 0.0 && card == 0.0))
                    continue;
                out.cash += cash / paid * tip;
                out.card += tip * (card / paid);
            }
            out.cash = cashup_units::cents(out.cash);
            out.card = cashup_units::cents(out.card);
            return out;
        });
}

QCoro::Task<DbResult<double>> OfflineCashUpTotalsService::cashRoundOff(std::optional<int> subdivision, QString deviceId)
{
    co_return co_await onCurrentDay(
        helper_, 0.0, [subdivision, deviceId](SqliteConnection& c, const DayBounds& day) -> DbResult<double> {
            // Each order with a round-off once, looking for a cash tender of the day by the
            // order's index.
            auto rows = c.query(QStringLiteral("SELECT TOTAL(o.orderRoundOffAmount) FROM OrderTable o WHERE "
                                               "o.orderRoundOffAmount IS NOT NULL AND o.orderRoundOffAmount <> 0 AND "
                                               "EXISTS (SELECT 1 FROM OrderBillSettlement s WHERE s.orderId = o.orderId "
                                               "AND s.settlementType = 'Cash' AND %1)")
                                    .arg(kOwnDaySettlements),
                                settlementArgs(day, deviceId));
            if (!rows)
                return rows.error();
            const double sum = rows->empty() ? 0.0 : rows->front().cells().front().second.toDouble(0.0);
            return cashup_units::toMajor(double(money::scaled(sum, 1, money::Rounding::cut)), subdivision);
        });
}

QCoro::Task<DbResult<std::map<QString, double>>> OfflineCashUpTotalsService::otherSettlementSummary(
    std::optional<int> subdivision, QString deviceId, bool pendingOnly)
{
    using Out = std::map<QString, double>;
    auto read = [subdivision, deviceId, pendingOnly](SqliteConnection& c, const DayBounds& day) -> DbResult<Out> {
        Out out;
        const int m = cashup_units::subdivision(subdivision);
        // Pending: the tenders of orders still on the till (the back office has not had them).
        auto settled = c.query(QStringLiteral("SELECT s.otherSettlementType, TOTAL(s.amount) FROM %1 s "
                                              "WHERE s.settlementType = 'Other' AND s.otherSettlementType IS NOT NULL AND "
                                              "s.otherSettlementType <> '' AND %2%3 GROUP BY s.otherSettlementType")
                                   .arg(kTenders, kOwnDaySettlements,
                                        pendingOnly ? QStringLiteral(" AND s.orderId IN (SELECT orderId FROM OrderTable)")
                                                    : QString()),
                               settlementArgs(day, deviceId));
        if (!settled)
            return settled.error();
        for (const DbRow& row : *settled)
            out[row.cells()[0].second.toString()] += cashup_units::exactMinor(row.cells()[1].second.toDouble(0.0), m);
        auto topUps = c.query(QStringLiteral("SELECT otherPaymentType, TOTAL(transactionAmount) FROM accountTransactionTable "
                                             "WHERE transactionType = 'ADD' AND paymentType = 'Other' AND otherPaymentType "
                                             "IS NOT NULL AND otherPaymentType <> '' AND %1%2 GROUP BY otherPaymentType")
                                  .arg(kOwnDayLedger, pendingOnly ? QStringLiteral(" AND syncStatus = 'PENDING'") : QString()),
                              ledgerArgs(day, deviceId));
        if (!topUps)
            return topUps.error();
        for (const DbRow& row : *topUps)
            out[row.cells()[0].second.toString()] += cashup_units::exactMinor(row.cells()[1].second.toDouble(0.0), m);
        return out;
    };
    co_return co_await onCurrentDay(helper_, Out(), std::move(read));
}

}  // namespace tabrune::data
