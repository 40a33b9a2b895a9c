#include "features/card_terminal/card_transaction_service.h"

#include "core/errors/app_errors.h"
#include "data/repositories/server_repositories.h"
#include "features/card_terminal/card_flow_state.h"
#include "features/card_terminal/payment_gateway_service.h"
#include "features/card_terminal/terminal_log.h"
#include "features/card_terminal/terminal_settings.h"
#include "domain/entities/record/json_field_text.h"

namespace tabrune::card_terminal {

using records::logs::PaymentGateway;
using records::logs::PaymentLogEvent;
using records::logs::PaymentLogOperation;

QString toString(CardTxnIdResult result)
{
    switch (result) {
    case CardTxnIdResult::success: return QStringLiteral("CardTxnIdResult.success");
    case CardTxnIdResult::failed: return QStringLiteral("CardTxnIdResult.failed");
    case CardTxnIdResult::failedWithOwnFeedback: break;
    }
    return QStringLiteral("CardTxnIdResult.failedWithOwnFeedback");
}

QString CardTransactionService::saleIdOf(const QString& txnId)
{
    QString id = txnId;
    const qsizetype at = id.indexOf(QStringLiteral("TXN"));
    if (at >= 0)
        id.replace(at, 3, QStringLiteral("SALEID"));
    return id;
}

QString CardTransactionService::serviceIdOf(const QString& txnId)
{
    QString id = txnId;
    const qsizetype at = id.indexOf(QStringLiteral("TXN-"));
    if (at >= 0)
        id.replace(at, 4, QStringLiteral("0"));
    return id;
}

namespace {

PaymentGateway gatewayOf(const QString& name)
{
    if (name == kWindcaveGateway)
        return PaymentGateway::windcave;
    if (name == kAdyenGateway)
        return PaymentGateway::adyen;
    if (name == kSektorGateway)
        return PaymentGateway::sektor;
    return PaymentGateway::pos;
}

QString orderIdOf(const nlohmann::ordered_json& body)
{
    if (!body.is_object() || !body.contains("orderId"))
        return {};
    const auto& v = body["orderId"];
    return v.is_string() || v.is_number() ? records::jsonFieldText(v) : QString();
}

}  // namespace

QCoro::Task<CardTxnIdResult> CardTransactionService::getCardTransactionId(QWidget* context, nlohmann::ordered_json body,
                                                                          CardFlowState& state, PaymentGatewayService& front,
                                                                          QString gateway, Devices devices, double amount)
{
    TerminalStep failure;
    failure.event = PaymentLogEvent::error;
    failure.gateway = gatewayOf(gateway);
    failure.operation = PaymentLogOperation::txnId;
    failure.orderId = orderIdOf(body);
    failure.amount = amount;
    failure.terminalId = state.terminalSerial.get();
    QString thrown;
    try {
        const QString request = QString::fromStdString(body.dump());
        const ApiResponse answer = co_await SyncRepository::getCardTransactionId(context, request);
        if (answer.statusCode == 200 && answer.data.is_string() && !answer.data.get<std::string>().empty()) {
            const QString txnId = QString::fromStdString(answer.data.get<std::string>());
            state.cardTxnId.set(txnId);
            state.cardSaleId.set(saleIdOf(txnId));
            state.cardServiceId.set(serviceIdOf(txnId));
            state.cardOrderId.set(failure.orderId);
            state.isCardRefund.set(false);
            TerminalStep reserved = failure;
            reserved.event = PaymentLogEvent::initiated;
            reserved.correlationId = txnId;
            reserved.resultText = QStringLiteral("Transaction id reserved");
            co_await logTerminalStep(front.clients().paymentLog, std::move(reserved));
            // The purchase runs on; its progress reaches the card-flow state.
            if (gateway == kAdyenGateway)
                front.sendAdyenPayment(amount);
            else if (gateway == kWindcaveGateway)
                front.sendWindCavePayment(std::move(devices), amount);
            co_return CardTxnIdResult::success;
        }
        failure.httpStatus = answer.statusCode;
        failure.resultText = answer.message;
        if (answer.statusCode == 200) {
            const QString kind = answer.data.is_string() ? QStringLiteral("empty string")
                                                         : QString::fromLatin1(answer.data.type_name());
            failure.failureReason =
                QStringLiteral("Server returned 200 with no transaction id (%1) — card payment never reached the terminal")
                    .arg(kind);
            co_await logTerminalStep(front.clients().paymentLog, std::move(failure));
            co_return CardTxnIdResult::failed;
        }
        failure.failureReason =
            QStringLiteral("Could not reserve a transaction id: %1 %2").arg(answer.statusCode).arg(answer.message);
        co_await logTerminalStep(front.clients().paymentLog, failure);
        co_return (answer.statusCode == 401 || answer.statusCode == 403) ? CardTxnIdResult::failedWithOwnFeedback
                                                                         : CardTxnIdResult::failed;
    } catch (const std::exception& e) {
        thrown = QString::fromUtf8(e.what());
        AppErrors::report(e, QStringLiteral("CardTransactionService.getCardTransactionId"), ErrorSeverity::recoverable);
    }
    failure.failureReason = QStringLiteral("Transaction id request threw: ") + thrown;
    co_await logTerminalStep(front.clients().paymentLog, std::move(failure));
    co_return CardTxnIdResult::failed;
}

}  // namespace tabrune::card_terminal
