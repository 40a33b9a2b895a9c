#include "features/settlement/bill_settlement_service.h"

#include "data/repositories/db_jobs.h"
#include "data/repositories/settlement_repository.h"
#include "data/repositories/split_item_repository.h"
#include "features/settlement/tender_line.h"

namespace tabrune::settlement {

QCoro::Task<std::optional<records::payment::PaymentCheckResult>> BillSettlementService::isSomeAmountPaid(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) { return data::SettlementRepository::rowsOf(c, orderId); };
    auto rows = co_await data::runJob(helper_, job);
    if (!rows)
        co_return std::nullopt;
    co_return PaymentTenderLine::paymentCheck(*rows);
}

QCoro::Task<DbResult<PaidItemUnits>> BillSettlementService::getPaidItemUnits(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) { return data::SplitItemRepository::paidItemRows(c, orderId); };
    auto rows = co_await data::runJob(helper_, job);
    if (!rows)
        co_return rows.error();
    PaidItemUnits paid;
    for (const DbRow& row : *rows) {
        const QStringList ids = PaymentTenderLine::parseItemIds(row.value(QStringLiteral("localOrderItemIds")).toString());
        const QMap<QString, int> counts = ItemQuantityShare::parse(row.value(QStringLiteral("localOrderItemQuantities")).toString());
        for (const QString& id : ids) {
            if (counts.contains(id))
                paid.units[id] += counts.value(id);
            else if (!paid.whole.contains(id))
                paid.whole << id;
        }
    }
    co_return paid;
}

}  // namespace tabrune::settlement
