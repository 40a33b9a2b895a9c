/*
 * Takes an open order through payment, kitchen tickets, kitchen displays, and cleanup when its
 * screen closes. A pay tap stores the total, stamps the new lines and starts a kitchen send, which
 * prints the ticket before the display message is built and posted. Runs through runKitchenSend
 * and printUpdateKotForOrders share one gate: a request that meets it closed is held per order and
 * follows the current run. Failed display posts are retried with the policy's delays, and new
 * lines are marked as sent once all displays took them. Coroutines re-check a shared alive flag
 * after their waits, because the service may be destroyed while they are suspended.
 */
#include "features/cart/order_actions_service.h"

#include "core/database/database_helper.h"
#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "data/repositories/cart_line_repository.h"
#include "data/repositories/open_order_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/order_rows_repository.h"
#include "features/cart/item_variation.h"
#include "features/cart/kitchen_send_rules.h"
#include "features/cart/menu_list_controller.h"
#include "features/cart/order_placement.h"
#include "shared/ui/input_builders.h"
#include "shared/ui/schedule_date_time_picker.h"
#include "shared/ui/toasts.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHash>

#include <memory>

namespace tabrune {

using cartport::Json;
using cartport::KdsLogAction;
using cartport::KdsLogMessage;
using cartport::KdsLogReason;
using cartport::PrintAction;

// ---- planning a close ---------------------------------------------------------------------

MenuClosePlan planMenuClose(const RowMaps& lines, bool hasPayment)
{
    // The first pass settles whether the order survives at all; the second sorts the lines of a
    // surviving order into those to remove and those to keep.
    bool anyPlaced = false;
    for (const RowMap& line : lines)
        anyPlaced = anyPlaced || cartline::isPlaced(line);
    // Without a payment, an order with no placed line goes as a whole, and so does one with no
    // lines at all. A payment alone is enough to keep the order.
    if (!hasPayment && !anyPlaced)
        return MenuClosePlan{true, {}, false};
    MenuClosePlan plan;
    int kept = 0;
    bool allKeptVoided = true;
    for (const RowMap& line : lines) {
        // Live lines that were never placed are to be removed, so they have no say in whether the
        // rest is voided. A line whose itemId does not read as a number is not listed for removal.
        if (cartline::isLiveUnplaced(line)) {
            bool ok = false;
            const qint64 id = cartline::textOf(line.value(QStringLiteral("itemId"))).toLongLong(&ok);
            if (ok)
                plan.unplacedItemIds << id;
            continue;
        }
        ++kept;
        allKeptVoided = allKeptVoided && cartline::isVoided(line);
    }
    // Without a payment, one placed and voided line plus one live unplaced line gives kept = 1 and
    // allKeptVoided = true, so this is true and the second line's id is listed. allKeptVoided
    // starts out true, so kept > 0 is needed to stop an empty remainder from counting as voided.
    plan.everyKeptLineVoided = !hasPayment && kept > 0 && allKeptVoided;
    return plan;
}

QString toString(MenuCloseOutcome outcome)
{
    switch (outcome) {
    case MenuCloseOutcome::kept: return QStringLiteral("MenuCloseOutcome.kept");
    case MenuCloseOutcome::discarded: return QStringLiteral("MenuCloseOutcome.discarded");
    case MenuCloseOutcome::allVoided: return QStringLiteral("MenuCloseOutcome.allVoided");
    }
    // Reached only by a value outside the enumerators. With no default case above, a compiler can
    // warn when a new outcome is added without a name.
    return {};
}

namespace {

// Gives a port that is not set the same error type as a failed database call, so callers report or
// return both in one way. The text reads, for example, "The order sync is not set up".
DbError portMissing(const char* port) { return DbError{1, QStringLiteral("%1 is not set up").arg(QLatin1String(port))}; }

// For failures after which the flow carries on. Kitchen sends that end in an exception call
// AppErrors::report themselves with critical severity.
void reportRecoverable(const QString& error, const QString& source)
{
    AppErrors::report(error, {}, source, ErrorSeverity::recoverable);
}

// Opens the kitchen gate again when a run ends, however it ends (a failure thrown on the way
// included), while the cart it belongs to lives: a gate left closed would hold every later
// kitchen send in the queue until the till restarts.
class KitchenGateOpener {
public:
    // Closes the gate for as long as this object lives. Callers test that the gate is open first,
    // because openers do not nest: the inner one would open the gate while the outer run still
    // prints.
    KitchenGateOpener(MenuListController& cart, std::shared_ptr<bool> alive) : cart_(cart), alive_(std::move(alive))
    {
        cart_.kotGate.set(false);
    }
    ~KitchenGateOpener()
    {
        // The flag is shared and can still be read after the service is gone. cart_ is a plain
        // reference, so it is touched only when the flag says it is still there.
        if (*alive_)
            cart_.kotGate.set(true);
    }
    // Not copyable: a copy would open the gate at the end of its own scope while the original
    // still needs it closed.
    KitchenGateOpener(const KitchenGateOpener&) = delete;
    KitchenGateOpener& operator=(const KitchenGateOpener&) = delete;

private:
    MenuListController& cart_;
    std::shared_ptr<bool> alive_;
};


// Keeps the stored kind: the integer 2 stays a number and the text "2" stays a string. NULL and
// blobs give the fallback, so the caller picks what an empty column looks like in the message,
// such as 0 for a price.
Json jsonOfDb(const DbValue& v, Json fallback)
{
    switch (v.type()) {
    case DbValue::Type::Null: return fallback;
    case DbValue::Type::Integer: return *v.integer();
    case DbValue::Type::Real: return *v.real();
    case DbValue::Type::Text: return v.text()->toStdString();
    case DbValue::Type::Blob: return fallback;
    }
    return fallback;
}

// NULL becomes an empty string, so the keys filled through here hold a string whatever the column
// held.
std::string textJson(const DbValue& v) { return v.isNull() ? std::string() : v.toString().toStdString(); }

// The live lines of a display message, to mark as sent once every display has it. A voided line
// is never marked: each later message of the order repeats it.
QStringList liveLocalIdsOfMessage(const Json& message)
{
    // The ids come from the very message that is posted, so a line taken out of it beforehand is
    // not marked as sent.
    QStringList ids;
    if (!message.is_object() || !message.contains("itemRequestList") || !message["itemRequestList"].is_array())
        return ids;
    for (const Json& line : message["itemRequestList"]) {
        if (!line.is_object() || !line.contains("localItemId") || !line["localItemId"].is_string())
            continue;
        // The flag is compared as the text "true"; a line without the flag counts as live.
        const auto flag = line.find("deleteFlag");
        if (flag != line.end() && flag->is_string() && flag->get<std::string>() == "true")
            continue;
        ids << QString::fromStdString(line["localItemId"].get<std::string>());
    }
    return ids;
}

// Turns the message's lines back into cart rows for the not-sent log. A message that is no object
// or has no line list gives an empty list, so it can be called for an empty message too.
RowMaps itemsOfMessage(const Json& message)
{
    RowMaps items;
    if (message.is_object() && message.contains("itemRequestList") && message["itemRequestList"].is_array())
        for (const Json& line : message["itemRequestList"])
            items.push_back(cartline::variantOfJson(line).toMap());
    return items;
}

// The removed ingredients of an update message: brackets dropped, pieces trimmed, empty ones left out.
Json ingredientsJson(const DbValue& stored)
{
    Json list = Json::array();
    // NULL gives an empty list and not a JSON null, so the key holds a list either way.
    if (stored.isNull())
        return list;
    QString text = stored.toString();
    // The stored text "[onion, , basil ]" becomes "onion, , basil ", splits into three pieces at
    // the commas, and yields onion and basil once the blank piece is dropped.
    text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const QString t = piece.trimmed();
        if (!t.isEmpty())
            list.push_back(t.toStdString());
    }
    return list;
}

// What buildMessage answers. While orderFound is false the message stays an empty object;
// buildOrderUpdateMessage answers JSON null in that case, so its callers can tell an order that is
// not stored from one without lines.
struct OrderMessage {
    bool orderFound = false;
    QString orderStatus;
    int lineCount = 0;
    Json message = Json::object();
};

}  // namespace

// ---- the service ----------------------------------------------------------------------------

