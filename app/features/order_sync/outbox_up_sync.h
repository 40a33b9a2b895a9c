#pragma once
// The sync screen's upload before it replaces the store's data: one forced outbox cycle (holds
// ignored). When finished orders are still waiting afterwards, the run fails, so the sync stops
// before anything the back office has not received could be lost.

#include "features/sync/up_sync.h"

#include <QSet>
#include <QString>

#include <functional>

namespace tabrune::order_sync {

class OutboxUpSync : public UpSync {
public:
    // `foreignCustomers` gives the uuids of customers and addresses taken from other tills,
    // which the customer upload leaves to the till that has them (none without it).
    explicit OutboxUpSync(std::function<QSet<QString>()> foreignCustomers = {})
        : foreignCustomers_(std::move(foreignCustomers))
    {
    }
    QCoro::Task<> run(QWidget* context, SyncController& controller) override;

private:
    std::function<QSet<QString>()> foreignCustomers_;
};

}  // namespace tabrune::order_sync
