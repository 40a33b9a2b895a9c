/*
 * Finds other tills on the local subnet by asking them a signed "/pos-check" question, and keeps
 * the list of those that answered. Scans and heartbeats both end in the same list and the same
 * miss counts, so a till that is silent to either kind of check moves towards removal. Changes to
 * the list go through publish, which settles any proof renewals held back until then. Met tills
 * are also kept in a small saved set, written at a limited rate and read back at start. The
 * coroutines outlive their callers, so after a wait they check that the service still exists
 * before touching its members.
 */
#include "features/till_sync/till_discovery.h"
#include "core/reactive/next_emission.h"

#include "core/json/bounded_json.h"
#include "core/errors/app_errors.h"
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "core/settings/shared_pref.h"
#include "core/time/clock.h"
#include "features/till_sync/master_pos.h"
#include "features/till_sync/till_sync_key.h"

#include <QDebug>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace tabrune::till_sync {

QString NearbyTill::uri(const QString& path) const
{
    return QStringLiteral("http://%1:%2%3").arg(ip).arg(port).arg(path);
}

QString NearbyTill::text() const
{
    return (name.isEmpty() ? ip : name) + QStringLiteral(" (") + ip + QLatin1Char(')');
}

// Sends one signed request and sorts the result into timeout, too large, answered or failed. The
// arguments other than the manager are taken by value because the coroutine still needs them after
// it suspends; the manager must outlive the call.
QCoro::Task<TillAnswer> callTill(QNetworkAccessManager& manager, QByteArray method, NearbyTill till, QString pathAndQuery,
                                 QByteArray body, qint64 timeoutMs)
{
    // The path and query are signed as they go on the wire.
    const QUrl url(till.uri(pathAndQuery));
    const QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
    const QByteArray query = url.query(QUrl::FullyEncoded).toUtf8();
    // Filled in while the headers are made and used again when the answer is checked, which ties
    // the answer's signature to this very request.
    QByteArray nonce;
    const HeaderPairs signedHeaders = TillSyncKey::requestHeaders(method, path, query, body, &nonce);
    TillAnswer answer;
    QNetworkRequest request{url};
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // A redirect comes back to the caller as an ordinary answer with its 3xx status. Following it
    // would send the request to an address and path it was not signed for.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : signedHeaders)
        request.setRawHeader(name, value);
    if (!body.isEmpty())
        request.setRawHeader("Content-Type", "application/json");
    QNetworkReply* reply = method == "GET" ? manager.get(request) : manager.sendCustomRequest(request, method, body);
    QPointer<QNetworkReply> guard(reply);
    bool timedOut = false;
    bool tooLarge = false;
    // Both numbers are checked: an announced length over 33,554,432 bytes stops the download
    // early, while the received count covers answers whose length is unknown and reported as -1.
    // The flag is set before abort() because aborting emits finished, which ends the wait below.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [guard, &tooLarge](qint64 received, qint64 total) {
        if ((received > kMaxTillAnswerBytes || total > kMaxTillAnswerBytes) && guard) {
            tooLarge = true;
            guard->abort();
        }
    });
    // The time limit covers the whole exchange, from connecting to the last byte of the body, not
    // just the connection.
    auto timer = Clock::instance().startTimer(timeoutMs, [guard, &timedOut] {
        timedOut = true;
        if (guard)
            guard->abort();
    });
    // A reply that has already finished will not emit the signal again, so waiting for it then
    // would never end.
    if (!reply->isFinished())
        co_await nextEmission(reply, &QNetworkReply::finished);
    timer.reset();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The two abort flags come before the status, since a reply that was cut off may already have
    // received one. A 200 whose body grew too large must count as a failure, not as an answer.
    if (timedOut) {
        answer.outcome.kind = HttpOutcome::Kind::Timeout;
        answer.outcome.errorText = QStringLiteral("Timed out after %1 ms").arg(timeoutMs);
    } else if (tooLarge) {
        answer.outcome.kind = HttpOutcome::Kind::Client;
        answer.outcome.errorText = QStringLiteral("Answer too large");
    } else if (status.isValid() && status.toInt() > 0) {
        // Any HTTP status counts as answered, 404 and 500 included. Whether the answer came from a
        // till with the key is told separately by `genuine`.
        answer.outcome.kind = HttpOutcome::Kind::Answered;
        answer.outcome.status = status.toInt();
        answer.outcome.body = reply->readAll();
        answer.outcome.contentType = reply->rawHeader("Content-Type");
        answer.signature = reply->rawHeader("x-pos-key");
        answer.genuine = TillSyncKey::answerIsGenuine(answer.signature, nonce, answer.outcome.body);
    } else {
        // Only a refused connection is reported as a socket failure; other failures without a
        // status, such as an unreachable host, fall under the client kind.
        answer.outcome.kind = reply->error() == QNetworkReply::ConnectionRefusedError ? HttpOutcome::Kind::Socket
                                                                                       : HttpOutcome::Kind::Client;
        answer.outcome.errorText = reply->errorString();
    }
    // Deletion waits for the event loop, because this code may be running from one of the reply's
    // own signals.
    reply->deleteLater();
    co_return answer;
}

