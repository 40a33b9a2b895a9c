#include "features/cashup/cash_up_settings.h"

#include "core/settings/shared_pref.h"
#include "domain/entities/money/decimal_rounding.h"

#include <QDebug>
#include <QSettings>

#include <cmath>

namespace tabrune::cashup {

bool CashUpRequiredSetting::isRequired()
{
    QSettings* prefs = SharedPref::preferences();
    if (!prefs) {
        qDebug().noquote() << "[CASHUP-REQUIRED] read failed, treating as required: the preferences are not loaded";
        return true;
    }
    const QString key = QString::fromLatin1(kKey);
    if (!prefs->contains(key))
        return true;
    const QVariant value = prefs->value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    return !(text == QLatin1String("false") || text == QLatin1String("0"));
}

void CashUpRequiredSetting::setRequired(bool required)
{
    if (QSettings* prefs = SharedPref::preferences()) {
        prefs->setValue(QString::fromLatin1(kKey), required);
        prefs->sync();
    }
    qDebug().noquote() << QStringLiteral("[CASHUP-REQUIRED] set to %1").arg(required ? "true" : "false");
}

std::optional<double> DayOpeningBalanceConfig::resolve(const records::venue::RestaurentDetailModel& restaurant)
{
    const auto& amount = restaurant.defaultDayOpeningBalance;
    if (amount && std::isfinite(*amount) && *amount > 0)
        return *amount;
    return std::nullopt;
}

double DayOpeningBalanceConfig::amountOrZero(const records::venue::RestaurentDetailModel& restaurant)
{
    return resolve(restaurant).value_or(0.0);
}

QString DayOpeningBalanceConfig::prefillText(const records::venue::RestaurentDetailModel& restaurant)
{
    const auto amount = resolve(restaurant);
    return amount ? money::fixed(*amount, 2, money::Rounding::decimal) : QString();
}

}  // namespace tabrune::cashup
