#pragma once
// The stored side of a cart line: its OrderItemTable row, its option row in
// ItemCustomizationTable, one ItemTaxTable row per tax, and what the open order keeps of it
// (OrderTaxTable, orderSubTotal, orderTotal). Every change that writes more than one row is one
// transaction, so a failure leaves the order exactly as it was. The order's tax rows are always
// rebuilt from the tax rows of its lines, never only added to.

#include "core/database/database_helper.h"
#include "data/repositories/order_entry_repository.h"
#include "features/menu/order_ports.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <optional>
#include <vector>

namespace tabrune::item_entry {

using data::NewOrder;
using data::NewOrderLine;
using data::OrderEntryContext;
using data::OrderLineVariation;

// Money rounded to the cent, ties away from zero, on the decimal the double stands for.
double centRound(double value);

// One tax a line carries, as read from taxDetails.
struct LineTax {
    QString uuid;
    QString title;
    QString description;
    double percentage = 0.0;
};

struct TaxShare {
    LineTax tax;
    double amount = 0.0;
};

// A line's amount split into its base, its tax and its taxes' shares.
struct LineTaxSplit {
    double base = 0.0;
    double tax = 0.0;
    double total = 0.0;
    std::vector<TaxShare> shares;
};

// Prices a line amount `amount` (all units) at the aggregate percentage `percentage`: with
// `inclusive` and a percentage above 0 the amount holds the tax, otherwise the tax goes on top.
// The tax is shared over `taxes` by their percentages, each share cent-rounded; the last tax
// takes the remainder, so the shares always add up to the tax exactly and none is negative.
LineTaxSplit splitLineTax(double amount, double percentage, bool inclusive, const std::vector<LineTax>& taxes);

// "a, b , ,c" read as {"a", "b", "c"}.
QStringList taxUuidList(const QString& text);

// A line's removed ingredients as stored: "[Onion, Garlic]", "[]" when none.
QString ingredientListText(const QStringList& names);
// The names of a stored ingredient list (brackets stripped, split at commas, trimmed, double
// quotes removed, empty names dropped); "", "[]" and "null" give none.
QStringList ingredientNames(const QString& stored);

// What an add stores: the order row it creates or raises, the new line, and how to price it.
struct AddLineRequest {
    NewOrder order;              // amount and surcharge are added to an existing order row
    OrderEntryContext context;
    NewOrderLine line;           // quantity, unit price, serve type, note, pack, variation, ...
    QString taxUuids;            // the item's taxes, joined by ", "
    double lineAmount = 0.0;     // all units, before tax
    bool inclusive = false;      // the store's prices include tax
    bool hasOptionGroups = false;
    std::vector<DbRow> chosenOptions;   // customizationOptionsTable rows
    QStringList removedIngredients;
    bool mergeIntoEqualLine = true;      // the till merges; the phone always adds a line
    double surchargePerUnit = 0.0;       // the line's surcharge for one unit (a merge scales it)
};

struct AddLineOutcome {
    qint64 itemId = 0;
    bool merged = false;
    qint64 quantity = 0;                 // the line's quantity after the add
    std::optional<qint64> orderNumber;   // given when the order row was created now
};

// What an edit stores on an unplaced line.
struct EditLineRequest {
    QString orderId;
    qint64 itemId = 0;
    double newAmount = 0.0;        // all units, before tax
    double surcharge = 0.0;
    qint64 quantity = 1;
    QString note;
    bool pack = false;
    QString modifiedAt;
    bool hasVariations = false;
    std::optional<OrderLineVariation> variation;
    std::optional<double> dishPreparationTime;
    bool hasOptionGroups = false;
    std::vector<DbRow> chosenOptions;
    QStringList removedIngredients;
    bool inclusive = false;
};

// What a miscellaneous line stores; an update replaces the line found by its own local id.
struct MiscLineRequest {
    QString replaceLocalItemId;   // empty: add a new line
    NewOrder order;               // used when the order row has to be made or raised (add only)
    OrderEntryContext context;
    NewOrderLine line;
    QString taxUuids;
    double gross = 0.0;           // unit price × quantity
    bool inclusive = false;
};

struct MiscLineOutcome {
    bool stored = false;          // false: the line to replace is gone
    qint64 itemId = 0;
    QString miscUuid;
};

// An order another line may be moved to.
struct MoveTarget {
    QString orderId;
    QString orderNum;          // orderId1, else sno
    QString deviceOrderNum;    // till name "-" sno
    QString orderType;
    QString orderTypeLabel;    // "Dine-In", "Take Away", "Delivery" or the type
    QString tableName;
    QString displayCustomer;
    QString displayToken;
};

struct MoveLineOutcome {
    qint64 newItemId = 0;
    bool voidedInSource = false;   // placed lines stay in the source as voids
};

// The header values of an open order that the tab information dialog edits.
struct TabInfoValues {
    QString customerName;
    qint64 covers = 1;
    QString mobileNumber;
    QString cookingInstruction;
    QString tableInstruction;
};

class CartLineStore {
public:
    explicit CartLineStore(DatabaseHelper& helper) : helper_(helper) {}

