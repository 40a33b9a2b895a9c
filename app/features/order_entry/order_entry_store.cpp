#include "features/order_entry/order_entry_store.h"

#include "core/di/container.h"
#include "features/menu/cart_line.h"

#include "core/database/database_helper.h"
#include "core/database/schema/columns.h"
#include "core/json/bounded_json.h"
#include "core/time/clock.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/menu_repository.h"
#include "data/repositories/order_entry_repository.h"
#include "data/repositories/order_store_support.h"
#include "features/menu/menu_list_controller.h"

#include <QDebug>
#include <QUuid>

namespace tabrune::order_entry {

namespace OT = db::OrderTable;
namespace OI = db::OrderItemTable;
namespace IT = db::ItemTaxTable;
namespace IC = db::ItemCustomizationTable;
namespace BS = db::OrderBillSettlement;

namespace {

using Json = nlohmann::ordered_json;

QString col(const char* name) { return QString::fromLatin1(name); }

DatabaseHelper& helper() { return DatabaseHelper::instance(); }

[[maybe_unused]] QVariantList optionsOf(const DbRows& rows)
{
    QVariantList options;
    for (const DbRow& row : rows) {
        const QByteArray text = row.value(col(IC::optionItems)).toString().toUtf8();
        JsonReadResult read = readBoundedJson(text);
        if (!read || !read->is_array())
            continue;
        for (const Json& option : *read) {
            if (!option.is_object())
                continue;
            QVariantMap map;
            for (auto it = option.begin(); it != option.end(); ++it) {
                const Json& v = it.value();
                QVariant value;
                if (v.is_string())
                    value = QString::fromStdString(v.get<std::string>());
                else if (v.is_number())
                    value = v.get<double>();
                else if (v.is_boolean())
                    value = v.get<bool>();
                else if (!v.is_null())
                    value = QString::fromStdString(v.dump());
                map.insert(QString::fromStdString(it.key()), value);
            }
            options << map;
        }
    }
    return options;
}

// Runs one UPDATE of the open order's row; the number of rows changed.
QCoro::Task<DbResult<qint64>> updateOrderRow(QString orderId, DbValues values)
{
    auto job = [orderId, values](SqliteConnection& c) -> DbResult<qint64> {
        return c.update(col(OT::table), values, QStringLiteral("orderId = ?"), {orderId});
    };
    co_return co_await data::runJob(helper(), std::move(job));
}

}  // namespace

double itemPriceFor(const RowMap& item, const QString& orderType)
{
    const QByteArray text = item.value(QStringLiteral("availabilityPrices")).toString().toUtf8();
    JsonReadResult read = readBoundedJson(text);
    if (!read || !read->is_object())
        return 0;
    const std::string key = orderType.toStdString();
    for (const std::string& k : {key, std::string("DineIn"), std::string("TakeAway"), std::string("HomeDelivery")}) {
        if (read->contains(k)) {
            const Json& v = (*read)[k];
            if (v.is_number())
                return v.get<double>();
            if (v.is_string())
                return QString::fromStdString(v.get<std::string>()).toDouble();
        }
    }
    return 0;
}

DbStatus storeOrderTotals(SqliteConnection& c, const QString& orderId)
{
    auto sums = c.query(QStringLiteral("SELECT COALESCE(SUM(CAST(itemPrice AS REAL)), 0) AS sub, "
                                       "COALESCE(SUM(CAST(itemSurchargeAmount AS REAL)), 0) AS surcharge "
                                       "FROM OrderItemTable WHERE orderId = ? AND COALESCE(deleteFlag, '') != 'true'"),
                        {orderId});
    if (!sums)
        return sums.error();
    auto tax = c.scalar(QStringLiteral("SELECT COALESCE(SUM(CAST(t.taxAmount AS REAL)), 0) FROM ItemTaxTable t "
                                       "JOIN OrderItemTable i ON i.itemId = t.itemId WHERE i.orderId = ? "
                                       "AND COALESCE(i.deleteFlag, '') != 'true'"),
                        {orderId});
    if (!tax)
        return tax.error();
    const double sub = sums->front().value(QStringLiteral("sub")).toDouble();
    const double surcharge = sums->front().value(QStringLiteral("surcharge")).toDouble();
    const double taxTotal = tax->toDouble();
    auto done = c.update(col(OT::table),
                         DbValues({{col(OT::orderSubTotal), cartline::round2(sub)},
                                   {col(OT::orderTaxTotal), cartline::round2(taxTotal)},
                                   {col(OT::orderSurchargeAmount), cartline::round2(surcharge)},
                                   {col(OT::orderTotal), cartline::round2(cartline::round2(sub) + cartline::round2(taxTotal) + cartline::round2(surcharge))},
                                   {col(OT::modifiedAt), QString::number(Clock::instance().nowMs())}}),
                         QStringLiteral("orderId = ?"), {orderId});
    return done;
}

QCoro::Task<DbStatus> loadCart(MenuListController& menu)
{
    const std::weak_ptr<int> alive = menu.liveness();
    menu.isCartLoading.set(true);
    auto reload = menu.fetchCartData();
    const DbStatus done = co_await std::move(reload);
    // The controller may have been replaced while the cart loaded (a new session).
    if (!alive.expired())
        menu.isCartLoading.set(false);
    co_return done;
}

// The cart reload at the end of a step that awaited: nothing when the controller the step began
// with has gone meanwhile.
QCoro::Task<DbStatus> loadCartIfAlive(MenuListController& menu, std::weak_ptr<int> alive)
{
    if (alive.expired())
        co_return DbStatus();
    co_return co_await loadCart(menu);
}

QCoro::Task<DbStatus> applyOrderType(MenuListController& menu, QString type, std::optional<QString> customerName,
                                     std::optional<QString> mobileNo)
{
    const std::weak_ptr<int> alive = menu.liveness();
    const QString orderId = menu.orderId.get();
    menu.orderType.set(type);
    menu.serveType.set(type);
    if (customerName)
        menu.customerName.set(*customerName);
    if (mobileNo)
        menu.mobileNumber.set(*mobileNo);
    DbValues values({{col(OT::orderType), type}});
    if (customerName)
        values.set(col(OT::customerName), *customerName);
    if (mobileNo)
        values.set(col(OT::mobileNumber), *mobileNo);
    auto job = [orderId, type, values](SqliteConnection& c) -> DbResult<std::pair<qint64, qint64>> {
        auto rows = c.update(col(OT::table), values, QStringLiteral("orderId = ?"), {orderId});
        if (!rows)
            return rows.error();
        auto items = c.update(col(OI::table), DbValues({{col(OI::itemServeType), type}}), QStringLiteral("orderId = ?"), {orderId});
        if (!items)
            return items.error();
        return std::pair<qint64, qint64>(*rows, *items);
    };
    auto changed = co_await data::runJob(helper(), std::move(job));
    if (!changed)
        co_return changed.error();
    qDebug().noquote() << QStringLiteral("Quick order type set to '%1' for %2 (rows=%3, items=%4)")
                              .arg(type, orderId)
                              .arg(changed->first)
                              .arg(changed->second);
    co_return co_await loadCartIfAlive(menu, alive);
}

QCoro::Task<DbStatus> clearDetailsOnOrderTypeChange(MenuListController& menu)
{
    const QString orderId = menu.orderId.get();
    menu.cookingInstruction.set({});
    menu.tableInstruction.set({});
    menu.covers.set({});
    menu.tableUuid.set({});
    menu.tableTitle.set({});
    DbValues values({{col(OT::cookingInstruction), QString()},
                     {col(OT::tableInstruction), QString()},
                     {col(OT::tableUuid), QString()},
                     {col(OT::covers), 0}});
    auto rows = co_await updateOrderRow(orderId, values);
    if (!rows)
        co_return rows.error();
    qDebug().noquote() << QStringLiteral("Cleared previous order-type details for %1 (rows=%2)").arg(orderId).arg(*rows);
    co_return DbStatus();
}

QCoro::Task<DbStatus> applyTabName(MenuListController& menu, QString name)
{
    const QString orderId = menu.orderId.get();
    menu.customerName.set(name);
    const DbValues values({{col(OT::customerName), name}});
    auto rows = co_await updateOrderRow(orderId, values);
    if (!rows)
        co_return rows.error();
    qDebug().noquote() << QStringLiteral("Tab name set to '%1' for %2 (rows=%3)").arg(name, orderId).arg(*rows);
    co_return DbStatus();
}

QCoro::Task<DbStatus> applyTokenNumber(MenuListController& menu, QString token)
{
    const QString orderId = menu.orderId.get();
    menu.tokenNumber.set(token);
    DbValues values({{col(OT::tokenNumber), token}});
    if (!token.isEmpty()) {
        menu.tableUuid.set({});
        menu.tableTitle.set({});
        values.set(col(OT::tableUuid), QString());
    }
    auto rows = co_await updateOrderRow(orderId, values);
    if (!rows)
        co_return rows.error();
    qDebug().noquote() << QStringLiteral("Token set to '%1' for %2 (rows=%3)").arg(token, orderId).arg(*rows);
    co_return DbStatus();
}

QCoro::Task<DbStatus> applyTable(MenuListController& menu, QString tableId, QString tableNumber)
{
    const QString orderId = menu.orderId.get();
    menu.tableUuid.set(tableId);
    menu.tableTitle.set(tableNumber);
    menu.tokenNumber.set({});
    const DbValues values({{col(OT::tableUuid), tableId}, {col(OT::tokenNumber), QString()}});
    auto rows = co_await updateOrderRow(orderId, values);
    if (!rows)
        co_return rows.error();
    qDebug().noquote() << QStringLiteral("Table set to '%1' (%2) for %3 (rows=%4)").arg(tableNumber, tableId, orderId).arg(*rows);
    co_return DbStatus();
}

QCoro::Task<DbStatus> saveCounterOrder(MenuListController& menu, QString token, QString name, QString type)
{
    token = token.trimmed();
    name = name.trimmed();
    menu.tokenNumber.set(token);
    menu.customerName.set(name);
    menu.orderType.set(type);
    menu.serveType.set(type);
    const DbValues values({{col(OT::tokenNumber), token}, {col(OT::customerName), name}, {col(OT::orderType), type}});
    const QString orderId = menu.orderId.get();
    auto rows = co_await updateOrderRow(orderId, values);
    co_return DbStatus(rows);
}

QCoro::Task<DbResult<std::optional<OrderInfo>>> getOrderInfo(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) -> DbResult<std::optional<OrderInfo>> {
        auto rows = c.query(QStringLiteral("SELECT covers, customerName, mobileNumber, cookingInstruction, tableInstruction "
                                           "FROM OrderTable WHERE orderId = ? LIMIT 1"),
                            {orderId});
        if (!rows)
            return rows.error();
        if (rows->empty())
            return std::optional<OrderInfo>();
        const DbRow& r = rows->front();
        OrderInfo info;
        if (!r.value(col(OT::covers)).isNull())
            info.covers = r.value(col(OT::covers)).toInt();
        info.customerName = r.value(col(OT::customerName)).toString();
        info.mobileNumber = r.value(col(OT::mobileNumber)).toString();
        info.cookingInstruction = r.value(col(OT::cookingInstruction)).toString();
        info.tableInstruction = r.value(col(OT::tableInstruction)).toString();
        return std::optional<OrderInfo>(info);
    };
    co_return co_await data::runJob(helper(), std::move(job));
}

