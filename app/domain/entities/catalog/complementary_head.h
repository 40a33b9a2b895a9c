#pragma once
// A complimentary head: a heading under which a complimentary order is booked.

#include "domain/entities/record/record.h"

namespace tabrune::records::catalog {

struct ComplementaryHead {
    Text key;
    Text value;
    Text label;

    TABRUNE_RECORD(ComplementaryHead,
        field("key", &ComplementaryHead::key),
        field("value", &ComplementaryHead::value),
        field("label", &ComplementaryHead::label))
};

}  // namespace tabrune::records::catalog
