/*
 * Sends pending payment log rows to the back office in batches and marks those the server names in
 * its answer. The worker's cycle calls runOnce, which goes through guarded to drain; drain loads a
 * batch, uploads it and marks the accepted rows before asking for the next. The outcome travels
 * back up and decides how long the worker waits. A row that is not acknowledged is not marked, so
 * it can be sent again. flushBeforeLogout takes the same path through the shared service, but
 * without the online check and with its own batch limit.
 */
#include "features/payment_log/payment_log_sync.h"

#include "core/errors/app_errors.h"
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "data/api/back_office_api.h"
#include "features/print_queue/print_log_sync.h"
#include "features/till_sync/master_pos.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <set>
#include <stdexcept>

namespace tabrune::paymentlog {

using Json = nlohmann::ordered_json;

// ---------------------------------------------------------------------------------------
// Answer and result

PaymentLogSyncResponse PaymentLogSyncResponse::permanent(QString message)
{
    PaymentLogSyncResponse r;
    r.retryable = false;
    r.message = std::move(message);
    return r;
}

PaymentLogSyncResponse PaymentLogSyncResponse::unavailable(QString message)
{
    PaymentLogSyncResponse r;
    r.retryable = true;
    r.message = std::move(message);
    return r;
}

QString PaymentLogSyncResponse::toString() const
{
    QString text = QStringLiteral("PaymentLogSyncResponse(accepted: %1, retryable: %2")
                       .arg(acceptedIds.size())
                       .arg(retryable ? QStringLiteral("true") : QStringLiteral("false"));
    if (message)
        text += QStringLiteral(", ") + *message;
    return text + QLatin1Char(')');
}

// The purge count is added only to the idle and uploaded texts. A partial run with 3 of 5 rows
// reads "3/5 row(s) accepted".
QString PaymentLogSyncResult::summary() const
{
    const QString purgedText = purged >= 1 ? QStringLiteral(", purged %1").arg(purged) : QString();
    switch (outcome) {
    case PaymentLogSyncOutcome::idle:
        return QStringLiteral("payment log sync: nothing pending") + purgedText;
    case PaymentLogSyncOutcome::uploaded:
        return QStringLiteral("payment log sync: %1 row(s) uploaded").arg(uploaded) + purgedText;
    case PaymentLogSyncOutcome::partial:
        return QStringLiteral("payment log sync: %1/%2 row(s) accepted — rest left PENDING").arg(uploaded).arg(attempted) +
               (message ? QStringLiteral(" (") + *message + QLatin1Char(')') : QString());
    case PaymentLogSyncOutcome::offline:
        return QStringLiteral("payment log sync: offline, nothing attempted");
    case PaymentLogSyncOutcome::retryable:
        return QStringLiteral("payment log sync failed after %1 row(s)").arg(uploaded) +
               (message ? QStringLiteral(": ") + *message : QString());
    case PaymentLogSyncOutcome::permanent:
        return QStringLiteral("payment log sync rejected") + (message ? QStringLiteral(": ") + *message : QString()) +
               QStringLiteral(" — rows kept");
    }
    return {};
}

// ---------------------------------------------------------------------------------------
// Posting a batch

namespace {

// Walks the answer at any depth, so the ids may stand in a plain list or inside objects. With a, b
// and c sent, {"ok":["a"],"rows":[{"id":"b"},{"id":"a"}]} yields a and b. Only strings count; an
// id returned as a JSON number is passed over.
void collectTexts(const Json& value, const std::set<QString>& wanted, std::set<QString>& seen, QStringList& out)
{
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        // The order matters: only a wanted text is entered in seen, and a repeated one fails the
        // insert and is not listed twice.
        if (wanted.count(text) && seen.insert(text).second)
            out << text;
    } else if (value.is_array() || value.is_object()) {
        for (const Json& element : value)  // for a map: its values, never its keys
            collectTexts(element, wanted, seen, out);
    }
}

}  // namespace

