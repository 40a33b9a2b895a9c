#include "shared/pricing/net_gst.h"

#include "domain/entities/money/decimal_rounding.h"

#include <cmath>

namespace tabrune {

namespace {

// Plain two-decimal rounding of the double product, without the nudge of round2.
double plainRound2(double x) { return money::rounded(x, 2, money::Rounding::product); }

}  // namespace

double NetGst::round2(double x)
{
    return money::rounded(x, 2, money::Rounding::nudged);
}

double NetGst::compute(double accountDiscount, double itemsTotalWithTax, double discount, double itemsTotalBeforeTax,
                       double surchargeTotal, double taxTotal, double tipAmount, std::optional<double> tipPercentage)
{
    const double netItems = itemsTotalWithTax - taxTotal;
    double rate = 0.0;
    if (netItems > 0 && std::isfinite(netItems)) {
        rate = taxTotal / netItems * 100.0;
        if (!std::isfinite(rate))
            rate = 0.0;
    }
    double payable = plainRound2(taxTotal) + plainRound2(surchargeTotal) + itemsTotalBeforeTax - discount - accountDiscount;
    if (!std::isfinite(payable) || payable < 0)
        payable = 0.0;
    const double divisor = rate / 100.0 + 1.0;
    const double base = divisor > 0 && std::isfinite(divisor) ? payable / divisor : 0.0;
    const double gst = round2(payable - round2(base));
    return round2(gst + tipGst(tipPercentage, tipAmount));
}

double NetGst::tipGst(std::optional<double> rate, double tip)
{
    if (!rate || !(*rate > 0) || !(tip > 0) || !std::isfinite(tip))
        return 0.0;
    const double divisor = *rate / 100.0 + 1.0;
    if (!(divisor > 0) || !std::isfinite(divisor))
        return 0.0;
    return round2(tip - round2(tip / divisor));
}

double NetGst::tipEnteredOf(std::optional<double> rate, double tip)
{
    if (!(tip > 0) || !std::isfinite(tip))
        return 0.0;
    if (!rate || !(*rate > 0))
        return round2(tip);
    return round2(tip / (*rate / 100.0 + 1.0));
}

double NetGst::tipWithGst(std::optional<double> rate, double tip)
{
    if (!(tip > 0) || !std::isfinite(tip))
        return 0.0;
    if (!rate || !(*rate > 0))
        return round2(tip);
    return round2(tip + round2(*rate * tip / 100.0));
}

double NetGst::accountDiscountOf(const std::vector<DbRow>& settlements)
{
    double sum = 0.0;
    for (const DbRow& row : settlements) {
        bool ok = false;
        const double v = row.value(QStringLiteral("accountDiscountAmount")).toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(v) && v > 0)
            sum += v;
    }
    return sum;
}

}  // namespace tabrune
