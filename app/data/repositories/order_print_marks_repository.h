#pragma once
// What printing writes back to an order's rows, inside the caller's job: whether the kitchen
// printed its lines ("isKotPrint"), the punch time of lines printed before they had one, and the
// count of the order's printed bills.

#include "core/database/db_result.h"
#include "core/database/sqlite_connection.h"
#include "domain/entities/print/print_job.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tabrune::data {

// The lines a kitchen ticket's outcome changed: by their ids, and (when fewer were found by id)
// by item and punch time.
struct KotPrintMarks {
    qint64 byId = 0;
    std::optional<qint64> byKey;  // none: the lines were not looked for by item and punch time
    qint64 total() const { return byId + byKey.value_or(0); }
};

class OrderPrintMarksRepository {
public:
    // Sets "isKotPrint" to `value` on the lines of `localItemIds`, and, when fewer were found, on
    // the lines of `orderId` found by item and punch time (`keys`: lines stored again from the
    // server's copy have new ids) that do not hold it yet. A line voided after `builtAtMs` (when
    // the ticket was built) is left alone: the ticket's outcome does not tell of its void.
    static DbResult<KotPrintMarks> setKotPrint(SqliteConnection& c, const QStringList& localItemIds,
                                        const std::vector<records::print::KotItemKey>& keys, const QString& orderId,
                                        const QString& value, qint64 builtAtMs);
    // One more bill of the order was printed. Answers the id the back office knows the order
    // by: its own id, else the local one (also when no such order is kept here).
    static DbResult<QString> countBillPrinted(SqliteConnection& c, const QString& orderId);
    // Stamps the punch time `stamp` on the lines of `localItemIds`.
    static DbStatus stampPunch(SqliteConnection& c, const QStringList& localItemIds, const QString& stamp);
};

}  // namespace tabrune::data
