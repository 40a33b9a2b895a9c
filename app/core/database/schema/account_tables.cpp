// Customers, customer accounts with their ledgers, and the trading day's cash-up.
#include "core/database/schema/tables.h"

namespace tabrune::schema {

const TableDef& customerDetails()
{
    static const TableDef def{db::CustomerDetails::table,
                              {
                                  {db::CustomerDetails::autoId, "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {db::CustomerDetails::customerId, "TEXT"},
                                  {db::CustomerDetails::customerUUId, "TEXT"},
                                  {db::CustomerDetails::isdCode, "TEXT"},
                                  {db::CustomerDetails::mobile, "TEXT"},
                                  {db::CustomerDetails::email, "TEXT"},
                                  {db::CustomerDetails::firstName, "TEXT"},
                                  {db::CustomerDetails::lastName, "TEXT"},
                                  {db::CustomerDetails::createdAtTimeStamp, "TEXT"},
                                  {db::CustomerDetails::modifiedAt, "TEXT"},
                              },
                              {}};
    return def;
}

const TableDef& customerAddress()
{
    static const TableDef def{db::CustomerAddress::table,
                              {
                                  {db::CustomerAddress::autoId, "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {db::CustomerAddress::addressId, "TEXT"},
                                  {db::CustomerAddress::addressUUId, "TEXT"},
                                  {db::CustomerAddress::customerUUId, "TEXT"},
                                  {db::CustomerAddress::createdAtTimeStamp, "TEXT"},
                                  {db::CustomerAddress::countryUuid, "TEXT"},
                                  {db::CustomerAddress::stateUuid, "TEXT"},
                                  {db::CustomerAddress::cityUuid, "TEXT"},
                                  {db::CustomerAddress::latitude, "TEXT"},
                                  {db::CustomerAddress::longitude, "TEXT"},
                                  {db::CustomerAddress::addressLine1, "TEXT"},
                                  {db::CustomerAddress::addressLine2, "TEXT"},
                                  {db::CustomerAddress::addressLine3, "TEXT"},
                                  {db::CustomerAddress::pinCode, "TEXT"},
                                  {db::CustomerAddress::addressType, "TEXT"},
                              },
                              {{"FOREIGN KEY (customerUUId) REFERENCES CustomerDetails(customerUUId)"}}};
    return def;
}

const TableDef& accountTable()
{
    static const TableDef def{db::accountTable::table,
                              {
                                  {db::accountTable::accountId, "TEXT"},
                                  {db::accountTable::localAccountId, "TEXT"},
                                  {db::accountTable::restaurantId, "TEXT"},
                                  {db::accountTable::accountType, "TEXT"},
                                  {db::accountTable::discountType, "TEXT"},
                                  {db::accountTable::name, "TEXT"},
                                  {db::accountTable::userName, "TEXT"},
                                  {db::accountTable::discountValue, "INTEGER"},
                                  {db::accountTable::accountLimit, "REAL"},
                                  {db::accountTable::notes, "TEXT"},
                                  {db::accountTable::orderDetail, "TEXT"},
                                  {db::accountTable::usedLimit, "REAL"},
                                  {db::accountTable::totalClearedBalance, "REAL"},
                                  {db::accountTable::lastClearBalanceAt, "TEXT"},
                                  {db::accountTable::createdOn, "TEXT"},
                                  {db::accountTable::modifiedOn, "TEXT"},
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
    static const TableDef def{db::accountOrderTable::table,
                              {
                                  {db::accountOrderTable::id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {db::accountOrderTable::accountId, "TEXT"},
                                  {db::accountOrderTable::orderID, "TEXT"},
                                  {db::accountOrderTable::orderJSON, "TEXT"},
                                  {db::accountOrderTable::createdOn, "TEXT"},
                                  {db::accountOrderTable::modifiedOn, "TEXT"},
                                  {db::accountOrderTable::orderTaxTotal, "REAL"},
                                  {db::accountOrderTable::totalBill, "REAL"},
                                  {db::accountOrderTable::paidAmount, "REAL"},
                              },
                              {}};
    return def;
}

const TableDef& accountTransactionTable()
{
    // The ledger's kinds and tenders are held to fixed lists from version 13 on.
    static const TableDef def{
        db::accountTransactionTable::table,
        {
            {db::accountTransactionTable::id, "TEXT"},
            {db::accountTransactionTable::localAccountTransactionId, "TEXT"},
            {db::accountTransactionTable::accountId, "TEXT"},
            {db::accountTransactionTable::localAccountId, "TEXT"},
            {db::accountTransactionTable::orderID, "TEXT"},
            {db::accountTransactionTable::transactionAmount, "REAL"},
            {db::accountTransactionTable::transactionType, "TEXT CHECK(transactionType IN ('LESS', 'ADD'))", 0, "TEXT", 13},
            {db::accountTransactionTable::paymentType, "TEXT CHECK(paymentType IN ('Cash', 'Card', 'ClearBalance', 'Other'))", 0, "TEXT", 13},
            {db::accountTransactionTable::paymentTransactionId, "TEXT"},
            {db::accountTransactionTable::note, "TEXT"},
            {db::accountTransactionTable::createdOn, "TEXT"},
            {db::accountTransactionTable::clearBalance, "TEXT"},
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
    static const TableDef def{db::CashUPTable::table,
                              {
                                  {db::CashUPTable::id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {db::CashUPTable::employeeUuid, "TEXT"},
                                  {db::CashUPTable::employeeName, "TEXT"},
                                  {db::CashUPTable::dayOpeningAt, "TEXT"},
                                  {db::CashUPTable::dayOpening, "TEXT"},
                                  {db::CashUPTable::dayOpeningBalance, "REAL"},
                                  {db::CashUPTable::dayClosingBalanceExpected, "REAL"},
                                  {db::CashUPTable::dayClosingBalance, "REAL"},
                                  {db::CashUPTable::dayClosingAt, "TEXT"},
                                  {db::CashUPTable::dayClosing, "TEXT"},
                                  {db::CashUPTable::closingBalanceMatched, "TEXT"},
                                  {db::CashUPTable::remark, "TEXT"},
                                  {db::CashUPTable::SaleTotalMap, "TEXT"},
                                  {db::CashUPTable::cashSaleCount, "REAL"},
                                  {db::CashUPTable::cashAccountAndVoucherSaleCount, "REAL"},
                                  {db::CashUPTable::cashOut, "REAL"},
                                  {db::CashUPTable::cardSaleCount, "REAL"},
                                  {db::CashUPTable::cardAccountAndVoucherSaleCount, "REAL"},
                                  {db::CashUPTable::accountSaleCount, "REAL", 48},
                                  {db::CashUPTable::accountClearBalanceCount, "REAL", 48},
                                  {db::CashUPTable::accountDiscountCount, "REAL", 60},
                                  {db::CashUPTable::tillDrawerCashCount, "TEXT"},
                                  {db::CashUPTable::totalCashCount, "REAL"},
                                  {db::CashUPTable::pettyCashReceiptCount, "REAL"},
                                  {db::CashUPTable::posCashTakeCount, "REAL"},
                                  {db::CashUPTable::actualCashTakeCount, "REAL"},
                                  {db::CashUPTable::eftPosCount, "REAL"},
                                  {db::CashUPTable::visaCount, "REAL"},
                                  {db::CashUPTable::masterCardCount, "REAL"},
                                  {db::CashUPTable::otherCardCount, "REAL"},
                                  {db::CashUPTable::posCardTakeCount, "REAL"},
                                  {db::CashUPTable::actualCardTakeCount, "REAL"},
                                  {db::CashUPTable::wastageCount, "REAL"},
                                  {db::CashUPTable::complementaryCount, "REAL"},
                                  {db::CashUPTable::discountCount, "REAL"},
                                  {db::CashUPTable::posCashupSummaryCount, "REAL"},
                                  {db::CashUPTable::actualCashupSummaryCount, "REAL"},
                                  {db::CashUPTable::nextDayOpeningBalance, "REAL"},
                                  {db::CashUPTable::cashOrderRoundOffAmount, "REAL", 38},
                                  {db::CashUPTable::cashOrderRoundOffServer, "REAL", 39},
                                  {db::CashUPTable::uuid, "TEXT", 31},
                                  {db::CashUPTable::editedAt, "TEXT", 31},
                                  {db::CashUPTable::syncPending, "TEXT", 69},
                              },
                              {}};
    return def;
}

const TableDef& cashUpPaymentMode()
{
    static const TableDef def{db::CashUpPaymentMode::table,
                              {
                                  {db::CashUpPaymentMode::key, "TEXT PRIMARY KEY"},
                                  {db::CashUpPaymentMode::value, "TEXT"},
                                  {db::CashUpPaymentMode::label, "TEXT"},
                                  {db::CashUpPaymentMode::amount, "REAL DEFAULT 0"},
                              },
                              {}};
    return def;
}

}  // namespace tabrune::schema