QCoro::Task<DbResult<bool>> isLinePaidFor(QString orderId, RowMap line)
{
    if (orderId.isEmpty())
        co_return false;
    bool ok = false;
    const qint64 lineTime = line.value(QStringLiteral("createdAt")).toString().toLongLong(&ok);
    auto job = [orderId, lineTime = ok ? lineTime : 0](SqliteConnection& c) -> DbResult<bool> {
        auto rows = c.query(QStringLiteral("SELECT amount, createdAt FROM OrderBillSettlement WHERE orderId = ?"), {orderId});
        if (!rows)
            return rows.error();
        double paid = 0;
        qint64 latest = 0;
        for (const DbRow& r : *rows) {
            paid += r.value(col(BS::amount)).toDouble();
            latest = std::max(latest, r.value(col(BS::createdAt)).toInt());
        }
        return paid > 0 && lineTime < latest;
    };
    co_return co_await data::runJob(helper(), std::move(job));
}

QCoro::Task<DbStatus> deleteLine(MenuListController& menu, RowMap line)
{
    const std::weak_ptr<int> alive = menu.liveness();
    if (isPlacedItem(line))
        co_return DbError{0, QStringLiteral("A line sent to the kitchen is voided, not deleted")};
    const QString orderId = menu.orderId.get();
    const qint64 itemId = line.value(col(OI::itemId)).toLongLong();
    auto job = [orderId, itemId](SqliteConnection& c) -> DbStatus {
        // The line may have been placed meanwhile by another writer: then it stays.
        auto placed = c.query(QStringLiteral("SELECT itemSequenceNo, punchAt FROM OrderItemTable WHERE itemId = ?"), {itemId});
        if (!placed)
            return placed.error();
        if (placed->empty())
            return {};
        RowMap stored{{QStringLiteral("itemSequenceNo"), placed->front().value(col(OI::itemSequenceNo)).toVariant()},
                      {QStringLiteral("punchAt"), placed->front().value(col(OI::punchAt)).toVariant()}};
        if (isPlacedItem(stored))
            return DbError{0, QStringLiteral("A line sent to the kitchen is voided, not deleted")};
        TABRUNE_DB_TRY(c.remove(col(IT::table), QStringLiteral("itemId = ?"), {itemId}));
        TABRUNE_DB_TRY(c.remove(col(IC::table), QStringLiteral("itemId = ?"), {itemId}));
        TABRUNE_DB_TRY(c.remove(col(OI::table), QStringLiteral("itemId = ?"), {itemId}));
        return storeOrderTotals(c, orderId);
    };
    const DbStatus done = co_await data::runTransaction(helper(), std::move(job));
    if (!done)
        co_return done;
    if (alive.expired())
        co_return DbStatus();
    QStringList titles = menu.addedItemTitles.get();
    titles.removeOne(line.value(col(OI::itemTitle)).toString());
    menu.addedItemTitles.set(titles);
    co_return co_await loadCartIfAlive(menu, alive);
}

