/*
 * Computes the takings of one employee's working day from orders, refunds and account ledgers. The
 * day record yields a time window and an employee; order settlements that match both are added to
 * running sums, then refunds are subtracted under the type of the settlement they give back.
 * Ledger rows are matched by time alone. The sums stay in minor units until they are written out
 * as one Json object, which can then be laid over the day record. Uploaded figures may be numbers
 * or texts, so they are read through tolerant helpers that turn unreadable values into none, zero
 * or an empty text.
 */
#include "back_office/day_sales.h"

#include "domain/entities/money/decimal_rounding.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace tabrune::back_office {

namespace {

// A figure of an upload: a number, or a text that reads as one; none otherwise.
std::optional<double> salesValue(const Json& v)
{
    if (v.is_number()) {
        const double d = v.get<double>();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (v.is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(v.get<std::string>()).trimmed().toDouble(&ok);
        return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> salesNumber(const Json& object, const char* key)
{
    // The key is checked before the lookup because indexing a const object does not insert a
    // missing key.
    if (!object.is_object() || !object.contains(key))
        return std::nullopt;
    return salesValue(object[key]);
}

// An amount in minor units: a whole number (a fraction is rounded, halves away from zero).
qint64 salesMinor(const Json& object, const char* key)
{
    const auto d = salesNumber(object, key);
    return d ? money::scaled(*d, 1, money::Rounding::decimal) : 0;
}

// Reads an identifier or name as trimmed text. A whole number is turned into its digits, so an id
// uploaded as 7 equals one uploaded as "7"; any other value gives an empty text, which callers
// treat as absent.
QString salesText(const Json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key))
        return {};
    const Json& v = object[key];
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>()).trimmed();
    if (v.is_number_integer())
        return QString::number(v.get<long long>());
    return {};
}

struct DayWindow {
    QString employeeUuid;
    qint64 openedAt = 0;
    qint64 closedAt = 0;  // 0 while the day is open

    // The opening instant is excluded and the closing instant included: with a day from 1000 to
    // 2000, 1000 is out while 1001 and 2000 are in. A settlement stamped exactly where one day
    // closes and the next opens therefore counts once.
    bool holds(qint64 ms) const { return ms > openedAt && (closedAt <= 0 || ms <= closedAt); }
};

DayWindow windowOf(const Json& day)
{
    DayWindow w;
    const Json employee = day.is_object() ? day.value("employeeDetail", Json::object()) : Json::object();
    w.employeeUuid = salesText(employee, "parentUuid");
    w.openedAt = static_cast<qint64>(salesNumber(day, "dayOpeningAtTimeStamp").value_or(0));
    if (day.is_object() && day.value("dayClosing", false) == true)
        w.closedAt = static_cast<qint64>(salesNumber(day, "dayClosingAtTimeStamp").value_or(0));
    return w;
}

// Who took a settlement: its own employee, else the employee who settled its order.
QString takenBy(const Json& settlement, const Json& order)
{
    const QString own = salesText(settlement, "employeeUuid");
    return own.isEmpty() ? salesText(order, "orderSettleByEmployeeUuid") : own;
}

// The running sums of one day, in minor units.
struct Sums {
    std::map<QString, qint64> byType;  // "Cash", "Card", "Complementary", "Account"
    qint64 cardCashOut = 0;
    qint64 roundOff = 0;
    qint64 discounts = 0;  // the order discounts (manual and coupons) of the orders the day took tenders of
    // Tip shares stay fractional here and are rounded only in the final result: three shares of
    // 33.3 give 100, whereas rounding each first would give 99.
    double cashTips = 0;
    double cardTips = 0;
    std::vector<std::pair<QString, qint64>> others;  // by type, in the order first met
    bool anyAccount = false;

