#pragma once
// The reservation of a card transaction id at the back office. A Windcave or Adyen payment
// contacts its terminal only once the back office has issued the id, so every terminal
// transaction carries an id the back office knows; on success the purchase is started on the
// chosen terminal. Sektor terminals take no reservation.

#include "domain/entities/payment/card_details_model.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>

#include <vector>

class QWidget;

namespace tabrune::card_terminal {

struct CardFlowState;
class PaymentGatewayService;

enum class CardTxnIdResult {
    success,                // reserved and stored; the purchase was started (Windcave, Adyen)
    failed,                 // no id; the caller shows its own failure message
    failedWithOwnFeedback,  // no id; the back office refused our credentials (401, 403): show nothing
};

// "CardTxnIdResult.success" and so on.
QString toString(CardTxnIdResult result);

class CardTransactionService {
public:
    using Devices = std::vector<records::payment::DeviceItem>;

    // `body` is the request the caller built ("orderId", "transactionAmount", "deviceName");
    // `gateway` is "WindCave", "Adyen" or "Sektor"; `amount` is what the terminal charges
    // (tender plus cash-out). Never throws.
    static QCoro::Task<CardTxnIdResult> getCardTransactionId(QWidget* context, nlohmann::ordered_json body,
                                                             CardFlowState& state, PaymentGatewayService& front,
                                                             QString gateway, Devices devices, double amount);

    // The Adyen SaleID of a reserved id: its first "TXN" becomes "SALEID".
    static QString saleIdOf(const QString& txnId);
    // The Adyen ServiceID of a reserved id: its first "TXN-" becomes "0".
    static QString serviceIdOf(const QString& txnId);
};

}  // namespace tabrune::card_terminal
