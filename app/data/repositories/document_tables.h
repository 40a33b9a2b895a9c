#pragma once
// The one-row document tables: the restaurant detail, the employee list, the floors and tables,
// the country codes and the token prefixes are each kept as one JSON text in one column. Storing
// a new document takes the place of the old one, so the reader always finds the latest.

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tabrune::data {

// Puts `text` in place of whatever `table` held, inside the caller's transaction.
DbStatus replaceDocument(SqliteConnection& c, const char* table, const char* column, const QString& text);

// The same as one transaction of its own.
QCoro::Task<DbStatus> storeDocument(DatabaseHelper& helper, const char* table, const char* column, QString text);

// The document `table` holds, none when it holds none yet.
QCoro::Task<DbResult<std::optional<QString>>> readDocument(DatabaseHelper& helper, const char* table, const char* column);

}  // namespace tabrune::data
