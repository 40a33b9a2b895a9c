#pragma once
// The order side of the payment screen: the "Order Bill" dialog with the cart panel (a header
// with the order's serial number, a tile per line, the bill footer), the "View Bill" button
// that opens it, and the KOT button that prints the kitchen tickets of new lines or, once every
// line went to the kitchen, reprints chosen batches as duplicates.

#include "features/cart/cart_line.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QPushButton;

namespace tabrune {
class DialogRoute;
}

namespace tabrune::kitchen {
class PrintController;
}

namespace tabrune::payment {

class PaymentController;

// The footer's figures. The GST row takes the tax rate from the live lines only: a voided line
// counts in no figure.
struct BillFooter {
    double itemTotal = 0.0;
    double surcharge = 0.0;  // rounded to cents
    bool showSurcharge = false;
    double discount = 0.0;
    double gst = 0.0;
    double tip = 0.0;
    double total = 0.0;
};
BillFooter billFooterOf(const RowMaps& lines, double taxTotal, double surchargeTotal, double discount, double tip,
                        double accountDiscount);

// The removed ingredients of a line: a list, a bracketed text without quotes, or a JSON list
// (read with the bounded reader); anything else gives none (and is reported).
QStringList buildRemoveItemIngredientList(const QVariant& value);

// What the cart panel shows.
struct BillView {
    QString serialNumber;
    RowMaps lines;
    BillFooter footer;
    // The store's currency the amounts are shown in.
    QString currencySymbol;
};

// The light grey cart panel: header, line tiles, footer under the last line.
class OrderBillPanel : public QWidget {
    Q_OBJECT
public:
    explicit OrderBillPanel(const BillView& view, bool phone, QWidget* parent = nullptr);
};

// Reads the order's lines and the payment state's discount, tip and account discount into the
// panel's view.
QCoro::Task<BillView> loadBillView(PaymentController& pc, QString orderId);
// Opens "Order Bill" for the order ("Ok", and "Print BOT" through the screen's print controller).
QCoro::Task<> showBillInfoDialog(QWidget* context, PaymentController& pc, QString orderId,
                                 std::shared_ptr<kitchen::PrintController> prints);
// "Print BOT" is offered when `prints` (the payment screen's print controller) is given.
DialogRoute* openOrderBillDialog(QWidget* context, const BillView& view, const QString& orderId,
                                 std::shared_ptr<kitchen::PrintController> prints);

// "View Bill" and the KOT button of the payment screen's action row. Both print through the
// screen's print controller `prints` (its receipt key is the screen's print key; none: a till
// without a print queue).
class BillActions : public QObject {
    Q_OBJECT
public:
    BillActions(PaymentController& controller, QString orderId, QWidget* context,
                std::shared_ptr<kitchen::PrintController> prints);
    QPushButton* viewBill() const { return viewBill_; }
    QPushButton* printKotButton() const { return kot_; }
    // Whether every live line was sent to the kitchen (the button reprints).
    bool isReprintKot() const { return reprint_; }
    bool kotPrintReady() const { return ready_; }
    void refresh();
    void kotTap();
    // The KOT print itself (after the button's two seconds): the order's new lines go to the
    // kitchen displays first, then their kitchen tickets are queued.
    QCoro::Task<> handleTap();
    // The new lines to every kitchen display, awaited; the lines are then handled for the
    // displays, also when nothing was sent (nothing new, or no display known).
    QCoro::Task<> printKOTAndSendOrderToKds(QString orderId);

private:
    PaymentController& pc_;
    QString orderId_;
    QWidget* context_;
    std::shared_ptr<kitchen::PrintController> prints_;
    QPushButton* viewBill_ = nullptr;
    QPushButton* kot_ = nullptr;
    bool reprint_ = false;
    bool ready_ = true;
};

}  // namespace tabrune::payment
