#pragma once
// The settle-an-order screen: the balance and the tender buttons on the left, the section
// chooser, the section's panel and the summary on the right, a bottom row of bill actions, and a
// busy overlay that takes every tap while a tender is settled.
//
// Its life: when it opens it resets the payment controller for the order, loads the remaining
// amount and summary from the stored rows and closes an order that was fully paid but never
// closed (a till stopped between the last tender and the closing). While open it follows the
// order's lines (400 ms after the last change) and settlements merged from elsewhere.

#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QString>

#include <optional>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace tabrune {
class DialogRoute;
}

namespace tabrune::cashup {
class CashUpPaymentGate;
}


namespace tabrune::payment {

class PaymentController;

class PaymentScreen : public QWidget {
    Q_OBJECT
public:
    // Settles on `controller`, the till's payment controller. `loadOrder` false shows the
    // controller's values as they stand (previews). `gate`: payment needs an open trading day
    // (none: a preview, which takes no payment).
    PaymentScreen(PaymentController& controller, QString orderId, bool isAccountPayment = false, bool loadOrder = true,
                  cashup::CashUpPaymentGate* gate = nullptr, QWidget* parent = nullptr);
    ~PaymentScreen() override;

    // The undo-settlement text the order screen opened this screen with ("true": the order's
    // settlement was undone and is being redone); without one the cart's flag decides.
    void setUndoSettlement(QString undoSettlement) { undoSettlement_ = std::move(undoSettlement); }
    bool isUndoSettlement() const;
    QString orderId() const { return orderId_; }
    // The order this screen shows for its whole life; none on an account payment.
    QString shownOrderId() const { return isAccountPayment_ ? QString() : orderId_; }
    PaymentController& controller() const { return pc_; }
    // A tap on a tender button ("Cash", "Card", "Pay Later", "Other", "Account", "Tip").
    void paymentModeTap(const QString& label);
    // Opens the amount dialog of "Cash" or "Card" for `amount` (the rules have passed).
    DialogRoute* showCashInOutDialog(const QString& label, double amount);
    // The "Other" tender's payment-type dialog for `amount`; Proceed settles it with the type.
    DialogRoute* showPaymentTypeDialog(double amount);
    // The "Clear Balance" tap of an account payment.
    void clearBalanceTap();
    bool isPaymentRunning() const { return paymentRunning_; }
    // The cash-up gate is asking (its prompt may be up): a tender tap meanwhile goes nowhere.
    bool isCheckingCashUp() const { return checkingCashUp_; }
    // Completes when the opening (loading and healing) has finished.
    QCoro::Task<> opened();
    // The signature of a line list's live lines (their id, quantity, price and surcharge, in
    // order): the bill is rebuilt only when it changes.
    static QString paymentBillItemsSignature(const QList<QVariantMap>& lines);

Q_SIGNALS:
    void openFinished();

private:
    QCoro::Task<> openSequence();
    // Whether payment may go on: the cash-up gate for the screen, asked once at a time (a second
    // ask while the prompt is up answers false). A delivery platform's order is not gated.
    QCoro::Task<bool> checkCashUpDay();
    // After the first frame: the day's automatic cycle first (a due opening is made), then the
    // gate, so a cashier sees the missing day before choosing a tender.
    QCoro::Task<> startDayCheck();
    QCoro::Task<> tenderTap(QString label);
    QCoro::Task<> settleCash(QString token, double cashIn, double cashOut);
    QCoro::Task<> settleOther(QString paymentType, double amount);
    QCoro::Task<> clearBalance(double amount);
    // The order's lines changed (400 ms after the last change): the bill is rebuilt when they
    // are this order's and differ from those it was built from.
    QCoro::Task<> reloadBillIfItemsChanged();
    QCoro::Task<> rebuildBillFromCart();
    // The heading's order number and till serial as the bill prints them (again when the back
    // office's order number arrives).
    QCoro::Task<> resolveDisplayOrderNumber();
    // Three seconds after opening the order's lines are read again (kitchen stamps that came late).
    static QCoro::Task<> rereadKitchenStamps(QPointer<PaymentScreen> screen, QString id);
    static constexpr qint64 kKitchenStampRereadMs = 3000;
    // An account payment follows its account's balance ("Account updated").
    QCoro::Task<> refreshAccountBalance();
    // Back on top after the screen above it closed: the order comes back into the cart (or,
    // after an account payment over it, the screen reopens), and the day is asked about again.
    void didPopNext();
    QCoro::Task<> restoreOrderContext();
    QCoro::Task<> reopenAfterAccountPayment();
    // A merge brought payments made on another till or at the back office: the balance, the
    // paid units (a ticked line paid meanwhile drops the selection) and the split shares left.
    QCoro::Task<> refreshPaymentsFromOtherTill();
    // The discount side (discount_sections.cpp): the Discount, Coupon and Advance panels, the
    // tip and the complimentary tender.
    void addDiscountPanels();
    void addComplementaryButton(QBoxLayout* row);
    QWidget* sectionPanel(int section) const;
    void sectionTap(int section);
    QCoro::Task<> enterSection(int section);
    QCoro::Task<> tipTap();
    // The till's device type ("NoSettlement" and the like) from the running start's cart.
    QString tillDeviceType() const;
    QCoro::Task<> complementaryTap();
    QCoro::Task<> openSplitAndItems();
    void buildUi();
    QWidget* buildLeftPanel();
    QWidget* buildRightPanel();
    QWidget* buildKeypad();
    void refreshSections();
    void refreshBalance();
    // The account payment's note box: the note typed for the next account transaction, or
    // "Note (optional)"; a tap opens the "Payment note" dialog.
    void refreshRemark();
    QCoro::Task<> editAccountRemark();
    void setPaymentRunning(bool running);

