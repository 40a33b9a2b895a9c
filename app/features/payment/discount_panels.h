#pragma once
// The payment screen's keypad and two of its section panels:
// - `PaymentKeypad`: the display and the keys 7 8 9 / 4 5 6 / 1 2 3 / 0 . clear, in its normal
//   form (the Partial and Advance panels) or its small discount form, which refuses every key
//   while a coupon or a discount is applied;
// - `DiscountPanel`: quick percentages beside the discount keypad and one button that applies
//   the chosen percentage or typed amount as a flat discount, or removes the order's discount;
// - `AdvancePanel`: the balance due of an account, the advance typed on the keypad and their
//   sum to pay.
// The panels keep no state of their own: they show the payment state and redraw when it changes.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tabrune::payment {

class PaymentState;

class PaymentKeypad : public QWidget {
    Q_OBJECT
public:
    enum class Mode { normal, discount };
    PaymentKeypad(PaymentState& pc, Mode mode, bool compact = false, QWidget* parent = nullptr);

    // Taps a key: 0 to 9 a digit, -1 the point, -2 clear.
    void tapKey(int key);
    // The discount form's refusal (after its toast): a coupon or a discount is applied.
    bool blockDiscountKeypad() const;
    QString displayText() const;

private:
    void refresh();

    PaymentState& pc_;
    Mode mode_;
    QLabel* display_ = nullptr;
};

class DiscountPanel : public QWidget {
    Q_OBJECT
public:
    static const QStringList& presetsRow1();
    static const QStringList& presetsRow2();
    static const QStringList& presetsRow3();

    DiscountPanel(PaymentState& pc, QString orderId, bool compact = false, QWidget* parent = nullptr);

    void presetTap(const QString& preset);
    void discountButtonTap();
    bool busy() const { return busy_; }

private:
    QCoro::Task<> presetFlow(QString preset);
    QCoro::Task<> applyFlow();
    void confirmRemove();
    void refresh();

    PaymentState& pc_;
    QString orderId_;
    bool busy_ = false;
    QList<QPushButton*> presetKeys_;
    QPushButton* discountButton_ = nullptr;
};

class AdvancePanel : public QWidget {
    Q_OBJECT
public:
    explicit AdvancePanel(PaymentState& pc, bool compact = false, QWidget* parent = nullptr);

private:
    void refresh();

    PaymentState& pc_;
    QLabel* due_ = nullptr;
    QLabel* advance_ = nullptr;
    QLabel* total_ = nullptr;
};

// Whether a coupon / any discount is applied on the open order (the screen's two flags).
bool isCouponApplied(const PaymentState& pc);
bool isDiscountApplied(const PaymentState& pc);

}  // namespace tabrune::payment
