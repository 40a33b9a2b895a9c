/*
 * Writes the title and canvas size of a new floor as a request body; the nested size has its own
 * writer, which works the same way.
 */
#include "domain/entities/floor/table_bean_model.h"

namespace tabrune::records::floor {

TABRUNE_VALUE_RECORD_DEFINE(FloorDimension,
    field("width", &FloorDimension::width),
    field("height", &FloorDimension::height))

TABRUNE_VALUE_RECORD_DEFINE(TableBeanModel,
    field("floorTitle", &TableBeanModel::floorTitle),
    field("floorDimension", &TableBeanModel::floorDimension))

Json FloorDimension::toJson() const { return writeRecord(*this); }

Json TableBeanModel::toJson() const { return writeRecord(*this); }

}  // namespace tabrune::records::floor
