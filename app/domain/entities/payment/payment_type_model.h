#pragma once
// One payment type of the downloaded master data.

#include "domain/entities/record/record.h"

namespace tabrune::records::payment {

struct PaymentTypeModel {
    Text key;
    Text value;
    Text label;

    TABRUNE_RECORD_DECLARE(PaymentTypeModel)
};

}  // namespace tabrune::records::payment
