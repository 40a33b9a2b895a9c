/*
 * Turns the option rows of an item into ordered groups, keeps the chosen option ids of each group,
 * and works out the prices and rows that follow from them. Rows enter through `buildOptionGroups`;
 * an `OptionSelection` then starts from the defaults, may take over a stored line's choices,
 * changes by taps, and is asked by `checkForAdd` before its rows are read. `chosen_` runs parallel
 * to `groups_`, one id list per group, and both must keep the same length.
 * `ItemVariationSelection` holds the variation index and loads the option groups that belong to
 * it; its serial counter is shared by copies, so an overtaken load can be recognised. The free
 * functions at the end read prices and uuid lists from an item's JSON columns.
 */
#include "features/item_entry/option_rules.h"

#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "data/repositories/order_store_support.h"
#include "features/item_entry/cart_line_store.h"
#include "features/item_entry/item_entry_service.h"
#include "domain/entities/record/json_field_text.h"
#include "domain/entities/record/converters.h"

#include <QMutex>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace tabrune::item_entry {

using data::numberOf;
using data::wholeOf;
using OJson = nlohmann::ordered_json;

namespace {

const QString kSingle = QStringLiteral("SingleSelection");
const QString kMulti = QStringLiteral("MultiSelection");
const QString kFixed = QStringLiteral("FixedSelection");

// The selection type of a group as the dialogs apply it: a missing type is "SingleSelection";
// a type this till does not know stays as it is, so its options are shown and cannot be chosen,
// and its limits are not checked. An unknown type is reported once per type, not at every dialog
// that meets it.
QString selectionTypeOf(const QString& stored, const QString& groupUuid)
{
    if (stored.isEmpty())
        return kSingle;
    if (stored == kSingle || stored == kMulti || stored == kFixed)
        return stored;
    // Shared by all calls for the life of the process, hence the mutex around the set.
    static QMutex lock;
    static QSet<QString> reported;
    bool first = false;
    {
        // The lock covers only the look-up and the insert. The report runs after it is released,
        // because `QMutex` is not recursive and a report that led back here would otherwise block
        // on it.
        QMutexLocker guard(&lock);
        if (!reported.contains(stored)) {
            reported.insert(stored);
            first = true;
        }
    }
    if (first)
        AppErrors::report(QStringLiteral("Option group %1 has the unknown type \"%2\"; its options cannot be chosen")
                              .arg(groupUuid, stored),
                          {}, QStringLiteral("OptionRules.customizationType"), ErrorSeverity::recoverable);
    return stored;
}

std::optional<double> optionalNumber(const DbValue& v)
{
    if (v.isNull())
        return std::nullopt;
    if (v.isInteger() || v.isReal())
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// None stands for a blank text as well as for one that does not parse; a caller that must tell the
// two apart has to test for blank first, as `uuidsOfColumn` does.
std::optional<OJson> readJsonText(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    auto read = readBoundedJson(text.toUtf8());
    if (!read)
        return std::nullopt;
    return *read;
}

// Valid JSON that is not an object, such as a list, counts as no price map, so callers may look up
// keys without checking the kind again.
std::optional<OJson> priceMap(const DbRow& item)
{
    auto map = readJsonText(item.value(QStringLiteral("availabilityPrices")).toString());
    if (!map || !map->is_object())
        return std::nullopt;
    return map;
}

}  // namespace

std::vector<OptionGroup> buildOptionGroups(const std::vector<DbRow>& optionRows, const QStringList& uuidsInOrder,
                                           const QHash<QString, DbRow>& details)
{
    QHash<QString, std::vector<OptionChoice>> byUuid;
    // Counted over all rows, not per group, so the ids made up from it differ between groups too.
    qint64 position = 0;
    for (const DbRow& row : optionRows) {
        ++position;
        OptionChoice option;
        const DbValue id = row.value(QStringLiteral("id"));
        // A row without a usable id gets a negative one: the third row becomes -3. That keeps it
        // apart from positive row ids and lets `tap` and `isChosen` address it like the others.
        option.id = id.isNull() ? -position : wholeOf(id, -position);
        option.title = row.value(QStringLiteral("title")).toString();
        option.price = optionalNumber(row.value(QStringLiteral("price")));
        option.active = wholeOf(row.value(QStringLiteral("active")), 0) == 1;
        option.sequenceNumber = wholeOf(row.value(QStringLiteral("sequenceNumber")), 0);
        option.iconUrl = row.value(QStringLiteral("iconUrl")).toString();
        option.row = row;
        byUuid[row.value(QStringLiteral("customizationUuid")).toString()].push_back(std::move(option));
    }
    std::vector<OptionGroup> groups;
    for (const QString& uuid : uuidsInOrder) {
        auto found = byUuid.constFind(uuid);
        // Skipping here means a group that is returned has at least one option.
        if (found == byUuid.constEnd() || found->empty())
            continue;
        // A uuid without a stored row gives an empty row here, and the reads below then fall to
        // their defaults.
        const DbRow detail = details.value(uuid);
        OptionGroup group;
        group.uuid = uuid;
        const QString title = detail.value(QStringLiteral("title")).toString();
        group.title = title.isEmpty() ? QStringLiteral("Unknown Customization") : title;
        group.type = selectionTypeOf(detail.value(QStringLiteral("customizationType")).toString(), uuid);
        group.description = detail.value(QStringLiteral("description")).toString();
        group.minimum = wholeOf(detail.value(QStringLiteral("minimumSelection")), 0);
        // Null and a value that does not read as a whole number both give 5. A stored 0 stays 0,
        // which `tap` treats differently for multiple and fixed choice.
        group.maximum = detail.value(QStringLiteral("maximumSelection")).isNull()
                            ? 5
                            : wholeOf(detail.value(QStringLiteral("maximumSelection")), 5);
        // Copied, not moved out: a uuid listed twice needs the same options again on its second
        // turn.
        group.options = *found;
        group.detail = detail;
        // Stable, so options with equal sequence numbers keep the order of their rows: A(2), B(1),
        // C(1) becomes B, C, A. This order also decides which active option is the default.
        std::stable_sort(group.options.begin(), group.options.end(),
                         [](const OptionChoice& a, const OptionChoice& b) { return a.sequenceNumber < b.sequenceNumber; });
        groups.push_back(std::move(group));
    }
    return groups;
}

namespace {

// Keeps a null column apart from an empty text, a difference that a plain `toString` would lose.
records::Text textOrNone(const DbValue& v)
{
    return v.isNull() ? records::Text() : records::Text(v.toString());
}

}  // namespace

QList<records::ModificationGroup> modificationGroupsOf(const std::vector<OptionGroup>& groups)
{
    QList<records::ModificationGroup> out;
    for (const OptionGroup& group : groups) {
        std::vector<records::ModificationOption> options;
        for (const OptionChoice& choice : group.options) {
            records::ModificationOption option;
            // Read from the row again because `choice.title` has already turned a null into an
            // empty text; the icon and the sequence number below are reread for the same reason.
            option.title = textOrNone(choice.row.value(QStringLiteral("title")));
            option.price = choice.price;
            option.active = choice.active;
            option.iconUrl = textOrNone(choice.row.value(QStringLiteral("iconUrl")));
            const DbValue sequence = choice.row.value(QStringLiteral("sequenceNumber"));
            if (!sequence.isNull())
                option.sequenceNumber = wholeOf(sequence, 0);
            options.push_back(std::move(option));
        }
        records::ModificationGroup record;
        record.headerTitle = group.title;
        // Taken from the stored row, not from `group.uuid`, so it is empty when the customisation
        // has no row although the group itself knows its uuid.
        record.UUid = group.detail.value(QStringLiteral("uuid")).toString();
        record.description = group.description;
        record.sortOrder = group.detail.value(QStringLiteral("sortOrder")).toString();
        record.iconUrl = group.detail.value(QStringLiteral("iconUrl")).toString();
        record.customizationType = group.type;
        record.options = records::List<records::ModificationOption>(std::move(options));
        record.minimumSelection = group.minimum;
        record.maximumSelection = group.maximum;
        out.append(std::move(record));
    }
    return out;
}

QString groupHeading(const OptionGroup& group)
{
    // A multiple choice group with maximum 0 shows no limit, in line with `tap`, where 0 means
    // unlimited. A fixed choice group shows its number even when it is 0.
    QString limit;
    if (group.type == kFixed)
        limit = QLatin1Char(' ') + QString::number(group.maximum);
    else if (group.type == kMulti && group.maximum >= 1)
        limit = QStringLiteral(" max ") + QString::number(group.maximum);
    return group.title + QStringLiteral(" (") + group.type + limit + QLatin1Char(')');
}

QString tooManyOptionsMessage(qint64 maximum)
{
    return QStringLiteral("You can select only %1 options. Unselect one first.").arg(maximum);
}

OptionSelection::OptionSelection(std::vector<OptionGroup> groups) : groups_(std::move(groups))
{
    resetActiveStates();
}

double OptionSelection::resetActiveStates()
{
    // Gives each group an empty list first, which keeps `chosen_` as long as `groups_`; the other
    // methods index both with the same number.
    chosen_.assign(groups_.size(), {});
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        if (groups_[g].type != kSingle)
            continue;
        for (const OptionChoice& option : groups_[g].options) {
            // The options are already sorted, so the first active one is the one with the lowest
            // sequence number. With no active option the group starts without a choice.
            if (option.active) {
                chosen_[g].push_back(option.id);
                break;
            }
        }
    }
    return chosenPrice();
}

