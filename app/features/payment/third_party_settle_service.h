#pragma once
// An outside delivery platform's order is paid to the platform, not at the till: the order is
// settled for its whole balance as an "Other" tender named after the provider, without the
// payment screen. The order screen's pay action runs it when the open order has a provider.

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

namespace tabrune::payment {

class PaymentState;

class ThirdPartySettleService {
public:
    struct Order {
        QString orderId;
        QString providerName;
        double fullBillTotal = 0.0;  // the order's gross total as the cart shows it
    };

    explicit ThirdPartySettleService(PaymentState& controller) : pc_(controller) {}

    // True when the order is fully paid afterwards. An order without a provider says "No delivery
    // provider on this order"; a negative balance is refused silently; a balance of exactly 0 is
    // booked. A second call while one runs for the same order answers false and books nothing.
    QCoro::Task<bool> settle(Order order);

    static constexpr const char* kNoProvider = "No delivery provider on this order";

private:
    PaymentState& pc_;
    QSet<QString> running_;
};

}  // namespace tabrune::payment
