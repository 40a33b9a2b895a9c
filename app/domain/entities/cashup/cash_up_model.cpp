/*
 * Binds the day record, its sale totals and the settlement modes to their JSON names, and supplies
 * the converters that both this record and the day list use. The converters differ in what an
 * unreadable value becomes: 0 for one, none for another, a map entry of 0 for the third. Which one
 * a field names therefore decides whether a reader can still tell a missing figure from a zero
 * one.
 */
#include "domain/entities/cashup/cash_up_model.h"

#include <cmath>

namespace tabrune::records::cashup {

// The keys of this object are capitalised, unlike the members, so each field states its key
// explicitly.
TABRUNE_RECORD_DEFINE(SaleTotalMap,
    field("complementary", &SaleTotalMap::complementary).key("Complementary"),
    field("card", &SaleTotalMap::card).key("Card"),
    field("cash", &SaleTotalMap::cash).key("Cash"),
    field("account", &SaleTotalMap::account).key("Account"))

TABRUNE_RECORD_DEFINE(CashUpModel,
    field("employeeDetail", &R::employeeDetail),
    field("dayOpening", &R::dayOpening),
    field("dayOpeningAtTimeStamp", &R::dayOpeningAtTimeStamp),
    field("dayOpeningBalance", &R::dayOpeningBalance),
    field("dayClosing", &R::dayClosing),
    field("saleTotalMap", &R::saleTotalMap),
    field("cashSaleCount", &R::cashSaleCount).via(zeroDefaultReal),
    field("cashAccountAndVoucherSaleCount", &R::cashAccountAndVoucherSaleCount).via(zeroDefaultReal),
    field("cashOut", &R::cashOut).via(zeroDefaultReal),
    field("cashOrderRoundOffAmount", &R::cashOrderRoundOffAmount).via(zeroDefaultReal),
    field("cardSaleCount", &R::cardSaleCount).via(zeroDefaultReal),
    field("cardAccountAndVoucherSaleCount", &R::cardAccountAndVoucherSaleCount).via(zeroDefaultReal),
    field("wastageCount", &R::wastageCount).via(zeroDefaultReal),
    field("complementarySaleCount", &R::complementarySaleCount).via(zeroDefaultReal),
    field("discountCount", &R::discountCount).via(zeroDefaultReal),
    field("cashupSettlementModeCount", &R::cashupSettlementModeCount).via(wholeNumberMap),
    field("accountSaleCount", &R::accountSaleCount).via(noneKeepingReal),
    field("accountClearBalanceCount", &R::accountClearBalanceCount).via(noneKeepingReal),
    field("accountDiscountCount", &R::accountDiscountCount).via(noneKeepingReal),
    field("cashTipCount", &R::cashTipCount).via(noneKeepingReal),
    field("cardTipCount", &R::cardTipCount).via(noneKeepingReal))

TABRUNE_RECORD_DEFINE(CashUpPaymentModeModel,
    field("key", &CashUpPaymentModeModel::key),
    field("value", &CashUpPaymentModeModel::value),
    field("label", &CashUpPaymentModeModel::label),
    field("amount", &CashUpPaymentModeModel::amount))

Real zeroDefaultReal(const Json& v)
{
    // Null and unreadable text both end as 0.0, so a field read this way holds a number.
    if (v.is_null())
        return 0.0;
    return convert::realOrNone(v).value_or(0.0);
}

// The result is passed on without a default, which keeps an absent figure distinct from a counted
// 0.
Real noneKeepingReal(const Json& v) { return convert::realOrNone(v); }

Map wholeNumberMap(const Json& v)
{
    // Created as an object so that even the early return gives an empty map, not JSON null.
    Json out = Json::object();
    if (!v.is_object())
        return Map(out);
    for (auto it = v.begin(); it != v.end(); ++it) {
        const Json& value = it.value();
        // Stays 0 for null, booleans, nested values and unreadable text; the key is still written,
        // not dropped.
        qint64 whole = 0;
        if (value.is_number()) {
            whole = detail::wholeFromNumber(value);
        } else if (value.is_string()) {
            // The whole-number reading comes first because a double cannot hold every long
            // integer: 9007199254740993 would turn into 9007199254740992. Only a text such as
            // "12.5" goes on to the real reading and is cut to 12.
            if (auto parsed = parseWholeText(jsonText(value)))
                whole = *parsed;
            else if (auto real = parseRealText(jsonText(value)))
                whole = detail::wholeFromNumber(Json(*real));
        }
        out[it.key()] = static_cast<std::int64_t>(whole);
    }
    return Map(out);
}

}  // namespace tabrune::records::cashup
