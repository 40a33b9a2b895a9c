#pragma once
// The back office's totals of one employee's trading day, the day's sale totals by tender
// and the settlement modes that a cash-up counts. Money arrives in whole minor units.

#include "domain/entities/record/converters.h"
#include "domain/entities/staff/employee_detail.h"

namespace tabrune::records::cashup {

// Converters of the cash-up totals (none of them fails):
// 0 for null; a number as a real; a numeric text parsed; anything else 0.
Real zeroDefaultReal(const Json& v);
// As zeroDefaultReal, but null and unparsable values give none.
Real noneKeepingReal(const Json& v);
// A JSON object as a map of key to whole number: a number cut toward zero, a numeric text
// ("10", " 12.5 ") as its number cut toward zero, anything else 0. A value that is not an
// object gives an empty map, never none.
Map wholeNumberMap(const Json& v);

// Sale totals by tender, in whole minor units.
struct SaleTotalMap {
    Whole complementary;
    Whole card;
    Whole cash;
    Whole account;

    TABRUNE_COPY_WITH(SaleTotalMap)
    TABRUNE_RECORD_DECLARE(SaleTotalMap)
};

struct CashUpModel {
    Ref<staff::EmployeeDetail> employeeDetail;
    Flag dayOpening;
    Whole dayOpeningAtTimeStamp;
    Real dayOpeningBalance;
    Flag dayClosing;
    Ref<SaleTotalMap> saleTotalMap;
    Real cashSaleCount;
    Real cashAccountAndVoucherSaleCount;
    Real cashOut;
    Real cashOrderRoundOffAmount;
    Real cardSaleCount;
    Real cardAccountAndVoucherSaleCount;
    Real wastageCount;
    Real complementarySaleCount;
    Real discountCount;
    Map cashupSettlementModeCount;  // settlement mode key to whole minor units
    Real accountSaleCount;
    Real accountClearBalanceCount;
    Real accountDiscountCount;
    Real cashTipCount;
    Real cardTipCount;

    using R = CashUpModel;
    TABRUNE_COPY_WITH(CashUpModel)
    TABRUNE_RECORD_DECLARE(CashUpModel)
};

// One settlement mode that the cash-up counts; its writer's keys are the columns of the
// local "CashUpPaymentMode" table.
struct CashUpPaymentModeModel {
    QString key;
    QString value;
    QString label;
    double amount = 0.0;

    TABRUNE_RECORD_DECLARE(CashUpPaymentModeModel)
};

}  // namespace tabrune::records::cashup
