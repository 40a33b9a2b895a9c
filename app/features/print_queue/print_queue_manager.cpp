/*
 * Turns print requests into stored jobs for the print queue worker. Kitchen batches and single
 * tickets each build their jobs in their own way, recording an encoding failure as a job too, and
 * then meet in one store step that writes them, raises at most one failure notice and wakes the
 * worker. Printers are looked up afresh from the configuration for single tickets and reprints,
 * while kitchen tickets arrive with theirs already chosen. A reprint copies a stored job's bytes
 * under a new id. The remaining helpers settle punch times and the duplicate banner.
 */
#include "features/print_queue/print_queue_manager.h"

#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_print_marks_repository.h"
#include "data/repositories/order_rows_repository.h"
#include "data/repositories/print_job_repository.h"
#include "data/repositories/printer_health_repository.h"
#include "features/print_queue/print_failure_notice.h"
#include "features/print_queue/print_queue_worker.h"
#include "shared/print/print_text.h"

#include "domain/entities/record/json_value.h"
#include "domain/entities/record/json_field_text.h"

#include <QDebug>
#include <QUuid>

namespace tabrune::kitchen {

using namespace records::print;

namespace {

records::MicroDateTime micro(qint64 ms)
{
    return records::MicroDateTime::fromQDateTime(QDateTime::fromMSecsSinceEpoch(ms));
}

// The heading between the two groups is an entry of its own: two lines for this station and one
// for another give four entries. With neither group filled the answer is no list at all, not an
// empty one.
std::optional<records::List<QString>> printedLines(const ReceiptWidget& r)
{
    if (r.itemLines().isEmpty() && r.otherItemLines().isEmpty())
        return std::nullopt;
    std::vector<QString> lines(r.itemLines().begin(), r.itemLines().end());
    if (!r.otherItemLines().isEmpty()) {
        lines.push_back(QStringLiteral("-- Other Station Items --"));
        lines.insert(lines.end(), r.otherItemLines().begin(), r.otherItemLines().end());
    }
    return records::List<QString>(std::move(lines));
}

// Both parts are trimmed first. Till " T1 " with number "42" gives "T1-42", an empty till gives
// "42", and without a number there is no id, whatever the till is called.
std::optional<QString> composePosOrderId(const QString& tillName, const QString& number)
{
    const QString n = number.trimmed();
    if (n.isEmpty())
        return std::nullopt;
    const QString t = tillName.trimmed();
    return t.isEmpty() ? n : t + QStringLiteral("-") + n;
}

// Reads the session at the time of the call, so each request records who is signed in when it is
// queued, not when the manager was built.
PrintRequester sessionRequester(const QString& appVersionText)
{
    const Session& s = Session::instance();
    PrintRequester r;
    r.posId = s.posDeviceId;
    r.deviceId = s.deviceId;
    r.deviceName = s.deviceName;
    r.createdBy = s.employeeUuid;
    r.employeeName = s.employeeFullName();
    r.appVersion = appVersionText;
    return r;
}

void fillRequester(PrintJob::NewJob& n, const PrintRequester& r)
{
    n.posId = r.posId;
    n.deviceId = r.deviceId;
    n.deviceName = r.deviceName;
    n.createdBy = r.createdBy;
    n.employeeName = r.employeeName;
    n.appVersion = r.appVersion;
}

}  // namespace

QString addressText(const Json& v) { return records::jsonFieldText(v); }

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString EnqueueResult::toString() const
{
    return QStringLiteral("EnqueueResult(request: %1, queued: %2, skipped: %3, failed: %4)")
        .arg(requestId.value_or(QStringLiteral("none")))
        .arg(queued.size())
        .arg(skipped.size())
        .arg(failed.size());
}

PrintQueueManager::PrintQueueManager(DatabaseHelper& helper, PrintFailureToast* failures, QString appVersionText,
                                     std::function<QueueRestaurant()> restaurant)
    : helper_(helper), failures_(failures), restaurant_(std::move(restaurant))
{
    // The callbacks set here are defaults that can be replaced later. The version text is copied
    // into its callback, but `failures` is held as a plain pointer and has to outlive this
    // manager.
    requester = [appVersionText] { return sessionRequester(appVersionText); };
    billPrinterId = [] { return Session::instance().billPrinterId; };
    if (failures)
        notifyFailure = [failures](const PrintJob& job) { failures->notify(job); };
}

// Reports a failure as critical and still passes it on, so the caller knows that nothing can be
// assumed stored. An empty batch returns at once with an empty result, which also guarantees
// enqueueKotImpl at least one ticket.
QCoro::Task<EnqueueResult> PrintQueueManager::enqueueKotTickets(KotBatch batch)
{
    if (batch.tickets.empty())
        co_return EnqueueResult{};
    EnqueueResult result;
    std::exception_ptr failure;
    try {
        auto stored = enqueueKotImpl(std::move(batch));
        result = co_await std::move(stored);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PrintQueueManager.enqueueKotTickets"), ErrorSeverity::critical);
        failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

// Works in four steps: drop tickets whose printer already has an active job for this KOT, encode
// the rest into one job per ticket, work out which order lines count as printed, and store
// everything together. All jobs of the batch share one request id, which is also their parent id.
QCoro::Task<EnqueueResult> PrintQueueManager::enqueueKotImpl(KotBatch batch)
{
    {
        std::vector<PreparedTicket> tickets;
        // One entry per ticket as the caller gave them, while `tickets` holds only the survivors.
        // This is what lets the statuses be lined up with the caller's list at the end.
        std::vector<bool> kept;
        if (batch.suppressDuplicates && batch.kotId) {
            data::PrintJobRepository repo(helper_);
            for (PreparedTicket& t : batch.tickets) {
                // The duplicate check asks about one printer, so a ticket without a printer has
                // nothing to be compared with. An excluded ticket passes as well, since it is not
                // going to be sent.
                if (t.printerId.isEmpty() || t.excludedByAdmin) {
                    tickets.push_back(std::move(t));
                    kept.push_back(true);
                    continue;
                }
                const DbResult<bool> active = co_await repo.hasActiveKotJob(*batch.kotId, batch.orderId, t.printerId);
                // An unanswered check ends the whole batch; going on as if no job existed could
                // give the kitchen the same ticket twice.
                if (!active)
                    throw std::runtime_error(active.error().message.toStdString());
                if (*active) {
                    qDebug().noquote() << QStringLiteral("[QUEUE] KOT batch (%1, %2, %3) already enqueued — suppressing duplicate")
                                              .arg(batch.orderId, *batch.kotId, t.printerId);
                    kept.push_back(false);
                    continue;
                }
                tickets.push_back(std::move(t));
                kept.push_back(true);
            }
            // Everything was suppressed, so nothing is stored and no request id is made. The
            // caller still gets one empty status per ticket.
            if (tickets.empty()) {
                EnqueueResult none;
                none.ticketStatus.assign(kept.size(), std::nullopt);
                co_return none;
            }
        } else {
            tickets = std::move(batch.tickets);
            kept.assign(tickets.size(), true);
        }

        const QString requestId = newUuid();
        // Read once, so that all tickets of the batch carry the same creation time and the same
        // printed time on paper.
        const qint64 now = Clock::instance().nowMs();
        const PrintRequester who = requester ? requester() : PrintRequester{};
        // The order number comes from the first ticket's receipt and is used for all of them.
        // front() is valid because both ways to an empty list have returned by now.
        const std::optional<QString> posOrderId =
            composePosOrderId(batch.tillName, tickets.front().receipt ? tickets.front().receipt->orderNumber() : QString());
        const std::optional<QString> backendOrderId =
            co_await resolveBackendOrderId(batch.orderId, batch.showYearInvoiceNumber);
        // Zero or a negative number of copies still prints one.
        const qint64 copies = std::max<qint64>(batch.copies, 1);

        std::vector<PrintJob> jobs;
        QStringList queued, skipped, failed;
        for (const PreparedTicket& t : tickets) {
            PrintJob::NewJob n;
            fillRequester(n, who);
            n.action = batch.action;
            n.encoderName = QString::fromLatin1(kKotEncoder);
            n.jobId = newUuid();
            n.now = micro(now);
            n.orderId = batch.orderId;
            n.posOrderId = posOrderId;
            n.printType = PrintType::kot;
            n.printedLines = t.receipt ? printedLines(*t.receipt) : std::nullopt;
            n.printerId = t.printerId;
            n.printerIp = t.ipAddress;
            n.printerName = t.name;
            n.printerPort = t.port;
            n.printerType = PrinterType::kitchen;
            n.restaurantId = batch.restaurantId;
            n.backendOrderId = backendOrderId;
            n.copies = copies;
            n.itemIds = records::List<QString>(std::vector<QString>(t.localItemIds.begin(), t.localItemIds.end()));
            n.itemKeys = records::List<KotItemKey>(t.itemKeys);
            n.kotId = batch.kotId;
            n.parentJobId = requestId;
            n.tableId = batch.tableId;
            n.tokenNo = batch.tokenNo;

            // Encoding is caught ticket by ticket, so one that cannot be encoded does not take the
            // others of the batch down with it.
            std::optional<QByteArray> bytes;
            QString encodeError;
            try {
                KotEncodeInput in;
                in.receipt = t.receipt.get();
                in.kotStyle = batch.kotStyle;
                in.showPaymentStamp = batch.showPaymentStamp;
                in.tillName = batch.tillName;
                in.jobId = n.jobId;
                in.printedAt = QDateTime::fromMSecsSinceEpoch(now);
                if (batch.encode)
                    bytes = batch.encode(in);
            } catch (const std::exception& e) {
                encodeError = QString::fromUtf8(e.what()).trimmed();
                AppErrors::report(e, QStringLiteral("PrintQueueManager._encode"), ErrorSeverity::expected);
            }
            // No bytes is a failure even when nothing was thrown. The job is stored all the same,
            // which leaves a record of the ticket and lets persist raise a notice for it.
            if (!bytes || bytes->isEmpty()) {
                QString message = n.encoderName + QStringLiteral(" produced no bytes");
                // The error text is cut at 400 characters: one of 1,000 keeps its first 400 and
                // gets an ellipsis.
                if (!encodeError.isEmpty())
                    message += QStringLiteral(" — ") +
                               (encodeError.size() > 400 ? encodeError.left(400) + QStringLiteral("…") : encodeError);
                n.errorMessage = message;
                jobs.push_back(PrintJob::encodeFailure(n));
                failed << n.jobId;
                continue;
            }
            // Skipped jobs keep their bytes too. A reprint needs a stored payload, so a ticket
            // skipped for want of an address can be printed once its printer has one.
            n.payload = *bytes;
            const bool noIp = !t.ipAddress || t.ipAddress->trimmed().isEmpty();
            // Exclusion is tested before the address. An excluded ticket without an address must
            // still carry the exclusion code, because that code keeps persist from raising a
            // notice and makes a reprint refuse the job.
            if (t.excludedByAdmin) {
                n.status = PrintJobStatus::skipped;
                n.errorCode = QStringLiteral("EXCLUDED_BY_ADMIN");
                n.failureReason = FailureReason::noPrinter;
                n.remarks = QStringLiteral("Excluded by admin");
                skipped << n.jobId;
            } else if (noIp) {
                n.status = PrintJobStatus::skipped;
                // A reason found while the ticket was routed is kept; the missing address is named
                // only when there is none.
                n.failureReason = t.failureReason.value_or(FailureReason::noIp);
                n.remarks = QStringLiteral("unroutable: ") + records::wireText(*n.failureReason);
                skipped << n.jobId;
            } else {
                n.status = PrintJobStatus::queued;
                queued << n.jobId;
            }
            jobs.push_back(PrintJob::create(n));
        }
        // Spreads the job statuses back over the caller's tickets. With kept = {true, false, true}
        // the result is the status of jobs[0], nothing, the status of jobs[1]. This has to happen
        // before `jobs` is moved into persist.
        std::vector<std::optional<PrintJobStatus>> statuses;
        size_t next = 0;
        for (bool k : kept)
            statuses.push_back(k ? std::optional<PrintJobStatus>(jobs[next++].status) : std::nullopt);
        // The lines the kitchen now has: those of a stored job, and those the admin keeps from it.
        QStringList printedLineIds;
        // Index i means the same ticket in both lists, because the loop above adds exactly one job
        // per ticket, failed ones included. Lines of a failed ticket, or of one skipped for its
        // address, are left out, so they are not marked as printed.
        if (batch.marksLinesPrinted)
            for (size_t i = 0; i < tickets.size() && i < jobs.size(); ++i)
                if ((jobs[i].status == PrintJobStatus::queued && batch.marksQueuedLines) ||
                    (jobs[i].status == PrintJobStatus::skipped && tickets[i].excludedByAdmin))
                    printedLineIds << tickets[i].localItemIds;
        EnqueueResult stored = co_await persist(requestId, std::move(jobs), queued, skipped, failed, printedLineIds,
                                                batch.orderId, std::move(batch.linesSeen));
        // Nothing was stored in this case, so the statuses worked out above would be untrue and
        // are not attached.
        if (stored.linesChanged)
            co_return stored;
        stored.ticketStatus = std::move(statuses);
        co_return stored;
    }
}

// The one route for everything that is not a kitchen batch. It stores exactly one job: queued when
// there is a target, skipped when there is none, or an encode failure. Errors outside the encoder
// are reported as critical and thrown again.
QCoro::Task<EnqueueResult> PrintQueueManager::enqueueSingle(SingleJob single)
{
    const QString tag = QStringLiteral("PrintQueueManager._enqueueSingle(PrintType.%1)")
                            .arg(QLatin1String(records::enumValueName(single.printType)));
    EnqueueResult result;
    std::exception_ptr failure;
    try {
        const QString requestId = newUuid();
        PrintJob::NewJob n;
        fillRequester(n, requester ? requester() : PrintRequester{});
        n.action = single.action;
        n.encoderName = single.encoderName;
        n.jobId = newUuid();
        n.now = micro(Clock::instance().nowMs());
        n.orderId = single.orderId;
        n.posOrderId = single.posOrderId;
        n.printType = single.printType;
        n.printedLines = single.printedLines;
        // The bills name their store; the other tickets are the store's of the running start.
        const QueueRestaurant store = restaurant_ ? restaurant_() : QueueRestaurant{};
        n.restaurantId = single.restaurantId ? single.restaurantId : store.uuid;
        // The year setting must come from the same place as the restaurant id. A job that names
        // its own restaurant uses its own flag, and otherwise both values are the running store's.
        const bool showYear = single.restaurantId ? single.showYearInvoiceNumber : store.showYearInvoiceNumber;
        n.printerType = PrinterType::receipt;
        if (single.target) {
            n.printerId = single.target->printerId;
            n.printerIp = single.target->ip;
            n.printerName = single.target->name;
            n.printerPort = single.target->port;
            n.printerType = single.target->type;
        }

        // The encoder writes into a recorder instead of a printer, so the ticket's bytes can be
        // stored first and sent by the worker later.
        PayloadRecorder recorder(n.jobId);
        QString encodeError;
        try {
            if (single.encoder)
                single.encoder(recorder);
        } catch (const std::exception& e) {
            encodeError = QString::fromUtf8(e.what()).trimmed();
            AppErrors::report(e, QStringLiteral("PrintQueueManager._encode"), ErrorSeverity::expected);
        }
        n.backendOrderId = co_await resolveBackendOrderId(single.orderId.value_or(QString()), showYear);

        std::vector<PrintJob> jobs;
        QStringList queued, skipped, failed;
        // The number of recorded tickets decides the outcome; a caught encoder error only adds its
        // text to the message.
        if (recorder.ticketCount() < 1) {
            QString message = n.encoderName + QStringLiteral(" produced no bytes");
            if (!encodeError.isEmpty())
                message += QStringLiteral(" — ") +
                           (encodeError.size() > 400 ? encodeError.left(400) + QStringLiteral("…") : encodeError);
            n.errorMessage = message;
            jobs.push_back(PrintJob::encodeFailure(n));
            failed << n.jobId;
        } else {
            n.payload = recorder.bytes();
            // No address check is needed here, since the resolver hands out a target only when its
            // address is not empty.
            if (single.target) {
                n.status = PrintJobStatus::queued;
                queued << n.jobId;
            } else {
                n.status = PrintJobStatus::skipped;
                n.failureReason = FailureReason::noPrinter;
                n.remarks = QString::fromLatin1(kNoPrinterRemarks);
                skipped << n.jobId;
            }
            jobs.push_back(PrintJob::create(n));
        }
        // Without printed line ids or seen lines, persist takes its plain route: no order lines
        // are marked and none are compared.
        auto stored = persist(requestId, std::move(jobs), queued, skipped, failed);
        result = co_await std::move(stored);
    } catch (const std::exception& e) {
        AppErrors::report(e, tag, ErrorSeverity::critical);
        failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QString PrinterTarget::toString() const
{
    return QStringLiteral("PrinterTarget(%1, %2:%3, %4)").arg(printerId, ip).arg(port).arg(records::wireText(type));
}

// The public lookups forward to static coroutines that receive their values as parameters. Callers
// use a temporary, as in printers().resolveBill(), which is gone before the task is awaited, so a
// coroutine that still read members after suspending would touch a destroyed object.
QCoro::Task<std::optional<PrinterTarget>> PrinterResolver::resolveBill() { return billOf(&helper_, billPrinterId_, port_); }

QCoro::Task<std::optional<PrinterTarget>> PrinterResolver::resolveById(QString printerId, PrinterType type)
{
    return byIdOf(&helper_, port_, std::move(printerId), type);
}

QCoro::Task<std::optional<PrinterTarget>> PrinterResolver::defaultTarget() { return defaultOf(&helper_, port_); }

// Tries the configured bill printer first, then the default one. The fallback covers an id that is
// blank, no longer configured or without an address; a failed read of the printer list throws from
// byIdOf and does not fall back.
QCoro::Task<std::optional<PrinterTarget>> PrinterResolver::billOf(DatabaseHelper* helper, QString billPrinterId, int port)
{
    const QString id = billPrinterId.trimmed();
    if (!id.isEmpty()) {
        auto byId = byIdOf(helper, port, id, PrinterType::receipt);
        if (const std::optional<PrinterTarget> bill = co_await std::move(byId))
            co_return bill;
        qDebug().noquote() << QStringLiteral("[QUEUE] billPrinterId %1 unusable — falling back").arg(id);
    }
    auto fallback = defaultOf(helper, port);
    co_return co_await std::move(fallback);
}

// An error is thrown, while a printer that is missing or has a blank address gives an empty
// result, so callers can tell a database problem from a configuration gap.
QCoro::Task<std::optional<PrinterTarget>> PrinterResolver::byIdOf(DatabaseHelper* helper, int port, QString printerId, PrinterType type)
{
    data::PrinterRepository printers(*helper);
    const auto all = co_await printers.getPrinters();
    if (!all)
        throw std::runtime_error(all.error().message.toStdString());
    for (const PrinterModel& p : *all) {
        if (p.id.value_or(QString()) != printerId)
            continue;
        const QString ip = addressText(p.ipAddress).trimmed();
        // The search stops at the matching printer even without an address; no other printer is
        // tried under this id.
        if (ip.isEmpty())
            co_return std::nullopt;
        co_return PrinterTarget{printerId, ip, p.name, port, type};
    }
    qDebug().noquote() << QStringLiteral("[QUEUE] printer %1 no longer configured").arg(printerId);
    co_return std::nullopt;
}

// Unlike byIdOf, a failed read here counts as no printer, so the job is still stored, as skipped.
// A default printer without an address is passed over and the next one marked default is tried.
QCoro::Task<std::optional<PrinterTarget>> PrinterResolver::defaultOf(DatabaseHelper* helper, int port)
{
    data::PrinterRepository printers(*helper);
    const auto all = co_await printers.getPrinters();
    if (!all)
        co_return std::nullopt;
    for (const PrinterModel& p : *all) {
        if (!p.defaultPrinter.value_or(false))
            continue;
        const QString ip = addressText(p.ipAddress).trimmed();
        if (!ip.isEmpty())
            co_return PrinterTarget{p.id.value_or(QString()), ip, p.name, port, PrinterType::receipt};
    }
    co_return std::nullopt;
}

PrinterResolver PrintQueueManager::printers() const
{
    return PrinterResolver(helper_, billPrinterId ? billPrinterId() : QString(), printerPort);
}

// Overwrites the encoder name, type, action, order and target of `bill`; the other fields, such as
// the encoder and the restaurant, must be filled by the caller.
QCoro::Task<EnqueueResult> PrintQueueManager::enqueueBot(PrintAction action, QString orderId, SingleJob bill, bool history)
{
    bill.encoderName = history ? QStringLiteral("printHistoryBillFunction") : QStringLiteral("printBillFunction");
    bill.printType = PrintType::bot;
    bill.action = action;
    bill.orderId = orderId;
    auto resolving = printers().resolveBill();
    bill.target = co_await std::move(resolving);
    auto storing = enqueueSingle(std::move(bill));
    co_return co_await std::move(storing);
}

QCoro::Task<EnqueueResult> PrintQueueManager::enqueueAccountTicket(std::function<void(PayloadRecorder&)> encoder, QString encoderName)
{
    SingleJob job;
    job.encoder = std::move(encoder);
    job.encoderName = std::move(encoderName);
    job.printType = PrintType::bot;
    // These tickets carry neither an action nor an order id, so printing one does not raise any
    // order's bill count.
    job.action.reset();
    auto resolving = printers().resolveBill();
    job.target = co_await std::move(resolving);
    auto storing = enqueueSingle(std::move(job));
    co_return co_await std::move(storing);
}

QCoro::Task<EnqueueResult> PrintQueueManager::enqueuePaymentReceipt(std::function<void(PayloadRecorder&)> encoder, QString orderId,
                                                                    std::optional<QString> posOrderId)
{
    SingleJob job;
    job.encoder = std::move(encoder);
    // The log upload recognises a payment receipt by this exact name.
    job.encoderName = QStringLiteral("partial_payment_receipt");
    job.printType = PrintType::bot;
    job.action = PrintAction::settlementPaymentReceipt;
    job.orderId = orderId;
    job.posOrderId = std::move(posOrderId);
    auto resolving = printers().resolveBill();
    job.target = co_await std::move(resolving);
    auto storing = enqueueSingle(std::move(job));
    co_return co_await std::move(storing);
}

QCoro::Task<EnqueueResult> PrintQueueManager::enqueueSignatureTransactionReceipt(std::function<void(PayloadRecorder&)> encoder,
                                                                                 QString orderId)
{
    SingleJob job;
    job.encoder = std::move(encoder);
    job.encoderName = QStringLiteral("signature_transaction_receipt");
    job.printType = PrintType::bot;
    job.action = PrintAction::settlementPay;
    job.orderId = orderId;
    auto resolving = printers().resolveBill();
    job.target = co_await std::move(resolving);
    auto storing = enqueueSingle(std::move(job));
    co_return co_await std::move(storing);
}

QCoro::Task<EnqueueResult> PrintQueueManager::enqueueDrawer(std::function<void(PayloadRecorder&)> encoder, PrintAction action)
{
    SingleJob job;
    job.encoder = std::move(encoder);
    job.encoderName = QStringLiteral("openCashDrawer");
    job.printType = PrintType::drawer;
    job.action = action;
    // The drawer uses the printer marked as default and ignores the session's bill printer. The
    // cash-up report below does the same.
    auto resolving = printers().defaultTarget();
    job.target = co_await std::move(resolving);
    auto storing = enqueueSingle(std::move(job));
    co_return co_await std::move(storing);
}

QCoro::Task<EnqueueResult> PrintQueueManager::enqueueCashUp(std::function<void(PayloadRecorder&)> encoder)
{
    SingleJob job;
    job.encoder = std::move(encoder);
    job.encoderName = QStringLiteral("printCashUpFunction");
    job.printType = PrintType::cashUp;
    job.action = PrintAction::cashUp;
    auto resolving = printers().defaultTarget();
    job.target = co_await std::move(resolving);
    auto storing = enqueueSingle(std::move(job));
    co_return co_await std::move(storing);
}

// Stores all jobs of one request, then notifies, then wakes the worker. A storage error throws
// before either of the last two, so no notice and no wake-up can refer to jobs that do not exist.
QCoro::Task<EnqueueResult> PrintQueueManager::persist(QString requestId, std::vector<PrintJob> jobs,
                                                      QStringList queued, QStringList skipped, QStringList failed,
                                                      QStringList printedLineIds, QString orderId,
                                                      std::vector<data::KitchenLineSeen> linesSeen)
{
    if (jobs.empty())
        co_return EnqueueResult{};
    for (PrintJob& j : jobs)
        j.parentJobId = requestId;
    data::PrintJobRepository repo(helper_);
    DbStatus stored;
    // With seen lines, the jobs go in only if the order's lines still match what the tickets were
    // made from.
    if (linesSeen.empty()) {
        stored = co_await repo.enqueueAll(jobs, printedLineIds);
    } else {
        const DbResult<bool> asSeen = co_await repo.enqueueWhileLinesAsSeen(jobs, printedLineIds, orderId, std::move(linesSeen));
        // Three outcomes have to be kept apart: false means the lines changed and is a normal
        // answer for the caller to act on, an error is thrown further down, and true means stored.
        if (asSeen && !*asSeen) {
            qDebug().noquote() << "[QUEUE] the lines of order " + orderId + " changed while its kitchen tickets were made";
            EnqueueResult changed;
            changed.linesChanged = true;
            co_return changed;
        }
        stored = asSeen ? DbStatus() : DbStatus(asSeen.error());
    }
    if (!stored)
        throw std::runtime_error(("The print jobs could not be stored: " + stored.error().message).toStdString());
    EnqueueResult result{requestId, queued, skipped, failed};
    // A line that stands on several tickets is reported once.
    printedLineIds.removeDuplicates();
    result.markedLineIds = printedLineIds;
    qDebug().noquote() << "[QUEUE] enqueued " + result.toString();
    for (const PrintJob& j : jobs) {
        // Looks for the first skipped or failed job that the admin did not exclude, notifies for
        // it and leaves the loop. Three tickets without an address therefore give one notice, and
        // a batch with only excluded tickets gives none.
        const bool notable = skipped.contains(j.jobId) || failed.contains(j.jobId);
        if (notable && j.errorCode.value_or(QString()) != QLatin1String("EXCLUDED_BY_ADMIN")) {
            if (notifyFailure)
                notifyFailure(j);
            break;
        }
    }
    // Comes after the store step so that the worker finds the rows when it looks. Skipped and
    // failed jobs alone give it nothing to send.
    if (!queued.isEmpty() && kickWorker)
        kickWorker();
    co_return result;
}

// Prefers the yearly invoice number when it is wanted and present, otherwise the order's orderId1
// value. If the two are "24-7" and "981", showYear gives "24-7" and its absence "981". A blank
// order id, an unknown order or a failed read gives no value, so the lack of a number does not
// stop the print.
QCoro::Task<std::optional<QString>> PrintQueueManager::resolveBackendOrderId(QString orderId, bool showYear)
{
    if (orderId.trimmed().isEmpty())
        co_return std::nullopt;
    namespace O = db::OrderTable;
    auto job = [orderId](SqliteConnection& c) { return data::readOrderRow(c, orderId); };
    const DbResult<std::optional<DbRow>> rows = co_await data::runJob(helper_, std::move(job));
    if (!rows) {
        AppErrors::report(rows.error().message, {}, QStringLiteral("PrintQueueManager._resolveBackendOrderId"),
                          ErrorSeverity::expected);
        co_return std::nullopt;
    }
    if (!rows->has_value())
        co_return std::nullopt;
    const QString fy = (*rows)->value(QLatin1String(O::fyInvoiceNumber)).toString().trimmed();
    const QString id1 = (*rows)->value(QLatin1String(O::orderId1)).toString().trimmed();
    if (showYear && !fy.isEmpty())
        co_return fy;
    if (!id1.isEmpty())
        co_return id1;
    co_return std::nullopt;
}

namespace {
// Must equal the code enqueueKotImpl writes on excluded tickets.
const QString kExcludedCode = QStringLiteral("EXCLUDED_BY_ADMIN");
// PrintJobEffects::isReprint looks for this same prefix, trailing space included.
const QString kReprintOf = QStringLiteral("reprint of ");
const QString kReprintTag = QStringLiteral("PrintQueueManager.reprintKotJob");

void logReprint(const PrintJob& old, const QString& newId, const QString& printer, const QString& ip)
{
    qDebug().noquote() << QStringLiteral("[QUEUE] reprint of %1 queued as %2 on %3 (%4)").arg(old.jobId, newId, printer, ip);
}
}  // namespace

// Unlike the enqueue methods, this one does not pass errors on: an exception is reported and
// becomes a refusal with the reason `error`, so the caller has one result type to handle.
QCoro::Task<ReprintOutcome> PrintQueueManager::reprintKotJob(QString jobId)
{
    ReprintOutcome outcome{std::nullopt, ReprintRefusal::error};
    try {
        auto reprint = reprintImpl(jobId);
        outcome = co_await std::move(reprint);
    } catch (const std::exception& e) {
        AppErrors::report(e, kReprintTag, ErrorSeverity::recoverable);
        outcome = ReprintOutcome{std::nullopt, ReprintRefusal::error};
    }
    co_return outcome;
}

// Checks the stored job first, each check with its own refusal, and only then resolves the printer
// and builds a new job. The old row is left as it is.
QCoro::Task<ReprintOutcome> PrintQueueManager::reprintImpl(QString jobId)
{
    {
        data::PrintJobRepository repo(helper_);
        const auto found = co_await repo.findById(jobId);
        if (!found || !*found)
            co_return ReprintOutcome{std::nullopt, ReprintRefusal::notFound};
        // Refers into `found`, which has to stay in place until the last use of `old`, across the
        // awaits below.
        const PrintJob& old = **found;
        if (old.printType != PrintType::kot)
            co_return ReprintOutcome{std::nullopt, ReprintRefusal::notKot};
        if (old.errorCode.value_or(QString()) == kExcludedCode)
            co_return ReprintOutcome{std::nullopt, ReprintRefusal::excludedByAdmin};
        if (!old.payload || old.payload->isEmpty())
            co_return ReprintOutcome{std::nullopt, ReprintRefusal::noPayload};
        if (old.printerId.value_or(QString()).isEmpty())
            co_return ReprintOutcome{std::nullopt, ReprintRefusal::noPrinter};
        // The printer as configured now.
        auto resolving = printers().resolveById(*old.printerId, old.printerType);
        const std::optional<PrinterTarget> printer = co_await std::move(resolving);
        if (!printer)
            co_return ReprintOutcome{std::nullopt, ReprintRefusal::noPrinter};
        const QString ip = printer->ip;

        const qint64 now = Clock::instance().nowMs();
        PrintJob::NewJob n;
        fillRequester(n, requester ? requester() : PrintRequester{});
        // This action makes isReprint true, so if the duplicate fails, the marks on the order's
        // lines stay as they are.
        n.action = PrintAction::settlementDuplicateKot;
        n.encoderName = old.encoderName.value_or(QString());
        n.jobId = newUuid();
        n.now = micro(now);
        n.orderId = old.orderId;
        n.posOrderId = old.posOrderId;
        n.payload = withDuplicateKotBanner(*old.payload);
        n.printType = PrintType::kot;
        n.printedLines = old.printedLines;
        n.printerId = old.printerId;
        n.printerIp = ip;
        n.printerName = printer->name;
        n.printerPort = printer->port;
        n.printerType = old.printerType;
        n.storeId = old.storeId;
        n.remarks = kReprintOf + old.jobId;
        n.restaurantId = old.restaurantId;
        n.copies = old.copies;
        n.itemIds = old.itemIds ? old.itemIds : records::List<QString>();
        n.itemKeys = old.itemKeys;
        n.kotId = old.kotId;
        n.tableId = old.tableId;
        n.tokenNo = old.tokenNo;
        const QString requestId = newUuid();
        std::vector<PrintJob> jobs;
        jobs.push_back(PrintJob::create(n));
        QStringList queuedIds;
        queuedIds << n.jobId;
        // No printed line ids are passed, since a duplicate marks nothing.
        const EnqueueResult stored = co_await persist(requestId, std::move(jobs), queuedIds, QStringList(), QStringList());
        if (stored.isEmpty())
            co_return ReprintOutcome{std::nullopt, ReprintRefusal::notFound};
        logReprint(old, n.jobId, printer->name.value_or(old.printerId.value_or(QString())), ip);
        co_return ReprintOutcome{n.jobId, std::nullopt};
    }
}

// Accepts the stamp as a number or as text with blanks around it. NULL, empty text and anything
// that is not a whole number become 0, which ensure treats as not stamped.
qint64 KotPunchStamp::parse(const DbValue& value)
{
    if (value.type() == DbValue::Type::Integer)
        return value.toInt(0);
    bool ok = false;
    const qint64 n = value.toString().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// Gives every line without a punch time the same stamp, both in `lines` and in the database, and
// returns the latest time among them. With stored stamps 100 and none, and stampMs 250, the second
// line gets 250 and the result is 250; had the first been 300, the result would be 300. If all
// lines are stamped, nothing is written and stampMs plays no part.
QCoro::Task<qint64> KotPunchStamp::ensure(DatabaseHelper& helper, std::vector<DbRow>& lines, qint64 stampMs)
{
    if (lines.empty())
        co_return 0;
    namespace I = db::OrderItemTable;
    qint64 largest = 0;
    QStringList toStamp;
    bool anyUnstamped = false;
    for (DbRow& line : lines) {
        const qint64 p = parse(line.value(QLatin1String(I::punchAt)));
        if (p >= 1) {
            largest = std::max(largest, p);
            continue;
        }
        anyUnstamped = true;
        const QString id = line.value(QLatin1String(I::localItemId)).toString();
        if (!id.isEmpty())
            toStamp << id;
        // The row in memory is set as text, the same form the database receives. A line without an
        // id gets its stamp here only, because there is no key to update it by.
        line.set(QLatin1String(I::punchAt), QString::number(stampMs));
    }
    if (!toStamp.isEmpty()) {
        const QString stamp = QString::number(stampMs);
        auto job = [stamp, toStamp](SqliteConnection& c) { return data::OrderPrintMarksRepository::stampPunch(c, toStamp, stamp); };
        const DbStatus done = co_await data::runTransaction(helper, std::move(job));
        if (!done)
            throw std::runtime_error(done.error().message.toStdString());
        qDebug().noquote() << QStringLiteral("[QUEUE] stamped punchAt=%1 on %2 item(s)").arg(stampMs).arg(toStamp.size());
    }
    co_return anyUnstamped ? std::max(largest, stampMs) : largest;
}

// The banner is put at the very front, so the first 256 bytes are enough, and the same words
// further down a ticket do not count.
bool payloadHasDuplicateKotBanner(const QByteArray& payload)
{
    return payload.left(256).contains("DUPLICATE KOT");
}

// Safe to repeat: a reprint of a reprint keeps its single banner, and an empty payload stays
// empty.
QByteArray withDuplicateKotBanner(const QByteArray& payload)
{
    if (payload.isEmpty() || payloadHasDuplicateKotBanner(payload))
        return payload;
    PosStyles s;
    s.bold = true;
    s.align = PosAlign::center;
    // The reset between banner and ticket ends the bold, centred style, which would otherwise
    // carry over into the old bytes.
    return PrintText::newGenerator().textSafe(QStringLiteral("DUPLICATE KOT"), s) + EscPosGenerator::reset() + payload;
}

}  // namespace tabrune::kitchen
