#pragma once
// The payment stamp at the top of a kitchen ticket: the status ("PAID", "PARTIAL PAID",
// "UNPAID") in hollow outlined letters inside a double rounded frame, tilted like a rubber
// stamp, on a band as wide as the paper for the printer's raster command.

#include "features/kitchen_ticket/kot_payment_status.h"

#include <QImage>

namespace tabrune::kitchen::KotStamp {

// The tilted stamp picture (transparent around it). Throws when it cannot be drawn (no
// graphical application to draw text with).
QImage stamp(KotPaymentStatus status);
// A 576-dot band as high as the stamp, white, with the stamp's dark pixels black at its left
// edge (what lies beyond 576 dots is dropped). Throws as `stamp` does.
QImage band(KotPaymentStatus status);

}  // namespace tabrune::kitchen::KotStamp
