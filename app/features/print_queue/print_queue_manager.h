#pragma once
// The print queue: every kitchen ticket becomes one stored print job carrying its finished
// ESC/POS bytes; the worker sends them later. The queue never talks to a printer.

#include "core/database/database_helper.h"
#include "domain/entities/print/print_job.h"
#include "features/kitchen_ticket/kot_encoder.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tabrune::kitchen {

struct EnqueueResult {
    std::optional<QString> requestId;
    QStringList queued;
    QStringList skipped;
    QStringList failed;
    // Per ticket handed in, in order: the status its job was stored with; none when the ticket
    // was suppressed as a duplicate of one already queued or printed.
    std::vector<std::optional<records::print::PrintJobStatus>> ticketStatus;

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
    records::print::PrintAction action = records::print::PrintAction::cartPlaceOrder;
    qint64 copies = 1;
    QString tillName;
    std::optional<QString> kotId;
    QString orderId;
    Json kotStyle;
    Json showPaymentStamp;
    std::optional<QString> restaurantId;
    bool showYearInvoiceNumber = false;
    bool suppressDuplicates = true;
    std::vector<PreparedTicket> tickets;
    std::optional<QString> tableId;
    std::optional<QString> tokenNo;
};

// Who asks: taken from the session on every enqueue.
struct PrintRequester {
    QString posId;
    QString deviceId;
    QString deviceName;
    QString createdBy;
    QString employeeName;
    QString appVersion;
};

class PrintQueueManager {
public:
    static constexpr const char* kKotEncoder = "printKOTFunction";

    explicit PrintQueueManager(DatabaseHelper& helper);
    static PrintQueueManager& instance();

    // Stores one job per ticket (all in one transaction). A copy count below 1 prints one copy.
    // Throws after reporting when the jobs cannot be stored.
    QCoro::Task<EnqueueResult> enqueueKotTickets(KotBatch batch);

    // Queues a stored kitchen ticket again, with the "DUPLICATE KOT" banner in front. Never throws.
    QCoro::Task<ReprintOutcome> reprintKotJob(QString jobId);

    // Stamps unstamped lines' "punchAt" with `stampMs` (in the rows and the database); the
    // largest punch time, 0 for no lines.
    QCoro::Task<qint64> ensurePunchStamp(std::vector<DbRow>& lines, qint64 stampMs);
    static qint64 parsePunch(const DbValue& value);

    // Called after every store that stored anything: wakes the worker. Defaults to the
    // registered print queue worker.
    std::function<void()> kickWorker;
    // Who the jobs are recorded for; defaults to the session and the application version.
    std::function<PrintRequester()> requester;
    // Called with the first skipped or failed job of a request (not excluded tickets).
    std::function<void(const records::print::PrintJob&)> notifyFailure;

    static inline std::function<QString()> appVersionText;

private:
    QCoro::Task<EnqueueResult> persist(QString requestId, std::vector<records::print::PrintJob> jobs,
                                       QStringList queued, QStringList skipped, QStringList failed);
    QCoro::Task<EnqueueResult> enqueueKotImpl(KotBatch batch);
    QCoro::Task<ReprintOutcome> reprintImpl(QString jobId);
    QCoro::Task<std::optional<QString>> resolveBackendOrderId(QString orderId, bool showYearInvoiceNumber);

    DatabaseHelper& helper_;
};

// The "DUPLICATE KOT" banner: found in the first 256 bytes; added in front unless present.
bool payloadHasDuplicateKotBanner(const QByteArray& payload);
QByteArray withDuplicateKotBanner(const QByteArray& payload);

QString newUuid();
// A printer address as kept (text in practice); empty for none.
QString addressText(const Json& v);

}  // namespace tabrune::kitchen
