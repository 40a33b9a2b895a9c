#pragma once
// The till's own way into the order tables: a new order with its number, its lines, the status
// history, payment types, voids and the small edits that order entry, payment and printing make.
// Orders from the back office or other tills take the merge path instead.

#include "core/database/database_helper.h"
#include "data/repositories/order_store_support.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace tabrune::data {

// The delivery address chosen in the customer form.
struct SelectedAddress {
    QString uuid;
    QString addressLine1;
    QString addressLine2;
    QString addressLine3;
    QString pinCode;
};

// What a new order takes from the cart and customer controllers.
struct OrderEntryContext {
    QString tillName;
    QString tillUuid;
    QString deliveryProvider;  // chosen delivery platform, empty when none
    bool scheduled = false;
    std::optional<qint64> scheduledAtMs;
    QString customerUuid;  // selected customer, empty when none
    std::optional<SelectedAddress> address;
    // The customer form's special instruction (empty when none): a new order without a cooking
    // instruction takes it.
    QString specialInstruction;
    // Saves the formatted delivery address of a new "HomeDelivery" order (the customer store).
    std::function<void(const QString& orderId, const SelectedAddress& address)> saveDeliveryAddress;
};

struct NewOrder {
    QString orderId;
    QString orderType;
    QString tableUuid;
    QString cookingInstruction;
    qint64 covers = 0;
    QString createdAt;
    QString modifiedAt;
    QString customerName;
    QString mobileNumber;
    QString empUuid;
    QString userUuid;
    QString tableInstruction;
    QString tokenNumber;
    double amount = 0.0;     // added to the subtotal
    double surcharge = 0.0;  // added to the surcharge
};

// The chosen variation of a line in its five row columns.
struct OrderLineVariation {
    QString itemVariationUuid;
    QString itemVariationTitle;
    QString variationTitle;
    qint64 variationSequenceNumber = 0;
    double variationPrice = 0.0;
};

struct NewOrderLine {
    QString orderId;
    QString localItemId;
    QString itemUuid;
    QString miscUuid;
    QString orderCreatedByUserUuid;
    qint64 quantity = 1;
    QString itemSpecialInstruction;
    double itemPrice = 0.0;  // the unit price
    double itemDiscount = 0.0;
    double itemTaxDiscount = 0.0;
    QString itemTotalTax;
    QString itemTotalPrice;
    QString createdAt;
    QString modifiedAt;
    qint64 itemSequenceNo = 0;
    QString itemTitle;
    QString parentCategoryId;
    QString parentTitle;
    QString subCategoryId;
    QString subTitle;
    QString itemType;
    QString description;
    QString vegNonVeg;
    QString imageSize;
    QString itemImageUrl;
    QString itemImageUrls;
    QString sticker;
    QString offerApplicable;
    double maximumRetailPrice = 0.0;
    QString printerId;
    QString itemServeType;
    double itemSurchargeAmount = 0.0;
    double aggregateTaxPercentage = 0.0;
    QString removeItemIngredientList;
    QString miscellaneousItem;
    bool pack = false;
    std::optional<OrderLineVariation> variation;
    std::optional<double> dishPreparationTime;
};

class OrderEntryRepository {
public:
    explicit OrderEntryRepository(DatabaseHelper& helper) : helper_(helper) {}

    // Creates the order row and gives it the till's next number, or adds the amount and the
    // surcharge to an existing order's totals; one transaction. The number given, or none when
    // the order already existed.
    QCoro::Task<DbResult<std::optional<qint64>>> insertOrder(NewOrder order, OrderEntryContext context);
    // The same inside the caller's transaction (the delivery address is left to the caller).
    static DbResult<std::optional<qint64>> insertOrderIn(SqliteConnection& connection, const NewOrder& order,
                                                         const OrderEntryContext& context);
    // One line inside the caller's transaction; its itemId.
    static DbResult<qint64> insertOrderItemIn(SqliteConnection& connection, const NewOrderLine& line);
    // Inside the caller's transaction: copies the till's counter into the order's `sno` and raises
    // it. The counter never goes below the highest number this till has already used, and an
    // empty counter table is seeded from there.
    static DbResult<qint64> assignNextPosOrderId(SqliteConnection& connection, const QString& orderId,
                                                 const QString& tillUuid);
    // Seeds the counter after a pairing; it continues past `highestUsed` (the highest number this
    // till is known to have given, e.g. kept outside the wiped tables) and past the local orders.
    QCoro::Task<DbStatus> storeRecordId(qint64 highestUsed = 0, QString tillUuid = {});

