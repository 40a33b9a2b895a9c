#include "features/customer/customer_lookup_service.h"

#include <QRegularExpression>

namespace tabrune {

QCoro::Task<DbStatus> CustomerLookupService::getCustomerDetail(QWidget* context, QString isdCode, QString mobile,
                                                               CustomerController& controller)
{
    (void)context;
    (void)isdCode;
    (void)mobile;
    (void)controller;
    co_return DbStatus{};
}

QCoro::Task<DbStatus> CustomerLookupService::checkCustomerAllReadyRegisterOrNotAndDetails(CustomerController& controller)
{
    (void)controller;
    co_return DbStatus{};
}

QCoro::Task<QList<CustomerOrderModel>> CustomerLookupService::getLocalOrders(QString mobile)
{
    (void)mobile;
    co_return QList<CustomerOrderModel>{};
}

std::optional<QString> mobileNumberProblem(const QString& mobile)
{
    if (mobile.isEmpty())
        return QStringLiteral("Please enter the number");
    if (mobile.size() < 7)
        return QStringLiteral("Number must be at least 7 digits");
    if (mobile.size() > 15)
        return QStringLiteral("Number must not exceed 15 digits");
    return std::nullopt;
}

bool isPlainEmail(const QString& email)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[A-Za-z0-9._%+\-]+@[A-Za-z0-9](?:[A-Za-z0-9\-]*[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9\-]*[A-Za-z0-9])?)*\.[A-Za-z]{2,}$)"));
    return email.size() <= 254 && pattern.match(email).hasMatch();
}

}  // namespace tabrune
