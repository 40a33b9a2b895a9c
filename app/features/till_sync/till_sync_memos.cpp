/*
 * Keeps two maps in memory, finished orders and foreign customer uuids, each mirrored as one JSON
 * object under its own settings key. The first use of a map loads it from the settings store,
 * dropping entries that are too old, and later calls work on the loaded map. A change goes into
 * the map first, and then the whole map is written back as text. Clearing empties both the map and
 * the stored text, while unloading drops only the map, so the next use loads it again.
 */
#include "features/till_sync/till_sync_memos.h"

#include "core/json/bounded_json.h"
#include "core/settings/shared_pref.h"
#include "core/time/clock.h"
#include "domain/entities/record/json_field_text.h"

#include <QDebug>
#include <QSettings>

#include <map>

namespace tabrune::till_sync {

namespace {

using json = nlohmann::ordered_json;

// No value means not loaded yet; an empty map means loaded and holding nothing. The loaders test
// only for the former.
std::optional<std::map<QString, FinishedOrder>> finishedCache;
std::optional<std::map<QString, qint64>> foreignCache;

// Without a settings store the text is empty, which the loaders take as an empty memo.
QString storedText(const char* key)
{
    QSettings* p = SharedPref::preferences();
    return p ? p->value(QLatin1String(key)).toString() : QString();
}

bool storeText(const char* key, const QByteArray& text)
{
    QSettings* p = SharedPref::preferences();
    if (!p)
        return false;
    p->setValue(QLatin1String(key), QString::fromUtf8(text));
    // setValue alone may leave the write pending; sync carries it out, so that the status read
    // next can report its failure.
    p->sync();
    return p->status() == QSettings::NoError;
}

void removeKey(const char* key)
{
    if (QSettings* p = SharedPref::preferences()) {
        p->remove(QLatin1String(key));
        p->sync();
    }
}

QByteArray dump(const json& value)
{
    // The replace handler turns invalid UTF-8 into the replacement character, where the default
    // handler would throw.
    return QByteArray::fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

// A stored memo is a flat object of small entries: two levels, at most 4 MiB.
constexpr JsonLimits kMemoLimits{4, 4u << 20};

// Returns the live map, so callers change it in place. Don't hold the reference across clear() or
// unload(), which destroy the map.
std::map<QString, FinishedOrder>& finished()
{
    if (finishedCache)
        return *finishedCache;
    std::map<QString, FinishedOrder> map;
    const QString text = storedText(FinishedOrdersMemo::kPrefKey);
    if (!text.isEmpty()) {
        const JsonReadResult read = readBoundedJson(text.toUtf8(), kMemoLimits);
        if (!read || !read->is_object()) {
            qDebug().noquote() << QStringLiteral("[TILL-SYNC] finished-orders memo unreadable: ") +
                                      (read ? QStringLiteral("not a JSON object") : read.error().message);
        } else {
            for (const auto& [id, value] : read->items()) {
                if (!value.is_object())
                    continue;
                // The value is const, and operator[] on a const object must not meet a missing
                // key, hence the contains test. A missing time counts as 0 and falls to the cutoff
                // below.
                const json at = value.contains("at") ? value["at"] : json(0);
                if (!at.is_number()) {
                    qDebug().noquote() << QStringLiteral("[TILL-SYNC] finished-orders memo unreadable: \"at\" of %1 is not a number")
                                              .arg(QString::fromStdString(id));
                    // Ends the reading here: entries already taken stay, later ones are not
                    // loaded.
                    break;
                }
                const json status = value.contains("status") ? value["status"] : json("");
                FinishedOrder entry;
                entry.localOrderId = QString::fromStdString(id);
                entry.status = records::jsonFieldText(status);
                entry.at = at.is_number_integer() ? at.get<qint64>() : qint64(at.get<double>());
                map[entry.localOrderId] = entry;
            }
        }
    }
    const qint64 cut = FinishedOrdersMemo::cutoff();
    // An entry exactly at the cutoff goes too. With now at 200,000,000 the cutoff is 27,200,000: a
    // finish at 27,200,000 is dropped, one at 27,200,001 stays.
    std::erase_if(map, [cut](const auto& e) { return e.second.at <= cut; });
    finishedCache = std::move(map);
    return *finishedCache;
}

bool saveFinished()
{
    auto& map = finished();
    const qint64 cut = FinishedOrdersMemo::cutoff();
    // Entries may have aged past the cutoff since loading, so each save prunes the map again
    // before writing it.
    std::erase_if(map, [cut](const auto& e) { return e.second.at <= cut; });
    json out = json::object();
    for (const auto& [id, e] : map)
        out[id.toStdString()] = {{"status", e.status.toStdString()}, {"at", e.at}};
    return storeText(FinishedOrdersMemo::kPrefKey, dump(out));
}

// Age is checked here, at loading.
std::map<QString, qint64>& foreign()
{
    if (foreignCache)
        return *foreignCache;
    std::map<QString, qint64> map;
    const qint64 cut = Clock::instance().nowMs() - ForeignCustomersMemo::kKeepMs;
    const QString text = storedText(ForeignCustomersMemo::kPrefKey);
    if (!text.isEmpty()) {
        const JsonReadResult read = readBoundedJson(text.toUtf8(), kMemoLimits);
        if (read && read->is_object()) {
            for (const auto& [uuid, value] : read->items()) {
                if (!value.is_number())
                    continue;
                const qint64 at = value.is_number_integer() ? value.get<qint64>() : qint64(value.get<double>());
                if (at > cut)
                    map[QString::fromStdString(uuid)] = at;
            }
        }
    }
    foreignCache = std::move(map);
    return *foreignCache;
}

}  // namespace

json FinishedOrder::toJson() const
{
    return {{"localOrderId", localOrderId.toStdString()}, {"status", status.toStdString()}, {"at", at}};
}

qint64 FinishedOrdersMemo::cutoff()
{
    return Clock::instance().nowMs() - kKeepMs;
}

namespace {

// Takes one finish into the memo in memory; true when the memo changed.
bool takeFinish(const QString& localOrderId, const QString& status, std::optional<qint64> at)
{
    if (localOrderId.isEmpty())
        return false;
    auto& map = finished();
    qint64 t = at ? *at : Clock::instance().nowMs();
    if (t <= FinishedOrdersMemo::cutoff())
        return false;
    const auto it = map.find(localOrderId);
    // Keeps the earlier time. Known 10:00 and given 10:05 leaves 10:00; given 09:55 moves it to
    // 09:55. The status is replaced in both cases.
    if (it != map.end() && t >= it->second.at)
        t = it->second.at;
    const FinishedOrder entry{localOrderId, status, t};
    if (it != map.end() && it->second == entry)
        return false;  // already known as such: nothing to write
    map[localOrderId] = entry;
    return true;
}

}  // namespace

bool FinishedOrdersMemo::remember(const QString& localOrderId, const QString& status, std::optional<qint64> at)
{
    // An unchanged memo counts as success, and so does a finish passed over for an empty id or an
    // old time.
    return takeFinish(localOrderId, status, at) ? saveFinished() : true;
}

bool FinishedOrdersMemo::rememberAll(const std::vector<FinishedOrder>& finishes)
{
    bool changed = false;
    for (const FinishedOrder& f : finishes)
        changed |= takeFinish(f.localOrderId, f.status, f.at >= 1 ? std::optional<qint64>(f.at) : std::nullopt);
    return changed ? saveFinished() : true;
}

std::optional<FinishedOrder> FinishedOrdersMemo::lookup(const QString& localOrderId)
{
    const auto& map = finished();
    const auto it = map.find(localOrderId);
    return it == map.end() ? std::nullopt : std::optional<FinishedOrder>(it->second);
}

void FinishedOrdersMemo::forget(const QString& localOrderId)
{
    // Writes only when an entry was really removed.
    if (finished().erase(localOrderId) > 0)
        saveFinished();
}

json FinishedOrdersMemo::all()
{
    json list = json::array();
    for (const auto& [id, e] : finished())
        list.push_back(e.toJson());
    return list;
}

void FinishedOrdersMemo::clear()
{
    // Leaves a loaded, empty map rather than none, so the next use does not go back to the store.
    finishedCache.emplace();
    removeKey(kPrefKey);
}

void FinishedOrdersMemo::unload()
{
    finishedCache.reset();
}

void ForeignCustomersMemo::add(const QStringList& uuids)
{
    auto& map = foreign();
    const qint64 now = Clock::instance().nowMs();
    bool added = false;
    // emplace leaves a known uuid's time alone, so receiving it again does not extend its 7 days.
    for (const QString& uuid : uuids)
        if (!uuid.isEmpty() && map.emplace(uuid, now).second)
            added = true;
    if (!added)
        return;
    json out = json::object();
    for (const auto& [uuid, at] : map)
        out[uuid.toStdString()] = at;
    storeText(kPrefKey, dump(out));
}

QSet<QString> ForeignCustomersMemo::uuids()
{
    QSet<QString> out;
    for (const auto& [uuid, at] : foreign())
        out.insert(uuid);
    return out;
}

void ForeignCustomersMemo::clear()
{
    foreignCache.emplace();
    removeKey(kPrefKey);
}

void ForeignCustomersMemo::unload()
{
    foreignCache.reset();
}

}  // namespace tabrune::till_sync
