// The order tables: what the till keeps of an order until the back office has accepted it.
#include "core/database/schema/tables.h"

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
        QStringLiteral("OrderTable"),
        {
            {"serNo", "INTEGER PRIMARY KEY AUTOINCREMENT"},
            {"sno", "INTEGER"},
            {"tillName", "TEXT"},
            {"tillUuid", "TEXT"},
            {"orderId", "TEXT UNIQUE"},
            {"pointOfSale", "TEXT CHECK(pointOfSale IN ('PosApp', 'WaiterApp', 'KioskApp'))"},
            {"orderType", "TEXT CHECK(orderType IN ('HomeDelivery', 'DineIn', 'TakeAway', 'StealDeal'))"},
            {"deliveryProvider", "TEXT", 37},
            {"orderStatus", "TEXT " + orderStatusCheck(QStringLiteral("orderStatus"))},
            {"tableUuid", "TEXT"},
            {"cookingInstruction", "TEXT"},
            {"orderSubTotal", "REAL"},
            {"orderTaxTotal", "TEXT"},
            {"orderTaxDiscountAmount", "INTEGER"},
            {"couponCodeUuid", "TEXT"},
            {"couponCode", "TEXT"},
            {"discountType", "TEXT"},
            {"discountValue", "REAL"},
            {"couponDiscountAmount", "REAL"},
            {"orderRoundOffAmount", "INTEGER"},
            {"orderTotal", "REAL"},
            {"complementary", "TEXT"},
            {"complementaryHeadNote", "TEXT"},
            {"orderSettledDateTime", "INTEGER"},
            {"orderBillPrintCount", "INTEGER"},
            {"orderRejectionCancellationNote", "TEXT"},
            {"orderPunchSeqNumber", "INT"},
            {"covers", "INT"},
            {"customerName", "TEXT"},
            {"userUuid", "TEXT"},
            {"paymentStatus", "TEXT CHECK(paymentStatus IN ('Pending', 'Completed', 'Failed', 'Refunded', 'Hold'))"},
            {"paymentType", "TEXT"},
            {"createdAt", "TEXT"},
            {"modifiedAt", "TEXT"},
            {"paymentRecord", "TEXT"},
            {"accountId", "TEXT"},
            {"tableInstruction", "TEXT"},
            {"isOrderSchedule", "TEXT"},
            {"scheduleDateTimestamp", "TEXT"},
            {"orderId1", "TEXT"},
            {"fyInvoiceNumber", "TEXT"},
            {"orderSurchargeAmount", "REAL"},
            {"orderSyncedAtTimestamp", "TEXT"},
            {"empUuid", "TEXT"},
            {"orderStatusViaKDS", "TEXT"},
            {"customerUuid", "TEXT"},
            {"customerAddressUuid", "TEXT"},
            {"isDeletedKotItem", "TEXT"},
            {"undoSettlement", "TEXT"},
            {"mobileNumber", "TEXT"},
            {"tipAmount", "REAL"},
            {"tipFlag", "TEXT"},
            {"tipTitle", "TEXT"},
            {"tipPercentage", "REAL"},
            {"kdsServedStatus", "TEXT DEFAULT ''", 11},
            {"kdsDeviceIp", "TEXT DEFAULT ''", 11},
            {"tokenNumber", "TEXT DEFAULT ''", 15},
        },
        {}};
    return def;
}

const TableDef& orderItemTable()
{
    static const TableDef def{
        QStringLiteral("OrderItemTable"),
        {
            {"itemId", "INTEGER PRIMARY KEY AUTOINCREMENT"},
            {"localItemId", "TEXT"},
            {"orderId", "TEXT"},
            {"itemUuid", "TEXT"},
            {"miscUuid", "TEXT"},
            {"orderCreatedByUserUuid", "TEXT"},
            {"orderItemStatus", "TEXT CHECK(orderItemStatus IN ('Pending', 'Accepted', 'Ready', 'Rejected', 'Deleted'))"},
            {"quantity", "INT"},
            {"itemSpecialInstruction", "TEXT"},
            {"itemPrice", "REAL"},
            {"itemDiscount", "REAL DEFAULT 0.0"},
            {"itemTotalTax", "TEXT"},
            {"itemTaxDiscount", "REAL DEFAULT 0.0"},
            {"itemTotalPrice", "TEXT"},
            {"createdAt", "TEXT"},
            {"modifiedAt", "TEXT"},
            {"punchAt", "TEXT"},
            {"itemSequenceNo", "INT"},
            {"lanPending", "INTEGER DEFAULT 0", 62},
            {"itemTitle", "TEXT"},
            {"pack", "TEXT"},
            {"deleteFlag", "TEXT"},
            {"parentCategoryId", "TEXT"},
            {"parentTitle", "TEXT"},
            {"subCategoryId", "TEXT"},
            {"subTitle", "TEXT"},
            {"itemType", "TEXT"},
            {"description", "TEXT"},
            {"vegNonVeg", "TEXT"},
            {"imageSize", "TEXT"},
            {"itemImageUrl", "TEXT"},
            {"itemImageUrls", "TEXT"},
            {"sticker", "TEXT"},
            {"offerApplicable", "TEXT"},
            {"maximumRetailPrice", "REAL"},
            {"printerId", "TEXT"},
            {"isKotPrint", "TEXT"},
            {"isKotSend", "TEXT"},
            {"itemServeType", "TEXT"},
            {"itemSurchargeAmount", "REAL"},
            {"aggregateTaxPercentage", "REAL"},
            {"itemBumped", "TEXT"},
            {"removeItemIngredientList", "TEXT"},
            {"miscellaneousItem", "TEXT"},
        },
        {{"FOREIGN KEY (orderId) REFERENCES OrderTable(orderId)"}}};
    return def;
}

