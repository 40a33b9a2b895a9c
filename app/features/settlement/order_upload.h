#pragma once
// What the settlement asks of the order upload, handed in when its services are built: a closed
// or paid order joins the next upload cycle, started at once (`enqueue`), and the count of orders
// waiting to upload is read again (`refreshWaiting`). The order upload lies above the settlement,
// so the settlement never names it; an empty member does nothing.

#include <QString>

#include <functional>

namespace tabrune::settlement {

struct OrderUpload {
    std::function<void(const QString& orderId)> enqueue;
    std::function<void()> refreshWaiting;

    void queue(const QString& orderId) const
    {
        if (enqueue)
            enqueue(orderId);
    }
    void refresh() const
    {
        if (refreshWaiting)
            refreshWaiting();
    }
};

}  // namespace tabrune::settlement
