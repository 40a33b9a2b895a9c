#pragma once
// The payment screens joined at start: Pay on the order screen opens them, and the payment flow
// prints its bills and opens the cash drawer through the bill service.

namespace tabrune {

namespace cashup {
class CashUpPaymentGate;
}

// After the screens' hooks are connected; the payment screens opened take payment only while a
// trading day is open (`gate`).
void connectPayment(cashup::CashUpPaymentGate& gate);

}  // namespace tabrune
