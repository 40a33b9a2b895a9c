#pragma once
// The one writer of the local menu tables: the rows the down-sync read from the back office's
// menu and menu builder, put in place inside the caller's transaction.

#include "core/database/db_result.h"
#include "core/database/db_value.h"
#include "core/database/sqlite_connection.h"

#include <optional>
#include <vector>

namespace tabrune::data {

// The rows of the menu tables, ready to write.
struct MenuTables {
    bool builderLayout = false;
    std::vector<DbValues> categories;
    std::vector<DbValues> items;
    std::vector<DbValues> customizations;
    std::vector<DbValues> options;
    std::vector<DbValues> timingGroups;
    std::vector<DbValues> timingSlots;  // groupUuid, day, startTimeStamp, endTimeStamp
    std::vector<DbValues> taxes;
    std::optional<DbValues> currency;
    std::optional<qint64> modifiedAtTimeStamp;
};

// Replaces categoryTable, itemTable, customizationTable, customizationOptionsTable,
// currencyTable, timingGroup and taxDetails with the rows; adds the timing slots not stored
// yet; records the layout in menuBuilderTable and the menu's time stamp in
// menuUpdateTimestamp. Runs inside the caller's transaction and opens none of its own.
DbStatus writeMenuTables(SqliteConnection& c, const MenuTables& tables);

}  // namespace tabrune::data