struct OrderActionsService::Impl {
    // One kitchen send, running or held. An empty orderId means there is no main order and only
    // the movedTo orders get tickets.
    struct KitchenRequest {
        QString orderId;
        PrintAction action = PrintAction::none;
        KdsLogAction log = KdsLogAction::cartPay;
        // Orders that get a ticket along with this request. runKitchenRequest sends no display
        // message for them.
        QStringList movedTo;
    };
    // Requests that met a closed gate, one per order, run in turn when the gate's run ends.
    QList<KitchenRequest> pending;
    // Finds the held request of an order or adds one. A second request for the same order keeps
    // the first one's action and log. One entry is enough because the run loads the cart when it
    // starts and so picks up lines added meanwhile. The reference is good only until the list
    // changes, so use it before any wait.
    KitchenRequest& pendingFor(const QString& orderId, PrintAction action, KdsLogAction log)
    {
        for (KitchenRequest& r : pending)
            if (r.orderId == orderId)
                return r;
        pending.push_back(KitchenRequest{orderId, action, log, {}});
        return pending.back();
    }
    // The number of retryDisplays runs that sit in their delay right now.
    int retriesWaiting = 0;
    // Per order: the number of the latest update or cancel message sent (older retries stop).
    QHash<QString, quint64> messageGeneration;
    // Coroutines copy this pointer before they wait. The destructor sets the value to false, and a
    // resumed coroutine reads its own copy before it touches d_, owner_ or any other member.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    ~Impl() { *alive = false; }
};

// Keeps a reference to the cart controller, which therefore has to outlive this service.
OrderActionsService::OrderActionsService(MenuListController& owner) : owner_(owner), d_(std::make_unique<Impl>()) {}
// Defaulted here and not in the class, because unique_ptr needs the full definition of Impl to
// delete it.
OrderActionsService::~OrderActionsService() = default;

// Counts waiting retry runs and not displays: one run that waits to post to three displays again
// counts as 1.
int OrderActionsService::pendingKdsRetries() const { return d_->retriesWaiting; }

namespace {

using kitchensend::autoKotOn;
using kitchensend::recordNotSent;
using kitchensend::unsentLines;

}  // namespace

// Stores the total and stamps the lines on each path. Only without onBackPress does it then run
// the kitchen send, mark the order and go on to payment. Strings are taken by value because the
// coroutine is suspended several times and must not depend on the caller's variables.
QCoro::Task<> OrderActionsService::payTap(bool onBackPress, QString buttonAction, std::optional<QString> undoSettlement,
                                          bool isPrePaid, bool settleDirectly)
{
    MenuListController& c = owner_;
    // The order id and lines are held as they were at the tap. The staff may open another order
    // during the waits below, so later steps use this id and compare it with the open one before
    // they touch the screen.
    const QString id = c.orderId.get();
    const RowMaps lines = c.cartItems.get();
    // On a back press an empty cart is nothing to complain about, so the toast is left out.
    if (lines.isEmpty() || id.isEmpty()) {
        if (!onBackPress)
            Utils::showToast(QStringLiteral("Cart is empty"));
        co_return;
    }
    qDebug().noquote() << QStringLiteral("orderType=%1 orderId=%2 isPrePaid=%3 onBackPress=%4 buttonAction=%5 cartItems=%6")
                              .arg(c.orderType.get(), id)
                              .arg(isPrePaid)
                              .arg(onBackPress)
                              .arg(buttonAction)
                              .arg(lines.size());
    // The set is taken and cleared before the first wait, so a second tap during the run does not
    // print the same orders again. The order itself is taken out because it gets its own ticket
    // from the main send.
    QStringList movedTo = c.movedToOrderIds.values();
    c.movedToOrderIds.clear();
    movedTo.removeAll(id);
    if (!movedTo.isEmpty())
        qDebug().noquote() << "[MOVE_SYNC] Moved-to orders to sync: " + movedTo.join(QStringLiteral(", "));

    const CartTotals totals = computeCartTotals(lines, c.cartTaxTotal.get());
    c.billTotal.set(totals.billTotal);
    qDebug().noquote() << "MENU LEVEL>> " + QString::number(totals.billTotal, 'f', 2);
    const std::shared_ptr<cartport::PaymentPort> payment = c.ports().payment;
    const std::shared_ptr<cartport::OrderSyncPort> sync = c.ports().orderSync;
    // The payment side gets its figures before the first wait, and again after the reload below,
    // since the kitchen run may have changed the lines.
    if (payment) {
        payment->setBill(id, totals.billTotal, totals.taxTotal, lines);
        qDebug().noquote() << "PAY LEVEL>> " + QString::number(totals.billTotal, 'f', 2);
    }

    // Only the exact text "true" counts as undoing a settlement; no value or any other text lets
    // the total be stored.
    const bool undo = undoSettlement.value_or(QString()) == QStringLiteral("true");
    if (!undo) {
        if (sync) {
            const DbStatus stored = co_await sync->updateTotal(id, totals.billTotal);
            // A total that could not be stored is reported and the tap goes on, so the guest can
            // still pay.
            if (!stored.ok())
                reportRecoverable(stored.error().message, QStringLiteral("OrderActionsService.payTap.updateTotal"));
        } else {
            reportRecoverable(portMissing("The order sync").message, QStringLiteral("OrderActionsService.payTap.updateTotal"));
        }
    }
    // Stamped before the kitchen run, because that run loads the cart from the database and should
    // find the stamps there.
    auto stamped = co_await stampPunchAtForNewItems(id, isPrePaid);
    if (!stamped)
        reportRecoverable(stamped.error().message, QStringLiteral("OrderActionsService._stampPunchAtForNewItems"));

    if (!onBackPress) {
        // A pre-paid order is not sent to the kitchen here. Its ticket waits for the money and is
        // printed by sendAfterPayment.
        if (!isPrePaid) {
            if (autoKotOn(c))
                co_await runKitchenSend(id, PrintAction::cartPlaceOrder, KdsLogAction::cartPay, movedTo);
            else if (c.kotGate.get())
                recordNotSent(c, KdsLogAction::cartPay, KdsLogMessage::newItems, id, KdsLogReason::autoKotOff,
                              unsentLines(lines));
            if (sync)
                co_await sync->markOrderAsDelivered(id);
        }
        // Reads the cart again to pick up what the kitchen run changed in the stored lines. If the
        // read fails, the bill set above stays in force.
        auto reloaded = co_await c.fetchCartDataFor(id);
        if (!isPrePaid && reloaded)
            for (const RowMap& line : reloaded->lines) {
                const QVariant discount = line.value(QStringLiteral("itemDiscount"));
                qDebug().noquote() << "[DISC_TRACE] payTap: cartList item=" + line.value(QStringLiteral("itemTitle")).toString() +
                                          " itemDiscount=" + discount.toString() + " type=" +
                                          QString::fromLatin1(discount.typeName() ? discount.typeName() : "null");
            }
        if (payment) {
            co_await payment->refreshRemainingAmount(id);
            // computeCartTotals is given a tax of 0 because only its itemTotal is used here; the
            // reloaded tax and surcharge go to billTotalOf on their own.
            if (reloaded)
                payment->setBill(id, billTotalOf(reloaded->taxTotal, computeCartTotals(reloaded->lines, 0).itemTotal,
                                                 reloaded->surchargeTotal),
                                 reloaded->taxTotal, reloaded->lines);
        }
        if (settleDirectly) {
            qDebug().noquote() << "▶ third-party settle, provider=" + c.thirdPartyProviderName.get();
            if (payment) {
                const bool settled = co_await payment->settleThirdPartyOrder(id);
                // The provider belongs to the order on screen, so it is cleared only after a
                // successful settlement and only if that order is still open.
                if (settled && c.orderId.get() == id)
                    c.clearThirdPartyProvider();
            }
        } else if (payment && c.orderId.get() == id) {
            // Opens payment only if the tapped order is still on screen; otherwise the payment
            // screen would come up over another order.
            c.navigateToPaymentScreen(undoSettlement.value_or(QString()));
        }
    }
    // Runs on both paths, with or without a back press. It passes the lines as they were at the
    // tap and not the reloaded ones.
    if (buttonAction == QStringLiteral("Save")) {
        OrderPlacement placement(c);
        co_await placement.sendStamped(id, movedTo, lines);
    }
}

// Writes the stamp to the stored lines and then copies it onto the cart on screen, so the two
// agree without a reload. Answers the stamp or the database failure. The screen's cart is left
// alone when the write failed or another order has been opened.
QCoro::Task<DbResult<qint64>> OrderActionsService::stampPunchAtForNewItems(QString orderId, bool isPrePaid)
{
    const qint64 now = Clock::instance().nowMs();
    data::PunchStamp stamp;
    stamp.now = now;
    stamp.keepFirstPunch = isPrePaid;
    data::CartLineRepository lines(DatabaseHelper::instance());
    auto result = co_await lines.stampUnpunchedLines(orderId, stamp);
    if (result && owner_.orderId.get() == orderId) {
        // This is a copy of the shown rows and hides the repository of the same name. It is edited
        // and set back whole, and only when at least one line took a stamp.
        RowMaps lines = owner_.cartItems.get();
        bool changed = false;
        for (RowMap& line : lines)
            if (line.contains(QStringLiteral("localItemId")) && cartline::needsPunchStamp(line)) {
                // Uses the stamp the repository answered and not the local now, and stores it as
                // text.
                line.insert(QStringLiteral("punchAt"), QString::number(*result));
                changed = true;
            }
        if (changed)
            owner_.cartItems.set(std::move(lines));
    }
    co_return result;
}

