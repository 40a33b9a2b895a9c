#pragma once
// The stored side of a cart line: its OrderItemTable row, its option row in
// ItemCustomizationTable, one ItemTaxTable row per tax, and what the open order keeps of it
// (OrderTaxTable and the order's totals). Every change that writes more than one row is one
// transaction, so a failure leaves the order exactly as it was. The order's tax rows are always
// rebuilt from the tax rows of its lines, never only added to; the order's totals are always
// stored from its live lines by `storeOrderTotalsIn`, never moved by a difference.
// Its sources are cut by job: cart_line_repository.cpp (pricing, taxes and totals),
// cart_line_adding.cpp, cart_line_changes.cpp, cart_line_moves.cpp, cart_line_reading.cpp and
// cart_line_stamps.cpp, sharing cart_line_rows.h.

#include "core/database/database_helper.h"
#include "data/repositories/order_entry_repository.h"

#include <QCoro/QCoroTask>
#include <QSet>

#include <nlohmann/json.hpp>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tabrune::data {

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

// A line about to be added, as the merge compares it with the order's stored lines.
struct CartLineAdd {
    QString itemUuid;
    QString instruction;
    bool packed = false;
    QString lineServeType;                      // "DineIn", "TakeAway" or "HomeDelivery"
    QStringList removedIngredientList;
    std::optional<OrderLineVariation> variation;
    std::vector<DbRow> optionList;              // the chosen customizationOptionsTable rows

    static CartLineAdd of(const AddLineRequest& add);
};

// Whether the stored line `line` (with its decoded options `storedOptions`) is the line about to
// be added: same item, live, not miscellaneous, same instruction (trimmed, letter case counts),
// pack flag, serve type, removed ingredients (as a multiset), variation and options (as a
// multiset of their keys: id, else uuid, else title).
bool cartLineMatches(const DbRow& line, const CartLineAdd& add, const std::vector<nlohmann::ordered_json>& storedOptions);

// Raising the quantity of an equal unplaced line instead of adding a second one. Both steps run
// inside the caller's transaction (the add's), so nothing changes the line between them.
class CartLineMerge {
public:
    // The oldest unplaced live line of `orderId` equal to `add`, or none (also for an empty
    // order id or item uuid).
    static DbResult<std::optional<DbRow>> findLine(SqliteConnection& c, const QString& orderId, const CartLineAdd& add);
    // Adds `addedQuantity` units whose gross is `addedGross` to the stored `line`: its quantity,
    // surcharge (`surchargePerUnit` per unit) and time, then its taxes and the order's, priced
    // on the new line gross. Answers the new quantity.
    static DbResult<qint64> mergeInto(SqliteConnection& c, qint64 addedQuantity, const DbRow& line,
                                      const QString& taxUuids, double addedGross, double percentage, bool inclusive,
                                      double surchargePerUnit, const QString& modifiedAt);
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

// One merge of open orders: the chosen lines of the source (by itemId, in the order staff chose
// them) move whole into the target, each under its new local id, all with the merge time as
// their punch time.
struct MergeRequest {
    QString sourceOrderId;
    QString targetOrderId;
    QList<qint64> itemIds;
    QStringList newLocalItemIds;  // one per line
    qint64 mergeTime = 0;
};

struct MergeOutcome {
    int moved = 0;
    bool voidedInSource = false;  // placed lines stay in the source as voids
    bool sourceEmptied = false;   // the source has no live line left
};

// Why a merge was refused before anything was written (both orders stay as they were).
inline constexpr int kMergeRefused = 4201;

// The header values of an open order that the tab information dialog edits.
struct TabInfoValues {
    QString customerName;
    qint64 covers = 1;
    QString mobileNumber;
    QString cookingInstruction;
    QString tableInstruction;
};

// Orders in these states take no more lines.
bool isClosedOrderStatus(const QString& status);
// The closed state of an order that was paid for ("Delivered"), not cancelled or refunded.
bool isSettledOrderStatus(const QString& status);

// The rows of an open order's cart: its lines (by itemId), their option cells (itemId,
// optionItems, in the order they were written) and their tax rows (itemId, taxAmount).
struct CartRows {
    DbRows lines;
    DbRows options;
    DbRows taxes;
    std::optional<qint64> sno;  // the order's serial number; none without an order row or a number
};

// How the lines of an order without a punch time get one.
struct PunchStamp {
    qint64 now = 0;
    bool keepFirstPunch = false;     // the first punch time stored on one of its lines, `now` when none
    bool skipBlankLineIds = false;   // lines with an empty local id keep theirs
    bool requireOrder = false;       // an order without a row is refused
    bool storeTotals = false;        // the order's totals are stored too
};

class CartLineRepository {
public:
    explicit CartLineRepository(DatabaseHelper& helper) : helper_(helper) {}

