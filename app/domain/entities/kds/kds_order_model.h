#pragma once
// The message by which a kitchen display reports the done mark of one line: the order's
// two identifiers and the line itself as JSON text.

#include "domain/entities/kds/kds_item_detail_model.h"

namespace tabrune::records::kds {

struct OrderItemBumpModel {
    Text orderId;
    Text posId;
    Text itemDetailsJson;
    Ref<ItemRequestList> itemDetails;  // decoded from itemDetailsJson; kept out of JSON

    // Never fails on a bad line text: that is reported (recoverable) and leaves
    // `itemDetails` none. Only "orderId" or "posId" of a kind other than text throws.
    static OrderItemBumpModel fromJson(const Json& json);

    TABRUNE_RECORD_DECLARE_WITH_READER(OrderItemBumpModel)
};

}  // namespace tabrune::records::kds
