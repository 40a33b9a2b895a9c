/*
 * Writes one row for each message to a kitchen display that was sent, failed or was held back, and
 * reads the rows back for the log screen and the upload. Both recorders start from `baseRow`, add
 * their own columns and insert through the repository; they report a failure instead of throwing,
 * so that logging does not break the sending. The reads do the opposite and throw through `fail`.
 * The cart is asked for anew at each use and may be absent, which counts as no displays and plain
 * invoice numbers.
 */
#include "features/kds_log/kds_send_log.h"

#include "core/config/client_config.h"
#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "data/repositories/kds_log_repository.h"
#include "features/cart/cart_line.h"
#include "features/cart/menu_list_controller.h"

#include <QDebug>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace tabrune::kdslog {

namespace {

namespace kl = db::KdsLogs;

// A value's trimmed text; none for null, empty or "null".
std::optional<QString> nonEmptyText(const Json& v)
{
    if (v.is_null())
        return std::nullopt;
    // A value that is not a string is taken as its JSON text, so the number 12 and the string "12"
    // give the same result.
    const QString text = (v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump())).trimmed();
    if (text.isEmpty() || text == QLatin1String("null"))
        return std::nullopt;
    return text;
}

Json textOrNull(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(nullptr); }

// Unlike `nonEmptyText`, this keeps blanks and the word "null". A boolean becomes "true" or
// "false", so a flag compares the same whether it is stored as a boolean or as text.
QString plainText(const Json& v)
{
    if (v.is_null())
        return {};
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump());
}

// "No <ingredient>" for each removed ingredient, then the chosen options' titles, joined by ", ".
std::optional<QString> customizationText(const Json& line)
{
    QStringList parts;
    if (line.contains("removeItemIngredientList") && line["removeItemIngredientList"].is_array())
        for (const Json& i : line["removeItemIngredientList"]) {
            QString t = plainText(i);
            // Quote marks within the value go too: "Onion" stored with its quotes gives "No
            // Onion", and a value of only quotes or blanks adds nothing.
            t.remove(QLatin1Char('"'));
            t = t.trimmed();
            if (!t.isEmpty())
                parts << QStringLiteral("No ") + t;
        }
    if (line.contains("itemCustomizations") && line["itemCustomizations"].is_array())
        for (const Json& c : line["itemCustomizations"]) {
            if (!c.is_object())
                continue;
            // `customizationOptions` wins unless it is absent or null. An empty array there still
            // wins, so `optionItems` is not consulted in that case.
            const Json* options = nullptr;
            if (c.contains("customizationOptions") && !c["customizationOptions"].is_null())
                options = &c["customizationOptions"];
            else if (c.contains("optionItems"))
                options = &c["optionItems"];
            if (!options || !options->is_array())
                continue;
            for (const Json& o : *options)
                if (o.is_object() && o.contains("title")) {
                    const QString t = plainText(o["title"]).trimmed();
                    if (!t.isEmpty())
                        parts << t;
                }
        }
    // None instead of an empty text, so that `summary` writes a JSON null. A removed Onion and a
    // chosen option Large give "No Onion, Large".
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(", "));
}

// The key is looked up first because `[]` on a const JSON object is undefined for a missing key.
// Anything that is not an object gives null as well.
Json at(const Json& line, const char* key) { return line.contains(key) ? line[key] : Json(nullptr); }

// Cart lines and payload lines name the title differently, and for cart lines the variation and
// the customizations are left null. The keys written are the same in both cases, so a reader of
// the log meets one shape.
Json summary(const Json& line, bool fromCart)
{
    Json s = Json::object();
    s["localItemId"] = plainText(at(line, "localItemId")).toStdString();
    s["itemUuid"] = textOrNull(nonEmptyText(at(line, "itemUuid")));
    s["title"] = plainText(at(line, fromCart ? "itemTitle" : "title")).toStdString();
    const Json q = at(line, "quantity");
    // A missing quantity becomes 0; a present one keeps its JSON type, so a fraction or a text is
    // not altered.
    s["quantity"] = q.is_null() ? Json(0) : q;
    s["variation"] = fromCart ? Json(nullptr) : textOrNull(nonEmptyText(at(line, "variationOptionTitle")));
    s["customizations"] = fromCart ? Json(nullptr) : textOrNull(customizationText(line));
    s["instruction"] = textOrNull(nonEmptyText(at(line, "itemSpecialInstruction")));
    s["voided"] = plainText(at(line, "deleteFlag")) == QLatin1String("true");
    return s;
}

