/*
 * Turns stored order rows into JSON in two stages: small readers convert single cells, and
 * optionGroupsOf builds a line's option groups from them. That function first decodes every row
 * and gathers the options under their group uuid, then looks up each group's definition and writes
 * one entry per group found. The caller owns the cache and passes the same one for line after
 * line, so a repeated option text or group costs one decode or one lookup. A failed lookup ends
 * the build with its error, while a bad option text loses only its own row.
 */
#include "shared/order_json/order_row_json.h"

#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"

#include <QStringList>

#include <unordered_map>

namespace tabrune::order_json {

const DbValue& at(const DbRow& row, const char* name)
{
    static const DbValue none;
    // Keyed by the pointer, not the text, so names should be string literals. A stale place does
    // no harm, because the cell's name is compared before it is used. Being per thread, the map
    // needs no lock.
    thread_local std::unordered_map<const char*, size_t> places;
    const auto& cells = row.cells();
    const QLatin1StringView wanted(name);
    if (auto known = places.find(name); known != places.end()) {
        const size_t i = known->second;
        if (i < cells.size() && cells[i].first == wanted) {
            // The first cell of that name, as a lookup from the front would find.
            bool earlier = false;
            for (size_t j = 0; j < i && !earlier; ++j)
                earlier = cells[j].first.size() == wanted.size() && cells[j].first == wanted;
            if (!earlier)
                return cells[i].second;
        }
    }
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].first == wanted) {
            places[name] = i;
            return cells[i].second;
        }
    // The result refers into the row, or to this shared null, so a caller must not keep it longer
    // than the row.
    return none;
}

Json asStoredJson(const DbValue& v)
{
    if (auto i = v.integer())
        return *i;
    if (auto r = v.real())
        return *r;
    if (auto t = v.text())
        return t->toStdString();
    // Whatever is neither integer, real nor text ends up as null.
    return nullptr;
}

Json listOfTexts(const DbValue& v)
{
    Json out = Json::array();
    const QString raw = v.toString().trimmed();
    if (raw.isEmpty())
        return out;
    const QByteArray utf8 = raw.toUtf8();
    const JsonReadResult read = readBoundedJson(utf8);
    if (read.ok() && read->is_array()) {
        for (const Json& e : *read) {
            // Elements that are not texts are kept in their JSON spelling, so [1, "a"] gives "1"
            // and "a".
            const QString item = QString::fromStdString(e.is_string() ? e.get<std::string>() : e.dump()).trimmed();
            if (!item.isEmpty())
                out.push_back(item.toStdString());
        }
        return out;
    }
    // Not a JSON list: brackets are dropped wherever they stand and commas separate the items, so
    // "[onion, no salt]" gives "onion" and "no salt".
    QString stripped = raw;
    for (QString part : stripped.remove(QLatin1Char('[')).remove(QLatin1Char(']')).split(QLatin1Char(',')))
        if (!(part = part.trimmed()).isEmpty())
            out.push_back(part.toStdString());
    return out;
}

Json removedIngredientsFromRow(const DbValue& v)
{
    if (!v.isText())
        return Json::array();
    const QString t = v.toString().trimmed();
    // Without this check the text "null", which is JSON but no list, would come out of listOfTexts
    // as an ingredient called "null".
    if (t.isEmpty() || t == QLatin1String("[]") || t == QLatin1String("null"))
        return Json::array();
    return listOfTexts(v);
}

namespace {

// Appends a key the object does not hold yet, without the search `operator[]` makes.
void putKey(Json& object, const char* key, Json value)
{
    // An ordered JSON object is a vector of pairs underneath. Appending to it directly keeps the
    // order of the calls, but a key put twice would also be written twice.
    object.get_ref<Json::object_t&>().Json::object_t::Container::emplace_back(key, std::move(value));
}

Json optionGroupDetail(const Json& title)
{
    Json d = Json::object();
    d["parentUuid"] = "";
    d["parentTitle"] = title;
    return d;
}

}  // namespace

