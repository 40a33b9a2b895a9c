#include "features/order_sync/order_json_builder.h"

#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/discount_distribution_repository.h"
#include "data/repositories/order_outbox_repository.h"
#include "data/repositories/order_rows_repository.h"
#include "features/cart/menu_list_controller.h"
#include "features/settlement/payment_state.h"

namespace tabrune::order_sync {

namespace {

// The order's stored coupon discount (0 when missing or no number).
QCoro::Task<DbResult<double>> storedCouponDiscount(QString localOrderId)
{
    data::OrderRowsRepository rows(DatabaseHelper::instance());
    co_return co_await rows.couponDiscount(localOrderId);
}

}  // namespace

LiveOrderValues OrderJsonBuilder::liveValuesFor(const QString& localOrderId, const MenuListController& menu,
                                                const payment::PaymentState* payments)
{
    LiveOrderValues live;
    if (payments && !localOrderId.isEmpty() && payments->orderId.get() == localOrderId) {
        live.couponDiscountAmount = payments->couponDiscountAmount.get();
        live.tipAmount = payments->tipAmount.get();
    }
    const auto& detail = menu.restaurantDetail.get();
    if (detail.tipPercentage)
        live.tipPercentage = *detail.tipPercentage;
    live.specialInstruction = menu.cookingInstruction.get();
    live.cancellationNote = menu.cancelNoteController.text();
    live.holidaySurchargeId = menu.holidaySurchargeId.get();
    live.employeeUuid = menu.employeeUuid.get();
    return live;
}

QCoro::Task<DbStatus> OrderJsonBuilder::ensureItemDiscountsMatchOrder(QString localOrderId, double discount)
{
    if (localOrderId.isEmpty() || !(discount > 0.0))
        co_return DbStatus();
    data::DiscountDistributionRepository discounts(DatabaseHelper::instance());
    auto has = co_await discounts.hasStoredItemDiscounts(localOrderId);
    if (!has)
        co_return has.error();
    if (*has)
        co_return DbStatus();  // shares already stored are never spread again
    co_return co_await discounts.distributeDiscountToItems(localOrderId, discount);
}

QCoro::Task<DbResult<std::optional<Json>>> OrderJsonBuilder::constructOrderJson1(QString localOrderId, const MenuListController* cart,
                                                                                 const payment::PaymentState* payments)
{
    if (!cart || localOrderId.isEmpty() || localOrderId != cart->orderId.get())
        co_return co_await syncConstructOrderJson1(localOrderId);
    const MenuListController& menu = *cart;
    const LiveOrderValues live = liveValuesFor(localOrderId, menu, payments);
    auto stored = co_await storedCouponDiscount(localOrderId);
    if (!stored)
        co_return stored.error();
    const double discount = *stored > 0.0 ? *stored : live.couponDiscountAmount.value_or(0.0);
    const DbStatus spread = co_await ensureItemDiscountsMatchOrder(localOrderId, discount);
    if (!spread)
        co_return spread.error();
    StoredOrderContext context = co_await currentStoredOrderContext();
    context.currentTableUuid = menu.tableUuid.get();
    context.currentTableTitle = menu.tableTitle.get();
    if (!menu.currencySymbol.get().isEmpty())
        context.currencySymbol = menu.currencySymbol.get();
    auto job = [localOrderId, context, live](SqliteConnection& c) {
        return buildLiveOrderJson(c, localOrderId, context, live);
    };
    co_return co_await data::runJob(DatabaseHelper::instance(), std::move(job));
}

QCoro::Task<DbResult<std::optional<Json>>> OrderJsonBuilder::syncConstructOrderJson1(QString localOrderId)
{
    auto stored = co_await storedCouponDiscount(localOrderId);
    if (!stored)
        co_return stored.error();
    const DbStatus spread = co_await ensureItemDiscountsMatchOrder(localOrderId, *stored);
    if (!spread)
        co_return spread.error();
    const StoredOrderContext context = co_await currentStoredOrderContext();
    co_return co_await storedOrderJson(localOrderId, context);
}

QCoro::Task<DbResult<std::vector<Json>>> OrderJsonBuilder::syncConstructAllOrdersJson()
{
    auto ids = co_await data::OrderOutboxRepository(DatabaseHelper::instance()).finishedOrderIdsAsStored();
    if (!ids)
        co_return ids.error();
    std::vector<Json> orders;
    for (const QString& id : *ids) {
        auto built = co_await syncConstructOrderJson1(id);
        if (!built)
            co_return built.error();
        if (built->has_value())
            orders.push_back(std::move(**built));
    }
    co_return orders;
}

}  // namespace tabrune::order_sync
