#pragma once
// The employee who opened a trading day, nested in the cash-up totals.

#include "domain/entities/record/record.h"

namespace tabrune::records::staff {

struct EmployeeDetail {
    Text parentUuid;
    Text parentTitle;

    TABRUNE_RECORD(EmployeeDetail,
        field("parentUuid", &EmployeeDetail::parentUuid),
        field("parentTitle", &EmployeeDetail::parentTitle))
};

}  // namespace tabrune::records::staff
