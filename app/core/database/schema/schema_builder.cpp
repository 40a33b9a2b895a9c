/*
 * Builds the till's SQLite schema: createSchema() makes a new file at the current version, and
 * upgrade() takes an older file through the numbered steps of ladder(). createHistoricSchema()
 * makes a file as an earlier version held it, with the same steps in historic mode. They share
 * asOf_, the version whose table shape createSql() is asked for, which must be set before a step
 * runs. Steps create a table, add a missing column or rebuild a table under a second name, and the
 * first failed statement ends the run with its error. A schema change therefore belongs in both
 * the creation and the ladder.
 */
#include "core/database/schema/schema_builder.h"

#include "core/database/schema/tables.h"

#include <sqlite3.h>

// Evaluates the expression once and returns its status from the enclosing function if it failed.
// The do/while wrapper makes it a single statement, so it can stand as the unbraced body of the
// loops below. Inside a lambda of ladder() it leaves the lambda, not runLadder().
#define DB_TRY(expr)                     \
    do {                                 \
        if (DbStatus s_ = (expr); !s_)   \
            return s_;                   \
    } while (0)

namespace tabrune::schema {

namespace {

// Used for lookups and as the copy source. Several statements below spell PrintJobs out instead,
// so the constant and those texts have to stay the same name.
const QString kPrintJobs = QString::fromLatin1(db::PrintJobs::table);

// The tables a file held before the first upgrade step, in the order the creation makes them.
std::vector<const TableDef*> baseTables()
{
    // tokenPrefix() and orderAuditLogTable() are absent because steps 16 and 12 create them. The
    // coupon table is absent too: createHistoricSchema() makes it right after the account
    // transactions.
    std::vector<const TableDef*> tables{
        &tableList(),      &loginUser(),          &cashUpPaymentMode(),   &lockTable(),
        &currencyTable(),  &recordTable(),        &dietaryTable(),        &timingGroup(),
        &timingDetails(),  &taxDetails(),         &restaurentList(),      &restaurentDetail(),
        &menuUpdateTimestamp(), &isdCode(),       &customerDetails(),     &customerAddress(),
        &categoryTable(),  &itemTable(),          &customizationTable(),  &customizationOptionsTable(),
        &cashUpTable(),    &orderTable(),         &orderStatusLogTable(), &orderItemTable(),
        &itemCustomizationTable(), &itemTaxTable(), &orderTaxTable(),     &orderBillSettlement(),
        &accountTable(),   &accountOrderTable(),  &accountTransactionTable(),
        &printerTable(),   &paymentTypeTable(),   &surchargeTable(),      &complementaryHead(),
        &menuBuilderTable(),
    };
    return tables;
}

}  // namespace

// The device id may be empty. It is used by the backfill of step 46, which then leaves the
// transactions' deviceId unset.
SchemaBuilder::SchemaBuilder(SqliteConnection& connection, QString deviceId)
    : c_(connection), deviceId_(std::move(deviceId))
{
}

// The names are kept by hand, apart from the creation lists, so a table added to createSchema()
// has to be added here as well. The order of this list does not drive the creation.
QStringList SchemaBuilder::tableNames()
{
    return {
        // the base tables
        db::table_List::table, db::loginUser::table, db::CashUpPaymentMode::table,
        db::lock_Table::table, db::currencyTable::table, db::recordTable::table,
        db::dietaryTable::table, db::timingGroup::table, db::timingDetails::table,
        db::taxDetails::table, db::restaurent_List::table, db::restaurent_Detail::table,
        db::menuUpdateTimestamp::table, db::isdCode::table, db::tokenPrefix::table,
        db::CustomerDetails::table, db::CustomerAddress::table, db::categoryTable::table,
        db::itemTable::table, db::customizationTable::table,
        db::customizationOptionsTable::table, db::CashUPTable::table,
        // logs and caches
        db::CashUpLogs::table, db::AccountLogs::table, db::OrderDeliveryAddress::table,
        db::PaymentTransactionLogs::table, db::OrderSyncFailureLogs::table,
        db::FirebaseEventLogs::table, db::KdsLogs::table, db::AccountOrderCache::table,
        db::CustomerRequests::table,
        // orders and accounts
        db::OrderTable::table, db::OrderStatusLogTable::table, db::OrderAuditLogTable::table,
        db::OrderItemTable::table, db::ItemCustomizationTable::table, db::ItemTaxTable::table,
        db::OrderTaxTable::table, db::OrderBillSettlement::table, db::accountTable::table,
        db::accountOrderTable::table, db::accountTransactionTable::table,
        db::MenuStructure::table, db::CustomerRequestTypes::table, db::couponTable::table,
        // venue lists, print queue and delivery platforms
        db::PrinterTable::table, db::PaymentTypeTable::table, db::SurchargeTable::table,
        db::complementaryHead::table, db::menuBuilderTable::table, db::PrintJobs::table,
        db::PrinterHealth::table, db::DeliveryProviderTable::table,
        db::DeliveryProviderMenuItemTable::table,
        // the till-sync change sequence
        db::TillSyncChanges::table, db::TillSyncQuiet::table,
        // the order outbox's change marks
        db::OrderOutboxMarks::table,
        // refunds of past orders
        db::RefundRecords::table,
        // print requests of the back office already handled
        db::RemotePrintRequests::table,
        // the day's records of tenders and tips, and their keep mark
        db::DayTenderRecord::table, db::DayOrderRecord::table, db::DayRecordKeep::table,
        // the open day's running totals
        db::OpenDayTenderTotals::table, db::OpenDayRoundOff::table,
    };
}

// A narrower list than tableNames(): the print queue, the logs, the refund records, the change
// marks and DayRecordKeep are not in it, so a caller that works from this list leaves their rows
// alone. Whoever adds a table has to decide whether it belongs here too.
QStringList SchemaBuilder::wipedTableNames()
{
    return {
        db::table_List::table, db::loginUser::table, db::lock_Table::table,
        db::currencyTable::table, db::dietaryTable::table, db::timingGroup::table,
        db::timingDetails::table, db::taxDetails::table, db::restaurent_List::table,
        db::restaurent_Detail::table, db::menuUpdateTimestamp::table,
        db::CustomerDetails::table, db::categoryTable::table, db::itemTable::table,
        db::customizationTable::table, db::customizationOptionsTable::table,
        db::CashUPTable::table, db::OrderTable::table, db::OrderStatusLogTable::table,
        db::OrderItemTable::table, db::ItemCustomizationTable::table, db::ItemTaxTable::table,
        db::OrderTaxTable::table, db::OrderBillSettlement::table, db::accountTable::table,
        db::accountOrderTable::table, db::accountTransactionTable::table,
        db::couponTable::table, db::PrinterTable::table, db::PaymentTypeTable::table,
        db::SurchargeTable::table, db::complementaryHead::table, db::menuBuilderTable::table,
        db::DeliveryProviderTable::table, db::DeliveryProviderMenuItemTable::table,
        db::CashUpPaymentMode::table, db::recordTable::table, db::CustomerRequests::table,
        db::MenuStructure::table, db::CustomerRequestTypes::table,
        db::DayTenderRecord::table, db::DayOrderRecord::table,
        db::OpenDayTenderTotals::table, db::OpenDayRoundOff::table,
    };
}

// ---- creation ----------------------------------------------------------------------------

DbStatus SchemaBuilder::createSchema()
{
    // Table definitions are asked for their newest shape, so most column helpers further down find
    // their columns present and change nothing.
    asOf_ = kCurrentVersion;
    // These are plain CREATE statements without IF NOT EXISTS. Running this on a file that already
    // has one of the tables fails there instead of mixing with the old contents.
    for (const TableDef* table :
         {&tableList(), &loginUser(), &cashUpPaymentMode(), &lockTable(), &currencyTable(), &recordTable(),
          &dietaryTable(), &timingGroup(), &timingDetails(), &taxDetails(), &restaurentList(), &restaurentDetail(),
          &menuUpdateTimestamp(), &isdCode(), &tokenPrefix(), &customerDetails(), &customerAddress(),
          &categoryTable(), &itemTable(), &customizationTable(), &customizationOptionsTable(), &cashUpTable()})
        DB_TRY(create(*table, false));

    // These helpers are shared with the ladder, which keeps a new file and an upgraded one on the
    // same tables and indexes.
    DB_TRY(createCashUpLogSchema());
    DB_TRY(createAccountLogSchema());
    DB_TRY(createOrderDeliveryAddressSchema());
    DB_TRY(createPaymentTransactionLogSchema());
    DB_TRY(createOrderSyncFailureLogSchema());
    DB_TRY(createFirebaseEventLogSchema());
    DB_TRY(createKdsLogSchema());
    DB_TRY(createAccountOrderCacheSchema());
    DB_TRY(createCustomerRequestSchema());

    // The order and account tables have to exist before the column helpers, indexes and triggers
    // that follow, since those name them.
    for (const TableDef* table :
         {&orderTable(), &orderStatusLogTable(), &orderAuditLogTable(), &orderItemTable(), &itemCustomizationTable(),
          &itemTaxTable(), &orderTaxTable(), &orderBillSettlement(), &accountTable(), &accountOrderTable(),
          &accountTransactionTable()})
        DB_TRY(create(*table, false));

    // Passing false skips the backfill of old rows, as a new file has none. The helper is still
    // needed for the indexes over the local identifiers that it builds.
    DB_TRY(addAccountSyncColumns(false));
    DB_TRY(addAccountTxnDeviceColumn(false));
    DB_TRY(addAccountTxnOriginColumns(false));
    DB_TRY(addAccountTxnBalanceColumns());
    DB_TRY(addAccountTxnRemarkColumn());
    DB_TRY(addAccountTxnDiscountColumn());
    DB_TRY(addAccountProfileColumns());
    DB_TRY(addAccountAdminHoldColumn());
    DB_TRY(addItemVariationColumns());
    DB_TRY(addItemCourseColumn());
    DB_TRY(addItemExcludeColumns());
    DB_TRY(addCashUpTipColumns());
    // On a new file the clean-up statements match no rows and what counts is the unique index. The
    // clean-up names syncPending, and no call here adds that column, so cashUpTable() itself must
    // declare it at the current version.
    DB_TRY(guardOpenCashUpDay());
    DB_TRY(createMenuStructureSchema());
    DB_TRY(createCustomerRequestTypeSchema());
    DB_TRY(addCrossTillSettlementColumns());
    DB_TRY(addSettlementAccountDiscountColumn());
    DB_TRY(addSettlementItemQuantitiesColumn());
    DB_TRY(addSettlementCardSurchargeColumn());
    DB_TRY(addSettlementUploadedColumn());
    DB_TRY(addAccountTxnFromTillColumn());
    DB_TRY(createCouponSchema(QStringLiteral("couponTable")));

    for (const TableDef* table :
         {&printerTable(), &paymentTypeTable(), &surchargeTable(), &complementaryHead(), &menuBuilderTable()})
        DB_TRY(create(*table, false));

    DB_TRY(createPrintJobsSchema());
    DB_TRY(createPrinterHealthSchema());
    DB_TRY(createDeliveryProviderSchema());
    // Runs after the order tables are made, because SQLite refuses to create a trigger on a table
    // that does not exist.
    DB_TRY(createTillSyncChangeLog());
    DB_TRY(createRefundRecordsSchema());
    DB_TRY(createRemotePrintRequestsSchema());
    DB_TRY(execAll(orderRowsIndexSql()));
    DB_TRY(exec(orderHistoryIndexSql()));
    DB_TRY(createOrderOutboxMarks());
    DB_TRY(execAll(timeRangeIndexSql()));
    // Only the structure is made here. The fill statements that steps 83, 85 and 86 run have
    // nothing to work on in a new file.
    DB_TRY(createDayRecords());
    DB_TRY(execAll(dayFiguresIndexSql()));
    DB_TRY(exec(orderHistorySearchIndexSql()));
    DB_TRY(createOpenDayTotals());
    // The file's user version is not written here, in contrast to createHistoricSchema(), so it is
    // left to the caller.
    return {};
}

// Makes an empty file in the shape of an earlier version and stamps it with that number. Version 7
// gives the base tables as of 7 and no steps. Version 25 gives the base tables as of 10, then
// steps 11 to 25, each as of its own number.
DbStatus SchemaBuilder::createHistoricSchema(int version)
{
    // The current version is refused along with later ones and those below 1, because
    // createSchema() is the way to make it.
    if (version < 1 || version >= kCurrentVersion)
        return DbError{SQLITE_MISUSE, QStringLiteral("No earlier schema of version %1").arg(version)};
    // A file below 10 holds the tables of its own creation and nothing the ladder adds.
    const int base = std::min(version, 10);
    // create() reads this, so it has to be set before the loop makes the first table.
    asOf_ = base;
    for (const TableDef* table : baseTables()) {
        DB_TRY(create(*table, false));
        // Comparing addresses works as long as accountTransactionTable() returns the same object
        // on each call. It puts the coupon table directly after the account transactions.
        if (table == &accountTransactionTable())
            DB_TRY(createCouponSchema(QStringLiteral("couponTable")));
    }
    // The ladder is entered above 10, so step 10 does not run here and its dishPreparationTime
    // column must come from the item table's creation as of 10. For version 10 itself no step
    // qualifies.
    if (base >= 10)
        DB_TRY(runLadder(10, version, true));
    // Put back to the current version so that later calls on this builder do not create tables in
    // an old shape.
    asOf_ = kCurrentVersion;
    return c_.setUserVersion(version);
}

// ---- the ladder --------------------------------------------------------------------------

DbStatus SchemaBuilder::upgrade(int fromVersion, int toVersion)
{
    // The new version number is not stored here. Since asOf_ is the current version in this mode,
    // a table that a step creates or rebuilds takes its newest shape at once, and later steps for
    // the same table must cope with finding their work done.
    return runLadder(fromVersion, toVersion, false);
}

// Runs the steps above fromVersion up to and including toVersion: from 58 to 60 that is 59 and 60.
// With equal versions nothing runs and the result is success. Steps that finished before a failing
// one are not undone by this method.
DbStatus SchemaBuilder::runLadder(int fromVersion, int toVersion, bool historic)
{
    // Rows run in the order listed, not by number. A file going from 30 to 33 runs 32, then 31,
    // then 33, while one already at 31 runs 32 and 33.
    for (auto& row : ladder()) {
        if (fromVersion < row.below && row.below <= toVersion) {
            // A historic file needs each table as it looked at that step, while a real upgrade
            // goes straight to the newest shape.
            asOf_ = historic ? row.below : kCurrentVersion;
            DbStatus status = row.run();
            // Reset before the status is checked, so a failed step does not leave a historic
            // version behind.
            asOf_ = kCurrentVersion;
            // The SQLite code is kept for the caller and only the text is extended with the number
            // of the step.
            if (!status)
                return DbError{status.error().code, QStringLiteral("Upgrade step %1 failed: %2")
                                                        .arg(row.below)
                                                        .arg(status.error().message)};
        }
    }
    return {};
}

// Pairs each version with the work that brings a file up to it. The lambdas capture this builder,
// so the list must not outlive it. Rows 18 and 49 do nothing to the file and simply succeed. A
// step may meet a table that an earlier step already made in its newest shape, so steps check for
// columns or tables before changing them.
std::vector<SchemaBuilder::LadderRow> SchemaBuilder::ladder()
{
    return {
        {10, [this] { return addColumn(db::itemTable::table, db::itemTable::dishPreparationTime,
                                       QStringLiteral("REAL DEFAULT 0")); }},
        {11,
         [this] {
             DB_TRY(addColumn(db::OrderTable::table, db::OrderTable::kdsServedStatus,
                              QStringLiteral("TEXT DEFAULT ''")));
             return addColumn(db::OrderTable::table, db::OrderTable::kdsDeviceIp,
                              QStringLiteral("TEXT DEFAULT ''"));
         }},
        {12, [this] { return create(orderAuditLogTable()); }},
        {13, [this] { return rebuildAccountTransactionTable(); }},
        {14,
         [this] {
             // Turns stored discounts into real numbers. Rows with a null discount do not match
             // the comparison and stay null.
             return exec(QStringLiteral(
                 "UPDATE OrderItemTable SET itemDiscount = CAST(itemDiscount AS REAL) WHERE itemDiscount != 0"));
         }},
        {15, [this] { return addColumn(db::OrderTable::table, db::OrderTable::tokenNumber,
                                       QStringLiteral("TEXT DEFAULT ''")); }},
        {16, [this] { return create(tokenPrefix()); }},
        {17, [this] { return createPrintJobsSchema(); }},
        {18, [] { return DbStatus(); }},
        {19, [this] { return migratePrintJobsToV19(); }},
        {20, [this] { return addPrintJobsColumns({db::PrintJobs::ItemKeys}); }},
        {21, [this] { return execAll(printJobsIndexSql()); }},
        {22, [this] { return createPrinterHealthSchema(); }},
        {23, [this] { return execAll(printJobsIndexSql()); }},
        {24,
         [this] {
             // The column goes in before the index list is run, since an index can only name a
             // column that exists.
             DB_TRY(addPrintJobsColumns({db::PrintJobs::EncoderName}));
             return execAll(printJobsIndexSql());
         }},
        {25, [this] { return migratePrintJobsToV25(); }},
        {26, [this] { return addPrintJobsColumns({db::PrintJobs::PosOrderId}); }},
        {27,
         [this] {
             // Same order as in step 24: first the column, then the indexes.
             DB_TRY(addPrintJobsColumns({db::PrintJobs::PrintedLines}));
             return execAll(printJobsIndexSql());
         }},
        {28, [this] { return migratePrintJobsToV28(); }},
        {29, [this] { return addPrintJobsColumns({db::PrintJobs::EmployeeName}); }},
        {30, [this] { return addPrintJobsColumns({db::PrintJobs::ActionType, db::PrintJobs::BackendOrderId}); }},
        // The cash-up log is created before the cash-up columns are added.
        {32, [this] { return createCashUpLogSchema(); }},
        {31, [this] { return migrateCashUpToV31(); }},
        {33, [this] { return migrateCashUpLogToV33(); }},
        {34, [this] { return createOrderDeliveryAddressSchema(); }},
        {35, [this] { return createPaymentTransactionLogSchema(); }},
        {36,
         [this] {
             // The current log must exist before the old rows are carried over, and the old table
             // is dropped last. If the carrying fails, the step returns before the drop and the
             // old log is still there.
             DB_TRY(createPaymentTransactionLogSchema());
             DB_TRY(carryPaymentGatewayLogs());
             return exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(db::PaymentGatewayLogs::table)));
         }},
        {37,
         [this] {
             // The provider tables and the order's link to a provider arrive together. Existing
             // orders read null in the new column.
             DB_TRY(createDeliveryProviderSchema());
             return addColumn(db::OrderTable::table, db::OrderTable::deliveryProvider, QStringLiteral("TEXT"));
         }},
        {38, [this] { return addColumn(db::CashUPTable::table, db::CashUPTable::cashOrderRoundOffAmount,
                                       QStringLiteral("REAL")); }},
        {39, [this] { return addColumn(db::CashUPTable::table, db::CashUPTable::cashOrderRoundOffServer,
                                       QStringLiteral("REAL")); }},
        {40,
         [this] {
             // Step 35 or 36 has made the payment log by now, which the recovery columns need,
             // because addColumn() cannot work on a missing table.
             DB_TRY(createOrderSyncFailureLogSchema());
             return addPaymentRecoveryColumns();
         }},
        {41,
         [this] {
             // Removes the rows whose identifier starts with this prefix. LIKE ignores ASCII case
             // by default in SQLite, so "Demo-1" goes as well as "demo-1". Step 40 has created the
             // table by this point.
             return exec(QStringLiteral("DELETE FROM OrderSyncFailureLogs WHERE LogId LIKE ?"),
                         {QStringLiteral("demo-%")});
         }},
        {42,
         [this] {
             // Repeats step 40. A file that has been through 40 finds the recovery columns
             // present, so they are not added twice.
             DB_TRY(createOrderSyncFailureLogSchema());
             return addPaymentRecoveryColumns();
         }},
        {43, [this] { return createFirebaseEventLogSchema(); }},
        {44, [this] { return addAccountSyncColumns(true); }},
        {45, [this] { return addAccountTxnDeviceColumn(true); }},
        {46, [this] { return addAccountTxnOriginColumns(true); }},
        {47, [this] { return addAccountTxnBalanceColumns(); }},
        {48, [this] { return addCashUpAccountColumns(); }},
        {49, [] { return DbStatus(); }},
        {50, [this] { return addItemVariationColumns(); }},
        {51, [this] { return addAccountProfileColumns(); }},
        {52, [this] { return addAccountProfileColumns(); }},
        {53, [this] { return createAccountLogSchema(); }},
        {54, [this] { return addFirebaseEventLogSyncColumns(); }},
        {55, [this] { return addAccountAdminHoldColumn(); }},
        {56, [this] { return addCrossTillSettlementColumns(); }},
        {57, [this] { return createAccountOrderCacheSchema(); }},
        {58, [this] { return addAccountTxnRemarkColumn(); }},
        {59, [this] { return addAccountTxnDiscountColumn(); }},
        {60,
         [this] {
             // The same discount is kept on the settlement and in the day's cash-up, so both
             // columns belong to one version.
             DB_TRY(addSettlementAccountDiscountColumn());
             return addCashUpAccountDiscountColumn();
         }},
        {61, [this] { return rebuildCouponTableWithoutChecks(); }},
        {62, [this] { return migrateOrderItemToV62(); }},
        {63, [this] { return addAccountTxnFromTillColumn(); }},
        {64, [this] { return createKdsLogSchema(); }},
        {65,
         [this] {
             // Repeats steps 62 to 64, so a file that stood at any of those versions leaves this
             // step with lanPending, fromTill and the kitchen log, whichever of them it already
             // had.
             DB_TRY(migrateOrderItemToV62());
             DB_TRY(addAccountTxnFromTillColumn());
             return createKdsLogSchema();
         }},
        {66, [this] { return createCustomerRequestSchema(); }},
        {67,
         [this] {
             // The menu structure table and the item's courseUuid column come in one step, so no
             // version has one without the other.
             DB_TRY(createMenuStructureSchema());
             return addItemCourseColumn();
         }},
        {68, [this] { return createCustomerRequestTypeSchema(); }},
        {69, [this] { return addCashUpSyncPendingColumn(); }},
        {70, [this] { return addSettlementItemQuantitiesColumn(); }},
        {71, [this] { return addItemExcludeColumns(); }},
        {72, [this] { return addCashUpTipColumns(); }},
        {73, [this] { return rebuildDeliveryProviderMenuKey(); }},
        {74, [this] { return createTillSyncChangeLog(); }},
        {75, [this] { return addSettlementCardSurchargeColumn(); }},
        {76, [this] { return guardOpenCashUpDay(); }},
        {77, [this] { return createRefundRecordsSchema(); }},
        {78, [this] { return createRemotePrintRequestsSchema(); }},
        {79, [this] { return execAll(orderRowsIndexSql()); }},
        {80, [this] { return exec(orderHistoryIndexSql()); }},
        {81, [this] { return createOrderOutboxMarks(); }},
        {82, [this] { return execAll(timeRangeIndexSql()); }},
        {83,
         [this] {
             // The fill comes second because it writes into the tables just made. It runs only in
             // the ladder, for the orders an older file already holds.
             DB_TRY(createDayRecords());
             return execAll(dayRecordFillSql());
         }},
        {84,
         [this] {
             // Both are index statements, so this step changes how fast the file is searched and
             // not what it holds.
             DB_TRY(execAll(dayFiguresIndexSql()));
             return exec(orderHistorySearchIndexSql());
         }},
        {85,
         [this] {
             // The new column reads 0 in existing rows, and the fill then sets it from what the
             // file already knows, so it has to follow.
             DB_TRY(addSettlementUploadedColumn());
             return execAll(settlementUploadedFillSql());
         }},
        // The open day's running totals, filled from the day's records.
        {86,
         [this] {
             // Depends on step 83, which makes and fills the day's records that these totals are
             // computed from. A file coming from below 83 passes both in this order.
             DB_TRY(createOpenDayTotals());
             return execAll(openDayTotalsFillSql());
         }},
    };
}

