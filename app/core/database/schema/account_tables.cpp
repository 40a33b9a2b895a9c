// Customers, customer accounts with their ledgers, and the trading day's cash-up.
#include "core/database/schema/tables.h"

namespace tabrune::schema {

const TableDef& customerDetails()
{
    static const TableDef def{QStringLiteral("CustomerDetails"),
                              {
                                  {"autoId", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {"customerId", "TEXT"},
                                  {"customerUUId", "TEXT"},
                                  {"isdCode", "TEXT"},
                                  {"mobile", "TEXT"},
                                  {"email", "TEXT"},
                                  {"firstName", "TEXT"},
                                  {"lastName", "TEXT"},
                                  {"createdAtTimeStamp", "TEXT"},
                                  {"modifiedAt", "TEXT"},
                              },
                              {}};
    return def;
}

const TableDef& customerAddress()
{
    static const TableDef def{QStringLiteral("CustomerAddress"),
                              {
                                  {"autoId", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {"addressId", "TEXT"},
                                  {"addressUUId", "TEXT"},
                                  {"customerUUId", "TEXT"},
                                  {"createdAtTimeStamp", "TEXT"},
                                  {"countryUuid", "TEXT"},
                                  {"stateUuid", "TEXT"},
                                  {"cityUuid", "TEXT"},
                                  {"latitude", "TEXT"},
                                  {"longitude", "TEXT"},
                                  {"addressLine1", "TEXT"},
                                  {"addressLine2", "TEXT"},
                                  {"addressLine3", "TEXT"},
                                  {"pinCode", "TEXT"},
                                  {"addressType", "TEXT"},
                              },
                              {{"FOREIGN KEY (customerUUId) REFERENCES CustomerDetails(customerUUId)"}}};
    return def;
}

const TableDef& accountTable()
{
    static const TableDef def{QStringLiteral("accountTable"),
                              {
                                  {"accountId", "TEXT"},
                                  {"localAccountId", "TEXT"},
                                  {"restaurantId", "TEXT"},
                                  {"accountType", "TEXT"},
                                  {"discountType", "TEXT"},
                                  {"name", "TEXT"},
                                  {"userName", "TEXT"},
                                  {"discountValue", "INTEGER"},
                                  {"accountLimit", "REAL"},
                                  {"notes", "TEXT"},
                                  {"orderDetail", "TEXT"},
                                  {"usedLimit", "REAL"},
                                  {"totalClearedBalance", "REAL"},
                                  {"lastClearBalanceAt", "TEXT"},
                                  {"createdOn", "TEXT"},
                                  {"modifiedOn", "TEXT"},
                              },
                              {}};
    return def;
}

QString accountLocalIdIndexSql()
{
    return QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS uq_account_local_id ON accountTable(localAccountId) "
                          "WHERE localAccountId IS NOT NULL AND localAccountId != ''");
}

const TableDef& accountOrderTable()
{
    static const TableDef def{QStringLiteral("accountOrderTable"),
                              {
                                  {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {"accountId", "TEXT"},
                                  {"orderID", "TEXT"},
                                  {"orderJSON", "TEXT"},
                                  {"createdOn", "TEXT"},
                                  {"modifiedOn", "TEXT"},
                                  {"orderTaxTotal", "REAL"},
                                  {"totalBill", "REAL"},
                                  {"paidAmount", "REAL"},
                              },
                              {}};
    return def;
}

const TableDef& accountTransactionTable()
{
    // The ledger's kinds and tenders are held to fixed lists from version 13 on.
    static const TableDef def{
        QStringLiteral("accountTransactionTable"),
        {
            {"id", "TEXT"},
            {"localAccountTransactionId", "TEXT"},
            {"accountId", "TEXT"},
            {"localAccountId", "TEXT"},
            {"orderID", "TEXT"},
            {"transactionAmount", "REAL"},
            {"transactionType", "TEXT CHECK(transactionType IN ('LESS', 'ADD'))", 0, "TEXT", 13},
            {"paymentType", "TEXT CHECK(paymentType IN ('Cash', 'Card', 'ClearBalance', 'Other'))", 0, "TEXT", 13},
            {"paymentTransactionId", "TEXT"},
            {"note", "TEXT"},
            {"createdOn", "TEXT"},
            {"clearBalance", "TEXT"},
        },
        {}};
    return def;
}

QString accountTxnLocalIdIndexSql()
{
    return QStringLiteral(
        "CREATE UNIQUE INDEX IF NOT EXISTS uq_account_txn_local_id ON accountTransactionTable(localAccountTransactionId) "
        "WHERE localAccountTransactionId IS NOT NULL AND localAccountTransactionId != ''");
}

const TableDef& cashUpTable()
{
    static const TableDef def{QStringLiteral("CashUPTable"),
                              {
                                  {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {"employeeUuid", "TEXT"},
                                  {"employeeName", "TEXT"},
                                  {"dayOpeningAt", "TEXT"},
                                  {"dayOpening", "TEXT"},
                                  {"dayOpeningBalance", "REAL"},
                                  {"dayClosingBalanceExpected", "REAL"},
                                  {"dayClosingBalance", "REAL"},
                                  {"dayClosingAt", "TEXT"},
                                  {"dayClosing", "TEXT"},
                                  {"closingBalanceMatched", "TEXT"},
                                  {"remark", "TEXT"},
                                  {"SaleTotalMap", "TEXT"},
                                  {"cashSaleCount", "REAL"},
                                  {"cashAccountAndVoucherSaleCount", "REAL"},
                                  {"cashOut", "REAL"},
                                  {"cardSaleCount", "REAL"},
                                  {"cardAccountAndVoucherSaleCount", "REAL"},
                                  {"accountSaleCount", "REAL", 48},
                                  {"accountClearBalanceCount", "REAL", 48},
                                  {"accountDiscountCount", "REAL", 60},
                                  {"tillDrawerCashCount", "TEXT"},
                                  {"totalCashCount", "REAL"},
                                  {"pettyCashReceiptCount", "REAL"},
                                  {"posCashTakeCount", "REAL"},
                                  {"actualCashTakeCount", "REAL"},
                                  {"eftPosCount", "REAL"},
                                  {"visaCount", "REAL"},
                                  {"masterCardCount", "REAL"},
                                  {"otherCardCount", "REAL"},
                                  {"posCardTakeCount", "REAL"},
                                  {"actualCardTakeCount", "REAL"},
                                  {"wastageCount", "REAL"},
                                  {"complementaryCount", "REAL"},
                                  {"discountCount", "REAL"},
                                  {"posCashupSummaryCount", "REAL"},
                                  {"actualCashupSummaryCount", "REAL"},
                                  {"nextDayOpeningBalance", "REAL"},
                                  {"cashOrderRoundOffAmount", "REAL", 38},
                                  {"cashOrderRoundOffServer", "REAL", 39},
                                  {"uuid", "TEXT", 31},
                                  {"editedAt", "TEXT", 31},
                                  {"syncPending", "TEXT", 69},
                              },
                              {}};
    return def;
}

const TableDef& cashUpPaymentMode()
{
    static const TableDef def{QStringLiteral("CashUpPaymentMode"),
                              {
                                  {"key", "TEXT PRIMARY KEY"},
                                  {"value", "TEXT"},
                                  {"label", "TEXT"},
                                  {"amount", "REAL DEFAULT 0"},
                              },
                              {}};
    return def;
}

}  // namespace tabrune::schema
