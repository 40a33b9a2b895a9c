/*
 * Reads and writes one on/off flag in the shared preferences and logs what happened to it.
 */
#include "features/customer/account_auto_approve_setting.h"

#include "core/settings/shared_pref.h"

#include <QDebug>

namespace tabrune {

bool AccountAutoApproveSetting::isEnabled()
{
    // The caller gets true either way, so this line is what tells unloaded preferences from a flag
    // that is on.
    if (!SharedPref::preferences())
        qDebug().noquote() << "[ACCOUNT-AUTO-APPROVE] read failed, treating as on: the preferences are not loaded";
    return SharedPref::flag(kKey, true);
}

bool AccountAutoApproveSetting::setEnabled(bool enabled)
{
    if (!SharedPref::setFlag(kKey, enabled))
        return false;
    qDebug().noquote() << QStringLiteral("[ACCOUNT-AUTO-APPROVE] set to %1").arg(enabled ? "true" : "false");
    return true;
}

}  // namespace tabrune
