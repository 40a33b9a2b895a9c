#include "features/log_upload/log_upload.h"
#include "core/reactive/next_emission.h"

#include "core/errors/app_errors.h"
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "data/api/back_office_api.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <set>
#include <stdexcept>

namespace tabrune::logupload {

// ---------------------------------------------------------------------------------------
// Values

QString outcomeName(LogUploadOutcome outcome)
{
    static const char* const names[] = {"idle", "uploaded", "partial", "offline", "retryable", "permanent", "deferred"};
    return QLatin1String(names[static_cast<int>(outcome)]);
}

LogUploadResponse LogUploadResponse::permanent(QString message)
{
    LogUploadResponse r;
    r.retryable = false;
    r.message = std::move(message);
    return r;
}

LogUploadResponse LogUploadResponse::unavailable(QString message)
{
    LogUploadResponse r;
    r.message = std::move(message);
    return r;
}

LogUploadResponse LogUploadResponse::none()
{
    LogUploadResponse r;
    r.retryable = false;
    return r;
}

QString LogUploadResponse::toString(const QString& stem) const
{
    QString text = stem + QStringLiteral("Response(accepted: %1, retryable: %2")
                       .arg(acceptedIds.size())
                       .arg(retryable ? QStringLiteral("true") : QStringLiteral("false"));
    if (message)
        text += QStringLiteral(", ") + *message;
    return text + QLatin1Char(')');
}

QString LogUploadResult::toString(const QString& stem) const
{
    QString text = stem + QStringLiteral("Result(%1, uploaded %2/%3 in %4 batch(es), purged %5")
                       .arg(outcomeName(outcome))
                       .arg(uploaded)
                       .arg(attempted)
                       .arg(batches)
                       .arg(purged);
    if (message)
        text += QStringLiteral(", ") + *message;
    return text + QLatin1Char(')');
}

QString LogUploadResult::summary(const QString& label) const
{
    const QString purgedText = purged >= 1 ? QStringLiteral(", purged %1").arg(purged) : QString();
    switch (outcome) {
    case LogUploadOutcome::idle:
        return label + QStringLiteral(": nothing pending") + purgedText;
    case LogUploadOutcome::uploaded:
        return label + QStringLiteral(": %1 row(s) uploaded").arg(uploaded) + purgedText;
    case LogUploadOutcome::partial:
        return label + QStringLiteral(": %1/%2 row(s) accepted — rest left PENDING").arg(uploaded).arg(attempted) +
               (message ? QStringLiteral(" (") + *message + QLatin1Char(')') : QString());
    case LogUploadOutcome::offline:
        return label + QStringLiteral(": offline, nothing attempted");
    case LogUploadOutcome::deferred:
        return label + QStringLiteral(": deferred, nothing attempted");
    case LogUploadOutcome::retryable:
        return label + QStringLiteral(" failed after %1 row(s)").arg(uploaded) +
               (message ? QStringLiteral(": ") + *message : QString());
    case LogUploadOutcome::permanent:
        return label + QStringLiteral(" rejected") + (message ? QStringLiteral(": ") + *message : QString()) +
               QStringLiteral(" — rows kept");
    }
    return {};
}

// ---------------------------------------------------------------------------------------
// Reading an answer

namespace {

// `first`, then the rest of `keys` that differ from it.
std::vector<const char*> keysWith(const char* first, std::initializer_list<const char*> keys)
{
    std::vector<const char*> out;
    if (first)
        out.push_back(first);
    for (const char* key : keys)
        if (!first || std::strcmp(first, key) != 0)
            out.push_back(key);
    return out;
}

// An element's id as text: a text as it is, a number as written; none for anything else.
std::optional<QString> idText(const Json& id)
{
    if (id.is_string())
        return QString::fromStdString(id.get<std::string>());
    if (id.is_number())
        return QString::fromStdString(id.dump());
    return std::nullopt;
}

// The sent ids a list names, each once, in the list's order; none when `list` is no list.
QStringList idsOfList(const Json& list, const std::vector<const char*>& idKeys, const std::set<QString>& sent)
{
    QStringList out;
    if (!list.is_array())
        return out;
    for (const Json& element : list) {
        const Json* id = &element;
        if (element.is_object()) {
            id = nullptr;
            for (const char* key : idKeys)
                if (const auto inner = element.find(key); inner != element.end()) {
                    id = &*inner;
                    break;
                }
            if (!id)
                continue;
        }
        const std::optional<QString> text = idText(*id);
        if (text && sent.count(*text) && !out.contains(*text))
            out << *text;
    }
    return out;
}

// The ids of the list under `key` of `owner` (an object), or none.
QStringList idsUnder(const Json& owner, const char* key, const std::vector<const char*>& idKeys, const std::set<QString>& sent)
{
    if (!key || !owner.is_object())
        return {};
    const auto it = owner.find(key);
    return it == owner.end() ? QStringList() : idsOfList(*it, idKeys, sent);
}

// A candidate value: a list of ids, or an object holding one under one of `listKeys`.
QStringList idsOfCandidate(const Json& value, const std::vector<const char*>& listKeys,
                           const std::vector<const char*>& idKeys, const std::set<QString>& sent)
{
    QStringList ids = idsOfList(value, idKeys, sent);
    for (std::size_t i = 0; ids.isEmpty() && value.is_object() && i < listKeys.size(); ++i)
        ids = idsUnder(value, listKeys[i], idKeys, sent);
    return ids;
}

QStringList acknowledgedIds(const ApiResponse& answer, const LogAcknowledgement& ack, const std::set<QString>& sent)
{
    const auto idKeys = keysWith(ack.idKey, {"logId", "id"});
    const auto listKeys = keysWith(ack.acceptedKey, {"acceptedLogIds", "acceptedIds", "accepted", "logIds"});
    QStringList ids = idsOfCandidate(answer.data, listKeys, idKeys, sent);
    auto answerKeys = listKeys;
    answerKeys.push_back("data");
    for (std::size_t i = 0; ids.isEmpty() && answer.envelope.is_object() && i < answerKeys.size(); ++i)
        if (const auto it = answer.envelope.find(answerKeys[i]); it != answer.envelope.end())
            ids = idsOfCandidate(*it, listKeys, idKeys, sent);
    return ids;
}

}  // namespace

LogUploadResponse readLogUploadAnswer(const ApiResponse& answer, const QStringList& sent, const LogAcknowledgement& ack,
                                      const QString& idName)
{
    const int status = answer.statusCode;
    if (status >= 400 && status < 500)
        return LogUploadResponse::permanent(QStringLiteral("HTTP %1").arg(status));
    if (status >= 200 && status < 300) {
        if (!answer.status)  // the back office answered, but its errorCode is not 0
            return LogUploadResponse::unavailable(answer.message.isEmpty()
                                                      ? QStringLiteral("HTTP %1 answered with an error").arg(status)
                                                      : answer.message);
        const std::set<QString> ids(sent.begin(), sent.end());
        LogUploadResponse r;
        r.acceptedIds = acknowledgedIds(answer, ack, ids);
        if (r.acceptedIds.isEmpty())
            return LogUploadResponse::unavailable(QStringLiteral("HTTP %1 acknowledged no %2 ids").arg(status).arg(idName));
        return r;
    }
    if (status > 0)
        return LogUploadResponse::unavailable(QStringLiteral("HTTP %1").arg(status));
    // Not sent, timed out or failed on the way: the client's own words.
    return LogUploadResponse::unavailable(answer.message.isEmpty() ? QStringLiteral("request failed") : answer.message);
}

QCoro::Task<qint64> LogUploadSource::pendingCount() { co_return -1; }

bool directlyOnline() { return NetworkGate::instance() != nullptr && NetworkGate::allowsDirect(); }

// ---------------------------------------------------------------------------------------
// The service

LogUploadService::LogUploadService(LogUploadMember member, std::unique_ptr<LogUploadSource> source)
    : member_(std::move(member)), source_(std::move(source))
{
    post = [stamp = member_.sendsTimeStamp](QString url, Json body) {
        return LogUploadApi().syncLogs(std::move(url), std::move(body), stamp);
    };
}

LogUploadService::~LogUploadService()
{
    *alive_ = false;
    busy_.set(false);  // a flush waiting for the turn returns
}

bool LogUploadService::isEnabled() const { return member_.endpoint && !member_.endpoint().isEmpty(); }

QCoro::Task<LogUploadResponse> LogUploadService::upload(const LogBatch& batch)
{
    if (batch.empty())
        co_return LogUploadResponse::none();
    const QString url = member_.endpoint ? member_.endpoint() : QString();
    if (url.isEmpty())
        co_return LogUploadResponse::unavailable(member_.endpointMissing);
    Session& session = Session::instance();
    if (!session.isLoaded)
        co_await session.load();
    if (session.authToken.isEmpty())
        co_return LogUploadResponse::unavailable(QStringLiteral("no auth token"));
    Json body = Json::object();
    body["logs"] = batch.logs;
    auto call = post(url, std::move(body));
    const ApiResponse answer = co_await std::move(call);
    const LogUploadResponse r = readLogUploadAnswer(answer, batch.ids, member_.acknowledgement, member_.idName);
    const qsizetype n = batch.ids.size();
    const int status = answer.statusCode;
    const QString synced = member_.marksSynced ? QStringLiteral(" → SYNCED") : QString();
    if (!r.acceptedIds.isEmpty())
        qDebug().noquote() << member_.tag + QStringLiteral(" ✅ %1/%2 acknowledged").arg(r.acceptedIds.size()).arg(n) + synced +
                                  (member_.namesAcknowledgedIds ? QStringLiteral(": ") + r.acceptedIds.join(QStringLiteral(", ")) : QString());
    else if (status >= 400 && status < 500)
        qDebug().noquote() << member_.tag +
                                  QStringLiteral(" ❌ HTTP %1 — batch rejected, backing off hard. Rows stay %2. Body: ")
                                      .arg(status)
                                      .arg(member_.marksSynced ? QStringLiteral("PENDING") : QStringLiteral("pending")) +
                                  (answer.envelope.is_null() ? answer.message : QString::fromStdString(answer.envelope.dump()));
    else if (status >= 200 && status < 300 && answer.status)
        qDebug().noquote() << member_.tag +
                                  QStringLiteral(" HTTP %1 but the response named none of the %2 %3 id(s) sent — nothing marked")
                                      .arg(status)
                                      .arg(n)
                                      .arg(member_.idName) +
                                  (member_.marksSynced ? QStringLiteral(" SYNCED") : QString());
    else if (status > 0 && (status < 200 || status >= 300))
        qDebug().noquote() << member_.tag + QStringLiteral(" ⚠️ HTTP %1 — will retry").arg(status);
    else
        qDebug().noquote() << member_.tag + QStringLiteral(" ⚠️ ") + url + QStringLiteral(" failed: ") +
                                  r.message.value_or(QString()) + QStringLiteral(" — will retry");
    co_return r;
}

QCoro::Task<LogUploadResult> LogUploadService::drain(int maxBatches, bool yieldToSource, int purged)
{
    LogUploadResult result;
    result.purged = purged;
    auto alive = alive_;
    for (int batchNo = 0; batchNo < maxBatches; ++batchNo) {
        if (yieldToSource && batchNo > 0 && source_->busy()) {
            qDebug().noquote() << member_.tag + QLatin1Char(' ') + member_.busyStopText.arg(result.batches);
            break;
        }
        LogBatch batch = co_await source_->nextBatch();
        if (batch.empty())
            break;
        const LogUploadResponse response = co_await upload(batch);
        if (!*alive)
            throw std::runtime_error("the log upload was closed");
        qint64 marked = 0;
        if (!response.acceptedIds.isEmpty()) {
            marked = co_await source_->markUploaded(batch, response.acceptedIds);
            result.uploaded += static_cast<int>(response.acceptedIds.size());
        }
        result.attempted += static_cast<int>(batch.ids.size());
        result.batches += 1;
        const qsizetype answered = response.acceptedIds.size();
        if (answered < batch.ids.size()) {
            result.message = response.message;
            if (answered > 0)
                result.outcome = LogUploadOutcome::partial;
            else if (!response.retryable) {
                result.outcome = LogUploadOutcome::permanent;
                AppErrors::report(QStringLiteral("%1 upload permanently rejected: %2").arg(member_.logName, response.message.value_or(QString())),
                                  {}, member_.errorTag + QStringLiteral("Service.permanentRejection"), ErrorSeverity::recoverable);
            } else
                result.outcome = LogUploadOutcome::retryable;
            co_return result;
        }
        const qsizetype acknowledged = response.acceptedIds.size();
        if (marked < acknowledged) {
            // Rows written to while the batch was out stay pending: the next run sends them
            // again, instead of this run chasing a row that is still being written.
            result.outcome = LogUploadOutcome::partial;
            result.message = QStringLiteral("%1 row(s) changed while uploading").arg(acknowledged - marked);
            co_return result;
        }
        QTimer turn;  // let the screens run between batches
        turn.setSingleShot(true);
        turn.start(0);
        co_await turn;
        if (!*alive)
            throw std::runtime_error("the log upload was closed");
    }
    result.outcome = result.attempted > 0 ? LogUploadOutcome::uploaded : LogUploadOutcome::idle;
    co_return result;
}

QCoro::Task<LogUploadResult> LogUploadService::guarded(bool pass)
{
    const QString errorTag = member_.errorTag + (pass ? QStringLiteral("Service.runOnce") : QStringLiteral("Service.flushAll"));
    auto alive = alive_;
    if (pass && busy_.get()) {
        // A flush is posting: this pass has nothing of its own to add.
        LogUploadResult deferred;
        deferred.outcome = LogUploadOutcome::deferred;
        co_return deferred;
    }
    // One run at a time: a flush waits until the pass in progress has posted and marked its rows.
    while (busy_.get()) {
        co_await nextEmission(busy_.notifier(), &ObservableNotifier::changed);
        if (!*alive) {
            LogUploadResult closed;
            closed.outcome = LogUploadOutcome::retryable;
            closed.message = QStringLiteral("the log upload was closed");
            co_return closed;
        }
    }
    busy_.set(true);
    QString failure;
    LogUploadResult result;
    try {
        if (pass && source_->busy()) {
            result.outcome = LogUploadOutcome::deferred;
        } else {
            const int purged = co_await source_->purge();
            const bool needsOnline = pass || member_.flushNeedsOnline;
            if (!isEnabled()) {
                result.purged = purged;
                if (!pass) {
                    const qint64 held = co_await source_->pendingCount();
                    if (held >= 0)
                        qDebug().noquote() << member_.tag + QStringLiteral(" not configured — %1 row(s) held").arg(held);
                }
            } else if (needsOnline && online && !online()) {
                result.outcome = LogUploadOutcome::offline;
                result.purged = purged;
            } else {
                auto run = drain(pass ? member_.batchesPerPass : member_.batchesPerFlush, pass, purged);
                result = co_await std::move(run);
                if (result.outcome == LogUploadOutcome::uploaded)
                    qDebug().noquote() << member_.tag + QLatin1Char(' ') +
                                              (member_.summaryLabel.isEmpty() ? result.toString(member_.typeStem)
                                                                              : result.summary(member_.summaryLabel));
            }
        }
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
        if (failure.isEmpty())
            failure = QStringLiteral("log upload failed");
        AppErrors::report(error, errorTag, ErrorSeverity::recoverable);
    }
    if (!*alive)
        co_return result;
    busy_.set(false);
    if (failure.isEmpty())
        co_return result;
    LogUploadResult failed;
    failed.outcome = LogUploadOutcome::retryable;
    failed.message = failure;
    co_return failed;
}

QCoro::Task<LogUploadResult> LogUploadService::runOnce() { return guarded(true); }

QCoro::Task<LogUploadResult> LogUploadService::flushAll() { return guarded(false); }

// ---------------------------------------------------------------------------------------
// The worker

qint64 logUploadBackoffMs(int attempt)
{
    const int n = std::clamp(attempt, 0, 30);
    const qint64 full = std::min<qint64>(30'000LL << std::min(n, 16), 1'800'000);
    const qint64 half = full / 2;
    return half + (half > 0 ? RandomSource::instance().nextBounded(static_cast<quint32>(half + 1)) : 0);
}

LogUploadWorker::LogUploadWorker(LogUploadService& shared, LogUploadTiming timing, SyncReach reach)
    : service_(&shared), timing_(timing), reopened_(reach.reopened)
{
    if (reach.canSyncNow)
        service_->online = std::move(reach.canSyncNow);
}

LogUploadWorker::LogUploadWorker(std::unique_ptr<LogUploadService> owned, LogUploadTiming timing, SyncReach reach)
    : LogUploadWorker(*owned, timing, std::move(reach))
{
    owned_ = std::move(owned);
}

LogUploadWorker::~LogUploadWorker()
{
    *alive_ = false;
    stop();
}

void LogUploadWorker::start()
{
    if (started_)
        return;
    started_ = true;
    const LogUploadMember& m = service_->member();
    qDebug().noquote() << m.tag + QStringLiteral(" start (every %1s, batch %2, retention %3h, upload %4)")
                                      .arg(timing_.intervalMs / 1000)
                                      .arg(m.batchSize)
                                      .arg(m.retentionHours)
                                      .arg(service_->isEnabled() ? QStringLiteral("enabled") : m.disabledText);
    armTimer(timing_.intervalMs);
    armConnectivity();
    if (timing_.firstPassAtStart)
        cycle();
}

void LogUploadWorker::stop()
{
    timer_.reset();
    canSyncWatch_.reset();
    started_ = false;
}

void LogUploadWorker::armTimer(qint64 ms)
{
    auto alive = alive_;
    timer_ = Clock::instance().startTimer(ms, [this, alive] {
        if (*alive && started_)
            cycle();
    });
}

void LogUploadWorker::armConnectivity()
{
    if (!NetworkGate::instance() || !reopened_)
        return;
    canSyncWatch_ = std::make_unique<QObject>();
    auto alive = alive_;
    reopened_->listen(canSyncWatch_.get(), [this, alive](const bool& canSync) {
        if (*alive && started_ && canSync)
            cycle();
    });
}

QCoro::Task<> LogUploadWorker::cycle()
{
    if (!started_ || running_)
        co_return;
    running_ = true;
    auto alive = alive_;
    qint64 next = timing_.intervalMs;
    QString failure;
    try {
        const LogUploadResult r = co_await service_->runOnce();
        if (!*alive)
            co_return;
        switch (r.outcome) {
        case LogUploadOutcome::idle:
        case LogUploadOutcome::uploaded:
        case LogUploadOutcome::partial:
            attempt_ = 0;
            break;
        case LogUploadOutcome::offline:
            next = timing_.offlineRetryMs;
            break;
        case LogUploadOutcome::deferred:
            break;
        case LogUploadOutcome::retryable:
            next = logUploadBackoffMs(++attempt_);
            break;
        case LogUploadOutcome::permanent:
            ++attempt_;
            next = timing_.permanentPauseMs;
            break;
        }
    } catch (const std::exception& error) {
        if (!*alive)
            co_return;
        AppErrors::report(error, service_->member().errorTag + QStringLiteral("Worker._cycle"), ErrorSeverity::recoverable);
        next = logUploadBackoffMs(++attempt_);
    }
    running_ = false;
    if (started_)
        armTimer(next);
}

}  // namespace tabrune::logupload