// Runs a kitchen send, then any requests that were held during it, one after another. With the
// gate closed it only notes the request and returns at once, so a finished await does not prove
// that the ticket was printed.
QCoro::Task<> OrderActionsService::runKitchenSend(QString orderId, PrintAction action, KdsLogAction log,
                                                  QStringList movedToOrderIds)
{
    MenuListController& c = owner_;
    if (!c.kotGate.get()) {
        // Another run prints now: keep this request and run it when that run ends.
        Impl::KitchenRequest& held = d_->pendingFor(orderId, action, log);
        // Adds only orders that are not yet held: with A held and a request for A and B, the list
        // becomes A, B and A prints once.
        for (const QString& m : movedToOrderIds)
            if (!held.movedTo.contains(m))
                held.movedTo << m;
        qDebug().noquote() << "[KOT] run in progress; the send of " + orderId + " follows it";
        co_return;
    }
    std::shared_ptr<bool> alive = d_->alive;
    // The gate stays closed over the whole loop. Requests that come in meanwhile are held and
    // taken up at the loop's end, so two runs through the gate never print side by side.
    const KitchenGateOpener gate(c, alive);
    std::optional<Impl::KitchenRequest> next = Impl::KitchenRequest{orderId, action, log, movedToOrderIds};
    while (next) {
        const Impl::KitchenRequest request = *next;
        next.reset();
        try {
            co_await runKitchenRequest(request.orderId, request.action, request.log, request.movedTo);
        } catch (const std::exception& error) {
            // The kitchen of this request is not told; the staff are, and the requests held
            // behind it still run.
            AppErrors::report(error, QStringLiteral("OrderActionsService._handleTap.printKOT"), ErrorSeverity::critical, true);
        }
        // d_ may be gone after the wait, so the local copy of the flag is read before the held
        // list.
        if (!*alive)
            co_return;
        // Takes the oldest held request. If sends for A, B and A again came in during the run of
        // X, the list holds A and B, and the order is X, A, B.
        if (!d_->pending.isEmpty())
            next = d_->pending.takeFirst();
    }
}

// Prints the order's ticket, posts its waiting lines to the displays, then prints the moved-to
// orders. A reported failure with the main order does not keep the moved-to orders from printing.
// An exception does end the request, and runKitchenSend catches it.
QCoro::Task<> OrderActionsService::runKitchenRequest(QString orderId, PrintAction action, KdsLogAction log,
                                                     QStringList movedToOrderIds)
{
    MenuListController& c = owner_;
    std::shared_ptr<bool> alive = d_->alive;
    const Impl::KitchenRequest request{orderId, action, log, movedToOrderIds};
    const std::shared_ptr<cartport::KitchenTicketPort> tickets = c.ports().kitchenTicket;
    if (!tickets) {
        reportRecoverable(portMissing("The kitchen ticket printer").message,
                          QStringLiteral("OrderActionsService._handleTap.printKOT"));
    } else if (!request.orderId.isEmpty()) {
        // The cart comes from the database and not from the screen, since a held request may
        // belong to an order that is no longer open.
        auto loaded = co_await c.cartLoader().loadCart(request.orderId);
        if (!*alive)
            co_return;
        if (!loaded) {
            reportRecoverable(loaded.error().message, QStringLiteral("OrderActionsService._handleTap.printKOT"));
        } else {
            c.applyCart(*loaded);
            // The cart may go while the printer or the database works (a sign-out, the end of a
            // run that was not waited for): after each wait the run goes on only while it lives.
            const DbStatus printed = co_await tickets->printKot(request.orderId, loaded->lines, request.action);
            // A printer failure is reported without ending the run, so the displays can still get
            // the lines.
            if (!printed.ok())
                reportRecoverable(printed.error().message, QStringLiteral("OrderActionsService._handleTap.printKOT"));
            if (!*alive)
                co_return;
            (void)(co_await c.fetchCartDataFor(request.orderId));
            if (!*alive)
                co_return;
            const bool waiting = co_await tickets->hasLinesWaitingForDisplays(request.orderId);
            if (!*alive)
                co_return;
            // A restaurant record that does not say whether it has kitchen displays counts as one
            // without them.
            const bool kds = c.restaurantDetail.get().kds.value_or(false);
            // Both conditions have to hold. When the displays are switched off, that is the logged
            // reason even if lines are waiting; noUnprintedItems is logged only when the displays
            // are on and nothing waits.
            if (waiting && kds)
                co_await printKOTAndSendOrderToKds(request.orderId, request.log);
            else
                recordNotSent(c, request.log, KdsLogMessage::newItems, request.orderId,
                              kds ? KdsLogReason::noUnprintedItems : KdsLogReason::kdsDisabled,
                              unsentLines(loaded->lines));
        }
    }
    if (tickets) {
        if (!request.movedTo.isEmpty())
            qDebug().noquote() << QStringLiteral("[KOT_MOVE] Processing KOT for %1 moved-to orders: %2")
                                      .arg(request.movedTo.size())
                                      .arg(request.movedTo.join(QStringLiteral(", ")));
        for (const QString& moved : request.movedTo) {
            if (!*alive)
                co_return;
            // Each moved-to order is loaded and printed by itself. A failure is reported under
            // that order's id and the loop goes on to the next one.
            auto other = co_await c.cartLoader().loadCart(moved);
            if (!*alive)
                co_return;
            // Starts as the load error, if there was one, so a failed load and a failed print
            // share the check and the report below.
            DbStatus printed = other ? DbStatus{} : DbStatus(other.error());
            if (other)
                printed = co_await tickets->printKot(moved, other->lines, request.action);
            if (printed.ok())
                qDebug().noquote() << "[KOT_MOVE] KOT printed for moved-to order " + moved;
            else
                reportRecoverable(printed.error().message,
                                  QStringLiteral("OrderActionsService._handleTap.movedOrderKOT(%1)").arg(moved));
        }
    }
}

// Sends a pre-paid order to the kitchen once it is paid, the step payTap leaves out. It prints
// directly and neither waits for the gate nor closes it. A failed print is reported, and the
// displays are still served.
QCoro::Task<> OrderActionsService::sendAfterPayment(QString orderId)
{
    MenuListController& c = owner_;
    std::shared_ptr<bool> alive = d_->alive;
    if (!autoKotOn(c)) {
        auto loaded = co_await c.cartLoader().loadCart(orderId);
        if (!*alive)
            co_return;
        // With automatic tickets off nothing is printed; the unsent lines only go into the log. If
        // the cart could not be loaded, the entry is written without lines.
        recordNotSent(c, KdsLogAction::settlement, KdsLogMessage::newItems, orderId, KdsLogReason::autoKotOff,
                      loaded ? unsentLines(loaded->lines) : RowMaps{});
        co_return;
    }
    const std::shared_ptr<cartport::KitchenTicketPort> tickets = c.ports().kitchenTicket;
    if (!tickets) {
        reportRecoverable(portMissing("The kitchen ticket printer").message, QStringLiteral("finalizeBillCleared.prePaidKOT"));
        co_return;
    }
    qDebug().noquote() << "[KOT] pre-paid order " + orderId + " is paid: its kitchen ticket prints now";
    auto paidLines = co_await c.cartLoader().loadCart(orderId);
    if (!*alive)
        co_return;
    DbStatus printed = paidLines ? DbStatus() : DbStatus(paidLines.error());
    if (paidLines)
        printed = co_await tickets->printKot(orderId, paidLines->lines, PrintAction::none);
    if (!*alive)
        co_return;
    if (!printed.ok())
        reportRecoverable(printed.error().message, QStringLiteral("finalizeBillCleared.prePaidKOT"));
    auto reloaded = co_await c.fetchCartDataFor(orderId);  // the open cart shows the lines as printed
    if (!*alive)
        co_return;
    const bool waiting = co_await tickets->hasLinesWaitingForDisplays(orderId);
    if (!*alive)
        co_return;
    // The displays take the lines only when they are switched on and some lines wait. Otherwise
    // the log gets the lines still unsent after the reload, or none if that reload failed.
    const bool kds = c.restaurantDetail.get().kds.value_or(false);
    if (waiting && kds)
        co_await printKOTAndSendOrderToKds(orderId, KdsLogAction::settlement);
    else
        recordNotSent(c, KdsLogAction::settlement, KdsLogMessage::newItems, orderId,
                      kds ? KdsLogReason::noUnprintedItems : KdsLogReason::kdsDisabled,
                      reloaded ? unsentLines(reloaded->lines) : RowMaps{});
}

