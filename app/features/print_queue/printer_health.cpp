/*
 * Turns the stored printers into one health row each and hands the rows to the screens. A cycle
 * groups the printers by address, then sorts each address into one of three ways: left alone,
 * taken as online from a recent print, or probed over TCP. Only rows that are new or changed are
 * written, in one go after the last probe. The worker then reads the table again and publishes
 * that, so the screens follow what is stored and not the cycle's own result. It runs one cycle at
 * a time, and its coroutines hold a shared flag that tells them after a wait whether the worker
 * still exists.
 */
#include "features/print_queue/printer_health.h"

#include "core/network/connectivity_events.h"
#include "core/reactive/next_emission.h"
#include "core/errors/app_errors.h"
#include "data/repositories/printer_health_repository.h"
#include "features/print_queue/print_queue_manager.h"
#include "features/print_queue/printer_transport.h"

#include <QDebug>
#include <QGuiApplication>
#include <QTcpSocket>

#include <algorithm>

namespace tabrune::kitchen {

using records::print::PrinterHealth;

QString HealthProbeResult::toString() const
{
    return reachable ? QStringLiteral("up(%1ms)").arg(elapsedMs)
                     : QStringLiteral("down(%1, %2ms)").arg(errorCode.value_or(QStringLiteral("?"))).arg(elapsedMs);
}

// The names follow the order of HealthCycleOutcome, which indexes them: a new outcome needs its
// name at the same place. Three printers on two addresses, one of them down, read
// "HealthCycle(completed, probed=3 [2 up/1 down] over 2 sockets, skip=0 busy/0 backoff, wrote=1,
// pruned=0, 2004ms)". The parts on prints and unroutable printers appear only when their count is
// at least one.
QString HealthCycleResult::toString() const
{
    static const char* names[] = {"noLan", "noPrinters", "idle", "completed"};
    QString t = QStringLiteral("HealthCycle(%1, probed=%2 [%3 up/%4 down] over %5 socket%6")
                    .arg(QLatin1String(names[static_cast<int>(outcome)]))
                    .arg(probed)
                    .arg(up)
                    .arg(down)
                    .arg(sockets)
                    .arg(sockets == 1 ? QString() : QStringLiteral("s"));
    if (byPrint >= 1)
        t += QStringLiteral(", %1 by print").arg(byPrint);
    t += QStringLiteral(", skip=%1 busy/%2 backoff").arg(skippedBusy).arg(skippedBackoff);
    if (unroutable >= 1)
        t += QStringLiteral("/%1 unroutable").arg(unroutable);
    return t + QStringLiteral(", wrote=%1, pruned=%2, %3ms)").arg(written).arg(pruned).arg(elapsedMs);
}

// The wait doubles with each failure in a row up to the maximum: 1 failure gives 60 s, 2 give 120
// s, 3 give 240 s, 4 give 480 s, and from 5 on it is 900 s, as the next doubling (960 s) would
// pass the cap.
qint64 PrinterHealthConfig::dueAt(qint64 failures, qint64 lastChecked)
{
    using Config = PrinterHealthConfig;
    if (failures < 1)
        return lastChecked + Config::interval;
    // Clamped before the narrowing to int, so that a huge stored count cannot wrap to a small or
    // negative shift.
    const int exponent = static_cast<int>(std::clamp<qint64>(failures - 1, 0, 30));
    const qint64 step = exponent >= 4 ? Config::offlineBackoffMax
                                      : std::min<qint64>(Config::offlineBackoffBase << exponent, Config::offlineBackoffMax);
    return lastChecked + std::max<qint64>(step, Config::offlineBackoffBase);
}

// Connects and sends nothing: an accepted connection is the whole proof. A refusal or a time-out
// comes back as a result with a code, so that the cycle can count it as a failure of the printer.
QCoro::Task<HealthProbeResult> TcpPrinterHealthProbe::probe(QString ip, quint16 port, qint64 timeoutMs)
{
    const qint64 start = Clock::instance().monotonicMs();
    HealthProbeResult r;
    // Deleted later: this may resume inside one of the socket's own signals.
    std::unique_ptr<QTcpSocket, void (*)(QTcpSocket*)> owned(new QTcpSocket, [](QTcpSocket* s) {
        // Signals are cut before the abort, so that closing the socket does not call back into
        // whoever was listening to it.
        s->disconnect();
        s->abort();
        s->deleteLater();
    });
    QTcpSocket& socket = *owned;
    socket.connectToHost(ip, port);
    QTcpSocket* raw = owned.get();
    std::function<bool()> connected = [raw] { return raw->state() == QAbstractSocket::ConnectedState; };
    const auto waited = co_await awaitSocket(raw, connected, timeoutMs);
    r.elapsedMs = Clock::instance().monotonicMs() - start;
    if (waited == SocketWaiter::Result::ready) {
        r.reachable = true;
    } else if (waited == SocketWaiter::Result::timedOut) {
        r.errorCode = QStringLiteral("E_CONNECT_TIMEOUT");
        r.errorMessage = QStringLiteral("connect() exceeded %1ms").arg(timeoutMs);
    } else {
        r.errorCode = socketErrorCode(socket.error());
        r.errorMessage = socket.errorString();
    }
    co_return r;  // the socket is closed on every path, with `owned`
}

PrinterHealthService::PrinterHealthService(DatabaseHelper& helper) : helper_(helper)
{
    lanAvailable = &ConnectivityEvents::lanUp;
    probe = [](QString ip, quint16 port) { return TcpPrinterHealthProbe::probe(std::move(ip), port, PrinterHealthConfig::probeTimeout); };
}

namespace {

// The unit of probing: one address with all printers configured on it, so that they share one
// socket and one verdict.
struct Endpoint {
    QString ip;
    QStringList printerIds;
};

PrinterHealth startingRow(const QHash<QString, PrinterHealth>& rows, const QString& id, qint64 now)
{
    if (rows.contains(id))
        return rows.value(id);
    PrinterHealth h;
    h.printerId = id;
    h.updatedAt = now;
    return h;
}

// An absent time counts as no time, not as zero: with one side absent the other wins, and with
// both absent the result stays absent.
records::Whole larger(const records::Whole& a, const records::Whole& b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return std::max(*a, *b);
}

}  // namespace

QCoro::Task<HealthCycleResult> PrinterHealthService::runOnce(bool force)
{
    // Durations use the monotonic clock, which a change of the system time does not move; the
    // times stored in the rows use the wall clock.
    const qint64 started = Clock::instance().monotonicMs();
    HealthCycleResult result;
    bool lanUp = true;
    if (lanAvailable) {
        const auto check = lanAvailable;  // kept for the whole wait
        auto checking = check();
        lanUp = co_await std::move(checking);
    }
    data::PrinterRepository printerRepo(helper_);
    const auto printers = co_await printerRepo.getPrinters();
    if (!printers)
        throw std::runtime_error(printers.error().message.toStdString());
    // Without the shop network only the printers on this machine can be reached; the others'
    // rows stay as they are, none is pruned.
    const auto offLan = [&printers] {
        return std::none_of(printers->begin(), printers->end(), [](const auto& p) {
            return !p.id.value_or(QString()).isEmpty() && !ConnectivityEvents::needsLan(addressText(p.ipAddress));
        });
    };
    if (!lanUp && offLan()) {
        result.outcome = HealthCycleOutcome::noLan;
        co_return result;
    }
    if (printers->empty()) {
        result.outcome = HealthCycleOutcome::noPrinters;
        co_return result;
    }
    QSet<QString> known;
    std::vector<Endpoint> endpoints;
    for (const auto& p : *printers) {
        const QString id = p.id.value_or(QString());
        if (id.isEmpty())
            continue;
        // Entered before the address is looked at, so a printer without an address keeps its
        // stored row when the others are pruned.
        known.insert(id);
        const QString ip = addressText(p.ipAddress).trimmed();
        if (ip.isEmpty()) {
            ++result.unroutable;
            continue;
        }
        if (!lanUp && ConnectivityEvents::needsLan(ip))
            continue;
        // Compares the trimmed text of the address. Printers A and B on one address and C on
        // another make two endpoints: two sockets, but three printers in the counts.
        auto it = std::find_if(endpoints.begin(), endpoints.end(), [&ip](const Endpoint& e) { return e.ip == ip; });
        if (it == endpoints.end())
            endpoints.push_back(Endpoint{ip, {id}});
        else
            it->printerIds << id;
    }
    data::PrinterHealthRepository healthRepo(helper_);
    if (lanUp) {
        const auto pruned = co_await healthRepo.pruneExcept(known);
        if (!pruned)
            throw std::runtime_error(pruned.error().message.toStdString());
        result.pruned = static_cast<int>(*pruned);
    }
    const auto rows = co_await healthRepo.allById();
    const auto busy = co_await healthRepo.busyPrinterIds();
    const auto printed = co_await healthRepo.lastPrintTimes();
    if (!rows || !busy || !printed)
        throw std::runtime_error("the printer health rows cannot be read");
    const qint64 now = Clock::instance().nowMs();

    std::vector<std::pair<Endpoint, qint64>> proven;
    std::vector<Endpoint> toProbe;
    for (const Endpoint& e : endpoints) {
        const int n = static_cast<int>(e.printerIds.size());
        // One busy printer holds back its whole address, since a probe would reach the same
        // device. This comes before the test of `force`, so a forced cycle leaves it alone as
        // well.
        if (std::any_of(e.printerIds.begin(), e.printerIds.end(), [&](const QString& id) { return busy->contains(id); })) {
            result.skippedBusy += n;
            continue;
        }
        if (!force) {
            // -1 stands for no print and no check. `newest` and `lastChecked` are taken over all
            // printers of the address, and one printer that is due, or was never checked, makes
            // the whole address due.
            qint64 newest = -1, lastChecked = -1;
            bool due = false;
            for (const QString& id : e.printerIds) {
                newest = std::max(newest, printed->value(id, -1));
                const auto row = rows->constFind(id);
                if (row == rows->constEnd() || !row->lastCheckedAt) {
                    due = true;
                    continue;
                }
                lastChecked = std::max(lastChecked, *row->lastCheckedAt);
                const qint64 failures = row->online ? 0 : row->consecutiveFailureCount;
                if (now >= PrinterHealthConfig::dueAt(failures, *row->lastCheckedAt))
                    due = true;
            }
            // A print counts only if it is newer than the last check, so the same print is not
            // used twice. Printed at 100000, checked at 70000, now 130000: 30000 ms old and newer,
            // so it proves the address online. Its row then says checked at 100000, and the next
            // cycle treats it as not due until 160000.
            if (newest >= 0 && now - newest < PrinterHealthConfig::interval && newest > lastChecked) {
                proven.emplace_back(e, newest);
                continue;
            }
            if (!due) {
                result.skippedBackoff += n;
                continue;
            }
        }
        toProbe.push_back(e);
    }
    if (proven.empty() && toProbe.empty()) {
        result.outcome = HealthCycleOutcome::idle;
        result.elapsedMs = Clock::instance().monotonicMs() - started;
        co_return result;
    }
    std::vector<PrinterHealth> writes;
    // Keeps a row out of the write when its state is unchanged, but a printer without a row always
    // gets one, whatever its state.
    auto keep = [&](const PrinterHealth& next, bool hadRow, const PrinterHealth& before) {
        if (!hadRow || !next.sameStateAs(before))
            writes.push_back(next);
    };
    for (const auto& entry : proven) {
        const Endpoint& e = entry.first;
        // The time of the print, not of this cycle, goes into the row, so the next check is due
        // one interval after the print.
        const qint64 at = entry.second;
        for (const QString& id : e.printerIds) {
            const PrinterHealth before = startingRow(*rows, id, now);
            if (rows->contains(id) && !before.online)
                qDebug().noquote() << QStringLiteral("[HEALTH] %1 %2:%3 ONLINE (printed, not probed)").arg(id, e.ip).arg(kPort);
            PrinterHealth h = before;
            h.online = true;
            h.consecutiveFailureCount = 0;
            h.lastSeen = at;
            h.lastCheckedAt = at;
            h.lastPrintTime = larger(before.lastPrintTime, at);
            h.lastErrorCode.reset();
            h.lastErrorMessage.reset();
            h.updatedAt = at;
            keep(h, rows->contains(id), before);
        }
        result.byPrint += static_cast<int>(e.printerIds.size());
    }
    // Probes go out in batches, and a batch ends before the next begins: nine addresses run as 4,
    // 4 and 1, so with every printer silent the default probe needs about three time-outs, 6 s.
    for (size_t i = 0; i < toProbe.size(); i += PrinterHealthConfig::maxConcurrentProbes) {
        const size_t end = std::min(toProbe.size(), i + PrinterHealthConfig::maxConcurrentProbes);
        std::vector<QCoro::Task<HealthProbeResult>> running;
        // A QCoro task starts when it is called, so all connects of the batch are under way before
        // the first is awaited below; awaiting each one here would make them run one after
        // another.
        for (size_t j = i; j < end; ++j)
            running.push_back(probe(toProbe[j].ip, kPort));
        for (size_t j = i; j < end; ++j) {
            const HealthProbeResult r = co_await std::move(running[j - i]);
            const qint64 t = Clock::instance().nowMs();
            for (const QString& id : toProbe[j].printerIds) {
                const PrinterHealth before = startingRow(*rows, id, now);
                PrinterHealth h = before;
                // Here each printer takes only its own last print, unlike the proven case above,
                // where the newest print of the address goes to all its printers.
                const qint64 own = printed->value(id, -1);
                h.lastPrintTime = larger(before.lastPrintTime, own >= 0 ? records::Whole(own) : records::Whole());
                h.lastCheckedAt = t;
                h.updatedAt = t;
                if (r.reachable) {
                    h.online = true;
                    h.consecutiveFailureCount = 0;
                    h.lastSeen = t;
                    h.lastConnectionDurationMs = r.elapsedMs;
                    h.lastErrorCode.reset();
                    h.lastErrorMessage.reset();
                } else {
                    h.online = false;
                    // Counts on from the stored row, and any success sets it back to 0; this count
                    // is what `dueAt` turns into the next wait.
                    h.consecutiveFailureCount = before.consecutiveFailureCount + 1;
                    // An offline row always gets a code, also when the probe gave none; the log
                    // line below reads it without a test.
                    h.lastErrorCode = r.errorCode.value_or(QStringLiteral("E_SOCKET_ERROR"));
                    h.lastErrorMessage = r.errorMessage;
                }
                if (rows->contains(id) && before.online != h.online)
                    qDebug().noquote() << QStringLiteral("[HEALTH] %1 %2:%3 %4")
                                              .arg(id, toProbe[j].ip)
                                              .arg(kPort)
                                              .arg(h.online ? QStringLiteral("ONLINE")
                                                            : QStringLiteral("OFFLINE (%1)").arg(*h.lastErrorCode));
                keep(h, rows->contains(id), before);
            }
            result.probed += static_cast<int>(toProbe[j].printerIds.size());
            if (r.reachable)
                result.up += static_cast<int>(toProbe[j].printerIds.size());
        }
    }
    const auto written = co_await healthRepo.upsertAll(writes);
    if (!written)
        throw std::runtime_error(written.error().message.toStdString());
    result.written = static_cast<int>(*written);
    result.sockets = static_cast<int>(toProbe.size());
    // `probed`, `up` and `down` count printers, while `sockets` counts addresses, so `probed` can
    // be the larger.
    result.down = result.probed - result.up;
    result.outcome = HealthCycleOutcome::completed;
    result.elapsedMs = Clock::instance().monotonicMs() - started;
    co_return result;
}

PrinterHealthWorker::PrinterHealthWorker(DatabaseHelper& helper) : helper_(helper), service_(helper) {}

// The flag is cleared for coroutines and timer callbacks that outlive the worker: each holds its
// own share of it and tests it before touching a member.
PrinterHealthWorker::~PrinterHealthWorker()
{
    *alive_ = false;
    stop();
}

QCoro::Task<> PrinterHealthWorker::start()
{
    if (started_)
        co_return;
    started_ = true;
    followLifecycle();
    auto alive = alive_;
    // The stored rows go out first, so the screens have the last known state while the first
    // probes run. The worker may be stopped or destroyed during this wait, hence the test after
    // it.
    co_await publish();
    if (!*alive || !started_)
        co_return;
    arm();
    auto first = cycle(false);  // not awaited: the screens follow the map
    (void)first;
}

// A cycle already running goes on to its end and publishes, but does not arm the timer again. The
// watch of the screens is left as it is: until the next start its checks only publish the stored
// rows.
void PrinterHealthWorker::stop()
{
    started_ = false;
    timer_.reset();
    // The watch may be what runs this stop: it goes once its signal has returned.
    if (QObject* watch = lifecycle_.release()) {
        // `deleteLater` leaves the watch alive until the event loop runs again, so its connections
        // are cut now; otherwise an application signal in between could still call into a worker
        // that is gone.
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::disconnect(app, nullptr, watch, nullptr);
        watch->deleteLater();
    }
}

void PrinterHealthWorker::followLifecycle()
{
    lifecycle_ = std::make_unique<QObject>();
    // The cast fails under a plain QCoreApplication, which has no application state; the quit
    // signal below is connected either way.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::applicationStateChanged, lifecycle_.get(), [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                kick();
        });
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, lifecycle_.get(), [this] { stop(); });
}