// Only null and the empty text count as none; blanks are kept, unlike in `rowText`.
std::optional<QString> text(const DbRow& row, const char* column)
{
    const DbValue v = row.value(QLatin1String(column));
    if (v.isNull())
        return std::nullopt;
    const QString t = v.toString();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

// A null is allowed, a value of another type is not: it throws, and since `fromMap` does not catch
// it, one such cell fails the whole page.
std::optional<qint64> integer(const DbRow& row, const char* column)
{
    const DbValue v = row.value(QLatin1String(column));
    if (v.isNull())
        return std::nullopt;
    if (!v.isInteger())
        throw std::runtime_error(std::string("KdsLogs.") + column + " is not a whole number");
    return v.toInt();
}

// Keeps the type the database holds, so numbers are uploaded as numbers; null and the remaining
// types become a JSON null.
Json raw(const DbRow& row, const char* column)
{
    const DbValue v = row.value(QLatin1String(column));
    switch (v.type()) {
    case DbValue::Type::Integer:
        return static_cast<std::int64_t>(v.toInt());
    case DbValue::Type::Real:
        return v.toDouble();
    case DbValue::Type::Text:
        return v.toString().toStdString();
    default:
        return nullptr;
    }
}

// The upload's stricter form of a text: trimmed, with blank text and the word "null" sent as a
// JSON null.
Json rowText(const DbRow& row, const char* column)
{
    const DbValue v = row.value(QLatin1String(column));
    if (v.isNull())
        return nullptr;
    const QString t = v.toString().trimmed();
    if (t.isEmpty() || t == QLatin1String("null"))
        return nullptr;
    return t.toStdString();
}

// Turns a repository error into an exception. As it never returns, callers may use the result
// right after their check.
[[noreturn]] void fail(const DbError& error) { throw std::runtime_error(error.message.toStdString()); }

}  // namespace

QString labelOf(KdsLogStatusFilter filter)
{
    // Indexed by the enumerator's value, so the order must match the enum; an enumerator added
    // without its label would read past the end.
    static const char* labels[] = {"All", "Sent", "Failed", "Not sent"};
    return QString::fromLatin1(labels[static_cast<int>(filter)]);
}

// These texts must stay equal to the ones `recordAttempt` and `recordNotSent` write, or the filter
// finds nothing.
std::optional<QString> statusOf(KdsLogStatusFilter filter)
{
    switch (filter) {
    case KdsLogStatusFilter::all: return std::nullopt;
    case KdsLogStatusFilter::sent: return QStringLiteral("SENT");
    case KdsLogStatusFilter::failed: return QStringLiteral("FAILED");
    case KdsLogStatusFilter::notSent: return QStringLiteral("NOT_SENT");
    }
    return std::nullopt;
}

QString labelOf(HistoryTimeRange range)
{
    static const char* labels[] = {"All (48 h)", "Last 1 Hour", "Last 3 Hours", "Last 6 Hours", "Last 12 Hours", "Last 24 Hours"};
    return QString::fromLatin1(labels[static_cast<int>(range)]);
}

std::optional<qint64> windowMsOf(HistoryTimeRange range)
{
    // In the same order as the labels above, with 0 only holding the place of "all". Index 2 gives
    // 3 * 3600 * 1000 = 10,800,000 ms.
    static const int hours[] = {0, 1, 3, 6, 12, 24};
    if (range == HistoryTimeRange::all)
        return std::nullopt;
    return qint64(hours[static_cast<int>(range)]) * 3600 * 1000;
}

// The entry keeps the stored text and decodes it on request, here and in the two methods below; a
// missing text gives none.
std::optional<KdsLogAction> KdsLogEntry::action() const
{
    return actionType ? cartport::kdsLogActionFromWire(*actionType) : std::nullopt;
}

