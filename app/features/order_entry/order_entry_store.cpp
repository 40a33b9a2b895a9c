/*
 * Runs the order-entry edits as coroutines around one shared cart controller and the open order's
 * row. A typical edit copies the order id, sets the controller's values, awaits a repository write
 * and returns its error if it failed; edits that touch the lines then reload the cart. Since the
 * controller can be replaced during an await, steps that use it afterwards hold its weak liveness
 * token and test that first. The schedule loaders share one guarded read of the order row and
 * differ in whether the row or an earlier choice wins.
 */
#include "features/order_entry/order_entry_store.h"

#include "features/cart/cart_line.h"

#include "core/database/database_helper.h"
#include "core/database/schema/columns.h"
#include "core/json/bounded_json.h"
#include "core/time/clock.h"
#include "data/repositories/cart_line_repository.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/menu_repository.h"
#include "data/repositories/open_order_repository.h"
#include "data/repositories/order_entry_repository.h"
#include "data/repositories/order_store_support.h"
#include "features/cart/menu_list_controller.h"
#include "domain/entities/record/converters.h"

#include <QDebug>
#include <QUuid>

namespace tabrune::order_entry {

namespace OT = db::OrderTable;
namespace OI = db::OrderItemTable;
namespace BS = db::OrderBillSettlement;

namespace {

using Json = nlohmann::ordered_json;

// Turns a schema column constant into the QString key that DbValues and DbRow are addressed with
// in this code.
QString col(const char* name) { return QString::fromLatin1(name); }

DatabaseHelper& helper() { return DatabaseHelper::instance(); }

// Built anew for each step; callers keep it in a local so that it outlives the co_await on its
// method.
data::CartLineRepository cartLines() { return data::CartLineRepository(helper()); }

// Writes columns of the open order's row; the number of rows changed.
QCoro::Task<DbResult<qint64>> updateOrderRow(QString orderId, DbValues values)
{
    // The repository, like the by-value parameters, lives in the coroutine frame and so stays
    // valid until the write has finished.
    data::OpenOrderRepository orders(helper());
    co_return co_await orders.setOrderColumns(orderId, values);
}

}  // namespace

// Tries the wanted order type first, then three fixed fallbacks in order. With {"DineIn": 12.5,
// "TakeAway": null} and the type TakeAway, the null is passed over and DineIn gives 12.5. Text
// that is not a JSON object gives 0.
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
            // The first key holding a number or a string settles the price: a string that does not
            // read as a number ends in 0 here and the later fallbacks are not tried.
            if (v.is_number() || v.is_string())
                return records::convert::realOrNone(v).value_or(0.0);
        }
    }
    return 0;
}

QCoro::Task<DbStatus> loadCart(MenuListController& menu)
{
    // Taken before the first await. Once this has expired, `menu` refers to a controller that is
    // gone and must not be touched.
    const std::weak_ptr<int> alive = menu.liveness();
    menu.isCartLoading.set(true);
    auto reload = menu.fetchCartData();
    const DbStatus done = co_await std::move(reload);
    // The controller may have been replaced while the cart loaded (a new session).
    if (!alive.expired())
        menu.isCartLoading.set(false);
    // The reload's own status goes back even when the controller has gone; the loading flag is
    // cleared after a failed reload too.
    co_return done;
}

// The cart reload at the end of a step that awaited: nothing when the controller the step began
// with has gone meanwhile.
QCoro::Task<DbStatus> loadCartIfAlive(MenuListController& menu, std::weak_ptr<int> alive)
{
    // The caller's rows are already written at this point, so a controller that has gone counts as
    // success, not as an error.
    if (alive.expired())
        co_return DbStatus();
    co_return co_await loadCart(menu);
}

