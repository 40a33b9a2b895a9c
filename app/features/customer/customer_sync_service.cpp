#include "features/customer/customer_sync_service.h"

namespace tabrune {

QCoro::Task<> CustomerSyncService::syncPendingCustomersAndAddresses() { co_return; }

QCoro::Task<QString> CustomerSyncService::syncCustomer(QWidget* context, CustomerModel customer)
{
    (void)context;
    (void)customer;
    co_return QString();
}

QCoro::Task<QString> CustomerSyncService::syncAddress(QWidget* context, AddressModel address)
{
    (void)context;
    (void)address;
    co_return QString();
}

QCoro::Task<bool> CustomerSyncService::getTokenPrefixList(QWidget* context)
{
    (void)context;
    co_return false;
}

QCoro::Task<bool> CustomerSyncService::getIsdList(QWidget* context)
{
    (void)context;
    co_return false;
}

}  // namespace tabrune
