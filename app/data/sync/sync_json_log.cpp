/*
 * Keeps payloads as scrubbed, indented text. Both record overloads bring their input to JSON, pass
 * it through pretty and hand the text to add, which publishes a new list through the observable.
 */
#include "data/sync/sync_json_log.h"

#include "core/json/bounded_json.h"
#include "core/time/clock.h"
#include "data/repositories/order_sync_failure_log_repository.h"

namespace tabrune {

namespace {

using Json = nlohmann::ordered_json;

// Personal data is removed from the compact text, which is then parsed again for indenting. If the
// scrubbed text no longer reads as JSON, it is kept as one JSON string.
QString pretty(const Json& value)
{
    const QString scrubbed = data::withoutPersonalData(QString::fromStdString(value.dump()));
    const JsonReadResult read = readBoundedJson(scrubbed.toUtf8());
    if (!read)
        return QString::fromStdString(Json(scrubbed.toStdString()).dump(2));
    return QString::fromStdString(read->dump(2, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

void SyncJsonLogService::recordInLinked(const QString& label, const Json& payload)
{
    if (SyncJsonLogService* log = Link::current())
        log->record(label, payload);
}

void SyncJsonLogService::record(const QString& label, const QString& payloadText)
{
    const JsonReadResult read = readBoundedJson(payloadText.toUtf8());
    add(label, read ? pretty(*read) : pretty(Json(payloadText.toStdString())));
}

void SyncJsonLogService::record(const QString& label, const Json& payload) { add(label, pretty(payload)); }

void SyncJsonLogService::add(const QString& label, QString text)
{
    std::vector<SyncJsonEntry> list = entries.get();
    list.insert(list.begin(), SyncJsonEntry{Clock::instance().now(), label, std::move(text)});
    // New entries go in front, so the cut drops the oldest.
    if (list.size() > kMaxEntries)
        list.resize(kMaxEntries);
    entries.set(std::move(list));
}

}  // namespace tabrune
