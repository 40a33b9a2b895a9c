/*
 * Reads and updates the customers and addresses kept on this till, and draws names and past orders
 * from the order tables. Customers and addresses lacking a back office id form two queues; writing
 * the id received takes a row out of its queue, and a customer also returns there while its
 * modification time is filled. Table and column names are put into the SQL from the schema
 * constants, while the callers' values are bound. Each public method runs its SQL as one job on
 * the database helper.
 */
#include "data/repositories/customer_local_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"

namespace tabrune::data {

namespace {

namespace CD = db::CustomerDetails;
namespace CA = db::CustomerAddress;

QLatin1String cn(const char* name) { return QLatin1String(name); }

QVariant customerOrderNumber(const DbValue& v, const QString& absent)
{
    const QString text = v.isNull() ? absent : v.toString();
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? QVariant(d) : QVariant();
}

// Builds the orders with their lines nested, using one query for the orders and one more for each
// order, so at most 21. A failure on the lines of one order fails the whole answer instead of
// returning a partial history.
DbResult<QList<records::customer::CustomerOrderModel>> deliveredOrdersIn(SqliteConnection& c, const QString& mobile)
{
    using records::customer::CustomerOrderModel;
    using records::customer::Item;
    namespace O = db::OrderTable;
    namespace I = db::OrderItemTable;
    // The newest orders are those with the highest serNo; the creation time plays no part in the
    // order or the limit.
    auto orders = c.query(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM %7 WHERE %6 = ? AND %8 = 'Delivered' "
                                         "ORDER BY %9 DESC LIMIT 20")
                              .arg(cn(O::orderId), cn(O::orderType), cn(O::orderTotal), cn(O::createdAt), cn(O::pointOfSale),
                                   cn(O::mobileNumber), cn(O::table), cn(O::orderStatus), cn(O::serNo)),
                          {mobile});
    if (!orders)
        return orders.error();
    // In SQL a NULL flag compared with != yields NULL, which WHERE treats as no match, so the IS
    // NULL test is needed to keep lines whose delete flag was never set.
    const QString linesSql = QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE %7 = ? AND "
                                            "(%8 IS NULL OR %8 != 'true') ORDER BY %1")
                                 .arg(cn(I::itemId), cn(I::parentTitle), cn(I::quantity), cn(I::itemTotalPrice),
                                      cn(I::miscellaneousItem), cn(I::table), cn(I::orderId), cn(I::deleteFlag));
    QList<CustomerOrderModel> out;
    for (const DbRow& order : *orders) {
        auto lines = c.query(linesSql, {order.value(cn(O::orderId))});
        if (!lines)
            return lines.error();
        std::vector<Item> items;
        // Numbering restarts at 1 for each order and follows the itemId order of the query.
        // Deleted lines are already filtered out, so they leave no gaps.
        qint64 position = 0;
        for (const DbRow& line : *lines) {
            Item item;
            item.sequenceNumber = ++position;
            item.itemId = line.value(cn(I::itemId)).toString();
            item.itemTitle = line.value(cn(I::parentTitle)).toString();
            item.quantity = customerOrderNumber(line.value(cn(I::quantity)), QStringLiteral("1")).toDouble();
            item.itemTotalPrice = customerOrderNumber(line.value(cn(I::itemTotalPrice)), QStringLiteral("0")).toDouble();
            item.miscellaneousItem = line.value(cn(I::miscellaneousItem)).toString() == QStringLiteral("true");
            items.push_back(std::move(item));
        }
        CustomerOrderModel model;
        model.orderId = order.value(cn(O::orderId)).toString();
        model.pointOfSell = order.value(cn(O::pointOfSale)).toString();
        model.orderType = order.value(cn(O::orderType)).toString();
        model.orderTotal = customerOrderNumber(order.value(cn(O::orderTotal)), QStringLiteral("0")).toDouble();
        bool ok = false;
        const qint64 created = order.value(cn(O::createdAt)).toString().toLongLong(&ok);
        // A creation time that is no whole number leaves the model's field at its default; the
        // order is still listed.
        if (ok)
            model.createdAtTimeStamp = created;
        model.items = records::List<Item>(std::move(items));
        out.push_back(std::move(model));
    }
    return out;
}

}  // namespace

