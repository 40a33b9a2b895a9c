#pragma once
// The actions of the order screen on the open order: the Pay and Save tap (totals, punch
// stamps, kitchen tickets, kitchen display send, upload, payment), the kitchen display update
// and cancel messages, closing the order screen, emptied orders and the deletion of an order's
// local records, and the schedule step before payment.
//
// Every flow takes the order id it starts with and uses it across all its awaits; it never
// reads "the open order" again after an await (another order may be open by then). Results
// are applied to the controller only while that order is still the open one.

#include "core/database/db_result.h"
#include "core/reactive/observable.h"
#include "features/cart/cart_line.h"
#include "features/cart/order_ports.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>

namespace tabrune {

class MenuListController;

// What closing the order screen does with the order, decided from its lines alone.
struct MenuClosePlan {
    bool discardOrder = false;       // the whole order is removed locally
    QList<qint64> unplacedItemIds;   // live lines never placed, removed on close
    bool everyKeptLineVoided = false;
    bool operator==(const MenuClosePlan&) const = default;
};
MenuClosePlan planMenuClose(const RowMaps& lines, bool hasPayment);

enum class MenuCloseOutcome { kept, discarded, allVoided };
QString toString(MenuCloseOutcome outcome);  // "MenuCloseOutcome.kept" ...

// The retry spacing of a kitchen display send that did not reach every display.
struct KdsRetryPolicy {
    QList<qint64> delaysMs{5'000, 30'000, 120'000};
};

class OrderActionsService {
public:
    explicit OrderActionsService(MenuListController& owner);
    ~OrderActionsService();

    // The Pay tap (onBackPress false), the "Save" tap (buttonAction "Save") and the silent
    // refresh (onBackPress true, no action) of the open order.
    QCoro::Task<> payTap(bool onBackPress, QString buttonAction, std::optional<QString> undoSettlement,
                         bool isPrePaid = false, bool settleDirectly = false);
    // Stamps "punchAt" on the order's unstamped lines (one transaction); the stamp used.
    QCoro::Task<DbResult<qint64>> stampPunchAtForNewItems(QString orderId, bool isPrePaid);
    // The order's new lines to the kitchen printers and displays. When a KOT run is already
    // printing, the request is kept and run as soon as that run ends (never dropped).
    QCoro::Task<> runKitchenSend(QString orderId, cartport::PrintAction action, cartport::KdsLogAction log,
                                 QStringList movedToOrderIds);
    // The kitchen ticket of a pre-paid order once it is paid: the lines the kitchen has not had go
    // to the kitchen printers and then to the displays, awaited to the end (the order is uploaded
    // after it, so the upload carries its lines as printed). Lines already printed are never
    // printed again, so a second run for the same order prints nothing. With automatic kitchen
    // tickets off nothing prints and the skipped display send is logged.
    QCoro::Task<> sendAfterPayment(QString orderId);
    // The unsent lines of the order to every display. Lines are marked sent only once every
    // display answered 200; otherwise the send is retried by `retryPolicy`. The update and
    // cancel messages are retried the same way (a display that was down hears of the void or
    // the cancel once it is back), until a newer message of that order supersedes them.
    QCoro::Task<> printKOTAndSendOrderToKds(QString orderId, cartport::KdsLogAction log);
    // Once the displays are known: the open orders whose lines went to the kitchen and not to
    // the displays (a send or its retries cut by the end of the program, or given up) are sent
    // to the displays again, as their next send would have carried them. Nothing when the displays
    // are off or none is set up. The number of orders sent.
    QCoro::Task<int> resumeDisplaySends();
    // At the start, with kitchen tickets printing by themselves: the open orders whose placed
    // lines never reached a kitchen ticket (a "Save" cut by the end of the program after the
    // lines were stamped) are sent to the kitchen as their "Save" would have sent them. A line
    // counts as printed only together with its stored ticket job, so nothing prints twice. The
    // number of orders sent.
    QCoro::Task<int> resumeKitchenTickets();
    // Update KOTs of the orders that received lines moved out of the open order.
    QCoro::Task<> printMovedToOrdersKot();
    QCoro::Task<> printUpdateKotForOrders(QStringList orderIds);

