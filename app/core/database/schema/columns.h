/*
 * The header turns schema names into compile-time character arrays, grouped in one namespace per
 * table, so a misspelled identifier fails to compile instead of failing when a statement runs.
 * Apart from `table` and the index name in CashUPTable, each constant's text equals its own
 * identifier, and `table` holds the name of its namespace. Code elsewhere picks a table's
 * namespace and joins these texts into its SQL, so the strings must match what a till's database
 * already holds. There is no state, no start-up work and no order of calls, and the order of the
 * constants within a namespace has no effect on the program.
 */
#pragma once
// The one home of the database's table and column names. The schema's table definitions, the
// row mappings of the records and the repositories' statements take their names from here, so
// a name is written once. Each table is a namespace holding `table` and one constant per column
// of the current schema, in the order of the table's columns. A name that is a C++ keyword (or
// "table") carries a trailing underscore.

namespace tabrune::db {

namespace table_List {
// `inline` gives the whole program one array for this name, where plain constexpr at namespace
// scope would give each translation unit its own copy. The type is an array, not a pointer, so
// sizeof counts the closing zero: sizeof(table_List::table) is 11 for the ten letters of the name.
// The same holds for the other constants here.
inline constexpr char table[] = "table_List";
// Being named arrays and not literals, these constants do not paste onto a neighbouring literal,
// and "SELECT " + recordID does not compile because it adds two pointers. Build the statement with
// a string object or a formatter instead.
inline constexpr char recordID[] = "recordID";
// restaurent_List has a column of this name too, and its recordID as well. Once the text is in a
// statement nothing shows which table was meant, so a constant taken from the wrong namespace
// works unnoticed until one of the two names changes.
inline constexpr char jsonTableData[] = "jsonTableData";
}  // namespace table_List

namespace loginUser {
// Editing a text here does not rename anything in a database that already exists: the till's
// stored table keeps its old name until a schema upgrade renames it. Change the string and the
// upgrade together, or statements on existing tills will name a table or column that is not there.
inline constexpr char table[] = "loginUser";
// Many tables have a `uuid`, and each is a separate object although the text is the same. Two
// using-directives for such tables in one scope make the bare name `uuid` ambiguous and the build
// stops, so keep the table's namespace in front of it.
inline constexpr char uuid[] = "uuid";
// CustomerDetails has firstName and lastName as well. A join of the two tables must qualify them
// with the table name, since the bare column name would be ambiguous to the database.
inline constexpr char firstName[] = "firstName";
inline constexpr char lastName[] = "lastName";
inline constexpr char username[] = "username";
inline constexpr char photoImageUrl[] = "photoImageUrl";
inline constexpr char employeeType[] = "employeeType";
inline constexpr char lockCode[] = "lockCode";
}  // namespace loginUser

namespace CashUpPaymentMode {
// These rows hold the counts of the day while it is open. When the day is closed, the counted
// amounts are kept with the day itself in CashUPTable::settlementModeCounts, so a reader has to
// choose its source by whether the day is open.
inline constexpr char table[] = "CashUpPaymentMode";
// KEY is also a word of SQL's own grammar, as in PRIMARY KEY. Quote or qualify the name wherever a
// statement could be read either way.
inline constexpr char key[] = "key";
inline constexpr char value[] = "value";
// The label is what the closed day's JSON object uses as its member name. Such an object keeps one
// amount per name, so two modes labelled alike could not be told apart after the closing. A label
// changed later also no longer matches the days closed under the old one.
inline constexpr char label[] = "label";
inline constexpr char amount[] = "amount";
}  // namespace CashUpPaymentMode

namespace lock_Table {
// The columns here are lockId, characterSeq and characterImageUrl. The lockCode column belongs to
// loginUser, and the two tables have no column name in common, so a join between them has to name
// a different column on each side.
inline constexpr char table[] = "lock_Table";
inline constexpr char lockId[] = "lockId";
inline constexpr char characterSeq[] = "characterSeq";
inline constexpr char characterImageUrl[] = "characterImageUrl";
}  // namespace lock_Table

namespace currencyTable {
// currencyTable and recordTable both pair `uuid` with `posOrderId`. A join of the two has to
// qualify both names.
inline constexpr char table[] = "currencyTable";
inline constexpr char uuid[] = "uuid";
inline constexpr char posOrderId[] = "posOrderId";
inline constexpr char currencyTitle[] = "currencyTitle";
// The sub-unit's title and the number of sub-units are separate columns: this one is the title,
// and unitSubdivision below is the other. Both matter where amounts in currency units meet the
// tables that store whole minor units, such as RefundRecords and OpenDayRoundOff.
inline constexpr char currencySubUnitTitle[] = "currencySubUnitTitle";
inline constexpr char unitSubdivision[] = "unitSubdivision";
inline constexpr char currencyCode[] = "currencyCode";
inline constexpr char currencySymbol[] = "currencySymbol";
inline constexpr char roundOffFactor[] = "roundOffFactor";
}  // namespace currencyTable

namespace recordTable {
inline constexpr char table[] = "recordTable";
inline constexpr char uuid[] = "uuid";
// The camel-case spelling is shared with currencyTable, while KdsLogs and PrintJobs have
// PosOrderId with a capital P. C++ treats the two spellings as different names, so the wrong one
// is reported as undeclared inside this namespace.
inline constexpr char posOrderId[] = "posOrderId";
}  // namespace recordTable

namespace dietaryTable {
// The key, value and label columns carry the prefix `diet`. CashUpPaymentMode has the same three
// without a prefix, PaymentTypeTable prefixes them with `payment`, and complementaryHead with
// `column`. Code shared between these lookup tables must therefore be given the three names as
// well as the table name.
inline constexpr char table[] = "dietaryTable";
inline constexpr char dietKey[] = "dietKey";
inline constexpr char dietValue[] = "dietValue";
inline constexpr char dietLabel[] = "dietLabel";
}  // namespace dietaryTable

namespace timingGroup {
// The group row itself carries no day or time. Those are columns of timingDetails, so reading a
// group's hours takes both tables.
inline constexpr char table[] = "timingGroup";
inline constexpr char uuid[] = "uuid";
inline constexpr char title[] = "title";
}  // namespace timingGroup

namespace timingDetails {
inline constexpr char table[] = "timingDetails";
inline constexpr char id[] = "id";
// The reference is named groupUuid here, while categoryTable and itemTable call theirs
// timingGroupUuid and the group table has plain `uuid`. A join cannot rely on equal column names
// and has to spell out both sides.
inline constexpr char groupUuid[] = "groupUuid";
// Day, start and end are columns of one row, so a group with two periods on the same day needs two
// rows, for example one for lunch and one for dinner. Code that looks a day up must be ready for
// more than one result.
inline constexpr char day[] = "day";
inline constexpr char startTimeStamp[] = "startTimeStamp";
inline constexpr char endTimeStamp[] = "endTimeStamp";
}  // namespace timingDetails

namespace taxDetails {
// ItemTaxTable and OrderTaxTable repeat the title, description and percentage columns beside a
// taxUuid. A changed percentage in this table does not by itself alter the rows already stored in
// those two.
inline constexpr char table[] = "taxDetails";
inline constexpr char uuid[] = "uuid";
inline constexpr char taxTitle[] = "taxTitle";
inline constexpr char taxDescription[] = "taxDescription";
inline constexpr char taxPercentage[] = "taxPercentage";
}  // namespace taxDetails

namespace restaurent_List {
// The spelling of this name, and of restaurent_Detail after it, is part of the stored schema. Use
// it letter for letter in the namespace and in any SQL written by hand, since a differently
// spelled name is a different table to the database.
inline constexpr char table[] = "restaurent_List";
inline constexpr char recordID[] = "recordID";
inline constexpr char jsonTableData[] = "jsonTableData";
}  // namespace restaurent_List

namespace restaurent_Detail {
inline constexpr char table[] = "restaurent_Detail";
inline constexpr char recordID[] = "recordID";
// The JSON column is named differently here than in restaurent_List, where it is jsonTableData. A
// routine that reads both tables needs the column name passed in along with the table name.
inline constexpr char jsonRestaurentData[] = "jsonRestaurentData";
}  // namespace restaurent_Detail

namespace menuUpdateTimestamp {
inline constexpr char table[] = "menuUpdateTimestamp";
inline constexpr char recordID[] = "recordID";
// The spelling is TimeStamp with a capital S, as in timingDetails and createdAtTimeStamp.
// OrderTable and OrderStatusLogTable write Timestamp in their column names, so copy the constant
// instead of typing the text from memory.
inline constexpr char menuTimeStamp[] = "menuTimeStamp";
}  // namespace menuUpdateTimestamp

namespace isdCode {
// The namespace shares its name with the column constants CustomerDetails::isdCode and
// accountTable::isdCode. Where a using-directive brings one of those into the same scope as this
// namespace, the bare name is ambiguous as a value, so write the column with its table in front.
inline constexpr char table[] = "isdCode";
inline constexpr char uuid[] = "uuid";
inline constexpr char isdCodeList[] = "isdCodeList";
}  // namespace isdCode

namespace tokenPrefix {
// Table and namespace share the stem of the column tokenPrefixList. The token number of an order
// is a separate column, OrderTable::tokenNumber, and the print and kitchen logs spell theirs
// TokenNo.
inline constexpr char table[] = "tokenPrefix";
inline constexpr char uuid[] = "uuid";
inline constexpr char tokenPrefixList[] = "tokenPrefixList";
}  // namespace tokenPrefix

namespace CustomerDetails {
// A customer row has three identifier columns: autoId, customerId and customerUUId. They are not
// interchangeable, and comparing one with another is still valid SQL that simply finds the wrong
// rows or none.
inline constexpr char table[] = "CustomerDetails";
inline constexpr char autoId[] = "autoId";
inline constexpr char customerId[] = "customerId";
// Mind the capitals in UUId. CustomerAddress spells it the same way, but the order's reference is
// OrderTable::customerUuid, so a join from an order to its customer names two different constants.
inline constexpr char customerUUId[] = "customerUUId";
inline constexpr char isdCode[] = "isdCode";
inline constexpr char mobile[] = "mobile";
inline constexpr char email[] = "email";
inline constexpr char firstName[] = "firstName";
inline constexpr char lastName[] = "lastName";
// The creation column ends in TimeStamp while the modification column below it is plain
// modifiedAt. A helper that derives one name from the other by a common ending would fail on this
// table.
inline constexpr char createdAtTimeStamp[] = "createdAtTimeStamp";
inline constexpr char modifiedAt[] = "modifiedAt";
}  // namespace CustomerDetails

namespace CustomerAddress {
// autoId exists in CustomerDetails as well, but there it numbers customers. Of the identifier
// names the two tables share, customerUUId is the one that says whose address this is; matching on
// autoId would pair unrelated rows.
inline constexpr char table[] = "CustomerAddress";
inline constexpr char autoId[] = "autoId";
inline constexpr char addressId[] = "addressId";
// The order refers to an address as OrderTable::customerAddressUuid, which differs from this name
// in both prefix and capitals. OrderDeliveryAddress is a separate table with an address column of
// its own, stored by order.
inline constexpr char addressUUId[] = "addressUUId";
inline constexpr char customerUUId[] = "customerUUId";
inline constexpr char createdAtTimeStamp[] = "createdAtTimeStamp";
inline constexpr char countryUuid[] = "countryUuid";
inline constexpr char stateUuid[] = "stateUuid";
inline constexpr char cityUuid[] = "cityUuid";
inline constexpr char latitude[] = "latitude";
inline constexpr char longitude[] = "longitude";
inline constexpr char addressLine1[] = "addressLine1";
inline constexpr char addressLine2[] = "addressLine2";
inline constexpr char addressLine3[] = "addressLine3";
inline constexpr char pinCode[] = "pinCode";
inline constexpr char addressType[] = "addressType";
}  // namespace CustomerAddress

namespace categoryTable {
// Categories and their sub-categories share this one table, and parentCategoryUuid points from a
// row back into it. Reading a category with its parent's title is therefore a join of the table
// with itself and needs two aliases.
inline constexpr char table[] = "categoryTable";
inline constexpr char uuid[] = "uuid";
inline constexpr char parentCategoryUuid[] = "parentCategoryUuid";
inline constexpr char itemType[] = "itemType";
inline constexpr char title[] = "title";
inline constexpr char description[] = "description";
inline constexpr char sortOrder[] = "sortOrder";
inline constexpr char splitBill[] = "splitBill";
inline constexpr char availabilities[] = "availabilities";
// The row holds this flag as well as a timingGroupUuid and the availabilities column. They are
// independent columns, so setting one in an UPDATE leaves the other two at their old values.
inline constexpr char availableAllTime[] = "availableAllTime";
inline constexpr char timingGroupUuid[] = "timingGroupUuid";
// The plural name is one column and not a link table, so several uuids would share a single field.
// An equality test against one tax uuid does not find it inside a longer list; the field has to be
// read and taken apart first.
inline constexpr char taxUuids[] = "taxUuids";
inline constexpr char categoryIconUrl[] = "categoryIconUrl";
inline constexpr char categoryImageUrls[] = "categoryImageUrls";
inline constexpr char categoryType[] = "categoryType";
}  // namespace categoryTable

namespace itemTable {
// The menu's item is described here, and OrderItemTable repeats many of these columns for an
// ordered line. The shared names include itemType, description, printerId, maximumRetailPrice and
// quantity, so a statement over both tables must qualify them.
inline constexpr char table[] = "itemTable";
// `id` and `uuid` are both columns of an item. Order lines and delivery menus carry itemUuid, so
// uuid is the side to match there, not this number.
inline constexpr char id[] = "id";
inline constexpr char uuid[] = "uuid";
inline constexpr char itemType[] = "itemType";
inline constexpr char parentCategoryUuid[] = "parentCategoryUuid";
inline constexpr char subCategoryUuid[] = "subCategoryUuid";
inline constexpr char title[] = "title";
inline constexpr char description[] = "description";
inline constexpr char vegNonVeg[] = "vegNonVeg";
inline constexpr char imageSize[] = "imageSize";
inline constexpr char itemImageUrl[] = "itemImageUrl";
// This differs from the column above by one letter, and both exist in this table and in
// OrderItemTable. Swapping them compiles and runs, and the reader then gets the single image's
// text where it expects the list, or the reverse.
inline constexpr char itemImageUrls[] = "itemImageUrls";
inline constexpr char sticker[] = "sticker";
inline constexpr char dietary[] = "dietary";
inline constexpr char condimentList[] = "condimentList";
inline constexpr char availableAllTime[] = "availableAllTime";
inline constexpr char timingGroupUuid[] = "timingGroupUuid";
inline constexpr char offerApplicable[] = "offerApplicable";
inline constexpr char maximumRetailPrice[] = "maximumRetailPrice";
inline constexpr char aggregateTaxPercentage[] = "aggregateTaxPercentage";
inline constexpr char taxUuids[] = "taxUuids";
// aggregatorAvailabilityPrices further down ends in the same words. They are two columns with
// separate contents, so a search or replacement for this name can catch the other by accident.
inline constexpr char availabilityPrices[] = "availabilityPrices";
inline constexpr char recipeUuid[] = "recipeUuid";
inline constexpr char unitOfMeasurementUuid[] = "unitOfMeasurementUuid";
inline constexpr char itemCustomizationUuids[] = "itemCustomizationUuids";
inline constexpr char aggregatorAvailabilityPrices[] = "aggregatorAvailabilityPrices";
inline constexpr char stealDealItemType[] = "stealDealItemType";
inline constexpr char buyingUnit[] = "buyingUnit";
inline constexpr char quantity[] = "quantity";
inline constexpr char consumableUnit[] = "consumableUnit";
inline constexpr char consumableUnitPostfix[] = "consumableUnitPostfix";
inline constexpr char shortDescription[] = "shortDescription";
inline constexpr char printerId[] = "printerId";
inline constexpr char comboItemUuids[] = "comboItemUuids";
// parentCategory and childCategory stand beside parentCategoryUuid and subCategoryUuid above. The
// pairs use different words, child here and sub there, so neither can be built from the other by
// adding a suffix.
inline constexpr char parentCategory[] = "parentCategory";
inline constexpr char childCategory[] = "childCategory";
inline constexpr char itemSequenceNo[] = "itemSequenceNo";
inline constexpr char removeItemIngredientList[] = "removeItemIngredientList";
inline constexpr char dishPreparationTime[] = "dishPreparationTime";
inline constexpr char itemVariationUuid[] = "itemVariationUuid";
inline constexpr char itemVariationTitle[] = "itemVariationTitle";
inline constexpr char itemVariationRefList[] = "itemVariationRefList";
inline constexpr char courseUuid[] = "courseUuid";
// These two flags are separate columns, so an item can be left out of one destination and still go
// to the other. Code that means both has to test or set both.
inline constexpr char isKOTExclude[] = "isKOTExclude";
inline constexpr char isKDSExclude[] = "isKDSExclude";
}  // namespace itemTable

namespace customizationTable {
// The options of a customization are rows of the table below, reached by its customizationUuid.
// Selection limits stay on this row, so checking a choice against minimumSelection and
// maximumSelection means counting the options chosen and comparing with the parent.
inline constexpr char table[] = "customizationTable";
inline constexpr char uuid[] = "uuid";
inline constexpr char title[] = "title";
inline constexpr char description[] = "description";
inline constexpr char sortOrder[] = "sortOrder";
inline constexpr char iconUrl[] = "iconUrl";
inline constexpr char customizationType[] = "customizationType";
inline constexpr char minimumSelection[] = "minimumSelection";
inline constexpr char maximumSelection[] = "maximumSelection";
}  // namespace customizationTable

namespace customizationOptionsTable {
inline constexpr char table[] = "customizationOptionsTable";
inline constexpr char id[] = "id";
inline constexpr char customizationUuid[] = "customizationUuid";
// Options are ordered by sequenceNumber, while customizations use sortOrder. One sort clause
// cannot serve both tables.
inline constexpr char sequenceNumber[] = "sequenceNumber";
inline constexpr char title[] = "title";
inline constexpr char price[] = "price";
inline constexpr char active[] = "active";
inline constexpr char iconUrl[] = "iconUrl";
}  // namespace customizationOptionsTable

namespace CashUPTable {
// The table's name has a capital P in UP, unlike CashUpLogs and CashUpPaymentMode. Besides its
// columns the namespace holds openDayIndex, which names a unique index and must be kept out of
// column lists. Because the index covers the open rows, opening a second day while one is open is
// refused by the database itself, even if two callers both checked beforehand.
inline constexpr char table[] = "CashUPTable";
inline constexpr char id[] = "id";
inline constexpr char employeeUuid[] = "employeeUuid";
inline constexpr char employeeName[] = "employeeName";
inline constexpr char dayOpeningAt[] = "dayOpeningAt";
inline constexpr char dayOpening[] = "dayOpening";
inline constexpr char dayOpeningBalance[] = "dayOpeningBalance";
// The expected closing balance, the counted one below it and closingBalanceMatched are three
// stored columns. Correcting a balance later does not change the match flag unless the same update
// writes it.
inline constexpr char dayClosingBalanceExpected[] = "dayClosingBalanceExpected";
inline constexpr char dayClosingBalance[] = "dayClosingBalance";
inline constexpr char dayClosingAt[] = "dayClosingAt";
inline constexpr char dayClosing[] = "dayClosing";
inline constexpr char closingBalanceMatched[] = "closingBalanceMatched";
inline constexpr char remark[] = "remark";
// This column starts with a capital S while its neighbours start small. Keep the capital: the
// constant is a different C++ name from one written saleTotalMap.
inline constexpr char SaleTotalMap[] = "SaleTotalMap";
inline constexpr char cashSaleCount[] = "cashSaleCount";
inline constexpr char cashAccountAndVoucherSaleCount[] = "cashAccountAndVoucherSaleCount";
inline constexpr char cashOut[] = "cashOut";
inline constexpr char cardSaleCount[] = "cardSaleCount";
inline constexpr char cardAccountAndVoucherSaleCount[] = "cardAccountAndVoucherSaleCount";
inline constexpr char accountSaleCount[] = "accountSaleCount";
inline constexpr char accountClearBalanceCount[] = "accountClearBalanceCount";
inline constexpr char accountDiscountCount[] = "accountDiscountCount";
inline constexpr char tillDrawerCashCount[] = "tillDrawerCashCount";
inline constexpr char totalCashCount[] = "totalCashCount";
inline constexpr char pettyCashReceiptCount[] = "pettyCashReceiptCount";
// Several figures come in pairs, `pos` and `actual`, for cash, card and the summary. A difference
// must subtract within one pair: 480 actual cash against 500 in posCashTakeCount is 20 short,
// whatever the card figures say.
inline constexpr char posCashTakeCount[] = "posCashTakeCount";
inline constexpr char actualCashTakeCount[] = "actualCashTakeCount";
inline constexpr char eftPosCount[] = "eftPosCount";
inline constexpr char visaCount[] = "visaCount";
inline constexpr char masterCardCount[] = "masterCardCount";
inline constexpr char otherCardCount[] = "otherCardCount";
inline constexpr char posCardTakeCount[] = "posCardTakeCount";
inline constexpr char actualCardTakeCount[] = "actualCardTakeCount";
inline constexpr char wastageCount[] = "wastageCount";
inline constexpr char complementaryCount[] = "complementaryCount";
inline constexpr char discountCount[] = "discountCount";
inline constexpr char posCashupSummaryCount[] = "posCashupSummaryCount";
inline constexpr char actualCashupSummaryCount[] = "actualCashupSummaryCount";
inline constexpr char nextDayOpeningBalance[] = "nextDayOpeningBalance";
// This and cashOrderRoundOffServer below are separate figures with nearly the same name. The
// till's running round-off of the open day is kept in a third place, OpenDayRoundOff, in minor
// units.
inline constexpr char cashOrderRoundOffAmount[] = "cashOrderRoundOffAmount";
inline constexpr char cashOrderRoundOffServer[] = "cashOrderRoundOffServer";
inline constexpr char uuid[] = "uuid";
inline constexpr char editedAt[] = "editedAt";
// The day row marks unsent changes with syncPending, whereas the log tables use SyncStatus and
// SyncedAt. Code that gathers what is still to be sent must ask each table by its own column.
inline constexpr char syncPending[] = "syncPending";
inline constexpr char cashTipCount[] = "cashTipCount";
inline constexpr char cardTipCount[] = "cardTipCount";
// The counted amount of each settlement mode as the day was closed (JSON object label → amount);
// null while the day is open, whose counts are the CashUpPaymentMode table's.
inline constexpr char settlementModeCounts[] = "settlementModeCounts";
// The one open day the table may hold (a unique index over the open rows).
inline constexpr char openDayIndex[] = "uq_cashup_open_day";
}  // namespace CashUPTable

namespace CashUpLogs {
// The log's columns begin with capitals, unlike those of the day table it describes. dayOpeningAt
// there is DayOpeningAt here, so a row copied between them needs both lists of names.
inline constexpr char table[] = "CashUpLogs";
// `Id` and LogId are two identifiers of the same row, and the other log tables that have LogId
// carry `Id` too. Keep to one of them throughout a read and the update that follows it, or the
// wrong row may be marked.
inline constexpr char Id[] = "Id";
inline constexpr char LogId[] = "LogId";
inline constexpr char LogType[] = "LogType";
inline constexpr char Source[] = "Source";
inline constexpr char CreatedAt[] = "CreatedAt";
inline constexpr char EmployeeUuid[] = "EmployeeUuid";
inline constexpr char EmployeeName[] = "EmployeeName";
inline constexpr char DeviceId[] = "DeviceId";
inline constexpr char DeviceName[] = "DeviceName";
inline constexpr char CashUpUuid[] = "CashUpUuid";
inline constexpr char DayOpeningAt[] = "DayOpeningAt";
inline constexpr char DayClosingAt[] = "DayClosingAt";
// Old and new balance are stored side by side, so one row shows the whole change: 100 and 130 tell
// of 30 added without looking at the entry before it.
inline constexpr char OldBalance[] = "OldBalance";
inline constexpr char NewBalance[] = "NewBalance";
inline constexpr char Detail[] = "Detail";
inline constexpr char Remark[] = "Remark";
inline constexpr char SyncStatus[] = "SyncStatus";
inline constexpr char SyncedAt[] = "SyncedAt";
}  // namespace CashUpLogs

namespace AccountLogs {
// The first nine columns bear the same names as those of CashUpLogs, in the same order. From
// LocalAccountId on the tables differ, so code can share only the common head.
inline constexpr char table[] = "AccountLogs";
inline constexpr char Id[] = "Id";
inline constexpr char LogId[] = "LogId";
inline constexpr char LogType[] = "LogType";
inline constexpr char Source[] = "Source";
inline constexpr char CreatedAt[] = "CreatedAt";
inline constexpr char EmployeeUuid[] = "EmployeeUuid";
inline constexpr char EmployeeName[] = "EmployeeName";
inline constexpr char DeviceId[] = "DeviceId";
inline constexpr char DeviceName[] = "DeviceName";
// LocalAccountId and AccountId match the pair in accountTable apart from the capitals. An entry
// may have to be found by either, so a search by one alone can miss rows that carry just the
// other.
inline constexpr char LocalAccountId[] = "LocalAccountId";
inline constexpr char AccountId[] = "AccountId";
inline constexpr char AccountName[] = "AccountName";
inline constexpr char LocalOrderId[] = "LocalOrderId";
inline constexpr char OrderNumber[] = "OrderNumber";
inline constexpr char LocalAccountTransactionId[] = "LocalAccountTransactionId";
inline constexpr char PaymentType[] = "PaymentType";
inline constexpr char OtherPaymentType[] = "OtherPaymentType";
inline constexpr char Amount[] = "Amount";
// The balances and the statuses are each kept as before and after. A payment of 40 on a balance of
// 100 would leave 100 and 60 in one row, which lets a reader check the amount against the two
// balances.
inline constexpr char BalanceBefore[] = "BalanceBefore";
inline constexpr char BalanceAfter[] = "BalanceAfter";
inline constexpr char CreditLimit[] = "CreditLimit";
inline constexpr char StatusBefore[] = "StatusBefore";
inline constexpr char StatusAfter[] = "StatusAfter";
inline constexpr char Detail[] = "Detail";
inline constexpr char Remark[] = "Remark";
inline constexpr char SyncStatus[] = "SyncStatus";
inline constexpr char SyncedAt[] = "SyncedAt";
}  // namespace AccountLogs

namespace OrderDeliveryAddress {
// The address is kept by order and not by customer. orderId and serverOrderId are two different
// identifiers of that order, so a lookup must use the one its caller really holds.
inline constexpr char table[] = "OrderDeliveryAddress";
inline constexpr char orderId[] = "orderId";
inline constexpr char serverOrderId[] = "serverOrderId";
inline constexpr char address[] = "address";
inline constexpr char createdAt[] = "createdAt";
}  // namespace OrderDeliveryAddress

namespace PaymentTransactionLogs {
// Beside its own columns the log has each of the eight column names of PaymentGatewayLogs, which
// lets the upgrade to version 36 carry those rows over by equal names. Renaming one of the eight
// here means giving that copy an explicit mapping from old to new.
inline constexpr char table[] = "PaymentTransactionLogs";
inline constexpr char Id[] = "Id";
// The older log has no LogId, so a row carried over from it brings no value for this column. The
// same is true of the other columns that exist just in this table.
inline constexpr char LogId[] = "LogId";
inline constexpr char TxnId[] = "TxnId";
inline constexpr char Gateway[] = "Gateway";
inline constexpr char Operation[] = "Operation";
inline constexpr char Status[] = "Status";
inline constexpr char StartedAt[] = "StartedAt";
inline constexpr char UpdatedAt[] = "UpdatedAt";
inline constexpr char CompletedAt[] = "CompletedAt";
// TxnId and GatewayTxnId are separate columns, and the older log knew just TxnId. Searching for a
// gateway's reference under TxnId finds nothing unless the two happen to be equal.
inline constexpr char GatewayTxnId[] = "GatewayTxnId";
inline constexpr char AuthCode[] = "AuthCode";
inline constexpr char Stan[] = "Stan";
inline constexpr char OrderId[] = "OrderId";
inline constexpr char ServerOrderId[] = "ServerOrderId";
inline constexpr char Amount[] = "Amount";
inline constexpr char Currency[] = "Currency";
inline constexpr char SurchargeAmount[] = "SurchargeAmount";
inline constexpr char TerminalId[] = "TerminalId";
inline constexpr char MerchantId[] = "MerchantId";
inline constexpr char LastStatusText[] = "LastStatusText";
inline constexpr char ResultCode[] = "ResultCode";
inline constexpr char ResultText[] = "ResultText";
inline constexpr char FailureReason[] = "FailureReason";
inline constexpr char BackendUpdate[] = "BackendUpdate";
inline constexpr char BackendFailureReason[] = "BackendFailureReason";
// Steps and StepCount are stored apart. An update that writes one leaves the other as it was, so a
// step added to the log should set both in the same statement.
inline constexpr char Steps[] = "Steps";
inline constexpr char StepCount[] = "StepCount";
inline constexpr char EmployeeUuid[] = "EmployeeUuid";
inline constexpr char EmployeeName[] = "EmployeeName";
inline constexpr char DeviceId[] = "DeviceId";
inline constexpr char DeviceName[] = "DeviceName";
inline constexpr char SyncStatus[] = "SyncStatus";
inline constexpr char SyncedAt[] = "SyncedAt";
// The recovery columns have their own status, attempt count and reason, apart from Status and
// FailureReason. A recovery can thus be recorded without overwriting how the payment first ended.
inline constexpr char RecoveryStatus[] = "RecoveryStatus";
inline constexpr char RecoveryAttempts[] = "RecoveryAttempts";
inline constexpr char RecoveryFailureReason[] = "RecoveryFailureReason";
inline constexpr char RecoveredAt[] = "RecoveredAt";
inline constexpr char SettlementLinked[] = "SettlementLinked";
}  // namespace PaymentTransactionLogs

// The card-payment log that tills before version 36 kept; the upgrade to 36 carries its rows
// into PaymentTransactionLogs and drops it.
namespace PaymentGatewayLogs {
// The current schema no longer has this table, yet the upgrade still needs these names to read the
// rows of an older till before dropping it. Removing or changing them would break the upgrade of
// such a till while newer ones showed no sign of it. The copy has to come before the drop, since
// the drop takes the rows with it.
inline constexpr char table[] = "PaymentGatewayLogs";
inline constexpr char Id[] = "Id";
inline constexpr char TxnId[] = "TxnId";
inline constexpr char Gateway[] = "Gateway";
inline constexpr char Operation[] = "Operation";
inline constexpr char Status[] = "Status";
inline constexpr char StartedAt[] = "StartedAt";
inline constexpr char Amount[] = "Amount";
inline constexpr char OrderId[] = "OrderId";
}  // namespace PaymentGatewayLogs

namespace OrderSyncFailureLogs {
// Two lifecycles share each row: Status and ResolvedAt concern the failure, UploadStatus and
// UploadedAt the sending of this entry. A failure can be resolved and still wait for its upload,
// so one pair must not stand in for the other.
inline constexpr char table[] = "OrderSyncFailureLogs";
inline constexpr char Id[] = "Id";
inline constexpr char LogId[] = "LogId";
inline constexpr char Scope[] = "Scope";
inline constexpr char FailureKind[] = "FailureKind";
inline constexpr char Reason[] = "Reason";
inline constexpr char ErrorCode[] = "ErrorCode";
// The attempt count sits with a first and a last time, which lets repeated failures be gathered in
// one row. Three failures at 10:00, 10:05 and 10:20 then read as 3, 10:00 and 10:20, and an update
// must leave FirstFailedAt alone.
inline constexpr char Attempts[] = "Attempts";
inline constexpr char FirstFailedAt[] = "FirstFailedAt";
inline constexpr char LastFailedAt[] = "LastFailedAt";
inline constexpr char LocalOrderId[] = "LocalOrderId";
inline constexpr char ServerOrderId[] = "ServerOrderId";
inline constexpr char FyInvoiceNumber[] = "FyInvoiceNumber";
inline constexpr char OrderType[] = "OrderType";
inline constexpr char TableNumber[] = "TableNumber";
inline constexpr char OrderTotal[] = "OrderTotal";
inline constexpr char ItemUuid[] = "ItemUuid";
inline constexpr char ItemTitle[] = "ItemTitle";
inline constexpr char ItemQuantity[] = "ItemQuantity";
inline constexpr char EmployeeUuid[] = "EmployeeUuid";
inline constexpr char EmployeeName[] = "EmployeeName";
inline constexpr char DeviceId[] = "DeviceId";
inline constexpr char DeviceName[] = "DeviceName";
// The snapshot is a column of the failure row, so what it holds does not follow later edits of the
// order's own rows. Read the order tables when the present state is wanted.
inline constexpr char OrderSnapshot[] = "OrderSnapshot";
inline constexpr char Status[] = "Status";
inline constexpr char ResolvedAt[] = "ResolvedAt";
inline constexpr char UploadStatus[] = "UploadStatus";
inline constexpr char UploadedAt[] = "UploadedAt";
}  // namespace OrderSyncFailureLogs

namespace FirebaseEventLogs {
// In this table LogId comes after ReceivedAt and not directly after `Id`. Code that reads columns
// by position must not borrow the layout of another log.
inline constexpr char table[] = "FirebaseEventLogs";
inline constexpr char Id[] = "Id";
inline constexpr char EventType[] = "EventType";
inline constexpr char ReceivedAt[] = "ReceivedAt";
inline constexpr char LogId[] = "LogId";
inline constexpr char SyncStatus[] = "SyncStatus";
inline constexpr char SyncedAt[] = "SyncedAt";
}  // namespace FirebaseEventLogs

namespace KdsLogs {
// An order appears under three identifiers here: OrderId, BackendOrderId and PosOrderId. PrintJobs
// has the same three, so rows of the two tables should be compared like with like.
inline constexpr char table[] = "KdsLogs";
inline constexpr char Id[] = "Id";
inline constexpr char LogId[] = "LogId";
inline constexpr char RestaurantId[] = "RestaurantId";
inline constexpr char PosId[] = "PosId";
inline constexpr char DeviceId[] = "DeviceId";
inline constexpr char DeviceName[] = "DeviceName";
inline constexpr char AppVersion[] = "AppVersion";
inline constexpr char OrderId[] = "OrderId";
inline constexpr char BackendOrderId[] = "BackendOrderId";
inline constexpr char PosOrderId[] = "PosOrderId";
inline constexpr char TableId[] = "TableId";
inline constexpr char TableName[] = "TableName";
inline constexpr char TokenNo[] = "TokenNo";
inline constexpr char ActionType[] = "ActionType";
inline constexpr char MessageType[] = "MessageType";
inline constexpr char Status[] = "Status";
inline constexpr char KdsIp[] = "KdsIp";
inline constexpr char KdsPort[] = "KdsPort";
// The count of devices found is separate from KdsIp and KdsPort, which describe one address. A row
// can therefore record that no device was found, where the count is 0 and there is no address to
// store.
inline constexpr char KdsDevicesFound[] = "KdsDevicesFound";
inline constexpr char HttpStatusCode[] = "HttpStatusCode";
inline constexpr char ErrorCode[] = "ErrorCode";
inline constexpr char ErrorMessage[] = "ErrorMessage";
inline constexpr char ItemCount[] = "ItemCount";
inline constexpr char Items[] = "Items";
inline constexpr char Payload[] = "Payload";
// The size is stored beside the payload, so a listing can show it without reading the larger
// column. A later change of Payload has to write this column too.
inline constexpr char PayloadSize[] = "PayloadSize";
inline constexpr char CreatedAt[] = "CreatedAt";
inline constexpr char CompletedAt[] = "CompletedAt";
inline constexpr char DurationMs[] = "DurationMs";
inline constexpr char CreatedBy[] = "CreatedBy";
inline constexpr char EmployeeName[] = "EmployeeName";
inline constexpr char Remarks[] = "Remarks";
inline constexpr char SyncStatus[] = "SyncStatus";
inline constexpr char SyncedAt[] = "SyncedAt";
}  // namespace KdsLogs

namespace AccountOrderCache {
// The whole order is held as JSON in one column, keyed by OrderId. accountOrderTable stores order
// JSON as well but spells its columns orderID and orderJSON, so the two sets of constants cannot
// be exchanged.
inline constexpr char table[] = "AccountOrderCache";
inline constexpr char OrderId[] = "OrderId";
inline constexpr char OrderJson[] = "OrderJson";
inline constexpr char SavedAt[] = "SavedAt";
}  // namespace AccountOrderCache

namespace CustomerRequests {
// A request stores its type and the type's label, while CustomerRequestTypes holds `key` and
// `label`. Since the label is in the request row, changing it in the type table does not by itself
// change requests already received.
inline constexpr char table[] = "CustomerRequests";
inline constexpr char requestId[] = "requestId";
inline constexpr char tableId[] = "tableId";
inline constexpr char tableNumber[] = "tableNumber";
inline constexpr char requestType[] = "requestType";
inline constexpr char requestTypeLabel[] = "requestTypeLabel";
inline constexpr char receivedAt[] = "receivedAt";
}  // namespace CustomerRequests

namespace OrderTable {
// One row is one order, and its lines, taxes and settlements are in tables of their own that
// repeat orderId. Triggers on the order tables feed the sync and outbox tables further down, so a
// statement written here can also change rows there, in the same transaction.
inline constexpr char table[] = "OrderTable";
// serNo and sno are two columns despite their likeness. Mixing them up passes the compiler and the
// database, since both exist.
inline constexpr char serNo[] = "serNo";
inline constexpr char sno[] = "sno";
inline constexpr char tillName[] = "tillName";
inline constexpr char tillUuid[] = "tillUuid";
inline constexpr char orderId[] = "orderId";
inline constexpr char pointOfSale[] = "pointOfSale";
inline constexpr char orderType[] = "orderType";
inline constexpr char deliveryProvider[] = "deliveryProvider";
inline constexpr char orderStatus[] = "orderStatus";
inline constexpr char tableUuid[] = "tableUuid";
inline constexpr char cookingInstruction[] = "cookingInstruction";
inline constexpr char orderSubTotal[] = "orderSubTotal";
inline constexpr char orderTaxTotal[] = "orderTaxTotal";
inline constexpr char orderTaxDiscountAmount[] = "orderTaxDiscountAmount";
inline constexpr char couponCodeUuid[] = "couponCodeUuid";
inline constexpr char couponCode[] = "couponCode";
inline constexpr char discountType[] = "discountType";
inline constexpr char discountValue[] = "discountValue";
inline constexpr char couponDiscountAmount[] = "couponDiscountAmount";
inline constexpr char orderRoundOffAmount[] = "orderRoundOffAmount";
// The total stands beside its parts: sub-total, tax, discounts, round-off, surcharge and tip have
// columns of their own. A change of one part does not move the total by itself, so the order's
// figures need writing together.
inline constexpr char orderTotal[] = "orderTotal";
inline constexpr char complementary[] = "complementary";
inline constexpr char complementaryHeadNote[] = "complementaryHeadNote";
inline constexpr char orderSettledDateTime[] = "orderSettledDateTime";
inline constexpr char orderBillPrintCount[] = "orderBillPrintCount";
inline constexpr char orderRejectionCancellationNote[] = "orderRejectionCancellationNote";
inline constexpr char orderPunchSeqNumber[] = "orderPunchSeqNumber";
inline constexpr char covers[] = "covers";
inline constexpr char customerName[] = "customerName";
inline constexpr char userUuid[] = "userUuid";
inline constexpr char paymentStatus[] = "paymentStatus";
inline constexpr char paymentType[] = "paymentType";
inline constexpr char createdAt[] = "createdAt";
inline constexpr char modifiedAt[] = "modifiedAt";
inline constexpr char paymentRecord[] = "paymentRecord";
inline constexpr char accountId[] = "accountId";
inline constexpr char tableInstruction[] = "tableInstruction";
inline constexpr char isOrderSchedule[] = "isOrderSchedule";
inline constexpr char scheduleDateTimestamp[] = "scheduleDateTimestamp";
// orderId1 is a separate column from orderId above. Its name begins with the other's, so a text
// search or replacement of orderId also hits this one.
inline constexpr char orderId1[] = "orderId1";
inline constexpr char fyInvoiceNumber[] = "fyInvoiceNumber";
inline constexpr char orderSurchargeAmount[] = "orderSurchargeAmount";
inline constexpr char orderSyncedAtTimestamp[] = "orderSyncedAtTimestamp";
inline constexpr char empUuid[] = "empUuid";
inline constexpr char orderStatusViaKDS[] = "orderStatusViaKDS";
inline constexpr char customerUuid[] = "customerUuid";
inline constexpr char customerAddressUuid[] = "customerAddressUuid";
inline constexpr char isDeletedKotItem[] = "isDeletedKotItem";
inline constexpr char undoSettlement[] = "undoSettlement";
inline constexpr char mobileNumber[] = "mobileNumber";
// DayOrderRecord keeps a copy of this amount for the closing, under the same column name. That
// copy is what remains once an uploaded order is removed from this table.
inline constexpr char tipAmount[] = "tipAmount";
inline constexpr char tipFlag[] = "tipFlag";
inline constexpr char tipTitle[] = "tipTitle";
inline constexpr char tipPercentage[] = "tipPercentage";
// kdsServedStatus and the earlier orderStatusViaKDS are distinct columns, apart again from
// orderStatus. A reader must pick the one it means, since an update of one leaves the others
// unchanged.
inline constexpr char kdsServedStatus[] = "kdsServedStatus";
inline constexpr char kdsDeviceIp[] = "kdsDeviceIp";
inline constexpr char tokenNumber[] = "tokenNumber";
inline constexpr char splitCount[] = "splitCount";
}  // namespace OrderTable

namespace OrderStatusLogTable {
// The history of an order's status is one row per step, with sequenceNumber beside the time.
// Sorting by the number within an order keeps the steps apart even where two of them have the same
// time.
inline constexpr char table[] = "OrderStatusLogTable";
inline constexpr char id[] = "id";
inline constexpr char orderId[] = "orderId";
inline constexpr char sequenceNumber[] = "sequenceNumber";
inline constexpr char orderStatus[] = "orderStatus";
inline constexpr char modifiedAtTimestamp[] = "modifiedAtTimestamp";
}  // namespace OrderStatusLogTable

namespace OrderAuditLogTable {
inline constexpr char table[] = "OrderAuditLogTable";
inline constexpr char id[] = "id";
// orderId and localOrderId are both stored, whereas OrderStatusLogTable has just orderId. A query
// that walks both logs for one order has to start from orderId.
inline constexpr char orderId[] = "orderId";
inline constexpr char localOrderId[] = "localOrderId";
inline constexpr char action[] = "action";
inline constexpr char orderStatus[] = "orderStatus";
inline constexpr char employeeUuid[] = "employeeUuid";
inline constexpr char note[] = "note";
inline constexpr char timestamp[] = "timestamp";
}  // namespace OrderAuditLogTable

namespace OrderItemTable {
inline constexpr char table[] = "OrderItemTable";
// The customization and tax tables below carry itemId and localItemId but no orderId. To collect
// or delete them for a whole order, go through this table's rows first; once the lines are gone,
// nothing in those tables says which order they belonged to.
inline constexpr char itemId[] = "itemId";
inline constexpr char localItemId[] = "localItemId";
inline constexpr char orderId[] = "orderId";
inline constexpr char itemUuid[] = "itemUuid";
inline constexpr char miscUuid[] = "miscUuid";
inline constexpr char orderCreatedByUserUuid[] = "orderCreatedByUserUuid";
// Each line has a status of its own, apart from OrderTable::orderStatus. deleteFlag is a third
// matter again, so a count of live lines has to consider the flag and not just the status.
inline constexpr char orderItemStatus[] = "orderItemStatus";
inline constexpr char quantity[] = "quantity";
inline constexpr char itemSpecialInstruction[] = "itemSpecialInstruction";
inline constexpr char itemPrice[] = "itemPrice";
inline constexpr char itemDiscount[] = "itemDiscount";
inline constexpr char itemTotalTax[] = "itemTotalTax";
inline constexpr char itemTaxDiscount[] = "itemTaxDiscount";
inline constexpr char itemTotalPrice[] = "itemTotalPrice";
inline constexpr char createdAt[] = "createdAt";
inline constexpr char modifiedAt[] = "modifiedAt";
inline constexpr char punchAt[] = "punchAt";
inline constexpr char itemSequenceNo[] = "itemSequenceNo";
// lanPending marks a line, not the order. Whether an order has anything outstanding is therefore a
// question over its lines, and one marked line among many is enough.
inline constexpr char lanPending[] = "lanPending";
// The line stores its own title and category titles beside the uuids, so it can be shown without
// the menu. The menu's column is called `title`, not itemTitle, so copying a menu item into a line
// is not a copy by equal names.
inline constexpr char itemTitle[] = "itemTitle";
inline constexpr char pack[] = "pack";
inline constexpr char deleteFlag[] = "deleteFlag";
inline constexpr char parentCategoryId[] = "parentCategoryId";
inline constexpr char parentTitle[] = "parentTitle";
inline constexpr char subCategoryId[] = "subCategoryId";
inline constexpr char subTitle[] = "subTitle";
inline constexpr char itemType[] = "itemType";
inline constexpr char description[] = "description";
inline constexpr char vegNonVeg[] = "vegNonVeg";
inline constexpr char imageSize[] = "imageSize";
inline constexpr char itemImageUrl[] = "itemImageUrl";
inline constexpr char itemImageUrls[] = "itemImageUrls";
inline constexpr char sticker[] = "sticker";
inline constexpr char offerApplicable[] = "offerApplicable";
inline constexpr char maximumRetailPrice[] = "maximumRetailPrice";
inline constexpr char printerId[] = "printerId";
inline constexpr char isKotPrint[] = "isKotPrint";
inline constexpr char isKotSend[] = "isKotSend";
inline constexpr char itemServeType[] = "itemServeType";
// This is the surcharge of one line. The order's surcharge is the sum of its lines' surcharges
// plus the cardSurchargeAmount of its settlements: lines of 1.00 and 0.50 with a card surcharge of
// 0.30 make 1.80.
inline constexpr char itemSurchargeAmount[] = "itemSurchargeAmount";
inline constexpr char aggregateTaxPercentage[] = "aggregateTaxPercentage";
inline constexpr char itemBumped[] = "itemBumped";
inline constexpr char removeItemIngredientList[] = "removeItemIngredientList";
inline constexpr char miscellaneousItem[] = "miscellaneousItem";
inline constexpr char itemVariationUuid[] = "itemVariationUuid";
inline constexpr char itemVariationTitle[] = "itemVariationTitle";
inline constexpr char variationTitle[] = "variationTitle";
inline constexpr char variationSequenceNumber[] = "variationSequenceNumber";
inline constexpr char variationPrice[] = "variationPrice";
inline constexpr char dishPreparationTime[] = "dishPreparationTime";
}  // namespace OrderItemTable

namespace ItemCustomizationTable {
inline constexpr char table[] = "ItemCustomizationTable";
inline constexpr char customizationId[] = "customizationId";
inline constexpr char itemId[] = "itemId";
inline constexpr char localItemId[] = "localItemId";
// The chosen options share one column of the row instead of having a row each. Changing one option
// means reading the field, altering it and writing the whole of it back, so two writers must not
// do so at once.
inline constexpr char optionItems[] = "optionItems";
}  // namespace ItemCustomizationTable

namespace ItemTaxTable {
// Each row is one tax of one line, so a line with two taxes has two rows. A join from lines to
// this table repeats the line, and summing line prices over that join counts them twice.
inline constexpr char table[] = "ItemTaxTable";
inline constexpr char taxId[] = "taxId";
inline constexpr char itemId[] = "itemId";
inline constexpr char localItemId[] = "localItemId";
inline constexpr char taxUuid[] = "taxUuid";
inline constexpr char taxTitle[] = "taxTitle";
inline constexpr char taxDescription[] = "taxDescription";
inline constexpr char taxPercentage[] = "taxPercentage";
inline constexpr char taxAmount[] = "taxAmount";
inline constexpr char taxDiscountAmount[] = "taxDiscountAmount";
}  // namespace ItemTaxTable

namespace OrderTaxTable {
// The columns follow ItemTaxTable, with orderId in place of the two item identifiers. taxId is in
// both tables but numbers different rows; the tax itself is identified by taxUuid.
inline constexpr char table[] = "OrderTaxTable";
inline constexpr char taxId[] = "taxId";
inline constexpr char orderId[] = "orderId";
inline constexpr char taxUuid[] = "taxUuid";
inline constexpr char taxTitle[] = "taxTitle";
inline constexpr char taxDescription[] = "taxDescription";
inline constexpr char taxPercentage[] = "taxPercentage";
inline constexpr char taxAmount[] = "taxAmount";
inline constexpr char taxDiscountAmount[] = "taxDiscountAmount";
}  // namespace OrderTaxTable

namespace OrderBillSettlement {
// An order paid in parts has several rows here, for example 30.00 in cash and 20.00 by card.
// Triggers on the table write the closing's records in the tender's own transaction, so a rollback
// undoes the payment and its record together. The amounts of a card surcharge are in currency
// units, unlike the minor units of RefundRecords, and the `uploaded` flag stays 0 until the back
// office is known to hold the payment.
inline constexpr char table[] = "OrderBillSettlement";
// DayTenderRecord refers to a settlement by this identifier, while RefundRecords has orderId with
// settlementSeqId. seqId below is thus not a substitute for it.
inline constexpr char orderBillSettlementId[] = "orderBillSettlementId";
inline constexpr char seqId[] = "seqId";
inline constexpr char createdAt[] = "createdAt";
inline constexpr char settlementSection[] = "settlementSection";
inline constexpr char settlementType[] = "settlementType";
// The tender's kind is split over two columns, settlementType and this one for the "Other" types.
// Grouping by settlementType alone would merge different kinds of "Other" into a single figure,
// which is why the open day's totals use both.
inline constexpr char otherSettlementType[] = "otherSettlementType";
inline constexpr char amount[] = "amount";
inline constexpr char paymentTransactionId[] = "paymentTransactionId";
inline constexpr char accountId[] = "accountId";
inline constexpr char accountTransactionId[] = "accountTransactionId";
// The constant has the name of the table complementaryHead later in this header. Qualify it with
// OrderBillSettlement, since the bare name can be ambiguous where both are visible.
inline constexpr char complementaryHead[] = "complementaryHead";
inline constexpr char complementaryNote[] = "complementaryNote";
// This list and localOrderItemQuantities below are two separate columns. Where a payment covers
// part of the lines, both have to be written in step, or a quantity would be read against the
// wrong line.
inline constexpr char localOrderItemIds[] = "localOrderItemIds";
inline constexpr char orderId[] = "orderId";
inline constexpr char paymentStatus[] = "paymentStatus";
inline constexpr char cashIn[] = "cashIn";
inline constexpr char cashOut[] = "cashOut";
inline constexpr char employeeUuid[] = "employeeUuid";
inline constexpr char deviceId[] = "deviceId";
inline constexpr char accountDiscountAmount[] = "accountDiscountAmount";
inline constexpr char localOrderItemQuantities[] = "localOrderItemQuantities";
// The card surcharge the terminal added to this card tender (currency units; empty for other
// tenders). The order's surcharge is its lines' surcharges plus these.
inline constexpr char cardSurchargeAmount[] = "cardSurchargeAmount";
// 1 once the back office is known to hold this payment: an upload it accepted carried it, or its
// own copy of the order holds it. 0 (the default) while it is not known there.
inline constexpr char uploaded[] = "uploaded";
}  // namespace OrderBillSettlement

// What the day's closing counts of each tender this till holds, kept after the order itself is
// removed once the back office has it, so that a closing without the back office still counts
// the day's sales uploaded earlier. One row per settlement row (`settlementId` is its
// orderBillSettlementId), written by triggers on the settlement table in the tender's own
// transaction; removed with the settlement unless the removal is that of an uploaded order.
namespace DayTenderRecord {
// Take settlement 41 with an amount of 25.00. If the tender is taken back, its record goes with it
// and the day no longer counts the 25.00; if the order is removed because it was uploaded, the
// record stays and the day still counts it. The other columns are spelled as in
// OrderBillSettlement; settlementId is the one that is renamed.
inline constexpr char table[] = "DayTenderRecord";
inline constexpr char settlementId[] = "settlementId";
inline constexpr char orderId[] = "orderId";
inline constexpr char createdAt[] = "createdAt";
inline constexpr char settlementType[] = "settlementType";
inline constexpr char otherSettlementType[] = "otherSettlementType";
inline constexpr char amount[] = "amount";
inline constexpr char cashOut[] = "cashOut";
inline constexpr char deviceId[] = "deviceId";
}  // namespace DayTenderRecord

// The order figure the day's closing shares out over its tenders (the tip), one row per order,
// kept as the tender records are.
namespace DayOrderRecord {
// The tip is kept once per order and not on the tender records. An order paid by two tenders would
// otherwise count its tip twice when the records are summed.
inline constexpr char table[] = "DayOrderRecord";
inline constexpr char orderId[] = "orderId";
inline constexpr char tipAmount[] = "tipAmount";
}  // namespace DayOrderRecord

// Holds one row while a finished order the back office accepted is removed, inside that
// transaction: the day's records of its tenders then stay.
namespace DayRecordKeep {
// The row has to be in place before the order's rows are deleted, because the delete triggers look
// for it as they run, and has to be gone before the commit. A row left behind would make later
// removals keep their records too, so a tender taken back would still be counted. A rollback takes
// the marker away with the rest.
inline constexpr char table[] = "DayRecordKeep";
inline constexpr char active[] = "active";
}  // namespace DayRecordKeep

// The open trading day's figures kept as its tenders are recorded, so that a cash-up reads them
// whatever the number of the day's orders: one row per till (`deviceKey`: the tenders' device id,
// '' for none), tender type and "Other" type (each '' for none), with the sums of the day's
// tender records of that kind and the tips they share out. Kept by triggers on the day's records
// in the same transaction as each tender, and filled again whenever the open day changes.
namespace OpenDayTenderTotals {
// The totals are derived from the day's records and can be rebuilt from them, so they should not
// be edited directly. Two cash tenders of 10.00 and 15.00 on one till make one row with an amount
// of 25.00. When another day becomes the open one the table must be filled again, or the new day
// would start with the old day's sums.
inline constexpr char table[] = "OpenDayTenderTotals";
// A tender without a device id is filed under the empty text and not under null. In SQL null is
// not equal to anything, so a plain comparison would never find that row again and a further one
// could be added at each tender.
inline constexpr char deviceKey[] = "deviceKey";
inline constexpr char settlementType[] = "settlementType";
inline constexpr char otherSettlementType[] = "otherSettlementType";
inline constexpr char amount[] = "amount";
inline constexpr char cashOut[] = "cashOut";
inline constexpr char tenders[] = "tenders";
// What these tenders' orders tip, shared by what each tender paid of its order.
inline constexpr char cashTip[] = "cashTip";
// An order of 100.00 with a tip of 10.00, paid 60.00 in cash and 40.00 by card, adds 6.00 to the
// cash tip and 4.00 here. The shares follow the amounts paid, so changing one tender of an order
// also moves the share of the others.
inline constexpr char cardTip[] = "cardTip";
}  // namespace OpenDayTenderTotals

// The open day's cash round-off (minor units) of the orders still on the till, one row per till
// as above: an order paid in cash by tenders without a device id counts under '', else under
// each device that took its cash. Kept by triggers on the orders and their settlements.
namespace OpenDayRoundOff {
// An order whose cash was taken on two devices appears in the rows of both. With a round-off of 2
// minor units each row includes the 2, so adding the rows of all tills gives 4 for that order.
// Read one till's row for that till's cash-up instead of summing the table.
inline constexpr char table[] = "OpenDayRoundOff";
inline constexpr char deviceKey[] = "deviceKey";
inline constexpr char roundOff[] = "roundOff";
}  // namespace OpenDayRoundOff

// The till's own change sequence of its orders, for the other tills' catch-up: one row per
// order, renumbered at each change of the order's rows (written by triggers on the order tables).
namespace TillSyncChanges {
// If order A has number 1 and B has 2, a change of A moves it to 3 and number 1 is gone. A till
// that had read up to 2 asks for what is above and gets A once, however often it changed in
// between. Gaps are therefore normal, and the number says nothing about how many changes there
// were.
inline constexpr char table[] = "TillSyncChanges";
inline constexpr char seq[] = "seq";
inline constexpr char orderId[] = "orderId";
}  // namespace TillSyncChanges

// The order outbox's change mark: one row per order, raised by triggers at every change of the
// order's lines, their taxes and their options (and so by every hold for upload). An upload
// reads it before its copy of the order is built; the back office's acceptance marks the lines
// sent only when it has not moved since.
namespace OrderOutboxMarks {
// Suppose an upload reads mark 5 and builds its copy, and a line changes while it is on its way,
// raising the mark to 6. The acceptance finds 6 and not 5 and leaves the lines unsent, so the
// change goes out with the next upload. Reading the mark after building the copy would lose this:
// a change made in between would be marked as sent without having been in the copy.
inline constexpr char table[] = "OrderOutboxMarks";
inline constexpr char orderId[] = "orderId";
inline constexpr char mark[] = "mark";
}  // namespace OrderOutboxMarks

// Holds one row while a copy of another till's order is being stored, inside that transaction:
// the triggers then leave the change sequence alone, so a copy is never announced back.
namespace TillSyncQuiet {
// Insert the row before the first write of the copy and delete it before the commit, since the
// triggers test for it at each write. If it outlived the transaction, the till's own later changes
// would go unnumbered and the other tills would not hear of them.
inline constexpr char table[] = "TillSyncQuiet";
inline constexpr char active[] = "active";
}  // namespace TillSyncQuiet

// One refund of one settlement of a past order, from the moment it is claimed until the back
// office has its outcome. While a refund of a settlement is live (not failed or cancelled) no
// second one can be claimed for it; amounts are whole minor units.
namespace RefundRecords {
// Claiming comes before the refund is carried out, so the row already blocks a second claim while
// the first is under way. A refund that failed or was cancelled frees the settlement again. Code
// that decides whether a claim is allowed must therefore look at the status and not just at
// whether a row exists.
inline constexpr char table[] = "RefundRecords";
inline constexpr char id[] = "id";
inline constexpr char orderId[] = "orderId";
inline constexpr char settlementSeqId[] = "settlementSeqId";
inline constexpr char settlementType[] = "settlementType";
// With a currency of 100 sub-units, 12.50 is stored as 1250.
// OrderBillSettlement::cardSurchargeAmount is in currency units, so such figures need converting
// before they are compared with the amounts in this table.
inline constexpr char amountMinor[] = "amountMinor";
inline constexpr char paidMinor[] = "paidMinor";
inline constexpr char reason[] = "reason";
inline constexpr char originalTxnRef[] = "originalTxnRef";
inline constexpr char gateway[] = "gateway";
inline constexpr char terminalId[] = "terminalId";
// originalTxnRef above belongs to the payment being refunded, and this column to the refund
// itself. Exchanging the two would point a later enquiry at the wrong transaction.
inline constexpr char refundTxnId[] = "refundTxnId";
inline constexpr char status[] = "status";
inline constexpr char gatewayResponse[] = "gatewayResponse";
inline constexpr char employeeUuid[] = "employeeUuid";
inline constexpr char createdAt[] = "createdAt";
inline constexpr char updatedAt[] = "updatedAt";
}  // namespace RefundRecords

// The print requests the back office sent to this till, one row per request id, kept so that a
// request delivered again (or again after a restart) is answered from here and never printed a
// second time. outcome: "PRINTING" while it is handled, then "PRINTED" or "REFUSED".
namespace RemotePrintRequests {
// The row must be stored before printing begins. If the till stops halfway, the request is found
// as "PRINTING" after the restart, and a repeated delivery is answered from the row instead of
// producing a second print.
inline constexpr char table[] = "RemotePrintRequests";
// One row per request id is what makes a repeat recognisable. orderId cannot serve for this,
// because the same order may be asked for again on purpose under a new request id.
inline constexpr char requestId[] = "requestId";
inline constexpr char messageType[] = "messageType";
inline constexpr char orderId[] = "orderId";
inline constexpr char outcome[] = "outcome";
inline constexpr char reason[] = "reason";
inline constexpr char receivedAt[] = "receivedAt";
inline constexpr char handledAt[] = "handledAt";
}  // namespace RemotePrintRequests

namespace accountTable {
inline constexpr char table[] = "accountTable";
// accountId and localAccountId are both kept, here and in accountTransactionTable.
// accountOrderTable has just accountId, so an order can be reached from an account by that
// identifier alone.
inline constexpr char accountId[] = "accountId";
inline constexpr char localAccountId[] = "localAccountId";
inline constexpr char restaurantId[] = "restaurantId";
inline constexpr char accountType[] = "accountType";
inline constexpr char discountType[] = "discountType";
inline constexpr char name[] = "name";
inline constexpr char userName[] = "userName";
inline constexpr char discountValue[] = "discountValue";
inline constexpr char accountLimit[] = "accountLimit";
inline constexpr char notes[] = "notes";
inline constexpr char orderDetail[] = "orderDetail";
// The used limit is stored beside accountLimit and is not worked out by the schema. What is still
// free is the difference: a limit of 500 with 120 used leaves 380.
inline constexpr char usedLimit[] = "usedLimit";
inline constexpr char totalClearedBalance[] = "totalClearedBalance";
inline constexpr char lastClearBalanceAt[] = "lastClearBalanceAt";
inline constexpr char createdOn[] = "createdOn";
inline constexpr char modifiedOn[] = "modifiedOn";
inline constexpr char syncStatus[] = "syncStatus";
inline constexpr char syncError[] = "syncError";
inline constexpr char businessName[] = "businessName";
inline constexpr char phone[] = "phone";
inline constexpr char isdCode[] = "isdCode";
inline constexpr char billingAddress[] = "billingAddress";
inline constexpr char gstNumber[] = "gstNumber";
// adminHold is a separate column from accountStatus, so a check of the status by itself does not
// reveal a hold.
inline constexpr char accountStatus[] = "accountStatus";
inline constexpr char adminHold[] = "adminHold";
}  // namespace accountTable

namespace accountOrderTable {
inline constexpr char table[] = "accountOrderTable";
inline constexpr char id[] = "id";
inline constexpr char accountId[] = "accountId";
// The capitals in orderID and orderJSON are those of this table, and accountTransactionTable also
// writes orderID. OrderTable has orderId, so a join between orders and accounts names both
// spellings.
inline constexpr char orderID[] = "orderID";
inline constexpr char orderJSON[] = "orderJSON";
inline constexpr char createdOn[] = "createdOn";
inline constexpr char modifiedOn[] = "modifiedOn";
inline constexpr char orderTaxTotal[] = "orderTaxTotal";
inline constexpr char totalBill[] = "totalBill";
inline constexpr char paidAmount[] = "paidAmount";
}  // namespace accountOrderTable

namespace accountTransactionTable {
inline constexpr char table[] = "accountTransactionTable";
inline constexpr char id[] = "id";
// The transaction has `id` and this local identifier, and AccountLogs refers to it by the local
// one, as LocalAccountTransactionId.
inline constexpr char localAccountTransactionId[] = "localAccountTransactionId";
inline constexpr char accountId[] = "accountId";
inline constexpr char localAccountId[] = "localAccountId";
inline constexpr char orderID[] = "orderID";
inline constexpr char transactionAmount[] = "transactionAmount";
inline constexpr char transactionType[] = "transactionType";
inline constexpr char paymentType[] = "paymentType";
inline constexpr char paymentTransactionId[] = "paymentTransactionId";
inline constexpr char note[] = "note";
inline constexpr char createdOn[] = "createdOn";
inline constexpr char clearBalance[] = "clearBalance";
inline constexpr char syncStatus[] = "syncStatus";
inline constexpr char createdOnThisDevice[] = "createdOnThisDevice";
inline constexpr char deviceId[] = "deviceId";
inline constexpr char otherPaymentType[] = "otherPaymentType";
// Opening and closing balance are stored on each transaction, so a statement can be read row by
// row. Changing an earlier transaction does not adjust the balances stored on those after it.
inline constexpr char openingBalance[] = "openingBalance";
inline constexpr char closingBalance[] = "closingBalance";
inline constexpr char remark[] = "remark";
inline constexpr char discountAmount[] = "discountAmount";
inline constexpr char fromTill[] = "fromTill";
}  // namespace accountTransactionTable

namespace MenuStructure {
// The names uuid, title and sortOrder all occur in categoryTable too, so a query over both tables
// has to qualify them.
inline constexpr char table[] = "MenuStructure";
inline constexpr char uuid[] = "uuid";
inline constexpr char title[] = "title";
inline constexpr char sortOrder[] = "sortOrder";
}  // namespace MenuStructure

namespace CustomerRequestTypes {
inline constexpr char table[] = "CustomerRequestTypes";
// CustomerRequests stores its type under requestType and the text under requestTypeLabel. Order
// the types by sortIndex, since rows read without a sort clause come in no guaranteed order.
inline constexpr char key[] = "key";
inline constexpr char label[] = "label";
inline constexpr char icon[] = "icon";
inline constexpr char sortIndex[] = "sortIndex";
}  // namespace CustomerRequestTypes

namespace couponTable {
inline constexpr char table[] = "couponTable";
inline constexpr char uuid[] = "uuid";
inline constexpr char title[] = "title";
inline constexpr char description[] = "description";
inline constexpr char startDate[] = "startDate";
inline constexpr char endDate[] = "endDate";
inline constexpr char discountType[] = "discountType";
// The minimum order value and maxDiscountAmount bound the discount from two sides. As an example,
// 20 percent of an order of 100 is 20, and a maximum of 15 brings it down to 15.
inline constexpr char minOrderValue[] = "minOrderValue";
inline constexpr char discountValue[] = "discountValue";
inline constexpr char maxDiscountAmount[] = "maxDiscountAmount";
inline constexpr char maxUsePerUser[] = "maxUsePerUser";
inline constexpr char availabilityList[] = "availabilityList";
// The code is a column apart from the coupon's uuid, and OrderTable keeps both, as couponCodeUuid
// and couponCode. Its discountType and discountValue also share their names with columns here.
inline constexpr char couponCode[] = "couponCode";
inline constexpr char freeItemUuid[] = "freeItemUuid";
inline constexpr char discountOn[] = "discountOn";
inline constexpr char applicableOnUuids[] = "applicableOnUuids";
inline constexpr char postTaxCalculation[] = "postTaxCalculation";
}  // namespace couponTable

namespace PrinterTable {
inline constexpr char table[] = "PrinterTable";
// PrintJobs and PrinterHealth call their reference PrinterId, while itemTable and OrderItemTable
// write printerId. The address here is ipAddress but PrinterIP in a job, and this table has no
// port column although the job has one.
inline constexpr char id[] = "id";
inline constexpr char name[] = "name";
inline constexpr char defaultPrinter[] = "defaultPrinter";
inline constexpr char ipAddress[] = "ipAddress";
}  // namespace PrinterTable

namespace PaymentTypeTable {
inline constexpr char table[] = "PaymentTypeTable";
// The three names carry the prefix `payment` and so differ from those of CashUpPaymentMode, which
// also has an amount. The two lists are separate tables, and a mode added to one does not appear
// in the other by itself.
inline constexpr char paymentKey[] = "paymentKey";
inline constexpr char paymentValue[] = "paymentValue";
inline constexpr char paymentLabel[] = "paymentLabel";
}  // namespace PaymentTypeTable

namespace SurchargeTable {
inline constexpr char table[] = "SurchargeTable";
inline constexpr char surId[] = "surId";
inline constexpr char surTitle[] = "surTitle";
// The all-day flag stands beside a start and an end time. A reader should look at the flag first,
// because the times may hold nothing useful when it is set.
inline constexpr char surAvailableAllDay[] = "surAvailableAllDay";
inline constexpr char surDateStamp[] = "surDateStamp";
inline constexpr char surStartTime[] = "surStartTime";
inline constexpr char surEndTime[] = "surEndTime";
inline constexpr char surPercentage[] = "surPercentage";
}  // namespace SurchargeTable

namespace complementaryHead {
// OrderBillSettlement has a column of the same name. Writing complementaryHead::table is clear to
// the compiler, since a name before :: is looked up as a namespace or type and not as a variable.
inline constexpr char table[] = "complementaryHead";
inline constexpr char id[] = "id";
inline constexpr char columnKey[] = "columnKey";
inline constexpr char columnValue[] = "columnValue";
inline constexpr char columnLabel[] = "columnLabel";
}  // namespace complementaryHead

namespace menuBuilderTable {
inline constexpr char table[] = "menuBuilderTable";
inline constexpr char id[] = "id";
// This table and MenuStructure are unrelated in their columns: here there is an `id` and this one
// value, there a uuid, a title and an order.
inline constexpr char menuBuilderCheck[] = "menuBuilderCheck";
}  // namespace menuBuilderTable

namespace PrintJobs {
inline constexpr char table[] = "PrintJobs";
inline constexpr char JobId[] = "JobId";
// The reference leads back into this table, so a job can point at another job. A query for a job
// with its parent joins the table with itself, and removing a parent can leave children pointing
// at a row that is gone.
inline constexpr char ParentJobId[] = "ParentJobId";
inline constexpr char RestaurantId[] = "RestaurantId";
inline constexpr char StoreId[] = "StoreId";
inline constexpr char OrderId[] = "OrderId";
inline constexpr char PosOrderId[] = "PosOrderId";
inline constexpr char KOTId[] = "KOTId";
inline constexpr char TableId[] = "TableId";
inline constexpr char TokenNo[] = "TokenNo";
inline constexpr char PosId[] = "PosId";
inline constexpr char DeviceId[] = "DeviceId";
inline constexpr char DeviceName[] = "DeviceName";
inline constexpr char AppVersion[] = "AppVersion";
inline constexpr char PrinterId[] = "PrinterId";
inline constexpr char PrinterName[] = "PrinterName";
inline constexpr char PrinterIP[] = "PrinterIP";
inline constexpr char PrinterPort[] = "PrinterPort";
inline constexpr char PrinterType[] = "PrinterType";
inline constexpr char PrintType[] = "PrintType";
inline constexpr char EncoderName[] = "EncoderName";
inline constexpr char Payload[] = "Payload";
inline constexpr char PayloadSize[] = "PayloadSize";
inline constexpr char Copies[] = "Copies";
// Copies is what was asked for and this is what was printed. A job stopped after 1 of 3 copies has
// 2 left, which lets a retry print the remainder instead of starting over.
inline constexpr char CopiesPrinted[] = "CopiesPrinted";
inline constexpr char ItemIds[] = "ItemIds";
inline constexpr char ItemKeys[] = "ItemKeys";
inline constexpr char PrintedLines[] = "PrintedLines";
// The job's status is separate from SyncStatus below: one follows the printing, the other the
// upload of the entry. Writing a new Status does not make an already sent row due for sending
// again unless SyncStatus is written too.
inline constexpr char Status[] = "Status";
inline constexpr char CreatedAt[] = "CreatedAt";
inline constexpr char ProcessingAt[] = "ProcessingAt";
inline constexpr char PrintedAt[] = "PrintedAt";
inline constexpr char CompletedAt[] = "CompletedAt";
inline constexpr char UpdatedAt[] = "UpdatedAt";
inline constexpr char ConnectionTimeMs[] = "ConnectionTimeMs";
inline constexpr char SendTimeMs[] = "SendTimeMs";
// The three durations are stored in milliseconds, as their names say, and separately from the
// times above. Connection and send time need not add up to the total, since other work can fall
// between them.
inline constexpr char TotalDurationMs[] = "TotalDurationMs";
inline constexpr char SocketConnected[] = "SocketConnected";
inline constexpr char BytesSent[] = "BytesSent";
inline constexpr char ErrorCode[] = "ErrorCode";
inline constexpr char ErrorMessage[] = "ErrorMessage";
inline constexpr char FailureReason[] = "FailureReason";
inline constexpr char SyncStatus[] = "SyncStatus";
inline constexpr char SyncedAt[] = "SyncedAt";
inline constexpr char Remarks[] = "Remarks";
inline constexpr char CreatedBy[] = "CreatedBy";
inline constexpr char EmployeeName[] = "EmployeeName";
inline constexpr char ActionType[] = "ActionType";
inline constexpr char BackendOrderId[] = "BackendOrderId";
}  // namespace PrintJobs

namespace PrinterHealth {
// The row describes the present state of a printer, not its history, so a later check overwrites
// the earlier one. What happened to a single print is found in PrintJobs.
inline constexpr char table[] = "PrinterHealth";
inline constexpr char PrinterId[] = "PrinterId";
inline constexpr char Online[] = "Online";
inline constexpr char LastSeen[] = "LastSeen";
inline constexpr char LastCheckedAt[] = "LastCheckedAt";
inline constexpr char LastPrintTime[] = "LastPrintTime";
inline constexpr char LastConnectionDurationMs[] = "LastConnectionDurationMs";
// A consecutive count has to go back to 0 at a success. After two failures, a success and one more
// failure it reads 1, not 3.
inline constexpr char ConsecutiveFailureCount[] = "ConsecutiveFailureCount";
inline constexpr char LastErrorCode[] = "LastErrorCode";
inline constexpr char LastErrorMessage[] = "LastErrorMessage";
inline constexpr char UpdatedAt[] = "UpdatedAt";
}  // namespace PrinterHealth

namespace DeliveryProviderTable {
inline constexpr char table[] = "DeliveryProviderTable";
inline constexpr char uuid[] = "uuid";
inline constexpr char title[] = "title";
inline constexpr char availabilityList[] = "availabilityList";
// The menu's items are in the table below, which has menuId but no provider uuid. Two providers
// with the same menuId therefore share one set of item rows, and deleting those for one provider
// takes them from the other as well.
inline constexpr char menuId[] = "menuId";
inline constexpr char menuTitle[] = "menuTitle";
}  // namespace DeliveryProviderTable

namespace DeliveryProviderMenuItemTable {
inline constexpr char table[] = "DeliveryProviderMenuItemTable";
inline constexpr char menuId[] = "menuId";
inline constexpr char itemUuid[] = "itemUuid";
inline constexpr char categoryTitle[] = "categoryTitle";
inline constexpr char subCategoryTitle[] = "subCategoryTitle";
// Order is given at three levels: category, sub-category and item. Sort by all three in that
// sequence, because an item's number by itself can repeat in another category. An item at 2, 1, 5
// comes after one at 1, 9, 9.
inline constexpr char categorySequence[] = "categorySequence";
inline constexpr char subCategorySequence[] = "subCategorySequence";
inline constexpr char itemSequence[] = "itemSequence";
}  // namespace DeliveryProviderMenuItemTable

}  // namespace tabrune::db
