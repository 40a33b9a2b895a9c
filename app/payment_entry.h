#pragma once
// The payment screens joined to the bill printing at start: the payment flow prints its bills
// and opens the cash drawer through the bill service.

namespace tabrune {

// After the screens' hooks are connected.
void connectPayment();

}  // namespace tabrune
