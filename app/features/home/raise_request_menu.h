#pragma once
// The menu a long press on a table opens on the till layout: a heading with the table's number,
// then one row per request type, "Raise: " and the type's label; a row whose type is pending on
// the table shows "Complete" and completes that request instead.

#include "features/tables/customer_request_service.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QPoint>
#include <QString>

#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace tabrune::home {

// The row chosen: the type, and the table's pending request of that type (none: raise one).
struct RaiseMenuChoice {
    CustomerRequestType type;
    std::optional<CustomerRequest> pending;
};

class RaiseRequestMenu {
public:
    // Opens the menu at `globalPos` and waits for it to close: the chosen row, or none when it
    // was dismissed.
    static QCoro::Task<std::optional<RaiseMenuChoice>> show(QWidget* context, QPoint globalPos,
                                                            QMap<QString, CustomerRequest> pendingByType,
                                                            QString tableNumber, QList<CustomerRequestType> types);

    static constexpr const char* kObjectName = "raiseRequestMenu";

private:
    static QAction* item(QMenu& menu, const CustomerRequestType& type, const std::optional<CustomerRequest>& pending);
};

}  // namespace tabrune::home
