#pragma once
// What the order screen receives when it is built: the cart controller, the busy flag of its
// order buttons, and the work of other areas its buttons start (the item dialogs, the line
// editor and mover, the misc item dialog, the customer and tab-information dialogs, the save and
// pay of the cart, the header sync and the floor plan).
// The start order makes one for the till (app/start/order_screen_wiring.cpp fills its functions), the
// order screen's routes hand it to every order screen, and tests build their own. A function
// left empty falls back to the plain behaviour written beside it.

#include "core/database/db_result.h"
#include "core/reactive/observable.h"
#include "features/order_entry/order_entry_store.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace tabrune {
class CustomerController;
}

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

// The busy flag of the order buttons, shared by the till screen and the phone pages, and what
// the till screen's visit did.
class OrderActionState {
public:
    Observable<bool> busy{false};
    // A placed line was voided on the till screen since it opened: its close syncs the voids.
    bool placedLineVoided = false;
};

struct OrderEntryServices {
    OrderEntryServices(MenuListController& menu, OrderActionState& actions, CustomerController& customers)
        : menu(menu), actions(actions), customers(customers)
    {
    }

    MenuListController& menu;
    OrderActionState& actions;
    // The order's customer form and the token prefix chosen last.
    CustomerController& customers;
    // An order screen loads the menu and its order by itself after its first frame (`start`);
    // off where the controller is filled beforehand (the screen gallery, tests).
    bool screensStartThemselves = true;

    // A tap on a menu item (after the screen's own checks): the item dialog
    // (`openItemDialogForTap`). Empty: nothing is added and the failure is reported.
    ItemDialogOpener openItemDialog;
    // A tap on an unplaced cart line. Empty: nothing.
    std::function<void(QWidget* context, RowMap line)> editLine;
    // "Move" of a line. Empty: nothing.
    std::function<void(QWidget* context, RowMap line)> moveLine;
    // The "MISC" tile, with the header a new line stores when it creates the order's row (the
    // till's: the cart's values where set, else the screen's own; the phone page's: its own).
    // Empty: nothing.
    std::function<void(QWidget* context, ItemTapHeader header)> openMiscItem;
    // "Edit" of a dine-in order: the tab information dialog, opened with `shown`; `syncAfter`:
    // a saved edit is synced (the till screen; the phone pages send nothing). Empty: nothing.
    std::function<void(QWidget* context, data::TabInfoValues shown, bool syncAfter)> openTabInfo;
    // "Edit" of another order type: the customer dialog; true when it confirmed.
    std::function<QCoro::Task<bool>(QWidget* context, QString orderType)> openCustomerDialog;
    // The save of the order buttons. Empty: `saveOrderLocally`.
    std::function<QCoro::Task<DbStatus>(QString undoSettlement)> saveOrder;
    // The pay of the order buttons. Empty: the local save.
    std::function<QCoro::Task<DbStatus>(QWidget* context, bool prePaid, bool settleDirectly, QString undoSettlement)> payOrder;
    // After a header edit, with the pre-paid flag read before it. Empty: nothing.
    std::function<QCoro::Task<>(bool prePaid)> syncOrderDetailsChange;
    // The order a closing screen leaves joins the outbox's next upload cycle. Empty: it waits
    // for the outbox's own timing.
    std::function<void(const QString& orderId)> queueUpload;
    // Leaves the order screen after a placed order. Empty: the navigator pops it.
    std::function<void(QWidget* screen)> afterPlaceOrder;
    // The top bar's drawer button: the navigation drawer over the order screen. Empty: none.
    std::function<void(QWidget* screen)> openDrawer;
    // The brand's icon picture the category tiles show, in its stored text form. Empty: the
    // edition's logo.
    std::function<QString()> brandImage;
    // Each order screen, as it starts, looks for the restaurant's kitchen displays on the LAN
    // (its lines go to the displays found); the scan lives as long as the answer. Empty: none.
    std::function<std::shared_ptr<void>()> startDisplayScan;
    // "Delete" of an order with nothing live: the confirmation and the order's deletion.
    std::function<void(QWidget* screen)> deleteOrder;
    // The close routine after the screen's own checks (clean-up, tickets, syncs); true when the
    // screen may leave, false when it stays (another flow took over). Empty: leave.
    std::function<QCoro::Task<bool>(QWidget* screen)> closeOrder;
    // The floor plan (empty: none).
    std::function<QList<FloorChoice>()> floors;

    // ---- the steps, with the plain behaviour where a function is empty ----
    // A tap on a menu item through the cart controller (`menuItemTap` on a phone window,
    // `showItemDialog` on the till's) and `openItemDialog`.
    QCoro::Task<DbStatus> tapItem(QWidget* context, MenuItemTap tap);
    QCoro::Task<DbStatus> save(QString undoSettlement);
    QCoro::Task<DbStatus> pay(QWidget* context, bool prePaid, bool settleDirectly, QString undoSettlement);
    QCoro::Task<> syncDetails(bool prePaid);
    // May this till talk to the back office now (the network gate; the phone Save only tells
    // the user).
    QCoro::Task<bool> checkNetwork();
    // The store's token prefixes, as the customer form holds them.
    QStringList prefixes() const;
    QList<FloorChoice> floorChoices() const;
};

}  // namespace tabrune::order_entry
