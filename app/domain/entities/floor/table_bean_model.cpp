#include "domain/entities/floor/table_bean_model.h"

namespace tabrune::records::floor {

TABRUNE_RECORD_DEFINE(FloorDimension,
    field("width", &FloorDimension::width),
    field("height", &FloorDimension::height))

TABRUNE_RECORD_DEFINE(TableBeanModel,
    field("floorTitle", &TableBeanModel::floorTitle),
    field("floorDimension", &TableBeanModel::floorDimension))

}  // namespace tabrune::records::floor
