// Older files: every earlier version ends with the schema of a new file, rows survive, and the
// ladder's rebuilds and backfills do what they are for.
//
// The older files are made by the ladder itself (makeHistoricFile): the base tables as the till
// of that version created them, then each step up to the version, creating tables as they were
// at that step. Where a step repairs a shape that the ladder never produced (the retry columns of
// the print queue, the card-payment log before the current one), the test builds that shape.
#include "database_fixtures.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace tabrune::testing {
namespace {

// Builds a database file as an older version left it, writes rows with plain SQL, upgrades it
// through DatabaseHelper and reads the result back. The order matters: rows go in through exec()
// before upgrade(), since that call takes the file straight to the current version. The schema
// tests compare whole SchemaPictures, either with a new file's or with the same file's from before
// the upgrade; the other tests read single cells. Each test works on files of its own under
// path(), and a loop over versions gives every round its own file name.
class MigrationTest : public DatabaseTest {
protected:
    // Opens `file` through an owner, which upgrades it.
    void upgrade(const QString& file, std::function<QString()> deviceId = {})
    {
        // The helper lives until the end of this method, so the version is read below while the
        // owner still has the file open, and the file is released before the test goes on.
        DatabaseHelper helper(file);
        // An empty function tests false, so a test that passes no source leaves the helper with
        // its own. The source has to be set before database() is asked for, because the steps that
        // need a device id run inside that call.
        if (deviceId)
            helper.setDeviceIdSource(std::move(deviceId));
        // A failed ASSERT leaves only this method, not the test that called it: the test goes on
        // and its row checks then fail as well. When several failures appear together, the message
        // from here is the one to read first.
        auto db = await(helper.database());
        ASSERT_TRUE(db.ok()) << db.error().message.toStdString();
        EXPECT_EQ(rawRows(file, QStringLiteral("PRAGMA user_version")).front().cells().front().second, DbValue(86));
    }
    // Returns nothing, so a test that expects a statement to be refused cannot use it and has to
    // call execute() on an openRaw() connection instead.
    void exec(const QString& file, const QString& sql, const DbArgs& args = {}) { rawExec(file, sql, args); }
    DbRows rows(const QString& file, const QString& sql, const DbArgs& args = {}) { return rawRows(file, sql, args); }

