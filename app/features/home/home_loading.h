#pragma once
// What the home screen loads and reloads: at start, the restaurant's detail, surcharges and
// printers from the back office (starting the realtime events and the LAN server with the
// restaurant's uuid), the delivery providers, the order tabs and the stored floor plan, the
// menu settings, the currency and the till's device; after an order entry closes or an order
// changed elsewhere, the order tabs and the floor plan again.

#include "features/home/home_services.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

class QWidget;

namespace tabrune {

class HomeLoading : public QObject {
    Q_OBJECT
public:
    // `screen`: the home screen (the context of its calls and the owner); `phone`: the phone
    // screen, which loads no delivery providers.
    HomeLoading(HomeServices services, bool phone, QWidget* screen);

    // The start-up's loads; true when they ran to the end (the screen is still there).
    QCoro::Task<bool> callApi();
    // The order tabs first (a table drawn as taken must find its orders when it is tapped),
    // then the floor plan, keeping the chosen floor.
    QCoro::Task<> callApiData();
    // An order changed elsewhere: the tabs and the floor plan, one refresh at a time; the
    // order-event flag goes back to "false".
    QCoro::Task<> triggerEventRefresh();
    bool refreshRunning() const { return refreshRunning_; }

private:
    HomeServices services_;
    bool phone_;
    QWidget* screen_;
    bool refreshRunning_ = false;
    QString employeeUuid_;
};

}  // namespace tabrune