    PaymentController& pc_;
    std::optional<QString> undoSettlement_;
    QString orderId_;
    bool isAccountPayment_;
    bool loadOrder_;
    bool paymentRunning_ = false;
    bool tenderTapRunning_ = false;
    cashup::CashUpPaymentGate* gate_ = nullptr;
    bool gateDismissed_ = false;  // the cashier chose to go on without a day on this screen
    bool checkingCashUp_ = false;
    bool covered_ = false;  // another screen is on top of this one
    bool clearingBalance_ = false;
    bool opening_ = true;
    bool mergedWhileOpening_ = false;  // a payment merged in before the screen had opened
    QLabel* balance_ = nullptr;
    QLabel* orderNumber_ = nullptr;
    QLabel* serialNumber_ = nullptr;
    QLabel* dueLabel_ = nullptr;
    QLabel* keypadDisplay_ = nullptr;
    QWidget* overlay_ = nullptr;
    QWidget* tenderList_ = nullptr;
    QVBoxLayout* tenderLayout_ = nullptr;
    QWidget* clearBalanceButton_ = nullptr;
    QPushButton* remarkBox_ = nullptr;
    QLabel* remarkText_ = nullptr;
    bool editingRemark_ = false;
    QStackedWidget* panels_ = nullptr;
    QList<QPushButton*> sectionTabs_;
    QScrollArea* tabScroll_ = nullptr;
    QTimer* cartDebounce_ = nullptr;
    // The screen's own kitchen-display finder: its scan starts as the screen opens and runs to its
    // end on its own when the screen closed meanwhile.
    std::shared_ptr<void> kdsManager_;
    QString itemsSignature_;
    QWidget* discountPanel_ = nullptr;
    QWidget* couponPanel_ = nullptr;
    QWidget* advancePanel_ = nullptr;
    QPushButton* complementaryButton_ = nullptr;
    bool sectionTapRunning_ = false;
    bool complementaryRunning_ = false;
};

// Opens the payment screen for the order (the cart's pay action ends here).
void openPaymentScreen(PaymentController& controller, const QString& orderId, const QString& undoSettlement = {},
                       cashup::CashUpPaymentGate* gate = nullptr);
// Registers the screen under its route name (the current order of the cart), on `controller`,
// gated by `gate`.
void registerPaymentScreens(PaymentController& controller, cashup::CashUpPaymentGate* gate = nullptr);

}  // namespace tabrune::payment
