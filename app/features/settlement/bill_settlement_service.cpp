/*
 * Each call runs one repository read as a database job and lets the tender line helpers interpret
 * the rows; nothing is written and no state is kept between calls.
 */
#include "features/settlement/bill_settlement_service.h"

#include "data/repositories/db_jobs.h"
#include "data/repositories/settlement_repository.h"
#include "data/repositories/split_item_repository.h"
#include "features/settlement/tender_line.h"

namespace tabrune::settlement {

QCoro::Task<std::optional<records::payment::PaymentCheckResult>> BillSettlementService::isSomeAmountPaid(QString orderId)
{
    // The lambda holds its own copy of the order id, so the job does not depend on the caller's
    // string.
    auto job = [orderId](SqliteConnection& c) { return data::SettlementRepository::rowsOf(c, orderId); };
    auto rows = co_await data::runJob(helper_, job);
    // A failed read gives none as well, the same answer as for an order without settlement rows.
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
    QList<std::pair<QStringList, QMap<QString, int>>> read;
    // The ids and the quantities of one row stay paired, because a tender without a count for a
    // line paid that line whole.
    for (const DbRow& row : *rows)
        read.push_back({PaymentTenderLine::parseItemIds(row.value(QStringLiteral("localOrderItemIds")).toString()),
                        ItemQuantityShare::parse(row.value(QStringLiteral("localOrderItemQuantities")).toString())});
    PaidItemUnits paid;
    std::tie(paid.units, paid.whole) = ItemQuantityShare::paidUnits(read);
    co_return paid;
}

}  // namespace tabrune::settlement
