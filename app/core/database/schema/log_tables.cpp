// Log, queue and cache tables: the till's durable trail and its work queues.
#include "core/database/schema/tables.h"

namespace tabrune::schema {

namespace {

// julianday() counts days, and 2440587.5 is the Julian day of 1970-01-01 00:00 UTC, so the
// difference times 86400000 gives Unix milliseconds. At 1970-01-02 00:00 UTC that is 2440588.5 -
// 2440587.5 = 1 day, stored as 86400000. The outer parentheses have to stay: SQLite takes an
// expression as a column default only inside them. The default is not constant, so ALTER TABLE
// cannot add a column that uses it to a table that already has rows.
const QString kNowMs = QStringLiteral("(CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER))");

}  // namespace

// Holds one row per print job and lets SQLite check the job's life cycle. A plain insert starts as
// QUEUED, so it already needs a payload, a PrinterId and a PrinterIP that is not empty; a job with
// no printer can be stored only as FAILED, SKIPPED or CANCELLED. A status change has to write the
// columns its new status demands in the same UPDATE, because the checks are tested as the row is
// written: setting PRINTED first and its times in a second statement fails on the first.
const TableDef& printJobs()
{
    // The table checks lean on each other, as a CHECK that comes out NULL passes in SQLite. A
    // FAILED row with neither Payload nor FailureReason makes the first check NULL, and it is the
    // later check on FailureReason that refuses it. Where Payload and PayloadSize are both set,
    // the size must equal the length, which for a blob is in bytes, so an empty payload of size 0
    // is refused. A job of 3 copies may hold CopiesPrinted 2 while PROCESSING, but PRINTED needs
    // exactly 3.
    static const TableDef def{
        db::PrintJobs::table,
        {
            {db::PrintJobs::JobId, "TEXT NOT NULL PRIMARY KEY CHECK (length(JobId) = 36)"},
            {db::PrintJobs::ParentJobId, "TEXT NULL"},
            {db::PrintJobs::RestaurantId, "TEXT NULL"},
            {db::PrintJobs::StoreId, "TEXT NULL"},
            {db::PrintJobs::OrderId, "TEXT NULL"},
            {db::PrintJobs::PosOrderId, "TEXT NULL", 26},
            {db::PrintJobs::KOTId, "TEXT NULL"},
            {db::PrintJobs::TableId, "TEXT NULL"},
            {db::PrintJobs::TokenNo, "TEXT NULL"},
            {db::PrintJobs::PosId, "TEXT NULL"},
            {db::PrintJobs::DeviceId, "TEXT NULL"},
            {db::PrintJobs::DeviceName, "TEXT NULL"},
            {db::PrintJobs::AppVersion, "TEXT NULL"},
            {db::PrintJobs::PrinterId, "TEXT NULL"},
            {db::PrintJobs::PrinterName, "TEXT NULL"},
            {db::PrintJobs::PrinterIP, "TEXT NULL"},
            {db::PrintJobs::PrinterPort, "INTEGER NOT NULL DEFAULT 9100 CHECK (PrinterPort BETWEEN 1 AND 65535)"},
            {db::PrintJobs::PrinterType,
             "TEXT NOT NULL DEFAULT 'UNKNOWN' CHECK (PrinterType IN ('KITCHEN', 'BAR', 'RECEIPT', 'UNKNOWN'))"},
            // The bill was stored as 'BILL' before version 28.
            {db::PrintJobs::PrintType, "TEXT NOT NULL CHECK (PrintType IN ('KOT', 'BOT', 'CASHUP', 'DRAWER'))", 0,
             "TEXT NOT NULL CHECK (PrintType IN ('KOT', 'BILL', 'CASHUP', 'DRAWER'))", 28},
            {db::PrintJobs::EncoderName, "TEXT NULL", 24},
            {db::PrintJobs::Payload, "BLOB NULL"},
            {db::PrintJobs::PayloadSize, "INTEGER NULL"},
            {db::PrintJobs::Copies, "INTEGER NOT NULL DEFAULT 1 CHECK (Copies >= 1)"},
            {db::PrintJobs::CopiesPrinted, "INTEGER NOT NULL DEFAULT 0 CHECK (CopiesPrinted >= 0)", 19},
            {db::PrintJobs::ItemIds, "TEXT NULL", 19},
            {db::PrintJobs::ItemKeys, "TEXT NULL", 20},
            {db::PrintJobs::PrintedLines, "TEXT NULL", 27},
            {db::PrintJobs::Status,
             "TEXT NOT NULL DEFAULT 'QUEUED' CHECK (Status IN ('QUEUED', 'PROCESSING', 'PRINTED', 'FAILED', "
             "'SKIPPED', 'CANCELLED'))"},
            {db::PrintJobs::CreatedAt, "INTEGER NOT NULL DEFAULT " + kNowMs},
            {db::PrintJobs::ProcessingAt, "INTEGER NULL"},
            {db::PrintJobs::PrintedAt, "INTEGER NULL"},
            {db::PrintJobs::CompletedAt, "INTEGER NULL"},
            {db::PrintJobs::UpdatedAt, "INTEGER NOT NULL DEFAULT " + kNowMs},
            {db::PrintJobs::ConnectionTimeMs, "INTEGER NULL CHECK (ConnectionTimeMs IS NULL OR ConnectionTimeMs >= 0)"},
            {db::PrintJobs::SendTimeMs, "INTEGER NULL CHECK (SendTimeMs IS NULL OR SendTimeMs >= 0)"},
            {db::PrintJobs::TotalDurationMs, "INTEGER NULL CHECK (TotalDurationMs IS NULL OR TotalDurationMs >= 0)"},
            {db::PrintJobs::SocketConnected, "INTEGER NULL CHECK (SocketConnected IS NULL OR SocketConnected IN (0, 1))"},
            {db::PrintJobs::BytesSent, "INTEGER NULL CHECK (BytesSent IS NULL OR BytesSent >= 0)"},
            {db::PrintJobs::ErrorCode, "TEXT NULL"},
            {db::PrintJobs::ErrorMessage, "TEXT NULL CHECK (ErrorMessage IS NULL OR length(ErrorMessage) <= 512)"},
            {db::PrintJobs::FailureReason,
             "TEXT NULL CHECK (FailureReason IS NULL OR FailureReason IN ('CONNECT_TIMEOUT', 'SOCKET_ERROR', "
             "'NO_IP', 'NO_PRINTER', 'WRITE_FAILED', 'OFFLINE', 'MAX_RETRY', 'CANCELLED_BY_USER', "
             "'ENCODE_FAILED'))"},
            {db::PrintJobs::SyncStatus,
             "TEXT NOT NULL DEFAULT 'PENDING' CHECK (SyncStatus IN ('PENDING', 'SYNCED', 'FAILED', 'SKIPPED'))"},
            {db::PrintJobs::SyncedAt, "INTEGER NULL"},
            {db::PrintJobs::Remarks, "TEXT NULL CHECK (Remarks IS NULL OR length(Remarks) <= 512)"},
            {db::PrintJobs::CreatedBy, "TEXT NULL"},
            {db::PrintJobs::EmployeeName, "TEXT NULL", 29},
            {db::PrintJobs::ActionType, "TEXT NULL", 30},
            {db::PrintJobs::BackendOrderId, "TEXT NULL", 30},
        },
        {
            {"CHECK (Payload IS NOT NULL OR (Status = 'FAILED' AND FailureReason = 'ENCODE_FAILED'))"},
            {"CHECK ((Payload IS NULL AND PayloadSize IS NULL) OR (PayloadSize > 0 AND PayloadSize = "
             "length(Payload)))"},
            {"CHECK (Status IN ('FAILED', 'SKIPPED', 'CANCELLED') OR (PrinterId IS NOT NULL AND PrinterIP IS NOT "
             "NULL AND length(PrinterIP) > 0))"},
            {"CHECK (Status <> 'PROCESSING' OR ProcessingAt IS NOT NULL)"},
            {"CHECK (Status <> 'PRINTED' OR PrintedAt IS NOT NULL)"},
            {"CHECK (Status NOT IN ('PRINTED', 'FAILED', 'SKIPPED', 'CANCELLED') OR CompletedAt IS NOT NULL)"},
            {"CHECK (Status NOT IN ('FAILED', 'SKIPPED') OR FailureReason IS NOT NULL)"},
            {"CHECK (CopiesPrinted <= Copies)", 19},
            {"CHECK (Status <> 'PRINTED' OR CopiesPrinted = Copies)", 19},
            {"CHECK (PrintType <> 'KOT' OR ItemIds IS NOT NULL)", 19},
            {"CHECK (ParentJobId IS NULL OR JobId <> ParentJobId)"},
        }};
    // The definition is built on the first call and lives until the program ends, so callers may
    // keep the reference. It takes in the text of kNowMs as it is built, so the first call must
    // come after that constant is initialised and not from another static initialiser. The default
    // of UpdatedAt works on insert alone: an UPDATE has to set the column itself.
    return def;
}

// These statements spell table and column names as literals, while printJobs() takes them from
// db::PrintJobs, so a rename has to be made in both places. IF NOT EXISTS looks at the index name
// alone: a new column list under an old name changes nothing in a database that already has that
// index, and needs a new name or a DROP INDEX first.
QStringList printJobsIndexSql()
{
    // Columns tested for equality come first, the one that orders or limits the rows after them.
    // With (Status, CreatedAt) the rows of one status lie in order of creation, so taking the
    // oldest QUEUED job needs no sort. JobId closes the failures and history indexes to give rows
    // with the same CompletedAt a fixed order: two jobs finished at 5000 can still be told apart
    // by a reader that continues after the last row it saw.
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_printjobs_drain ON PrintJobs(Status, CreatedAt)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_printjobs_printer_status ON PrintJobs(PrinterId, Status)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_printjobs_order ON PrintJobs(OrderId)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_printjobs_parent ON PrintJobs(ParentJobId)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_printjobs_purge ON PrintJobs(Status, CompletedAt)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_printjobs_sync ON PrintJobs(SyncStatus, CompletedAt)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_printjobs_failures ON PrintJobs(PrinterId, Status, CompletedAt, JobId)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_printjobs_retention ON PrintJobs(SyncStatus, CreatedAt)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_printjobs_history ON PrintJobs(CompletedAt, JobId)"),
    };
}

