#pragma once
// The print queue: every kitchen ticket becomes one stored print job carrying its finished
// ESC/POS bytes; the worker sends them later. The queue never talks to a printer.

#include "core/config/client_config.h"
#include "core/database/database_helper.h"
#include "data/repositories/kitchen_ticket_repository.h"
#include "domain/entities/print/print_job.h"
#include "features/print_queue/kot_ticket.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tabrune::kitchen {

class PrintFailureToast;

struct EnqueueResult {
    std::optional<QString> requestId;
    QStringList queued;
    QStringList skipped;
    QStringList failed;
    // Per ticket handed in, in order: the status its job was stored with; none when the ticket
    // was suppressed as a duplicate of one already queued or printed.
    std::vector<std::optional<records::print::PrintJobStatus>> ticketStatus;
    // The kitchen lines marked printed with the jobs (a batch that marks its lines).
    QStringList markedLineIds;
    // A line of the batch changed (or was printed) after its tickets were made: nothing stored.
    bool linesChanged = false;

    QStringList jobIds() const { return queued + skipped + failed; }
    bool isEmpty() const { return jobIds().isEmpty(); }
    QString toString() const;
};

enum class ReprintRefusal { notFound, notKot, excludedByAdmin, noPayload, noPrinter, error };

struct ReprintOutcome {
    std::optional<QString> jobId;
    std::optional<ReprintRefusal> refusal;
};

// The kitchen-ticket batch as the ticket builder hands it over.
struct KotBatch {
    std::optional<records::print::PrintAction> action = records::print::PrintAction::cartPlaceOrder;  // none: asked for by no action
    qint64 copies = 1;
    QString tillName;
    std::optional<QString> kotId;
    QString orderId;
    Json kotStyle;
    Json showPaymentStamp;
    std::optional<QString> restaurantId;
    bool showYearInvoiceNumber = false;
    bool suppressDuplicates = true;
    // The lines of the tickets whose jobs are stored (and of the tickets the admin excluded) are
    // marked printed with the jobs, in one write: a reprint marks nothing.
    bool marksLinesPrinted = false;
    // False: of the stored jobs only the excluded tickets' lines are marked at once; the others
    // are marked by the worker once their jobs print (the back office's requested batches).
    bool marksQueuedLines = true;
    // The order's lines the tickets were made from, as they were read: the jobs are stored only
    // while each is still so (none: not checked).
    std::vector<data::KitchenLineSeen> linesSeen;
    std::vector<PreparedTicket> tickets;
    std::optional<QString> tableId;
    std::optional<QString> tokenNo;
    // The tickets' encoder: the kitchen ticket's (kitchen::KOTBuilder::printKOTFunction). None: every ticket is an
    // encode failure.
    KotEncoder encode = nullptr;
};

// The recording printer of one job's encode step: collects the ESC/POS bytes of the job's
// tickets and carries the job id that the footer prints.
class PayloadRecorder {
public:
    explicit PayloadRecorder(QString jobId) : jobId_(std::move(jobId)) {}
    const QString& jobId() const { return jobId_; }
    // Appends a copy of one ticket's bytes and counts the ticket.
    void printTicket(const QByteArray& bytes)
    {
        bytes_ += bytes;
        ++tickets_;
    }
    int ticketCount() const { return tickets_; }
    const QByteArray& bytes() const { return bytes_; }

private:
    QString jobId_;
    QByteArray bytes_;
    int tickets_ = 0;
};

// Where a single job goes: one configured network printer.
struct PrinterTarget {
    QString printerId;
    QString ip;
    std::optional<QString> name;
    int port = 9100;
    records::print::PrinterType type = records::print::PrinterType::receipt;
    // "PrinterTarget(p1, 10.0.0.9:9100, RECEIPT)"
    QString toString() const;
    // One printer is one target, whatever its address.
    bool operator==(const PrinterTarget& other) const { return printerId == other.printerId; }
};

