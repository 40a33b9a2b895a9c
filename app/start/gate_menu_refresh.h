#pragma once
// The menu refresh when the network gate opens.

#include <QCoro/QCoroTask>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace tabrune {

// At most once a minute, never on a slave whose master answers, and only while the cart and
// menu controller exists. Built by the start with what it asks; the gate's on-opened runs it.
class GateOpenedMenuRefresh {
public:
    struct Sources {
        std::function<bool()> isConnectedSlave;          // a slave whose master answers
        std::function<bool()> menuControllerRegistered;  // the cart and menu controller exists
        std::function<QCoro::Task<>()> menuUpdate;        // the refresh itself (not awaited; its failure is reported)
    };
    explicit GateOpenedMenuRefresh(Sources sources) : sources_(std::move(sources)) {}

    void onOpened();
    std::optional<qint64> lastRefreshMs() const { return lastRefreshMs_; }

private:
    Sources sources_;
    std::optional<qint64> lastRefreshMs_;
};

}  // namespace tabrune
