/*
 * Takes payment for an order or a customer account: widgets show the values held in a
 * PaymentController, and taps on them start coroutines that check, ask and then hand the tender to
 * its dispatch. Opening loads the amounts, discounts, split and paid lines in a fixed order, and
 * tender taps made meanwhile wait for it. Changes to the cart, merged payments and a return from a
 * covering screen each lead to a reload, put off while a tender runs. The controller is shared
 * with other screens, so ids, account mode and confirmed amounts are reset or checked again here.
 */
#include "features/payment/payment_screen.h"
#include "core/reactive/next_emission.h"
#include "shared/order_json/cart_line.h"
#include "core/time/clock.h"

#include "features/payment/payment_navigation_service.h"

#include "features/cashup/payment_gate.h"

#include "core/config/app_string.h"
#include "core/errors/app_errors.h"

#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "data/accounts/account_store.h"
#include "domain/entities/account/account_rules.h"
#include "data/repositories/db_jobs.h"
#include "core/network/network_gate.h"
#include "data/repositories/settlement_merge_repository.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/cart/menu_list_controller.h"
#include "features/bill/print_controller.h"
#include "features/payment/bill_panel.h"
#include "features/payment/cash_tender_dialog.h"
#include "features/payment/payment_type_dialog.h"
#include "features/payment/complimentary_dialog.h"
#include "features/access/drawer_access.h"
#include "features/accounts/voucher_controller.h"
#include "features/settlement/account_transaction_service.h"
#include "features/settlement/discount_controller.h"
#include "features/payment/payment_controller.h"
#include "features/payment/payment_summary_panel.h"
#include "features/payment/sektor_card_entry.h"
#include "features/payment/split_panels.h"
#include "features/payment/tender_rules.h"
#include "features/payment/tip_dialog.h"
#include "features/print_log/order_print_log.h"
#include "features/settlement/notice.h"
#include "features/settlement/order_settlement_service.h"
#include "features/settlement/payment_dispatch_service.h"
#include "features/settlement/remaining_amount_service.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/dimen.h"
#include "shared/widgets/account_note_field.h"

#include <QCoroSignal>
#include <algorithm>
#include <cmath>
#include <utility>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

namespace tabrune::payment {

using settlement::Notice;

namespace {

// Indexed directly by the Section constants (kSectionTitles[section] in buildRightPanel), so the
// order of the titles has to match their values. The titles also form the tabs' object names, such
// as "section-Split".
const QStringList kSectionTitles{QStringLiteral("Split"), QStringLiteral("Items"), QStringLiteral("Partial"),
                                 QStringLiteral("Remainder"), QStringLiteral("Discount"), QStringLiteral("Coupon"),
                                 QStringLiteral("Advance")};

QString screenFixed2(double v) { return money::fixed(v, 2, money::Rounding::decimal); }

// The phone layout follows the size of the till's window (the navigator fills it).
bool isPhone(QWidget* w)
{
    // The navigator's window is asked first because this runs while the screen is still being
    // built, when the widget has no useful size of its own. Without a navigator, a window or a
    // valid size, the screen the widget is on decides instead.
    if (Navigator* nav = Navigator::instance(); nav && nav->window() && nav->window()->size().isValid())
        return layoutForSize(nav->window()->size()) == LayoutKind::Phone;
    return layoutForSize(Dimen::screenOf(w)) == LayoutKind::Phone;
}

// The size, padding and radius literals in this style are also search texts: buildLeftPanel
// replaces "border-radius: 26px", and the phone rows replace "padding: 0 18px" and "font-size:
// 16px". QString::replace does nothing when it finds no match, so a literal changed only here
// would silently end those adjustments.
QPushButton* pill(const QString& text, const QColor& fill, const QString& name)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setMinimumHeight(52);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-size: 16px; font-weight: bold; "
                                    "border-radius: 26px; padding: 0 18px; } QPushButton:pressed { background: #424242; }")
                         .arg(fill.name()));
    return b;
}

}  // namespace

// The signature of the order's live lines: a change of any line's id, quantity, price or
// surcharge, or of the lines themselves, changes it.
QString PaymentScreen::paymentBillItemsSignature(const QList<QVariantMap>& lines)
{
    // Builds one text per line and joins them in list order. A line with id 7, quantity 2, price
    // 5.5 and no surcharge gives "7|2|5.5|null", and a second line follows after a comma. The same
    // lines in another order therefore give another signature, and a list with no live line gives
    // an empty one.
    QStringList parts;
    for (const QVariantMap& line : lines) {
        if (order_json::isVoidedLine(line))
            continue;
        QStringList cells;
        for (const char* key : {"localItemId", "quantity", "itemPrice", "itemSurchargeAmount"}) {
            const QVariant v = line.value(QLatin1String(key));
            // A missing value is written as "null" to keep it apart from an empty text or a zero:
            // a surcharge that goes from absent to 0 counts as a change.
            cells << (v.isNull() ? QStringLiteral("null") : v.toString());
        }
        parts << cells.join(QLatin1Char('|'));
    }
    return parts.join(QLatin1Char(','));
}

namespace {
QString itemsSignature(const RowMaps& lines) { return PaymentScreen::paymentBillItemsSignature(lines); }
}  // namespace

// Order matters here: the widgets are built before the listeners are attached, since some of those
// write to labels without a null check, and the opening sequence starts last. QCoro tasks start at
// once and run on after their Task object is dropped, which is why the tasks started here are
// assigned and then ignored.
PaymentScreen::PaymentScreen(PaymentController& controller, QString orderId, bool isAccountPayment, bool loadOrder,
                             cashup::CashUpPaymentGate* gate, QWidget* parent)
    : QWidget(parent), pc_(controller), orderId_(std::move(orderId)), isAccountPayment_(isAccountPayment), loadOrder_(loadOrder),
      gate_(gate)
{
    setObjectName(QStringLiteral("PaymentScreen"));
    PaymentController& pc = pc_;
    // Without a print queue there is no print controller, and printKey() answers with an empty
    // string. The cart is looked up through the controller at each call instead of being kept, so
    // a cart that is replaced later is still found.
    if (pc.printQueue)
        printController_ = std::make_shared<kitchen::PrintController>(
            DatabaseHelper::instance(), *pc.printQueue, [owner = &pc]() -> const MenuListController* { return owner->cart(); });
    pc.insertOrderLogs(isAccountPayment_);
    // The card terminals as the session lists them now.
    pc.selectedDevice.set(std::nullopt);
    pc.getCardIdList();
    // An account payment leaves the shared order id empty, so resolveDisplayOrderNumber finds
    // nothing to look up. The id given to the screen stays in orderId_ in both cases.
    pc.orderId.set(isAccountPayment_ ? QString() : orderId_);
    pc.isPayTapRunning.set(false);
    installSektorCardSlot(this, pc_);
    buildUi();

    pc.remainingAmount.listen(this, [this](double) { refreshBalance(); });
    pc.paymentIndex.listen(this, [this](int) { refreshSections(); });
    pc.calcDisplayAmount.listen(this, [this](double) { refreshBalance(); });
    pc.calcAmount.listen(this, [this](double) { refreshBalance(); });  // the write-off button follows the typed part
    pc.accountRemark.listen(this, [this](const QString&) { refreshRemark(); });
    // Account mode decides both whether the note box shows and which tenders are offered, so the
    // two are refreshed together.
    pc.accountMode.listen(this, [this](const bool&) {
        refreshRemark();
        refreshTenders();
    });
    // Each number only when there is one, and neither on an account payment.
    auto showNumber = [this](QLabel* label, const QString& n) {
        label->setText(n);
        label->setVisible(!n.isEmpty() && !isAccountPayment_);
    };
    pc.displayOrderNumber.listen(this, [this, showNumber](const QString& n) { showNumber(orderNumber_, n); });
    pc.displaySerialNumber.listen(this, [this, showNumber](const QString& n) { showNumber(serialNumber_, n); });

    // Lines changed on another screen: the bill is rebuilt 400 ms after the last change.
    cartDebounce_ = new QTimer(this);
    cartDebounce_->setSingleShot(true);
    cartDebounce_->setInterval(400);
    connect(cartDebounce_, &QTimer::timeout, this, [this] {
        auto reload = reloadBillIfItemsChanged();
        (void)reload;
    });
    // Starting a running QTimer restarts it, so a burst of cart changes ends in one timeout. The
    // timeout only asks for a reload: reloadBillIfItemsChanged decides whether the lines really
    // differ.
    if (MenuListController* cart = pc_.cart())
        cart->cartItems.listen(this, [this](const RowMaps&) { cartDebounce_->start(); });
    // A payment merged in from another till changes what is due and which lines are paid without
    // changing the lines themselves, so the cart listener above would not catch it.
    data::SettlementMergeRepository::settlementsRevision().listen(this, [this](int) {
        auto refresh = refreshPaymentsFromOtherTill();
        (void)refresh;
    });

    // Back on top after a screen above it closed (Cash Up among them): the day is asked about again.
    if (Navigator* nav = Navigator::instance()) {
        // topChanged also reports changes that have nothing to do with this screen. covered_
        // remembers that another widget was on top, so didPopNext runs once per return and not
        // when the screen first appears.
        connect(nav, &Navigator::topChanged, this, [this](QWidget* top) {
            if (top != this) {
                covered_ = true;
                return;
            }
            if (!covered_)
                return;
            covered_ = false;
            didPopNext();
        });
    }
    // Put off to the event loop because the screen is pushed on the navigator only after it is
    // constructed. Run directly, checkCashUpDay would find another widget on top and give up
    // without asking.
    QTimer::singleShot(0, this, [this] {
        auto checking = startDayCheck();
        (void)checking;
    });
    // The restaurant's kitchen displays are looked for on the LAN, not waited for.
    if (loadOrder_ && pc_.startDisplayScan)
        kdsManager_ = pc_.startDisplayScan();

    auto opening = openSequence();
    (void)opening;
}

// The confirmed advance and the note live in the shared controller, not in the screen. Left there,
// an advance confirmed for one account or a note typed for it would still be set when the next
// payment screen opens.
PaymentScreen::~PaymentScreen()
{
    PaymentController& pc = pc_;
    pc.confirmedAdvance.reset();
    pc.accountRemark.set(QString());
}

