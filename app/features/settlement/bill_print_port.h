#pragma once
// What the payment flow needs of the bill printing: print the bill of an order, open the cash
// drawer, and the numbers the bill prints. The bill side provides the real service; the entry sets it on the payment
// state.
// Both only queue a print job (the print queue keeps it until the printer takes it), so a
// missing printer never loses the sale: the bill can be printed again later.

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace tabrune::data {
struct StoredBill;
}

namespace tabrune::payment {

// The order number and till serial the bill of an order prints (the payment screen shows them).
struct BillNumbers {
    QString orderNumber;
    QString tillSerial;
};

struct PrintOutcome {
    bool queued = false;
    QString message;  // shown to the staff when not empty (for example why nothing was queued)
};

class BillPrintPort {
public:
    virtual ~BillPrintPort() = default;
    // `paymentMode` is the label the bill prints for the last tender ("Cash", "Card", ...).
    virtual QCoro::Task<PrintOutcome> printBill(QString orderId, QString paymentMode) = 0;
    // The same bill from the order's rows as the payment has just read them (`read`, never null),
    // so the bill is not read again. A port that cannot take them prints the bill as above.
    virtual QCoro::Task<PrintOutcome> printBillAsRead(QString orderId, QString paymentMode,
                                                      std::shared_ptr<const data::StoredBill> read)
    {
        (void)read;
        auto printing = printBill(orderId, paymentMode);
        co_return co_await std::move(printing);
    }
    virtual QCoro::Task<PrintOutcome> openCashDrawer() = 0;
    virtual QCoro::Task<BillNumbers> billNumbers(QString orderId) = 0;
    // Runs `changed` (while `context` lives) whenever the numbers may have changed: the back
    // office's order numbers arrived. Nothing changes them by default.
    virtual void watchBillNumbers(QObject* context, std::function<void()> changed)
    {
        (void)context;
        (void)changed;
    }
};

}  // namespace tabrune::payment