// An absent customer name or number leaves the stored one alone, while an empty string overwrites
// it; that is why both are optionals and not plain strings.
QCoro::Task<DbStatus> applyOrderType(MenuListController& menu, QString type, std::optional<QString> customerName,
                                     std::optional<QString> mobileNo)
{
    const std::weak_ptr<int> alive = menu.liveness();
    // Copied before the await, so the write and the log line keep naming this order even if the
    // controller opens another one.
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
    data::OpenOrderRepository orders(helper());
    // One repository call takes both the order row's columns and the type for the lines; the
    // result pairs the changed order rows (first) with the changed items (second).
    auto changed = co_await orders.setOrderTypeWithLines(orderId, values, type);
    if (!changed)
        co_return changed.error();
    qDebug().noquote() << QStringLiteral("Quick order type set to '%1' for %2 (rows=%3, items=%4)")
                              .arg(type, orderId)
                              .arg(changed->first)
                              .arg(changed->second);
    co_return co_await loadCartIfAlive(menu, alive);
}

// Empties the controller's fields and the matching columns. The table title is held by the
// controller alone here, so it has no column in the write; the token is left as it is.
QCoro::Task<DbStatus> clearDetailsOnOrderTypeChange(MenuListController& menu)
{
    const QString orderId = menu.orderId.get();
    menu.cookingInstruction.set({});
    menu.tableInstruction.set({});
    menu.covers.set({});
    menu.tableUuid.set({});
    menu.tableTitle.set({});
    // Covers go back to the number 0 in the row while the controller holds empty text;
    // tabInfoShown takes only covers above 0, so both read as not set.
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

// The tab name is kept in the customer name, in the controller and in the row alike. No line
// changes, so the cart is not reloaded.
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
    // Token and table exclude each other, with applyTable as the mirror case. An empty token
    // leaves the table column out of the write, so clearing a token does not unseat the order.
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

// The token is cleared whatever the table id holds, in the controller and in the same row write,
// so the two never disagree about which one is set.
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
    // Trimmed before use, so the controller and the row get the same text: " 12 " becomes "12" in
    // both.
    token = token.trimmed();
    name = name.trimmed();
    menu.tokenNumber.set(token);
    menu.customerName.set(name);
    menu.orderType.set(type);
    menu.serveType.set(type);
    // Unlike applyTokenNumber this leaves the table alone, and unlike applyOrderType it writes
    // only the order row, so the lines keep their serve type and no reload follows.
    const DbValues values({{col(OT::tokenNumber), token}, {col(OT::customerName), name}, {col(OT::orderType), type}});
    const QString orderId = menu.orderId.get();
    auto rows = co_await updateOrderRow(orderId, values);
    // Drops the row count and passes on only success or the error.
    co_return DbStatus(rows);
}

// Three outcomes: an error when the read fails, an empty optional when the order has no row, and
// otherwise a model whose null columns stay unset.
QCoro::Task<DbResult<std::optional<records::OrderInfoModel>>> getOrderInfo(QString orderId)
{
    data::OpenOrderRepository orders(helper());
    auto rows = co_await orders.orderInfoRow(orderId);
    if (!rows)
        co_return rows.error();
    if (!*rows)
        co_return std::optional<records::OrderInfoModel>();
    const DbRow& r = **rows;
    // Keeps a null column apart from an empty one: null gives an unset Text, an empty string a set
    // one.
    const auto text = [&r](const char* column) -> records::Text {
        const DbValue v = r.value(col(column));
        return v.isNull() ? records::Text() : records::Text(v.toString());
    };
    records::OrderInfoModel info;
    if (const DbValue covers = r.value(col(OT::covers)); !covers.isNull())
        info.covers = covers.toInt();
    info.customerName = text(OT::customerName);
    info.mobileNumber = text(OT::mobileNumber);
    info.cookingInstruction = text(OT::cookingInstruction);
    info.tableInstruction = text(OT::tableInstruction);
    co_return std::optional<records::OrderInfoModel>(info);
}

