#pragma once
// Payment needs an open trading day. The payment screen asks the gate before a tender is taken:
// with no day open it shows "Cash Up Day Not Open" and offers "Open Cash Up". Where the till
// requires a cash-up ("cashup_required_for_payment", on unless switched off) the payment is
// refused until a day is open; otherwise the cashier may go on once per screen ("Cancel").
//
// "Open Cash Up" pushes the Cash Up screen registered under its route, or first the sync screen
// in its "upload, then Cash Up" form when work of a closed day is still on the till.

#include "features/cashup/day_cycle.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tabrune {
class DialogRoute;
}

namespace tabrune::cashup {

enum class CashUpGateResult { dayOpen, blocked, dismissed };
// "CashUpGateResult.dayOpen"
QString toString(CashUpGateResult result);

class CashUpPaymentGate {
public:
    static constexpr const char* kTitle = "Cash Up Day Not Open";
    static constexpr const char* kBody = "Open the day in Cash Up before taking payment.";
    static constexpr const char* kOpenCashUp = "Open Cash Up";
    static constexpr const char* kCashUpRoute = "CashUpScreen";

    CashUpPaymentGate(CashUpController& controller, DayStateService& dayState, DayAutoCycleService& dayCycle)
        : controller_(controller), dayState_(dayState), dayCycle_(dayCycle)
    {
    }

    // `alreadyDismissed`: the cashier chose "Cancel" before on this screen.
    QCoro::Task<CashUpGateResult> check(QWidget* context, bool alreadyDismissed);
    // Opens Cash Up: while the back office may be used and orders made since the last closed day
    // are still on the till, the sync screen first (it uploads, then opens Cash Up); otherwise
    // the Cash Up screen itself. Also the navigation drawer's "Cash Up".
    QCoro::Task<> openCashUpScreen(QWidget* context);
    // The prompt over `context`: "Open Cash Up", and "Cancel" too when the cash-up is not
    // required. Closes with true for "Open Cash Up".
    static DialogRoute* openPrompt(QWidget* context, bool required);

    CashUpController& controller() { return controller_; }
    DayStateService& dayState() { return dayState_; }
    DayAutoCycleService& dayCycle() { return dayCycle_; }

private:
    CashUpController& controller_;
    DayStateService& dayState_;
    DayAutoCycleService& dayCycle_;
};

}  // namespace tabrune::cashup
