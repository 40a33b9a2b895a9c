/*
 * Turns printing requests into jobs on the print queue and maps the queue's answer to a
 * BillPrintResult. The live bill is left to BillTicketBuilder, while the history bill is assembled
 * here: facts the till stores come first, the back office's copy fills the gaps, and the receipt
 * is laid out before it is queued. Settings are fetched anew for each bill and signature receipt,
 * so one ticket works with one set of values. The receipt encoders own copies of what they print,
 * so they do not depend on the request that made them.
 */
#include "features/bill/bill_print_service.h"

#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "data/repositories/customer_store.h"
#include "domain/entities/record/json_value.h"
#include "domain/entities/record/converters.h"
#include "features/bill/bill_settings_source.h"
#include "features/bill/history_bill.h"
#include "shared/format/format_utils.h"
#include "shared/pricing/net_gst.h"

#include <QDebug>

namespace tabrune::bill {

using records::print::PrintAction;
using records::print::PrintType;

BillPrintService::BillPrintService(DatabaseHelper& helper, kitchen::PrintQueueManager& queue)
    : helper_(helper), queue_(queue)
{
    // This is the default source and can be replaced by the owner. An empty function is allowed
    // too: the prints then work with default settings.
    settings = &billSettingsFromControllers;
}

QByteArray BillPrintService::drawerKick() { return QByteArray("\x1b\x70\x30\x33\x30", 5); }

void BillPrintService::writeDrawerKick(kitchen::PayloadRecorder& recorder)
{
    try {
        recorder.printTicket(drawerKick());
    } catch (const std::exception& e) {
        // The exception stops here after the report, whereas the receipt encoders below rethrow
        // theirs.
        AppErrors::report(e, QStringLiteral("PrintController.generateReceipt"), ErrorSeverity::critical, true);
    }
}

BillPrintResult BillPrintService::resultOf(const kitchen::EnqueueResult& result, const QString& encoderName)
{
    // The order of the tests decides the status: one queued job counts as success even if others
    // were skipped or failed. With nothing queued, skipped "7" and failed "8" give noPrinter with
    // id "7".
    if (!result.queued.isEmpty())
        return {BillPrintStatus::queued, QString(), result.queued.front()};
    if (!result.skipped.isEmpty())
        return {BillPrintStatus::noPrinter, QString::fromLatin1(kitchen::kNoPrinterRemarks), result.skipped.front()};
    // Nothing was queued or skipped, so the encoder is named in the message. The id of the first
    // failed job goes along if there is one; with three empty lists the result has no id.
    return {BillPrintStatus::error, encoderName + QStringLiteral(" produced no bytes"),
            result.failed.isEmpty() ? std::nullopt : std::optional<QString>(result.failed.front())};
}

QCoro::Task<BillPrintResult> BillPrintService::printBill(QString orderId, QString paymentMode, PrintAction action,
                                                        QString key, std::shared_ptr<const data::StoredBill> read)
{
    // The builder lives in this coroutine's frame until the final co_await is done, so the task it
    // returns can use it throughout. There is no catch here: an exception that leaves the builder
    // reaches the caller.
    BillTicketBuilder builder(helper_, queue_);
    const BillSettings now = settings ? settings() : BillSettings{};
    if (key.isEmpty())
        key = QStringLiteral("bill-") + orderId;
    auto printed = builder.printBILL(key, paymentMode, action, orderId, now, std::move(read));
    co_return co_await std::move(printed);
}

// Gathers provider, staff, round-off, address, account charge and discount one after the other,
// then lays out and queues the bill. An exception while gathering or laying out skips the queueing
// and comes back as an error result.
QCoro::Task<BillPrintResult> BillPrintService::printHistoryBill(records::orderdetail::OrderDetailModel order, QString orderId,
                                                               QString paymentMode, PrintAction action, QString key,
                                                               TaxDetails taxes)
{
    try {
        const BillSettings now = settings ? settings() : BillSettings{};
        if (key.isEmpty())
            key = QStringLiteral("history-") + orderId;
        // What the till stores of the order, by its ids (a server order may have none).
        const QString localId = order.localOrderId.value_or(QString());
        const QString serverId = order.orderId.value_or(QString());
        // The till's own id is preferred. An order without one is looked up by the history's id,
        // which the provider and round-off reads compare with both kinds of id.
        const QString lookupId = localId.isEmpty() ? orderId : localId;
        BillLookups lookups(helper_, now.unitSubdivision);
        HistoryBillFacts facts;
        facts.taxWiseTotal = std::move(taxes.taxWiseTotal);
        facts.deliveryProvider = co_await lookups.deliveryProviderForOrder(lookupId);
        OrderStaffService staffService(helper_, now.staff);
        const OrderStaff local = co_await staffService.forLocalOrder(lookupId);
        const OrderStaff remote = staffService.fromOrderDetail(order);
        // Captains and cashier fall back separately, so a bill can show captains from the till's
        // rows and a cashier from the back office's copy.
        facts.staff.captains = local.captains.isEmpty() ? remote.captains : local.captains;
        facts.staff.cashier = local.cashier.isEmpty() ? remote.cashier : local.cashier;
        facts.roundOff = co_await lookups.roundOffForOrder(lookupId);
        facts.deliveryAddress = co_await lookups.deliveryAddressForOrder(lookupId);
        if (facts.deliveryAddress.isEmpty() && order.orderType.value_or(QString()) == QLatin1String("HomeDelivery")) {
            // The back office's copy carries the address as one line or by its parts; kept for
            // the next print of this order.
            const auto& detail = order.deliveryAddressDetail;
            const QString address = detail.is_string() ? QString::fromStdString(detail.get<std::string>()).trimmed()
                                                       : Utils::formatDeliveryAddressFrom(detail);
            if (!address.isEmpty()) {
                facts.deliveryAddress = address;
                // Stored under the same id the lookup above used, so the next
                // deliveryAddressForOrder can find it in its first step. This bill prints from the
                // copy in facts and does not read it back.
                auto saving = data::CustomerStore(helper_).saveOrderDeliveryAddress(
                    address, lookupId, serverId.isEmpty() ? std::nullopt : std::optional<QString>(serverId),
                    Clock::instance().now().toMSecsSinceEpoch());
                co_await std::move(saving);
            }
        }
        // The account it was charged to: its "Account" settlement, else the ids alone.
        QStringList ids;
        // Empty and repeated ids are dropped and the local id stays first: local "5", server "900"
        // and order id "900" give "5", "900".
        for (const QString& id : {localId, serverId, orderId})
            if (!id.isEmpty() && !ids.contains(id))
                ids << id;
        const nlohmann::ordered_json& settlements = order.orderBillSettlementList;
        std::optional<AccountChargeLine> charge;
        // Points into `order`, which this coroutine holds by value, so it stays valid across the
        // awaits below.
        const nlohmann::ordered_json* account = nullptr;
        if (settlements.is_array())
            for (const auto& s : settlements)
                if (s.is_object() && records::jsonText(s.value("settlementType", nlohmann::ordered_json())) == QLatin1String("Account")) {
                    account = &s;
                    // The first "Account" settlement is the one used; later ones are not looked
                    // at.
                    break;
                }
        if (account) {
            // A subdivision of 0 would divide by zero, so the amount is then taken as it stands.
            // With 100, a settlement amount of 2500 becomes 25.0; an amount that cannot be read
            // counts as 0.
            const double divisor = now.unitSubdivision == 0 ? 1.0 : static_cast<double>(now.unitSubdivision);
            const double amount = records::convert::realOrNone(account->value("amount", nlohmann::ordered_json())).value_or(0.0) / divisor;
            const QString accountId = records::jsonText(account->value("accountId", nlohmann::ordered_json()));
            // The account id and amount are a fallback: forOrder looks for a stored charge under
            // the order ids first.
            auto finding = AccountChargeLine::forOrder(helper_, ids, accountId.isEmpty() ? std::nullopt : std::optional<QString>(accountId),
                                                   amount);
            charge = co_await std::move(finding);
        } else if (!settlements.is_array() || settlements.empty()) {
            // Reached when the copy lists no settlements at all. A list holding just other kinds
            // of settlement skips both branches, and the bill gets no account block.
            auto finding = AccountChargeLine::forOrder(helper_, ids);
            charge = co_await std::move(finding);
        }
        if (charge)
            facts.charge = std::make_shared<const AccountChargeLine>(*charge);
        std::vector<std::optional<QString>> discountIds;
        discountIds.push_back(order.localOrderId);
        discountIds.push_back(order.orderId);
        discountIds.push_back(orderId);
        // Asked for whether or not a charge was found, with all three ids as they came, including
        // unset ones.
        auto discounting = NetGst::forHistory(helper_, std::move(discountIds), settlements, now.unitSubdivision);
        facts.accountDiscount = co_await std::move(discounting);

        const HistoryBill bill = layOutHistoryBill(order, orderId, paymentMode, now, facts, key, Clock::instance().now());
        kitchen::SingleJob job;
        // Receipt and values are copied into the encoder, so it does not refer to `bill`, which
        // ends with this coroutine.
        job.encoder = [receipt = bill.receipt, values = bill.values](kitchen::PayloadRecorder& recorder) {
            try {
                recorder.printTicket(printHistoryBillFunction(receipt, values, recorder.jobId()));
            } catch (const std::exception& e) {
                AppErrors::report(e, QStringLiteral("BillTicketBuilder.printHistoryBillFunction"), ErrorSeverity::recoverable);
                // Rethrown after the report so that whoever runs the encoder learns of the failure
                // instead of taking the ticket as finished.
                throw;
            }
        };
        job.restaurantId = now.restaurant.uuid;
        // A blank till serial leaves posOrderId at its default rather than storing an empty text.
        if (!bill.info.tillSerial.trimmed().isEmpty())
            job.posOrderId = bill.info.tillSerial.trimmed();
        if (!bill.itemTexts.isEmpty())
            job.printedLines = records::List<QString>(std::vector<QString>(bill.itemTexts.begin(), bill.itemTexts.end()));
        job.showYearInvoiceNumber = now.restaurant.showYearInvoiceNumber.value_or(false);
        auto enqueued = queue_.enqueueBot(action, orderId, std::move(job), true);
        const kitchen::EnqueueResult result = co_await std::move(enqueued);
        qDebug().noquote() << QStringLiteral("✅ History bill enqueued: ") + result.toString();
        co_return resultOf(result, QStringLiteral("printHistoryBillFunction"));
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("BillTicketBuilder.printOldLiveBILL"), ErrorSeverity::critical, true);
        co_return BillPrintResult{BillPrintStatus::error, QString::fromUtf8(e.what()), std::nullopt};
    }
}

