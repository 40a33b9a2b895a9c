#include "features/customer/reorder_service.h"

#include "features/menu/menu_list_controller.h"

namespace tabrune {

QCoro::Task<DbStatus> ReorderService::reorderFunction(MenuListController& cart, QString userUuid,
                                                      std::optional<QString> overrideOrderType)
{
    (void)cart;
    (void)userUuid;
    (void)overrideOrderType;
    (void)owner_;
    co_return DbStatus{};
}

}  // namespace tabrune