// PrinterId is the key, so a printer has one row with its latest state and no history. The table
// checks tie Online to two other columns: Online = 1 needs ConsecutiveFailureCount = 0 and a
// LastSeen. A printer coming back after 3 failures must have its count reset and LastSeen written
// in the same UPDATE that sets Online, and the next failure must set Online to 0 together with
// count 1. UpdatedAt has no default, so the writer supplies it.
const TableDef& printerHealth()
{
    static const TableDef def{
        db::PrinterHealth::table,
        {
            {db::PrinterHealth::PrinterId, "TEXT PRIMARY KEY NOT NULL"},
            {db::PrinterHealth::Online, "INTEGER NOT NULL DEFAULT 0 CHECK (Online IN (0, 1))"},
            {db::PrinterHealth::LastSeen, "INTEGER"},
            {db::PrinterHealth::LastCheckedAt, "INTEGER"},
            {db::PrinterHealth::LastPrintTime, "INTEGER"},
            {db::PrinterHealth::LastConnectionDurationMs,
             "INTEGER CHECK (LastConnectionDurationMs IS NULL OR LastConnectionDurationMs >= 0)"},
            {db::PrinterHealth::ConsecutiveFailureCount, "INTEGER NOT NULL DEFAULT 0 CHECK (ConsecutiveFailureCount >= 0)"},
            {db::PrinterHealth::LastErrorCode, "TEXT"},
            {db::PrinterHealth::LastErrorMessage, "TEXT"},
            {db::PrinterHealth::UpdatedAt, "INTEGER NOT NULL"},
        },
        {
            {"CHECK (Online = 0 OR ConsecutiveFailureCount = 0)"},
            {"CHECK (Online = 0 OR LastSeen IS NOT NULL)"},
        }};
    return def;
}