// Replaces the choices of each group, defaults included: a single-choice group that matches no
// stored entry ends up with nothing chosen.
void OptionSelection::chooseStored(const std::vector<DbRow>& storedOptions)
{
    QSet<qint64> ids;
    QStringList titles;
    for (const DbRow& stored : storedOptions) {
        const DbValue id = stored.value(QStringLiteral("id"));
        // An entry with an id is matched by that id alone; its title is collected only when the id
        // is missing, so a renamed option is still found.
        if (!id.isNull() && !id.toString().isEmpty())
            ids.insert(wholeOf(id, 0));
        else
            titles << stored.value(QStringLiteral("title")).toString();
    }
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        std::vector<qint64> picked;
        for (const OptionChoice& option : groups_[g].options) {
            // A title is looked for in each group, so a stored "Milk" without an id chooses every
            // option called "Milk", whichever group it is in.
            if (ids.contains(option.id) || titles.contains(option.title))
                picked.push_back(option.id);
        }
        if (groups_[g].type == kSingle && picked.size() > 1)
            picked.erase(picked.begin() + 1, picked.end());  // the first only (resize here misleads GCC 12 at -O3)
        // Options of an unknown type cannot be tapped, so a stored choice is not taken over for
        // them either.
        if (groups_[g].type != kSingle && groups_[g].type != kMulti && groups_[g].type != kFixed)
            picked.clear();
        chosen_[g] = std::move(picked);
    }
}

