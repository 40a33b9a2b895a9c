/*
 * Maps the account and its ledger movements between JSON keys and struct members, and supplies the
 * lenient number readers some of those members use. A field marked with via is read by flexibleInt
 * or flexibleDouble instead of its type's own conversion. These are the plain qint64 and double
 * members, which have no empty state, so null and unreadable input both become 0.
 */
#include "domain/entities/account/account_model.h"

#include "domain/entities/record/converters.h"

#include <cmath>

namespace tabrune::records::account {

// The quoted keys are the exchange format with the back office; a member can be renamed freely,
// its key cannot.
TABRUNE_RECORD_DEFINE(AccountTransactionList,
    field("id", &R::id),
    field("localAccountTransactionId", &R::localAccountTransactionId),
    field("createdAtTimeStamp", &R::createdAtTimeStamp).via(flexibleInt),
    field("modifiedAtTimeStamp", &R::modifiedAtTimeStamp).via(flexibleInt),
    field("accountId", &R::accountId),
    field("localAccountId", &R::localAccountId),
    field("orderId", &R::orderId),
    field("transactionAmount", &R::transactionAmount),
    field("transactionType", &R::transactionType),
    field("paymentType", &R::paymentType),
    field("paymentTransactionId", &R::paymentTransactionId),
    field("note", &R::note),
    field("clearBalance", &R::clearBalance),
    field("cashIn", &R::cashIn),
    field("cashOut", &R::cashOut),
    field("deviceId", &R::deviceId),
    field("otherPaymentType", &R::otherPaymentType),
    field("openingBalance", &R::openingBalance),
    field("closingBalance", &R::closingBalance),
    field("remark", &R::remark),
    field("discountAmount", &R::discountAmount))

TABRUNE_RECORD_DEFINE(AccountModel,
    field("accountId", &R::accountId),
    field("localAccountId", &R::localAccountId),
    field("createdAtTimeStamp", &R::createdAtTimeStamp).via(flexibleInt),
    field("modifiedAtTimeStamp", &R::modifiedAtTimeStamp).via(flexibleInt),
    field("accountType", &R::accountType),
    field("name", &R::name),
    field("email", &R::email),
    field("businessName", &R::businessName),
    field("phone", &R::phone),
    field("isdCode", &R::isdCode),
    field("billingAddress", &R::billingAddress),
    field("gstNumber", &R::gstNumber),
    field("accountStatus", &R::accountStatus),
    field("discountType", &R::discountType),
    field("discountValue", &R::discountValue),
    field("limit", &R::limit).via(flexibleDouble),
    field("note", &R::note),
    field("usedLimit", &R::usedLimit),
    field("totalClearedBalance", &R::totalClearedBalance),
    field("lastClearBalanceAtTimeStamp", &R::lastClearBalanceAtTimeStamp).via(flexibleInt),
    field("accountTransactionList", &R::accountTransactionList))

qint64 flexibleInt(const Json& v)
{
    // The number 12.7 gives 12, but the text "12.7" is not a whole number and gives 0. The text "
    // 0x1F " gives 31.
    if (v.is_null())
        return 0;
    if (v.is_number())
        return detail::wholeFromNumber(v);
    return parseWholeText(jsonText(v)).value_or(0);
}

// An unreadable limit becomes 0.0 and can't be told from a real limit of 0.
double flexibleDouble(const Json& v) { return convert::realOrNone(v).value_or(0.0); }

}  // namespace tabrune::records::account
