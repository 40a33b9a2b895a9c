/*
 * Computes account money and account states from plain values, without keeping any state. Amounts
 * are rounded with round2, while decisions compare whole cents, so the credit check and the
 * balance rule agree at the boundary. The status functions keep what the back office decided apart
 * from what the balance alone implies.
 */
#include "domain/entities/account/account_rules.h"

#include "domain/entities/money/decimal_rounding.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace tabrune::accounts {

double round2(double value)
{
    if (!std::isfinite(value))
        return value;
    return money::rounded(value, 2, money::Rounding::binary);
}

qint64 cents(double value)
{
    return std::isfinite(value) ? money::scaled(value, 100, money::Rounding::binary) : 0;
}

qint64 toMinorUnits(double value, qint64 subdivision)
{
    if (value == 0.0 || !std::isfinite(value))
        return 0;
    // Rounds the double product, unlike cents: 2.675 times 100 comes out as 267.5 and gives 268,
    // where cents gives 267.
    return money::scaled(value, subdivision < 1 ? 100 : subdivision, money::Rounding::product);
}

double fromMinorUnits(double minor, qint64 subdivision)
{
    return subdivision > 0 ? minor / static_cast<double>(subdivision) : minor;
}

namespace AccountCredit {

double due(double owed) { return owed > 0 ? round2(owed) : 0.0; }

double advance(double owed) { return owed < 0 ? round2(-owed) : 0.0; }

double discountFor(double amount, double percent) { return round2(amount * percent / 100.0); }

double chargeFor(double amount, double percent)
{
    // The discount is rounded before it is subtracted: 9.99 at 15 percent gives 1.50 off and a
    // charge of 8.49. A percentage above 100 would go negative and is held at 0.
    const double net = amount - discountFor(amount, percent);
    return round2(net < 0 ? 0.0 : net);
}

// Negative when more is owed than the limit allows.
double available(double limit, double owed) { return round2(static_cast<double>(cents(limit) - cents(owed)) / 100.0); }

bool canCharge(double owed, double amount, double limit)
{
    if (!std::isfinite(amount) || amount < 0 || !std::isfinite(owed) || !std::isfinite(limit))
        return false;
    // An advance adds to the credit: with -50 owed and a limit of 100, a charge of 150 passes.
    return cents(owed) + cents(amount) <= cents(limit);
}

}  // namespace AccountCredit

namespace AccountStatus {

bool isAdminOwned(const std::optional<QString>& status)
{
    return status && (*status == QLatin1String(kPending) || *status == QLatin1String(kSuspended));
}

bool isAdminHold(const DbValue& stored) { return stored.isText() && *stored.text() == QLatin1String("true"); }

bool isAdminHold(const nlohmann::ordered_json& value)
{
    return (value.is_boolean() && value.get<bool>()) || (value.is_string() && value.get<std::string>() == "true");
}

QString afterBalance(const std::optional<QString>& status, double owed, double limit, bool adminHold)
{
    if (isAdminOwned(status))
        return *status;
    if (adminHold && status && *status == QLatin1String(kHold))
        return QString::fromLatin1(kHold);
    if (!std::isfinite(owed) || !std::isfinite(limit))
        return QString::fromLatin1(kActive);  // a comparison with not a number never reaches
    // Reaching the limit is enough, so 0 owed on a limit of 0 gives HOLD.
    return QString::fromLatin1(cents(owed) >= cents(limit) ? kHold : kActive);
}

bool adminHoldOnPull(const QString& serverStatus, bool currentFlag, double limit, double owed)
{
    if (serverStatus != QLatin1String(kHold))
        return false;
    // The balance rule gives no HOLD below the limit, so this one was set by the back office. At
    // or above the limit either could be the cause, and the known flag stays.
    if (std::isfinite(owed) && std::isfinite(limit) && cents(owed) < cents(limit))
        return true;
    return currentFlag;
}

}  // namespace AccountStatus

}  // namespace tabrune::accounts
