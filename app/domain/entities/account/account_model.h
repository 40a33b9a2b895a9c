#pragma once
// A customer account as the back office and the tills exchange it, with its ledger of
// movements. Amounts are whole minor units of the currency, as the back office keeps them.

#include "domain/entities/record/record.h"

namespace tabrune::records::account {

// 0 for null; a whole number as it is; a real cut toward zero; a text parsed as a whole
// number (sign, decimal or 0x hexadecimal digits, blanks around), 0 when it does not parse.
qint64 flexibleInt(const Json& v);
// 0 for null; a number as a real; a text parsed as a decimal real (exponent allowed), 0
// when it does not parse.
double flexibleDouble(const Json& v);

struct AccountTransactionList {
    Text id;
    Text localAccountTransactionId;
    qint64 createdAtTimeStamp = 0;
    qint64 modifiedAtTimeStamp = 0;
    Text accountId;
    Text localAccountId;
    Text orderId;
    Loose transactionAmount;
    Text transactionType;
    Text paymentType;
    Loose paymentTransactionId;
    Text note;
    Flag clearBalance;
    Whole cashIn;
    Whole cashOut;
    Text deviceId;
    Text otherPaymentType;
    Loose openingBalance;
    Loose closingBalance;
    Text remark;
    Loose discountAmount;

    using R = AccountTransactionList;
    TABRUNE_RECORD_DECLARE(AccountTransactionList)
};

struct AccountModel {
    Text accountId;
    Text localAccountId;
    qint64 createdAtTimeStamp = 0;
    qint64 modifiedAtTimeStamp = 0;
    Text accountType;
    Text name;
    Text email;
    Text businessName;
    Text phone;
    Text isdCode;
    Text billingAddress;
    Text gstNumber;
    Text accountStatus;
    Text discountType;
    Real discountValue;
    double limit = 0.0;
    Text note;
    Loose usedLimit;
    Loose totalClearedBalance;
    qint64 lastClearBalanceAtTimeStamp = 0;
    List<AccountTransactionList> accountTransactionList;

    using R = AccountModel;
    TABRUNE_RECORD_DECLARE(AccountModel)
};

}  // namespace tabrune::records::account
