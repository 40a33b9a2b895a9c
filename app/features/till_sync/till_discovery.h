#pragma once
// The other tills of the restaurant on the LAN, as they were noted or probed, and the one way a
// till talks to another: a request signed with the till key whose answer must carry the peer's
// own signature to count as genuine.

#include "core/network/http_exchange.h"
#include "core/network/lan_sweep.h"
#include "core/network/shared_flight.h"
#include "core/network/link_quality.h"
#include "core/reactive/observable.h"
#include "core/time/clock.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tabrune::till_sync {

struct NearbyTill {
    QString ip;
    quint16 port = 28083;
    QString deviceId;
    QString name;
    bool online = false;
    std::optional<bool> onlineDirect;
    std::optional<LinkQuality> linkQuality;
    std::optional<qint64> latencyMs;
    std::optional<qint64> provenAtMs;  // monotonic time of the last answer signed with our key

    QString key() const { return deviceId.isEmpty() ? ip : deviceId; }
    QString uri(const QString& path) const;
    QString text() const;  // "name (ip)"
    bool operator==(const NearbyTill&) const = default;
};

struct TillAnswer {
    HttpOutcome outcome;
    QByteArray signature;  // the answer's "x-pos-key"
    bool genuine = false;  // answered 2xx-5xx and signed with this restaurant's key
};

// One request to another till, with the till-sync headers (and "Content-Type" for a body).
// An answer larger than `kMaxTillAnswerBytes` is cut off and counts as a failure.
inline constexpr qint64 kMaxTillAnswerBytes = 32LL << 20;
QCoro::Task<TillAnswer> callTill(QNetworkAccessManager& manager, QByteArray method, NearbyTill till, QString pathAndQuery,
                                 QByteArray body, qint64 timeoutMs);

// What the discovery learns from the rest of the till, handed in when it is built. An empty
// member answers as noted.
struct TillDiscoveryInputs {
    // The master's device id when this till is a slave (empty: ""), and whether this till is the
    // master (empty: false): the master-till logic's (`masterTillDiscoveryInputs`, master_pos.h).
    std::function<QString()> masterId;
    std::function<bool()> isMaster;
    // This till's LAN address; empty: the Wi-Fi address, else the wired one.
    std::function<std::optional<QString>()> ownAddress;
    // The hosts a scan pass tries for a subnet prefix; empty: hosts 1 to 254 of the subnet on the
    // till port.
    std::function<std::vector<LanHost>(const QString& prefix)> sweepHosts;
};

// Finds the other tills of the restaurant and keeps `tills` fresh.
//
// A scan sweeps this till's /24 subnet for the till port (64 hosts at a time, 2.5 s to
// connect) and asks every open host "/pos-check"; a slave whose master did not answer sweeps
// the rest once more (50 at a time, 4 s). Scans are single-flight. A till missed twice in a
// row, by scans or heartbeats, leaves the list. Every 8 s a heartbeat probes the listed tills;
// every 300 s a scan runs while the back office cannot be reached, and every change of the
// network gate starts one. The last address of every till met is remembered (at most 20, for
// 14 days) and, on the master, remembered tills missing from the list are re-checked at most
// every 30 s. Nothing runs while the till-sync key is empty.
class TillDiscoveryService : public QObject {
    Q_OBJECT
public:
    explicit TillDiscoveryService(TillDiscoveryInputs inputs = {});
    ~TillDiscoveryService() override;

    Observable<std::vector<NearbyTill>> tills;
    Observable<bool> scanning{false};
    Observable<std::optional<qint64>> lastScanAt;  // ms since the epoch
    // The last record of every device id noted (kept after the till left the list).
    std::map<QString, NearbyTill> lastSeenById;

    struct SavedTill {
        QString deviceId;
        qint64 at = 0;  // ms since the epoch
        QString ip;
        bool operator==(const SavedTill&) const = default;
    };
    // The remembered addresses, in saving order.
    const std::vector<SavedTill>& savedTills() const { return saved_; }
    int misses(const QString& key) const;

    // Loads the remembered tills and arms the scan and heartbeat timers and the gate watch.
    // Once; a second call does nothing. No scan runs at start.
    void start();
    bool started() const { return scanTimer_ != nullptr; }
    // Stops both timers and the gate watch.
    void onClose();

    // A scan, or the one already running.
    QCoro::Task<> scan();
    bool scanRunning() const { return scanFlight_.inFlight(); }
    // `scan`, not awaited.
    void scanNow();
    // One heartbeat (the 8 s timer's work); skipped while one or a scan runs.
    QCoro::Task<> beat();
    bool beating() const { return beating_; }

