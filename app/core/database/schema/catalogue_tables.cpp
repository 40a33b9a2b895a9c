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
        documentTable(db::table_List::table, db::table_List::recordID, "INTEGER PRIMARY KEY AUTOINCREMENT", db::table_List::jsonTableData, "TEXT");
    return def;
}

const TableDef& restaurentList()
{
    static const TableDef def =
        documentTable(db::restaurent_List::table, db::restaurent_List::recordID, "INTEGER PRIMARY KEY AUTOINCREMENT", db::restaurent_List::jsonTableData, "TEXT");
    return def;
}

const TableDef& restaurentDetail()
{
    static const TableDef def = documentTable(db::restaurent_Detail::table, db::restaurent_Detail::recordID, "INTEGER PRIMARY KEY AUTOINCREMENT", db::restaurent_Detail::jsonRestaurentData, "TEXT");
    return def;
}

const TableDef& menuUpdateTimestamp()
{
    static const TableDef def = documentTable(db::menuUpdateTimestamp::table, db::menuUpdateTimestamp::recordID, "INTEGER PRIMARY KEY AUTOINCREMENT", db::menuUpdateTimestamp::menuTimeStamp, "TEXT");
    return def;
}

const TableDef& isdCode()
{
    static const TableDef def = documentTable(db::isdCode::table, db::isdCode::uuid, "TEXT PRIMARY KEY", db::isdCode::isdCodeList, "TEXT");
    return def;
}

const TableDef& tokenPrefix()
{
    static const TableDef def = documentTable(db::tokenPrefix::table, db::tokenPrefix::uuid, "TEXT PRIMARY KEY", db::tokenPrefix::tokenPrefixList, "TEXT");
    return def;
}

const TableDef& menuBuilderTable()
{
    static const TableDef def =
        documentTable(db::menuBuilderTable::table, db::menuBuilderTable::id, "TEXT PRIMARY KEY", db::menuBuilderTable::menuBuilderCheck, "TEXT NOT NULL");
    return def;
}

const TableDef& loginUser()
{
    static const TableDef def{db::loginUser::table,
                              {
                                  {db::loginUser::uuid, "TEXT PRIMARY KEY"},
                                  {db::loginUser::firstName, "TEXT"},
                                  {db::loginUser::lastName, "TEXT"},
                                  {db::loginUser::username, "TEXT"},
                                  {db::loginUser::photoImageUrl, "TEXT"},
                                  {db::loginUser::employeeType, "TEXT"},
                                  {db::loginUser::lockCode, "TEXT"},
                              },
                              {}};
    return def;
}