data::TabInfoValues tabInfoShown(const std::optional<records::OrderInfoModel>& stored, const MenuListController& menu,
                                 const data::TabInfoValues& screen)
{
    // Blankness is judged on trimmed text, but the chosen text is returned untrimmed. With "  "
    // stored, nothing in the controller and "No salt" on the screen, the result is "No salt".
    const auto firstSet = [](const records::Text& kept, const QString& held, const QString& own) {
        if (kept && !kept->trimmed().isEmpty())
            return *kept;
        return held.trimmed().isEmpty() ? own : held;
    };
    const records::OrderInfoModel none;
    const records::OrderInfoModel& info = stored ? *stored : none;
    data::TabInfoValues shown;
    shown.customerName = firstSet(info.customerName, menu.customerName.get(), screen.customerName);
    shown.mobileNumber = firstSet(info.mobileNumber, menu.mobileNumber.get(), screen.mobileNumber);
    shown.tableInstruction = firstSet(info.tableInstruction, menu.tableInstruction.get(), screen.tableInstruction);
    shown.cookingInstruction = firstSet(info.cookingInstruction, menu.cookingInstruction.get(), screen.cookingInstruction);
    // Covers are settled from the weakest source to the strongest, each later one overwriting.
    // Screen 2, controller "4" and stored 0 give 4; stored 6 gives 6. Controller text such as "4
    // people" does not parse and is skipped.
    shown.covers = screen.covers;
    bool ok = false;
    if (const qint64 held = menu.covers.get().trimmed().toLongLong(&ok); ok && held > 0)
        shown.covers = held;
    if (info.covers.value_or(0) > 0)
        shown.covers = *info.covers;
    return shown;
}

// Adds up the order's settlements and keeps the newest time. A line made at 1000 with settlements
// of 5 at 900 and 7 at 1500 is covered: 12 was paid and 1000 is before 1500. A line made at 1500
// or later is not.
QCoro::Task<DbResult<bool>> isLinePaidFor(QString orderId, RowMap line, std::function<void(double)> totalPaid)
{
    if (orderId.isEmpty())
        co_return false;
    bool ok = false;
    const qint64 lineTime = line.value(QStringLiteral("createdAt")).toString().toLongLong(&ok);
    // A creation time that does not read as a number counts as 0, which makes the line older than
    // any settlement with a positive time.
    const qint64 since = ok ? lineTime : 0;
    data::OpenOrderRepository orders(helper());
    auto rows = co_await orders.paymentsOf(orderId);
    if (!rows)
        co_return rows.error();
    double paid = 0;
    qint64 latest = 0;
    for (const DbRow& r : *rows) {
        paid += r.value(col(BS::amount)).toDouble();
        latest = std::max(latest, r.value(col(BS::createdAt)).toInt());
    }
    // Also called with 0 when the order has no settlements, so a listener can reset itself. It is
    // not called for an empty order id or a failed read.
    if (totalPaid)
        totalPaid(paid);
    co_return paid > 0 && since < latest;
}

QCoro::Task<DbStatus> deleteLine(MenuListController& menu, RowMap line)
{
    const std::weak_ptr<int> alive = menu.liveness();
    // Checks the row the screen holds and refuses before anything is read or written.
    if (isPlacedItem(line))
        co_return DbError{0, QStringLiteral("A line sent to the kitchen is voided, not deleted")};
    const QString orderId = menu.orderId.get();
    const qint64 itemId = line.value(col(OI::itemId)).toLongLong();
    const QString refusal = QStringLiteral("A line sent to the kitchen is voided, not deleted");
    // Hands the same test to the repository for the stored row, because the line may have been
    // sent to the kitchen after the screen read it.
    const auto placedNow = [](const DbRow& stored) { return isPlacedItem(cartline::rowMapOf(stored)); };
    auto lines = cartLines();
    const DbStatus done = co_await lines.deleteUnplacedLine(orderId, itemId, placedNow, refusal);
    if (!done)
        co_return done;
    if (alive.expired())
        co_return DbStatus();
    QStringList titles = menu.addedItemTitles.get();
    // Removes a single occurrence: an item added twice keeps one of its two titles after one of
    // its lines is deleted.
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
    // The time is taken once, as text in milliseconds, before the write starts.
    const QString now = QString::number(Clock::instance().nowMs());
    // The line marked voided, its taxes gone, the order flagged for the kitchen and its totals
    // stored: one transaction.
    auto lines = cartLines();
    const DbStatus done = co_await lines.voidPlacedLine(orderId, localItemId, itemId, now);
    if (!done)
        co_return done;
    // The reload's status is kept but not acted on yet, so a failed reload does not stop the
    // kitchen from hearing of the void.
    const DbStatus reloaded = co_await loadCartIfAlive(menu, alive);
    // Tested again because the reload awaited too, and the kitchen update below is sent through
    // the controller.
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
    const qint64 now = Clock::instance().nowMs();
    // The flag arrives as text. Only the exact "true" keeps the stored totals; an empty string or
    // any other text has them stored again.
    const bool rewriteTotals = undoSettlement != QLatin1String("true");
    // One stamp carries a single time for all the lines of this save, so they share the same punch
    // time.
    data::PunchStamp stamp;
    stamp.now = now;
    stamp.skipBlankLineIds = true;
    stamp.requireOrder = true;
    stamp.storeTotals = rewriteTotals;
    auto lines = cartLines();
    const DbStatus done(co_await lines.stampUnpunchedLines(orderId, stamp));
    if (!done)
        co_return done;
    co_return co_await loadCartIfAlive(menu, alive);
}

