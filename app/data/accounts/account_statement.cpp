/*
 * Builds an account's statement from its ledger rows, and reads the order lines stored with its
 * charges. load fixes the period in an otherwise empty statement and passes it to readStatement,
 * which runs as one database job: it first sums what came before the period, then walks the
 * period's rows and carries the balance from one to the next. The totals and the closing balance
 * are worked out from those entries afterwards, without the database. localOrderItems turns stored
 * JSON into variant maps, the form lineAmounts takes to split a line into net and tax.
 */
#include "data/accounts/account_statement.h"

#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "core/database/sqlite_statement.h"
#include "core/time/clock.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"
#include "domain/entities/account/account_rules.h"

#include <QTime>

#include <cmath>
#include <stdexcept>

namespace tabrune::data {

using column_text::n;
namespace txn = db::accountTransactionTable;
namespace aord = db::accountOrderTable;

namespace account_statement_impl {

// A ledger text: missing gives "", the text trimmed, "null" gives "".
QString cleanText(const DbValue& v)
{
    if (v.isNull())
        return {};
    const QString t = v.toString().trimmed();
    return t == QLatin1String("null") ? QString() : t;
}

// Converts recursively, so nested lists such as a line's customizations arrive as QVariantList and
// QVariantMap, the exact types lineAmounts tests for. JSON null gives an invalid QVariant, which
// counts there as a missing value.
QVariant toVariant(const nlohmann::ordered_json& j)
{
    switch (j.type()) {
    case nlohmann::ordered_json::value_t::object: {
        QVariantMap map;
        for (const auto& [key, value] : j.items())
            map.insert(QString::fromStdString(key), toVariant(value));
        return map;
    }
    case nlohmann::ordered_json::value_t::array: {
        QVariantList list;
        for (const auto& value : j)
            list.push_back(toVariant(value));
        return list;
    }
    case nlohmann::ordered_json::value_t::string:
        return QString::fromStdString(j.get<std::string>());
    case nlohmann::ordered_json::value_t::boolean:
        return j.get<bool>();
    case nlohmann::ordered_json::value_t::number_integer:
    case nlohmann::ordered_json::value_t::number_unsigned:
        return j.get<qint64>();
    case nlohmann::ordered_json::value_t::number_float:
        return j.get<double>();
    default:
        return {};
    }
}

// True for real numeric types only. Text such as "12" is refused, and so is a missing value, which
// lets lineAmounts tell a stored total of 0 from no total at all.
bool isNumberVariant(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The statements' arguments, built outside the coroutines (a braced list inside one trips GCC).
DbArgs twoArgs(const QString& id, std::optional<qint64> ms)
{
    // The values follow the order of the question marks in the SQL. Without a time only the id is
    // bound, which suits the single mark in localOrderItems.
    DbArgs args;
    args.push_back(DbValue(id));
    if (ms)
        args.push_back(DbValue(*ms));
    return args;
}

DbArgs threeArgs(const QString& id, qint64 from, qint64 to)
{
    DbArgs args = twoArgs(id, from);
    args.push_back(DbValue(to));
    return args;
}

// The statement's reads on the worker's connection: the balance before the period, then every
// row of the period in order with its running balance.
DbResult<AccountStatement> readStatement(SqliteConnection& c, AccountStatement statement, const QString& localAccountId)
{
    const qint64 fromMs = statement.from ? statement.from->toMSecsSinceEpoch() : 0;
    const qint64 toMs = statement.to.toMSecsSinceEpoch();
    // Times are cast because the ledger writers store them as text: compared as text, "999" would
    // come after "1000".
    const QString created = QStringLiteral("CAST(%1 AS INTEGER)").arg(n(txn::createdOn));
    if (statement.from) {
        // Takes rows strictly before the period, while the query below includes its first
        // millisecond, so a row made exactly at midnight is counted once. Without a start date
        // this is skipped and the opening balance stays 0.
        auto opening = SqliteStatement::prepare(
            c.handle(), QStringLiteral("SELECT COALESCE(SUM(CASE WHEN %1 = 'LESS' THEN %2 END), 0),"
                                       " COALESCE(SUM(CASE WHEN %1 = 'ADD' THEN %2 END), 0) FROM %3 WHERE %4 = ? AND %5 < ?")
                            .arg(n(txn::transactionType), n(txn::transactionAmount), n(txn::table), n(txn::localAccountId), created));
        if (!opening)
            return opening.error();
        if (auto bound = opening->bind(twoArgs(localAccountId, fromMs)); !bound)
            return bound.error();
        auto step = opening->step();
        if (!step)
            return step.error();
        // Charges less payments: 50.00 charged and 30.00 paid before the period open it at 20.00
        // owed.
        if (*step == SqliteStatement::Step::Row)
            statement.openingBalance =
                accounts::round2(AccountStatementService::num(opening->column(0)) - AccountStatementService::num(opening->column(1)));
    }
    // The columns in the statement's order.
    enum { cId, cOrder, cType, cPayment, cOther, cAmount, cNote, cCreated, cRemark, cDiscount };
    // The first arg call fills markers 1 to 9 and the second fills 10 to 13, so the names must
    // keep this order. The select list must match the enum above, since the columns are read by
    // position. rowid settles the order of rows with the same time, on which the running balances
    // depend.
    auto rows = SqliteStatement::prepare(
        c.handle(), QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9, %10 FROM %11 WHERE %12 = ? AND %13 BETWEEN ? AND ?"
                                   " ORDER BY %13 ASC, rowid ASC")
                        .arg(n(txn::localAccountTransactionId), n(txn::orderID), n(txn::transactionType), n(txn::paymentType),
                             n(txn::otherPaymentType), n(txn::transactionAmount), n(txn::note), n(txn::createdOn), n(txn::remark))
                        .arg(n(txn::discountAmount), n(txn::table), n(txn::localAccountId), created));
    if (!rows)
        return rows.error();
    if (auto bound = rows->bind(threeArgs(localAccountId, fromMs, toMs)); !bound)
        return bound.error();
    // From an opening balance of 20.00, a charge of 15.50 gives 35.50 and a payment of 30.00 then
    // gives 5.50.
    double running = statement.openingBalance;
    const QString less = QString::fromLatin1(accounts::kLess);
    const QString clearBalance = QString::fromLatin1(accounts::kClearBalance);
    for (;;) {
        auto step = rows->step();
        if (!step)
            return step.error();
        if (*step == SqliteStatement::Step::Done)
            break;
        AccountStatementEntry e;
        e.id = cleanText(rows->column(cId));
        const DbValue stamp = rows->column(cCreated);
        bool whole = false;
        // The time may be stored as an integer or as text. Text that is not a whole number gives 0
        // instead of failing the statement.
        const qint64 ms = stamp.isInteger() ? *stamp.integer() : stamp.toString().trimmed().toLongLong(&whole);
        e.createdOn = stamp.isInteger() || whole ? ms : 0;
        const QString paymentType = cleanText(rows->column(cPayment));
        const DbValue type = rows->column(cType);
        const bool charge = type.isText() && *type.text() == less;
        // A charge is decided by the transaction type alone; among the other rows the payment type
        // separates write-offs from payments, and both lower the balance.
        e.kind = charge ? AccountStatementKind::charge : paymentType == clearBalance ? AccountStatementKind::writeOff : AccountStatementKind::payment;
        e.amount = AccountStatementService::num(rows->column(cAmount));
        e.remark = cleanText(rows->column(cRemark));
        if (charge) {
            e.orderId = cleanText(rows->column(cOrder));
            e.note = cleanText(rows->column(cNote));
            e.discountAmount = AccountStatementService::num(rows->column(cDiscount));
            // Rounded at every row, so errors from binary fractions do not build up over a long
            // ledger: 0.1 + 0.2 becomes 0.3 again.
            running = accounts::round2(running + e.amount);
        } else {
            e.paymentType = paymentType;
            e.otherPaymentType = cleanText(rows->column(cOther));
            running = accounts::round2(running - e.amount);
        }
        e.runningBalance = running;
        statement.entries.push_back(std::move(e));
    }
    return statement;
}

}  // namespace account_statement_impl

using namespace account_statement_impl;

// Together with the other two totals this accounts for the change over the period: opening 20.00,
// charges 15.50, payments 30.00 and nothing written off close at 5.50.
double AccountStatement::chargesTotal() const
{
    double sum = 0.0;
    for (const auto& e : entries)
        if (e.kind == AccountStatementKind::charge)
            sum += e.amount;
    return accounts::round2(sum);
}

double AccountStatement::paymentsTotal() const
{
    double sum = 0.0;
    for (const auto& e : entries)
        if (e.kind == AccountStatementKind::payment)
            sum += e.amount;
    return accounts::round2(sum);
}

double AccountStatement::writtenOffTotal() const
{
    double sum = 0.0;
    for (const auto& e : entries)
        if (e.kind == AccountStatementKind::writeOff)
            sum += e.amount;
    return accounts::round2(sum);
}

// A period without rows closes where it opened.
double AccountStatement::closingBalance() const { return entries.empty() ? openingBalance : entries.back().runningBalance; }

// Tries three sources in turn: a stored line total, a stored pair of net and gross prices, then a
// calculation from price, options, quantity and tax rate. The first two are taken as amounts for
// the whole line, without multiplying by the quantity.
std::pair<double, double> AccountStatement::lineAmounts(const QVariantMap& line, bool pricesIncludeTax)
{
    using accounts::round2;
    const QVariant lineTotal = line.value(QStringLiteral("lineTotal"));
    if (isNumberVariant(lineTotal))
        return {round2(AccountStatementService::num(lineTotal)), round2(AccountStatementService::num(line.value(QStringLiteral("lineTax"))))};
    const double price = AccountStatementService::num(line.value(QStringLiteral("itemPrice")));
    const double total = AccountStatementService::num(line.value(QStringLiteral("itemTotalPrice")));
    // An itemPrice of 100 with an itemTotalPrice of 118 gives 100 and 18. The price must not
    // exceed the total, otherwise the tax would be negative.
    if (total > 0 && price <= total)
        return {round2(price), round2(total - price)};
    const QVariant q = line.value(QStringLiteral("quantity"));
    // A missing or null quantity counts as 1, a fraction is cut off (2.7 gives 2), and a stored 0
    // stays 0.
    const double quantity = q.isValid() && !q.isNull() ? std::trunc(AccountStatementService::num(q)) : 1.0;
    double options = 0.0;
    const QVariant custom = line.value(QStringLiteral("customizations"));
    if (custom.typeId() == QMetaType::QVariantList)
        for (const QVariant& option : custom.toList())
            if (option.typeId() == QMetaType::QVariantMap)
                options += AccountStatementService::num(option.toMap().value(QStringLiteral("price")));
    const double percent = AccountStatementService::num(line.value(QStringLiteral("aggregateTaxPercentage")));
    // Option prices are per unit: a price of 90 plus an option of 10, times 2, gives 200.
    const double gross = (price + options) * quantity;
    // The negated test catches NaN as well as zero and negative rates.
    if (!(percent > 0))
        return {round2(gross), 0.0};
    if (pricesIncludeTax) {
        // The tax is rounded first and the net is what remains, so the two add up to the gross:
        // 10.00 with 5 percent included gives 0.48 tax and 9.52 net.
        const double tax = round2(gross * percent / (percent + 100.0));
        return {round2(gross - tax), tax};
    }
    return {round2(gross), round2(gross * percent / 100.0)};
}

// Only the date of the argument counts. The last millisecond of the day still belongs to the
// statement, as BETWEEN in the ledger query takes in both ends.
QDateTime AccountStatementService::endOfDay(const QDateTime& day) { return QDateTime(day.date(), QTime(23, 59, 59, 999)); }

double AccountStatementService::num(const DbValue& value) { return value.toFiniteNumber(); }

double AccountStatementService::num(const QVariant& value) { return lenientNumber(value); }

QCoro::Task<DbResult<AccountStatement>> AccountStatementService::load(QString localAccountId, std::optional<QDateTime> start,
                                                                      std::optional<QDateTime> to)
{
    AccountStatement shell;
    shell.to = endOfDay(to ? *to : Clock::instance().now());
    if (start)
        shell.from = QDateTime(start->date(), QTime(0, 0));
    // Both reads and the walk over the rows run in one job on the database worker, straight from
    // the statements' columns: a long ledger is never copied into rows of named cells first.
    auto job = runJob(helper_, [shell = std::move(shell), localAccountId](SqliteConnection& c) -> DbResult<AccountStatement> {
        return readStatement(c, shell, localAccountId);
    });
    co_return co_await std::move(job);
}

QCoro::Task<DbResult<QHash<QString, QVariantList>>> AccountStatementService::localOrderItems(QString localAccountId)
{
    // In this table the accountId column is matched with the local account id.
    auto rows = co_await helper_.rawQuery(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                                              .arg(n(aord::orderID), n(aord::orderJSON), n(aord::table), n(aord::accountId)),
                                          twoArgs(localAccountId, std::nullopt));
    if (!rows)
        co_return rows.error();
    QHash<QString, QVariantList> out;
    for (const DbRow& r : *rows) {
        const QString orderId = cleanText(r.value(QString::fromLatin1(aord::orderID)));
        if (orderId.isEmpty())
            continue;
        // A missing JSON reads as the text "null": no lines, and nothing to report.
        const DbValue json = r.value(QString::fromLatin1(aord::orderJSON));
        if (json.isNull())
            continue;
        const JsonReadResult read = readBoundedJson(json.toString().toUtf8());
        if (!read) {
            // One unreadable order is reported and skipped so that the others still load.
            AppErrors::report(std::runtime_error(read.error().message.toStdString()),
                              QStringLiteral("AccountStatementService.localOrderItems(") + orderId + QLatin1Char(')'),
                              ErrorSeverity::recoverable);
            continue;
        }
        if (!read->is_array())
            continue;
        QVariantList lines;
        for (const auto& element : *read)
            if (element.is_object())
                lines.push_back(toVariant(element));
        // An array without objects still gets an entry with an empty list, while skipped orders
        // have no key. A later row for the same order replaces the earlier one.
        out.insert(orderId, lines);
    }
    co_return out;
}

}  // namespace tabrune::data
