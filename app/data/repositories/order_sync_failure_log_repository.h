#pragma once
// The order-sync failure log as its upload and its screens read it: the rows the back office has
// not yet acknowledged, their marking, the counts, one page of the log and the retention purge.
// The writers of the log (a failed upload, a skipped line, a resolution) are the order outbox's.
//
// Retention: a row goes 24 hours after its first failure, and only once it is resolved and the
// back office has acknowledged that state; an open or unsent row stays, however old.

#include "core/database/database_helper.h"
#include "domain/entities/logs/order_sync_failure_log.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tabrune::data {

// The order JSON of a failure without the customer's name, phone, e-mail or address: every
// such key is dropped, and under a customer or address object only its ids stay. Text that is
// not a JSON object or list is kept only when it names no such key.
QString withoutPersonalData(const QString& snapshot);

class OrderSyncFailureLogRepository {
public:
    static constexpr int kPage = 100;
    static constexpr qint64 kRetentionMs = 24LL * 3600 * 1000;

    explicit OrderSyncFailureLogRepository(DatabaseHelper& helper = DatabaseHelper::instance()) : helper_(helper) {}

    // At most 100 rows whose upload status is PENDING, earliest first failure first.
    QCoro::Task<DbResult<std::vector<records::logs::OrderSyncFailureLog>>> pendingUpload();
    // Marks the acknowledged rows of `sent` uploaded, each only while it is as it was sent (a
    // failure repeated or resolved meanwhile stays pending). One transaction; the number marked.
    QCoro::Task<DbResult<qint64>> markUploaded(std::vector<records::logs::OrderSyncFailureLog> sent, QStringList ids,
                                               qint64 nowMs);
    QCoro::Task<DbResult<qint64>> pendingUploadCount();
    // Open rows (both scopes).
    QCoro::Task<DbResult<qint64>> stuckCount();
    // Deletes the resolved and acknowledged rows whose first failure is over 24 hours before `nowMs`.
    QCoro::Task<DbResult<qint64>> purgeExpired(qint64 nowMs);
    // One page (100 rows) for the log screen, newest first failure first; the search matches
    // either order id, the invoice number, the table number, the item title or the reason.
    QCoro::Task<DbResult<std::vector<records::logs::OrderSyncFailureLog>>> recent(
        QString search, std::optional<records::logs::OrderStuckStatus> status, int offset = 0);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
