#pragma once
// The cart's link to the kitchen displays: one POST of a kitchen message to one display
// ("/receive-data" on the kitchen-display port, ten-second time-out, success only on 200), the
// admin's exclusions, the messages not sent, and the toast that sums up one send. The cart
// decides what goes where and when lines count as sent; this only carries and reports. Every
// attempt, once the display has answered or the attempt has failed, and every send not made go
// to the kitchen-display send log.

#include "features/kds_log/kds_send_log.h"
#include "features/cart/order_ports.h"

#include <QNetworkAccessManager>

#include <optional>

namespace tabrune::kds {

class KdsDisplayPort final : public cartport::KitchenDisplayPort {
public:
    // `log`: where attempts and skipped sends are recorded (the till's own send log in the
    // running till); none records nothing.
    explicit KdsDisplayPort(std::optional<kdslog::KdsSendLog> log = std::nullopt) : log_(std::move(log)) {}

    QCoro::Task<cartport::KdsDeviceResult> postToDevice(QString address, cartport::Json message,
                                                        cartport::KdsSendContext context) override;
    QCoro::Task<std::optional<cartport::Json>> withoutKdsExcluded(cartport::Json message,
                                                                   cartport::KdsSendContext context) override;
    void recordNotSent(cartport::KdsNotSent entry) override;
    void showSendResult(const QList<cartport::KdsDeviceResult>& results) override;

    // The toast for the results of one send to every display, or none.
    static std::optional<QString> sendResultText(const QList<cartport::KdsDeviceResult>& results);
    // "http://<address>:<port>/receive-data"; an address with its own port keeps it.
    static QString receiveUrl(const QString& address);

    // The kitchen-display port (28082; tests choose theirs).
    static inline quint16 displayPort = 28082;
    static constexpr qint64 kTimeoutMs = 10'000;

private:
    // The send log's database; the till's own without a log.
    DatabaseHelper& database() const { return log_ ? log_->database() : DatabaseHelper::instance(); }

    QNetworkAccessManager network_;
    std::optional<kdslog::KdsSendLog> log_;
};

}  // namespace tabrune::kds
