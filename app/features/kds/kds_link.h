#pragma once
// Posts an order's kitchen JSON to the kitchen displays ("/receive-data" on their port). The
// order JSON comes from the order flow's builder; a display counts as served only on HTTP 200,
// each display gets up to `kAttempts` tries, and the order's lines are marked as sent to a
// display only after that display answered, on the order that was sent (its id), whatever
// order is open by then.

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace tabrune::kds {

struct KdsSendResult {
    QStringList delivered;  // display addresses that answered 200
    QStringList failed;
    bool built = false;     // the builder gave a JSON
};

class KdsLink {
public:
    using Builder = std::function<QCoro::Task<std::optional<nlohmann::ordered_json>>(QString orderId)>;
    using MarkSent = std::function<QCoro::Task<>(QString orderId, QString displayAddress)>;

    KdsLink(Builder builder, std::function<QStringList()> displays, MarkSent markSent = {})
        : builder_(std::move(builder)), displays_(std::move(displays)), markSent_(std::move(markSent))
    {
    }

    // The pay tap's and order actions' entry: build the order's kitchen JSON once and post it
    // to every known display.
    QCoro::Task<KdsSendResult> sendOrder(QString orderId);
    QCoro::Task<bool> sendToDisplay(QString address, QByteArray json);

    // "http://<address>:<port>"; the port is the kitchen-display port (28082).
    static inline quint16 displayPort = 28082;
    static constexpr int kAttempts = 3;
    static constexpr qint64 kTimeoutMs = 5000;
    static constexpr qint64 kRetryDelayMs = 1000;

private:
    Builder builder_;
    std::function<QStringList()> displays_;
    MarkSent markSent_;
    QNetworkAccessManager network_;
};

}  // namespace tabrune::kds