    // The file is made on the first call and only read on later ones. No test may use the name
    // new.db for anything else, or the expected schema would be that test's file. The helper's
    // block ends before the picture is taken, and EXPECT stands in for ASSERT because ASSERT
    // cannot be used in a method that returns a value.
    SchemaPicture newFilePicture()
    {
        const QString file = path(QStringLiteral("new.db"));
        if (!QFile::exists(file)) {
            DatabaseHelper helper(file);
            EXPECT_TRUE(await(helper.database()).ok());
        }
        return pictureOf(file);
    }
};

// Walks the ladder from 62 starting points, so a step that works only on files from certain
// versions shows up with the version it fails for. Lower versions are left to the next test,
// because their files end with another default for one column.
TEST_F(MigrationTest, EveryEarlierVersionEndsWithTheSchemaOfANewFile)
{
    const SchemaPicture current = newFilePicture();
    // The recovery columns that an older payment log receives carry no CHECK list; every file
    // made here from version 35 on has a payment log that received them.
    SchemaPicture withoutRecoveryCheck = current;
    // A reference, so the erase below reaches withoutRecoveryCheck itself; current was copied and
    // keeps its full list of rules.
    auto& paymentRules = withoutRecoveryCheck.rules["PaymentTransactionLogs"];
    // Finding the text at position 0 means that the rule starts with it. The missing space before
    // IN is how the picture spells its rules, so the text must be written the same way here.
    const auto recoveryCheck = std::find_if(paymentRules.begin(), paymentRules.end(), [](const std::string& rule) {
        return rule.find("CHECK(RecoveryStatusIN") == 0;
    });
    // Erasing the end iterator is undefined, so the test stops here if the rule is no longer
    // spelled this way.
    ASSERT_NE(recoveryCheck, paymentRules.end());
    paymentRules.erase(recoveryCheck);

    for (int version = 10; version <= 71; ++version) {
        const QString file = path(QStringLiteral("v%1.db").arg(version));
        makeHistoricFile(file, version);
        upgrade(file);
        // A file from version 34 is compared with the new file's picture as it is, one from
        // version 35 with the picture that lacks the recovery check.
        const SchemaPicture& expected = version >= 35 ? withoutRecoveryCheck : current;
        const SchemaPicture upgraded = pictureOf(file);
        // EXPECT and not ASSERT: one run goes through all versions and prints the differences of
        // each that fails, which shows where on the ladder a fault begins.
        EXPECT_EQ(upgraded, expected) << "from version " << version << ":\n" << differences(expected, upgraded);
    }
}

// Takes the oldest file and the last one before version 10. The one allowed difference is checked
// by its exact text and then levelled out, so that the rest of the schema is still compared in
// full.
TEST_F(MigrationTest, FileFromBeforeTheLadderDiffersOnlyInThePreparationTimeDefault)
{
    SchemaPicture expected = newFilePicture();
    for (int version : {1, 9}) {
        const QString file = path(QStringLiteral("v%1.db").arg(version));
        makeHistoricFile(file, version);
        // The row has to be there before the column is added: only then does the last check show
        // what an existing row receives, and not merely what the schema declares.
        exec(file, QStringLiteral("INSERT INTO itemTable (uuid) VALUES ('i1')"));
        upgrade(file);
        SchemaPicture upgraded = pictureOf(file);
        const std::string added = upgraded.columns["itemTable"]["dishPreparationTime"];
        EXPECT_EQ(added, "REAL notnull=0 default=0 pk=0");
        // Writes the new file's description over the upgraded one, which takes this column out of
        // the comparison and nothing else. Leaving the whole table out would hide any other
        // difference in it.
        upgraded.columns["itemTable"]["dishPreparationTime"] = expected.columns["itemTable"]["dishPreparationTime"];
        EXPECT_EQ(upgraded, expected) << differences(expected, upgraded);
        EXPECT_EQ(rows(file, QStringLiteral("SELECT dishPreparationTime FROM itemTable")).front().cells().front().second,
                  DbValue(0.0));
    }
}

// The same inserts run at all six versions, so they may name only columns that exist in each of
// them from version 10 to 71. The versions are spread so that the rows meet the later rebuilds
// from different starting points.
TEST_F(MigrationTest, RowsSurviveTheUpgrade)
{
    for (int version : {10, 20, 30, 45, 60, 71}) {
        const QString file = path(QStringLiteral("rows%1.db").arg(version));
        makeHistoricFile(file, version);
        exec(file, QStringLiteral("INSERT INTO OrderTable (orderId, orderStatus, orderTotal, customerName) "
                                  "VALUES ('o1', 'Ordered', 12.5, 'Ann')"));
        exec(file, QStringLiteral("INSERT INTO OrderItemTable (orderId, localItemId, itemPrice, quantity, itemDiscount) "
                                  "VALUES ('o1', 'l1', 4.25, 2, 0.5)"));
        exec(file, QStringLiteral("INSERT INTO ItemTaxTable (itemId, localItemId, taxAmount) VALUES (1, 'l1', 0.3)"));
        exec(file, QStringLiteral("INSERT INTO OrderBillSettlement (orderId, settlementType, amount) "
                                  "VALUES ('o1', 'Cash', 12.5)"));
        exec(file, QStringLiteral("INSERT INTO accountTable (accountId, localAccountId, name) VALUES ('', 'la1', 'Bob')"));
        exec(file, QStringLiteral("INSERT INTO accountTransactionTable (localAccountTransactionId, localAccountId, "
                                  "transactionAmount, transactionType, paymentType) VALUES ('lt1', 'la1', 5, 'ADD', 'Cash')"));
        exec(file, QStringLiteral("INSERT INTO CashUPTable (dayOpening, dayOpeningBalance) VALUES ('true', 100)"));
        exec(file, QStringLiteral("INSERT INTO couponTable (uuid, discountType, discountOn, postTaxCalculation) "
                                  "VALUES ('c1', 'FlatDiscount', 'None', 1)"));
        exec(file, QStringLiteral("INSERT INTO itemTable (uuid, title) VALUES ('i1', 'Soup')"));
        upgrade(file);

        const auto order = rows(file, QStringLiteral("SELECT * FROM OrderTable"));
        // The size is asserted before the first row is used, since indexing an empty result is
        // undefined. The version is printed because a failure here ends the whole loop.
        ASSERT_EQ(order.size(), 1u) << version;
        EXPECT_EQ(order[0].value(QStringLiteral("orderTotal")), DbValue(12.5));
        EXPECT_EQ(order[0].value(QStringLiteral("customerName")), DbValue("Ann"));
        // The insert did not name this column. Whether the file's version already had it or a step
        // added it, the row must read 0 and not NULL; lanPending below follows the same rule.
        EXPECT_EQ(order[0].value(QStringLiteral("splitCount")), DbValue(0));
        const auto line = rows(file, QStringLiteral("SELECT * FROM OrderItemTable"));
        ASSERT_EQ(line.size(), 1u);
        EXPECT_EQ(line[0].value(QStringLiteral("itemPrice")), DbValue(4.25));
        EXPECT_EQ(line[0].value(QStringLiteral("itemDiscount")), DbValue(0.5));
        EXPECT_EQ(line[0].value(QStringLiteral("lanPending")), DbValue(0));
        EXPECT_EQ(count(file, QStringLiteral("ItemTaxTable")), 1);
        EXPECT_EQ(count(file, QStringLiteral("OrderBillSettlement")), 1);
        const auto account = rows(file, QStringLiteral("SELECT * FROM accountTable"));
        ASSERT_EQ(account.size(), 1u);
        EXPECT_EQ(account[0].value(QStringLiteral("name")), DbValue("Bob"));
        // The account was written without a status. Files from before version 51 pass a step that
        // fills it, so the rows from 10, 20, 30 and 45 read ACTIVE; those from 60 and 71 start
        // after that step and keep NULL.
        EXPECT_EQ(account[0].value(QStringLiteral("accountStatus")), version < 51 ? DbValue("ACTIVE") : DbValue());
        const auto ledger = rows(file, QStringLiteral("SELECT * FROM accountTransactionTable"));
        ASSERT_EQ(ledger.size(), 1u);
        EXPECT_EQ(ledger[0].value(QStringLiteral("transactionAmount")), DbValue(5.0));
        EXPECT_EQ(count(file, QStringLiteral("CashUPTable")), 1);
        EXPECT_EQ(rows(file, QStringLiteral("SELECT discountType FROM couponTable")).front().cells().front().second,
                  DbValue("FlatDiscount"));
        // The expected value is the text "0", not the number 0, unlike splitCount and lanPending
        // above.
        EXPECT_EQ(rows(file, QStringLiteral("SELECT isKOTExclude FROM itemTable")).front().cells().front().second,
                  DbValue("0"));
    }
}

// Takes a picture before and after the upgrade, then removes from the later one what each step is
// known to add. Where a step changes something that was already there, the earlier picture is
// edited instead. What remains must be equal, so any change not listed here fails the last check.
// A new step on the ladder needs its own section in this test.
TEST_F(MigrationTest, OnlyTheLastStepsRunOnAVersion71File)
{
    const QString file = path();
    makeHistoricFile(file, 71);
    exec(file, QStringLiteral("INSERT INTO itemTable (uuid) VALUES ('i1')"));
    auto before = pictureOf(file);
    upgrade(file);
    auto after = pictureOf(file);
    // Erasing by key returns how many entries went, so the expected 1 also proves that the step
    // added the column. The same form is used throughout the test.
    EXPECT_EQ(after.columns["CashUPTable"].erase("cashTipCount"), 1u);
    EXPECT_EQ(after.columns["CashUPTable"].erase("cardTipCount"), 1u);
    // Version 75: card surcharges kept on their card tenders.
    EXPECT_EQ(after.columns["OrderBillSettlement"].erase("cardSurchargeAmount"), 1u);
    // Version 85: each payment's mark of being at the back office.
    EXPECT_EQ(after.columns["OrderBillSettlement"].erase("uploaded"), 1u);
    // Version 76: at most one open trading day, and each closed day keeps its own settlement counts.
    EXPECT_EQ(after.columns["CashUPTable"].erase("settlementModeCounts"), 1u);
    // An index stands in two places of the picture: in objects as "index name on table", and in
    // indexSql under its bare name. Both entries have to go, or the final comparison reports the
    // one left.
    EXPECT_EQ(after.objects.erase("index uq_cashup_open_day on CashUPTable"), 1u);
    EXPECT_EQ(after.indexSql.erase("uq_cashup_open_day"), 1u);
    // Version 73: the provider menu's key takes the category title before the sub-category.
    auto& menuKey = before.columns["DeliveryProviderMenuItemTable"];
    // The number after pk is the column's place in the primary key, and 0 means that it is not
    // part of it. The old places are checked first, then rewritten in the earlier picture:
    // categoryTitle goes from 0 to 3 and pushes subCategoryTitle from 3 to 4.
    EXPECT_EQ(menuKey["categoryTitle"], "TEXT notnull=0 default=none pk=0");
    EXPECT_EQ(menuKey["subCategoryTitle"], "TEXT notnull=0 default=none pk=3");
    menuKey["categoryTitle"] = "TEXT notnull=0 default=none pk=3";
    menuKey["subCategoryTitle"] = "TEXT notnull=0 default=none pk=4";
    // Version 74: the till-sync change sequence, its index and one trigger per change of an order table.
    int tillSyncObjects = 0;
    // Erasing gives back the next iterator, so the loop steps forward itself only when it keeps an
    // entry. Stepping on from an erased one would be undefined.
    for (auto it = after.objects.begin(); it != after.objects.end();) {
        // The search tells capitals from small letters, so both spellings are needed: the tables
        // and their index carry TillSync, the triggers begin with tillSync_.
        if (it->find("TillSync") != std::string::npos || it->find("tillSync_") != std::string::npos) {
            ++tillSyncObjects;
            it = after.objects.erase(it);
        } else {
            ++it;
        }
    }
    // Two tables, one index and 18 triggers, 21 objects in all. Triggers appear only in objects,
    // so this count is what notices one that is lost or added.
    EXPECT_EQ(tillSyncObjects, 2 + 1 + 18);
    EXPECT_EQ(after.columns.erase("TillSyncChanges"), 1u);
    EXPECT_EQ(after.columns.erase("TillSyncQuiet"), 1u);
    // The result is not checked here, as the count above already covers the index. Erasing a key
    // that is not there does nothing, so the two lines for the rules hold whether or not the
    // picture keeps an entry for those tables.
    after.indexSql.erase("idx_TillSyncChanges_orderId");
    after.rules.erase("TillSyncChanges");
    after.rules.erase("TillSyncQuiet");
    // Version 77: the refund records and their index of one live refund per settlement.
    int refundObjects = 0;
    for (auto it = after.objects.begin(); it != after.objects.end();) {
        if (it->find("RefundRecords") != std::string::npos) {
            ++refundObjects;
            it = after.objects.erase(it);
        } else {
            ++it;
        }
    }
    // The table and its index. The index is found although its own name does not hold the word,
    // because its entry also names the table it is on.
    EXPECT_EQ(refundObjects, 2);
    EXPECT_EQ(after.columns.erase("RefundRecords"), 1u);
    after.indexSql.erase("uq_refund_live_settlement");
    after.rules.erase("RefundRecords");
    // Version 78: the print requests of the back office already handled.
    EXPECT_EQ(after.columns.erase("RemotePrintRequests"), 1u);
    for (auto it = after.objects.begin(); it != after.objects.end();)
        it = it->find("RemotePrintRequests") != std::string::npos ? after.objects.erase(it) : std::next(it);
    after.rules.erase("RemotePrintRequests");
    // Version 79: an order's rows indexed by the order and by the line.
    const std::map<std::string, std::string> rowIndexes = {
        {"idx_order_order_id", "OrderTable"},          {"idx_order_order_id1", "OrderTable"},
        {"idx_order_item_order", "OrderItemTable"},    {"idx_item_tax_item", "ItemTaxTable"},
        {"idx_item_tax_local_item", "ItemTaxTable"},   {"idx_item_option_item", "ItemCustomizationTable"},
        {"idx_item_option_local_item", "ItemCustomizationTable"},
        {"idx_settlement_order", "OrderBillSettlement"}, {"idx_order_status_log_order", "OrderStatusLogTable"}};
    // The table is part of the key that is erased, so an index of the right name on the wrong
    // table fails here too.
    for (const auto& [name, table] : rowIndexes) {
        EXPECT_EQ(after.objects.erase("index " + name + " on " + table), 1u) << name;
        EXPECT_EQ(after.indexSql.erase(name), 1u) << name;
    }
    // Version 80: the finished orders by when they were settled, for the history's first page.
    EXPECT_EQ(after.objects.erase("index idx_order_history_newest on OrderTable"), 1u);
    EXPECT_EQ(after.indexSql.erase("idx_order_history_newest"), 1u);
    // Version 81: the order outbox's change marks and one trigger per change of a line table.
    int markObjects = 0;
    for (auto it = after.objects.begin(); it != after.objects.end();) {
        if (it->find("OrderOutboxMarks") != std::string::npos || it->find("outboxMark_") != std::string::npos) {
            ++markObjects;
            it = after.objects.erase(it);
        } else {
            ++it;
        }
    }
    // Two objects carry the table's name although columns holds a single table for it; the other
    // nine are the triggers, 11 in all.
    EXPECT_EQ(markObjects, 2 + 9);
    EXPECT_EQ(after.columns.erase("OrderOutboxMarks"), 1u);
    after.rules.erase("OrderOutboxMarks");
    // Version 82: the ledger by account and time, and by time.
    for (const char* name : {"idx_account_txn_account_created", "idx_account_txn_created"}) {
        const std::string table = "accountTransactionTable";
        EXPECT_EQ(after.objects.erase("index " + std::string(name) + " on " + table), 1u) << name;
        EXPECT_EQ(after.indexSql.erase(name), 1u) << name;
    }
    // Version 86: the open day's running totals, their keys' own indexes and their triggers (on
    // the day's records, the settlements, the orders and the days; before the records' below).
    int totalObjects = 0;
    for (auto it = after.objects.begin(); it != after.objects.end();) {
        // The triggers have to be matched by their own prefix, because their entries name the
        // table they are on, such as an order table, and not the totals they keep.
        const bool totals = it->find("OpenDayTenderTotals") != std::string::npos ||
                            it->find("OpenDayRoundOff") != std::string::npos || it->find("openDayTotals_") != std::string::npos;
        // The comma expression counts the entry first and then yields the iterator that erase
        // returns, so both branches leave the iterator on the next entry to look at.
        it = totals ? (++totalObjects, after.objects.erase(it)) : std::next(it);
    }
    // Two tables, two indexes of their keys and 27 triggers, 31 in all. Some of these triggers are
    // on the tables of the day's records; taken out after the records, they would have been
    // counted there, and both sums would be wrong.
    EXPECT_EQ(totalObjects, 2 + 2 + 12 * 2 + 3);
    for (const char* table : {"OpenDayTenderTotals", "OpenDayRoundOff"}) {
        EXPECT_EQ(after.columns.erase(table), 1u) << table;
        after.rules.erase(table);
    }
    // Version 84: the day's figures by mode and by order, read from their indexes alone, and the
    // history's search index.
    for (const auto& [name, table] : std::map<std::string, std::string>{{"idx_day_tender_mode", "DayTenderRecord"},
                                                                        {"idx_day_tender_paid", "DayTenderRecord"},
                                                                        {"idx_settlement_day_mode", "OrderBillSettlement"},
                                                                        {"idx_order_history_search", "OrderTable"}}) {
        // Two of these indexes are on DayTenderRecord, and the loop below takes every entry that
        // names that table. If this ran after it, these erases would return 0 and the count below
        // would be 15 instead of 13.
        EXPECT_EQ(after.objects.erase("index " + name + " on " + table), 1u) << name;
        EXPECT_EQ(after.indexSql.erase(name), 1u) << name;
    }
    // Version 83: the day's records of tenders and order figures, their indexes and triggers.
    int recordObjects = 0;
    for (auto it = after.objects.begin(); it != after.objects.end();) {
        const bool record = it->find("DayTenderRecord") != std::string::npos ||
                            it->find("DayOrderRecord") != std::string::npos ||
                            it->find("DayRecordKeep") != std::string::npos || it->find("dayRecord_") != std::string::npos;
        it = record ? (++recordObjects, after.objects.erase(it)) : std::next(it);
    }
    // SQLite makes the index of a text key by itself and keeps no SQL for it. It therefore counts
    // among the objects, but only the two named indexes below have to leave indexSql.
    EXPECT_EQ(recordObjects, 3 + 2 + 1 + 7);  // tables, indexes, the text key's own index, triggers
    for (const char* table : {"DayTenderRecord", "DayOrderRecord", "DayRecordKeep"}) {
        EXPECT_EQ(after.columns.erase(table), 1u) << table;
        after.rules.erase(table);
    }
    for (const char* name : {"idx_day_tender_created", "idx_day_tender_order"})
        EXPECT_EQ(after.indexSql.erase(name), 1u) << name;
    // Reached with everything the steps add removed, so a difference printed here is either a
    // change that no section above names or damage to a table that should have been left alone.
    EXPECT_EQ(before, after) << differences(before, after);
}

// A file of version 82 holds orders paid before the day's records: the upgrade records their
// tenders and figures, so that the open day's closing still counts them once they are removed.
TEST_F(MigrationTest, TheOrdersOnTheTillAreRecordedForTheDaysClosing)
{
    const QString file = path();
    // Version 82 is the last one without the day's records and their triggers. The inserts below
    // leave no record behind, so the rows found after the upgrade can only come from the ladder.
    makeHistoricFile(file, 82);
    exec(file, QStringLiteral("INSERT INTO OrderTable (orderId, tipAmount, orderRoundOffAmount) VALUES ('o1', 2.5, 3)"));
    exec(file, QStringLiteral("INSERT INTO OrderBillSettlement (orderId, settlementType, amount, cashOut, createdAt, "
                              "deviceId) VALUES ('o1', 'Cash', 12.5, 0, '1760000000001', 'dev-1')"));
    upgrade(file);
    const auto tenders = rows(file, QStringLiteral("SELECT orderId, settlementType, amount, createdAt, deviceId FROM "
                                                   "DayTenderRecord"));
    // Exactly one row: a tender recorded twice on the way up would double the day's takings.
    ASSERT_EQ(tenders.size(), 1u);
    EXPECT_EQ(tenders[0].value(QStringLiteral("amount")), DbValue(12.5));
    EXPECT_EQ(tenders[0].value(QStringLiteral("deviceId")), DbValue("dev-1"));
    const auto orders = rows(file, QStringLiteral("SELECT tipAmount FROM DayOrderRecord"));
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].value(QStringLiteral("tipAmount")), DbValue(2.5));
}