// Returns at once when the bill is loaded, and otherwise waits for the signal openSequence emits
// at its end. The screen may be closed during the wait, so a caller has to check its own QPointer
// afterwards, as tenderTap does.
QCoro::Task<> PaymentScreen::opened()
{
    if (!opening_)
        co_return;
    co_await nextEmission(this, &PaymentScreen::openFinished);
}

QString PaymentScreen::printKey() const { return printController_ ? printController_->receiptKey : QString(); }

// A failed day cycle check is only logged, and the gate is asked all the same. The answer is not
// used here, because this call is for the prompt; tenderTap asks again before it takes money.
QCoro::Task<> PaymentScreen::startDayCheck()
{
    // A coroutine outlives the call that started it, and the screen can be deleted while it is
    // suspended. The QPointer lives in the coroutine's frame and turns null in that case, so
    // members are touched after an await only once it has been tested. The other coroutines here
    // follow the same pattern.
    QPointer<PaymentScreen> self(this);
    if (!gate_)
        co_return;
    try {
        co_await gate_->dayCycle().check();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("payment screen: day cycle check failed: %1").arg(QString::fromUtf8(e.what()));
    }
    if (self)
        (void)co_await checkCashUpDay();
}

// Answers whether money may be taken now. It says no while another check is running, while the
// screen is covered, when the screen closes during the prompt, and when the gate blocks. A till
// without a gate and a third-party order pass without a prompt.
QCoro::Task<bool> PaymentScreen::checkCashUpDay()
{
    QPointer<PaymentScreen> self(this);
    if (checkingCashUp_)
        co_return false;
    if (!gate_)
        co_return true;
    // Covered by another screen (Cash Up, opened from an earlier prompt): no prompt over it; the
    // screen asks again once it is back on top.
    if (Navigator* nav = Navigator::instance(); nav && nav->top() != this)
        co_return false;
    if (!isAccountPayment_) {
        if (const MenuListController* cart = pc_.cart(); cart && cart->isThirdPartyOrder())
            co_return true;
    }
    checkingCashUp_ = true;
    // The flag is cleared by a destructor so that every way out, an exception from the gate
    // included, lets the next check run. The QPointer keeps it from writing to a screen that was
    // deleted during the prompt.
    struct Reset {
        QPointer<PaymentScreen> s;
        ~Reset()
        {
            if (s)
                s->checkingCashUp_ = false;
        }
    } reset{self};
    auto gated = gate_->check(this, gateDismissed_);
    const cashup::CashUpGateResult result = co_await std::move(gated);
    if (!self)
        co_return false;
    // A dismissed prompt counts as permission: the result is not "blocked", so true is returned.
    // The dismissal is kept in gateDismissed_ and handed to the gate at each later check on this
    // screen.
    if (result == cashup::CashUpGateResult::dismissed)
        gateDismissed_ = true;
    co_return result != cashup::CashUpGateResult::blocked;
}

// Loads the bill step by step, each step relying on the one before: the remaining amount first,
// then the discount, the healing of a paid order, and the split and items. opening_ stays set
// until the amounts and the line signature are in place, which holds back tender taps and reloads
// in the meantime.
QCoro::Task<> PaymentScreen::openSequence()
{
    QPointer<PaymentScreen> self(this);
    PaymentController& pc = pc_;
    const QString id = orderId_;
    if (loadOrder_ && !isAccountPayment_ && !id.isEmpty()) {
        // A failed load skips the tip reset, the discount and the healing, which all build on what
        // was loaded. The split and items panels are opened even then.
        const bool loaded = co_await pc.remaining().getRemainingAmount(id);
        // A tip typed on an earlier visit that took no payment is not kept: the bill shows none.
        if (loaded && self && !pc.paymentSummary.get().hasPayments()) {
            auto untipped = persistTipAmount(&pc, id, 0.0);  // not awaited
            (void)untipped;
        }
        if (loaded && self)
            co_await pc.discounts().restoreFromOrder(id);
        if (loaded && self)
            co_await pc.settlement().healUnsettledPaidOrder(id);
        if (self)
            co_await openSplitAndItems();
    }
    if (!self)
        co_return;
    if (loadOrder_)
        co_await pc.discounts().fetchHeads();
    if (self && loadOrder_)
        co_await pc.loadPaymentLabels();
    if (!self)
        co_return;
    // The numbers are looked up once now and again whenever the watch reports a change. The watch
    // is set after the first lookup and after the check that the screen still exists, since it is
    // registered on the screen.
    if (!isAccountPayment_ && !id.isEmpty()) {
        co_await resolveDisplayOrderNumber();
        if (!self)
            co_return;
        // The back office's order number arrives after the order was uploaded: the header
        // follows it.
        if (pc.billPrint)
            pc.billPrint->watchBillNumbers(this, [this] {
                auto resolving = resolveDisplayOrderNumber();
                (void)resolving;
            });
    }
    if (isAccountPayment_ && loadOrder_) {
        // Nothing owed: the payment can only be an advance.
        if (pc.remainingAmount.get() <= 0)
            pc.paymentIndex.set(Section::advance);
        // Follows changes in the accounts for as long as the account is being paid, so a booking
        // made elsewhere corrects the balance on view.
        pc.accounts().accountsRevision.listen(this, [this](qint64) {
            auto refreshing = refreshAccountBalance();
            (void)refreshing;
        });
    }
    // The lines as they are now become the baseline for later comparisons. This happens while
    // opening_ is still set, so cart changes up to this point count as part of the opening and
    // cause no rebuild.
    if (const MenuListController* cart = pc_.cart())
        itemsSignature_ = itemsSignature(cart->cartItems.get());
    opening_ = false;
    refreshBalance();
    // Reads the flag and clears it in one step. opening_ has to be false before this call: with it
    // still set, refreshPaymentsFromOtherTill would only raise the flag again and return, and the
    // merged payment would wait for the next one.
    if (std::exchange(mergedWhileOpening_, false)) {
        co_await refreshPaymentsFromOtherTill();
        if (!self)
            co_return;
    }
    if (loadOrder_ && !isAccountPayment_ && !id.isEmpty()) {
        auto rereading = rereadKitchenStamps(self, id);  // not awaited
        (void)rereading;
    }
    // Emitted after the merged payments were taken up, so a tap waiting in opened() goes on with
    // the amounts that include them.
    Q_EMIT openFinished();
}

QCoro::Task<> PaymentScreen::rereadKitchenStamps(QPointer<PaymentScreen> screen, QString id)
{
    // The kitchen tickets sent as the order was placed stamp its lines when they have printed,
    // often after this screen opened: three seconds on, the lines are read again so that the
    // KOT button offers a reprint instead of a second first print. The cart is reloaded only
    // while it still holds this order (another order's unsaved lines stay as they are).
    co_await Clock::instance().delay(kKitchenStampRereadMs);
    // From here on the code uses the passed pointer and not the members of this: the delay leaves
    // plenty of time to close the screen, and the pointer is then null. The id was copied into the
    // coroutine for the same reason.
    if (!screen)
        co_return;
    if (MenuListController* cart = screen->pc_.cart(); cart && cart->orderId.get() == id)
        (void)co_await cart->fetchCartData();
    if (screen)
        (void)co_await screen->pc_.loadPaymentCart(id);
}

// The order id is read before the wait and compared after it. If the shared controller has moved
// to another order meanwhile, the numbers are dropped, so one order's number does not end up in
// another's header. A blank number empties its label, and the listener then hides it.
QCoro::Task<> PaymentScreen::resolveDisplayOrderNumber()
{
    QPointer<PaymentScreen> self(this);
    PaymentController& pc = pc_;
    const QString id = pc.orderId.get();
    if (id.isEmpty() || !pc.billPrint)
        co_return;
    // The header shows the numbers the bill prints, while this order is still the open one.
    const std::shared_ptr<BillPrintPort> port = pc.billPrint;
    // The local shared_ptr keeps the port alive during the wait even if the controller lets go of
    // its own. A failure is reported as recoverable and leaves the header as it was.
    try {
        const BillNumbers numbers = co_await port->billNumbers(id);
        if (self && pc.orderId.get() == id) {
            pc.displayOrderNumber.set(numbers.orderNumber.trimmed());
            pc.displaySerialNumber.set(numbers.tillSerial.trimmed());
        }
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PaymentScreen._resolveDisplayOrderNumber"), ErrorSeverity::recoverable);
    }
}

QCoro::Task<> PaymentScreen::refreshAccountBalance()
{
    QPointer<PaymentScreen> self(this);
    const QString accountId = pc_.accounts().selectedAccountId.get();
    if (!isAccountPayment_ || accountId.isEmpty())
        co_return;
    auto reading = data::runJob(DatabaseHelper::instance(), [accountId](SqliteConnection& c) {
        return data::AccountStore::account(c, accountId);
    });
    auto row = co_await std::move(reading);
    if (!self)
        co_return;
    if (!row) {
        AppErrors::report(row.error().message, QString(), QStringLiteral("PaymentScreen._refreshAccountBalance"),
                          ErrorSeverity::recoverable);
        co_return;
    }
    // Two layers are unpacked here: the job's result was checked above, and the inner value is
    // empty when the account does not exist, which counts as nothing owed. A negative usedLimit,
    // meaning credit, is shown as 0 by the line that sets the amount.
    const double owed = *row ? (**row).value(QStringLiteral("usedLimit")).toDouble(0.0) : 0.0;
    if (std::abs(owed - pc_.remainingAmount.get()) < 0.005)
        co_return;
    pc_.remainingAmount.set(std::max(owed, 0.0));
    pc_.notice.show(QStringLiteral("Account updated"));
}

// After an account payment the screen replaces itself and returns early: the new screen runs its
// own load and day check from its constructor, so restoring the order or asking here as well would
// do the work twice.
void PaymentScreen::didPopNext()
{
    // An account was paid from a screen opened over this one, which left the shared payment
    // state in account mode: this order's screen opens afresh.
    if (!isAccountPayment_ && pc_.accountMode.get()) {
        auto reopening = reopenAfterAccountPayment();
        (void)reopening;
        return;
    }
    // The register of the screens on view and the closed-elsewhere check follow the top of the
    // navigator on their own.
    auto restoring = restoreOrderContext();
    (void)restoring;
    auto checking = checkCashUpDay();
    (void)checking;
}

