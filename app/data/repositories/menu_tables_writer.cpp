/*
 * Writes one downloaded menu into the local tables in a fixed order: clear the replaced tables,
 * insert the new rows, add timing slots that are not stored yet, set the layout flag and finally
 * record the menu's time stamp. Each step returns its error at once and undoes nothing, so the
 * caller's transaction has to be rolled back on failure, or the tables stay partly filled.
 */
#include "data/repositories/menu_tables_writer.h"

#include "core/database/schema/columns.h"
#include "data/repositories/master_data_store.h"

#include <QDebug>

namespace tabrune::data {

namespace {

namespace col = tabrune::db;

QString menuTableName(const char* n) { return QString::fromLatin1(n); }

// `inserted` (when given) counts the rows that got a row id.
DbStatus insertMenuRows(SqliteConnection& c, const char* table, const std::vector<DbValues>& rows,
                        std::size_t* inserted = nullptr)
{
    const QString t = menuTableName(table);
    for (const DbValues& row : rows) {
        // With Replace, a row that collides with an earlier one on a unique key takes its place
        // instead of failing the sync, so the later of two such rows in the list is the one kept.
        auto done = c.insert(t, row, ConflictAlgorithm::Replace);
        if (!done)
            return done.error();
        if (inserted && *done > 0)
            ++*inserted;
    }
    return DbStatus::success();
}

}  // namespace

DbStatus writeMenuTables(SqliteConnection& c, const MenuTables& tables)
{
    // The old rows go before any insert, so items dropped from the menu do not linger. The slot
    // table and the flag table are absent from this list because they are brought up to date in
    // place further down.
    for (const char* table : {col::categoryTable::table, col::itemTable::table, col::customizationTable::table,
                              col::customizationOptionsTable::table, col::currencyTable::table,
                              col::timingGroup::table, col::taxDetails::table})
        if (auto cleared = c.remove(menuTableName(table)); !cleared)
            return cleared.error();
    if (DbStatus s = insertMenuRows(c, col::categoryTable::table, tables.categories); !s)
        return s;
    std::size_t itemRows = 0;
    if (DbStatus s = insertMenuRows(c, col::itemTable::table, tables.items, &itemRows); !s)
        return s;
    if (tables.builderLayout) {
        qDebug().noquote() << QStringLiteral("Total insert attempts: %1").arg(tables.items.size());
        qDebug().noquote() << QStringLiteral("Successful inserts: %1").arg(itemRows);
        qDebug().noquote() << QStringLiteral("Skipped inserts due to conflict: %1").arg(tables.items.size() - itemRows);
    }
    if (DbStatus s = insertMenuRows(c, col::customizationTable::table, tables.customizations); !s)
        return s;
    if (DbStatus s = insertMenuRows(c, col::customizationOptionsTable::table, tables.options); !s)
        return s;
    if (DbStatus s = insertMenuRows(c, col::timingGroup::table, tables.timingGroups); !s)
        return s;
    // A slot is added once: repeated syncs do not duplicate it.
    const QString slotExists = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND %3 = ? AND %4 IS ? AND %5 IS ? LIMIT 1")
                                   .arg(menuTableName(col::timingDetails::table), menuTableName(col::timingDetails::groupUuid),
                                        menuTableName(col::timingDetails::day), menuTableName(col::timingDetails::startTimeStamp),
                                        menuTableName(col::timingDetails::endTimeStamp));
    // Because each slot is inserted before the next is looked up, a slot that occurs twice in this
    // download is also stored once. Slots already stored are left as they are.
    for (const DbValues& slot : tables.timingSlots) {
        DbArgs args;
        // The cells are bound by position, so a slot row must hold exactly groupUuid, day,
        // startTimeStamp and endTimeStamp in that order. The two times are compared with IS, which
        // matches NULL to NULL; with = a slot without times would never be found and would be
        // added again on each sync.
        for (const auto& cell : slot.cells())
            args.push_back(cell.second);
        auto found = c.query(slotExists, args);
        if (!found)
            return found.error();
        if (!found->empty())
            continue;
        if (auto done = c.insert(menuTableName(col::timingDetails::table), slot); !done)
            return done.error();
    }
    if (DbStatus s = insertMenuRows(c, col::taxDetails::table, tables.taxes); !s)
        return s;
    // Without a currency the table stays empty, since it was cleared above.
    if (tables.currency)
        if (auto done = c.insert(menuTableName(col::currencyTable::table), *tables.currency, ConflictAlgorithm::Replace); !done)
            return done.error();

    // The layout flag: one row, inserted or set.
    const QString flag = tables.builderLayout ? QStringLiteral("true") : QStringLiteral("false");
    // The flag table is not cleared, so the count decides between the first insert on a new
    // database and an update on later syncs.
    auto flags = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(menuTableName(col::menuBuilderTable::table)));
    if (!flags)
        return flags.error();
    const DbValues flagRow({{menuTableName(col::menuBuilderTable::menuBuilderCheck), flag}});
    if (flags->toInt() == 0) {
        if (auto done = c.insert(menuTableName(col::menuBuilderTable::table), flagRow); !done)
            return done.error();
    } else if (auto done = c.update(menuTableName(col::menuBuilderTable::table), flagRow); !done) {
        return done.error();
    }

    // The time stamp comes last, so it is reached only when all the rows above have been written.
    return MenuLocalStore::storeMenuTimestamp(c, tables.modifiedAtTimeStamp);
}

}  // namespace tabrune::data
