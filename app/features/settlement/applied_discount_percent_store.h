#pragma once
// Remembers, per order, the percentage a flat discount was chosen from ("10%"), so that the
// payment screen shows it again when the order is opened later, but only while the stored
// discount is still the remembered amount to the cent. Kept in the preferences store under
// "payment_applied_discount_percent" as a JSON object, at most 100 orders, oldest first out.
// Failures of the store are logged and ignored.

#include <QString>

#include <optional>

namespace tabrune::settlement {

class AppliedDiscountPercentStore {
public:
    static constexpr const char* kKey = "payment_applied_discount_percent";
    static constexpr int kMaxOrders = 100;

    static void remember(const QString& orderId, const QString& percentLabel, double amount);
    static std::optional<QString> recall(const QString& orderId, double amount);
    static void forget(const QString& orderId);
    // The amount in whole cents, halves away from zero.
    static qint64 cents(double amount);
};

}  // namespace tabrune::settlement
