#pragma once
// The local rows the exchange of orders between tills reads and writes around the order
// writers: the till's change sequence, the local state of an order a copy is compared with, the
// work of an order not sent yet, the "quiet" mark that keeps another till's copy out of the change
// sequence, and the removal of an order finished elsewhere. The connection functions run inside
// the caller's transaction.

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace tabrune::data {

class TillOrderRepository {
public:
    explicit TillOrderRepository(DatabaseHelper& helper) : helper_(helper) {}

    // The till that took the order: its name and uuid as stored; none when there is no such order.
    QCoro::Task<DbResult<std::optional<std::pair<QString, QString>>>> tillOf(QString localOrderId);
    // The till's change sequence now (0 when nothing changed yet).
    QCoro::Task<DbResult<qint64>> sequence();

    struct Changes {
        std::vector<std::pair<qint64, QString>> orders;  // (sequence, local order id), in sequence order
        qint64 sequence = 0;                             // the sequence when they were read
    };
    // The orders changed after `since`, with the sequence, read as one state. A cursor beyond the
    // sequence (given by an earlier life of this database) starts from the beginning.
    static DbResult<Changes> changesSince(SqliteConnection& c, qint64 since);

    struct LocalOrder {
        QString status;
        qint64 modifiedAt = 0;
        QString backendId;  // trimmed
    };
    static DbResult<std::optional<LocalOrder>> localOrder(SqliteConnection& c, const QString& localOrderId);
    struct HeldFinish {
        QString localOrderId;
        QString status;
        qint64 at = 0;  // settled, else last changed, else created (ms since the epoch)
    };
    // The orders this till holds in one of `statuses` that ended after `endedAfterMs`, with the
    // time each ended.
    static DbResult<std::vector<HeldFinish>> heldWithStatus(SqliteConnection& c, const QStringList& statuses, qint64 endedAfterMs);
    // Of these local order ids, those this till holds.
    static DbResult<QSet<QString>> heldOrderIds(SqliteConnection& c, const QStringList& localOrderIds);
    // The non-empty local ids of the order's lines.
    static DbResult<QSet<QString>> localLineIds(SqliteConnection& c, const QString& localOrderId);
    // A placed line of this till that the back office never numbered.
    static DbResult<bool> hasUnsentLine(SqliteConnection& c, const QString& localOrderId);
    // A payment taken on this till (`ownDeviceId`, or no till named) that the back office is not
    // known to hold. Another till's payment on a copy is that till's to send.
    static DbResult<bool> hasUnsentPayment(SqliteConnection& c, const QString& localOrderId, const QString& ownDeviceId);
    // Work of this till that another till's copy of the order lacks: a placed line never
    // numbered, or a payment whose creation time (ms) is none of `receivedPaymentTimes`.
    static DbResult<bool> holdsUnsent(SqliteConnection& c, const QString& localOrderId, const QSet<qint64>& receivedPaymentTimes);
    // The back office's id and invoice number of the order, from another till's copy; an empty
    // value leaves the stored one.
    static DbStatus takeIdentity(SqliteConnection& c, const QString& localOrderId, const QString& serverOrderId,
                                 const QString& invoiceNumber);
    // The order takes a status another till finished it with, and the time it ended when it has
    // none (`endedAtMs` 0: not known); as a finished order it then waits for its upload.
    static DbStatus takeFinish(SqliteConnection& c, const QString& localOrderId, const QString& status, qint64 endedAtMs);
    // The stored currency's subdivision (100 when none).
    static DbResult<qint64> unitSubdivision(SqliteConnection& c);
    // Removes the order with every row of it and its delivery address.
    static DbStatus removeOrder(SqliteConnection& c, const QString& localOrderId);

    // The change sequence's triggers are quiet between `beginQuiet` and `endQuiet`.
    static DbStatus beginQuiet(SqliteConnection& c);
    static DbStatus endQuiet(SqliteConnection& c);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