// Puts the shared cart and controller back on this order after another screen has used them.
// Nothing is reloaded when both ids and the line signature still match, so a plain visit to
// another screen costs no database read.
QCoro::Task<> PaymentScreen::restoreOrderContext()
{
    QPointer<PaymentScreen> self(this);
    if (isAccountPayment_ || !loadOrder_ || pc_.accountMode.get() || orderId_.isEmpty())
        co_return;
    MenuListController* cart = pc_.cart();
    if (!cart)
        co_return;
    // A tender in progress: try again in a second.
    if (paymentRunning_ || pc_.dispatch().busy()) {
        // The amounts must not change under a running tender, so the whole check is repeated
        // later. The screen is the timer's context object, so a closed screen ends the retries.
        QTimer::singleShot(1000, this, [this] {
            auto again = restoreOrderContext();
            (void)again;
        });
        co_return;
    }
    // Another screen opened another order, or changed this one's lines: the cart goes back to
    // this order and the bill follows it.
    if (cart->orderId.get() == orderId_ && pc_.orderId.get() == orderId_ && itemsSignature(cart->cartItems.get()) == itemsSignature_)
        co_return;
    qDebug().noquote() << QStringLiteral("payment screen: back on view for %1, the cart held %2").arg(orderId_, cart->orderId.get());
    // Both ids are set before the fetch, which takes no order id of its own. In the other order
    // the lines of the previously open order would be read and the bill rebuilt from them.
    cart->orderId.set(orderId_);
    pc_.orderId.set(orderId_);
    (void)co_await cart->fetchCartData();
    if (self)
        co_await rebuildBillFromCart();
}

// Replaces this screen by a fresh one for the same order, unless the order was closed on another
// till, in which case the sync port has told the user and the screen is left alone.
QCoro::Task<> PaymentScreen::reopenAfterAccountPayment()
{
    QPointer<PaymentScreen> self(this);
    const QString id = orderId_;
    MenuListController* cart = pc_.cart();
    if (cart && cart->ports().orderSync) {
        const std::shared_ptr<cartport::OrderSyncPort> sync = cart->ports().orderSync;
        auto check = sync->blockIfClosedElsewhere(id);  // shows the closed-elsewhere dialog itself
        if (co_await std::move(check))
            co_return;
    }
    if (!self)
        co_return;
    // Account mode is switched off before the new screen is built, because its constructor already
    // picks the tenders by that mode and would leave out Pay Later, Account and Tip.
    pc_.accountMode.set(false);
    if (cart)
        cart->orderId.set(id);
    // If something else is on top by now, replacing the top would remove the wrong screen. Account
    // mode is already off, so the next return to this screen takes the normal path through
    // restoreOrderContext.
    Navigator* nav = Navigator::instance();
    if (!nav || nav->top() != this)
        co_return;
    auto* next = new PaymentScreen(pc_, id, false, loadOrder_, gate_);
    // The undo flag belongs to the screen and not to the controller, so it is carried over by
    // hand. It is passed on only if it was set, since an unset flag makes isUndoSettlement follow
    // the cart.
    if (undoSettlement_)
        next->setUndoSettlement(*undoSettlement_);
    nav->replaceTop(next, Navigator::routeOf(this));
}

// Runs at the end of the debounce and passes a change on to the rebuild only if it concerns this
// order's live lines. During the opening it does nothing, because openSequence loads the bill
// itself and records the baseline.
QCoro::Task<> PaymentScreen::reloadBillIfItemsChanged()
{
    if (opening_ || isAccountPayment_ || !loadOrder_)
        co_return;
    const MenuListController* cart = pc_.cart();
    if (!cart)
        co_return;
    const MenuListController& menu = *cart;
    // The bill is never rebuilt from a cart of another order, or one another screen emptied;
    // lines that did not change leave it as it is.
    if (menu.orderId.get() != orderId_ || menu.cartItems.get().isEmpty())
        co_return;
    if (itemsSignature(menu.cartItems.get()) == itemsSignature_)
        co_return;
    // A tender in progress: try again in a second.
    if (paymentRunning_ || pc_.dispatch().busy()) {
        // The retry restarts the debounce timer instead of calling the rebuild, so the next check
        // comes 1000 + 400 ms later, or later still if more changes arrive, and passes through all
        // the conditions again.
        QTimer::singleShot(1000, this, [this] { cartDebounce_->start(); });
        co_return;
    }
    co_await rebuildBillFromCart();
}

// Recomputes the amounts and then the lines of the payment from the order as it stands. Callers
// have made sure that the cart holds this order; that is not checked again here.
QCoro::Task<> PaymentScreen::rebuildBillFromCart()
{
    QPointer<PaymentScreen> self(this);
    // Taken first, so that a change arriving during the rebuild is seen by the next check.
    if (const MenuListController* cart = pc_.cart())
        itemsSignature_ = itemsSignature(cart->cartItems.get());
    const QString id = orderId_;
    pc_.unlockSplitBasis();
    auto reloaded = pc_.remaining().getRemainingAmount(id);
    co_await std::move(reloaded);
    if (self)
        (void)co_await pc_.loadPaymentCart(id);
    if (self)
        refreshBalance();
}

// Takes up a payment that was merged from another till. The lines are read first, then the amount
// due, the paid lines and the split, with a check after each wait that the screen is still there.
QCoro::Task<> PaymentScreen::refreshPaymentsFromOtherTill()
{
    QPointer<PaymentScreen> self(this);
    if (isAccountPayment_ || !loadOrder_)
        co_return;
    // The screen may have read the paid units already: the payment is taken up once it has opened.
    if (opening_) {
        // Several merges during the opening need only one refresh, so a flag is enough.
        // openSequence takes it up once the screen has loaded.
        mergedWhileOpening_ = true;
        co_return;
    }
    const MenuListController* cart = pc_.cart();
    if (!cart || cart->orderId.get() != orderId_)
        co_return;
    // A tender in progress: try again in a second.
    if (paymentRunning_ || pc_.dispatch().busy()) {
        QTimer::singleShot(1000, this, [this] {
            auto again = refreshPaymentsFromOtherTill();
            (void)again;
        });
        co_return;
    }
    const QString id = orderId_;
    // An empty cart is not loaded into the payment, but the amount due, the paid lines and the
    // split are still refreshed.
    if (!cart->cartItems.get().isEmpty())
        (void)co_await pc_.loadPaymentCart(id);
    if (!self)
        co_return;
    auto reloaded = pc_.remaining().getRemainingAmount(id);
    co_await std::move(reloaded);
    if (!self)
        co_return;
    const bool dropped = co_await pc_.refreshPaidItemIdsFromOtherTill(id);
    if (!self)
        co_return;
    co_await pc_.restoreSplitCount(id);
    if (!self)
        co_return;
    // The balance is redrawn before the notice, so the message about lines paid elsewhere appears
    // beside figures that already reflect it.
    refreshBalance();
    if (dropped)
        pc_.notice.show(PaymentController::kItemsPaidElsewhereMessage);
}

// Loads the lines before the split count and the paid ids, and chooses the section last, when its
// panel has something to show.
QCoro::Task<> PaymentScreen::openSplitAndItems()
{
    QPointer<PaymentScreen> self(this);
    PaymentController& pc = pc_;
    const QString id = orderId_;
    (void)co_await pc.loadPaymentCart(id);
    if (!self)
        co_return;
    co_await pc.restoreSplitCount(id);
    if (!self)
        co_return;
    (void)co_await pc.loadPaidItemIds(id);
    if (!self)
        co_return;
    // An order first paid by its lines goes on by its lines.
    const auto paid = co_await pc.isSomeAmountPaid(id);
    // The stored section is the singular "item" in any case, unlike the tab title "Items". Without
    // an answer, a payment or a section name, the section stays as it was.
    if (self && paid && paid->isPaid && paid->section.value_or(QString()).toLower() == QLatin1String("item"))
        pc.paymentIndex.set(Section::items);
}

// Lays out the header, the tender side and the section side, then draws the first state. The
// refresh calls come last because they pick tabs, panels and buttons that the two build functions
// create.
void PaymentScreen::buildUi()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#PaymentScreen { background: white; }"));

    // Header: title, order number, close.
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("paymentHeader"));
    header->setStyleSheet(QStringLiteral("#paymentHeader { background: %1; } QLabel { color: white; }").arg(AppColor::mainColor().name()));
    header->setFixedHeight(60);
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(4, 0, 8, 0);
    // The navigation drawer.
    auto* menu = new QPushButton(QStringLiteral("☰"));
    menu->setObjectName(QStringLiteral("paymentMenu"));
    menu->setToolTip(QStringLiteral("Menu"));
    menu->setFixedSize(52, 52);
    menu->setCursor(Qt::PointingHandCursor);
    menu->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; font-size: 24px; border: none; }"));
    menu->setEnabled(static_cast<bool>(pc_.openDrawer));
    connect(menu, &QPushButton::clicked, this, [this] {
        if (pc_.openDrawer)
            pc_.openDrawer(this);
    });
    h->addWidget(menu);
    auto* title = new QLabel(QStringLiteral("Payment"));
    title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
    h->addWidget(title);
    if (!isPhone(this))
        h->addStretch(1);
    orderNumber_ = new QLabel;
    orderNumber_->setObjectName(QStringLiteral("paymentOrderNumber"));
    orderNumber_->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    // The Ignored policy keeps a long order number from demanding width: the label takes what the
    // header leaves and the menu and close buttons keep their place.
    orderNumber_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    orderNumber_->setAlignment(Qt::AlignCenter);
    serialNumber_ = new QLabel;
    serialNumber_->setObjectName(QStringLiteral("paymentSerialNumber"));
    serialNumber_->setStyleSheet(QStringLiteral("font-size: 14px; color: #E0E0E0;"));
    serialNumber_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    serialNumber_->setAlignment(Qt::AlignCenter);
    auto* numbers = new QVBoxLayout;
    numbers->setSpacing(0);
    numbers->addStretch(1);
    numbers->addWidget(orderNumber_);
    numbers->addWidget(serialNumber_);
    numbers->addStretch(1);
    // Both labels start hidden and are shown by the listeners in the constructor once a number
    // arrives, so the header has no blank line before that.
    orderNumber_->hide();
    serialNumber_->hide();
    if (isPhone(this)) {
        // A phone gives the numbers all the width beside the title, on two lines when needed.
        orderNumber_->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
        orderNumber_->setWordWrap(true);
        orderNumber_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        serialNumber_->setStyleSheet(QStringLiteral("font-size: 12px; color: #E0E0E0;"));
        serialNumber_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        h->addSpacing(8);
        h->addLayout(numbers, 1);
    } else {
        h->addLayout(numbers, 2);
        h->addStretch(1);
    }
    auto* closeButton = new QPushButton(QStringLiteral("✕"));
    closeButton->setObjectName(QStringLiteral("paymentClose"));
    closeButton->setFixedSize(52, 52);
    closeButton->setCursor(Qt::PointingHandCursor);
    closeButton->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; font-size: 24px; border: none; }"));
    // Popping is right only while this screen is the navigator's top, since pop would otherwise
    // remove a different one. A screen used without the navigator just closes as a window.
    connect(closeButton, &QPushButton::clicked, this, [this] {
        if (Navigator* nav = Navigator::instance(); nav && nav->top() == this)
            nav->pop();
        else
            close();
    });
    h->addWidget(closeButton);
    root->addWidget(header);

    auto* body = new QWidget;
    const bool phone = isPhone(this);
    auto* bodyLayout = new QBoxLayout(phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    QWidget* left = buildLeftPanel();
    QWidget* right = buildRightPanel();
    if (phone) {
        bodyLayout->addWidget(left);
        bodyLayout->addWidget(right, 1);
    } else {
        // A fifth of the screen, but not under 220 pixels: a width of 1920 gives 384, while 1024
        // would give 204 and gets 220.
        left->setFixedWidth(std::max(220, Dimen::screenOf(this).width() / 5));
        bodyLayout->addWidget(left);
        bodyLayout->addWidget(right, 1);
    }
    root->addWidget(body, 1);

    // The busy overlay is a child of the screen but in no layout, so that it can lie over
    // everything. setPaymentRunning gives it its size each time it is used.
    overlay_ = new QWidget(this);
    overlay_->setObjectName(QStringLiteral("paymentBusy"));
    overlay_->setStyleSheet(QStringLiteral("#paymentBusy { background: rgba(0, 0, 0, 66); }"));
    auto* spinnerLayout = new QVBoxLayout(overlay_);
    auto* spinner = new QLabel(QStringLiteral("Settling…"));
    spinner->setStyleSheet(QStringLiteral("color: white; font-size: 22px; font-weight: bold;"));
    spinner->setAlignment(Qt::AlignCenter);
    spinnerLayout->addWidget(spinner);
    overlay_->hide();
    refreshSections();
    refreshBalance();
}

