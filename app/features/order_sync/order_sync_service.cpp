#include "features/order_sync/order_sync_service.h"

#include "data/sync/order_sync_failure_log_service.h"

#include "core/database/database_helper.h"
#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/network/network_gate.h"
#include "core/time/clock.h"
#include "data/repositories/order_merge_repository.h"
#include "data/repositories/order_outbox_repository.h"
#include "data/repositories/order_rows_repository.h"
#include "data/sync/sync_json_log.h"
#include "data/repositories/server_repositories.h"
#include "features/order_sync/order_down_sync.h"
#include "domain/entities/order/order_details.h"
#include "domain/entities/record/json_field_text.h"

#include <QDebug>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace tabrune::order_sync {

namespace {

using records::logs::OrderSyncFailureKind;

// The four values of the sent order that name it in failure rows.
struct Subject {
    QString localOrderId;
    QString orderId;
    QString orderType;
    std::optional<double> orderTotal;
};

QString textOf(const Json& o, const char* key)
{
    return records::jsonFieldText(o, key);
}

Subject subjectOf(const Json& order)
{
    Subject s;
    s.localOrderId = textOf(order, "localOrderId");
    s.orderId = textOf(order, "orderId");
    s.orderType = textOf(order, "orderType");
    if (order.is_object() && order.contains("orderTotal") && order["orderTotal"].is_number())
        s.orderTotal = order["orderTotal"].get<double>();
    return s;
}

// The creation times of the payments the order JSON carries.
QList<qint64> paymentTimesOf(const Json& order)
{
    QList<qint64> times;
    if (!order.is_object() || !order.contains("orderBillSettlementList") || !order["orderBillSettlementList"].is_array())
        return times;
    for (const Json& payment : order["orderBillSettlementList"])
        if (payment.is_object() && payment.contains("createdAtTimestamp") && payment["createdAtTimestamp"].is_number_integer())
            times << payment["createdAtTimestamp"].get<qint64>();
    return times;
}

bool linkUp() { return NetworkGate::allows(); }

QCoro::Task<> logFailure(OrderSyncFailureKind kind, int code, QString reason, QString localId, QString serverId,
                         QString invoice, Subject subject, QString snapshot)
{
    data::OrderSyncFailureLogService::OrderFailureDetails details;
    details.errorCode = code;
    details.fyInvoiceNumber = std::move(invoice);
    details.orderSnapshot = std::move(snapshot);
    details.orderTotal = subject.orderTotal;
    auto logging = data::OrderSyncFailureLogService().logOrderFailure(kind, std::move(localId), subject.orderType, std::move(reason),
                                                                      std::move(serverId), std::move(details));
    co_await std::move(logging);
}

// The back office's copy in an answer; none when it is no object or does not read.
struct Copy {
    QString localOrderId;
    QString orderId;
    std::optional<QString> fyInvoiceNumber;
    std::optional<QString> syncedAt;
};

Copy copyOf(const Json& data)
{
    Copy c;
    if (!data.is_object())
        return c;
    c.localOrderId = textOf(data, "localOrderId");
    c.orderId = textOf(data, "orderId");
    if (data.contains("fyInvoiceNumber") && !data["fyInvoiceNumber"].is_null())
        c.fyInvoiceNumber = textOf(data, "fyInvoiceNumber");
    // An absent or zero sync time is never written over a real one.
    if (data.contains("orderSyncedDateTimestamp") && data["orderSyncedDateTimestamp"].is_number_integer()
        && data["orderSyncedDateTimestamp"].get<long long>() > 0)
        c.syncedAt = QString::number(data["orderSyncedDateTimestamp"].get<long long>());
    return c;
}

// One line for the debug log: the order's ids, states, total and payments.
QString statusSummary(const Json& order)
{
    if (!order.is_object())
        return QStringLiteral("no order in payload");
    const auto value = [&order](const char* key) { return textOf(order, key); };
    QStringList payments;
    if (order.contains("orderBillSettlementList") && order["orderBillSettlementList"].is_array())
        for (const Json& p : order["orderBillSettlementList"])
            payments << textOf(p, "seqId") + QLatin1Char(':') + textOf(p, "settlementSection") + QLatin1Char('/') +
                            textOf(p, "settlementType") + QLatin1Char('/') + textOf(p, "amount") + QLatin1Char('/') +
                            textOf(p, "paymentStatus");
    return QStringLiteral("localOrderId=%1 orderId=%2 orderStatus=%3 paymentStatus=%4 orderTotal=%5 payments(%6)=[%7]")
        .arg(value("localOrderId"), value("orderId"), value("orderStatus"), value("paymentStatus"), value("orderTotal"))
        .arg(payments.size())
        .arg(payments.join(QStringLiteral(", ")));
}

}  // namespace