// The result holds no foreign ids and no duplicates. drain relies on that, as it compares the
// number of ids with the batch size; a repeated id would otherwise hide a row that was not
// accepted.
QStringList HttpPaymentLogSyncApi::acceptedIds(const Json& answer, const std::vector<PaymentTransactionLog>& sent)
{
    std::set<QString> wanted;
    for (const PaymentTransactionLog& row : sent)
        wanted.insert(row.logId);
    std::set<QString> seen;
    QStringList out;
    collectTexts(answer, wanted, seen, out);
    return out;
}

PaymentLogSyncResponse HttpPaymentLogSyncApi::read(const ApiResponse& answer, const std::vector<PaymentTransactionLog>& sent)
{
    const int status = answer.statusCode;
    if (status >= 200 && status < 300) {
        PaymentLogSyncResponse r;
        r.acceptedIds = acceptedIds(answer.data, sent);
        // A success status alone proves nothing about the rows, so without a single known id the
        // batch is to be tried again.
        if (r.acceptedIds.isEmpty())
            return PaymentLogSyncResponse::unavailable(QStringLiteral("HTTP %1 acknowledged no log ids").arg(status));
        return r;
    }
    // Any 4xx ends as a rejection, 401 and 429 included. Other positive codes outside 2xx, such as
    // 302 or 503, fall to the retryable answer below.
    if (status >= 400 && status < 500)
        return PaymentLogSyncResponse::permanent(QStringLiteral("HTTP %1").arg(status));
    if (status > 0)
        return PaymentLogSyncResponse::unavailable(QStringLiteral("HTTP %1").arg(status));
    // Not sent, timed out or failed on the way: the client's own words.
    return PaymentLogSyncResponse::unavailable(answer.message.isEmpty() ? QStringLiteral("request failed") : answer.message);
}

// The batch is held by value because read() still needs it after the awaits, to match the answer
// against what was sent.
QCoro::Task<PaymentLogSyncResponse> HttpPaymentLogSyncApi::upload(std::vector<PaymentTransactionLog> batch)
{
    if (batch.empty()) {
        PaymentLogSyncResponse none;
        none.retryable = false;
        co_return none;
    }
    Session& session = Session::instance();
    if (!session.isLoaded)
        co_await session.load();
    // Nothing is sent without a token. The answer is retryable, so the rows wait for a later run.
    if (session.authToken.isEmpty())
        co_return PaymentLogSyncResponse::unavailable(QStringLiteral("no auth token"));
    Json logs = Json::array();
    for (const PaymentTransactionLog& row : batch)
        logs.push_back(row.toJson());
    Json body = Json::object();
    body["logs"] = std::move(logs);
    const ApiResponse answer = co_await LogUploadApi::instance().syncPaymentGatewayLogs(std::move(body));
    co_return read(answer, batch);
}

// ---------------------------------------------------------------------------------------
// One run

PaymentLogSyncService& PaymentLogSyncService::instance()
{
    static PaymentLogSyncService service(PaymentLogService::instance(), std::make_unique<HttpPaymentLogSyncApi>());
    return service;
}

PaymentLogSyncService::PaymentLogSyncService(PaymentLogService& log, std::unique_ptr<PaymentLogSyncApi> api)
    : log_(log), api_(std::move(api))
{
    // NetworkGate is tested first, so canSyncNow() is not called before the gate exists. guarded()
    // takes an empty function as online.
    online = [] { return NetworkGate::instance() != nullptr && till_sync::MasterPos::canSyncNow(); };
}

