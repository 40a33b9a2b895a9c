#pragma once
// What the order down-sync and the closed-elsewhere notes tell the till-to-till sync's memo of
// finished orders: an order closed on another till or in the back office is remembered as
// finished with the server's status, and one that is live on the server again is forgotten, so
// that the changes other tills send neither reopen the one nor keep the other closed. The memo
// belongs to the till-to-till sync, so the start links it once for the process; with none linked
// nothing is told.

#include "core/lifecycle/scoped_link.h"

#include <QString>

#include <functional>

namespace tabrune::order_sync {

struct FinishedOrdersMemoHooks {
    std::function<void(const QString& localOrderId, const QString& status)> remember;
    std::function<void(const QString& localOrderId)> forget;
};

using FinishedOrdersMemoLink = ScopedLink<FinishedOrdersMemoHooks>;

inline void rememberFinishedOrder(const QString& localOrderId, const QString& status)
{
    if (const auto& hooks = FinishedOrdersMemoLink::current(); hooks.remember && !localOrderId.isEmpty())
        hooks.remember(localOrderId, status);
}

inline void forgetFinishedOrder(const QString& localOrderId)
{
    if (const auto& hooks = FinishedOrdersMemoLink::current(); hooks.forget && !localOrderId.isEmpty())
        hooks.forget(localOrderId);
}

}  // namespace tabrune::order_sync