TillDiscoveryService::TillDiscoveryService(TillDiscoveryInputs inputs) : inputs_(std::move(inputs)) {}

TillDiscoveryService::~TillDiscoveryService()
{
    onClose();
}

quint16 TillDiscoveryService::tillPort()
{
    return MasterPos::tillPort;
}

// A key without an entry has no misses; entries are erased when the till is seen again or dropped.
int TillDiscoveryService::misses(const QString& key) const
{
    const auto it = misses_.find(key);
    return it == misses_.end() ? 0 : it->second;
}

// ---- start and stop ----

void TillDiscoveryService::start()
{
    // The scan timer doubles as the mark of a started service. Closing clears it, so the service
    // can be started again afterwards.
    if (scanTimer_)
        return;
    closed_ = false;
    // The load runs on its own while the timers are armed, so tills may be noted before the saved
    // ones arrive.
    loadSaved();
    armScanTimer();
    armBeatTimer();
    if (NetworkGate* gate = NetworkGate::instance())
        gateWatch_ = gate->isOpen.listen(this, [this](const bool&) { scan(); });
}

void TillDiscoveryService::onClose()
{
    // Set before the timers go, so a re-arm already queued in the event loop finds the service
    // closed and does nothing.
    closed_ = true;
    scanTimer_.reset();
    beatTimer_.reset();
    QObject::disconnect(gateWatch_);
    // An address noted since the last write is not lost with the service.
    if (saveTimer_ && saveTimer_->isActive()) {
        saveTimer_.reset();
        persistSaved();
    }
}

// The periodic timers are one-shot clock timers armed again from the event loop, never from
// inside their own callback.
void TillDiscoveryService::armScanTimer()
{
    // The next period counts from the firing of this timer, not from the end of the scan, which is
    // not awaited. The timer is armed again even when the open gate made the scan unnecessary.
    scanTimer_ = Clock::instance().startTimer(kScanPeriodMs, [this] {
        if (!NetworkGate::allows())
            scan();
        QTimer::singleShot(0, this, [this] {
            if (!closed_)
                armScanTimer();
        });
    });
}

void TillDiscoveryService::armBeatTimer()
{
    // A beat that takes longer than the period does not pile up: the next call finds it still
    // running and returns.
    beatTimer_ = Clock::instance().startTimer(kBeatPeriodMs, [this] {
        beat();
        QTimer::singleShot(0, this, [this] {
            if (!closed_)
                armBeatTimer();
        });
    });
}

// ---- scans ----

void TillDiscoveryService::scanNow()
{
    // Dropping the task does not cancel it; the scan goes on by itself.
    auto pass = scan();  // not awaited
    Q_UNUSED(pass);
}

