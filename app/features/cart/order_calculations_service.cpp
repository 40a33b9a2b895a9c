/*
 * Answers whether an order is paid by running one read on the database worker and passing on its
 * three-way answer, with a failed read reported and folded into the "none" case.
 */
#include "features/cart/order_calculations_service.h"

#include "core/errors/app_errors.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_totals_repository.h"

namespace tabrune {

QCoro::Task<std::optional<bool>> OrderCalculationsService::isOrderFullyPaid(QString orderId, int unitSubdivision,
                                                                           DatabaseHelper& helper)
{
    auto job = [orderId, unitSubdivision](SqliteConnection& c) { return data::orderFullyPaid(c, orderId, unitSubdivision); };
    // Test has_value() before the value: an optional holding false still counts as true in a plain
    // if.
    const DbResult<std::optional<bool>> paid = co_await data::runJob(helper, std::move(job));
    if (!paid) {
        AppErrors::report(paid.error().message, {}, QStringLiteral("OrderCalculationsService.isOrderFullyPaid(%1)").arg(orderId),
                          ErrorSeverity::recoverable);
        co_return std::nullopt;
    }
    co_return *paid;
}

}  // namespace tabrune