// ---- helpers -----------------------------------------------------------------------------

DbStatus SchemaBuilder::exec(const QString& sql, const DbArgs& args)
{
    // Values go in as bound arguments. Table and column names cannot be bound in SQLite, which is
    // why the callers build them into the text.
    return c_.execute(sql, args);
}

// Stops at the first statement that fails and leaves the rest unrun. An empty list succeeds.
DbStatus SchemaBuilder::execAll(const QStringList& statements)
{
    for (const auto& sql : statements)
        DB_TRY(exec(sql));
    return {};
}

// The shape depends on asOf_ and not on the file, so the same call can give different columns in a
// historic run and in an upgrade.
DbStatus SchemaBuilder::create(const TableDef& table, bool ifNotExists)
{
    return exec(table.createSql(asOf_, ifNotExists));
}

// SQLite has no IF NOT EXISTS for a column, so the check is made first, which lets a step run
// twice. The table must exist. A NOT NULL declaration needs a default other than null, or SQLite
// refuses to add it.
DbStatus SchemaBuilder::addColumn(const QString& table, const QString& column, const QString& decl)
{
    auto present = c_.columnExists(table, column);
    if (!present)
        return present.error();
    // Only the name is compared. A column that exists with another type or default is kept as it
    // is.
    if (*present)
        return {};
    return exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, decl));
}

