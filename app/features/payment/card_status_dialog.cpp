/*
 * Runs a card payment from the till's side: startCardStatusPayment checks that a charge may begin,
 * picks the terminal, reserves a transaction id and starts a CardStatusFlow.
 * CardStatusDialog::open mirrors that flow's fields on screen and passes Cancel and closing back
 * to it. The flow reaches the payment screen only through the functions built by cardStatusPorts,
 * which record the tender, ask for a signature, print its slip and show the result. Widgets may
 * disappear while a payment is waiting, so they are held by guarded pointers, whereas the payment
 * controller is held by plain pointer and must outlive the flow.
 */
#include "features/payment/card_status_dialog.h"

#include "features/payment/terminal_dialog_frame.h"

#include "domain/entities/money/decimal_rounding.h"
#include "features/bill/print_controller.h"
#include "features/card_terminal/card_flow_state.h"
#include "features/card_terminal/card_transaction_service.h"
#include "features/card_terminal/terminal_settings.h"
#include "features/cart/menu_list_controller.h"
#include "features/lock/idle_lock_service.h"
#include "features/payment/payment_controller.h"
#include "features/payment/sektor_card_entry.h"
#include "features/payment/sektor_payment_dialog.h"
#include "features/settlement/notice.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/dialog_panel.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/dimen.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tabrune::payment {

namespace {

QString fixed2(double v) { return money::fixed(v, 2, money::Rounding::decimal); }

}  // namespace

// The dialog does not own the flow: its handlers hold weak pointers, so whoever keeps the shared
// pointer decides how long the payment lives. Closing runs in both directions, from the flow's
// closeRequested to the route and from the route's finished to the flow's dialogClosed.
DialogRoute* CardStatusDialog::open(QWidget* context, std::shared_ptr<CardStatusFlow> flow)
{
    const TerminalDialogFrame frame =
        terminalDialogFrame(context, QStringLiteral("Card Payment"), QStringLiteral("cardStatusDialog"), QStringLiteral("cardStatus"));
    DialogPanel* panel = frame.panel;
    QPushButton* cancel = frame.cancel;
    QVBoxLayout* cv = frame.content;
    auto* progress = new QProgressBar;
    // An equal minimum and maximum puts a QProgressBar in its busy state, a moving bar without a
    // percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(8);
    cv->addWidget(progress);
    // Creates a centred, wrapping label and appends it at once, so the order of the calls below is
    // the order on screen.
    auto label = [cv](const QString& name, const QString& style) {
        auto* l = new QLabel;
        l->setObjectName(name);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        l->setStyleSheet(style);
        cv->addWidget(l);
        return l;
    };
    QLabel* note = label(QStringLiteral("cardStatusNote"), QStringLiteral("font-size: 16px; color: #616161;"));
    note->setText(QStringLiteral("Please do not close until we are processing the payment"));
    QLabel* status = label(QStringLiteral("cardStatusText"), QStringLiteral("font-size: 20px; font-weight: bold; color: #212121;"));
    QLabel* detail = label(QStringLiteral("cardStatusDetail"), QStringLiteral("font-size: 17px; color: #424242;"));
    QLabel* problem = label(QStringLiteral("cardStatusProblem"), QStringLiteral("font-size: 15px; color: #EF6C00;"));
    QLabel* remaining = label(QStringLiteral("cardStatusRemaining"), QStringLiteral("font-size: 18px; font-weight: bold; color: #C62828;"));
    cv->addStretch(1);

    const std::weak_ptr<CardStatusFlow> weak(flow);
    // Redraws all parts from the flow's current values, whichever field changed. Empty texts hide
    // their label so they take no space, and Cancel stays disabled while a cancel is already
    // running.
    auto refresh = [weak, status, detail, problem, remaining, cancel] {
        auto f = weak.lock();
        if (!f)
            return;
        status->setText(f->statusText.get());
        status->setVisible(!f->statusText.get().isEmpty());
        detail->setText(f->detailText.get());
        detail->setVisible(!f->detailText.get().isEmpty());
        problem->setText(f->problemText.get());
        problem->setVisible(!f->problemText.get().isEmpty());
        remaining->setText(QStringLiteral("Time Remaining: %1s").arg(f->remainingSeconds.get()));
        cancel->setEnabled(!f->isCancelRunning.get());
    };
    flow->statusText.listen(panel, [refresh](const QString&) { refresh(); });
    flow->detailText.listen(panel, [refresh](const QString&) { refresh(); });
    flow->problemText.listen(panel, [refresh](const QString&) { refresh(); });
    flow->remainingSeconds.listen(panel, [refresh](int) { refresh(); });
    flow->isCancelRunning.listen(panel, [refresh](bool) { refresh(); });
    // The listeners report changes only from here on, and the flow may have been started before
    // the dialog opened, so the first values are drawn by hand.
    refresh();

    DialogRoute* route = DialogRoute::open(context, panel, terminalDialogOptions(context, 0.30));
    QPointer<DialogRoute> guard(route);
    // Cancel only asks the flow to cancel. The dialog stays open until the flow emits
    // closeRequested, so the cashier keeps seeing the status meanwhile.
    QObject::connect(cancel, &QPushButton::clicked, panel, [weak] {
        if (auto f = weak.lock())
            f->cancel();
    });
    // The route can be gone or already finished when the flow asks for closing; the guard and the
    // isFinished check keep it from being dismissed twice.
    QObject::connect(flow.get(), &CardStatusFlow::closeRequested, route, [guard] {
        if (guard && !guard->isFinished())
            guard->dismiss();
    });
    // Tells the flow that its dialog is gone, whether the flow asked for the closing or the route
    // finished for another reason.
    QObject::connect(route, &DialogRoute::finished, flow.get(), [weak](const DialogResult&) {
        if (auto f = weak.lock())
            f->dialogClosed();
    });
    return route;
}

