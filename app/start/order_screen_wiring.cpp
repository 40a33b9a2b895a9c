#include "start/order_screen_wiring.h"

#include "features/till_sync/till_sync_service.h"

#include "core/database/database_helper.h"
#include "core/navigation/navigator.h"
#include "features/settlement/post_settlement_navigator.h"
#include "core/navigation/route_names.h"
#include "features/item_entry/cart_line_store.h"
#include "features/item_entry/item_dialog.h"
#include "features/item_entry/misc_item_dialog.h"
#include "features/item_entry/move_item_dialog.h"
#include "features/item_entry/tab_info_dialog.h"
#include "features/bill/print_controller.h"
#include "features/kitchen_ticket/kot_builder.h"
#include "features/kitchen_ticket/kitchen_ticket_service.h"
#include "features/cart/menu_list_controller.h"
#include "features/cart/order_placement.h"
#include "features/order_entry/item_tap.h"
#include "features/order_entry/order_close.h"
#include "features/order_entry/order_customer_edit.h"
#include "features/order_entry/order_delete_dialog.h"
#include "features/order_entry/order_entry_services.h"
#include "features/order_entry/order_entry_store.h"
#include "features/order_entry/order_screen.h"
#include "features/order_sync/cart_order_sync.h"
#include "features/order_sync/closed_elsewhere_notes.h"
#include "features/order_sync/open_order_screens.h"
#include "features/order_sync/order_sync_worker.h"
#include "features/payment/cart_payment_port.h"
#include "features/payment/payment_controller.h"
#include "features/payment/payment_screen.h"
#include "features/tables/table_controller.h"
#include "shared/ui/toasts.h"

#include "start/entry_screens.h"
#include "start/payment_entry.h"

#include <QCoreApplication>
#include <QDebug>
#include <QScopeGuard>

namespace tabrune {

namespace {

using cartport::PrintAction;
using order_entry::OrderEntryServices;

// A ticket asked for by no action (the voids printed on closing the order screen, a pre-paid
// order's ticket once it is paid) stores none.
std::optional<records::print::PrintAction> ticketAction(PrintAction action)
{
    switch (action) {
    case PrintAction::cartPlaceOrder:
        return records::print::PrintAction::cartPlaceOrder;
    case PrintAction::settlementPrintKot:
        return records::print::PrintAction::settlementPrintKot;
    case PrintAction::cartUpdateOrder:
        return records::print::PrintAction::cartUpdateOrder;
    case PrintAction::none:
        break;
    }
    return std::nullopt;
}

// The cart's kitchen tickets through the one kitchen ticket service, built from the order's
// lines as the cart has just read them; the service leaves out those the kitchen already has.
class KitchenTicketAdapter final : public cartport::KitchenTicketPort {
public:
    KitchenTicketAdapter(kitchen::PrintQueueManager& queue, kitchen::CartSource cart) : queue_(queue), cart_(std::move(cart)) {}

    QCoro::Task<DbStatus> printKot(QString orderId, RowMaps lines, PrintAction action) override
    {
        kitchen::KitchenTicketService tickets(DatabaseHelper::instance(), queue_, cart_);
        auto send = tickets.sendKitchenTicketOf(orderId, kitchen::ticketLinesOfCart(lines), ticketAction(action));
        const kitchen::KitchenTicketOutcome outcome = co_await std::move(send);
        if (!outcome.error.isEmpty())
            co_return DbError{0, outcome.error};
        co_return DbStatus();
    }

    QCoro::Task<bool> hasLinesWaitingForDisplays(QString orderId) override
    {
        // The print controller's check: each kitchen printer without an address is named on the
        // screen, and a failure is reported and answers false.
        kitchen::PrintController printer(DatabaseHelper::instance(), queue_, cart_);
        auto check = printer.checkNonPrintedItemExistForKot(orderId);
        co_return co_await std::move(check);
    }

