#pragma once
// The sync screen's upload before it replaces the store's data: one forced outbox cycle (holds
// ignored). When finished orders are still waiting afterwards, the run fails, so the sync stops
// before anything the back office has not received could be lost.

#include "features/sync/up_sync.h"

namespace tabrune::order_sync {

class OutboxUpSync : public UpSync {
public:
    QCoro::Task<> run(QWidget* context, SyncController& controller) override;
};

}  // namespace tabrune::order_sync