    // ---- single operations ----
    // Prices the line (found by order id and local id) and writes its tax rows; one transaction.
    QCoro::Task<DbResult<LineTaxSplit>> insertItemTax(QString orderId, QString localItemId, QString taxUuids,
                                                      qint64 itemId, double amount, double percentage, bool inclusive);
    QCoro::Task<DbStatus> deleteItemTaxByItemId(qint64 itemId);
    QCoro::Task<DbResult<QString>> getTaxUuidsByItemId(qint64 itemId);
    QCoro::Task<DbResult<qint64>> insertItemCustomization(qint64 itemId, QString localItemId, std::vector<DbRow> options);
    QCoro::Task<DbStatus> replaceItemCustomization(qint64 itemId, QString localItemId, std::vector<DbRow> options);
    QCoro::Task<DbResult<qint64>> updateItemCustomization(qint64 itemId, std::vector<DbRow> options);
    QCoro::Task<DbStatus> updateItemSurchargeAmount(qint64 itemId, QString orderId, double surcharge);
    QCoro::Task<DbStatus> updateOrderItem(qint64 itemId, QString note, QString modifiedAt, bool pack, qint64 quantity);
    QCoro::Task<DbStatus> updateOrderSubTotal(QString orderId, double oldAmount, double newAmount);
    // Lowers orderTotal by the amount and the line's stored taxes (two places).
    QCoro::Task<DbStatus> updateOrderTotal(qint64 itemId, QString orderId, double amount);
    // Deletes the line with its option and tax rows and rebuilds the order's tax rows.
    QCoro::Task<DbStatus> deleteItemByItemId(qint64 itemId);
    QCoro::Task<DbResult<std::optional<DbRow>>> getItemDetailsByUuid(QString itemUuid);
    QCoro::Task<DbResult<std::optional<DbRow>>> getItemUuidById(qint64 itemId);
    // The stored options of a line (all its option rows together).
    QCoro::Task<DbResult<std::vector<DbRow>>> lineOptions(qint64 itemId);

    // ---- whole flows, each one transaction ----
    QCoro::Task<DbResult<AddLineOutcome>> addLine(AddLineRequest request);
    QCoro::Task<DbStatus> editLine(EditLineRequest request);
    QCoro::Task<DbResult<MiscLineOutcome>> storeMiscLine(MiscLineRequest request);
    // Open orders other than `sourceOrderId`, newest first.
    QCoro::Task<DbResult<std::vector<MoveTarget>>> moveTargets(QString sourceOrderId);
    QCoro::Task<DbResult<MoveLineOutcome>> moveLine(QString sourceOrderId, qint64 itemId, QString targetOrderId,
                                                    QString newLocalItemId, QString now);
    // Writes the tab information of an order in one statement.
    QCoro::Task<DbStatus> updateTabInfo(QString orderId, TabInfoValues values, QString modifiedAt);

    // ---- inside a caller's transaction ----
    static DbResult<LineTaxSplit> priceLineIn(SqliteConnection& c, const QString& orderId, const QString& localItemId,
                                              const QString& taxUuids, qint64 itemId, double amount,
                                              double percentage, bool inclusive);
    // Replaces the order's OrderTaxTable rows by the sums of its lines' ItemTaxTable rows.
    static DbStatus rebuildOrderTaxesIn(SqliteConnection& c, const QString& orderId);
    // The first unplaced line of the order equal to what is being added, or none.
    static DbResult<std::optional<DbRow>> findEqualLineIn(SqliteConnection& c, const AddLineRequest& add);

private:
    DatabaseHelper& helper_;
};

// The cart's line tax split (its `LineTaxWriter` port): the split of this store, run inside the
// cart's transaction.
class LineTaxSplitWriter : public cartport::LineTaxWriter {
public:
    DbStatus writeLineTax(SqliteConnection& connection, const cartport::LineTaxRequest& request) override;
};

// Orders in these states take no more lines.
bool isClosedOrderStatus(const QString& status);

}  // namespace tabrune::item_entry
