#include "start/app_services.h"

#include "data/api/back_office_api.h"
#include "data/sync/sync_json_log.h"
#include "features/account_screens/account_order_detail_service.h"
#include "features/cashup/cash_up_controller.h"
#include "features/cashup/day_cycle.h"
#include "features/cashup/payment_gate.h"
#include "features/customer/customer_controller.h"
#include "features/kds/kds_order_controller.h"
#include "features/kds/kds_scan.h"
#include "features/refund/refund_service.h"
#include "features/remote_print/remote_print_poller.h"
#include "features/store_data_sync/sync_controller.h"

namespace tabrune {

AppServices::AppServices() = default;

// Owned objects go in the reverse of the start order: the gate before the cycle before the
// controller they use.
AppServices::~AppServices() = default;

}  // namespace tabrune
