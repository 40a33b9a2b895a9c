#pragma once
// Whether an order is paid, as a kitchen ticket tells the kitchen.

#include "core/database/database_helper.h"

#include <nlohmann/json.hpp>

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tabrune {

enum class KotPaymentStatus { paid, partialPaid, unpaid };

}  // namespace tabrune

namespace tabrune::kitchen {

// "PAID", "PARTIAL PAID", "UNPAID".
QString kotPaymentLabel(KotPaymentStatus status);

// Paid when fully paid or the server says "completed" (any case); partly paid above 0.004.
KotPaymentStatus resolvePaymentStatus(double paidAmount, bool fullyPaid = false,
                                      const QString& serverPaymentStatus = {});

// The paid amount of a bill settlement list as the back office sends it: each entry's
// "amount" (a number, or text read as one); anything that is not a list pays nothing.
double paidAmountOf(const nlohmann::ordered_json& settlements);
// The status of an order fetched from the back office: paid when its payment status is
// "completed" (any case), otherwise by the paid amount of its settlements.
KotPaymentStatus paymentStatusOfServerOrder(const QString& paymentStatus, const nlohmann::ordered_json& settlements);

// The status of an order kept in the local database, by its settlements against its total (the
// order's own payment status text is not read). An empty id is unpaid; settlements that cannot
// be read count as nothing paid; none when the order's total cannot be read.
QCoro::Task<std::optional<KotPaymentStatus>> paymentStatusForLocalOrder(DatabaseHelper& helper, QString orderId);

}  // namespace tabrune::kitchen
