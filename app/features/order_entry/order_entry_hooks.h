#pragma once
// Where the order-entry screens reach the work of other areas: the item dialogs, the line
// editor and mover, the misc item dialog, the customer and tab-information dialogs, the save
// and pay actions of the cart, the header sync, the network gate, the token prefixes and the
// floor plan. Each is a replaceable function; an unset one falls back to the plain behaviour
// written beside it, so the screens work on their own and join the other areas by wiring.

#include "core/database/db_result.h"
#include "core/reactive/observable.h"
#include "features/order_entry/order_entry_store.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace tabrune::order_entry {

struct TableChoice {
    QString tableId;
    QString tableNumber;
    bool hasOpenOrder = false;  // the floor plan's mark of a table holding an open order
};
struct FloorChoice {
    QString uuid;
    QString floorTitle;
    QList<TableChoice> tables;
};

// What one order screen was opened with.
struct OrderEntryArgs {
    QString cookingInstruction;
    qint64 covers = 0;
    QString customerName;
    QString orderId;
    QString tableNumber;
    QString tableUuid;
    QString userUuid;
    QString mobileNo;
    QString tableInstruction;
    QString undoSettlement;
};

struct OrderEntryHooks {
    // A tap on a menu item (after the screen's own checks): the item dialog
    // (`openItemDialogForTap`). Unset: nothing is added and the failure is reported.
    std::function<QCoro::Task<DbStatus>(QWidget* context, RowMap item, PlainItemContext context2)> openItemDialog;
    // A tap on an unplaced cart line. Default: the toast "Edit not available".
    std::function<void(QWidget* context, RowMap line)> editLine;
    // "Move" of a line. Default: nothing.
    std::function<void(QWidget* context, RowMap line)> moveLine;
    // The "MISC" tile. Default: nothing.
    std::function<void(QWidget* context)> openMiscItem;
    // "Edit" of a dine-in order (the tab information dialog). Default: nothing.
    std::function<void(QWidget* context)> openTabInfo;
    // "Edit" of another order type: the customer dialog; true when it confirmed.
    std::function<QCoro::Task<bool>(QWidget* context, QString orderType)> openCustomerDialog;
    // The save of the order buttons. Default: `saveOrderLocally`.
    std::function<QCoro::Task<DbStatus>(QString undoSettlement)> saveOrder;
    // The pay of the order buttons. Default: the local save.
    std::function<QCoro::Task<DbStatus>(QWidget* context, bool prePaid, bool settleDirectly, QString undoSettlement)> payOrder;
    // After a header edit, with the pre-paid flag read before it. Default: nothing.
    std::function<QCoro::Task<>(bool prePaid)> syncOrderDetailsChange;
    // Leaves the order screen after a placed order. Default: the navigator pops it.
    std::function<void(QWidget* screen)> afterPlaceOrder;
    // "Delete" of an order with nothing live: the confirmation and the order's deletion.
    std::function<void(QWidget* screen)> deleteOrder;
    // The close routine after the screen's own checks (clean-up, tickets, syncs); true when the
    // screen may leave, false when it stays (another flow took over). Default: leave.
    std::function<QCoro::Task<bool>(QWidget* screen)> closeOrder;
    // May this till talk to the back office now (the phone Save only tells the user).
    std::function<QCoro::Task<bool>()> networkCheck;
    // The store's token prefixes (default: the customer controller's) and the floor plan.
    std::function<QStringList()> tokenPrefixes;
    std::function<QList<FloorChoice>()> floors;

    static OrderEntryHooks& instance();
};

// The busy flag of the order buttons, shared by the till and the phone pages.
class OrderActionState {
public:
    static OrderActionState& shared();
    Observable<bool> busy{false};
    // A placed line was voided on the till screen since it opened: its close syncs the voids.
    bool placedLineVoided = false;
};

// ---- the hooks with their defaults ----
QCoro::Task<DbStatus> runItemTap(QWidget* context, RowMap item, PlainItemContext itemContext);
QCoro::Task<DbStatus> runSave(QString undoSettlement);
QCoro::Task<DbStatus> runPay(QWidget* context, bool prePaid, bool settleDirectly, QString undoSettlement);
QCoro::Task<> runSyncOrderDetailsChange(bool prePaid);
QCoro::Task<bool> runNetworkCheck();

}  // namespace tabrune::order_entry