QWidget* PaymentScreen::buildLeftPanel()
{
    const bool phone = isPhone(this);
    auto* left = new QWidget;
    left->setObjectName(QStringLiteral("paymentLeft"));
    left->setStyleSheet(QStringLiteral("#paymentLeft { background: #263238; }"));
    auto* v = new QVBoxLayout(left);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(10);

    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("balanceCard"));
    card->setStyleSheet(QStringLiteral("#balanceCard { background: %1; border-radius: 12px; } QLabel { color: white; }")
                            .arg(AppColor::mainColor().name()));
    auto* cv = new QVBoxLayout(card);
    auto* captionRow = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Balance"));
    caption->setStyleSheet(QStringLiteral("font-size: 16px;"));
    captionRow->addWidget(caption, 1);
    // The order's tenders so far.
    auto* history = new QPushButton;
    history->setObjectName(QStringLiteral("paymentHistory"));
    history->setToolTip(QStringLiteral("Payment History"));
    history->setCursor(Qt::PointingHandCursor);
    history->setFixedSize(40, 40);
    history->setIcon(QIcon(assets::tinted(assets::icon("info"), QSize(26, 26), Qt::white)));
    history->setIconSize(QSize(26, 26));
    history->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    connect(history, &QPushButton::clicked, this, [this] { showPaymentHistoryDialog(); });
    captionRow->addWidget(history, 0, Qt::AlignTop);
    balance_ = new QLabel;
    balance_->setObjectName(QStringLiteral("balanceAmount"));
    balance_->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: bold;"));
    balance_->setWordWrap(true);
    cv->addLayout(captionRow);
    cv->addWidget(balance_);
    v->addWidget(card);

    tenderList_ = new QWidget;
    tenderList_->setStyleSheet(QStringLiteral("background: transparent;"));
    // Every tender has its button; which of them show follows the account mode, the section and
    // the store (refreshTenders).
    const QStringList labels{QStringLiteral("Cash"),  QStringLiteral("Card"),    QStringLiteral("Pay Later"),
                             QStringLiteral("Other"), QStringLiteral("Account"), QStringLiteral("Tip")};
    // The grid starts empty and the buttons are only collected below; refreshTenders places the
    // ones that apply. It returns early without a grid, so the grid has to exist before that first
    // call.
    tenderGrid_ = new QGridLayout(tenderList_);
    tenderGrid_->setContentsMargins(0, 0, 0, 0);
    tenderGrid_->setSpacing(8);
    const MenuListController* cart = pc_.cart();
    const QString device = cart ? cart->tillDeviceType.get() : QString();
    for (const QString& label : labels) {
        // A tender this device refuses is painted grey but stays enabled: the tap goes through
        // tenderTap, which asks deviceRefusal again and shows the reason. The colour is chosen
        // once, when the panel is built.
        const bool grey = !deviceRefusal(label, device).isEmpty();
        QColor fill = label == QLatin1String("Cash") ? QColor(0x2E, 0x7D, 0x32) : QColor(0x37, 0x47, 0x4F);
        if (grey)
            fill = QColor(0x9E, 0x9E, 0x9E);
        QPushButton* b = pill(label, fill, QStringLiteral("tender-") + QString(label).remove(QLatin1Char(' ')));
        b->setStyleSheet(b->styleSheet().replace(QStringLiteral("border-radius: 26px"), QStringLiteral("border-radius: 10px")));
        b->setMinimumHeight(phone ? 48 : 60);
        connect(b, &QPushButton::clicked, this, [this, label] { paymentModeTap(label); });
        if (phone)
            b->setMinimumWidth(0);
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The parent is set by hand because hidden buttons are in no layout. It ties their
        // lifetime to the list, and it keeps refreshTenders from opening a button as a window of
        // its own, since that shows a button before adding it to the grid.
        b->setParent(tenderList_);
        b->hide();
        tenderButtons_ << b;
    }
    refreshTenders();
    if (phone) {
        v->addWidget(tenderList_);
    } else {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setStyleSheet(QStringLiteral("background: transparent;"));
        auto* holder = new QWidget;
        auto* hv = new QVBoxLayout(holder);
        hv->setContentsMargins(0, 0, 0, 0);
        hv->addWidget(tenderList_);
        hv->addStretch(1);
        scroll->setWidget(holder);
        v->addWidget(scroll, 1);
    }

    remarkBox_ = new QPushButton;
    remarkBox_->setObjectName(QStringLiteral("accountRemarkBox"));
    remarkBox_->setCursor(Qt::PointingHandCursor);
    remarkBox_->setMinimumHeight(52);
    remarkBox_->setStyleSheet(QStringLiteral("QPushButton#accountRemarkBox { background: white; border-radius: 10px; border: none; }"));
    auto* remarkRow = new QHBoxLayout(remarkBox_);
    remarkRow->setContentsMargins(10, 6, 10, 6);
    auto* noteIcon = new QLabel(QStringLiteral("\u270E"));
    noteIcon->setStyleSheet(QStringLiteral("color: #616161; font-size: 18px;"));
    remarkRow->addWidget(noteIcon, 0, Qt::AlignTop);
    remarkText_ = new QLabel;
    remarkText_->setObjectName(QStringLiteral("accountRemarkText"));
    remarkText_->setWordWrap(true);
    // Room for two lines of text plus 4 pixels, so a long note is cut off instead of pushing the
    // tenders out of the panel. The full text stays in the controller and shows in the editor.
    remarkText_->setMaximumHeight(2 * remarkText_->fontMetrics().lineSpacing() + 4);
    remarkText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    remarkRow->addWidget(remarkText_, 1);
    connect(remarkBox_, &QPushButton::clicked, this, [this] {
        auto editing = editAccountRemark();
        Q_UNUSED(editing);
    });
    v->addWidget(remarkBox_);
    refreshRemark();
    return left;
}

// All buttons are taken out and the shown ones put back in sequence, so a hidden tender leaves no
// gap. On a phone's two columns an order's Cash, Card, Pay Later and Other fill two rows; in
// account mode Pay Later goes and Other moves to row 1, column 0.
void PaymentScreen::refreshTenders()
{
    if (!tenderGrid_)
        return;
    const bool accountMode = pc_.accountMode.get();
    const int section = pc_.paymentIndex.get();
    const MenuListController* cart = pc_.cart();
    const bool tips = cart && cart->restaurantDetail.get().tip.value_or(false);
    const int columns = isPhone(this) ? 2 : 1;
    for (QPushButton* b : tenderButtons_)
        tenderGrid_->removeWidget(b);
    int shown = 0;
    for (QPushButton* b : tenderButtons_) {
        // The button's text is also the key of its tender, here and in tenderTap. A changed or
        // translated caption would drop out of these comparisons.
        const QString label = b->text();
        bool show = true;
        if (label == QLatin1String("Pay Later"))
            show = !accountMode;
        else if (label == QLatin1String("Account"))
            show = !accountMode && section == Section::remainder;  // the whole remainder is charged
        else if (label == QLatin1String("Tip"))
            show = !accountMode && tips;
        b->setVisible(show);
        if (show) {
            tenderGrid_->addWidget(b, shown / columns, shown % columns);
            ++shown;
        }
    }
}

QStringList PaymentScreen::shownTenders() const
{
    QStringList out;
    // isHidden reports whether the button itself was hidden, and not whether it is on screen, so
    // the list is right even before the screen is shown or while the whole tender list is hidden.
    for (const QPushButton* b : tenderButtons_)
        if (!b->isHidden())
            out << b->text();
    return out;
}

// The grey "Note (optional)" exists only in the label. The remark in the controller stays empty,
// so the placeholder cannot be stored as a note.
void PaymentScreen::refreshRemark()
{
    if (!remarkBox_)
        return;
    remarkBox_->setVisible(pc_.accountMode.get());
    const QString note = pc_.accountRemark.get().trimmed();
    remarkText_->setText(note.isEmpty() ? QStringLiteral("Note (optional)") : note);
    remarkText_->setStyleSheet(note.isEmpty() ? QStringLiteral("color: #9E9E9E; font-size: 14px;")
                                              : QStringLiteral("color: #212121; font-size: 14px;"));
}

