#pragma once
// The customer side of the order screens: what staff type about a takeaway, delivery or tab
// customer, the lists to choose from, and the result of a customer look-up (the customer, the
// customer's addresses and past orders, and the order and address chosen from them). The start
// builds the till's one (`AppServices::customers`) and hands it to the home and order screens.

#include "core/database/db_result.h"
#include "core/reactive/observable.h"
#include "domain/entities/customer/address_model.h"
#include "domain/entities/customer/customer_model.h"
#include "domain/entities/customer/customer_order_model.h"
#include "domain/entities/customer/customer_response.h"
#include "shared/ui/input_builders.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

namespace tabrune {

class MenuListController;
class CustomerSyncService;
class ReorderService;

using records::customer::AddressModel;
using records::customer::CustomerModel;
using records::customer::CustomerOrderModel;
using records::customer::CustomerResponse;

// Longest name, e-mail or instruction the form keeps; longer input is cut.
inline constexpr int kMaxCustomerTextLength = 100;

class CustomerController {
public:
    CustomerController();
    ~CustomerController();
    CustomerController(const CustomerController&) = delete;
    CustomerController& operator=(const CustomerController&) = delete;

    Observable<QSet<QString>> expandedOrderIds;
    Observable<std::optional<CustomerModel>> foundCustomer;
    Observable<QList<AddressModel>> addressList;
    Observable<QList<CustomerOrderModel>> orderList;
    Observable<std::optional<CustomerOrderModel>> selectedOrder;
    Observable<std::optional<AddressModel>> selectedAddress;
    Observable<QString> latitude;
    Observable<QString> longitude;
    Observable<QString> addressType{QStringLiteral("Home")};
    Observable<bool> isSearching{false};
    TextController mobileField;
    TextController nameField;
    TextController dateTimeField;
    TextController emailField;
    TextController instructionField;
    TextController addressLine1Field;
    TextController addressLine2Field;
    TextController addressLine3Field;
    TextController countryField;
    TextController stateField;
    TextController cityField;
    TextController pinCodeField;
    TextController otherTypeField;
    Observable<QStringList> isdCodeList;
    Observable<QString> selectedIsdCode;
    Observable<QStringList> tokenPrefixList;
    Observable<QString> selectedTokenPrefix;

    // Empties the form and the look-up result (the ISD and prefix choices stay).
    void clearAll();
    // Empties the address being entered.
    void clearAddress();
    // Puts a back-office look-up result into the form, keeping addresses entered on this till;
    // its amounts come in `unitSubdivision`ths of the currency unit (the store's).
    QCoro::Task<DbStatus> setCustomerData(CustomerResponse response, int unitSubdivision);
    // Saves the typed customer locally (a new pending row, or an update of the typed fields
    // only) and loads it back with its addresses. `lastNameEdited` is true only when the user
    // edited a last name: the stored last name is never blanked otherwise.
    QCoro::Task<DbStatus> saveTypedCustomer(bool lastNameEdited = false);
    // Loads the customer of the typed number from the local tables into the form.
    QCoro::Task<DbStatus> loadTypedCustomer();

    QCoro::Task<DbResult<bool>> getTokenPrefixList(QWidget* context);
    QCoro::Task<DbResult<bool>> getIsdList(QWidget* context);
    // Puts the ticked past order into the open order of `cart` (see ReorderService).
    QCoro::Task<DbStatus> reorderFunction(MenuListController& cart, QString userUuid,
                                          std::optional<QString> overrideOrderType = std::nullopt);

    CustomerSyncService& sync();
    ReorderService& reorder();

private:
    std::unique_ptr<CustomerSyncService> sync_;
    std::unique_ptr<ReorderService> reorder_;
};

}  // namespace tabrune
