/*
 * Works out the cash-up figures of a day from the till's local database, without asking the back
 * office. Most of the service's methods run one job that first finds the opening of the unclosed
 * day and then sums tenders, ledger rows or running totals belonging to this till. No open day is
 * a normal outcome and gives zero, an empty map or an empty optional, while a database failure
 * comes back as an error. Figures of the open day mostly come from running totals; a day given by
 * its bounds, or the tenders still on the till, are summed from the single records.
 */
#include "data/repositories/offline_cash_up_totals.h"

#include "data/repositories/cash_up_data_service.h"
#include "data/repositories/cash_up_units.h"
#include "data/repositories/db_jobs.h"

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

// The order must follow the placeholders of the settlement condition. The closing time is bound
// twice, once for the NULL test and once for the comparison, so an open day has no upper limit.
// For a day opened at 1000 and closed at 2000, a tender at 1000 is left out, while those at 1001
// and 2000 count.
DbArgs settlementArgs(const DayBounds& day, const QString& deviceId)
{
    const DbValue closed = day.closedAtMs ? DbValue(*day.closedAtMs) : DbValue();
    return {day.openedAtMs, closed, closed, deviceId};
}

// The result has two layers: an error when the lookup fails, and an empty optional when no day is
// open. Callers must test both before they dereference. The closing time is left unset, which the
// settlement condition reads as "no upper limit".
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

// The figures of rows of (type, other type, amount, cash-out, count).
DayFigures figuresOf(const DbRows& rows)
{
    DayFigures out;
    for (const DbRow& row : rows) {
        // Cells are read by position, so each query feeding this function must select its five
        // columns in exactly this order, whatever it calls them.
        const auto& cells = row.cells();
        const QString type = cells[0].second.toString();
        const QString other = cells[1].second.toString();
        // Several rows can share a type, because the queries also split by the other type, so the
        // figures are added up and not assigned. Rows of "Other" with 10 for one kind and 5 for
        // another give 15 under "Other" in byMode, and 10 and 5 apart in otherByType.
        SettlementFigures& f = out.byMode[type];
        f.amount += cells[2].second.toDouble(0.0);
        f.cashOut += cells[3].second.toDouble(0.0);
        f.count += cells[4].second.toInt(0);
        if (type == QLatin1String("Other") && !other.isEmpty())
            out.otherByType[other] += cells[2].second.toDouble(0.0);
    }
    return out;
}

// Sums the single tender records between the day's bounds, so it serves closed days as well as the
// open one. The table name is put into the text from a fixed choice of two, while times and device
// id are bound as arguments.
DbResult<DayFigures> figuresOfDay(SqliteConnection& c, const DayBounds& day, const QString& deviceId, TenderScope scope)
{
    auto rows = c.query(QStringLiteral("SELECT s.settlementType t, s.otherSettlementType o, TOTAL(s.amount) a, "
                                       "TOTAL(s.cashOut) x, COUNT(*) n FROM %2 s WHERE %1 "
                                       "GROUP BY s.settlementType, s.otherSettlementType")
                            .arg(kOwnDaySettlements, tendersOf(scope)),
                        settlementArgs(day, deviceId));
    if (!rows)
        return rows.error();
    return figuresOf(*rows);
}

// This till's rows of the open day's running totals.
const QString kOwnTotals = QStringLiteral("(deviceKey = '' OR deviceKey = ?)");

// The open day's figures by mode from its running totals (kept in the transaction of each
// tender): the same as `figuresOfDay` over the day's records, whatever their number.
DbResult<DayFigures> openDayFigures(SqliteConnection& c, const QString& deviceId)
{
    // The query names no time bounds, as the table holds the open day alone; it must not be used
    // for another day. Rows whose tender count is zero are skipped, so a mode without remaining
    // tenders does not show up as an entry of 0.
    auto rows = c.query(QStringLiteral("SELECT settlementType, otherSettlementType, amount, cashOut, tenders FROM "
                                       "OpenDayTenderTotals WHERE %1 AND tenders > 0")
                            .arg(kOwnTotals),
                        {deviceId});
    if (!rows)
        return rows.error();
    return figuresOf(*rows);
}

}  // namespace