// Gives the column list for copying between two shapes of a table, in the order of `wanted`.
// Wanting A, B, C from a table with C, A, X gives "A, C". With nothing in common the result is an
// empty text, which is no valid column list for an INSERT.
DbResult<QString> SchemaBuilder::sharedColumns(const QStringList& wanted, const QString& table)
{
    auto present = c_.columnNames(table);
    if (!present)
        return present.error();
    QStringList shared;
    for (const QString& column : wanted)
        if (present->contains(column))
            shared << column;
    return shared.join(QStringLiteral(", "));
}

DbResult<bool> SchemaBuilder::exists(const QString& table)
{
    return c_.tableExists(table);
}

// ---- print jobs --------------------------------------------------------------------------

DbStatus SchemaBuilder::createPrintJobsSchema()
{
    // The table has to come first, as the indexes are built on it.
    DB_TRY(create(printJobs()));
    return execAll(printJobsIndexSql());
}

DbStatus SchemaBuilder::createPrinterHealthSchema()
{
    return create(printerHealth());
}

// Leaves the file with a print queue that has ItemIds. A missing table is created, one that
// already has the column is left alone, and an older one is rebuilt through PrintJobs_v19.
DbStatus SchemaBuilder::migratePrintJobsToV19()
{
    auto present = exists(kPrintJobs);
    if (!present)
        return present.error();
    if (*present) {
        // ItemIds is the mark of the newer shape. During an upgrade from below 17, step 17 has
        // already made the queue in its current shape, and there is nothing to carry.
        auto hasItemIds = c_.columnExists(kPrintJobs, QStringLiteral("ItemIds"));
        if (!hasItemIds)
            return hasItemIds.error();
        if (*hasItemIds)
            return {};
        // The old queue is carried into the new table rather than dropped: its tickets may not
        // have printed yet.
        DB_TRY(exec(QStringLiteral("DROP TABLE IF EXISTS PrintJobs_v19")));
        // The new table is built beside the old one and filled before the old one is dropped, so
        // an error on the way returns while the old queue still stands.
        DB_TRY(exec(printJobs().createSql(asOf_, false, QStringLiteral("PrintJobs_v19"))));
        // Passing true lets a row that breaks a rule of the new table be skipped. The two later
        // rebuilds pass false and fail instead.
        DB_TRY(copyPrintJobs(kPrintJobs, QStringLiteral("PrintJobs_v19"), true));
        DB_TRY(exec(QStringLiteral("DROP TABLE PrintJobs")));
        DB_TRY(exec(QStringLiteral("ALTER TABLE PrintJobs_v19 RENAME TO PrintJobs")));
        // Dropping the old table took its indexes with it, and the index statements name
        // PrintJobs, so they can run only after the rename.
        return execAll(printJobsIndexSql());
    }
    return createPrintJobsSchema();
}

