#pragma once
// The read-only detail of one order-sync failure: the failure and its status, its timeline, the
// order and (for a line) the item, who and which till recorded it, and the order payload that
// was sent. Each identifier can be copied on its own, and the whole entry as plain text.

#include "domain/entities/logs/order_sync_failure_log.h"

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace tabrune::logs {

// Opens the dialog over the window of `context` and returns once it is closed. `currency` is put
// before the order total (it may be empty).
QCoro::Task<> showOrderSyncLogDetailDialog(QWidget* context, QString currency, records::logs::OrderSyncFailureLog log);

// The whole entry as plain text, one line per value (what the copy-all button copies).
QString orderSyncLogAsText(const records::logs::OrderSyncFailureLog& log);

}  // namespace tabrune::logs
