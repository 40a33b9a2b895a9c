#pragma once
// The stored totals of an order recalculated from its rows, inside the caller's job: the subtotal,
// surcharge and tax of its live lines, less its coupon and account discounts, plus the card
// surcharges of its settlements. An order that is "Delivered" keeps its totals.

#include "core/database/sqlite_connection.h"
#include "core/database/db_result.h"

#include <QString>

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

// Stores `orderTotal` (the screen's) with the tax total of the live lines and the subtotal as
// stored.
DbStatus storeOrderTotal(SqliteConnection& c, const QString& orderId, double orderTotal);

}  // namespace tabrune::data
