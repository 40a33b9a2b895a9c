#include "features/card_terminal/payment_gateway_service.h"

#include "core/errors/app_errors.h"
#include "data/api/back_office_api.h"
#include "features/card_terminal/adyen_terminal_client.h"
#include "features/card_terminal/card_flow_state.h"
#include "features/card_terminal/terminal_log.h"
#include "features/card_terminal/windcave_payment_service.h"

namespace tabrune::card_terminal {

using records::logs::PaymentGateway;
using records::logs::PaymentLogEvent;
using records::logs::PaymentLogOperation;

PaymentGatewayService::PaymentGatewayService(CardFlowState& state, TerminalClients clients)
    : state_(state), windcave_(clients.windcave), adyen_(clients.adyen), idleLock_(clients.idleLock), paymentLog_(clients.paymentLog)
{
}

QCoro::Task<std::optional<WindcaveResponse>> PaymentGatewayService::sendWindCavePayment(Devices devices, double amount)
{
    return windcave_.sendPurchase(std::move(devices), state_, amount);
}

QCoro::Task<std::optional<WindcaveResponse>> PaymentGatewayService::sendWindCaveRefund(Devices devices, QString refundTxnId,
                                                                                       QString refundedReference,
                                                                                       double amount)
{
    state_.isCardRefund.set(true);
    return windcave_.sendRefund(std::move(devices), std::move(refundedReference), state_, std::move(refundTxnId), amount);
}

QCoro::Task<std::optional<WindcaveResponse>> PaymentGatewayService::getWindCavePaymentStatus(QWidget* context)
{
    return windcave_.pollStatus(context, state_);
}

QCoro::Task<std::optional<WindcaveResponse>> PaymentGatewayService::pressWindCaveButton(QString name, QString value,
                                                                                        bool approving)
{
    return windcave_.pressButton(approving, std::move(name), std::move(value), state_);
}

QCoro::Task<bool> PaymentGatewayService::cancelWindCaveTransaction() { return windcave_.cancelTransaction(state_); }

QCoro::Task<> PaymentGatewayService::sendAdyenPayment(double amount)
{
    try {
        co_await adyen_.sendPayment(state_, amount);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PaymentGatewayService.sendAdyenPayment"), ErrorSeverity::critical, true);
    }
}

QCoro::Task<bool> PaymentGatewayService::abortAdyenPayment()
{
    try {
        co_return co_await adyen_.sendAbort(state_);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PaymentGatewayService.abortAdyenPayment"), ErrorSeverity::recoverable);
    }
    co_return false;
}

namespace {

// The Adyen verdict reported to the back office through the front's report, with its step in
// the payment log. No busy indicator: the payment screen records the card meanwhile.
QCoro::Task<> reportAdyenVerdict(PaymentGatewayService* front, paymentlog::PaymentLogService* paymentLog, nlohmann::ordered_json body,
                                 QString txnId, QString orderId, QString terminalId)
{
    TerminalStep s;
    s.gateway = PaymentGateway::adyen;
    s.operation = PaymentLogOperation::backendUpdate;
    s.correlationId = txnId;
    s.orderId = orderId;
    s.terminalId = terminalId;
    s.requestPayload = QString::fromStdString(body.dump());
    const ApiResponse answer = co_await front->updateTransaction(nullptr, body, false);
    s.event = answer.statusCode == 200 ? PaymentLogEvent::response : PaymentLogEvent::error;
    s.httpStatus = answer.statusCode;
    s.resultText = answer.message;
    if (answer.statusCode != 200)
        s.failureReason = QStringLiteral("Terminal answered but our server was not updated: %1 %2")
                              .arg(answer.statusCode)
                              .arg(answer.message);
    co_await logTerminalStep(paymentLog, std::move(s));
}

}  // namespace

QCoro::Task<> PaymentGatewayService::getAdyenPaymentStatus(QWidget* context)
{
    Q_UNUSED(context);
    try {
        const AdyenStatusOutcome outcome = co_await adyen_.queryStatus(state_);
        if (!outcome.result.isEmpty()) {
            nlohmann::ordered_json body = nlohmann::ordered_json::object();
            body["txnReferenceId"] = outcome.reference.toStdString();
            body["paymentStatus"] = outcome.result.toStdString();
            body["requestData"] = outcome.requestText.toStdString();
            body["responseData"] = outcome.responseText.toStdString();
            // Not awaited: the poll does not wait for the back office.
            reportAdyenVerdict(this, paymentLog_, std::move(body), state_.cardTxnId.get(), state_.cardOrderId.get(),
                               state_.terminalSerial.get());
        }
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PaymentGatewayService.getAdyenPaymentStatus"), ErrorSeverity::critical, true);
    }
}

QCoro::Task<ApiResponse> PaymentGatewayService::updateTransaction(QWidget* context, nlohmann::ordered_json body, bool showBusy)
{
    QString thrown;
    try {
        co_return co_await OrderSyncApi::updateCardTransaction(context, std::move(body), showBusy);
    } catch (const std::exception& e) {
        thrown = QString::fromUtf8(e.what());
        AppErrors::report(e, QStringLiteral("PaymentGatewayService.updateTransaction"), ErrorSeverity::recoverable);
    }
    co_return ApiResponse::failure(-1, thrown);
}

QString PaymentGatewayService::generateServiceId() { return AdyenTerminalClient::generateServiceId(); }

QCoro::Task<TerminalVerdict> PaymentGatewayService::queryWindcaveOutcome(records::logs::PaymentTransactionLog row)
{
    try {
        co_return co_await windcave_.queryOutcome(std::move(row));
    } catch (const std::exception& e) {
        co_return unknownVerdict(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<TerminalVerdict> PaymentGatewayService::queryAdyenOutcome(records::logs::PaymentTransactionLog row)
{
    try {
        co_return co_await adyen_.queryOutcome(std::move(row));
    } catch (const std::exception& e) {
        co_return unknownVerdict(QString::fromUtf8(e.what()));
    }
}

}  // namespace tabrune::card_terminal
