#pragma once
// The three small status marks of the order-sync log list and its detail dialog: whether an
// entry is still stuck, whether it is about an order or one of its lines, and whether the back
// office has it yet. Each is drawn from its one value through a function the list's rows use;
// the stuck badge is also a control of its own, the dialog's, so a row and the dialog look alike.

#include "domain/entities/logs/order_sync_failure_log.h"

#include <QWidget>

class QPainter;

namespace tabrune::logs {

// A coloured dot and "Stuck" (red) or "Resolved" (green), centred.
class OrderStuckBadge : public QWidget {
    Q_OBJECT
public:
    explicit OrderStuckBadge(const records::logs::OrderSyncFailureLog& log, QWidget* parent = nullptr);
    static void paint(QPainter& painter, const QRect& area, records::logs::OrderStuckStatus status);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    records::logs::OrderStuckStatus status_;
};

// A small outlined tag, "ITEM" in orange or "ORDER" in grey, at the left of its area. The list's
// rows draw it in their cells.
struct OrderSyncScopeChip {
    static void paint(QPainter& painter, const QRect& area, records::logs::OrderSyncFailureScope scope);
};

// A cloud with a tick and "Synced" (green) once the back office has the entry, a cloud with an
// arrow and "Pending" (orange) while it waits for upload; centred. The list's rows draw it in
// their cells.
struct OrderSyncUploadBadge {
    static void paint(QPainter& painter, const QRect& area, records::logs::OrderSyncFailureUploadStatus status);
};

}  // namespace tabrune::logs
