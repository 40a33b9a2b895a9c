// The cash-up's screens: the payment gate's prompt (required, and with "Cancel" where the
// cash-up is not required) and the Cash Up page's opening.
#include "gallery.h"

#include "features/cashup/payment_gate.h"
#include "support/cash_up_objects.h"

namespace {

using namespace tabrune;
using namespace tabrune::gallery;

test::CashUpObjects& cashUp()
{
    static test::CashUpObjects objects;
    return objects;
}

TABRUNE_GALLERY("dialog-cash-up-day-not-open", [](Stage& s) { cashup::CashUpPaymentGate::openPrompt(s.screen, true); });
TABRUNE_GALLERY("dialog-cash-up-day-not-open-optional",
                [](Stage& s) { cashup::CashUpPaymentGate::openPrompt(s.screen, false); });
TABRUNE_GALLERY("cash-up-opening", [](Stage& s) {
    s.navigator->push(new cashup::CashUpPage(*cashUp().controller, *cashUp().dayState),
                      QString::fromLatin1(cashup::CashUpPage::kRoute));
});

}  // namespace