// Prints nothing itself: it builds the display message of an order, takes out the excluded lines
// and starts the delivery. It returns before the displays have answered, so its end does not mean
// that the lines arrived.
QCoro::Task<> OrderActionsService::printKOTAndSendOrderToKds(QString orderId, KdsLogAction log)
{
    MenuListController& c = owner_;
    QElapsedTimer whole;
    whole.start();
    qDebug().noquote() << "[KOT] Getting KDS JSON for order ID: " + orderId;
    const std::shared_ptr<cartport::OrderSyncPort> sync = c.ports().orderSync;
    const std::shared_ptr<cartport::KitchenDisplayPort> display = c.ports().kitchenDisplay;
    if (!sync || !display) {
        AppErrors::report(portMissing("The kitchen display link").message, {},
                          QStringLiteral("OrderActionsService.printKOTAndSendOrderToKds"), ErrorSeverity::critical, true);
        co_return;
    }
    QElapsedTimer build;
    build.start();
    std::shared_ptr<bool> alive = d_->alive;
    Json message;
    try {
        message = co_await c.kdsOrderJson(orderId);
    } catch (const std::exception& error) {
        // The lines stay owed to the displays: a later send or the next start takes them.
        AppErrors::report(error, QStringLiteral("OrderActionsService.printKOTAndSendOrderToKds"), ErrorSeverity::critical, true);
        co_return;
    }
    if (!*alive)
        co_return;
    qDebug().noquote() << QStringLiteral("[KOT] kdsOrderJson generation time: %1ms").arg(build.elapsed());
    // Anything but an object with at least one key means there is nothing to send. The exclusion
    // step is skipped then, and the log below gets its own reason for it.
    const bool empty = !message.is_object() || message.empty();
    if (!empty) {
        // The lines the admin keeps off the displays go first: a message of only those is no
        // send, known displays or not (logged as excluded, never as "no display").
        const cartport::KdsSendContext context{log, KdsLogMessage::newItems, orderId};
        // No value means there is nothing left to show, and the send ends here, before the known
        // displays are even looked at.
        std::optional<Json> kept = co_await display->withoutKdsExcluded(message, context);
        if (!*alive || !kept)
            co_return;
        message = std::move(*kept);
    }
    const QStringList devices = c.kdsDevices.get();
    if (!empty && !devices.isEmpty()) {
        // A QCoro task starts at once and runs on when its handle is dropped. deliverToDisplays
        // holds its own copies of the arguments, so nothing here has to outlive this call.
        const cartport::KdsSendContext context{log, KdsLogMessage::newItems, orderId};
        deliverToDisplays(orderId, message, devices, context);  // not awaited: payment opens meanwhile
    } else {
        // An empty message is the logged reason even when no display is known. The toast below
        // depends only on the device list, so it can appear for an empty message too.
        recordNotSent(c, log, KdsLogMessage::newItems, orderId,
                      empty ? KdsLogReason::nothingToSend : KdsLogReason::noKdsFound, itemsOfMessage(message));
        if (devices.isEmpty())
            Utils::showToast(QStringLiteral("KDS device not found"));
        qDebug().noquote() << "[KOT] Empty kdsOrderJson — order might already be sent. OR device list " +
                                  devices.join(QStringLiteral(", "));
    }
    qDebug().noquote() << QStringLiteral("[KOT] Totalz execution time: %1ms").arg(whole.elapsed());
}

// Starts the display send again for orders whose lines are still owed to the displays. The answer
// counts the orders whose send was tried, not those delivered, because the deliveries run on
// unawaited.
QCoro::Task<int> OrderActionsService::resumeDisplaySends()
{
    MenuListController& c = owner_;
    const std::shared_ptr<cartport::KitchenTicketPort> tickets = c.ports().kitchenTicket;
    // With the displays off, none known or no ticket port, nothing is tried and the lines stay
    // owed.
    if (!c.restaurantDetail.get().kds.value_or(false) || c.kdsDevices.get().isEmpty() || !tickets)
        co_return 0;
    std::shared_ptr<bool> alive = d_->alive;
    data::OrderRowsRepository rows(DatabaseHelper::instance());
    const DbResult<QStringList> owed = co_await rows.ordersOwedToKitchenDisplays(autoKotOn(c), c.serverDeviceId.get());
    if (!*alive)
        co_return 0;
    if (!owed.ok()) {
        reportRecoverable(owed.error().message, QStringLiteral("OrderActionsService.resumeDisplaySends"));
        co_return 0;
    }
    int sent = 0;
    for (const QString& orderId : *owed) {
        // The query only names candidates; the ticket port decides whether an order really has
        // lines waiting. An order without any is skipped and not counted.
        const bool waiting = co_await tickets->hasLinesWaitingForDisplays(orderId);
        if (!*alive)
            co_return sent;
        if (!waiting)
            continue;
        qDebug().noquote() << "[KDS] Resuming the display send of order " + orderId;
        co_await printKOTAndSendOrderToKds(orderId, KdsLogAction::cartPlaceOrder);
        if (!*alive)
            co_return sent;
        ++sent;
    }
    co_return sent;
}

// Sends owed tickets through runKitchenSend, so they respect the gate and the display message
// follows each ticket. The answer is the number of owed orders, whether or not their tickets
// printed, and 0 if the service went away during the loop.
QCoro::Task<int> OrderActionsService::resumeKitchenTickets()
{
    MenuListController& c = owner_;
    if (!autoKotOn(c) || !c.ports().kitchenTicket)
        co_return 0;
    std::shared_ptr<bool> alive = d_->alive;
    data::OrderRowsRepository rows(DatabaseHelper::instance());
    const DbResult<QStringList> owed = co_await rows.ordersOwedToKitchenPrinters(c.serverDeviceId.get());
    if (!*alive)
        co_return 0;
    if (!owed.ok()) {
        reportRecoverable(owed.error().message, QStringLiteral("OrderActionsService.resumeKitchenTickets"));
        co_return 0;
    }
    for (const QString& orderId : *owed) {
        qDebug().noquote() << "[KOT] Resuming the kitchen ticket of order " + orderId;
        // If another run holds the gate, this returns at once and the loop moves on; the owed
        // orders then collect in the held list and print when that run ends.
        co_await runKitchenSend(orderId, PrintAction::cartUpdateOrder, KdsLogAction::cartPlaceOrder, {});
        if (!*alive)
            co_return 0;
    }
    co_return static_cast<int>(owed->size());
}

// Posts to the displays one after another and answers the addresses that failed. Used for update
// and cancel messages and for retries. results may be null; if given, it must stay valid through
// the waits.
QCoro::Task<QStringList> OrderActionsService::postToEach(QStringList devices, Json message, cartport::KdsSendContext context,
                                                         QList<cartport::KdsDeviceResult>* results)
{
    std::shared_ptr<bool> alive = d_->alive;
    QStringList failed;
    for (const QString& address : devices) {
        // The port is fetched anew for each address because it may change during a wait. Without a
        // port the address counts as failed, so a caller that retries will try it again.
        const std::shared_ptr<cartport::KitchenDisplayPort> display = owner_.ports().kitchenDisplay;
        if (!display) {
            failed << address;
            continue;
        }
        cartport::KdsDeviceResult result = co_await display->postToDevice(address, message, context);
        if (!*alive)
            co_return failed;
        if (!result.ok())
            failed << address;
        if (results)
            results->push_back(std::move(result));
    }
    co_return failed;
}

// Posts to one display and records the outcome under its address. Several of these run at once for
// the same message.
QCoro::Task<cartport::KdsDeviceResult> OrderActionsService::sendJsonToDevice(QString address, Json message,
                                                                          cartport::KdsSendContext context)
{
    std::shared_ptr<bool> alive = d_->alive;
    cartport::KdsDeviceResult result;
    result.address = address;
    if (const std::shared_ptr<cartport::KitchenDisplayPort> display = owner_.ports().kitchenDisplay)
        result = co_await display->postToDevice(address, std::move(message), context);
    if (!*alive)
        co_return result;
    // The map is read after the wait, changed and set back with no wait in between. If A and B
    // finish in turn, B's copy already holds A's outcome; a copy taken before the post would put A
    // back to "Sending...".
    std::map<QString, QString> status = deviceSendStatus.get();
    status[address] = result.ok() ? QStringLiteral("Success") : QStringLiteral("Failed");
    deviceSendStatus.set(std::move(status));
    co_return result;
}