// Id numbers the rows locally, while LogId is a unique key given by the writer, so inserting the
// same entry twice fails instead of doubling it. The times are TEXT and compare as text: they sort
// by time only if written in one form of equal width, since '900' comes after '1000'. The
// SyncStatus check has no word for a failed upload, unlike that of PrintJobs, so an entry that did
// not get through has to stay PENDING.
const TableDef& cashUpLogs()
{
    static const TableDef def{
        db::CashUpLogs::table,
        {
            {db::CashUpLogs::Id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
            {db::CashUpLogs::LogId, "TEXT NOT NULL UNIQUE"},
            {db::CashUpLogs::LogType,
             "TEXT NOT NULL CHECK (LogType IN ('AUTO_OPEN_DAY', 'AUTO_CLOSE_DAY', 'MANUAL_OPEN_DAY', "
             "'MANUAL_CLOSE_DAY', 'EDIT_DAY_OPENING', 'EDIT_DAY_CLOSING'))"},
            {db::CashUpLogs::Source, "TEXT NOT NULL CHECK (Source IN ('SYSTEM', 'EMPLOYEE'))"},
            {db::CashUpLogs::CreatedAt, "TEXT NOT NULL"},
            {db::CashUpLogs::EmployeeUuid, "TEXT"},
            {db::CashUpLogs::EmployeeName, "TEXT"},
            {db::CashUpLogs::DeviceId, "TEXT"},
            {db::CashUpLogs::DeviceName, "TEXT"},
            {db::CashUpLogs::CashUpUuid, "TEXT"},
            {db::CashUpLogs::DayOpeningAt, "TEXT"},
            {db::CashUpLogs::DayClosingAt, "TEXT"},
            {db::CashUpLogs::OldBalance, "REAL"},
            {db::CashUpLogs::NewBalance, "REAL"},
            {db::CashUpLogs::Detail, "TEXT"},
            {db::CashUpLogs::Remark, "TEXT"},
            {db::CashUpLogs::SyncStatus, "TEXT NOT NULL DEFAULT 'PENDING' CHECK (SyncStatus IN ('PENDING', 'SYNCED'))"},
            {db::CashUpLogs::SyncedAt, "TEXT"},
        },
        {}};
    return def;
}

// The second index groups by SyncStatus first, so PENDING entries can be read from the oldest on
// without passing over the SYNCED ones.
QStringList cashUpLogIndexSql()
{
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_cashuplog_created ON CashUpLogs(CreatedAt DESC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_cashuplog_sync ON CashUpLogs(SyncStatus, CreatedAt)"),
    };
}

// Unlike CashUpLogs, LogType and Source have no list of allowed words, so a new kind of entry
// needs no change to the table, and a misspelt one is stored as it is. The money columns may be
// NULL, which keeps an entry without an amount apart from one whose amount is 0. Accounts and
// orders are noted as plain text with no foreign key, so an entry does not depend on their rows
// still being there.
const TableDef& accountLogs()
{
    static const TableDef def{
        db::AccountLogs::table,
        {
            {db::AccountLogs::Id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
            {db::AccountLogs::LogId, "TEXT NOT NULL UNIQUE"},
            {db::AccountLogs::LogType, "TEXT NOT NULL"},
            {db::AccountLogs::Source, "TEXT NOT NULL"},
            {db::AccountLogs::CreatedAt, "TEXT NOT NULL"},
            {db::AccountLogs::EmployeeUuid, "TEXT"},
            {db::AccountLogs::EmployeeName, "TEXT"},
            {db::AccountLogs::DeviceId, "TEXT"},
            {db::AccountLogs::DeviceName, "TEXT"},
            {db::AccountLogs::LocalAccountId, "TEXT"},
            {db::AccountLogs::AccountId, "TEXT"},
            {db::AccountLogs::AccountName, "TEXT"},
            {db::AccountLogs::LocalOrderId, "TEXT"},
            {db::AccountLogs::OrderNumber, "TEXT"},
            {db::AccountLogs::LocalAccountTransactionId, "TEXT"},
            {db::AccountLogs::PaymentType, "TEXT"},
            {db::AccountLogs::OtherPaymentType, "TEXT"},
            {db::AccountLogs::Amount, "REAL"},
            {db::AccountLogs::BalanceBefore, "REAL"},
            {db::AccountLogs::BalanceAfter, "REAL"},
            {db::AccountLogs::CreditLimit, "REAL"},
            {db::AccountLogs::StatusBefore, "TEXT"},
            {db::AccountLogs::StatusAfter, "TEXT"},
            {db::AccountLogs::Detail, "TEXT"},
            {db::AccountLogs::Remark, "TEXT"},
            {db::AccountLogs::SyncStatus, "TEXT NOT NULL DEFAULT 'PENDING' CHECK (SyncStatus IN ('PENDING', 'SYNCED'))"},
            {db::AccountLogs::SyncedAt, "TEXT"},
        },
        {}};
    return def;
}

QStringList accountLogIndexSql()
{
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_accountlog_created ON AccountLogs(CreatedAt DESC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_accountlog_sync ON AccountLogs(SyncStatus, CreatedAt)"),
    };
}

// Apart from the key nothing is constrained here: a row can be written with the other columns
// NULL, and the same TxnId may appear in several rows. PaymentTransactionLogs differs on both
// points.
const TableDef& paymentGatewayLogs()
{
    static const TableDef def{
        db::PaymentGatewayLogs::table,
        {
            {db::PaymentGatewayLogs::Id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
            {db::PaymentGatewayLogs::TxnId, "TEXT"},
            {db::PaymentGatewayLogs::Gateway, "TEXT"},
            {db::PaymentGatewayLogs::Operation, "TEXT"},
            {db::PaymentGatewayLogs::Status, "TEXT"},
            {db::PaymentGatewayLogs::StartedAt, "TEXT"},
            {db::PaymentGatewayLogs::Amount, "REAL"},
            {db::PaymentGatewayLogs::OrderId, "TEXT"},
        },
        {},
    };
    return def;
}

// Money is held in whole minor units, so 12.50 in a currency with 100 of them is 1250, and sums
// stay exact; an amount of 0 or less is refused. The text references default to '' instead of
// NULL, so = and <> give a plain answer on a row that has none yet. status, createdAt and
// updatedAt have no default and must be given on insert.
const TableDef& refundRecords()
{
    namespace r = db::RefundRecords;
    static const TableDef def{
        r::table,
        {
            {r::id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
            {r::orderId, "TEXT NOT NULL"},
            {r::settlementSeqId, "INTEGER NOT NULL"},
            {r::settlementType, "TEXT NOT NULL"},
            {r::amountMinor, "INTEGER NOT NULL CHECK (amountMinor > 0)"},
            {r::paidMinor, "INTEGER NOT NULL"},
            {r::reason, "TEXT NOT NULL"},
            {r::originalTxnRef, "TEXT NOT NULL DEFAULT ''"},
            {r::gateway, "TEXT NOT NULL DEFAULT ''"},
            {r::terminalId, "TEXT NOT NULL DEFAULT ''"},
            {r::refundTxnId, "TEXT NOT NULL DEFAULT ''"},
            {r::status,
             "TEXT NOT NULL CHECK (status IN ('STARTING', 'AT_TERMINAL', 'APPROVED', 'DONE', "
             "'BACKEND_UPDATE_FAILED', 'FAILED', 'CANCELLED'))"},
            {r::gatewayResponse, "TEXT"},
            {r::employeeUuid, "TEXT"},
            {r::createdAt, "INTEGER NOT NULL"},
            {r::updatedAt, "INTEGER NOT NULL"},
        },
        {}};
    return def;
}

// One live refund per settlement: a second claim of the same settlement fails on this index, in
// the claim's own transaction.
QString refundRecordsIndexSql()
{
    // With a DONE refund for order A, settlement 2, a STARTING row for the same pair is refused;
    // once a refund turns FAILED or CANCELLED its row leaves the index and a new attempt can be
    // inserted. BACKEND_UPDATE_FAILED is not excluded, so it still blocks a second refund. Putting
    // an old FAILED row back to STARTING fails too if a newer live one exists.
    return QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS uq_refund_live_settlement ON RefundRecords(orderId, "
                          "settlementSeqId) WHERE status NOT IN ('FAILED', 'CANCELLED')");
}

// A request that arrives a second time cannot be inserted again under its requestId, and the
// stored outcome shows how far the first one got. NOT NULL is spelled out because SQLite otherwise
// lets NULL into a primary key that is not INTEGER, and NULLs do not collide. handledAt may be
// NULL, so a PRINTING row can be written before the result is known and updated afterwards.
const TableDef& remotePrintRequests()
{
    namespace r = db::RemotePrintRequests;
    static const TableDef def{
        r::table,
        {
            {r::requestId, "TEXT PRIMARY KEY NOT NULL"},
            {r::messageType, "TEXT NOT NULL"},
            {r::orderId, "TEXT NOT NULL"},
            {r::outcome, "TEXT NOT NULL CHECK (outcome IN ('PRINTING', 'PRINTED', 'REFUSED'))"},
            {r::reason, "TEXT NOT NULL DEFAULT ''"},
            {r::receivedAt, "INTEGER NOT NULL"},
            {r::handledAt, "INTEGER"},
        },
        {}};
    return def;
}

// TxnId is unique, so the later steps of a transaction have to update its row and not insert
// another. An insert with just LogId, TxnId, Gateway, Operation, StartedAt and UpdatedAt starts as
// IN_PROGRESS, with BackendUpdate NONE, SyncStatus PENDING and RecoveryStatus NOT_APPLICABLE.
// These four states are not checked against each other: APPROVED together with BackendUpdate
// FAILED is a valid row.
const TableDef& paymentTransactionLogs()
{
    // The recovery columns that are NOT NULL also carry a constant default. SQLite needs one to
    // add such a column to an existing table with ALTER TABLE; the rows already there then read
    // NOT_APPLICABLE, 0 attempts and SettlementLinked 0.
    static const TableDef def{
        db::PaymentTransactionLogs::table,
        {
            {db::PaymentTransactionLogs::Id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
            {db::PaymentTransactionLogs::LogId, "TEXT NOT NULL UNIQUE"},
            {db::PaymentTransactionLogs::TxnId, "TEXT NOT NULL UNIQUE"},
            {db::PaymentTransactionLogs::Gateway, "TEXT NOT NULL CHECK (Gateway IN ('WINDCAVE', 'SEKTOR', 'ADYEN', 'POS'))"},
            {db::PaymentTransactionLogs::Operation,
             "TEXT NOT NULL CHECK (Operation IN ('TXN_ID', 'PURCHASE', 'REFUND', 'STATUS', 'CANCEL', 'SIGNATURE', "
             "'MERCHANT_LIST', 'TEARDOWN', 'BACKEND_UPDATE'))"},
            {db::PaymentTransactionLogs::Status,
             "TEXT NOT NULL DEFAULT 'IN_PROGRESS' CHECK (Status IN ('IN_PROGRESS', 'APPROVED', 'DECLINED', "
             "'CANCELLED', 'TIMEOUT', 'ERROR'))"},
            {db::PaymentTransactionLogs::StartedAt, "TEXT NOT NULL"},
            {db::PaymentTransactionLogs::UpdatedAt, "TEXT NOT NULL"},
            {db::PaymentTransactionLogs::CompletedAt, "TEXT"},
            {db::PaymentTransactionLogs::GatewayTxnId, "TEXT"},
            {db::PaymentTransactionLogs::AuthCode, "TEXT"},
            {db::PaymentTransactionLogs::Stan, "TEXT"},
            {db::PaymentTransactionLogs::OrderId, "TEXT"},
            {db::PaymentTransactionLogs::ServerOrderId, "TEXT"},
            {db::PaymentTransactionLogs::Amount, "REAL"},
            {db::PaymentTransactionLogs::Currency, "TEXT"},
            {db::PaymentTransactionLogs::SurchargeAmount, "REAL"},
            {db::PaymentTransactionLogs::TerminalId, "TEXT"},
            {db::PaymentTransactionLogs::MerchantId, "TEXT"},
            {db::PaymentTransactionLogs::LastStatusText, "TEXT"},
            {db::PaymentTransactionLogs::ResultCode, "TEXT"},
            {db::PaymentTransactionLogs::ResultText, "TEXT"},
            {db::PaymentTransactionLogs::FailureReason, "TEXT"},
            {db::PaymentTransactionLogs::BackendUpdate, "TEXT NOT NULL DEFAULT 'NONE' CHECK (BackendUpdate IN ('NONE', 'OK', 'FAILED'))"},
            {db::PaymentTransactionLogs::BackendFailureReason, "TEXT"},
            {db::PaymentTransactionLogs::Steps, "TEXT"},
            {db::PaymentTransactionLogs::StepCount, "INTEGER NOT NULL DEFAULT 0"},
            {db::PaymentTransactionLogs::EmployeeUuid, "TEXT"},
            {db::PaymentTransactionLogs::EmployeeName, "TEXT"},
            {db::PaymentTransactionLogs::DeviceId, "TEXT"},
            {db::PaymentTransactionLogs::DeviceName, "TEXT"},
            {db::PaymentTransactionLogs::SyncStatus, "TEXT NOT NULL DEFAULT 'PENDING' CHECK (SyncStatus IN ('PENDING', 'SYNCED'))"},
            {db::PaymentTransactionLogs::SyncedAt, "TEXT"},
            {db::PaymentTransactionLogs::RecoveryStatus,
             "TEXT NOT NULL DEFAULT 'NOT_APPLICABLE' CHECK (RecoveryStatus IN ('NOT_APPLICABLE', "
             "'PENDING_RECOVERY', 'RECOVERING', 'RECOVERED', 'RECOVERY_FAILED'))",
             40},
            {db::PaymentTransactionLogs::RecoveryAttempts, "INTEGER NOT NULL DEFAULT 0", 40},
            {db::PaymentTransactionLogs::RecoveryFailureReason, "TEXT", 40},
            {db::PaymentTransactionLogs::RecoveredAt, "TEXT", 40},
            {db::PaymentTransactionLogs::SettlementLinked, "INTEGER NOT NULL DEFAULT 0", 40},
        },
        {}};
    return def;
}

// In the sync index both states come before the time, so a query that fixes them, say PENDING and
// APPROVED, gets its rows by UpdatedAt without a sort.
QStringList paymentTransactionLogIndexSql()
{
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_paymentlog_started ON PaymentTransactionLogs(StartedAt DESC)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_paymentlog_sync ON PaymentTransactionLogs(SyncStatus, Status, UpdatedAt)"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_paymentlog_txn ON PaymentTransactionLogs(TxnId)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_paymentlog_gatewaytxn ON PaymentTransactionLogs(GatewayTxnId)"),
    };
}

// Has to run after RecoveryStatus and SettlementLinked are in the table: CREATE INDEX fails on a
// column that is not there yet, and the statements in the list above need neither.
QString paymentRecoveryIndexSql()
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS idx_paymentlog_recovery ON "
                          "PaymentTransactionLogs(RecoveryStatus, Status, SettlementLinked)");
}

// Status with ResolvedAt and UploadStatus with UploadedAt are two separate pairs: a failure can be
// resolved and not yet uploaded, or the reverse. Attempts starts at 1, as the insert itself stands
// for a first failure, and both FirstFailedAt and LastFailedAt are required even then. The item
// columns may be NULL, which a row of Scope 'ORDER' needs.
const TableDef& orderSyncFailureLogs()
{
    static const TableDef def{
        db::OrderSyncFailureLogs::table,
        {
            {db::OrderSyncFailureLogs::Id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
            {db::OrderSyncFailureLogs::LogId, "TEXT NOT NULL UNIQUE"},
            {db::OrderSyncFailureLogs::Scope, "TEXT NOT NULL CHECK (Scope IN ('ORDER', 'ITEM'))"},
            {db::OrderSyncFailureLogs::FailureKind, "TEXT NOT NULL"},
            {db::OrderSyncFailureLogs::Reason, "TEXT"},
            {db::OrderSyncFailureLogs::ErrorCode, "INTEGER"},
            {db::OrderSyncFailureLogs::Attempts, "INTEGER NOT NULL DEFAULT 1"},
            {db::OrderSyncFailureLogs::FirstFailedAt, "TEXT NOT NULL"},
            {db::OrderSyncFailureLogs::LastFailedAt, "TEXT NOT NULL"},
            {db::OrderSyncFailureLogs::LocalOrderId, "TEXT"},
            {db::OrderSyncFailureLogs::ServerOrderId, "TEXT"},
            {db::OrderSyncFailureLogs::FyInvoiceNumber, "TEXT"},
            {db::OrderSyncFailureLogs::OrderType, "TEXT"},
            {db::OrderSyncFailureLogs::TableNumber, "TEXT"},
            {db::OrderSyncFailureLogs::OrderTotal, "REAL"},
            {db::OrderSyncFailureLogs::ItemUuid, "TEXT"},
            {db::OrderSyncFailureLogs::ItemTitle, "TEXT"},
            {db::OrderSyncFailureLogs::ItemQuantity, "REAL"},
            {db::OrderSyncFailureLogs::EmployeeUuid, "TEXT"},
            {db::OrderSyncFailureLogs::EmployeeName, "TEXT"},
            {db::OrderSyncFailureLogs::DeviceId, "TEXT"},
            {db::OrderSyncFailureLogs::DeviceName, "TEXT"},
            {db::OrderSyncFailureLogs::OrderSnapshot, "TEXT"},
            {db::OrderSyncFailureLogs::Status, "TEXT NOT NULL DEFAULT 'PENDING' CHECK (Status IN ('PENDING', 'SYNCED'))"},
            {db::OrderSyncFailureLogs::ResolvedAt, "TEXT"},
            {db::OrderSyncFailureLogs::UploadStatus, "TEXT NOT NULL DEFAULT 'PENDING' CHECK (UploadStatus IN ('PENDING', 'SYNCED'))"},
            {db::OrderSyncFailureLogs::UploadedAt, "TEXT"},
        },
        {}};
    return def;
}

// Led by LocalOrderId, the order index finds the PENDING failures of one order without going
// through those of the others.
QStringList orderSyncFailureLogIndexSql()
{
    return {
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_ordersyncfail_first ON OrderSyncFailureLogs(FirstFailedAt DESC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_ordersyncfail_upload ON OrderSyncFailureLogs(UploadStatus, "
                       "FirstFailedAt)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_ordersyncfail_order ON OrderSyncFailureLogs(LocalOrderId, Status)"),
    };
}

const TableDef& firebaseEventLogs()
{
    static const TableDef def{db::FirebaseEventLogs::table,
                              {
                                  {db::FirebaseEventLogs::Id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {db::FirebaseEventLogs::EventType, "TEXT NOT NULL"},
                                  {db::FirebaseEventLogs::ReceivedAt, "INTEGER NOT NULL"},
                              },
                              {}};
    return def;
}

QString firebaseEventLogReceivedIndexSql()
{
    return QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_firebaselog_received ON FirebaseEventLogs(ReceivedAt DESC)");
}

// Both statements name columns that firebaseEventLogs() does not declare, so they have to run
// after LogId and SyncStatus have been added, while the index on ReceivedAt needs neither. The
// unique index cannot be built while two rows share a LogId, but SQLite lets several rows hold
// NULL there.
QStringList firebaseEventLogSyncIndexSql()
{
    return {
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS uq_firebaselog_logid ON FirebaseEventLogs(LogId)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_firebaselog_sync ON FirebaseEventLogs(SyncStatus, ReceivedAt)"),
    };
}

// Status has to be given on insert and, like SyncStatus, takes any word, so writers and queries
// must agree on the spelling. The address, error, completion and duration columns may be NULL, so
// a row can be stored before these are known and filled in later.
const TableDef& kdsLogs()
{
    static const TableDef def{db::KdsLogs::table,
                              {
                                  {db::KdsLogs::Id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {db::KdsLogs::LogId, "TEXT NOT NULL UNIQUE"},
                                  {db::KdsLogs::RestaurantId, "TEXT"},
                                  {db::KdsLogs::PosId, "TEXT"},
                                  {db::KdsLogs::DeviceId, "TEXT"},
                                  {db::KdsLogs::DeviceName, "TEXT"},
                                  {db::KdsLogs::AppVersion, "TEXT"},
                                  {db::KdsLogs::OrderId, "TEXT"},
                                  {db::KdsLogs::BackendOrderId, "TEXT"},
                                  {db::KdsLogs::PosOrderId, "TEXT"},
                                  {db::KdsLogs::TableId, "TEXT"},
                                  {db::KdsLogs::TableName, "TEXT"},
                                  {db::KdsLogs::TokenNo, "TEXT"},
                                  {db::KdsLogs::ActionType, "TEXT"},
                                  {db::KdsLogs::MessageType, "TEXT"},
                                  {db::KdsLogs::Status, "TEXT NOT NULL"},
                                  {db::KdsLogs::KdsIp, "TEXT"},
                                  {db::KdsLogs::KdsPort, "INTEGER"},
                                  {db::KdsLogs::KdsDevicesFound, "INTEGER"},
                                  {db::KdsLogs::HttpStatusCode, "INTEGER"},
                                  {db::KdsLogs::ErrorCode, "TEXT"},
                                  {db::KdsLogs::ErrorMessage, "TEXT"},
                                  {db::KdsLogs::ItemCount, "INTEGER NOT NULL DEFAULT 0"},
                                  {db::KdsLogs::Items, "TEXT"},
                                  {db::KdsLogs::Payload, "TEXT"},
                                  {db::KdsLogs::PayloadSize, "INTEGER"},
                                  {db::KdsLogs::CreatedAt, "INTEGER NOT NULL"},
                                  {db::KdsLogs::CompletedAt, "INTEGER"},
                                  {db::KdsLogs::DurationMs, "INTEGER"},
                                  {db::KdsLogs::CreatedBy, "TEXT"},
                                  {db::KdsLogs::EmployeeName, "TEXT"},
                                  {db::KdsLogs::Remarks, "TEXT"},
                                  {db::KdsLogs::SyncStatus, "TEXT NOT NULL DEFAULT 'PENDING'"},
                                  {db::KdsLogs::SyncedAt, "TEXT"},
                              },
                              {}};
    return def;
}

QStringList kdsLogIndexSql()
{
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_kdslog_created ON KdsLogs(CreatedAt DESC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_kdslog_sync ON KdsLogs(SyncStatus, CreatedAt)"),
    };
}

// OrderId is the key, so saving an order again has to replace or update its row; a plain second
// insert fails. SavedAt is a required number, which lets old copies be found by a range over the
// index below.
const TableDef& accountOrderCache()
{
    static const TableDef def{db::AccountOrderCache::table,
                              {
                                  {db::AccountOrderCache::OrderId, "TEXT PRIMARY KEY"},
                                  {db::AccountOrderCache::OrderJson, "TEXT NOT NULL"},
                                  {db::AccountOrderCache::SavedAt, "INTEGER NOT NULL"},
                              },
                              {}};
    return def;
}

QString accountOrderCacheIndexSql()
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS idx_accountordercache_saved ON AccountOrderCache(SavedAt)");
}

const TableDef& customerRequests()
{
    static const TableDef def{db::CustomerRequests::table,
                              {
                                  {db::CustomerRequests::requestId, "TEXT PRIMARY KEY"},
                                  {db::CustomerRequests::tableId, "TEXT NOT NULL"},
                                  {db::CustomerRequests::tableNumber, "TEXT"},
                                  {db::CustomerRequests::requestType, "TEXT"},
                                  {db::CustomerRequests::requestTypeLabel, "TEXT"},
                                  {db::CustomerRequests::receivedAt, "INTEGER NOT NULL"},
                              },
                              {}};
    return def;
}

}  // namespace tabrune::schema