std::optional<KdsLogMessage> KdsLogEntry::message() const
{
    return messageType ? cartport::kdsLogMessageFromWire(*messageType) : std::nullopt;
}

std::optional<KdsLogReason> KdsLogEntry::reason() const
{
    return errorCode ? cartport::kdsLogReasonFromWire(*errorCode) : std::nullopt;
}

// Never fails on bad content: a missing or unreadable text or one that is not an array gives an
// empty list, and elements that are not objects are skipped.
QList<QVariantMap> KdsLogEntry::items() const
{
    QList<QVariantMap> out;
    const JsonReadResult read = readBoundedJson(itemsJson.value_or(QStringLiteral("[]")).toUtf8());
    if (!read || !read->is_array())
        return out;
    for (const Json& item : *read)
        if (item.is_object())
            out.push_back(cartline::variantOfJson(item).toMap());
    return out;
}

KdsLogEntry KdsLogEntry::fromMap(const DbRow& row)
{
    KdsLogEntry e;
    e.id = integer(row, kl::Id).value_or(0);
    e.logId = row.value(QLatin1String(kl::LogId)).toString();
    e.backendOrderId = text(row, kl::BackendOrderId);
    // The id stored in the log row wins; the query's extra column is used only when the row has
    // none. `toUploadJson` follows the same order.
    if (!e.backendOrderId)
        e.backendOrderId = text(row, "LiveBackendOrderId");
    e.posOrderId = text(row, kl::PosOrderId);
    e.tableId = text(row, kl::TableId);
    e.tableName = text(row, kl::TableName);
    e.tokenNo = text(row, kl::TokenNo);
    e.actionType = text(row, kl::ActionType);
    e.messageType = text(row, kl::MessageType);
    e.status = row.value(QLatin1String(kl::Status)).toString();
    e.kdsIp = text(row, kl::KdsIp);
    e.kdsPort = integer(row, kl::KdsPort);
    e.kdsDevicesFound = integer(row, kl::KdsDevicesFound);
    e.httpStatusCode = integer(row, kl::HttpStatusCode);
    e.errorCode = text(row, kl::ErrorCode);
    e.errorMessage = text(row, kl::ErrorMessage);
    e.itemCount = integer(row, kl::ItemCount).value_or(0);
    const DbValue items = row.value(QLatin1String(kl::Items));
    if (!items.isNull())
        e.itemsJson = items.toString();
    e.payload = text(row, kl::Payload);
    e.payloadSize = integer(row, kl::PayloadSize);
    e.createdAtMs = integer(row, kl::CreatedAt).value_or(0);
    e.completedAtMs = integer(row, kl::CompletedAt);
    e.durationMs = integer(row, kl::DurationMs);
    e.deviceName = text(row, kl::DeviceName);
    e.employeeName = text(row, kl::EmployeeName);
    const DbValue sync = row.value(QLatin1String(kl::SyncStatus));
    // A row without a sync status counts as not uploaded yet.
    e.syncStatus = sync.isNull() ? QStringLiteral("PENDING") : sync.toString();
    e.remarks = text(row, kl::Remarks);
    return e;
}

// A fraction, not a percentage: 3 sent and 1 failed give 0.75. Without any attempt there is no
// rate, which also avoids dividing zero by zero.
std::optional<double> KdsDeviceStats::successRate() const
{
    const qint64 all = sentCount + failedCount;
    if (all == 0)
        return std::nullopt;
    return double(sentCount) / double(all);
}

KdsSendLog::KdsSendLog(DatabaseHelper& helper, std::function<const MenuListController*()> cart) : menu(std::move(cart)), helper_(helper) {}

// An unset function and a function that answers null both mean that there is no cart.
const MenuListController* KdsSendLog::menuController() const { return menu ? menu() : nullptr; }

bool KdsSendLog::showYearInvoiceNumber() const
{
    const MenuListController* m = menuController();
    return m && m->restaurantDetail.get().showYearInvoiceNumber.value_or(false);
}

