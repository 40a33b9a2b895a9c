#include "data/repositories/order_deletion_repository.h"
#include "data/repositories/db_jobs.h"

#include <QDebug>

namespace tabrune::data {

using records::order::ItemRequestList;
using records::order::OrderDetails;

namespace {

QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// Deletes the lines with the given row ids with their taxes and options.
DbStatus deleteLines(SqliteConnection& c, const std::vector<qint64>& itemIds)
{
    if (itemIds.empty())
        return {};
    DbArgs args(itemIds.begin(), itemIds.end());
    const QString in = QStringLiteral("itemId IN (%1)").arg(placeholders(static_cast<qsizetype>(itemIds.size())));
    TABRUNE_DB_TRY(c.remove(QStringLiteral("ItemTaxTable"), in, args));
    TABRUNE_DB_TRY(c.remove(QStringLiteral("ItemCustomizationTable"), in, args));
    return c.remove(QStringLiteral("OrderItemTable"), in, args);
}

// The order-level rows of the orders in `where`, each table in turn.
DbStatus deleteOrderRows(SqliteConnection& c, const QStringList& tables, const QString& where, const DbArgs& args)
{
    for (const QString& table : tables)
        TABRUNE_DB_TRY(c.remove(table, where, args));
    return {};
}

}  // namespace

OrderDeletionRepository& OrderDeletionRepository::instance()
{
    static OrderDeletionRepository repository(DatabaseHelper::instance());
    return repository;
}

QCoro::Task<DbResult<CascadeOutcome>> OrderDeletionRepository::deleteOrderCascade(QString localOrderId,
                                                                                  OrderDetails serverCopy,
                                                                                  int cartLineCount)
{
    if (localOrderId.isEmpty())
        co_return CascadeOutcome{};
    QSet<QString> itemUuids;
    QSet<QString> lineIds;
    for (const ItemRequestList& line : serverCopy.itemRequestList) {
        if (line.miscellaneousItem.value_or(false) && !line.itemId) {
            if (!line.localItemId.value_or(QString()).isEmpty())
                lineIds.insert(*line.localItemId);
            continue;
        }
        if (line.itemId)
            itemUuids.insert(*line.itemId);
        if (isValidLineId(line.localItemId))
            lineIds.insert(*line.localItemId);
    }
    const qsizetype serverLines = serverCopy.itemRequestList.size();
    auto job = [localOrderId, itemUuids, lineIds, serverLines,
                                             cartLineCount](SqliteConnection& c) -> DbResult<CascadeOutcome> {
        CascadeOutcome out;
        if (cartLineCount >= 0 && cartLineCount != serverLines) {
            auto modified = c.scalar(QStringLiteral("SELECT modifiedAt FROM OrderTable WHERE orderId = ? LIMIT 1"),
                                     {localOrderId});
            if (!modified)
                return modified.error();
            out.keptModifiedAt = modified->toString();
        }
        auto lines = c.query(QStringLiteral("SELECT itemId, itemUuid, localItemId, itemSequenceNo, lanPending "
                                            "FROM OrderItemTable WHERE orderId = ? ORDER BY itemId"),
                             {localOrderId});
        if (!lines)
            return lines.error();
        std::vector<qint64> chosen;
        for (const DbRow& row : *lines) {
            const QString uuid = row.value(QStringLiteral("itemUuid")).toString();
            const QString lineId = row.value(QStringLiteral("localItemId")).toString();
            // A line the server does not hold by its own id goes only when it was placed and
            // is not waiting for the server: an unsent line is never lost here.
            const bool sent = wholeOf(row.value(QStringLiteral("itemSequenceNo"))) != 0 &&
                              wholeOf(row.value(QStringLiteral("lanPending"))) != 1;
            if ((!lineId.isEmpty() && lineIds.contains(lineId)) || (!uuid.isEmpty() && itemUuids.contains(uuid) && sent))
                chosen.push_back(row.value(QStringLiteral("itemId")).toInt());
        }
        if (chosen.empty()) {
            qDebug().noquote() << "[ORDER-FLOW] deleteOrderCascade" << localOrderId
                               << ": no local line matches the server copy; nothing deleted";
            return out;
        }
        TABRUNE_DB_TRY(deleteLines(c, chosen));
        TABRUNE_DB_TRY(deleteOrderRows(c,
                                       {QStringLiteral("OrderTaxTable"), QStringLiteral("OrderStatusLogTable"),
                                        QStringLiteral("OrderTable")},
                                       QStringLiteral("orderId = ?"), {localOrderId}));
        out.deleted = true;
        out.linesDeleted = static_cast<int>(chosen.size());
        return out;
    };
    auto outcome = co_await runTransaction(helper_, std::move(job));
    co_return outcome;
}

QCoro::Task<DbResult<PrintStateSnapshot>> OrderDeletionRepository::getLocalItemPrintStateBeforeDelete(QString localOrderId)
{
    if (localOrderId.isEmpty())
        co_return PrintStateSnapshot{};
    DbArgs args1{localOrderId};
    auto rows = co_await helper_.rawQuery(QStringLiteral("SELECT localItemId, itemUuid, punchAt, isKotPrint, isKotSend "
                                                         "FROM OrderItemTable WHERE orderId = ? ORDER BY itemId"), args1);
    if (!rows)
        co_return rows.error();
    PrintStateSnapshot snapshot;
    QHash<QString, int> perItem;
    for (const DbRow& row : *rows) {
        if (wholeOf(row.value(QStringLiteral("punchAt"))) < 1)
            continue;
        const int index = static_cast<int>(snapshot.entries.size());
        snapshot.entries.push_back(KitchenPrintState{row.value(QStringLiteral("punchAt")),
                                                     row.value(QStringLiteral("isKotPrint")),
                                                     row.value(QStringLiteral("isKotSend"))});
        const QString lineId = row.value(QStringLiteral("localItemId")).toString();
        if (!lineId.isEmpty())
            snapshot.byKey.insert(lineId, index);
        const QString uuid = row.value(QStringLiteral("itemUuid")).toString();
        if (!uuid.isEmpty()) {
            const int n = perItem.value(uuid, 0);
            snapshot.byKey.insert(uuid + QLatin1Char('#') + QString::number(n), index);
            perItem.insert(uuid, n + 1);
        }
    }
    qDebug().noquote() << "[KOT-STATE] snapshot orderId=" << localOrderId << "kept" << snapshot.entries.size()
                       << "punched item(s) from" << rows->size() << "row(s)";
    co_return snapshot;
}

QCoro::Task<DbResult<std::optional<LocalDiscount>>> OrderDeletionRepository::getLocalDiscountBeforeDelete(
    QString localOrderId)
{
    if (localOrderId.isEmpty())
        co_return std::optional<LocalDiscount>();
    DbArgs args2{localOrderId};
    auto rows = co_await helper_.rawQuery(QStringLiteral("SELECT couponCodeUuid, couponCode, discountType, discountValue, "
                                                         "couponDiscountAmount FROM OrderTable WHERE orderId = ? LIMIT 1"), args2);
    if (!rows)
        co_return rows.error();
    if (rows->empty())
        co_return std::optional<LocalDiscount>();
    const DbRow& row = rows->front();
    const double amount = numberOf(row.value(QStringLiteral("couponDiscountAmount")));
    if (amount <= 0)
        co_return std::optional<LocalDiscount>();
    co_return std::optional<LocalDiscount>(LocalDiscount{row.value(QStringLiteral("couponCodeUuid")),
                                                         row.value(QStringLiteral("couponCode")),
                                                         row.value(QStringLiteral("discountType")),
                                                         row.value(QStringLiteral("discountValue")), amount});
}

QCoro::Task<DbStatus> OrderDeletionRepository::deleteEntireOrder(QString localOrderId)
{
    auto job2 = [localOrderId](SqliteConnection& c) -> DbStatus {
        const QString sub = QStringLiteral("itemId IN (SELECT itemId FROM OrderItemTable WHERE orderId = ?)");
        TABRUNE_DB_TRY(c.remove(QStringLiteral("ItemTaxTable"), sub, {localOrderId}));
        TABRUNE_DB_TRY(c.remove(QStringLiteral("ItemCustomizationTable"), sub, {localOrderId}));
        return deleteOrderRows(c,
                               {QStringLiteral("OrderTaxTable"), QStringLiteral("OrderStatusLogTable"),
                                QStringLiteral("OrderItemTable"), QStringLiteral("OrderTable"),
                                QStringLiteral("OrderBillSettlement")},
                               QStringLiteral("orderId = ?"), {localOrderId});
    };
    co_return co_await runTransaction(helper_, std::move(job2));
}

QCoro::Task<DbStatus> OrderDeletionRepository::deleteEntireOrdersByBackendIds(QStringList backendOrderIds)
{
    if (backendOrderIds.isEmpty())
        co_return DbStatus();
    auto job3 = [backendOrderIds](SqliteConnection& c) -> DbStatus {
        DbArgs ids(backendOrderIds.begin(), backendOrderIds.end());
        auto found = c.query(QStringLiteral("SELECT orderId FROM OrderTable WHERE orderId1 IN (%1)")
                                 .arg(placeholders(backendOrderIds.size())),
                             ids);
        if (!found)
            return found.error();
        DbArgs local;
        for (const DbRow& row : *found)
            if (!row.value(QStringLiteral("orderId")).toString().isEmpty())
                local.push_back(row.value(QStringLiteral("orderId")).toString());
        if (local.empty())
            return {};
        const QString in = QStringLiteral("orderId IN (%1)").arg(placeholders(static_cast<qsizetype>(local.size())));
        const QString sub = QStringLiteral("itemId IN (SELECT itemId FROM OrderItemTable WHERE %1)").arg(in);
        TABRUNE_DB_TRY(c.remove(QStringLiteral("ItemTaxTable"), sub, local));
        TABRUNE_DB_TRY(c.remove(QStringLiteral("ItemCustomizationTable"), sub, local));
        return deleteOrderRows(c,
                               {QStringLiteral("OrderItemTable"), QStringLiteral("OrderTaxTable"),
                                QStringLiteral("OrderStatusLogTable"), QStringLiteral("OrderBillSettlement"),
                                QStringLiteral("OrderTable")},
                               in, local);
    };
    co_return co_await runTransaction(helper_, std::move(job3));
}

QCoro::Task<DbStatus> OrderDeletionRepository::deleteCascade(QString localOrderId)
{
    auto job4 = [localOrderId](SqliteConnection& c) -> DbStatus {
        const QString sub = QStringLiteral("itemId IN (SELECT itemId FROM OrderItemTable WHERE orderId = ?)");
        TABRUNE_DB_TRY(c.remove(QStringLiteral("ItemCustomizationTable"), sub, {localOrderId}));
        TABRUNE_DB_TRY(c.remove(QStringLiteral("ItemTaxTable"), sub, {localOrderId}));
        return deleteOrderRows(c,
                               {QStringLiteral("OrderTaxTable"), QStringLiteral("OrderStatusLogTable"),
                                QStringLiteral("OrderItemTable"), QStringLiteral("OrderTable")},
                               QStringLiteral("orderId = ?"), {localOrderId});
    };
    co_return co_await runTransaction(helper_, std::move(job4));
}

QCoro::Task<DbStatus> OrderDeletionRepository::deleteOrderDeliveryAddress(QString localOrderId)
{
    if (localOrderId.trimmed().isEmpty())
        co_return DbStatus();
    DbArgs args3{localOrderId};
    auto done = co_await helper_.remove(QStringLiteral("OrderDeliveryAddress"), QStringLiteral("orderId = ?"), args3);
    co_return DbStatus(done);
}

QCoro::Task<DbResult<QHash<QString, OrderIdentity>>> OrderDeletionRepository::orderIdentitiesByBackendIds(
    QStringList backendOrderIds)
{
    DbArgs ids;
    for (const QString& id : backendOrderIds)
        if (!id.trimmed().isEmpty())
            ids.push_back(id.trimmed());
    QHash<QString, OrderIdentity> identities;
    if (ids.empty())
        co_return identities;
    auto rows = co_await helper_.rawQuery(QStringLiteral("SELECT orderId, orderId1, orderStatus FROM OrderTable WHERE "
                                                         "orderId1 IN (%1)")
                                              .arg(placeholders(static_cast<qsizetype>(ids.size()))),
                                          ids);
    if (!rows)
        co_return rows.error();
    for (const DbRow& row : *rows) {
        const QString local = row.value(QStringLiteral("orderId")).toString();
        if (!local.isEmpty())
            identities.insert(local, OrderIdentity{row.value(QStringLiteral("orderId1")).toString().trimmed(),
                                                   row.value(QStringLiteral("orderStatus")).toString()});
    }
    co_return identities;
}

QCoro::Task<DbResult<std::optional<OrderIdentity>>> OrderDeletionRepository::orderIdentityAndStatus(QString localOrderId)
{
    if (localOrderId.isEmpty())
        co_return std::optional<OrderIdentity>();
    DbArgs args4{localOrderId};
    auto rows = co_await helper_.rawQuery(QStringLiteral("SELECT orderId1, orderStatus FROM OrderTable WHERE orderId = ? LIMIT 1"), args4);
    if (!rows)
        co_return rows.error();
    if (rows->empty())
        co_return std::optional<OrderIdentity>();
    co_return std::optional<OrderIdentity>(OrderIdentity{rows->front().value(QStringLiteral("orderId1")).toString().trimmed(),
                                                         rows->front().value(QStringLiteral("orderStatus")).toString()});
}

QCoro::Task<DbResult<QSet<QString>>> OrderDeletionRepository::getLocalBackendOrderIds()
{
    auto rows = co_await helper_.rawQuery(
        QStringLiteral("SELECT orderId1 FROM OrderTable WHERE orderId1 IS NOT NULL AND orderId1 != ''"));
    if (!rows)
        co_return rows.error();
    QSet<QString> ids;
    for (const DbRow& row : *rows) {
        const QString id = row.value(QStringLiteral("orderId1")).toString().trimmed();
        if (!id.isEmpty())
            ids.insert(id);
    }
    co_return ids;
}

QCoro::Task<DbResult<std::optional<QString>>> OrderDeletionRepository::findLocalOrderIdByBackendId(QString backendOrderId)
{
    const QString id = backendOrderId.trimmed();
    if (id.isEmpty())
        co_return std::optional<QString>();
    DbArgs args5{id};
    auto rows = co_await helper_.rawQuery(QStringLiteral("SELECT orderId FROM OrderTable WHERE orderId1 = ? LIMIT 1"), args5);
    if (!rows)
        co_return rows.error();
    if (rows->empty() || rows->front().value(QStringLiteral("orderId")).toString().isEmpty())
        co_return std::optional<QString>();
    co_return std::optional<QString>(rows->front().value(QStringLiteral("orderId")).toString());
}

}  // namespace tabrune::data
