#include "domain/entities/common/item_customization.h"

namespace tabrune::records::common {

TABRUNE_RECORD_DEFINE(CustomizationOption,
    field("sequenceNumber", &CustomizationOption::sequenceNumber),
    field("title", &CustomizationOption::title),
    field("price", &CustomizationOption::price),
    field("active", &CustomizationOption::active),
    field("iconUrl", &CustomizationOption::iconUrl))

TABRUNE_RECORD_DEFINE(ItemCustomization,
    field("itemCustomizationId", &ItemCustomization::itemCustomizationId),
    field("itemCustomizationDetail", &ItemCustomization::itemCustomizationDetail),
    field("title", &ItemCustomization::title),
    field("description", &ItemCustomization::description),
    field("sortOrder", &ItemCustomization::sortOrder),
    field("iconUrl", &ItemCustomization::iconUrl),
    field("customizationType", &ItemCustomization::customizationType),
    field("customizationOptions", &ItemCustomization::customizationOptions),
    field("minimumSelection", &ItemCustomization::minimumSelection),
    field("maximumSelection", &ItemCustomization::maximumSelection))

}  // namespace tabrune::records::common
