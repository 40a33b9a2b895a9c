#pragma once
// The body of the request that adds a floor: its title and canvas size. Sent, never read:
// the records have a writer and no reader.

#include "domain/entities/record/record.h"

namespace tabrune::records::floor {

struct FloorDimension {
    double width = 0;
    double height = 0;

    Json toJson() const;

    TABRUNE_VALUE_RECORD_DECLARE(FloorDimension)
};

struct TableBeanModel {
    Text floorTitle;
    FloorDimension floorDimension;

    Json toJson() const;

    TABRUNE_VALUE_RECORD_DECLARE(TableBeanModel)
};

}  // namespace tabrune::records::floor
