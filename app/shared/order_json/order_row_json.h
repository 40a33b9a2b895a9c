#pragma once
// Pieces of JSON that the order builders (the back office's order JSON and the kitchen display's
// document) make alike from an order's stored rows: a stored value as it is, a stored list of
// texts, and a line's option groups. The rows come from data::readOrderRows; the option group
// definitions from a lookup the caller hands in (data::optionGroupRow inside its job).

#include "core/database/db_result.h"
#include "core/database/db_value.h"

#include <QHash>
#include <QString>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <vector>

namespace tabrune::order_json {

using Json = nlohmann::ordered_json;

// A column's value without building its name: the rows of one query keep their columns in one
// order, so the place found for a name last time is tried first. Null when there is no such column.
const DbValue& at(const DbRow& row, const char* name);

// A stored value as it is: numbers keep their kind, texts stay texts, null stays null.
Json asStoredJson(const DbValue& v);

// A stored list of texts ("[a, b]" or a JSON list), each trimmed, empty ones left out.
Json listOfTexts(const DbValue& v);

// A stored removed-ingredient value as a list of texts.
Json removedIngredientsFromRow(const DbValue& v);

// The option groups of a line, in the form both the order JSON and the kitchen display's JSON
// carry: the line's ItemCustomizationTable rows decoded and grouped by their group uuid (in the
// order of first appearance), each group kept only when its definition is stored. A row whose
// option list is not JSON is reported under `errorTag` and left out.
struct OptionGroups {
    Json ids = Json::array();
    Json entries = Json::array();
};
// What one build reads once: the group definitions by uuid, and each stored option text decoded
// (none for a text that is not a JSON list).
struct OptionGroupCache {
    QHash<QString, std::optional<DbRow>> groups;
    QHash<QString, std::optional<Json>> lists;
};
// Reads the stored definition (customizationTable row) of an option group; none when not stored.
using OptionGroupLookup = std::function<DbResult<std::optional<DbRow>>(const QString& uuid)>;

DbResult<OptionGroups> optionGroupsOf(const std::vector<DbRow>& customizationRows, OptionGroupCache& cache,
                                      const QString& errorTag, const OptionGroupLookup& definitionOf);

}  // namespace tabrune::order_json
