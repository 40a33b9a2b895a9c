#include "features/customer/account_auto_approve_setting.h"

#include "core/settings/shared_pref.h"

#include <QDebug>
#include <QSettings>

namespace tabrune {

bool AccountAutoApproveSetting::isEnabled()
{
    if (!SharedPref::preferences())
        qDebug().noquote() << "[ACCOUNT-AUTO-APPROVE] read failed, treating as on: the preferences are not loaded";
    return SharedPref::flag(kKey, true);
}

std::optional<bool> AccountAutoApproveSetting::read()
{
    QSettings* prefs = SharedPref::preferences();
    if (!prefs || prefs->status() != QSettings::NoError)
        return std::nullopt;
    const QString name = QString::fromLatin1(kKey);
    if (!prefs->contains(name))
        return true;
    const QVariant value = prefs->value(name);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

bool AccountAutoApproveSetting::setEnabled(bool enabled)
{
    if (!SharedPref::setFlag(kKey, enabled))
        return false;
    qDebug().noquote() << QStringLiteral("[ACCOUNT-AUTO-APPROVE] set to %1").arg(enabled ? "true" : "false");
    return true;
}

}  // namespace tabrune
