#pragma once
// The stored totals of an order recalculated from its rows, inside the caller's job: the subtotal,
// surcharge and tax of its live lines, less its coupon and account discounts, plus the card
// surcharges of its settlements. An order that is "Delivered" keeps its totals.

#include "core/database/sqlite_connection.h"
#include "core/database/db_result.h"

#include <QString>

#include <optional>

namespace tabrune::data {

// The amounts of the order's live lines (not voided: no flag, an empty one or "false").
struct LiveLineSums {
    double items = 0;      // Σ itemPrice
    double surcharge = 0;  // Σ itemSurchargeAmount
    double tax = 0;        // Σ the live lines' tax rows
};
DbResult<LiveLineSums> liveLineSums(SqliteConnection& c, const QString& orderId);

// Recalculates and stores the order's totals from its rows.
DbStatus recalcOrderTotals(SqliteConnection& c, const QString& orderId);

// The order's stored total; none when the order is not stored.
DbResult<std::optional<double>> storedOrderTotal(SqliteConnection& c, const QString& orderId);

// Stores `orderTotal` (the screen's) with the tax total of the live lines and the subtotal as
// stored.
DbStatus storeOrderTotal(SqliteConnection& c, const QString& orderId, double orderTotal);

// Whether the order's tenders cover what is due (its live lines' items, tax and surcharge, less
// its coupon, plus its round-off in minor units of `unitSubdivision`, 100 when not positive), to
// within 0.1: successful tenders and account charges count, an account charge with its
// positive account discount. Nothing due counts as paid. None when the order is not stored.
DbResult<std::optional<bool>> orderFullyPaid(SqliteConnection& c, const QString& orderId, int unitSubdivision);

}  // namespace tabrune::data
