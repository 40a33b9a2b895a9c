// The order tables: what the till keeps of an order until the back office has accepted it.
#include "core/database/schema/tables.h"

#include <utility>
#include <vector>

namespace tabrune::schema {

// OrderTable and OrderStatusLogTable both build their status column from this text, so a status
// one accepts the other can log. %1 becomes the column name: for orderStatus the result starts
// with CHECK(orderStatus IN ('Ordered'. The comparison is case-sensitive, and NULL passes. A word
// added here reaches newly created tables; a table that exists keeps the CHECK it was created with
// until it is rebuilt.
QString orderStatusCheck(const QString& column)
{
    return QStringLiteral(
               "CHECK(%1 IN ('Ordered', 'Accepted', 'Rejected', 'Preparing', 'Served', 'Ready', 'PickedUp', "
               "'Dispatched', 'Delivered', 'CancelByAdmin', 'CancelByRestaurant', 'CancelByCustomer', "
               "'CancelByPos', 'UndoOrderSettlement'))")
        .arg(column);
}

// orderId has to stay UNIQUE: the foreign keys of the lines, order taxes, status log and
// settlements point at it, and SQLite accepts only a primary key or a unique column as their
// target. Several rows may still hold NULL there. Times are of mixed type, INTEGER for
// orderSettledDateTime but TEXT for createdAt and modifiedAt, so SQL that orders by them casts
// first.
const TableDef& orderTable()
{
    static const TableDef def{
        db::OrderTable::table,
        {
            {db::OrderTable::serNo, "INTEGER PRIMARY KEY AUTOINCREMENT"},
            {db::OrderTable::sno, "INTEGER"},
            {db::OrderTable::tillName, "TEXT"},
            {db::OrderTable::tillUuid, "TEXT"},
            {db::OrderTable::orderId, "TEXT UNIQUE"},
            {db::OrderTable::pointOfSale, "TEXT CHECK(pointOfSale IN ('PosApp', 'WaiterApp', 'KioskApp'))"},
            {db::OrderTable::orderType, "TEXT CHECK(orderType IN ('HomeDelivery', 'DineIn', 'TakeAway', 'StealDeal'))"},
            {db::OrderTable::deliveryProvider, "TEXT", 37},
            {db::OrderTable::orderStatus, "TEXT " + orderStatusCheck(db::OrderTable::orderStatus)},
            {db::OrderTable::tableUuid, "TEXT"},
            {db::OrderTable::cookingInstruction, "TEXT"},
            {db::OrderTable::orderSubTotal, "REAL"},
            {db::OrderTable::orderTaxTotal, "TEXT"},
            {db::OrderTable::orderTaxDiscountAmount, "INTEGER"},
            {db::OrderTable::couponCodeUuid, "TEXT"},
            {db::OrderTable::couponCode, "TEXT"},
            {db::OrderTable::discountType, "TEXT"},
            {db::OrderTable::discountValue, "REAL"},
            {db::OrderTable::couponDiscountAmount, "REAL"},
            {db::OrderTable::orderRoundOffAmount, "INTEGER"},
            {db::OrderTable::orderTotal, "REAL"},
            {db::OrderTable::complementary, "TEXT"},
            {db::OrderTable::complementaryHeadNote, "TEXT"},
            {db::OrderTable::orderSettledDateTime, "INTEGER"},
            {db::OrderTable::orderBillPrintCount, "INTEGER"},
            {db::OrderTable::orderRejectionCancellationNote, "TEXT"},
            {db::OrderTable::orderPunchSeqNumber, "INT"},
            {db::OrderTable::covers, "INT"},
            {db::OrderTable::customerName, "TEXT"},
            {db::OrderTable::userUuid, "TEXT"},
            {db::OrderTable::paymentStatus, "TEXT CHECK(paymentStatus IN ('Pending', 'Completed', 'Failed', 'Refunded', 'Hold'))"},
            {db::OrderTable::paymentType, "TEXT"},
            {db::OrderTable::createdAt, "TEXT"},
            {db::OrderTable::modifiedAt, "TEXT"},
            {db::OrderTable::paymentRecord, "TEXT"},
            {db::OrderTable::accountId, "TEXT"},
            {db::OrderTable::tableInstruction, "TEXT"},
            {db::OrderTable::isOrderSchedule, "TEXT"},
            {db::OrderTable::scheduleDateTimestamp, "TEXT"},
            {db::OrderTable::orderId1, "TEXT"},
            {db::OrderTable::fyInvoiceNumber, "TEXT"},
            {db::OrderTable::orderSurchargeAmount, "REAL"},
            {db::OrderTable::orderSyncedAtTimestamp, "TEXT"},
            {db::OrderTable::empUuid, "TEXT"},
            {db::OrderTable::orderStatusViaKDS, "TEXT"},
            {db::OrderTable::customerUuid, "TEXT"},
            {db::OrderTable::customerAddressUuid, "TEXT"},
            {db::OrderTable::isDeletedKotItem, "TEXT"},
            {db::OrderTable::undoSettlement, "TEXT"},
            {db::OrderTable::mobileNumber, "TEXT"},
            {db::OrderTable::tipAmount, "REAL"},
            {db::OrderTable::tipFlag, "TEXT"},
            {db::OrderTable::tipTitle, "TEXT"},
            {db::OrderTable::tipPercentage, "REAL"},
            {db::OrderTable::kdsServedStatus, "TEXT DEFAULT ''", 11},
            {db::OrderTable::kdsDeviceIp, "TEXT DEFAULT ''", 11},
            {db::OrderTable::tokenNumber, "TEXT DEFAULT ''", 15},
        },
        {}};
    return def;
}

// The taxes and options of a line refer to itemId, a number this database gives out; localItemId
// is text kept beside it in all three tables. The foreign key has no ON DELETE action, so while
// foreign keys are enforced an order can be deleted only after its lines, and a line only after
// its taxes and options. The change triggers need that order too, as they find the order of a tax
// or option through its line.
const TableDef& orderItemTable()
{
    static const TableDef def{
        db::OrderItemTable::table,
        {
            {db::OrderItemTable::itemId, "INTEGER PRIMARY KEY AUTOINCREMENT"},
            {db::OrderItemTable::localItemId, "TEXT"},
            {db::OrderItemTable::orderId, "TEXT"},
            {db::OrderItemTable::itemUuid, "TEXT"},
            {db::OrderItemTable::miscUuid, "TEXT"},
            {db::OrderItemTable::orderCreatedByUserUuid, "TEXT"},
            {db::OrderItemTable::orderItemStatus, "TEXT CHECK(orderItemStatus IN ('Pending', 'Accepted', 'Ready', 'Rejected', 'Deleted'))"},
            {db::OrderItemTable::quantity, "INT"},
            {db::OrderItemTable::itemSpecialInstruction, "TEXT"},
            {db::OrderItemTable::itemPrice, "REAL"},
            {db::OrderItemTable::itemDiscount, "REAL DEFAULT 0.0"},
            {db::OrderItemTable::itemTotalTax, "TEXT"},
            {db::OrderItemTable::itemTaxDiscount, "REAL DEFAULT 0.0"},
            {db::OrderItemTable::itemTotalPrice, "TEXT"},
            {db::OrderItemTable::createdAt, "TEXT"},
            {db::OrderItemTable::modifiedAt, "TEXT"},
            {db::OrderItemTable::punchAt, "TEXT"},
            {db::OrderItemTable::itemSequenceNo, "INT"},
            {db::OrderItemTable::lanPending, "INTEGER DEFAULT 0", 62},
            {db::OrderItemTable::itemTitle, "TEXT"},
            {db::OrderItemTable::pack, "TEXT"},
            {db::OrderItemTable::deleteFlag, "TEXT"},
            {db::OrderItemTable::parentCategoryId, "TEXT"},
            {db::OrderItemTable::parentTitle, "TEXT"},
            {db::OrderItemTable::subCategoryId, "TEXT"},
            {db::OrderItemTable::subTitle, "TEXT"},
            {db::OrderItemTable::itemType, "TEXT"},
            {db::OrderItemTable::description, "TEXT"},
            {db::OrderItemTable::vegNonVeg, "TEXT"},
            {db::OrderItemTable::imageSize, "TEXT"},
            {db::OrderItemTable::itemImageUrl, "TEXT"},
            {db::OrderItemTable::itemImageUrls, "TEXT"},
            {db::OrderItemTable::sticker, "TEXT"},
            {db::OrderItemTable::offerApplicable, "TEXT"},
            {db::OrderItemTable::maximumRetailPrice, "REAL"},
            {db::OrderItemTable::printerId, "TEXT"},
            {db::OrderItemTable::isKotPrint, "TEXT"},
            {db::OrderItemTable::isKotSend, "TEXT"},
            {db::OrderItemTable::itemServeType, "TEXT"},
            {db::OrderItemTable::itemSurchargeAmount, "REAL"},
            {db::OrderItemTable::aggregateTaxPercentage, "REAL"},
            {db::OrderItemTable::itemBumped, "TEXT"},
            {db::OrderItemTable::removeItemIngredientList, "TEXT"},
            {db::OrderItemTable::miscellaneousItem, "TEXT"},
        },
        {{"FOREIGN KEY (orderId) REFERENCES OrderTable(orderId)"}}};
    return def;
}

const TableDef& itemCustomizationTable()
{
    static const TableDef def{db::ItemCustomizationTable::table,
                              {
                                  {db::ItemCustomizationTable::customizationId, "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {db::ItemCustomizationTable::itemId, "INTEGER"},
                                  {db::ItemCustomizationTable::localItemId, "TEXT"},
                                  {db::ItemCustomizationTable::optionItems, "TEXT"},
                              },
                              {{"FOREIGN KEY (itemId) REFERENCES OrderItemTable(itemId)"}}};
    return def;
}

const TableDef& itemTaxTable()
{
    static const TableDef def{db::ItemTaxTable::table,
                              {
                                  {db::ItemTaxTable::taxId, "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {db::ItemTaxTable::itemId, "INTEGER"},
                                  {db::ItemTaxTable::localItemId, "TEXT"},
                                  {db::ItemTaxTable::taxUuid, "TEXT"},
                                  {db::ItemTaxTable::taxTitle, "TEXT"},
                                  {db::ItemTaxTable::taxDescription, "TEXT"},
                                  {db::ItemTaxTable::taxPercentage, "REAL"},
                                  {db::ItemTaxTable::taxAmount, "REAL"},
                                  {db::ItemTaxTable::taxDiscountAmount, "REAL"},
                              },
                              {{"FOREIGN KEY (itemId) REFERENCES OrderItemTable(itemId)"}}};
    return def;
}

// taxPercentage and taxAmount are TEXT here but REAL in ItemTaxTable. SQLite turns a number stored
// in a TEXT column into text, so comparing or sorting these needs a CAST: as text, '9' is greater
// than '10'.
const TableDef& orderTaxTable()
{
    static const TableDef def{db::OrderTaxTable::table,
                              {
                                  {db::OrderTaxTable::taxId, "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {db::OrderTaxTable::orderId, "TEXT"},
                                  {db::OrderTaxTable::taxUuid, "TEXT"},
                                  {db::OrderTaxTable::taxTitle, "TEXT"},
                                  {db::OrderTaxTable::taxDescription, "TEXT"},
                                  {db::OrderTaxTable::taxPercentage, "TEXT"},
                                  {db::OrderTaxTable::taxAmount, "TEXT"},
                                  {db::OrderTaxTable::taxDiscountAmount, "INTEGER"},
                              },
                              {{"FOREIGN KEY (orderId) REFERENCES OrderTable(orderId)"}}};
    return def;
}

const TableDef& orderStatusLogTable()
{
    static const TableDef def{db::OrderStatusLogTable::table,
                              {
                                  {db::OrderStatusLogTable::id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {db::OrderStatusLogTable::orderId, "TEXT"},
                                  {db::OrderStatusLogTable::sequenceNumber, "INTEGER"},
                                  {db::OrderStatusLogTable::orderStatus, "TEXT " + orderStatusCheck(db::OrderStatusLogTable::orderStatus)},
                                  {db::OrderStatusLogTable::modifiedAtTimestamp, "INTEGER"},
                              },
                              {{"FOREIGN KEY (orderId) REFERENCES OrderTable(orderId)"}}};
    return def;
}

// With no foreign key and no CHECK on orderStatus, entries can outlast the order's own row. The
// triggers built below do not watch this table, so writing to it marks no order as changed.
const TableDef& orderAuditLogTable()
{
    static const TableDef def{db::OrderAuditLogTable::table,
                              {
                                  {db::OrderAuditLogTable::id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {db::OrderAuditLogTable::orderId, "TEXT"},
                                  {db::OrderAuditLogTable::localOrderId, "TEXT"},
                                  {db::OrderAuditLogTable::action, "TEXT"},
                                  {db::OrderAuditLogTable::orderStatus, "TEXT"},
                                  {db::OrderAuditLogTable::employeeUuid, "TEXT"},
                                  {db::OrderAuditLogTable::note, "TEXT"},
                                  {db::OrderAuditLogTable::timestamp, "INTEGER"},
                              },
                              {}};
    return def;
}

// AUTOINCREMENT matters beyond this table: DayTenderRecord uses orderBillSettlementId as its own
// key and can keep a record after the settlement is deleted. A plain INTEGER PRIMARY KEY may give
// the highest deleted number out again, and the next settlement, say a second number 12, would
// then replace the kept record 12. Keep the ids unrepeated if the table is ever rebuilt.
const TableDef& orderBillSettlement()
{
    static const TableDef def{
        db::OrderBillSettlement::table,
        {
            {db::OrderBillSettlement::orderBillSettlementId, "INTEGER PRIMARY KEY AUTOINCREMENT"},
            {db::OrderBillSettlement::seqId, "INTEGER"},
            {db::OrderBillSettlement::createdAt, "TEXT"},
            {db::OrderBillSettlement::settlementSection, "TEXT CHECK(settlementSection IN ('Split', 'Item', 'Partial', 'Remainder'))"},
            {db::OrderBillSettlement::settlementType, "TEXT CHECK(settlementType IN ('Cash', 'Card', 'Account', 'Complementary', 'Other'))"},
            {db::OrderBillSettlement::otherSettlementType, "TEXT"},
            {db::OrderBillSettlement::amount, "REAL"},
            {db::OrderBillSettlement::paymentTransactionId, "TEXT"},
            {db::OrderBillSettlement::accountId, "TEXT"},
            {db::OrderBillSettlement::accountTransactionId, "TEXT"},
            {db::OrderBillSettlement::complementaryHead, "TEXT"},
            {db::OrderBillSettlement::complementaryNote, "TEXT"},
            {db::OrderBillSettlement::localOrderItemIds, "TEXT"},
            {db::OrderBillSettlement::orderId, "TEXT"},
            {db::OrderBillSettlement::paymentStatus, "TEXT"},
            {db::OrderBillSettlement::cashIn, "REAL"},
            {db::OrderBillSettlement::cashOut, "REAL"},
            {db::OrderBillSettlement::employeeUuid, "TEXT"},
        },
        {{"FOREIGN KEY (orderId) REFERENCES OrderTable(orderId)"}}};
    return def;
}

const TableDef& orderDeliveryAddress()
{
    static const TableDef def{db::OrderDeliveryAddress::table,
                              {
                                  {db::OrderDeliveryAddress::orderId, "TEXT PRIMARY KEY"},
                                  {db::OrderDeliveryAddress::serverOrderId, "TEXT"},
                                  {db::OrderDeliveryAddress::address, "TEXT NOT NULL"},
                                  {db::OrderDeliveryAddress::createdAt, "TEXT NOT NULL"},
                              },
                              {}};
    return def;
}

QStringList orderRowsIndexSql()
{
    // An order's rows are read and written by its id at every step of the cart, the payment and
    // the history: without these each step reads whole tables.
    const auto index = [](const char* name, const char* table, const char* column) {
        return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
            .arg(QLatin1String(name), QLatin1String(table), QLatin1String(column));
    };
    // Taxes and options get one index for each of their two line ids, since an index helps only
    // from its leftmost column: one over (itemId, localItemId) would not serve a search by
    // localItemId alone.
    return {
        index("idx_order_order_id", db::OrderTable::table, db::OrderTable::orderId),
        index("idx_order_order_id1", db::OrderTable::table, db::OrderTable::orderId1),
        index("idx_order_item_order", db::OrderItemTable::table, db::OrderItemTable::orderId),
        index("idx_item_tax_item", db::ItemTaxTable::table, db::ItemTaxTable::itemId),
        index("idx_item_tax_local_item", db::ItemTaxTable::table, db::ItemTaxTable::localItemId),
        index("idx_item_option_item", db::ItemCustomizationTable::table, db::ItemCustomizationTable::itemId),
        index("idx_item_option_local_item", db::ItemCustomizationTable::table, db::ItemCustomizationTable::localItemId),
        index("idx_settlement_order", db::OrderBillSettlement::table, db::OrderBillSettlement::orderId),
        index("idx_order_status_log_order", db::OrderStatusLogTable::table, db::OrderStatusLogTable::orderId),
    };
}

// Gives the time an order is sorted by in the history: settled, else modified, else created, else
// 0. With orderSettledDateTime NULL and modifiedAt '1700' the key is 1700; with modifiedAt ''
// NULLIF makes it NULL and createdAt is taken; with no time at all the key is 0, so the order
// comes last when sorting newest first. SQLite uses an index on an expression only where the query
// has the same expression, so queries should take this text and not write their own.
QString orderHistoryKeySql()
{
    namespace ot = db::OrderTable;
    return QStringLiteral("COALESCE(CAST(NULLIF(COALESCE(%1, %2), '') AS INTEGER), CAST(%3 AS INTEGER), 0)")
        .arg(QLatin1String(ot::orderSettledDateTime), QLatin1String(ot::modifiedAt), QLatin1String(ot::createdAt));
}

// If the key expression changes, this index needs a new name: IF NOT EXISTS would keep the old
// one, which the changed queries no longer match.
QString orderHistoryIndexSql()
{
    // Without it the history's first page sorts every finished order to show thirty.
    return QStringLiteral("CREATE INDEX IF NOT EXISTS idx_order_history_newest ON %1(%2, %3)")
        .arg(QLatin1String(db::OrderTable::table), QLatin1String(db::OrderTable::orderStatus), orderHistoryKeySql());
}

QString orderHistorySearchIndexName() { return QStringLiteral("idx_order_history_search"); }

QString orderHistorySearchIndexSql()
{
    // What the history's search and filters test, after the history index's own key: a search
    // walks it newest first and reads an order's row only when the order matches.
    namespace ot = db::OrderTable;
    // orderStatus and the key stay in front, as in the history index, to keep the walk in time
    // order; the columns after them only let SQLite test a filter inside the index. Moving one of
    // them forward would lose the order. deliveryProvider must already be in the table when this
    // runs.
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3, %4, %5, %6, %7, %8, %9)")
        .arg(orderHistorySearchIndexName(), QLatin1String(ot::table), QLatin1String(ot::orderStatus), orderHistoryKeySql(),
             QLatin1String(ot::orderId1), QLatin1String(ot::sno), QLatin1String(ot::orderType), QLatin1String(ot::pointOfSale),
             QLatin1String(ot::deliveryProvider));
}

QStringList timeRangeIndexSql()
{
    // The stored time is text, where '900' sorts after '1000'; the CAST makes the index numeric. A
    // query has to write the same CAST on the column to be served by it.
    const auto byTime = [](const char* column) { return QStringLiteral("CAST(%1 AS INTEGER)").arg(QLatin1String(column)); };
    namespace txn = db::accountTransactionTable;
    // The first index answers a time range within one account; the second is needed for a range
    // over all accounts, which the first cannot narrow because it starts with localAccountId.
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_account_txn_account_created ON %1(%2, %3)")
            .arg(QLatin1String(txn::table), QLatin1String(txn::localAccountId), byTime(txn::createdOn)),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_account_txn_created ON %1(%2)")
            .arg(QLatin1String(txn::table), byTime(txn::createdOn)),
    };
}

QString orderDeliveryAddressIndexSql()
{
    return QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_order_delivery_address_server ON OrderDeliveryAddress(serverOrderId)");
}

const TableDef& recordTable()
{
    static const TableDef def{db::recordTable::table,
                              {
                                  {db::recordTable::uuid, "TEXT PRIMARY KEY"},
                                  {db::recordTable::posOrderId, "INTEGER"},
                              },
                              {}};
    return def;
}

// Each recorded change deletes the order's old row and inserts a new one, so a reader can keep the
// last seq it handled and ask for greater ones. AUTOINCREMENT is what makes this work: if order A
// holds the highest seq, 7, its next change deletes row 7, and a plain rowid would hand out 7
// again, which a reader already at 7 would not see. With AUTOINCREMENT the new row gets 8.
const TableDef& tillSyncChanges()
{
    static const TableDef def{db::TillSyncChanges::table,
                              {
                                  {db::TillSyncChanges::seq, "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {db::TillSyncChanges::orderId, "TEXT NOT NULL"},
                              },
                              {}};
    return def;
}

// While this table holds a row, the tillSync triggers record nothing. Only the presence of a row
// is tested, not the value of active, so writing 0 does not switch recording back on; the row has
// to be deleted.
const TableDef& tillSyncQuiet()
{
    static const TableDef def{db::TillSyncQuiet::table, {{db::TillSyncQuiet::active, "INTEGER"}}, {}};
    return def;
}

namespace {

// One AFTER trigger for each insert, change and delete of each of `tables` (order tables: a row
// of OrderTable or one carrying an orderId, or a line's taxes and options, which reach their
// order through the line), named `<prefix>_<table>_<event>`. `body` runs with %1 standing for
// the order id of the row; `when`, if not empty, is the trigger's condition.
QStringList orderRowTriggers(const QString& prefix, std::initializer_list<const char*> tables, const QString& when,
                             const QString& body)
{
    // The first arg() call fills %1 to %3 and leaves %4 in the text for the later one, which puts
    // in NEW or OLD. For an insert the result selects orderId from OrderItemTable where itemId =
    // NEW.itemId. If the line no longer exists the subquery gives NULL, and the bodies passed in
    // below skip a NULL order id; so when an order is removed, its taxes and options should go
    // before its lines.
    const QString viaLine = QStringLiteral("(SELECT %1 FROM %2 WHERE %3 = %4.%3)")
                                .arg(QLatin1String(db::OrderItemTable::orderId), QLatin1String(db::OrderItemTable::table),
                                     QLatin1String(db::OrderItemTable::itemId));
    struct Event {
        const char* name;
        const char* row;
    };
    QStringList sql;
    for (const char* table : tables) {
        const bool ofLine = QLatin1String(table) == QLatin1String(db::ItemTaxTable::table) ||
                            QLatin1String(table) == QLatin1String(db::ItemCustomizationTable::table);
        // SQLite has no NEW row in a DELETE trigger and no OLD row in an INSERT trigger. An UPDATE
        // is put down under the order the row belongs to afterwards.
        for (const Event e : {Event{"INSERT", "NEW"}, Event{"UPDATE", "NEW"}, Event{"DELETE", "OLD"}}) {
            // For a table with its own orderId this gives NEW.orderId or OLD.orderId. For taxes
            // and options it gives viaLine, where %4 is the lowest marker left and so the one
            // arg() fills.
            const QString order = (ofLine ? viaLine : QStringLiteral("%1.orderId")).arg(QLatin1String(e.row));
            // All six texts go in through one arg() call, which does not look for markers inside
            // the texts it inserts. Chained single calls could replace a % within the body. IF NOT
            // EXISTS means a changed body does not reach a database whose trigger has this name
            // already; that trigger has to be dropped first.
            sql << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_%2_%3 AFTER %4 ON %2 %5BEGIN %6 END")
                       .arg(prefix, QLatin1String(table), QString::fromLatin1(e.name).toLower(), QLatin1String(e.name),
                            when.isEmpty() ? QString() : QStringLiteral("WHEN %1 ").arg(when), body.arg(order));
        }
    }
    return sql;
}

}  // namespace

// Returns the index and the triggers that keep TillSyncChanges at one row per order, placed by its
// latest change. With A at seq 7 and B at 8, a change to A removes 7 and adds 9, so a reader past
// 8 gets A once more and not once per changed row. The index on orderId is for the DELETE in the
// body, which runs on each recorded row change.
QStringList tillSyncChangeSql()
{
    const QString changes = QString::fromLatin1(db::TillSyncChanges::table);
    const QString seqOrder = QString::fromLatin1(db::TillSyncChanges::orderId);
    QStringList sql{QStringLiteral("CREATE INDEX IF NOT EXISTS idx_%1_%2 ON %1 (%2)").arg(changes, seqOrder)};
    // The body passes through arg() twice. Here its %3 is replaced by the text "%1", which leaves
    // a marker that orderRowTriggers() then fills with the order id of each table and event. The
    // DELETE stands before the INSERT, as otherwise it would remove the new row as well. The
    // IFNULL test skips a row whose order id is NULL or empty, which orderId NOT NULL in
    // TillSyncChanges would otherwise refuse, failing the write that fired the trigger.
    sql << orderRowTriggers(QStringLiteral("tillSync"),
                            {db::OrderTable::table, db::OrderItemTable::table, db::OrderTaxTable::table,
                             db::OrderBillSettlement::table, db::ItemTaxTable::table, db::ItemCustomizationTable::table},
                            QStringLiteral("NOT EXISTS (SELECT 1 FROM %1)").arg(QLatin1String(db::TillSyncQuiet::table)),
                            QStringLiteral("DELETE FROM %1 WHERE %2 = %3; INSERT INTO %1 (%2) SELECT %3 WHERE IFNULL(%3, '') != '';")
                                .arg(changes, seqOrder, QStringLiteral("%1")));
    return sql;
}

// mark is a counter, not a flag: a reader can note it, work on the order's lines, and compare
// again. If it read 3 and now finds 4, a line, tax or option changed in between.
const TableDef& orderOutboxMarks()
{
    static const TableDef def{db::OrderOutboxMarks::table,
                              {
                                  {db::OrderOutboxMarks::orderId, "TEXT PRIMARY KEY"},
                                  {db::OrderOutboxMarks::mark, "INTEGER NOT NULL"},
                              },
                              {}};
    return def;
}

QStringList orderOutboxMarkSql()
{
    namespace m = db::OrderOutboxMarks;
    // The first change inserts the order with mark 1; later ones meet the primary key and add 1,
    // so three changed rows give 3. The condition passed is empty, so these triggers also count
    // while TillSyncQuiet holds a row. OrderTable, its taxes and the settlements are left out:
    // changes there do not move the mark.
    return orderRowTriggers(QStringLiteral("outboxMark"),
                            {db::OrderItemTable::table, db::ItemTaxTable::table, db::ItemCustomizationTable::table}, QString(),
                            QStringLiteral("INSERT INTO %1 (%2, %3) SELECT %4, 1 WHERE IFNULL(%4, '') != '' "
                                           "ON CONFLICT(%2) DO UPDATE SET %3 = %3 + 1;")
                                .arg(QLatin1String(m::table), QLatin1String(m::orderId), QLatin1String(m::mark), QStringLiteral("%1")));
}

}  // namespace tabrune::schema

namespace tabrune::schema {

// settlementId carries the id of the settlement it was copied from, so it has no AUTOINCREMENT of
// its own. There is no foreign key to the settlements or orders: a record must be able to stay
// after the row it came from is deleted.
const TableDef& dayTenderRecord()
{
    namespace r = db::DayTenderRecord;
    static const TableDef def{r::table,
                              {
                                  {r::settlementId, "INTEGER PRIMARY KEY"},
                                  {r::orderId, "TEXT"},
                                  {r::createdAt, "TEXT"},
                                  {r::settlementType, "TEXT"},
                                  {r::otherSettlementType, "TEXT"},
                                  {r::amount, "REAL"},
                                  {r::cashOut, "REAL"},
                                  {r::deviceId, "TEXT"},
                              },
                              {}};
    return def;
}

const TableDef& dayOrderRecord()
{
    namespace r = db::DayOrderRecord;
    static const TableDef def{r::table,
                              {
                                  {r::orderId, "TEXT PRIMARY KEY"},
                                  {r::tipAmount, "REAL"},
                              },
                              {}};
    return def;
}

// While a row is here, deleting settlements or orders leaves their day records in place. This
// serves removing orders from the till without losing the day's figures; with the table empty, a
// delete drops the record too. As in TillSyncQuiet, the presence of a row counts and not its
// value.
const TableDef& dayRecordKeep()
{
    static const TableDef def{db::DayRecordKeep::table, {{db::DayRecordKeep::active, "INTEGER"}}, {}};
    return def;
}

namespace {

QLatin1String n(const char* name) { return QLatin1String(name); }

// Copies settlement rows into the day's tender records: `row` is "NEW." inside a trigger, empty
// over `from` (a FROM clause, empty inside a trigger).
QString tenderCopySql(const QString& row, const QString& from)
{
    namespace t = db::DayTenderRecord;
    namespace st = db::OrderBillSettlement;
    // Target and source stand in pairs and both lists are built in the same loop, so a column
    // added here cannot shift the others against each other.
    const std::pair<const char*, const char*> columns[] = {
        {t::settlementId, st::orderBillSettlementId}, {t::orderId, st::orderId},
        {t::createdAt, st::createdAt},                {t::settlementType, st::settlementType},
        {t::otherSettlementType, st::otherSettlementType}, {t::amount, st::amount},
        {t::cashOut, st::cashOut},                    {t::deviceId, st::deviceId}};
    QStringList into, taken;
    for (const auto& [to, source] : columns) {
        into << n(to);
        taken << row + n(source);
    }
    // In a trigger this reads SELECT NEW.orderBillSettlementId, NEW.orderId and so on with no
    // FROM; over a table it uses bare column names and the given FROM clause. OR REPLACE works on
    // settlementId, so copying the same settlement again overwrites its record and does not add a
    // second.
    return QStringLiteral("INSERT OR REPLACE INTO %1 (%2) SELECT %3%4;")
        .arg(n(t::table), into.join(QStringLiteral(", ")), taken.join(QStringLiteral(", ")), from);
}

// The same for the orders' tips (orders without an id are left out).
QString orderCopySql(const QString& row, const QString& from)
{
    namespace o = db::DayOrderRecord;
    namespace ot = db::OrderTable;
    // The WHERE is needed because SQLite lets NULL into a TEXT primary key and treats NULLs as
    // different: OR REPLACE would not find the earlier row, and each copy of an order without an
    // id would add another.
    return QStringLiteral("INSERT OR REPLACE INTO %1 (%2, %3) SELECT %4%5, %4%6%7 WHERE %4%5 IS NOT NULL;")
        .arg(n(o::table), n(o::orderId), n(o::tipAmount), row, n(ot::orderId), n(ot::tipAmount), from);
}

}  // namespace

// Builds the triggers that mirror settlements and tips into the day records. They are also the
// first link of a chain: a new settlement writes its tender record here, and that write fires the
// openDayTotals triggers, which bring the totals up to date. The settlement triggers read
// deviceId, which orderBillSettlement() does not list, so the column has to be added before
// settlements are written with these in place.
QStringList dayRecordSql()
{
    namespace t = db::DayTenderRecord;
    namespace o = db::DayOrderRecord;
    namespace st = db::OrderBillSettlement;
    namespace ot = db::OrderTable;
    const QString tenders = n(t::table);
    const QString orders = n(o::table);
    // Goes on the delete triggers alone. Inserts and updates are copied whether or not
    // DayRecordKeep holds a row, so a record follows its settlement for as long as that exists.
    const QString unlessKept = QStringLiteral("WHEN NOT EXISTS (SELECT 1 FROM %1) ").arg(n(db::DayRecordKeep::table));
    const QString newRow = QStringLiteral("NEW.");
    const QString tenderCopy = tenderCopySql(newRow, QString());
    const QString orderCopy = orderCopySql(newRow, QString());
    const QString trigger = QStringLiteral("CREATE TRIGGER IF NOT EXISTS dayRecord_%1_%2 AFTER %3 ON %4 %5BEGIN %6 END");
    const QString settlements = n(st::table);
    const QString orderTable = n(ot::table);
    // Used for deletes and also in front of the copy on an update. Removing the record under the
    // OLD id first means none is left behind if the id changed, and a move to another order
    // reaches the totals as a delete from the old one and an insert into the new one.
    const QString dropTender =
        QStringLiteral("DELETE FROM %1 WHERE %2 = OLD.%3;").arg(tenders, n(t::settlementId), n(st::orderBillSettlementId));
    const QString dropOrder = QStringLiteral("DELETE FROM %1 WHERE %2 = OLD.%3;").arg(orders, n(o::orderId), n(ot::orderId));
    // A new day counts nothing from before its opening: the records of tenders gone from the
    // till that are that old go, and the order figures no tender needs any more.
    const QString prune =
        QStringLiteral("DELETE FROM %1 WHERE CAST(%2 AS INTEGER) <= CAST(NEW.%3 AS INTEGER) AND %4 NOT IN "
                       "(SELECT %5 FROM %6);")
            .arg(tenders, n(t::createdAt), n(db::CashUPTable::dayOpeningAt), n(t::settlementId),
                 n(st::orderBillSettlementId), settlements) +
        QStringLiteral("DELETE FROM %1 WHERE %2 NOT IN (SELECT %3 FROM %4 WHERE %3 IS NOT NULL) AND %2 NOT IN "
                       "(SELECT %5 FROM %6 WHERE %5 IS NOT NULL);")
            .arg(orders, n(o::orderId), n(ot::orderId), orderTable, n(t::orderId), tenders);
    // The prune runs when an open day is inserted. With an opening at 5000, a record at 4000 or
    // exactly 5000 goes if its settlement is gone and stays if it is still on the till. Tenders
    // are pruned first, because the tips are then tested against the records left. The IS NOT NULL
    // in the subqueries is essential: one NULL in the list keeps NOT IN from being true, and no
    // tip would be removed. The order's update trigger is limited to orderId and tipAmount, so
    // other edits do not rewrite its record.
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_day_tender_created ON %1(CAST(%2 AS INTEGER))").arg(tenders, n(t::createdAt)),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_day_tender_order ON %1(%2)").arg(tenders, n(t::orderId)),
        trigger.arg(settlements, QStringLiteral("insert"), QStringLiteral("INSERT"), settlements, QString(), tenderCopy),
        trigger.arg(settlements, QStringLiteral("update"), QStringLiteral("UPDATE"), settlements, QString(),
                    dropTender + tenderCopy),
        trigger.arg(settlements, QStringLiteral("delete"), QStringLiteral("DELETE"), settlements, unlessKept, dropTender),
        trigger.arg(orderTable, QStringLiteral("insert"), QStringLiteral("INSERT"), orderTable, QString(), orderCopy),
        trigger.arg(orderTable, QStringLiteral("update"),
                    QStringLiteral("UPDATE OF %1, %2").arg(n(ot::orderId), n(ot::tipAmount)),
                    orderTable, QString(), dropOrder + orderCopy),
        trigger.arg(orderTable, QStringLiteral("delete"), QStringLiteral("DELETE"), orderTable, unlessKept, dropOrder),
        trigger.arg(n(db::CashUPTable::table), QStringLiteral("insert"), QStringLiteral("INSERT"), n(db::CashUPTable::table),
                    QStringLiteral("WHEN NEW.%1 = 'false' ").arg(n(db::CashUPTable::dayClosing)), prune),
    };
}

// The day's figures read through these alone, never the tables' rows: each holds every column
// its query reads (the time's text as well, so SQLite takes the index as covering). By mode, in
// the order the figures are grouped (no sort); by order, each order's tenders in the order they
// were taken, for the tips; the settlements still on the till by mode, for the round-off and the
// closing's figures of what the back office has not counted yet.
QStringList dayFiguresIndexSql()
{
    namespace t = db::DayTenderRecord;
    namespace st = db::OrderBillSettlement;
    const QString time = QStringLiteral("CAST(%1 AS INTEGER)");
    const auto columns = [](std::initializer_list<QString> names) { return QStringList(names).join(QStringLiteral(", ")); };
    // The second index puts orderId and settlementId first, so the tenders of an order stand
    // together in the order of their ids. The statements on settlements need deviceId in that
    // table before they run, as CREATE INDEX fails on an unknown column. A query that reads one
    // more column loses the covering index, so a new figure may need its column added here, under
    // a new index name.
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_day_tender_mode ON %1(%2)")
            .arg(n(t::table), columns({n(t::settlementType), n(t::otherSettlementType), time.arg(n(t::createdAt)), n(t::deviceId),
                                       n(t::amount), n(t::cashOut), n(t::createdAt)})),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_day_tender_paid ON %1(%2)")
            .arg(n(t::table), columns({n(t::orderId), n(t::settlementId), n(t::settlementType), time.arg(n(t::createdAt)),
                                       n(t::deviceId), n(t::amount), n(t::createdAt)})),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_settlement_day_mode ON %1(%2)")
            .arg(n(st::table), columns({n(st::settlementType), n(st::otherSettlementType), time.arg(n(st::createdAt)),
                                        n(st::deviceId), n(st::amount), n(st::cashOut), n(st::orderId), n(st::createdAt)})),
    };
}

// Fills the records from the orders still on the till (a file from before the records).
QStringList settlementUploadedFillSql()
{
    namespace st = db::OrderBillSettlement;
    namespace ot = db::OrderTable;
    namespace q = db::TillSyncQuiet;
    // The three statements have to run in this order and as a whole: the row in TillSyncQuiet
    // keeps the UPDATE from recording each touched order as changed, and the last statement lets
    // recording start again. A settlement is marked uploaded when it is no newer than its order's
    // last sync: with a sync at 2000, one made at 1500 is marked and one at 2500 is not. A missing
    // time counts as 0, so with an order not yet synced, 1500 <= 0 leaves the settlement unmarked.
    return {QStringLiteral("INSERT INTO %1 (%2) VALUES (1)").arg(n(q::table), n(q::active)),
            QStringLiteral("UPDATE %1 SET %2 = 1 WHERE CAST(IFNULL(%3, '0') AS INTEGER) <= CAST(IFNULL((SELECT o.%4 FROM %5 o "
                           "WHERE o.%6 = %1.%7), '0') AS INTEGER)")
                .arg(n(st::table), n(st::uploaded), n(st::createdAt), n(ot::orderSyncedAtTimestamp), n(ot::table), n(ot::orderId),
                     n(st::orderId)),
            QStringLiteral("DELETE FROM %1").arg(n(q::table))};
}

QStringList dayRecordFillSql()
{
    // An empty row prefix with a FROM clause turns the trigger's copy into one over the whole
    // table. The tender copy reads the settlements present now, so records of those already
    // deleted are neither brought back nor removed, and running it again changes nothing.
    return {tenderCopySql(QString(), QStringLiteral(" FROM ") + n(db::OrderBillSettlement::table)),
            orderCopySql(QString(), QStringLiteral(" FROM ") + n(db::OrderTable::table))};
}

}  // namespace tabrune::schema

namespace tabrune::schema {

// Running sums for the open day, one row per device, type and other type. The three key columns
// are NOT NULL and the writer stores '' for a missing value, because ON CONFLICT would not match a
// NULL key and a second row would appear. The sums are kept by adding and taking away, so a group
// whose tenders are all gone stays as a row with tenders 0 until the next refill; test tenders,
// not the REAL amounts, to tell that it is empty.
const TableDef& openDayTenderTotals()
{
    namespace k = db::OpenDayTenderTotals;
    static const TableDef def{k::table,
                              {
                                  {k::deviceKey, "TEXT NOT NULL"},
                                  {k::settlementType, "TEXT NOT NULL"},
                                  {k::otherSettlementType, "TEXT NOT NULL"},
                                  {k::amount, "REAL NOT NULL"},
                                  {k::cashOut, "REAL NOT NULL"},
                                  {k::tenders, "INTEGER NOT NULL"},
                                  {k::cashTip, "REAL NOT NULL"},
                                  {k::cardTip, "REAL NOT NULL"},
                              },
                              {{QStringLiteral("PRIMARY KEY (%1, %2, %3)")
                                    .arg(QLatin1String(k::deviceKey), QLatin1String(k::settlementType),
                                         QLatin1String(k::otherSettlementType))}}};
    return def;
}

const TableDef& openDayRoundOff()
{
    namespace k = db::OpenDayRoundOff;
    static const TableDef def{k::table, {{k::deviceKey, "TEXT PRIMARY KEY"}, {k::roundOff, "REAL NOT NULL"}}, {}};
    return def;
}

namespace {

// Fills the {names} of a statement of the open day's totals.
QString totalsSql(QString sql)
{
    namespace t = db::DayTenderRecord;
    namespace k = db::OpenDayTenderTotals;
    namespace r = db::OpenDayRoundOff;
    namespace st = db::OrderBillSettlement;
    namespace cu = db::CashUPTable;
    const std::pair<const char*, const char*> names[] = {
        // the day's tender records (t, p, x) and tips (d)
        {"{records}", t::table}, {"{orderId}", t::orderId}, {"{createdAt}", t::createdAt},
        {"{type}", t::settlementType}, {"{other}", t::otherSettlementType}, {"{amount}", t::amount},
        {"{cashOut}", t::cashOut}, {"{device}", t::deviceId},
        {"{tips}", db::DayOrderRecord::table}, {"{tipOrder}", db::DayOrderRecord::orderId},
        {"{tip}", db::DayOrderRecord::tipAmount},
        // the settlements still on the till (s, n, x) and their orders (o)
        {"{settlements}", st::table}, {"{sOrder}", st::orderId}, {"{sType}", st::settlementType},
        {"{sCreatedAt}", st::createdAt}, {"{sDevice}", st::deviceId},
        {"{orders}", db::OrderTable::table}, {"{oOrder}", db::OrderTable::orderId},
        {"{orderRoundOff}", db::OrderTable::orderRoundOffAmount},
        // the totals
        {"{totals}", k::table}, {"{key}", k::deviceKey}, {"{kType}", k::settlementType},
        {"{kOther}", k::otherSettlementType}, {"{kAmount}", k::amount}, {"{kCashOut}", k::cashOut},
        {"{tenders}", k::tenders}, {"{cashTip}", k::cashTip}, {"{cardTip}", k::cardTip},
        {"{roundOffs}", r::table}, {"{rKey}", r::deviceKey}, {"{roundOff}", r::roundOff},
        // the trading days
        {"{days}", cu::table}, {"{dayId}", cu::id}, {"{openedAt}", cu::dayOpeningAt}, {"{closing}", cu::dayClosing},
    };
    // The open day's opening, as the day's figures read it (a day without its time opened at 0);
    // none without an open day, and then nothing is after it.
    sql.replace(QLatin1String("{opened}"),
                QLatin1String("(SELECT IFNULL(CAST({openedAt} AS INTEGER), 0) FROM {days} WHERE {closing} = 'false' "
                              "ORDER BY {dayId} DESC LIMIT 1)"));
    // {opened} has to be replaced before this loop, since its text brings in {openedAt}, {days},
    // {closing} and {dayId}, which the loop then fills. The closing brace keeps names apart that
    // begin alike, such as {order...} ones. Text that has been through here already has no names
    // left, so passing it again, as the trigger builder does with its bodies, changes nothing.
    for (const auto& [name, column] : names)
        sql.replace(QLatin1String(name), QLatin1String(column));
    return sql;
}

// Adds (`sign` "") or takes away (`sign` "-") what the day's tender records of the orders
// `ofOrder` matches add to the totals. An order's tip is shared by what each of its tenders paid
// of all its tenders (any day, any till); the cash and card tenders of the day each carry their
// part.
QString tenderTotalsSql(const QString& sign, const QString& ofOrder)
{
    // The tender's order's tip over all its order paid (none without a tip or a payment), read by
    // the order: the statement costs the same per tender whatever the number of the day's orders.
    const QString share = QStringLiteral(
        "(SELECT CAST(d.{tip} AS REAL) / TOTAL(CAST(p.{amount} AS REAL)) FROM {tips} d JOIN {records} p ON "
        "p.{orderId} = d.{tipOrder} WHERE d.{tipOrder} = t.{orderId} AND CAST(d.{tip} AS REAL) > 0 "
        "HAVING TOTAL(CAST(p.{amount} AS REAL)) > 0)");
    // Take a tip of 10 on an order paid 60 in cash and 40 by card: the share is 10 / 100 = 0.1, so
    // the cash row gets cashTip 6 and the card row cardTip 4. If the card tender belongs to an
    // earlier day, the share stays 0.1 and the open day gets the 6 alone. TOTAL gives 0 where SUM
    // would give NULL, which the NOT NULL columns need. The "+" before CAST keeps SQLite from
    // using the time index, so the rows are found by order.
    return totalsSql(
        QStringLiteral(
            "INSERT INTO {totals} ({key}, {kType}, {kOther}, {kAmount}, {kCashOut}, {tenders}, {cashTip}, {cardTip}) "
            "SELECT IFNULL(t.{device}, ''), IFNULL(t.{type}, ''), IFNULL(t.{other}, ''), %1TOTAL(t.{amount}), "
            "%1TOTAL(t.{cashOut}), %1COUNT(*), "
            "%1TOTAL(CASE WHEN t.{type} = 'Cash' THEN CAST(t.{amount} AS REAL) * %3 END), "
            "%1TOTAL(CASE WHEN t.{type} = 'Card' THEN CAST(t.{amount} AS REAL) * %3 END) "
            "FROM {records} t WHERE %2 AND +CAST(t.{createdAt} AS INTEGER) > {opened} GROUP BY 1, 2, 3 "
            "ON CONFLICT ({key}, {kType}, {kOther}) DO UPDATE SET {kAmount} = {kAmount} + excluded.{kAmount}, "
            "{kCashOut} = {kCashOut} + excluded.{kCashOut}, {tenders} = {tenders} + excluded.{tenders}, "
            "{cashTip} = {cashTip} + excluded.{cashTip}, {cardTip} = {cardTip} + excluded.{cardTip};")
            .arg(sign, QString(ofOrder).replace(QLatin1Char('@'), QLatin1Char('t')), share));
}

// The same for the round-off of the orders `ofOrder` matches that the day's cash paid, of the
// settlements still on the till: an order counts once under '' when a cash tender without a
// device id paid it, else once under each device whose cash did.
QString roundOffTotalsSql(const QString& sign, const QString& ofOrder)
{
    // (The order's own rows are read by the order: "+" keeps the type and time off the indexes.)
    const QString dayCash = QStringLiteral("+@.{sType} = 'Cash' AND +CAST(@.{sCreatedAt} AS INTEGER) > {opened}");
    const auto as = [](QString sql, const char* alias) { return sql.replace(QLatin1String("@"), QLatin1String(alias)); };
    return totalsSql(QStringLiteral("INSERT INTO {roundOffs} ({rKey}, {roundOff}) "
                                    "SELECT q.k, %1TOTAL(o.{orderRoundOff}) FROM (SELECT DISTINCT s.{sOrder} id, "
                                    "IFNULL(s.{sDevice}, '') k FROM {settlements} s WHERE %2 AND %3) q JOIN {orders} o ON "
                                    "o.{oOrder} = q.id WHERE q.k = '' OR NOT EXISTS (SELECT 1 FROM {settlements} n WHERE "
                                    "n.{sOrder} = q.id AND %4 AND IFNULL(n.{sDevice}, '') = '') GROUP BY q.k "
                                    "ON CONFLICT ({rKey}) DO UPDATE SET {roundOff} = {roundOff} + excluded.{roundOff};")
                         .arg(sign, as(ofOrder, "s"), as(dayCash, "s"), as(dayCash, "n")));
}

}  // namespace

// Each change of a row the totals read takes away what its orders added before it and adds what
// they add after it (a BEFORE and an AFTER trigger): whatever the change (a tender, its void or
// refund, a record kept or dropped, a tip, a replaced row), the totals stay those of the rows as
// they are. An order with no tender of the open day adds nothing, and is skipped.
QStringList openDayTotalsSql()
{
    namespace t = db::DayTenderRecord;
    namespace st = db::OrderBillSettlement;
    namespace ot = db::OrderTable;
    QStringList out;
    struct Kept {
        const char* name;
        const char* table;
        const char* idColumn;  // the changed row's order id (before and after an update)
        QString event;
        bool roundOff;  // the round-off's rows, else the tender records'
    };
    const auto updateOf = [](std::initializer_list<const char*> columns) {
        QStringList names;
        for (const char* c : columns)
            names << QLatin1String(c);
        return QStringLiteral("UPDATE OF ") + names.join(QLatin1String(", "));
    };
    const QString insert = QStringLiteral("INSERT");
    const QString update = QStringLiteral("UPDATE");
    const QString remove = QStringLiteral("DELETE");
    // The tender and tip rows watch the day records, which the dayRecord triggers write; the cash
    // and round-off rows watch settlements and orders directly, because the round-off is read from
    // what is still on the till. The UPDATE OF lists name the columns the round-off depends on, so
    // marking a settlement uploaded, for one, does not recompute it. A column newly used in
    // roundOffTotalsSql() has to be added to its list.
    const Kept kept[] = {
        {"tender_insert", t::table, t::orderId, insert, false},
        {"tender_update", t::table, t::orderId, update, false},
        {"tender_delete", t::table, t::orderId, remove, false},
        {"tip_insert", db::DayOrderRecord::table, db::DayOrderRecord::orderId, insert, false},
        {"tip_update", db::DayOrderRecord::table, db::DayOrderRecord::orderId, update, false},
        {"tip_delete", db::DayOrderRecord::table, db::DayOrderRecord::orderId, remove, false},
        {"cash_insert", st::table, st::orderId, insert, true},
        {"cash_update", st::table, st::orderId, updateOf({st::orderId, st::settlementType, st::createdAt, st::deviceId}),
         true},
        {"cash_delete", st::table, st::orderId, remove, true},
        {"roundoff_insert", ot::table, ot::orderId, insert, true},
        {"roundoff_update", ot::table, ot::orderId, updateOf({ot::orderId, ot::orderRoundOffAmount}), true},
        {"roundoff_delete", ot::table, ot::orderId, remove, true},
    };
    for (const Kept& k : kept) {
        QStringList ids;
        // An update is neither insert nor remove, even as "UPDATE OF ...", so it collects both
        // ids. Both are needed: moving a tender from order A to B changes A's tip shares as well
        // as B's, so both orders are taken away before the change and added after it.
        if (k.event != insert)
            ids << QStringLiteral("OLD.") + QLatin1String(k.idColumn);
        if (k.event != remove)
            ids << QStringLiteral("NEW.") + QLatin1String(k.idColumn);
        // A tender record without an order id counts in the figures by mode: `IS` matches it.
        QStringList matches, open;
        for (const QString& id : ids) {
            matches << (k.roundOff ? QStringLiteral("@.{sOrder} = %1") : QStringLiteral("@.{orderId} IS %1")).arg(id);
            // Each trigger asks this at its own moment. For an order's first tender, 30 in cash,
            // the BEFORE trigger finds nothing and is skipped, and the AFTER trigger adds 30 and
            // one tender. For a second one of 20, BEFORE takes away 30 and 1, AFTER adds 50 and 2,
            // which leaves 50 and 2. The test must match what the totals count: if it were
            // narrower, one half of a pair could be skipped and the sums would drift.
            open << (k.roundOff ? QStringLiteral("EXISTS (SELECT 1 FROM {settlements} x WHERE x.{sOrder} = %1 AND "
                                                 "+x.{sType} = 'Cash' AND +CAST(x.{sCreatedAt} AS INTEGER) > {opened})")
                                : QStringLiteral("EXISTS (SELECT 1 FROM {records} x WHERE x.{orderId} IS %1 AND "
                                                 "+CAST(x.{createdAt} AS INTEGER) > {opened})"))
                        .arg(id);
        }
        // The parentheses are required: the totals statements join this with AND to the time
        // limit, and AND binds tighter than OR, so without them the OLD order's tenders of any day
        // would count.
        const QString ofOrder = QLatin1Char('(') + matches.join(QLatin1String(" OR ")) + QLatin1Char(')');
        // BEFORE runs with the table still unchanged and so takes away exactly what the order had
        // added; AFTER reads the new rows. Swapping the signs, or having one trigger without the
        // other, would break the balance.
        for (const auto& [when, sign] : {std::pair{"BEFORE", "-"}, std::pair{"AFTER", ""}}) {
            const QString body = k.roundOff ? roundOffTotalsSql(QLatin1String(sign), ofOrder)
                                            : tenderTotalsSql(QLatin1String(sign), ofOrder);
            out << totalsSql(QStringLiteral("CREATE TRIGGER IF NOT EXISTS openDayTotals_%1_%2 %3 %4 ON %5 WHEN %6 BEGIN %7 END")
                                 .arg(QLatin1String(k.name), QString::fromLatin1(when).toLower(), QLatin1String(when),
                                      k.event, QLatin1String(k.table), open.join(QLatin1String(" OR ")), body));
        }
    }
    // A day opened, closed, moved or removed: the totals are those of the open day, read again.
    const QString fill = openDayTotalsFillSql().join(QLatin1Char(' '));
    const QString days = QLatin1String(db::CashUPTable::table);
    // A change of the day moves the time limit for all orders at once, so these refill the totals
    // instead of adjusting them, and an AFTER trigger is enough. The update trigger fires only if
    // the state or the opening really differs; IS NOT also sees a change from or to NULL, where <>
    // would give NULL and skip it. The refill statements each end in a semicolon, which a trigger
    // body needs between them.
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS openDayTotals_day_insert AFTER INSERT ON %1 BEGIN %2 END").arg(days, fill)
        << totalsSql(QStringLiteral("CREATE TRIGGER IF NOT EXISTS openDayTotals_day_update AFTER UPDATE OF {closing}, {openedAt} "
                                    "ON {days} WHEN OLD.{closing} IS NOT NEW.{closing} OR OLD.{openedAt} IS NOT "
                                    "NEW.{openedAt} BEGIN %1 END")
                         .arg(fill))
        << QStringLiteral("CREATE TRIGGER IF NOT EXISTS openDayTotals_day_delete AFTER DELETE ON %1 BEGIN %2 END").arg(days, fill);
    return out;
}

// Rebuilds the totals from the rows as they stand, also inside the day triggers. Clearing both
// tables first is necessary because the inserts add to a row that exists: without it a second run
// would turn a cash total of 50 into 100. The condition "1" is true for each row, so the
// statements written for a single order cover the whole open day here. Without an open day both
// tables end up empty.
QStringList openDayTotalsFillSql()
{
    return {totalsSql(QStringLiteral("DELETE FROM {totals};")), totalsSql(QStringLiteral("DELETE FROM {roundOffs};")),
            tenderTotalsSql(QString(), QStringLiteral("1")), roundOffTotalsSql(QString(), QStringLiteral("1"))};
}

}  // namespace tabrune::schema
