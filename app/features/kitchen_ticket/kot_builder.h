#pragma once
// Turns the lines of an order that the kitchen has not seen yet into kitchen order tickets:
// one per kitchen printer, each with that printer's lines, handed to the print queue. Lines
// without a printer go to the default printer; lines of items the back office keeps off the
// kitchen printers go on tickets of their own (stored as skipped). A line counts as sent to the
// kitchen only once its ticket was queued to a printer with an address.

#include "core/database/database_helper.h"
#include "domain/entities/order/order_dtail_model.h"
#include "domain/entities/print/print_enums.h"
#include "features/kitchen_ticket/kot_encoder.h"
#include "features/print_queue/print_queue_manager.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tabrune::kitchen {

// What the till knows beside the order's rows: the restaurant's kitchen-ticket settings and
// the open order screen's values, used where the order row has none.
struct KitchenContext {
    Json kotStyle;
    Json showPaymentStamp;
    qint64 printCount = 1;
    bool printOtherStationItem = false;
    bool kotEnabled = true;
    bool autoPrintKot = true;
    bool showYearInvoiceNumber = false;
    std::optional<QString> restaurantId;
    QString staffName;
    QString tillName = QStringLiteral("POS");
    QString orderType;
    QString deliveryProviderName;
    QString customerName;
    QString mobileNumber;
    QString tokenNumber;
};

// One run of the ticket builder.
struct TicketRun {
    std::optional<records::print::PrintAction> action = records::print::PrintAction::cartPlaceOrder;  // none: asked for by no action
    QString orderId;
    bool includePrinted = false;
    bool duplicate = false;     // a reprint: "DUPLICATE KOT", nothing stamped or marked
    bool orderDeleted = false;  // "ORDER DELETED", every line as deleted
    std::optional<qint64> kotId;
    std::optional<QString> orderType;
    std::optional<qint64> reprintPunchTime;  // the batch a reprint repeats
    // Asked for by the back office: the lines of one batch as the back office has them, with
    // `kotId` the batch's punch time (none when unknown). The print queue's duplicate guard is
    // off (the request itself is checked before it gets here) and nothing is stamped.
    bool remote = false;
    // A reprint or a remote batch of an order this till never stored (opened from the order
    // history, or asked for by the back office): the
    // ticket's header values come from the back office's copy of the order.
    std::optional<records::orderdetail::OrderDetailModel> historyOrder;
};

// How one run ended.
struct TicketRunResult {
    bool handedToQueue = false;
    EnqueueResult enqueued;
    QStringList markedLineIds;  // lines now counted as sent to the kitchen
    // A line changed after the run read it (a void, an edit, another ticket): nothing was
    // stored, and the run is to be made again from the stored lines.
    bool linesChanged = false;
};

class KOTBuilder {
public:
    // On the till's database and the start's print queue.
    KOTBuilder(DatabaseHelper& helper, PrintQueueManager& queue);

    // Tickets for the lines of the order not yet printed. Throws on database or queue failures.
    // A send of the lines not yet printed stores its tickets only while the lines `lines` holds
    // are still stored as they were read.
    QCoro::Task<TicketRunResult> run(TicketRun run, std::vector<DbRow> lines, KitchenContext context);

    // The order's stored lines, each with its option titles under "customizations" (a JSON list).
    QCoro::Task<std::vector<DbRow>> loadOrderLines(QString orderId);

    // Whether a line belongs on the order-deleted ticket: placed and known to the kitchen.
    static bool orderDeleteKotIncludes(const DbRow& line);

    // The printer ids a line names ("[p1, p2]", "p7", a JSON list); empty for none.
    static QStringList printerIdsOf(const DbValue& value);

    // The ESC/POS bytes of one kitchen ticket for one printer, ending with the paper cut: the
    // encoder the print queue runs for each kitchen job ("printKOTFunction"). Throws
    // KotEncodeException after reporting.
    static QByteArray printKOTFunction(const KotEncodeInput& input);
    // The values of a receipt the printer cannot show exactly, for the failure message.
    static QString kotUnprintableFields(const ReceiptWidget& receipt, const QString& tillName);

private:
    DatabaseHelper& helper_;
    PrintQueueManager& queue_;
};

}  // namespace tabrune::kitchen
