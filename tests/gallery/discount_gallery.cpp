// Pictures of the payment screen's discount side: the Discount panel with a percentage chosen
// and with a discount applied, the Coupon panel with usable, applied and unusable coupons and
// with none, the Advance panel of an account payment, the tip dialog with a preset chosen and
// the complimentary dialog.
#include "gallery.h"

#include "core/session/session.h"
#include "support/login_slot.h"

#include "features/card_terminal/adyen_terminal_client.h"
#include "features/card_terminal/windcave_payment_service.h"
#include "features/cart/menu_list_controller.h"
#include "features/payment/complimentary_dialog.h"
#include "features/payment/payment_controller.h"
#include "features/payment/payment_screen.h"
#include "features/payment/tip_dialog.h"
#include "support/installed_cart.h"

#include <QAbstractButton>

namespace tabrune::gallery {
namespace {

using payment::PaymentController;
using settlement::CouponCard;

// Shows the payment screen's discount, coupon and advance panels and the dialogs opened from it,
// all on one static payment controller. Because its values outlive a picture, each picture first
// calls resetDiscount(), then showSection() to push a new screen with a bill of 80.00, and only
// then sets its own values. Amounts are written straight into the controller, so preset, discount
// and remaining sum have to be kept in step by hand. The controller is declared after the two card
// services it is built from, and static objects are destroyed in reverse order, so it goes before
// them.
PaymentController& discountPayments()
{
    static card_terminal::WindcavePaymentService windcave;
    static card_terminal::AdyenTerminalClient adyen;
    static PaymentController controller({windcave, adyen}, nullptr, tabrune::settlement::Notice(), test::installedCartSource());
    return controller;
}

// Pushes a payment screen at the given section and returns it, so that dialogs can be opened on
// it. Store settings and the employee's rights are in place before the screen is built; order,
// amounts and section follow after the push. It sets the remaining amount to 80.00 each time, so a
// picture that wants another sum must set it after this call.
payment::PaymentScreen* showSection(Stage& s, int section, bool account = false)
{
    MenuListController& menu = tabrune::test::cart();
    menu.currencySymbol.set(QStringLiteral("€"));
    menu.unitSubdivision.set(100);
    menu.tillDeviceType.set(QStringLiteral("Till"));
    // A copy is changed and written back, so only the tip settings differ from what the cart
    // already held.
    RestaurentDetailModel store = menu.restaurantDetail.get();
    store.tip = true;
    store.tipPercentage = 15.0;
    menu.restaurantDetail.set(store);
    // A manager: the Discount and Coupon sections are offered with the discount right.
    const auto manager = RestaurentEmployeList::fromJson(nlohmann::ordered_json::parse(R"({"uuid": "gallery-manager", "drawerAccess": ["discount"]})"));
    // The list entry and the session carry the same uuid, which ties the signed-in employee to the
    // entry with the discount right. If one is changed, the other has to follow.
    test::logins().current().employees.set({manager});
    Session::instance().employeeUuid = QStringLiteral("gallery-manager");
    PaymentController& pc = discountPayments();
    auto* screen = new payment::PaymentScreen(pc, QStringLiteral("gallery-discount"), account, false);
    s.navigator->push(screen);
    // An account payment has no order id on the controller, although the screen itself is given
    // one in both cases.
    pc.orderId.set(account ? QString() : QStringLiteral("gallery-discount"));
    pc.remainingAmount.set(80.00);
    settlement::PaymentSummary summary;
    summary.orderId = QStringLiteral("gallery-discount");
    summary.orderTotal = 80.00;
    summary.balanceDue = 80.00;
    pc.paymentSummary.set(summary);
    // Chosen last, when the order's amounts are already in place.
    pc.paymentIndex.set(section);
    return screen;
}

// Only uuid and title go into the coupon's row. Headline, cap, scope and conditions are finished
// texts, and nothing is worked out from them, so the amount has to be given to match. No reason
// means the coupon can be used.
CouponCard card(const QString& uuid, const QString& title, const QString& headline, std::optional<QString> cap, const QString& scope,
                QStringList conditions, double amount, std::optional<QString> reason)
{
    CouponCard c;
    c.coupon = DbRow({{QStringLiteral("uuid"), uuid}, {QStringLiteral("title"), title}});
    c.headline = headline;
    c.cap = std::move(cap);
    c.scopeText = scope;
    c.conditions = std::move(conditions);
    c.amount = amount;
    c.reason = std::move(reason);
    return c;
}

QList<CouponCard> sampleCards()
{
    // The amounts fit the bill of 80.00 from showSection(): 10% gives 8.00, which is under the cap
    // of 20.00. The last two cards carry a reason and an amount of 0.0; "Big table" asks for
    // 150.00, more than the bill.
    return {card("c-happy", "Happy Hour", "10% OFF", QStringLiteral("up to €20.00"), "Whole bill", {"Min €30.00", "1 Dec – 31 Dec"}, 8.00,
                 std::nullopt),
            card("c-five", "Five off the mains", "€5.00 OFF", std::nullopt, "Burger, Steak frites", {}, 5.00, std::nullopt),
            card("c-lunch", "Weekday lunch special for regulars", "12.50% OFF", std::nullopt, "3 items", {"till 24 Dec"}, 3.75,
                 std::nullopt),
            card("c-big", "Big table", "€15.00 OFF", std::nullopt, "Whole bill", {"Min €150.00"}, 0.0, QStringLiteral("Minimum order €150.00")),
            card("c-xmas", "Christmas", "20% OFF", std::nullopt, "Desserts", {"24 Dec"}, 0.0, QStringLiteral("Starts on 24 Dec"))};
}

// Takes back what an earlier picture left on the shared controller: keypad entry, preset, applied
// discount, coupon and tip. The remaining amount and the section are not touched here, since
// showSection() sets both.
void resetDiscount(PaymentController& pc)
{
    pc.clearKeypad();
    pc.discountPreset.set(QString());
    pc.discountApplied.set(false);
    pc.couponDiscountAmount.set(0.0);
    pc.couponCodeUuid.set(QString());
    pc.couponTitle.set(QString());
    pc.tipAmount.set(0.0);
}

TABRUNE_GALLERY("payment-discount-chosen", [](Stage& s) {
    PaymentController& pc = discountPayments();
    resetDiscount(pc);
    showSection(s, payment::Section::discount);
    pc.discountPreset.set(QStringLiteral("10%"));
    // 10% of 80.00. The discount is chosen but not applied, so the remaining amount stays at
    // 80.00.
    pc.calcDisplayAmount.set(8.00);
});
TABRUNE_GALLERY("payment-discount-applied", [](Stage& s) {
    PaymentController& pc = discountPayments();
    resetDiscount(pc);
    showSection(s, payment::Section::discount);
    pc.discountPreset.set(QStringLiteral("10%"));
    pc.discountApplied.set(true);
    pc.couponDiscountAmount.set(8.00);
    // 80.00 less the discount of 8.00. It comes after showSection(), which would set the sum back
    // to 80.00.
    pc.remainingAmount.set(72.00);
});
TABRUNE_GALLERY("payment-coupon-panel", [](Stage& s) {
    PaymentController& pc = discountPayments();
    resetDiscount(pc);
    showSection(s, payment::Section::coupon);
    pc.couponCards.set(sampleCards());
    // The uuid of the first sample card. Title and amount below repeat that card's values, so the
    // applied coupon and the list agree.
    pc.couponCodeUuid.set(QStringLiteral("c-happy"));
    pc.couponTitle.set(QStringLiteral("Happy Hour"));
    pc.couponDiscountAmount.set(8.00);
    pc.remainingAmount.set(72.00);
});
TABRUNE_GALLERY("payment-coupon-none", [](Stage& s) {
    PaymentController& pc = discountPayments();
    resetDiscount(pc);
    showSection(s, payment::Section::coupon);
    // Set explicitly, because resetDiscount() leaves the card list alone and the coupon panel's
    // picture may have filled it.
    pc.couponCards.set({});
});
TABRUNE_GALLERY("payment-advance-panel", [](Stage& s) {
    PaymentController& pc = discountPayments();
    resetDiscount(pc);
    showSection(s, payment::Section::advance, true);
    // Overrides the 80.00 of showSection(), so it has to follow that call.
    pc.remainingAmount.set(-20.00);
    // The digits are sent one at a time through the controller's key handler, as presses of 5 and
    // then 0, instead of setting the shown amount.
    for (int key : {5, 0})
        pc.calculations(key);
});
TABRUNE_GALLERY("dialog-payment-note", [](Stage& s) {
    PaymentController& pc = discountPayments();
    resetDiscount(pc);
    payment::PaymentScreen* screen = showSection(s, payment::Section::advance, true);
    // Set before the click, so the remark is already there when the box reacts.
    pc.accountRemark.set(QStringLiteral("Paid for the team lunch on Friday"));
    // The box is found by its object name. If there is none, the click is left out and the picture
    // shows the plain Advance panel.
    if (auto* box = screen->findChild<QAbstractButton*>(QStringLiteral("accountRemarkBox")))
        box->click();
});
TABRUNE_GALLERY("dialog-tip", [](Stage& s) {
    PaymentController& pc = discountPayments();
    resetDiscount(pc);
    payment::PaymentScreen* screen = showSection(s, payment::Section::remainder);
    // resetDiscount() has put the tip at zero, so this follows it, and it comes before the dialog
    // is opened on the same controller.
    pc.tipAmount.set(11.50);
    DialogRoute* route = payment::TipDialog::open(screen, pc, QString());
    // Pressing the preset runs the dialog's own handling of a choice. The button is looked up
    // inside the route just opened, by an object name that ends in the preset's number.
    if (auto* preset = route->findChild<QAbstractButton*>(QStringLiteral("tipPreset-10")))
        preset->click();
});
TABRUNE_GALLERY("dialog-complimentary", [](Stage& s) {
    PaymentController& pc = discountPayments();
    resetDiscount(pc);
    payment::PaymentScreen* screen = showSection(s, payment::Section::remainder);
    pc.complementaryHeads.set({DbRow({{QStringLiteral("columnLabel"), QStringLiteral("Staff meal")}}),
                               DbRow({{QStringLiteral("columnLabel"), QStringLiteral("Manager's compliments")}})});
    // The chosen head is named by its label text, so it must match one of the rows above letter
    // for letter, here the second.
    pc.selectedComplementaryHead.set(QStringLiteral("Manager's compliments"));
    payment::ComplimentaryDialog::open(screen, pc, QString());
});

}  // namespace
}  // namespace tabrune::gallery