// A file of version 84 told a payment sent from its order's last upload time: one not taken
// after it counts as uploaded, a later one (or one of an order never uploaded) is still owed.
// Marking them tells the other tills nothing.
TEST_F(MigrationTest, APaymentNotTakenAfterItsOrdersLastUploadIsMarkedUploaded)
{
    const QString file = path();
    makeHistoricFile(file, 84);
    exec(file, QStringLiteral("INSERT INTO OrderTable (orderId, orderSyncedAtTimestamp) VALUES ('up', '1760000000500'), "
                              "('never', ''), ('none', NULL)"));
    struct Case {
        const char* order;
        const char* createdAt;
        int uploaded;
    };
    // The order "up" was last uploaded at ...500. Its payments of ...400 and ...500 count as sent,
    // the equal time included, and the one of ...600 is still owed. An empty upload time and a
    // NULL one both mean never uploaded, so those payments stay at 0 although they are older.
    const Case cases[] = {{"up", "1760000000400", 1}, {"up", "1760000000500", 1}, {"up", "1760000000600", 0},
                          {"never", "1760000000400", 0}, {"none", "1760000000400", 0}};
    // Order and time together must be different in each case, because the check after the upgrade
    // finds the payment by these two values alone.
    for (const Case& c : cases)
        exec(file, QStringLiteral("INSERT INTO OrderBillSettlement (orderId, settlementType, amount, cashOut, createdAt, "
                                  "deviceId) VALUES (?, 'Cash', 12.5, 0, ?, 'dev-1')"),
             {QString::fromLatin1(c.order), QString::fromLatin1(c.createdAt)});
    // Read after the inserts, since at version 84 writes to the order tables are already recorded
    // for the other tills. What the inserts put there belongs to the state that the upgrade must
    // not add to.
    const DbRows changedBefore = rows(file, QStringLiteral("SELECT * FROM TillSyncChanges ORDER BY seq"));
    upgrade(file);
    for (const Case& c : cases)
        EXPECT_EQ(rows(file, QStringLiteral("SELECT uploaded FROM OrderBillSettlement WHERE orderId = ? AND createdAt = ?"),
                       {QString::fromLatin1(c.order), QString::fromLatin1(c.createdAt)})
                      .front()
                      .value(QStringLiteral("uploaded"))
                      .toInt(),
                  c.uploaded)
            << c.order << " " << c.createdAt;
    // Compares whole rows in sequence order, so an entry that was added, removed or numbered anew
    // would show, not only a different number of them.
    EXPECT_EQ(rows(file, QStringLiteral("SELECT * FROM TillSyncChanges ORDER BY seq")), changedBefore);
    // The upgrade must leave this table without rows as well.
    EXPECT_EQ(rows(file, QStringLiteral("SELECT COUNT(*) AS n FROM TillSyncQuiet")).front().value(QStringLiteral("n")).toInt(), 0);
    // A payment taken after the upgrade is owed until an upload carries it.
    exec(file, QStringLiteral("INSERT INTO OrderBillSettlement (orderId, settlementType, amount, cashOut, createdAt) "
                              "VALUES ('up', 'Cash', 1.0, 0, '1760000000700')"));
    // The insert does not name the column, so this is the value a new payment starts with. It must
    // be 0 even for an order that has an upload time.
    EXPECT_EQ(rows(file, QStringLiteral("SELECT uploaded FROM OrderBillSettlement WHERE createdAt = '1760000000700'"))
                  .front()
                  .value(QStringLiteral("uploaded"))
                  .toInt(),
              0);
}

