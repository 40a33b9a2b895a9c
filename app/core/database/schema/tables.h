#pragma once
// Every table of the till's database file, by group. Columns that the upgrade steps add with
// ALTER TABLE (and the creation adds right after the creating statement) are not part of these
// definitions; see schema_builder.h.

#include "core/database/schema/columns.h"
#include "core/database/schema/table_definition.h"

namespace tabrune::schema {

// Orders: headers, lines, options, taxes, status and audit logs, settlements, delivery
// addresses and the order-number counter.
const TableDef& orderTable();
const TableDef& orderItemTable();
const TableDef& itemCustomizationTable();
const TableDef& itemTaxTable();
const TableDef& orderTaxTable();
const TableDef& orderStatusLogTable();
const TableDef& orderAuditLogTable();
const TableDef& orderBillSettlement();
const TableDef& orderDeliveryAddress();
const TableDef& recordTable();
QString orderDeliveryAddressIndexSql();
// The indexes of an order's rows by the order and by the line.
QStringList orderRowsIndexSql();
// When an order was settled, else last changed, else created (milliseconds since the epoch; 0
// when none is known): the order history lists the newest first by it. Its text is the one the
// index below holds, so a query that sorts by this text reads the newest orders through it.
QString orderHistoryKeySql();
// The orders by status and, within one, by the history's key.
QString orderHistoryIndexSql();
// The orders by status and the history's key, with the columns its search and filters test.
QString orderHistorySearchIndexName();
QString orderHistorySearchIndexSql();
// The ledger by account and time, and by time alone: an account's statement and the open day's
// ledger figures read ranges of it, whatever the ledger's size (it keeps every account's past).
// The times are the expressions the queries compare ("CAST(createdOn AS INTEGER)").
QStringList timeRangeIndexSql();
// The day's records of the tenders and of the order figures its closing shares out, their
// indexes and the triggers that keep them (see DayTenderRecord in columns.h), and the statements
// that fill them from the orders on the till.
const TableDef& dayTenderRecord();
const TableDef& dayOrderRecord();
const TableDef& dayRecordKeep();
QStringList dayRecordSql();
QStringList dayRecordFillSql();
// A file from before the payments' upload marks: a payment not taken after its order's last
// accepted upload counts as uploaded, as the till told them apart until then. The change
// sequence of the tills stays quiet meanwhile.
QStringList settlementUploadedFillSql();
// The indexes the open day's figures are read through, whatever the number of its tenders.
QStringList dayFiguresIndexSql();
// The open day's running totals (see OpenDayTenderTotals in columns.h), the triggers that keep
// them, and the statements that fill them again from the day's records.
const TableDef& openDayTenderTotals();
const TableDef& openDayRoundOff();
QStringList openDayTotalsSql();
QStringList openDayTotalsFillSql();

// Catalogue and venue.
const TableDef& tableList();
const TableDef& restaurentList();
const TableDef& restaurentDetail();
const TableDef& menuUpdateTimestamp();
const TableDef& isdCode();
const TableDef& tokenPrefix();
const TableDef& menuBuilderTable();
const TableDef& loginUser();
const TableDef& lockTable();
const TableDef& currencyTable();
const TableDef& dietaryTable();
const TableDef& timingGroup();
const TableDef& timingDetails();
const TableDef& taxDetails();
const TableDef& printerTable();
const TableDef& paymentTypeTable();
const TableDef& surchargeTable();
const TableDef& complementaryHead();
const TableDef& menuStructure();
const TableDef& customerRequestTypes();
const TableDef& deliveryProviderTable();
const TableDef& deliveryProviderMenuItemTable();
const TableDef& categoryTable();
const TableDef& itemTable();
const TableDef& customizationTable();
const TableDef& customizationOptionsTable();
const TableDef& couponTable();  // created under a name given by the caller
QString deliveryProviderMenuIndexSql();

// Logs, queues and caches.
const TableDef& printJobs();
const TableDef& printerHealth();
const TableDef& cashUpLogs();
const TableDef& accountLogs();
const TableDef& paymentTransactionLogs();
const TableDef& refundRecords();
QString refundRecordsIndexSql();
const TableDef& remotePrintRequests();
// The card-payment log of tills before version 36, as they created it (only to build such a
// file; the upgrade to 36 carries its rows forward and drops it).
const TableDef& paymentGatewayLogs();
const TableDef& orderSyncFailureLogs();
const TableDef& firebaseEventLogs();
const TableDef& kdsLogs();
const TableDef& accountOrderCache();
const TableDef& customerRequests();
const TableDef& tillSyncChanges();
const TableDef& tillSyncQuiet();
// The index and the triggers that keep the till-sync change sequence.
QStringList tillSyncChangeSql();
const TableDef& orderOutboxMarks();
QStringList orderOutboxMarkSql();
QStringList printJobsIndexSql();
QStringList cashUpLogIndexSql();
QStringList accountLogIndexSql();
QStringList paymentTransactionLogIndexSql();  // without the recovery index
QString paymentRecoveryIndexSql();
QStringList orderSyncFailureLogIndexSql();
QString firebaseEventLogReceivedIndexSql();
QStringList firebaseEventLogSyncIndexSql();
QStringList kdsLogIndexSql();
QString accountOrderCacheIndexSql();

// Customers, accounts and cash-up.
const TableDef& customerDetails();
const TableDef& customerAddress();
const TableDef& accountTable();
const TableDef& accountOrderTable();
const TableDef& accountTransactionTable();
const TableDef& cashUpTable();
const TableDef& cashUpPaymentMode();
QString accountLocalIdIndexSql();
QString accountTxnLocalIdIndexSql();

// The 14 order statuses both order tables allow.
QString orderStatusCheck(const QString& column);

}  // namespace tabrune::schema