// Stops early on the first batch that is not fully accepted and marked, so the same rows are not
// sent again within one run. Database errors are thrown for guarded() to turn into a result.
QCoro::Task<PaymentLogSyncResult> PaymentLogSyncService::drain(int maxBatches, int purged)
{
    PaymentLogSyncResult result;
    result.purged = purged;
    for (int batchNo = 0; batchNo < maxBatches; ++batchNo) {
        auto due = co_await log_.pending();
        if (!due)
            throw std::runtime_error(due.error().message.toStdString());
        std::vector<PaymentTransactionLog> batch = std::move(*due);
        if (batch.empty())
            break;
        // The batch is passed on without a move, because markSynced needs the same rows
        // afterwards.
        const PaymentLogSyncResponse response = co_await api_->upload(batch);
        qint64 marked = 0;
        if (!response.acceptedIds.isEmpty()) {
            // Done before the shortfall check, so the accepted part of a batch is kept even when
            // the run stops there.
            auto done = co_await log_.markSynced(batch, response.acceptedIds);
            if (!done)
                throw std::runtime_error(done.error().message.toStdString());
            marked = *done;
            result.uploaded += static_cast<int>(response.acceptedIds.size());
        }
        result.attempted += static_cast<int>(batch.size());
        const qsizetype acknowledged = response.acceptedIds.size();
        if (acknowledged < static_cast<qsizetype>(batch.size())) {
            result.message = response.message;
            // Judges the last batch alone, while the counts cover the whole run. If 50 of 50 rows
            // go through and then 0 of 20, the outcome is retryable or permanent with 50 uploaded
            // and 70 attempted.
            if (acknowledged > 0)
                result.outcome = PaymentLogSyncOutcome::partial;
            else
                result.outcome = response.retryable ? PaymentLogSyncOutcome::retryable : PaymentLogSyncOutcome::permanent;
            co_return result;
        }
        if (marked < acknowledged) {
            // Rows written to while the batch was out stay pending: the next run sends them
            // again, instead of this run chasing a transaction that is still being logged.
            result.outcome = PaymentLogSyncOutcome::partial;
            // With 20 rows acknowledged and 18 marked, this reads "2 row(s) changed while
            // uploading".
            result.message = QStringLiteral("%1 row(s) changed while uploading").arg(acknowledged - marked);
            co_return result;
        }
        // A zero timer hands control back to the event loop between batches, so a long backlog
        // does not hold up the screen.
        QTimer turn;
        turn.setSingleShot(true);
        turn.start(0);
        co_await turn;
    }
    // Also reached when the batch limit is used up, so uploaded does not mean that nothing is
    // pending.
    result.outcome = result.attempted > 0 ? PaymentLogSyncOutcome::uploaded : PaymentLogSyncOutcome::idle;
    co_return result;
}

// Wraps a run so that a std::exception from the purge or the upload comes back as a retryable
// result. viaGate selects both the online check and the batch limit.
QCoro::Task<PaymentLogSyncResult> PaymentLogSyncService::guarded(bool viaGate, QString tag)
{
    QString failure;
    try {
        // Comes before the online check because it works on the local log only, so old rows are
        // cleared while offline too.
        const int purged = static_cast<int>(co_await log_.purgeOldSynced());
        if (viaGate && online && !online()) {
            PaymentLogSyncResult offline;
            offline.outcome = PaymentLogSyncOutcome::offline;
            offline.purged = purged;
            co_return offline;
        }
        auto run = drain(viaGate ? kBatchesPerRun : kBatchesPerFlush, purged);
        // Awaited inside the try block, so that what drain throws is caught here.
        co_return co_await std::move(run);
    } catch (const std::exception& error) {
        AppErrors::report(error, tag, ErrorSeverity::recoverable);
        failure = QString::fromUtf8(error.what());
    }
    PaymentLogSyncResult failed;
    failed.outcome = PaymentLogSyncOutcome::retryable;
    failed.message = failure;
    co_return failed;
}

QCoro::Task<PaymentLogSyncResult> PaymentLogSyncService::runOnce()
{
    co_return co_await guarded(true, QStringLiteral("PaymentLogSyncService.runOnce"));
}

QCoro::Task<PaymentLogSyncResult> PaymentLogSyncService::flushAll()
{
    co_return co_await guarded(false, QStringLiteral("PaymentLogSyncService.flushAll"));
}

