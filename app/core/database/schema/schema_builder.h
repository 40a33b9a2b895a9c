#pragma once
// Builds a new database file and brings an older one to the current schema version. Both run
// inside the open's one exclusive transaction, on the worker, and share the same steps, so a new
// file and an upgraded one end with the same tables, columns and indexes. Every step can run
// again without further effect: columns are added only when missing, tables and indexes are
// created IF NOT EXISTS, and each rebuild first tests for what it repairs.

#include "core/database/schema/table_definition.h"
#include "core/database/sqlite_connection.h"

#include <functional>
#include <vector>

namespace tabrune::schema {

class SchemaBuilder {
public:
    // `deviceId` is the till's device identifier in the account (empty when unknown); the
    // upgrade of version 46 stamps it on ledger rows made on this till.
    explicit SchemaBuilder(SqliteConnection& connection, QString deviceId = {});

    // Every table and index of a new, empty file.
    DbStatus createSchema();
    // The upgrade ladder from `fromVersion` (1 to 71). `toVersion` stops the ladder early; the
    // till always runs it to the current version.
    DbStatus upgrade(int fromVersion, int toVersion = kCurrentVersion);

    // The schema that a till of `version` (1 to 71) left in its file: its own creation, brought
    // up through the same ladder one version at a time, with each step creating the tables as
    // they were at that version. The file is stamped `version`. Used to make the older files
    // that the upgrade is tested and measured on.
    DbStatus createHistoricSchema(int version);

    // The table names the current schema holds, in creation order.
    static QStringList tableNames();
    // The 40 tables the wipe empties, in order.
    static QStringList wipedTableNames();

private:
    struct LadderRow {
        int below;
        std::function<DbStatus()> run;
    };
    std::vector<LadderRow> ladder();
    DbStatus runLadder(int fromVersion, int toVersion, bool historic);

    DbStatus exec(const QString& sql, const DbArgs& args = {});
    DbStatus execAll(const QStringList& statements);
    DbStatus create(const TableDef& table, bool ifNotExists = true);
    DbStatus addColumn(const QString& table, const QString& column, const QString& decl);
    DbResult<bool> exists(const QString& table);
    // Those of `wanted` that `table` has, in the order of `wanted`, as a column list.
    DbResult<QString> sharedColumns(const QStringList& wanted, const QString& table);

    // The named steps.
    DbStatus createPrintJobsSchema();
    DbStatus createPrinterHealthSchema();
    DbStatus migratePrintJobsToV19();
    DbStatus addPrintJobsColumns(const QStringList& columns);
    DbStatus migratePrintJobsToV25();
    DbStatus migratePrintJobsToV28();
    DbStatus copyPrintJobs(const QString& from, const QString& to, bool keepWhatFits);
    DbStatus createCashUpLogSchema();
    DbStatus migrateCashUpToV31();
    DbStatus migrateCashUpLogToV33();
    DbStatus createOrderDeliveryAddressSchema();
    DbStatus createPaymentTransactionLogSchema();
    DbStatus carryPaymentGatewayLogs();
    DbStatus createDeliveryProviderSchema();
    DbStatus rebuildDeliveryProviderMenuKey();
    DbStatus createOrderSyncFailureLogSchema();
    DbStatus addPaymentRecoveryColumns();
    DbStatus createFirebaseEventLogSchema();
    DbStatus addFirebaseEventLogSyncColumns();
    DbStatus addAccountSyncColumns(bool backfill);
    DbStatus addAccountTxnDeviceColumn(bool backfill);
    DbStatus addAccountTxnOriginColumns(bool backfill);
    DbStatus addAccountTxnBalanceColumns();
    DbStatus addCashUpAccountColumns();
    DbStatus guardOpenCashUpDay();
    DbStatus addItemVariationColumns();
    DbStatus addAccountProfileColumns();
    DbStatus createAccountLogSchema();
    DbStatus addAccountAdminHoldColumn();
    DbStatus addCrossTillSettlementColumns();
    DbStatus createAccountOrderCacheSchema();
    DbStatus addAccountTxnRemarkColumn();
    DbStatus addAccountTxnDiscountColumn();
    DbStatus addSettlementAccountDiscountColumn();
    DbStatus addCashUpAccountDiscountColumn();
    DbStatus createCouponSchema(const QString& name);
    DbStatus rebuildCouponTableWithoutChecks();
    DbStatus rebuildAccountTransactionTable();
    DbStatus migrateOrderItemToV62();
    DbStatus addAccountTxnFromTillColumn();
    DbStatus createKdsLogSchema();
    DbStatus createCustomerRequestSchema();
    DbStatus createRefundRecordsSchema();
    DbStatus createRemotePrintRequestsSchema();
    DbStatus createMenuStructureSchema();
    DbStatus addItemCourseColumn();
    DbStatus createCustomerRequestTypeSchema();
    DbStatus addCashUpSyncPendingColumn();
    DbStatus addSettlementItemQuantitiesColumn();
    DbStatus addSettlementCardSurchargeColumn();
    DbStatus addSettlementUploadedColumn();
    DbStatus addItemExcludeColumns();
    DbStatus addCashUpTipColumns();
    DbStatus createTillSyncChangeLog();
    DbStatus createOrderOutboxMarks();
    DbStatus createDayRecords();
    DbStatus createOpenDayTotals();

    SqliteConnection& c_;
    QString deviceId_;
    // The version whose table definitions the steps create: the current one, except while an
    // older file is being made.
    int asOf_ = kCurrentVersion;
};

}  // namespace tabrune::schema