QCoro::Task<DbStatus> openOrder(MenuListController& menu, OpenOrderRequest opening)
{
    const std::weak_ptr<int> alive = menu.liveness();
    // Copied before `opening` is moved into the call below; it is needed afterwards to tell
    // whether this order is still the open one.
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
    // Without a time the stored one is overwritten with an empty string, which the loaders read as
    // no time.
    const QString when = at ? QString::number(at->toMSecsSinceEpoch()) : QString();
    data::OpenOrderRepository orders(helper());
    co_return co_await orders.storeSchedule(orderId, flag, when);
}

QCoro::Task<DbStatus> storeScheduleTick(QString orderId, bool scheduled)
{
    // Leaves the timestamp column out, so a time stored earlier survives ticking and unticking.
    const DbValues values({{col(OT::isOrderSchedule), scheduled ? QStringLiteral("true") : QStringLiteral("false")}});
    auto rows = co_await updateOrderRow(orderId, values);
    if (!rows)
        co_return rows.error();
    co_return DbStatus();
}

namespace {

// The order's schedule row as read for an opening screen; `current` is false when the controller
// has gone or moved to another order meanwhile (nothing is to be applied then).
struct ScheduleRead {
    // Tested first by the callers: a failed read ends the load with this error.
    DbStatus status;
    bool current = false;
    // Empty although `current` is true when the order has no row yet, such as a new order; the
    // callers then go on without stored values.
    std::optional<DbRow> row;
};

QCoro::Task<ScheduleRead> readScheduleRow(MenuListController& menu, QString orderId)
{
    const std::weak_ptr<int> alive = menu.liveness();
    data::OpenOrderRepository orders(helper());
    DbResult<std::optional<DbRow>> rows = co_await orders.scheduleRow(orderId);
    if (!rows)
        co_return ScheduleRead{rows.error(), false, std::nullopt};
    // An expired controller or another open order is not an error: the default value carries a
    // good status with `current` false, so the caller returns quietly without changing anything.
    if (alive.expired() || menu.orderId.get() != orderId)
        co_return ScheduleRead{};
    co_return ScheduleRead{DbStatus(), true, std::move(*rows)};
}

}  // namespace