// Turns the till's printer settings into a target: the bill printer, a printer by its id, the
// default printer. A printer without an address is no target.
class PrinterResolver {
public:
    // `billPrinterId`: the till's bill printer (empty: none chosen); `port`: the port of every
    // target (network receipt printers listen on 9100).
    PrinterResolver(DatabaseHelper& helper, QString billPrinterId, int port = 9100)
        : helper_(helper), billPrinterId_(std::move(billPrinterId)), port_(port)
    {
    }
    // The bill printer when it is configured with an address, otherwise the default printer.
    QCoro::Task<std::optional<PrinterTarget>> resolveBill();
    // The configured printer `printerId` with the given type; none when it is no longer
    // configured or has no address.
    QCoro::Task<std::optional<PrinterTarget>> resolveById(QString printerId, records::print::PrinterType type);
    // The printer flagged default that has an address (the drawer and the cash-up print there).
    QCoro::Task<std::optional<PrinterTarget>> defaultTarget();
    // Each of the three takes what it needs of the resolver when it is called, so a resolver made
    // for one call (`queue.printers().resolveBill()`) may go before the answer comes.

private:
    static QCoro::Task<std::optional<PrinterTarget>> billOf(DatabaseHelper* helper, QString billPrinterId, int port);
    static QCoro::Task<std::optional<PrinterTarget>> byIdOf(DatabaseHelper* helper, int port, QString printerId,
                                                            records::print::PrinterType type);
    static QCoro::Task<std::optional<PrinterTarget>> defaultOf(DatabaseHelper* helper, int port);

    DatabaseHelper& helper_;
    QString billPrinterId_;
    int port_;
};

// The store the jobs are printed for, as the cart holds it now.
struct QueueRestaurant {
    std::optional<QString> uuid;
    bool showYearInvoiceNumber = false;
};

// One job that is not a kitchen ticket (bills, receipts, the drawer kick): its encoder runs
// once, now, with a fresh recorder; a throw or no ticket makes the job an encode failure. The
// queue's single-job operations fill in its name, type, action and printer.
struct SingleJob {
    std::function<void(PayloadRecorder&)> encoder;
    QString encoderName;
    records::print::PrintType printType = records::print::PrintType::bot;
    std::optional<records::print::PrintAction> action = records::print::PrintAction::settlementPay;
    std::optional<QString> restaurantId;
    std::optional<PrinterTarget> target;
    std::optional<QString> orderId;
    std::optional<QString> posOrderId;
    std::optional<records::List<QString>> printedLines;
    bool showYearInvoiceNumber = false;
};

// The remarks of a single job stored without a printer.
inline constexpr const char* kNoPrinterRemarks = "no printer configured";

// Who asks: taken from the session on every enqueue.
struct PrintRequester {
    QString posId;
    QString deviceId;
    QString deviceName;
    QString createdBy;
    QString employeeName;
    QString appVersion;
};

// The punch time of the lines of a kitchen-ticket batch.
struct KotPunchStamp {
    // A punch time as a number: an integer as it is, a text trimmed and read; 0 when missing or
    // not a number.
    static qint64 parse(const DbValue& value);
    // Stamps unstamped lines' "punchAt" with `stampMs` (in the rows and, by localItemId, the
    // database in one transaction); the largest punch time, 0 for no lines. Throws when the
    // stamp cannot be written.
    static QCoro::Task<qint64> ensure(DatabaseHelper& helper, std::vector<DbRow>& lines, qint64 stampMs);
};

class PrintQueueManager {
public:
    static constexpr const char* kKotEncoder = "printKOTFunction";

    // `failures` (when given) hears of the first skipped or failed job of a request;
    // `appVersionText` is the till's version the jobs record ("4.0.9+75"); `restaurant` the store
    // of the running start (none: the jobs that are not bills name no restaurant).
    explicit PrintQueueManager(DatabaseHelper& helper, PrintFailureToast* failures = nullptr,
                               QString appVersionText = builtAppVersion(), std::function<QueueRestaurant()> restaurant = {});
    PrintFailureToast* failureNotice() const { return failures_; }

    // Stores one job per ticket (all in one transaction). A copy count below 1 prints one copy.
    // Throws after reporting when the jobs cannot be stored.
    QCoro::Task<EnqueueResult> enqueueKotTickets(KotBatch batch);