// A file of version 84 with a day open: the upgrade fills the day's running totals from its
// records, so the day's cash-up reads what was taken before the upgrade.
TEST_F(MigrationTest, TheOpenDaysTotalsAreFilledFromItsRecords)
{
    const QString file = path();
    // At version 84 the day's records are already kept by triggers, so the inserts below fill them
    // as a working till would. The running totals do not exist yet and have to be worked out by
    // the upgrade.
    makeHistoricFile(file, 84);
    exec(file, QStringLiteral("INSERT INTO CashUPTable (dayOpening, dayClosing, dayOpeningAt) VALUES ('true', 'false', "
                              "'1760000000000')"));
    exec(file, QStringLiteral("INSERT INTO OrderTable (orderId, tipAmount, orderRoundOffAmount) VALUES ('o1', 2.5, 3)"));
    // The two payments of 12.50 fall 1 and 2 ms after the opening at 1760000000000, and the 99
    // falls 1 ms before it. One payment has no device, to show that it gets a total of its own.
    for (const char* tender : {"('o1', 'Cash', 12.5, '1760000000001', 'dev-1')", "('o1', 'Card', 12.5, '1760000000002', NULL)",
                               "('o1', 'Cash', 99, '1759999999999', NULL)"})  // before the opening
        exec(file, QStringLiteral("INSERT INTO OrderBillSettlement (orderId, settlementType, amount, createdAt, deviceId) "
                                  "VALUES %1")
                       .arg(QLatin1String(tender)));
    upgrade(file);
    const auto totals = rows(file, QStringLiteral("SELECT deviceKey, settlementType, amount, tenders, cashTip, cardTip FROM "
                                                  "OpenDayTenderTotals ORDER BY deviceKey"));
    // Two totals from three payments: the 99 belongs to no open day. Sorted by key, the payment
    // without a device comes before "dev-1", so the card is first and the cash second.
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals[0].value(QStringLiteral("settlementType")), DbValue("Card"));
    EXPECT_EQ(totals[1].value(QStringLiteral("deviceKey")), DbValue("dev-1"));
    EXPECT_EQ(totals[1].value(QStringLiteral("amount")), DbValue(12.5));
    EXPECT_EQ(totals[1].value(QStringLiteral("tenders")), DbValue(1));
    // The tip of 2.50 shared by what each paid of the 124.00 in all.
    EXPECT_NEAR(totals[1].value(QStringLiteral("cashTip")).toDouble(0), 2.5 * 12.5 / 124, 1e-12);
    EXPECT_NEAR(totals[0].value(QStringLiteral("cardTip")).toDouble(0), 2.5 * 12.5 / 124, 1e-12);
    const auto roundOff = rows(file, QStringLiteral("SELECT deviceKey, roundOff FROM OpenDayRoundOff"));
    // The rounding is not shared out as the tip is: the full 3 stands once, under a single device,
    // and the payment without a device adds no second row.
    ASSERT_EQ(roundOff.size(), 1u);
    EXPECT_EQ(roundOff[0].value(QStringLiteral("deviceKey")), DbValue("dev-1"));
    EXPECT_EQ(roundOff[0].value(QStringLiteral("roundOff")), DbValue(3.0));
}