QCoro::Task<> TillDiscoveryService::scan()
{
    co_await scanFlight_.join([this] { return runScan(); });
}

// Yields false when no scan could be made (no key or no address of its own) or when the service
// went away meanwhile. In the first two cases the list and the miss counts stay untouched, so
// having no network does not empty the list.
QCoro::Task<bool> TillDiscoveryService::runScan()
{
    if (TillSyncKey::current().isEmpty())
        co_return false;
    const std::optional<QString> own =
        inputs_.ownAddress ? inputs_.ownAddress() : LanAddress::localIPv4(QStringLiteral("[TILL-SYNC] scan"));
    if (!own || own->isEmpty())
        co_return false;
    QPointer<TillDiscoveryService> self(this);
    scanning.set(true);
    // Shared ownership keeps the results alive for the probes and passes that add to them across
    // their waits.
    auto found = std::make_shared<std::vector<NearbyTill>>();
    const QString prefix = LanSweep::prefixOf(*own);
    auto skip = std::make_shared<std::set<QString>>();
    // This till's own address is skipped from the outset, so the sweep does not call it.
    skip->insert(LanHost{*own, tillPort()}.key());
    try {
        co_await sweepPass(prefix, kFirstPassBatch, kFirstPassConnectMs, skip, found);
        // Asked after the first pass, so a master chosen during that pass is the one looked for.
        // The second pass shares the skip set and so leaves out hosts that already accepted a
        // connection, trying only the rest with a longer connect time.
        const QString masterId = inputs_.masterId ? inputs_.masterId() : QString();
        const bool masterFound = std::any_of(found->begin(), found->end(),
                                             [&masterId](const NearbyTill& t) { return t.deviceId == masterId; });
        if (self && !masterId.isEmpty() && !masterFound)
            co_await sweepPass(prefix, kSecondPassBatch, kSecondPassConnectMs, skip, found);
    } catch (const std::exception& e) {
        // A failed pass does not void the scan: tills found before the error are still applied
        // below, and listed tills not reached by then count as missed.
        AppErrors::report(e, QStringLiteral("TillDiscoveryService.scan"), ErrorSeverity::expected);
    }
    if (!self)
        co_return false;
    applyScan(*found);
    for (const NearbyTill& till : *found)
        remember(till);
    lastScanAt.set(Clock::instance().nowMs());
    // Cleared after the list and the scan time are set, so a listener that waits for the end of
    // the scan finds the new results in place.
    scanning.set(false);
    QStringList names;
    for (const NearbyTill& till : tills.get())
        names << till.text();
    qDebug().noquote() << QStringLiteral("[TILL-SYNC] scan done — %1 till(s): %2").arg(tills.get().size()).arg(names.join(QStringLiteral(", ")));
    co_return true;
}

QCoro::Task<> TillDiscoveryService::sweepPass(QString prefix, std::size_t batch, qint64 connectMs,
                                              std::shared_ptr<std::set<QString>> skip,
                                              std::shared_ptr<std::vector<NearbyTill>> found)
{
    std::vector<LanHost> hosts = inputs_.sweepHosts ? inputs_.sweepHosts(prefix) : LanSweep::subnetHosts(prefix, tillPort());
    // Probes of open hosts run while the sweep goes on; the pass ends when all have ended.
    std::vector<QCoro::Task<>> probes;
    // The sweep gets a fixed copy because the callback adds to the shared set while the sweep is
    // running.
    const std::set<QString> snapshot = *skip;
    co_await LanSweep::sweep(std::move(hosts), snapshot, batch, connectMs, [&](const LanHost& host) {
        // Added as soon as the host accepts a connection, whatever its probe says later, so the
        // second pass does not ask a host that is no till again.
        skip->insert(host.key());
        probes.push_back(probeInto(host, found));
    });
    // The probes are already running side by side; awaiting them in turn only collects their ends.
    for (QCoro::Task<>& probe : probes)
        co_await std::move(probe);
}