// Opens the note editor, one at a time. Save, or submitting inside the field, closes it with the
// text; Clear closes it with an empty one; Cancel dismisses it.
QCoro::Task<> PaymentScreen::editAccountRemark()
{
    if (editingRemark_)
        co_return;
    editingRemark_ = true;
    QPointer<PaymentScreen> self(this);
    auto* field = new AccountNoteField(pc_.accountRemark.get(), true, true);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(field);
    AppDialogOptions options;
    // 36 % of the screen's width but at least 360 pixels: 1280 gives 460, while 800 would give 288
    // and gets 360.
    options.maxWidth = std::max(360, static_cast<int>(width() * 0.36));
    options.actions = {AppDialogAction::closeWith(QStringLiteral("Clear"), QString(), QColor(0x9E, 0x9E, 0x9E)),
                       AppDialogAction{QStringLiteral("Cancel"), [](DialogRoute& dialog) { dialog.dismiss(); }, QColor(0x9E, 0x9E, 0x9E)},
                       AppDialogAction{QStringLiteral("Save"), [field](DialogRoute& dialog) { dialog.closeWith(field->text()); }, std::nullopt}};
    QPointer<DialogRoute> route = AppDialog::open(body, this, QStringLiteral("Payment note"), options);
    connect(field, &AccountNoteField::submitted, route, [route](const QString& text) {
        if (route)
            route->closeWith(text);
    });
    const DialogResult answer = co_await DialogRoute::answer(route);
    if (!self)
        co_return;
    editingRemark_ = false;
    // An empty QString still makes a valid QVariant, so Clear passes this test and empties the
    // note, whereas a dismissed dialog gives no valid answer and leaves the old note. A text that
    // cleanRemark rejects also ends up as an empty note.
    if (answer && answer->isValid())
        pc_.accountRemark.set(settlement::AccountTransactionService::cleanRemark(answer->toString()).value_or(QString()));
}

// The keys only change the controller. The display follows through the calcDisplayAmount listener,
// which calls refreshBalance, so a key must not write to the label itself.
QWidget* PaymentScreen::buildKeypad()
{
    auto* pad = new QWidget;
    auto* v = new QVBoxLayout(pad);
    keypadDisplay_ = new QLabel;
    keypadDisplay_->setObjectName(QStringLiteral("keypadDisplay"));
    keypadDisplay_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    keypadDisplay_->setMinimumHeight(56);
    keypadDisplay_->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: bold; border: 1px solid #BDBDBD; "
                                                 "border-radius: 8px; padding: 0 12px;"));
    v->addWidget(keypadDisplay_);
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    // As the discount keypad: 7 8 9 on top, then 4 5 6, 1 2 3, and 0, the point and clear.
    const QStringList keys{QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("4"),
                           QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("2"),
                           QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("."), QStringLiteral("C")};
    for (int i = 0; i < keys.size(); ++i) {
        const QString key = keys[i];
        auto* b = new QPushButton(key);
        b->setObjectName(QStringLiteral("key-") + key);
        b->setMinimumHeight(52);
        b->setStyleSheet(QStringLiteral("QPushButton { font-size: 22px; font-weight: bold; background: #ECEFF1; "
                                        "border-radius: 8px; } QPushButton:pressed { background: #CFD8DC; }"));
        // The point is sent as -1, a value no digit can have; the digits are sent as their own
        // number.
        connect(b, &QPushButton::clicked, this, [this, key] {
            PaymentController& pc = pc_;
            if (key == QLatin1String("C")) {
                // The clear key drops a chosen quick percentage too, as on the discount keypad.
                pc.discountApplied.set(false);
                pc.discountPreset.set(QString());
                pc.clearKeypad();
            }
            else if (key == QLatin1String("."))
                pc.calculations(-1);
            else
                pc.calculations(key.toInt());
        });
        // Three keys to a row by index: "0" is number 9 and lands in row 3, column 0, with the
        // point and the clear key beside it.
        grid->addWidget(b, i / 3, i % 3);
    }
    v->addLayout(grid);
    v->addStretch(1);
    return pad;
}

// Builds the section tabs, the amount due, the stacked panels and the bill actions. Which tabs and
// buttons exist is settled here; which of them show later is decided by refreshSections and
// refreshBalance.
QWidget* PaymentScreen::buildRightPanel()
{
    auto* right = new QWidget;
    auto* v = new QVBoxLayout(right);
    v->setContentsMargins(12, 10, 12, 10);
    v->setSpacing(8);

    // The tabs scroll sideways when they do not fit (a phone).
    auto* tabStrip = new QWidget;
    auto* tabs = new QHBoxLayout(tabStrip);
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(8);
    QList<int> offered;
    if (isAccountPayment_) {
        offered = {Section::partial, Section::remainder, Section::advance};
    } else {
        offered = {Section::split, Section::items, Section::partial, Section::remainder};
        // Discounts and coupons only for staff with the discount right.
        if (DrawerAccess::currentAllowsAction(ActionPermission::discount))
            offered << Section::discount << Section::coupon;
    }
    for (int section : offered) {
        auto* tab = new QPushButton(kSectionTitles[section]);
        tab->setObjectName(QStringLiteral("section-") + kSectionTitles[section]);
        tab->setCheckable(true);
        // refreshSections reads this property to find the tab of the current section, so it has to
        // hold the Section value and not the tab's position, which differs on an account payment.
        tab->setProperty("section", section);
        tab->setMinimumHeight(48);
        tab->setMinimumWidth(isPhone(this) ? 96 : 120);
        tab->setStyleSheet(QStringLiteral("QPushButton { font-size: 16px; font-weight: bold; border-radius: 24px; "
                                          "background: #ECEFF1; color: #37474F; padding: 0 16px; } "
                                          "QPushButton:checked { background: %1; color: white; }")
                               .arg(AppColor::mainColor().name()));
        // The tab is at least as wide as its text, so the strip grows past the visible width and
        // scrolls instead of cutting the titles.
        tab->setMinimumWidth(std::max(tab->minimumWidth(), tab->sizeHint().width()));
        connect(tab, &QPushButton::clicked, this, [this, section] {
            // The discount side checks its own refusals (a tip, a payment) before it opens.
            if (section == Section::discount || section == Section::coupon || section == Section::advance) {
                sectionTap(section);
                return;
            }
            // A click has already toggled the checkable tab. Redrawing from paymentIndex undoes
            // that, so a refused or cancelled choice leaves the right tab marked, and an accepted
            // one moves the mark through the paymentIndex listener.
            refreshSections();  // the tab shows the chosen section until the choice is made
            auto chosen = chooseSection(pc_, section, isAccountPayment_, isUndoSettlement(),
                                        isAccountPayment_ ? QString() : orderId_);
            (void)chosen;
        });
        sectionTabs_ << tab;
        tabs->addWidget(tab);
    }
    tabs->addStretch(1);
    // More tabs than the width holds scroll sideways.
    auto* tabScroll = new QScrollArea;
    tabScroll->setObjectName(QStringLiteral("sectionTabs"));
    tabScroll->setFrameShape(QFrame::NoFrame);
    tabScroll->setWidgetResizable(true);
    tabScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tabScroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The extra 14 pixels leave room for the horizontal scroll bar, which appears when the tabs do
    // not fit and would otherwise cover them.
    tabScroll->setFixedHeight(tabStrip->sizeHint().height() + 14);
    tabScroll->setWidget(tabStrip);
    v->addWidget(tabScroll);
    tabScroll_ = tabScroll;

    dueLabel_ = new QLabel;
    dueLabel_->setObjectName(QStringLiteral("amountDue"));
    dueLabel_->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold; color: #212121;"));
    v->addWidget(dueLabel_);

    panels_ = new QStackedWidget;
    // The balance to pay, on an account payment as on an order's.
    auto* remainder = new RemainderPanel(pc_);
    if (!isAccountPayment_) {
        // The remainder card's close mark, once confirmed, takes the discount or coupon off the order.
        PaymentController* pc = &pc_;
        connect(remainder, &RemainderPanel::removeDiscountConfirmed, this, [pc] {
            auto removing = pc->discounts().clearDiscountCoupon();  // not awaited: it says what it did
            (void)removing;
        });
    }
    QWidget* remainderPanel = remainder;
    auto* partialPanel = new QWidget;
    auto* pv = new QHBoxLayout(partialPanel);
    pv->setContentsMargins(0, 0, 0, 0);
    QWidget* pad = buildKeypad();
    pad->setMaximumWidth(420);
    pv->addWidget(pad, 1);
    if (!isPhone(this))
        pv->addWidget(new LivePaymentSummaryPanel(pc_, true), 1);
    // The order of these calls fixes the stack positions that refreshSections uses as plain
    // numbers: remainder 0, partial 1, split 2, items 3. The discount panels come after them and
    // are found through indexOf, so a new panel must not be put in before them.
    panels_->addWidget(remainderPanel);
    panels_->addWidget(partialPanel);
    if (!isAccountPayment_) {
        panels_->addWidget(new SplitPanel(pc_, orderId_, isPhone(this)));
        panels_->addWidget(new ItemsPanel(pc_, isPhone(this)));
    }
    addDiscountPanels();
    if (isPhone(this)) {
        // On a phone the section's panel scrolls under the tabs.
        auto* panelScroll = new QScrollArea;
        panelScroll->setObjectName(QStringLiteral("sectionPanelScroll"));
        panelScroll->setFrameShape(QFrame::NoFrame);
        panelScroll->setWidgetResizable(true);
        panelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        panelScroll->setWidget(panels_);
        v->addWidget(panelScroll, 1);
    } else {
        v->addWidget(panels_, 1);
    }

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(10);
    // A phone has no width for every bill action in one row: those that come and go with the
    // section and the print queue take a second row.
    const bool phone = isPhone(this);
    // On a wide screen this is the same layout as the first row, so the code below can add to
    // "second" in both cases. It is added to the panel at the end only if it is a row of its own.
    QHBoxLayout* second = phone ? new QHBoxLayout : bottom;
    second->setSpacing(10);
    QPushButton* clear = pill(QStringLiteral("Clear Balance"), QColor(0x6A, 0x1B, 0x9A), QStringLiteral("clearBalance"));
    connect(clear, &QPushButton::clicked, this, [this] { clearBalanceTap(); });
    clearBalanceButton_ = clear;
    bottom->addWidget(clear);
    // Left to right: the write-off, the complimentary, then at the right end the bill actions.
    if (!isAccountPayment_ && !phone)
        addComplementaryButton(bottom);
    bottom->addStretch(1);
    if (!isAccountPayment_) {
        auto* billActions = new BillActions(pc_, orderId_, this, printController_);
        bottom->addWidget(billActions->viewBill());
        // A pre-paid order goes to the kitchen once it is paid: no kitchen ticket before.
        const MenuListController* cart = pc_.cart();
        // The button belongs to BillActions and exists either way. For a pre-paid order it goes
        // into no layout, so it has to be hidden or it could show at an arbitrary place.
        if (!(cart && cart->isPrePaidOrder()))
            bottom->addWidget(billActions->printKotButton());
        else
            billActions->printKotButton()->hide();
        if (phone)
            addComplementaryButton(second);
        // Shows itself once the order has a kitchen ticket in the print queue.
        if (pc_.printQueue) {
            auto* kotLogs = new printlog::OrderPrintLogButton(orderId_, printlog::OrderPrintLogService(DatabaseHelper::instance()),
                                                              *pc_.printQueue);
            if (!phone)
                kotLogs->setMinimumWidth(170);
            second->addWidget(kotLogs);
        }
    }
    // The spacers get no stretch and each button gets 1, so the buttons of a row share its width
    // equally. Their own size hints are ignored, since the sum of them could be wider than the
    // phone.
    if (phone) {
        // A phone shares its width among the bill actions of each row.
        for (QHBoxLayout* row : {bottom, second})
            for (int i = 0; i < row->count(); ++i)
                if (row->itemAt(i)->spacerItem())
                    row->setStretch(i, 0);
                else if (auto* b = qobject_cast<QPushButton*>(row->itemAt(i)->widget())) {
                    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
                    // Works on the literals set in pill(); a button with another style is left as
                    // it is.
                    b->setStyleSheet(b->styleSheet().replace(QStringLiteral("padding: 0 18px"), QStringLiteral("padding: 0 6px"))
                                         .replace(QStringLiteral("font-size: 16px"), QStringLiteral("font-size: 14px")));
                    row->setStretch(i, 1);
                } else if (QWidget* w = row->itemAt(i)->widget()) {
                    w->setSizePolicy(QSizePolicy::Ignored, w->sizePolicy().verticalPolicy());
                    row->setStretch(i, 1);
                }
    }
    v->addLayout(bottom);
    if (second != bottom)
        v->addLayout(second);
    return right;
}

