/*
 * Passes print requests to a kitchen ticket service and a bill service, which are built at first
 * use and then kept, so sources set on them stay in force for later calls. The kitchen display
 * marks take another path: a short-lived marks object on the same database for each call. Most
 * methods are coroutines working through members, so the controller, its database helper and its
 * queue must stay alive until the awaited task ends.
 */
#include "features/bill/print_controller.h"

#include "core/errors/app_errors.h"
#include "features/kitchen_ticket/kot_builder.h"
#include "shared/ui/toasts.h"

namespace tabrune::kitchen {

using records::print::PrintAction;

PrintController::PrintController(DatabaseHelper& helper, PrintQueueManager& queue, CartSource cart)
    : receiptKey(newUuid()), helper_(helper), queue_(queue), cart_(std::move(cart))
{
    // This default is in place from construction, so a caller wanting another notice must replace
    // it before checking for unsent lines.
    noAddressNotice = [](const QString& message) { Utils::showToast(message); };
}

PrintController::~PrintController() = default;

KitchenTicketService& PrintController::kitchenTickets()
{
    if (!kitchen_) {
        // The cart source is copied, not moved, so the controller keeps its own.
        kitchen_ = std::make_unique<KitchenTicketService>(helper_, queue_, cart_);
    }
    return *kitchen_;
}

bill::BillPrintService& PrintController::bills()
{
    if (!bills_) {
        bills_ = std::make_unique<bill::BillPrintService>(helper_, queue_);
    }
    return *bills_;
}

QCoro::Task<KitchenTicketOutcome> PrintController::printKOT(QString orderId, PrintAction action)
{
    co_return co_await kitchenTickets().sendKitchenTicket(orderId, action);
}

QCoro::Task<bool> PrintController::checkNonPrintedItemExistForKot(QString orderId)
{
    DatabaseHelper& helper = helper_;
    // Declared outside the try block so that the lines outlive the builder that loads them.
    std::vector<DbRow> lines;
    try {
        KOTBuilder builder(helper, queue_);
        lines = co_await builder.loadOrderLines(orderId);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("KotBuilder.checkNonPrintedItemExistForKot"), ErrorSeverity::recoverable);
        // False therefore means either that nothing is waiting or that the lines could not be
        // loaded; only the report tells them apart.
        co_return false;
    }
    KitchenDisplayMarks marks(helper);
    co_return co_await marks.hasUnsentLines(std::move(lines), noAddressNotice);
}

// Marks are written one at a time and the first failure ends the loop: with ids a, b, c and a
// failure at b, a stays marked and c is not tried. An empty list answers true.
QCoro::Task<bool> PrintController::updateKotData(QStringList sentLineIds)
{
    KitchenDisplayMarks marks(helper_);
    try {
        for (const QString& id : sentLineIds)
            if (!id.isEmpty())
                co_await marks.updateIsKotSent(id);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("KotBuilder.updateKotData"), ErrorSeverity::critical);
        co_return false;
    }
    co_return true;
}

// Nothing is caught here, so a failure reaches the awaiting caller, unlike in updateKotData.
QCoro::Task<> PrintController::updateIsKotSent(QString localItemId)
{
    KitchenDisplayMarks marks(helper_);
    co_await marks.updateIsKotSent(localItemId);
}

QCoro::Task<std::optional<QString>> PrintController::getIsKotSend(QString localItemId)
{
    KitchenDisplayMarks marks(helper_);
    co_return co_await marks.getIsKotSend(localItemId);
}

// Only the order id and punch time are handed on, so the service finds the lines itself; the other
// overload prints the rows its caller supplies.
QCoro::Task<KitchenTicketOutcome> PrintController::rePrintKOT(QString orderId, PrintAction action,
                                                              std::optional<qint64> punchTime)
{
    co_return co_await kitchenTickets().reprintKitchenTicket(orderId, punchTime, action);
}

QCoro::Task<KitchenTicketOutcome> PrintController::rePrintKOT(
    QString orderId, PrintAction action, std::vector<DbRow> lines, std::optional<qint64> punchTime,
    std::optional<records::orderdetail::OrderDetailModel> historyOrder)
{
    co_return co_await kitchenTickets().reprintLines(orderId, std::move(lines), punchTime, action, std::move(historyOrder));
}

QCoro::Task<bool> PrintController::printOrderDeletedKot(QString orderId)
{
    const KitchenTicketOutcome outcome = co_await kitchenTickets().printOrderDeletedTicket(orderId);
    // Both conditions must hold: a ticket that was queued while the outcome also carries an error
    // text answers false.
    co_return outcome.queued && outcome.error.isEmpty();
}

QCoro::Task<bill::BillPrintResult> PrintController::printBILL(QString paymentMode, PrintAction action, QString orderId)
{
    // The receipt key is fixed at construction, so bills asked for through one controller share
    // it.
    co_return co_await bills().printBill(orderId, paymentMode, action, receiptKey);
}

QCoro::Task<bill::BillOrderInfo> PrintController::resolveLiveBillOrderInfo(QString orderId)
{
    // The settings source may be unset, in which case default settings are used; a year invoice
    // choice that was never made counts as off.
    const bill::BillSettings settings = bills().settings ? bills().settings() : bill::BillSettings{};
    bill::BillLookups lookups(helper_, settings.unitSubdivision);
    co_return co_await lookups.liveOrderInfo(orderId, settings.restaurant.showYearInvoiceNumber.value_or(false));
}

QCoro::Task<bill::BillPrintResult> PrintController::printOldLiveBILL(records::orderdetail::OrderDetailModel order, QString orderId,
                                                                     QString paymentMode, bill::TaxDetails taxes)
{
    // The print action is fixed here, so callers cannot record a history bill under another one.
    co_return co_await bills().printHistoryBill(std::move(order), std::move(orderId), std::move(paymentMode),
                                                PrintAction::historyBot, receiptKey, std::move(taxes));
}

QCoro::Task<bill::BillPrintResult> PrintController::printSignatureTransactionReceipt(QString currencySymbol,
                                                                                     QString orderId, double amount,
                                                                                     SignatureReceiptDetails details)
{
    bill::SignatureReceipt receipt;
    receipt.accountType = details.accountType;
    receipt.authCode = details.authCode;
    receipt.cardType = details.cardType;
    receipt.currencySymbol = currencySymbol;
    receipt.eftposReceiptText = details.eftposReceiptText;
    receipt.amount = amount;
    receipt.maskedCardNo = details.maskedCardNo;
    receipt.receiptWidth = details.receiptWidth;
    receipt.referenceNo = details.referenceNo;
    const bill::BillPrintResult result = co_await bills().printSignatureReceipt(orderId, receipt);
    // Only the error status is reported; any other result goes back to the caller without a
    // report.
    if (result.status == bill::BillPrintStatus::error)
        AppErrors::report(result.message, {}, QStringLiteral("PrintController.printSignatureTransactionReceipt"),
                          ErrorSeverity::recoverable);
    co_return result;
}

QCoro::Task<bill::BillPrintResult> PrintController::requestCashDrawer(PrintAction action)
{
    co_return co_await bills().openCashDrawer(action);
}

// The drawer bytes come from a static function, so encoding a drawer job does not build the bill
// service.
void PrintController::openCashDrawer(PayloadRecorder& recorder) { bill::BillPrintService::writeDrawerKick(recorder); }

}  // namespace tabrune::kitchen