// Posts to all displays side by side and answers the results in the order of devices, whichever
// display answers first.
QCoro::Task<QList<cartport::KdsDeviceResult>> OrderActionsService::sendJsonToAllDevices(QStringList devices, Json message,
                                                                                    cartport::KdsSendContext context)
{
    std::shared_ptr<bool> alive = d_->alive;
    qDebug().noquote() << QStringLiteral("Sending data to %1 devices...").arg(devices.size());
    std::map<QString, QString> status;
    for (const QString& address : devices)
        status[address] = QStringLiteral("Sending...");
    // Replaces the whole map, so addresses from an earlier send disappear. It is set before the
    // first post starts, because a post that finishes at once writes its outcome into this map.
    deviceSendStatus.set(std::move(status));
    // Every post starts before the first is awaited: the displays take the message side by side.
    std::vector<QCoro::Task<cartport::KdsDeviceResult>> sends;
    sends.reserve(static_cast<size_t>(devices.size()));
    for (const QString& address : devices)
        sends.push_back(sendJsonToDevice(address, message, context));
    QList<cartport::KdsDeviceResult> results;
    int ok = 0;
    for (auto& send : sends) {
        // Waiting in list order does not slow the posts down, since they are already under way; a
        // slow first display only delays the collecting.
        cartport::KdsDeviceResult result = co_await std::move(send);
        if (!*alive)
            co_return results;
        ok += result.ok() ? 1 : 0;
        results.push_back(std::move(result));
    }
    qDebug().noquote() << QStringLiteral("Send complete! Success: %1, Failed: %2").arg(ok).arg(results.size() - ok);
    co_return results;
}

// Delivers the new lines of an order: one round to all displays, then retries for those that
// failed. The staff see the result of the first round, before any retry.
QCoro::Task<> OrderActionsService::deliverToDisplays(QString orderId, Json message, QStringList devices,
                                                     cartport::KdsSendContext context)
{
    std::shared_ptr<bool> alive = d_->alive;
    const QStringList localIds = liveLocalIdsOfMessage(message);
    const QList<cartport::KdsDeviceResult> results = co_await sendJsonToAllDevices(devices, message, context);
    if (!*alive)
        co_return;
    QStringList failed;
    for (const cartport::KdsDeviceResult& result : results)
        if (!result.ok())
            failed << result.address;
    if (const auto display = owner_.ports().kitchenDisplay)
        display->showSendResult(results);
    // Called even when nothing failed, because the lines are marked as sent in there. No
    // generation is passed, so a later update or cancel does not drop the retry: new lines still
    // have to arrive.
    co_await retryDisplays(orderId, message, failed, context, localIds, std::nullopt);
}

// Posts a message again to the displays that did not take it, then marks markIds as sent. If the
// retries run out or are dropped, no line is marked, so the lines stay owed to all displays. An
// empty failed list goes straight to the marking.
QCoro::Task<> OrderActionsService::retryDisplays(QString orderId, Json message, QStringList failed,
                                                 cartport::KdsSendContext context, QStringList markIds,
                                                 std::optional<quint64> generation)
{
    MenuListController& c = owner_;
    std::shared_ptr<bool> alive = d_->alive;
    // failed shrinks with each round, so its first size is kept to tell a message that needed
    // retries from one that arrived at once.
    const qsizetype total = failed.size();
    for (int attempt = 0; !failed.isEmpty(); ++attempt) {
        // With two delays and a display that never answers, attempts 0 and 1 wait and post, and
        // attempt 2 finds no delay left, reports the failure and ends.
        if (attempt >= retryPolicy.delaysMs.size()) {
            reportRecoverable(QStringLiteral("%1 kitchen display(s) did not take the %2 of order %3: %4")
                                  .arg(failed.size())
                                  .arg(cartport::toString(context.message), orderId, failed.join(QStringLiteral(", "))),
                              context.message == KdsLogMessage::newItems
                                  ? QStringLiteral("OrderActionsService.printKOTAndSendOrderToKds.send")
                                  : QStringLiteral("OrderActionsService.retryKdsSend(orderId=%1)").arg(orderId));
            co_return;
        }
        // Raised before the delay and lowered after it. If the service is gone by then, the
        // counter went with it, which is why the flag is checked before the decrement.
        ++d_->retriesWaiting;
        co_await Clock::instance().delay(retryPolicy.delaysMs.at(attempt));
        if (!*alive)
            co_return;
        --d_->retriesWaiting;
        // A newer update or cancel of the order went out meanwhile: this one is stale.
        if (generation && d_->messageGeneration.value(orderId) != *generation) {
            // For example, an update goes out as number 3 and fails on one display, then a cancel
            // goes out as number 4. When the update's delay ends, 4 differs from 3 and it stops;
            // posting it would show the cancelled order as active again.
            qDebug().noquote() << "[KDS] Retry of the " + cartport::toString(context.message) + " of " + orderId +
                                      " dropped: a newer message of the order was sent";
            co_return;
        }
        qDebug().noquote() << QStringLiteral("[KDS] Retry %1 of the %2 of order %3 to %4")
                                  .arg(attempt + 1)
                                  .arg(cartport::toString(context.message), orderId, failed.join(QStringLiteral(", ")));
        // Only the displays that failed get the message again, and the answer becomes the list for
        // the next round.
        failed = co_await postToEach(failed, message, context, nullptr);
        if (!*alive)
            co_return;
    }
    // Every display has the message now (at once, or after retries).
    if (!markIds.isEmpty()) {
        const std::shared_ptr<cartport::KitchenTicketPort> tickets = c.ports().kitchenTicket;
        if (tickets) {
            // If the mark cannot be stored, the failure is reported and the lines stay owed, so a
            // later send may show them to the displays again.
            const DbStatus marked = co_await tickets->markSentToDisplays(orderId, markIds);
            if (!marked.ok())
                reportRecoverable(marked.error().message, QStringLiteral("OrderActionsService.printKOTAndSendOrderToKds.send"));
        }
    }
    if (total > 0)
        qDebug().noquote() << "[KDS] The " + cartport::toString(context.message) + " of " + orderId +
                                  " reached every display after retrying";
}

// Prints tickets for orders that received moved lines. The set is cleared before the wait so a
// second call does not print them again, and the open order is left out.
QCoro::Task<> OrderActionsService::printMovedToOrdersKot()
{
    QStringList ids = owner_.movedToOrderIds.values();
    if (ids.isEmpty())
        co_return;
    ids.removeAll(owner_.orderId.get());
    owner_.movedToOrderIds.clear();
    qDebug().noquote() << "Printing KOT for moved-to orders " + ids.join(QStringLiteral(", "));
    co_await printUpdateKotForOrders(ids);
}

// Prints update tickets for the given orders and sends no display message for them. With automatic
// tickets off it ends without printing.
QCoro::Task<> OrderActionsService::printUpdateKotForOrders(QStringList orderIds)
{
    MenuListController& c = owner_;
    if (orderIds.isEmpty() || !autoKotOn(c))
        co_return;
    if (!c.kotGate.get()) {
        // A run prints now: the update KOTs follow it.
        Impl::KitchenRequest& held = d_->pendingFor(QString(), PrintAction::cartUpdateOrder, KdsLogAction::cartPlaceOrder);
        // Held under an empty order id, so all such requests share one entry. runKitchenRequest
        // skips the main order for it and prints just the movedTo list.
        for (const QString& id : orderIds)
            if (!held.movedTo.contains(id))
                held.movedTo << id;
        co_return;
    }
    const std::shared_ptr<cartport::KitchenTicketPort> tickets = c.ports().kitchenTicket;
    if (!tickets)
        co_return;
    std::shared_ptr<bool> alive = d_->alive;
    {
        // The inner scope ends before the held requests run below. With the gate still closed,
        // runKitchenSend would only put the request back into the list.
        const KitchenGateOpener gate(c, alive);
        for (const QString& id : orderIds) {
            auto loaded = co_await c.cartLoader().loadCart(id);
            DbStatus printed = loaded ? DbStatus{} : DbStatus(loaded.error());
            if (loaded)
                printed = co_await tickets->printKot(id, loaded->lines, PrintAction::cartUpdateOrder);
            if (!*alive)
                co_return;
            if (!printed.ok())
                reportRecoverable(printed.error().message, QStringLiteral("OrderActionsService.printUpdateKotForOrders(%1)").arg(id));
        }
    }
    // The sends that met the gate while these tickets printed run now, as after any kitchen run:
    // left held, they would wait for some later send, and their food would not reach the kitchen.
    if (*alive && !d_->pending.isEmpty()) {
        // One request is enough to take here: runKitchenSend works through the rest of the list in
        // its own loop.
        const Impl::KitchenRequest next = d_->pending.takeFirst();
        co_await runKitchenSend(next.orderId, next.action, next.log, next.movedTo);
    }
}

// ---- update and cancel messages --------------------------------------------------------------

