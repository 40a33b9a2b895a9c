#include "data/repositories/order_entry_repository.h"
#include "data/repositories/db_jobs.h"

#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "domain/entities/money/decimal_rounding.h"

#include <QDebug>

#include <algorithm>

namespace tabrune::data {

namespace {

const QString kOrderTable = QStringLiteral("OrderTable");
const QString kItemTable = QStringLiteral("OrderItemTable");

DbValues variationColumns(const std::optional<OrderLineVariation>& v)
{
    return DbValues({
        {QStringLiteral("itemVariationUuid"), v ? DbValue(v->itemVariationUuid) : DbValue()},
        {QStringLiteral("itemVariationTitle"), v ? DbValue(v->itemVariationTitle) : DbValue()},
        {QStringLiteral("variationTitle"), v ? DbValue(v->variationTitle) : DbValue()},
        {QStringLiteral("variationSequenceNumber"), v ? DbValue(v->variationSequenceNumber) : DbValue()},
        {QStringLiteral("variationPrice"), v ? DbValue(v->variationPrice) : DbValue()},
    });
}

// The highest number this till has given an order (0 when none).
DbResult<qint64> highestLocalNumber(SqliteConnection& c, const QString& tillUuid)
{
    auto highest = tillUuid.isEmpty()
                       ? c.scalar(QStringLiteral("SELECT MAX(sno) FROM OrderTable WHERE tillUuid IS NULL OR tillUuid = ''"))
                       : c.scalar(QStringLiteral("SELECT MAX(sno) FROM OrderTable WHERE tillUuid = ?"), {tillUuid});
    if (!highest)
        return highest.error();
    return std::max<qint64>(0, wholeOf(*highest));
}

}  // namespace

OrderEntryRepository& OrderEntryRepository::instance()
{
    static OrderEntryRepository repository(DatabaseHelper::instance());
    return repository;
}

DbResult<qint64> OrderEntryRepository::assignNextPosOrderId(SqliteConnection& c, const QString& orderId,
                                                            const QString& tillUuid)
{
    auto counter = c.query(QStringLiteral("SELECT uuid, posOrderId FROM recordTable ORDER BY rowid LIMIT 1"));
    if (!counter)
        return counter.error();
    auto highest = highestLocalNumber(c, tillUuid);
    if (!highest)
        return highest.error();
    qint64 next = *highest + 1;
    if (counter->empty()) {
        TABRUNE_DB_TRY(c.insert(QStringLiteral("recordTable"),
                                DbValues({{QStringLiteral("uuid"), newUuid()}, {QStringLiteral("posOrderId"), next + 1}})));
    } else {
        const DbValue stored = counter->front().value(QStringLiteral("posOrderId"));
        next = std::max(next, stored.isNull() ? qint64(1) : wholeOf(stored, 1));
        TABRUNE_DB_TRY(c.update(QStringLiteral("recordTable"), DbValues({{QStringLiteral("posOrderId"), next + 1}}),
                                QStringLiteral("uuid = ?"), {counter->front().value(QStringLiteral("uuid"))}));
    }
    TABRUNE_DB_TRY(c.update(kOrderTable, DbValues({{QStringLiteral("sno"), next}}), QStringLiteral("orderId = ?"), {orderId}));
    return next;
}

QCoro::Task<DbStatus> OrderEntryRepository::storeRecordId(qint64 highestUsed, QString tillUuid)
{
    auto job = [highestUsed, tillUuid](SqliteConnection& c) -> DbStatus {
        auto highest = highestLocalNumber(c, tillUuid);
        if (!highest)
            return highest.error();
        const qint64 seed = std::max({qint64(1), highestUsed + 1, *highest + 1});
        auto counter = c.query(QStringLiteral("SELECT uuid, posOrderId FROM recordTable ORDER BY rowid LIMIT 1"));
        if (!counter)
            return counter.error();
        if (counter->empty())
            return c.insert(QStringLiteral("recordTable"),
                            DbValues({{QStringLiteral("uuid"), newUuid()}, {QStringLiteral("posOrderId"), seed}}),
                            ConflictAlgorithm::Replace);
        // A counter already present is only ever raised, so a rebound till never reuses a number.
        const qint64 stored = wholeOf(counter->front().value(QStringLiteral("posOrderId")), 1);
        return c.update(QStringLiteral("recordTable"), DbValues({{QStringLiteral("posOrderId"), std::max(stored, seed)}}),
                        QStringLiteral("uuid = ?"), {counter->front().value(QStringLiteral("uuid"))});
    };
    DbStatus status = co_await runTransaction(helper_, std::move(job));
    if (!status)
        AppErrors::report(status.error().message, QString(), QStringLiteral("DatabaseHelper.addPosOrderRecord"),
                          ErrorSeverity::recoverable);
    co_return status;
}

DbResult<std::optional<qint64>> OrderEntryRepository::insertOrderIn(SqliteConnection& c, const NewOrder& order,
                                                                    const OrderEntryContext& context)
{
    const QString addressUuid =
        order.orderType == QLatin1String("DineIn") || !context.address ? QString() : context.address->uuid;
    auto existing = c.query(QStringLiteral("SELECT orderSubTotal, orderSurchargeAmount FROM OrderTable WHERE orderId = ? "
                                           "LIMIT 1"),
                            {order.orderId});
    if (!existing)
        return existing.error();
    if (!existing->empty()) {
        const DbRow& row = existing->front();
        TABRUNE_DB_TRY(c.update(
            kOrderTable,
            DbValues({{QStringLiteral("orderSubTotal"), numberOf(row.value(QStringLiteral("orderSubTotal"))) + order.amount},
                      {QStringLiteral("orderSurchargeAmount"),
                       numberOf(row.value(QStringLiteral("orderSurchargeAmount"))) + order.surcharge}}),
            QStringLiteral("orderId = ?"), {order.orderId}));
        return std::optional<qint64>();
    }
    const QString empty;
    DbValues row({
        {QStringLiteral("orderId"), order.orderId},
        {QStringLiteral("tillName"), context.tillName},
        {QStringLiteral("tillUuid"), context.tillUuid},
        {QStringLiteral("pointOfSale"), QStringLiteral("PosApp")},
        {QStringLiteral("orderType"), order.orderType},
        {QStringLiteral("deliveryProvider"), context.deliveryProvider},
        {QStringLiteral("orderStatus"), QStringLiteral("Accepted")},
        {QStringLiteral("tableUuid"), order.tableUuid},
        {QStringLiteral("cookingInstruction"), order.cookingInstruction},
        {QStringLiteral("orderSubTotal"), order.amount},
        {QStringLiteral("orderTaxTotal"), empty},
        {QStringLiteral("orderTaxDiscountAmount"), qint64(0)},
        {QStringLiteral("orderRoundOffAmount"), qint64(0)},
        {QStringLiteral("orderSettledDateTime"), qint64(0)},
        {QStringLiteral("orderBillPrintCount"), qint64(0)},
        {QStringLiteral("orderPunchSeqNumber"), qint64(0)},
        {QStringLiteral("discountValue"), 0.0},
        {QStringLiteral("couponDiscountAmount"), 0.0},
        {QStringLiteral("orderTotal"), 0.0},
        {QStringLiteral("tipAmount"), 0.0},
        {QStringLiteral("tipPercentage"), 0.0},
        {QStringLiteral("couponCodeUuid"), empty},
        {QStringLiteral("couponCode"), empty},
        {QStringLiteral("discountType"), empty},
        {QStringLiteral("complementaryHeadNote"), empty},
        {QStringLiteral("orderRejectionCancellationNote"), empty},
        {QStringLiteral("paymentType"), empty},
        {QStringLiteral("paymentRecord"), empty},
        {QStringLiteral("accountId"), empty},
        {QStringLiteral("orderId1"), empty},
        {QStringLiteral("fyInvoiceNumber"), empty},
        {QStringLiteral("orderSyncedAtTimestamp"), empty},
        {QStringLiteral("orderStatusViaKDS"), empty},
        {QStringLiteral("undoSettlement"), empty},
        {QStringLiteral("tipFlag"), empty},
        {QStringLiteral("tipTitle"), empty},
        {QStringLiteral("complementary"), QStringLiteral("false")},
        {QStringLiteral("isDeletedKotItem"), QStringLiteral("false")},
        {QStringLiteral("paymentStatus"), QStringLiteral("Pending")},
        {QStringLiteral("covers"), order.covers},
        {QStringLiteral("customerName"), order.customerName},
        {QStringLiteral("mobileNumber"), order.mobileNumber},
        {QStringLiteral("userUuid"), order.userUuid},
        {QStringLiteral("empUuid"), order.empUuid},
        {QStringLiteral("tableInstruction"), order.tableInstruction},
        {QStringLiteral("tokenNumber"), order.tokenNumber},
        {QStringLiteral("createdAt"), order.createdAt},
        {QStringLiteral("modifiedAt"), order.modifiedAt},
        {QStringLiteral("isOrderSchedule"), context.scheduled ? QStringLiteral("true") : QStringLiteral("false")},
        {QStringLiteral("scheduleDateTimestamp"),
         context.scheduledAtMs ? QString::number(*context.scheduledAtMs) : QString()},
        {QStringLiteral("orderSurchargeAmount"), order.surcharge},
        {QStringLiteral("customerUuid"), context.customerUuid},
        {QStringLiteral("customerAddressUuid"), addressUuid},
    });
    TABRUNE_DB_TRY(c.insert(kOrderTable, row));
    auto number = assignNextPosOrderId(c, order.orderId, context.tillUuid);
    if (!number)
        return number.error();
    return std::optional<qint64>(*number);
}

QCoro::Task<DbResult<std::optional<qint64>>> OrderEntryRepository::insertOrder(NewOrder order, OrderEntryContext context)
{
    const bool delivery = order.orderType == QLatin1String("HomeDelivery");
    auto job2 = [&order, &context](SqliteConnection& c) { return insertOrderIn(c, order, context); };
    auto result = co_await runTransaction(helper_, std::move(job2));
    if (result && *result && delivery && context.address && context.saveDeliveryAddress)
        context.saveDeliveryAddress(order.orderId, *context.address);
    co_return result;
}

namespace {

DbValues lineRow(const NewOrderLine& line)
{
    DbValues row({
        {QStringLiteral("orderId"), line.orderId},
        {QStringLiteral("localItemId"), line.localItemId},
        {QStringLiteral("itemUuid"), line.itemUuid},
        {QStringLiteral("miscUuid"), line.miscUuid},
        {QStringLiteral("orderCreatedByUserUuid"), line.orderCreatedByUserUuid},
        {QStringLiteral("orderItemStatus"), QStringLiteral("Accepted")},
        {QStringLiteral("quantity"), line.quantity},
        {QStringLiteral("itemSpecialInstruction"), line.itemSpecialInstruction},
        {QStringLiteral("itemPrice"), line.itemPrice},
        {QStringLiteral("itemDiscount"), line.itemDiscount},
        {QStringLiteral("itemTotalTax"), line.itemTotalTax},
        {QStringLiteral("itemTaxDiscount"), line.itemTaxDiscount},
        {QStringLiteral("itemTotalPrice"), line.itemTotalPrice},
        {QStringLiteral("createdAt"), line.createdAt},
        {QStringLiteral("modifiedAt"), line.modifiedAt},
        {QStringLiteral("punchAt"), QString()},
        {QStringLiteral("itemSequenceNo"), line.itemSequenceNo},
        {QStringLiteral("itemTitle"), line.itemTitle},
        {QStringLiteral("pack"), line.pack ? QStringLiteral("true") : QStringLiteral("false")},
        {QStringLiteral("deleteFlag"), QStringLiteral("false")},
        {QStringLiteral("parentCategoryId"), line.parentCategoryId},
        {QStringLiteral("parentTitle"), line.parentTitle},
        {QStringLiteral("subCategoryId"), line.subCategoryId},
        {QStringLiteral("subTitle"), line.subTitle},
        {QStringLiteral("itemType"), line.itemType},
        {QStringLiteral("description"), line.description},
        {QStringLiteral("vegNonVeg"), line.vegNonVeg},
        {QStringLiteral("imageSize"), line.imageSize},
        {QStringLiteral("itemImageUrl"), line.itemImageUrl},
        {QStringLiteral("itemImageUrls"), line.itemImageUrls},
        {QStringLiteral("sticker"), line.sticker},
        {QStringLiteral("offerApplicable"), line.offerApplicable},
        {QStringLiteral("maximumRetailPrice"), line.maximumRetailPrice},
        {QStringLiteral("printerId"), line.printerId},
        {QStringLiteral("isKotPrint"), QString()},
        {QStringLiteral("isKotSend"), QString()},
        {QStringLiteral("itemServeType"), line.itemServeType},
        {QStringLiteral("itemSurchargeAmount"), line.itemSurchargeAmount},
        {QStringLiteral("aggregateTaxPercentage"), line.aggregateTaxPercentage},
        {QStringLiteral("itemBumped"), QString()},
        {QStringLiteral("removeItemIngredientList"), line.removeItemIngredientList},
        {QStringLiteral("miscellaneousItem"), line.miscellaneousItem},
    });
    if (line.variation) {
        const DbValues variationCells = variationColumns(line.variation);
        for (const auto& [column, value] : variationCells.cells())
            row.set(column, value);
    }
    if (line.dishPreparationTime)
        row.set(QStringLiteral("dishPreparationTime"), *line.dishPreparationTime);
    return row;
}

}  // namespace

DbResult<qint64> OrderEntryRepository::insertOrderItemIn(SqliteConnection& c, const NewOrderLine& line)
{
    return c.insert(kItemTable, lineRow(line));
}

QCoro::Task<DbResult<qint64>> OrderEntryRepository::insertOrderItem(NewOrderLine line)
{
    auto job = [row = lineRow(line)](SqliteConnection& c) { return c.insert(kItemTable, row); };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<qint64>>> OrderEntryRepository::insertOrderItems(std::vector<NewOrderLine> lines)
{
    auto job3 = [lines = std::move(lines)](SqliteConnection& c) -> DbResult<std::vector<qint64>> {
        std::vector<qint64> ids;
        ids.reserve(lines.size());
        for (const NewOrderLine& line : lines) {
            auto id = c.insert(kItemTable, lineRow(line));
            if (!id)
                return id.error();
            ids.push_back(*id);
        }
        return ids;
    };
    co_return co_await runTransaction(helper_, std::move(job3));
}

QCoro::Task<DbStatus> OrderEntryRepository::handlePaymentType(QString orderId, QString paymentType, double discount,
                                                              double grossTotal)
{
    static const QSet<QString> accepted{QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("Other"),
                                        QStringLiteral("Pay Later"), QStringLiteral("Account"),
                                        QStringLiteral("Complementary")};
    const qint64 now = Clock::instance().nowMs();
    auto job4 = [orderId, paymentType, discount, grossTotal, now](SqliteConnection& c) -> DbStatus {
        auto rows = c.query(QStringLiteral("SELECT orderStatus, orderSubTotal, orderTotal FROM OrderTable WHERE "
                                           "orderId = ? LIMIT 1"),
                            {orderId});
        if (!rows)
            return rows.error();
        if (rows->empty()) {
            qDebug().noquote() << "Order not found for orderId:" << orderId;
            return {};
        }
        const DbRow& row = rows->front();
        const double subTotal = numberOf(row.value(QStringLiteral("orderSubTotal")));
        const QString taxTotal = money::fixed(grossTotal - subTotal, 2, money::Rounding::decimal);
        const double total = discount > 0 ? grossTotal - discount : grossTotal;
        if (row.value(QStringLiteral("orderStatus")).toString() == QLatin1String("Delivered"))
            return {};
        if (!accepted.contains(paymentType)) {
            qDebug().noquote() << "Invalid payment type:" << paymentType;
            return {};
        }
        TABRUNE_DB_TRY(c.update(kOrderTable,
                                DbValues({{QStringLiteral("orderTotal"), total},
                                          {QStringLiteral("orderTaxTotal"), taxTotal},
                                          {QStringLiteral("paymentType"), paymentType},
                                          {QStringLiteral("orderSubTotal"), subTotal}}),
                                QStringLiteral("orderId = ?"), {orderId}));
        if (paymentType == QLatin1String("Pay Later"))
            TABRUNE_DB_TRY(c.update(kItemTable, DbValues({{QStringLiteral("itemSequenceNo"), now}}),
                                    QStringLiteral("orderId = ? AND itemSequenceNo = 0"), {orderId}));
        return {};
    };
    DbStatus status = co_await runTransaction(helper_, std::move(job4));
    if (!status)
        AppErrors::report(status.error().message, QString(),
                          QStringLiteral("DatabaseHelper.handlePaymentType(%1)").arg(orderId), ErrorSeverity::critical);
    co_return status;
}

QCoro::Task<DbStatus> OrderEntryRepository::insertOrderStatusLog(QString orderId, QString action, bool linesAddedOnScreen,
                                                                 std::optional<QString> cancelNote,
                                                                 std::optional<QString> employeeUuid)
{
    const bool process = action == QLatin1String("orderProcess") || action == QLatin1String("paymentProcess");
    if (process && !linesAddedOnScreen)
        co_return DbStatus();
    const qint64 now = Clock::instance().nowMs();
    auto job5 = [orderId, action, cancelNote, employeeUuid, now](SqliteConnection& c) -> DbStatus {
        auto last = c.scalar(QStringLiteral("SELECT MAX(sequenceNumber) as lastSeq FROM OrderStatusLogTable WHERE orderId = ?"),
                             {orderId});
        if (!last)
            return last.error();
        const qint64 n = wholeOf(*last);
        auto has = [&](const char* status) -> DbResult<bool> {
            auto found = c.query(QStringLiteral("SELECT 1 FROM OrderStatusLogTable WHERE orderId = ? AND orderStatus = ? LIMIT 1"),
                                 {orderId, QString::fromLatin1(status)});
            if (!found)
                return found.error();
            return !found->empty();
        };
        QStringList entries;
        if (action == QLatin1String("orderProcess")) {
            auto ordered = has("Ordered");
            if (!ordered)
                return ordered.error();
            if (*ordered)
                return {};
            entries = {QStringLiteral("Ordered"), QStringLiteral("Accepted"), QStringLiteral("Preparing")};
        } else if (action == QLatin1String("paymentProcess")) {
            auto ready = has("Ready");
            if (!ready)
                return ready.error();
            entries = *ready ? QStringList{QStringLiteral("Delivered")}
                             : QStringList{QStringLiteral("Ready"), QStringLiteral("Delivered")};
        } else if (action == QLatin1String("orderDelete")) {
            entries = {QStringLiteral("CancelByPos")};
        } else if (action == QLatin1String("undoSettlement")) {
            entries = {QStringLiteral("Delivered")};
        } else {
            return {};
        }
        for (qsizetype i = 0; i < entries.size(); ++i)
            TABRUNE_DB_TRY(c.insert(QStringLiteral("OrderStatusLogTable"),
                                    DbValues({{QStringLiteral("orderId"), orderId},
                                              {QStringLiteral("sequenceNumber"), n + 1 + i},
                                              {QStringLiteral("orderStatus"), entries[i]},
                                              {QStringLiteral("modifiedAtTimestamp"), now}})));
        if (action == QLatin1String("orderDelete") || action == QLatin1String("undoSettlement"))
            TABRUNE_DB_TRY(c.insert(QStringLiteral("OrderAuditLogTable"),
                                    DbValues({{QStringLiteral("orderId"), orderId},
                                              {QStringLiteral("localOrderId"), orderId},
                                              {QStringLiteral("action"), action},
                                              {QStringLiteral("orderStatus"), entries.back()},
                                              {QStringLiteral("employeeUuid"), employeeUuid},
                                              {QStringLiteral("note"), cancelNote},
                                              {QStringLiteral("timestamp"), now}})));
        return {};
    };
    co_return co_await runTransaction(helper_, std::move(job5));
}

QCoro::Task<DbStatus> OrderEntryRepository::markItemAsDeleted(QString localItemId, QString orderId)
{
    const QString now = QString::number(Clock::instance().nowMs());
    auto job6 = [localItemId, orderId, now](SqliteConnection& c) -> DbStatus {
        auto sent = c.scalar(QStringLiteral("SELECT isKotSend FROM OrderItemTable WHERE localItemId = ? LIMIT 1"), {localItemId});
        if (!sent)
            return sent.error();
        // A line the kitchen displays received is due again as a void; one they never received
        // is marked as received and never announced.
        const QString send = sent->toString() == QLatin1String("true") ? QStringLiteral("false") : QStringLiteral("true");
        TABRUNE_DB_TRY(c.update(kItemTable,
                                DbValues({{QStringLiteral("deleteFlag"), QStringLiteral("true")},
                                          {QStringLiteral("isKotPrint"), QStringLiteral("false")},
                                          {QStringLiteral("isKotSend"), send},
                                          {QStringLiteral("modifiedAt"), now}}),
                                QStringLiteral("localItemId = ?"), {localItemId}));
        return c.update(kOrderTable, DbValues({{QStringLiteral("modifiedAt"), now}}), QStringLiteral("orderId = ?"), {orderId});
    };
    co_return co_await runTransaction(helper_, std::move(job6));
}

QCoro::Task<DbStatus> OrderEntryRepository::markOrderKOTAsDeleted(QString orderId)
{
    DbValues values1({{QStringLiteral("isDeletedKotItem"), QStringLiteral("true")}});
    DbArgs args2{orderId};
    co_return DbStatus(co_await helper_.update(kOrderTable, values1, QStringLiteral("orderId = ?"), args2));
}

QCoro::Task<DbStatus> OrderEntryRepository::deleteRecordRegistration(qint64 itemId)
{
    DbArgs args3{itemId};
    co_return DbStatus(co_await helper_.remove(kItemTable, QStringLiteral("itemId = ?"), args3));
}

QCoro::Task<DbStatus> OrderEntryRepository::updateRemoveItemIngredientList(qint64 itemId, QStringList ingredients)
{
    const QString text = QLatin1Char('[') + ingredients.join(QStringLiteral(", ")) + QLatin1Char(']');
    DbValues values4({{QStringLiteral("removeItemIngredientList"), text}});
    DbArgs args5{itemId};
    auto done = co_await helper_.update(kItemTable, values4, QStringLiteral("itemId = ?"), args5);
    if (!done)
        AppErrors::report(done.error().message, QString(), QStringLiteral("DatabaseHelper.updateRemoveItemIngredientList"),
                          ErrorSeverity::recoverable);
    co_return DbStatus(done);
}

QCoro::Task<DbStatus> OrderEntryRepository::updateOrderItemVariation(std::optional<double> preparationTime, qint64 itemId,
                                                                     std::optional<OrderLineVariation> variation)
{
    DbValues values = variationColumns(variation);
    values.set(QStringLiteral("dishPreparationTime"), preparationTime);
    DbArgs args6{itemId};
    co_return DbStatus(co_await helper_.update(kItemTable, values, QStringLiteral("itemId = ?"), args6));
}

QCoro::Task<DbResult<std::optional<DbRow>>> OrderEntryRepository::getTaxDetailByUuid(QString taxUuid)
{
    DbArgs args7{taxUuid.trimmed()};
    auto rows = co_await helper_.rawQuery(QStringLiteral("SELECT * FROM taxDetails WHERE uuid = ? LIMIT 1"), args7);
    if (!rows)
        co_return rows.error();
    co_return rows->empty() ? std::optional<DbRow>() : std::optional<DbRow>(rows->front());
}

QCoro::Task<DbResult<DbRow>> OrderEntryRepository::getCustomizationDetailsByUUID(QString customizationUuid)
{
    DbArgs args8{customizationUuid};
    auto rows = co_await helper_.rawQuery(QStringLiteral("SELECT title, customizationType, minimumSelection, maximumSelection, "
                                                         "uuid, sortOrder, description, iconUrl FROM customizationTable "
                                                         "WHERE uuid = ? LIMIT 1"), args8);
    if (!rows) {
        AppErrors::report(rows.error().message, QString(), QStringLiteral("DatabaseHelper.fetchCustomizationDetails"),
                          ErrorSeverity::recoverable);
        co_return DbRow();
    }
    co_return rows->empty() ? DbRow() : rows->front();
}

QCoro::Task<DbResult<DbRows>> OrderEntryRepository::getCustomizationOptionsByUUIDs(QStringList customizationUuids)
{
    if (customizationUuids.isEmpty())
        co_return DbRows{};
    QStringList marks;
    DbArgs args;
    for (const QString& uuid : customizationUuids) {
        marks << QStringLiteral("?");
        args.push_back(uuid);
    }
    auto rows = co_await helper_.rawQuery(QStringLiteral("SELECT * FROM customizationOptionsTable WHERE customizationUuid IN "
                                                         "(%1) ORDER BY sequenceNumber ASC")
                                              .arg(marks.join(QLatin1Char(','))),
                                          std::move(args));
    if (!rows) {
        AppErrors::report(rows.error().message, QString(), QStringLiteral("DatabaseHelper.fetchBatchCustomizationOptions"),
                          ErrorSeverity::recoverable);
        co_return DbRows{};
    }
    co_return rows;
}

QCoro::Task<DbStatus> OrderEntryRepository::incrementOrderBillPrintCount(QString orderId)
{
    DbArgs args9{orderId};
    co_return DbStatus(co_await helper_.execute(QStringLiteral("UPDATE OrderTable SET orderBillPrintCount = COALESCE(orderBillPrintCount, 0) + 1 WHERE orderId = ?"), args9));
}

QCoro::Task<DbResult<std::optional<double>>> OrderEntryRepository::lineDishPreparationTime(DbRow line)
{
    const DbValue own = line.value(QStringLiteral("dishPreparationTime"));
    if (!own.isNull())
        co_return std::optional<double>(numberOf(own));
    const QString uuid = line.value(QStringLiteral("itemUuid")).toString();
    if (uuid.isEmpty())
        co_return std::optional<double>();
    DbArgs args10{uuid};
    auto rows = co_await helper_.rawQuery(QStringLiteral("SELECT dishPreparationTime FROM itemTable WHERE uuid = ? LIMIT 1"), args10);
    if (!rows)
        co_return rows.error();
    if (rows->empty() || rows->front().value(QStringLiteral("dishPreparationTime")).isNull())
        co_return std::optional<double>();
    co_return std::optional<double>(numberOf(rows->front().value(QStringLiteral("dishPreparationTime"))));
}

QCoro::Task<DbResult<std::optional<QString>>> OrderEntryRepository::getTableNumberByTableId(QString tableId)
{
    auto rows = co_await helper_.rawQuery(QStringLiteral("SELECT jsonTableData FROM table_List LIMIT 1"));
    if (!rows)
        co_return rows.error();
    if (rows->empty())
        co_return std::optional<QString>();
    Json floors;
    try {
        floors = records::parseJsonText(rows->front().value(QStringLiteral("jsonTableData")).toString().toUtf8());
    } catch (const std::exception&) {
        co_return std::optional<QString>();
    }
    if (!floors.is_array())
        co_return std::optional<QString>();
    for (const Json& floor : floors) {
        if (!floor.is_object() || !floor.contains("floorTableList") || !floor["floorTableList"].is_array())
            continue;
        for (const Json& table : floor["floorTableList"]) {
            if (!table.is_object() || !table.contains("tableId") || records::jsonText(table["tableId"]) != tableId)
                continue;
            if (!table.contains("tableNumber") || table["tableNumber"].is_null())
                co_return std::optional<QString>();
            co_return std::optional<QString>(records::jsonText(table["tableNumber"]));
        }
    }
    co_return std::optional<QString>();
}

QCoro::Task<DbResult<QString>> OrderEntryRepository::getTokenNumber(QString orderId)
{
    DbArgs args11{orderId};
    auto rows = co_await helper_.rawQuery(QStringLiteral("SELECT tokenNumber FROM OrderTable WHERE orderId = ? LIMIT 1"), args11);
    if (!rows)
        co_return rows.error();
    co_return rows->empty() ? QString() : rows->front().value(QStringLiteral("tokenNumber")).toString();
}

}  // namespace tabrune::data
