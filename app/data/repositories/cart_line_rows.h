#pragma once
// What the files of the cart line repository share (cart_line_*.cpp): the conditions their
// statements are built from and the few steps several of its jobs take on a line's rows. Only
// those files include it.

#include "core/database/schema/columns.h"
#include "core/database/sqlite_connection.h"
#include "data/repositories/column_text.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <vector>

namespace tabrune::data::cart_rows {

namespace Items = db::OrderItemTable;
namespace Orders = db::OrderTable;
namespace ItemTaxes = db::ItemTaxTable;
namespace Options = db::ItemCustomizationTable;
using column_text::n;

inline const QString kLineById = QStringLiteral("%1 = ?").arg(n(Items::itemId));
inline const QString kOrderById = QStringLiteral("%1 = ?").arg(n(Orders::orderId));
// A line that is not voided, by its deleteFlag.
inline const QString kLiveLine = QStringLiteral("COALESCE(%1, '') != 'true'").arg(n(Items::deleteFlag));
inline const QString kTaxByLine = QStringLiteral("%1 = ?").arg(n(ItemTaxes::itemId));
inline const QString kOptionByLine = QStringLiteral("%1 = ?").arg(n(Options::itemId));
inline const QString kOptionCellsSql =
    QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(n(Options::optionItems), n(Options::table), n(Options::itemId));
inline const QString kLineOfOrderSql =
    QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3 = ?").arg(n(Items::table), n(Items::itemId), n(Items::orderId));

DbError cartLineFailure(const QString& message);

// An option row as stored in optionItems: every column kept, "price" as a number.
nlohmann::ordered_json optionRowJson(const DbRow& row);
// The optionItems cell of a line's chosen option rows.
QString lineOptionCellText(const std::vector<DbRow>& options);
// The stored options of a line's option rows, decoded; rows that do not read as lists count as
// no options.
std::vector<nlohmann::ordered_json> decodeOptionCells(const DbRows& rows);

// The order's modification time, and its creation time where it has none yet.
DbStatus stampOrderTimes(SqliteConnection& c, const QString& orderId, const QString& now);
// A line the kitchen was sent: it has a sequence number or a punch time.
bool isPlacedLineRow(const DbRow& row);
// Writes the line's one option row.
DbStatus writeLineOptionRow(SqliteConnection& c, qint64 itemId, const QString& localItemId, const std::vector<DbRow>& options);

}  // namespace tabrune::data::cart_rows