// ---------------------------------------------------------------------------------------
// Worker

PaymentLogSyncWorker::PaymentLogSyncWorker(PaymentLogSyncService* service)
    : service_(service ? service : &PaymentLogSyncService::instance())
{
}

// Timer, listener and a suspended cycle each hold their own copy of the alive_ pointer. Clearing
// the flag tells them that the worker is gone, without their touching it.
PaymentLogSyncWorker::~PaymentLogSyncWorker()
{
    *alive_ = false;
    stop();
}

void PaymentLogSyncWorker::start()
{
    if (started_)
        return;
    // Must be set before cycle(), which returns at once when the worker is not started.
    started_ = true;
    armTimer(kIntervalMs);
    armConnectivity();
    cycle();
}

// A cycle already waiting on an upload is not cut off; it finishes, sees started_ false and arms
// no new timer.
void PaymentLogSyncWorker::stop()
{
    if (!started_)
        return;
    timer_.reset();
    canSyncWatch_.reset();
    started_ = false;
}

QCoro::Task<PaymentLogSyncResult> PaymentLogSyncWorker::flushBeforeLogout()
{
    co_return co_await PaymentLogSyncService::instance().flushAll();
}

void PaymentLogSyncWorker::armTimer(qint64 ms)
{
    auto alive = alive_;
    // alive is tested before started_, since started_ is a member and must not be read once the
    // worker is destroyed.
    timer_ = Clock::instance().startTimer(ms, [this, alive] {
        if (*alive && started_)
            cycle();
    });
}

void PaymentLogSyncWorker::armConnectivity()
{
    if (!NetworkGate::instance())
        return;
    canSyncWatch_ = std::make_unique<QObject>();
    auto alive = alive_;
    // When syncing becomes possible, a cycle starts at once instead of waiting out the interval or
    // back-off.
    till_sync::MasterPos::canSyncRx().listen(canSyncWatch_.get(), [this, alive](const bool& canSync) {
        if (*alive && started_ && canSync)
            cycle();
    });
}

QCoro::Task<> PaymentLogSyncWorker::cycle()
{
    // The timer and the connectivity listener can both ask for a cycle; running_ lets only one
    // through at a time.
    if (!started_ || running_)
        co_return;
    running_ = true;
    auto alive = alive_;
    qint64 next = kIntervalMs;
    try {
        const PaymentLogSyncResult r = co_await service_->runOnce();
        // The worker may have been destroyed during the await, so from here no member may be
        // touched, running_ included.
        if (!*alive)
            co_return;
        switch (r.outcome) {
        case PaymentLogSyncOutcome::idle:
        case PaymentLogSyncOutcome::uploaded:
        case PaymentLogSyncOutcome::partial:
            // A partial run counts as progress too, so the back-off starts afresh and the rest
            // goes out after the normal interval.
            attempt_ = 0;
            break;
        // Being offline is not a failure: the attempt count stays as it was and the normal
        // interval applies.
        case PaymentLogSyncOutcome::offline:
            break;
        case PaymentLogSyncOutcome::retryable:
            // Incremented first, so the first failure asks for the back-off of attempt 1.
            next = kitchen::PrintLogSyncWorker::backoffMs(++attempt_);
            break;
        case PaymentLogSyncOutcome::permanent:
            // Rejections are counted as well: a retryable failure right after a first rejection
            // asks for the back-off of attempt 2.
            ++attempt_;
            next = kRejectedWaitMs;
            break;
        }
    } catch (const std::exception& error) {
        if (!*alive)
            co_return;
        AppErrors::report(error, QStringLiteral("PaymentLogSyncWorker._cycle"), ErrorSeverity::recoverable);
        next = kitchen::PrintLogSyncWorker::backoffMs(++attempt_);
    }
    // Cleared before the timer is armed, or the next cycle would be turned away at the top.
    running_ = false;
    if (started_)
        armTimer(next);
}

}  // namespace tabrune::paymentlog
