#pragma once
// The employee who opened a trading day, nested in the cash-up totals.

#include "core/database/db_value.h"
#include "domain/entities/record/record.h"

namespace tabrune::records::staff {

struct EmployeeDetail {
    Text parentUuid;
    Text parentTitle;

    TABRUNE_RECORD_DECLARE(EmployeeDetail)

    // From a local cash-up row: "employeeUuid" and "employeeName" (text or null; other
    // kinds throw RecordTypeError).
    static EmployeeDetail fromCashUpRow(const DbRow& row);
};

}  // namespace tabrune::records::staff
