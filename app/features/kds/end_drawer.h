#pragma once
// The order status drawer: a panel that slides in from the right of the home screen and lists the
// orders the kitchen displays reported back ("ORDER STATUS"), a card per order with its token and
// each received line with its bump mark. A tap on a card shows the till's own lines of that order;
// the delete icon forgets one order, "DELETE ALL ORDERS" all of them. It reads and clears the
// kitchen-display order controller's lists only; nothing here touches the database.

#include "shared/ui/side_sheet.h"

#include <QString>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tabrune::kds {

class KdsOrderController;

// A received line's title as the card shows it: "Unknown Item" without one, the first 20
// characters followed by "..." when longer than 20.
QString endDrawerItemTitle(const std::optional<QString>& title);

class EndDrawer : public SideSheet {
    Q_OBJECT
public:
    // `showOrderItems` gets the till's local order id of a tapped card (empty when none came).
    EndDrawer(KdsOrderController& controller, std::function<void(QString localOrderId)> showOrderItems,
              QWidget* parent = nullptr);

    // Rebuilds the list from the controller's lists (on every change of the lines).
    void build();

    static constexpr int kPanelMaxWidth = 420;

private:
    KdsOrderController& controller_;
    std::function<void(QString)> showOrderItems_;
    QVBoxLayout* list_ = nullptr;
};

// Opens the order status drawer over the window of `context` (one at a time) and returns it.
EndDrawer* openEndDrawer(QWidget* context, KdsOrderController& controller,
                         std::function<void(QString localOrderId)> showOrderItems);

}  // namespace tabrune::kds