// Brings everything that depends on the section in line with paymentIndex: tabs, panel,
// complimentary button and tenders, then the amounts. It can be called again without harm, which
// the tab click relies on to undo its own toggle.
void PaymentScreen::refreshSections()
{
    const int section = pc_.paymentIndex.get();
    for (QPushButton* tab : sectionTabs_)
        tab->setChecked(tab->property("section").toInt() == section);
    // The chosen tab is scrolled into view (on a phone the row is wider than the screen), once
    // the row has its size.
    QTimer::singleShot(0, this, [this] {
        for (QPushButton* tab : sectionTabs_)
            if (tab->isChecked() && tabScroll_)
                tabScroll_->ensureWidgetVisible(tab, 12, 0);
    });
    if (panels_) {
        // Sections without a panel of their own fall back to 0, the remainder. Split and items are
        // tested together with the account flag because an account screen does not add those two
        // panels, so 2 and 3 would mean something else or nothing.
        int panel = section == Section::partial ? 1 : 0;
        if (!isAccountPayment_ && section == Section::split)
            panel = 2;
        else if (!isAccountPayment_ && section == Section::items)
            panel = 3;
        // Asked last so that a panel registered for the section wins over the fixed numbers.
        if (QWidget* discountSide = sectionPanel(section))
            panel = panels_->indexOf(discountSide);
        panels_->setCurrentIndex(panel);
    }
    // On the bottom row beside the remainder (an order has no Advance section).
    if (complementaryButton_)
        complementaryButton_->setVisible(ComplimentaryDialog::visibleOn(section) && !pc_.accountMode.get() &&
                                         (section == Section::remainder || section == Section::advance));
    // No tender can be tapped on the Discount and Coupon sections.
    if (tenderList_)
        tenderList_->setVisible(section != Section::discount && section != Section::coupon);
    refreshTenders();
    refreshBalance();
}

// Writes the amounts from the controller into the labels and decides on the write-off button. The
// listeners of the remaining amount and both keypad values lead here.
void PaymentScreen::refreshBalance()
{
    PaymentController& pc = pc_;
    if (balance_)
        balance_->setText(pc.moneyText(pc.remainingAmount.get()));
    if (dueLabel_)
        dueLabel_->setText(QStringLiteral("Amount Due: ") + pc.moneyText(pc.remainingAmount.get()));
    if (keypadDisplay_)
        keypadDisplay_->setText(pc.currencySymbol() + screenFixed2(pc.calcDisplayAmount.get()));
    if (clearBalanceButton_) {
        // The typed part may exceed the balance by no more than half a cent, to allow for floating
        // point. With 20.00 due, 20.00 keeps the button and 20.01 hides it; outside the partial
        // section the typed value does not matter.
        const bool partialOk = pc.paymentIndex.get() != Section::partial || pc.calcAmount.get() - pc.remainingAmount.get() <= 0.005;
        clearBalanceButton_->setVisible(pc.accountMode.get() && pc.paymentIndex.get() != Section::advance &&
                                        pc.remainingAmount.get() > 0 && partialOk);
    }
}

// The flag does more than show the overlay: it refuses further tender taps and makes the reload
// functions wait. Every start therefore needs its matching end, on failure too.
void PaymentScreen::setPaymentRunning(bool running)
{
    paymentRunning_ = running;
    // No layout resizes the overlay, so it is fitted to the screen's current size here and then
    // raised above the panels.
    overlay_->setGeometry(rect());
    overlay_->setVisible(running);
    if (running)
        overlay_->raise();
}

// Two flags cover two stretches: tenderTapRunning_ lasts from the tap until the dialog is open or
// the dispatch has returned, and paymentRunning_ lasts while a tender is settled. The coroutine
// sets its flag before its first wait, so a second tap already finds it.
void PaymentScreen::paymentModeTap(const QString& label)
{
    if (paymentRunning_ || tenderTapRunning_)
        return;
    auto tap = tenderTap(label);
    (void)tap;
}

// Takes a tap from its checks to its dialog or dispatch. The order is: bill loaded, network for
// cards, open trading day, account rules, device refusal, and only then the amount, so that no
// dialog opens for a tender that cannot be taken.
QCoro::Task<> PaymentScreen::tenderTap(QString label)
{
    QPointer<PaymentScreen> self(this);
    tenderTapRunning_ = true;
    // Clears the flag on every way out, early returns and exceptions included; otherwise one
    // refused tap would lock all tenders.
    struct Reset {
        QPointer<PaymentScreen> s;
        ~Reset()
        {
            if (s)
                s->tenderTapRunning_ = false;
        }
    } reset{self};
    // A tap while the bill is still loading waits for it: the amounts are not known before.
    if (opening_) {
        co_await opened();
        if (!self)
            co_return;
    }
    PaymentController& pc = pc_;
    if (label == QLatin1String("Card")) {
        auto online = NetworkGate::checkInternet();
        const bool ok = co_await std::move(online);
        if (!self)
            co_return;
        if (!ok) {
            pc_.notice.show(QStringLiteral("Online payment needs internet. Use Cash, Account or Other while offline."));
            co_return;
        }
    }
    // No money is taken before the trading day is open.
    static const QStringList gated{QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("Other"),
                                   QStringLiteral("Account")};
    if (gated.contains(label)) {
        const bool open = co_await checkCashUpDay();
        if (!open || !self)
            co_return;
    }
    // An account payment: what is due decides, and an advance is confirmed before its tender.
    static const QStringList accountTenders{QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("Other")};
    if (isAccountPayment_ && accountTenders.contains(label)) {
        const bool goOn = co_await accountTenderChecks();
        if (!goOn || !self)
            co_return;
    }
    const MenuListController* cart = pc_.cart();
    const QString device = cart ? cart->tillDeviceType.get() : QString();
    if (label == QLatin1String("Tip")) {
        auto tip = tipTap();
        co_await std::move(tip);
        co_return;
    }
    if (const QString refused = deviceRefusal(label, device); !refused.isEmpty()) {
        pc_.notice.show(refused);
        co_return;
    }
    if (label == QLatin1String("Pay Later")) {
        auto dispatched = pc.dispatch().runPaymentDispatch(label, {});
        co_await std::move(dispatched);
        co_return;
    }
    // Without a slot set for "Account" this block is skipped and the tap ends at the "not
    // available" notice below.
    if (label == QLatin1String("Account") && !isAccountPayment_ && pc.dispatch().hasSlot(label)) {
        // An order paid in part is not charged to an account: the charge is of the whole bill.
        const auto paid = co_await pc.isSomeAmountPaid(orderId_);
        if (!self)
            co_return;
        if (paid && paid->isPaid) {
            pc_.notice.show(QStringLiteral("Account settlement is not allowed after partial payment"));
            co_return;
        }
        // The typed figure is cleared before the accounts screen opens, so the keypad display
        // reads zero behind it.
        pc.calcDisplayAmount.set(0.0);
        // The accounts screen takes the charge of what the section says.
        PaymentNavigationService navigation(pc);
        auto charging = navigation.navigateToVoucherScreen();
        co_await std::move(charging);
        co_return;
    }
    if (label != QLatin1String("Cash") && label != QLatin1String("Card") && label != QLatin1String("Other")) {
        pc_.notice.show(label + QStringLiteral(" is not available on this till yet"));
        co_return;
    }
    // The inputs are gathered after the last wait, so they belong together and match what the
    // screen shows at this moment. tenderAmountFor then decides from this copy alone.
    TenderInputs in;
    in.section = pc.paymentIndex.get();
    in.remaining = pc.remainingAmount.get();
    in.calcAmount = pc.calcAmount.get();
    in.calcDisplayAmount = pc.calcDisplayAmount.get();
    in.splitTotal = pc.splitSelectedTotal();
    // The ticks and the selected lines are kept apart, so the selection is brought up to date
    // before the two reads below. Otherwise a line ticked last could be missing from the total.
    if (in.section == Section::items)
        pc.syncSelectedItemsFromChecked();
    in.itemsSelected = !pc.selectedItems.get().isEmpty();
    in.itemsTotal = pc.selectedItemsTotal();
    // An advance that is not set is asked about as -1. The amount is passed on only for an account
    // payment and only if the controller recognises it as the confirmed one.
    if (isAccountPayment_ && pc.isConfirmedAdvance(pc.confirmedAdvance.value_or(-1)))
        in.confirmedAdvance = pc.confirmedAdvance;
    const TenderAmount amount = tenderAmountFor(label, in);
    // There are three outcomes: no amount with a reason shows the reason; no amount without one
    // goes to the dispatch with empty arguments, so that the dispatch decides; an amount goes on
    // to a dialog.
    if (!amount.amount) {
        if (!amount.refusal.isEmpty()) {
            pc_.notice.show(amount.refusal);
        } else {
            auto dispatched = pc.dispatch().runPaymentDispatch(label, {});
            co_await std::move(dispatched);
        }
        co_return;
    }
    // Nothing is due on the order: no tender of nothing is recorded.
    if (!isAccountPayment_ && !(*amount.amount > 0) && !(in.remaining > 0)) {
        pc_.notice.show(QStringLiteral("Total bill is settled"));
        co_return;
    }
    if (label == QLatin1String("Other")) {
        showPaymentTypeDialog(*amount.amount);
        co_return;
    }
    if (label == QLatin1String("Cash")) {
        pc.changeDue.set(0.0);
    } else {
        // A new card payment: nothing of the last one's status or ids stays.
        pc.card.cardStatus.set({});
        pc.card.terminalMessage.set({});
        pc.card.cardTxnId.set({});
        pc.card.cardSaleId.set({});
        pc.card.cardServiceId.set({});
        pc.card.txnReferenceId.set({});
    }
    showCashInOutDialog(label, *amount.amount);
}

