#include "features/kds/kds_order_controller.h"

#include "core/di/container.h"
#include "core/errors/app_errors.h"
#include "features/kds/received_kds_orders.h"

#include <algorithm>

namespace tabrune::kds {

namespace {

using json = nlohmann::ordered_json;

QString textOf(const json& doc, const char* key)
{
    if (!doc.is_object() || !doc.contains(key))
        return {};
    const json& v = doc[key];
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_number_integer())
        return QString::number(v.get<qint64>());
    return {};
}

}  // namespace

KdsOrderController& KdsOrderController::instance()
{
    return *Container::instance().findOrCreate<KdsOrderController>();
}

void KdsOrderController::addOrder(const QString& orderId, Line line, const QString& posId, const QString& tokenNumber)
{
    auto posIds = orderPosIds.get();
    posIds[orderId] = posId;
    auto tokens = orderTokens.get();
    if (!tokenNumber.isEmpty())
        tokens[orderId] = tokenNumber;
    auto lines = orderLines.get();
    auto [it, added] = lines.try_emplace(orderId);
    if (added) {
        arrival_.push_back(orderId);
        // Over the bound: the order that arrived first goes.
        while (arrival_.size() > kMaxOrders) {
            const QString oldest = arrival_.front();
            arrival_.erase(arrival_.begin());
            lines.erase(oldest);
            posIds.erase(oldest);
            tokens.erase(oldest);
        }
        it = lines.find(orderId);
    }
    it->second.push_back(std::move(line));
    if (it->second.size() > kMaxLinesPerOrder)
        it->second.erase(it->second.begin(), it->second.begin() + std::ptrdiff_t(it->second.size() - kMaxLinesPerOrder));
    orderPosIds.set(std::move(posIds));
    orderTokens.set(std::move(tokens));
    // The list inside changed even when the map compares equal: observers hear it always.
    if (!orderLines.set(std::move(lines)))
        orderLines.refresh();
}

void KdsOrderController::deleteOrder(const QString& orderId)
{
    std::erase(arrival_, orderId);
    auto lines = orderLines.get();
    auto posIds = orderPosIds.get();
    auto tokens = orderTokens.get();
    lines.erase(orderId);
    posIds.erase(orderId);
    tokens.erase(orderId);
    orderLines.set(std::move(lines));
    orderPosIds.set(std::move(posIds));
    orderTokens.set(std::move(tokens));
}

void KdsOrderController::clearAllOrders()
{
    arrival_.clear();
    orderLines.set({});
    orderPosIds.set({});
    orderTokens.set({});
}

bool KdsOrderController::addMessage(const json& message)
{
    const json& m = message.is_object() && message.contains("data") && message["data"].is_object() ? message["data"] : message;
    const QString orderId = textOf(m, "orderId");
    if (orderId.isEmpty())
        return false;
    Line line;
    try {
        const auto bump = records::kds::OrderItemBumpModel::fromJson(m);
        if (!bump.itemDetails)
            return false;
        line = *bump.itemDetails;
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("KdsOrderController.addOrder"), ErrorSeverity::recoverable);
        return false;
    }
    addOrder(orderId, std::move(line), textOf(m, "posId"), textOf(m, "tokenNumber"));
    return true;
}

void KdsOrderController::follow(ReceivedKdsOrders& received)
{
    connect(&received, &ReceivedKdsOrders::received, this, [this, &received] {
        if (!received.orders().empty())
            addMessage(received.orders().back());
    });
}

}  // namespace tabrune::kds
