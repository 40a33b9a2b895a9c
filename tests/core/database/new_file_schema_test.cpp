// A new database file: its tables, column counts, defaults and constraints.
#include "database_fixtures.h"

#include <QUuid>

namespace tabrune::testing {
namespace {

class NewFileSchemaTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        helper_ = std::make_unique<DatabaseHelper>(path());
        auto db = await(helper_->database());
        ASSERT_TRUE(db.ok()) << db.error().message.toStdString();
        db_ = *db;
    }

    DbResult<qint64> insert(const QString& table, DbValues values)
    {
        return await(db_.insert(table, std::move(values)));
    }
    DbRow only(const QString& sql, DbArgs args = {})
    {
        auto rows = await(db_.rawQuery(sql, std::move(args)));
        EXPECT_TRUE(rows.ok()) << rows.error().message.toStdString();
        EXPECT_EQ(rows.ok() ? rows->size() : 0u, 1u);
        return rows.ok() && !rows->empty() ? rows->front() : DbRow();
    }

    std::unique_ptr<DatabaseHelper> helper_;
    Database db_;
};

TEST_F(NewFileSchemaTest, HasEveryTableAtTheCurrentVersion)
{
    const auto names = rawRows(path(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                      "name NOT LIKE 'sqlite_%' ORDER BY name"));
    QStringList actual;
    for (const auto& row : names)
        actual << row.value(QStringLiteral("name")).toString();
    QStringList expected = schema::SchemaBuilder::tableNames();
    EXPECT_EQ(expected.size(), 64);
    expected.sort();
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(rawRows(path(), QStringLiteral("PRAGMA user_version")).front().cells().front().second, DbValue(86));
}

TEST_F(NewFileSchemaTest, ColumnCountsOfTheMainTables)
{
    const std::vector<std::pair<const char*, int>> expected{
        {"OrderTable", 58},      {"OrderItemTable", 50}, {"OrderBillSettlement", 23}, {"PrintJobs", 48},
        {"itemTable", 44},       {"CashUPTable", 46},    {"accountTable", 25},        {"accountTransactionTable", 21},
        {"PaymentTransactionLogs", 38}, {"FirebaseEventLogs", 6}, {"couponTable", 16},
    };
    auto c = openRaw(path());
    for (const auto& [table, columns] : expected)
        EXPECT_EQ(c.columnNames(QString::fromLatin1(table))->size(), columns) << table;
}

TEST_F(NewFileSchemaTest, DurableJournal)
{
    EXPECT_EQ(await(db_.rawQuery(QStringLiteral("PRAGMA journal_mode")))->front().cells().front().second.toString(),
              QStringLiteral("wal"));
    // 2 = FULL
    EXPECT_EQ(await(db_.rawQuery(QStringLiteral("PRAGMA synchronous")))->front().cells().front().second, DbValue(2));
    EXPECT_EQ(await(db_.rawQuery(QStringLiteral("PRAGMA foreign_keys")))->front().cells().front().second, DbValue(0));
}

TEST_F(NewFileSchemaTest, MinimalPrintJobTakesItsDefaults)
{
    const QString jobId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(insert(QStringLiteral("PrintJobs"), values({{QStringLiteral("JobId"), jobId},
                                                              {QStringLiteral("PrintType"), QStringLiteral("KOT")},
                                                              {QStringLiteral("Payload"), QByteArray("\x1b@", 2)},
                                                              {QStringLiteral("PayloadSize"), 2},
                                                              {QStringLiteral("PrinterId"), QStringLiteral("p1")},
                                                              {QStringLiteral("PrinterIP"), QStringLiteral("10.0.0.9")},
                                                              {QStringLiteral("ItemIds"), QStringLiteral("[\"a\"]")}}))
                    .ok());
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const DbRow row = only(QStringLiteral("SELECT * FROM PrintJobs WHERE JobId = ?"), {jobId});
    EXPECT_EQ(row.value(QStringLiteral("Status")), DbValue("QUEUED"));
    EXPECT_EQ(row.value(QStringLiteral("Copies")), DbValue(1));
    EXPECT_EQ(row.value(QStringLiteral("CopiesPrinted")), DbValue(0));
    EXPECT_EQ(row.value(QStringLiteral("PrinterPort")), DbValue(9100));
    EXPECT_EQ(row.value(QStringLiteral("PrinterType")), DbValue("UNKNOWN"));
    EXPECT_EQ(row.value(QStringLiteral("SyncStatus")), DbValue("PENDING"));
    const qint64 created = *row.value(QStringLiteral("CreatedAt")).integer();
    EXPECT_GE(created, before - 1);
    EXPECT_LE(created, after + 1);
    EXPECT_EQ(row.value(QStringLiteral("UpdatedAt")), row.value(QStringLiteral("CreatedAt")));
}