// Decides by section whether an account tender may go on. The old confirmation is dropped first,
// so that an advance confirmed for an earlier tap and then abandoned is not used for this one.
QCoro::Task<bool> PaymentScreen::accountTenderChecks()
{
    QPointer<PaymentScreen> self(this);
    PaymentController& pc = pc_;
    pc.confirmedAdvance.reset();
    const int section = pc.paymentIndex.get();
    if (section == Section::remainder) {
        if (!(pc.remainingAmount.get() > 0)) {
            pc.notice.show(QStringLiteral("Nothing is due. Use Advance to add credit."));
            co_return false;
        }
    } else if (section == Section::partial) {
        // Up to half a cent over the balance passes: with 20.00 due, 20.00 goes on and 20.01 is
        // refused.
        if (pc.calcAmount.get() - pc.remainingAmount.get() > 0.005) {
            pc.notice.show(QStringLiteral("Amount is more than the balance due. Use Advance to pay extra."));
            co_return false;
        }
    } else if (section == Section::advance) {
        if (!(pc.calcAmount.get() > 0)) {
            pc.notice.show(QStringLiteral("Enter the advance amount"));
            co_return false;
        }
        // The typed amount is copied before the waits, because the keypad value can change while
        // they run.
        const double advance = pc.calcAmount.get();
        const std::optional<double> due = co_await liveAccountDue();
        if (!due || !self)
            co_return false;
        // With 30.00 due and 20.00 typed as advance, the customer is asked for 50.00, and that
        // total is what is confirmed and tendered. Rounding to two places keeps sums such as 0.1 +
        // 0.2 from carrying a tail into the later comparisons.
        const double total = money::rounded(*due + advance, 2, money::Rounding::decimal);
        const bool confirmed = co_await confirmAccountAdvance(total);
        if (!confirmed || !self)
            co_return false;
        // The tender takes the due and the advance together; the ledger keeps the rest as credit.
        pc.confirmedAdvance = total;
    }
    co_return true;
}

// Reads the debt from the database instead of trusting the figure on screen, and corrects that
// figure when it is off by more than half a cent. No selected account, a failed read, an unknown
// account or a closed screen give no value, and both callers take that as a refusal.
QCoro::Task<std::optional<double>> PaymentScreen::liveAccountDue()
{
    QPointer<PaymentScreen> self(this);
    const QString accountId = pc_.accounts().selectedAccountId.get();
    if (accountId.isEmpty())
        co_return std::nullopt;
    auto reading = data::runJob(DatabaseHelper::instance(), [accountId](SqliteConnection& c) {
        return data::AccountStore::account(c, accountId);
    });
    auto row = co_await std::move(reading);
    if (!self)
        co_return std::nullopt;
    if (!row) {
        AppErrors::report(row.error().message, QString(), QStringLiteral("PaymentScreen._liveAccountDue"), ErrorSeverity::recoverable);
        co_return std::nullopt;
    }
    if (!*row)
        co_return std::nullopt;
    const double due = accounts::AccountCredit::due((**row).value(QStringLiteral("usedLimit")).toDouble(0.0));
    if (std::abs(due - pc_.remainingAmount.get()) > 0.005)
        pc_.remainingAmount.set(due);
    co_return due;
}

// Asks the cashier before money is kept as credit. The debt is read once more for this: a total of
// 50.00 with 30.00 due asks about 20.00, while a total within half a cent of the debt or below it
// is accepted without a dialog.
QCoro::Task<bool> PaymentScreen::confirmAccountAdvance(double total)
{
    QPointer<PaymentScreen> self(this);
    const std::optional<double> due = co_await liveAccountDue();
    if (!due || !self)
        co_return false;
    if (total - *due <= 0.005)
        co_return true;  // nothing is kept on the account
    const double advance = money::rounded(total - *due, 2, money::Rounding::decimal);
    PaymentController& pc = pc_;
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(10);
    const auto row = [&](int r, const QString& caption, double value, const QString& name, bool bold) {
        const QString style = QStringLiteral("font-size: 17px; color: #212121;%1").arg(bold ? QStringLiteral(" font-weight: bold;") : QString());
        auto* label = new QLabel(caption);
        label->setStyleSheet(style);
        auto* amount = new QLabel(pc.moneyText(value));
        amount->setObjectName(name);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        amount->setStyleSheet(style);
        grid->addWidget(label, r, 0);
        grid->addWidget(amount, r, 1);
    };
    row(0, QStringLiteral("Balance Due"), *due, QStringLiteral("advanceDialogDue"), false);
    row(1, QStringLiteral("Amount Received"), total, QStringLiteral("advanceDialogReceived"), false);
    row(2, QStringLiteral("Kept as Advance"), advance, QStringLiteral("advanceDialogKept"), true);
    auto* question = new QLabel(AppString::accountAdvanceQuestion(pc.moneyText(total), pc.moneyText(advance)));
    question->setObjectName(QStringLiteral("advanceDialogQuestion"));
    question->setWordWrap(true);
    question->setAlignment(Qt::AlignCenter);
    question->setStyleSheet(QStringLiteral("font-size: 16px; color: #424242; padding-top: 8px;"));
    grid->addWidget(question, 3, 0, 1, 2);
    AppDialogOptions options;
    // A tap beside the dialog does not close it, so the cashier has to choose a button. If it goes
    // away without an answer, the result is false and no advance is confirmed.
    options.barrierDismissible = false;
    // 34 % of the screen, but at least 340 pixels or, on a narrower screen, its width less 24. A
    // width of 1280 gives 435; a phone of 360 gives 336.
    options.maxWidth = std::max(std::min(340, Dimen::screenOf(this).width() - 24), static_cast<int>(Dimen::screenOf(this).width() * 0.34));
    options.actions = {AppDialogAction::closeWith(QStringLiteral("Cancel"), false, QColor(0x9E, 0x9E, 0x9E)),
                       AppDialogAction::closeWith(QStringLiteral("Confirm"), true, std::nullopt)};
    auto asking = AppDialog::show(body, this, QStringLiteral("Advance Payment"), options);
    const DialogResult answer = co_await std::move(asking);
    co_return self && answer && answer->toBool();
}

// Gives the tender dialogs their wording for a confirmed advance and nothing for other tenders,
// whose callers then keep their "Amount Due" title.
std::optional<PaymentScreen::AdvanceHeading> PaymentScreen::advanceHeading(double amount) const
{
    if (!isAccountPayment_ || !pc_.isConfirmedAdvance(amount))
        return std::nullopt;
    const double due = accounts::AccountCredit::due(pc_.remainingAmount.get());
    AdvanceHeading heading;
    if (due > 0) {
        // A 50.00 tender with 30.00 due leaves 20.00 as advance. The clamp keeps the figure
        // between zero and the tender if the balance has changed since the confirmation: with
        // 60.00 due it shows 0 and not -10.
        const double advance = std::clamp(money::rounded(amount - due, 2, money::Rounding::decimal), 0.0, amount);
        heading.title = AppString::accountPaymentDialogTitle(pc_.moneyText(amount));
        heading.subtitle = AppString::accountDuePlusAdvance(pc_.moneyText(due), pc_.moneyText(advance));
    } else {
        heading.title = AppString::accountAdvanceDialogTitle(pc_.moneyText(amount));
    }
    return heading;
}

