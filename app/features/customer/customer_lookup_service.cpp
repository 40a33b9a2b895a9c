#include "features/customer/customer_lookup_service.h"

#include "core/database/database_helper.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/server_repositories.h"

#include <QDebug>
#include <QRegularExpression>

namespace tabrune {

using records::customer::Item;

QCoro::Task<DbStatus> CustomerLookupService::getCustomerDetail(QWidget* context, QString isdCode, QString mobile,
                                                               CustomerController& controller)
{
    const ApiResponse answer = co_await CustomerRepository::instance().getCustomerDetail(context, isdCode, mobile);
    if (answer.statusCode == 200) {
        if (answer.data.is_object() && !answer.data.empty()) {
            QString error;
            const std::optional<CustomerResponse> response = CustomerResponse::tryFromJson(answer.data, &error);
            if (response)
                co_return co_await controller.setCustomerData(*response);
            qDebug().noquote() << "Customer lookup answer unreadable: " + error;
        } else {
            controller.orderList.set({});
            controller.addressList.set({});
            controller.nameField.clear();
            controller.emailField.clear();
            controller.instructionField.clear();
            co_return DbStatus{};
        }
    }
    const DbStatus local = co_await checkCustomerAllReadyRegisterOrNotAndDetails(controller);
    if (!local.ok())
        co_return local;
    const QList<CustomerOrderModel> orders = co_await getLocalOrders(mobile);
    if (!orders.isEmpty())
        controller.orderList.set(orders);
    co_return DbStatus{};
}

QCoro::Task<DbStatus> CustomerLookupService::checkCustomerAllReadyRegisterOrNotAndDetails(CustomerController& controller)
{
    const DbStatus loaded = co_await controller.loadTypedCustomer();
    if (!loaded.ok())
        co_return loaded;
    const std::optional<CustomerModel> found = controller.foundCustomer.get();
    if (found && !found->uuid.value_or(QString()).isEmpty())
        co_return DbStatus{};
    co_return co_await controller.saveTypedCustomer();
}

namespace {

QVariant parsedNumber(const DbValue& v, const QString& absent)
{
    const QString text = v.isNull() ? absent : v.toString();
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? QVariant(d) : QVariant();
}

DbResult<QList<CustomerOrderModel>> localOrders(SqliteConnection& c, const QString& mobile)
{
    auto orders = c.query(QStringLiteral("SELECT orderId, orderType, orderTotal, createdAt, pointOfSale, mobileNumber "
                                         "FROM OrderTable WHERE mobileNumber = ? AND orderStatus = 'Delivered' "
                                         "ORDER BY serNo DESC LIMIT 20"),
                          {mobile});
    if (!orders)
        return orders.error();
    QList<CustomerOrderModel> out;
    for (const DbRow& order : *orders) {
        auto lines = c.query(QStringLiteral("SELECT itemId, parentTitle, quantity, itemTotalPrice, miscellaneousItem "
                                            "FROM OrderItemTable WHERE orderId = ? AND "
                                            "(deleteFlag IS NULL OR deleteFlag != 'true') ORDER BY itemId"),
                             {order.value(QStringLiteral("orderId"))});
        if (!lines)
            return lines.error();
        std::vector<Item> items;
        qint64 position = 0;
        for (const DbRow& line : *lines) {
            Item item;
            item.sequenceNumber = ++position;
            item.itemId = line.value(QStringLiteral("itemId")).toString();
            item.itemTitle = line.value(QStringLiteral("parentTitle")).toString();
            item.quantity = parsedNumber(line.value(QStringLiteral("quantity")), QStringLiteral("1")).toDouble();
            item.itemTotalPrice = parsedNumber(line.value(QStringLiteral("itemTotalPrice")), QStringLiteral("0")).toDouble();
            item.miscellaneousItem = line.value(QStringLiteral("miscellaneousItem")).toString() == QStringLiteral("true");
            items.push_back(std::move(item));
        }
        CustomerOrderModel model;
        model.orderId = order.value(QStringLiteral("orderId")).toString();
        model.pointOfSell = order.value(QStringLiteral("pointOfSale")).toString();
        model.orderType = order.value(QStringLiteral("orderType")).toString();
        model.orderTotal = parsedNumber(order.value(QStringLiteral("orderTotal")), QStringLiteral("0")).toDouble();
        bool ok = false;
        const qint64 created = order.value(QStringLiteral("createdAt")).toString().toLongLong(&ok);
        if (ok)
            model.createdAtTimeStamp = created;
        model.items = records::List<Item>(std::move(items));
        out.push_back(std::move(model));
    }
    return out;
}

}  // namespace

QCoro::Task<QList<CustomerOrderModel>> CustomerLookupService::getLocalOrders(QString mobile)
{
    auto job = [mobile](SqliteConnection& c) { return localOrders(c, mobile); };
    auto orders = co_await data::runJob(DatabaseHelper::instance(), std::move(job));
    if (!orders) {
        qDebug().noquote() << "Error fetching local orders: " + orders.error().message;
        co_return QList<CustomerOrderModel>{};
    }
    co_return *orders;
}

std::optional<QString> mobileNumberProblem(const QString& mobile)
{
    if (mobile.isEmpty())
        return QStringLiteral("Please enter the number");
    if (mobile.size() < 7)
        return QStringLiteral("Number must be at least 7 digits");
    if (mobile.size() > 15)
        return QStringLiteral("Number must not exceed 15 digits");
    return std::nullopt;
}

bool isPlainEmail(const QString& email)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[A-Za-z0-9._%+\-]+@[A-Za-z0-9](?:[A-Za-z0-9\-]*[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9\-]*[A-Za-z0-9])?)*\.[A-Za-z]{2,}$)"));
    return email.size() <= 254 && pattern.match(email).hasMatch();
}

}  // namespace tabrune
