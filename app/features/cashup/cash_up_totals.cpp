/*
 * Does the arithmetic of closing a day. Typed texts are checked and parsed, `closingTotals` sets
 * them against the day's recorded figures, and `closingBody` turns the same inputs and those
 * totals into the JSON to send. Pairs of totals follow one pattern: a `pos` figure is what the
 * till recorded, an `actual` figure what was counted. The formatting helpers at the end serve
 * screen and ticket alike. Apart from compiled patterns, nothing is kept between calls.
 */
#include "features/cashup/cash_up_totals.h"

#include "data/repositories/cash_up_units.h"
#include "domain/entities/money/decimal_rounding.h"

#include <QDateTime>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace tabrune::cashup {

namespace {

using Json = nlohmann::ordered_json;

// A typed amount larger than this is no till's takings (ten digits is the field's limit too).
constexpr double kLargestAmount = 9'999'999'999.0;

// NaN or infinity would spread through every sum it enters, so both count as 0, like an absent
// figure.
double figureOrZero(const std::optional<double>& v) { return v && std::isfinite(*v) ? *v : 0.0; }

}  // namespace

// Makes the keys of the drawer object: 50 becomes "50.0". The ticket parses these keys back to
// numbers, so they must stay plain decimals. One decimal place is all a key holds; denominations
// that differ only in the second would share a key.
QString denominationKey(double denomination)
{
    // Whole denominations keep one decimal place, the others their own ("0.5", "0.2", "0.1").
    if (denomination == std::floor(denomination))
        return QString::number(qint64(denomination)) + QStringLiteral(".0");
    return money::fixed(denomination, 1, money::Rounding::decimal);
}

// Never fails: empty, malformed, too long or too large text gives 0. A lone "." passes the pattern
// but does not convert, so it gives 0 as well.
double typedAmount(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !acceptableAmount(t))
        return 0.0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) && v >= 0 && v <= kLargestAmount ? v : 0.0;
}

// Digits only, so "3.5" or "-2" counts as 0 pieces, and so does a number too big for qint64.
qint64 typedCount(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !acceptableCount(t))
        return 0;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    return ok && v >= 0 ? v : 0;
}

// Judges text while it is still being typed, so the empty text, "." and "12." pass, while
// "12.345", "-1" and "1,5" do not. Blanks are not trimmed here; `typedAmount` trims first.
bool acceptableAmount(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d*\\.?\\d{0,2}$"));
    return text.size() <= kCountMaxChars && pattern.match(text).hasMatch();
}

bool acceptableCount(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d*$"));
    return text.size() <= kCountMaxChars && pattern.match(text).hasMatch();
}

// Half a cent of tolerance absorbs the noise of summed doubles: 164.07999999999998 matches 164.08,
// while a real difference of one cent does not.
bool ClosingTotals::matched() const { return std::abs(expected - counted) < 0.005; }

