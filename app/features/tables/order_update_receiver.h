#pragma once
// What the till's LAN server hands to the home screen: the line messages kitchen displays
// post when they bump a line. The server stores the message and calls `deliver`; the latest
// home screen installs the handler. Applying a bump marks the line on the local order and,
// once every line is bumped, marks the order ready for the kitchen.
//
// Orders are keyed by this till's own order id ("posId"), which every order has from the
// start; the back office's id is empty until the first upload, so keying on it could touch
// every order not yet uploaded. A message without "posId" is refused.

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>

#include <functional>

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
    using Handler = std::function<void(const Json& message)>;

    // Installed by the home screen (replacing any earlier one).
    static void setHandler(Handler handler);
    static bool hasHandler();
    // Called by the LAN server for each line message posted to it.
    static void deliver(const Json& message);

    // Applies one line message to the local rows; never throws.
    static QCoro::Task<OrderUpdateOutcome> processOrder(Json message, DatabaseHelper* helper = nullptr);
};

}  // namespace tabrune