QCoro::Task<BillPrintResult> BillPrintService::openCashDrawer(PrintAction action)
{
    try {
        // A plain static function is enough here, since the kick carries no order data and needs
        // no settings.
        auto enqueued = queue_.enqueueDrawer(&BillPrintService::writeDrawerKick, action);
        const kitchen::EnqueueResult result = co_await std::move(enqueued);
        co_return resultOf(result, QStringLiteral("openCashDrawer"));
    } catch (const std::exception& e) {
        // Turned into a result without a report to AppErrors, unlike the history bill, so the
        // caller has to look at the status.
        co_return BillPrintResult{BillPrintStatus::error, QString::fromUtf8(e.what()), std::nullopt};
    }
}

QCoro::Task<BillPrintResult> BillPrintService::printSignatureReceipt(QString orderId, SignatureReceipt receipt)
{
    try {
        const BillSettings now = settings ? settings() : BillSettings{};
        // A symbol the caller has set is kept; an empty one is filled from the settings.
        if (receipt.currencySymbol.isEmpty())
            receipt.currencySymbol = now.currencySymbol;
        // Taken once and captured, so the receipt carries the time of the request, not the time
        // its encoder happens to run.
        const QDateTime at = Clock::instance().now();
        kitchen::SingleJob job;
        job.encoder = [receipt, at](kitchen::PayloadRecorder& recorder) {
            try {
                recorder.printTicket(printSignatureTransactionReceipt(receipt, recorder.jobId(), at));
            } catch (const std::exception& e) {
                AppErrors::report(e, QStringLiteral("BillTicketBuilder.printSignatureTransactionReceipt"),
                                  ErrorSeverity::recoverable);
                throw;
            }
        };
        // The job object just gives the lambda its encoder type; the queue takes the encoder and
        // the order id, and no other field is passed on.
        auto enqueued = queue_.enqueueSignatureTransactionReceipt(std::move(job.encoder), orderId);
        const kitchen::EnqueueResult result = co_await std::move(enqueued);
        co_return resultOf(result, QStringLiteral("signature_transaction_receipt"));
    } catch (const std::exception& e) {
        co_return BillPrintResult{BillPrintStatus::error, QString::fromUtf8(e.what()), std::nullopt};
    }
}

}  // namespace tabrune::bill
