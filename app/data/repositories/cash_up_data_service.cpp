/*
 * Keeps the cash-up days in CashUPTable and the counted amounts per payment mode in
 * CashUpPaymentMode. A day is opened by insertCashUpRecord, then closed by the system, from a JSON
 * body or from counted figures, each time through the condition kOpenWhere. Rows that wait for an
 * upload carry syncPending '1': pendingRows lists them, mapCashUpRowToJson builds the JSON for a
 * row, and settlePushedRow then deletes or unmarks what was sent. A separate mark, editedAt,
 * records local edits and keeps a closed row from being cleared. Work is written as lambdas on a
 * connection, given to runTransaction or runJob.
 */
#include "data/repositories/cash_up_data_service.h"

#include "core/database/schema/columns.h"
#include "core/json/bounded_json.h"
#include "data/repositories/cash_up_units.h"
#include "domain/entities/money/decimal_rounding.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/offline_cash_up_totals.h"
#include "domain/entities/record/converters.h"

#include <QStringList>

#include <sqlite3.h>

#include <cmath>

namespace tabrune::data {

namespace {

namespace cdr = db::CashUPTable;
namespace cdm = db::CashUpPaymentMode;
using Json = nlohmann::ordered_json;

QString cuCol(const char* name) { return QString::fromLatin1(name); }

// Flags are stored as the texts 'true' and 'false', so the SQL in this service compares them as
// texts and writes must use these two constants.
const QString kCuTrue = QStringLiteral("true");
const QString kCuFalse = QStringLiteral("false");
const QString kPendingMark = QStringLiteral("1");
// The one definition of an open day, shared by reads and writes. A row that is unclosed but whose
// dayOpening is not 'true' does not match; insertCashUpRecord looks for those with a wider
// condition.
const QString kOpenWhere = QStringLiteral("dayOpening = 'true' AND dayClosing = 'false'");
const QString kAutoClosed = QStringLiteral("Auto closed by system");

// Case does not matter here: "TRUE" reads as true, while "1" or an empty text reads as false.
bool cuFlag(const DbValue& v) { return v.toString().toLower() == kCuTrue; }

// The result has two levels that callers must test in order: a failed query is an error, and a
// query without rows is a success holding no value. Statements carry LIMIT 1 or an id, because
// only the front row is used.
DbResult<std::optional<DbRow>> cuFirstRow(SqliteConnection& c, const QString& sql, const DbArgs& args = {})
{
    auto rows = c.query(sql, args);
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<DbRow>();
    return std::optional<DbRow>(rows->front());
}

DbResult<std::optional<DbRow>> cuOpenRow(SqliteConnection& c)
{
    // Should several rows be open, the one with the highest id is taken as the day.
    return cuFirstRow(c, QStringLiteral("SELECT * FROM CashUPTable WHERE %1 ORDER BY id DESC LIMIT 1").arg(kOpenWhere));
}

// A stored time as whole milliseconds: a whole number, or the text of one.
std::optional<qint64> cuStoredMs(const DbValue& v)
{
    if (v.isInteger())
        return v.integer();
    // The fraction is cut off: 1700.9 becomes 1700.
    if (v.isReal())
        return static_cast<qint64>(*v.real());
    if (v.isText()) {
        bool ok = false;
        // The whole trimmed text must be a number: " 1700 " gives 1700, while "1700.5" and "" give
        // none.
        const qint64 n = v.text()->trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

DbResult<CashUpDataService::PaymentModeTotals> cuPaymentModes(SqliteConnection& c)
{
    auto rows = c.query(QStringLiteral("SELECT label, amount FROM CashUpPaymentMode ORDER BY rowid"));
    if (!rows)
        return rows.error();
    CashUpDataService::PaymentModeTotals out;
    for (const DbRow& row : *rows) {
        const QString label = row.value(cuCol(cdm::label)).toString();
        const double amount = row.value(cuCol(cdm::amount)).toDouble(0.0);
        out.total += amount;
        bool found = false;
        // A repeated label keeps its first place and takes the last amount, while the total adds
        // each row. Rows Cash 10, Card 5, Cash 7 give Cash 7, Card 5 and a total of 22.
        for (auto& [l, a] : out.byLabel)
            if (l == label) {
                a = amount;
                found = true;
            }
        if (!found)
            out.byLabel.emplace_back(label, amount);
    }
    return out;
}

QString modeCountsText(const CashUpDataService::PaymentModeTotals& modes)
{
    Json object = Json::object();
    // The ordered JSON type keeps the labels in the order of the list, so the stored text lists
    // the modes as the table did.
    for (const auto& [label, amount] : modes.byLabel)
        object[label.toStdString()] = amount;
    return QString::fromStdString(object.dump());
}

// Closes every open row with `values`, stamping the counted settlement modes as they stand, in
// the caller's transaction.
QString cuDrawerText(const Json& drawer);

// Takes the values by copy because it adds the mode counts to them. The counts are frozen into the
// row at closing, since the mode table goes on to serve the next day. The result is the number of
// rows closed, 0 when no day is open.
DbResult<qint64> closeOpenRows(SqliteConnection& c, DbValues values)
{
    auto modes = cuPaymentModes(c);
    if (!modes)
        return modes.error();
    values.set(cuCol(cdr::settlementModeCounts), DbValue(modeCountsText(*modes)));
    return c.update(cuCol(cdr::table), values, kOpenWhere);
}

// Unreadable input gives none instead of an error, which lets callers leave the column as it is.
std::optional<double> cuLenientNumber(const Json& v)
{
    return records::convert::realOrNone(v);
}

// An absent figure is stored as the conversion of 0 and not as null.
DbValue cuDivided(const std::optional<double>& minor, std::optional<int> subdivision)
{
    return DbValue(cashup_units::toMajor(minor.value_or(0.0), subdivision));
}

}  // namespace

// Mode "update" only refreshes the expected balance of the open day. Mode "insert" either turns an
// unclosed, not yet opened row into the open day or adds a new row, and refuses when a day is open
// already.
QCoro::Task<DbResult<qint64>> CashUpDataService::insertCashUpRecord(DayInput day, QString mode)
{
    if (mode != QLatin1String("insert") && mode != QLatin1String("update"))
        co_return DbResult<qint64>(kRefused);
    const double expected = cashup_units::toMajor(double(day.saleCashMinor.value_or(0)), day.subdivision);
    if (mode == QLatin1String("update")) {
        auto job = [expected](SqliteConnection& c) -> DbResult<qint64> {
            auto open = cuOpenRow(c);
            if (!open)
                return open.error();
            // Without an open day there is nothing to refresh: 0 rows changed, which is not a
            // failure.
            if (!*open)
                return qint64(0);
            DbValues values;
            values.set(cuCol(cdr::dayClosingBalanceExpected), DbValue(expected));
            return c.update(cuCol(cdr::table), values, QStringLiteral("id = ?"), {(*open)->value(cuCol(cdr::id))});
        };
        co_return co_await runTransaction(helper_, std::move(job));
    }
    auto job = [day, expected](SqliteConnection& c) -> DbResult<qint64> {
        // This asks for dayClosing alone, wider than kOpenWhere, so that a row recorded without
        // being opened is found and reused instead of getting a second unclosed row beside it.
        auto current = cuFirstRow(c, QStringLiteral("SELECT * FROM CashUPTable WHERE dayClosing = 'false' ORDER BY id DESC LIMIT 1"));
        if (!current)
            return current.error();
        if (*current) {
            const DbRow& row = **current;
            // A stored dayOpening of 'false' with an incoming 'true' goes on to open the row. A
            // row that is open already, or an incoming day that does not open anything, is
            // refused, which keeps this path from making two open days.
            if (cuFlag(row.value(cuCol(cdr::dayOpening))) || day.dayOpening.toLower() != kCuTrue)
                return kRefused;
            // Only the opening fields are written over the reused row; its sale counts, expected
            // balance and employeeUuid stay as stored.
            DbValues values;
            values.set(cuCol(cdr::employeeName), DbValue(day.employeeName));
            values.set(cuCol(cdr::dayOpening), DbValue(kCuTrue));
            values.set(cuCol(cdr::dayOpeningAt), DbValue(QString::number(day.openedAtMs.value_or(0))));
            values.set(cuCol(cdr::dayOpeningBalance), DbValue(day.openingBalance.value_or(0.0)));
            // The mark is only ever added on this path, so a row that already waits for its upload
            // goes on waiting.
            if (day.markSyncPending)
                values.set(cuCol(cdr::syncPending), DbValue(kPendingMark));
            return c.update(cuCol(cdr::table), values, QStringLiteral("id = ?"), {row.value(cuCol(cdr::id))});
        }
        const auto& s = day.subdivision;
        DbValues values;
        values.set(cuCol(cdr::employeeUuid), DbValue(day.employeeUuid));
        values.set(cuCol(cdr::employeeName), DbValue(day.employeeName));
        values.set(cuCol(cdr::dayOpeningAt), DbValue(QString::number(day.openedAtMs.value_or(0))));
        values.set(cuCol(cdr::dayOpening), DbValue(day.dayOpening));
        // The opening balance is stored as given, whereas the sale counts below go through
        // cuDivided with the day's subdivision.
        values.set(cuCol(cdr::dayOpeningBalance), DbValue(day.openingBalance.value_or(0.0)));
        values.set(cuCol(cdr::dayClosingBalanceExpected), DbValue(expected));
        values.set(cuCol(cdr::dayClosing), DbValue(day.dayClosing));
        values.set(cuCol(cdr::cashSaleCount), cuDivided(day.cashSaleCount, s));
        values.set(cuCol(cdr::cashAccountAndVoucherSaleCount), cuDivided(day.cashAccountAndVoucherSaleCount, s));
        values.set(cuCol(cdr::cashOut), cuDivided(day.cashOut, s));
        values.set(cuCol(cdr::cardSaleCount), cuDivided(day.cardSaleCount, s));
        values.set(cuCol(cdr::cardAccountAndVoucherSaleCount), cuDivided(day.cardAccountAndVoucherSaleCount, s));
        values.set(cuCol(cdr::wastageCount), cuDivided(day.wastageCount, s));
        values.set(cuCol(cdr::complementaryCount), cuDivided(day.complementaryCount, s));
        values.set(cuCol(cdr::discountCount), cuDivided(day.discountCount, s));
        // The three account figures are stored as they come, without the conversion or the
        // fallback of cuDivided.
        values.set(cuCol(cdr::accountSaleCount), DbValue(day.accountSaleCount));
        values.set(cuCol(cdr::accountClearBalanceCount), DbValue(day.accountClearBalanceCount));
        values.set(cuCol(cdr::accountDiscountCount), DbValue(day.accountDiscountCount));
        values.set(cuCol(cdr::syncPending), day.markSyncPending ? DbValue(kPendingMark) : DbValue());
        return c.insert(cuCol(cdr::table), values);
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<DbRow>>> CashUpDataService::openDayRow()
{
    co_return co_await runJob(helper_, [](SqliteConnection& c) { return cuOpenRow(c); });
}

// Works on the caller's connection so it can be part of a larger job. No value means no unclosed
// row; a value of 0 means there is one whose opening time does not read as a number.
DbResult<std::optional<qint64>> CashUpDataService::unclosedDayOpeningAt(SqliteConnection& c)
{
    auto rows = c.query(QStringLiteral("SELECT dayOpeningAt FROM CashUPTable WHERE dayClosing = 'false' ORDER BY id DESC LIMIT 1"));
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<qint64>();
    // The statement selects a single column, so the first cell is the opening time. Adding a
    // column in front of it would change what is returned.
    return std::optional<qint64>(rows->front().cells().front().second.toInt(0));
}

QCoro::Task<DbResult<std::vector<DbRow>>> CashUpDataService::allDays()
{
    auto job = [](SqliteConnection& c) -> DbResult<std::vector<DbRow>> {
        return c.query(QStringLiteral("SELECT * FROM CashUPTable ORDER BY id DESC"));
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<DbRow>>> CashUpDataService::dayRow(qint64 id)
{
    co_return co_await runJob(helper_, [id](SqliteConnection& c) {
        return cuFirstRow(c, QStringLiteral("SELECT * FROM CashUPTable WHERE id = ?"), {id});
    });
}

// Closes the day without a counted drawer: the sale figures are worked out here from the day's
// opening time up to nowMs, while tips and round-off come from the caller.
QCoro::Task<DbResult<qint64>> CashUpDataService::markDayClosedBySystem(double cardTip, double cashRoundOff,
                                                                       double cashTip, qint64 nowMs, QString deviceId)
{
    auto job = [=](SqliteConnection& c) -> DbResult<qint64> {
        DbValues values;
        auto open = cuOpenRow(c);
        if (!open)
            return open.error();
        // With no open row the figures are skipped, and the closing below then matches nothing and
        // returns 0.
        if (*open) {
            DayBounds bounds;
            // An opening time that cannot be read becomes 0, so the figures then start from time
            // 0.
            bounds.openedAtMs = cuStoredMs((*open)->value(cuCol(cdr::dayOpeningAt))).value_or(0);
            bounds.closedAtMs = nowMs;
            // The figures are read on the same connection and before the row is closed, so a
            // failure here returns with the day still open.
            auto figures = dayFiguresOn(c, bounds, deviceId);
            if (!figures)
                return figures.error();
            values.set(cuCol(cdr::cashSaleCount), DbValue(cashup_units::cents(figures->cash())));
            values.set(cuCol(cdr::cardSaleCount), DbValue(cashup_units::cents(figures->card())));
            values.set(cuCol(cdr::complementaryCount), DbValue(cashup_units::cents(figures->complimentary())));
            values.set(cuCol(cdr::cashOut), DbValue(cashup_units::cents(figures->cardCashOut())));
        }
        values.set(cuCol(cdr::dayClosing), DbValue(kCuTrue));
        values.set(cuCol(cdr::dayClosingAt), DbValue(QString::number(nowMs)));
        values.set(cuCol(cdr::closingBalanceMatched), DbValue(kCuFalse));
        values.set(cuCol(cdr::remark), DbValue(kAutoClosed));
        values.set(cuCol(cdr::cashOrderRoundOffAmount), DbValue(cashRoundOff));
        values.set(cuCol(cdr::cashTipCount), DbValue(cashTip));
        values.set(cuCol(cdr::cardTipCount), DbValue(cardTip));
        // A day closed this way has not been sent anywhere yet, so it is marked for pendingRows.
        values.set(cuCol(cdr::syncPending), DbValue(kPendingMark));
        return closeOpenRows(c, values);
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

// Closes the open day with whatever the JSON body holds. A key that is missing or does not read as
// a number leaves its column as it was, so the body may be partial.
QCoro::Task<DbResult<qint64>> CashUpDataService::markDayClosedLocally(Json body, qint64 nowMs, bool markPending)
{
    // The lookups below need an object, as indexing another kind of JSON value by key throws.
    // Anything else is treated as an empty body, and the day is still closed.
    if (!body.is_object())
        body = Json::object();
    DbValues values;
    if (markPending)
        values.set(cuCol(cdr::syncPending), DbValue(kPendingMark));
    values.set(cuCol(cdr::dayClosing), DbValue(kCuTrue));
    values.set(cuCol(cdr::dayClosingAt), DbValue(QString::number(nowMs)));
    // Only a real boolean false counts as unmatched. A missing key, a null or the text "false" all
    // store 'true'.
    const bool unmatched = body.contains("closingBalanceMatched") && body["closingBalanceMatched"].is_boolean() &&
                           !body["closingBalanceMatched"].get<bool>();
    values.set(cuCol(cdr::closingBalanceMatched), DbValue(unmatched ? kCuFalse : kCuTrue));
    QString remark;
    if (body.contains("remark") && body["remark"].is_string())
        remark = QString::fromStdString(body["remark"].get<std::string>());
    else if (body.contains("remark") && !body["remark"].is_null())
        remark = QString::fromStdString(body["remark"].dump());
    values.set(cuCol(cdr::remark), DbValue(remark));
    // These keys are column names and JSON names at once, which is why one constant serves for
    // reading the body and for writing the row.
    for (const char* key : {cdr::dayClosingBalance, cdr::dayClosingBalanceExpected, cdr::cashOrderRoundOffAmount,
                            cdr::cashTipCount, cdr::cardTipCount})
        if (body.contains(key))
            if (auto n = cuLenientNumber(body[key]))
                values.set(cuCol(key), DbValue(*n));
    // The closing's counted figures: a copy of the day kept here (one that still waits for its
    // upload) lists, prints and uploads the day as it was closed, never zeros.
    for (const char* key :
         {cdr::cashSaleCount, cdr::cashAccountAndVoucherSaleCount, cdr::cardSaleCount, cdr::cardAccountAndVoucherSaleCount,
          cdr::accountSaleCount, cdr::accountClearBalanceCount, cdr::accountDiscountCount, cdr::pettyCashReceiptCount,
          cdr::posCashTakeCount, cdr::actualCashTakeCount, cdr::eftPosCount, cdr::visaCount, cdr::masterCardCount,
          cdr::otherCardCount, cdr::posCardTakeCount, cdr::actualCardTakeCount, cdr::wastageCount, cdr::complementaryCount,
          cdr::discountCount, cdr::posCashupSummaryCount, cdr::actualCashupSummaryCount, cdr::nextDayOpeningBalance})
        if (body.contains(key))
            if (auto n = cuLenientNumber(body[key]))
                values.set(cuCol(key), DbValue(*n));
    // The name differs between the two sides: the body's actualCashOut goes to the column cashOut.
    if (body.contains("actualCashOut"))
        if (auto n = cuLenientNumber(body["actualCashOut"]))
            values.set(cuCol(cdr::cashOut), DbValue(*n));
    // The keys are denominations and the values are how many pieces were counted. {"100": 2,
    // "0.5": 3} adds up to 200 + 1.5 = 201.5; a key or a count that is not a number adds nothing.
    if (body.contains(cdr::tillDrawerCashCount) && body[cdr::tillDrawerCashCount].is_object()) {
        const Json& drawer = body[cdr::tillDrawerCashCount];
        double total = 0.0;
        for (auto it = drawer.begin(); it != drawer.end(); ++it) {
            bool ok = false;
            const double denomination = QString::fromStdString(it.key()).toDouble(&ok);
            if (ok && it.value().is_number())
                total += denomination * it.value().get<double>();
        }
        values.set(cuCol(cdr::tillDrawerCashCount), DbValue(cuDrawerText(drawer)));
        // The total is rounded to two places after the sum, not piece by piece, so no rounding
        // error builds up over the denominations.
        values.set(cuCol(cdr::totalCashCount), DbValue(money::rounded(total, 2, money::Rounding::decimal)));
    }
    auto job = [values](SqliteConnection& c) -> DbResult<qint64> {
        // The back office took the day whole: an edit mark of the open day that no upload waits
        // for (its float, already sent) would keep the closed copy here for good.
        auto unmarked = c.execute(QStringLiteral("UPDATE CashUPTable SET editedAt = NULL WHERE %1 AND "
                                                 "(syncPending IS NULL OR syncPending <> '1')")
                                      .arg(kOpenWhere));
        if (!unmarked)
            return unmarked.error();
        // This has to come after the update above: once the rows are closed they no longer match
        // kOpenWhere, and the edit mark would stay on them. That update also judges syncPending as
        // it stood before the closing writes its own mark.
        return closeOpenRows(c, values);
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

// Undoes a closing by writing a row back as it was read before. It acts only if that row is still
// stored as closed and no other day is open; otherwise it changes nothing and returns 0.
QCoro::Task<DbResult<qint64>> CashUpDataService::restoreDayRow(DbRow before)
{
    auto job = [before = std::move(before)](SqliteConnection& c) -> DbResult<qint64> {
        const DbValue id = before.value(cuCol(cdr::id));
        auto closed = cuFirstRow(c, QStringLiteral("SELECT id FROM CashUPTable WHERE id = ? AND dayClosing = 'true'"), {id});
        if (!closed)
            return closed.error();
        auto open = cuFirstRow(c, QStringLiteral("SELECT id FROM CashUPTable WHERE %1 LIMIT 1").arg(kOpenWhere));
        if (!open)
            return open.error();
        // Both conditions matter: a row that is gone or not closed has nothing to undo, and
        // reopening beside an open day would leave two open days.
        if (!*closed || *open)
            return qint64(0);
        DbValues values;
        // Every cell of the earlier row is written, nulls included, so that values added by the
        // closing are taken out again. The id only selects the row. The row passed in must
        // therefore hold all columns, or the missing ones keep their closing values.
        for (const auto& [column, value] : before.cells())
            if (column != cuCol(cdr::id))
                values.set(column, value);
        return c.update(cuCol(cdr::table), values, QStringLiteral("id = ?"), {id});
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

// Closes the open day with figures the caller has already counted. Each settlement amount goes
// both to the mode table and into the row's own settlementModeCounts, where mapCashUpRowToJson
// looks first.
QCoro::Task<DbResult<qint64>> CashUpDataService::updateCashUpTable(CountedClosing k, qint64 nowMs)
{
    auto job = [k, nowMs](SqliteConnection& c) -> DbResult<qint64> {
        Json counts = Json::object();
        for (const auto& [label, amount] : k.settlementCounts) {
            counts[label.toStdString()] = amount;
            // A label the mode table does not hold changes no row and is no error, yet it still
            // appears in the day's own counts.
            auto n = c.execute(QStringLiteral("UPDATE CashUpPaymentMode SET amount = ? WHERE label = ?"), {amount, label});
            if (!n)
                return n.error();
        }
        DbValues v;
        // The two balances are stored as zero in this kind of closing; the expected and counted
        // sums go to posCashupSummaryCount and actualCashupSummaryCount instead.
        v.set(cuCol(cdr::dayClosingBalanceExpected), DbValue(0.0));
        v.set(cuCol(cdr::dayClosingBalance), DbValue(0.0));
        v.set(cuCol(cdr::dayClosingAt), DbValue(QString::number(nowMs)));
        v.set(cuCol(cdr::dayClosing), DbValue(kCuTrue));
        v.set(cuCol(cdr::syncPending), DbValue(kPendingMark));
        v.set(cuCol(cdr::closingBalanceMatched), DbValue(k.matched ? kCuTrue : kCuFalse));
        v.set(cuCol(cdr::remark), DbValue(k.remark));
        v.set(cuCol(cdr::SaleTotalMap), DbValue(QStringLiteral("{}")));
        v.set(cuCol(cdr::cashSaleCount), DbValue(k.cashSaleCount));
        v.set(cuCol(cdr::cashAccountAndVoucherSaleCount), DbValue(k.cashAccountAndVoucherSaleCount));
        v.set(cuCol(cdr::cardSaleCount), DbValue(k.cardSaleCount));
        v.set(cuCol(cdr::cardAccountAndVoucherSaleCount), DbValue(k.cardAccountAndVoucherSaleCount));
        // An account figure that was not given is stored as null and not as 0, because
        // mapCashUpRowToJson sends these three as null when the column is null.
        const auto optional = [](const std::optional<double>& x) { return x ? DbValue(*x) : DbValue(); };
        v.set(cuCol(cdr::accountSaleCount), optional(k.accountSaleCount));
        v.set(cuCol(cdr::accountClearBalanceCount), optional(k.accountClearBalanceCount));
        v.set(cuCol(cdr::accountDiscountCount), optional(k.accountDiscountCount));
        v.set(cuCol(cdr::cashOut), DbValue(k.cashOut));
        v.set(cuCol(cdr::tillDrawerCashCount), DbValue(k.drawerText));
        v.set(cuCol(cdr::totalCashCount), DbValue(k.totalCashCount));
        v.set(cuCol(cdr::pettyCashReceiptCount), DbValue(k.pettyCash));
        v.set(cuCol(cdr::posCashTakeCount), DbValue(k.posCashTake));
        v.set(cuCol(cdr::actualCashTakeCount), DbValue(k.actualCashTake));
        v.set(cuCol(cdr::eftPosCount), DbValue(k.eftPos));
        v.set(cuCol(cdr::visaCount), DbValue(k.visa));
        v.set(cuCol(cdr::masterCardCount), DbValue(k.masterCard));
        v.set(cuCol(cdr::otherCardCount), DbValue(k.otherCard));
        v.set(cuCol(cdr::posCardTakeCount), DbValue(k.posCardTake));
        v.set(cuCol(cdr::actualCardTakeCount), DbValue(k.actualCardTake));
        v.set(cuCol(cdr::wastageCount), DbValue(0.0));
        v.set(cuCol(cdr::discountCount), DbValue(0.0));
        v.set(cuCol(cdr::complementaryCount), DbValue(k.complementary));
        v.set(cuCol(cdr::posCashupSummaryCount), DbValue(k.expected));
        v.set(cuCol(cdr::actualCashupSummaryCount), DbValue(k.counted));
        v.set(cuCol(cdr::nextDayOpeningBalance), DbValue(k.nextDayOpening));
        v.set(cuCol(cdr::cashOrderRoundOffAmount), DbValue(k.cashRoundOff));
        v.set(cuCol(cdr::cashTipCount), DbValue(k.cashTip));
        v.set(cuCol(cdr::cardTipCount), DbValue(k.cardTip));
        v.set(cuCol(cdr::settlementModeCounts), DbValue(QString::fromStdString(counts.dump())));
        // Gives the number of rows closed, so 0 tells the caller that no day was open.
        return c.update(cuCol(cdr::table), v, kOpenWhere);
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

// Changes the float of the open day and stamps it as edited, so the change can be told from the
// opening itself. The stamp stays until clearEditedMark, settlePushedRow or a local closing
// removes it.
QCoro::Task<DbResult<qint64>> CashUpDataService::updateDayOpeningBalance(bool markSyncPending, double balance, qint64 nowMs)
{
    auto job = [=](SqliteConnection& c) -> DbResult<qint64> {
        DbValues values;
        values.set(cuCol(cdr::dayOpeningBalance), DbValue(balance));
        values.set(cuCol(cdr::editedAt), DbValue(QString::number(nowMs)));
        // Without the flag the existing mark is left alone, so a day that already waits for an
        // upload still does.
        if (markSyncPending)
            values.set(cuCol(cdr::syncPending), DbValue(kPendingMark));
        return c.update(cuCol(cdr::table), values, kOpenWhere);
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

// Removes the edit mark from the open day or from one named day. A day is looked for by its uuid
// first and by its opening time only if that changed no row; with neither given, nothing happens
// and the result is a success.
QCoro::Task<DbStatus> CashUpDataService::clearEditedMark(std::optional<qint64> dayOpeningAt, bool cuOpenRow,
                                                         std::optional<QString> uuid)
{
    auto job = [=](SqliteConnection& c) -> DbStatus {
        DbValues values;
        values.set(cuCol(cdr::editedAt), DbValue());
        // Inside this method cuOpenRow is the flag passed in, which hides the function of the same
        // name above. When set, the uuid and the opening time are ignored.
        if (cuOpenRow)
            return c.update(cuCol(cdr::table), values, kOpenWhere);
        qint64 changed = 0;
        if (uuid && !uuid->isEmpty()) {
            auto n = c.update(cuCol(cdr::table), values, QStringLiteral("uuid = ?"), {*uuid});
            if (!n)
                return n.error();
            changed = *n;
        }
        // The count decides, not whether a uuid was given. A uuid that no stored row carries
        // leaves it at 0, and the row is then found by opening time, which is compared as decimal
        // text because it is stored so.
        if (changed == 0 && dayOpeningAt)
            return c.update(cuCol(cdr::table), values, QStringLiteral("dayOpeningAt = ?"),
                            {QString::number(*dayOpeningAt)});
        return {};
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

namespace {

// A figure of a closing record: a number, or the text of one; none otherwise.
std::optional<double> cuFigure(const Json& values, const char* key)
{
    // The key must be checked first: indexing a const JSON object with a missing key is undefined
    // behaviour in nlohmann json.
    if (!values.is_object() || !values.contains(key))
        return std::nullopt;
    return records::convert::realOrNone(values[key]);
}

// The drawer's stored text form: "{100.0: 2, 50.0: 0}".
QString cuDrawerText(const Json& drawer)
{
    QStringList parts;
    for (auto it = drawer.begin(); it != drawer.end(); ++it) {
        const Json& n = it.value();
        // {"100.0": 2, "50.0": null} becomes "{100.0: 2, 50.0: 0}". Whole numbers stored as reals
        // lose their fraction part, so 2.0 is written as "2", which parseTillDrawerCashCount can
        // read as a count. Texts go in unchanged.
        const QString pieces = n.is_number_integer() ? QString::number(n.get<qint64>())
                               : n.is_number()       ? QString::number(n.get<double>())
                               : n.is_string()       ? QString::fromStdString(n.get<std::string>())
                                                     : QStringLiteral("0");
        parts << QString::fromStdString(it.key()) + QStringLiteral(": ") + pieces;
    }
    return QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
}

}  // namespace

// Stores an edited closed day. The columns are gathered once, then written to the row found by
// uuid, else to the row found by opening time, else to a new row if the caller allows one. The
// result names the outcome: "updated", "inserted" or "none".
QCoro::Task<DbResult<QString>> CashUpDataService::upsertEditedCashUp(EditedDay day, Json values, qint64 nowMs)
{
    DbValues v;
    v.set(cuCol(cdr::employeeUuid), DbValue(day.employeeUuid));
    v.set(cuCol(cdr::employeeName), DbValue(day.employeeName));
    // An empty uuid is left out instead of written, so a row matched by its opening time keeps the
    // uuid it has. The optional times and the balance below follow the same rule.
    if (!day.uuid.isEmpty())
        v.set(cuCol(cdr::uuid), DbValue(day.uuid));
    // Both flags are set, so the row counts as a closed day and never matches kOpenWhere, even
    // when it is newly inserted.
    v.set(cuCol(cdr::dayOpening), DbValue(kCuTrue));
    v.set(cuCol(cdr::dayClosing), DbValue(kCuTrue));
    v.set(cuCol(cdr::editedAt), DbValue(QString::number(nowMs)));
    if (day.openedAt)
        v.set(cuCol(cdr::dayOpeningAt), DbValue(QString::number(*day.openedAt)));
    if (day.closedAt)
        v.set(cuCol(cdr::dayClosingAt), DbValue(QString::number(*day.closedAt)));
    if (day.openingBalance)
        v.set(cuCol(cdr::dayOpeningBalance), DbValue(*day.openingBalance));
    if (values.is_object() && values.contains("tillDrawerCashCount") && values["tillDrawerCashCount"].is_object())
        v.set(cuCol(cdr::tillDrawerCashCount), DbValue(cuDrawerText(values["tillDrawerCashCount"])));
    // The test is whether actualCashOut can be read, not whether it is non-zero: an actualCashOut
    // of 0 still wins over a cashOut of 20.
    if (auto out = cuFigure(values, "actualCashOut") ? cuFigure(values, "actualCashOut") : cuFigure(values, "cashOut"))
        v.set(cuCol(cdr::cashOut), DbValue(*out));
    const bool unmatched = values.is_object() && values.contains("closingBalanceMatched") &&
                           values["closingBalanceMatched"].is_boolean() && !values["closingBalanceMatched"].get<bool>();
    v.set(cuCol(cdr::closingBalanceMatched), DbValue(unmatched ? kCuFalse : kCuTrue));
    QString remark;
    if (values.is_object() && values.contains("remark") && !values["remark"].is_null())
        remark = values["remark"].is_string() ? QString::fromStdString(values["remark"].get<std::string>())
                                              : QString::fromStdString(values["remark"].dump());
    // The remark is written in any case, so an edit without one empties the stored remark.
    v.set(cuCol(cdr::remark), DbValue(remark));
    if (day.markPending)
        v.set(cuCol(cdr::syncPending), DbValue(kPendingMark));
    static const char* const kFigures[] = {
        cdr::cashSaleCount,     cdr::cashAccountAndVoucherSaleCount, cdr::cashOrderRoundOffAmount, cdr::cashTipCount,
        cdr::cardTipCount,      cdr::pettyCashReceiptCount,          cdr::posCashTakeCount,        cdr::actualCashTakeCount,
        cdr::cardSaleCount,     cdr::cardAccountAndVoucherSaleCount, cdr::eftPosCount,             cdr::visaCount,
        cdr::masterCardCount,   cdr::otherCardCount,                 cdr::posCardTakeCount,        cdr::actualCardTakeCount,
        cdr::wastageCount,      cdr::complementaryCount,             cdr::discountCount,           cdr::posCashupSummaryCount,
        cdr::actualCashupSummaryCount, cdr::nextDayOpeningBalance,
    };
    // A figure that is absent or unreadable is not added, so an update leaves that column as
    // stored.
    for (const char* key : kFigures)
        if (auto figure = cuFigure(values, key))
            v.set(cuCol(key), DbValue(*figure));

    auto job = [v, day](SqliteConnection& c) -> DbResult<QString> {
        std::optional<DbRow> found;
        if (!day.uuid.isEmpty()) {
            auto row = cuFirstRow(c, QStringLiteral("SELECT id FROM CashUPTable WHERE uuid = ? LIMIT 1"), {day.uuid});
            if (!row)
                return row.error();
            found = *row;
        }
        // The second search runs also when a uuid was given but not found, which covers a row that
        // was stored before it had a uuid.
        if (!found && day.openedAt) {
            auto row = cuFirstRow(c, QStringLiteral("SELECT id FROM CashUPTable WHERE dayOpeningAt = ? LIMIT 1"),
                                  {QString::number(*day.openedAt)});
            if (!row)
                return row.error();
            found = *row;
        }
        if (found) {
            // The update goes by id, so exactly the row that was found is changed even if others
            // share its uuid or opening time.
            auto n = c.update(cuCol(cdr::table), v, QStringLiteral("id = ?"), {found->value(cuCol(cdr::id))});
            if (!n)
                return n.error();
            return QStringLiteral("updated");
        }
        if (!day.insertWhenMissing)
            return QStringLiteral("none");
        auto id = c.insert(cuCol(cdr::table), v);
        if (!id)
            return id.error();
        return QStringLiteral("inserted");
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

// Only modes that are already stored get an amount. An unknown label is passed over without an
// error, and replacePaymentModes is the way to add one.
QCoro::Task<DbStatus> CashUpDataService::updatePaymentModeAmount(std::vector<std::pair<QString, double>> amounts)
{
    auto job = [amounts](SqliteConnection& c) -> DbStatus {
        for (const auto& [label, amount] : amounts) {
            auto n = c.execute(QStringLiteral("UPDATE CashUpPaymentMode SET amount = ? WHERE label = ?"), {amount, label});
            if (!n)
                return n.error();
        }
        return {};
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

// Exchanges the whole list: the table is emptied and then refilled in the same transaction, so the
// order of the two steps matters. An empty list leaves no modes at all.
QCoro::Task<DbStatus> CashUpDataService::replacePaymentModes(std::vector<records::cashup::CashUpPaymentModeModel> modes)
{
    auto job = [modes](SqliteConnection& c) -> DbStatus {
        auto cleared = c.execute(QStringLiteral("DELETE FROM CashUpPaymentMode"));
        if (!cleared)
            return cleared.error();
        for (const auto& mode : modes) {
            auto n = c.execute(QStringLiteral("INSERT OR REPLACE INTO CashUpPaymentMode (key, value, label, amount) "
                                              "VALUES (?, ?, ?, ?)"),
                               {mode.key, mode.value, mode.label, mode.amount});
            if (!n)
                return n.error();
        }
        return {};
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<CashUpDataService::PaymentModeTotals>> CashUpDataService::getPaymentModeMapAndTotal()
{
    co_return co_await runJob(helper_, [](SqliteConnection& c) { return cuPaymentModes(c); });
}

// Tells whether orders were created since the opening of the latest closed day still stored.
// Without such a day, or when its opening time cannot be read, the answer is false.
QCoro::Task<DbResult<bool>> CashUpDataService::checkOfflineOrdersExist()
{
    auto job = [](SqliteConnection& c) -> DbResult<bool> {
        auto closed = cuFirstRow(c, QStringLiteral("SELECT dayOpeningAt FROM CashUPTable WHERE dayOpening = 'true' AND "
                                                 "dayClosing = 'true' ORDER BY id DESC LIMIT 1"));
        if (!closed)
            return closed.error();
        if (!*closed)
            return false;
        const auto opened = cuStoredMs((*closed)->value(cuCol(cdr::dayOpeningAt)));
        if (!opened)
            return false;
        // createdAt is cast because texts would compare character by character, with "9" after
        // "10". The comparison is strict, so an order created in the very millisecond of the
        // opening does not count.
        auto found = cuFirstRow(c, QStringLiteral("SELECT 1 FROM OrderTable WHERE CAST(createdAt AS INTEGER) > ? LIMIT 1"),
                              {*opened});
        if (!found)
            return found.error();
        return found->has_value();
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<bool>> CashUpDataService::closedDayStored()
{
    auto job = [](SqliteConnection& c) -> DbResult<bool> {
        auto found = cuFirstRow(c, QStringLiteral("SELECT 1 FROM CashUPTable WHERE dayOpening = 'true' AND dayClosing = 'true' LIMIT 1"));
        if (!found)
            return found.error();
        return found->has_value();
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<double>>> CashUpDataService::readOpenDayServerRoundOff()
{
    auto job = [](SqliteConnection& c) -> DbResult<std::optional<double>> {
        auto row = cuFirstRow(c, QStringLiteral("SELECT cashOrderRoundOffServer FROM CashUPTable WHERE %1 ORDER BY id DESC LIMIT 1")
                                   .arg(kOpenWhere));
        if (!row)
            return row.error();
        // No open day and a day whose amount was never saved both give none, which keeps them
        // apart from a saved 0.
        if (!*row || (*row)->value(cuCol(cdr::cashOrderRoundOffServer)).isNull())
            return std::optional<double>();
        return std::optional<double>((*row)->value(cuCol(cdr::cashOrderRoundOffServer)).toDouble(0.0));
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Remembers the round-off amount on the open day and returns the amount that now holds, which may
// be the earlier one.
QCoro::Task<DbResult<double>> CashUpDataService::saveOpenDayServerRoundOff(double amount)
{
    auto job = [amount](SqliteConnection& c) -> DbResult<double> {
        auto row = cuFirstRow(c, QStringLiteral("SELECT cashOrderRoundOffServer FROM CashUPTable WHERE %1 ORDER BY id DESC LIMIT 1")
                                   .arg(kOpenWhere));
        if (!row)
            return row.error();
        const double remembered = *row ? (*row)->value(cuCol(cdr::cashOrderRoundOffServer)).toDouble(0.0) : 0.0;
        // A zero does not wipe out an amount already known. With 0.35 remembered, saving 0 returns
        // 0.35 and writes nothing, while saving 0.5 replaces it. With no open day the remembered
        // amount is 0, the update matches no row and the given amount comes back.
        if (amount == 0.0 && remembered != 0.0)
            return remembered;
        auto n = c.execute(QStringLiteral("UPDATE CashUPTable SET cashOrderRoundOffServer = ? WHERE %1").arg(kOpenWhere), {amount});
        if (!n)
            return n.error();
        return amount;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

// Reads back the text form that cuDrawerText writes: "{100.0: 2, 50.0: 0}" gives ("100.0", 2) and
// ("50.0", 0). Denominations stay texts, so "100" and "100.0" are two different keys.
std::vector<std::pair<QString, qint64>> CashUpDataService::parseTillDrawerCashCount(const QString& stored)
{
    std::vector<std::pair<QString, qint64>> out;
    if (stored.isEmpty())
        return out;
    QString text = stored;
    text.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const QStringList parts = piece.split(QLatin1Char(':'));
        // A piece without exactly one colon is dropped, which also takes care of the empty piece
        // that "{}" leaves.
        if (parts.size() != 2)
            continue;
        const QString key = parts[0].trimmed();
        bool ok = false;
        qint64 count = parts[1].trimmed().toLongLong(&ok);
        // A count that is not a whole number, such as "2.5" or "x", keeps its denomination with a
        // count of 0.
        if (!ok)
            count = 0;
        bool replaced = false;
        // A repeated denomination keeps its first place and takes the last count, as a map would.
        for (auto& [k, v] : out)
            if (k == key) {
                v = count;
                replaced = true;
            }
        if (!replaced)
            out.emplace_back(key, count);
    }
    return out;
}

// Builds the JSON for one stored day, with amounts converted by onWire for the given subdivision.
// It reads the database only when the row has no usable mode counts of its own, and it fails if
// that read fails or a stored time is unreadable.
QCoro::Task<DbResult<Json>> CashUpDataService::mapCashUpRowToJson(DbRow row, std::optional<int> subdivision)
{
    // The day's own counts when it was closed with them; the open day's are the table's.
    std::vector<std::pair<QString, double>> counts;
    double countsTotal = 0.0;
    const DbValue own = row.value(cuCol(cdr::settlementModeCounts));
    // A separate flag is needed because an empty object is a valid answer: a day closed with "{}"
    // has no counts and must not borrow those of the current table.
    bool ownRead = false;
    if (own.isText()) {
        auto read = readBoundedJson(own.text()->toUtf8());
        if (read.ok() && read.value().is_object()) {
            for (const auto& [label, amount] : read.value().items()) {
                // A label whose amount is not a number is kept with 0, so it still appears in the
                // result.
                const double a = amount.is_number() ? amount.get<double>() : 0.0;
                counts.emplace_back(QString::fromStdString(label), a);
                countsTotal += a;
            }
            ownRead = true;
        }
    }
    if (!ownRead) {
        auto modes = co_await getPaymentModeMapAndTotal();
        if (!modes)
            co_return DbResult<Json>(modes.error());
        counts = modes->byLabel;
        countsTotal = modes->total;
    }
    auto timeOf = [&row](const char* column) -> std::optional<qint64> {
        const DbValue v = row.value(cuCol(column));
        // A missing time goes out as 0, as for the closing time of a day still open. A time that
        // is there but unreadable gives none and ends in the error below.
        if (v.isNull())
            return qint64(0);
        return cuStoredMs(v);
    };
    const auto opened = timeOf(cdr::dayOpeningAt);
    const auto closed = timeOf(cdr::dayClosingAt);
    if (!opened || !closed)
        co_return DbResult<Json>(DbError{SQLITE_MISMATCH, QStringLiteral("A day's stored time is not a whole number")});
    auto real = [&row, subdivision](const char* column) {
        // Null or unreadable figures are sent as 0.
        return cashup_units::onWire(row.value(cuCol(column)).toDouble(0.0), subdivision);
    };
    Json j = Json::object();
    const QString uuid = row.value(cuCol(cdr::uuid)).toString();
    // A day without a uuid is sent without the key, not with an empty text.
    if (!uuid.isEmpty())
        j["uuid"] = uuid.toStdString();
    j["employeeUuid"] = row.value(cuCol(cdr::employeeUuid)).toString().toStdString();
    j["dayOpeningAtTimeStamp"] = *opened;
    j["dayOpening"] = cuFlag(row.value(cuCol(cdr::dayOpening)));
    j["dayOpeningBalance"] = real(cdr::dayOpeningBalance);
    j["dayClosingAtTimeStamp"] = *closed;
    j["dayClosing"] = cuFlag(row.value(cuCol(cdr::dayClosing)));
    Json drawer = Json::object();
    // The stored text is parsed again so that the drawer goes out as an object of counts, not as
    // the text form.
    for (const auto& [denomination, pieces] : parseTillDrawerCashCount(row.value(cuCol(cdr::tillDrawerCashCount)).toString()))
        drawer[denomination.toStdString()] = pieces;
    j["tillDrawerCashCount"] = drawer;
    for (const char* key : {cdr::cashSaleCount, cdr::cashAccountAndVoucherSaleCount, cdr::cashOut, cdr::pettyCashReceiptCount,
                            cdr::posCashTakeCount, cdr::actualCashTakeCount, cdr::cardSaleCount,
                            cdr::cardAccountAndVoucherSaleCount})
        j[key] = real(key);
    // The same column is sent under two names, cashOut in the loop above and actualCashOut here.
    j["actualCashOut"] = real(cdr::cashOut);
    for (const char* key : {cdr::eftPosCount, cdr::visaCount, cdr::masterCardCount, cdr::otherCardCount, cdr::posCardTakeCount,
                            cdr::actualCardTakeCount, cdr::wastageCount, cdr::complementaryCount, cdr::discountCount,
                            cdr::posCashupSummaryCount, cdr::actualCashupSummaryCount})
        j[key] = real(key);
    // A flag the back office takes as a boolean: a day never compared (only an open day is, every
    // closing writes the flag) goes as true, where a null is no value of that field.
    const DbValue matched = row.value(cuCol(cdr::closingBalanceMatched));
    j["closingBalanceMatched"] = matched.isNull() || matched.toString() == kCuTrue;
    j["remark"] = row.value(cuCol(cdr::remark)).toString().toStdString();
    j["nextDayOpeningBalance"] = real(cdr::nextDayOpeningBalance);
    j["cashOrderRoundOffAmount"] = real(cdr::cashOrderRoundOffAmount);
    j["cashTipCount"] = real(cdr::cashTipCount);
    j["cardTipCount"] = real(cdr::cardTipCount);
    for (const char* key : {cdr::accountSaleCount, cdr::accountClearBalanceCount, cdr::accountDiscountCount}) {
        const DbValue v = row.value(cuCol(key));
        // Null is kept as null for these three, unlike the other figures, so that "not given"
        // differs from 0.
        if (v.isNull())
            j[key] = nullptr;
        else
            j[key] = real(key);
    }
    Json modeCounts = Json::object();
    for (const auto& [label, amount] : counts)
        modeCounts[label.toStdString()] = cashup_units::onWire(amount, subdivision);
    j["cashupSettlementModeCount"] = modeCounts;
    // The total is converted from the unconverted sum, not added up from the converted amounts.
    j["posCashupSettlementModeCount"] = cashup_units::onWire(countsTotal, subdivision);
    co_return DbResult<Json>(std::move(j));
}

// Oldest days come first, so they can be sent in the order they were made. Whole rows are returned
// because settlePushedRow compares the sent row with the stored one cell by cell.
QCoro::Task<DbResult<std::vector<DbRow>>> CashUpDataService::pendingRows(bool onlyOpen)
{
    auto job = [onlyOpen](SqliteConnection& c) -> DbResult<std::vector<DbRow>> {
        return c.query(QStringLiteral("SELECT * FROM CashUPTable WHERE syncPending = '1'%1 ORDER BY id ASC")
                           .arg(onlyOpen ? QStringLiteral(" AND dayClosing = 'false'") : QString()));
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Called with the row exactly as it was read for sending. A row with only some columns would never
// equal the stored one and would be marked as waiting again each time.
QCoro::Task<DbStatus> CashUpDataService::settlePushedRow(DbRow sent)
{
    auto job = [sent = std::move(sent)](SqliteConnection& c) -> DbStatus {
        const qint64 id = sent.value(QStringLiteral("id")).toInt(0);
        const bool closed = sent.value(QStringLiteral("dayClosing")).toString() == QLatin1String("true");
        auto present = c.query(QStringLiteral("SELECT * FROM CashUPTable WHERE id = ?"), {id});
        if (!present)
            return present.error();
        // The row may have been removed while it was being sent; there is nothing left to settle
        // then.
        if (present->empty())
            return DbStatus::success();
        // The row changed after it was read. If it was sent with a float of 100 and now holds 120,
        // it is marked again so that the newer state goes out too, and a closed row is not deleted
        // with unsent changes.
        if (!(present->front() == sent))
            return c.execute(QStringLiteral("UPDATE CashUPTable SET syncPending = '1' WHERE id = ?"), {id});
        // A closed day that was sent unchanged is no longer kept here; an open day stays and only
        // loses its marks.
        if (closed)
            return c.execute(QStringLiteral("DELETE FROM CashUPTable WHERE id = ?"), {id});
        // The day's record carried its float: an edit of it is taken with the row.
        return c.execute(QStringLiteral("UPDATE CashUPTable SET syncPending = NULL, editedAt = NULL WHERE id = ?"), {id});
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<bool>> CashUpDataService::hasPending()
{
    auto job = [](SqliteConnection& c) -> DbResult<bool> {
        auto found = cuFirstRow(c, QStringLiteral("SELECT 1 FROM CashUPTable WHERE syncPending = '1' LIMIT 1"));
        if (!found)
            return found.error();
        return found->has_value();
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> CashUpDataService::markOpenRowPending()
{
    auto job = [](SqliteConnection& c) -> DbStatus {
        // With no open day this changes nothing and still succeeds.
        return c.execute(QStringLiteral("UPDATE CashUPTable SET syncPending = '1' WHERE %1").arg(kOpenWhere));
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Deletes closed days only, never an open one. Unless includeEdited is set, a day with an edit
// mark stays. syncPending plays no part in the choice, so a caller that still needs waiting days
// has to look at hasPending first.
QCoro::Task<DbStatus> CashUpDataService::clearCashUpTable(bool includeEdited)
{
    auto job = [includeEdited](SqliteConnection& c) -> DbStatus {
        return c.execute(QStringLiteral("DELETE FROM CashUPTable WHERE dayClosing = 'true'%1")
                             .arg(includeEdited ? QString() : QStringLiteral(" AND (editedAt IS NULL OR editedAt = '')")));
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Removes surplus open rows in three steps and counts each: those whose day is also stored as
// closed, those of the closed day the caller names, and then older copies of the same opening.
// Open rows with different opening times all remain.
QCoro::Task<DbResult<CashUpDataService::RepairCounts>> CashUpDataService::repairDuplicateOpenRows(
    std::optional<qint64> lastClosedDayOpenedAt)
{
    auto job = [lastClosedDayOpenedAt](SqliteConnection& c) -> DbResult<RepairCounts> {
        RepairCounts counts;
        // Opening times are compared as numbers, and only above 0: a missing or unreadable time
        // casts to null or 0 in SQLite, and such rows must not be taken for one and the same day.
        auto twins = c.execute(QStringLiteral("DELETE FROM CashUPTable WHERE %1 AND CAST(dayOpeningAt AS INTEGER) > 0 AND "
                                              "CAST(dayOpeningAt AS INTEGER) IN (SELECT CAST(dayOpeningAt AS INTEGER) "
                                              "FROM CashUPTable WHERE dayClosing = 'true')")
                                   .arg(kOpenWhere));
        if (!twins)
            return twins.error();
        counts.closedTwins = *twins;
        // The caller may know of a closed day that has no row here any more, which the step above
        // cannot see. A time below 1 names no day.
        if (lastClosedDayOpenedAt && *lastClosedDayOpenedAt >= 1) {
            auto marked = c.execute(
                QStringLiteral("DELETE FROM CashUPTable WHERE %1 AND CAST(dayOpeningAt AS INTEGER) = ?").arg(kOpenWhere),
                {*lastClosedDayOpenedAt});
            if (!marked)
                return marked.error();
            counts.markedClosed = *marked;
        }
        // Of the open rows with the same opening time the one with the highest id stays. With ids
        // 4 and 6 opened at 1700 and id 7 at 1800, only 4 is deleted.
        auto same = c.execute(QStringLiteral("DELETE FROM CashUPTable WHERE %1 AND id NOT IN (SELECT MAX(id) FROM "
                                             "CashUPTable WHERE %1 GROUP BY CAST(dayOpeningAt AS INTEGER))")
                                  .arg(kOpenWhere));
        if (!same)
            return same.error();
        counts.sameDay = *same;
        return counts;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<bool>> CashUpDataService::isDayOpen()
{
    auto job = [](SqliteConnection& c) -> DbResult<bool> {
        auto found = cuFirstRow(c, QStringLiteral("SELECT id FROM CashUPTable WHERE %1 LIMIT 1").arg(kOpenWhere));
        if (!found)
            return found.error();
        return found->has_value();
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<qint64>>> CashUpDataService::openedAt()
{
    auto job = [](SqliteConnection& c) -> DbResult<std::optional<qint64>> {
        auto row = cuOpenRow(c);
        if (!row)
            return row.error();
        if (!*row)
            return std::optional<qint64>();
        const auto ms = cuStoredMs((*row)->value(cuCol(cdr::dayOpeningAt)));
        // insertCashUpRecord stores "0" when it was given no opening time, so values below 1 count
        // as unknown. An open day can therefore give none here while isDayOpen says true.
        if (!ms || *ms < 1)
            return std::optional<qint64>();
        return ms;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<qint64>>> CashUpDataService::openingsSince(qint64 sinceMs)
{
    auto job = [sinceMs](SqliteConnection& c) -> DbResult<std::vector<qint64>> {
        // The bound is inclusive and closed days count as well as open ones. No order is asked
        // for, so callers must not rely on one.
        auto rows = c.query(QStringLiteral("SELECT dayOpeningAt FROM CashUPTable WHERE CAST(dayOpeningAt AS INTEGER) >= ?"),
                            {sinceMs});
        if (!rows)
            return rows.error();
        std::vector<qint64> out;
        for (const DbRow& row : *rows)
            if (auto ms = cuStoredMs(row.value(cuCol(cdr::dayOpeningAt))))
                out.push_back(*ms);
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
