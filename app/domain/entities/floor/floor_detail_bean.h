#pragma once
// The floor plan: floors with their tables, positions and sizes in logical pixels of the
// floor canvas (origin top-left). Stored as one JSON text of all floors.

#include "domain/entities/record/record.h"

namespace tabrune::records::floor {

// A scale factor: 1.0 for null, unreadable or non-finite values; numbers and numeric
// texts as reals.
double flexibleDouble(const Json& v);

struct Dimension {
    Loose width;
    Loose height;

    TABRUNE_RECORD(Dimension,
        field("width", &Dimension::width),
        field("height", &Dimension::height))
};

struct TablePosition {
    Loose positionX;
    Loose positionY;

    TABRUNE_RECORD(TablePosition,
        field("positionX", &TablePosition::positionX),
        field("positionY", &TablePosition::positionY))
};

struct TableFloorDetail {
    Text parentUuid;
    Text parentTitle;

    TABRUNE_RECORD(TableFloorDetail,
        field("parentUuid", &TableFloorDetail::parentUuid),
        field("parentTitle", &TableFloorDetail::parentTitle))
};

struct FloorTableList {
    Text uuid;
    Text tableId;
    Flag active;
    Flag deleted;
    bool isCheck = false;  // kept out of JSON: the table holds orders
    Text tableNumber;
    Whole sittingCapacity;
    Whole maximumCapacity;
    Text qrCode;
    Ref<TableFloorDetail> tableFloorDetail;
    Text tableType;
    Ref<TablePosition> tablePosition;
    Ref<Dimension> tableDimension;
    double scaleX = 1.0;
    double scaleY = 1.0;
    bool lastIndex = false;     // kept out of JSON: placed in the editor, not yet saved
    bool tableDeleted = false;  // kept out of JSON: deleted in the editor

    TABRUNE_COPY_WITH(FloorTableList)

    TABRUNE_RECORD(FloorTableList,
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
};

struct FloorDetailBean {
    Text uuid;
    Flag active;
    Flag deleted;
    bool isCheck = false;  // kept out of JSON: some table of the floor holds orders
    Text floorTitle;
    Ref<Dimension> floorDimension;
    List<FloorTableList> floorTableList;

    TABRUNE_COPY_WITH(FloorDetailBean)

    TABRUNE_RECORD(FloorDetailBean,
        field("uuid", &FloorDetailBean::uuid),
        field("active", &FloorDetailBean::active),
        field("deleted", &FloorDetailBean::deleted),
        field("isCheck", &FloorDetailBean::isCheck).local(),
        field("floorTitle", &FloorDetailBean::floorTitle),
        field("floorDimension", &FloorDetailBean::floorDimension),
        field("floorTableList", &FloorDetailBean::floorTableList))
};

}  // namespace tabrune::records::floor
