// The cash-up's screens: the payment gate's prompt (required, and with "Cancel" where the
// cash-up is not required) and the Cash Up page's opening.
#include "gallery.h"

#include "features/cashup/cash_up_screen.h"
#include "features/cashup/payment_gate.h"

#include <nlohmann/json.hpp>
#include "support/cash_up_objects.h"

namespace {

using namespace tabrune;
using namespace tabrune::gallery;

// Shows the payment gate's prompt, the cash-up screen and the closing wizard with sample days.
// Cash-up screens come from one set of test objects, built on first use and shared by the
// pictures, while wizards are constructed directly from a day, payment modes and fixed figures.
// sampleOpenDay() feeds both the filled wizard and the running-day picture, so a change to its
// amounts shows in both. Where a cash-up screen needs a day, it is pushed first and the day is
// then set on its controller.
test::CashUpObjects& cashUp()
{
    static test::CashUpObjects objects;
    return objects;
}

TABRUNE_GALLERY("dialog-cash-up-day-not-open", [](Stage& s) { cashup::CashUpPaymentGate::openPrompt(s.screen, true); });
TABRUNE_GALLERY("dialog-cash-up-day-not-open-optional",
                [](Stage& s) { cashup::CashUpPaymentGate::openPrompt(s.screen, false); });
TABRUNE_GALLERY("cash-up-opening", [](Stage& s) {
    auto* screen = cashUp().makeScreen();
    s.navigator->push(screen, QString::fromLatin1(cashup::CashUpScreen::kRoute));
    // The day of this employee is not open yet: "Day Opening".
    records::cashup::CashUpModel day;
    day.dayOpening = false;
    day.dayClosing = false;
    records::staff::EmployeeDetail maya;
    maya.parentUuid = QStringLiteral("emp-maya");
    maya.parentTitle = QStringLiteral("Maya Chen");
    day.employeeDetail = maya;
    // The model is complete, employee included, before it is set, so the screen gets the day in
    // one change.
    screen->controller().activeCashUp.set(day);
});

}  // namespace

namespace {

using namespace tabrune;

records::cashup::CashUpModel sampleOpenDay()
{
    records::cashup::CashUpModel day;
    day.dayOpening = true;
    day.dayClosing = false;
    day.dayOpeningAtTimeStamp = 1'765'958'400'000;
    day.dayOpeningBalance = 150.0;
    day.cashSaleCount = 412.5;
    day.cashAccountAndVoucherSaleCount = 20.0;
    day.cashOut = 30.0;
    day.cardSaleCount = 688.2;
    day.cardAccountAndVoucherSaleCount = 15.0;
    day.complementarySaleCount = 12.0;
    day.accountSaleCount = 64.0;
    day.accountClearBalanceCount = 0.0;
    // These counts are whole numbers in hundredths: 2500 is 25.00 and 4320 is 43.20. The closed
    // day in the correction picture holds the same amounts as 25.0 and 43.2.
    day.cashupSettlementModeCount = records::Map(nlohmann::ordered_json{{"Voucher", 2500}, {"Uber Eats", 4320}});
    return day;
}

// The labels are spelled exactly like the keys of the settlement counts in sampleOpenDay(). A
// mode's own key is the label in lower case with its space kept, so "Uber Eats" becomes "uber
// eats".
QList<records::cashup::CashUpPaymentModeModel> sampleModes()
{
    QList<records::cashup::CashUpPaymentModeModel> modes;
    for (const char* label : {"Voucher", "Uber Eats"}) {
        records::cashup::CashUpPaymentModeModel m;
        m.key = QString::fromLatin1(label).toLower();
        m.label = QString::fromLatin1(label);
        modes.append(m);
    }
    return modes;
}

cashup::ClosingScreen* sampleWizard()
{
    auto* wizard = new cashup::ClosingScreen(sampleOpenDay(), sampleModes(), 100, QStringLiteral("$"),
                                             QStringLiteral("Maya Chen"), -0.05, 4.0, 6.5);
    // Entry i goes into count field i, so the array needs as many entries as the loop has steps.
    // Empty strings leave a field blank, which shows how uncounted denominations look beside
    // counted ones.
    const char* counts[] = {"3", "2", "6", "4", "3", "", "7", "", "", ""};
    for (int i = 0; i < 10; ++i)
        wizard->countField(i)->setText(QString::fromLatin1(counts[i]));
    return wizard;
}

}  // namespace

