/*
 * Ties the floor plan records to their JSON keys, one list of fields per record, and holds the
 * converter for table scale factors. A floor nests its tables, and a table nests its position, its
 * size and a reference to its parent, so one floor is read and written as a tree. Fields marked
 * local live in memory and are kept out of the stored text.
 */
#include "domain/entities/floor/floor_detail_bean.h"

#include "domain/entities/record/converters.h"

#include <cmath>

namespace tabrune::records::floor {

// The key is spelled out beside the member, so a member can be renamed freely, while a changed key
// no longer matches floor plans already stored. Both floorDimension and tableDimension use this
// record, so a change here reaches both.
TABRUNE_RECORD_DEFINE(Dimension,
    field("width", &Dimension::width),
    field("height", &Dimension::height))

TABRUNE_RECORD_DEFINE(TablePosition,
    field("positionX", &TablePosition::positionX),
    field("positionY", &TablePosition::positionY))

TABRUNE_RECORD_DEFINE(TableFloorDetail,
    field("parentUuid", &TableFloorDetail::parentUuid),
    field("parentTitle", &TableFloorDetail::parentTitle))

TABRUNE_RECORD_DEFINE(FloorTableList,
    field("uuid", &FloorTableList::uuid),
    field("tableId", &FloorTableList::tableId),
    field("active", &FloorTableList::active),
    field("deleted", &FloorTableList::deleted),
    field("isCheck", &FloorTableList::isCheck).local(),
    field("tableNumber", &FloorTableList::tableNumber),
    field("sittingCapacity", &FloorTableList::sittingCapacity),
    field("maximumCapacity", &FloorTableList::maximumCapacity),
    field("qrCode", &FloorTableList::qrCode),
    field("tableFloorDetail", &FloorTableList::tableFloorDetail),
    field("tableType", &FloorTableList::tableType),
    field("tablePosition", &FloorTableList::tablePosition),
    field("tableDimension", &FloorTableList::tableDimension),
    field("scaleX", &FloorTableList::scaleX).via(flexibleDouble),
    field("scaleY", &FloorTableList::scaleY).via(flexibleDouble),
    field("lastIndex", &FloorTableList::lastIndex).local(),
    field("tableDeleted", &FloorTableList::tableDeleted).local())

TABRUNE_RECORD_DEFINE(FloorDetailBean,
    field("uuid", &FloorDetailBean::uuid),
    field("active", &FloorDetailBean::active),
    field("deleted", &FloorDetailBean::deleted),
    field("isCheck", &FloorDetailBean::isCheck).local(),
    field("floorTitle", &FloorDetailBean::floorTitle),
    field("floorDimension", &FloorDetailBean::floorDimension),
    field("floorTableList", &FloorDetailBean::floorTableList))

double flexibleDouble(const Json& v)
{
    // NaN and Infinity are refused: they would poison every size they scale.
    return convert::realOrNone(v).value_or(1.0);
}

}  // namespace tabrune::records::floor