// Shown after an approved card payment that leaves part of the order unpaid. With a symbol of $
// and 12.5 left, the line reads "$12.50 remaining".
DialogRoute* showRemainingBalanceDialog(QWidget* context, double remaining, const QString& currencySymbol)
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    auto* tick = new QLabel(QStringLiteral("✔"));
    tick->setAlignment(Qt::AlignCenter);
    tick->setStyleSheet(QStringLiteral("font-size: 48px; color: #2E7D32;"));
    auto* title = new QLabel(QStringLiteral("Payment Approved!"));
    title->setObjectName(QStringLiteral("cardPaymentApproved"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold; color: #212121;"));
    auto* left = new QLabel(currencySymbol + fixed2(remaining) + QStringLiteral(" remaining"));
    left->setObjectName(QStringLiteral("cardPaymentRemaining"));
    left->setAlignment(Qt::AlignCenter);
    left->setStyleSheet(QStringLiteral("font-size: 18px; color: #424242;"));
    title->setWordWrap(true);
    left->setWordWrap(true);
    layout->addWidget(tick);
    layout->addWidget(title);
    layout->addWidget(left);
    AppDialogOptions options;
    // With the barrier and the close icon switched off, OK is the button that ends the dialog, so
    // a stray tap beside it does not hide the amount still due.
    options.barrierDismissible = false;
    options.showCloseIcon = false;
    // Wide enough for the title and the amount on a phone as on a tablet.
    options.minWidth = std::min(320, Dimen::screenOf(context).width() - 40);
    options.actions = {AppDialogAction{QStringLiteral("OK"), [](DialogRoute& route) { route.closeWith(true); }, std::nullopt}};
    return AppDialog::open(body, context, QStringLiteral("Card Payment"), options);
}

// The order id and amount are copied into the ports, so a late approval still refers to the order
// the payment began on even if the screen has moved to another one.
CardStatusPorts cardStatusPorts(QWidget* context, PaymentController& payments, QString orderId, double amount)
{
    QPointer<QWidget> where(context);
    CardStatusPorts ports;
    PaymentController* pc = &payments;
    ports.record = [pc](CardRecordRequest request) { return recordCardTender(*pc, std::move(request)); };
    // Returns false without asking when the screen is gone. The widget is checked again inside the
    // inner task, since it may vanish before that task runs. The idle lock is held for the whole
    // question, so the till does not lock while the signature is being judged.
    ports.askSignature = [where, idleLock = payments.gateway.clients().idleLock]() -> QCoro::Task<bool> {
        if (!where)
            co_return false;
        QPointer<QWidget> at = where;
        std::function<QCoro::Task<bool>()> ask = [at]() -> QCoro::Task<bool> {
            if (!at)
                co_return false;
            co_return co_await SignatureVerificationDialog::ask(at, QString(), true);
        };
        co_return co_await whileIdleLockHeld<bool>(idleLock, QStringLiteral("signature-verification"), std::move(ask));
    };
    // A coroutine lambda reads its captures from the closure and not from its own frame, so the
    // ports object must stay alive until this task has finished.
    ports.printSignatureReceipt = [pc, orderId, amount]() -> QCoro::Task<bool> {
        if (!pc->printQueue)
            co_return false;
        // A slip that could not be queued is reported by the print controller.
        kitchen::PrintController tickets(DatabaseHelper::instance(), *pc->printQueue, {});
        kitchen::SignatureReceiptDetails details;
        details.eftposReceiptText = pc->card.terminalReceipt.get();
        details.receiptWidth = pc->card.terminalReceiptWidth.get();
        const bill::BillPrintResult printed =
            co_await tickets.printSignatureTransactionReceipt(pc->currencySymbol(), orderId, amount, details);
        // Only a queued slip counts as printed. Any other status returns false and leaves
        // cardReceiptPrinted untouched.
        if (printed.status != bill::BillPrintStatus::queued) {
            qDebug().noquote() << "[Windcave] signature receipt not printed:" << printed.message;
            co_return false;
        }
        pc->card.cardReceiptPrinted = true;
        co_return true;
    };
    ports.toast = [pc](const QString& message) { pc->notice.show(message); };
    ports.showSuccess = [where, pc](const CardRecordOutcome& outcome) {
        if (!where)
            return;
        // Remainders below 0.1 are treated as fully paid: 12.50 left opens the remaining balance
        // dialog, 0.05 left shows the plain success.
        if (outcome.remainingAfter >= 0.1)
            showRemainingBalanceDialog(where, outcome.remainingAfter, pc->currencySymbol());
        else
            showCardPaymentSuccess(where, *pc);
    };
    return ports;
}

// Returns the running flow, or null when no payment was started. The checks come before the
// reservation, and the flow is created only once a transaction id is reserved, so a refusal at any
// step leaves no flow behind.
QCoro::Task<std::shared_ptr<CardStatusFlow>> startCardStatusPayment(QWidget* context, PaymentController& payments,
                                                                    CardStatusRequest request)
{
    QPointer<QWidget> where(context);
    PaymentController& pc = payments;
    // An earlier card payment whose result is still open blocks a new one, whichever order this
    // request is for.
    if (CardStatusFlow::unresolvedOrder()) {
        pc.notice.show(CardStatusFlow::kBlockedMessage);
        co_return std::shared_ptr<CardStatusFlow>();
    }
    // A card payment of this order cut short earlier is settled with its terminal first: the
    // card must not be charged a second time.
    auto checking = pc.paymentRecord().interruptedCardRefusal(request.orderId);
    if (co_await std::move(checking))
        co_return std::shared_ptr<CardStatusFlow>();
    std::optional<records::payment::DeviceItem> device;
    // The gateway in use must name exactly one terminal.
    const std::vector<records::payment::DeviceItem> listed = pc.paymentGatewayDevices();
    // With no terminal or with two or more, device stays empty and the payment is refused below,
    // because the choice would be ambiguous.
    if (listed.size() == 1)
        device = listed.front();
    if (!device) {
        pc.notice.show(QStringLiteral("Payment Configuration not found"));
        co_return std::shared_ptr<CardStatusFlow>();
    }
    // The back office reserves the id for the order as it knows it: by its own id once it gave
    // one, by the till's id before that.
    QString reservedFor = request.orderId;
    auto reading = pc.getOrderId1(request.orderId);
    const DbResult<std::optional<QString>> serverId = co_await std::move(reading);
    // A failed lookup does not stop the payment: it is logged and the till's own id stays in use.
    // An id of only blanks is ignored in the same way, and " 812 " is reserved as "812".
    if (!serverId)
        qDebug().noquote() << "CARD_FLOW: the back office's id of order" << request.orderId
                           << "could not be read:" << serverId.error().message;
    else if (*serverId && !(*serverId)->trimmed().isEmpty())
        reservedFor = (*serverId)->trimmed();
    const MenuListController* cart = pc.cart();
    card_terminal::TerminalSettings::fill(pc.card, *device, cart ? cart->currencyCode.get() : QString());
    // Clears what the previous card payment left behind before the reservation receives the same
    // card state, so an old reference or surcharge cannot end up on this tender.
    pc.card.txnReferenceId.set({});
    pc.card.cardSurchargeAmount.set(0.0);
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["orderId"] = reservedFor.toStdString();
    body["transactionAmount"] = request.amountDue;
    body["deviceName"] = device->serialNumber.toStdString();
    card_terminal::CardTransactionService::Devices devices{*device};
    // The cash handed out is added to the amount for the terminal: 45 due with 20 cash out gives
    // 65, while transactionAmount in the request body stays 45.
    const double charged = request.amountDue + request.cashOut;
    QWidget* at = where;
    auto reserving = card_terminal::CardTransactionService::getCardTransactionId(at, std::move(body), pc.card, pc.gateway,
                                                                                request.gateway, std::move(devices), charged);
    const card_terminal::CardTxnIdResult reserved = co_await std::move(reserving);
    // This result means the cashier has already been told, so no second notice is shown; other
    // failures get the general one below.
    if (reserved == card_terminal::CardTxnIdResult::failedWithOwnFeedback)
        co_return std::shared_ptr<CardStatusFlow>();
    if (reserved != card_terminal::CardTxnIdResult::success) {
        pc.notice.show(QStringLiteral("Unable to initiate transaction. Please Try again"));
        co_return std::shared_ptr<CardStatusFlow>();
    }
    // The ports get the till's own order id, not the back office id used for the reservation,
    // because recording compares it with the screen's open order.
    std::shared_ptr<CardStatusFlow> flow = CardStatusFlow::create(request, cardStatusPorts(where, pc, request.orderId, request.amountDue), pc.gateway);
    // Started before the dialog opens, so the payment does not depend on a screen being there. If
    // the widget vanished during the waits above, the flow is told at once that it has no dialog.
    flow->start();
    if (where)
        CardStatusDialog::open(where, flow);
    else
        flow->dialogClosed();
    co_return flow;
}

}  // namespace tabrune::payment