QCoro::Task<DbStatus> voidLine(MenuListController& menu, RowMap line)
{
    const std::weak_ptr<int> alive = menu.liveness();
    const QString orderId = menu.orderId.get();
    const QString localItemId = line.value(col(OI::localItemId)).toString();
    const qint64 itemId = line.value(col(OI::itemId)).toLongLong();
    const QString now = QString::number(Clock::instance().nowMs());
    // The line marked voided, its taxes gone, the order flagged for the kitchen and its totals
    // stored: one transaction.
    auto job = [orderId, localItemId, itemId, now](SqliteConnection& c) -> DbStatus {
        TABRUNE_DB_TRY(data::OrderEntryRepository::markItemAsDeleted(c, localItemId, orderId, now));
        TABRUNE_DB_TRY(c.remove(col(IT::table), QStringLiteral("itemId = ?"), {itemId}));
        TABRUNE_DB_TRY(data::OrderEntryRepository::markOrderKOTAsDeleted(c, orderId));
        return storeOrderTotals(c, orderId);
    };
    const DbStatus done = co_await data::runTransaction(helper(), std::move(job));
    if (!done)
        co_return done;
    const DbStatus reloaded = co_await loadCartIfAlive(menu, alive);
    if (alive.expired())
        co_return reloaded;
    // The kitchen displays strike the line out (retried while a display is down).
    auto update = menu.sendOrderUpdateToKds(orderId, cartport::KdsLogAction::itemVoid);
    co_await std::move(update);
    co_return reloaded;
}

