#pragma once
// The order header's dialogs: the order-type chooser, the tab name, the token / table dialog of
// the till and the phone's "Counter Order" dialog. Each opens over the window of its context and
// returns at once; the writes go through the order-entry store.

#include "features/order_entry/order_entry_services.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class QLineEdit;

namespace tabrune {
class DialogRoute;
class MenuListController;
}

namespace tabrune::order_entry {

// The types the chooser offers: the till's enabled types without "HomeDelivery".
QStringList offeredOrderTypes(const MenuListController& menu);

DialogRoute* showOrderTypeChooser(QWidget* context, QStringList offered, QString current,
                                  std::function<void(QString)> chosen);
DialogRoute* showTabNameDialog(QWidget* context, QString current, std::function<QCoro::Task<DbStatus>(QString)> save);

// The token / table dialog of the till. `afterEdit` runs after each write (the header sync).
DialogRoute* showTokenOrTableDialog(QWidget* context, OrderEntryServices& services, std::function<QCoro::Task<>()> afterEdit);
// The eligible floors and tables of the picker, sorted, without the order's own table, the
// "default" table and (unless allowed) tables holding an open order.
QList<FloorChoice> eligibleFloors(const QList<FloorChoice>& floors, const QString& currentTable, bool allowMultiple);

// The phone's "Counter Order" dialog: tab name, order type and token.
DialogRoute* showCounterOrderDialog(QWidget* context, MenuListController& menu);

}  // namespace tabrune::order_entry