    QCoro::Task<DbStatus> markSentToDisplays(QString orderId, QStringList localItemIds) override
    {
        (void)orderId;
        kitchen::PrintController printer(DatabaseHelper::instance(), queue_, cart_);
        auto mark = printer.updateKotData(localItemIds);
        (void)co_await std::move(mark);  // a failure is reported there; the lines left unmarked go again
        co_return DbStatus();
    }

private:
    kitchen::PrintQueueManager& queue_;
    kitchen::CartSource cart_;
};

// The header of the open order as the controller holds it (the misc dialog and edits).
item_entry::ItemHeader headerOf(const MenuListController& menu)
{
    item_entry::ItemHeader h;
    h.tableUuid = menu.orderType.get() == QLatin1String("DineIn") ? menu.tableUuid.get() : QString();
    h.covers = menu.covers.get().toLongLong();
    h.customerName = menu.customerName.get();
    h.userUuid = menu.employeeUuid.get();
    h.tableInstruction = menu.tableInstruction.get();
    h.mobileNumber = menu.mobileNumber.get();
    h.cookingInstruction = menu.cookingInstruction.get();
    return h;
}

void editLine(MenuListController& menu, QWidget* context, RowMap line)
{
    if (line.value(QStringLiteral("miscellaneousItem")).toString() == QLatin1String("true")) {
        auto open = item_entry::MiscItemDialog::misDialog(context, menu, headerOf(menu),
                                                   line.value(QStringLiteral("localItemId")).toString());
        Q_UNUSED(open);
        return;
    }
    auto open = item_entry::UpdateItemDialog::updateItemDialog(context, menu, line.value(QStringLiteral("itemId")).toLongLong());
    Q_UNUSED(open);
}

// "Save" ("Place Order", "Update Order"): the order's one placement; fails when the order has
// no stored row.
QCoro::Task<DbStatus> saveOrder(MenuListController* controller, QString undoSettlement)
{
    OrderPlacement placement(*controller);
    const PlaceResult placed = co_await placement.place(std::move(undoSettlement));
    co_return placed.status;
}

QCoro::Task<DbStatus> payOrder(MenuListController* controller, QWidget* context, bool prePaid, bool settleDirectly,
                               QString undoSettlement)
{
    MenuListController& menu = *controller;
    // A scheduled order asks for its time first; the schedule dialog then runs the pay tap.
    if (menu.restaurantDetail.get().scheduleOrder.value_or(false) && menu.isOrderScheduled.get()) {
        menu.scheduleSetDialog(context, menu.orderId.get(), prePaid, undoSettlement);
        co_return DbStatus();
    }
    auto tap = menu.payTap(false, QString(), undoSettlement, prePaid, settleDirectly);
    co_await std::move(tap);
    co_return DbStatus();
}

QCoro::Task<> syncDetails(MenuListController* menu, bool prePaid)
{
    auto sync = menu->syncOrderDetailsChange(prePaid);
    co_await std::move(sync);
}

// The order that received a moved line tells the kitchen displays of its new lines, as its own
// placing would: the document of the target's unsent lines, marked sent on the target only once
// every display answered 200, retried while one did not. With automatic kitchen tickets off, or
// the displays switched off, the skipped send is logged instead.
// The tab details of the open order, edited in the tab information dialog; a saved edit is
// synced when `syncAfter` is set.
QCoro::Task<> editTabInfo(QWidget* context, MenuListController* menu, CustomerController* customers, data::TabInfoValues shown,
                          bool syncAfter)
{
    auto fields = std::make_shared<item_entry::TabInfoFields>();
    item_entry::InfoSetDialog dialog(*menu, *customers);
    std::function<void()> onConfirmed;
    if (syncAfter)
        onConfirmed = [menu] {
            auto sync = syncDetails(menu, menu->isPrePaidOrder());
            Q_UNUSED(sync);
        };
    co_await dialog.infoSetDialog(context, fields->tabName, shown.customerName, shown.covers, shown.mobileNumber,
                                  shown.tableInstruction, shown.cookingInstruction, fields->covers, fields->special,
                                  fields->tableInstruction, fields->mobile, std::move(onConfirmed));
}

QCoro::Task<> sendMovedLinesToKds(MenuListController* menu, QString target)
{
    const auto display = menu->ports().kitchenDisplay;
    if (!display || target.isEmpty())
        co_return;
    const auto& detail = menu->restaurantDetail.get();
    const bool autoKot = detail.kot.value_or(false) && detail.autoPrintKot.value_or(false);
    const bool kds = detail.kds.value_or(false);
    if (autoKot && kds) {
        // The document holds the target's lines not yet sent (none: the send log says so).
        qDebug().noquote() << "[MOVE_ITEM] Sending the moved lines of order " + target + " to the kitchen displays";
        auto send = menu->orderActions().printKOTAndSendOrderToKds(target, cartport::KdsLogAction::itemMove);
        co_await std::move(send);
        co_return;
    }
    cartport::KdsNotSent entry;
    entry.context = cartport::KdsSendContext{cartport::KdsLogAction::itemMove, cartport::KdsLogMessage::newItems, target};
    entry.reason = !autoKot ? cartport::KdsLogReason::autoKotOff : cartport::KdsLogReason::kdsDisabled;
    display->recordNotSent(std::move(entry));
}

// Follow-ups of moved lines still running.
int movesFollowingUp = 0;

// After a line moved out of the open order: the source's kitchen displays hear of the void, the
// target's of its new line, the target is uploaded (its ticket prints with the next save, pay or
// close), and the source syncs its voids.
QCoro::Task<> runAfterMove(MenuListController* menu, QString source, QString target, bool voided)
{
    // The controller may be replaced (a new session) while a step waits: nothing touches it then.
    const std::weak_ptr<int> alive = menu->liveness();
    ++movesFollowingUp;
    const auto done = qScopeGuard([] { --movesFollowingUp; });
    if (voided) {
        auto kds = menu->sendOrderUpdateToKds(source, cartport::KdsLogAction::itemMove);
        co_await std::move(kds);
        if (alive.expired())
            co_return;
    }
    auto toTarget = sendMovedLinesToKds(menu, target);
    co_await std::move(toTarget);
    if (alive.expired())
        co_return;
    qDebug().noquote() << "[MOVE_ITEM] Tracked target order " + target + " for KOT. All: " +
                              QStringList(menu->movedToOrderIds.values()).join(QStringLiteral(", "));
    if (const auto sync = menu->ports().orderSync) {
        qDebug().noquote() << "[MOVE_ITEM] Triggered sync for target order " + target;
        auto upload = sync->markOrderAsDelivered(target);
        co_await std::move(upload);
        if (alive.expired())
            co_return;
    }
    auto voids = menu->syncVoidsOnClose();
    co_await std::move(voids);
}

}  // namespace

void followUpMovedLine(MenuListController& menu, QString sourceOrderId, QString targetOrderId, bool voidedInSource)
{
    auto task = runAfterMove(&menu, std::move(sourceOrderId), std::move(targetOrderId), voidedInSource);
    Q_UNUSED(task);
}

int moveFollowUpsRunning() { return movesFollowingUp; }

namespace {

// A cancelled order the back office has accepted: the kitchen displays hear of it before its
// rows go.
QCoro::Task<> announceCancelBeforeRemoval(MenuListController* cart, QString orderId)
{
    if (!cart)
        co_return;
    auto announce = cart->orderActions().announceCancelIfCancelled(orderId);
    co_await std::move(announce);
}

// A finished order the back office has accepted, before its rows go: the kitchen displays hear
// of a cancel, and the other tills that it finished (remembered too, for a till that catches up
// later: once the rows are gone nothing else would tell it).
QCoro::Task<> announceFinishedBeforeRemoval(MenuListController* cart, std::function<till_sync::TillSyncService*()> tillsNow,
                                            QString orderId)
{
    co_await announceCancelBeforeRemoval(cart, orderId);
    if (till_sync::TillSyncService* tills = tillsNow ? tillsNow() : nullptr) {
        auto told = tills->orderChanged(orderId);
        co_await std::move(told);
    }
}

QList<order_entry::FloorChoice> floorsOfHome(const TableController& tables)
{
    QList<order_entry::FloorChoice> floors;
    for (const auto& floor : tables.floorList.get()) {
        order_entry::FloorChoice choice;
        choice.uuid = floor.uuid.value_or(QString());
        choice.floorTitle = floor.floorTitle.value_or(QString());
        for (const auto& table : floor.floorTableList) {
            order_entry::TableChoice t;
            t.tableId = table.tableId.value_or(QString());
            t.tableNumber = table.tableNumber.value_or(QString());
            t.hasOpenOrder = table.isCheck;
            choice.tables << t;
        }
        floors << choice;
    }
    return floors;
}

// ---- the screens that show an order -------------------------------------------------------

// The order a screen on the stack shows, asked afresh each time (the cart's order id changes
// when the first line creates the order); none for a screen that shows no order.
order_sync::OpenOrderScreens::ShownOrder shownOrderOf(QWidget* screen)
{
    if (auto* order = qobject_cast<order_entry::MenuScreen*>(screen)) {
        QPointer<order_entry::MenuScreen> guarded(order);
        return [guarded] { return guarded ? guarded->cart().orderId.get() : QString(); };
    }
    // The payment screen shows the order it was opened for (none on an account payment), also
    // while a screen over it has the payment state paying an account.
    if (auto* payment = qobject_cast<payment::PaymentScreen*>(screen)) {
        QPointer<payment::PaymentScreen> guarded(payment);
        return [guarded] { return guarded ? guarded->shownOrderId() : QString(); };
    }
    return {};
}

QPointer<Navigator>& watchedNavigator()
{
    static QPointer<Navigator> nav;
    return nav;
}

// Every order screen on the stack registers with the order it shows; the others are dropped.
void registerScreensOf(Navigator* nav)
{
    order_sync::OpenOrderScreens::clear();
    if (!nav)
        return;
    for (int i = 0; i < nav->count(); ++i) {
        QWidget* screen = nav->widget(i);
        if (auto shown = shownOrderOf(screen))
            order_sync::OpenOrderScreens::show(screen, std::move(shown));
    }
}

QCoro::Task<> checkClosedElsewhere(order_sync::ClosedElsewhereNotes* notes, QString orderId)
{
    auto check = notes->blockIfClosedElsewhere(orderId);
    co_await std::move(check);  // the check opens the dialog itself
}

void onStackChanged(Navigator* nav) { registerScreensOf(nav); }

// An order screen back on top (or newly shown) stops at once when its order was closed
// elsewhere. Connected after the register's watch, so the register is current when it runs;
// the connection goes with `notes` (each wiring replaces the one before).
void checkTopWhenItChanges(order_sync::ClosedElsewhereNotes& notes)
{
    Navigator* nav = Navigator::instance();
    if (!nav)
        return;
    static const QString kName = QStringLiteral("closedElsewhereCheck");
    for (QObject* old : nav->findChildren<QObject*>(kName, Qt::FindDirectChildrenOnly))
        delete old;
    auto* context = new QObject(nav);
    context->setObjectName(kName);
    order_sync::ClosedElsewhereNotes* checked = &notes;
    const QMetaObject::Connection check = QObject::connect(nav, &Navigator::topChanged, context, [nav, checked](QWidget*) {
        QWidget* top = nav->top();
        if (auto shown = shownOrderOf(top)) {
            const QString id = shown();
            if (!id.isEmpty())
                checkClosedElsewhere(checked, id);  // not awaited
        }
    });
    QObject::connect(notes.notice.notifier(), &QObject::destroyed, context, [check] { QObject::disconnect(check); });
}

// Follows the navigator of the till's window (set again when a new one exists).
void watchNavigator()
{
    Navigator* nav = Navigator::instance();
    if (!nav || watchedNavigator() == nav)
        return;
    watchedNavigator() = nav;
    QObject::connect(nav, &Navigator::topChanged, nav, [nav](QWidget*) { onStackChanged(nav); });
    registerScreensOf(nav);
}

QSet<QString> openOrderIds()
{
    watchNavigator();
    return order_sync::OpenOrderScreens::orderIds();
}

// "Start New Order" of the closed-elsewhere dialog: the cart forgets the order's lines and the
// whole stack becomes a new home screen (once a payment in progress has finished).
void startNewOrderAfterClose(MenuListController* cart)
{
    if (cart)
        cart->cartItems.set({});
    Navigator* nav = Navigator::instance();
    if (!nav)
        return;
    replaceStackWhenFree(nav->layout() == LayoutKind::Phone ? routes::homeMobile : routes::home);
}

}  // namespace

std::unique_ptr<order_sync::ClosedElsewhereNotes> makeClosedElsewhereNotes(std::function<MenuListController*()> currentCart)
{
    auto notes = std::make_unique<order_sync::ClosedElsewhereNotes>(
        &openOrderIds, [currentCart](const order_sync::RemotelyClosedOrder& note) {
            Navigator* nav = Navigator::instance();
            auto shown = order_sync::OrderClosedElsewhereDialog::show(note, nav ? nav->top() : nullptr, openOrderIds(),
                                                                      [currentCart] { startNewOrderAfterClose(currentCart ? currentCart() : nullptr); });
            Q_UNUSED(shown);  // not awaited
        });
    // A note about an order on screen opens its dialog at once; the listening goes with the notes.
    order_sync::ClosedElsewhereNotes* n = notes.get();
    n->notice.listen(n->notice.notifier(), [n](const std::optional<order_sync::RemotelyClosedOrder>& note) {
        if (!note)
            return;
        const order_sync::RemotelyClosedOrder copy = *note;
        n->notice.set(std::nullopt);  // the same note may be shown again later
        n->showDialog(copy);
    });
    return notes;
}

order_sync::OrderSyncWorker::Neighbours orderSyncWorkerNeighbours(std::function<MenuListController*()> currentCart,
                                                                  std::function<till_sync::TillSyncService*()> tills)
{
    return {&openOrderIds, [currentCart = std::move(currentCart), tills = std::move(tills)](QString orderId) {
                return announceFinishedBeforeRemoval(currentCart ? currentCart() : nullptr, tills, std::move(orderId));
            }};
}

CartPorts cartPorts(order_entry::OrderActionState& orderActions, payment::PaymentController& payments,
                    std::function<cashup::CashUpPaymentGate*()> gate,
                    std::shared_ptr<cartport::KitchenDisplayPort> kitchenDisplay,
                    order_sync::ClosedElsewhereNotes& closedElsewhere, kitchen::PrintQueueManager& printQueue)
{
    CartPorts ports;
    ports.kitchenDisplay = std::move(kitchenDisplay);
    ports.lineTax = std::make_shared<item_entry::LineTaxSplitWriter>();
    ports.orderSync = std::make_shared<order_sync::CartOrderSync>(payments, closedElsewhere, printQueue);
    // The tickets carry the settings and the open order of the cart the payment state follows.
    ports.kitchenTicket = std::make_shared<KitchenTicketAdapter>(printQueue, [p = &payments] { return p->cart(); });
    ports.payment = std::make_shared<payment::CartPaymentPort>(orderActions.busy, payments, std::move(gate));
    return ports;
}

void joinOrderScreens(OrderEntryServices& services, TableController& tables)
{
    MenuListController* menu = &services.menu;
    services.openItemDialog = order_entry::itemDialogOpener(services.menu);
    services.editLine = [menu](QWidget* context, RowMap line) { editLine(*menu, context, std::move(line)); };
    services.moveLine = [menu](QWidget* context, RowMap line) {
        auto open = item_entry::MoveItemDialog::show(context, *menu, line.value(QStringLiteral("itemId")).toLongLong(),
                                                   &followUpMovedLine);
        Q_UNUSED(open);
    };
    services.openMiscItem = [menu](QWidget* context, ItemTapHeader header) {
        auto open = item_entry::MiscItemDialog::misDialog(context, *menu, order_entry::itemHeaderOf(header));
        Q_UNUSED(open);
    };
    services.openTabInfo = [menu, customers = &services.customers](QWidget* context, data::TabInfoValues shown, bool syncAfter) {
        auto open = editTabInfo(context, menu, customers, std::move(shown), syncAfter);
        Q_UNUSED(open);
    };
    services.openCustomerDialog = [menu, customers = &services.customers](QWidget* screen, QString orderType) {
        return order_entry::openCustomerDialog(screen, menu, customers, std::move(orderType));
    };
    services.saveOrder = [menu](QString undoSettlement) { return saveOrder(menu, std::move(undoSettlement)); };
    services.payOrder = [menu](QWidget* context, bool prePaid, bool settleDirectly, QString undoSettlement) {
        return payOrder(menu, context, prePaid, settleDirectly, std::move(undoSettlement));
    };
    services.syncOrderDetailsChange = [menu](bool prePaid) { return syncDetails(menu, prePaid); };
    // A placed order leaves for the screen the store names after a sale, as a settlement does.
    services.afterPlaceOrder = [menu](QWidget* screen) {
        if (Navigator* nav = Navigator::instance(); nav && nav->currentWidget() == screen) {
            auto leading = settlement::PostSettlementNavigator::afterPlaceOrder(menu, &quickOrderAfterPlacing);  // not awaited
            (void)leading;
        }
    };
    OrderEntryServices* from = &services;
    services.closeOrder = [from](QWidget* screen) { return order_entry::closeOrderRoutine(screen, from); };
    services.deleteOrder = [menu](QWidget* screen) { order_entry::OrderDeleteService::showDeleteConfirmation(screen, *menu, menu->orderId.get(),
                                                                 order_entry::DeleteOrderOptions::forOrderScreen(*menu)); };
    services.floors = [guarded = QPointer<TableController>(&tables)] {
        return guarded ? floorsOfHome(*guarded) : QList<order_entry::FloorChoice>{};
    };
}

void wireOrderScreens(OrderEntryServices& services, TableController& tables, order_sync::ClosedElsewhereNotes& closedElsewhere,
                      order_sync::OrderSyncWorker& outbox)
{
    joinOrderScreens(services, tables);
    services.queueUpload = [upload = order_sync::OrderOutbox::upload(outbox)](const QString& orderId) { upload.queue(orderId); };
    watchNavigator();
    checkTopWhenItChanges(closedElsewhere);
}

}  // namespace tabrune