const TableDef& itemCustomizationTable()
{
    static const TableDef def{QStringLiteral("ItemCustomizationTable"),
                              {
                                  {"customizationId", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {"itemId", "INTEGER"},
                                  {"localItemId", "TEXT"},
                                  {"optionItems", "TEXT"},
                              },
                              {{"FOREIGN KEY (itemId) REFERENCES OrderItemTable(itemId)"}}};
    return def;
}

const TableDef& itemTaxTable()
{
    static const TableDef def{QStringLiteral("ItemTaxTable"),
                              {
                                  {"taxId", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {"itemId", "INTEGER"},
                                  {"localItemId", "TEXT"},
                                  {"taxUuid", "TEXT"},
                                  {"taxTitle", "TEXT"},
                                  {"taxDescription", "TEXT"},
                                  {"taxPercentage", "REAL"},
                                  {"taxAmount", "REAL"},
                                  {"taxDiscountAmount", "REAL"},
                              },
                              {{"FOREIGN KEY (itemId) REFERENCES OrderItemTable(itemId)"}}};
    return def;
}

const TableDef& orderTaxTable()
{
    static const TableDef def{QStringLiteral("OrderTaxTable"),
                              {
                                  {"taxId", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {"orderId", "TEXT"},
                                  {"taxUuid", "TEXT"},
                                  {"taxTitle", "TEXT"},
                                  {"taxDescription", "TEXT"},
                                  {"taxPercentage", "TEXT"},
                                  {"taxAmount", "TEXT"},
                                  {"taxDiscountAmount", "INTEGER"},
                              },
                              {{"FOREIGN KEY (orderId) REFERENCES OrderTable(orderId)"}}};
    return def;
}

const TableDef& orderStatusLogTable()
{
    static const TableDef def{QStringLiteral("OrderStatusLogTable"),
                              {
                                  {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {"orderId", "TEXT"},
                                  {"sequenceNumber", "INTEGER"},
                                  {"orderStatus", "TEXT " + orderStatusCheck(QStringLiteral("orderStatus"))},
                                  {"modifiedAtTimestamp", "INTEGER"},
                              },
                              {{"FOREIGN KEY (orderId) REFERENCES OrderTable(orderId)"}}};
    return def;
}

const TableDef& orderAuditLogTable()
{
    static const TableDef def{QStringLiteral("OrderAuditLogTable"),
                              {
                                  {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {"orderId", "TEXT"},
                                  {"localOrderId", "TEXT"},
                                  {"action", "TEXT"},
                                  {"orderStatus", "TEXT"},
                                  {"employeeUuid", "TEXT"},
                                  {"note", "TEXT"},
                                  {"timestamp", "INTEGER"},
                              },
                              {}};
    return def;
}

const TableDef& orderBillSettlement()
{
    static const TableDef def{
        QStringLiteral("OrderBillSettlement"),
        {
            {"orderBillSettlementId", "INTEGER PRIMARY KEY AUTOINCREMENT"},
            {"seqId", "INTEGER"},
            {"createdAt", "TEXT"},
            {"settlementSection", "TEXT CHECK(settlementSection IN ('Split', 'Item', 'Partial', 'Remainder'))"},
            {"settlementType", "TEXT CHECK(settlementType IN ('Cash', 'Card', 'Account', 'Complementary', 'Other'))"},
            {"otherSettlementType", "TEXT"},
            {"amount", "REAL"},
            {"paymentTransactionId", "TEXT"},
            {"accountId", "TEXT"},
            {"accountTransactionId", "TEXT"},
            {"complementaryHead", "TEXT"},
            {"complementaryNote", "TEXT"},
            {"localOrderItemIds", "TEXT"},
            {"orderId", "TEXT"},
            {"paymentStatus", "TEXT"},
            {"cashIn", "REAL"},
            {"cashOut", "REAL"},
            {"employeeUuid", "TEXT"},
        },
        {{"FOREIGN KEY (orderId) REFERENCES OrderTable(orderId)"}}};
    return def;
}

const TableDef& orderDeliveryAddress()
{
    static const TableDef def{QStringLiteral("OrderDeliveryAddress"),
                              {
                                  {"orderId", "TEXT PRIMARY KEY"},
                                  {"serverOrderId", "TEXT"},
                                  {"address", "TEXT NOT NULL"},
                                  {"createdAt", "TEXT NOT NULL"},
                              },
                              {}};
    return def;
}

QString orderDeliveryAddressIndexSql()
{
    return QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_order_delivery_address_server ON OrderDeliveryAddress(serverOrderId)");
}

const TableDef& recordTable()
{
    static const TableDef def{QStringLiteral("recordTable"),
                              {
                                  {"uuid", "TEXT PRIMARY KEY"},
                                  {"posOrderId", "INTEGER"},
                              },
                              {}};
    return def;
}

}  // namespace tabrune::schema
