#pragma once
// The home screens' services as the start order builds them, around a test's own tables and
// requests; the actions of later areas (drawers, cash drawer, realtime, LAN, day cycle) are left
// empty, as a till without those areas has them.

#include "features/customer/customer_controller.h"
#include "features/home/home_services.h"
#include "features/cart/menu_list_controller.h"
#include "features/tables/customer_request_service.h"
#include "features/tables/table_controller.h"
#include "features/till_sync/received_kds_orders.h"
#include "support/login_slot.h"
#include "support/installed_cart.h"

namespace tabrune::test {

// The lines kitchen displays reported to the till's LAN server, one list for the test run (the
// LAN server the start builds holds the till's).
inline kds::ReceivedKdsOrders& receivedDisplayLines()
{
    static kds::ReceivedKdsOrders received;
    return received;
}

inline HomeServices homeServicesFor(TableController& tables, CustomerRequestService& requests, CustomerController& customers)
{
    HomeServices services{tables, requests, tabrune::test::cart(), customers, &receivedDisplayLines()};
    services.logins = &logins();
    return services;
}

}  // namespace tabrune::test
