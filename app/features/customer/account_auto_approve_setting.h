#pragma once
// Whether an account created on this till is active at once ("account_auto_approve_new", on when
// absent) or waits for approval in the back office's admin panel.

namespace tabrune {

class AccountAutoApproveSetting {
public:
    static constexpr const char* kKey = "account_auto_approve_new";
    // The stored flag; true when absent or when the store cannot be read.
    static bool isEnabled();
    // Stores the flag; false when the settings store could not keep it.
    static bool setEnabled(bool enabled);
};

}  // namespace tabrune
