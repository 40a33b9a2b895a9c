#pragma once
// The two small settings of the cash-up: whether payment needs an open trading day on this till
// (the preferences flag "cashup_required_for_payment", on when never written), and the opening
// float that the restaurant proposes for a new day.

#include "domain/entities/venue/restaurent_detail_model.h"

#include <QString>

#include <optional>

namespace tabrune::cashup {

class CashUpRequiredSetting {
public:
    static constexpr const char* kKey = "cashup_required_for_payment";
    // The stored flag; true when absent or when the store cannot be read.
    static bool isRequired();
    // Stores the flag; false when it could not be stored (the caller then shows the old value).
    static bool setRequired(bool required);
};

class DayOpeningBalanceConfig {
public:
    // The restaurant's default opening balance when it is above 0.
    static std::optional<double> resolve(const records::venue::RestaurentDetailModel& restaurant);
    // `resolve`, or 0 without an amount: the float of a day the cycle opens by itself.
    static double currentAmountOrZero(const records::venue::RestaurentDetailModel& restaurant);
    // The amount with two decimals, or the empty text.
    static QString prefillText(const records::venue::RestaurentDetailModel& restaurant);
};

}  // namespace tabrune::cashup