void PrinterHealthWorker::kick()
{
    if (started_)
        cycle(false);
}

// Replaces any timer still pending. Each cycle calls this at its end, so the interval runs from
// the end of one cycle to the start of the next.
void PrinterHealthWorker::arm()
{
    auto alive = alive_;
    timer_ = Clock::instance().startTimer(PrinterHealthConfig::interval, [this, alive] {
        if (*alive && started_)
            cycle(false);
    });
}

void PrinterHealthWorker::armWatch()
{
    // A screen watching asks every 10 s for a forced check: every printer not being sent to is
    // probed, also an offline one still backing off, so the screen sees a printer come back.
    auto alive = alive_;
    watch_ = Clock::instance().startTimer(kWatchedIntervalMs, [this, alive] {
        if (!*alive || watchers_ == 0)
            return;
        armWatch();
        auto checking = checkForScreen();  // not awaited
        (void)checking;
    });
}

// Only the first watcher arms the timer, and the first forced check comes one period later, not at
// once.
void PrinterHealthWorker::beginWatching()
{
    if (watchers_++ == 0)
        armWatch();
}

void PrinterHealthWorker::endWatching()
{
    // An end without a matching begin is ignored, so the count cannot go below zero and swallow a
    // later begin.
    if (watchers_ == 0)
        return;
    if (--watchers_ == 0)
        watch_.reset();
}

