#pragma once
// The rows of a local log (account, cash-up and order-sync failure logs) as their records, for
// the log screens and the uploads. A row that its record's reader refuses (an amount that is no
// number, an id that is no whole number) is set aside: left out and reported once, by its log id,
// for the life of the process. The rows around it are still shown and still go up, so one
// damaged row never holds a log's upload up for good; the row itself stays in the table as it is.

#include "core/database/sqlite_connection.h"

#include <QString>

#include <exception>
#include <vector>

namespace tabrune::data {

// Reports `error` under `source` unless the row `logId` of that source was reported already;
// true when it was reported now.
bool setAsideLogRow(const QString& source, const QString& logId, const QString& error);

// The records of `rows` that read, in their order; the others are set aside.
template <class Record>
std::vector<Record> readableLogRows(const DbRows& rows, Record (*read)(const DbRow&), const char* idColumn,
                                    const QString& source)
{
    std::vector<Record> out;
    out.reserve(rows.size());
    for (const DbRow& row : rows) {
        try {
            out.push_back(read(row));
        } catch (const std::exception& e) {
            setAsideLogRow(source, row.value(QLatin1String(idColumn)).toString(), QString::fromUtf8(e.what()));
        }
    }
    return out;
}

// The first `limit` rows of `select` that read. `select` ends in "LIMIT ? OFFSET ?" and takes
// `args` before those two; it is run page after page until `limit` rows read or the rows run out,
// so a page of rows that cannot be read never hides the rows behind it.
template <class Record>
DbResult<std::vector<Record>> firstReadableLogRows(SqliteConnection& c, const QString& select, const DbArgs& args,
                                                   qint64 limit, Record (*read)(const DbRow&), const char* idColumn,
                                                   const QString& source)
{
    std::vector<Record> out;
    for (qint64 offset = 0;; offset += limit) {
        DbArgs page = args;
        page.push_back(limit);
        page.push_back(offset);
        auto rows = c.query(select, page);
        if (!rows)
            return rows.error();
        std::vector<Record> readable = readableLogRows(*rows, read, idColumn, source);
        for (Record& record : readable) {
            if (static_cast<qint64>(out.size()) == limit)
                break;
            out.push_back(std::move(record));
        }
        if (static_cast<qint64>(out.size()) == limit || static_cast<qint64>(rows->size()) < limit)
            return out;
    }
}

}  // namespace tabrune::data