// The HTTP status is not looked at: an answered request gives `httpError` even for a 200. As any
// reason makes `recordAttempt` log a failure, a successful outcome must not be passed through
// here.
KdsLogReason KdsSendLog::reasonFor(const HttpOutcome& outcome)
{
    switch (outcome.kind) {
    case HttpOutcome::Kind::Timeout: return KdsLogReason::timeout;
    case HttpOutcome::Kind::Socket: return KdsLogReason::connectionFailed;
    case HttpOutcome::Kind::Client: return KdsLogReason::connectionFailed;
    case HttpOutcome::Kind::Answered: return KdsLogReason::httpError;
    }
    return KdsLogReason::unknown;
}

// A payload without a usable item list gives an empty array, not null, so the item count becomes
// 0.
Json KdsSendLog::itemsFromPayload(const Json& payload)
{
    Json out = Json::array();
    if (!payload.is_object() || !payload.contains("itemRequestList") || !payload["itemRequestList"].is_array())
        return out;
    for (const Json& line : payload["itemRequestList"])
        if (line.is_object())
            out.push_back(summary(line, false));
    return out;
}

Json KdsSendLog::itemsFromCart(const QList<QVariantMap>& lines)
{
    Json out = Json::array();
    for (const QVariantMap& map : lines) {
        const Json line = cartline::jsonOfVariant(map);
        if (!line.is_object())
            continue;
        // Keeps what the kitchen has not been told: lines not sent yet and voided ones. Of a sent
        // line, an unsent line and a line voided after sending, the last two are kept.
        const bool sent = plainText(at(line, "isKotSend")) == QLatin1String("true");
        const bool voided = plainText(at(line, "deleteFlag")) == QLatin1String("true");
        if (!sent || voided)
            out.push_back(summary(line, true));
    }
    return out;
}

namespace {

// Copies who and where from the session at the time of logging, so a later change of employee does
// not alter the row. Each call makes a new log id, the one the upload's acknowledgement refers to.
// Without a cart the restaurant is left unset and the number of displays is 0.
data::KdsLogWrite baseRow(const MenuListController* menu)
{
    const Session& s = Session::instance();
    data::KdsLogWrite row;
    row.logId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (menu)
        row.restaurantId = menu->restaurantDetail.get().uuid;
    row.posId = s.posDeviceId;
    row.deviceId = s.deviceId;
    row.deviceName = s.deviceName;
    row.appVersion = builtAppVersion();
    row.kdsDevicesFound = menu ? menu->kdsDevices.get().size() : 0;
    row.createdBy = s.employeeUuid;
    row.employeeName = s.employeeFullName();
    return row;
}

// The limit counts UTF-16 units, not bytes; a shorter text and none pass through unchanged.
std::optional<QString> cut(std::optional<QString> text)
{
    if (text && text->size() > KdsSendLog::kErrorTextMax)
        text = text->left(KdsSendLog::kErrorTextMax);
    return text;
}

void debugLine(const data::KdsLogWrite& row)
{
    // One `arg` call with all six values replaces the places in a single pass, so a percent sign
    // followed by a digit inside a value is not taken for a place.
    qDebug().noquote() << QStringLiteral("[KDS-LOG] %1 %2 %3 order=%4 ip=%5 reason=%6")
                              .arg(row.status, row.actionType, row.messageType, row.orderId, row.kdsIp.value_or(QStringLiteral("-")),
                                   row.errorCode.value_or(QStringLiteral("-")));
}

}  // namespace

