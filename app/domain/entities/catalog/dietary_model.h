#pragma once
// A dietary tag of the catalog (key, value and label).

#include "domain/entities/record/record.h"

namespace tabrune::records::catalog {

struct DietaryModel {
    Text key;
    Text value;
    Text label;

    TABRUNE_RECORD_DECLARE(DietaryModel)
};

}  // namespace tabrune::records::catalog
