#pragma once
// What the order actions of the cart need from their neighbours, as small interfaces. The cart
// holds one implementation of each (`CartPorts`, given when the start order builds it); tests
// build their cart with fakes. A port left unset is reported as a failure of the step that needed it, never a crash.
//
//   - CartLoaderPort: the open order's stored lines and totals (a local reader is built in).
//   - LineTaxWriter: the tax split of one line, run INSIDE the caller's transaction, so a merge,
//     a quantity change or a reorder writes its line, its taxes and the order's taxes at once.
//   - OrderSyncPort: stored totals, the kitchen display JSON of unsent lines, the pre-payment
//     upload, the closed-elsewhere check and the cancel of an order through settlement.
//   - KitchenTicketPort: kitchen order tickets (KOTs) through the print queue.
//   - KitchenDisplayPort: one POST of a JSON message to one kitchen display, the admin's
//     exclusions, the send log and the result toast.
//   - PaymentPort: the payment screen and the settling of an outside provider's order.

#include "core/database/db_result.h"
#include "core/database/sqlite_connection.h"
#include "data/repositories/order_entry_repository.h"
#include "features/cart/cart_line.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace tabrune {

namespace cartport {

using Json = nlohmann::ordered_json;

// What a kitchen order ticket run is printed for.
enum class PrintAction { none, cartPlaceOrder, cartUpdateOrder, settlementPrintKot };
// Why a message went (or did not go) to the kitchen displays, as the send log records it; in
// the order the log screens list them.
enum class KdsLogAction { cartPlaceOrder, cartPay, paymentPrintKot, settlement, itemVoid, itemMove, orderMerge, orderDelete };
enum class KdsLogMessage { newItems, orderUpdate, orderCancel };
// The first four end a failed attempt ("FAILED"); the others a send that was not made ("NOT_SENT").
enum class KdsLogReason {
    timeout, connectionFailed, httpError, unknown, noKdsFound, kdsDisabled, autoKotOff, noUnprintedItems,
    nothingToSend, orderNotSynced, orderAlreadyDelivered, excludedByAdmin
};

QString toString(PrintAction action);
QString toString(KdsLogAction action);
QString toString(KdsLogMessage message);
QString toString(KdsLogReason reason);

// The stored and uploaded text ("CART_PLACE_ORDER", "NEW_ITEMS", "TIMEOUT") and the label the
// screens show ("Place Order", "New items", "No answer within 10 s"); fromWire: the value whose
// wire text is exactly the text, none for anything else.
QString wireOf(KdsLogAction action);
QString wireOf(KdsLogMessage message);
QString wireOf(KdsLogReason reason);
QString labelOf(KdsLogAction action);
QString labelOf(KdsLogMessage message);
QString labelOf(KdsLogReason reason);
std::optional<KdsLogAction> kdsLogActionFromWire(const QString& wire);
std::optional<KdsLogMessage> kdsLogMessageFromWire(const QString& wire);
std::optional<KdsLogReason> kdsLogReasonFromWire(const QString& wire);
inline constexpr int kKdsLogActionCount = 8;
inline constexpr int kKdsLogReasonCount = 12;

// One attempt's identity, handed with every message to the send log.
struct KdsSendContext {
    KdsLogAction action = KdsLogAction::cartPay;
    KdsLogMessage message = KdsLogMessage::newItems;
    QString orderId;
};

// A message that was not sent, for the send log (which keeps or drops it by its own rules).
struct KdsNotSent {
    KdsSendContext context;
    KdsLogReason reason = KdsLogReason::nothingToSend;
    QString detail;
    RowMaps items;  // the cart lines or message lines concerned
};

// The answer of one display to one POST.
struct KdsDeviceResult {
    QString address;
    int httpStatus = 0;  // 0: no answer (refused, timed out)
    bool ok() const { return httpStatus == 200; }
};

// The open order as stored: its lines (with "customizations" and "itemTotalTax"), the tax total
// of its live lines and the surcharge total of its lines.
struct CartSnapshot {
    QString orderId;
    RowMaps lines;
    double taxTotal = 0.0;
    double surchargeTotal = 0.0;
    std::optional<qint64> sno;  // the order's serial number, when it has one
};

class CartLoaderPort {
public:
    virtual ~CartLoaderPort() = default;
    virtual QCoro::Task<DbResult<CartSnapshot>> loadCart(QString orderId) = 0;
};

// The tax split of one line for its new gross amount (whole quantity, options and variation
// included): rewrites the line's "itemPrice" (amount before tax) and "itemTotalPrice" (with
// tax), replaces its "ItemTaxTable" rows and rebuilds the order's "OrderTaxTable" rows. Runs on
// the database worker inside the caller's transaction; a failure rolls the caller back.
struct LineTaxRequest {
    QString orderId;
    QString localItemId;
    qint64 itemId = 0;
    QString taxUuids;  // comma-separated
    double grossAmount = 0.0;
    double aggregateTaxPercentage = 0.0;
    bool pricesIncludeTax = false;  // the store's showItemPriceWithTax
};

class LineTaxWriter {
public:
    virtual ~LineTaxWriter() = default;
    virtual DbStatus writeLineTax(SqliteConnection& connection, const LineTaxRequest& request) = 0;
};

class OrderSyncPort {
public:
    virtual ~OrderSyncPort() = default;
    // Writes "orderTotal", "orderTaxTotal" and "orderSubTotal" unless the order is "Delivered".
    virtual QCoro::Task<DbStatus> updateTotal(QString orderId, double orderTotal) = 0;
    // Recomputes the order's totals from its stored lines and writes them (one transaction).
    virtual QCoro::Task<DbStatus> recalcAndPersistOrderTotals(QString orderId) = 0;
    // The same inside the caller's transaction, on the database worker (a removal of lines and
    // the totals it changes land together).
    virtual DbStatus recalcOrderTotalsIn(SqliteConnection& connection, const QString& orderId) = 0;
    // The kitchen display message of the order's lines not yet sent to the displays; an empty
    // object when nothing waits. Building it marks nothing sent.
    virtual QCoro::Task<Json> kdsOrderJson(QString orderId) = 0;
    // The pre-payment sync: stamps the order, uploads it when the link allows, wakes the
    // outbox worker and tells the other tills.
    virtual QCoro::Task<> markOrderAsDelivered(QString orderId) = 0;
    // True when the order was closed on another till (the check shows its own dialog).
    virtual QCoro::Task<bool> blockIfClosedElsewhere(QString orderId) = 0;
    // Cancels the order ("CancelByPos") through the settlement path with its "orderDelete"
    // status-log entry (the note, the signed-in employee), prints the "ORDER DELETED" kitchen
    // ticket when asked and shows the outcome's toast when asked. True when it was cancelled.
    virtual QCoro::Task<DbResult<bool>> cancelOrder(QString orderId, QString cancelNote, bool printDeletedKot,
                                                    bool showToast) = 0;
};

class KitchenTicketPort {
public:
    virtual ~KitchenTicketPort() = default;
    // Prints the KOTs of the order from `lines`, all of its lines as just read (those printed are
    // skipped by the ticket builder), and marks the queued lines "isKotPrint" = "true".
    virtual QCoro::Task<DbStatus> printKot(QString orderId, RowMaps lines, PrintAction action) = 0;
    // True when lines of the order still wait for the kitchen displays.
    virtual QCoro::Task<bool> hasLinesWaitingForDisplays(QString orderId) = 0;
    // Marks the given lines "isKotSend" = "true".
    virtual QCoro::Task<DbStatus> markSentToDisplays(QString orderId, QStringList localItemIds) = 0;
};

class KitchenDisplayPort {
public:
    virtual ~KitchenDisplayPort() = default;
    // POSTs the message to one display ("/receive-data" on port 28082, ten-second time-out)
    // and records the attempt in the send log.
    virtual QCoro::Task<KdsDeviceResult> postToDevice(QString address, Json message, KdsSendContext context) = 0;
    // The message without the lines whose item the admin keeps away from the displays; none
    // when no line is left. For new items the dropped lines are logged as not sent ("Excluded
    // by admin") and marked as handled, so they are not offered again.
    virtual QCoro::Task<std::optional<Json>> withoutKdsExcluded(Json message, KdsSendContext context) = 0;
    virtual void recordNotSent(KdsNotSent entry) = 0;
    // "Item send to KDS successfully", "Sent to n of m KDS", "KDS send failed", "KDS device not found".
    virtual void showSendResult(const QList<KdsDeviceResult>& results) = 0;
};

class PaymentPort {
public:
    virtual ~PaymentPort() = default;
    // The amount due and the cart lines the payment screen starts from.
    virtual void setBill(QString orderId, double billTotal, double taxTotal, RowMaps lines) = 0;
    virtual QCoro::Task<> refreshRemainingAmount(QString orderId) = 0;
    virtual void openPaymentScreen(QString orderId, QString undoSettlement) = 0;
    // Settles an outside delivery provider's order for its balance as an "Other" tender.
    virtual QCoro::Task<bool> settleThirdPartyOrder(QString orderId) = 0;
    // Clears the busy flag of the order screen's pay button.
    virtual void clearPayBusy() = 0;
    // The payment's discount amount of the order opened before is not carried into this one:
    // the open order's JSON reads it.
    virtual void clearDiscountAmount() {}
    // What the settlements of the open order add up to, as the cart's payment guard read it.
    virtual void notePaidTotal(QString orderId, double totalPaid)
    {
        (void)orderId;
        (void)totalPaid;
    }
};

class OrderCustomerPort {
public:
    virtual ~OrderCustomerPort() = default;
    // Gives a new order the customer chosen in the customer form and, for an order that is not
    // dine-in, the chosen address, with how a new delivery order keeps its address for its bill.
    virtual void fillNewOrder(data::OrderEntryContext& context) = 0;
    // An order opened with a mobile number: the customer form's number field takes it when it
    // is empty.
    virtual void takeOpenedMobile(const QString& mobile) { (void)mobile; }
};

}  // namespace cartport

// The ports the cart uses, given at its construction; any may be null (a test's cart).
struct CartPorts {
    std::shared_ptr<cartport::CartLoaderPort> cartLoader;  // a local reader when null
    std::shared_ptr<cartport::LineTaxWriter> lineTax;
    std::shared_ptr<cartport::OrderSyncPort> orderSync;
    std::shared_ptr<cartport::KitchenTicketPort> kitchenTicket;
    std::shared_ptr<cartport::KitchenDisplayPort> kitchenDisplay;
    std::shared_ptr<cartport::PaymentPort> payment;
    std::shared_ptr<cartport::OrderCustomerPort> customer;  // no customer on new orders when null
};

}  // namespace tabrune
