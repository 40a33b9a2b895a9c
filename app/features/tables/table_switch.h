#pragma once
// Moving an open order to another table: which tables may receive it, and the move itself.
// The move is stored locally, with the order in the order outbox, in one transaction; then the
// order is uploaded, and only an accepted upload takes it out of the outbox. An upload that does
// not succeed (offline, refused, no uploader joined yet, the till stopped halfway) leaves the
// order in the outbox, which retries it: the move is never lost.

#include "features/tables/table_controller.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace tabrune {

// Uploads one order by its till order id; true when the back office accepted it (the order
// upload's). Empty: the order waits in the outbox.
using OrderUpload = std::function<QCoro::Task<bool>(QString orderId)>;

struct TableSwitchOutcome {
    bool moved = false;     // the order now sits at the new table locally
    bool uploaded = false;  // the back office accepted the move
    QString error;          // a local failure (the order stayed where it was)
};

namespace TableSwitch {

// The label of the table with this tableId ("Floor - Table"), empty when none has it.
QString currentLabel(const QList<tables::FloorDetailBean>& floors, const QString& tableId);
// The tables of `floor` that may receive an order now at `currentTableId`, in label order.
QList<tables::FloorTableList> tablesOf(const tables::FloorDetailBean& floor, const QString& currentTableId,
                                       bool allowMultipleOrdersPerTable);
// The floors that have a table to offer, in label order of their titles.
QList<tables::FloorDetailBean> floorsOffered(const QList<tables::FloorDetailBean>& floors,
                                             const QString& currentTableId, bool allowMultipleOrdersPerTable);
QString confirmText(const QString& from, const QString& to);

// Moves the order (its placed lines not acknowledged, so the outbox holds it), then uploads it
// through `upload`; an accepted upload acknowledges the lines.
QCoro::Task<TableSwitchOutcome> moveOrder(TableController& owner, QString orderId, QString currentTableId,
                                          tables::FloorTableList target, OrderUpload upload);

}  // namespace TableSwitch

}  // namespace tabrune
