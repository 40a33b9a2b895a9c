#pragma once
// Tells the user that the order open on this till was settled, deleted or cancelled elsewhere,
// and takes them back to a new order: the dialog cannot be dismissed any other way.

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

namespace tabrune::order_sync {

// An order open here that another device or the back office closed.
struct RemotelyClosedOrder {
    QString localOrderId;
    QString backendOrderId;  // empty when the back office never had it
    QString status;          // the closed status
    bool operator==(const RemotelyClosedOrder&) const = default;
};

class OrderClosedElsewhereDialog {
public:
    static QString title(const QString& status);
    static QString what(const QString& status);
    static QString message(const RemotelyClosedOrder& note);

    // Shows the dialog over `context` when the order is open on a screen and no such dialog is
    // open; completes once "Start New Order" was pressed and `startNewOrder` ran (or at once when
    // nothing is shown).
    static QCoro::Task<> show(RemotelyClosedOrder note, QWidget* context, QSet<QString> openOrderIds,
                              std::function<void()> startNewOrder);
    static bool isShowing();
};

}  // namespace tabrune::order_sync