    void addOther(const QString& type, qint64 amount)
    {
        for (auto& [name, sum] : others)
            if (name == type) {
                sum += amount;
                return;
            }
        others.emplace_back(type, amount);
    }
    void add(const QString& type, const QString& otherType, qint64 amount)
    {
        // "Other" is never a total of its own: it is split by its second type, and an amount
        // without one enters no sum. Refunds come through here too, with negative amounts.
        if (type == QLatin1String("Other")) {
            if (!otherType.isEmpty())
                addOther(otherType, amount);
            return;
        }
        byType[type] += amount;
        if (type == QLatin1String("Account"))
            anyAccount = true;
    }
};

void addOrder(Sums& sums, const Json& order, const DayWindow& day)
{
    const Json list = order.value("orderBillSettlementList", Json::array());
    if (!list.is_array())
        return;
    qint64 paidInAll = 0;
    qint64 paidInCash = 0;
    qint64 paidByCard = 0;
    bool counted = false;
    bool taken = false;
    for (const Json& s : list) {
        if (!s.is_object())
            continue;
        const qint64 amount = salesMinor(s, "amount");
        // Added before the filter below, so this total covers the whole order, including what
        // other employees or other days took. The tip split needs it as its denominator.
        paidInAll += amount;
        const auto at = salesNumber(s, "createdAtTimestamp");
        if (!at || !day.holds(static_cast<qint64>(*at)) || takenBy(s, order) != day.employeeUuid)
            continue;
        const QString type = salesText(s, "settlementType");
        sums.add(type, salesText(s, "otherSettlementType"), amount);
        taken = true;
        if (type == QLatin1String("Cash")) {
            paidInCash += amount;
            counted = true;
        } else if (type == QLatin1String("Card")) {
            paidByCard += amount;
            sums.cardCashOut += salesMinor(s, "cashOut");
        }
    }
    // The order's discount, once for an order the day took a tender of.
    if (taken)
        sums.discounts += salesMinor(order, "couponDiscountAmount");
    // The order's round-off is the cash's: counted once for an order the day took cash for.
    if (counted)
        sums.roundOff += salesMinor(order, "orderRoundOffAmount");
    // The tip is shared by how much of the whole payment this day took in each tender. With a tip
    // of 300 and 1000 paid in all, 400 of it in this day's cash and 600 by a colleague's card,
    // cashTips grows by 120 and cardTips by 0.
    const qint64 tip = salesMinor(order, "tipAmount");
    if (tip > 0 && paidInAll > 0) {
        sums.cashTips += static_cast<double>(paidInCash) / static_cast<double>(paidInAll) * static_cast<double>(tip);
        sums.cardTips += static_cast<double>(tip) * (static_cast<double>(paidByCard) / static_cast<double>(paidInAll));
    }
}

// The settlement of `order` with sequence number `seq`; null when there is none.
Json settlementOf(const Json& order, const Json& seq)
{
    // Sequence numbers are compared as numbers, so 2 matches "2". The extra test that seqId is
    // present matters because two empty optionals compare equal, and a settlement without a number
    // would otherwise match a request without one.
    const Json list = order.value("orderBillSettlementList", Json::array());
    if (list.is_array())
        for (const Json& s : list)
            if (salesNumber(s, "seqId") && salesNumber(s, "seqId") == salesValue(seq))
                return s;
    return Json();
}

void addRefund(Sums& sums, const ReportedRefund& refund, const std::vector<Json>& orders, const DayWindow& day)
{
    // The time of the report decides the day, not the time of payment: a refund reported on
    // Tuesday for a Monday payment lowers Tuesday's figures.
    if (!day.holds(refund.reportedAtMs))
        return;
    const QString orderId = salesText(refund.request, "orderId");
    // Past this check the request is known to be an object with an id, and the id comparison below
    // likewise skips orders that are not objects, so the value() calls that follow are valid.
    if (orderId.isEmpty())
        return;
    for (const Json& order : orders) {
        if (salesText(order, "orderId") != orderId)
            continue;
        const Json paid = settlementOf(order, refund.request.value("settlementSeqId", Json()));
        // The refund is charged to whoever took the original settlement.
        if (!paid.is_object() || takenBy(paid, order) != day.employeeUuid)
            return;
        const Json currency = order.value("currencyDetail", Json::object());
        // refundAmount is in major units, unlike the settlement amounts, so it is scaled by the
        // currency's subdivision: 12.5 with 100 becomes 1250. The subdivision defaults to 100 and
        // is kept at 1 or more.
        const qint64 unit = std::max<qint64>(1, static_cast<qint64>(salesNumber(currency, "unitSubdivision").value_or(100)));
        const qint64 amount = money::scaled(salesNumber(refund.request, "refundAmount").value_or(0), unit,
                                            money::Rounding::decimal);
        if (amount > 0)
            sums.add(salesText(paid, "settlementType"), salesText(paid, "otherSettlementType"), -amount);
        return;
    }
}

// The ledger rows of the accounts made in the day's time (the ledger names no employee).
struct LedgerSums {
    qint64 cashPayments = 0;
    qint64 cardPayments = 0;
    qint64 clearedBalances = 0;
    qint64 discounts = 0;
    bool any = false;
};

LedgerSums ledgerOf(const std::vector<Json>& accounts, const DayWindow& day)
{
    LedgerSums sums;
    for (const Json& account : accounts) {
        const Json list = account.is_object() ? account.value("accountTransactionList", Json::array()) : Json::array();
        if (!list.is_array())
            continue;
        for (const Json& e : list) {
            const auto at = salesNumber(e, "createdAtTimeStamp");
            // A row without a readable time belongs to no day and is skipped.
            if (!e.is_object() || !at || !day.holds(static_cast<qint64>(*at)))
                continue;
            const QString type = salesText(e, "transactionType");
            const QString paid = salesText(e, "paymentType");
            if (type == QLatin1String("ADD")) {
                const qint64 amount = salesMinor(e, "transactionAmount");
                if (paid == QLatin1String("Cash"))
                    sums.cashPayments += amount;
                else if (paid == QLatin1String("Card"))
                    sums.cardPayments += amount;
                else if (paid == QLatin1String("ClearBalance"))
                    sums.clearedBalances += amount;
                sums.any = true;
            } else if (type == QLatin1String("LESS")) {
                // A "LESS" row contributes its discountAmount; its transactionAmount is not read.
                sums.discounts += salesMinor(e, "discountAmount");
                sums.any = true;
            }
        }
    }
    return sums;
}

}  // namespace

