#pragma once
// A line's chosen customisation as the back office sends it with an order and with a kitchen
// display's item: the group and its chosen options. Declared once here for both families.

#include "domain/entities/common/parent_detail.h"
#include "domain/entities/record/record.h"

namespace tabrune::records::common {

struct CustomizationOption {
    Loose sequenceNumber;
    Text title;
    Loose price;
    Flag active;
    Text iconUrl;

    TABRUNE_RECORD_DECLARE(CustomizationOption)
};

struct ItemCustomization {
    Text itemCustomizationId;
    Ref<Detail> itemCustomizationDetail;
    Text title;
    Text description;
    Loose sortOrder;
    Text iconUrl;
    Text customizationType;
    List<CustomizationOption> customizationOptions;
    Loose minimumSelection;
    Loose maximumSelection;

    TABRUNE_RECORD_DECLARE(ItemCustomization)
};

}  // namespace tabrune::records::common