// The print queue before version 19 had no line lists; its tickets are carried forward.
TEST_F(MigrationTest, PrintQueueWithoutLineListsKeepsItsJobs)
{
    const QString file = path();
    makeHistoricFile(file, 17);
    // Makes sure the old file really lacks the column, as the test would otherwise prove nothing.
    // The fallback is the answer that fails: if the lookup itself goes wrong, true makes this
    // assertion stop the test.
    ASSERT_FALSE(openRaw(file).columnExists(QStringLiteral("PrintJobs"), QStringLiteral("ItemIds")).valueOr(true));
    const QString insert = QStringLiteral(
        "INSERT INTO PrintJobs (JobId, PrintType, Payload, PayloadSize, PrinterId, PrinterIP, Status, Copies, "
        "PrintedAt, CompletedAt) VALUES (?, ?, X'1B40', 2, 'p1', '10.0.0.9', ?, ?, ?, ?)");
    // The ids differ only in their letter, so sorting by JobId puts the queued job first and the
    // printed one second in the checks below.
    const QString queued(36, QLatin1Char('a')), printed(36, QLatin1Char('b'));
    exec(file, insert, {queued, "KOT", "QUEUED", 1, DbValue(), DbValue()});
    // Two copies, already printed: after the upgrade CopiesPrinted must read 2, taken from Copies,
    // since the old queue kept no such count.
    exec(file, insert, {printed, "BILL", "PRINTED", 2, 5, 6});
    upgrade(file);

    const auto jobs = rows(file, QStringLiteral("SELECT * FROM PrintJobs ORDER BY JobId"));
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].value(QStringLiteral("Status")), DbValue("QUEUED"));
    EXPECT_EQ(jobs[0].value(QStringLiteral("ItemIds")), DbValue("[]"));
    // The two bytes written as X'1B40' must come back unchanged: 0x1B, then 0x40, which is "@". A
    // payload that passed through text on the way could be altered.
    EXPECT_EQ(jobs[0].value(QStringLiteral("Payload")), DbValue(QByteArray("\x1b@")));
    EXPECT_EQ(jobs[1].value(QStringLiteral("PrintType")), DbValue("BOT"));
    EXPECT_EQ(jobs[1].value(QStringLiteral("CopiesPrinted")), DbValue(2));
    // The rebuilt queue has every index.
    EXPECT_EQ(rows(file, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                                        "name LIKE 'idx_printjobs_%'"))
                  .front().cells().front().second,
              DbValue(9));
}

TEST_F(MigrationTest, PrintQueueWithRetryColumnsIsRebuilt)
{
    const QString file = path();
    makeHistoricFile(file, 24);
    // The shape of the queue while jobs could wait 'OFFLINE' with retry counters.
    QString legacy = schema::printJobs().createSql(24);
    legacy.replace(QStringLiteral("'SKIPPED', 'CANCELLED'))"), QStringLiteral("'SKIPPED', 'CANCELLED', 'OFFLINE'))"));
    legacy.replace(QStringLiteral("  SyncedAt INTEGER NULL,"),
                   QStringLiteral("  SyncedAt INTEGER NULL,\n  RetryCount INTEGER NOT NULL DEFAULT 0,\n"
                                  "  NextRetryAt INTEGER NULL,"));
    // The altered table takes the same name, so the one made by the ladder has to go first.
    exec(file, QStringLiteral("DROP TABLE PrintJobs"));
    exec(file, legacy);
    // Here false is the fallback that fails, the counterpart of true where a column must be
    // absent.
    ASSERT_TRUE(openRaw(file).columnExists(QStringLiteral("PrintJobs"), QStringLiteral("RetryCount")).valueOr(false));
    const QString insert = QStringLiteral(
        "INSERT INTO PrintJobs (JobId, PrintType, Payload, PayloadSize, PrinterId, PrinterIP, Status, ItemIds, "
        "FailureReason, CompletedAt, UpdatedAt, RetryCount) VALUES (?, ?, X'41', 1, 'p', '10.0.0.2', ?, '[]', ?, ?, 50, 3)");
    // Three cases: an offline job with neither reason nor end time, one that has both, and a
    // queued job that the change of states must not touch. UpdatedAt is 50 in all of them.
    exec(file, insert, {QString(36, QLatin1Char('1')), "KOT", "OFFLINE", DbValue(), DbValue()});
    exec(file, insert, {QString(36, QLatin1Char('2')), "BILL", "OFFLINE", "NO_IP", 40});
    exec(file, insert, {QString(36, QLatin1Char('3')), "BILL", "QUEUED", DbValue(), DbValue()});
    upgrade(file);

    EXPECT_FALSE(openRaw(file).columnExists(QStringLiteral("PrintJobs"), QStringLiteral("RetryCount")).valueOr(true));
    const auto jobs = rows(file, QStringLiteral("SELECT * FROM PrintJobs ORDER BY JobId"));
    ASSERT_EQ(jobs.size(), 3u);
    // The first job had no reason and no end, so its old state becomes the reason and its last
    // update, 50, becomes the end time. The second keeps what it had, NO_IP and 40: the upgrade
    // fills gaps and overwrites nothing.
    EXPECT_EQ(jobs[0].value(QStringLiteral("Status")), DbValue("FAILED"));
    EXPECT_EQ(jobs[0].value(QStringLiteral("FailureReason")), DbValue("OFFLINE"));
    EXPECT_EQ(jobs[0].value(QStringLiteral("CompletedAt")), DbValue(50));
    EXPECT_EQ(jobs[1].value(QStringLiteral("FailureReason")), DbValue("NO_IP"));
    EXPECT_EQ(jobs[1].value(QStringLiteral("CompletedAt")), DbValue(40));
    EXPECT_EQ(jobs[1].value(QStringLiteral("PrintType")), DbValue("BOT"));
    EXPECT_EQ(jobs[2].value(QStringLiteral("Status")), DbValue("QUEUED"));
}

