// Catalogue and venue tables: what the till downloads and keeps so it can sell while offline.
#include "core/database/schema/tables.h"

namespace tabrune::schema {

namespace {

TableDef documentTable(const char* name, const char* key, const char* keyDecl, const char* column,
                       const char* columnDecl)
{
    return TableDef{QString::fromLatin1(name), {{key, keyDecl}, {column, columnDecl}}, {}};
}

}  // namespace

const TableDef& tableList()
{
    static const TableDef def =
        documentTable("table_List", "recordID", "INTEGER PRIMARY KEY AUTOINCREMENT", "jsonTableData", "TEXT");
    return def;
}

const TableDef& restaurentList()
{
    static const TableDef def =
        documentTable("restaurent_List", "recordID", "INTEGER PRIMARY KEY AUTOINCREMENT", "jsonTableData", "TEXT");
    return def;
}

const TableDef& restaurentDetail()
{
    static const TableDef def = documentTable("restaurent_Detail", "recordID", "INTEGER PRIMARY KEY AUTOINCREMENT",
                                              "jsonRestaurentData", "TEXT");
    return def;
}

const TableDef& menuUpdateTimestamp()
{
    static const TableDef def = documentTable("menuUpdateTimestamp", "recordID",
                                              "INTEGER PRIMARY KEY AUTOINCREMENT", "menuTimeStamp", "TEXT");
    return def;
}

const TableDef& isdCode()
{
    static const TableDef def = documentTable("isdCode", "uuid", "TEXT PRIMARY KEY", "isdCodeList", "TEXT");
    return def;
}

const TableDef& tokenPrefix()
{
    static const TableDef def = documentTable("tokenPrefix", "uuid", "TEXT PRIMARY KEY", "tokenPrefixList", "TEXT");
    return def;
}

const TableDef& menuBuilderTable()
{
    static const TableDef def =
        documentTable("menuBuilderTable", "id", "TEXT PRIMARY KEY", "menuBuilderCheck", "TEXT NOT NULL");
    return def;
}

const TableDef& loginUser()
{
    static const TableDef def{QStringLiteral("loginUser"),
                              {
                                  {"uuid", "TEXT PRIMARY KEY"},
                                  {"firstName", "TEXT"},
                                  {"lastName", "TEXT"},
                                  {"username", "TEXT"},
                                  {"photoImageUrl", "TEXT"},
                                  {"employeeType", "TEXT"},
                                  {"lockCode", "TEXT"},
                              },
                              {}};
    return def;
}

const TableDef& lockTable()
{
    static const TableDef def{QStringLiteral("lock_Table"),
                              {
                                  {"lockId", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {"characterSeq", "TEXT"},
                                  {"characterImageUrl", "TEXT"},
                              },
                              {}};
    return def;
}

const TableDef& currencyTable()
{
    static const TableDef def{QStringLiteral("currencyTable"),
                              {
                                  {"uuid", "TEXT PRIMARY KEY"},
                                  {"posOrderId", "INTEGER"},
                                  {"currencyTitle", "TEXT"},
                                  {"currencySubUnitTitle", "TEXT"},
                                  {"unitSubdivision", "INTEGER"},
                                  {"currencyCode", "TEXT"},
                                  {"currencySymbol", "TEXT"},
                                  {"roundOffFactor", "INTEGER"},
                              },
                              {}};
    return def;
}

const TableDef& dietaryTable()
{
    static const TableDef def{QStringLiteral("dietaryTable"),
                              {
                                  {"dietKey", "TEXT PRIMARY KEY"},
                                  {"dietValue", "TEXT"},
                                  {"dietLabel", "TEXT"},
                              },
                              {}};
    return def;
}

const TableDef& timingGroup()
{
    static const TableDef def{QStringLiteral("timingGroup"), {{"uuid", "TEXT PRIMARY KEY"}, {"title", "TEXT"}}, {}};
    return def;
}

const TableDef& timingDetails()
{
    static const TableDef def{QStringLiteral("timingDetails"),
                              {
                                  {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {"groupUuid", "TEXT"},
                                  {"day", "TEXT"},
                                  {"startTimeStamp", "INTEGER"},
                                  {"endTimeStamp", "INTEGER"},
                              },
                              {{"FOREIGN KEY (groupUuid) REFERENCES timingGroup(uuid) ON DELETE CASCADE"}}};
    return def;
}

const TableDef& taxDetails()
{
    static const TableDef def{QStringLiteral("taxDetails"),
                              {
                                  {"uuid", "TEXT PRIMARY KEY"},
                                  {"taxTitle", "TEXT"},
                                  {"taxDescription", "TEXT"},
                                  {"taxPercentage", "INTEGER"},
                              },
                              {}};
    return def;
}

const TableDef& printerTable()
{
    static const TableDef def{QStringLiteral("PrinterTable"),
                              {
                                  {"id", "TEXT PRIMARY KEY"},
                                  {"name", "TEXT NOT NULL"},
                                  {"defaultPrinter", "INTEGER NOT NULL"},
                                  {"ipAddress", "TEXT"},
                              },
                              {}};
    return def;
}

const TableDef& paymentTypeTable()
{
    static const TableDef def{QStringLiteral("PaymentTypeTable"),
                              {
                                  {"paymentKey", "TEXT PRIMARY KEY"},
                                  {"paymentValue", "TEXT NOT NULL"},
                                  {"paymentLabel", "TEXT NOT NULL"},
                              },
                              {}};
    return def;
}

const TableDef& surchargeTable()
{
    static const TableDef def{QStringLiteral("SurchargeTable"),
                              {
                                  {"surId", "TEXT PRIMARY KEY"},
                                  {"surTitle", "TEXT NOT NULL"},
                                  {"surAvailableAllDay", "TEXT NOT NULL"},
                                  {"surDateStamp", "INTEGER"},
                                  {"surStartTime", "INTEGER"},
                                  {"surEndTime", "INTEGER"},
                                  {"surPercentage", "REAL"},
                              },
                              {}};
    return def;
}

const TableDef& complementaryHead()
{
    static const TableDef def{QStringLiteral("complementaryHead"),
                              {
                                  {"id", "TEXT PRIMARY KEY"},
                                  {"columnKey", "TEXT NOT NULL"},
                                  {"columnValue", "TEXT NOT NULL"},
                                  {"columnLabel", "TEXT"},
                              },
                              {}};
    return def;
}

const TableDef& menuStructure()
{
    static const TableDef def{QStringLiteral("MenuStructure"),
                              {
                                  {"uuid", "TEXT PRIMARY KEY"},
                                  {"title", "TEXT"},
                                  {"sortOrder", "INTEGER"},
                              },
                              {}};
    return def;
}

const TableDef& customerRequestTypes()
{
    static const TableDef def{QStringLiteral("CustomerRequestTypes"),
                              {
                                  {"key", "TEXT PRIMARY KEY"},
                                  {"label", "TEXT"},
                                  {"icon", "TEXT"},
                                  {"sortIndex", "INTEGER"},
                              },
                              {}};
    return def;
}

const TableDef& deliveryProviderTable()
{
    static const TableDef def{QStringLiteral("DeliveryProviderTable"),
                              {
                                  {"uuid", "TEXT PRIMARY KEY"},
                                  {"title", "TEXT"},
                                  {"availabilityList", "TEXT"},
                                  {"menuId", "TEXT"},
                                  {"menuTitle", "TEXT"},
                              },
                              {}};
    return def;
}

const TableDef& deliveryProviderMenuItemTable()
{
    static const TableDef def{QStringLiteral("DeliveryProviderMenuItemTable"),
                              {
                                  {"menuId", "TEXT NOT NULL"},
                                  {"itemUuid", "TEXT NOT NULL"},
                                  {"categoryTitle", "TEXT"},
                                  {"subCategoryTitle", "TEXT"},
                                  {"categorySequence", "INTEGER"},
                                  {"subCategorySequence", "INTEGER"},
                                  {"itemSequence", "INTEGER"},
                              },
                              {{"PRIMARY KEY (menuId, itemUuid, subCategoryTitle)"}}};
    return def;
}

QString deliveryProviderMenuIndexSql()
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS idx_dpmi_menu ON DeliveryProviderMenuItemTable(menuId)");
}

const TableDef& categoryTable()
{
    static const TableDef def{QStringLiteral("categoryTable"),
                              {
                                  {"uuid", "TEXT PRIMARY KEY"},
                                  {"parentCategoryUuid", "TEXT"},
                                  {"itemType", "TEXT"},
                                  {"title", "TEXT"},
                                  {"description", "TEXT"},
                                  {"sortOrder", "INTEGER"},
                                  {"splitBill", "INTEGER"},
                                  {"availabilities", "TEXT"},
                                  {"availableAllTime", "INTEGER"},
                                  {"timingGroupUuid", "TEXT"},
                                  {"taxUuids", "TEXT"},
                                  {"categoryIconUrl", "TEXT"},
                                  {"categoryImageUrls", "TEXT"},
                                  {"categoryType", "TEXT"},
                              },
                              {}};
    return def;
}

const TableDef& itemTable()
{
    static const TableDef def{QStringLiteral("itemTable"),
                              {
                                  {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {"uuid", "TEXT"},
                                  {"itemType", "TEXT"},
                                  {"parentCategoryUuid", "TEXT"},
                                  {"subCategoryUuid", "TEXT"},
                                  {"title", "TEXT"},
                                  {"description", "TEXT"},
                                  {"vegNonVeg", "TEXT"},
                                  {"imageSize", "TEXT"},
                                  {"itemImageUrl", "TEXT"},
                                  {"itemImageUrls", "TEXT"},
                                  {"sticker", "TEXT"},
                                  {"dietary", "TEXT NULL"},
                                  {"condimentList", "TEXT NULL"},
                                  {"availableAllTime", "INTEGER"},
                                  {"timingGroupUuid", "TEXT"},
                                  {"offerApplicable", "TEXT"},
                                  {"maximumRetailPrice", "REAL"},
                                  {"aggregateTaxPercentage", "REAL"},
                                  {"taxUuids", "TEXT"},
                                  {"availabilityPrices", "TEXT"},
                                  {"recipeUuid", "TEXT"},
                                  {"unitOfMeasurementUuid", "TEXT"},
                                  {"itemCustomizationUuids", "TEXT"},
                                  {"aggregatorAvailabilityPrices", "TEXT"},
                                  {"stealDealItemType", "TEXT"},
                                  {"buyingUnit", "TEXT"},
                                  {"quantity", "INTEGER"},
                                  {"consumableUnit", "TEXT"},
                                  {"consumableUnitPostfix", "TEXT"},
                                  {"shortDescription", "TEXT"},
                                  {"printerId", "TEXT NULL"},
                                  {"comboItemUuids", "TEXT"},
                                  {"parentCategory", "TEXT"},
                                  {"childCategory", "TEXT"},
                                  {"itemSequenceNo", "INTEGER"},
                                  {"removeItemIngredientList", "TEXT NULL"},
                                  {"dishPreparationTime", "REAL", 10},
                              },
                              {}};
    return def;
}

const TableDef& customizationTable()
{
    static const TableDef def{QStringLiteral("customizationTable"),
                              {
                                  {"uuid", "TEXT PRIMARY KEY"},
                                  {"title", "TEXT"},
                                  {"description", "TEXT"},
                                  {"sortOrder", "INTEGER"},
                                  {"iconUrl", "TEXT"},
                                  {"customizationType", "TEXT"},
                                  {"minimumSelection", "INTEGER"},
                                  {"maximumSelection", "INTEGER"},
                              },
                              {}};
    return def;
}

const TableDef& customizationOptionsTable()
{
    static const TableDef def{
        QStringLiteral("customizationOptionsTable"),
        {
            {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
            {"customizationUuid", "TEXT NOT NULL"},
            {"sequenceNumber", "INTEGER"},
            {"title", "TEXT"},
            {"price", "REAL"},
            {"active", "INTEGER"},
            {"iconUrl", "TEXT"},
        },
        {{"UNIQUE (customizationUuid, sequenceNumber)"},
         {"FOREIGN KEY (customizationUuid) REFERENCES customizationTable(uuid) ON DELETE CASCADE"}}};
    return def;
}

const TableDef& couponTable()
{
    // Before version 61 the discount kinds were held to fixed lists; the back office owns them now.
    static const TableDef def{
        QStringLiteral("couponTable"),
        {
            {"uuid", "TEXT PRIMARY KEY"},
            {"title", "TEXT"},
            {"description", "TEXT"},
            {"startDate", "INTEGER"},
            {"endDate", "INTEGER"},
            {"discountType", "TEXT", 0,
             "TEXT CHECK(discountType IN ('None', 'PercentageDiscount', 'FlatDiscount'))", 61},
            {"minOrderValue", "REAL"},
            {"discountValue", "REAL"},
            {"maxDiscountAmount", "REAL"},
            {"maxUsePerUser", "INTEGER"},
            {"availabilityList", "TEXT"},
            {"couponCode", "TEXT"},
            {"freeItemUuid", "TEXT"},
            {"discountOn", "TEXT", 0, "TEXT CHECK(discountOn IN ('None', 'ItemDiscount', 'CategoryDiscount'))", 61},
            {"applicableOnUuids", "TEXT"},
            {"postTaxCalculation", "INTEGER CHECK(postTaxCalculation IN (0, 1))"},
        },
        {}};
    return def;
}

}  // namespace tabrune::schema
