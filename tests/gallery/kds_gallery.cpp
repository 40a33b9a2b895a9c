// The kitchen displays' pieces: the known displays with their reachability, and the lines the
// displays reported back with the header's count.

#include "features/kds/end_drawer.h"
#include "features/kds/kds_order_controller.h"
#include "features/kds/kds_widgets.h"
#include "features/cart/menu_list_controller.h"
#include "gallery.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tabrune::gallery {
namespace {

using json = nlohmann::ordered_json;

// Makes a plain white page to open the drawer on. The palette colour shows because the automatic
// background fill is switched on; the widget has no parent until it is pushed.
QWidget* page()
{
    auto* w = new QWidget;
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
    return w;
}

// One controller serves both drawer pictures, so each of them clears it first and does not depend
// on which ran before.
kds::KdsOrderController& galleryKdsOrders()
{
    static kds::KdsOrderController orders;
    return orders;
}

TABRUNE_GALLERY("order-status-drawer", [](Stage& s) {
    kds::KdsOrderController& orders = galleryKdsOrders();
    orders.clearAllOrders();
    const struct {
        const char* orderId;
        const char* posId;
        const char* token;
        std::vector<std::pair<const char*, bool>> lines;
    } sample[] = {
        {"5012", "L-20261216-0007", "12", {{"Seafood Chowder", true}, {"Fish & Chips", false}, {"Garden Salad", false}}},
        {"5013", "L-20261216-0008", "", {{"Lamb Shank", true}, {"", false}}},
        {"5015", "L-20261216-0011", "14", {{"Flat White", false}, {"Pavlova with berries and cream", false}}},
    };
    // Sends one message per line, not per order: order 5012 gives three messages, and the whole
    // sample seven, two of them bumped.
    for (const auto& o : sample)
        for (const auto& [title, bumped] : o.lines) {
            json item{{"localItemId", title}, {"bumped", bumped}};
            // An empty title leaves the key out altogether, as for the second line of order 5013,
            // which shows a line without a title.
            if (*title)
                item["title"] = title;
            // The item travels as JSON text inside the message, hence dump().
            orders.addMessage(json{{"orderId", o.orderId}, {"posId", o.posId}, {"tokenNumber", o.token}, {"itemDetailsJson", item.dump()}});
        }
    auto* w = page();
    s.navigator->push(w, QStringLiteral("Home"));
    kds::openEndDrawer(w, orders, {});
});

TABRUNE_GALLERY("order-status-drawer-empty", [](Stage& s) {
    galleryKdsOrders().clearAllOrders();
    auto* w = page();
    s.navigator->push(w, QStringLiteral("Home"));
    kds::openEndDrawer(w, galleryKdsOrders(), {});
});

}  // namespace
}  // namespace tabrune::gallery