QCoro::Task<DbStatus> saveOrderLocally(MenuListController& menu, QString undoSettlement)
{
    const std::weak_ptr<int> alive = menu.liveness();
    const QString orderId = menu.orderId.get();
    const QString now = QString::number(Clock::instance().nowMs());
    const bool rewriteTotals = undoSettlement != QLatin1String("true");
    auto job = [orderId, now, rewriteTotals](SqliteConnection& c) -> DbStatus {
        auto exists = c.query(QStringLiteral("SELECT 1 FROM OrderTable WHERE orderId = ?"), {orderId});
        if (!exists)
            return exists.error();
        if (exists->empty())
            return DbError{0, QStringLiteral("The order has no stored row")};
        TABRUNE_DB_TRY(c.execute(QStringLiteral("UPDATE OrderItemTable SET punchAt = ? WHERE orderId = ? AND localItemId IS NOT NULL "
                                                "AND localItemId != '' AND (punchAt IS NULL OR TRIM(punchAt) = '' OR punchAt = '0')"),
                                 {now, orderId}));
        if (rewriteTotals)
            return storeOrderTotals(c, orderId);
        return {};
    };
    const DbStatus done = co_await data::runTransaction(helper(), std::move(job));
    if (!done)
        co_return done;
    co_return co_await loadCartIfAlive(menu, alive);
}