// Adds nullable text columns to the queue. Existing jobs read null in them, so code that reads
// these columns must accept null.
DbStatus SchemaBuilder::addPrintJobsColumns(const QStringList& columns)
{
    auto present = exists(kPrintJobs);
    if (!present)
        return present.error();
    // Without a queue there is nothing to extend, and creating it takes the shape of asOf_.
    if (!*present)
        return createPrintJobsSchema();
    for (const auto& column : columns)
        DB_TRY(addColumn(kPrintJobs, column, QStringLiteral("TEXT")));
    return {};
}

// Rebuilds a queue that still has a RetryCount column. The copy takes just the columns of the new
// table, so whatever the new shape lacks is left behind with the old table.
DbStatus SchemaBuilder::migratePrintJobsToV25()
{
    auto present = exists(kPrintJobs);
    if (!present)
        return present.error();
    if (!*present)
        return createPrintJobsSchema();
    auto hasRetry = c_.columnExists(kPrintJobs, QStringLiteral("RetryCount"));
    if (!hasRetry)
        return hasRetry.error();
    // No RetryCount means the queue is already past this change, for example because step 19
    // rebuilt it in its newest shape.
    if (!*hasRetry)
        return {};
    DB_TRY(exec(QStringLiteral("DROP TABLE IF EXISTS PrintJobs_v25")));
    DB_TRY(exec(printJobs().createSql(asOf_, false, QStringLiteral("PrintJobs_v25"))));
    // A job that the new table refuses fails the step here, before the old table is dropped.
    DB_TRY(copyPrintJobs(kPrintJobs, QStringLiteral("PrintJobs_v25"), false));
    DB_TRY(exec(QStringLiteral("DROP TABLE PrintJobs")));
    DB_TRY(exec(QStringLiteral("ALTER TABLE PrintJobs_v25 RENAME TO PrintJobs")));
    return execAll(printJobsIndexSql());
}

// Rebuilds a queue whose definition still names the old bill type. The rule is part of the CREATE
// statement, and SQLite offers no ALTER to rewrite it in place.
DbStatus SchemaBuilder::migratePrintJobsToV28()
{
    auto present = exists(kPrintJobs);
    if (!present)
        return present.error();
    if (!*present)
        return createPrintJobsSchema();
    // sqlite_master keeps the text the table was created with, and the wanted rule can be
    // recognised only there, since the columns alone do not show it.
    auto sql = c_.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=?"), {kPrintJobs});
    if (!sql)
        return sql.error();
    // The quotes are part of the search, so a longer word or a column name that merely contains
    // BILL does not count.
    if (!sql->toString().contains(QStringLiteral("'BILL'")))
        return {};
    DB_TRY(exec(QStringLiteral("DROP TABLE IF EXISTS PrintJobs_v28")));
    DB_TRY(exec(printJobs().createSql(asOf_, false, QStringLiteral("PrintJobs_v28"))));
    DB_TRY(copyPrintJobs(kPrintJobs, QStringLiteral("PrintJobs_v28"), false));
    DB_TRY(exec(QStringLiteral("DROP TABLE PrintJobs")));
    DB_TRY(exec(QStringLiteral("ALTER TABLE PrintJobs_v28 RENAME TO PrintJobs")));
    return execAll(printJobsIndexSql());
}

// Copies the print jobs of `from` into `to`, column by column where both have the column, and
// brings the values of older queues up to the current rules: a bill printed as 'BILL' becomes
// 'BOT', a job left 'OFFLINE' becomes a finished 'FAILED' job, a kitchen ticket from before the
// line lists gets an empty list, and a printed job counts all its copies printed. With
// `keepWhatFits`, a row that still breaks a rule of the new table is left out instead of failing
// the whole upgrade.
DbStatus SchemaBuilder::copyPrintJobs(const QString& from, const QString& to, bool keepWhatFits)
{
    // The real columns of both tables are read from the file, because the old one may come from
    // any of several versions.
    auto oldColumns = c_.columnNames(from);
    if (!oldColumns)
        return oldColumns.error();
    auto newColumns = c_.columnNames(to);
    if (!newColumns)
        return newColumns.error();
    const QStringList known = printJobs().columnNames();
    const auto had = [&](const char* name) { return oldColumns->contains(QLatin1String(name)); };
    // In a historic run at 19 or 25 the table still belongs to the time of 'BILL', so the value is
    // kept. From 28 on, and in a real upgrade, it is rewritten to fit the new rule.
    const bool mapsBill = asOf_ >= 28;

    QStringList targets;
    QStringList sources;
    // Walks the new table's columns and gives each a source expression, so that targets and
    // sources stay in step, entry by entry.
    for (const QString& column : *newColumns) {
        if (!known.contains(column))
            continue;
        QString expr;
        if (oldColumns->contains(column)) {
            expr = column;
            // These expressions all read the old row, so the rewritten Status does not disturb the
            // others. A job with Status 'OFFLINE', no CompletedAt and UpdatedAt 500 arrives as
            // 'FAILED', completed at 500, with the failure reason 'OFFLINE'. A completion time or
            // reason already present is kept.
            if (column == QLatin1String("PrintType") && mapsBill)
                expr = QStringLiteral("CASE WHEN PrintType = 'BILL' THEN 'BOT' ELSE PrintType END");
            else if (column == QLatin1String("Status"))
                expr = QStringLiteral("CASE WHEN Status = 'OFFLINE' THEN 'FAILED' ELSE Status END");
            else if (column == QLatin1String("CompletedAt") && had("Status") && had("UpdatedAt"))
                expr = QStringLiteral(
                    "CASE WHEN Status = 'OFFLINE' THEN COALESCE(CompletedAt, UpdatedAt) ELSE CompletedAt END");
            else if (column == QLatin1String("FailureReason") && had("Status"))
                expr = QStringLiteral(
                    "CASE WHEN Status = 'OFFLINE' THEN COALESCE(FailureReason, 'OFFLINE') ELSE FailureReason END");
        } else if (column == QLatin1String("ItemIds") && had("PrintType")) {
            // Null and an empty list differ here: a kitchen ticket gets '[]', and other print
            // types get null.
            expr = QStringLiteral("CASE WHEN PrintType = 'KOT' THEN '[]' ELSE NULL END");
        } else if (column == QLatin1String("CopiesPrinted") && had("Status") && had("Copies")) {
            // The old queue did not count copies. A 'PRINTED' job with Copies 3 becomes 3, and a
            // job in any other state starts again from 0.
            expr = QStringLiteral("CASE WHEN Status = 'PRINTED' THEN Copies ELSE 0 END");
        } else {
            // A new column with no source is left out of the INSERT, so the table's own default
            // fills it.
            continue;
        }
        targets << column;
        sources << expr;
    }
    // With no column to copy, the INSERT would have an empty list and be a syntax error.
    if (targets.isEmpty())
        return {};
    // All five texts are put in by one arg() call, so a percent sign inside an expression is not
    // taken for a placeholder. OR IGNORE skips rows that break a NOT NULL, UNIQUE or CHECK rule.
    return exec(QStringLiteral("INSERT %1INTO %2 (%3) SELECT %4 FROM %5")
                    .arg(keepWhatFits ? QStringLiteral("OR IGNORE ") : QString(), to,
                         targets.join(QStringLiteral(", ")), sources.join(QStringLiteral(", ")), from));
}