TEST_F(MigrationTest, BillsNamedTheOldWayBecomeBot)
{
    const QString file = path();
    makeHistoricFile(file, 27);
    // SQLite keeps the text of each CREATE TABLE in sqlite_master, the place where the list of
    // allowed kinds can be read. The same query is used before and after the upgrade.
    const QString stored = QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'PrintJobs'");
    // Shows that the file starts with the old name in its list; without this the check after the
    // upgrade could pass on a file that never had it.
    ASSERT_TRUE(rows(file, stored).front().cells().front().second.toString().contains(QStringLiteral("'BILL'")));
    exec(file, QStringLiteral("INSERT INTO PrintJobs (JobId, PrintType, Payload, PayloadSize, PrinterId, PrinterIP, "
                              "PrintedLines) VALUES (?, 'BILL', X'41', 1, 'p', '10.0.0.2', '[\"Soup\"]')"),
         {QString(36, QLatin1Char('x'))});
    upgrade(file);
    // Renaming the kind in the rows is not enough: the table's own list must have lost the old
    // name too.
    EXPECT_FALSE(rows(file, stored).front().cells().front().second.toString().contains(QStringLiteral("'BILL'")));
    const auto job = rows(file, QStringLiteral("SELECT * FROM PrintJobs"));
    ASSERT_EQ(job.size(), 1u);
    EXPECT_EQ(job[0].value(QStringLiteral("PrintType")), DbValue("BOT"));
    // The printed lines must come through the change of the queue as they were, quotes and
    // brackets included.
    EXPECT_EQ(job[0].value(QStringLiteral("PrintedLines")), DbValue("[\"Soup\"]"));
}

// The card-payment log kept before the current one: its rows move into the current log.
TEST_F(MigrationTest, EarlierPaymentLogIsCarriedForward)
{
    const QString file = path();
    makeHistoricFile(file, 35);
    // The ladder does not make this table, so it is created here from its own definition, next to
    // whatever the file of version 35 already holds.
    exec(file, schema::paymentGatewayLogs().createSql(35));
    exec(file, QStringLiteral("INSERT INTO PaymentGatewayLogs (TxnId, Gateway, Operation, Status, StartedAt, Amount, "
                              "OrderId) VALUES ('t1', 'windcave', 'PURCHASE', 'APPROVED', '1000', 12.5, 'o1')"));
    exec(file, QStringLiteral("INSERT INTO PaymentGatewayLogs (TxnId, Gateway, Operation, Status, Amount) "
                              "VALUES (NULL, 'acme', 'CHARGE', 'weird', 3)"));
    upgrade(file);
    EXPECT_FALSE(openRaw(file).tableExists(QStringLiteral("PaymentGatewayLogs")).valueOr(true));
    // The amounts 12.5 and 3 fix the order, so the complete row comes first and the one with gaps
    // second. TxnId could not serve for sorting, as one of them is made during the upgrade.
    const auto logs = rows(file, QStringLiteral("SELECT * FROM PaymentTransactionLogs ORDER BY Amount DESC"));
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0].value(QStringLiteral("TxnId")), DbValue("t1"));
    // A known gateway written in small letters is brought to capitals.
    EXPECT_EQ(logs[0].value(QStringLiteral("Gateway")), DbValue("WINDCAVE"));
    EXPECT_EQ(logs[0].value(QStringLiteral("Status")), DbValue("APPROVED"));
    EXPECT_EQ(logs[0].value(QStringLiteral("StartedAt")), DbValue("1000"));
    // The earlier log's row gave no time of change, so the start time 1000 stands in for it.
    EXPECT_EQ(logs[0].value(QStringLiteral("UpdatedAt")), DbValue("1000"));
    EXPECT_EQ(logs[0].value(QStringLiteral("SyncStatus")), DbValue("PENDING"));
    EXPECT_EQ(logs[0].value(QStringLiteral("OrderId")), DbValue("o1"));
    // The second row holds values that the current log does not know, and each is mapped instead
    // of the row being dropped: the gateway becomes POS, the operation PURCHASE and the status
    // IN_PROGRESS. Its NULL TxnId is replaced by a made one of 32 characters.
    EXPECT_EQ(logs[1].value(QStringLiteral("Gateway")), DbValue("POS"));
    EXPECT_EQ(logs[1].value(QStringLiteral("Operation")), DbValue("PURCHASE"));
    EXPECT_EQ(logs[1].value(QStringLiteral("Status")), DbValue("IN_PROGRESS"));
    EXPECT_EQ(logs[1].value(QStringLiteral("TxnId")).toString().size(), 32);
    EXPECT_EQ(logs[1].value(QStringLiteral("RecoveryStatus")), DbValue("NOT_APPLICABLE"));
}

TEST_F(MigrationTest, PaymentLogFromBeforeRecoveryGetsItsColumns)
{
    const QString file = path();
    // At version 36 the log exists but has no recovery columns, which the assertion below
    // confirms. The row is written before they are added, so it shows what existing payments
    // receive.
    makeHistoricFile(file, 36);
    ASSERT_FALSE(
        openRaw(file).columnExists(QStringLiteral("PaymentTransactionLogs"), QStringLiteral("RecoveryStatus")).valueOr(true));
    exec(file, QStringLiteral("INSERT INTO PaymentTransactionLogs (LogId, TxnId, Gateway, Operation, StartedAt, UpdatedAt) "
                              "VALUES ('l', 't', 'ADYEN', 'PURCHASE', '1', '1')"));
    upgrade(file);
    const auto log = rows(file, QStringLiteral("SELECT * FROM PaymentTransactionLogs"));
    ASSERT_EQ(log.size(), 1u);
    // A payment logged before recovery existed must not look like one waiting for it, so it reads
    // NOT_APPLICABLE with no attempts, and not NULL.
    EXPECT_EQ(log[0].value(QStringLiteral("RecoveryStatus")), DbValue("NOT_APPLICABLE"));
    EXPECT_EQ(log[0].value(QStringLiteral("RecoveryAttempts")), DbValue(0));
    EXPECT_EQ(log[0].value(QStringLiteral("SettlementLinked")), DbValue(0));
}

