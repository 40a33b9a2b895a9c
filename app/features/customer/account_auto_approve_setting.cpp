#include "features/customer/account_auto_approve_setting.h"

#include "core/settings/shared_pref.h"

namespace tabrune {

bool AccountAutoApproveSetting::isEnabled() { return SharedPref::flag(kKey, true); }

bool AccountAutoApproveSetting::setEnabled(bool enabled) { return SharedPref::setFlag(kKey, enabled); }

}  // namespace tabrune
