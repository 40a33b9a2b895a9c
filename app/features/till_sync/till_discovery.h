#pragma once
// The other tills of the restaurant on the LAN, as they were noted or probed, and the one way a
// till talks to another: a request signed with the till key whose answer must carry the peer's
// own signature to count as genuine.

#include "core/network/http_exchange.h"
#include "core/network/link_quality.h"
#include "core/reactive/observable.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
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

class TillDiscoveryService : public QObject {
    Q_OBJECT
public:
    TillDiscoveryService();
    ~TillDiscoveryService() override;

    static TillDiscoveryService* instance();  // the registered service, or null

    Observable<std::vector<NearbyTill>> tills;

    // Adds or replaces a till (same key); the list keeps at most `kMaxTills`, the least
    // recently seen go first.
    void noteTill(NearbyTill till);
    // GET "/pos-check" at the address; the till that answered genuinely (also noted), or none.
    QCoro::Task<std::optional<NearbyTill>> probeOne(QString ip, quint16 port = 28083, qint64 timeoutMs = 3000);
    std::optional<NearbyTill> find(const QString& deviceId) const;
    void reset();

    QNetworkAccessManager& network() { return network_; }

    static constexpr std::size_t kMaxTills = 64;

private:
    QNetworkAccessManager network_;
};

}  // namespace tabrune::till_sync
