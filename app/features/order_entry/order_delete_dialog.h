#pragma once
// The delete-order confirmation of the order screen: "Delete this order?" with an optional
// cancellation note, "Cancel" and "OK". On "OK" the tickets of orders that received moved
// lines print first, then the order is cancelled (status log "orderDelete" with the note, the
// order-deleted kitchen ticket, the order marked cancelled and uploaded, through the cart's
// order sync), and the order screen gives way to the home screen. While the deletion runs both
// buttons are disabled and the dialog cannot be dismissed.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

class QPushButton;

namespace tabrune {
class DialogRoute;
}

namespace tabrune::order_entry {

class DeleteOrderPanel : public QWidget {
    Q_OBJECT
public:
    explicit DeleteOrderPanel(QString orderId, bool phone);
    // Runs the deletion; false (with the failure toast) when it did not go through.
    QCoro::Task<bool> confirm();
    bool isBusy() const { return busy_; }
    QPushButton* okButton() const { return ok_; }

Q_SIGNALS:
    void deleted();
    void cancelled();

private:
    void setBusy(bool busy);
    QString orderId_;
    bool busy_ = false;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Opens the confirmation over `screen` for `orderId` (nothing for an empty id); after a
// deletion the order screen is replaced by the home screen.
DialogRoute* showDeleteOrderConfirmation(QWidget* screen, const QString& orderId);

}  // namespace tabrune::order_entry