TEST_F(MigrationTest, DemoFailureLogsAreRemoved)
{
    const QString file = path();
    makeHistoricFile(file, 40);
    // Two ids to be removed and two that only resemble them. The match has to be "demo-" at the
    // start of the id: "real-demo-3" holds it further on, and "demo" lacks the hyphen.
    for (const char* logId : {"demo-1", "demo-2", "real-demo-3", "demo"})
        exec(file, QStringLiteral("INSERT INTO OrderSyncFailureLogs (LogId, Scope, FailureKind, FirstFailedAt, "
                                  "LastFailedAt) VALUES (?, 'ORDER', 'HTTP', '1', '1')"),
             {logId});
    upgrade(file);
    QStringList left;
    for (const auto& row : rows(file, QStringLiteral("SELECT LogId FROM OrderSyncFailureLogs ORDER BY LogId")))
        left << row.value(QStringLiteral("LogId")).toString();
    // Both near matches are still there, in the order of the query. A looser pattern would have
    // deleted real failure logs along with the demo ones.
    EXPECT_EQ(left, QStringList({QStringLiteral("demo"), QStringLiteral("real-demo-3")}));
}

TEST_F(MigrationTest, EventLogRowsGetIdentifiers)
{
    const QString file = path();
    makeHistoricFile(file, 43);
    // A log as the event log's first version kept it: no upload columns.
    exec(file, QStringLiteral("DROP TABLE FirebaseEventLogs"));
    exec(file, schema::firebaseEventLogs().createSql());
    // Two rows in one statement, so that the identifiers given to them can be compared with each
    // other.
    exec(file, QStringLiteral("INSERT INTO FirebaseEventLogs (EventType, ReceivedAt) VALUES ('a', 1), ('b', 2)"));
    upgrade(file);
    const auto logs = rows(file, QStringLiteral("SELECT LogId, SyncStatus FROM FirebaseEventLogs"));
    ASSERT_EQ(logs.size(), 2u);
    for (const auto& log : logs) {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))
                        .match(log.value(QStringLiteral("LogId")).toString())
                        .hasMatch());
        EXPECT_EQ(log.value(QStringLiteral("SyncStatus")), DbValue("PENDING"));
    }
    // An id worked out once and written to all rows would pass the pattern above and fail here.
    EXPECT_NE(logs[0].value(QStringLiteral("LogId")), logs[1].value(QStringLiteral("LogId")));
}

// Runs the same rows with and without a known device id, because the upgrade stamps that id on
// ledger entries. Only one expected value differs between the two rounds.
TEST_F(MigrationTest, AccountsAreDeduplicatedAndMarkedForUpload)
{
    for (const bool knownDevice : {false, true}) {
        const QString file = path(knownDevice ? QStringLiteral("device.db") : QStringLiteral("nodevice.db"));
        makeHistoricFile(file, 43);
        // The cases are two accounts sharing a local id, one with a server id, and two whose local
        // id is blank. The blank ones are not copies of each other and must both stay.
        exec(file, QStringLiteral("INSERT INTO accountTable (accountId, localAccountId, name) VALUES "
                                  "('', 'la1', 'old'), ('', 'la1', 'new'), ('srv', 'la2', 'uploaded'), (NULL, '', 'x'), "
                                  "(NULL, '', 'y')"));
        exec(file, QStringLiteral("INSERT INTO accountTransactionTable (id, localAccountTransactionId, transactionType) "
                                  "VALUES ('', 'lt1', 'ADD'), ('', 'lt1', 'LESS'), ('srv', 'lt2', 'ADD')"));
        // In the round without a device the function is empty, and upgrade() then sets no source
        // at all.
        upgrade(file, knownDevice ? std::function<QString()>([] { return QStringLiteral("dev-7"); })
                                  : std::function<QString()>());

        const auto accounts = rows(file, QStringLiteral("SELECT name, syncStatus, accountStatus, adminHold FROM "
                                                        "accountTable ORDER BY name"));
        // Five accounts become four: of the pair "la1" the later row "new" stays and "old" goes.
        // Sorted by name they are new, uploaded, x and y, which the indexes below rely on.
        ASSERT_EQ(accounts.size(), 4u);
        EXPECT_EQ(accounts[0].value(QStringLiteral("name")), DbValue("new"));
        // The server id decides: an account without one is still to be uploaded, and one that has
        // it is already known there.
        EXPECT_EQ(accounts[0].value(QStringLiteral("syncStatus")), DbValue("PENDING"));
        EXPECT_EQ(accounts[1].value(QStringLiteral("name")), DbValue("uploaded"));
        EXPECT_EQ(accounts[1].value(QStringLiteral("syncStatus")), DbValue("SYNCED"));
        for (const auto& account : accounts) {
            EXPECT_EQ(account.value(QStringLiteral("accountStatus")), DbValue("ACTIVE"));
            EXPECT_EQ(account.value(QStringLiteral("adminHold")), DbValue("false"));
        }
        const auto ledger = rows(file, QStringLiteral("SELECT * FROM accountTransactionTable ORDER BY "
                                                      "localAccountTransactionId"));
        ASSERT_EQ(ledger.size(), 2u);
        // The later of the two entries for "lt1" stays, the same rule as for the accounts.
        EXPECT_EQ(ledger[0].value(QStringLiteral("transactionType")), DbValue("LESS"));
        EXPECT_EQ(ledger[0].value(QStringLiteral("syncStatus")), DbValue("PENDING"));
        EXPECT_EQ(ledger[0].value(QStringLiteral("createdOnThisDevice")), DbValue("true"));
        // Only the entry still to be uploaded gets the device id. The uploaded one below keeps
        // NULL even when the device is known, and without a source this one stays NULL too.
        EXPECT_EQ(ledger[0].value(QStringLiteral("deviceId")), knownDevice ? DbValue("dev-7") : DbValue());
        EXPECT_EQ(ledger[1].value(QStringLiteral("syncStatus")), DbValue("SYNCED"));
        EXPECT_TRUE(ledger[1].value(QStringLiteral("deviceId")).isNull());
    }
}

