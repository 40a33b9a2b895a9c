/*
 * Connects the payment screen's card tender to the terminal flows and gives the Sektor flow its
 * access to the screen. The slot handler checks the network, picks the terminal, takes a snapshot
 * of the order and the amounts, and starts a flow that it does not wait for. The Sektor flow
 * reaches back only through the ports built here, which hold the controller by plain pointer and
 * the screen by a guarded one. The controller therefore has to outlive each flow, while the screen
 * may go away earlier.
 */
#include "features/payment/sektor_card_entry.h"

#include "core/json/bounded_json.h"
#include "core/navigation/navigator.h"
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "domain/entities/payment/card_details_model.h"
#include "features/bill/print_controller.h"
#include "features/card_terminal/terminal_settings.h"
#include "features/payment/card_status_dialog.h"
#include "features/payment/payment_controller.h"
#include "features/payment/sektor_payment_dialog.h"
#include "features/settlement/notice.h"
#include "features/settlement/payment_dispatch_service.h"
#include "features/settlement/post_settlement_navigator.h"
#include "shared/ui/app_dialog.h"

#include <QApplication>
#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tabrune::payment {

std::optional<CardTerminalChoice> chooseCardTerminal(const QString& deviceMapJson)
{
    if (deviceMapJson.trimmed().isEmpty())
        return std::nullopt;
    // Text that cannot be read, or whose top level is not an object, counts as no terminal at all;
    // the caller gets no reason.
    const JsonReadResult read = readBoundedJson(deviceMapJson.toUtf8());
    if (!read.ok() || !read.value().is_object())
        return std::nullopt;
    try {
        const auto map = records::payment::deviceMapFromJson(read.value());
        if (map.empty())
            return std::nullopt;
        // Only the first gateway of the map is looked at. If it lists two devices the result is
        // none, even when a later gateway lists exactly one.
        return chooseCardTerminal(map.front().first, map.front().second);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<CardTerminalChoice> chooseCardTerminal(const QString& gateway, const std::vector<records::payment::DeviceItem>& devices)
{
    // With several devices there is nothing to choose by, so none is picked rather than the first.
    if (devices.size() != 1)
        return std::nullopt;
    const records::payment::DeviceItem& device = devices.front();
    CardTerminalChoice choice;
    // A device that names its own gateway overrides the one it is listed under: listed under
    // "Adyen" but naming "Sektor", it takes the Sektor flow.
    choice.gateway = device.paymentGateway.value_or(gateway);
    choice.serialNumber = device.serialNumber;
    if (device.otherPaymentOptionMap) {
        // Trimmed so that an address of blanks becomes empty, which the flow refuses at start. The
        // port stays text here and is turned into a number when the flow is built.
        choice.ip = device.otherPaymentOptionMap->sektorIp.value_or(QString()).trimmed();
        choice.port = device.otherPaymentOptionMap->sektorPort.value_or(QString());
    }
    return choice;
}

namespace {

// The navigator's top screen if there is one, else the active window. The result can be null when
// neither exists, so callers have to cope with that.
QWidget* dialogContext()
{
    if (Navigator* nav = Navigator::instance(); nav && nav->top())
        return nav->top();
    return QApplication::activeWindow();
}


// The merchant copy for the customer's signature, on the bill printer; a slip that could not be
// queued is reported by the print controller.
QCoro::Task<> printSignatureReceipt(kitchen::PrintQueueManager* queue, QString orderId, QString currencySymbol,
                                    card_terminal::sektor::TransactionResponse t)
{
    if (!queue)
        co_return;
    kitchen::PrintController tickets(DatabaseHelper::instance(), *queue, {});
    kitchen::SignatureReceiptDetails details;
    // Payment type 1 prints as savings; every other value prints as credit.
    details.accountType = t.paymentType == 1 ? QStringLiteral("SAVINGS") : QStringLiteral("CREDIT");
    details.cardType = t.cardLogo.value_or(QString());
    details.maskedCardNo = t.maskedCard.value_or(QString());
    details.authCode = t.approvalCode.value_or(QString());
    details.referenceNo = t.stan.value_or(QString());
    // Nobody awaits this task, so an exception has to end here. A failed slip must not disturb the
    // payment, which goes on independently.
    try {
        // The authorised total is in cents, and the receipt takes units: 5075 prints as 50.75.
        const bill::BillPrintResult printed = co_await tickets.printSignatureTransactionReceipt(
            currencySymbol, orderId, static_cast<double>(t.lAuthorizedTotal) / 100.0, details);
        if (printed.status != bill::BillPrintStatus::queued)
            qDebug().noquote() << "[PAX] signature receipt not printed:" << printed.message;
    } catch (const std::exception& e) {
        qDebug().noquote() << "[PAX] signature receipt failed:" << e.what();
    }
}

}  // namespace

// The OK action keeps a plain pointer to the controller, so the controller has to live at least as
// long as the dialog.
void showCardPaymentSuccess(QWidget* context, PaymentController& payments)
{
    if (payments.accountMode.get() || !context)
        return;
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    auto* tick = new QLabel(QStringLiteral("✔"));
    tick->setAlignment(Qt::AlignCenter);
    tick->setStyleSheet(QStringLiteral("font-size: 48px; color: #2E7D32;"));
    auto* text = new QLabel(QStringLiteral("Payment successful!"));
    text->setObjectName(QStringLiteral("cardPaymentSuccess"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold; color: #212121;"));
    layout->addWidget(tick);
    layout->addWidget(text);
    AppDialogOptions options;
    // With the barrier, back navigation and the close icon all switched off, OK is the way out, so
    // the step that leads the till on is not skipped.
    options.barrierDismissible = false;
    options.canPop = false;
    options.showCloseIcon = false;
    options.actions = {AppDialogAction{QStringLiteral("OK"),
                                       [pc = &payments](DialogRoute& route) {
                                           route.closeWith(true);
                                           settlement::PostSettlementNavigator::leave(*pc);
                                       },
                                       std::nullopt}};
    AppDialog::open(body, context, QStringLiteral("Card Payment"), options);
}

SektorFlowPorts screenPorts(QWidget* context, PaymentController& payments)
{
    // Becomes null by itself when the screen is destroyed, which can happen while a payment is
    // still running.
    QPointer<QWidget> where(context);
    PaymentController* pc = &payments;
    SektorFlowPorts ports;
    ports.idleLock = payments.gateway.clients().idleLock;
    ports.paymentLog = payments.gateway.clients().paymentLog;
    ports.record = [pc](SektorRecordRequest request) { return recordSektorTender(*pc, std::move(request)); };
    ports.askSignature = [where](QString image) -> QCoro::Task<bool> {
        // A signature still needs an answer when the screen has gone, so the current top window is
        // used instead. With no window at all the answer is false, a rejection.
        QWidget* at = where ? where.data() : dialogContext();
        if (!at)
            co_return false;
        co_return co_await SignatureVerificationDialog::ask(at, image, false);
    };
    ports.toast = [pc](const QString& message) { pc->notice.show(message); };
    ports.printSignatureReceipt = [pc](card_terminal::sektor::TransactionResponse t) {
        // Marked when printing is started, not when the slip is queued. Without a print queue
        // nothing is printed and the mark is left as it was.
        if (pc->printQueue)
            pc->card.cardReceiptPrinted = true;
        auto started = printSignatureReceipt(pc->printQueue, pc->orderId.get(), pc->currencySymbol(), std::move(t));
        (void)started;
    };
    // Unlike the signature question, this has no substitute window: if the screen has gone, the
    // success dialog is simply left out.
    ports.showSuccess = [where, pc] {
        if (where)
            showCardPaymentSuccess(where, *pc);
    };
    return ports;
}

std::shared_ptr<SektorCardFlow> startSektorPayment(QWidget* context, PaymentController& payments, SektorPaymentRequest request)
{
    std::shared_ptr<SektorCardFlow> flow = SektorCardFlow::create(request, screenPorts(context, payments));
    if (!flow->start())
        return nullptr;
    // The flow holds itself until its dialog closes. With no window there is no dialog to report
    // that, so it is reported at once and the flow then lives only as long as its running steps.
    if (context)
        SektorPaymentDialog::open(context, flow);
    else
        flow->dialogClosed();
    return flow;
}

void installSektorCardSlot(QWidget* screen, PaymentController& payments)
{
    (void)screen;
    PaymentController& pc = payments;
    if (pc.dispatch().hasSlot(QStringLiteral("Card")))
        return;
    pc.dispatch().setSlot(QStringLiteral("Card"), [&pc](QString, settlement::DispatchArgs args) -> QCoro::Task<> {
        // Taken into the coroutine before its first suspension, because the lambda's captures
        // belong to the stored slot and not to the coroutine's frame.
        PaymentController& controller = pc;
        auto online = NetworkGate::checkInternet();
        // Checked before the terminal is looked up, so an offline till is told about the network
        // and not about its configuration.
        if (!co_await std::move(online)) {
            controller.notice.show(QStringLiteral("Online payment needs internet. Use Cash, Account or Other while offline."));
            co_return;
        }
        // The gateway in use must list exactly one terminal.
        const std::optional<CardTerminalChoice> terminal = chooseCardTerminal(controller.paymentGateway.get(), controller.paymentGatewayDevices());
        if (!terminal) {
            controller.notice.show(QStringLiteral("Payment Configuration not found"));
            co_return;
        }
        // These two gateways share the status flow; a Sektor terminal falls through to the code
        // below.
        if (terminal->gateway == card_terminal::kWindcaveGateway || terminal->gateway == card_terminal::kAdyenGateway) {
            CardStatusRequest request;
            request.gateway = terminal->gateway;
            request.orderId = controller.orderId.get();
            request.section = controller.paymentIndex.get();
            request.amountDue = args.amountDue;
            request.cashIn = args.cashIn;
            request.cashOut = args.cashOut;
            // Started, not awaited: the dispatch is free again for the flow's own recording.
            auto started = startCardStatusPayment(dialogContext(), controller, std::move(request));
            (void)started;
            co_return;
        }
        if (terminal->gateway != QLatin1String("Sektor"))
            co_return;  // a gateway this till does not know: nothing happens
        SektorPaymentRequest request;
        request.ip = terminal->ip;
        request.portText = terminal->port;
        request.amountDue = args.amountDue;
        request.cashIn = args.cashIn;
        request.cashOut = args.cashOut;
        // Order and section are copied now, so the tender is booked to the order it was started
        // for even if the controller's values change while the card is being processed.
        request.orderId = controller.orderId.get();
        request.section = controller.paymentIndex.get();
        // Started, not awaited: the dispatch is free again for the flow's own recording.
        startSektorPayment(dialogContext(), controller, request);
        co_return;
    });
}

}  // namespace tabrune::payment
