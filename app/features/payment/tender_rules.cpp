/*
 * Decides whether a tender may go ahead and how much it charges, working only from its arguments
 * and keeping no state between calls. Refusals come back as text to show, and an empty string
 * means allowed. The amount is picked by the chosen section, the cash dialog then rounds it, and
 * the typed cash is checked against the amount due.
 */
#include "features/payment/tender_rules.h"

#include "domain/entities/money/decimal_rounding.h"
#include "features/payment/payment_controller.h"
#include "features/settlement/cash_rounding.h"

#include <QRegularExpression>

#include <cmath>

namespace tabrune::payment {

using settlement::CashRoundingService;

namespace {

double round2(double x) { return money::fixed(x, 2, money::Rounding::decimal).toDouble(); }

std::optional<double> readEntry(const QString& entry)
{
    // A lone point gets through acceptsCashEntry, where every digit is optional, so it is turned
    // away here.
    if (entry == QLatin1String("."))
        return std::nullopt;
    bool ok = false;
    const double v = entry.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

}  // namespace

QString deviceRefusal(const QString& label, const QString& tillDeviceType)
{
    const QString refused = QStringLiteral("User not allowed!");
    // This device type leaves Pay Later as the one permitted label; an empty type blocks Cash
    // alone.
    if (tillDeviceType == QLatin1String("NoSettlement") && label != QLatin1String("Pay Later"))
        return refused;
    if (tillDeviceType.isEmpty() && label == QLatin1String("Cash"))
        return refused;
    return {};
}

TenderAmount tenderAmountFor(const QString& label, const TenderInputs& in)
{
    switch (in.section) {
    case Section::split:
        return {in.splitTotal, {}};
    case Section::items: {
        // Rounded before the limit test, so that summing noise does not count as excess: with
        // 20.00 remaining, 20.02 is refused.
        const double total = round2(in.itemsTotal);
        if (total > in.remaining + 0.01)
            return {std::nullopt, QStringLiteral("Items total bill cannot be greater than order total bill")};
        if (!in.itemsSelected)
            return {std::nullopt, QStringLiteral("Select the item")};
        if (label == QLatin1String("Card") && !(total > 0))
            return {std::nullopt, QStringLiteral("Card payment is not possible for 0.00. Settle it with Cash.")};
        // A cent above the balance (the units' rounding) is taken as the balance.
        return {std::min(total, in.remaining), {}};
    }
    case Section::partial: {
        if (in.calcAmount > in.remaining)
            return {std::nullopt, QStringLiteral("Partial bill cannot be greater than order total bill")};
        // Cash is tested for zero on the displayed amount, yet calcAmount is what gets charged for
        // every label.
        const double typed = label == QLatin1String("Cash") ? in.calcDisplayAmount : in.calcAmount;
        if (typed == 0.0)
            return {std::nullopt, QStringLiteral("Amount should be greater than 0")};
        return {in.calcAmount, {}};
    }
    case Section::remainder:
        return {in.remaining, {}};
    default:
        return {in.confirmedAdvance.value_or(0.0), {}};
    }
}

CashDialogAmount cashDialogAmount(int section, double remaining, double amount, int subdivision, bool isAdvance)
{
    if (isAdvance)
        return {amount, 0.0};
    // One subdivision serves both conversions to minor units and the way back, so the scales must
    // stay the same.
    const int s = CashRoundingService::safeSubdivision(subdivision);
    const bool keep = section == Section::split || section == Section::items;
    const auto plan = CashRoundingService::planCashTender(keep, CashRoundingService::toMinorUnits(remaining, s),
                                                          CashRoundingService::toMinorUnits(amount, s));
    return {CashRoundingService::toUnits(plan.charged, s), CashRoundingService::toUnits(plan.roundOff, s)};
}

bool acceptsCashEntry(const QString& text)
{
    // Half-typed text such as "", "12." or ".5" passes, while a sign or a third decimal does not.
    static const QRegularExpression pattern(QStringLiteral("^\\d*\\.?\\d{0,2}$"));
    return text.size() <= 10 && pattern.match(text).hasMatch();
}

double changeFor(const QString& entry, double amount)
{
    // Unreadable text counts as 0. Typing 50 for 42.35 gives 7.65, and a short entry gives 0
    // rather than a negative.
    const double change = readEntry(entry).value_or(0.0) - amount;
    return change > 0 ? round2(change) : 0.0;
}

QString cashProceedRefusal(const QString& entry, double amount)
{
    // An empty field counts as zero cash, which is enough only when the amount due rounds to zero
    // or less.
    const QString text = entry.isEmpty() ? QStringLiteral("0.0") : entry;
    const auto cash = readEntry(text);
    // Both sides are rounded to cents, so an amount held as 0.30000000000000004 still accepts
    // "0.3".
    if (!acceptsCashEntry(text) || !cash || round2(*cash) < round2(amount))
        return QStringLiteral("Enter cash should not be less than due amount");
    return {};
}

QString roundOffText(double roundOff, const QString& currencySymbol)
{
    // The sign is written separately, ahead of the currency symbol, so the number itself is made
    // absolute.
    return QStringLiteral("Round Off: ") + (roundOff > 0 ? QStringLiteral("+") : QStringLiteral("-")) + currencySymbol +
           money::fixed(std::abs(roundOff), 2, money::Rounding::decimal);
}

}  // namespace tabrune::payment
