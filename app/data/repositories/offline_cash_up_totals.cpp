#include "data/repositories/offline_cash_up_totals.h"

#include "core/database/sqlite_statement.h"
#include "data/repositories/cash_up_data_service.h"
#include "data/repositories/cash_up_units.h"
#include "data/repositories/db_jobs.h"

#include <QHash>

#include <cmath>

namespace tabrune::data {

namespace {

// This till's settlements, after the opening and up to the closing (bound in that order).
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

DbResult<std::optional<DayBounds>> currentBounds(SqliteConnection& c)
{
    auto opened = CashUpDataService::unclosedDayOpeningAt(c);
    if (!opened)
        return opened.error();
    if (!*opened)
        return std::optional<DayBounds>();
    DayBounds day;
    day.openedAtMs = **opened;
    return std::optional<DayBounds>(day);
}

// The day's tenders, also of the orders removed once the back office had them (DayTenderRecord),
// or only those still on the till.
QString tendersOf(TenderScope scope)
{
    return scope == TenderScope::wholeDay ? QStringLiteral("DayTenderRecord") : QStringLiteral("OrderBillSettlement");
}

DbResult<DayFigures> figuresOfDay(SqliteConnection& c, const DayBounds& day, const QString& deviceId, TenderScope scope)
{
    auto rows = c.query(QStringLiteral("SELECT s.settlementType t, s.otherSettlementType o, TOTAL(s.amount) a, "
                                       "TOTAL(s.cashOut) x, COUNT(*) n FROM %2 s WHERE %1 "
                                       "GROUP BY s.settlementType, s.otherSettlementType")
                            .arg(kOwnDaySettlements, tendersOf(scope)),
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
    auto job = [deviceId, scope](SqliteConnection& c) -> DbResult<std::optional<DayFigures>> {
        auto day = currentBounds(c);
        if (!day)
            return day.error();
        if (!*day)
            return std::optional<DayFigures>();
        auto figures = figuresOfDay(c, **day, deviceId, scope);
        if (!figures)
            return figures.error();
        return std::optional<DayFigures>(std::move(*figures));
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> OfflineCashUpTotalsService::pendingAccountPaymentCount(QString deviceId)
{
    auto job = [deviceId](SqliteConnection& c) -> DbResult<qint64> {
        auto day = currentBounds(c);
        if (!day)
            return day.error();
        if (!*day)
            return qint64(0);
        auto rows = c.query(QStringLiteral("SELECT COUNT(*) n FROM accountTransactionTable WHERE transactionType = 'ADD' AND "
                                           "syncStatus = 'PENDING' AND %1")
                                .arg(kOwnDayLedger),
                            {(*day)->openedAtMs, deviceId, deviceId});
        if (!rows)
            return rows.error();
        return rows->empty() || rows->front().isEmpty() ? qint64(0) : rows->front().cells().front().second.toInt(0);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::map<QString, double>>> OfflineCashUpTotalsService::pendingAccountPayments(QString deviceId)
{
    auto job = [deviceId](SqliteConnection& c) -> DbResult<std::map<QString, double>> {
        std::map<QString, double> out;
        auto day = currentBounds(c);
        if (!day)
            return day.error();
        if (!*day)
            return out;
        auto rows = c.query(QStringLiteral("SELECT paymentType, TOTAL(transactionAmount) FROM accountTransactionTable WHERE "
                                           "transactionType = 'ADD' AND syncStatus = 'PENDING' AND %1 GROUP BY paymentType")
                                .arg(kOwnDayLedger),
                            {(*day)->openedAtMs, deviceId, deviceId});
        if (!rows)
            return rows.error();
        for (const DbRow& row : *rows)
            out[row.cells()[0].second.toString()] = cashup_units::cents(row.cells()[1].second.toDouble(0.0));
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<AccountFigures>>> OfflineCashUpTotalsService::currentDayAccounts(QString deviceId)
{
    auto job = [deviceId](SqliteConnection& c) -> DbResult<std::optional<AccountFigures>> {
        auto day = currentBounds(c);
        if (!day)
            return day.error();
        if (!*day)
            return std::optional<AccountFigures>();
        auto rows = c.query(QStringLiteral("SELECT transactionType t, paymentType p, TOTAL(transactionAmount) a, "
                                           "TOTAL(discountAmount) d FROM accountTransactionTable WHERE %1 "
                                           "GROUP BY transactionType, paymentType")
                                .arg(kOwnDayLedger),
                            {(*day)->openedAtMs, deviceId, deviceId});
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
        return std::optional<AccountFigures>(out);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<TipsByTender>> OfflineCashUpTotalsService::tipsByTender(QString deviceId)
{
    auto job = [deviceId](SqliteConnection& c) -> DbResult<TipsByTender> {
        auto day = currentBounds(c);
        if (!day)
            return day.error();
        TipsByTender out;
        if (!*day)
            return out;
        // The tipped orders' tips; then one pass over every tender by order, in the order they
        // were taken, read from the index alone: what each order paid in all, and the cash and
        // card of the day's tenders of this till. An order without such a cash or card tender
        // shares out nothing. The orders are summed in the order of their ids.
        auto tipped = c.query(QStringLiteral("SELECT orderId, tipAmount FROM DayOrderRecord WHERE CAST(tipAmount AS REAL) > 0"));
        if (!tipped)
            return tipped.error();
        QHash<QString, double> tips;
        tips.reserve(static_cast<qsizetype>(tipped->size()));
        for (const DbRow& row : *tipped)
            tips.insert(row.cells()[0].second.toString(), row.cells()[1].second.toDouble(0.0));
        if (tips.isEmpty())
            return out;
        auto tenders = SqliteStatement::prepare(
            c.handle(), QStringLiteral("SELECT s.orderId, s.settlementType, CAST(s.amount AS REAL), (%1) FROM DayTenderRecord s "
                                       "WHERE s.orderId IS NOT NULL ORDER BY s.orderId, s.settlementId")
                            .arg(kOwnDaySettlements));
        if (!tenders)
            return tenders.error();
        if (auto bound = tenders->bind(settlementArgs(**day, deviceId)); !bound)
            return bound.error();
        struct Paid {
            QString orderId;
            double paid = 0.0;
            double cash = 0.0;
            double card = 0.0;
            bool shares = false;  // a cash or card tender of the day of this till
        } order;
        const auto share = [&tips, &out](const Paid& o) {
            const auto tip = tips.constFind(o.orderId);
            if (!o.shares || tip == tips.constEnd() || !(*tip > 0) || !(o.paid > 0))
                return;
            out.cash += o.cash / o.paid * *tip;
            out.card += *tip * (o.card / o.paid);
        };
        const QString cash = QStringLiteral("Cash");
        const QString card = QStringLiteral("Card");
        for (;;) {
            auto step = tenders->step();
            if (!step)
                return step.error();
            if (*step == SqliteStatement::Step::Done)
                break;
            const QString orderId = tenders->column(0).toString();
            if (orderId != order.orderId) {
                share(order);
                order = Paid{orderId};
            }
            const DbValue amount = tenders->column(2);
            if (amount.isNull())
                continue;
            const double value = amount.toDouble(0.0);
            order.paid += value;
            if (tenders->column(3).toInt(0) == 0)
                continue;
            const QString type = tenders->column(1).toString();
            if (type == cash) {
                order.cash += value;
                order.shares = true;
            } else if (type == card) {
                order.card += value;
                order.shares = true;
            }
        }
        share(order);
        out.cash = cashup_units::cents(out.cash);
        out.card = cashup_units::cents(out.card);
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<double>> OfflineCashUpTotalsService::cashRoundOff(std::optional<int> subdivision, QString deviceId)
{
    auto job = [subdivision, deviceId](SqliteConnection& c) -> DbResult<double> {
        auto day = currentBounds(c);
        if (!day)
            return day.error();
        if (!*day)
            return 0.0;
        auto rows = c.query(QStringLiteral("SELECT TOTAL(o.orderRoundOffAmount) FROM OrderTable o WHERE o.orderId IN (SELECT "
                                           "s.orderId FROM OrderBillSettlement s WHERE s.settlementType = 'Cash' AND %1)")
                                .arg(kOwnDaySettlements),
                            settlementArgs(**day, deviceId));
        if (!rows)
            return rows.error();
        const double sum = rows->empty() ? 0.0 : rows->front().cells().front().second.toDouble(0.0);
        return cashup_units::toMajor(double(money::scaled(sum, 1, money::Rounding::cut)), subdivision);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::map<QString, double>>> OfflineCashUpTotalsService::otherSettlementSummary(
    std::optional<int> subdivision, QString deviceId, bool pendingOnly)
{
    auto job = [subdivision, deviceId, pendingOnly](SqliteConnection& c) -> DbResult<std::map<QString, double>> {
        std::map<QString, double> out;
        auto day = currentBounds(c);
        if (!day)
            return day.error();
        if (!*day)
            return out;
        const int m = cashup_units::unitFactor(subdivision);
        auto settled = c.query(QStringLiteral("SELECT s.otherSettlementType, TOTAL(s.amount) FROM DayTenderRecord s "
                                              "WHERE s.settlementType = 'Other' AND s.otherSettlementType IS NOT NULL AND "
                                              "s.otherSettlementType <> '' AND %1%2 GROUP BY s.otherSettlementType")
                                   .arg(kOwnDaySettlements,
                                        pendingOnly ? QStringLiteral(" AND s.orderId IN (SELECT orderId FROM OrderTable)")
                                                    : QString()),
                               settlementArgs(**day, deviceId));
        if (!settled)
            return settled.error();
        for (const DbRow& row : *settled)
            out[row.cells()[0].second.toString()] += cashup_units::exactMinor(row.cells()[1].second.toDouble(0.0), m);
        auto topUps = c.query(QStringLiteral("SELECT otherPaymentType, TOTAL(transactionAmount) FROM accountTransactionTable "
                                             "WHERE transactionType = 'ADD' AND paymentType = 'Other' AND otherPaymentType "
                                             "IS NOT NULL AND otherPaymentType <> '' AND %1%2 GROUP BY otherPaymentType")
                                  .arg(kOwnDayLedger, pendingOnly ? QStringLiteral(" AND syncStatus = 'PENDING'") : QString()),
                              {(*day)->openedAtMs, deviceId, deviceId});
        if (!topUps)
            return topUps.error();
        for (const DbRow& row : *topUps)
            out[row.cells()[0].second.toString()] += cashup_units::exactMinor(row.cells()[1].second.toDouble(0.0), m);
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