namespace {

// Builds the message from rows that are already loaded, without waiting. A cancel flags every line
// as deleted and bumped and leaves out options and removed ingredients; an update describes the
// lines as they are. fixed brings the values that do not come straight from the order row.
OrderMessage buildMessage(const data::OrderWithLines& stored, const QString& orderId, bool cancel, const Json& fixed)
{
    OrderMessage out;
    if (!stored.order)
        return out;
    out.orderFound = true;
    const DbRow& row = *stored.order;
    out.orderStatus = row.value(QStringLiteral("orderStatus")).toString();
    out.lineCount = static_cast<int>(stored.lines.size());
    Json items = Json::array();
    // optionRows runs parallel to lines, so one index serves both. It is read only for an update.
    for (std::size_t index = 0; index < stored.lines.size(); ++index) {
        const DbRow& line = stored.lines[index];
        const RowMap map = cartline::rowMapOf(line);
        Json item = Json::object();
        item["localItemId"] = textJson(line.value(QStringLiteral("localItemId")));
        item["orderItemId"] = jsonOfDb(line.value(QStringLiteral("itemId")), nullptr);
        item["title"] = textJson(line.value(QStringLiteral("itemTitle")));
        item["quantity"] = jsonOfDb(line.value(QStringLiteral("quantity")), 0);
        // The two messages price a line differently: a cancel passes on the stored column, an
        // update the amount worked out by lineAmount.
        if (cancel)
            item["itemPrice"] = jsonOfDb(line.value(QStringLiteral("itemPrice")), 0);
        else
            item["itemPrice"] = cartline::lineAmount(map);
        item["itemTotalPrice"] = jsonOfDb(line.value(QStringLiteral("itemTotalPrice")), 0);
        item["itemSpecialInstruction"] = textJson(line.value(QStringLiteral("itemSpecialInstruction")));
        // The column holds text, and only "true" gives a JSON true; NULL and any other text give
        // false.
        item["pack"] = line.value(QStringLiteral("pack")).toString() == QStringLiteral("true");
        const bool voided = cartline::isVoided(map);
        // The displays get this flag as text, so a NULL column becomes the word "false" and not a
        // JSON boolean. A cancel overrides whatever is stored.
        const QString flag = line.value(QStringLiteral("deleteFlag")).isNull()
                                 ? QStringLiteral("false")
                                 : line.value(QStringLiteral("deleteFlag")).toString();
        item["deleteFlag"] = cancel ? std::string("true") : flag.toStdString();
        item["vegNonVeg"] = textJson(line.value(QStringLiteral("vegNonVeg")));
        Json groups = Json::array();
        if (!cancel) {
            for (const DbRow& cell : stored.optionRows[index]) {
                const DbValue text = cell.value(QStringLiteral("optionItems"));
                if (!text.isText() || text.text()->isEmpty())
                    continue;
                const auto decoded = cartline::readStoredJson(*text.text());
                // An option row that cannot be read is reported and skipped, so the line still
                // goes out with its other groups.
                if (!decoded || !decoded->is_array()) {
                    reportRecoverable(QStringLiteral("Option row of line %1 is not a JSON list").arg(map.value(QStringLiteral("itemId")).toString()),
                                      QStringLiteral("OrderActionsService.decodeOptionItems"));
                    continue;
                }
                Json options = Json::array();
                for (const Json& o : *decoded) {
                    if (!o.is_object())
                        continue;
                    Json option = Json::object();
                    // Stored {"title":"Large","price":2,"active":1} becomes title "Large", price
                    // 2.0, active true and sequenceNumber 0. Active is true only for the number 1;
                    // a key of the wrong kind falls back to its default and does not fail the
                    // message.
                    option["title"] = o.contains("title") && o["title"].is_string() ? o["title"] : Json("");
                    option["price"] = o.contains("price") && o["price"].is_number() ? Json(o["price"].get<double>()) : Json(0.0);
                    option["active"] = o.contains("active") && o["active"].is_number() && o["active"].get<double>() == 1;
                    option["sequenceNumber"] = o.contains("sequenceNumber") && !o["sequenceNumber"].is_null() ? o["sequenceNumber"] : Json(0);
                    options.push_back(std::move(option));
                }
                // A row that yields no option makes no group, so the displays get no empty
                // heading.
                if (options.empty())
                    continue;
                const std::string id = textJson(cell.value(QStringLiteral("localItemId")));
                Json group = Json::object();
                group["itemCustomizationId"] = id;
                group["title"] = id;
                group["customizationOptions"] = std::move(options);
                groups.push_back(std::move(group));
            }
        }
        item["itemCustomizations"] = std::move(groups);
        item["removeItemIngredientList"] = cancel ? Json::array() : ingredientsJson(line.value(QStringLiteral("removeItemIngredientList")));
        item["itemCondiments"] = Json::array();
        // A voided line goes out as already bumped, and so does each line of a cancel.
        item["bumped"] = cancel || voided;
        const Json variation = LineVariation::kdsKeysForRow(map);  // kept alive while its items are walked
        // Written after the keys above, so a variation key of the same name replaces the earlier
        // value.
        for (const auto& [key, value] : variation.items())
            item[key] = value;
        items.push_back(std::move(item));
    }
    Json m = Json::object();
    m["restaurantUuid"] = fixed["restaurantUuid"];
    m["localOrderId"] = textJson(row.value(QStringLiteral("sno")));
    m["tillName"] = textJson(row.value(QStringLiteral("tillName")));
    m["posId"] = orderId.toStdString();
    m["serverOrderUuid"] = textJson(row.value(QStringLiteral("orderId1")));
    m["orderId"] = orderId.toStdString();
    m["createdAtTimestamp"] = jsonOfDb(row.value(QStringLiteral("createdAt")), "");
    m["modifiedAtTimestamp"] = fixed["modifiedAtTimestamp"];
    m["tableId"] = textJson(row.value(QStringLiteral("tableUuid")));
    m["orderType"] = textJson(row.value(QStringLiteral("orderType")));
    // A cancel states its own status, so the message is right whether or not the stored row
    // already says CancelByPos.
    m["orderStatus"] = cancel ? std::string("CancelByPos") : textJson(row.value(QStringLiteral("orderStatus")));
    m["orderSubTotal"] = jsonOfDb(row.value(QStringLiteral("orderSubTotal")), 0);
    m["orderTotal"] = jsonOfDb(row.value(QStringLiteral("orderTotal")), 0);
    m["specialInstruction"] = textJson(row.value(QStringLiteral("cookingInstruction")));
    m["tableInstruction"] = textJson(row.value(QStringLiteral("tableInstruction")));
    m["itemRequestList"] = std::move(items);
    m["itemChangesRequest"] = cancel ? Json("true") : jsonOfDb(row.value(QStringLiteral("isDeletedKotItem")), "");
    m["customerName"] = fixed["customerName"];
    m["customerMobile"] = fixed["customerMobile"];
    m["isPrepaid"] = fixed["isPrepaid"];
    out.message = std::move(m);
    return out;
}

}  // namespace

// Answers the message, JSON null when the order is not stored, or the database error. Callers have
// to check for null before they look up keys.
QCoro::Task<DbResult<Json>> OrderActionsService::buildOrderUpdateMessage(QString orderId, bool cancel)
{
    MenuListController& c = owner_;
    // The guest and payment values come from the open cart first and are replaced after the load
    // if orderId is another order. The time is fixed here as text in milliseconds, so a retry
    // repeats the time of the build.
    Json fixed = Json::object();
    fixed["restaurantUuid"] = c.restaurantDetail.get().uuid.value_or(QString()).toStdString();
    fixed["modifiedAtTimestamp"] = QString::number(Clock::instance().nowMs()).toStdString();
    fixed["customerName"] = c.customerName.get().toStdString();
    fixed["customerMobile"] = c.mobileNumber.get().toStdString();
    fixed["isPrepaid"] = c.isPrePaidOrder();
    // The update lists the lines in course order, the cancel in the order the table holds them.
    data::OpenOrderRepository orders(DatabaseHelper::instance());
    auto stored = co_await orders.orderWithLines(orderId, !cancel, !cancel);
    if (!stored)
        co_return stored.error();
    if (stored->order && orderId != c.orderId.get()) {
        // Another order than the open one (the one a merge filled): its own guest and payment
        // rule, never the open order's.
        const DbRow& row = *stored->order;
        fixed["customerName"] = row.value(QStringLiteral("customerName")).toString().toStdString();
        fixed["customerMobile"] = row.value(QStringLiteral("mobileNumber")).toString().toStdString();
        fixed["isPrepaid"] = MenuListController::isPrePaidOrderType(row.value(QStringLiteral("orderType")).toString(),
                                                                    c.restaurantDetail.get());
    }
    OrderMessage built = buildMessage(*stored, orderId, cancel, fixed);
    if (!built.orderFound)
        co_return Json(nullptr);
    co_return built.message;
}

