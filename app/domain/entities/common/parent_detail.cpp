#include "domain/entities/common/parent_detail.h"

namespace tabrune::records::common {

TABRUNE_RECORD_DEFINE(Detail,
    field("parentUuid", &Detail::parentUuid),
    field("parentTitle", &Detail::parentTitle))

}  // namespace tabrune::records::common
