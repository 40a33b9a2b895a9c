#pragma once
// In which order an order's lines reach the kitchen, and which lines never reach the kitchen
// displays. `CourseSort` ranks lines by the menu's courses (the course's "sortOrder", lower
// first; lines of items without a course last; the given order kept within a course).
// `ItemKitchenExclusion` finds the lines whose item the back office keeps away from the kitchen
// displays and marks them as handled, so they no longer wait for the kitchen.

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace tabrune::data {

class CourseSort {
public:
    // The line's "itemUuid" as text; none when the line is no map or has no such value.
    static std::optional<QString> itemUuidOfRow(const QVariant& line);
    static std::optional<QString> itemUuidOfRow(const DbRow& line);
    // The lines in course order, one query for the whole list (none for one line or none).
    static DbResult<DbRows> sort(SqliteConnection& connection, DbRows lines);
    static QCoro::Task<DbResult<DbRows>> sort(DbRows lines);
};

class ItemKitchenExclusion {
public:
    // The ids among `localItemIds` whose line's item is kept away from the kitchen displays
    // ("isKDSExclude" "1"). A database failure gives an empty set: the lines then go.
    static QCoro::Task<QSet<QString>> excludedLocalItemIds(QStringList localItemIds,
                                                          DatabaseHelper& helper = DatabaseHelper::instance());
    // Marks the lines as handled for the kitchen displays ("isKotSend" "true"), one statement.
    static QCoro::Task<DbStatus> markKdsHandled(QSet<QString> localItemIds, DatabaseHelper& helper = DatabaseHelper::instance());
};

}  // namespace tabrune::data
