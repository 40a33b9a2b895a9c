/*
 * Reads the profile's two ticket switches, and selects and logs the lines of a kitchen send that
 * was not made; nothing here changes the cart's lines.
 */
#include "features/cart/kitchen_send_rules.h"

#include "features/cart/menu_list_controller.h"

namespace tabrune::kitchensend {

bool autoKotOn(const MenuListController& cart)
{
    const auto& d = cart.restaurantDetail.get();
    // A switch missing from the profile counts as off.
    return d.kot.value_or(false) && d.autoPrintKot.value_or(false);
}

void recordNotSent(MenuListController& cart, cartport::KdsLogAction action, cartport::KdsLogMessage message,
                   const QString& orderId, cartport::KdsLogReason reason, RowMaps items, QString detail)
{
    if (!cart.ports().kitchenDisplay)
        return;
    cartport::KdsNotSent entry;
    entry.context = cartport::KdsSendContext{action, message, orderId};
    entry.reason = reason;
    entry.detail = std::move(detail);
    entry.items = std::move(items);
    cart.ports().kitchenDisplay->recordNotSent(std::move(entry));
}

RowMaps unsentLines(const RowMaps& lines)
{
    RowMaps out;
    // Only the text "true" marks a line as sent; a voided line is listed even when it was sent
    // before.
    for (const RowMap& line : lines)
        if (cartline::textOf(line.value(QStringLiteral("isKotSend"))) != QStringLiteral("true") || cartline::isVoided(line))
            out.push_back(line);
    return out;
}

}  // namespace tabrune::kitchensend
