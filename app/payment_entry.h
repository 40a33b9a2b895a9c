#pragma once
// The payment screens joined at start: Pay on the order screen opens them, and the payment flow
// prints its bills and opens the cash drawer through the bill service.

namespace tabrune {

// After the screens' hooks are connected.
void connectPayment();
// The home screen's "Cash Drawer": the same drawer kick as after a cash sale, on the default
// printer; a kick that is not queued tells staff.
void openCashDrawerFromHome();

}  // namespace tabrune