// Differences here are recorded less counted, so a shortage is positive; the ticket's last line
// has the opposite sign.
ClosingTotals closingTotals(const ClosingInputs& in)
{
    ClosingTotals t;
    const auto& day = in.day;
    // `in.counts` runs parallel to `kDenominations`: entry i holds the pieces of denomination i.
    // Denominations with 0 pieces stay in the drawer list and so reach the body too.
    for (size_t i = 0; i < kDenominations.size(); ++i) {
        const qint64 pieces = typedCount(in.counts[i]);
        t.drawer.emplace_back(kDenominations[i], pieces);
        t.drawerCount += kDenominations[i] * double(pieces);
    }
    t.drawerCount = money::rounded(t.drawerCount, 2, money::Rounding::nudged);
    const double floatAmount = figureOrZero(day.dayOpeningBalance);
    // The drawer without its opening float, and without petty cash: 570 counted with a float of
    // 200 gives 370.
    t.actualCashTake = money::rounded(t.drawerCount - floatAmount, 2, money::Rounding::decimal);
    // Cash the till recorded: 400 of sales plus 50 paid into accounts less 60 cash out gives 390.
    // The float is left out, as it is on the counted side.
    t.posCash = money::rounded(figureOrZero(day.cashSaleCount) + figureOrZero(day.cashAccountAndVoucherSaleCount) - figureOrZero(day.cashOut),
                               2, money::Rounding::decimal);
    // Petty cash is added back to what the drawer holds: 570 - 200 + 20 gives 390, which meets the
    // 390 above with a difference of 0.
    t.actualCash = money::rounded(t.drawerCount - floatAmount + typedAmount(in.pettyCash), 2, money::Rounding::decimal);
    t.cashDifference = t.posCash - t.actualCash;
    t.posCard = figureOrZero(day.cardSaleCount) + figureOrZero(day.cardAccountAndVoucherSaleCount);
    for (const QString& card : in.cards)
        t.actualCard += typedAmount(card);
    t.cardDifference = t.posCard - t.actualCard;
    for (const SettlementEntry& mode : in.settlement) {
        t.posSettlement += mode.pos;
        const double typed = typedAmount(mode.typed);
        t.actualSettlement += typed;
        bool replaced = false;
        for (auto& [label, amount] : t.settlementCounts)
            if (label == mode.label) {
                amount = typed;
                replaced = true;
            }
        if (!replaced)
            t.settlementCounts.emplace_back(mode.label, typed);
    }
    if (day.cashupSettlementModeCount) {
        // What the day took under a label no mode counts (every label, with no modes at all)
        // stands on both sides: it is in the day's takings, and nobody counts it here.
        const double unit = in.settlementUnit > 0 ? double(in.settlementUnit) : 1.0;
        double recorded = 0.0;
        for (const auto& [label, value] : day.cashupSettlementModeCount.json().items()) {
            const QString name = QString::fromStdString(label);
            const bool counted = std::any_of(in.settlement.begin(), in.settlement.end(),
                                             [&name](const SettlementEntry& mode) { return mode.label == name; });
            if (value.is_number() && !counted)
                recorded += value.get<double>() / unit;
        }
        // Added to both sides, so `settlementDifference` does not move while both totals grow.
        t.posSettlement += recorded;
        t.actualSettlement += recorded;
    }
    t.settlementDifference = t.posSettlement - t.actualSettlement;
    t.complimentary = figureOrZero(day.complementarySaleCount);
    t.discounts = figureOrZero(day.discountCount);
    t.expectedWithout = t.posCash + t.posCard + t.posSettlement;
    t.countedWithout = t.actualCash + t.actualCard + t.actualSettlement;
    // Complimentary sales are added to both sides too, so they raise the totals without changing
    // the difference or `matched`. Discounts are carried along but enter no total.
    t.expected = t.expectedWithout + t.complimentary;
    t.counted = t.countedWithout + t.complimentary;
    return t;
}

// `t` must come from `closingTotals` on the same `in`: typed amounts are parsed again here and
// sent beside the totals made from them.
Json closingBody(const ClosingInputs& in, const ClosingTotals& t, const ClosingExtras& extras)
{
    const auto& day = in.day;
    // Every amount goes out as the decimal it stands for, to the currency's places: a sum of
    // doubles such as 58.0 + 106.08 would otherwise read 164.07999999999998.
    const auto m = [&in](double amount) { return cashup_units::onWire(amount, in.subdivision); };
    // Keeps "not recorded" apart from zero: an absent figure goes out as null, a recorded 0 as an
    // amount.
    auto orNull = [&m](const std::optional<double>& v) { return v ? Json(m(*v)) : Json(nullptr); };
    Json drawer = Json::object();
    for (const auto& [denomination, pieces] : t.drawer)
        drawer[denominationKey(denomination).toStdString()] = pieces;
    Json modes = Json::object();
    // Sums the modes listed in `modes` and nothing else; amounts the day holds under other labels
    // are part of the summary counts but not of this figure.
    double modesTotal = 0.0;
    for (const auto& [label, amount] : t.settlementCounts) {
        modes[label.toStdString()] = m(amount);
        modesTotal += amount;
    }
    Json body = Json::object();
    body["tillDrawerCashCount"] = drawer;
    body["cashSaleCount"] = orNull(day.cashSaleCount);
    body["cashAccountAndVoucherSaleCount"] = orNull(day.cashAccountAndVoucherSaleCount);
    body["cashOut"] = orNull(day.cashOut);
    body["cashOrderRoundOffAmount"] = m(extras.cashRoundOff);
    body["cashTipCount"] = m(extras.cashTip);
    body["cardTipCount"] = m(extras.cardTip);
    body["pettyCashReceiptCount"] = m(typedAmount(in.pettyCash));
    body["posCashTakeCount"] = m(t.posCash);
    body["actualCashTakeCount"] = m(t.actualCash);
    body["cardSaleCount"] = orNull(day.cardSaleCount);
    body["cardAccountAndVoucherSaleCount"] = orNull(day.cardAccountAndVoucherSaleCount);
    body["accountSaleCount"] = orNull(day.accountSaleCount);
    body["accountClearBalanceCount"] = orNull(day.accountClearBalanceCount);
    body["accountDiscountCount"] = orNull(day.accountDiscountCount);
    body["actualCashOut"] = m(typedAmount(in.actualCashOut));
    // The order of `in.cards` is fixed: Eftpos, Visa, Master Card, other. Reordering the input
    // fields would send amounts under the wrong card.
    body["eftPosCount"] = m(typedAmount(in.cards[0]));
    body["visaCount"] = m(typedAmount(in.cards[1]));
    body["masterCardCount"] = m(typedAmount(in.cards[2]));
    body["otherCardCount"] = m(typedAmount(in.cards[3]));
    body["posCardTakeCount"] = m(t.posCard);
    body["actualCardTakeCount"] = m(t.actualCard);
    body["wastageCount"] = 0;
    body["complementaryCount"] = m(t.complimentary);
    body["discountCount"] = 0;
    body["posCashupSummaryCount"] = m(t.expected);
    body["actualCashupSummaryCount"] = m(t.counted);
    body["closingBalanceMatched"] = t.matched();
    body["remark"] = extras.remark.toStdString();
    body["nextDayOpeningBalance"] = m(t.actualCash);
    body["cashupSettlementModeCount"] = modes;
    body["posCashupSettlementModeCount"] = m(modesTotal);
    return body;
}

