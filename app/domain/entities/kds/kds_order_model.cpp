/*
 * Reads a bump message in two layers: the outer map with the order's identifiers, and the line
 * held inside it as JSON text. The line is decoded first and its errors are only reported, whereas
 * a wrong identifier throws and no message is returned.
 */
#include "domain/entities/kds/kds_order_model.h"

#include "domain/entities/record/record_report.h"

namespace tabrune::records::kds {

TABRUNE_RECORD_DEFINE_WITH_READER(OrderItemBumpModel,
    field("orderId", &OrderItemBumpModel::orderId),
    field("posId", &OrderItemBumpModel::posId),
    field("itemDetailsJson", &OrderItemBumpModel::itemDetailsJson),
    field("itemDetails", &OrderItemBumpModel::itemDetails).local())

OrderItemBumpModel OrderItemBumpModel::fromJson(const Json& json)
{
    if (!json.is_object())
        throwTypeError("OrderItemBumpModel", "", "map", json);
    OrderItemBumpModel message;
    const auto raw = json.find("itemDetailsJson");
    // Guards every later use of raw, which must not be dereferenced when the key is missing.
    const bool isText = raw != json.end() && raw->is_string();
    if (isText) {
        const QString text = toQString(*raw);
        // A blank text means no line and is not reported as an error.
        if (!text.trimmed().isEmpty()) {
            try {
                message.itemDetails = kdsItemBumpModelFromJson(text);
            } catch (const std::exception& e) {
                reportRecoverable(QString::fromUtf8(e.what()), QStringLiteral("KdsOrderModel.decodeItemDetailsJson"));
            }
        }
    }
    for (const char* key : {"orderId", "posId"}) {
        const auto it = json.find(key);
        if (it == json.end() || it->is_null())
            continue;
        if (!it->is_string())
            throwTypeError("OrderItemBumpModel", key, "text", *it);
        (std::string(key) == "orderId" ? message.orderId : message.posId) = toQString(*it);
    }
    // The text is kept even when decoding failed, so the message can still be written with the
    // line as it arrived.
    if (isText)
        message.itemDetailsJson = toQString(*raw);
    return message;
}

}  // namespace tabrune::records::kds