QCoro::Task<> TillDiscoveryService::probeInto(LanHost host, std::shared_ptr<std::vector<NearbyTill>> found)
{
    const Probe answer = co_await probe(host.ip, host.port);
    // The reason for a failed probe is dropped here. If the till was listed, its absence from the
    // results counts as the miss.
    if (answer.till)
        found->push_back(*answer.till);
}

// Merges a scan into the list: found tills replace their old records, and a missing till is
// carried over until its misses reach the limit. With a limit of 2, the first miss stores 1 and
// keeps the till, and the second makes 2 and drops it along with its count.
void TillDiscoveryService::applyScan(const std::vector<NearbyTill>& found)
{
    std::set<QString> foundKeys;
    for (const NearbyTill& till : found)
        foundKeys.insert(till.key());
    std::vector<NearbyTill> next = found;
    for (const NearbyTill& old : listNow()) {
        const QString key = old.key();
        // Matching is by key, so a till with a device id that moved to another address counts as
        // found and only its new record stays.
        if (foundKeys.contains(key)) {
            misses_.erase(key);
            continue;
        }
        const int missed = misses(key) + 1;
        if (missed < kMissesToDrop) {
            misses_[key] = missed;
            next.push_back(old);
        } else {
            misses_.erase(key);
        }
    }
    // Found tills stand at the front, so when the list is too long the carried-over ones are cut
    // first.
    while (next.size() > kMaxTills)
        next.pop_back();
    publish(std::move(next));
}

// ---- probes ----

QCoro::Task<TillDiscoveryService::Probe> TillDiscoveryService::probe(QString ip, quint16 port, qint64 timeoutMs)
{
    // The result holds either a till or a failure text. Both stay empty when this till reached
    // itself, and a heartbeat takes that as a miss like any other result without a till.
    Probe result;
    NearbyTill target;
    target.ip = ip;
    target.port = port;
    TillAnswer answer;
    try {
        answer = co_await callTill(network_, "GET", target, QStringLiteral("/pos-check"), {}, timeoutMs);
    } catch (const std::exception& e) {
        result.failure = QString::fromUtf8(e.what());
        co_return result;
    }
    const HttpOutcome& out = answer.outcome;
    if (out.kind == HttpOutcome::Kind::Timeout) {
        // The division drops fractions: 3000 ms reads as 3 s, and 2500 ms would read as 2 s.
        result.failure = QStringLiteral("no answer within %1 s").arg(timeoutMs / 1000);
        co_return result;
    }
    if (out.kind == HttpOutcome::Kind::Socket) {
        result.failure = QStringLiteral("socket: ") + out.errorText;
        co_return result;
    }
    if (!out.answered()) {
        result.failure = out.errorText.isEmpty() ? QStringLiteral("no answer") : out.errorText;
        co_return result;
    }
    if (out.status != 200) {
        result.failure = QStringLiteral("HTTP %1").arg(out.status);
        co_return result;
    }
    // Anyone on the LAN can answer "type": "POS"; only a till holding the key can sign.
    if (!answer.genuine) {
        result.failure = QStringLiteral("answer not signed with this restaurant's key");
        co_return result;
    }
    // The body is parsed only after its signature has been checked, and within fixed limits even
    // then.
    const JsonReadResult read = readBoundedJson(out.body, JsonLimits{8, 64 * 1024});
    if (!read || !read->is_object() || !read->contains("type") || (*read)["type"] != "POS") {
        result.failure = QStringLiteral("not a POS answer");
        co_return result;
    }
    const auto& doc = *read;
    // A missing field or one of another type reads as an empty string instead of throwing.
    auto text = [&doc](const char* k) {
        return doc.contains(k) && doc[k].is_string() ? QString::fromStdString(doc[k].get<std::string>()) : QString();
    };
    target.deviceId = text("deviceId").left(128);
    const QString own = Session::instance().serverDeviceId;
    if (!target.deviceId.isEmpty() && target.deviceId == own)
        co_return result;  // this till found itself
    target.name = text("deviceName").left(128);
    if (target.name.isEmpty())
        target.name = ip;
    // Only a JSON true counts; a missing field or a value such as "true" or 1 leaves the till
    // offline. The optional fields below stay unset when absent, which keeps "not told" apart from
    // false or zero.
    target.online = doc.contains("online") && doc["online"] == true;
    if (doc.contains("onlineDirect") && doc["onlineDirect"].is_boolean())
        target.onlineDirect = doc["onlineDirect"].get<bool>();
    target.linkQuality = link_quality::fromWire(text("linkQuality"));
    if (doc.contains("latencyMs") && doc["latencyMs"].is_number_integer())
        target.latencyMs = doc["latencyMs"].get<qint64>();
    // Monotonic time, so the age of the proof is not upset when the wall clock is changed.
    target.provenAtMs = Clock::instance().monotonicMs();
    result.till = std::move(target);
    co_return result;
}