// ---- cash-up ------------------------------------------------------------------------------

DbStatus SchemaBuilder::createCashUpLogSchema()
{
    // Also used by step 33 to put a fresh log in place of the renamed one.
    DB_TRY(create(cashUpLogs()));
    return execAll(cashUpLogIndexSql());
}

DbStatus SchemaBuilder::migrateCashUpToV31()
{
    // Both columns are nullable, so days recorded earlier have neither an identifier nor an edit
    // time.
    DB_TRY(addColumn(db::CashUPTable::table, db::CashUPTable::uuid, QStringLiteral("TEXT")));
    return addColumn(db::CashUPTable::table, db::CashUPTable::editedAt, QStringLiteral("TEXT"));
}

// Replaces the cash-up log by one in the newer shape: the old table is renamed away, a new one is
// created under the real name, and the shared columns are copied back.
DbStatus SchemaBuilder::migrateCashUpLogToV33()
{
    auto present = exists(QStringLiteral("CashUpLogs"));
    if (!present)
        return present.error();
    if (!*present)
        return createCashUpLogSchema();
    // Indexes follow a renamed table and keep their names, which must be unique in the file.
    // Without these drops the old table would still hold the names the new log's indexes need.
    DB_TRY(exec(QStringLiteral("DROP INDEX IF EXISTS idx_cashuplog_created")));
    DB_TRY(exec(QStringLiteral("DROP INDEX IF EXISTS idx_cashuplog_sync")));
    DB_TRY(exec(QStringLiteral("DROP TABLE IF EXISTS CashUpLogs_v32")));
    DB_TRY(exec(QStringLiteral("ALTER TABLE CashUpLogs RENAME TO CashUpLogs_v32")));
    DB_TRY(createCashUpLogSchema());
    // mid(1) leaves the first declared column out of the copy, so the new table assigns it afresh.
    // Columns the old log lacks take their defaults.
    auto kept = sharedColumns(cashUpLogs().columnNames().mid(1), QStringLiteral("CashUpLogs_v32"));
    if (!kept)
        return kept.error();
    DB_TRY(exec(QStringLiteral("INSERT INTO CashUpLogs (%1) SELECT %1 FROM CashUpLogs_v32").arg(*kept)));
    // Dropped only after the rows are copied. A failed INSERT returns earlier, with the old rows
    // still in CashUpLogs_v32.
    return exec(QStringLiteral("DROP TABLE CashUpLogs_v32"));
}

DbStatus SchemaBuilder::addCashUpAccountColumns()
{
    // Null in these columns marks a day closed before the figures were kept, as distinct from a
    // counted zero.
    DB_TRY(addColumn(db::CashUPTable::table, db::CashUPTable::accountSaleCount, QStringLiteral("REAL")));
    return addColumn(db::CashUPTable::table, db::CashUPTable::accountClearBalanceCount, QStringLiteral("REAL"));
}

DbStatus SchemaBuilder::addCashUpAccountDiscountColumn()
{
    return addColumn(db::CashUPTable::table, db::CashUPTable::accountDiscountCount, QStringLiteral("REAL"));
}

DbStatus SchemaBuilder::addCashUpSyncPendingColumn()
{
    // guardOpenCashUpDay() writes this column at step 76, so it has to be added at an earlier
    // step.
    return addColumn(db::CashUPTable::table, db::CashUPTable::syncPending, QStringLiteral("TEXT"));
}

// At most one open trading day: the open rows that an earlier till left twice are settled first
// (an open copy of a closed day goes, same-day copies keep the newest, any other older open day
// is closed as by the system and left for upload, so no figure is lost), then a unique index over
// the open rows holds it from here on.
DbStatus SchemaBuilder::guardOpenCashUpDay()
{
    // Comes with the same version, but the statements below do not use it.
    DB_TRY(addColumn(db::CashUPTable::table, db::CashUPTable::settlementModeCounts, QStringLiteral("TEXT")));
    // The flags are stored as the words true and false. The same condition selects the rows to
    // settle and limits the index, so the two must not drift apart.
    const QString open = QStringLiteral("dayOpening = 'true' AND dayClosing = 'false'");
    // Take closed day 100 and open rows 1 (day 100), 3 and 4 (day 200) and 5 (day 300), numbered
    // by id. Row 1 goes here as a copy of the closed day. The test for a time above 0 keeps rows
    // with an unreadable opening time, which casts to 0, from matching one another.
    DB_TRY(exec(QStringLiteral("DELETE FROM CashUPTable WHERE %1 AND CAST(dayOpeningAt AS INTEGER) > 0 AND "
                               "CAST(dayOpeningAt AS INTEGER) IN (SELECT CAST(dayOpeningAt AS INTEGER) FROM "
                               "CashUPTable WHERE dayClosing = 'true')")
                    .arg(open)));
    // In the example rows 3 and 4 share day 200, and row 3 goes. Newest means the highest id, not
    // the latest time.
    DB_TRY(exec(QStringLiteral("DELETE FROM CashUPTable WHERE %1 AND id NOT IN (SELECT MAX(id) FROM CashUPTable "
                               "WHERE %1 GROUP BY CAST(dayOpeningAt AS INTEGER))")
                    .arg(open)));
    // Row 5 has the highest id of the open rows and stays open, and row 4 is closed with its own
    // opening time, 200, as closing time. The syncPending mark leaves it to be uploaded.
    DB_TRY(exec(QStringLiteral("UPDATE CashUPTable SET dayClosing = 'true', dayClosingAt = dayOpeningAt, "
                               "closingBalanceMatched = 'false', remark = 'Auto closed by system', syncPending = '1' "
                               "WHERE %1 AND id <> (SELECT MAX(id) FROM CashUPTable WHERE %1)")
                    .arg(open)));
    // Rows inside the index all hold the same pair of flags, so a second open row collides and its
    // INSERT or UPDATE fails. Closed days are outside the index. Creating it fails while two open
    // rows exist, so the three statements above must come first.
    return exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON CashUPTable(dayOpening, dayClosing) WHERE %2")
                    .arg(QLatin1String(db::CashUPTable::openDayIndex), open));
}

DbStatus SchemaBuilder::addCashUpTipColumns()
{
    // Nullable like the other counts, so a day from before tips were counted reads null.
    DB_TRY(addColumn(db::CashUPTable::table, db::CashUPTable::cashTipCount, QStringLiteral("REAL")));
    return addColumn(db::CashUPTable::table, db::CashUPTable::cardTipCount, QStringLiteral("REAL"));
}

// ---- orders ------------------------------------------------------------------------------

DbStatus SchemaBuilder::createOrderDeliveryAddressSchema()
{
    // Table first, then its single index.
    DB_TRY(create(orderDeliveryAddress()));
    return exec(orderDeliveryAddressIndexSql());
}

// Gives the variation fields to the menu items and to the order lines. The lines hold their own
// title and price, so an order can keep what was sold apart from the item's present state.
DbStatus SchemaBuilder::addItemVariationColumns()
{
    const QString item = db::itemTable::table;
    DB_TRY(addColumn(item, db::itemTable::itemVariationUuid, QStringLiteral("TEXT")));
    DB_TRY(addColumn(item, db::itemTable::itemVariationTitle, QStringLiteral("TEXT")));
    DB_TRY(addColumn(item, db::itemTable::itemVariationRefList, QStringLiteral("TEXT")));
    const QString line = db::OrderItemTable::table;
    DB_TRY(addColumn(line, db::OrderItemTable::itemVariationUuid, QStringLiteral("TEXT")));
    DB_TRY(addColumn(line, db::OrderItemTable::itemVariationTitle, QStringLiteral("TEXT")));
    DB_TRY(addColumn(line, db::OrderItemTable::variationTitle, QStringLiteral("TEXT")));
    DB_TRY(addColumn(line, db::OrderItemTable::variationSequenceNumber, QStringLiteral("INTEGER")));
    DB_TRY(addColumn(line, db::OrderItemTable::variationPrice, QStringLiteral("REAL")));
    // Step 10 gave this column to the items, and here the order lines get it as well.
    return addColumn(line, db::OrderItemTable::dishPreparationTime, QStringLiteral("REAL"));
}