QCoro::Task<> PrinterHealthWorker::refreshNow()
{
    if (!started_) {
        co_await publish();
        co_return;
    }
    auto alive = alive_;
    // A loop, because several callers may wait for the same cycle: the first to resume starts the
    // next one, and the others find `running_` set again and wait for that too.
    while (running_ && *alive)
        co_await nextEmission(cycling_.notifier(), &ObservableNotifier::changed);
    if (*alive)
        co_await cycle(true);
}

QCoro::Task<> PrinterHealthWorker::cycle(bool force)
{
    // A request that meets a running cycle is dropped, not queued; `refreshNow` waits first for
    // that reason. The flag is set before the first wait, so two cycles cannot overlap.
    if (running_ || !started_)
        co_return;
    running_ = true;
    cycling_.set(true);
    auto alive = alive_;
    std::optional<HealthCycleResult> r;
    // A throw must not leave this coroutine, or `running_` would stay set and every later cycle
    // would be refused. After a failure nothing is published, the screens keep the last map, and
    // the timer is armed as usual.
    try {
        auto run = service_.runOnce(force);
        r = co_await std::move(run);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PrinterHealthWorker._cycle"), ErrorSeverity::recoverable);
    }
    if (!*alive)
        co_return;
    if (r) {
        if (r->written > 0 || r->pruned > 0)
            qDebug().noquote() << "[HEALTH] " + r->toString();
        co_await publish();
        if (!*alive)
            co_return;
    }
    // The order matters: `cycling_` changes last because that may resume a waiting `refreshNow`,
    // which has to find `running_` already false or it would wait for another change.
    running_ = false;
    if (started_)
        arm();
    cycling_.set(false);
}

// When the rows cannot be read the published map stays as it was, so a failed read does not empty
// the screens.
QCoro::Task<> PrinterHealthWorker::publish()
{
    data::PrinterHealthRepository repo(helper_);
    const auto rows = co_await repo.allById();
    if (!rows) {
        AppErrors::report(rows.error().message, {}, QStringLiteral("PrinterHealthWorker._publish"), ErrorSeverity::recoverable);
        co_return;
    }
    healthById.set(*rows);
}

}  // namespace tabrune::kitchen
