#pragma once
// The statements a tender makes: on the settlement rows ("OrderBillSettlement", which the
// order, history, deletion and cash-up repositories also read) and the order-row reads and
// writes the settlement makes. Every statement runs inside the caller's job on its connection,
// so a tender's rows and the order's totals, or an order's closing and its status history, land
// in one transaction.

#include "core/database/db_result.h"
#include "core/database/sqlite_connection.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace tabrune::data {

class SettlementRepository {
public:
    // ---- the settlement rows ----
    // The order's rows in seqId order.
    static DbResult<DbRows> rowsOf(SqliteConnection& c, const QString& orderId);
    // The largest seqId of the order's rows (0 when none).
    static DbResult<qint64> lastSeqId(SqliteConnection& c, const QString& orderId);
    // Inserts one row; its row id.
    static DbResult<qint64> insert(SqliteConnection& c, const DbValues& row);
    // How many rows the order has and the sum of their amounts.
    struct Paid {
        qint64 rows = 0;
        double amount = 0;
    };
    static DbResult<Paid> paidOf(SqliteConnection& c, const QString& orderId);
    // The orders (column "orderId") that hold a payment: the sum of their successful or account
    // rows is above 0.
    static DbResult<DbRows> paidOrders(SqliteConnection& c);
    // The employee of each of the order's rows, in no particular order.
    static DbResult<QStringList> employeesOf(SqliteConnection& c, const QString& orderId);

    // ---- the order row, as the settlement reads and writes it ----
    // The order's type, statuses, undo flag, coupon discount, round-off and tip; none when there
    // is no such order.
    static DbResult<std::optional<DbRow>> payRow(SqliteConnection& c, const QString& orderId);
    // The order's status; none when there is no such order.
    static DbResult<std::optional<QString>> orderStatus(SqliteConnection& c, const QString& orderId);
    // The back office's id of the order ("orderId1"); none when there is no such order or it has
    // none yet.
    static DbResult<std::optional<QString>> serverOrderId(SqliteConnection& c, const QString& orderId);
    // The order's stored total and payment status; none when there is no such order.
    static DbResult<std::optional<std::pair<double, QString>>> totalAndPaymentStatus(SqliteConnection& c,
                                                                                     const QString& orderId);
    // The order's stored round-off in minor units (0 when none).
    static DbResult<qint64> roundOffCents(SqliteConnection& c, const QString& orderId);
    // Writes `values` to the order's row.
    static DbResult<qint64> updateOrder(SqliteConnection& c, const QString& orderId, const DbValues& values);
    // Writes `values` to the order's row unless its status is one of `finishedStatuses`; the
    // number of rows changed (0: missing or finished).
    static DbResult<qint64> updateOpenOrder(SqliteConnection& c, const QString& orderId, const DbValues& values,
                                            const QStringList& finishedStatuses);
    // Appends `status` at `atMs` to the order's status history, numbered after its last entry.
    static DbStatus appendStatus(SqliteConnection& c, const QString& orderId, const QString& status, qint64 atMs);
    // Whether the order's status log holds an entry of `status`.
    static DbResult<bool> hasStatus(SqliteConnection& c, const QString& orderId, const QString& status);

};

}  // namespace tabrune::data
