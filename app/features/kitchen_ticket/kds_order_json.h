#pragma once
// The document the till posts to the kitchen displays for one order: the order's header and the
// lines the kitchen has not been told about yet, plus every voided line, in course order. Built
// from the order's stored rows (data::readOrderRows, the reader the upload JSON and the bill use).
// Building marks nothing: the kitchen display link marks the document's lines as sent
// (`markKdsSent`) only after a display accepted the document, so a failed send is repeated with
// the same lines.

#include "core/database/database_helper.h"
#include "core/database/db_result.h"
#include "shared/order_json/order_row_json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace tabrune::kitchen {

using Json = order_json::Json;

// Values of the open order's screens that the document carries.
struct KdsContext {
    QString restaurantUuid;
    QString customerName;
    QString customerMobile;
    QString currentTableTitle;
    bool isPrepaid = false;
};

struct KdsDocument {
    Json order = Json::object();  // empty when there is nothing to send
    QStringList linesToMark;      // live lines of the document, to mark once accepted
    bool isEmpty() const { return order.empty(); }
};

DbResult<KdsDocument> buildKdsOrderJson(SqliteConnection& c, const QString& localOrderId, const KdsContext& context);
QCoro::Task<DbResult<KdsDocument>> kdsOrderJson(QString localOrderId, KdsContext context);
// Marks the lines as sent to the kitchen displays (one statement).
QCoro::Task<DbStatus> markKdsSent(QStringList localItemIds);

}  // namespace tabrune::kitchen
