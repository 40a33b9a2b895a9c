// Log, queue and cache tables: the till's durable trail and its work queues.
#include "core/database/schema/tables.h"

namespace tabrune::schema {

namespace {

const QString kNowMs = QStringLiteral("(CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER))");

}  // namespace

const TableDef& printJobs()
{
    static const TableDef def{
        QStringLiteral("PrintJobs"),
        {
            {"JobId", "TEXT NOT NULL PRIMARY KEY CHECK (length(JobId) = 36)"},
            {"ParentJobId", "TEXT NULL"},
            {"RestaurantId", "TEXT NULL"},
            {"StoreId", "TEXT NULL"},
            {"OrderId", "TEXT NULL"},
            {"PosOrderId", "TEXT NULL", 26},
            {"KOTId", "TEXT NULL"},
            {"TableId", "TEXT NULL"},
            {"TokenNo", "TEXT NULL"},
            {"PosId", "TEXT NULL"},
            {"DeviceId", "TEXT NULL"},
            {"DeviceName", "TEXT NULL"},
            {"AppVersion", "TEXT NULL"},
            {"PrinterId", "TEXT NULL"},
            {"PrinterName", "TEXT NULL"},
            {"PrinterIP", "TEXT NULL"},
            {"PrinterPort", "INTEGER NOT NULL DEFAULT 9100 CHECK (PrinterPort BETWEEN 1 AND 65535)"},
            {"PrinterType",
             "TEXT NOT NULL DEFAULT 'UNKNOWN' CHECK (PrinterType IN ('KITCHEN', 'BAR', 'RECEIPT', 'UNKNOWN'))"},
            // The bill was stored as 'BILL' before version 28.
            {"PrintType", "TEXT NOT NULL CHECK (PrintType IN ('KOT', 'BOT', 'CASHUP', 'DRAWER'))", 0,
             "TEXT NOT NULL CHECK (PrintType IN ('KOT', 'BILL', 'CASHUP', 'DRAWER'))", 28},
            {"EncoderName", "TEXT NULL", 24},
            {"Payload", "BLOB NULL"},
            {"PayloadSize", "INTEGER NULL"},
            {"Copies", "INTEGER NOT NULL DEFAULT 1 CHECK (Copies >= 1)"},
            {"CopiesPrinted", "INTEGER NOT NULL DEFAULT 0 CHECK (CopiesPrinted >= 0)", 19},
            {"ItemIds", "TEXT NULL", 19},
            {"ItemKeys", "TEXT NULL", 20},
            {"PrintedLines", "TEXT NULL", 27},
            {"Status",
             "TEXT NOT NULL DEFAULT 'QUEUED' CHECK (Status IN ('QUEUED', 'PROCESSING', 'PRINTED', 'FAILED', "
             "'SKIPPED', 'CANCELLED'))"},
            {"CreatedAt", "INTEGER NOT NULL DEFAULT " + kNowMs},
            {"ProcessingAt", "INTEGER NULL"},
            {"PrintedAt", "INTEGER NULL"},
            {"CompletedAt", "INTEGER NULL"},
            {"UpdatedAt", "INTEGER NOT NULL DEFAULT " + kNowMs},
            {"ConnectionTimeMs", "INTEGER NULL CHECK (ConnectionTimeMs IS NULL OR ConnectionTimeMs >= 0)"},
            {"SendTimeMs", "INTEGER NULL CHECK (SendTimeMs IS NULL OR SendTimeMs >= 0)"},
            {"TotalDurationMs", "INTEGER NULL CHECK (TotalDurationMs IS NULL OR TotalDurationMs >= 0)"},
            {"SocketConnected", "INTEGER NULL CHECK (SocketConnected IS NULL OR SocketConnected IN (0, 1))"},
            {"BytesSent", "INTEGER NULL CHECK (BytesSent IS NULL OR BytesSent >= 0)"},
            {"ErrorCode", "TEXT NULL"},
            {"ErrorMessage", "TEXT NULL CHECK (ErrorMessage IS NULL OR length(ErrorMessage) <= 512)"},
            {"FailureReason",
             "TEXT NULL CHECK (FailureReason IS NULL OR FailureReason IN ('CONNECT_TIMEOUT', 'SOCKET_ERROR', "
             "'NO_IP', 'NO_PRINTER', 'WRITE_FAILED', 'OFFLINE', 'MAX_RETRY', 'CANCELLED_BY_USER', "
             "'ENCODE_FAILED'))"},
            {"SyncStatus",
             "TEXT NOT NULL DEFAULT 'PENDING' CHECK (SyncStatus IN ('PENDING', 'SYNCED', 'FAILED', 'SKIPPED'))"},
            {"SyncedAt", "INTEGER NULL"},
            {"Remarks", "TEXT NULL CHECK (Remarks IS NULL OR length(Remarks) <= 512)"},
            {"CreatedBy", "TEXT NULL"},
            {"EmployeeName", "TEXT NULL", 29},
            {"ActionType", "TEXT NULL", 30},
            {"BackendOrderId", "TEXT NULL", 30},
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
    return def;
}

QStringList printJobsIndexSql()
{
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

const TableDef& printerHealth()
{
    static const TableDef def{
        QStringLiteral("PrinterHealth"),
        {
            {"PrinterId", "TEXT PRIMARY KEY NOT NULL"},
            {"Online", "INTEGER NOT NULL DEFAULT 0 CHECK (Online IN (0, 1))"},
            {"LastSeen", "INTEGER"},
            {"LastCheckedAt", "INTEGER"},
            {"LastPrintTime", "INTEGER"},
            {"LastConnectionDurationMs",
             "INTEGER CHECK (LastConnectionDurationMs IS NULL OR LastConnectionDurationMs >= 0)"},
            {"ConsecutiveFailureCount", "INTEGER NOT NULL DEFAULT 0 CHECK (ConsecutiveFailureCount >= 0)"},
            {"LastErrorCode", "TEXT"},
            {"LastErrorMessage", "TEXT"},
            {"UpdatedAt", "INTEGER NOT NULL"},
        },
        {
            {"CHECK (Online = 0 OR ConsecutiveFailureCount = 0)"},
            {"CHECK (Online = 0 OR LastSeen IS NOT NULL)"},
        }};
    return def;
}

const TableDef& cashUpLogs()
{
    static const TableDef def{
        QStringLiteral("CashUpLogs"),
        {
            {"Id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
            {"LogId", "TEXT NOT NULL UNIQUE"},
            {"LogType",
             "TEXT NOT NULL CHECK (LogType IN ('AUTO_OPEN_DAY', 'AUTO_CLOSE_DAY', 'MANUAL_OPEN_DAY', "
             "'MANUAL_CLOSE_DAY', 'EDIT_DAY_OPENING', 'EDIT_DAY_CLOSING'))"},
            {"Source", "TEXT NOT NULL CHECK (Source IN ('SYSTEM', 'EMPLOYEE'))"},
            {"CreatedAt", "TEXT NOT NULL"},
            {"EmployeeUuid", "TEXT"},
            {"EmployeeName", "TEXT"},
            {"DeviceId", "TEXT"},
            {"DeviceName", "TEXT"},
            {"CashUpUuid", "TEXT"},
            {"DayOpeningAt", "TEXT"},
            {"DayClosingAt", "TEXT"},
            {"OldBalance", "REAL"},
            {"NewBalance", "REAL"},
            {"Detail", "TEXT"},
            {"Remark", "TEXT"},
            {"SyncStatus", "TEXT NOT NULL DEFAULT 'PENDING' CHECK (SyncStatus IN ('PENDING', 'SYNCED'))"},
            {"SyncedAt", "TEXT"},
        },
        {}};
    return def;
}

QStringList cashUpLogIndexSql()
{
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_cashuplog_created ON CashUpLogs(CreatedAt DESC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_cashuplog_sync ON CashUpLogs(SyncStatus, CreatedAt)"),
    };
}

const TableDef& accountLogs()
{
    static const TableDef def{
        QStringLiteral("AccountLogs"),
        {
            {"Id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
            {"LogId", "TEXT NOT NULL UNIQUE"},
            {"LogType", "TEXT NOT NULL"},
            {"Source", "TEXT NOT NULL"},
            {"CreatedAt", "TEXT NOT NULL"},
            {"EmployeeUuid", "TEXT"},
            {"EmployeeName", "TEXT"},
            {"DeviceId", "TEXT"},
            {"DeviceName", "TEXT"},
            {"LocalAccountId", "TEXT"},
            {"AccountId", "TEXT"},
            {"AccountName", "TEXT"},
            {"LocalOrderId", "TEXT"},
            {"OrderNumber", "TEXT"},
            {"LocalAccountTransactionId", "TEXT"},
            {"PaymentType", "TEXT"},
            {"OtherPaymentType", "TEXT"},
            {"Amount", "REAL"},
            {"BalanceBefore", "REAL"},
            {"BalanceAfter", "REAL"},
            {"CreditLimit", "REAL"},
            {"StatusBefore", "TEXT"},
            {"StatusAfter", "TEXT"},
            {"Detail", "TEXT"},
            {"Remark", "TEXT"},
            {"SyncStatus", "TEXT NOT NULL DEFAULT 'PENDING' CHECK (SyncStatus IN ('PENDING', 'SYNCED'))"},
            {"SyncedAt", "TEXT"},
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

const TableDef& paymentTransactionLogs()
{
    static const TableDef def{
        QStringLiteral("PaymentTransactionLogs"),
        {
            {"Id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
            {"LogId", "TEXT NOT NULL UNIQUE"},
            {"TxnId", "TEXT NOT NULL UNIQUE"},
            {"Gateway", "TEXT NOT NULL CHECK (Gateway IN ('WINDCAVE', 'SEKTOR', 'ADYEN', 'POS'))"},
            {"Operation",
             "TEXT NOT NULL CHECK (Operation IN ('TXN_ID', 'PURCHASE', 'REFUND', 'STATUS', 'CANCEL', 'SIGNATURE', "
             "'MERCHANT_LIST', 'TEARDOWN', 'BACKEND_UPDATE'))"},
            {"Status",
             "TEXT NOT NULL DEFAULT 'IN_PROGRESS' CHECK (Status IN ('IN_PROGRESS', 'APPROVED', 'DECLINED', "
             "'CANCELLED', 'TIMEOUT', 'ERROR'))"},
            {"StartedAt", "TEXT NOT NULL"},
            {"UpdatedAt", "TEXT NOT NULL"},
            {"CompletedAt", "TEXT"},
            {"GatewayTxnId", "TEXT"},
            {"AuthCode", "TEXT"},
            {"Stan", "TEXT"},
            {"OrderId", "TEXT"},
            {"ServerOrderId", "TEXT"},
            {"Amount", "REAL"},
            {"Currency", "TEXT"},
            {"SurchargeAmount", "REAL"},
            {"TerminalId", "TEXT"},
            {"MerchantId", "TEXT"},
            {"LastStatusText", "TEXT"},
            {"ResultCode", "TEXT"},
            {"ResultText", "TEXT"},
            {"FailureReason", "TEXT"},
            {"BackendUpdate", "TEXT NOT NULL DEFAULT 'NONE' CHECK (BackendUpdate IN ('NONE', 'OK', 'FAILED'))"},
            {"BackendFailureReason", "TEXT"},
            {"Steps", "TEXT"},
            {"StepCount", "INTEGER NOT NULL DEFAULT 0"},
            {"EmployeeUuid", "TEXT"},
            {"EmployeeName", "TEXT"},
            {"DeviceId", "TEXT"},
            {"DeviceName", "TEXT"},
            {"SyncStatus", "TEXT NOT NULL DEFAULT 'PENDING' CHECK (SyncStatus IN ('PENDING', 'SYNCED'))"},
            {"SyncedAt", "TEXT"},
            {"RecoveryStatus",
             "TEXT NOT NULL DEFAULT 'NOT_APPLICABLE' CHECK (RecoveryStatus IN ('NOT_APPLICABLE', "
             "'PENDING_RECOVERY', 'RECOVERING', 'RECOVERED', 'RECOVERY_FAILED'))",
             40},
            {"RecoveryAttempts", "INTEGER NOT NULL DEFAULT 0", 40},
            {"RecoveryFailureReason", "TEXT", 40},
            {"RecoveredAt", "TEXT", 40},
            {"SettlementLinked", "INTEGER NOT NULL DEFAULT 0", 40},
        },
        {}};
    return def;
}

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

QString paymentRecoveryIndexSql()
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS idx_paymentlog_recovery ON "
                          "PaymentTransactionLogs(RecoveryStatus, Status, SettlementLinked)");
}

const TableDef& orderSyncFailureLogs()
{
    static const TableDef def{
        QStringLiteral("OrderSyncFailureLogs"),
        {
            {"Id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
            {"LogId", "TEXT NOT NULL UNIQUE"},
            {"Scope", "TEXT NOT NULL CHECK (Scope IN ('ORDER', 'ITEM'))"},
            {"FailureKind", "TEXT NOT NULL"},
            {"Reason", "TEXT"},
            {"ErrorCode", "INTEGER"},
            {"Attempts", "INTEGER NOT NULL DEFAULT 1"},
            {"FirstFailedAt", "TEXT NOT NULL"},
            {"LastFailedAt", "TEXT NOT NULL"},
            {"LocalOrderId", "TEXT"},
            {"ServerOrderId", "TEXT"},
            {"FyInvoiceNumber", "TEXT"},
            {"OrderType", "TEXT"},
            {"TableNumber", "TEXT"},
            {"OrderTotal", "REAL"},
            {"ItemUuid", "TEXT"},
            {"ItemTitle", "TEXT"},
            {"ItemQuantity", "REAL"},
            {"EmployeeUuid", "TEXT"},
            {"EmployeeName", "TEXT"},
            {"DeviceId", "TEXT"},
            {"DeviceName", "TEXT"},
            {"OrderSnapshot", "TEXT"},
            {"Status", "TEXT NOT NULL DEFAULT 'PENDING' CHECK (Status IN ('PENDING', 'SYNCED'))"},
            {"ResolvedAt", "TEXT"},
            {"UploadStatus", "TEXT NOT NULL DEFAULT 'PENDING' CHECK (UploadStatus IN ('PENDING', 'SYNCED'))"},
            {"UploadedAt", "TEXT"},
        },
        {}};
    return def;
}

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
    static const TableDef def{QStringLiteral("FirebaseEventLogs"),
                              {
                                  {"Id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {"EventType", "TEXT NOT NULL"},
                                  {"ReceivedAt", "INTEGER NOT NULL"},
                              },
                              {}};
    return def;
}

QString firebaseEventLogReceivedIndexSql()
{
    return QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_firebaselog_received ON FirebaseEventLogs(ReceivedAt DESC)");
}

QStringList firebaseEventLogSyncIndexSql()
{
    return {
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS uq_firebaselog_logid ON FirebaseEventLogs(LogId)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_firebaselog_sync ON FirebaseEventLogs(SyncStatus, ReceivedAt)"),
    };
}

const TableDef& kdsLogs()
{
    static const TableDef def{QStringLiteral("KdsLogs"),
                              {
                                  {"Id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {"LogId", "TEXT NOT NULL UNIQUE"},
                                  {"RestaurantId", "TEXT"},
                                  {"PosId", "TEXT"},
                                  {"DeviceId", "TEXT"},
                                  {"DeviceName", "TEXT"},
                                  {"AppVersion", "TEXT"},
                                  {"OrderId", "TEXT"},
                                  {"BackendOrderId", "TEXT"},
                                  {"PosOrderId", "TEXT"},
                                  {"TableId", "TEXT"},
                                  {"TableName", "TEXT"},
                                  {"TokenNo", "TEXT"},
                                  {"ActionType", "TEXT"},
                                  {"MessageType", "TEXT"},
                                  {"Status", "TEXT NOT NULL"},
                                  {"KdsIp", "TEXT"},
                                  {"KdsPort", "INTEGER"},
                                  {"KdsDevicesFound", "INTEGER"},
                                  {"HttpStatusCode", "INTEGER"},
                                  {"ErrorCode", "TEXT"},
                                  {"ErrorMessage", "TEXT"},
                                  {"ItemCount", "INTEGER NOT NULL DEFAULT 0"},
                                  {"Items", "TEXT"},
                                  {"Payload", "TEXT"},
                                  {"PayloadSize", "INTEGER"},
                                  {"CreatedAt", "INTEGER NOT NULL"},
                                  {"CompletedAt", "INTEGER"},
                                  {"DurationMs", "INTEGER"},
                                  {"CreatedBy", "TEXT"},
                                  {"EmployeeName", "TEXT"},
                                  {"Remarks", "TEXT"},
                                  {"SyncStatus", "TEXT NOT NULL DEFAULT 'PENDING'"},
                                  {"SyncedAt", "TEXT"},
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

const TableDef& accountOrderCache()
{
    static const TableDef def{QStringLiteral("AccountOrderCache"),
                              {
                                  {"OrderId", "TEXT PRIMARY KEY"},
                                  {"OrderJson", "TEXT NOT NULL"},
                                  {"SavedAt", "INTEGER NOT NULL"},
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
    static const TableDef def{QStringLiteral("CustomerRequests"),
                              {
                                  {"requestId", "TEXT PRIMARY KEY"},
                                  {"tableId", "TEXT NOT NULL"},
                                  {"tableNumber", "TEXT"},
                                  {"requestType", "TEXT"},
                                  {"requestTypeLabel", "TEXT"},
                                  {"receivedAt", "INTEGER NOT NULL"},
                              },
                              {}};
    return def;
}

}  // namespace tabrune::schema