    // Kitchen display messages built from the stored rows.
    QCoro::Task<> sendOrderUpdateToKds(QString orderId, cartport::KdsLogAction action = cartport::KdsLogAction::itemVoid);
    QCoro::Task<> sendOrderCancelToKds(QString orderId);
    QCoro::Task<DbResult<cartport::Json>> buildOrderUpdateMessage(QString orderId, bool cancel);
    // The kitchen cancel of an order the back office has just accepted as cancelled on this
    // till ("CancelByPos"), sent before its rows are removed; nothing for another status.
    QCoro::Task<> announceCancelIfCancelled(QString orderId);

    // Closing the order screen.
    QCoro::Task<DbResult<MenuCloseOutcome>> cleanupOnClose();
    QCoro::Task<bool> printVoidedItemsKotOnClose();
    QCoro::Task<> syncVoidsOnClose();
    QCoro::Task<> syncOrderDetailsChange(bool isPrePaid);

    // Local records.
    QCoro::Task<DbStatus> deleteOrderRecords(QString orderId, bool announceCancel);
    QCoro::Task<DbResult<bool>> removeEmptiedOrder(QString orderId);
    QCoro::Task<DbResult<bool>> hasPayment(QString orderId);

    // The schedule step: refuses a time before now ("Please select a future time."), stores the
    // time on the order and then runs the pay tap. False when refused or not stored.
    QCoro::Task<bool> confirmSchedule(QString orderId, QDateTime at, bool isPrePaid, QString undoSettle);
    // Opens the "Set Schedule" dialog over `context` and returns at once.
    void scheduleSetDialog(QWidget* context, QString orderId, bool isPrePaid = false, QString undoSettle = {});

    KdsRetryPolicy retryPolicy;
    // During a send of new lines to every display: each display's address with "Sending...",
    // then "Success" or "Failed" as its answer comes.
    Observable<std::map<QString, QString>> deviceSendStatus;
    // Kitchen display sends still waiting for a retry.
    int pendingKdsRetries() const;

private:
    // One request of a kitchen run: its KOT, its display send and the update KOTs of the orders
    // its lines moved to.
    QCoro::Task<> runKitchenRequest(QString orderId, cartport::PrintAction action, cartport::KdsLogAction log,
                                    QStringList movedToOrderIds);
    // Posts the message to each display in turn; the displays that did not answer 200.
    QCoro::Task<QStringList> postToEach(QStringList devices, cartport::Json message, cartport::KdsSendContext context,
                                        QList<cartport::KdsDeviceResult>* results);
    // Posts the message to every display at once and waits for all of them, `deviceSendStatus`
    // following each; the results in the displays' order.
    QCoro::Task<QList<cartport::KdsDeviceResult>> sendJsonToAllDevices(QStringList devices, cartport::Json message,
                                                                       cartport::KdsSendContext context);
    QCoro::Task<cartport::KdsDeviceResult> sendJsonToDevice(QString address, cartport::Json message,
                                                            cartport::KdsSendContext context);
    // New lines: posts the message to every display and shows the result; the lines are marked
    // sent once every display took it (at once or on a retry).
    QCoro::Task<> deliverToDisplays(QString orderId, cartport::Json message, QStringList devices,
                                    cartport::KdsSendContext context);
    // Tries the displays that failed again after the policy's delays until each took it; then
    // marks `markIds` sent. An update or cancel retry (`generation` set) stops once a newer
    // message of the same order was sent.
    QCoro::Task<> retryDisplays(QString orderId, cartport::Json message, QStringList failed, cartport::KdsSendContext context,
                                QStringList markIds, std::optional<quint64> generation);
    // An update or cancel message built from the stored rows: the lines excluded from the
    // displays are dropped (nothing is sent when none is left), the rest is posted to each
    // display, and the displays that failed are retried until a newer message of the order
    // supersedes it.
    QCoro::Task<> postOrderMessage(cartport::Json message, cartport::KdsSendContext context, QStringList devices,
                                   std::shared_ptr<cartport::KitchenDisplayPort> display);

    struct Impl;
    MenuListController& owner_;
    std::unique_ptr<Impl> d_;
};

}  // namespace tabrune
