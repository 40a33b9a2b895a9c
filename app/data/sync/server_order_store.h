#pragma once
// What the order down-sync needs of the local order store: the server ids held here, which of
// them still hold work not yet uploaded, and the writes of server orders (merge and delete).
// The order store provides the real one; tests give a small fake.

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>

namespace tabrune {

class ServerOrderStore {
public:
    virtual ~ServerOrderStore() = default;

    // Server order ids of the orders held locally.
    virtual QCoro::Task<QSet<QString>> localBackendOrderIds() = 0;
    // Of `backendIds`, those whose local order still holds a payment or lines not yet
    // uploaded: such an order is never deleted by a down-sync.
    virtual QCoro::Task<QStringList> withUnsentWork(QStringList backendIds) = 0;
    // Records that these orders (server id, status) were closed elsewhere.
    virtual QCoro::Task<> noteRemoteClose(QList<QPair<QString, QString>> idsAndStatuses) = 0;
    // Deletes the local orders with these server ids, with all their rows.
    virtual QCoro::Task<> deleteOrders(QStringList backendIds) = 0;
    // Local ids of the orders held here without a server id: this till's own not yet uploaded,
    // and copies another till sent over the LAN before it uploaded them.
    virtual QCoro::Task<QSet<QString>> localOrdersWithoutBackendId() = 0;
    // The earliest creation time (ms) among those orders; nullopt when none is held or none
    // has a time.
    virtual QCoro::Task<std::optional<qint64>> earliestCreatedWithoutBackendId() = 0;
    // Closes the orders held under these local ids (local id, server status): each is noted as
    // closed elsewhere and deleted, except one that still holds work not yet uploaded, which
    // stays. Returns the local ids kept.
    virtual QCoro::Task<QStringList> closeByLocalIds(QList<QPair<QString, QString>> idsAndStatuses) = 0;
    // Downloads the listed orders ({"orderIds": ids}) and stores each; moves the down-sync
    // cut-off to startMs - 60000 when every order was stored. True when all were stored.
    virtual QCoro::Task<bool> downloadAndStore(QStringList backendIds, nlohmann::ordered_json body, qint64 startMs) = 0;
    // After a sync that changed something: kitchen tickets of new lines, table data, the open
    // cart and the home screen.
    virtual QCoro::Task<> refreshAfterSync() = 0;
};

}  // namespace tabrune
