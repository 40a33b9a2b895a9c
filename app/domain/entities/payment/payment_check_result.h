#pragma once
// Whether anything has been paid on an order yet (computed from its settlement rows).
// It has no JSON form: its fields are kept out of the reader and the writer.

#include "domain/entities/record/record.h"

namespace tabrune::records::payment {

struct PaymentCheckResult {
    bool isPaid = false;      // totalPaid > 0
    double totalPaid = 0.0;   // currency units
    Text section;             // first settlement section among the paid rows

    TABRUNE_RECORD_DECLARE(PaymentCheckResult)
};

}  // namespace tabrune::records::payment
