#include "domain/entities/order/modifications.h"

namespace tabrune::records {

TABRUNE_VALUE_RECORD_DEFINE(ModificationOption,
    field("title", &ModificationOption::title),
    field("price", &ModificationOption::price),
    field("active", &ModificationOption::active),
    field("iconUrl", &ModificationOption::iconUrl),
    field("sequenceNumber", &ModificationOption::sequenceNumber))

TABRUNE_VALUE_RECORD_DEFINE(ModificationGroup,
    field("headerTitle", &ModificationGroup::headerTitle),
    field("UUid", &ModificationGroup::UUid),
    field("description", &ModificationGroup::description),
    field("sortOrder", &ModificationGroup::sortOrder),
    field("iconUrl", &ModificationGroup::iconUrl),
    field("customizationType", &ModificationGroup::customizationType),
    field("options", &ModificationGroup::options),
    field("minimumSelection", &ModificationGroup::minimumSelection),
    field("maximumSelection", &ModificationGroup::maximumSelection))

}  // namespace tabrune::records
