#pragma once
// The one entry to kitchen tickets for the rest of the till: send the order's new lines to the
// kitchen (the pay tap and "Save"), reprint a batch marked as a duplicate, and tell the kitchen
// an order was deleted. Each builds the tickets per kitchen printer and queues their print jobs;
// none of them throws: a failure is reported and comes back in the outcome.

#include "core/database/database_helper.h"
#include "features/kitchen_ticket/cart_source.h"
#include "features/kitchen_ticket/kot_builder.h"
#include "features/cart/cart_line.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tabrune::kitchen {

// The restaurant's settings and the open order's values held by `cart`, with the session's
// employee and till name where the cart has none (no cart: the session's alone).
KitchenContext kitchenContextOf(const MenuListController* cart);

// The order's lines as the cart holds them (each a row of the line's columns with its options
// under "customizations") in the form the ticket builder reads from the database: the same
// columns, the options as the JSON list of their titles.
std::vector<DbRow> ticketLinesOfCart(const RowMaps& cartLines);

struct KitchenTicketOutcome {
    bool queued = false;         // at least one ticket was handed to the print queue
    QStringList jobIds;          // the print jobs stored (queued, skipped and failed)
    QStringList markedLineIds;   // lines now counted as sent to the kitchen
    QString error;               // empty when the run went through
};

class KitchenTicketService {
public:
    // `cart`: the running start's cart, whose settings and open order the tickets carry.
    KitchenTicketService(DatabaseHelper& helper, PrintQueueManager& queue, CartSource cart);

    // Tickets for the order's lines the kitchen has not had yet.
    // The tickets' jobs store `action` as what asked for them (none: no action, as for the voids
    // printed when the order screen closes and the ticket of a pre-paid order once it is paid).
    QCoro::Task<KitchenTicketOutcome> sendKitchenTicket(
        QString orderId, std::optional<records::print::PrintAction> action = records::print::PrintAction::cartPlaceOrder);
    // The same from `orderLines`, every line of the order as the caller has just read them (in
    // the form `loadOrderLines` gives), without reading them again.
    QCoro::Task<KitchenTicketOutcome> sendKitchenTicketOf(QString orderId, std::vector<DbRow> orderLines,
                                                          std::optional<records::print::PrintAction> action);
    // The lines of the batch `punchTime` (every line of the order when none) again, marked
    // "DUPLICATE KOT"; nothing is stamped or marked.
    QCoro::Task<KitchenTicketOutcome> reprintKitchenTicket(
        QString orderId, std::optional<qint64> punchTime,
        records::print::PrintAction action = records::print::PrintAction::settlementDuplicateKot);
    // The chosen lines again (rows of the order's lines, each with its option titles under
    // "customizations"), marked "DUPLICATE KOT". For an order this till never stored (opened
    // from the order history), `historyOrder` gives the ticket's header values.
    QCoro::Task<KitchenTicketOutcome> reprintLines(
        QString orderId, std::vector<DbRow> lines, std::optional<qint64> punchTime,
        records::print::PrintAction action = records::print::PrintAction::historyKot,
        std::optional<records::orderdetail::OrderDetailModel> historyOrder = std::nullopt);
    // "ORDER DELETED" to each kitchen printer that knows the order, when kitchen tickets print
    // automatically.
    QCoro::Task<KitchenTicketOutcome> printOrderDeletedTicket(QString orderId);

    // The restaurant's settings and the open order screen's values; by default
    // `kitchenContextOf` the cart given at construction.
    std::function<KitchenContext()> contextSource;

private:
    QCoro::Task<KitchenTicketOutcome> sendImpl(QString orderId, std::optional<records::print::PrintAction> action,
                                               std::optional<std::vector<DbRow>> orderLines);
    QCoro::Task<KitchenTicketOutcome> reprintImpl(QString orderId, std::optional<qint64> punchTime,
                                                  records::print::PrintAction action);
    QCoro::Task<KitchenTicketOutcome> reprintLinesImpl(QString orderId, std::vector<DbRow> lines,
                                                       std::optional<qint64> punchTime, records::print::PrintAction action,
                                                       std::optional<records::orderdetail::OrderDetailModel> historyOrder);
    QCoro::Task<KitchenTicketOutcome> deletedImpl(QString orderId);
    DatabaseHelper& helper_;
    PrintQueueManager& queue_;
};

}  // namespace tabrune::kitchen
