#include "domain/entities/common/parent_detail.h"

namespace tabrune::records::common {

TABRUNE_RECORD_DEFINE(ParentDetail,
    field("parentUuid", &ParentDetail::parentUuid),
    field("parentTitle", &ParentDetail::parentTitle))

}  // namespace tabrune::records::common
