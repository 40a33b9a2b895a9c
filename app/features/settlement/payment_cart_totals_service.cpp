/*
 * Works out what the ticked units cost and which part of their lines' stored tax and surcharge
 * goes with them. The price comes straight from the selection in memory; tax and surcharge are
 * read from the database, matched to the lines by local id, scaled by the state's selectedShareOf
 * and published to the state. Voided lines count for nothing in either.
 */
#include "features/settlement/payment_cart_totals_service.h"

#include "core/database/database_helper.h"
#include "shared/order_json/cart_line.h"
#include "core/database/db_value.h"
#include "core/errors/app_errors.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/split_item_repository.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/settlement/payment_state.h"

#include <QHash>

#include <cmath>
#include <utility>

namespace tabrune::settlement {

double PaymentCartTotalsService::getItemTotalCartAmount() const
{
    double sum = 0.0;
    for (const QVariantMap& line : pc_.selectedItems.get())
        if (!order_json::isVoidedLine(line))
            sum += pc_.selectedShareOf(line, lenientNumber(line.value(QStringLiteral("itemPrice"))));
    return sum;
}

QCoro::Task<> PaymentCartTotalsService::recomputeSelectedTaxAndSurcharge()
{
    // The run number and the copies of selection and order id are taken before the read suspends,
    // so the charges are applied to the lines they were read for.
    const int run = ++generation_;
    const RowMaps selected = pc_.selectedItems.get();
    const QString order = pc_.orderId.get();
    // Each line's stored tax (its tax rows, found by the line's row id, as every bill reads them:
    // rows merged from the back office need not carry the line's local id) and surcharge.
    QHash<QString, std::pair<double, double>> charges;
    if (!order.isEmpty()) {
        auto job = [order](SqliteConnection& c) { return data::SplitItemRepository::lineCharges(c, order); };
        auto rows = co_await data::runJob(DatabaseHelper::instance(), job);
        if (!rows) {
            AppErrors::report(rows.error().message, {}, QStringLiteral("PaymentCartTotalsService.recomputeSelectedTaxAndSurcharge"),
                              ErrorSeverity::recoverable);
            // A failed read leaves the amounts published earlier in place.
            co_return;
        }
        for (const DbRow& row : *rows)
            charges.insert(row.value(QStringLiteral("localItemId")).toString(),
                           {row.value(QStringLiteral("tax")).toDouble(0.0), row.value(QStringLiteral("surcharge")).toDouble(0.0)});
    }
    // A later run owns the result.
    if (run != generation_)
        co_return;
    double tax = 0.0;
    double surcharge = 0.0;
    for (const QVariantMap& line : selected) {
        const QString id = order_json::lineLocalId(line);
        if (order_json::isVoidedLine(line) || id.isEmpty())
            continue;
        // A line without stored charges counts as zero, as does every line when no order is open.
        const auto c = charges.value(id, {0.0, 0.0});
        tax += pc_.selectedShareOf(line, c.first);
        surcharge += pc_.selectedShareOf(line, c.second);
    }
    // Residue such as 0.004 or -0.004 becomes a plain 0. A tax of 1.236 is published as 1.24,
    // while the surcharge keeps its decimals.
    pc_.selectedTaxAmount.set(std::abs(tax) < 0.01 ? 0.0 : money::rounded(tax, 2, money::Rounding::decimal));
    pc_.selectedSurchargeAmount.set(std::abs(surcharge) < 0.01 ? 0.0 : surcharge);
}

}  // namespace tabrune::settlement
