#include "domain/entities/order/order_info_model.h"

namespace tabrune::records {

TABRUNE_RECORD_DEFINE(OrderInfoModel,
    field("covers", &OrderInfoModel::covers).local(),
    field("customerName", &OrderInfoModel::customerName).local(),
    field("mobileNumber", &OrderInfoModel::mobileNumber).local(),
    field("cookingInstruction", &OrderInfoModel::cookingInstruction).local(),
    field("tableInstruction", &OrderInfoModel::tableInstruction).local())

}  // namespace tabrune::records