// These getters format figures that are already worked out. `getActualCashTake` leaves petty cash
// out, `getActualTotalCash` includes it.
QString CashUpTotalsExt::getActualCashTake() const { return moneyText(symbol_, totals_.actualCashTake); }
QString CashUpTotalsExt::getPosTotalCash() const { return moneyText(symbol_, totals_.posCash); }
QString CashUpTotalsExt::getActualTotalCash() const { return moneyText(symbol_, totals_.actualCash); }
QString CashUpTotalsExt::getCardTabRuneTotal() const { return moneyText(symbol_, totals_.posCard); }
QString CashUpTotalsExt::getCardActualTotal() const { return moneyText(symbol_, totals_.actualCard); }

// Gives text such as {50.0: 2, 0.5: 4}; an empty drawer gives {}.
QString drawerText(const std::vector<std::pair<double, qint64>>& drawer)
{
    QStringList entries;
    for (const auto& [denomination, pieces] : drawer)
        entries << denominationKey(denomination) + QStringLiteral(": ") + QString::number(pieces);
    return QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// The symbol goes in front of the finished number, so a negative amount has its minus sign after
// the symbol.
QString moneyText(const QString& symbol, double amount) { return symbol + amountText(amount); }

QString amountText(double amount) { return money::fixed(amount, 2, money::Rounding::decimal); }

// An open day has nothing to correct. A closed one stays correctable up to and including 48 hours,
// 172,800,000 ms, after closing; without a closing stamp of at least 1 the opening time stands in,
// and with neither the answer is false. `nowMs` must be in milliseconds, like the stamps.
bool withinCorrectionWindow(const records::cashup::CashUpListModel& day, qint64 nowMs)
{
    if (!day.dayClosing.value_or(false))
        return false;
    const qint64 closed = day.dayClosingAtTimeStamp.value_or(0);
    const qint64 reference = closed >= 1 ? closed : day.dayOpeningAtTimeStamp.value_or(0);
    if (reference <= 0)
        return false;
    return nowMs - reference <= qint64(48) * 3600 * 1000;
}

// Shows local time on a 12-hour clock. The hour is computed by hand because Qt's hour format is
// 24-hour unless the pattern holds an AM/PM marker: hour 0 gives 12 AM, 12 gives 12 PM, and 13:05
// reads 1:05 PM.
QString dayTimeText(std::optional<qint64> ms)
{
    if (!ms)
        return {};
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(*ms);
    const int hour = at.time().hour();
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    return at.toString(QStringLiteral("dd/MM/yyyy ")) + QString::number(twelve) + at.toString(QStringLiteral(":mm ")) +
           (hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

}  // namespace tabrune::cashup
