/*
 * Turns display messages into lines held per order and drops the oldest ones when a bound is
 * passed. A message is unwrapped and parsed, then its line is added to copies of the three
 * observable maps, which are trimmed and only then published. Arrival order, line weights and the
 * byte total are kept beside the maps and must change together with them.
 */
#include "features/kds/kds_order_controller.h"

#include "core/errors/app_errors.h"
#include "features/till_sync/received_kds_orders.h"
#include "domain/entities/record/json_field_text.h"

#include <QDebug>

#include <algorithm>

namespace tabrune::kds {

namespace {

using json = nlohmann::ordered_json;

QString textOf(const json& doc, const char* key)
{
    // Only a text or a whole number names something; flags, reals, lists and maps do not.
    if (!doc.is_object() || !doc.contains(key))
        return {};
    const json& v = doc[key];
    return v.is_string() || v.is_number_integer() ? records::jsonFieldText(v) : QString();
}

}  // namespace

// Removes the order from the caller's copies of the maps but from `arrival_`, `weights_` and
// `keptBytes_` directly. The caller therefore has to publish the copies afterwards, or the two
// sides disagree. An unknown id changes nothing.
void KdsOrderController::forget(const QString& orderId, std::map<QString, std::vector<Line>>& lines,
                                std::map<QString, QString>& posIds, std::map<QString, QString>& tokens)
{
    std::erase(arrival_, orderId);
    if (const auto w = weights_.find(orderId); w != weights_.end()) {
        for (const std::size_t each : w->second)
            keptBytes_ -= each;
        weights_.erase(w);
    }
    lines.erase(orderId);
    posIds.erase(orderId);
    tokens.erase(orderId);
}

void KdsOrderController::addOrder(const QString& orderId, Line line, const QString& posId, const QString& tokenNumber)
{
    // A line weighs its JSON text (UTF-16 in the record's texts) and the order's names.
    const std::size_t weight = 2 * (line.toJson().dump(-1, ' ', false, json::error_handler_t::replace).size() +
                                    std::size_t(orderId.size() + posId.size() + tokenNumber.size()));
    auto posIds = orderPosIds.get();
    posIds[orderId] = posId;
    auto tokens = orderTokens.get();
    // A line without a token leaves the order's earlier token in place, whereas the till's order
    // id above is overwritten each time.
    if (!tokenNumber.isEmpty())
        tokens[orderId] = tokenNumber;
    auto lines = orderLines.get();
    auto [it, added] = lines.try_emplace(orderId);
    // Only a new order joins the queue, so further lines do not move an order back in it.
    if (added)
        arrival_.push_back(orderId);
    it->second.push_back(std::move(line));
    // Weights and lines match index by index, so both lists are cut at the same places. The
    // reference stays valid while other orders are forgotten, as erasing from a `std::map` leaves
    // its other elements alone.
    auto& weights = weights_[orderId];
    weights.push_back(weight);
    keptBytes_ += weight;
    if (it->second.size() > kMaxLinesPerOrder) {
        // With 101 lines `over` is 1, and the first line goes together with its weight.
        const auto over = std::ptrdiff_t(it->second.size() - kMaxLinesPerOrder);
        it->second.erase(it->second.begin(), it->second.begin() + over);
        for (auto w = weights.begin(); w != weights.begin() + over; ++w)
            keptBytes_ -= *w;
        weights.erase(weights.begin(), weights.begin() + over);
    }
    // Over a bound: the order that arrived first goes (never the one just added to).
    while (arrival_.size() > 1 && (arrival_.size() > kMaxOrders || keptBytes_ > kMaxBytes)) {
        // When the order just added to is itself the oldest, the second oldest goes instead; the
        // loop's size check guarantees that there is one.
        const QString oldest = arrival_.front() == orderId ? arrival_[1] : arrival_.front();
        forget(oldest, lines, posIds, tokens);
    }
    // The newest order alone over the bound in bytes: its oldest lines go.
    auto& kept = lines[orderId];
    // At least one line stays, even if it alone weighs more than `kMaxBytes`.
    while (kept.size() > 1 && keptBytes_ > kMaxBytes) {
        keptBytes_ -= weights.front();
        weights.erase(weights.begin());
        kept.erase(kept.begin());
    }
    // Order ids and tokens are set before the lines, so they are already in place when observers
    // of `orderLines` hear of the change.
    orderPosIds.set(std::move(posIds));
    orderTokens.set(std::move(tokens));
    // The list inside changed even when the map compares equal: observers hear it always.
    if (!orderLines.set(std::move(lines)))
        orderLines.refresh();
}

void KdsOrderController::deleteOrder(const QString& orderId)
{
    auto lines = orderLines.get();
    auto posIds = orderPosIds.get();
    auto tokens = orderTokens.get();
    forget(orderId, lines, posIds, tokens);
    orderLines.set(std::move(lines));
    orderPosIds.set(std::move(posIds));
    orderTokens.set(std::move(tokens));
}

void KdsOrderController::clearAllOrders()
{
    arrival_.clear();
    weights_.clear();
    keptBytes_ = 0;
    orderLines.set({});
    orderPosIds.set({});
    orderTokens.set({});
}

bool KdsOrderController::addMessage(const json& message)
{
    // The fields are read from "data" only when that is an object; otherwise the message itself is
    // taken.
    const json& m = message.is_object() && message.contains("data") && message["data"].is_object() ? message["data"] : message;
    const QString orderId = textOf(m, "orderId");
    if (orderId.isEmpty())
        return false;
    Line line;
    // A line that cannot be parsed is reported and dropped here, so the exception does not reach
    // the signal that delivered the message.
    try {
        const auto bump = records::kds::OrderItemBumpModel::fromJson(m);
        if (!bump.itemDetails)
            return false;
        line = *bump.itemDetails;
        qDebug().noquote() << QStringLiteral("Item Title >>>>>>>>> ") + line.title.value_or(QString());
        qDebug().noquote() << QStringLiteral("Parent Title >>>>>>>>> ") +
                                  (line.itemDetail ? line.itemDetail->parentTitle.value_or(QString()) : QString());
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("KdsOrderController.addOrder"), ErrorSeverity::recoverable);
        return false;
    }
    addOrder(orderId, std::move(line), textOf(m, "posId"), textOf(m, "tokenNumber"));
    return true;
}

void KdsOrderController::follow(ReceivedKdsOrders& received)
{
    // Each signal adds only the last entry of the received list. With `this` as context, the
    // connection ends when the controller is destroyed.
    connect(&received, &ReceivedKdsOrders::received, this, [this, &received] {
        if (!received.orders().empty())
            addMessage(received.orders().back());
    });
}

}  // namespace tabrune::kds