// The arguments come by value because the coroutine's frame must own them while the insert is
// awaited.
QCoro::Task<> KdsSendLog::recordAttempt(KdsSendContext context, QString kdsIp, quint16 kdsPort, Json payload, qint64 startedMs,
                                        qint64 completedMs, std::optional<QString> errorText,
                                        std::optional<KdsLogReason> reason, std::optional<int> httpStatus)
{
    try {
        // All three conditions are needed: a 200 with a reason is a failure, and so is a 204
        // without one. A failure that comes without a reason is logged as `httpError`, even when
        // there was no status at all.
        const bool sent = httpStatus && *httpStatus == 200 && !reason;
        const MenuListController* m = menuController();
        data::KdsLogWrite row = baseRow(m);
        // With the `replace` handler, invalid UTF-8 becomes a replacement character; the default
        // handler would throw and the row would be lost.
        const std::string body = payload.dump(-1, ' ', false, Json::error_handler_t::replace);
        row.orderId = context.orderId;
        row.actionType = cartport::wireOf(context.action);
        row.messageType = cartport::wireOf(context.message);
        row.status = sent ? QStringLiteral("SENT") : QStringLiteral("FAILED");
        row.kdsIp = kdsIp;
        row.kdsPort = kdsPort;
        if (httpStatus)
            row.httpStatusCode = *httpStatus;
        if (!sent) {
            row.errorCode = cartport::wireOf(reason.value_or(KdsLogReason::httpError));
            row.errorMessage = cut(errorText);
        }
        const Json items = itemsFromPayload(payload);
        row.itemCount = static_cast<qint64>(items.size());
        row.items = QString::fromStdString(items.dump(-1, ' ', false, Json::error_handler_t::replace));
        row.tableName = payload.is_object() ? nonEmptyText(at(payload, "tableTitle")) : std::nullopt;
        row.payload = QString::fromStdString(body);
        // Counts the UTF-8 bytes of the text, not the length of the QString: an "é" counts as 2
        // here.
        row.payloadSize = static_cast<qint64>(body.size());
        // The row carries the time the attempt began, not the time it is written.
        row.createdAt = startedMs;
        row.completedAt = completedMs;
        // Must come before the insert, which moves the row away.
        debugLine(row);
        data::KdsLogRepository repo(helper_);
        const auto written = co_await repo.insert(std::move(row), showYearInvoiceNumber(), Clock::instance().nowMs() - kRetentionMs);
        if (!written)
            fail(written.error());
    } catch (const std::exception& error) {
        AppErrors::report(error, QStringLiteral("KdsSendLog.recordAttempt"), ErrorSeverity::recoverable);
    }
}

QCoro::Task<> KdsSendLog::recordNotSent(KdsLogAction action, KdsLogMessage message, QString orderId, KdsLogReason reason,
                                        std::optional<QString> detail, Json items, std::optional<QString> remarks)
{
    try {
        const MenuListController* m = menuController();
        const qint64 devicesFound = m ? m->kdsDevices.get().size() : 0;
        const bool usesKds = m && m->restaurantDetail.get().kds.value_or(false);
        // Decides whether the event deserves a row. Nothing unprinted never does, and a disabled
        // KDS does only when displays are known. With KDS off and 2 known displays, `kdsDisabled`
        // is logged while a timeout is not. Without a cart no row is written for any reason.
        switch (reason) {
        case KdsLogReason::noUnprintedItems:
            co_return;
        case KdsLogReason::kdsDisabled:
            if (devicesFound == 0)
                co_return;
            break;
        case KdsLogReason::nothingToSend:
            // Having nothing to send is normal and stays out of the log unless the detail says
            // `kNotFoundHere`. A missing detail compares as different and so ends here too.
            if (detail != kNotFoundHere || !usesKds)
                co_return;
            break;
        default:
            if (!usesKds)
                co_return;
        }
        data::KdsLogWrite row = baseRow(m);
        const qint64 now = Clock::instance().nowMs();
        // Null or any other JSON becomes an empty array; the size of an object would otherwise be
        // its number of keys and give a wrong item count.
        if (!items.is_array())
            items = Json::array();
        row.orderId = orderId;
        row.actionType = cartport::wireOf(action);
        row.messageType = cartport::wireOf(message);
        row.status = QStringLiteral("NOT_SENT");
        row.errorCode = cartport::wireOf(reason);
        row.errorMessage = cut(detail);
        row.itemCount = static_cast<qint64>(items.size());
        row.items = QString::fromStdString(items.dump(-1, ' ', false, Json::error_handler_t::replace));
        // No request ran, so the start and the end are the same moment.
        row.createdAt = now;
        row.completedAt = now;
        row.remarks = remarks;
        debugLine(row);
        data::KdsLogRepository repo(helper_);
        const auto written = co_await repo.insert(std::move(row), showYearInvoiceNumber(), now - kRetentionMs);
        if (!written)
            fail(written.error());
    } catch (const std::exception& error) {
        AppErrors::report(error, QStringLiteral("KdsSendLog.recordNotSent"), ErrorSeverity::recoverable);
    }
}