const TableDef& lockTable()
{
    static const TableDef def{db::lock_Table::table,
                              {
                                  {db::lock_Table::lockId, "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {db::lock_Table::characterSeq, "TEXT"},
                                  {db::lock_Table::characterImageUrl, "TEXT"},
                              },
                              {}};
    return def;
}

const TableDef& currencyTable()
{
    static const TableDef def{db::currencyTable::table,
                              {
                                  {db::currencyTable::uuid, "TEXT PRIMARY KEY"},
                                  {db::currencyTable::posOrderId, "INTEGER"},
                                  {db::currencyTable::currencyTitle, "TEXT"},
                                  {db::currencyTable::currencySubUnitTitle, "TEXT"},
                                  {db::currencyTable::unitSubdivision, "INTEGER"},
                                  {db::currencyTable::currencyCode, "TEXT"},
                                  {db::currencyTable::currencySymbol, "TEXT"},
                                  {db::currencyTable::roundOffFactor, "INTEGER"},
                              },
                              {}};
    return def;
}

const TableDef& dietaryTable()
{
    static const TableDef def{db::dietaryTable::table,
                              {
                                  {db::dietaryTable::dietKey, "TEXT PRIMARY KEY"},
                                  {db::dietaryTable::dietValue, "TEXT"},
                                  {db::dietaryTable::dietLabel, "TEXT"},
                              },
                              {}};
    return def;
}

const TableDef& timingGroup()
{
    static const TableDef def{db::timingGroup::table, {{db::timingGroup::uuid, "TEXT PRIMARY KEY"}, {db::timingGroup::title, "TEXT"}}, {}};
    return def;
}

const TableDef& timingDetails()
{
    static const TableDef def{db::timingDetails::table,
                              {
                                  {db::timingDetails::id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {db::timingDetails::groupUuid, "TEXT"},
                                  {db::timingDetails::day, "TEXT"},
                                  {db::timingDetails::startTimeStamp, "INTEGER"},
                                  {db::timingDetails::endTimeStamp, "INTEGER"},
                              },
                              {{"FOREIGN KEY (groupUuid) REFERENCES timingGroup(uuid) ON DELETE CASCADE"}}};
    return def;
}

const TableDef& taxDetails()
{
    static const TableDef def{db::taxDetails::table,
                              {
                                  {db::taxDetails::uuid, "TEXT PRIMARY KEY"},
                                  {db::taxDetails::taxTitle, "TEXT"},
                                  {db::taxDetails::taxDescription, "TEXT"},
                                  {db::taxDetails::taxPercentage, "INTEGER"},
                              },
                              {}};
    return def;
}

const TableDef& printerTable()
{
    static const TableDef def{db::PrinterTable::table,
                              {
                                  {db::PrinterTable::id, "TEXT PRIMARY KEY"},
                                  {db::PrinterTable::name, "TEXT NOT NULL"},
                                  {db::PrinterTable::defaultPrinter, "INTEGER NOT NULL"},
                                  {db::PrinterTable::ipAddress, "TEXT"},
                              },
                              {}};
    return def;
}

const TableDef& paymentTypeTable()
{
    static const TableDef def{db::PaymentTypeTable::table,
                              {
                                  {db::PaymentTypeTable::paymentKey, "TEXT PRIMARY KEY"},
                                  {db::PaymentTypeTable::paymentValue, "TEXT NOT NULL"},
                                  {db::PaymentTypeTable::paymentLabel, "TEXT NOT NULL"},
                              },
                              {}};
    return def;
}

const TableDef& surchargeTable()
{
    static const TableDef def{db::SurchargeTable::table,
                              {
                                  {db::SurchargeTable::surId, "TEXT PRIMARY KEY"},
                                  {db::SurchargeTable::surTitle, "TEXT NOT NULL"},
                                  {db::SurchargeTable::surAvailableAllDay, "TEXT NOT NULL"},
                                  {db::SurchargeTable::surDateStamp, "INTEGER"},
                                  {db::SurchargeTable::surStartTime, "INTEGER"},
                                  {db::SurchargeTable::surEndTime, "INTEGER"},
                                  {db::SurchargeTable::surPercentage, "REAL"},
                              },
                              {}};
    return def;
}

const TableDef& complementaryHead()
{
    static const TableDef def{db::complementaryHead::table,
                              {
                                  {db::complementaryHead::id, "TEXT PRIMARY KEY"},
                                  {db::complementaryHead::columnKey, "TEXT NOT NULL"},
                                  {db::complementaryHead::columnValue, "TEXT NOT NULL"},
                                  {db::complementaryHead::columnLabel, "TEXT"},
                              },
                              {}};
    return def;
}

const TableDef& menuStructure()
{
    static const TableDef def{db::MenuStructure::table,
                              {
                                  {db::MenuStructure::uuid, "TEXT PRIMARY KEY"},
                                  {db::MenuStructure::title, "TEXT"},
                                  {db::MenuStructure::sortOrder, "INTEGER"},
                              },
                              {}};
    return def;
}

const TableDef& customerRequestTypes()
{
    static const TableDef def{db::CustomerRequestTypes::table,
                              {
                                  {db::CustomerRequestTypes::key, "TEXT PRIMARY KEY"},
                                  {db::CustomerRequestTypes::label, "TEXT"},
                                  {db::CustomerRequestTypes::icon, "TEXT"},
                                  {db::CustomerRequestTypes::sortIndex, "INTEGER"},
                              },
                              {}};
    return def;
}

const TableDef& deliveryProviderTable()
{
    static const TableDef def{db::DeliveryProviderTable::table,
                              {
                                  {db::DeliveryProviderTable::uuid, "TEXT PRIMARY KEY"},
                                  {db::DeliveryProviderTable::title, "TEXT"},
                                  {db::DeliveryProviderTable::availabilityList, "TEXT"},
                                  {db::DeliveryProviderTable::menuId, "TEXT"},
                                  {db::DeliveryProviderTable::menuTitle, "TEXT"},
                              },
                              {}};
    return def;
}

const TableDef& deliveryProviderMenuItemTable()
{
    static const TableDef def{db::DeliveryProviderMenuItemTable::table,
                              {
                                  {db::DeliveryProviderMenuItemTable::menuId, "TEXT NOT NULL"},
                                  {db::DeliveryProviderMenuItemTable::itemUuid, "TEXT NOT NULL"},
                                  {db::DeliveryProviderMenuItemTable::categoryTitle, "TEXT"},
                                  {db::DeliveryProviderMenuItemTable::subCategoryTitle, "TEXT"},
                                  {db::DeliveryProviderMenuItemTable::categorySequence, "INTEGER"},
                                  {db::DeliveryProviderMenuItemTable::subCategorySequence, "INTEGER"},
                                  {db::DeliveryProviderMenuItemTable::itemSequence, "INTEGER"},
                              },
                              // Two categories of one provider menu may hold the same item: the category title is
                              // part of the key since version 73.
                              {{"PRIMARY KEY (menuId, itemUuid, subCategoryTitle)", 0, 72},
                               {"PRIMARY KEY (menuId, itemUuid, categoryTitle, subCategoryTitle)", 73}}};
    return def;
}

QString deliveryProviderMenuIndexSql()
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS idx_dpmi_menu ON DeliveryProviderMenuItemTable(menuId)");
}

const TableDef& categoryTable()
{
    static const TableDef def{db::categoryTable::table,
                              {
                                  {db::categoryTable::uuid, "TEXT PRIMARY KEY"},
                                  {db::categoryTable::parentCategoryUuid, "TEXT"},
                                  {db::categoryTable::itemType, "TEXT"},
                                  {db::categoryTable::title, "TEXT"},
                                  {db::categoryTable::description, "TEXT"},
                                  {db::categoryTable::sortOrder, "INTEGER"},
                                  {db::categoryTable::splitBill, "INTEGER"},
                                  {db::categoryTable::availabilities, "TEXT"},
                                  {db::categoryTable::availableAllTime, "INTEGER"},
                                  {db::categoryTable::timingGroupUuid, "TEXT"},
                                  {db::categoryTable::taxUuids, "TEXT"},
                                  {db::categoryTable::categoryIconUrl, "TEXT"},
                                  {db::categoryTable::categoryImageUrls, "TEXT"},
                                  {db::categoryTable::categoryType, "TEXT"},
                              },
                              {}};
    return def;
}

const TableDef& itemTable()
{
    static const TableDef def{db::itemTable::table,
                              {
                                  {db::itemTable::id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                  {db::itemTable::uuid, "TEXT"},
                                  {db::itemTable::itemType, "TEXT"},
                                  {db::itemTable::parentCategoryUuid, "TEXT"},
                                  {db::itemTable::subCategoryUuid, "TEXT"},
                                  {db::itemTable::title, "TEXT"},
                                  {db::itemTable::description, "TEXT"},
                                  {db::itemTable::vegNonVeg, "TEXT"},
                                  {db::itemTable::imageSize, "TEXT"},
                                  {db::itemTable::itemImageUrl, "TEXT"},
                                  {db::itemTable::itemImageUrls, "TEXT"},
                                  {db::itemTable::sticker, "TEXT"},
                                  {db::itemTable::dietary, "TEXT NULL"},
                                  {db::itemTable::condimentList, "TEXT NULL"},
                                  {db::itemTable::availableAllTime, "INTEGER"},
                                  {db::itemTable::timingGroupUuid, "TEXT"},
                                  {db::itemTable::offerApplicable, "TEXT"},
                                  {db::itemTable::maximumRetailPrice, "REAL"},
                                  {db::itemTable::aggregateTaxPercentage, "REAL"},
                                  {db::itemTable::taxUuids, "TEXT"},
                                  {db::itemTable::availabilityPrices, "TEXT"},
                                  {db::itemTable::recipeUuid, "TEXT"},
                                  {db::itemTable::unitOfMeasurementUuid, "TEXT"},
                                  {db::itemTable::itemCustomizationUuids, "TEXT"},
                                  {db::itemTable::aggregatorAvailabilityPrices, "TEXT"},
                                  {db::itemTable::stealDealItemType, "TEXT"},
                                  {db::itemTable::buyingUnit, "TEXT"},
                                  {db::itemTable::quantity, "INTEGER"},
                                  {db::itemTable::consumableUnit, "TEXT"},
                                  {db::itemTable::consumableUnitPostfix, "TEXT"},
                                  {db::itemTable::shortDescription, "TEXT"},
                                  {db::itemTable::printerId, "TEXT NULL"},
                                  {db::itemTable::comboItemUuids, "TEXT"},
                                  {db::itemTable::parentCategory, "TEXT"},
                                  {db::itemTable::childCategory, "TEXT"},
                                  {db::itemTable::itemSequenceNo, "INTEGER"},
                                  {db::itemTable::removeItemIngredientList, "TEXT NULL"},
                                  {db::itemTable::dishPreparationTime, "REAL", 10},
                              },
                              {}};
    return def;
}

const TableDef& customizationTable()
{
    static const TableDef def{db::customizationTable::table,
                              {
                                  {db::customizationTable::uuid, "TEXT PRIMARY KEY"},
                                  {db::customizationTable::title, "TEXT"},
                                  {db::customizationTable::description, "TEXT"},
                                  {db::customizationTable::sortOrder, "INTEGER"},
                                  {db::customizationTable::iconUrl, "TEXT"},
                                  {db::customizationTable::customizationType, "TEXT"},
                                  {db::customizationTable::minimumSelection, "INTEGER"},
                                  {db::customizationTable::maximumSelection, "INTEGER"},
                              },
                              {}};
    return def;
}

const TableDef& customizationOptionsTable()
{
    static const TableDef def{
        db::customizationOptionsTable::table,
        {
            {db::customizationOptionsTable::id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
            {db::customizationOptionsTable::customizationUuid, "TEXT NOT NULL"},
            {db::customizationOptionsTable::sequenceNumber, "INTEGER"},
            {db::customizationOptionsTable::title, "TEXT"},
            {db::customizationOptionsTable::price, "REAL"},
            {db::customizationOptionsTable::active, "INTEGER"},
            {db::customizationOptionsTable::iconUrl, "TEXT"},
        },
        {{"UNIQUE (customizationUuid, sequenceNumber)"},
         {"FOREIGN KEY (customizationUuid) REFERENCES customizationTable(uuid) ON DELETE CASCADE"}}};
    return def;
}

const TableDef& couponTable()
{
    // Before version 61 the discount kinds were held to fixed lists; the back office owns them now.
    static const TableDef def{
        db::couponTable::table,
        {
            {db::couponTable::uuid, "TEXT PRIMARY KEY"},
            {db::couponTable::title, "TEXT"},
            {db::couponTable::description, "TEXT"},
            {db::couponTable::startDate, "INTEGER"},
            {db::couponTable::endDate, "INTEGER"},
            {db::couponTable::discountType, "TEXT", 0,
             "TEXT CHECK(discountType IN ('None', 'PercentageDiscount', 'FlatDiscount'))", 61},
            {db::couponTable::minOrderValue, "REAL"},
            {db::couponTable::discountValue, "REAL"},
            {db::couponTable::maxDiscountAmount, "REAL"},
            {db::couponTable::maxUsePerUser, "INTEGER"},
            {db::couponTable::availabilityList, "TEXT"},
            {db::couponTable::couponCode, "TEXT"},
            {db::couponTable::freeItemUuid, "TEXT"},
            {db::couponTable::discountOn, "TEXT", 0, "TEXT CHECK(discountOn IN ('None', 'ItemDiscount', 'CategoryDiscount'))", 61},
            {db::couponTable::applicableOnUuids, "TEXT"},
            {db::couponTable::postTaxCalculation, "INTEGER CHECK(postTaxCalculation IN (0, 1))"},
        },
        {}};
    return def;
}

}  // namespace tabrune::schema
