/*
 * Carries kitchen messages to single displays and turns each outcome into a result, a log entry
 * and, for a whole send, one toast text. The exclusion step works on a message's line list and
 * hands back what is left of it; the posting step takes any message and does not filter. The send
 * log is optional: without it nothing is recorded, but posting, filtering and marking lines as
 * handled go on against the till's own database. Log entries for attempts and skipped sends are
 * written without waiting, while the entry for excluded lines is awaited before those lines are
 * marked.
 */
#include "features/kds/kds_display_port.h"

#include "core/errors/app_errors.h"
#include "core/network/http_exchange.h"
#include "core/time/clock.h"
#include "data/repositories/course_sort.h"
#include "shared/ui/toasts.h"

#include <nlohmann/json.hpp>

#include <QDebug>

namespace tabrune::kds {

using cartport::Json;
using cartport::KdsDeviceResult;

namespace {

// Cart lines ("itemTitle") are summed up as cart lines, message lines as the message's.
cartport::Json notSentItems(const RowMaps& lines)
{
    // Must come first: `front()` below needs at least one line.
    if (lines.isEmpty())
        return cartport::Json::array();
    // The first line decides for the whole list, so a list has to hold lines of one kind.
    if (lines.front().contains(QStringLiteral("itemTitle")))
        return kdslog::KdsSendLog::itemsFromCart(lines);
    // Message lines are wrapped in the shape of a real message, because the payload reader looks
    // for them under "itemRequestList".
    cartport::Json message = cartport::Json::object();
    message["itemRequestList"] = cartport::Json::array();
    for (const QVariantMap& line : lines)
        message["itemRequestList"].push_back(cartline::jsonOfVariant(line));
    return kdslog::KdsSendLog::itemsFromPayload(message);
}

}  // namespace

QString KdsDisplayPort::receiveUrl(const QString& address)
{
    // "host:port" (one colon) names its own port; a bare address takes the display port.
    if (address.count(QLatin1Char(':')) == 1)
        return QStringLiteral("http://%1/receive-data").arg(address);
    return QStringLiteral("http://%1:%2/receive-data").arg(address).arg(displayPort);
}

// The parameters are taken by value because the coroutine outlives the call: references could
// dangle once it waits for the answer. A display that never answered gives `httpStatus` 0, which
// tells it apart from one that answered with an error status.
QCoro::Task<KdsDeviceResult> KdsDisplayPort::postToDevice(QString address, Json message, cartport::KdsSendContext context)
{
    // Invalid UTF-8 in a text is replaced instead of making `dump` throw, so one bad item name
    // does not stop the order. The body is made before `message` is moved into the log further
    // down.
    const QByteArray body =
        QByteArray::fromStdString(message.dump(-1, ' ', false, Json::error_handler_t::replace));
    HeaderList headers;
    headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    headers.append({QByteArray("Accept"), QByteArray("application/json")});
    const qint64 startedMs = Clock::instance().nowMs();
    const HttpOutcome out = co_await httpExchange(network_, "POST", receiveUrl(address), headers, body, kTimeoutMs);
    const qint64 completedMs = Clock::instance().nowMs();
    KdsDeviceResult result;
    result.address = address;
    result.httpStatus = out.answered() ? out.status : 0;
    if (result.ok())
        qDebug().noquote() << QStringLiteral("Data sent successfully to ") + address;
    else if (out.answered())
        qDebug().noquote() << QStringLiteral("Failed to send data to %1. Status: %2").arg(address).arg(out.status);
    else
        // No answer at all (time-out, refused, unreachable): staff are told the display is not
        // taking orders.
        AppErrors::report(out.errorText.isEmpty() ? QStringLiteral("no answer") : out.errorText, {},
                          QStringLiteral("KDSNetworkManager.sendJsonToDevice(%1)").arg(address), ErrorSeverity::critical,
                          true);
    if (log_) {
        // Written after the answer, not awaited: a slow database never delays the send's result.
        std::optional<QString> error;
        std::optional<cartport::KdsLogReason> reason;
        std::optional<int> status;
        // A success is logged with a status but neither reason nor error; an error answer has all
        // three; no answer has a reason and an error text but no status.
        if (out.answered()) {
            status = out.status;
            if (!result.ok()) {
                reason = cartport::KdsLogReason::httpError;
                // A UTF-8 character takes up to four bytes, so a cut at four times the limit still
                // holds at least that many characters of a longer valid body.
                error = QString::fromUtf8(out.body.left(4 * kdslog::KdsSendLog::kErrorTextMax));
            }
        } else {
            reason = kdslog::KdsSendLog::reasonFor(out);
            error = out.errorText;
        }
        const int colon = address.indexOf(QLatin1Char(':'));
        const bool ownPort = address.count(QLatin1Char(':')) == 1;
        // Splits the address by the same one-colon rule as `receiveUrl`, so the log names the port
        // really used: "kitchen:9000" is logged as "kitchen" with 9000, plain "kitchen" with
        // `displayPort`.
        const quint16 port = ownPort ? address.mid(colon + 1).toUShort() : displayPort;
        auto writing = log_->recordAttempt(context, ownPort ? address.left(colon) : address, port, std::move(message), startedMs,
                                           completedMs, error, reason, status);  // not awaited
        Q_UNUSED(writing);
    }
    co_return result;
}

// Gives the message without its excluded lines, or nothing when it is not an object or no line is
// left. With three lines of which one is excluded, the other two go back in their old order; with
// all three excluded the result is empty.
QCoro::Task<std::optional<Json>> KdsDisplayPort::withoutKdsExcluded(Json message, cartport::KdsSendContext context)
{
    if (!message.is_object())
        co_return std::nullopt;
    const auto list = message.find("itemRequestList");
    // A message without lines has nothing to filter and passes unchanged.
    if (list == message.end() || !list->is_array() || list->empty())
        co_return message;
    QStringList ids;
    for (const Json& line : *list) {
        if (!line.is_object())
            continue;
        const auto id = line.find("localItemId");
        ids << (id != line.end() && id->is_string() ? QString::fromStdString(id->get<std::string>()) : QString());
    }
    // One lookup covers all lines. `list` still points into `message` after the wait, since this
    // coroutine owns its copy and does not change it before the kept lines are put in.
    const QSet<QString> excluded = co_await data::ItemKitchenExclusion::excludedLocalItemIds(ids, database());
    if (excluded.isEmpty())
        co_return message;
    Json kept = Json::array();
    Json dropped = Json::array();
    for (const Json& line : *list) {
        const auto id = line.is_object() ? line.find("localItemId") : line.end();
        // The checks run left to right, so `id` is read only when it exists and is a text. Lines
        // without such an id stay in the message.
        const bool out = line.is_object() && id != line.end() && id->is_string() &&
                         excluded.contains(QString::fromStdString(id->get<std::string>()));
        (out ? dropped : kept).push_back(line);
    }
    // Only a message of new items logs and marks its excluded lines; from other kinds they are
    // just left out.
    if (context.message == cartport::KdsLogMessage::newItems) {
        if (log_) {
            Json droppedMessage = Json::object();
            droppedMessage["itemRequestList"] = dropped;
            co_await log_->recordNotSent(context.action, context.message, context.orderId,
                                         cartport::KdsLogReason::excludedByAdmin, std::nullopt,
                                         kdslog::KdsSendLog::itemsFromPayload(droppedMessage),
                                         QStringLiteral("Excluded by admin"));
        }
        // A failed mark is only warned about, and the remaining lines are still returned for
        // sending.
        const DbStatus marked = co_await data::ItemKitchenExclusion::markKdsHandled(excluded, database());
        if (!marked.ok())
            qWarning().noquote() << "[KDS] The excluded lines of order " + context.orderId +
                                        " were not marked as handled: " + marked.error().message;
    }
    qDebug().noquote() << QStringLiteral("[KDS] %1 line(s) excluded from the KDS by admin").arg(dropped.size()) +
                              (kept.empty() ? QStringLiteral(" — nothing left to send") : QString());
    if (kept.empty())
        co_return std::nullopt;
    // Only the line list is swapped; the message's other fields stay as they came.
    message["itemRequestList"] = std::move(kept);
    co_return message;
}

// An empty detail is stored as no detail. The debug line is written with or without a log.
void KdsDisplayPort::recordNotSent(cartport::KdsNotSent entry)
{
    if (log_) {
        auto writing = log_->recordNotSent(entry.context.action, entry.context.message, entry.context.orderId, entry.reason,
                                           entry.detail.isEmpty() ? std::nullopt : std::optional<QString>(entry.detail),
                                           notSentItems(entry.items));  // not awaited
        Q_UNUSED(writing);
    }
    qDebug().noquote() << QStringLiteral("[KDS-LOG] not sent: ") + cartport::toString(entry.context.action) + QLatin1Char('/') +
                              cartport::toString(entry.context.message) + QStringLiteral(" order ") + entry.context.orderId +
                              QStringLiteral(" (") + cartport::toString(entry.reason) +
                              (entry.detail.isEmpty() ? QString() : QStringLiteral(": ") + entry.detail) + QLatin1Char(')');
}

std::optional<QString> KdsDisplayPort::sendResultText(const QList<KdsDeviceResult>& results)
{
    // Tested before the counts: with no results, zero successes would equal zero displays and read
    // as a full success. Two successes out of three give "Sent to 2 of 3 KDS".
    if (results.isEmpty())
        return QStringLiteral("KDS device not found");
    qsizetype ok = 0;
    for (const KdsDeviceResult& r : results)
        ok += r.ok() ? 1 : 0;
    if (ok == results.size())
        return QStringLiteral("Item send to KDS successfully");
    if (ok == 0)
        return QStringLiteral("KDS send failed");
    return QStringLiteral("Sent to %1 of %2 KDS").arg(ok).arg(results.size());
}

void KdsDisplayPort::showSendResult(const QList<KdsDeviceResult>& results)
{
    if (const auto text = sendResultText(results))
        Utils::showToast(*text);
}

}  // namespace tabrune::kds
