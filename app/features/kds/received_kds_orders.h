#pragma once
// What kitchen displays posted to the till ("/receive-data"), newest last, at most `capacity`
// messages: the oldest go first. Each message is also handed to the listeners (the home screen
// turns bumps into the order's kitchen state).

#include <QObject>

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <memory>

namespace tabrune::kds {

class ReceivedKdsOrders : public QObject {
    Q_OBJECT
public:
    explicit ReceivedKdsOrders(std::size_t capacity = 500) : capacity_(capacity) {}

    void add(nlohmann::ordered_json message)
    {
        orders_.push_back(std::move(message));
        while (orders_.size() > capacity_)
            orders_.pop_front();
        const nlohmann::ordered_json& last = orders_.back();
        if (onOrderReceived)
            onOrderReceived(last);
        emit received(QString::fromStdString(last.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
    }
    void clear() { orders_.clear(); }
    const std::deque<nlohmann::ordered_json>& orders() const { return orders_; }
    std::size_t capacity() const { return capacity_; }

    // The home screen's handler of one display message (a bump: "orderId", "posId",
    // "itemDetailsJson", "tokenNumber").
    std::function<void(const nlohmann::ordered_json&)> onOrderReceived;

signals:
    // The same message as JSON text, for Qt connections.
    void received(const QString& messageJson);

private:
    std::size_t capacity_;
    std::deque<nlohmann::ordered_json> orders_;
};

}  // namespace tabrune::kds
