#pragma once
// Prints what the back office asks this till to print: the kitchen tickets of chosen lines of
// an order ("PrintKot") or the order's bill ("PrintBot", printed as the history bill of the
// back office's record). A request is checked before anything prints: the back office must know
// the order, and a request id already handled (also before a restart) prints nothing again. A
// line naming a printer this till lacks has its ticket recorded as skipped; the others print. A
// refused request is reported with its reason, which also goes back to the back office.

#include "core/database/database_helper.h"
#include "data/sync/realtime_messages.h"
#include "features/bill/print_controller.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace tabrune::kitchen {
class PrintQueueManager;
}  // namespace tabrune::kitchen

namespace tabrune::remote_print {

enum class QMessageType { PrintKot, PrintBot, Unknown };
QMessageType messageTypeOf(const QString& name);

// How one request ended.
struct PrintRequestOutcome {
    bool printed = false;   // its tickets were handed to the print queue
    bool repeated = false;  // its id was handled before: nothing was printed now
    QString reason;         // why nothing was printed; empty when printed
};

class PushPrintHandler {
public:
    // Its tickets and bills go through a print controller of its own on `helper` and `queue`,
    // with the settings of the cart `cart` gives (the running start's).
    PushPrintHandler(DatabaseHelper& helper, kitchen::PrintQueueManager& queue, kitchen::CartSource cart);

    // Handles one request; never throws (a failure is reported and refuses the request).
    QCoro::Task<PrintRequestOutcome> handle(QString restaurantId, QMessage message);

private:
    QCoro::Task<PrintRequestOutcome> dispatch(QString restaurantId, QMessage message);
    QCoro::Task<PrintRequestOutcome> handleKotPrint(QMessage message);
    QCoro::Task<PrintRequestOutcome> handleBotPrint(QString orderId);

    DatabaseHelper& helper_;
    kitchen::PrintQueueManager& queue_;
    kitchen::PrintController tickets_;
};

}  // namespace tabrune::remote_print