QCoro::Task<int> KdsSendLog::purgeOldSynced()
{
    data::KdsLogRepository repo(helper_);
    const auto purged = co_await repo.purgeSyncedBefore(Clock::instance().nowMs() - kRetentionMs);
    if (!purged) {
        // A failed purge is reported and counts as 0 rows rather than throwing, so `page` can
        // still show the log.
        AppErrors::report(purged.error().message, {}, QStringLiteral("KdsSendLog.purgeOldSynced"), ErrorSeverity::recoverable);
        co_return 0;
    }
    co_return static_cast<int>(*purged);
}

QCoro::Task<qint64> KdsSendLog::pendingCount()
{
    data::KdsLogRepository repo(helper_);
    const auto n = co_await repo.pendingCount();
    if (!n)
        fail(n.error());
    co_return *n;
}

QCoro::Task<std::vector<Json>> KdsSendLog::pendingUploadRows()
{
    data::KdsLogRepository repo(helper_);
    const auto rows = co_await repo.pendingUploadRows(kUploadBatch, showYearInvoiceNumber());
    // A failed read throws, so the upload cannot mistake it for an empty log.
    if (!rows)
        fail(rows.error());
    std::vector<Json> out;
    out.reserve(rows->size());
    for (const DbRow& row : *rows)
        out.push_back(toUploadJson(row));
    co_return out;
}

QCoro::Task<qint64> KdsSendLog::markSynced(QStringList logIds)
{
    // Without ids there is nothing to mark, and the database is not touched.
    if (logIds.isEmpty())
        co_return 0;
    data::KdsLogRepository repo(helper_);
    const auto n = co_await repo.markSynced(logIds, Clock::instance().nowMs());
    if (!n)
        fail(n.error());
    qDebug().noquote() << QStringLiteral("[KDS-LOG] %1 row(s) marked SYNCED").arg(*n);
    co_return *n;
}

QCoro::Task<KdsLogPage> KdsSendLog::page(KdsLogFilter filter, int limit, std::optional<KdsLogEntry> after)
{
    // Purges first, so that synced rows past the retention time do not turn up in the page.
    co_await purgeOldSynced();
    data::KdsLogQuery q;
    q.status = statusOf(filter.status);
    if (filter.action)
        q.actionType = cartport::wireOf(*filter.action);
    q.kdsIp = filter.kdsIp;
    q.search = filter.search;
    q.sinceMs = filter.sinceMs;
    // The page continues after the last entry shown instead of skipping a number of rows, so rows
    // logged in the meantime do not shift it. The id separates entries created in the same
    // millisecond.
    if (after)
        q.after = std::make_pair(after->createdAtMs, after->id);
    data::KdsLogRepository repo(helper_);
    const auto rows = co_await repo.page(std::move(q), limit, showYearInvoiceNumber());
    if (!rows)
        fail(rows.error());
    KdsLogPage page;
    // The repository has to return a row beyond `limit` when there is one; that row only proves
    // that more follow and is not shown. With a limit of 20, 21 rows give 20 entries and `hasMore`
    // true, while 20 rows give `hasMore` false.
    for (std::size_t i = 0; i < rows->size() && static_cast<int>(i) < limit; ++i)
        page.entries.push_back(KdsLogEntry::fromMap((*rows)[i]));
    page.hasMore = static_cast<int>(rows->size()) > limit;
    co_return page;
}

QCoro::Task<QStringList> KdsSendLog::kdsIps()
{
    data::KdsLogRepository repo(helper_);
    const auto ips = co_await repo.kdsIps();
    if (!ips)
        fail(ips.error());
    co_return *ips;
}