// Answers what changed without recomputing the whole price: the caller moves its shown price by
// `priceDelta`. A group index out of range, an unknown option id or an unknown type gives an
// unchanged result with no message.
OptionTap OptionSelection::tap(int group, qint64 optionId)
{
    OptionTap result;
    if (group < 0 || group >= static_cast<int>(groups_.size()))
        return result;
    const OptionGroup& g = groups_[static_cast<std::size_t>(group)];
    auto option = std::find_if(g.options.begin(), g.options.end(), [&](const OptionChoice& o) { return o.id == optionId; });
    if (option == g.options.end())
        return result;
    std::vector<qint64>& chosen = chosen_[static_cast<std::size_t>(group)];
    const bool isOn = std::find(chosen.begin(), chosen.end(), optionId) != chosen.end();
    const qint64 count = static_cast<qint64>(chosen.size());
    if (g.type == kSingle) {
        // A single choice is moved by a tap, never cleared: the chosen option stays chosen.
        if (isOn)
            return result;
        // The old choice's price is taken off before the new one's is added: moving from an option
        // at 2.00 to one at 3.50 gives a delta of 1.50. With nothing chosen before, the delta is
        // the full 3.50.
        for (qint64 previous : chosen) {
            auto old = std::find_if(g.options.begin(), g.options.end(), [&](const OptionChoice& o) { return o.id == previous; });
            if (old != g.options.end())
                result.priceDelta -= old->priceOrZero();
        }
        chosen = {optionId};
        result.priceDelta += option->priceOrZero();
        result.changed = true;
        return result;
    }
    if (g.type != kMulti && g.type != kFixed)
        return result;
    if (isOn) {
        chosen.erase(std::find(chosen.begin(), chosen.end(), optionId));
        result.priceDelta = -option->priceOrZero();
        result.changed = true;
        return result;
    }
    // Maximum 0 means no limit for a multiple choice but "none at all" for a fixed one, where 0 >=
    // 0 is already full. With maximum 2 and two chosen, a third tap is refused with a message and
    // leaves the choices as they were.
    const bool full = g.type == kMulti ? (g.maximum > 0 && count >= g.maximum) : count >= g.maximum;
    if (full) {
        result.message = tooManyOptionsMessage(g.maximum);
        return result;
    }
    // Keep the group's choices in option order.
    chosen.push_back(optionId);
    // Rebuilt by walking the group's options: with A, B, C in the group, choosing C and then A
    // leaves A, C.
    std::vector<qint64> ordered;
    for (const OptionChoice& o : g.options)
        if (std::find(chosen.begin(), chosen.end(), o.id) != chosen.end())
            ordered.push_back(o.id);
    chosen = std::move(ordered);
    result.priceDelta = option->priceOrZero();
    result.changed = true;
    return result;
}

