/*
 * Looks for figures in the back office's cash-up data that are too large to be believed. Each
 * public function works out the largest accepted amount, checks the figures in a fixed order and
 * returns a text about the first one outside it, or an empty text when all pass. The firstOutOf
 * overloads do the search for named figures, for a map of counts and for the sale totals. Values
 * that are absent are passed over, so a partly filled record can still pass.
 */
#include "domain/entities/cashup/cash_up_bounds.h"

#include "domain/entities/menu/menu_details.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace tabrune::records::cashup {

namespace {

// These name the source of the figure in the text that is returned.
const QString kDayRecord = QStringLiteral("the back office's day record");
const QString kDayList = QStringLiteral("the back office's day list");
const QString kModes = QStringLiteral("the back office's settlement modes");

// A figure within ±`largest` (NaN is not).
bool within(double v, double largest) { return std::fabs(v) <= largest; }

using NamedFigure = std::pair<const char*, const Real*>;

// The order of the list decides which figure is reported when several are out of bounds. The limit
// works both ways, so a negative figure passes as long as its size is within it. Infinity and NaN
// fail at any finite limit.
QString firstOutOf(std::initializer_list<NamedFigure> figures, double largest, const QString& owner)
{
    for (const auto& [name, value] : figures)
        if (*value && !within(**value, largest))
            return menu::outOfBoundsText(QString::fromLatin1(name), owner, **value);
    return {};
}

QString firstOutOf(const Map& counts, const char* name, double largest, const QString& owner)
{
    // No map means nothing to check, the same as an empty one.
    if (!counts)
        return {};
    // Goes by iterator because the text needs the key as well as the value: an entry "Card" is
    // reported as The settlement mode count "Card". Entries that are not numbers are skipped, not
    // reported.
    for (auto it = counts.json().begin(); it != counts.json().end(); ++it)
        if (it->is_number() && !within(it->get<double>(), largest))
            return menu::outOfBoundsText(QStringLiteral("%1 \"%2\"").arg(QLatin1String(name), QString::fromStdString(it.key())),
                                         owner, it->get<double>());
    return {};
}

// The totals are whole numbers and are widened to double to share the same check and text. One
// that is absent is skipped, and so is the whole group when the record has none.
QString firstOutOf(const Ref<SaleTotalMap>& totals, double largest, const QString& owner)
{
    if (!totals)
        return {};
    for (const auto& [name, value] : {std::pair<const char*, const Whole*>{"The complimentary sale total", &totals->complementary},
                                      {"The card sale total", &totals->card},
                                      {"The cash sale total", &totals->cash},
                                      {"The account sale total", &totals->account}})
        if (*value && !within(double(**value), largest))
            return menu::outOfBoundsText(QString::fromLatin1(name), owner, double(**value));
    return {};
}

// Scales the price limit to minor units: with 100 minor units per major one, the limit becomes 100
// times kMaxMenuPrice. A factor that is NaN, infinite or below 1 counts as 1, so the limit is
// never lower than kMaxMenuPrice itself.
double largestMinor(double minorPerMajor)
{
    return menu::kMaxMenuPrice * (std::isfinite(minorPerMajor) && minorPerMajor >= 1 ? minorPerMajor : 1.0);
}

}  // namespace

QString implausibleDayValue(const CashUpModel& d, double minorPerMajor)
{
    const double largest = largestMinor(minorPerMajor);
    // The opening balance has a call of its own because it is held to the unscaled limit, while
    // the figures after it use the scaled one.
    QString why = firstOutOf({{"The opening balance", &d.dayOpeningBalance}}, menu::kMaxMenuPrice, kDayRecord);
    // Each later group is checked only while nothing has been found, so an earlier finding is
    // never overwritten.
    if (why.isEmpty())
        why = firstOutOf({{"The cash sale count", &d.cashSaleCount},
                          {"The cash account and voucher sale count", &d.cashAccountAndVoucherSaleCount},
                          {"The cash-out", &d.cashOut},
                          {"The cash round-off", &d.cashOrderRoundOffAmount},
                          {"The card sale count", &d.cardSaleCount},
                          {"The card account and voucher sale count", &d.cardAccountAndVoucherSaleCount},
                          {"The wastage count", &d.wastageCount},
                          {"The complimentary sale count", &d.complementarySaleCount},
                          {"The discount count", &d.discountCount},
                          {"The account sale count", &d.accountSaleCount},
                          {"The account clear-balance count", &d.accountClearBalanceCount},
                          {"The account discount count", &d.accountDiscountCount},
                          {"The cash tip", &d.cashTipCount},
                          {"The card tip", &d.cardTipCount}},
                         largest, kDayRecord);
    if (why.isEmpty())
        why = firstOutOf(d.saleTotalMap, largest, kDayRecord);
    // The settlement modes form a map here, checked entry by entry; the day list holds a single
    // figure for them.
    if (why.isEmpty())
        why = firstOutOf(d.cashupSettlementModeCount, "The settlement mode count", largest, kDayRecord);
    return why;
}

QString implausibleDayValue(const CashUpListModel& d, double minorPerMajor)
{
    const double largest = largestMinor(minorPerMajor);
    // In the day list every figure, the opening balance included, is held to the scaled limit, so
    // one call covers them all before the sale totals.
    QString why = firstOutOf({{"The opening balance", &d.dayOpeningBalance},
                              {"The counted cash", &d.totalCashCount},
                              {"The cash sale count", &d.cashSaleCount},
                              {"The cash account and voucher sale count", &d.cashAccountAndVoucherSaleCount},
                              {"The cash-out", &d.cashOut},
                              {"The cash round-off", &d.cashOrderRoundOffAmount},
                              {"The petty cash", &d.pettyCashReceiptCount},
                              {"The till's cash take", &d.posCashTakeCount},
                              {"The counted cash take", &d.actualCashTakeCount},
                              {"The card sale count", &d.cardSaleCount},
                              {"The card account and voucher sale count", &d.cardAccountAndVoucherSaleCount},
                              {"The account sale count", &d.accountSaleCount},
                              {"The account clear-balance count", &d.accountClearBalanceCount},
                              {"The account discount count", &d.accountDiscountCount},
                              {"The cash tip", &d.cashTipCount},
                              {"The card tip", &d.cardTipCount},
                              {"The counted cash-out", &d.actualCashOut},
                              {"The till's card take", &d.posCardTakeCount},
                              {"The counted card take", &d.actualCardTakeCount},
                              {"The till's settlement mode count", &d.posCashupSettlementModeCount},
                              {"The complimentary count", &d.complementaryCount},
                              {"The till's summary", &d.posCashupSummaryCount},
                              {"The counted summary", &d.actualCashupSummaryCount},
                              {"The next day's opening balance", &d.nextDayOpeningBalance},
                              {"The expected closing balance", &d.dayClosingBalanceExpected},
                              {"The closing balance", &d.dayClosingBalance}},
                             largest, kDayList);
    if (why.isEmpty())
        why = firstOutOf(d.saleTotalMap, largest, kDayList);
    return why;
}

QString implausibleModeValue(const CashUpPaymentModeModel& mode, double minorPerMajor)
{
    // The amount is a plain number with no absent state, so it is always checked, and NaN is
    // reported too. The label tells the reader which mode is meant.
    if (!within(mode.amount, largestMinor(minorPerMajor)))
        return menu::outOfBoundsText(QStringLiteral("The amount of \"%1\"").arg(mode.label), kModes, mode.amount);
    return {};
}

}  // namespace tabrune::records::cashup