DbStatus SchemaBuilder::addCrossTillSettlementColumns()
{
    // Settlements stored before this column read null, so their till is not known from it, while
    // older orders read a split count of 0.
    DB_TRY(addColumn(db::OrderBillSettlement::table, db::OrderBillSettlement::deviceId, QStringLiteral("TEXT")));
    return addColumn(db::OrderTable::table, db::OrderTable::splitCount, QStringLiteral("INTEGER DEFAULT 0"));
}

DbStatus SchemaBuilder::addSettlementAccountDiscountColumn()
{
    return addColumn(db::OrderBillSettlement::table, db::OrderBillSettlement::accountDiscountAmount,
                     QStringLiteral("REAL"));
}

DbStatus SchemaBuilder::addSettlementCardSurchargeColumn()
{
    return addColumn(db::OrderBillSettlement::table, db::OrderBillSettlement::cardSurchargeAmount, QStringLiteral("REAL"));
}

DbStatus SchemaBuilder::addSettlementUploadedColumn()
{
    // A default of 0 makes existing settlements count as not uploaded until the fill of step 85
    // has run.
    return addColumn(db::OrderBillSettlement::table, db::OrderBillSettlement::uploaded, QStringLiteral("INTEGER DEFAULT 0"));
}

DbStatus SchemaBuilder::addSettlementItemQuantitiesColumn()
{
    return addColumn(db::OrderBillSettlement::table, db::OrderBillSettlement::localOrderItemQuantities,
                     QStringLiteral("TEXT"));
}

DbStatus SchemaBuilder::migrateOrderItemToV62()
{
    // Existing lines read 0. Steps 62 and 65 both come here, and the second finds the column
    // present.
    return addColumn(db::OrderItemTable::table, db::OrderItemTable::lanPending, QStringLiteral("INTEGER DEFAULT 0"));
}

// ---- payment and other logs ----------------------------------------------------------------

DbStatus SchemaBuilder::createPaymentTransactionLogSchema()
{
    // Called on new files, at step 35 and again at step 36, where the log may already exist in an
    // older shape.
    DB_TRY(create(paymentTransactionLogs()));
    DB_TRY(execAll(paymentTransactionLogIndexSql()));
    // The recovery index needs RecoveryStatus, which an older log lacks. In that case the index is
    // left to addPaymentRecoveryColumns(), which adds the columns first.
    auto hasRecovery = c_.columnExists(QStringLiteral("PaymentTransactionLogs"), QStringLiteral("RecoveryStatus"));
    if (!hasRecovery)
        return hasRecovery.error();
    return *hasRecovery ? exec(paymentRecoveryIndexSql()) : DbStatus();
}

// The card-payment log kept before the current one. Its rows may describe payments the back
// office has not heard of, so they move into the current log instead of being dropped. Columns
// the two share are copied; what the current log requires and the old one lacks (or holds
// outside the allowed values) is filled with neutral values; a row whose transaction is already
// in the current log is left as the current log has it.
DbStatus SchemaBuilder::carryPaymentGatewayLogs()
{
    const QString old = QLatin1String(db::PaymentGatewayLogs::table);
    auto present = exists(old);
    if (!present)
        return present.error();
    if (!*present)
        return {};
    auto oldColumnsResult = c_.columnNames(old);
    if (!oldColumnsResult)
        return oldColumnsResult.error();
    auto newColumnsResult = c_.columnNames(QStringLiteral("PaymentTransactionLogs"));
    if (!newColumnsResult)
        return newColumnsResult.error();
    const QStringList oldColumns = *oldColumnsResult;
    // A column has to be in the real table and in the definition to be copied, so a foreign column
    // in the file is passed over.
    const QStringList known = paymentTransactionLogs().columnNames();
    const auto had = [&](const QString& name) { return oldColumns.contains(name); };
    // Builds the expression for a column with a fixed list of values. Case is evened out, so
    // 'approved' becomes 'APPROVED'. A null or a value outside the list falls to ELSE, and a
    // missing column gives the fallback for each row.
    const auto oneOf = [&](const QString& column, const QString& allowed, const QString& fallback) {
        if (!had(column))
            return fallback;
        return QStringLiteral("CASE WHEN upper(%1) IN (%2) THEN upper(%1) ELSE %3 END").arg(column, allowed, fallback);
    };
    // Milliseconds since the Unix epoch as text. 2440587.5 is the Julian day of the epoch, so one
    // day later the difference is 1 and the result is '86400000'.
    const QString nowMs = QStringLiteral("CAST(CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER) AS TEXT)");

    QStringList targets;
    QStringList sources;
    for (const QString& column : *newColumnsResult) {
        // Id is not carried over, so the current log numbers the rows itself and old numbers
        // cannot clash with those in use.
        if (!known.contains(column) || column == QLatin1String("Id"))
            continue;
        QString expr;
        // An empty or null identifier gets 16 random bytes as 32 hex digits, drawn anew for each
        // row. Without that, rows lacking a transaction id would pass for the same transaction.
        if (column == QLatin1String("LogId"))
            expr = had(column) ? QStringLiteral("COALESCE(NULLIF(LogId, ''), lower(hex(randomblob(16))))")
                               : QStringLiteral("lower(hex(randomblob(16)))");
        else if (column == QLatin1String("TxnId"))
            expr = had(column) ? QStringLiteral("COALESCE(NULLIF(TxnId, ''), lower(hex(randomblob(16))))")
                               : QStringLiteral("lower(hex(randomblob(16)))");
        else if (column == QLatin1String("Gateway"))
            expr = oneOf(column, QStringLiteral("'WINDCAVE', 'SEKTOR', 'ADYEN', 'POS'"), QStringLiteral("'POS'"));
        else if (column == QLatin1String("Operation"))
            expr = oneOf(column,
                         QStringLiteral("'TXN_ID', 'PURCHASE', 'REFUND', 'STATUS', 'CANCEL', 'SIGNATURE', "
                                        "'MERCHANT_LIST', 'TEARDOWN', 'BACKEND_UPDATE'"),
                         QStringLiteral("'PURCHASE'"));
        else if (column == QLatin1String("Status"))
            expr = oneOf(column,
                         QStringLiteral("'IN_PROGRESS', 'APPROVED', 'DECLINED', 'CANCELLED', 'TIMEOUT', 'ERROR'"),
                         QStringLiteral("'IN_PROGRESS'"));
        else if (column == QLatin1String("BackendUpdate"))
            expr = oneOf(column, QStringLiteral("'NONE', 'OK', 'FAILED'"), QStringLiteral("'NONE'"));
        else if (column == QLatin1String("SyncStatus"))
            expr = oneOf(column, QStringLiteral("'PENDING', 'SYNCED'"), QStringLiteral("'PENDING'"));
        else if (column == QLatin1String("RecoveryStatus"))
            expr = oneOf(column,
                         QStringLiteral("'NOT_APPLICABLE', 'PENDING_RECOVERY', 'RECOVERING', 'RECOVERED', "
                                        "'RECOVERY_FAILED'"),
                         QStringLiteral("'NOT_APPLICABLE'"));
        else if (column == QLatin1String("StartedAt"))
            expr = had(column) ? QStringLiteral("COALESCE(StartedAt, %1)").arg(nowMs) : nowMs;
        else if (column == QLatin1String("UpdatedAt"))
            expr = QStringLiteral("COALESCE(%1%2%3)")
                       .arg(had(column) ? QStringLiteral("UpdatedAt, ") : QString(),
                            had(QStringLiteral("StartedAt")) ? QStringLiteral("StartedAt, ") : QString(), nowMs);
        else if (column == QLatin1String("StepCount") || column == QLatin1String("RecoveryAttempts") ||
                 column == QLatin1String("SettlementLinked"))
            expr = had(column) ? QStringLiteral("COALESCE(%1, 0)").arg(column) : QString();
        else if (had(column))
            expr = column;
        if (expr.isEmpty())
            continue;
        // A column without an expression was skipped above, so the current log's default applies
        // to it. This is how a missing counter such as StepCount is handled, while a null one
        // becomes 0.
        targets << column;
        sources << expr;
    }
    // OR IGNORE skips a row that repeats a unique value, but also one that breaks a NOT NULL or
    // CHECK rule, and it reports neither. The fills above matter for that reason: step 36 drops
    // the old table afterwards.
    return exec(QStringLiteral("INSERT OR IGNORE INTO PaymentTransactionLogs (%1) SELECT %2 FROM %3")
                    .arg(targets.join(QStringLiteral(", ")), sources.join(QStringLiteral(", ")), old));
}