bool OptionSelection::isChosen(int group, qint64 optionId) const
{
    if (group < 0 || group >= static_cast<int>(chosen_.size()))
        return false;
    const auto& chosen = chosen_[static_cast<std::size_t>(group)];
    return std::find(chosen.begin(), chosen.end(), optionId) != chosen.end();
}

int OptionSelection::chosenCount(int group) const
{
    if (group < 0 || group >= static_cast<int>(chosen_.size()))
        return 0;
    return static_cast<int>(chosen_[static_cast<std::size_t>(group)].size());
}

// Summed afresh from the choices, so it does not depend on the deltas handed out by `tap`. A
// missing price counts as 0.
double OptionSelection::chosenPrice() const
{
    double sum = 0.0;
    for (std::size_t g = 0; g < groups_.size(); ++g)
        for (const OptionChoice& option : groups_[g].options)
            if (isChosen(static_cast<int>(g), option.id))
                sum += option.priceOrZero();
    return sum;
}

// Stops at the first broken rule in group order, so the user gets one message at a time. Only a
// multiple choice minimum and a fixed choice count are tested; the multiple choice maximum is left
// to `tap`.
std::optional<QString> OptionSelection::checkForAdd() const
{
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        const OptionGroup& group = groups_[g];
        const qint64 count = static_cast<qint64>(chosen_[g].size());
        if (group.type == kMulti && count < group.minimum)
            return QStringLiteral("Please select at least %1 options in '%2'").arg(group.minimum).arg(group.title);
        if (group.type == kFixed && count != group.maximum)
            return QStringLiteral("Please select exactly %1 options in '%2'").arg(group.maximum).arg(group.title);
    }
    return std::nullopt;
}

// Hands back the rows as they were read, not rebuilt from the parsed fields, so columns this class
// does not know stay in them.
std::vector<DbRow> OptionSelection::chosenRows() const
{
    std::vector<DbRow> rows;
    for (std::size_t g = 0; g < groups_.size(); ++g)
        for (const OptionChoice& option : groups_[g].options)
            if (isChosen(static_cast<int>(g), option.id))
                rows.push_back(option.row);
    return rows;
}

// ---- variations ----

ItemVariationSelection ItemVariationSelection::fromItem(const DbRow& item, const std::optional<DbRow>& lineRow)
{
    ItemVariationSelection choice;
    choice.itemVariationUuid_ = item.value(QStringLiteral("itemVariationUuid")).toString();
    const QString label = item.value(QStringLiteral("itemVariationTitle")).toString();
    // The raw title is kept beside the label: `line` stores the raw one, which may be empty, while
    // messages use the label with its fallback.
    choice.itemVariationTitle_ = label;
    choice.choiceLabel_ = label.isEmpty() ? QStringLiteral("Variant") : label;
    choice.variations_ = ItemVariation::decodeList(item.value(QStringLiteral("itemVariationRefList")).toVariant());
    choice.selectedIndex_ = initialIndex(choice.variations_, lineRow);
    return choice;
}

std::optional<int> ItemVariationSelection::initialIndex(const QList<ItemVariation>& variations,
                                                        const std::optional<DbRow>& lineRow)
{
    return initialVariationIndex(variations, lineRow ? std::optional<RowMap>(cartline::rowMapOf(*lineRow)) : std::nullopt);
}

bool ItemVariationSelection::itemHasVariations(const DbRow& item)
{
    return fromItem(item).hasVariations();
}

