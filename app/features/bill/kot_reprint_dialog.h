#pragma once
// Reprinting kitchen tickets by the time their lines were sent to the kitchen: the lines of an
// order grouped into batches by their punch time, a dialog in which staff tick batches, and a
// "DUPLICATE KOT" per ticked batch, one batch after the other. The payment screen's bill panel
// opens it; any screen holding an order's lines can.

#include "core/database/db_value.h"
#include "domain/entities/order/order_dtail_model.h"
#include "domain/entities/print/print_enums.h"
#include "features/kitchen_ticket/cart_source.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

class QWidget;

namespace tabrune {
class DialogRoute;
}

namespace tabrune::kitchen {
class PrintQueueManager;
}

namespace tabrune::bill {

// Punch time (milliseconds since the epoch, at least 1) to the lines punched then, oldest first.
// Lines without a usable punch time are left out (and logged); voided lines are grouped like the
// others.
QMap<qint64, QList<QVariantMap>> groupByPunchAt(const QList<QVariantMap>& lines);
// A reprint line as the row the kitchen ticket builder reads: a list or a map (the options under
// "customizations", the removed ingredients) becomes its JSON text, as the till stores it.
DbRow reprintRowOf(const QVariantMap& line);

class KotReprintDialog {
public:
    // "RePrint KOT" with one entry per batch; closes with the ticked punch times in the order they
    // were first ticked (an empty list when none), or without a result after "Cancel".
    static DialogRoute* open(QWidget* context, const QMap<qint64, QList<QVariantMap>>& batches);
    // Opens the dialog for the lines and reprints each ticked batch of the order as a duplicate
    // kitchen ticket, one after the other, recorded with `action`; the number of batches handed
    // to the print queue. An order this till never stored takes its ticket header from
    // `historyOrder`. The tickets go to `queue`, the start's print queue, with the settings of the
    // cart `cart` gives (the running start's).
    static QCoro::Task<int> reprint(
        QWidget* context, kitchen::PrintQueueManager& queue, kitchen::CartSource cart, QString orderId, QList<QVariantMap> lines,
        records::print::PrintAction action = records::print::PrintAction::settlementDuplicateKot,
        std::optional<records::orderdetail::OrderDetailModel> historyOrder = std::nullopt);
};

}  // namespace tabrune::bill
