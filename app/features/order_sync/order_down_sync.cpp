#include "features/order_sync/order_down_sync.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "data/api/back_office_api.h"
#include "data/repositories/order_merge_repository.h"
#include "domain/entities/order/order_details.h"

namespace tabrune::order_sync {

namespace {

const QString kSource = QStringLiteral("OrderDownSync.fetchOne");

QCoro::Task<data::OrderStoreContext> storeContext()
{
    data::OrderStoreContext context;
    auto rows = co_await DatabaseHelper::instance().rawQuery(QStringLiteral("SELECT unitSubdivision FROM currencyTable LIMIT 1"));
    if (rows && !rows->empty())
        context.unitSubdivision = rows->front().value(QStringLiteral("unitSubdivision")).toInt(100);
    co_return context;
}

}  // namespace

QCoro::Task<DownSyncOneOutcome> OrderDownSync::fetchOne(QPointer<QWidget> context, QString serverOrderId)
{
    if (serverOrderId.trimmed().isEmpty())
        co_return DownSyncOneOutcome::notFound;
    const ApiResponse answer = co_await OrderSyncApi::instance().getOrderForDownSync(context.data(), serverOrderId);
    if (!answer.status) {
        AppErrors::report(answer.message, QString(), kSource, ErrorSeverity::expected);
        co_return DownSyncOneOutcome::failed;
    }
    if (!answer.data.is_object()) {
        co_return DownSyncOneOutcome::notFound;
    }
    QString error;
    auto order = records::order::OrderDetails::tryFromJson(answer.data, &error);
    if (!order) {
        // An order of a shape the till cannot read is left out; nothing local changes.
        AppErrors::report(error, QString(), kSource, ErrorSeverity::recoverable);
        co_return DownSyncOneOutcome::unreadable;
    }
    const data::OrderStoreContext store = co_await storeContext();
    auto stored = co_await data::OrderMergeRepository::instance().insertOrderFromSocket(*order, store);
    if (!stored) {
        AppErrors::report(stored.error().message, QString(), kSource, ErrorSeverity::recoverable);
        co_return DownSyncOneOutcome::failed;
    }
    co_return DownSyncOneOutcome::stored;
}

QCoro::Task<> OrderDownSync::fetchAndStore(QPointer<QWidget> context, QString serverOrderId)
{
    try {
        co_await fetchOne(context, serverOrderId);
    } catch (const std::exception& e) {
        AppErrors::report(e, kSource, ErrorSeverity::recoverable);
    }
}

}  // namespace tabrune::order_sync
