#pragma once
// The body of the request that adds a floor: its title and canvas size.

#include "domain/entities/record/record.h"

namespace tabrune::records::floor {

struct FloorDimension {
    double width = 0;
    double height = 0;

    TABRUNE_RECORD(FloorDimension,
        field("width", &FloorDimension::width),
        field("height", &FloorDimension::height))
};

struct TableBeanModel {
    Text floorTitle;
    FloorDimension floorDimension;

    TABRUNE_RECORD(TableBeanModel,
        field("floorTitle", &TableBeanModel::floorTitle),
        field("floorDimension", &TableBeanModel::floorDimension))
};

}  // namespace tabrune::records::floor
