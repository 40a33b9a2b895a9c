#pragma once
// One entry of an employee's cash-up history: one trading day at one till, from its opening
// to its closing, with the totals as the till computed them and as counted.

#include "domain/entities/cashup/cash_up_model.h"

#include <vector>

namespace tabrune::records::cashup {

struct EmployeeDetail1 {
    Text parentUuid;
    Text parentTitle;

    TABRUNE_RECORD(EmployeeDetail1,
        field("parentUuid", &EmployeeDetail1::parentUuid),
        field("parentTitle", &EmployeeDetail1::parentTitle))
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
    TABRUNE_RECORD(CashUpListModel,
        field("currencySymbol", &R::currencySymbol),
        field("uuid", &R::uuid),
        field("posDeviceName", &R::posDeviceName),
        field("employeeDetail", &R::employeeDetail),
        field("dayOpeningAtTimeStamp", &R::dayOpeningAtTimeStamp),
        field("dayOpening", &R::dayOpening),
        field("dayOpeningBalance", &R::dayOpeningBalance),
        field("tillDrawerCashCount", &R::tillDrawerCashCount).via(wholeNumberMap),
        field("totalCashCount", &R::totalCashCount).via(noneKeepingReal),
        field("cashSaleCount", &R::cashSaleCount),
        field("cashAccountAndVoucherSaleCount", &R::cashAccountAndVoucherSaleCount),
        field("cashOut", &R::cashOut),
        field("cashOrderRoundOffAmount", &R::cashOrderRoundOffAmount).via(noneKeepingReal),
        field("pettyCashReceiptCount", &R::pettyCashReceiptCount),
        field("posCashTakeCount", &R::posCashTakeCount),
        field("actualCashTakeCount", &R::actualCashTakeCount),
        field("cardSaleCount", &R::cardSaleCount),
        field("cardAccountAndVoucherSaleCount", &R::cardAccountAndVoucherSaleCount),
        field("accountSaleCount", &R::accountSaleCount),
        field("accountClearBalanceCount", &R::accountClearBalanceCount),
        field("accountDiscountCount", &R::accountDiscountCount),
        field("cashTipCount", &R::cashTipCount),
        field("cardTipCount", &R::cardTipCount),
        field("actualCashOut", &R::actualCashOut),
        field("eftPosCount", &R::eftPosCount),
        field("visaCount", &R::visaCount),
        field("masterCardCount", &R::masterCardCount),
        field("otherCardCount", &R::otherCardCount),
        field("posCardTakeCount", &R::posCardTakeCount),
        field("actualCardTakeCount", &R::actualCardTakeCount),
        field("cashupSettlementModeCount", &R::cashupSettlementModeCount),
        field("posCashupSettlementModeCount", &R::posCashupSettlementModeCount),
        field("wastageCount", &R::wastageCount),
        field("complementaryCount", &R::complementaryCount),
        field("discountCount", &R::discountCount),
        field("posCashupSummaryCount", &R::posCashupSummaryCount),
        field("actualCashupSummaryCount", &R::actualCashupSummaryCount),
        field("dayClosingAtTimeStamp", &R::dayClosingAtTimeStamp),
        field("dayClosing", &R::dayClosing),
        field("nextDayOpeningBalance", &R::nextDayOpeningBalance),
        field("closingBalanceMatched", &R::closingBalanceMatched),
        field("remark", &R::remark),
        field("dayClosingBalanceExpected", &R::dayClosingBalanceExpected),
        field("dayClosingBalance", &R::dayClosingBalance),
        field("saleTotalMap", &R::saleTotalMap))
};

// Reads a JSON array text of entries in order. Malformed text throws RecordFormatError; a
// document that is not an array, or an element that is not an object, RecordTypeError.
std::vector<CashUpListModel> cashUpListModelFromJson(const QByteArray& text);

}  // namespace tabrune::records::cashup
