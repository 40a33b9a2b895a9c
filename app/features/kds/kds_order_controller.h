#pragma once
// The kitchen lines that displays report back to the till ("/receive-data"), in memory only:
// per order (the display's "orderId"), the lines in arrival order, the till's order id
// ("posId") and the token number. The home screen's header counts the orders, the drawer lists
// them with a delete per order and a clear-all; logout clears them. The start builds the till's
// one (`AppServices::kdsOrders`) and hands it to the home screens.
//
// Bounded: at most `kMaxOrders` orders (the order that has waited longest goes first),
// `kMaxLinesPerOrder` lines per order (the oldest line goes first) and `kMaxBytes` for all the
// lines (each weighed by its JSON text; the orders that have waited longest go first, the newest
// order always stays), so a display that keeps posting cannot grow the till's memory without end.

#include "core/reactive/observable.h"
#include "domain/entities/kds/kds_order_model.h"

#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <map>
#include <vector>

namespace tabrune::kds {

class ReceivedKdsOrders;

class KdsOrderController : public QObject {
    Q_OBJECT
public:
    using Line = records::kds::ItemRequestList;


    Observable<std::map<QString, std::vector<Line>>> orderLines;
    Observable<std::map<QString, QString>> orderPosIds;
    Observable<std::map<QString, QString>> orderTokens;

    void addOrder(const QString& orderId, Line line, const QString& posId, const QString& tokenNumber);
    void deleteOrder(const QString& orderId);
    void clearAllOrders();
    // One display message ({"orderId", "posId", "itemDetailsJson", "tokenNumber"}, also inside
    // "data"); false when it names no order or carries no readable line.
    bool addMessage(const nlohmann::ordered_json& message);
    // Every message the LAN server receives from now on is added here.
    void follow(ReceivedKdsOrders& received);

    int orderCount() const { return int(orderLines.get().size()); }

    static constexpr std::size_t kMaxOrders = 200;
    static constexpr std::size_t kMaxLinesPerOrder = 100;
    static constexpr std::size_t kMaxBytes = std::size_t{8} << 20;
    // What the held lines weigh together.
    std::size_t keptBytes() const { return keptBytes_; }

private:
    void forget(const QString& orderId, std::map<QString, std::vector<Line>>& lines, std::map<QString, QString>& posIds,
                std::map<QString, QString>& tokens);

    std::vector<QString> arrival_;  // order ids, oldest first
    std::map<QString, std::vector<std::size_t>> weights_;  // per order, each line's weight
    std::size_t keptBytes_ = 0;
};

}  // namespace tabrune::kds