Observable<int>& OrderSyncService::orderIdsRevision()
{
    static Observable<int> revision(0);
    return revision;
}

std::optional<QString> OrderSyncService::missingSyncTimeServerId(const QString& message)
{
    static const QRegularExpression pattern(QStringLiteral("Provide Order Last Sync Time For OrderId\\s*:\\s*(\\S+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(message);
    if (!match.hasMatch())
        return std::nullopt;
    const QString id = match.captured(1).trimmed();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

QCoro::Task<ApiResponse> OrderSyncService::sendWithRetryUsing(Send send, QString label)
{
    static constexpr std::array<qint64, 3> kWaits{1000, 2000, 4000};
    ApiResponse answer = co_await send(true);
    int attempts = 1;
    int timeouts = answer.isTimeout ? 1 : 0;
    for (;;) {
        if (answer.isOffline)
            co_return answer;
        if (!answer.isNetworkError && !answer.isTimeout) {
            const int code = answer.statusCode;
            if (code != 502 && code != 503 && code != 504)
                co_return answer;
        }
        if (attempts >= 3)
            co_return answer;
        if (answer.isTimeout && timeouts >= 2)
            co_return answer;
        if (answer.isNetworkError && !linkUp()) {
            bool back = false;
            for (qint64 wait : kWaits) {
                co_await Clock::instance().delay(wait);
                if (linkUp()) {
                    back = true;
                    break;
                }
            }
            if (!back) {
                qDebug().noquote() << QStringLiteral("[ORDER-FLOW] orderSync %1: still no network — leaving it for the drain / Sync Device")
                                          .arg(label);
                co_return answer;
            }
        } else {
            co_await Clock::instance().delay(kWaits[static_cast<size_t>(attempts - 1)]);
        }
        const QString reason = answer.isTimeout        ? QStringLiteral("timed out")
                               : answer.isNetworkError ? QStringLiteral("connection failed")
                                                       : QStringLiteral("server %1").arg(answer.statusCode);
        qDebug().noquote() << QStringLiteral("[ORDER-FLOW] orderSync %1: %2 — retry %3/3").arg(label, reason).arg(attempts + 1);
        ++attempts;
        answer = co_await send(false);
        if (answer.isTimeout)
            ++timeouts;
    }
}

QCoro::Task<> OrderSyncService::updateEmptyOrderFields(QString localOrderId, std::optional<QString> serverOrderId,
                                                       std::optional<QString> fyInvoiceNumber,
                                                       std::optional<QString> orderSyncedAtTimestamp)
{
    const bool nothing = !serverOrderId && !fyInvoiceNumber && !orderSyncedAtTimestamp;
    if (nothing || localOrderId.isEmpty())
        co_return;
    data::OrderRowsRepository rows(DatabaseHelper::instance());
    const DbStatus written = co_await rows.storeUploadAnswer(localOrderId, serverOrderId, fyInvoiceNumber, orderSyncedAtTimestamp);
    if (!written)
        throw std::runtime_error(written.error().message.toStdString());
    if (serverOrderId && !serverOrderId->trimmed().isEmpty()) {
        const QString serverId = *serverOrderId;
        data::OrderMergeRepository merges(DatabaseHelper::instance());
        auto linked = merges.linkOrderDeliveryAddressServerId(localOrderId, serverId);
        co_await std::move(linked);
    }
    orderIdsRevision().set(orderIdsRevision().get() + 1);
}

QCoro::Task<bool> OrderSyncService::orderSync(QWidget* context, Json order, QString serverOrderId)
{
    const UploadResult result = co_await upload(context, std::move(order), std::move(serverOrderId));
    co_return result.accepted();
}

QCoro::Task<> OrderSyncService::pushPendingCustomers()
{
    // A copy: the link may end while the step runs.
    if (const std::function<QCoro::Task<>()> first = Link::current().beforeUpload) {
        auto pushing = first();
        co_await std::move(pushing);
    }
}

std::optional<Json> OrderSyncService::uploadBodyOf(const Json& built, QString* error)
{
    const std::optional<records::order::OrderDetails> order = records::order::OrderDetails::tryFromJson(built, error);
    if (!order)
        return std::nullopt;
    return order->toJson();
}

QCoro::Task<UploadResult> OrderSyncService::upload(QWidget* context, Json built, QString serverOrderId)
{
    co_await pushPendingCustomers();
    QString unreadable;
    std::optional<Json> record = uploadBodyOf(built, &unreadable);
    if (!record) {
        const Subject subject = subjectOf(built);
        AppErrors::report(unreadable, QString(), QStringLiteral("OrderSyncService.orderSync"), ErrorSeverity::recoverable);
        UploadResult refused;
        refused.localOrderId = subject.localOrderId;
        refused.outcome = UploadOutcome::invalidJson;
        auto logged = logFailure(OrderSyncFailureKind::invalidJson, -1, unreadable, subject.localOrderId, subject.orderId,
                                 QString(), subject, QString::fromStdString(built.dump()));
        co_await std::move(logged);
        co_return refused;
    }
    const Json order = std::move(*record);
    const QString body = QString::fromStdString(order.dump());
    const Subject subject = subjectOf(order);
    const QList<qint64> paymentTimes = paymentTimesOf(order);
    // The sync payload log keeps what went out (without customer details).
    SyncJsonLogService::recordInLinked(subject.localOrderId.isEmpty() ? QStringLiteral("orderSync • (no order id)")
                                                               : QStringLiteral("orderSync • ") + subject.localOrderId,
                                order);
    qDebug().noquote() << QStringLiteral("[ORDER-FLOW] OrderSyncService.orderSync START, orderId=") + serverOrderId;
    qDebug().noquote() << QStringLiteral("[ORDER-FLOW] OrderSyncService request body length=%1").arg(body.size());
    qDebug().noquote() << QStringLiteral("[ORDER-STATUS] SENT ") + statusSummary(order);
    QPointer<QWidget> guard(context);
    Send send = [guard, body](bool) { return SyncRepository::syncOrder(guard.data(), body); };
    const ApiResponse answer = co_await sendWithRetryUsing(std::move(send), subject.localOrderId);
    qDebug().noquote() << QStringLiteral("[ORDER-FLOW] OrderSyncService response: success=%1, errorCode=%2, message=%3")
                              .arg(answer.status ? QStringLiteral("true") : QStringLiteral("false"))
                              .arg(answer.statusCode)
                              .arg(answer.message);
    qDebug().noquote() << QStringLiteral("[ORDER-STATUS] RECEIVED errorCode=%1 ").arg(answer.statusCode) + statusSummary(answer.data);

    UploadResult result;
    result.answer = answer;
    result.localOrderId = subject.localOrderId;
    const QString message = answer.message;
    const auto missingSyncId = missingSyncTimeServerId(message);

    if (answer.status && answer.statusCode != 11) {
        const Copy copy = copyOf(answer.data);
        const QString localId = copy.localOrderId.isEmpty() ? subject.localOrderId : copy.localOrderId;
        result.localOrderId = localId;
        qDebug().noquote() << QStringLiteral("[ORDER-FLOW] accepted: orderId=%1 fyInvoiceNumber=%2 orderSyncedDateTimestamp=%3")
                                  .arg(copy.orderId, copy.fyInvoiceNumber.value_or(QString()), copy.syncedAt.value_or(QString()));
        // Arguments built first: GCC 12 mishandles temporaries inside an awaited expression.
        std::optional<QString> serverId;
        if (!copy.orderId.isEmpty())
            serverId = copy.orderId;
        auto write = updateEmptyOrderFields(localId, serverId, copy.fyInvoiceNumber, copy.syncedAt);
        co_await std::move(write);
        // The payments this upload carried are at the back office now; one taken meanwhile is not.
        auto marked = co_await data::OrderOutboxRepository(DatabaseHelper::instance()).acknowledgePayments(subject.localOrderId, paymentTimes);
        if (!marked)
            AppErrors::report(marked.error().message, QString(), QStringLiteral("OrderSyncService.acknowledgePayments"),
                              ErrorSeverity::recoverable);
        auto resolving = data::OrderSyncFailureLogService().markOrderResolved(localId);
        co_await std::move(resolving);
        // A copy: the link may end while the step runs.
        if (const std::function<void(const QString&)> accepted = Link::current().afterAccepted)
            accepted(localId);
        result.outcome = UploadOutcome::accepted;
        co_return result;
    }
    if (answer.statusCode == 11 || message == QLatin1String(kConflictMessage) || missingSyncId) {
        result.outcome = UploadOutcome::conflict;
        const Copy copy = copyOf(answer.data);
        if (!copy.localOrderId.isEmpty()) {
            std::optional<QString> serverId;
            if (!copy.orderId.isEmpty())
                serverId = copy.orderId;
            auto write = updateEmptyOrderFields(copy.localOrderId, serverId, copy.fyInvoiceNumber, copy.syncedAt);
            co_await std::move(write);
        }
        const QString localId = copy.localOrderId.isEmpty() ? subject.localOrderId : copy.localOrderId;
        result.localOrderId = localId;
        const QString reason = message.isEmpty() ? QString::fromLatin1(kConflictMessage) : message;
        const QString serverId = copy.orderId.isEmpty() ? subject.orderId : copy.orderId;
        const QString invoice = copy.fyInvoiceNumber.value_or(QString());
        auto logged = logFailure(OrderSyncFailureKind::conflict, 11, reason, localId, serverId, invoice, subject, body);
        co_await std::move(logged);
        if (missingSyncId && !subject.localOrderId.isEmpty()) {
            const std::optional<QString> named = *missingSyncId;
            auto write = updateEmptyOrderFields(subject.localOrderId, named);
            co_await std::move(write);
        }
        QString fetch = !serverOrderId.isEmpty() ? serverOrderId : !subject.orderId.isEmpty() ? subject.orderId
                                                                                             : missingSyncId.value_or(QString());
        if (fetch.isEmpty())
            fetch = copy.orderId;
        if (!fetch.isEmpty()) {
            // Not awaited: the back office's copy is fetched and stored on the order down-sync queue.
            auto started = AppController::orderDetail(guard, fetch);
            (void)started;
        }
        co_return result;
    }
    OrderSyncFailureKind kind = OrderSyncFailureKind::rejected;
    QString fallback = QStringLiteral("Order sync failed");
    if (answer.statusCode == 1) {
        kind = OrderSyncFailureKind::invalidJson;
        fallback = QStringLiteral("Invalid JSON data");
        result.outcome = UploadOutcome::invalidJson;
    } else if (answer.statusCode == -1) {
        kind = OrderSyncFailureKind::transport;
        result.outcome = UploadOutcome::transport;
    } else {
        result.outcome = UploadOutcome::refused;
    }
    const QString reason = message.isEmpty() ? fallback : message;
    qDebug().noquote() << QStringLiteral("ORDER SYNC ERROR RESPONSE>> ") + message;
    auto logged = logFailure(kind, answer.statusCode, reason, subject.localOrderId, subject.orderId, QString(), subject, body);
    co_await std::move(logged);
    co_return result;
}

}  // namespace tabrune::order_sync
