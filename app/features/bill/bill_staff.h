#pragma once
// Who is named on a bill and which account an order was charged to: the captains (the staff
// who took the order's lines) and the cashier (who settled it) of a local order, and the latest
// charge of the order to a customer account with the account's balance right after it. Both
// only read, and never fail: a fault gives the empty value, so the bill prints without the rows.

#include "core/database/database_helper.h"
#include "domain/entities/order/order_dtail_model.h"
#include "domain/entities/staff/restaurent_employee_list_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tabrune {

// The charge that put an order on a customer account.
struct AccountChargeLine {
    QString accountName;            // trimmed, never empty
    double amount = 0;              // charged, currency units
    std::optional<double> balance;  // right after the charge (owed positive); none for a fallback
    double discount = 0;

    // The latest charge of any of `orderIds`; with no charge and an account id given, that
    // account with `fallbackAmount`, no balance and no discount. None otherwise or on any fault.
    static QCoro::Task<std::optional<AccountChargeLine>> forOrder(DatabaseHelper& helper, QStringList orderIds,
                                                                  std::optional<QString> accountId = std::nullopt,
                                                                  double fallbackAmount = 0);
};

}  // namespace tabrune

namespace tabrune::bill {

struct OrderStaff {
    QStringList captains;
    QString cashier;

    QString captainLine() const { return captains.join(QStringLiteral(", ")); }
    bool isEmpty() const { return captains.isEmpty() && cashier.isEmpty(); }
};

// The names the till knows: the restaurant's employees and the signed-in one.
struct EmployeeDirectory {
    QList<records::staff::RestaurentEmployeList> employees;
    QString signedInUuid;
    QString signedInName;
};

class OrderStaffService {
public:
    explicit OrderStaffService(DatabaseHelper& helper, EmployeeDirectory directory)
        : helper_(helper), directory_(std::move(directory)) {}

    QCoro::Task<OrderStaff> forLocalOrder(QString orderId);
    // The staff of an order as the back office returns it.
    OrderStaff fromOrderDetail(const records::orderdetail::OrderDetailModel& order) const;
    // The name of the last settlement entry that names an employee; "" when none does.
    QString cashierFromSettlements(const nlohmann::ordered_json& settlements) const;
    std::optional<QString> nameForUuid(const QString& uuid) const;
    QStringList resolveDistinct(const QStringList& uuids) const;

private:
    DatabaseHelper& helper_;
    EmployeeDirectory directory_;
};

namespace AccountCharge {
// The name of the account `localId` (or, when given, the account the back office knows as
// `serverAccountId`); none when there is no such account or it has no name.
QCoro::Task<std::optional<QString>> accountName(DatabaseHelper& helper, QString localId,
                                                std::optional<QString> serverAccountId = std::nullopt);
}  // namespace AccountCharge

}  // namespace tabrune::bill