// Shows the order's payments in a dialog that stays live while it is open. A plain message takes
// the place of the summary when no matching order is there.
DialogRoute* PaymentScreen::showPaymentHistoryDialog()
{
    PaymentController& pc = pc_;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* none = new QLabel(QStringLiteral("No order open on this screen"));
    none->setObjectName(QStringLiteral("paymentHistoryNone"));
    none->setAlignment(Qt::AlignCenter);
    none->setStyleSheet(QStringLiteral("font-size: 16px; color: #757575; padding: 24px;"));
    column->addWidget(none);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("paymentHistoryScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumHeight(std::min(420, Dimen::screenOf(this).height() / 2));
    // The live summary shows itself only for the order on this screen (never on an account payment).
    auto* summary = new LivePaymentSummaryPanel(pc, false);
    summary->setObjectName(QStringLiteral("paymentHistorySummary"));
    summary->setCardMargin(0);
    summary->setFill(false);
    scroll->setWidget(summary);
    column->addWidget(scroll, 1);
    // Exactly one of the message and the summary is visible at a time. The lambda outlives this
    // function, which works because pc refers to the controller itself and the two widgets are
    // captured as pointers.
    const auto follow = [&pc, none, scroll] {
        const bool shown = !pc.accountMode.get() && pc.paymentSummary.get().belongsTo(pc.orderId.get());
        none->setVisible(!shown);
        scroll->setVisible(shown);
    };
    // Registered on the dialog's body and not on the screen, because the widgets that follow()
    // changes live inside that body.
    pc.paymentSummary.listen(body, [follow](const settlement::PaymentSummary&) { follow(); });
    pc.accountMode.listen(body, [follow](const bool&) { follow(); });
    follow();
    AppDialogOptions options;
    options.maxWidth = std::max(std::min(380, Dimen::screenOf(this).width() - 24), static_cast<int>(Dimen::screenOf(this).width() * 0.42));
    options.minWidth = std::min(380, Dimen::screenOf(this).width() - 24);
    return AppDialog::open(body, this, QStringLiteral("Payment History"), options);
}

// Offers the payment labels for an "Other" tender, with the one used last preselected. The amount
// is fixed when the dialog opens and is the one settled once a label is chosen.
DialogRoute* PaymentScreen::showPaymentTypeDialog(double amount)
{
    PaymentController& pc = pc_;
    PaymentTypeDialogSpec spec;
    spec.title = QStringLiteral("Amount Due: ") + pc.moneyText(amount);
    if (const std::optional<AdvanceHeading> heading = advanceHeading(amount)) {
        spec.title = heading->title;
        spec.subtitle = heading->subtitle;
    }
    spec.labels = pc.paymentLabels.get();
    spec.selected = pc.selectedPaymentLabel;
    spec.notice = pc_.notice;
    QPointer<PaymentScreen> self(this);
    return PaymentTypeDialog::open(this, spec, [self, amount](QString chosen) {
        if (!self)
            return;
        auto settle = self->settleOther(chosen, amount);
        (void)settle;
    });
}

// The chosen label reaches the settlement through the controller, since the dispatch is told only
// "Other". It therefore has to be set before the dispatch starts. No change is given, so cashOut
// is 0.
QCoro::Task<> PaymentScreen::settleOther(QString paymentType, double amount)
{
    QPointer<PaymentScreen> self(this);
    PaymentController& pc = pc_;
    pc.selectedPaymentLabel = paymentType;
    setPaymentRunning(true);
    settlement::DispatchArgs args;
    args.cashIn = amount;
    args.cashOut = 0.0;
    try {
        auto dispatched = pc.dispatch().runPaymentDispatch(QStringLiteral("Other"), args);
        co_await std::move(dispatched);
    } catch (...) {
        if (self)
            setPaymentRunning(false);
        throw;
    }
    if (self)
        setPaymentRunning(false);
}

// Opens the money dialog for cash and for cards. Cash gets an amount adjusted by cashDialogAmount
// along with its round-off; a card is charged the exact amount.
DialogRoute* PaymentScreen::showCashInOutDialog(const QString& label, double amount)
{
    PaymentController& pc = pc_;
    const bool isCash = label == QLatin1String("Cash");
    const bool isAdvance = isAccountPayment_ && pc.isConfirmedAdvance(amount);
    CashDialogSpec spec;
    spec.isCash = isCash;
    spec.currencySymbol = pc.currencySymbol();
    spec.notice = pc_.notice;
    spec.amount = amount;
    if (isCash) {
        const CashDialogAmount rounded =
            cashDialogAmount(pc.paymentIndex.get(), pc.remainingAmount.get(), amount, pc.subdivision(), isAdvance);
        spec.amount = rounded.amount;
        spec.roundOff = rounded.roundOff;
    }
    spec.title = QStringLiteral("Amount Due: ") + spec.currencySymbol + screenFixed2(spec.amount);
    if (const std::optional<AdvanceHeading> heading = advanceHeading(amount)) {
        spec.title = heading->title;
        spec.subtitle = heading->subtitle;
    }
    // One token per opening of the dialog: a second Proceed of this dialog is the same tender,
    // another tap on Cash is a new one.
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QPointer<PaymentScreen> self(this);
    return CashTenderDialog::open(this, spec, [self, isCash, token, amount](CashDialogAnswer answer) {
        if (!self)
            return;
        // Cash settles through settleCash, which clears the keypad only after success. A card
        // clears it at once and passes the amount due along, since its dispatch is started here
        // and not waited for.
        if (isCash) {
            auto settle = self->settleCash(token, answer.cashIn, answer.cashOut);
            (void)settle;
        } else {
            self->pc_.clearKeypad();
            settlement::DispatchArgs args;
            args.cashIn = answer.cashIn;
            args.cashOut = answer.cashOut;
            args.amountDue = amount;
            args.tapToken = token;
            auto card = self->pc_.dispatch().runPaymentDispatch(QStringLiteral("Card"), args);
            (void)card;
        }
    });
}

// Settles the cash with the overlay up and then opens the drawer. The drawer comes after the
// settlement and is not waited for, so a slow printer does not hold up the till.
QCoro::Task<> PaymentScreen::settleCash(QString token, double cashIn, double cashOut)
{
    QPointer<PaymentScreen> self(this);
    PaymentController& pc = pc_;
    setPaymentRunning(true);
    settlement::DispatchArgs args;
    args.cashIn = cashIn;
    args.cashOut = cashOut;
    args.tapToken = token;
    settlement::RecordResult result;
    try {
        auto dispatched = pc.dispatch().runPaymentDispatch(QStringLiteral("Cash"), args);
        result = co_await std::move(dispatched);
    } catch (...) {
        // A failed settlement leaves the keypad as it was and opens no drawer.
        if (self)
            setPaymentRunning(false);
        throw;
    }
    if (self) {
        setPaymentRunning(false);
        pc.clearKeypad();
    }
    // The drawer opens for money taken now (never for a repeat or a refusal); a failed kick
    // never touches the payment.
    if (!result.rows.empty() && pc.billPrint) {
        const std::shared_ptr<BillPrintPort> port = pc.billPrint;
        // The port is a parameter and not a capture on purpose: a coroutine copies its parameters
        // into its own frame, while captures belong to the lambda object, which is gone when this
        // block ends and the coroutine may still be waiting. Errors are caught inside, as nobody
        // awaits the task.
        auto kick = [](std::shared_ptr<BillPrintPort> p) -> QCoro::Task<> {
            try {
                const PrintOutcome opened = co_await p->openCashDrawer();
                if (!opened.queued)
                    qDebug().noquote() << "Cash drawer enqueue skipped: " + opened.message;
            } catch (const std::exception& e) {
                qDebug().noquote() << "Cash drawer enqueue skipped: " + QString::fromUtf8(e.what());
            }
        };
        auto started = kick(port);
        (void)started;
    }
}

// Checks that there is a debt, that the staff member may write it off and, in the partial section,
// that the typed amount fits. With 40.00 due, 12.50 is accepted, while 0 and 40.01 are refused.
void PaymentScreen::clearBalanceTap()
{
    if (clearingBalance_)
        return;
    PaymentController& pc = pc_;
    if (!isAccountPayment_ || !(pc.remainingAmount.get() > 0)) {
        pc_.notice.show(QStringLiteral("Total bill is settled"));
        return;
    }
    if (!ClearBalanceDialog::allowed()) {
        pc_.notice.show(QString::fromUtf8(ClearBalanceDialog::kNotAllowed));
        return;
    }
    double amount = pc.remainingAmount.get();
    if (pc.paymentIndex.get() == Section::partial) {
        if (pc.calcAmount.get() == 0.0 || pc.calcAmount.get() > pc.remainingAmount.get()) {
            pc_.notice.show(QStringLiteral("Please enter valid amount"));
            return;
        }
        // Formatting to two places and reading the number back gives the dialog an amount in whole
        // cents.
        amount = money::fixed(pc.calcAmount.get(), 2, money::Rounding::decimal).toDouble();
    }
    // Set here, before the coroutine starts, and cleared inside clearBalance when the dialog is
    // refused or the dispatch has ended.
    clearingBalance_ = true;
    auto run = clearBalance(amount);
    (void)run;
}

// The amount is used for the question in the dialog; the dispatch is started with empty arguments.
// A closed or cancelled dialog writes nothing and frees the button again.
QCoro::Task<> PaymentScreen::clearBalance(double amount)
{
    QPointer<PaymentScreen> self(this);
    QPointer<DialogRoute> route = ClearBalanceDialog::open(this, pc_.moneyText(amount), {});
    const DialogResult answer = co_await DialogRoute::answer(route);
    if (!self)
        co_return;
    if (!answer || !answer->toBool()) {
        clearingBalance_ = false;
        co_return;
    }
    // A second tap on the button stays a no-op until the write-off is stored.
    struct Done {
        QPointer<PaymentScreen> s;
        ~Done()
        {
            if (s)
                s->clearingBalance_ = false;
        }
    } done{self};
    // Writing off goes to the customer account's ledger, which joins with the accounts.
    auto dispatched = pc_.dispatch().runPaymentDispatch(QStringLiteral("Clear Balance"), {});
    co_await std::move(dispatched);
}

// A value set on the screen wins over the cart's flag. " TRUE " counts as true, since blanks and
// case are ignored, and any other text as false. With neither a value nor a cart the answer is
// false.
bool PaymentScreen::isUndoSettlement() const
{
    if (undoSettlement_)
        return undoSettlement_->trimmed().toLower() == QLatin1String("true");
    const MenuListController* cart = pc_.cart();
    return cart && cart->isUndoSettlement.get();
}

// Opens an order's payment screen with loading switched on, on top of the current one. Without a
// navigator nothing is built. The undo value is set before the push, so it is in place by the time
// the screen can be tapped.
void openPaymentScreen(PaymentController& controller, const QString& orderId, const QString& undoSettlement,
                       cashup::CashUpPaymentGate* gate)
{
    Navigator* nav = Navigator::instance();
    if (!nav)
        return;
    auto* screen = new PaymentScreen(controller, orderId, false, true, gate);
    screen->setUndoSettlement(undoSettlement);
    nav->push(screen, routes::payment);
}

// The factory runs later, each time the route is opened, and takes the order the cart holds at
// that moment; without a cart the id is empty. It sets no undo value, so these screens follow the
// cart's flag. The controller is captured by reference and the gate as a pointer, so both must
// outlive the registration.
void registerPaymentScreens(PaymentController& controller, cashup::CashUpPaymentGate* gate)
{
    RouteRegistry::setFactory(routes::payment, [&controller, gate] {
        const MenuListController* cart = controller.cart();
        return new PaymentScreen(controller, cart ? cart->orderId.get() : QString(), false, true, gate);
    });
}

}  // namespace tabrune::payment
