#pragma once
// What the back office reports of one employee's trading day: the sales of the orders the tills
// uploaded, summed from their bill settlements. A settlement counts for the day when the day's
// employee took it (the settlement's "employeeUuid", else the order's settling employee) after the
// day opened and, for a closed day, not after it closed. A refund reported a success in that time
// counts against the tender of the payment it gave back. All amounts are in minor units, as the
// orders carry them.

#include <QString>
#include <nlohmann/json.hpp>

#include <vector>

namespace tabrune::back_office {

using Json = nlohmann::ordered_json;

// A refund that was reported a success: the till's request (its "orderId", "settlementSeqId" and
// "refundAmount" in major units) and when the success was reported.
struct ReportedRefund {
    Json request;
    qint64 reportedAtMs = 0;
};

// The day's sales figures, keyed as the till reads a day:
//   "saleTotalMap"                       {"Complementary", "Card", "Cash", "Account"}
//   "cashSaleCount", "cardSaleCount"     the cash and card settlements, less their refunds
//   "cashOut"                            the cash handed out on card payments
//   "complementarySaleCount"             the complimentary settlements
//   "cashOrderRoundOffAmount"            the round-off of the orders paid (partly) in cash
//   "cashTipCount", "cardTipCount"       each tip shared by what cash and card paid of its order
//   "cashupSettlementModeCount"          the "Other" settlements by their type
//   "accountSaleCount"                   the sales charged to accounts, only when there were any
// and from the ledgers of the customer accounts (`accounts`, as the tills upload them), the rows
// made in the day's time:
//   "cashAccountAndVoucherSaleCount"     payments into accounts in cash
//   "cardAccountAndVoucherSaleCount"     payments into accounts by card
//   "accountClearBalanceCount"           balances cleared, with any account figure of the day
//   "accountDiscountCount"               the discounts of the charges, with any account figure
Json daySales(const Json& day, const std::vector<Json>& orders, const std::vector<ReportedRefund>& refunds,
              const std::vector<Json>& accounts = {});

// `day` with the figures of `sales` written over its own.
Json withDaySales(Json day, const Json& sales);

}  // namespace tabrune::back_office
