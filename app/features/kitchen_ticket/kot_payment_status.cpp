/*
 * Works out whether an order is paid, partly paid or unpaid, and the words printed for it. The
 * server path and the local path both reduce to a paid sum plus one sign of full payment, and
 * resolvePaymentStatus decides from those. The local path reads the settlements in a database job
 * first and asks whether they cover the order only when there is at least one.
 */
#include "features/kitchen_ticket/kot_payment_status.h"

#include "core/di/container.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/settlement_repository.h"
#include "domain/entities/record/converters.h"
#include "features/cart/menu_list_controller.h"
#include "features/cart/order_calculations_service.h"

#include <cmath>

namespace tabrune::kitchen {

QString kotPaymentLabel(KotPaymentStatus status)
{
    switch (status) {
    case KotPaymentStatus::paid:
        return QStringLiteral("PAID");
    case KotPaymentStatus::partialPaid:
        return QStringLiteral("PARTIAL PAID");
    case KotPaymentStatus::unpaid:
        break;
    }
    return QStringLiteral("UNPAID");
}

KotPaymentStatus resolvePaymentStatus(double paidAmount, bool fullyPaid, const QString& serverPaymentStatus)
{
    // Full payment is tested first, so "completed" wins even with a paid sum of 0.
    if (fullyPaid || serverPaymentStatus.toLower() == QLatin1String("completed"))
        return KotPaymentStatus::paid;
    // The small margin keeps rounding residue from counting as money: 0.004 is still unpaid, 0.01
    // is partly paid.
    if (std::isfinite(paidAmount) && paidAmount > 0.004)
        return KotPaymentStatus::partialPaid;
    return KotPaymentStatus::unpaid;
}

double paidAmountOf(const nlohmann::ordered_json& settlements)
{
    if (!settlements.is_array())
        return 0;
    double paid = 0;
    for (const auto& entry : settlements) {
        if (!entry.is_object())
            continue;
        const auto amount = entry.find("amount");
        if (amount == entry.end() || amount->is_null())
            continue;
        // An amount that cannot be read adds 0 instead of voiding the sum, and a negative one
        // lowers it.
        paid += records::convert::realOrNone(*amount).value_or(0.0);
    }
    return paid;
}

KotPaymentStatus paymentStatusOfServerOrder(const QString& paymentStatus, const nlohmann::ordered_json& settlements)
{
    // The sum is not compared with a total here: settlements that cover the whole bill still give
    // partly paid until the server says "completed".
    return resolvePaymentStatus(paidAmountOf(settlements), false, paymentStatus);
}

QCoro::Task<std::optional<KotPaymentStatus>> paymentStatusForLocalOrder(DatabaseHelper& helper, QString orderId)
{
    if (orderId.isEmpty())
        co_return KotPaymentStatus::unpaid;
    struct Read {
        qint64 count = 0;
        double paid = 0;
    };
    auto job = [orderId](SqliteConnection& c) -> DbResult<Read> {
        Read r;
        // Settlements that cannot be read count as nothing paid.
        auto paid = data::SettlementRepository::paidOf(c, orderId);
        // Returning the untouched Read leaves the count at 0, which skips the full-payment check
        // below.
        if (!paid)
            return r;
        r.count = paid->rows;
        r.paid = std::isfinite(paid->amount) ? paid->amount : 0.0;
        return r;
    };
    const DbResult<Read> read = co_await data::runJob(helper, std::move(job));
    if (!read)
        co_return std::nullopt;
    // Asked only once the order has a tender: what its lines come to against what was paid.
    bool fullyPaid = false;
    if (read->count >= 1) {
        const MenuListController* cart = Container::instance().find<MenuListController>();
        const int subdivision = cart ? cart->unitSubdivision.get() : 100;
        fullyPaid = (co_await OrderCalculationsService::isOrderFullyPaid(orderId, subdivision, helper)).value_or(false);
    }
    co_return resolvePaymentStatus(read->paid, fullyPaid);
}

}  // namespace tabrune::kitchen
