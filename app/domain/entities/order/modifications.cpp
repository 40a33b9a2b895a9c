#include "domain/entities/order/modifications.h"

namespace tabrune::records {

TABRUNE_RECORD_DEFINE(ModificationOption,
    field("title", &ModificationOption::title).local(),
    field("price", &ModificationOption::price).local(),
    field("active", &ModificationOption::active).local(),
    field("iconUrl", &ModificationOption::iconUrl).local(),
    field("sequenceNumber", &ModificationOption::sequenceNumber).local())

TABRUNE_RECORD_DEFINE(ModificationGroup,
    field("headerTitle", &ModificationGroup::headerTitle).local(),
    field("UUid", &ModificationGroup::UUid).local(),
    field("description", &ModificationGroup::description).local(),
    field("sortOrder", &ModificationGroup::sortOrder).local(),
    field("iconUrl", &ModificationGroup::iconUrl).local(),
    field("customizationType", &ModificationGroup::customizationType).local(),
    field("options", &ModificationGroup::options).local(),
    field("minimumSelection", &ModificationGroup::minimumSelection).local(),
    field("maximumSelection", &ModificationGroup::maximumSelection).local())

}  // namespace tabrune::records