DbResult<OptionGroups> optionGroupsOf(const std::vector<DbRow>& rows, OptionGroupCache& cache, const QString& errorTag,
                                      const OptionGroupLookup& definitionOf)
{
    OptionGroups out;
    // QHash has no dependable order, so the order of first appearance is kept separately.
    QStringList order;
    QHash<QString, Json> options;
    for (const DbRow& row : rows) {
        const DbValue v = row.value(QStringLiteral("optionItems"));
        if (!v.isText() || v.toString().isEmpty())
            continue;
        const QString text = v.toString();
        auto decoded = cache.lists.constFind(text);
        if (decoded == cache.lists.constEnd()) {
            JsonReadResult read = readBoundedJson(text.toUtf8());
            // A text that fails to decode is stored as none, so it is not parsed again; the report
            // below is still made for each row that holds it.
            decoded = cache.lists.insert(text, read.ok() && read->is_array() ? std::optional<Json>(std::move(read).value())
                                                                             : std::nullopt);
        }
        if (!decoded->has_value()) {
            AppErrors::report(QStringLiteral("Stored option list is not a JSON list"), QString(), errorTag,
                              ErrorSeverity::recoverable);
            continue;
        }
        for (const Json& option : **decoded) {
            // Options without a non-empty text uuid belong to no group and are passed over without
            // a report.
            if (!option.is_object() || !option.contains("customizationUuid") || !option["customizationUuid"].is_string())
                continue;
            const QString uuid = QString::fromStdString(option["customizationUuid"].get<std::string>());
            if (uuid.isEmpty())
                continue;
            if (!options.contains(uuid)) {
                order << uuid;
                options.insert(uuid, Json::array());
            }
            options[uuid].push_back(option);
        }
    }
    for (const QString& uuid : order) {
        auto cached = cache.groups.find(uuid);
        if (cached == cache.groups.end()) {
            auto def = definitionOf(uuid);
            if (!def)
                return def.error();
            // A definition that is not stored is remembered too, so its uuid is looked up once per
            // cache.
            cached = cache.groups.insert(uuid, std::move(*def));
        }
        // Skipping here, before either list is touched, keeps ids and entries the same length and
        // in step by index.
        if (!cached->has_value())
            continue;
        const DbRow& g = **cached;
        // Covers both a null cell and a missing column, since at() answers null for the latter.
        auto orDefault = [&](const char* name, Json fallback) {
            const DbValue& v = at(g, name);
            return v.isNull() ? fallback : asStoredJson(v);
        };
        Json entry = Json::object();
        entry.get_ref<Json::object_t&>().reserve(10);
        putKey(entry, "itemCustomizationId", uuid.toStdString());
        putKey(entry, "itemCustomizationDetail", optionGroupDetail(orDefault("title", "")));
        putKey(entry, "title", orDefault("title", ""));
        putKey(entry, "description", orDefault("description", ""));
        putKey(entry, "sortOrder", orDefault("sortOrder", 0));
        putKey(entry, "iconUrl", orDefault("iconUrl", ""));
        putKey(entry, "customizationType", orDefault("customizationType", "FixedSelection"));
        putKey(entry, "minimumSelection", orDefault("minimumSelection", 1));
        putKey(entry, "maximumSelection", orDefault("maximumSelection", 1));
        Json chosen = Json::array();
        for (const Json& o : options[uuid]) {
            Json opt = Json::object();
            opt.get_ref<Json::object_t&>().reserve(6);
            // The default applies only when the key is absent; a stored null stays null.
            putKey(opt, "sequenceNumber", o.value("sequenceNumber", Json(0)));
            putKey(opt, "title", o.value("title", Json("")));
            const Json price = o.value("price", Json(0.0));
            // A price that is not a number, such as a text or null, becomes 0.0, and a whole 3
            // becomes 3.0.
            putKey(opt, "price", price.is_number() ? price.get<double>() : 0.0);
            const Json active = o.value("active", Json(nullptr));
            // Only the number 1 means active; every other value or type gives false.
            putKey(opt, "active", active.is_number() && active.get<double>() == 1.0);
            putKey(opt, "iconUrl", o.value("iconUrl", Json("")));
            chosen.push_back(std::move(opt));
        }
        putKey(entry, "customizationOptions", std::move(chosen));
        out.ids.push_back(uuid.toStdString());
        out.entries.push_back(std::move(entry));
    }
    return out;
}

}  // namespace tabrune::order_json
