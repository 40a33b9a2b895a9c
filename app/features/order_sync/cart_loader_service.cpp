#include "features/order_sync/cart_loader_service.h"

#include "core/database/database_helper.h"
#include "data/repositories/order_deletion_repository.h"
#include "data/repositories/db_jobs.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/menu/item_variation.h"
#include "features/menu/local_cart_loader.h"
#include "features/menu/menu_list_controller.h"
#include "domain/entities/record/converters.h"

#include <QDebug>

#include <cmath>

namespace tabrune::order_sync {

namespace {

using records::orderdetail::FoodOrderItem;
using records::orderdetail::OrderDetailModel;
using Json = records::Json;

// A minor-unit amount of the detail in currency units: a number as it is, a text parsed, anything
// else 0.
double unitsOf(const Json& v, double divisor)
{
    return records::convert::realOrNone(v).value_or(0.0) / divisor;
}

QString titleOf(const FoodOrderItem& line)
{
    if (line.title && !line.title->isEmpty())
        return *line.title;
    if (line.itemDetail.is_object() && line.itemDetail.contains("parentTitle") && line.itemDetail["parentTitle"].is_string())
        return QString::fromStdString(line.itemDetail["parentTitle"].get<std::string>());
    return QString();
}

}  // namespace

RowMaps CartLoaderService::cartLinesFromOrderDetail(const OrderDetailModel& detail, int unitDivision)
{
    const double divisor = unitDivision < 1 ? 100.0 : static_cast<double>(unitDivision);
    RowMaps lines;
    for (const FoodOrderItem& line : detail.foodOrderItems) {
        RowMap row;
        row.insert(QStringLiteral("itemTitle"), titleOf(line));
        row.insert(QStringLiteral("quantity"),
                   line.quantity.is_number() ? QVariant(static_cast<qint64>(std::llround(line.quantity.get<double>())))
                                             : QVariant(qint64(1)));
        row.insert(QStringLiteral("itemPrice"), unitsOf(line.itemPrice, divisor));
        row.insert(QStringLiteral("itemDiscount"), unitsOf(line.itemDiscount, divisor));
        row.insert(QStringLiteral("itemTotalTax"), unitsOf(line.itemTotalTax, divisor));
        row.insert(QStringLiteral("itemTotalPrice"),
                   money::fixed(unitsOf(line.itemTotalPrice, divisor), 2, money::Rounding::decimal));
        row.insert(QStringLiteral("pack"), line.pack == std::optional<bool>(false) ? QStringLiteral("false")
                                                                                   : QStringLiteral("true"));
        row.insert(QStringLiteral("itemSpecialInstruction"), line.itemSpecialInstruction.value_or(QString()));
        QStringList removed;
        for (const QString& name : line.removeItemIngredientList)
            removed << name;
        row.insert(QStringLiteral("removeItemIngredientList"),
                   QStringLiteral("[") + removed.join(QStringLiteral(", ")) + QStringLiteral("]"));
        QVariantList options;
        for (const auto& group : line.itemCustomizations)
            for (const auto& option : group.customizationOptions) {
                QVariantMap o;
                o.insert(QStringLiteral("title"), option.title.value_or(QString()));
                o.insert(QStringLiteral("price"), unitsOf(option.price, divisor));
                options.push_back(o);
            }
        row.insert(QStringLiteral("customizations"), options);
        const auto variation = LineVariation::fromServer(line.itemVariationUuid, line.itemVariationTitle,
                                                         line.itemVariationRef.json(), static_cast<qint64>(divisor));
        if (variation) {
            const RowMap columns = variation->toRow();
            for (auto it = columns.cbegin(); it != columns.cend(); ++it)
                row.insert(it.key(), it.value());
        }
        row.insert(QStringLiteral("deleteFlag"), QStringLiteral("false"));
        lines.push_back(std::move(row));
    }
    return lines;
}

QCoro::Task<DbResult<cartport::CartSnapshot>> CartLoaderService::loadCart(QString orderId)
{
    LocalCartLoader rows;  // the one reader of a cart's rows
    co_return co_await rows.loadCart(std::move(orderId));
}

QCoro::Task<DbResult<RowMaps>> CartLoaderService::loadOrderItems(QString orderId)
{
    if (orderId.isEmpty())
        co_return RowMaps{};
    auto loaded = co_await loadCart(orderId);
    if (!loaded)
        co_return loaded.error();
    co_return loaded->lines;
}

QCoro::Task<DbStatus> CartLoaderService::clearOrderId()
{
    MenuListController* cart = controller_ ? controller_() : nullptr;
    if (!cart)
        co_return DbStatus();
    MenuListController& c = *cart;
    c.cartTaxTotal.set(0.0);
    const QString id = c.orderId.get();
    // Counted and deleted in one job, so a line or a payment added meanwhile keeps its order;
    // the order's own rows (taxes, history) go with it.
    auto dropped = co_await data::OrderDeletionRepository(DatabaseHelper::instance()).deleteEmptyOrder(id);
    if (!dropped)
        co_return dropped.error();
    // The cart may hold another order by now (a screen opened meanwhile): that one is left alone.
    if (*dropped && c.orderId.get() == id) {
        c.cartItems.set(RowMaps{});
        if (c.orderSno.get() != 0 && !id.isEmpty())
            c.orderSno.set(0);
    }
    co_return DbStatus();
}

bool CartLoaderService::fillCartFromOrderDetail(const QString& orderId, const OrderDetailModel& detail)
{
    const QString id = orderId.trimmed();
    if (detail.foodOrderItems.isEmpty() || id.isEmpty() ||
        (id != detail.orderId.value_or(QString()) && id != detail.localOrderId.value_or(QString())))
        return false;
    MenuListController* cart = controller_ ? controller_() : nullptr;
    if (!cart)
        return false;
    MenuListController& c = *cart;
    const int division = c.unitSubdivision.get();
    const double divisor = division < 1 ? 100.0 : static_cast<double>(division);
    const RowMaps lines = cartLinesFromOrderDetail(detail, division);
    c.cartItems.set(lines);
    c.cartTaxTotal.set(unitsOf(detail.orderTaxTotal, divisor));
    c.cartSurchargeTotal.set(unitsOf(detail.orderSurchargeAmount, divisor));
    qDebug().noquote() << "[CART-API] filled" << lines.size() << "item(s) for" << id
                       << "from get-order-details — no local rows";
    return true;
}

QCoro::Task<DbStatus> CartLoaderService::fetchOfflineCartData(QString orderId, std::optional<OrderDetailModel> detail)
{
    MenuListController* cart = controller_ ? controller_() : nullptr;
    if (!cart)
        co_return DbStatus();
    MenuListController& c = *cart;
    c.cartTaxTotal.set(0.0);
    auto loaded = co_await loadCart(orderId);
    if (!loaded)
        co_return loaded.error();
    if (loaded->lines.empty()) {
        if (!detail || !fillCartFromOrderDetail(orderId, *detail))
            c.cartItems.set(RowMaps{});
        co_return DbStatus();
    }
    c.cartItems.set(loaded->lines);
    c.cartTaxTotal.set(loaded->taxTotal);
    c.cartSurchargeTotal.set(loaded->surchargeTotal);
    co_return DbStatus();
}

}  // namespace tabrune::order_sync
