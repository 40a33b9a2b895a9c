#pragma once
// The home screen's list view: the open orders as cards in collapsible sections ("Orders by
// Type", "Orders by Third Party", "Scheduled Orders"), then the occupied tables floor by floor;
// "Looks like there are no pending orders right now." when nothing is open. A card opens its
// order; its delete badge, for staff who may delete orders, asks first.

#include "features/home/home_services.h"
#include "features/tables/table_controller.h"

#include <QObject>
#include <QSet>
#include <QSize>

class QVBoxLayout;
class QWidget;

namespace tabrune {

class OrderOpening;
class TableActions;

class HomeOrderList : public QObject {
    Q_OBJECT
public:
    // Fills `layout` of `list`; sizes follow `screen` (the home screen, also the owner).
    HomeOrderList(HomeServices services, QWidget* screen, QWidget* list, QVBoxLayout* layout, OrderOpening& opening,
                  TableActions& actions);

    // Builds the list again; `listShown`: the list view is the one on screen.
    void rebuild(bool listShown);

    // Orders of an outside delivery platform, in list order.
    static OrderRows thirdPartyOrders(const OrderRows& open);

Q_SIGNALS:
    // A section was opened or closed: the list is to be built again.
    void rebuildWanted();

private:
    QWidget* orderCard(const OrderRow& order, QSize size);
    QWidget* scheduledCard(const OrderRow& order, QSize size);
    QWidget* section(const QString& title, int count, QWidget* content);
    int width() const;
    int height() const;

    HomeServices services_;
    QWidget* screen_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    OrderOpening& opening_;
    TableActions& actions_;
    QSet<QString> collapsed_;  // titles of the collapsed sections
};

}  // namespace tabrune