QCoro::Task<DbStatus> openOrder(MenuListController& menu, OpenOrderRequest opening)
{
    const std::weak_ptr<int> alive = menu.liveness();
    const QString orderId = opening.orderId;
    menu.isCartLoading.set(true);
    auto open = menu.getUserDetails(std::move(opening));
    co_await std::move(open);
    // The cart has loaded (a new order has no lines at all), unless another order opened meanwhile:
    // that opening ends the loading in its turn.
    if (!alive.expired() && menu.orderId.get() == orderId)
        menu.isCartLoading.set(false);
    co_return DbStatus();
}

QCoro::Task<DbStatus> storeScheduleChoice(QString orderId, bool scheduled, std::optional<QDateTime> at)
{
    const QString flag = scheduled ? QStringLiteral("true") : QStringLiteral("false");
    const QString when = at ? QString::number(at->toMSecsSinceEpoch()) : QString();
    auto job = [orderId, flag, when](SqliteConnection& c) -> DbStatus {
        return c.update(col(OT::table), DbValues({{col(OT::isOrderSchedule), flag}, {col(OT::scheduleDateTimestamp), when}}),
                        col(OT::orderId) + QStringLiteral(" = ?"), {orderId});
    };
    co_return co_await data::runJob(helper(), std::move(job));
}

QCoro::Task<DbStatus> loadOrderSchedule(MenuListController& menu, QString orderId)
{
    const std::weak_ptr<int> alive = menu.liveness();
    auto job = [orderId](SqliteConnection& c) -> DbResult<DbRows> {
        return c.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? LIMIT 1")
                           .arg(col(OT::isOrderSchedule), col(OT::scheduleDateTimestamp), col(OT::table), col(OT::orderId)),
                       {orderId});
    };
    const DbResult<DbRows> rows = co_await data::runJob(helper(), std::move(job));
    if (!rows)
        co_return rows.error();
    if (alive.expired() || menu.orderId.get() != orderId)
        co_return DbStatus();
    if (!rows->empty()) {
        const DbRow& row = rows->front();
        const bool scheduled = row.value(col(OT::isOrderSchedule)).toString() == QLatin1String("true");
        menu.isOrderScheduled.set(scheduled);
        menu.scheduleChosen.set(scheduled);
        bool ok = false;
        const qint64 at = row.value(col(OT::scheduleDateTimestamp)).toString().trimmed().toLongLong(&ok);
        if (ok && at > 0)
            menu.scheduleDateTime.set(QDateTime::fromMSecsSinceEpoch(at));
    }
    if (menu.restaurantDetail.get().scheduleOrder.value_or(false) && menu.scheduleChosen.get()) {
        menu.isOrderScheduled.set(true);
        co_return co_await storeScheduleChoice(orderId, true, menu.scheduleDateTime.get());
    }
    menu.isOrderScheduled.set(false);
    menu.scheduleDateTime.set(std::nullopt);
    co_return DbStatus();
}

}  // namespace tabrune::order_entry