    // ---- single operations ----
    // Prices the line (found by order id and local id) and writes its tax rows; one transaction.
    QCoro::Task<DbResult<LineTaxSplit>> insertItemTax(QString orderId, QString localItemId, QString taxUuids,
                                                      qint64 itemId, double amount, double percentage, bool inclusive);
    QCoro::Task<DbResult<QString>> getTaxUuidsByItemId(qint64 itemId);
    QCoro::Task<DbResult<qint64>> insertItemCustomization(qint64 itemId, QString localItemId, std::vector<DbRow> options);
    QCoro::Task<DbStatus> replaceItemCustomization(qint64 itemId, QString localItemId, std::vector<DbRow> options);
    QCoro::Task<DbResult<qint64>> updateItemCustomization(qint64 itemId, std::vector<DbRow> options);
    QCoro::Task<DbStatus> updateItemSurchargeAmount(qint64 itemId, QString orderId, double surcharge);
    QCoro::Task<DbStatus> updateOrderItem(qint64 itemId, QString note, QString modifiedAt, bool pack, qint64 quantity);
    // Stores the order's totals from its live lines; one transaction.
    QCoro::Task<DbStatus> storeOrderTotals(QString orderId);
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
    // Moves the chosen lines of one open order into another in ONE transaction: every line is
    // in exactly one of the two orders afterwards, its options and taxes go with it, and both
    // orders' totals and tax rows follow. Refused (error code kMergeRefused, nothing written)
    // for an order into itself, an order that is gone, closed or has taken payment, and a line
    // that is no longer live in the source; any failure half-way rolls everything back.
    QCoro::Task<DbResult<MergeOutcome>> mergeLines(MergeRequest request);
    // Orders with a successful or account payment worth more than 0.
    QCoro::Task<DbResult<QSet<QString>>> paidOrderIds();
    // The open orders other than `orderId`, newest first (any table, any type).
    QCoro::Task<DbResult<DbRows>> otherOpenOrders(QString orderId);
    // The live lines of an order in stored order.
    QCoro::Task<DbResult<DbRows>> liveLines(QString orderId);
    // The tax rows of the order's live lines, line by line in cart order and each line's rows in
    // the order they were written: "itemTitle", "taxTitle", "taxAmount".
    QCoro::Task<DbResult<DbRows>> lineTaxRows(QString orderId);

    // ---- the cart's line edits ----
    // A miscellaneous line by its local id, with its tax rows (taxUuid, taxTitle,
    // taxDescription, taxPercentage); none when it is gone.
    QCoro::Task<DbResult<std::optional<std::pair<DbRow, DbRows>>>> miscLine(QString localItemId);
    // Deletes an unplaced line with its options and taxes and stores the order's totals; a line
    // placed meanwhile (`isPlaced` of its itemSequenceNo and punchAt) is refused with
    // `placedRefusal`. One transaction.
    QCoro::Task<DbStatus> deleteUnplacedLine(QString orderId, qint64 itemId, std::function<bool(const DbRow&)> isPlaced,
                                             QString placedRefusal);
    // Voids a placed line: marked deleted, its taxes gone, the order flagged for the kitchen and
    // its totals stored. One transaction.
    QCoro::Task<DbStatus> voidPlacedLine(QString orderId, QString localItemId, qint64 itemId, QString now);
    // Deletes lines with their options and taxes, then runs `after` (the order's totals); one
    // transaction.
    QCoro::Task<DbStatus> removeLines(QList<qint64> itemIds, std::function<DbStatus(SqliteConnection&)> after);
    // The cart's rows of an order, read in one job.
    QCoro::Task<DbResult<CartRows>> cartRows(QString orderId);
    // The placed state of the order's lines (itemSequenceNo, punchAt, deleteFlag).
    QCoro::Task<DbResult<DbRows>> linePlacedStates(QString orderId);
    // Gives the order's lines without a punch time one time; the time given. One transaction.
    QCoro::Task<DbResult<qint64>> stampUnpunchedLines(QString orderId, PunchStamp stamp);
    // The removed ingredients stored on a line ("" when none or not a text).
    QCoro::Task<DbResult<std::optional<QString>>> removedIngredientsText(QString itemId);
    // The printer ids stored on the misc line `miscUuid`, or none.
    QCoro::Task<DbResult<std::optional<DbValue>>> miscLinePrinterIds(QString miscUuid);

    // ---- inside a caller's transaction ----
    static DbResult<LineTaxSplit> priceLineIn(SqliteConnection& c, const QString& orderId, const QString& localItemId,
                                              const QString& taxUuids, qint64 itemId, double amount,
                                              double percentage, bool inclusive);
    // Replaces the order's OrderTaxTable rows by the sums of its lines' ItemTaxTable rows.
    static DbStatus rebuildOrderTaxesIn(SqliteConnection& c, const QString& orderId);
    // Stores the order's sub-total, tax total, surcharge and total from its live lines
    // (`orderTotalsOf`), and its modification time.
    static DbStatus storeOrderTotalsIn(SqliteConnection& c, const QString& orderId);
    // Moves one line into another order (see `moveLine`) without touching either order's totals.
    static DbResult<MoveLineOutcome> moveLineIn(SqliteConnection& c, const QString& sourceOrderId, qint64 itemId,
                                                const QString& targetOrderId, const QString& newLocalItemId,
                                                const QString& now);
    // The tax uuids stored for a line, in the order they were written, joined by ", ".
    static DbResult<QString> lineTaxUuidsIn(SqliteConnection& c, qint64 itemId);
    // A line's "ItemTaxTable" rows go: the edit and replace of a line, before its taxes are
    // written again for its new amount, and the removal of a line with its options.
    static DbStatus deleteItemTaxByItemId(SqliteConnection& c, qint64 itemId);
    // The same for a line that leaves its order's taxes: a void, a move, a merge, the removal of
    // an unplaced line (by hand or when the order screen closes).
    static DbStatus deleteItemTaxRecordsByItemId(SqliteConnection& c, qint64 itemId);
    // The order a line left (removed, moved or merged away) takes its totals from the lines it
    // keeps, so the line's amount and its tax both leave them; a total is never lowered by a
    // difference, which would keep the tax of a line whose tax rows are already gone.
    static DbStatus updateOrderTotal(SqliteConnection& c, const QString& orderId) { return storeOrderTotalsIn(c, orderId); }

protected:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
