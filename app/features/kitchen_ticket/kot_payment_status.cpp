#include "features/kitchen_ticket/kot_payment_status.h"

#include "data/repositories/db_jobs.h"
#include "data/repositories/settlement_repository.h"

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
    if (fullyPaid || serverPaymentStatus.toLower() == QLatin1String("completed"))
        return KotPaymentStatus::paid;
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
        if (amount->is_number()) {
            paid += amount->get<double>();
        } else {
            const std::string text = amount->is_string() ? amount->get<std::string>() : amount->dump();
            bool ok = false;
            const double read = QString::fromStdString(text).trimmed().toDouble(&ok);
            paid += ok && std::isfinite(read) ? read : 0.0;
        }
    }
    return paid;
}

KotPaymentStatus paymentStatusOfServerOrder(const QString& paymentStatus, const nlohmann::ordered_json& settlements)
{
    return resolvePaymentStatus(paidAmountOf(settlements), false, paymentStatus);
}

QCoro::Task<std::optional<KotPaymentStatus>> paymentStatusForLocalOrder(DatabaseHelper& helper, QString orderId)
{
    if (orderId.isEmpty())
        co_return KotPaymentStatus::unpaid;
    struct Read {
        qint64 count = 0;
        double paid = 0;
        double total = 0;
    };
    auto job = [orderId](SqliteConnection& c) -> DbResult<Read> {
        Read r;
        // Settlements that cannot be read count as nothing paid.
        auto paid = data::SettlementRepository::paidOf(c, orderId);
        if (!paid)
            return r;
        r.count = paid->rows;
        r.paid = std::isfinite(paid->amount) ? paid->amount : 0.0;
        if (r.count < 1)
            return r;
        auto header = data::SettlementRepository::totalAndPaymentStatus(c, orderId);
        if (!header)
            return header.error();
        if (header->has_value())
            r.total = (*header)->first;
        return r;
    };
    const DbResult<Read> read = co_await data::runJob(helper, std::move(job));
    if (!read)
        co_return std::nullopt;
    const bool fullyPaid = read->count >= 1 && read->total > 0 && read->paid + 0.005 >= read->total;
    co_return resolvePaymentStatus(read->paid, fullyPaid);
}

}  // namespace tabrune::kitchen
