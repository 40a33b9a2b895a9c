/*
 * Works out the tax contained in an order's payable amount and in its tip, and finds the account
 * discount of past orders. compute derives the tax rate from the order's own totals, splits the
 * discounted amount at that rate and adds tipGst. For history, forHistory reads the till's
 * settlements order by order and hands the result to forHistoryWith, which turns to the back
 * office's settlements only when the till has no positive discount. Unusable figures lead to 0
 * rather than to an error.
 */
#include "shared/pricing/net_gst.h"

#include "core/database/db_value.h"
#include "data/repositories/order_rows_repository.h"
#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/record/json_value.h"
#include "domain/entities/record/converters.h"

#include <QStringList>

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
    // With no positive net amount the rate stays 0, the divisor below becomes 1, and the goods
    // contribute no tax.
    if (netItems > 0 && std::isfinite(netItems)) {
        rate = taxTotal / netItems * 100.0;
        if (!std::isfinite(rate))
            rate = 0.0;
    }
    double payable = plainRound2(taxTotal) + plainRound2(surchargeTotal) + itemsTotalBeforeTax - discount - accountDiscount;
    // Discounts larger than the order give a payable amount of 0, not a negative tax.
    if (!std::isfinite(payable) || payable < 0)
        payable = 0.0;
    const double divisor = rate / 100.0 + 1.0;
    const double base = divisor > 0 && std::isfinite(divisor) ? payable / divisor : 0.0;
    // The tax is what remains after the rounded base. Items of 100 plus 15 tax give a rate of 15;
    // after a discount of 10, 105 is payable, the base is 91.30 and the tax 13.70.
    const double gst = round2(payable - round2(base));
    return round2(gst + tipGst(tipPercentage, tipAmount));
}

double NetGst::tipGst(std::optional<double> rate, double tip)
{
    // Written as !(x > 0) so that not-a-number is turned away along with zero and negatives.
    if (!rate || !(*rate > 0) || !(tip > 0) || !std::isfinite(tip))
        return 0.0;
    const double divisor = *rate / 100.0 + 1.0;
    if (!(divisor > 0) || !std::isfinite(divisor))
        return 0.0;
    // A tip of 11.50 at 15 % has a base of 10.00 and contains 1.50 tax.
    return round2(tip - round2(tip / divisor));
}

// Takes the tax out of a tip, so 11.50 at 15 % gives 10.00; without a positive rate the tip is
// only rounded.
double NetGst::tipEnteredOf(std::optional<double> rate, double tip)
{
    if (!(tip > 0) || !std::isfinite(tip))
        return 0.0;
    if (!rate || !(*rate > 0))
        return round2(tip);
    return round2(tip / (*rate / 100.0 + 1.0));
}

// The opposite of tipEnteredOf: adds the tax, so 10.00 at 15 % gives 11.50.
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
        const double v = lenientNumber(row.value(QStringLiteral("accountDiscountAmount")).toString());
        // Negative amounts are left out rather than set against the positive ones.
        if (v > 0)
            sum += v;
    }
    return sum;
}

QCoro::Task<DbResult<double>> NetGst::accountDiscountFor(DatabaseHelper& db, QString localOrderId)
{
    co_return co_await data::OrderRowsRepository(db).accountDiscount(std::move(localOrderId));
}

// The arguments are taken by value because the coroutine still needs them after it has been
// suspended.
QCoro::Task<double> NetGst::forHistory(DatabaseHelper& db, std::vector<std::optional<QString>> ids,
                                       nlohmann::ordered_json settlements, int unitSubdivision)
{
    try {
        double value = 0.0;
        QStringList asked;  // an id read once gives the same sum again
        for (const std::optional<QString>& id : ids) {
            if (!id || id->isEmpty() || asked.contains(*id))
                continue;
            asked << *id;
            auto reading = accountDiscountFor(db, *id);
            const DbResult<double> found = co_await std::move(reading);
            // A failed read ends the search with 0; neither the remaining ids nor the back
            // office's settlements are tried.
            if (!found)
                co_return 0.0;
            value = *found;
            if (value > 0)
                break;
        }
        co_return forHistoryWith(value, settlements, unitSubdivision);
    } catch (const std::exception&) {
        co_return 0.0;
    }
}

double NetGst::forHistoryWith(double tillDiscount, const nlohmann::ordered_json& settlements, int unitSubdivision)
{
    try {
        double value = tillDiscount;
        // The two sources are never added together: a positive till discount is used alone.
        if (!(value > 0) && settlements.is_array()) {
            // With a subdivision of 100, an amount of 250 counts as 2.50.
            const double divisor = unitSubdivision > 0 ? static_cast<double>(unitSubdivision) : 100.0;
            for (const nlohmann::ordered_json& entry : settlements) {
                if (!entry.is_object())
                    continue;
                const auto type = entry.find("settlementType");
                if (type == entry.end() || !type->is_string() || type->get<std::string>() != "Account")
                    continue;
                const auto amount = entry.find("accountDiscountAmount");
                if (amount == entry.end())
                    continue;
                const std::optional<double> minor = records::convert::realOrNone(*amount);
                if (minor && *minor > 0)
                    value += *minor / divisor;
            }
        }
        return std::isfinite(value) ? round2(value) : 0.0;
    } catch (const std::exception&) {
        return 0.0;
    }
}

}  // namespace tabrune
