#pragma once
// The customer dialogs of takeaway and delivery orders: the takeaway/delivery dialog (number
// with its dialling code and a search, name, e-mail, instruction, pickup or delivery time, the
// customer's addresses for a delivery, past orders to order again, "Checkout") and the
// add-address dialog it opens. Every entry lives in `CustomerController`; the dialogs keep
// nothing of their own beyond an opening, except the schedule they put back when closed
// without "Checkout".

#include "features/customer/customer_controller.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tabrune {

class MenuListController;
class DialogRoute;

struct CustomerDialogRequest {
    bool delivery = false;         // "Delivery" dialog; a "Takeaway" one otherwise
    bool detailsRequired = true;   // false for an outside delivery platform's order
    QString userUuid;              // handed to the reorder of a ticked past order
    bool resetCountryCode = true;  // false keeps a dialling code already chosen
};

// "Checkout" hands back the order type ("HomeDelivery" or "TakeAway") and the typed number.
using CustomerCheckout = std::function<QCoro::Task<>(QString orderType, QString mobile)>;

class TakeawayDeliveryPanel : public QWidget {
    Q_OBJECT
public:
    TakeawayDeliveryPanel(MenuListController& cart, CustomerController& form, CustomerDialogRequest request, bool phone);
    ~TakeawayDeliveryPanel() override;

    QCoro::Task<> search();
    QCoro::Task<> addAddress();
    // The checks and the saves of "Checkout"; true when the dialog may close.
    QCoro::Task<bool> checkout();
    bool confirmed() const { return confirmed_; }
    QLineEdit* numberField() const { return number_; }

Q_SIGNALS:
    void checkedOut();
    void closeRequested();

private:
    QVBoxLayout* buildCustomerBlock(bool scheduling);
    QHBoxLayout* buildNumberRow();
    QVBoxLayout* buildAddressBlock();
    QWidget* buildOrderHistory();
    QHBoxLayout* buildCheckoutRow();
    void followForm();
    void rebuildAddresses();
    void rebuildOrders();
    void numberEdited();
    void fillIsdCodes();
    QCoro::Task<> pickDateTime();

    MenuListController& cart_;
    CustomerController& form_;
    CustomerDialogRequest request_;
    bool phone_;
    bool confirmed_ = false;
    bool busy_ = false;
    bool fillingIsd_ = false;
    std::optional<QDateTime> openSchedule_;
    QString openDateTimeText_;
    QComboBox* isd_ = nullptr;
    QLineEdit* number_ = nullptr;
    QPushButton* search_ = nullptr;
    QVBoxLayout* addresses_ = nullptr;
    QWidget* addressContent_ = nullptr;
    QVBoxLayout* orders_ = nullptr;
    QWidget* orderContent_ = nullptr;
};

class AddAddressPanel : public QWidget {
    Q_OBJECT
public:
    AddAddressPanel(CustomerController& form, bool phone);
    // "Save": the refusal toast, or the address stored, listed and selected.
    QCoro::Task<bool> save();

Q_SIGNALS:
    void saved();
    void closeRequested();

private:
    CustomerController& form_;
    bool phone_ = false;
    bool busy_ = false;
    QLineEdit* other_ = nullptr;
};

// Opens the takeaway/delivery dialog over `context` on the entries of `form`, for the order of
// `cart` (its schedule, the store's currency and settings); completes when it has closed (after
// the checkout step has run). True when "Checkout" closed it.
QCoro::Task<bool> showTakeawayDeliveryDialog(QWidget* context, MenuListController& cart, CustomerController& form,
                                             CustomerDialogRequest request, CustomerCheckout checkout);
// The picture of an address type, compared lower-cased: "homeIcon.svg" for "home",
// "officeIcon.svg" for "work" or "office", else (or none) "3dots.svg"; one of "assets/icons/".
QString addressIcon(const QString& addressType);

// Opens the add-address dialog over `context` on the entries of `form`; true after "Save".
QCoro::Task<bool> showAddAddressDialog(QWidget* context, CustomerController& form);

}  // namespace tabrune
