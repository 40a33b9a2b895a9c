#include "features/customer/account_auto_approve_setting.h"

#include "core/settings/shared_pref.h"

#include <QDebug>
#include <QSettings>

namespace tabrune {

bool AccountAutoApproveSetting::isEnabled()
{
    QSettings* prefs = SharedPref::preferences();
    if (!prefs) {
        qDebug().noquote() << "[ACCOUNT-AUTO-APPROVE] read failed, treating as on: the preferences are not loaded";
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

bool AccountAutoApproveSetting::setEnabled(bool enabled)
{
    QSettings* prefs = SharedPref::preferences();
    if (!prefs)
        return false;
    prefs->setValue(QString::fromLatin1(kKey), enabled);
    prefs->sync();
    return prefs->status() == QSettings::NoError && isEnabled() == enabled;
}

}  // namespace tabrune
