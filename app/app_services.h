#pragma once
// What the start order builds and owns for the life of the process, in the order it builds it.
//
// Each area that needs collaborators has a services struct of its own in its feature folder
// (references and owned objects, no global hooks); the start order makes the objects here, fills
// each area's struct from them, and hands the struct to the route that builds the area's screens.
// Nothing here is found by a getter: a screen or service receives what it uses when it is built.
//
// Members are added where their area is built, in start order, each with a line saying what it
// is for.

#include <memory>

namespace tabrune {

namespace cashup {
class CashUpController;
class DayStateService;
class DayAutoCycleService;
class CashUpPaymentGate;
}  // namespace cashup

struct AppServices {
    AppServices();
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    // The trading day's local records, back-office calls, tips and round-off (the cash-up).
    std::unique_ptr<cashup::CashUpController> cashUp;
    // Whether a trading day is open, with the once-per-run repair of duplicate open days.
    std::unique_ptr<cashup::DayStateService> dayState;
    // The automatic day cycle at the restaurant's force-open and force-close times.
    std::unique_ptr<cashup::DayAutoCycleService> dayCycle;
    // Payment waits for an open trading day (the payment screens' tender taps ask it).
    std::unique_ptr<cashup::CashUpPaymentGate> paymentGate;
};

}  // namespace tabrune
