#pragma once
// The menu step of the down-sync: the downloaded menu and menu builder read into the rows of
// the local menu tables, and the writer that puts those rows in place inside the caller's
// transaction. Reading writes nothing; the writer replaces the tables only when it runs, so a
// download that fails leaves the previous menu as it was.
//
// Two layouts: the flat menu (categories and items from the menu record) and, when the back
// office returns a menu builder for the till, the builder layout (categories, sub-categories,
// placements, names, sequence numbers and per-placement prices from the builder, everything
// else about an item from the menu record). menuBuilderTable records which one was stored.

#include "core/database/db_result.h"
#include "core/database/db_value.h"
#include "core/database/sqlite_connection.h"
#include "data/repositories/menu_tables_writer.h"
#include "domain/entities/menu/menu_details.h"

#include <QHash>
#include <QString>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <vector>

namespace tabrune::sync {

using Json = nlohmann::ordered_json;

using data::MenuTables;

// Reads the menu and the builder list (an empty list: the flat layout). A builder that is not
// a list of category objects, or a menu item without its all-time flag, is an error naming
// what is wrong; nothing is half-read. `newUuid` gives a uuid for a builder category without
// one (a random version-4 uuid by default). `categoryIcons` holds, by category uuid, the local
// file of each flat category's downloaded icon; a category without one is stored without icon.
DbResult<MenuTables> readMenuTables(const records::menu::MenuDetails& menu, const Json& builder,
                                    const std::function<QString()>& newUuid = {},
                                    const QHash<QString, QString>& categoryIcons = {});

using data::writeMenuTables;

// The key of a builder placement: item id, category title and sub-category title ("null" for
// an item placed directly in a category).
QString placementKey(const QString& itemId, const QString& categoryTitle, const std::optional<QString>& subTitle);

}  // namespace tabrune::sync