    // Adds or refreshes a till (same address or same key); the list keeps at most `kMaxTills`.
    // The list's listeners hear of every note: at once of one that changes the list in more than
    // a till's last proof, and of one that only renews it (or changes nothing) at the next
    // `kTellRenewalsEveryMs` mark after the last notification, once for all renewals meanwhile;
    // until then `tills` holds the proof times of that notification and `find` the latest.
    void noteTill(NearbyTill till);
    // GET "/pos-check" at the address; the till that answered genuinely (also noted), or none.
    QCoro::Task<std::optional<NearbyTill>> probeOne(QString ip, quint16 port = 28083, qint64 timeoutMs = kProbeTimeoutMs);
    std::optional<NearbyTill> find(const QString& deviceId) const;
    // Forgets every till, miss and remembered address (logout and full reset).
    void reset();

    QNetworkAccessManager& network() { return network_; }

    static constexpr std::size_t kMaxTills = 64;
    static constexpr qint64 kScanPeriodMs = 300'000;
    static constexpr qint64 kBeatPeriodMs = 8'000;
    static constexpr std::size_t kFirstPassBatch = 64;
    static constexpr qint64 kFirstPassConnectMs = 2'500;
    static constexpr std::size_t kSecondPassBatch = 50;
    static constexpr qint64 kSecondPassConnectMs = 4'000;
    static constexpr qint64 kProbeTimeoutMs = 3'000;
    static constexpr int kMissesToDrop = 2;
    static constexpr qint64 kRememberAgainAfterMs = 3'600'000;
    // The remembered addresses are written at most this often: a till whose address keeps
    // changing is noted in memory at once and saved with the next write.
    static constexpr qint64 kSaveAtMostEveryMs = 60'000;
    static constexpr std::size_t kMaxSaved = 20;
    static constexpr qint64 kSavedKeptForMs = 1'209'600'000;  // 14 days
    static constexpr qint64 kSavedCheckEveryMs = 30'000;
    // A till that calls this one many times a second would otherwise start the list's listeners
    // (the catch-up check among them) for each of its requests.
    static constexpr qint64 kTellRenewalsEveryMs = 1'000;

private:
    TillDiscoveryInputs inputs_;

    struct Probe {
        std::optional<NearbyTill> till;
        QString failure;  // empty when it answered, or when it was this till itself
    };
    QCoro::Task<Probe> probe(QString ip, quint16 port, qint64 timeoutMs = kProbeTimeoutMs);
    QCoro::Task<bool> runScan();
    QCoro::Task<> sweepPass(QString prefix, std::size_t batch, qint64 connectMs, std::shared_ptr<std::set<QString>> skip,
                            std::shared_ptr<std::vector<NearbyTill>> found);
    QCoro::Task<> probeInto(LanHost host, std::shared_ptr<std::vector<NearbyTill>> found);
    void applyScan(const std::vector<NearbyTill>& found);
    void remember(const NearbyTill& till);
    // Writes the remembered addresses now, or when a minute has passed since the last write.
    void scheduleSave();
    // The list with the renewals not told yet.
    const std::vector<NearbyTill>& listNow() const;
    // Makes `list` the told list at once; whether it differed.
    bool publish(std::vector<NearbyTill> list);
    // The same, with a notification even when nothing differs.
    void tell(std::vector<NearbyTill> list);
    void tellRenewal();
    QCoro::Task<> persistSaved();
    QCoro::Task<> loadSaved();
    QCoro::Task<> checkSavedTills();
    void armScanTimer();
    void armBeatTimer();
    static quint16 tillPort();

    QNetworkAccessManager network_;
    std::map<QString, int> misses_;
    std::vector<SavedTill> saved_;
    std::optional<qint64> lastSavedCheckAt_;
    std::unique_ptr<ClockTimer> scanTimer_;
    std::unique_ptr<ClockTimer> beatTimer_;
    std::unique_ptr<ClockTimer> saveTimer_;
    std::optional<qint64> lastSaveAt_;
    std::optional<std::vector<NearbyTill>> untold_;  // the list with renewals not told yet
    std::unique_ptr<ClockTimer> renewalTimer_;
    std::optional<qint64> lastToldAt_;  // monotonic time the list's listeners were last told
    bool beating_ = false;
    bool closed_ = false;
    QMetaObject::Connection gateWatch_;
    SharedFlight<bool> scanFlight_;
};

}  // namespace tabrune::till_sync