TABRUNE_GALLERY("cash-up-closing", [](tabrune::gallery::Stage& s) {
    s.navigator->push(sampleWizard(), QString::fromLatin1(tabrune::cashup::ClosingScreen::kRoute));
});
TABRUNE_GALLERY("cash-up-closing-empty", [](tabrune::gallery::Stage& s) {
    // A default day and no payment modes, with all three closing figures at zero and no count
    // typed in: the wizard with nothing to show.
    s.navigator->push(new tabrune::cashup::ClosingScreen({}, {}, 100, QStringLiteral("$"), QStringLiteral("Maya Chen"), 0, 0, 0),
                      QString::fromLatin1(tabrune::cashup::ClosingScreen::kRoute));
});
TABRUNE_GALLERY("dialog-cash-up-day-opening", [](tabrune::gallery::Stage& s) {
    auto* screen = cashUp().makeScreen();
    s.navigator->push(screen, QString::fromLatin1(tabrune::cashup::CashUpScreen::kRoute));
    // The dialog is opened through the screen, which is pushed first and so stands behind it.
    screen->openOpeningDialog(false);
});

// The correction of a closed day: the wizard filled with the day's own counts and remark.
TABRUNE_GALLERY("cash-up-correction", [](tabrune::gallery::Stage& s) {
    tabrune::records::cashup::CashUpListModel day;
    day.uuid = QStringLiteral("DAY-1765958400000-3");
    day.dayOpening = true;
    day.dayClosing = true;
    day.dayOpeningAtTimeStamp = 1'765'958'400'000;
    // 32,400,000 milliseconds after the opening, which makes a working day of nine hours.
    day.dayClosingAtTimeStamp = 1'765'990'800'000;
    day.dayOpeningBalance = 150.0;
    day.cashSaleCount = 412.5;
    day.cashOut = 30.0;
    day.cardSaleCount = 688.2;
    // Keys are denominations as text, with and without a decimal part, and values are the pieces
    // counted: 300 + 100 + 120 + 40 + 15 + 7 = 582. They are the same counts that sampleWizard()
    // types in.
    day.tillDrawerCashCount = tabrune::records::Map(nlohmann::ordered_json{{"100.0", 3}, {"50.0", 2}, {"20.0", 6}, {"10", 4}, {"5.0", 3}, {"1.0", 7}});
    // Held as text, unlike the amounts around it. It equals the card sales of 688.2, so the card
    // side of this day agrees.
    day.eftPosCount = "688.20";
    day.pettyCashReceiptCount = 12.0;
    day.cashupSettlementModeCount = nlohmann::ordered_json{{"Voucher", 25.0}, {"Uber Eats", 43.2}};
    day.remark = QStringLiteral("Two coins short");
    auto* wizard = new tabrune::cashup::ClosingScreen(tabrune::cashup::dayForCorrection(day, 100), sampleModes(), 100,
                                                      QStringLiteral("$"), QStringLiteral("Maya Chen"), 0.0, 0.0, 0.0);
    // The day is used twice: converted by dayForCorrection() for the constructor, and then as it
    // is to fill the wizard's inputs.
    wizard->fillFrom(day);
    s.navigator->push(wizard, QString::fromLatin1(tabrune::cashup::ClosingScreen::kRoute));
});

// The Cash Up screen of a running day: the cash summary with its float, the cash taken and
// "Day Closing" (at phone width the cards stand above the list).
TABRUNE_GALLERY("cash-up-day", [](tabrune::gallery::Stage& s) {
    auto* screen = cashUp().makeScreen();
    s.navigator->push(screen, QString::fromLatin1(tabrune::cashup::CashUpScreen::kRoute));
    // sampleOpenDay() returns a new model on each call, so adding the employee here leaves the
    // wizard pictures as they are.
    auto today = sampleOpenDay();
    tabrune::records::staff::EmployeeDetail maya;
    maya.parentUuid = QStringLiteral("emp-maya");
    maya.parentTitle = QStringLiteral("Maya Chen");
    today.employeeDetail = maya;
    screen->controller().activeCashUp.set(today);
});
