#pragma once
// The payment screen's panels that decide what the next tender pays: equal split shares, the
// order's lines and units, the balance (remainder), and the rules of choosing a section. Each
// panel follows the payment controller's values and keeps no state of its own.

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class QLabel;

namespace tabrune::payment {

class PaymentController;

// Why a tap on the tab of `target` is refused (empty: allowed). `firstPaidSection` is the
// section of the order's first paid settlement (none when nothing is paid, or on an account
// payment); `tip` the order's tip; `undoSettlement` an order reopened by undoing its settlement.
QString sectionChangeRefusal(int target, const std::optional<QString>& firstPaidSection, double tip, bool undoSettlement);

// A tap on a section tab: the refusal as a toast, or the section chosen (the Items section
// reloads the lines and what is paid; every section but Split leaves share 1 alone ticked; the
// Partial, Discount and Advance sections clear the keypad). True when chosen.
QCoro::Task<bool> chooseSection(PaymentController& pc, int target, bool isAccountPayment, bool undoSettlement,
                                QString orderId);

// "Split by :" with minus and plus, and "Pay for :" with one chip per share.
class SplitPanel : public QWidget {
    Q_OBJECT
public:
    SplitPanel(PaymentController& controller, QString orderId, bool phone, QWidget* parent = nullptr);
    void plusTap();
    void minusTap();
    void chipTap(int index);

private:
    void rebuild();
    PaymentController& pc_;
    QString orderId_;
    bool phone_;
    QLabel* count_ = nullptr;
    QWidget* chips_ = nullptr;
};

// The lines of the order with the units to pay now, the selected lines and their totals.
class ItemsPanel : public QWidget {
    Q_OBJECT
public:
    ItemsPanel(PaymentController& controller, bool phone, QWidget* parent = nullptr);
    void selectAllTap();
    void setShowPaidItems(bool show);

private:
    void rebuildLines();
    void rebuildSelection();
    QWidget* lineTile(const QVariantMap& line);
    PaymentController& pc_;
    bool phone_;
    bool showPaidItems_ = false;
    QVBoxLayout* lines_ = nullptr;
    QVBoxLayout* selection_ = nullptr;
    QVBoxLayout* footer_ = nullptr;
    QWidget* selectAll_ = nullptr;
};

// "Balance to pay" with the balance, the applied discount or coupon and the tip.
class RemainderPanel : public QWidget {
    Q_OBJECT
public:
    explicit RemainderPanel(PaymentController& controller, QWidget* parent = nullptr);
    // The close mark of the applied discount or coupon: refused after a payment, else asks.
    void removeDiscountTap();

Q_SIGNALS:
    // The staff confirmed removing the applied discount or coupon.
    void removeDiscountConfirmed();

private:
    void refresh();
    PaymentController& pc_;
    QLabel* balance_ = nullptr;
    QWidget* discountRow_ = nullptr;
    QLabel* discountText_ = nullptr;
    QLabel* tip_ = nullptr;
};

// One total row of the Items footer and the bill panel: the label left, the value right; light
// rows are white on a dark background.
QWidget* buildRow(const QString& label, const QString& value, bool light);
QWidget* buildRowWithInfo(const QString& value, bool light);
// A centred row of small grey dots.
QWidget* dottedRule();

}  // namespace tabrune::payment
