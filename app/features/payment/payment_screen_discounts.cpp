// The payment screen's discount side: the Discount, Coupon and Advance panels and the way into
// them, the "Tip" tender and the "Complementary" pill button.
#include "features/payment/payment_screen.h"

#include "core/navigation/navigator.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/cart/menu_list_controller.h"
#include "features/payment/complimentary_dialog.h"
#include "features/payment/coupon_panel.h"
#include "features/payment/discount_panels.h"
#include "features/payment/payment_controller.h"
#include "features/payment/split_panels.h"
#include "features/payment/tip_dialog.h"
#include "features/settlement/discount_controller.h"
#include "features/settlement/settlement_store.h"
#include "shared/ui/dimen.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

namespace tabrune::payment {

namespace {

// A panel scrolls when the screen is shorter than it.
QWidget* scrolling(QWidget* panel)
{
    // The scroll area takes ownership of the panel through setWidget and has no parent itself
    // until addDiscountPanels puts it into panels_. With the widget resizable and no horizontal
    // bar, the panel follows the width it is given and scrolls only downwards.
    auto* scroll = new QScrollArea;
    scroll->setWidget(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

// The navigator's window decides when there is one, because the screen's own size need not be
// settled while its panels are being built. Without a navigator, a window or a valid size, the
// screen that Dimen finds for the widget is used.
bool discountsPhoneSized(QWidget* w)
{
    if (Navigator* nav = Navigator::instance(); nav && nav->window() && nav->window()->size().isValid())
        return layoutForSize(nav->window()->size()) == LayoutKind::Phone;
    return layoutForSize(Dimen::screenOf(w)) == LayoutKind::Phone;
}

// The order id is taken by value so that the coroutine keeps its own copy across the await. An
// empty id answers false without reading the store, and so does a load that returns nothing.
QCoro::Task<bool> screenSomethingPaid(QString orderId, int subdivision)
{
    if (orderId.isEmpty())
        co_return false;
    auto loaded = co_await settlement::SettlementStore::loadOrder(orderId, subdivision);
    co_return loaded && settlement::SettlementStore::paidOf(loaded->settlements) > 0;
}

}  // namespace

void PaymentScreen::addDiscountPanels()
{
    const bool phone = discountsPhoneSized(this);
    // An order gets the Discount and Coupon panels and an account payment gets Advance alone. The
    // pointers not set here stay null, and sectionPanel hands that null on.
    if (!isAccountPayment_) {
        discountPanel_ = new DiscountPanel(pc_, orderId_, phone);
        // The apply callback holds the controller and a copy of the id, never the screen, so
        // applying a card does not depend on the screen staying open. The remove callback needs
        // the screen for its dialog and therefore checks the guarded pointer first.
        PaymentController* pc = &pc_;
        QPointer<PaymentScreen> self(this);
        const QString id = orderId_;
        couponPanel_ = new CouponPanel(
            pc_, pc_.currencySymbol(),
            [pc, id](const settlement::CouponCard& card) {
                auto apply = applyCouponCard(*pc, id, card.coupon);
                (void)apply;
            },
            [self, pc] {
                if (self)
                    confirmRemoveCoupon(self, *pc);
            },
            phone);
        // From here discountPanel_ means the scrolling wrapper, not the bare panel. sectionPanel
        // has to return the widget that is a page of panels_, so the pointer is replaced before
        // the page is added.
        discountPanel_ = scrolling(discountPanel_);
        panels_->addWidget(discountPanel_);
        panels_->addWidget(couponPanel_);
    } else {
        advancePanel_ = scrolling(new AdvancePanel(pc_, phone));
        panels_->addWidget(advancePanel_);
    }
}

QWidget* PaymentScreen::sectionPanel(int section) const
{
    // Null means either a section that has no panel here or one not built for this kind of
    // payment, such as advance while settling an order, so a caller must check it.
    switch (section) {
    case Section::discount:
        return discountPanel_;
    case Section::coupon:
        return couponPanel_;
    case Section::advance:
        return advancePanel_;
    default:
        return nullptr;
    }
}

void PaymentScreen::sectionTap(int section)
{
    // Sections without a panel here switch at once by setting the index. The other three go
    // through enterSection, which may suspend, so sectionTapRunning_ drops further taps on them
    // until it has finished.
    if (section != Section::discount && section != Section::coupon && section != Section::advance) {
        pc_.paymentIndex.set(section);
        return;
    }
    if (sectionTapRunning_)
        return;
    auto entered = enterSection(section);
    (void)entered;
}

QCoro::Task<> PaymentScreen::enterSection(int section)
{
    QPointer<PaymentScreen> self(this);
    PaymentController& pc = pc_;
    sectionTapRunning_ = true;
    // Clears the flag however the coroutine ends. It goes through a QPointer because the screen
    // can be deleted during the await; were the flag left set, the three tabs would ignore every
    // later tap.
    struct Done {
        QPointer<PaymentScreen> s;
        ~Done()
        {
            if (s)
                s->sectionTapRunning_ = false;
        }
    } done{self};
    // The same rules as every other tab (a payment, a tip, an undone settlement); choosing
    // Coupon reads the coupon cards first.
    auto chosen = chooseSection(pc, section, isAccountPayment_, isUndoSettlement(), isAccountPayment_ ? QString() : orderId_);
    (void)co_await std::move(chosen);
    if (self)
        refreshSections();
}

QString PaymentScreen::tillDeviceType() const
{
    // Without a cart the text is empty, so tipTap's comparison with "NoSettlement" does not match
    // and the tip is not refused on that ground.
    const MenuListController* cart = pc_.cart();
    return cart ? cart->tillDeviceType.get() : QString();
}

QCoro::Task<> PaymentScreen::tipTap()
{
    QPointer<PaymentScreen> self(this);
    // The store is asked on each tap, so the answer rests on stored settlements and not on what
    // the screen shows. This check comes before the device type: on a "NoSettlement" till with a
    // paid order the cashier reads the after-payment notice.
    const bool paid = co_await screenSomethingPaid(orderId_, pc_.subdivision());
    if (!self)
        co_return;
    if (paid) {
        pc_.notice.show(QString::fromLatin1(TipDialog::kAfterPayment));
        co_return;
    }
    if (tillDeviceType() == QLatin1String("NoSettlement")) {
        pc_.notice.show(QStringLiteral("User not allowed!"));
        co_return;
    }
    TipDialog::open(this, pc_, orderId_);
}

void PaymentScreen::addComplementaryButton(QBoxLayout* row)
{
    // This only picks the colour. A grey button can still be tapped, and complementaryTap then
    // asks for the device type again and explains the refusal.
    const bool allowed = ComplimentaryDialog::allowed(tillDeviceType());
    auto* b = new QPushButton(QStringLiteral("Complementary"));
    b->setObjectName(QStringLiteral("complementary"));
    b->setMinimumHeight(52);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-size: 16px; font-weight: bold; "
                                    "border-radius: 26px; padding: 0 18px; } QPushButton:pressed { background: #424242; }")
                         .arg(allowed ? QStringLiteral("#00838F") : QStringLiteral("#9E9E9E")));
    connect(b, &QPushButton::clicked, this, [this] {
        if (complementaryRunning_)
            return;
        auto tap = complementaryTap();
        (void)tap;
    });
    complementaryButton_ = b;
    row->addWidget(b);
    const int section = pc_.paymentIndex.get();
    // The starting visibility: outside account mode, and only on the remainder or advance section,
    // provided the dialog's own rule for that section agrees.
    b->setVisible(ComplimentaryDialog::visibleOn(section) && !pc_.accountMode.get() &&
                  (section == Section::remainder || section == Section::advance));
}

QCoro::Task<> PaymentScreen::complementaryTap()
{
    QPointer<PaymentScreen> self(this);
    if (!ComplimentaryDialog::allowed(tillDeviceType())) {
        pc_.notice.show(QStringLiteral("User not allowed!"));
        co_return;
    }
    // Set before the first suspension, so a second click cannot start another day check or open a
    // second dialog. The refusal above returns without suspending and needs no flag.
    complementaryRunning_ = true;
    const bool open = co_await checkCashUpDay();
    if (!self)
        co_return;
    // Cleared before the answer is looked at, so the button works again after a refused day check.
    // The screen must be known to be alive before this member is written.
    complementaryRunning_ = false;
    if (!open)
        co_return;
    ComplimentaryDialog::open(this, pc_, orderId_);
}

}  // namespace tabrune::payment