// Gives code that already holds a connection the same sums as the service, without starting a job
// of its own.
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
    // The bounds and the device id are copied into the job, so it does not depend on the caller's
    // variables while the coroutine is suspended.
    auto job = [day, deviceId](SqliteConnection& c) { return figuresOfDay(c, day, deviceId, TenderScope::wholeDay); };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<DayFigures>>> OfflineCashUpTotalsService::currentDayFigures(QString deviceId,
                                                                                               TenderScope scope)
{
    // Finding the day and summing it happen in one job on one connection, so callers need not pass
    // bounds from one call to the next.
    auto job = [deviceId, scope](SqliteConnection& c) -> DbResult<std::optional<DayFigures>> {
        auto day = currentBounds(c);
        if (!day)
            return day.error();
        if (!*day)
            return std::optional<DayFigures>();
        // The running totals also cover orders already removed from the till, so they can answer
        // only for the whole day. Any other scope has to go through the records of the orders
        // still present.
        auto figures = scope == TenderScope::wholeDay ? openDayFigures(c, deviceId) : figuresOfDay(c, **day, deviceId, scope);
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
        // No open day counts as nothing pending and is not reported as an error.
        if (!*day)
            return qint64(0);
        // The device id is bound twice: first to test that it is not empty, then to compare. With
        // an empty id only rows marked as created on this device count, so ledger rows with a
        // blank device id are not taken for this till's own.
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
        // The filter is the same as in the pending count above, so the amounts here belong to the
        // payments counted there. Change both together.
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

QCoro::Task<DbResult<double>> OfflineCashUpTotalsService::currentDayOrderDiscounts(QString deviceId)
{
    auto job = [deviceId](SqliteConnection& c) -> DbResult<double> {
        auto day = currentBounds(c);
        if (!day)
            return day.error();
        if (!*day)
            return 0.0;
        // The orders are picked with IN and not joined to their settlements, so a split payment
        // does not multiply the discount: an order with a discount of 5, paid part in cash and
        // part by card, adds 5 and not 10. One tender of this till within the day is enough to
        // include the order's whole discount.
        auto rows = c.query(QStringLiteral("SELECT TOTAL(o.couponDiscountAmount) FROM OrderTable o WHERE o.orderId IN "
                                           "(SELECT s.orderId FROM OrderBillSettlement s WHERE %1)")
                                .arg(kOwnDaySettlements),
                            settlementArgs(**day, deviceId));
        if (!rows)
            return rows.error();
        const double total = rows->empty() || rows->front().isEmpty() ? 0.0 : rows->front().cells().front().second.toDouble(0.0);
        return cashup_units::cents(total);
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
        // Unlike the pending queries, this one has no condition on syncStatus, so entries already
        // sent to the back office count too.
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
            // "LESS" rows are what was charged to accounts and "ADD" rows what was paid in; rows
            // of another type add to no figure.
            if (type == QLatin1String("LESS")) {
                out.sales += amount;
                out.discounts += cells[3].second.toDouble(0.0);
            } else if (type == QLatin1String("ADD")) {
                out.paymentsByType[payment] += amount;
                // A cleared balance is counted in both places: a "ClearBalance" row of 40 raises
                // badDebt by 40 and also stands as 40 in paymentsByType. Code that adds up the
                // payments as money received has to allow for that.
                if (payment == QLatin1String("ClearBalance"))
                    out.badDebt += amount;
            }
        }
        // The conversion is applied to the finished sums and not to each row, so rounding
        // differences do not build up while adding.
        out.sales = cashup_units::cents(out.sales);
        out.discounts = cashup_units::cents(out.discounts);
        out.badDebt = cashup_units::cents(out.badDebt);
        // The amounts are bound by reference, so this changes the map in place; a copy here would
        // lose the result.
        for (auto& [type, amount] : out.paymentsByType)
            amount = cashup_units::cents(amount);
        return std::optional<AccountFigures>(out);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<TipsByTender>> OfflineCashUpTotalsService::getOfflineTipByTender(QString deviceId)
{
    auto job = [deviceId](SqliteConnection& c) -> DbResult<TipsByTender> {
        auto day = currentBounds(c);
        if (!day)
            return day.error();
        TipsByTender out;
        // The day is checked first because the totals query has no time bounds: without an open
        // day the default result is returned and the totals table is not read at all.
        if (!*day)
            return out;
        // Each cash and card tender of the day carries its part of its order's tip in the open
        // day's totals.
        auto rows = c.query(QStringLiteral("SELECT TOTAL(cashTip), TOTAL(cardTip) FROM OpenDayTenderTotals WHERE %1")
                                .arg(kOwnTotals),
                            {deviceId});
        if (!rows)
            return rows.error();
        if (!rows->empty()) {
            // TOTAL gives 0.0 and not NULL when no row matches, so a day without tips arrives here
            // as one row of zeros.
            out.cash = cashup_units::cents(rows->front().cells()[0].second.toDouble(0.0));
            out.card = cashup_units::cents(rows->front().cells()[1].second.toDouble(0.0));
        }
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<double>> OfflineCashUpTotalsService::getOfflineCashRoundOff(std::optional<int> subdivision, QString deviceId)
{
    auto job = [subdivision, deviceId](SqliteConnection& c) -> DbResult<double> {
        auto day = currentBounds(c);
        if (!day)
            return day.error();
        if (!*day)
            return 0.0;
        auto rows = c.query(QStringLiteral("SELECT TOTAL(roundOff) FROM OpenDayRoundOff WHERE %1").arg(kOwnTotals), {deviceId});
        if (!rows)
            return rows.error();
        // The aggregate returns one row even over an empty table; the test for no rows only guards
        // the access to the first cell.
        const double sum = rows->empty() ? 0.0 : rows->front().cells().front().second.toDouble(0.0);
        // Only the sum is cut, not the round-off of each row, so small parts from several rows can
        // add up before anything is dropped. The subdivision then decides how the sum is turned
        // into the major unit.
        return cashup_units::toMajor(double(money::scaled(sum, 1, money::Rounding::cut)), subdivision);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::map<QString, double>>> OfflineCashUpTotalsService::otherSettlementSummary(
    std::optional<int> subdivision, QString deviceId, bool pendingOnly)
{
    // Merges two sources into one map keyed by the name of the other payment type: tenders on
    // orders and payments into customer accounts. With `pendingOnly` both are narrowed to what has
    // not reached the back office, each by its own test: the order still being in OrderTable, or
    // the ledger row's syncStatus.
    auto job = [subdivision, deviceId, pendingOnly](SqliteConnection& c) -> DbResult<std::map<QString, double>> {
        std::map<QString, double> out;
        auto day = currentBounds(c);
        if (!day)
            return day.error();
        if (!*day)
            return out;
        // One factor serves both sources, so their amounts are in the same unit when they are
        // added under one name.
        const int m = cashup_units::unitFactor(subdivision);
        // The whole day's from its running totals; what the back office lacks from the tenders of
        // the orders still on the till.
        auto settled = pendingOnly
                           ? c.query(QStringLiteral("SELECT s.otherSettlementType, TOTAL(s.amount) FROM DayTenderRecord s "
                                                    "WHERE s.settlementType = 'Other' AND s.otherSettlementType IS NOT NULL AND "
                                                    "s.otherSettlementType <> '' AND %1 AND s.orderId IN (SELECT orderId FROM "
                                                    "OrderTable) GROUP BY s.otherSettlementType")
                                         .arg(kOwnDaySettlements),
                                     settlementArgs(**day, deviceId))
                           : c.query(QStringLiteral("SELECT otherSettlementType, TOTAL(amount) FROM OpenDayTenderTotals WHERE "
                                                    "settlementType = 'Other' AND otherSettlementType <> '' AND tenders > 0 AND "
                                                    "%1 GROUP BY otherSettlementType")
                                         .arg(kOwnTotals),
                                     {deviceId});
        if (!settled)
            return settled.error();
        for (const DbRow& row : *settled)
            out[row.cells()[0].second.toString()] += cashup_units::exactMinor(row.cells()[1].second.toDouble(0.0), m);
        // The second placeholder takes either the extra pending condition or blank text, so one
        // query covers both cases. It adds no bound argument, which keeps the argument list the
        // same for both.
        auto topUps = c.query(QStringLiteral("SELECT otherPaymentType, TOTAL(transactionAmount) FROM accountTransactionTable "
                                             "WHERE transactionType = 'ADD' AND paymentType = 'Other' AND otherPaymentType "
                                             "IS NOT NULL AND otherPaymentType <> '' AND %1%2 GROUP BY otherPaymentType")
                                  .arg(kOwnDayLedger, pendingOnly ? QStringLiteral(" AND syncStatus = 'PENDING'") : QString()),
                              {(*day)->openedAtMs, deviceId, deviceId});
        if (!topUps)
            return topUps.error();
        // Adding, not assigning, matters here: if a name has 20 from order tenders and 15 from
        // account payments, its entry must cover 35. A name found only in the ledger starts from
        // the zero that the map creates for a new key.
        for (const DbRow& row : *topUps)
            out[row.cells()[0].second.toString()] += cashup_units::exactMinor(row.cells()[1].second.toDouble(0.0), m);
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