    // The "OrderItemTable" row of a new line, for writers that insert it inside their own
    // transaction (the cart's add and reorder).
    static DbValues orderItemRow(const NewOrderLine& line);
    // Stores the tender's payment type and the order's totals; errors are reported as
    // "DatabaseHelper.handlePaymentType(<id>)" and come back as the result.
    QCoro::Task<DbStatus> handlePaymentType(QString orderId, QString paymentType, double discount, double grossTotal);
    // Appends the status entries of `action` ("orderProcess", "paymentProcess", "orderDelete",
    // "undoSettlement"); the first two only when `linesAddedOnScreen`.
    QCoro::Task<DbStatus> insertOrderStatusLog(QString orderId, QString action, bool linesAddedOnScreen,
                                               std::optional<QString> cancelNote = {},
                                               std::optional<QString> employeeUuid = {});
    // The same inside the caller's transaction (no check of the lines added on screen).
    static DbStatus appendStatusLog(SqliteConnection& connection, const QString& orderId, const QString& action,
                                    const std::optional<QString>& cancelNote, const std::optional<QString>& employeeUuid,
                                    qint64 now);
    QCoro::Task<DbStatus> markItemAsDeleted(QString localItemId, QString orderId);
    QCoro::Task<DbStatus> markOrderKOTAsDeleted(QString orderId);
    // The same two inside the caller's transaction (a void writes its line, its taxes, the
    // order's flag and totals at once).
    static DbStatus markItemAsDeleted(SqliteConnection& connection, const QString& localItemId, const QString& orderId,
                                      const QString& now);
    static DbStatus markOrderKOTAsDeleted(SqliteConnection& connection, const QString& orderId);
    // The line edits below run inside the caller's transaction: the cart removes, moves and edits
    // a line together with its option and tax rows and the order's totals.
    // Deletes the one "OrderItemTable" row `itemId` (its option and tax rows are the caller's); the
    // number of rows deleted.
    static DbResult<qint64> deleteRecordRegistration(SqliteConnection& connection, qint64 itemId);
    // Stores the removed ingredients as "[" + names joined by ", " + "]".
    static DbStatus updateRemoveItemIngredientList(SqliteConnection& connection, qint64 itemId,
                                                   const QStringList& ingredients);
    // Writes the five variation columns (all none without a variation) and the preparation time.
    static DbStatus updateOrderItemVariation(SqliteConnection& connection, std::optional<double> preparationTime,
                                             qint64 itemId, const std::optional<OrderLineVariation>& variation);
    // The "taxDetails" row of the trimmed uuid, or none.
    static DbResult<std::optional<DbRow>> getTaxDetailByUuid(SqliteConnection& connection, const QString& taxUuid);
    QCoro::Task<DbResult<DbRow>> getCustomizationDetailsByUUID(QString customizationUuid);
    QCoro::Task<DbResult<DbRows>> getCustomizationOptionsByUUIDs(QStringList customizationUuids);
    // One more printed bill on the order; the number of orders changed (0 when it is not kept).
    static DbResult<qint64> incrementOrderBillPrintCount(SqliteConnection& connection, const QString& orderId);
    // The line's own preparation time, else its menu item's, else none.
    static DbResult<std::optional<double>> lineDishPreparationTime(SqliteConnection& connection, const DbRow& line);
    QCoro::Task<DbResult<std::optional<QString>>> getTableNumberByTableId(QString tableId);
    QCoro::Task<DbResult<QString>> getTokenNumber(QString orderId);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
