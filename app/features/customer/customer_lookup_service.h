#pragma once
// Looks a customer up by ISD code and mobile number: on the back office first, in the local
// tables when the back office cannot answer, and fills the customer controller.

#include "core/database/db_result.h"
#include "features/customer/customer_controller.h"

#include <QCoro/QCoroTask>

namespace tabrune {

class CustomerLookupService {
public:
    // The back-office look-up (its amounts in `unitSubdivision`ths of the currency unit); any
    // answer but 200 falls back to the local tables.
    static QCoro::Task<DbStatus> getCustomerDetail(QWidget* context, QString isdCode, QString mobile,
                                                   CustomerController& controller, int unitSubdivision);
    // The local look-up, registering the typed customer when there is none yet.
    static QCoro::Task<DbStatus> checkCustomerAllReadyRegisterOrNotAndDetails(CustomerController& controller);
    // The customer of the typed number read again once an address was added to it: the back
    // office's record with the addresses kept here (the last one chosen); a customer the back
    // office does not know yet, or no answer, reads from the local tables, so the name and the
    // new address stay.
    static QCoro::Task<DbStatus> reloadAfterNewAddress(QWidget* context, CustomerController& controller,
                                                       int unitSubdivision);
    // The number's delivered orders on this till, newest first, at most 20; empty on any error.
    static QCoro::Task<QList<CustomerOrderModel>> getLocalOrders(QString mobile);
};

// A mobile number the look-up accepts: 7 to 15 characters. The refusal text, or none.
std::optional<QString> mobileNumberProblem(const QString& mobile);

}  // namespace tabrune
