#pragma once
// The tab information of one open order as the till stored it (guests, customer name and
// mobile, cooking and table instructions). Never exchanged as JSON.

#include "domain/entities/record/record.h"

namespace tabrune::records {

struct OrderInfoModel {
    Whole covers;
    Text customerName;
    Text mobileNumber;
    Text cookingInstruction;
    Text tableInstruction;

    TABRUNE_VALUE_RECORD_DECLARE(OrderInfoModel)
};

}  // namespace tabrune::records