QCoro::Task<KdsDeviceStats> KdsSendLog::statsFor(QString kdsIp)
{
    data::KdsLogRepository repo(helper_);
    const auto counts = co_await repo.countsFor(kdsIp);
    if (!counts)
        fail(counts.error());
    KdsDeviceStats stats;
    stats.sentCount = counts->sent;
    stats.failedCount = counts->failed;
    // A display without any logged entry keeps `lastEntry` empty.
    if (counts->last)
        stats.lastEntry = KdsLogEntry::fromMap(*counts->last);
    stats.lastSuccessAtMs = counts->lastSuccessAt;
    co_return stats;
}

// Builds the upload form of one row. Each key is written even when its column is null, so the
// receiver sees a fixed set of keys. Columns read with `raw` keep their stored type and text,
// those read with `rowText` are trimmed and blank ones become null.
Json KdsSendLog::toUploadJson(const DbRow& row)
{
    Json j = Json::object();
    j["logId"] = raw(row, kl::LogId);
    j["restaurantId"] = raw(row, kl::RestaurantId);
    j["posId"] = raw(row, kl::PosId);
    j["deviceId"] = raw(row, kl::DeviceId);
    j["deviceName"] = raw(row, kl::DeviceName);
    j["appVersion"] = raw(row, kl::AppVersion);
    j["orderId"] = rowText(row, kl::OrderId);
    Json backend = rowText(row, kl::BackendOrderId);
    j["backendOrderId"] = backend.is_null() ? rowText(row, "LiveBackendOrderId") : backend;
    j["posOrderId"] = rowText(row, kl::PosOrderId);
    j["tableId"] = rowText(row, kl::TableId);
    j["tableName"] = rowText(row, kl::TableName);
    j["tokenNo"] = rowText(row, kl::TokenNo);
    j["actionType"] = raw(row, kl::ActionType);
    j["messageType"] = raw(row, kl::MessageType);
    j["status"] = raw(row, kl::Status);
    j["kdsIp"] = rowText(row, kl::KdsIp);
    j["kdsPort"] = raw(row, kl::KdsPort);
    const Json found = raw(row, kl::KdsDevicesFound);
    // The two counts are sent as 0 when their column is null, unlike the other numbers, which stay
    // null.
    j["kdsDevicesFound"] = found.is_null() ? Json(0) : found;
    j["httpStatusCode"] = raw(row, kl::HttpStatusCode);
    j["errorCode"] = rowText(row, kl::ErrorCode);
    j["errorMessage"] = rowText(row, kl::ErrorMessage);
    const Json count = raw(row, kl::ItemCount);
    j["itemCount"] = count.is_null() ? Json(0) : count;
    const DbValue items = row.value(QLatin1String(kl::Items));
    // The stored text is parsed again so that the items travel as a JSON array and not as a quoted
    // string. Text that cannot be read becomes an empty array, and the rest of the row is still
    // uploaded.
    const JsonReadResult read = readBoundedJson(items.isNull() ? QByteArray("[]") : items.toString().toUtf8());
    j["items"] = read && read->is_array() ? *read : Json::array();
    const DbValue payload = row.value(QLatin1String(kl::Payload));
    const QString payloadText = payload.isNull() ? QString() : payload.toString();
    // Base64 carries the stored text unchanged inside the JSON: "{}" becomes "e30=". The
    // `payloadSize` beside it is the stored size of the plain payload, 2 in this example, not the
    // length of the encoded text.
    j["payloadBase64"] = payloadText.isEmpty() ? Json(nullptr) : Json(payloadText.toUtf8().toBase64().toStdString());
    j["payloadSize"] = raw(row, kl::PayloadSize);
    j["createdAtTimeStamp"] = raw(row, kl::CreatedAt);
    j["completedAtTimeStamp"] = raw(row, kl::CompletedAt);
    j["durationMs"] = raw(row, kl::DurationMs);
    j["createdBy"] = rowText(row, kl::CreatedBy);
    j["employeeName"] = rowText(row, kl::EmployeeName);
    j["remarks"] = rowText(row, kl::Remarks);
    return j;
}

}  // namespace tabrune::kdslog
