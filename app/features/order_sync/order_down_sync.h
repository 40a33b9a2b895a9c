#pragma once
// Brings one order from the back office into the till: the fetch after an upload conflict. The
// back office's copy replaces the stored order in one transaction; settlements taken only on
// this till stay (the order writer merges them one to one).

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace tabrune::order_sync {

enum class DownSyncOneOutcome { stored, notFound, unreadable, failed };

class OrderDownSync {
public:
    // Fetches the order with this back-office id and stores it. Jobs run one at a time, in order.
    static QCoro::Task<DownSyncOneOutcome> fetchOne(QPointer<QWidget> context, QString serverOrderId);
    // The same without an answer (what an upload conflict starts).
    static QCoro::Task<> fetchAndStore(QPointer<QWidget> context, QString serverOrderId);
};

}  // namespace tabrune::order_sync
