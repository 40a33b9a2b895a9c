#include "domain/entities/staff/employee_detail.h"

#include "domain/entities/record/row_reading.h"

namespace tabrune::records::staff {

EmployeeDetail EmployeeDetail::fromCashUpRow(const DbRow& row)
{
    return EmployeeDetail{rows::optionalText(row, "EmployeeDetail", "employeeUuid"),
                          rows::optionalText(row, "EmployeeDetail", "employeeName")};
}

}  // namespace tabrune::records::staff
