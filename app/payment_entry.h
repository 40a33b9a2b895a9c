#pragma once
// The payment screens joined at start: Pay on the order screen opens them, and the payment flow
// prints its bills and opens the cash drawer through the bill service.

namespace tabrune {

// After the screens' hooks are connected.
void connectPayment();

}  // namespace tabrune