    // The single jobs, each encoded now and stored QUEUED for its printer, SKIPPED ("no printer
    // configured", NO_PRINTER) without one, FAILED when its encoder throws or records nothing.
    // Each throws after reporting when the job cannot be stored.
    //
    // A bill of the order on the bill printer: "printBillFunction", or "printHistoryBillFunction"
    // for a past order's (`history`). `bill` carries its encoder and what the job records of the
    // receipt (restaurant, POS order number, printed lines).
    QCoro::Task<EnqueueResult> enqueueBot(records::print::PrintAction action, QString orderId, SingleJob bill, bool history = false);
    // An account ticket on the bill printer, under the encoder name given ("account_payment_receipt",
    // "account_summary", "all_accounts_summary").
    QCoro::Task<EnqueueResult> enqueueAccountTicket(std::function<void(PayloadRecorder&)> encoder, QString encoderName);
    // A part-payment receipt ("partial_payment_receipt") of the order on the bill printer.
    QCoro::Task<EnqueueResult> enqueuePaymentReceipt(std::function<void(PayloadRecorder&)> encoder, QString orderId,
                                                     std::optional<QString> posOrderId);
    // An EFTPOS signature receipt ("signature_transaction_receipt") of the order on the bill printer.
    QCoro::Task<EnqueueResult> enqueueSignatureTransactionReceipt(std::function<void(PayloadRecorder&)> encoder, QString orderId);
    // A cash-drawer kick ("openCashDrawer") on the default printer.
    QCoro::Task<EnqueueResult> enqueueDrawer(std::function<void(PayloadRecorder&)> encoder, records::print::PrintAction action);
    // The cash-up ticket ("printCashUpFunction") on the default printer.
    QCoro::Task<EnqueueResult> enqueueCashUp(std::function<void(PayloadRecorder&)> encoder);

    // The till's printers as they are configured now.
    PrinterResolver printers() const;

    // The till's bill printer id; defaults to the session's.
    std::function<QString()> billPrinterId;
    // The port of the resolved printers (network receipt printers listen on 9100).
    int printerPort = 9100;

    // Queues a stored kitchen ticket again, with the "DUPLICATE KOT" banner in front. Never throws.
    QCoro::Task<ReprintOutcome> reprintKotJob(QString jobId);

    // The database the queue and its punch stamps are written to.
    DatabaseHelper& database() const { return helper_; }

    // Called after every store that stored anything: wakes the worker (the start hands in its
    // print queue worker's kick; unset, the worker finds the job at its next heartbeat).
    std::function<void()> kickWorker;
    // Who the jobs are recorded for; defaults to the session and `appVersionText`.
    std::function<PrintRequester()> requester;
    // Called with the first skipped or failed job of a request (not excluded tickets).
    std::function<void(const records::print::PrintJob&)> notifyFailure;

private:
    QCoro::Task<EnqueueResult> enqueueSingle(SingleJob job);
    QCoro::Task<EnqueueResult> persist(QString requestId, std::vector<records::print::PrintJob> jobs,
                                       QStringList queued, QStringList skipped, QStringList failed,
                                       QStringList printedLineIds = {}, QString orderId = {},
                                       std::vector<data::KitchenLineSeen> linesSeen = {});
    QCoro::Task<EnqueueResult> enqueueKotImpl(KotBatch batch);
    QCoro::Task<ReprintOutcome> reprintImpl(QString jobId);
    QCoro::Task<std::optional<QString>> resolveBackendOrderId(QString orderId, bool showYearInvoiceNumber);

    DatabaseHelper& helper_;
    PrintFailureToast* failures_ = nullptr;
    std::function<QueueRestaurant()> restaurant_;
};

// The "DUPLICATE KOT" banner: found in the first 256 bytes; added in front unless present.
bool payloadHasDuplicateKotBanner(const QByteArray& payload);
QByteArray withDuplicateKotBanner(const QByteArray& payload);

QString newUuid();
// A printer address as kept (text in practice); empty for none.
QString addressText(const Json& v);

}  // namespace tabrune::kitchen
