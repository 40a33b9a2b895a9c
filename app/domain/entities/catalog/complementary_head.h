#pragma once
// A complimentary head: a heading under which a complimentary order is booked.

#include "domain/entities/record/record.h"

namespace tabrune::records::catalog {

struct ComplementaryHead {
    Text key;
    Text value;
    Text label;

    TABRUNE_RECORD_DECLARE(ComplementaryHead)
};

}  // namespace tabrune::records::catalog
