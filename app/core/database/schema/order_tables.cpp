// The order tables: what the till keeps of an order until the back office has accepted it.
#include "core/database/schema/tables.h"

#include <utility>
#include <vector>

namespace tabrune::schema {

QString orderStatusCheck(const QString& column)
{
    return QStringLiteral(
               "CHECK(%1 IN ('Ordered', 'Accepted', 'Rejected', 'Preparing', 'Served', 'Ready', 'PickedUp', "
               "'Dispatched', 'Delivered', 'CancelByAdmin', 'CancelByRestaurant', 'CancelByCustomer', "
               "'CancelByPos', 'UndoOrderSettlement'))")
        .arg(column);
}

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

QString orderHistoryKeySql()
{
    namespace ot = db::OrderTable;
    return QStringLiteral("COALESCE(CAST(NULLIF(COALESCE(%1, %2), '') AS INTEGER), CAST(%3 AS INTEGER), 0)")
        .arg(QLatin1String(ot::orderSettledDateTime), QLatin1String(ot::modifiedAt), QLatin1String(ot::createdAt));
}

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
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3, %4, %5, %6, %7, %8, %9)")
        .arg(orderHistorySearchIndexName(), QLatin1String(ot::table), QLatin1String(ot::orderStatus), orderHistoryKeySql(),
             QLatin1String(ot::orderId1), QLatin1String(ot::sno), QLatin1String(ot::orderType), QLatin1String(ot::pointOfSale),
             QLatin1String(ot::deliveryProvider));
}

QStringList timeRangeIndexSql()
{
    const auto byTime = [](const char* column) { return QStringLiteral("CAST(%1 AS INTEGER)").arg(QLatin1String(column)); };
    namespace txn = db::accountTransactionTable;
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
        for (const Event e : {Event{"INSERT", "NEW"}, Event{"UPDATE", "NEW"}, Event{"DELETE", "OLD"}}) {
            const QString order = (ofLine ? viaLine : QStringLiteral("%1.orderId")).arg(QLatin1String(e.row));
            sql << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_%2_%3 AFTER %4 ON %2 %5BEGIN %6 END")
                       .arg(prefix, QLatin1String(table), QString::fromLatin1(e.name).toLower(), QLatin1String(e.name),
                            when.isEmpty() ? QString() : QStringLiteral("WHEN %1 ").arg(when), body.arg(order));
        }
    }
    return sql;
}

}  // namespace

QStringList tillSyncChangeSql()
{
    const QString changes = QString::fromLatin1(db::TillSyncChanges::table);
    const QString seqOrder = QString::fromLatin1(db::TillSyncChanges::orderId);
    QStringList sql{QStringLiteral("CREATE INDEX IF NOT EXISTS idx_%1_%2 ON %1 (%2)").arg(changes, seqOrder)};
    sql << orderRowTriggers(QStringLiteral("tillSync"),
                            {db::OrderTable::table, db::OrderItemTable::table, db::OrderTaxTable::table,
                             db::OrderBillSettlement::table, db::ItemTaxTable::table, db::ItemCustomizationTable::table},
                            QStringLiteral("NOT EXISTS (SELECT 1 FROM %1)").arg(QLatin1String(db::TillSyncQuiet::table)),
                            QStringLiteral("DELETE FROM %1 WHERE %2 = %3; INSERT INTO %1 (%2) SELECT %3 WHERE IFNULL(%3, '') != '';")
                                .arg(changes, seqOrder, QStringLiteral("%1")));
    return sql;
}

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
    return orderRowTriggers(QStringLiteral("outboxMark"),
                            {db::OrderItemTable::table, db::ItemTaxTable::table, db::ItemCustomizationTable::table}, QString(),
                            QStringLiteral("INSERT INTO %1 (%2, %3) SELECT %4, 1 WHERE IFNULL(%4, '') != '' "
                                           "ON CONFLICT(%2) DO UPDATE SET %3 = %3 + 1;")
                                .arg(QLatin1String(m::table), QLatin1String(m::orderId), QLatin1String(m::mark), QStringLiteral("%1")));
}

}  // namespace tabrune::schema

namespace tabrune::schema {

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
    return QStringLiteral("INSERT OR REPLACE INTO %1 (%2) SELECT %3%4;")
        .arg(n(t::table), into.join(QStringLiteral(", ")), taken.join(QStringLiteral(", ")), from);
}

// The same for the orders' tips (orders without an id are left out).
QString orderCopySql(const QString& row, const QString& from)
{
    namespace o = db::DayOrderRecord;
    namespace ot = db::OrderTable;
    return QStringLiteral("INSERT OR REPLACE INTO %1 (%2, %3) SELECT %4%5, %4%6%7 WHERE %4%5 IS NOT NULL;")
        .arg(n(o::table), n(o::orderId), n(o::tipAmount), row, n(ot::orderId), n(ot::tipAmount), from);
}

}  // namespace

QStringList dayRecordSql()
{
    namespace t = db::DayTenderRecord;
    namespace o = db::DayOrderRecord;
    namespace st = db::OrderBillSettlement;
    namespace ot = db::OrderTable;
    const QString tenders = n(t::table);
    const QString orders = n(o::table);
    const QString unlessKept = QStringLiteral("WHEN NOT EXISTS (SELECT 1 FROM %1) ").arg(n(db::DayRecordKeep::table));
    const QString newRow = QStringLiteral("NEW.");
    const QString tenderCopy = tenderCopySql(newRow, QString());
    const QString orderCopy = orderCopySql(newRow, QString());
    const QString trigger = QStringLiteral("CREATE TRIGGER IF NOT EXISTS dayRecord_%1_%2 AFTER %3 ON %4 %5BEGIN %6 END");
    const QString settlements = n(st::table);
    const QString orderTable = n(ot::table);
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
    return {QStringLiteral("INSERT INTO %1 (%2) VALUES (1)").arg(n(q::table), n(q::active)),
            QStringLiteral("UPDATE %1 SET %2 = 1 WHERE CAST(IFNULL(%3, '0') AS INTEGER) <= CAST(IFNULL((SELECT o.%4 FROM %5 o "
                           "WHERE o.%6 = %1.%7), '0') AS INTEGER)")
                .arg(n(st::table), n(st::uploaded), n(st::createdAt), n(ot::orderSyncedAtTimestamp), n(ot::table), n(ot::orderId),
                     n(st::orderId)),
            QStringLiteral("DELETE FROM %1").arg(n(q::table))};
}

QStringList dayRecordFillSql()
{
    return {tenderCopySql(QString(), QStringLiteral(" FROM ") + n(db::OrderBillSettlement::table)),
            orderCopySql(QString(), QStringLiteral(" FROM ") + n(db::OrderTable::table))};
}

}  // namespace tabrune::schema