Json daySales(const Json& day, const std::vector<Json>& orders, const std::vector<ReportedRefund>& refunds,
              const std::vector<Json>& accounts)
{
    const DayWindow window = windowOf(day);
    Sums sums;
    // Without an employee the sums stay zero. Otherwise a settlement that names nobody would
    // compare equal to the empty id and be counted.
    if (!window.employeeUuid.isEmpty()) {
        for (const Json& order : orders)
            if (order.is_object())
                addOrder(sums, order, window);
        // Each refund once (a success reported twice gives back the money once).
        std::set<QString> seen;
        for (const ReportedRefund& refund : refunds) {
            const QString id = salesText(refund.request, "refundTxnId");
            // The id is remembered before addRefund checks the window, so the first report in the
            // list decides, even when it falls outside this day. Refunds without an id cannot be
            // matched up and are each passed on.
            if (!id.isEmpty() && !seen.insert(id).second)
                continue;
            addRefund(sums, refund, orders, window);
        }
    }
    // A type the day never met reads as 0.
    const auto of = [&](const char* type) {
        const auto it = sums.byType.find(QString::fromLatin1(type));
        return it == sums.byType.end() ? qint64(0) : it->second;
    };
    Json out = Json::object();
    out["saleTotalMap"] = {{"Complementary", of("Complementary")}, {"Card", of("Card")}, {"Cash", of("Cash")},
                           {"Account", of("Account")}};
    out["cashSaleCount"] = of("Cash");
    out["cardSaleCount"] = of("Card");
    out["cashOut"] = sums.cardCashOut;
    out["complementarySaleCount"] = of("Complementary");
    out["discountCount"] = sums.discounts;
    out["cashOrderRoundOffAmount"] = sums.roundOff;
    out["cashTipCount"] = money::scaled(sums.cashTips, 1, money::Rounding::decimal);
    out["cardTipCount"] = money::scaled(sums.cardTips, 1, money::Rounding::decimal);
    Json others = Json::object();
    for (const auto& [type, amount] : sums.others)
        others[type.toStdString()] = amount;
    out["cashupSettlementModeCount"] = std::move(others);
    const LedgerSums ledger = window.employeeUuid.isEmpty() ? LedgerSums{} : ledgerOf(accounts, window);
    out["cashAccountAndVoucherSaleCount"] = ledger.cashPayments;
    out["cardAccountAndVoucherSaleCount"] = ledger.cardPayments;
    // The account figures appear only when the day had an account settlement or a ledger row that
    // counted, so their absence differs from a zero.
    if (sums.anyAccount || ledger.any) {
        out["accountSaleCount"] = of("Account");
        out["accountClearBalanceCount"] = ledger.clearedBalances;
        out["accountDiscountCount"] = ledger.discounts;
    }
    return out;
}

Json withDaySales(Json day, const Json& sales)
{
    if (!day.is_object() || !sales.is_object())
        return day;
    // Keys already in the day are overwritten by the computed ones; its other keys stay as they
    // were.
    for (const auto& [key, value] : sales.items())
        day[key] = value;
    return day;
}

}  // namespace tabrune::back_office
