#pragma once
// The body of the request that adds a floor: its title and canvas size.

#include "domain/entities/record/record.h"

namespace tabrune::records::floor {

struct FloorDimension {
    double width = 0;
    double height = 0;

    TABRUNE_RECORD_DECLARE(FloorDimension)
};

struct TableBeanModel {
    Text floorTitle;
    FloorDimension floorDimension;

    TABRUNE_RECORD_DECLARE(TableBeanModel)
};

}  // namespace tabrune::records::floor