DbStatus SchemaBuilder::createOrderSyncFailureLogSchema()
{
    // Steps 40 and 42 both come through here, so it has to work on a file that has the log
    // already.
    DB_TRY(create(orderSyncFailureLogs()));
    return execAll(orderSyncFailureLogIndexSql());
}

DbStatus SchemaBuilder::addPaymentRecoveryColumns()
{
    // Added to an older log without the CHECK list of the creating statement.
    const QString table = db::PaymentTransactionLogs::table;
    // SQLite accepts a NOT NULL column on an existing table only with a default. Old payments
    // thereby read 'NOT_APPLICABLE' and are not queued for recovery.
    DB_TRY(addColumn(table, db::PaymentTransactionLogs::RecoveryStatus, QStringLiteral("TEXT NOT NULL DEFAULT 'NOT_APPLICABLE'")));
    DB_TRY(addColumn(table, db::PaymentTransactionLogs::RecoveryAttempts, QStringLiteral("INTEGER NOT NULL DEFAULT 0")));
    DB_TRY(addColumn(table, db::PaymentTransactionLogs::RecoveryFailureReason, QStringLiteral("TEXT")));
    DB_TRY(addColumn(table, db::PaymentTransactionLogs::RecoveredAt, QStringLiteral("TEXT")));
    DB_TRY(addColumn(table, db::PaymentTransactionLogs::SettlementLinked, QStringLiteral("INTEGER NOT NULL DEFAULT 0")));
    // Comes after the columns, since the index is built over them.
    return exec(paymentRecoveryIndexSql());
}

DbStatus SchemaBuilder::createFirebaseEventLogSchema()
{
    // The sync columns are added by the helper even for a new table. Step 54 runs the same helper
    // for logs that were made without them.
    DB_TRY(create(firebaseEventLogs()));
    DB_TRY(exec(firebaseEventLogReceivedIndexSql()));
    return addFirebaseEventLogSyncColumns();
}

DbStatus SchemaBuilder::addFirebaseEventLogSyncColumns()
{
    const QString table = db::FirebaseEventLogs::table;
    DB_TRY(addColumn(table, db::FirebaseEventLogs::LogId, QStringLiteral("TEXT")));
    // Events already in the log read 'PENDING', so they count as not yet synced.
    DB_TRY(addColumn(table, db::FirebaseEventLogs::SyncStatus, QStringLiteral("TEXT NOT NULL DEFAULT 'PENDING'")));
    DB_TRY(addColumn(table, db::FirebaseEventLogs::SyncedAt, QStringLiteral("TEXT")));
    // Gives an identifier to rows that have none. randomblob() is evaluated per row, so they do
    // not share one, and rows with an identifier keep it, which lets steps 43 and 54 both run
    // this.
    DB_TRY(exec(QStringLiteral(
        "UPDATE FirebaseEventLogs SET LogId = lower(hex(randomblob(16))) WHERE LogId IS NULL OR LogId = ''")));
    // Built last, over rows that by now all have an identifier.
    return execAll(firebaseEventLogSyncIndexSql());
}

DbStatus SchemaBuilder::createAccountLogSchema()
{
    DB_TRY(create(accountLogs()));
    return execAll(accountLogIndexSql());
}

DbStatus SchemaBuilder::createAccountOrderCacheSchema()
{
    DB_TRY(create(accountOrderCache()));
    return exec(accountOrderCacheIndexSql());
}

DbStatus SchemaBuilder::createKdsLogSchema()
{
    DB_TRY(create(kdsLogs()));
    return execAll(kdsLogIndexSql());
}

// The order tables' triggers number every change of an order in TillSyncChanges, except while a
// row of TillSyncQuiet marks a copy from another till being stored.
DbStatus SchemaBuilder::createTillSyncChangeLog()
{
    // Both tables are made before the triggers that write to the one and look into the other.
    DB_TRY(create(tillSyncChanges()));
    DB_TRY(create(tillSyncQuiet()));
    // SQLite drops a table's triggers together with the table. A later step that rebuilds an order
    // table by drop and rename has to run this list again, and the same holds for the other
    // trigger lists below.
    return execAll(tillSyncChangeSql());
}

// The order tables' line triggers raise an order's outbox mark at every change of its lines.
DbStatus SchemaBuilder::createOrderOutboxMarks()
{
    // The marks table comes first, so that it is there when a line trigger fires.
    DB_TRY(create(orderOutboxMarks()));
    return execAll(orderOutboxMarkSql());
}

DbStatus SchemaBuilder::createDayRecords()
{
    // IF NOT EXISTS is asked for explicitly, so existing records are kept when the tables are
    // already there.
    for (const TableDef* table : {&dayTenderRecord(), &dayOrderRecord(), &dayRecordKeep()})
        DB_TRY(create(*table, true));
    // Separate from dayRecordFillSql(), which only step 83 runs, because a new file has no past
    // orders to record.
    return execAll(dayRecordSql());
}

// The open day's totals and their triggers; a new file has no day to fill them from.
DbStatus SchemaBuilder::createOpenDayTotals()
{
    // The two totals tables are made before the triggers that keep them up to date. Step 86 fills
    // them afterwards.
    for (const TableDef* table : {&openDayTenderTotals(), &openDayRoundOff()})
        DB_TRY(create(*table, true));
    return execAll(openDayTotalsSql());
}

DbStatus SchemaBuilder::createCustomerRequestSchema()
{
    return create(customerRequests());
}

DbStatus SchemaBuilder::createRefundRecordsSchema()
{
    // An existing table is left with its rows, and the index statement follows because it names
    // the table.
    DB_TRY(create(refundRecords(), true));
    return exec(refundRecordsIndexSql());
}

DbStatus SchemaBuilder::createRemotePrintRequestsSchema()
{
    // Keeping an existing table matters here: its rows tell which requests were already handled.
    return create(remotePrintRequests(), true);
}

// ---- accounts ----------------------------------------------------------------------------

DbStatus SchemaBuilder::rebuildAccountTransactionTable()
{
    // Copies the transactions into a table of the present definition and swaps it in under the old
    // name. Old columns the definition does not know are left behind, and new ones take their
    // defaults.
    const TableDef& def = accountTransactionTable();
    // Only shared columns are copied, so this works with any older layout that has at least one of
    // them.
    auto columns = sharedColumns(def.columnNames(), QStringLiteral("accountTransactionTable"));
    if (!columns)
        return columns.error();
    DB_TRY(exec(def.createSql(asOf_, true, QStringLiteral("_accountTxn_new"))));
    DB_TRY(exec(QStringLiteral("INSERT INTO _accountTxn_new (%1) SELECT %1 FROM accountTransactionTable").arg(*columns)));
    // The old table can go only after the copy. Indexes on it go too, and those over the local
    // identifiers are made later, at step 44.
    DB_TRY(exec(QStringLiteral("DROP TABLE accountTransactionTable")));
    return exec(QStringLiteral("ALTER TABLE _accountTxn_new RENAME TO accountTransactionTable"));
}

// Adds the sync state to accounts and their transactions, then makes the local identifiers unique.
// Steps 45 and 46 build on the state set here.
DbStatus SchemaBuilder::addAccountSyncColumns(bool backfill)
{
    DB_TRY(addColumn(db::accountTable::table, db::accountTable::syncStatus, QStringLiteral("TEXT DEFAULT 'SYNCED'")));
    DB_TRY(addColumn(db::accountTable::table, db::accountTable::syncError, QStringLiteral("TEXT")));
    DB_TRY(addColumn(db::accountTransactionTable::table, db::accountTransactionTable::syncStatus,
                     QStringLiteral("TEXT DEFAULT 'SYNCED'")));
    // The column default would present old rows as 'SYNCED'. A row with an empty id has none from
    // the back office yet, so it is set to 'PENDING'.
    if (backfill) {
        DB_TRY(exec(QStringLiteral(
            "UPDATE accountTable SET syncStatus = 'PENDING' WHERE accountId IS NULL OR accountId = ''")));
        DB_TRY(exec(QStringLiteral(
            "UPDATE accountTransactionTable SET syncStatus = 'PENDING' WHERE id IS NULL OR id = ''")));
    }
    // One row per local identifier: the newest of each set of duplicates stays.
    DB_TRY(exec(QStringLiteral(
        "DELETE FROM accountTable WHERE localAccountId IS NOT NULL AND localAccountId != '' AND rowid NOT IN "
        "(SELECT MAX(rowid) FROM accountTable WHERE localAccountId IS NOT NULL AND localAccountId != '' "
        "GROUP BY localAccountId)")));
    // Same rule as for the accounts. Of rowids 3 and 8 with one local identifier, 8 stays. Rows
    // with a null or empty identifier are not compared and all stay.
    DB_TRY(exec(QStringLiteral(
        "DELETE FROM accountTransactionTable WHERE localAccountTransactionId IS NOT NULL AND "
        "localAccountTransactionId != '' AND rowid NOT IN (SELECT MAX(rowid) FROM accountTransactionTable WHERE "
        "localAccountTransactionId IS NOT NULL AND localAccountTransactionId != '' GROUP BY "
        "localAccountTransactionId)")));
    // The duplicates must be gone before the indexes over the local identifiers are built.
    DB_TRY(exec(accountLocalIdIndexSql()));
    return exec(accountTxnLocalIdIndexSql());
}

