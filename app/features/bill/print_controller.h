#pragma once
// The one object through which screens and services ask for tickets: kitchen tickets (send,
// reprint, order deleted, the kitchen displays' send marks), customer bills, the EFTPOS
// signature receipt and the cash-drawer kick. It forwards each request to the kitchen ticket
// service or the bill print service and adds nothing of its own, except the drawer command,
// which it writes itself when the print queue encodes a drawer job.
//
// It holds nothing of its own: a screen or service makes one where it prints (the coroutine that
// awaits the print owns it), or keeps one by value (the back office's print requests).

#include "core/database/database_helper.h"
#include "domain/entities/print/print_enums.h"
#include "features/bill/bill_lookups.h"
#include "features/bill/bill_print_service.h"
#include "features/kitchen_ticket/kitchen_display_marks.h"
#include "features/kitchen_ticket/kitchen_ticket_service.h"
#include "features/print_queue/print_queue_manager.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tabrune::kitchen {

// The card terminal's data of a signature receipt, each optional.
struct SignatureReceiptDetails {
    QString accountType;
    QString authCode;
    QString cardType;
    QString eftposReceiptText;
    QString maskedCardNo;
    QString referenceNo;
    int receiptWidth = 0;
};

class PrintController {
public:
    // On the till's database and the start's print queue; `cart` gives the running start's cart,
    // whose settings and open order the kitchen tickets carry.
    PrintController(DatabaseHelper& helper, PrintQueueManager& queue, CartSource cart);
    ~PrintController();

    // Travels with the receipts this controller asks for; never read by the ticket builders.
    const QString receiptKey;

    // Kitchen tickets for the order's lines the kitchen has not had yet.
    QCoro::Task<KitchenTicketOutcome> printKOT(
        QString orderId, records::print::PrintAction action = records::print::PrintAction::cartPlaceOrder);
    // Whether a kitchen printer with an address has lines of the order not yet sent to the
    // kitchen displays; each printer without an address is named to `noAddressNotice`. Never
    // throws: a failure is reported and answers false.
    QCoro::Task<bool> checkNonPrintedItemExistForKot(QString orderId);
    // Marks sent the lines `sentLineIds` the kitchen displays took: exactly those,
    // so a line added to the order while the displays were being told waits for the next send.
    // Never throws: a failure is reported and answers false (the marks written stay).
    QCoro::Task<bool> updateKotData(QStringList sentLineIds);
    QCoro::Task<> updateIsKotSent(QString localItemId);
    QCoro::Task<std::optional<QString>> getIsKotSend(QString localItemId);
    // The batch `punchTime` of the order (all its lines when none) again, as "DUPLICATE KOT".
    QCoro::Task<KitchenTicketOutcome> rePrintKOT(QString orderId, records::print::PrintAction action,
                                                 std::optional<qint64> punchTime = std::nullopt);
    // Chosen lines again as "DUPLICATE KOT" (the reprint dialogs' ticked batch); an order
    // opened from the history that this till never stored takes its header from `historyOrder`.
    QCoro::Task<KitchenTicketOutcome> rePrintKOT(
        QString orderId, records::print::PrintAction action, std::vector<DbRow> lines, std::optional<qint64> punchTime,
        std::optional<records::orderdetail::OrderDetailModel> historyOrder = std::nullopt);
    // "ORDER DELETED" to the kitchen printers that know the order; true when a ticket was queued.
    QCoro::Task<bool> printOrderDeletedKot(QString orderId);

    // The live bill of the order.
    QCoro::Task<bill::BillPrintResult> printBILL(QString paymentMode, records::print::PrintAction action,
                                                 QString orderId);
    // The order number and till serial the bill of the order prints.
    QCoro::Task<bill::BillOrderInfo> resolveLiveBillOrderInfo(QString orderId);
    // The bill of a past order asked for again (from the order history, or by the back office),
    // laid out from its detail `order` (the back office's copy, or this till's rows in that
    // shape) with the order's own date and figures, never the open cart's; `orderId` is the id
    // the caller knows it by. Always recorded with the print action "history BOT".
    // `taxes`: the tax breakdown of the order's stored lines, when the caller holds them.
    QCoro::Task<bill::BillPrintResult> printOldLiveBILL(records::orderdetail::OrderDetailModel order, QString orderId,
                                                        QString paymentMode, bill::TaxDetails taxes = {});

    // The merchant copy of a card payment for the customer to sign. A failure to queue it is
    // reported (and comes back in the result); it never throws.
    QCoro::Task<bill::BillPrintResult> printSignatureTransactionReceipt(QString currencySymbol, QString orderId,
                                                                        double amount,
                                                                        SignatureReceiptDetails details = {});

    // Queues a drawer job on the default printer; its encode step is `openCashDrawer`.
    QCoro::Task<bill::BillPrintResult> requestCashDrawer(
        records::print::PrintAction action = records::print::PrintAction::settlementOpenDrawer);
    // The drawer job's encode step: the five bytes ESC p 0 51 48 as one ticket, nothing else.
    void openCashDrawer(PayloadRecorder& recorder);

    // Told of each kitchen printer without an address while checking for unsent lines; shows
    // the toast "No IP found for printer: <id>, skipping..." unless replaced.
    std::function<void(const QString&)> noAddressNotice;

    // The services it forwards to (tests and the entry set their sources here).
    KitchenTicketService& kitchenTickets();
    bill::BillPrintService& bills();

private:
    DatabaseHelper& helper_;
    PrintQueueManager& queue_;
    CartSource cart_;
    std::unique_ptr<KitchenTicketService> kitchen_;
    std::unique_ptr<bill::BillPrintService> bills_;
};

}  // namespace tabrune::kitchen