QCoro::Task<std::optional<NearbyTill>> TillDiscoveryService::probeOne(QString ip, quint16 port, qint64 timeoutMs)
{
    QPointer<TillDiscoveryService> self(this);
    const Probe answer = co_await probe(ip, port, timeoutMs);
    // The till is noted only while the service exists, but the caller gets the answer either way.
    if (self && answer.till)
        noteTill(*answer.till);
    co_return answer.till;
}

// ---- the list ----

void TillDiscoveryService::noteTill(NearbyTill till)
{
    // Without address and device id the key would be empty, and unrelated tills would share it.
    if (till.ip.isEmpty() && till.deviceId.isEmpty())
        return;
    const QString own = Session::instance().serverDeviceId;
    if (!till.deviceId.isEmpty() && till.deviceId == own)
        return;
    // Any note of a till ends its run of misses, so only misses in a row add up.
    misses_.erase(till.key());
    if (!till.deviceId.isEmpty())
        lastSeenById[till.deviceId] = till;
    remember(till);
    std::vector<NearbyTill> list = listNow();
    // The address match lets a till first listed without a device id be replaced once its id is
    // known; the key match follows a till to a new address. Either way one record is replaced
    // instead of a second one added.
    const auto same = std::find_if(list.begin(), list.end(), [&](const NearbyTill& t) {
        return (t.ip == till.ip && t.port == till.port) || t.key() == till.key();
    });
    if (same == list.end()) {
        qDebug().noquote() << QStringLiteral("[TILL-SYNC] ") + till.text() + QStringLiteral(" announced itself (") +
                                  (till.online ? QStringLiteral("online") : QStringLiteral("offline")) + QLatin1Char(')');
        list.push_back(std::move(till));
        // The oldest place in the list is given up, not the till just added at the end.
        while (list.size() > kMaxTills)
            list.erase(list.begin());
    } else {
        if (same->online != till.online)
            qDebug().noquote() << QStringLiteral("[TILL-SYNC] ") + till.text() + QStringLiteral(" now reports ") +
                                      (till.online ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE"));
        // A note without a proof of its own keeps the earlier one, so a plain announcement does
        // not erase a signed answer.
        if (!till.provenAtMs)
            till.provenAtMs = same->provenAtMs;
        // The old record with the new proof time is compared with the new record as a whole, and
        // this must happen before the old one is overwritten. If latency goes from 12 to 15 the
        // two differ and listeners hear at once; if only the proof time moved they are equal.
        NearbyTill renewed = *same;
        renewed.provenAtMs = till.provenAtMs;
        const bool onlyRenewed = renewed == till;
        *same = std::move(till);
        if (onlyRenewed) {
            // The same till again, with nothing new but its last proof (every request of another
            // till notes it): kept at once, told to the list's listeners at a gentler pace.
            untold_ = std::move(list);
            tellRenewal();
            return;
        }
    }
    tell(std::move(list));
}

const std::vector<NearbyTill>& TillDiscoveryService::listNow() const
{
    return untold_ ? *untold_ : tills.get();
}

bool TillDiscoveryService::publish(std::vector<NearbyTill> list)
{
    // This notification carries any renewal still untold. (A timer is not destroyed from within
    // its own callback, where it is no longer active.)
    if (renewalTimer_ && renewalTimer_->isActive())
        renewalTimer_.reset();
    // Emptied before the list is set, so a listener that calls `find` during the notification
    // reads the list it is being told about. The time is noted even if nothing differed, which
    // also pushes back the next renewal notice.
    untold_.reset();
    lastToldAt_ = Clock::instance().monotonicMs();
    return tills.set(std::move(list));
}

void TillDiscoveryService::tell(std::vector<NearbyTill> list)
{
    if (!publish(std::move(list)))
        tills.refresh();  // a notification even when nothing differs
}

void TillDiscoveryService::tellRenewal()
{
    const qint64 now = Clock::instance().monotonicMs();
    // A time before the last notice also leads to telling at once, so the wait below cannot exceed
    // one period.
    if (!lastToldAt_ || now - *lastToldAt_ >= kTellRenewalsEveryMs || now < *lastToldAt_) {
        // The parameter is taken by value, so the list has moved out before publish empties
        // `untold_`.
        tell(std::move(*untold_));
        return;
    }
    if (renewalTimer_ && renewalTimer_->isActive())
        return;  // the notification already due carries this renewal too
    // Waits only for what is left of the period: told at 10,000 and now at 10,300, the timer runs
    // 10,000 + 1,000 - 10,300 = 700 ms.
    renewalTimer_ = Clock::instance().startTimer(*lastToldAt_ + kTellRenewalsEveryMs - now, [this] {
        if (untold_)
            tell(std::move(*untold_));
    });
}

std::optional<NearbyTill> TillDiscoveryService::find(const QString& deviceId) const
{
    // An empty id finds nothing, although tills without an id may be in the list.
    for (const NearbyTill& t : listNow())
        if (!deviceId.isEmpty() && t.deviceId == deviceId)
            return t;
    return std::nullopt;
}

void TillDiscoveryService::reset()
{
    // Timers and the gate watch go on, so tills can be found again afterwards. The pending write
    // is dropped and the write below, with nothing left to save, removes the stored entry.
    publish({});
    lastSeenById.clear();
    misses_.clear();
    saved_.clear();
    lastSavedCheckAt_.reset();
    saveTimer_.reset();
    persistSaved();
}

// ---- heartbeat ----

QCoro::Task<> TillDiscoveryService::beat()
{
    // A beat does not begin during a scan, since both add to the same miss counts and would charge
    // a silent till twice.
    if (beating_ || scanFlight_.inFlight() || TillSyncKey::current().isEmpty())
        co_return;
    QPointer<TillDiscoveryService> self(this);
    beating_ = true;
    try {
        // Runs first so that a remembered till that answers is already listed when the snapshot is
        // taken.
        co_await checkSavedTills();
        if (!self)
            co_return;
        // A copy, because the list can change during each of the waits below.
        const std::vector<NearbyTill> snapshot = listNow();
        std::vector<QCoro::Task<Probe>> probes;
        probes.reserve(snapshot.size());
        // All probes start together, so the beat takes about as long as the slowest one. One after
        // another, 64 silent tills at 3 s each would take 192 s.
        for (const NearbyTill& till : snapshot)
            probes.push_back(probe(till.ip, till.port));
        for (std::size_t i = 0; i < snapshot.size(); ++i) {
            const Probe answer = co_await std::move(probes[i]);
            if (!self)
                co_return;
            const NearbyTill& till = snapshot[i];
            if (answer.till) {
                noteTill(*answer.till);
                continue;
            }
            const QString key = till.key();
            const int missed = misses(key) + 1;
            if (missed < kMissesToDrop) {
                misses_[key] = missed;
                qDebug().noquote() << QStringLiteral("[TILL-SYNC] ") + till.text() + QStringLiteral(" missed a heartbeat (") +
                                          answer.failure + QLatin1Char(')');
            } else {
                misses_.erase(key);
                // Read afresh instead of taken from the snapshot, so tills noted during the waits
                // are not lost; the till is removed by key because its position may have changed.
                std::vector<NearbyTill> list = listNow();
                std::erase_if(list, [&key](const NearbyTill& t) { return t.key() == key; });
                publish(std::move(list));
                qDebug().noquote() << QStringLiteral("[TILL-SYNC] ") + till.text() + QStringLiteral(" stopped answering (") +
                                          answer.failure + QStringLiteral(") — dropped");
            }
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("[TILL-SYNC] heartbeat failed: ") + QString::fromUtf8(e.what());
    }
    if (self)
        beating_ = false;
}

QCoro::Task<> TillDiscoveryService::checkSavedTills()
{
    const bool isMaster = inputs_.isMaster && inputs_.isMaster();
    const qint64 now = Clock::instance().nowMs();
    // The limit is tested on each beat, so the real gap follows the beats: after a check at 0 s,
    // those at 8, 16 and 24 s are too early and the one at 32 s checks again.
    if (!isMaster || saved_.empty() || (lastSavedCheckAt_ && now - *lastSavedCheckAt_ < kSavedCheckEveryMs))
        co_return;
    lastSavedCheckAt_ = now;
    std::set<QString> known;
    // The told list is enough here, as held-back renewals differ from it only in proof times, not
    // in device ids.
    for (const NearbyTill& till : tills.get())
        known.insert(till.deviceId);
    // A set, so two remembered tills with the same address cause one probe.
    std::set<QString> addresses;
    for (const SavedTill& entry : saved_)
        if (!known.contains(entry.deviceId))
            addresses.insert(entry.ip);
    const quint16 port = tillPort();
    std::vector<QCoro::Task<std::optional<NearbyTill>>> probes;
    for (const QString& ip : addresses)
        probes.push_back(probeOne(ip, port));
    for (auto& probe : probes) {
        // The probe has already noted the till that answered; this loop only waits and logs.
        const std::optional<NearbyTill> till = co_await std::move(probe);
        if (till)
            qDebug().noquote() << QStringLiteral("[TILL-SYNC] saved till ") + till->text() +
                                      QStringLiteral(" answered at its saved address");
    }
}

// ---- remembered tills ----

void TillDiscoveryService::remember(const NearbyTill& till)
{
    if (till.deviceId.isEmpty())
        return;
    const qint64 now = Clock::instance().nowMs();
    auto entry = std::find_if(saved_.begin(), saved_.end(), [&](const SavedTill& s) { return s.deviceId == till.deviceId; });
    // The same address within an hour changes nothing, which spares a write for each note. The
    // saved time can therefore lag the last meeting by up to an hour.
    if (entry != saved_.end() && entry->ip == till.ip && now - entry->at < kRememberAgainAfterMs)
        return;
    if (entry != saved_.end()) {
        entry->at = now;
        entry->ip = till.ip;
    } else {
        saved_.push_back({till.deviceId, now, till.ip});
    }
    // At most one entry was added above, so removing the one with the oldest time is enough to
    // return from 21 to 20.
    if (saved_.size() > kMaxSaved) {
        const auto oldest = std::min_element(saved_.begin(), saved_.end(),
                                             [](const SavedTill& a, const SavedTill& b) { return a.at < b.at; });
        saved_.erase(oldest);
    }
    scheduleSave();
}

void TillDiscoveryService::scheduleSave()
{
    const qint64 now = Clock::instance().nowMs();
    // A wall clock set back would make the remaining wait longer than a minute, so that case
    // writes at once too. Otherwise a write at 100,000 followed by a change at 130,000 waits
    // 100,000 + 60,000 - 130,000 = 30,000 ms.
    if (!lastSaveAt_ || now - *lastSaveAt_ >= kSaveAtMostEveryMs || now < *lastSaveAt_) {
        saveTimer_.reset();
        lastSaveAt_ = now;
        persistSaved();
        return;
    }
    if (saveTimer_ && saveTimer_->isActive())
        return;  // the write already due takes this change too
    // The callback writes the set as it stands when the timer fires, so changes made during the
    // wait are included.
    saveTimer_ = Clock::instance().startTimer(*lastSaveAt_ + kSaveAtMostEveryMs - now, [this] {
        lastSaveAt_ = Clock::instance().nowMs();
        persistSaved();
    });
}

QCoro::Task<> TillDiscoveryService::persistSaved()
{
    const SharedObject<QString>& pref = SharedPref::tillSyncSavedTills();
    try {
        if (saved_.empty()) {
            if (QSettings* settings = SharedPref::preferences()) {
                settings->remove(pref.name());
                settings->sync();
            }
            co_return;
        }
        nlohmann::ordered_json doc = nlohmann::ordered_json::object();
        for (const SavedTill& entry : saved_)
            doc[entry.deviceId.toStdString()] = {{"ip", entry.ip.toStdString()}, {"at", entry.at}};
        // No member is touched after this wait, which matters because closing, and so the
        // destructor, can start a write without awaiting it.
        const PrefResult written = co_await SharedPref::setSharedData(pref, QString::fromStdString(doc.dump()));
        if (!written.ok)
            AppErrors::report(written.error, {}, QStringLiteral("TillDiscoveryService.persistSaved"), ErrorSeverity::expected);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("TillDiscoveryService.persistSaved"), ErrorSeverity::expected);
    }
}

QCoro::Task<> TillDiscoveryService::loadSaved()
{
    QPointer<TillDiscoveryService> self(this);
    try {
        const PrefRead<QString> read = co_await SharedPref::getSharedData(SharedPref::tillSyncSavedTills());
        if (!self)
            co_return;
        if (!read.ok()) {
            AppErrors::report(read.result.error, {}, QStringLiteral("TillDiscoveryService.loadSaved"), ErrorSeverity::expected);
            co_return;
        }
        if (read.value.isEmpty())
            co_return;
        const JsonReadResult doc = readBoundedJson(read.value.toUtf8(), JsonLimits{4, 256 * 1024});
        if (!doc || !doc->is_object())
            co_return;
        // Entries older than 14 days (14 x 86,400,000 ms) are left out. One without a whole-number
        // time reads as 0 and so counts as too old.
        const qint64 cutOff = Clock::instance().nowMs() - kSavedKeptForMs;
        for (const auto& [deviceId, value] : doc->items()) {
            // A malformed entry is skipped by itself and the others still load.
            if (deviceId.empty() || !value.is_object() || !value.contains("ip") || !value["ip"].is_string())
                continue;
            const QString ip = QString::fromStdString(value["ip"].get<std::string>());
            const qint64 at = value.contains("at") && value["at"].is_number_integer() ? value["at"].get<qint64>() : 0;
            if (ip.isEmpty() || at < cutOff)
                continue;
            const QString id = QString::fromStdString(deviceId);
            auto entry = std::find_if(saved_.begin(), saved_.end(), [&](const SavedTill& s) { return s.deviceId == id; });
            if (entry == saved_.end())  // a till met before the load finished keeps its fresh entry
                saved_.push_back({id, at, ip});
        }
        // Loaded and fresh entries together can exceed the limit by more than one, hence a loop.
        // Nothing is written back here; entries left out disappear from the store with the next
        // write.
        while (saved_.size() > kMaxSaved) {
            const auto oldest = std::min_element(saved_.begin(), saved_.end(),
                                                 [](const SavedTill& a, const SavedTill& b) { return a.at < b.at; });
            saved_.erase(oldest);
        }
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("TillDiscoveryService.loadSaved"), ErrorSeverity::expected);
    }
}

}  // namespace tabrune::till_sync
