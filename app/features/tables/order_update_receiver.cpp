#include "features/tables/order_update_receiver.h"

#include "core/errors/app_errors.h"
#include "core/errors/peer_input_reports.h"
#include "data/repositories/kitchen_bump_store.h"
#include "domain/entities/kds/kds_order_model.h"

#include <QDebug>

namespace tabrune {

namespace {

OrderUpdateOutcome refused(const QString& why)
{
    // A display's message the till cannot use: the display's fault, reported once per kind.
    PeerInputReports::report(QStringLiteral("a kitchen display"), why, why, QStringLiteral("TabsScreen.processOrder"));
    OrderUpdateOutcome out;
    out.error = why;
    return out;
}

}  // namespace

QCoro::Task<OrderUpdateOutcome> OrderUpdateReceiver::processOrder(Json message, DatabaseHelper* helper)
{
    data::KitchenBumpStore store(helper ? *helper : DatabaseHelper::instance());
    // The message as the kitchen display's record reads it: a line that does not read as one
    // (not JSON, not an object, a field of the wrong kind) gives no line and changes nothing.
    records::kds::OrderItemBumpModel bump;
    try {
        bump = records::kds::OrderItemBumpModel::fromJson(message);
    } catch (const records::RecordReadError&) {
        co_return refused(QStringLiteral("A kitchen line message whose order ids are not texts was refused"));
    }
    const QString posId = bump.posId.value_or(QString()).trimmed();
    if (posId.isEmpty())
        co_return refused(QStringLiteral("A kitchen line message without the till's order id (posId) was refused"));
    if (bump.itemDetailsJson.value_or(QString()).trimmed().isEmpty())
        co_return refused(QStringLiteral("A kitchen line message without a line was refused"));
    if (!bump.itemDetails)
        co_return refused(QStringLiteral("A kitchen line message with an unreadable line was refused"));
    const QString localItemId = bump.itemDetails->localItemId.value_or(QString()).trimmed();
    if (localItemId.isEmpty())
        co_return refused(QStringLiteral("A kitchen line message without the line's id was refused"));
    const bool bumped = bump.itemDetails->bumped.value_or(false);

    OrderUpdateOutcome out;
    auto update = store.updateItemBumped(bumped, localItemId, posId);
    out.linesChanged = co_await std::move(update);
    qDebug().noquote() << QStringLiteral("✅ Updated %1 row(s) for itemId: %2").arg(out.linesChanged).arg(localItemId);
    out.applied = true;
    // The order check runs even when no line changed: the display may bump last a line the till
    // has since removed, and the order is ready once every line it still holds is bumped. An
    // order that is not on this till is never ready.
    auto all = co_await store.areAllItemsBumped(posId);
    if (!all) {
        out.error = all.error().message;
        AppErrors::report(out.error, {}, QStringLiteral("TabsScreen.processOrder"), ErrorSeverity::recoverable);
        co_return out;
    }
    if (*all) {
        qDebug().noquote() << QStringLiteral("🎉 All items ready for orderId: ") + posId;
        auto marked = co_await store.updateOrderStatus(posId);
        out.orderReady = marked && *marked > 0;
    }
    co_return out;
}

}  // namespace tabrune
