/*
 * Fills the record from a cash-up row whose columns have other names: employeeUuid becomes
 * parentUuid and employeeName becomes parentTitle.
 */
#include "domain/entities/staff/employee_detail.h"

#include "domain/entities/record/row_reading.h"

namespace tabrune::records::staff {

TABRUNE_RECORD_DEFINE(EmployeeDetail,
    field("parentUuid", &EmployeeDetail::parentUuid),
    field("parentTitle", &EmployeeDetail::parentTitle))

EmployeeDetail EmployeeDetail::fromCashUpRow(const DbRow& row)
{
    // Filled by position: both members are Text, so a swapped order would still compile.
    return EmployeeDetail{rows::optionalText(row, "EmployeeDetail", "employeeUuid"),
                          rows::optionalText(row, "EmployeeDetail", "employeeName")};
}

}  // namespace tabrune::records::staff
