#pragma once
// A till's order store in memory for the exchange tests: orders by local id, each stamped with
// the store's own change sequence.

#include "features/till_sync/till_sync_service.h"

#include <map>
#include <set>

namespace tabrune::test {

using till_sync::TillOrderStore;

class MemoryStore final : public TillOrderStore {
public:
    std::map<QString, nlohmann::ordered_json> orders;
    std::map<QString, qint64> seqOf;
    std::set<QString> unsentPayment;
    qint64 sequence = 0;

    void put(const QString& id, nlohmann::ordered_json order)
    {
        order["_seq"] = ++sequence;
        orders[id] = std::move(order);
        seqOf[id] = sequence;
    }
    QCoro::Task<std::optional<nlohmann::ordered_json>> orderPayload(QString id) override
    {
        const auto it = orders.find(id);
        co_return it == orders.end() ? std::nullopt : std::optional<nlohmann::ordered_json>(it->second);
    }
    QCoro::Task<Page> changedSince(qint64 since) override
    {
        Page page;
        for (const auto& [id, order] : orders)
            if (seqOf[id] > since)
                page.orders.push_back(order);
        page.sequence = sequence;
        co_return page;
    }
    QCoro::Task<bool> applyOrder(nlohmann::ordered_json payload, QString) override
    {
        // The id is read before the payload is moved away (arguments have no order).
        const QString id = QString::fromStdString(payload.at("localOrderId").get<std::string>());
        put(id, std::move(payload));
        co_return true;
    }
    // A finish removes the order, or, while it holds a payment not sent, gives it the status.
    QCoro::Task<FinishTaken> takeFinish(QString id, QString status, qint64) override
    {
        const auto it = orders.find(id);
        if (it == orders.end())
            co_return FinishTaken::unchanged;
        if (unsentPayment.count(id) > 0) {
            it->second["orderStatus"] = status.toStdString();
            co_return FinishTaken::finishedForUpload;
        }
        orders.erase(it);
        co_return FinishTaken::removed;
    }
};


}  // namespace tabrune::test