QCoro::Task<DbStatus> loadOrderSchedule(MenuListController& menu, QString orderId)
{
    const ScheduleRead rows = co_await readScheduleRow(menu, orderId);
    if (!rows.status || !rows.current)
        co_return rows.status;
    // Without a row the flags already in the controller stand, so a choice made before the order
    // had a row still counts below.
    if (rows.row) {
        const DbRow& row = *rows.row;
        const bool scheduled = row.value(col(OT::isOrderSchedule)).toString() == QLatin1String("true");
        menu.isOrderScheduled.set(scheduled);
        // The chosen flag follows the row, so a stored "false" also cancels an earlier choice.
        menu.scheduleChosen.set(scheduled);
        bool ok = false;
        const qint64 at = row.value(col(OT::scheduleDateTimestamp)).toString().trimmed().toLongLong(&ok);
        // An empty, unreadable or zero time leaves the controller's present time in place.
        if (ok && at > 0)
            menu.scheduleDateTime.set(QDateTime::fromMSecsSinceEpoch(at));
    }
    if (menu.restaurantDetail.get().scheduleOrder.value_or(false) && menu.scheduleChosen.get()) {
        menu.isOrderScheduled.set(true);
        co_return co_await storeScheduleChoice(orderId, true, menu.scheduleDateTime.get());
    }
    // Clears the controller alone; the row's columns are not rewritten here.
    menu.isOrderScheduled.set(false);
    menu.scheduleDateTime.set(std::nullopt);
    co_return DbStatus();
}

QCoro::Task<DbStatus> loadPhoneOrderSchedule(MenuListController& menu, QString orderId)
{
    // The earlier choice is saved before the controller's time is emptied and before the await,
    // since it is put back at the end if it wins.
    const std::optional<QDateTime> chosenTime = menu.scheduleDateTime.get();
    const bool chosen = menu.scheduleChosen.get();
    menu.scheduleDateTime.set(std::nullopt);
    const ScheduleRead rows = co_await readScheduleRow(menu, orderId);
    if (!rows.status || !rows.current)
        co_return rows.status;
    if (rows.row) {
        const DbRow& row = *rows.row;
        menu.isOrderScheduled.set(row.value(col(OT::isOrderSchedule)).toString() == QLatin1String("true"));
        bool ok = false;
        const qint64 at = row.value(col(OT::scheduleDateTimestamp)).toString().toLongLong(&ok);
        if (ok)
            menu.scheduleDateTime.set(QDateTime::fromMSecsSinceEpoch(at));
    }
    // The earlier choice beats the row: with 18:00 chosen and 19:00 stored, 18:00 is shown and
    // written back. Both the flag and a time are needed for that.
    if (chosen && chosenTime) {
        menu.scheduleDateTime.set(chosenTime);
        menu.isOrderScheduled.set(true);
        co_return co_await storeScheduleChoice(orderId, true, chosenTime);
    }
    co_return DbStatus();
}

QCoro::Task<DbStatus> loadCartPageSchedule(MenuListController& menu, QString orderId)
{
    const std::optional<QDateTime> chosenTime = menu.scheduleDateTime.get();
    const bool chosen = menu.scheduleChosen.get();
    menu.scheduleDateTime.set(std::nullopt);
    const ScheduleRead rows = co_await readScheduleRow(menu, orderId);
    if (!rows.status || !rows.current)
        co_return rows.status;
    // Notes whether the row gave a usable time, because on this page the row beats the earlier
    // choice, the reverse of loadPhoneOrderSchedule.
    bool timeRead = false;
    if (rows.row) {
        const DbRow& row = *rows.row;
        menu.isOrderScheduled.set(row.value(col(OT::isOrderSchedule)).toString() == QLatin1String("true"));
        bool ok = false;
        const QString stamp = row.value(col(OT::scheduleDateTimestamp)).toString().trimmed();
        const qint64 at = stamp.toLongLong(&ok);
        if (!stamp.isEmpty() && ok) {
            menu.scheduleDateTime.set(QDateTime::fromMSecsSinceEpoch(at));
            timeRead = true;
        }
    }
    // Tested after the row has been applied, so that it overrides whatever the row held.
    if (!menu.restaurantDetail.get().scheduleOrder.value_or(false)) {
        menu.isOrderScheduled.set(false);
        menu.scheduleDateTime.set(std::nullopt);
        co_return DbStatus();
    }
    // With 18:00 chosen and 19:00 stored, 19:00 stays; 18:00 returns only when the row gave no
    // time. The change is made in the controller alone.
    if (!timeRead && chosen && chosenTime) {
        menu.scheduleDateTime.set(chosenTime);
        menu.isOrderScheduled.set(true);
    }
    co_return DbStatus();
}

}  // namespace tabrune::order_entry
