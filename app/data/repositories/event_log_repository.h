#pragma once
// The event log: one row per realtime event the till received (its type and when), kept so that
// staff and support can see what reached the till, and uploaded to the back office. A row is
// PENDING until the back office acknowledges it, then SYNCED; acknowledged rows go 24 hours
// after they were received, pending rows never go.

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <vector>

namespace tabrune::data {

struct FirebaseEventEntry {
    QString logId;
    QString eventType;
    qint64 receivedAtMs = 0;
    bool synced = false;

    static FirebaseEventEntry fromMap(const DbRow& row);
    // {"logId", "eventType", "receivedAtTimeStamp", "deviceId", "deviceName"}
    nlohmann::ordered_json toJson(const QString& deviceId, const QString& deviceName) const;
};

class EventLogRepository {
public:
    static constexpr int kBatch = 100;
    static constexpr int kRecentLimit = 500;
    static constexpr qint64 kRetentionMs = 24LL * 3600 * 1000;

    explicit EventLogRepository(DatabaseHelper& helper = DatabaseHelper::instance()) : helper_(helper) {}

    // Appends one event (nothing for a blank type) and purges, in one transaction.
    QCoro::Task<DbStatus> record(QString eventType, qint64 nowMs);
    // The events of the last 24 hours, newest first, at most 500 (after a purge).
    QCoro::Task<DbResult<std::vector<FirebaseEventEntry>>> recent(qint64 nowMs);
    // At most 100 PENDING rows, oldest first.
    QCoro::Task<DbResult<std::vector<FirebaseEventEntry>>> pendingRows();
    QCoro::Task<DbResult<qint64>> pendingCount();
    QCoro::Task<DbResult<qint64>> markSynced(QStringList logIds, qint64 nowMs);
    // Deletes SYNCED rows received over 24 hours before `nowMs`.
    QCoro::Task<DbResult<qint64>> purgeOldSynced(qint64 nowMs);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