TEST_F(MigrationTest, RebuildsKeepTheirRows)
{
    // Ledger rows before the kinds were held to lists (version 13), coupons before the discount
    // kinds were freed (61), and the cash-up log before its rebuild (33).
    const QString file = path();
    // Version 12 lies below each of the ledger and coupon rebuilds named above, so one file passes
    // through both of them.
    makeHistoricFile(file, 12);
    exec(file, QStringLiteral("INSERT INTO accountTransactionTable (localAccountTransactionId, transactionType, "
                              "paymentType, note) VALUES ('lt', 'ADD', 'Card', 'kept')"));
    exec(file, QStringLiteral("INSERT INTO couponTable (uuid, discountType, discountOn, couponCode) VALUES "
                              "('c', 'PercentageDiscount', 'ItemDiscount', 'TEN')"));
    // The first discount is written as the text '1.5'. After the upgrade it has to read as the
    // number 1.5, so this checks a change of type as well as a kept row.
    exec(file, QStringLiteral("INSERT INTO OrderItemTable (orderId, itemDiscount) VALUES ('o', '1.5'), ('o', 0)"));
    upgrade(file);
    EXPECT_EQ(rows(file, QStringLiteral("SELECT note FROM accountTransactionTable")).front().cells().front().second,
              DbValue("kept"));
    EXPECT_EQ(rows(file, QStringLiteral("SELECT couponCode FROM couponTable")).front().cells().front().second,
              DbValue("TEN"));
    EXPECT_EQ(rows(file, QStringLiteral("SELECT itemDiscount FROM OrderItemTable ORDER BY itemId")).front().cells().front().second,
              DbValue(1.5));
    const QString ledgerSql = rows(file, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = "
                                                        "'accountTransactionTable'"))
                                  .front().cells().front().second.toString();
    // Kept rows alone would not show that the ledger was rebuilt; the new CHECK list in its SQL
    // does. The text is matched exactly, so a change of spacing in the table's definition fails
    // here as well.
    EXPECT_TRUE(ledgerSql.contains(QStringLiteral("CHECK(transactionType IN ('LESS', 'ADD'))")));

    const QString logs = path(QStringLiteral("cashup.db"));
    // A second file, because this log is rebuilt by a later step and its rows are written in the
    // shape it has at version 32.
    makeHistoricFile(logs, 32);
    exec(logs, QStringLiteral("INSERT INTO CashUpLogs (LogId, LogType, Source, CreatedAt) VALUES "
                              "('a', 'AUTO_OPEN_DAY', 'SYSTEM', '1'), ('b', 'MANUAL_CLOSE_DAY', 'EMPLOYEE', '2')"));
    upgrade(logs);
    EXPECT_EQ(count(logs, QStringLiteral("CashUpLogs")), 2);
    // No table of this name may remain beside the rebuilt log once its rows are in place.
    EXPECT_FALSE(openRaw(logs).tableExists(QStringLiteral("CashUpLogs_v32")).valueOr(true));
}

// Version 73 rebuilds the provider menu with the category title in its key; the rows stay.
TEST_F(MigrationTest, ProviderMenuRowsSurviveTheNewKey)
{
    const QString file = path();
    // Version 72 is the last one with the old key, so the row is written under it and then moved
    // by the next step.
    makeHistoricFile(file, 72);
    exec(file, QStringLiteral("INSERT INTO DeliveryProviderMenuItemTable (menuId, itemUuid, categoryTitle, subCategoryTitle, "
                              "itemSequence) VALUES ('m', 'i', 'Mains', '', 3)"));
    upgrade(file);
    const auto kept = rows(file, QStringLiteral("SELECT categoryTitle, itemSequence FROM DeliveryProviderMenuItemTable"));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].value(QStringLiteral("categoryTitle")), DbValue("Mains"));
    EXPECT_EQ(kept[0].value(QStringLiteral("itemSequence")), DbValue(qint64(3)));
    // Same menu, item and sub-category as the kept row, with only the category different. The old
    // key left the category out and took the two for one row; the new key holds both, so the count
    // is 2.
    exec(file, QStringLiteral("INSERT INTO DeliveryProviderMenuItemTable (menuId, itemUuid, categoryTitle, subCategoryTitle) "
                              "VALUES ('m', 'i', 'Specials', '')"));
    EXPECT_EQ(count(file, QStringLiteral("DeliveryProviderMenuItemTable")), 2);
}

}  // namespace
// Version 76: a file an older till left with open days twice is settled before the index that
// keeps one open day goes on: a copy of a closed day goes, same-day copies keep the newest, and
// an older open day of another date is closed as by the system and kept for upload.
TEST_F(MigrationTest, OpenDaysLeftTwiceAreSettledIntoOneOpenDay)
{
    const QString file = path();
    // Version 75 has no index on the open day yet, which is why several open days can be written
    // at all.
    makeHistoricFile(file, 75);
    // One statement per row, so that the ids 1 to 5 follow this order. Row 1 is a closed day at
    // 100 and row 2 its open copy, row 3 is an older open day at 200, and rows 4 and 5 are two
    // open copies of the newest day at 300.
    for (const char* sql : {"INSERT INTO CashUPTable (dayOpening, dayClosing, dayOpeningAt) VALUES ('true', 'true', '100')",
                            "INSERT INTO CashUPTable (dayOpening, dayClosing, dayOpeningAt) VALUES ('true', 'false', '100')",
                            "INSERT INTO CashUPTable (dayOpening, dayClosing, dayOpeningAt) VALUES ('true', 'false', '200')",
                            "INSERT INTO CashUPTable (dayOpening, dayClosing, dayOpeningAt) VALUES ('true', 'false', '300')",
                            "INSERT INTO CashUPTable (dayOpening, dayClosing, dayOpeningAt) VALUES ('true', 'false', '300')"})
        exec(file, QString::fromLatin1(sql));
    upgrade(file);
    const auto open = rows(file, QStringLiteral("SELECT id, dayOpeningAt FROM CashUPTable WHERE dayClosing = 'false'"));
    ASSERT_EQ(open.size(), 1u);
    // Of the two copies at 300 the one written last stays open, recognised by its id, since their
    // times are equal.
    EXPECT_EQ(open[0].value(QStringLiteral("id")), DbValue(qint64(5)));
    const auto closedBySystem = rows(file, QStringLiteral("SELECT dayOpeningAt, syncPending FROM CashUPTable WHERE "
                                                          "remark = 'Auto closed by system'"));
    // Only the day at 200 is closed by the upgrade. Row 2 must not show up here: its day was
    // already closed, so the copy is deleted and not closed a second time.
    ASSERT_EQ(closedBySystem.size(), 1u);
    EXPECT_EQ(closedBySystem[0].value(QStringLiteral("dayOpeningAt")), DbValue("200"));
    EXPECT_EQ(closedBySystem[0].value(QStringLiteral("syncPending")), DbValue("1"));
    // Rows 1, 3 and 5 are left: 5 rows less the open copy at 100 and the older copy at 300.
    EXPECT_EQ(count(file, QStringLiteral("CashUPTable")), 3);
    // From here on a second open day cannot be written.
    auto c = openRaw(file);
    // The row gives no opening time, so it is refused for being a second open day and not for
    // matching the time of the first. The result is checked on the connection itself, as the
    // refusal is what is expected.
    EXPECT_FALSE(c.execute(QStringLiteral("INSERT INTO CashUPTable (dayOpening, dayClosing) VALUES ('true', 'false')")).ok());
}

}  // namespace tabrune::testing
