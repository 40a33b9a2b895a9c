#pragma once
// One entry of an employee's cash-up history: one trading day at one till, from its opening
// to its closing, with the totals as the till computed them and as counted.

#include "domain/entities/cashup/cash_up_model.h"

#include <vector>

namespace tabrune::records::cashup {

struct EmployeeDetail1 {
    Text parentUuid;
    Text parentTitle;

    TABRUNE_RECORD_DECLARE(EmployeeDetail1)
};

struct CashUpListModel {
    Text currencySymbol;
    Text uuid;
    Text posDeviceName;
    Ref<EmployeeDetail1> employeeDetail;
    Whole dayOpeningAtTimeStamp;
    Flag dayOpening;
    Real dayOpeningBalance;
    Map tillDrawerCashCount;
    Real totalCashCount;
    Real cashSaleCount;
    Real cashAccountAndVoucherSaleCount;
    Real cashOut;
    Real cashOrderRoundOffAmount;
    Real pettyCashReceiptCount;
    Real posCashTakeCount;
    Real actualCashTakeCount;
    Real cardSaleCount;
    Real cardAccountAndVoucherSaleCount;
    Real accountSaleCount;
    Real accountClearBalanceCount;
    Real accountDiscountCount;
    Real cashTipCount;
    Real cardTipCount;
    Real actualCashOut;
    Loose eftPosCount;
    Loose visaCount;
    Loose masterCardCount;
    Loose otherCardCount;
    Real posCardTakeCount;
    Real actualCardTakeCount;
    Loose cashupSettlementModeCount;
    Real posCashupSettlementModeCount;
    Loose wastageCount;
    Real complementaryCount;
    Loose discountCount;
    Real posCashupSummaryCount;
    Real actualCashupSummaryCount;
    Whole dayClosingAtTimeStamp;
    Flag dayClosing;
    Real nextDayOpeningBalance;
    Flag closingBalanceMatched;
    Text remark;
    Real dayClosingBalanceExpected;
    Real dayClosingBalance;
    Ref<SaleTotalMap> saleTotalMap;

    using R = CashUpListModel;
    TABRUNE_RECORD_DECLARE(CashUpListModel)
};

// Reads a JSON array text of entries in order. Malformed text throws RecordFormatError; a
// document that is not an array, or an element that is not an object, RecordTypeError.
std::vector<CashUpListModel> cashUpListModelFromJson(const QByteArray& text);

}  // namespace tabrune::records::cashup