QCoro::Task<std::optional<std::vector<OptionGroup>>> ItemVariationSelection::select(int index)
{
    // An index out of range leaves the earlier choice standing, and the groups of that choice are
    // loaded again.
    if (index >= 0 && index < variations_.size())
        selectedIndex_ = index;
    // Held as a local copy because the selection may be replaced or destroyed while the groups
    // load; after the wait only this pointer and `mine` are read.
    const std::shared_ptr<int> serial = selectionSerial_;
    const int mine = ++*serial;
    const QStringList uuids = customizationUuids();
    // The serial has already been raised, so choosing a variation without customisations still
    // overtakes an older load that is under way.
    if (uuids.isEmpty())
        co_return std::vector<OptionGroup>();
    auto loading = MobileItemDialog::setActiveModifications(uuids);
    std::vector<OptionGroup> groups = co_await std::move(loading);
    // Two quick choices take the numbers 1 and 2. When the first load ends, the serial is 2 and
    // not 1, so its groups are dropped.
    if (*serial != mine)
        co_return std::nullopt;
    co_return groups;
}

std::optional<ItemVariation> ItemVariationSelection::current() const
{
    if (!selectedIndex_)
        return std::nullopt;
    // Relies on `selectedIndex_` belonging to `variations_`; replacing the list means working out
    // the index again, as `fromItem` does.
    return variations_[*selectedIndex_];
}

double ItemVariationSelection::price() const
{
    const auto v = current();
    return v ? v->price : 0.0;
}

QStringList ItemVariationSelection::customizationUuids() const
{
    return selectedIndex_ ? variations_[*selectedIndex_].customizationUuids() : QStringList();
}

std::optional<data::OrderLineVariation> ItemVariationSelection::line() const
{
    if (!selectedIndex_)
        return std::nullopt;
    const ItemVariation& v = variations_[*selectedIndex_];
    // The line keeps the item's own name of the choice: "Variant" only words the question.
    return data::OrderLineVariation{itemVariationUuid_, itemVariationTitle_, v.title, v.sequenceNumber, v.price};
}

// The variation's own time wins over the item's. Without a chosen variation the answer is none,
// even when the item has a time.
std::optional<double> ItemVariationSelection::dishPreparationTime(const DbRow& item) const
{
    if (!selectedIndex_)
        return std::nullopt;
    const ItemVariation& v = variations_[*selectedIndex_];
    if (v.dishPreparationTime)
        return v.dishPreparationTime;
    return optionalNumber(item.value(QStringLiteral("dishPreparationTime")));
}

// The options are charged per unit: 10.00 with a variation of 2.00, three units and options of
// 1.50 give 12 × 3 + 1.5 × 3 = 40.50.
double lineAmount(double unitPrice, double variationPrice, qint64 quantity, double optionsPrice)
{
    const double q = static_cast<double>(quantity);
    return (unitPrice + variationPrice) * q + optionsPrice * q;
}

double priceForServeType(const DbRow& item, const QString& serveType)
{
    if (auto map = priceMap(item)) {
        const std::string key = serveType.toStdString();
        // `contains` comes first because `[]` on a non-const JSON object would add a missing key.
        // A null entry counts as missing and falls through; an entry that does not read as a
        // number gives 0.0 and ends the search.
        if (map->contains(key) && !(*map)[key].is_null())
            return records::convert::realOrNone((*map)[key]).value_or(0.0);
        // With only a "TakeAway" entry of 8, "DineIn" costs 8, while another serve type goes on to
        // "maximumRetailPrice".
        if (serveType == QLatin1String("DineIn") && map->contains("TakeAway") && !(*map)["TakeAway"].is_null())
            return records::convert::realOrNone((*map)["TakeAway"]).value_or(0.0);
    }
    return numberOf(item.value(QStringLiteral("maximumRetailPrice")), 0.0);
}

// Looks at the exact type only, without the fallbacks of `priceForServeType`: an item with just a
// "TakeAway" price answers false for "DineIn".
bool hasPriceFor(const DbRow& item, const QString& orderType)
{
    auto map = priceMap(item);
    const std::string key = orderType.toStdString();
    return map && map->contains(key) && !(*map)[key].is_null();
}

std::optional<QStringList> uuidsOfColumn(const QString& text)
{
    // A blank column means an empty list, not an unreadable one; only text that is present but is
    // no JSON list answers none.
    if (text.trimmed().isEmpty())
        return QStringList();
    auto list = readJsonText(text);
    if (!list || !list->is_array())
        return std::nullopt;
    QStringList out;
    // Elements of another kind are passed over: [{"uuid":"a"}, "b", 5] gives a and b.
    for (const OJson& entry : *list) {
        if (entry.is_object() && entry.contains("uuid"))
            out << records::jsonFieldText(entry["uuid"]);
        else if (entry.is_string())
            out << records::jsonFieldText(entry);
    }
    return out;
}

}  // namespace tabrune::item_entry