// Sends the displays the current state of an order. It waits for the first round of posts but not
// for the retries. When there is nothing to send or nowhere to send it, the log says why.
QCoro::Task<> OrderActionsService::sendOrderUpdateToKds(QString orderId, KdsLogAction action)
{
    MenuListController& c = owner_;
    const QString source = QStringLiteral("OrderActionsService.sendOrderUpdateToKds(orderId=%1)").arg(orderId);
    const QStringList devices = c.kdsDevices.get();
    // Checked before the order is loaded, since without a display the message would be built for
    // nothing.
    if (devices.isEmpty()) {
        recordNotSent(c, action, KdsLogMessage::orderUpdate, orderId, KdsLogReason::noKdsFound, {});
        co_return;
    }
    const std::shared_ptr<cartport::KitchenDisplayPort> display = c.ports().kitchenDisplay;
    if (!display) {
        reportRecoverable(portMissing("The kitchen display link").message, source);
        co_return;
    }
    auto built = co_await buildOrderUpdateMessage(orderId, false);
    if (!built) {
        reportRecoverable(built.error().message, source);
        co_return;
    }
    // Null has to be ruled out first, because the key lookup below needs an object.
    if (built->is_null()) {
        qDebug().noquote() << "[KDS] Order not found: " + orderId;
        recordNotSent(c, action, KdsLogMessage::orderUpdate, orderId, KdsLogReason::nothingToSend, {},
                      QStringLiteral("Order not found on this till"));
        co_return;
    }
    if ((*built)["itemRequestList"].empty()) {
        qDebug().noquote() << "[KDS] No items found for orderId: " + orderId;
        recordNotSent(c, action, KdsLogMessage::orderUpdate, orderId, KdsLogReason::nothingToSend, {},
                      QStringLiteral("Order has no items"));
        co_return;
    }
    const cartport::KdsSendContext context{action, KdsLogMessage::orderUpdate, orderId};
    co_await postOrderMessage(std::move(*built), context, devices, display);
}

// Tells the displays that an order is cancelled. It builds the message from the stored rows, so it
// has to run before they are deleted.
QCoro::Task<> OrderActionsService::sendOrderCancelToKds(QString orderId)
{
    MenuListController& c = owner_;
    const QString source = QStringLiteral("OrderActionsService.sendOrderCancelToKds(orderId=%1)").arg(orderId);
    const QStringList devices = c.kdsDevices.get();
    if (devices.isEmpty()) {
        recordNotSent(c, KdsLogAction::orderDelete, KdsLogMessage::orderCancel, orderId, KdsLogReason::noKdsFound, {});
        co_return;
    }
    const std::shared_ptr<cartport::KitchenDisplayPort> display = c.ports().kitchenDisplay;
    if (!display) {
        reportRecoverable(portMissing("The kitchen display link").message, source);
        co_return;
    }
    auto built = co_await buildOrderUpdateMessage(orderId, true);
    if (!built) {
        reportRecoverable(built.error().message, source);
        co_return;
    }
    if (built->is_null())
        co_return;
    data::OpenOrderRepository orders(DatabaseHelper::instance());
    auto status = co_await orders.orderStatus(orderId);
    // Only a stored status of "Delivered" holds the cancel back; if the status cannot be read, the
    // cancel still goes out.
    if (status && *status && **status == QStringLiteral("Delivered")) {
        qDebug().noquote() << "[KDS] Order " + orderId + " is Delivered, skipping cancel notification";
        recordNotSent(c, KdsLogAction::orderDelete, KdsLogMessage::orderCancel, orderId,
                      KdsLogReason::orderAlreadyDelivered, {});
        co_return;
    }
    const cartport::KdsSendContext context{KdsLogAction::orderDelete, KdsLogMessage::orderCancel, orderId};
    co_await postOrderMessage(std::move(*built), context, devices, display);
}

// Posts an update or cancel to the displays in turn and leaves failures to a retry in the
// background. These messages mark no line as sent.
QCoro::Task<> OrderActionsService::postOrderMessage(Json message, cartport::KdsSendContext context, QStringList devices,
                                                    std::shared_ptr<cartport::KitchenDisplayPort> display)
{
    const QString orderId = context.orderId;
    const QString kind = context.message == KdsLogMessage::orderCancel ? QStringLiteral("cancel") : QStringLiteral("update");
    std::shared_ptr<bool> alive = d_->alive;
    const std::optional<Json> kept = co_await display->withoutKdsExcluded(std::move(message), context);
    if (!*alive)
        co_return;
    if (!kept) {
        qDebug().noquote() << "[KDS] Order " + kind + " skipped — every line is excluded from the KDS by admin (orderId: " +
                                  orderId + ")";
        co_return;
    }
    // Counted up before the post, so an older retry that wakes during it already stops. A message
    // that was excluded above never gets here and leaves older retries running.
    const quint64 generation = ++d_->messageGeneration[orderId];
    const QStringList failed = co_await postToEach(devices, *kept, context, nullptr);
    if (!*alive)
        co_return;
    qDebug().noquote() << "[KDS] Order " + kind + " sent to KDS for orderId: " + orderId;
    // The order's rows may be gone by the retry (a cancel): it re-sends the message built now.
    if (!failed.isEmpty())
        retryDisplays(orderId, *kept, failed, context, {}, generation);  // not awaited: the caller goes on
}

// Sends the cancel only when the stored status says "CancelByPos". An order that is not stored has
// no status and causes no message.
QCoro::Task<> OrderActionsService::announceCancelIfCancelled(QString orderId)
{
    data::OpenOrderRepository orders(DatabaseHelper::instance());
    auto status = co_await orders.orderStatus(orderId);
    if (!status) {
        reportRecoverable(status.error().message, QStringLiteral("OrderActionsService.sendOrderCancelToKds(orderId=%1)").arg(orderId));
        co_return;
    }
    if (*status && **status == QStringLiteral("CancelByPos"))
        co_await sendOrderCancelToKds(orderId);
}

// ---- closing the order screen ----------------------------------------------------------------

QCoro::Task<DbResult<bool>> OrderActionsService::hasPayment(QString orderId)
{
    // Any row paymentsOf answers counts as a payment, whatever its amount.
    data::OpenOrderRepository orders(DatabaseHelper::instance());
    auto payments = co_await orders.paymentsOf(orderId);
    if (!payments)
        co_return payments.error();
    co_return !payments->empty();
}

namespace {

QCoro::Task<DbResult<bool>> orderRowExists(QString orderId)
{
    data::OpenOrderRepository orders(DatabaseHelper::instance());
    co_return co_await orders.orderExists(orderId);
}

}  // namespace

// Tidies up the order when its screen closes. It reads everything first, so a failed read ends the
// call before anything is deleted. No open order, or one that is not stored, counts as kept.
QCoro::Task<DbResult<MenuCloseOutcome>> OrderActionsService::cleanupOnClose()
{
    MenuListController& c = owner_;
    const QString id = c.orderId.get();
    if (id.isEmpty())
        co_return MenuCloseOutcome::kept;
    auto exists = co_await orderRowExists(id);
    if (!exists)
        co_return exists.error();
    if (!*exists)
        co_return MenuCloseOutcome::kept;
    auto paid = co_await hasPayment(id);
    if (!paid)
        co_return paid.error();
    auto loaded = co_await c.fetchCartDataFor(id);
    if (!loaded)
        co_return loaded.error();
    const MenuClosePlan plan = planMenuClose(loaded->lines, *paid);
    if (plan.discardOrder) {
        qDebug().noquote() << "Nothing placed on " + id + " — removing the order locally";
        // No cancel goes to the displays, since no line of the order was placed.
        const DbStatus deleted = co_await deleteOrderRecords(id, false);
        if (!deleted.ok())
            co_return deleted.error();
        // The cart on screen is emptied only if it still shows this order; another one may have
        // been opened during the delete.
        if (c.orderId.get() == id)
            c.cartItems.set({});
        co_return MenuCloseOutcome::discarded;
    }
    if (!plan.unplacedItemIds.isEmpty()) {
        qDebug().noquote() << QStringLiteral("Removing %1 unplaced item(s) from %2").arg(plan.unplacedItemIds.size()).arg(id);
        const QList<qint64> ids = plan.unplacedItemIds;
        const std::shared_ptr<cartport::OrderSyncPort> sync = c.ports().orderSync;
        // The lines with their options and taxes, and the order's totals: one transaction.
        const auto totals = [sync, id](SqliteConnection& conn) {
            // Without an order sync port this answers success, so the lines are still removed and
            // the stored totals stay as they are.
            return sync ? sync->recalcOrderTotalsIn(conn, id) : DbStatus{};
        };
        data::CartLineRepository lines(DatabaseHelper::instance());
        const DbStatus removed = co_await lines.removeLines(ids, totals);
        if (!removed.ok())
            co_return removed.error();
        (void)(co_await c.fetchCartDataFor(id));
    }
    // Reached after the unplaced lines are gone, so only voided ones remain. Nothing more is
    // deleted here; the outcome leaves the next step to the caller.
    if (plan.everyKeptLineVoided) {
        qDebug().noquote() << "Every item on " + id + " is voided";
        co_return MenuCloseOutcome::allVoided;
    }
    co_return MenuCloseOutcome::kept;
}

