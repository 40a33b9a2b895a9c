/*
 * Builds the order JSON that goes to other tills and takes in what they send, with the local
 * database as the state both directions share. Going out, changedSince lists the changed ids
 * through changedOrderIds and builds each one with orderPayload, which reads the stored order,
 * cleans it and drops an open order left with no placed line. Coming in, applyOrder and takeFinish
 * decide and write inside one transaction under quietly, and carry their verdict out in a small
 * struct. Log lines, closed-elsewhere notes and the settlements revision follow once that
 * transaction has succeeded. A database failure does not reach the caller as an error: it becomes
 * a fixed answer such as false, -1 or an empty optional.
 */
#include "features/till_sync/till_order_store.h"

#include "core/errors/app_errors.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_deletion_repository.h"
#include "data/repositories/order_totals_repository.h"
#include "data/repositories/till_order_repository.h"
#include "data/repositories/order_merge_repository.h"
#include "data/repositories/settlement_merge_repository.h"
#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/money/order_totals.h"
#include "domain/entities/order/order_details.h"
#include "features/order_sync/closed_elsewhere_notes.h"
#include "domain/entities/record/json_field_text.h"

#include <QDebug>
#include <QSet>

#include <cmath>

namespace tabrune::till_sync {

namespace {

using Json = nlohmann::ordered_json;
using records::order::ItemRequestList;
using records::order::OrderDetails;

QString storedJsonText(const Json& v) { return records::jsonFieldText(v); }

// An absent text reads as an empty string, so the callers below test ids and statuses with one
// check instead of two.
QString text(const records::Text& t) { return t.value_or(QString()); }

using data::TillOrderRepository;
using LocalRow = TillOrderRepository::LocalOrder;

// Runs `write` with the triggers of the change sequence quiet: what another till sent is not a
// change of this till. Inside the caller's transaction, so the mark never outlives it.
template <class F>
auto quietly(SqliteConnection& c, F write) -> decltype(write())
{
    TABRUNE_DB_TRY(TillOrderRepository::beginQuiet(c));
    auto result = write();
    // On a failed write the mark is not lifted here. The error goes back to the caller, whose
    // transaction must end without a commit so that the mark goes with the rest.
    if (!result)
        return result;
    TABRUNE_DB_TRY(TillOrderRepository::endQuiet(c));
    return result;
}

// What applyOrder's transaction did with a copy; the log line, the note and the reports after it
// depend on this value. `stored` is a copy written over the local order, `merged` an older copy
// from which only missing parts were taken, and `keptForUpload` a finished copy written over an
// order that still holds unsent work.
enum class Applied { ignored, inserted, stored, merged, removed, keptForUpload };

// Carries the decision out of the transaction, so that nothing is logged or noted for a write that
// then fails. The defaults describe a copy that changed nothing, which is why the early returns in
// applyOrder can hand it back as it is.
struct ApplyOutcome {
    Applied applied = Applied::ignored;
    QString reason;  // for the debug line of an ignored copy
    // The local row as it stood before the write. After a removal it is the one place left to read
    // the back office id and the old status from; for an order unknown here it keeps its defaults.
    LocalRow before;
    int settlementsInserted = 0;
    // A new order whose copy carried a total its lines do not add up to: the total it carried
    // and the one of its lines, which it is stored with.
    std::optional<std::pair<double, double>> totalMended;
};

// Whether another till's copy states a total (in its minor units) that its lines do not make:
// their amounts, surcharges and taxes (each line's taxes as it carries them), with the tip, less
// the coupon and the account discounts of its payments. The lines' taxes are rounded line by line
// here and as one sum by the till that sent it: up to half a unit a line apart.
bool statesATotalItsLinesDoNotMake(const OrderDetails& order)
{
    const auto number = [](const Json& v) { return records::convert::realOrNone(v).value_or(0.0); };
    // A copy without a readable total states nothing, so it cannot be wrong. A missing amount on a
    // line, by contrast, counts as 0.
    const auto stated = records::convert::realOrNone(order.orderTotal);
    if (!stated)
        return false;
    std::vector<money::LineAmounts> lines;
    lines.reserve(static_cast<std::size_t>(order.itemRequestList.size()));
    int live = 0;
    for (const ItemRequestList& line : order.itemRequestList) {
        money::LineAmounts amounts;
        amounts.amount = number(line.itemPrice);
        amounts.surcharge = number(line.itemSurchargeAmount);
        for (const records::order::Tax& tax : line.taxes)
            amounts.tax += number(tax.taxAmount);
        // Voided lines stay in the list with their flag, for orderTotalsIn to deal with. They are
        // left out of `live`, so they do not widen the tolerance below.
        amounts.voided = text(line.deleteFlag).trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        live += amounts.voided ? 0 : 1;
        lines.push_back(amounts);
    }
    // The copy's amounts are in minor units already, hence the factor of 1.
    const auto units = [](double v) { return money::scaled(v, 1, money::Rounding::decimal); };
    const money::OrderTotals totals = money::orderTotalsIn(lines, units);
    double accountDiscounts = 0.0;
    for (const auto& settlement : order.settlementList)
        accountDiscounts += settlement.accountDiscountAmount.value_or(0.0);
    // With a bill of 1150, a tip of 200, a coupon of 100 and account discounts of 50, the lines
    // make 1150 + 200 - 100 - 50 = 1200.
    const double made = double(totals.billCents()) + double(order.tipAmount.value_or(0)) - number(order.couponDiscountAmount) -
                        accountDiscounts;
    // One unit of slack for the whole order and half a unit for each live line. With one live line
    // the limit is 1.5, so against 1200 a stated 1201 passes and 1202 does not; with four live
    // lines the limit is 3. The negated form also makes a comparison with NaN count as a mismatch.
    return !(std::fabs(*stated - made) <= 1.0 + live / 2.0);
}

}  // namespace

// The helper and the notes are held by reference and by plain pointer and are not owned, so both
// must outlive the store and any of its tasks still running.
DatabaseTillOrderStore::DatabaseTillOrderStore(DatabaseHelper& helper, ContextSource context,
                                               order_sync::ClosedElsewhereNotes* closedElsewhere)
    : helper_(helper), context_(std::move(context)), closedElsewhere_(closedElsewhere)
{
}

// Asked again at every call and not kept, so a change of session or restaurant detail shows in the
// next payload.
QCoro::Task<order_sync::StoredOrderContext> DatabaseTillOrderStore::context()
{
    if (context_)
        co_return co_await context_();
    co_return co_await order_sync::currentStoredOrderContext();
}

QCoro::Task<QString> DatabaseTillOrderStore::ownDeviceId()
{
    // The context awaited into a named value first: a member read straight off an awaited
    // temporary is not safe with every compiler.
    const order_sync::StoredOrderContext ctx = co_await context();
    co_return ctx.serverDeviceId;
}

bool DatabaseTillOrderStore::isPlacedLine(const Json& line)
{
    if (!line.is_object())
        return false;
    // A deleted line counts as placed even without a punch time. Were it dropped here, the copy
    // sent out would lack the line instead of showing it as deleted.
    if (line.contains("deleteFlag") && storedJsonText(line["deleteFlag"]) == QLatin1String("true"))
        return true;
    if (!line.contains("orderPunchTimeStamp"))
        return false;
    bool ok = false;
    const qint64 punch = storedJsonText(line["orderPunchTimeStamp"]).toLongLong(&ok);
    // The punch time must be a whole number of at least 1: "0", a negative number and text that
    // does not parse all mean the line was never placed.
    return ok && punch >= 1;
}

bool DatabaseTillOrderStore::isEmptyOpenOrder(const Json& order)
{
    const QString status = order.is_object() && order.contains("orderStatus") ? storedJsonText(order["orderStatus"]) : QString();
    // A finished order is not treated as empty even when it has no lines, because its end is
    // itself news for the other tills.
    if (isTerminalStatus(status))
        return false;
    // A missing list, or one that is not an array, counts the same as an empty one.
    return !order.is_object() || !order.contains("itemRequestList") || !order["itemRequestList"].is_array() ||
           order["itemRequestList"].empty();
}

// Takes the JSON by value, so orderPayload can move its own in and have it edited in place. A
// value that is not an object comes back untouched.
Json DatabaseTillOrderStore::sanitizeOrderPayload(Json order, const QString& tillName, const QString& tillUuid)
{
    if (!order.is_object())
        return order;
    const Session& s = Session::instance();
    // The uuid and the name fall back separately: an order with a stored uuid but no name keeps
    // its uuid and takes this till's name.
    const bool noUuid = tillUuid.isEmpty() || tillUuid == QLatin1String("null");
    const bool noName = tillName.isEmpty() || tillName == QLatin1String("null");
    order["posDeviceDetail"] = Json{{"parentUuid", (noUuid ? s.serverDeviceId : tillUuid).toStdString()},
                                    {"parentTitle", (noName ? s.deviceName : tillName).toStdString()}};
    Json covers = nullptr;
    if (order.contains("covers")) {
        const Json& v = order["covers"];
        // A whole number is taken as it is, a fraction loses its decimals (2.9 becomes 2), and
        // anything else is tried as text, so " 4 " becomes 4 and "four" becomes null. The finite
        // and 1e15 checks come before the cast because converting a double outside the integer's
        // range is undefined in C++.
        if (v.is_number_integer())
            covers = v.get<qint64>();
        else if (v.is_number_float() && std::isfinite(v.get<double>()) && std::abs(v.get<double>()) < 1e15)
            covers = static_cast<qint64>(v.get<double>());
        else {
            bool ok = false;
            const qint64 parsed = storedJsonText(v).trimmed().toLongLong(&ok);
            if (ok)
                covers = parsed;
        }
    }
    order["covers"] = covers;
    // A value already under the plain key wins over the prefixed one. The prefixed key is erased
    // in either case, so the JSON sent has one holiday surcharge id at most.
    if (order.contains("_mc.holidaySurchargeId")) {
        if (!order.contains("holidaySurchargeId") || order["holidaySurchargeId"].is_null())
            order["holidaySurchargeId"] = order["_mc.holidaySurchargeId"];
        order.erase("_mc.holidaySurchargeId");
    }
    if (order.contains("itemRequestList") && order["itemRequestList"].is_array()) {
        Json placed = Json::array();
        for (const Json& line : order["itemRequestList"]) {
            if (!isPlacedLine(line))
                continue;
            Json copy = Json::object();
            // If two keys become equal once trimmed, the later value replaces the earlier one.
            for (const auto& [key, value] : line.items())
                copy[QString::fromStdString(key).trimmed().toStdString()] = value;
            placed.push_back(std::move(copy));
        }
        order["itemRequestList"] = std::move(placed);
    }
    return order;
}

// An empty optional means "nothing to send" and covers several cases: an empty id, no stored
// order, an open order with nothing placed, and a failed read. Only the failed read is reported as
// an error.
QCoro::Task<std::optional<Json>> DatabaseTillOrderStore::orderPayload(QString localOrderId)
{
    if (localOrderId.isEmpty())
        co_return std::nullopt;
    TillOrderRepository repository(helper_);
    auto till = co_await repository.tillOf(localOrderId);
    if (!till) {
        AppErrors::report(till.error().message, QString(), QStringLiteral("TillOrderStore.orderPayload"),
                          ErrorSeverity::recoverable);
        co_return std::nullopt;
    }
    if (!till->has_value())
        co_return std::nullopt;
    const QString tillName = (*till)->first;
    const QString tillUuid = (*till)->second;
    const order_sync::StoredOrderContext ctx = co_await context();
    auto built = co_await order_sync::storedOrderJson(localOrderId, ctx, &helper_);
    if (!built) {
        AppErrors::report(built.error().message, QString(), QStringLiteral("TillOrderStore.orderPayload(%1)").arg(localOrderId),
                          ErrorSeverity::recoverable);
        co_return std::nullopt;
    }
    if (!built->has_value())
        co_return std::nullopt;
    Json payload = sanitizeOrderPayload(std::move(**built), tillName, tillUuid);
    // Must come after the cleaning, which removes the unplaced lines. An open order with two
    // unplaced lines still has a list of two before it and an empty one after it.
    if (isEmptyOpenOrder(payload)) {
        qDebug().noquote() << QStringLiteral("[TILL-SYNC-OUT] order %1 has no placed item — not sent").arg(localOrderId);
        co_return std::nullopt;
    }
    co_return payload;
}

QCoro::Task<qint64> DatabaseTillOrderStore::sequence()
{
    TillOrderRepository repository(helper_);
    auto now = co_await repository.sequence();
    // The error is not reported from here; -1 is the one sign of it, and it cannot be mistaken for
    // a sequence, which starts at 0.
    co_return now ? *now : -1;
}

QCoro::Task<std::optional<DatabaseTillOrderStore::Changed>> DatabaseTillOrderStore::changedOrderIds(qint64 since)
{
    // The list and the sequence are read in one job: one consistent state.
    auto job = [since](SqliteConnection& c) -> DbResult<Changed> {
        auto changes = TillOrderRepository::changesSince(c, since);
        if (!changes)
            return changes.error();
        Changed out;
        out.sequence = changes->sequence;
        out.orders = std::move(changes->orders);
        return out;
    };
    auto read = co_await data::runJob(helper_, std::move(job));
    if (!read) {
        AppErrors::report(read.error().message, QString(), QStringLiteral("TillOrderStore.changedSince"),
                          ErrorSeverity::recoverable);
        co_return std::nullopt;
    }
    co_return *read;
}

QCoro::Task<std::vector<FinishedOrder>> DatabaseTillOrderStore::finishedHeld(qint64 endedAfterMs)
{
    // The statuses and the time limit are copied into the job, so it does not depend on this
    // call's arguments while it runs.
    auto job = [statuses = terminalStatuses(), endedAfterMs](SqliteConnection& c) {
        return TillOrderRepository::heldWithStatus(c, statuses, endedAfterMs);
    };
    auto read = co_await data::runJob(helper_, std::move(job));
    std::vector<FinishedOrder> out;
    if (!read) {
        AppErrors::report(read.error().message, QString(), QStringLiteral("TillOrderStore.finishedHeld"), ErrorSeverity::recoverable);
        // An empty list here looks the same to the caller as no finished orders; the difference
        // shows only in the report.
        co_return out;
    }
    for (const TillOrderRepository::HeldFinish& held : *read)
        out.push_back(FinishedOrder{held.localOrderId, held.status, held.at});
    co_return out;
}

// The list is read first and each payload later, in reads of its own. A payload may therefore
// already hold a change made after the list was read; the triggers give that change a higher
// number, so the order is listed again for a later `since`.
QCoro::Task<TillOrderStore::Page> DatabaseTillOrderStore::changedSince(qint64 since)
{
    Page page;
    const std::optional<Changed> changed = co_await changedOrderIds(since);
    if (!changed) {
        // Nothing read: the asker keeps its cursor.
        page.sequence = since;
        co_return page;
    }
    // This is the counter at the time of the list, even when the loop below stops before the end
    // of it. How far the page really got is told by the `_seq` of its last order.
    page.sequence = changed->sequence;
    const qint64 startedMs = Clock::instance().monotonicMs();
    for (const auto& [seq, orderId] : changed->orders) {
        // Counts the payloads built, not the ids visited, so skipped orders do not use up the
        // page. `cut` is not set here: the extra order above the set's limit shows that there is
        // more.
        if (static_cast<int>(page.orders.size()) >= kPageOrders)
            break;
        // The time budget counts only once the page holds an order. Otherwise one slow order could
        // use it up each time, and the asker would get empty pages without moving on. With a
        // monotonic clock, setting the system time does not shorten or stretch it.
        if (!page.orders.empty() && Clock::instance().monotonicMs() - startedMs >= TillSyncService::kBuildBudgetMs) {
            page.cut = true;
            break;
        }
        std::optional<Json> payload;
        try {
            // An exception is caught per order, so one order that cannot be built does not cost
            // the others their place in the page.
            payload = co_await orderPayload(orderId);
        } catch (const std::exception& e) {
            AppErrors::report(e, QStringLiteral("TillSyncService.buildChanges(%1)").arg(orderId), ErrorSeverity::recoverable);
        }
        if (!payload)
            continue;  // removed since, never placed, or unreadable
        (*payload)["_seq"] = seq;
        page.orders.push_back(std::move(*payload));
    }
    co_return page;
}

QCoro::Task<bool> DatabaseTillOrderStore::hasUnsentPayment(QString localOrderId)
{
    if (localOrderId.isEmpty())
        co_return false;
    // The device id is needed to tell this till's payments from those that came in with another
    // till's copy.
    const QString own = co_await ownDeviceId();
    auto job = [localOrderId, own](SqliteConnection& c) { return TillOrderRepository::hasUnsentPayment(c, localOrderId, own); };
    auto found = co_await data::runJob(helper_, std::move(job));
    if (!found) {
        // When in doubt the order is kept.
        AppErrors::report(found.error().message, QString(), QStringLiteral("TillOrderStore.hasUnsentPayment"),
                          ErrorSeverity::recoverable);
        co_return true;
    }
    co_return *found;
}

QCoro::Task<QSet<QString>> DatabaseTillOrderStore::heldAmong(QStringList localOrderIds)
{
    if (localOrderIds.isEmpty())
        co_return QSet<QString>();
    // The ids are copied into the job and not moved, because the failure path below answers with
    // the same list.
    auto job = [localOrderIds](SqliteConnection& c) { return TillOrderRepository::heldOrderIds(c, localOrderIds); };
    auto held = co_await data::runJob(helper_, std::move(job));
    if (!held) {
        // When in doubt every one is looked at.
        AppErrors::report(held.error().message, QString(), QStringLiteral("TillOrderStore.heldAmong"), ErrorSeverity::recoverable);
        co_return QSet<QString>(localOrderIds.begin(), localOrderIds.end());
    }
    co_return *held;
}

// Checks in a fixed order: the time of the last change, then unsent lines, then unsent payments.
// An order with both an unsent line and an unsent payment therefore stays open, and only one with
// nothing unsent is removed.
QCoro::Task<TillOrderStore::FinishTaken> DatabaseTillOrderStore::takeFinish(QString localOrderId, QString status,
                                                                          qint64 finishedAtMs)
{
    if (localOrderId.isEmpty() || !isTerminalStatus(status))
        co_return FinishTaken::unchanged;
    struct Taken {
        FinishTaken taken = FinishTaken::unchanged;
        QString reason;  // why an open copy stays
        LocalRow before;
    };
    // Awaited before the transaction, because the job is a plain function and cannot wait for a
    // task inside it.
    const QString own = co_await ownDeviceId();
    // The checks and the write in one transaction: a payment taken meanwhile cannot slip between.
    auto job = [localOrderId, status, finishedAtMs, own](SqliteConnection& c) -> DbResult<Taken> {
        return quietly(c, [&]() -> DbResult<Taken> {
            auto row = TillOrderRepository::localOrder(c, localOrderId);
            if (!row)
                return row.error();
            if (!*row || isTerminalStatus((*row)->status))
                return Taken{};  // nothing here, or finished here and waiting for its upload
            // The row is copied before anything is written, so the old status and the back office
            // id are still known after a removal.
            Taken out{FinishTaken::unchanged, {}, **row};
            // A finish time below 1 means the time is unknown and skips this check. For an order
            // last changed at 1000, a finish at 900 leaves it open, while a finish at 1000 goes on
            // to the next checks.
            if (finishedAtMs >= 1 && finishedAtMs < (*row)->modifiedAt) {
                out.reason = QStringLiteral("changed here after it ended there");
                return out;
            }
            auto line = TillOrderRepository::hasUnsentLine(c, localOrderId);
            if (!line)
                return line.error();
            if (*line) {
                out.reason = QStringLiteral("it holds a line not sent yet");
                return out;
            }
            auto payment = TillOrderRepository::hasUnsentPayment(c, localOrderId, own);
            if (!payment)
                return payment.error();
            if (*payment) {
                // Removing it would lose the payment; left open it would never end here. As a
                // finished order it goes to the back office with the payment, then away.
                TABRUNE_DB_TRY(TillOrderRepository::takeFinish(c, localOrderId, status, finishedAtMs));
                out.taken = FinishTaken::finishedForUpload;
                return out;
            }
            TABRUNE_DB_TRY(TillOrderRepository::removeOrder(c, localOrderId));
            out.taken = FinishTaken::removed;
            return out;
        });
    };
    auto done = co_await data::runTransaction(helper_, std::move(job));
    if (!done) {
        AppErrors::report(done.error().message, QString(), QStringLiteral("TillOrderStore.takeFinish"), ErrorSeverity::recoverable);
        co_return FinishTaken::unchanged;
    }
    switch (done->taken) {
    case FinishTaken::unchanged:
        if (!done->reason.isEmpty())
            qDebug().noquote() << QStringLiteral("[TILL-SYNC-IN] %1 finished on another till — kept here, %2").arg(localOrderId, done->reason);
        break;
    case FinishTaken::finishedForUpload:
        qDebug().noquote() << QStringLiteral("[TILL-SYNC-IN] %1 is %2 on the other till but this till holds a payment it never sent — "
                                             "finished and kept for upload")
                                  .arg(localOrderId, status);
        break;
    case FinishTaken::removed:
        qDebug().noquote() << QStringLiteral("[TILL-SYNC-IN] %1 is %2 on the other till — removing it here").arg(localOrderId, status);
        // Noted only now, after the transaction has succeeded, so a removal that failed leaves no
        // note. An order finished for upload gets none, since it is still here.
        if (closedElsewhere_)
            closedElsewhere_->note(localOrderId, done->before.backendId, done->before.status, status);
        break;
    }
    co_return done->taken;
}

// False means the copy could not be read, failed validation or could not be written. A copy that
// is understood but deliberately left aside answers true, so the caller can tell a decision from a
// failure.
QCoro::Task<bool> DatabaseTillOrderStore::applyOrder(Json payload, QString fromTill)
{
    if (!payload.is_object())
        co_return false;
    QString error;
    std::optional<OrderDetails> copy = OrderDetails::tryFromJson(payload, &error);
    if (!copy) {
        AppErrors::report(error, QString(), QStringLiteral("TillOrderStore.applyOrder"), ErrorSeverity::recoverable);
        co_return false;
    }
    const QString id = text(copy->localOrderId).trimmed();
    if (id.isEmpty() || id == QLatin1String("null"))
        co_return false;  // never stored under an empty or made-up id
    // The trimmed id is written back, so the rows are stored under the same key that the lookups
    // below use.
    copy->localOrderId = id;
    if (DbStatus valid = data::OrderMergeRepository::validateServerOrder(*copy); !valid) {
        AppErrors::report(valid.error().message, QString(), QStringLiteral("TillOrderStore.applyOrder(%1)").arg(id),
                          ErrorSeverity::recoverable);
        co_return false;
    }
    const QString status = text(copy->orderStatus);
    const bool finished = isTerminalStatus(status);
    const qint64 now = Clock::instance().nowMs();
    const OrderDetails& order = *copy;
    // The payments the copy carries: one held here that it lacks keeps the order for upload.
    QSet<qint64> receivedPaymentTimes;
    // Payments are matched by their creation time. One without a time is left out of the set, so
    // it does not count as proof that the sender has it.
    for (const auto& settlement : order.settlementList)
        if (settlement.createdAtTimestamp > 0)
            receivedPaymentTimes.insert(settlement.createdAtTimestamp);

    // Its payments are this till's to hold, not known to be at the back office.
    data::SocketInsertOptions fromAnotherTill;
    fromAnotherTill.fromAnotherTill = true;
    // Worked out from the copy alone and before the transaction, so the sum does not lengthen the
    // time the database is held.
    const bool statedTotalWrong = statesATotalItsLinesDoNotMake(order);
    // The copy, the payment times and the options are captured by reference. They live in this
    // coroutine's frame, which stays in place until the awaited transaction is done.
    auto job = [&order, id, finished, now, &receivedPaymentTimes, &fromAnotherTill,
                statedTotalWrong](SqliteConnection& c) -> DbResult<ApplyOutcome> {
        return quietly(c, [&]() -> DbResult<ApplyOutcome> {
            ApplyOutcome out;
            data::OrderStoreContext store;
            auto subdivision = TillOrderRepository::unitSubdivision(c);
            if (!subdivision)
                return subdivision.error();
            // Must be set before `rule` is built, as the divisor is taken from the store. The
            // stored copy and the lines inserted one by one then convert amounts in the same way.
            store.unitSubdivision = *subdivision;
            const data::MinorUnits rule(store.divisor());

            auto row = TillOrderRepository::localOrder(c, id);
            if (!row)
                return row.error();
            if (*row)
                out.before = **row;
            // Comes before every other case: an order finished here is not reopened, changed or
            // removed by any copy. A finished copy needs no reason, as both tills agree.
            if (*row && isTerminalStatus((*row)->status)) {
                if (!finished)
                    out.reason = QStringLiteral("is finished here — open copy ignored");
                return out;
            }
            if (!*row) {
                if (finished)
                    return out;  // nothing here to end
                if (order.itemRequestList.isEmpty()) {
                    out.reason = QStringLiteral("arrived with no placed item — not inserted (an unplaced cart on the other till)");
                    return out;
                }
                // The limit is 172,800,000 ms before now. An order created exactly 48 hours ago is
                // still taken, and one without a creation time is not judged by age. Only unknown
                // orders get this test; one already held here is updated whatever its age.
                if (order.createdAtTimestamp > 0 && order.createdAtTimestamp < now - kStaleOpenOrderMs) {
                    out.reason = QStringLiteral("is older than 48 h and unknown here — not inserted (a stale copy from a till that was away)");
                    return out;
                }
                auto stored = data::OrderMergeRepository::storeSocketCopy(c, order, store, fromAnotherTill);
                if (!stored)
                    return stored.error();
                QStringList ids;
                for (const ItemRequestList& line : order.itemRequestList)
                    ids << text(line.localItemId);
                TABRUNE_DB_TRY(data::OrderMergeRepository::markItemsLanPending(c, id, ids));
                // Its totals are those of its lines, whatever the copy says (a merge below
                // recalculates them too): the tables' panel and the bill show what was sold.
                auto carried = data::storedOrderTotal(c, id);
                if (!carried)
                    return carried.error();
                TABRUNE_DB_TRY(data::recalcOrderTotals(c, id));
                auto ofLines = data::storedOrderTotal(c, id);
                if (!ofLines)
                    return ofLines.error();
                // Both totals are needed for the detailed report. If either is missing,
                // `totalMended` stays empty and the general report after the transaction is made
                // instead.
                if (statedTotalWrong && *carried && *ofLines)
                    out.totalMended = std::make_pair(**carried, **ofLines);
                out.applied = Applied::inserted;
                out.settlementsInserted = stored->result.settlementsInserted;
                return out;
            }

            // Read before the copy is stored, since afterwards the new lines could not be told
            // from the old. With lines a and b here and b and c in the copy, only c is new.
            auto before = TillOrderRepository::localLineIds(c, id);
            if (!before)
                return before.error();
            if (finished) {
                auto unsent = TillOrderRepository::holdsUnsent(c, id, receivedPaymentTimes);
                if (!unsent)
                    return unsent.error();
                // The sender has everything this till has, so the order can go without loss.
                // Otherwise it falls through to the branch that stores the copy.
                if (!*unsent) {
                    TABRUNE_DB_TRY(TillOrderRepository::removeOrder(c, id));
                    out.applied = Applied::removed;
                    return out;
                }
            }
            QStringList added;
            // On equal times the incoming copy wins: for a local order changed at 500, a copy at
            // 500 is stored over it and one at 499 is only merged. A finished copy takes this
            // branch whatever its time, because the finished status has to reach the local row.
            if (finished || order.modifiedAtTimestamp >= (*row)->modifiedAt) {
                // As new as the local copy or newer (or finished while this till holds unsent
                // work): its header and lines over the local ones; lines held only here stay.
                auto stored = data::OrderMergeRepository::storeSocketCopy(c, order, store, fromAnotherTill);
                if (!stored)
                    return stored.error();
                out.settlementsInserted = stored->result.settlementsInserted;
                for (const ItemRequestList& line : order.itemRequestList)
                    if (!before->contains(text(line.localItemId)))
                        added << text(line.localItemId);
                out.applied = finished ? Applied::keptForUpload : Applied::stored;
            } else {
                // Older than the local copy: the back office's identity of the order, and only
                // the lines and payments this till lacks.
                TABRUNE_DB_TRY(TillOrderRepository::takeIdentity(c, id, text(order.orderId).trimmed(), text(order.fyInvoiceNumber).trimmed()));
                for (const ItemRequestList& line : order.itemRequestList) {
                    const QString lineId = text(line.localItemId);
                    // A line already here is left as it is, since the local order is the newer
                    // one. A line without a valid id is skipped, as it could not be matched when
                    // the next copy arrives.
                    if (!data::isValidLineId(lineId) || before->contains(lineId))
                        continue;
                    const DbValue punchAt = line.orderPunchTimeStamp ? DbValue(*line.orderPunchTimeStamp) : DbValue(QString());
                    auto inserted = data::OrderMergeRepository::insertSocketItem(
                        c, id, line, DbValue(line.isKotPrint), DbValue(line.isKotSend), lineId, punchAt, rule);
                    if (!inserted)
                        return inserted.error();
                    added << lineId;
                }
                // Names the source as another till, as the options do on the other path, so these
                // payments are not taken as known to the back office.
                auto settlements = data::SettlementMergeRepository::mergeServerSettlements(
                    c, order, id, rule, data::SettlementMergeRepository::CopySource::anotherTill);
                if (!settlements)
                    return settlements.error();
                out.settlementsInserted = settlements->inserted;
                out.applied = Applied::merged;
            }
            // Only lines new to this till are marked; those it already held keep the state they
            // had. The totals come after, so that they include the lines just added.
            TABRUNE_DB_TRY(data::OrderMergeRepository::markItemsLanPending(c, id, added));
            TABRUNE_DB_TRY(data::recalcOrderTotals(c, id));
            return out;
        });
    };
    auto done = co_await data::runTransaction(helper_, std::move(job));
    if (!done) {
        AppErrors::report(done.error().message, QString(), QStringLiteral("TillOrderStore.applyOrder(%1)").arg(id),
                          ErrorSeverity::recoverable);
        co_return false;
    }
    const QString from = fromTill.isEmpty() ? QStringLiteral("another till") : fromTill;
    switch (done->applied) {
    case Applied::ignored:
        if (!done->reason.isEmpty())
            qDebug().noquote() << QStringLiteral("[TILL-SYNC-IN] %1 %2").arg(id, done->reason);
        // Leaves before the reports and the revision below, as nothing was written.
        co_return true;
    case Applied::removed:
        qDebug().noquote() << QStringLiteral("[TILL-SYNC-IN] %1 is %2 on the other till — removing it here").arg(id, status);
        if (closedElsewhere_)
            closedElsewhere_->note(id, done->before.backendId, done->before.status, status);
        break;
    case Applied::keptForUpload:
        qDebug().noquote() << QStringLiteral("[TILL-SYNC-IN] %1 is %2 on the other till but this till holds items/payments it never "
                                             "saw — merged and kept for upload")
                                  .arg(id, status);
        break;
    default:
        qDebug().noquote() << QStringLiteral("[TILL-SYNC-IN] stored order %1 from %2").arg(id, from);
        break;
    }
    // Covers a wrong total on an order that was already here, or on a new one whose two totals
    // could not both be read. When `totalMended` is set the next report gives the figures, so one
    // copy does not cause both.
    if (statedTotalWrong && done->applied != Applied::ignored && done->applied != Applied::removed && !done->totalMended)
        AppErrors::report(QStringLiteral("The order %1 from %2 states a total its lines do not add up to: stored with the "
                                         "totals of its lines")
                              .arg(id, from),
                          QString(), QStringLiteral("TillOrderStore.applyOrder(%1)").arg(id), ErrorSeverity::recoverable);
    if (done->totalMended)
        AppErrors::report(QStringLiteral("The order %1 from %2 stated a total of %3 that its lines do not add up to: "
                                         "stored with its lines' total of %4")
                              .arg(id, from, QString::number(done->totalMended->first, 'f', 2),
                                   QString::number(done->totalMended->second, 'f', 2)),
                          QString(), QStringLiteral("TillOrderStore.applyOrder(%1)").arg(id), ErrorSeverity::recoverable);
    // Raised after the transaction has succeeded, so whoever reads again because of it finds the
    // new payments. A copy that brought none does not cause a needless refresh.
    if (done->settlementsInserted > 0)
        data::SettlementMergeRepository::raiseSettlementsRevision();
    co_return true;
}

}  // namespace tabrune::till_sync