DbStatus SchemaBuilder::addAccountTxnDeviceColumn(bool backfill)
{
    DB_TRY(addColumn(db::accountTransactionTable::table, db::accountTransactionTable::createdOnThisDevice,
                     QStringLiteral("TEXT")));
    // Takes 'PENDING' as the sign that the transaction was made here, so it relies on step 44
    // having set the states. Transactions already synced keep null, as their origin cannot be
    // told.
    if (backfill)
        return exec(QStringLiteral(
            "UPDATE accountTransactionTable SET createdOnThisDevice = 'true' WHERE syncStatus = 'PENDING'"));
    return {};
}

DbStatus SchemaBuilder::addAccountTxnOriginColumns(bool backfill)
{
    DB_TRY(addColumn(db::accountTransactionTable::table, db::accountTransactionTable::deviceId, QStringLiteral("TEXT")));
    DB_TRY(addColumn(db::accountTransactionTable::table, db::accountTransactionTable::otherPaymentType,
                     QStringLiteral("TEXT")));
    // Ends a chain over three steps: a transaction with an empty id becomes 'PENDING' at 44, is
    // marked as created here at 45 and gets this till's device id now. Without a device id the
    // column stays null.
    if (backfill && !deviceId_.isEmpty())
        return exec(QStringLiteral(
                        "UPDATE accountTransactionTable SET deviceId = ? WHERE createdOnThisDevice = 'true'"),
                    {deviceId_});
    return {};
}

DbStatus SchemaBuilder::addAccountTxnBalanceColumns()
{
    // Old transactions read null, because their balances at the time were not recorded.
    DB_TRY(addColumn(db::accountTransactionTable::table, db::accountTransactionTable::openingBalance, QStringLiteral("REAL")));
    return addColumn(db::accountTransactionTable::table, db::accountTransactionTable::closingBalance, QStringLiteral("REAL"));
}

DbStatus SchemaBuilder::addAccountProfileColumns()
{
    namespace account = db::accountTable;
    // The names are plain character constants, so each is turned into a QString for the check and
    // the ALTER.
    for (const char* column : {account::businessName, account::phone, account::isdCode, account::billingAddress,
                               account::gstNumber, account::accountStatus})
        DB_TRY(addColumn(account::table, QString::fromLatin1(column), QStringLiteral("TEXT")));
    // Touches only rows without a status, so steps 51 and 52 can both run it. The second pass
    // picks up accounts that were stored without one in between.
    return exec(QStringLiteral("UPDATE accountTable SET accountStatus = 'ACTIVE' WHERE accountStatus IS NULL"));
}

DbStatus SchemaBuilder::addAccountAdminHoldColumn()
{
    // Stored as the word 'false' rather than a number, and existing accounts read it, so none
    // starts on hold.
    return addColumn(db::accountTable::table, db::accountTable::adminHold, QStringLiteral("TEXT DEFAULT 'false'"));
}

DbStatus SchemaBuilder::addAccountTxnRemarkColumn()
{
    return addColumn(db::accountTransactionTable::table, db::accountTransactionTable::remark, QStringLiteral("TEXT"));
}

DbStatus SchemaBuilder::addAccountTxnDiscountColumn()
{
    // Nullable, so a transaction from before discounts were recorded is distinct from one with a
    // discount of 0.
    return addColumn(db::accountTransactionTable::table, db::accountTransactionTable::discountAmount, QStringLiteral("REAL"));
}

DbStatus SchemaBuilder::addAccountTxnFromTillColumn()
{
    // Reached from steps 63 and 65 and from the creation. The column check lets it run again
    // without effect.
    return addColumn(db::accountTransactionTable::table, db::accountTransactionTable::fromTill, QStringLiteral("TEXT"));
}

// ---- menu, coupons and delivery platforms ---------------------------------------------------

DbStatus SchemaBuilder::createCouponSchema(const QString& name)
{
    // The name is a parameter so that the rebuild can make the same table under a temporary name.
    return exec(couponTable().createSql(asOf_, true, name));
}

// Rebuilds the coupon table because SQLite cannot remove a CHECK from an existing one. The rows
// pass through couponTable_v61, and the old table is dropped after the copy.
DbStatus SchemaBuilder::rebuildCouponTableWithoutChecks()
{
    auto present =
        c_.scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"),
                  {QStringLiteral("couponTable")});
    if (!present)
        return present.error();
    // A null result means that no such table is in the file, so an empty one is created and
    // nothing is copied.
    if (present->isNull())
        return createCouponSchema(QStringLiteral("couponTable"));
    DB_TRY(exec(QStringLiteral("DROP TABLE IF EXISTS couponTable_v61")));
    DB_TRY(createCouponSchema(QStringLiteral("couponTable_v61")));
    // The full list is selected, not just the shared columns, so the old table must have each of
    // them. A column added to couponTable() later would make this step fail on files below 61
    // unless the copy allows for it.
    const QString columns = couponTable().columnNames().join(QStringLiteral(", "));
    // The INSERT names no target columns, so values go in by position. The order of columnNames()
    // has to match the order in which the table declares them.
    DB_TRY(exec(QStringLiteral("INSERT INTO couponTable_v61 SELECT %1 FROM couponTable").arg(columns)));
    DB_TRY(exec(QStringLiteral("DROP TABLE couponTable")));
    return exec(QStringLiteral("ALTER TABLE couponTable_v61 RENAME TO couponTable"));
}

DbStatus SchemaBuilder::createDeliveryProviderSchema()
{
    // Also the fallback of step 73 when the menu table is missing.
    DB_TRY(create(deliveryProviderTable()));
    DB_TRY(create(deliveryProviderMenuItemTable()));
    return exec(deliveryProviderMenuIndexSql());
}

// Rebuilds the provider menu table, because a key cannot be altered in SQLite. The old shape is
// not tested for, so a table that step 37 has just made in its newest shape is copied once more
// with the same result.
DbStatus SchemaBuilder::rebuildDeliveryProviderMenuKey()
{
    const QString table = QString::fromLatin1(db::DeliveryProviderMenuItemTable::table);
    auto present = c_.tableExists(table);
    if (!present)
        return present.error();
    if (!*present)
        return createDeliveryProviderSchema();
    const QString next = table + QStringLiteral("_v73");
    // Clears what an earlier attempt may have left, as the CREATE that follows has no IF NOT
    // EXISTS.
    DB_TRY(exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(next)));
    DB_TRY(exec(deliveryProviderMenuItemTable().createSql(asOf_, false, next)));
    const QString columns = deliveryProviderMenuItemTable().columnNames().join(QStringLiteral(", "));
    // A plain INSERT: two old rows that share a key in the new table stop the step here, while the
    // old table still exists. The columns are named on both sides, so their order does not matter,
    // but the old table must have them all.
    DB_TRY(exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(next, columns, table)));
    DB_TRY(exec(QStringLiteral("DROP TABLE %1").arg(table)));
    DB_TRY(exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(next, table)));
    // The old index went with the dropped table and is made again under the final name.
    return exec(deliveryProviderMenuIndexSql());
}

DbStatus SchemaBuilder::createMenuStructureSchema()
{
    return create(menuStructure());
}

DbStatus SchemaBuilder::addItemCourseColumn()
{
    // Items without a course read null.
    return addColumn(db::itemTable::table, db::itemTable::courseUuid, QStringLiteral("TEXT"));
}

DbStatus SchemaBuilder::createCustomerRequestTypeSchema()
{
    return create(customerRequestTypes());
}

DbStatus SchemaBuilder::addItemExcludeColumns()
{
    // The default is the text '0', not a number, so comparisons have to expect text. Existing
    // items read '0' in both columns.
    DB_TRY(addColumn(db::itemTable::table, db::itemTable::isKOTExclude, QStringLiteral("TEXT DEFAULT '0'")));
    return addColumn(db::itemTable::table, db::itemTable::isKDSExclude, QStringLiteral("TEXT DEFAULT '0'"));
}

}  // namespace tabrune::schema
