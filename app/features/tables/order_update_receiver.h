#pragma once
// The line messages kitchen displays post to the till's LAN server when they bump a line. The
// start hands each one to `processOrder`, whatever screen is open: applying a bump marks the
// line on the local order and, once every line is bumped, marks the order ready for the kitchen.
//
// Orders are keyed by this till's own order id ("posId"), which every order has from the
// start; the back office's id is empty until the first upload, so keying on it could touch
// every order not yet uploaded. A message without "posId" is refused.

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>

namespace tabrune {

struct OrderUpdateOutcome {
    bool applied = false;
    qint64 linesChanged = 0;
    bool orderReady = false;  // every line is bumped: the order was marked
    QString error;            // why the message was refused
};

class OrderUpdateReceiver {
public:
    using Json = nlohmann::ordered_json;

    // Applies one line message to the local rows; never throws.
    static QCoro::Task<OrderUpdateOutcome> processOrder(Json message, DatabaseHelper* helper = nullptr);
};

}  // namespace tabrune
