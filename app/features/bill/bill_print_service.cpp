#include "features/bill/bill_print_service.h"

#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "features/bill/bill_settings_source.h"
#include "features/bill/print_controller.h"

namespace tabrune::bill {

using records::print::PrintAction;
using records::print::PrintType;

BillPrintService::BillPrintService(DatabaseHelper& helper, kitchen::PrintQueueManager& queue)
    : helper_(helper), queue_(queue)
{
    settings = &billSettingsFromControllers;
}

QByteArray BillPrintService::drawerKick() { return QByteArray("\x1b\x70\x30\x33\x30", 5); }

BillPrintResult BillPrintService::resultOf(const kitchen::EnqueueResult& result, const QString& encoderName)
{
    if (!result.queued.isEmpty())
        return {BillPrintStatus::queued, QString(), result.queued.front()};
    if (!result.skipped.isEmpty())
        return {BillPrintStatus::noPrinter, QString::fromLatin1(kitchen::kNoPrinterRemarks), result.skipped.front()};
    return {BillPrintStatus::error, encoderName + QStringLiteral(" produced no bytes"),
            result.failed.isEmpty() ? std::nullopt : std::optional<QString>(result.failed.front())};
}

QCoro::Task<BillPrintResult> BillPrintService::printBill(QString orderId, QString paymentMode, PrintAction action,
                                                        QString key)
{
    BillTicketBuilder builder(helper_, queue_);
    builder.linkCheck = linkCheck;
    const BillSettings now = settings ? settings() : BillSettings{};
    if (key.isEmpty())
        key = QStringLiteral("bill-") + orderId;
    auto printed = builder.printBILL(key, paymentMode, action, orderId, now);
    co_return co_await std::move(printed);
}

QCoro::Task<BillPrintResult> BillPrintService::openCashDrawer(PrintAction action)
{
    try {
        kitchen::SingleJob job;
        job.encoder = [](kitchen::PayloadRecorder& recorder) { kitchen::PrintController::shared().openCashDrawer(recorder); };
        job.encoderName = QStringLiteral("openCashDrawer");
        job.printType = PrintType::drawer;
        job.action = action;
        job.target = co_await queue_.resolveDefaultPrinter();
        auto enqueued = queue_.enqueueSingle(std::move(job));
        const kitchen::EnqueueResult result = co_await std::move(enqueued);
        co_return resultOf(result, QStringLiteral("openCashDrawer"));
    } catch (const std::exception& e) {
        co_return BillPrintResult{BillPrintStatus::error, QString::fromUtf8(e.what()), std::nullopt};
    }
}

QCoro::Task<BillPrintResult> BillPrintService::printSignatureReceipt(QString orderId, SignatureReceipt receipt)
{
    try {
        const BillSettings now = settings ? settings() : BillSettings{};
        if (receipt.currencySymbol.isEmpty())
            receipt.currencySymbol = now.currencySymbol;
        const QDateTime at = Clock::instance().now();
        kitchen::SingleJob job;
        job.encoder = [receipt, at](kitchen::PayloadRecorder& recorder) {
            try {
                recorder.printTicket(encodeSignatureReceipt(receipt, recorder.jobId(), at));
            } catch (const std::exception& e) {
                AppErrors::report(e, QStringLiteral("BillTicketBuilder.printSignatureTransactionReceipt"),
                                  ErrorSeverity::recoverable);
                throw;
            }
        };
        job.encoderName = QStringLiteral("signature_transaction_receipt");
        job.printType = PrintType::bot;
        job.action = PrintAction::settlementPay;
        job.restaurantId = now.restaurant.uuid;
        job.target = co_await queue_.resolveBillPrinter();
        job.orderId = orderId;
        job.showYearInvoiceNumber = now.restaurant.showYearInvoiceNumber.value_or(false);
        auto enqueued = queue_.enqueueSingle(std::move(job));
        const kitchen::EnqueueResult result = co_await std::move(enqueued);
        co_return resultOf(result, QStringLiteral("signature_transaction_receipt"));
    } catch (const std::exception& e) {
        co_return BillPrintResult{BillPrintStatus::error, QString::fromUtf8(e.what()), std::nullopt};
    }
}

}  // namespace tabrune::bill