TEST_F(NewFileSchemaTest, PrintJobRulesRefuseBrokenRows)
{
    const auto job = [](std::vector<std::pair<QString, DbValue>> extra) {
        DbValues row({{QStringLiteral("JobId"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                      {QStringLiteral("PrintType"), QStringLiteral("BOT")},
                      {QStringLiteral("Payload"), QByteArray("abc")},
                      {QStringLiteral("PayloadSize"), 3},
                      {QStringLiteral("PrinterId"), QStringLiteral("p1")},
                      {QStringLiteral("PrinterIP"), QStringLiteral("10.0.0.9")}});
        for (auto& [k, v] : extra)
            row.set(k, v);
        return row;
    };
    struct Case {
        const char* what;
        DbValues row;
        bool accepted;
    };
    const QString longText(513, QLatin1Char('x'));
    const std::vector<Case> cases{
        {"a plain bill", job({}), true},
        {"a kitchen ticket without its lines", job({{"PrintType", "KOT"}}), false},
        {"a job id that is not 36 characters", job({{"JobId", "short"}}), false},
        {"printed without a time", job({{"Status", "PRINTED"}, {"CompletedAt", 1}}), false},
        {"printed with copies missing",
         job({{"Status", "PRINTED"}, {"PrintedAt", 1}, {"CompletedAt", 1}, {"Copies", 2}, {"CopiesPrinted", 1}}), false},
        {"printed in full",
         job({{"Status", "PRINTED"}, {"PrintedAt", 1}, {"CompletedAt", 1}, {"Copies", 2}, {"CopiesPrinted", 2}}), true},
        {"failed without a reason", job({{"Status", "FAILED"}, {"CompletedAt", 1}}), false},
        {"encoding failed, no payload nor printer",
         job({{"Status", "FAILED"}, {"CompletedAt", 1}, {"FailureReason", "ENCODE_FAILED"}, {"Payload", DbValue()},
              {"PayloadSize", DbValue()}, {"PrinterId", DbValue()}, {"PrinterIP", DbValue()}}),
         true},
        {"skipped with a reason, no printer",
         job({{"Status", "SKIPPED"}, {"CompletedAt", 1}, {"FailureReason", "NO_PRINTER"}, {"PrinterId", DbValue()},
              {"PrinterIP", DbValue()}}),
         true},
        {"queued without a printer address", job({{"PrinterIP", ""}}), false},
        {"payload size that does not match", job({{"PayloadSize", 4}}), false},
        {"an error message over 512 characters", job({{"ErrorMessage", longText}}), false},
        {"remarks over 512 characters", job({{"Remarks", longText}}), false},
        {"a port out of range", job({{"PrinterPort", 70000}}), false},
        {"the old bill name", job({{"PrintType", "BILL"}}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(insert(QStringLiteral("PrintJobs"), c.row).ok(), c.accepted) << c.what;
    const QString self = QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_FALSE(insert(QStringLiteral("PrintJobs"), job({{"JobId", self}, {"ParentJobId", self}})).ok());
}

TEST_F(NewFileSchemaTest, DefaultsOfRowsThatDoNotSetThem)
{
    ASSERT_TRUE(insert(QStringLiteral("OrderTable"), values({{QStringLiteral("orderId"), QStringLiteral("o1")}})).ok());
    const DbRow order = only(QStringLiteral("SELECT * FROM OrderTable"));
    EXPECT_EQ(order.value(QStringLiteral("splitCount")), DbValue(0));
    EXPECT_EQ(order.value(QStringLiteral("kdsServedStatus")), DbValue(""));
    EXPECT_EQ(order.value(QStringLiteral("kdsDeviceIp")), DbValue(""));
    EXPECT_EQ(order.value(QStringLiteral("tokenNumber")), DbValue(""));
    EXPECT_EQ(order.value(QStringLiteral("serNo")), DbValue(1));

    ASSERT_TRUE(insert(QStringLiteral("OrderItemTable"), values({{QStringLiteral("orderId"), QStringLiteral("o1")}})).ok());
    EXPECT_EQ(only(QStringLiteral("SELECT lanPending FROM OrderItemTable")).value(QStringLiteral("lanPending")), DbValue(0));

    ASSERT_TRUE(insert(QStringLiteral("itemTable"), values({{QStringLiteral("uuid"), QStringLiteral("i1")}})).ok());
    const DbRow item = only(QStringLiteral("SELECT * FROM itemTable"));
    EXPECT_EQ(item.value(QStringLiteral("isKOTExclude")), DbValue("0"));
    EXPECT_EQ(item.value(QStringLiteral("isKDSExclude")), DbValue("0"));
    EXPECT_TRUE(item.value(QStringLiteral("dishPreparationTime")).isNull());

    ASSERT_TRUE(insert(QStringLiteral("accountTable"), values({{QStringLiteral("name"), QStringLiteral("a")}})).ok());
    const DbRow account = only(QStringLiteral("SELECT * FROM accountTable"));
    EXPECT_EQ(account.value(QStringLiteral("syncStatus")), DbValue("SYNCED"));
    EXPECT_EQ(account.value(QStringLiteral("adminHold")), DbValue("false"));
    EXPECT_TRUE(account.value(QStringLiteral("accountStatus")).isNull());

    ASSERT_TRUE(insert(QStringLiteral("CashUpPaymentMode"), values({{QStringLiteral("key"), QStringLiteral("k")}})).ok());
    EXPECT_EQ(only(QStringLiteral("SELECT amount FROM CashUpPaymentMode")).value(QStringLiteral("amount")), DbValue(0.0));
}

TEST_F(NewFileSchemaTest, ConstraintsOfOrdersAccountsAndLogs)
{
    struct Case {
        const char* what;
        const char* table;
        DbValues row;
        bool accepted;
    };
    const std::vector<Case> cases{
        {"an order status outside the list", "OrderTable", values({{"orderId", "x1"}, {"orderStatus", "Lost"}}), false},
        {"a known order status", "OrderTable", values({{"orderId", "x2"}, {"orderStatus", "CancelByPos"}}), true},
        {"a settlement type outside the list", "OrderBillSettlement", values({{"settlementType", "Cheque"}}), false},
        {"a ledger type outside the list", "accountTransactionTable", values({{"transactionType", "MOVE"}}), false},
        {"a ledger tender outside the list", "accountTransactionTable", values({{"paymentType", "Gold"}}), false},
        {"a coupon with a free discount kind", "couponTable", values({{"uuid", "c1"}, {"discountType", "Anything"}}), true},
        {"a coupon with a tax flag of 2", "couponTable", values({{"uuid", "c2"}, {"postTaxCalculation", 2}}), false},
        {"a printer without a name", "PrinterTable", values({{"id", "p"}, {"defaultPrinter", 0}}), false},
        {"a printer online with failures", "PrinterHealth",
         values({{"PrinterId", "p"}, {"Online", 1}, {"LastSeen", 1}, {"ConsecutiveFailureCount", 1}, {"UpdatedAt", 1}}),
         false},
        {"a printer online never seen", "PrinterHealth", values({{"PrinterId", "q"}, {"Online", 1}, {"UpdatedAt", 1}}),
         false},
        {"a payment log with an unknown gateway", "PaymentTransactionLogs",
         values({{"LogId", "l"}, {"TxnId", "t"}, {"Gateway", "OTHER"}, {"Operation", "PURCHASE"}, {"StartedAt", "1"},
                   {"UpdatedAt", "1"}}),
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(insert(QString::fromLatin1(c.table), c.row).ok(), c.accepted) << c.what;

    // Unique when not empty: any number of accounts without a local id, one with each id.
    for (const DbValue& local : {DbValue(""), DbValue(""), DbValue(), DbValue()})
        EXPECT_TRUE(insert(QStringLiteral("accountTable"), values({{QStringLiteral("localAccountId"), local}})).ok());
    EXPECT_TRUE(insert(QStringLiteral("accountTable"), values({{QStringLiteral("localAccountId"), "L1"}})).ok());
    EXPECT_FALSE(insert(QStringLiteral("accountTable"), values({{QStringLiteral("localAccountId"), "L1"}})).ok());

    // The event log's unique id ignores missing ids.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(insert(QStringLiteral("FirebaseEventLogs"),
                           values({{QStringLiteral("EventType"), "e"}, {QStringLiteral("ReceivedAt"), 1}}))
                        .ok());
    EXPECT_TRUE(insert(QStringLiteral("FirebaseEventLogs"),
                       values({{QStringLiteral("EventType"), "e"}, {QStringLiteral("ReceivedAt"), 1}, {QStringLiteral("LogId"), "x"}}))
                    .ok());
    EXPECT_FALSE(insert(QStringLiteral("FirebaseEventLogs"),
                        values({{QStringLiteral("EventType"), "e"}, {QStringLiteral("ReceivedAt"), 1}, {QStringLiteral("LogId"), "x"}}))
                     .ok());

    // Delivery menus may repeat an item under another category or sub-category.
    const auto menuItem = [](const char* category, const char* sub) {
        return values({{QStringLiteral("menuId"), "m"}, {QStringLiteral("itemUuid"), "i"},
                       {QStringLiteral("categoryTitle"), category}, {QStringLiteral("subCategoryTitle"), sub}});
    };
    EXPECT_TRUE(insert(QStringLiteral("DeliveryProviderMenuItemTable"), menuItem("c", "a")).ok());
    EXPECT_TRUE(insert(QStringLiteral("DeliveryProviderMenuItemTable"), menuItem("c", "b")).ok());
    EXPECT_TRUE(insert(QStringLiteral("DeliveryProviderMenuItemTable"), menuItem("d", "a")).ok());
    EXPECT_FALSE(insert(QStringLiteral("DeliveryProviderMenuItemTable"), menuItem("c", "a")).ok());
}

// The ledger keeps every account's past: an account's rows by time and the rows of a trading day
// are read through an index, not by a scan of the whole ledger.
TEST_F(NewFileSchemaTest, LedgerRangesAreReadThroughAnIndex)
{
    const struct {
        const char* sql;
        const char* index;
    } cases[] = {
        {"SELECT * FROM accountTransactionTable WHERE localAccountId = ? AND CAST(createdOn AS INTEGER) BETWEEN ? AND ?",
         "idx_account_txn_account_created"},
        {"SELECT TOTAL(transactionAmount) FROM accountTransactionTable WHERE localAccountId = ? AND "
         "CAST(createdOn AS INTEGER) < ?",
         "idx_account_txn_account_created"},
        {"SELECT COUNT(*) FROM accountTransactionTable WHERE CAST(createdOn AS INTEGER) > ?", "idx_account_txn_created"},
    };
    for (const auto& c : cases) {
        const QString sql = QString::fromLatin1(c.sql);
        DbArgs args;
        for (qsizetype n = sql.count(QLatin1Char('?')); n > 0; --n)
            args.push_back(DbValue(1));
        QString plan;
        for (const DbRow& row : rawRows(path(), QStringLiteral("EXPLAIN QUERY PLAN ") + sql, args))
            plan += row.value(QStringLiteral("detail")).toString() + QLatin1Char(';');
        EXPECT_TRUE(plan.contains(QString::fromLatin1(c.index))) << c.sql << " -> " << plan.toStdString();
    }
}

TEST_F(NewFileSchemaTest, ForeignKeysAreDeclarationsOnly)
{
    ASSERT_TRUE(insert(QStringLiteral("customizationTable"), values({{QStringLiteral("uuid"), "g"}})).ok());
    ASSERT_TRUE(insert(QStringLiteral("customizationOptionsTable"),
                       values({{QStringLiteral("customizationUuid"), "g"}, {QStringLiteral("sequenceNumber"), 1}}))
                    .ok());
    ASSERT_TRUE(insert(QStringLiteral("OrderItemTable"), values({{QStringLiteral("orderId"), "no-such-order"}})).ok());
    ASSERT_TRUE(await(db_.remove(QStringLiteral("customizationTable"))).ok());
    EXPECT_EQ(only(QStringLiteral("SELECT COUNT(*) AS n FROM customizationOptionsTable")).value(QStringLiteral("n")),
              DbValue(1));
}

}  // namespace
}  // namespace tabrune::testing
