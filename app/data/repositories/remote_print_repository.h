#pragma once
// The print requests of the back office this till has taken, by request id: a request is
// claimed before anything prints, so one delivered again, also after a restart, is recognised
// and answered from what was recorded instead of printing twice.

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tabrune::data {

struct RemotePrintRecord {
    QString requestId;
    QString messageType;
    QString orderId;
    QString outcome;  // "PRINTING", "PRINTED" or "REFUSED"
    QString reason;
};

class RemotePrintRepository {
public:
    explicit RemotePrintRepository(DatabaseHelper& helper = DatabaseHelper::instance()) : helper_(helper) {}

    static constexpr const char* kPrinting = "PRINTING";
    static constexpr const char* kPrinted = "PRINTED";
    static constexpr const char* kRefused = "REFUSED";

    // Claims `requestId` (in one transaction): none when this call recorded it now, else the
    // record an earlier delivery left.
    QCoro::Task<DbResult<std::optional<RemotePrintRecord>>> claim(QString requestId, QString messageType,
                                                                  QString orderId, qint64 nowMs);
    // Records how the claimed request ended.
    QCoro::Task<DbStatus> finish(QString requestId, QString outcome, QString reason, qint64 nowMs);
    QCoro::Task<DbResult<std::optional<RemotePrintRecord>>> find(QString requestId);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
