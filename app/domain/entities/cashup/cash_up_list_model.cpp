/*
 * Binds the JSON names of a day-list entry to its record members and reads a whole array of such
 * entries. Three fields name a converter from cash_up_model.cpp; the others are read as their
 * member type dictates. The array reader parses the text once, checks its outer shape, then hands
 * the elements one by one to the record's own fromJson. The first element that cannot be read ends
 * the whole read by exception, so a caller gets the complete list or none of it.
 */
#include "domain/entities/cashup/cash_up_list_model.h"

namespace tabrune::records::cashup {

TABRUNE_RECORD_DEFINE(EmployeeDetail1,
    field("parentUuid", &EmployeeDetail1::parentUuid),
    field("parentTitle", &EmployeeDetail1::parentTitle))

TABRUNE_RECORD_DEFINE(CashUpListModel,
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

std::vector<CashUpListModel> cashUpListModelFromJson(const QByteArray& text)
{
    // Parsing stays outside the try below, so malformed text is reported for the document as a
    // whole, without an index.
    const Json doc = parseJsonText(text);
    // An empty array passes and gives an empty vector; null or a single object stops here.
    if (!doc.is_array())
        throwTypeError("CashUpListModel", "", "list", doc);
    std::vector<CashUpListModel> out;
    out.reserve(doc.size());
    long index = 0;
    for (const Json& element : doc) {
        // Checked before the try, so this error names the model and the expected shape but passes
        // no index.
        if (!element.is_object())
            throwTypeError("CashUpListModel", "", "map", element);
        // Only read errors are caught. Others, such as running out of memory, pass through
        // unchanged.
        try {
            out.push_back(CashUpListModel::fromJson(element));
        } catch (const RecordReadError& e) {
            // The index is zero-based: a bad third element is reported with 2.
            rethrowWithPath(e, "CashUpListModel", "", index);
        }
        // Advanced only after a successful read, so in the handler it still stands at the failing
        // element.
        ++index;
    }
    return out;
}

}  // namespace tabrune::records::cashup