QCoro::Task<DbResult<DbRows>> CustomerLocalRepository::pendingCustomers()
{
    auto job = [](SqliteConnection& c) {
        // Two kinds of row qualify: one without an id, and one that has an id but carries a
        // modification time. An id of "57" with an empty modifiedAt is therefore skipped, and the
        // same id with any text there is picked up. The parentheses keep the two modifiedAt tests
        // together, and autoId gives the oldest row first.
        return c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 IS NULL OR %2 = '' OR (%3 IS NOT NULL AND %3 != '') ORDER BY %4")
                           .arg(cn(CD::table), cn(CD::customerId), cn(CD::modifiedAt), cn(CD::autoId)));
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> CustomerLocalRepository::setCustomerId(QString mobile, QString isdCode, QString customerId)
{
    auto job = [mobile, isdCode, customerId](SqliteConnection& c) -> DbStatus {
        // Both columns are written in one update: with the id alone, a row whose modifiedAt is
        // filled would still match pendingCustomers and come up again.
        const DbValues values({{cn(CD::customerId), customerId}, {cn(CD::modifiedAt), QString()}});
        // A customer stored without an ISD code (NULL) is the one pushed with an empty code.
        auto updated = c.update(cn(CD::table), values,
                                QStringLiteral("%1 = ? AND IFNULL(%2, '') = ?").arg(cn(CD::mobile), cn(CD::isdCode)),
                                {mobile, isdCode});
        // The number of rows changed is not reported, so a mobile and code matching no customer
        // also ends in success.
        if (!updated)
            return updated.error();
        return {};
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<DbRows>> CustomerLocalRepository::pendingAddresses()
{
    auto job = [](SqliteConnection& c) {
        // Addresses are queued by the missing id alone; unlike customers, one that has its id is
        // not picked up again after a change.
        return c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 IS NULL OR %2 = '' ORDER BY %3")
                           .arg(cn(CA::table), cn(CA::addressId), cn(CA::autoId)));
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> CustomerLocalRepository::addressCount()
{
    auto job = [](SqliteConnection& c) -> DbResult<qint64> {
        auto v = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(cn(CA::table)));
        if (!v)
            return v.error();
        // The count passes through a double, which holds whole numbers exactly up to 2^53, far
        // above any table here.
        return v->isNull() ? qint64(0) : static_cast<qint64>(v->toDouble(0.0));
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<QString>>> CustomerLocalRepository::customerIdOf(QString customerUuid)
{
    auto job = [customerUuid](SqliteConnection& c) -> DbResult<std::optional<QString>> {
        // If several rows share the uuid, the one with the lowest autoId decides.
        auto rows = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4 LIMIT 1")
                                .arg(cn(CD::customerId), cn(CD::table), cn(CD::customerUUId), cn(CD::autoId)),
                            {customerUuid});
        if (!rows)
            return rows.error();
        if (rows->empty())
            return std::optional<QString>();
        // An engaged result means the customer exists, not that it has an id: a row still waiting
        // for one also lands here, so a caller has to check the text for emptiness as well.
        return std::optional<QString>(rows->front().value(cn(CD::customerId)).toString());
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<QString>>> CustomerLocalRepository::earlierDineInName(QString mobile, QString customerUuid)
{
    namespace O = db::OrderTable;
    auto job = [mobile, customerUuid](SqliteConnection& c) -> DbResult<std::optional<QString>> {
        // The column to match stays a placeholder because a column name cannot be bound as a
        // value; the helper below fills it, so both look-ups share the same rule of the latest
        // dine-in order.
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = 'DineIn' ORDER BY %5 DESC LIMIT 1");
        const auto nameWhere = [&](const char* column, const QString& value) -> DbResult<std::optional<QString>> {
            auto rows = c.query(sql.arg(cn(O::customerName), cn(O::table), cn(column), cn(O::orderType), cn(O::serNo)), {value});
            if (!rows)
                return rows.error();
            if (rows->empty())
                return std::optional<QString>();
            return std::optional<QString>(rows->front().value(cn(O::customerName)).toString());
        };
        auto byNumber = nameWhere(O::mobileNumber, mobile);
        // The number takes precedence, and the uuid is tried only when no order matched it. An
        // order found with an empty name still counts as found and ends the search; an error is
        // returned at once, and an empty uuid is never searched for.
        if (!byNumber || byNumber->has_value() || customerUuid.isEmpty())
            return byNumber;
        return nameWhere(O::customerUuid, customerUuid);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> CustomerLocalRepository::setAddressId(QString addressUuid, QString addressId)
{
    auto job = [addressUuid, addressId](SqliteConnection& c) -> DbStatus {
        const DbValues values({{cn(CA::addressId), addressId}});
        // The address is found by the uuid given on this till, as it has no back office id until
        // this write. A uuid without a row changes nothing and still succeeds.
        auto updated = c.update(cn(CA::table), values, QStringLiteral("%1 = ?").arg(cn(CA::addressUUId)), {addressUuid});
        if (!updated)
            return updated.error();
        return {};
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<DbRows>> CustomerLocalRepository::addressesOf(QString customerUuid)
{
    auto job = [customerUuid](SqliteConnection& c) {
        // Addresses still waiting for their id are included, in the order they were stored.
        return c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3").arg(cn(CA::table), cn(CA::customerUUId), cn(CA::autoId)),
                       {customerUuid});
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<QList<records::customer::CustomerOrderModel>>> CustomerLocalRepository::deliveredOrders(QString mobile)
{
    // The job keeps its own copy of the number, so it does not depend on the caller's string.
    auto job = [mobile](SqliteConnection& c) { return deliveredOrdersIn(c, mobile); };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
