/*
 * Keeps the cash-up's payment flag in the shared preferences and turns a restaurant's default
 * opening balance into a usable amount. An unreadable flag falls to the strict side, so payment
 * then needs an open day. The numeric float and its prefill text both go through `resolve`, so
 * they agree on which amounts count.
 */
#include "features/cashup/cash_up_settings.h"

#include "core/settings/shared_pref.h"
#include "domain/entities/money/decimal_rounding.h"

#include <QDebug>

#include <cmath>

namespace tabrune::cashup {

bool CashUpRequiredSetting::isRequired()
{
    // Logging does not end the call: the read below still runs and gives its fallback, true.
    if (!SharedPref::preferences())
        qDebug().noquote() << "[CASHUP-REQUIRED] read failed, treating as required: the preferences are not loaded";
    return SharedPref::flag(kKey, true);
}

bool CashUpRequiredSetting::setRequired(bool required)
{
    if (!SharedPref::setFlag(kKey, required)) {
        qDebug().noquote() << QStringLiteral("[CASHUP-REQUIRED] could not be set to %1").arg(required ? "true" : "false");
        return false;
    }
    qDebug().noquote() << QStringLiteral("[CASHUP-REQUIRED] set to %1").arg(required ? "true" : "false");
    return true;
}

std::optional<double> DayOpeningBalanceConfig::resolve(const records::venue::RestaurentDetailModel& restaurant)
{
    const auto& amount = restaurant.defaultDayOpeningBalance;
    // NaN, infinity, 0 and negatives all count as no amount: -5 gives nullopt here, 0.0 from
    // `currentAmountOrZero` and an empty prefill.
    if (amount && std::isfinite(*amount) && *amount > 0)
        return *amount;
    return std::nullopt;
}

double DayOpeningBalanceConfig::currentAmountOrZero(const records::venue::RestaurentDetailModel& restaurant)
{
    return resolve(restaurant).value_or(0.0);
}

QString DayOpeningBalanceConfig::prefillText(const records::venue::RestaurentDetailModel& restaurant)
{
    const auto amount = resolve(restaurant);
    return amount ? money::fixed(*amount, 2, money::Rounding::decimal) : QString();
}

}  // namespace tabrune::cashup