// Prints a ticket for voided lines the kitchen has not been told about. True only when the ticket
// printed; nothing to print, automatic tickets off and a failure all answer false.
QCoro::Task<bool> OrderActionsService::printVoidedItemsKotOnClose()
{
    MenuListController& c = owner_;
    if (!autoKotOn(c))
        co_return false;
    const QString id = c.orderId.get();
    auto loaded = co_await c.fetchCartDataFor(id);
    if (!loaded)
        co_return false;
    RowMaps voids;
    // All three conditions are needed: a void that was never placed needs no ticket, one already
    // printed would come out twice, and live lines do not belong on this ticket.
    for (const RowMap& line : loaded->lines)
        if (cartline::isVoided(line) && cartline::isPlaced(line) && !cartline::isPrinted(line))
            voids.push_back(line);
    if (voids.isEmpty())
        co_return false;
    const std::shared_ptr<cartport::KitchenTicketPort> tickets = c.ports().kitchenTicket;
    // Starts as the error for a port that is not set, so that case takes the same failure path as
    // a failed print.
    DbStatus printed = portMissing("The kitchen ticket printer");
    // The ticket takes the voids alone: a live line the kitchen has not had yet (a pre-paid
    // order's, waiting for its payment) does not go with them.
    if (tickets)
        printed = co_await tickets->printKot(id, voids, PrintAction::none);
    if (!printed.ok()) {
        qDebug().noquote() << "[VOID-CLOSE] Delete KOT print failed: " + printed.error().message;
        AppErrors::report(printed.error().message, {}, QStringLiteral("OrderActionsService.printVoidedItemsKotOnClose"),
                          ErrorSeverity::expected);
        co_return false;
    }
    co_return true;
}

// Marks the order for syncing when the screen closes, unless it is pre-paid or still has a live
// line that was not placed. One such line is enough to stop it.
QCoro::Task<> OrderActionsService::syncVoidsOnClose()
{
    MenuListController& c = owner_;
    const QString id = c.orderId.get();
    if (c.isPrePaidOrder() || id.isEmpty())
        co_return;
    auto loaded = co_await c.fetchCartDataFor(id);
    if (!loaded)
        co_return;
    for (const RowMap& line : loaded->lines)
        if (cartline::isLiveUnplaced(line))
            co_return;
    qDebug().noquote() << "▶ Syncing voided items for order " + id;
    if (const auto sync = c.ports().orderSync)
        co_await sync->markOrderAsDelivered(id);
}

// Works like syncVoidsOnClose but also needs at least one placed line, so an order without lines,
// or with only voids that were never placed, is not synced.
QCoro::Task<> OrderActionsService::syncOrderDetailsChange(bool isPrePaid)
{
    MenuListController& c = owner_;
    const QString id = c.orderId.get();
    if (isPrePaid || id.isEmpty())
        co_return;
    auto loaded = co_await c.fetchCartDataFor(id);
    if (!loaded)
        co_return;
    bool anyPlaced = false;
    for (const RowMap& line : loaded->lines) {
        if (cartline::isLiveUnplaced(line))
            co_return;
        anyPlaced = anyPlaced || cartline::isPlaced(line);
    }
    if (!anyPlaced)
        co_return;
    qDebug().noquote() << "▶ Syncing order edit for " + id;
    if (const auto sync = c.ports().orderSync)
        co_await sync->markOrderAsDelivered(id);
}

// ---- local records ----------------------------------------------------------------------------

QCoro::Task<DbStatus> OrderActionsService::deleteOrderRecords(QString orderId, bool announceCancel)
{
    // The cancel message is built from the stored rows, so it goes out before they are deleted.
    // Its retries carry their own copy of the message and do not need the rows.
    if (announceCancel)
        co_await sendOrderCancelToKds(orderId);
    co_return co_await data::OrderRepository(DatabaseHelper::instance()).deleteCascade(orderId);
}

// Removes an order once all its lines are voided. True comes back when it was removed locally, and
// cancelOrder's own answer when the cancel went through the order sync. False means it was kept or
// is not stored.
QCoro::Task<DbResult<bool>> OrderActionsService::removeEmptiedOrder(QString orderId)
{
    if (orderId.isEmpty())
        co_return false;
    auto exists = co_await orderRowExists(orderId);
    if (!exists)
        co_return exists.error();
    if (!*exists)
        co_return false;
    data::CartLineRepository lines(DatabaseHelper::instance());
    auto rows = co_await lines.linePlacedStates(orderId);
    if (!rows)
        co_return rows.error();
    bool anyPlaced = false;
    for (const DbRow& row : *rows) {
        const RowMap line = cartline::rowMapOf(row);
        // One live line is enough to keep the order. An order without any lines passes this loop
        // and counts as emptied, with nothing placed.
        if (!cartline::isVoided(line))
            co_return false;
        anyPlaced = anyPlaced || cartline::isPlaced(line);
    }
    auto paid = co_await hasPayment(orderId);
    if (!paid)
        co_return paid.error();
    // An order with a payment stays even when it is empty, so the payment keeps its order.
    if (*paid) {
        qDebug().noquote() << orderId + " emptied but has a payment — kept";
        co_return false;
    }
    if (anyPlaced) {
        qDebug().noquote() << orderId + " emptied — deleting (CancelByPos)";
        const auto sync = owner_.ports().orderSync;
        // Placed lines call for a proper cancel through the order sync. Without that port the
        // answer is an error, and the order is not quietly deleted on the till.
        if (!sync)
            co_return portMissing("The order sync");
        co_return co_await sync->cancelOrder(orderId, QString(), false, false);
    }
    qDebug().noquote() << orderId + " emptied, nothing placed — removing locally";
    const DbStatus deleted = co_await deleteOrderRecords(orderId, false);
    if (!deleted.ok())
        co_return deleted.error();
    co_return true;
}

// ---- the schedule step --------------------------------------------------------------------------

QCoro::Task<bool> OrderActionsService::confirmSchedule(QString orderId, QDateTime at, bool isPrePaid, QString undoSettle)
{
    // Checked when the choice is confirmed, because a time picked in the dialog can pass while it
    // is still open. A time equal to now is accepted.
    if (at.toMSecsSinceEpoch() < Clock::instance().nowMs()) {
        Utils::showToast(QStringLiteral("Please select a future time."));
        co_return false;
    }
    DbValues values;
    values.set(QString::fromLatin1(db::OrderTable::scheduleDateTimestamp), QString::number(at.toMSecsSinceEpoch()));
    data::OpenOrderRepository orders(DatabaseHelper::instance());
    auto stored = co_await orders.setOrderColumns(orderId, values);
    // If the time cannot be stored, no payment starts, so an order is not paid without its
    // schedule.
    if (!stored) {
        reportRecoverable(stored.error().message, QStringLiteral("OrderActionsService.scheduleSetDialog"));
        co_return false;
    }
    if (owner_.orderId.get() != orderId)
        co_return true;  // another order is open now: the schedule is kept, no payment starts
    owner_.scheduleDateTime.set(at);
    // Goes on as an ordinary pay tap: no back press, no button action and no direct settlement.
    co_await payTap(false, QString(), undoSettle, isPrePaid, false);
    co_return true;
}

namespace {

// A free coroutine that holds bare pointers to the service and the cart, so it may use them after
// the dialog only when alive is still true. The QPointer turns null by itself if the widget is
// destroyed.
QCoro::Task<> runScheduleDialog(OrderActionsService* service, std::shared_ptr<bool> alive, MenuListController* owner,
                                QPointer<QWidget> context, QString orderId, bool isPrePaid, QString undoSettle)
{
    const std::optional<QDateTime> start = owner->scheduleDateTime.get();
    const QString title = QStringLiteral("Set Schedule");
    // "Pay" goes on to payment; a tap outside closes the dialog like "Cancel".
    const std::optional<QDateTime> chosen = co_await schedule_date_time_picker::showScheduleDateTimePicker(
        context, start, title, {.confirmText = QStringLiteral("Pay"), .closeOnOutsideTap = true});
    if (!*alive)
        co_return;
    // Done before the choice is looked at, so a cancelled dialog also frees the pay button.
    if (const auto payment = owner->ports().payment)
        payment->clearPayBusy();
    if (context)
        Utils::keyWordFoucus(context);
    if (!chosen)
        co_return;
    co_await service->confirmSchedule(orderId, *chosen, isPrePaid, undoSettle);
}

}  // namespace

// Returns at once and passes on a share of the alive flag, because the dialog may still be open
// when the service is destroyed.
void OrderActionsService::scheduleSetDialog(QWidget* context, QString orderId, bool isPrePaid, QString undoSettle)
{
    runScheduleDialog(this, d_->alive, &owner_, QPointer<QWidget>(context), std::move(orderId), isPrePaid,
                      std::move(undoSettle));  // not awaited: the dialog answers later
}

}  // namespace tabrune
