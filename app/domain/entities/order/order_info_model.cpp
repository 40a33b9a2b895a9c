#include "domain/entities/order/order_info_model.h"

namespace tabrune::records {

TABRUNE_VALUE_RECORD_DEFINE(OrderInfoModel,
    field("covers", &OrderInfoModel::covers),
    field("customerName", &OrderInfoModel::customerName),
    field("mobileNumber", &OrderInfoModel::mobileNumber),
    field("cookingInstruction", &OrderInfoModel::cookingInstruction),
    field("tableInstruction", &OrderInfoModel::tableInstruction))

}  // namespace tabrune::records
