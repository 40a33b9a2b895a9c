#pragma once
// What kitchen displays posted to the till ("/receive-data"), newest last. Bounded twice: at
// most `capacity` messages and at most `maxBytes` of memory for them (the oldest go first), so a
// display, or anything else on the LAN, that keeps posting large messages cannot grow the
// till's memory without end. The newest message is always kept, whatever its size (the route
// takes at most 1 MiB). Each message is also handed to the listeners (the home screen turns
// bumps into the order's kitchen state).

#include <QByteArray>
#include <QObject>

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <memory>

namespace tabrune::kds {

// The memory a JSON value takes, as nlohmann's containers and the standard strings hold it
// (the value itself, its lists, maps, keys and texts); linear in the value's size.
std::size_t jsonFootprint(const nlohmann::ordered_json& value);

class ReceivedKdsOrders : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kDefaultCapacity = 500;
    static constexpr std::size_t kDefaultMaxBytes = std::size_t{16} << 20;

    explicit ReceivedKdsOrders(std::size_t capacity = kDefaultCapacity, std::size_t maxBytes = kDefaultMaxBytes)
        : capacity_(capacity), maxBytes_(maxBytes)
    {
    }

    enum class Delivery {
        handOn,    // kept, and handed to `onOrderReceived` and `received`
        keepOnly,  // kept (listed by "/orders") only: a message no listener can read
    };

    // `compactText` is the message as compact JSON text when the caller has it already (it is
    // written otherwise).
    void add(nlohmann::ordered_json message, QByteArray compactText = {}, Delivery delivery = Delivery::handOn);
    void clear();
    const std::deque<nlohmann::ordered_json>& orders() const { return orders_; }
    // The same messages as compact JSON text, for answering them without writing them again.
    const std::deque<QByteArray>& texts() const { return texts_; }
    std::size_t capacity() const { return capacity_; }
    std::size_t maxBytes() const { return maxBytes_; }
    // The memory the kept messages take (`jsonFootprint` of each, and its text).
    std::size_t keptBytes() const { return keptBytes_; }

    // The home screen's handler of one display message (a bump: "orderId", "posId",
    // "itemDetailsJson", "tokenNumber").
    std::function<void(const nlohmann::ordered_json&)> onOrderReceived;

signals:
    // The same message as JSON text, for Qt connections.
    void received(const QString& messageJson);

private:
    std::size_t capacity_;
    std::size_t maxBytes_;
    std::size_t keptBytes_ = 0;
    std::deque<nlohmann::ordered_json> orders_;
    std::deque<QByteArray> texts_;
    std::deque<std::size_t> sizes_;
};

}  // namespace tabrune::kds
