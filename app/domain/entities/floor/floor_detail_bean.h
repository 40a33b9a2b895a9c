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

    TABRUNE_RECORD_DECLARE(Dimension)
};

struct TablePosition {
    Loose positionX;
    Loose positionY;

    TABRUNE_RECORD_DECLARE(TablePosition)
};

struct TableFloorDetail {
    Text parentUuid;
    Text parentTitle;

    TABRUNE_RECORD_DECLARE(TableFloorDetail)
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

    TABRUNE_RECORD_DECLARE(FloorTableList)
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

    TABRUNE_RECORD_DECLARE(FloorDetailBean)
};

}  // namespace tabrune::records::floor
