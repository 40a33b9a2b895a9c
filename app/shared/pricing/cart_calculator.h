#pragma once
// Which of the store's time-window surcharges apply now, and the surcharge on an amount
// rounded per unit of quantity to whole cents.
//
// Times are read on the local calendar of the till's time zone, each timestamp with the
// offset in force at its own moment, so that a day boundary or a window start stays where
// it was set across a daylight-saving change. A window whose end is earlier in the day than
// its start runs across midnight: it applies from its start to midnight and from midnight
// to its end.

#include "domain/entities/catalog/surcharge_model.h"

#include <QString>
#include <QTimeZone>

#include <utility>
#include <vector>

namespace tabrune {

class CartCalculator {
public:
    using SurchargeModel = records::catalog::SurchargeModel;

    // True when `surcharge` applies at the present moment of the till's clock.
    static bool isSurchargeActiveNow(const SurchargeModel& surcharge);
    // The same at `nowMs` (milliseconds since the epoch) in `zone`.
    static bool isSurchargeActiveAt(const SurchargeModel& surcharge, qint64 nowMs, const QTimeZone& zone);

    // The total surcharge on `amount` (currency units, two decimals) and the identifier of
    // the last contributing surcharge that has one ("" when none). Each active surcharge with
    // a percentage other than 0 adds its percentage of the unit amount (amount / quantity,
    // quantity below 1 counting as 1), rounded to whole cents with halves away from zero,
    // times the quantity.
    static std::pair<double, QString> surchargeAmount(qint64 quantity, const std::vector<SurchargeModel>& surcharges,
                                                      double amount);
    static std::pair<double, QString> surchargeAmountAt(qint64 quantity, const std::vector<SurchargeModel>& surcharges,
                                                        double amount, qint64 nowMs, const QTimeZone& zone);

    // Milliseconds since local midnight (in `zone`) of the moment `epochMs`.
    static qint64 timeOfDayMs(qint64 epochMs, const QTimeZone& zone);
};

}  // namespace tabrune
