#pragma once
// The home screen a signed-in till works from: `TabScreen` on a till-sized screen and
// `TabMobileScreen` on a phone. A header with the order buttons, then either the floor view
// (the selected floor's tables on a canvas, floor tabs below) or the list view (the open
// orders as cards in sections). Tapping a free table starts a tab on it; tapping an occupied
// one lists its orders, from where an order is opened or moved to another table.
//
// The order-entry screen is opened by its route name with the order's values put into the
// menu controller first; one order-entry screen at a time (the navigating flag), and the
// floor and the lists reload when it closes.

#include "features/tables/customer_request_service.h"
#include "features/tables/table_controller.h"
#include "features/tables/table_switch.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedWidget;
class QScrollArea;
class QHBoxLayout;
class QVBoxLayout;

namespace tabrune {

class MenuListController;
class DialogRoute;

// What the entry joins: screens this area opens but does not own.
struct HomeHooks {
    std::function<QWidget*(const QString& route)> createScreen;  // absent: the route registry
    std::function<void(QWidget* context)> openDrawer;            // the navigation drawer
    std::function<void(QWidget* context)> openStatusDrawer;      // the order-status drawer
    std::function<void()> openCashDrawer;
    std::function<void()> startDayCycle;
    std::function<void()> stopDayCycle;
    std::function<void(const QString& restaurantUuid)> startRealtime;  // the 30-second polling
    std::function<void()> scanTills;                                   // one LAN scan for the other tills
    std::function<int()> kdsLineCount;  // lines the kitchen displays reported (absent: the LAN server's messages)
};
HomeHooks& homeHooks();

// One table on the floor canvas.
class TableTile : public QAbstractButton {
    Q_OBJECT
public:
    TableTile(tables::FloorTableList table, bool phone, QWidget* parent = nullptr);
    const tables::FloorTableList& table() const { return table_; }
    bool occupied() const { return table_.isCheck; }
    bool isSquare() const { return square_; }
    void setRequests(const QList<CustomerRequest>& requests);
    QSize sizeHint() const override;

Q_SIGNALS:
    void longPressed(QPoint globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    tables::FloorTableList table_;
    bool phone_;
    bool square_;
    QList<CustomerRequest> requests_;
    QTimer pressTimer_;
    bool longFired_ = false;
    QPoint pressPos_;
};

// The tables of one floor at their stored places.
class FloorCanvas : public QWidget {
    Q_OBJECT
public:
    explicit FloorCanvas(bool phone, QWidget* parent = nullptr);
    void setFloor(const std::optional<tables::FloorDetailBean>& floor, const CustomerRequestService* requests);
    QList<TableTile*> tiles() const;
    TableTile* tileFor(const QString& tableNumber) const;
    // Fits the drawn floor into `width` on the phone (never scaled up).
    void setAvailableWidth(int width);

Q_SIGNALS:
    void tileTapped(tables::FloorTableList table);
    void tileLongPressed(tables::FloorTableList table, QPoint globalPos);

private:
    void relayout();
    bool phone_;
    int available_ = 0;
    QList<QPointer<TableTile>> tiles_;
};

class HomeScreen : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool phone = false;
        bool cashOut = false;
        bool welcomeOnTop = false;
        bool startOnShow = true;  // runs the start-up after the first frame (off: previews, tests)
    };
    explicit HomeScreen(Options options, QWidget* parent = nullptr);
    ~HomeScreen() override;

    // ---- start-up and refresh ----
    QCoro::Task<> startUp();
    QCoro::Task<> callApi();
    QCoro::Task<> callApiData();
    QCoro::Task<> triggerEventRefresh();
    bool refreshRunning() const { return refreshRunning_; }

    // ---- orders ----
    // A tap on a table tile: the start dialog on a free table, its orders on an occupied one.
    void tableTapped(const tables::FloorTableList& table);
    // Prepares the menu controller for a new tab on `table` and opens the order entry.
    bool startTab(const tables::FloorTableList& table, const QString& name, const QString& covers,
                  const QString& mobile = {}, const QString& instruction = {});
    // Opens an existing order in the order entry.
    QCoro::Task<bool> openOrder(OrderRow order);
    void openStartDialog(const tables::FloorTableList& table);
    void openTableOrders(const tables::FloorTableList& table);
    void openSwitchDialog(const QString& orderId, const QString& currentTableId);
    // The live lines of an order with their kitchen state ("Item Details").
    QCoro::Task<> showOrderItems(QString orderId);
    // After the confirmation: moves the order and refreshes this screen (no new screen).
    QCoro::Task<TableSwitchOutcome> confirmSwitch(QString orderId, QString currentTableId, tables::FloorTableList target);
    QCoro::Task<> showRaiseMenu(tables::FloorTableList table, QPoint globalPos);

    bool navigating() const { return navigating_; }
    bool isListView() const;
    void setListView(bool list);
    FloorCanvas* canvas() const { return canvas_; }
    QWidget* listView() const { return list_; }
    void rebuild();

    // A platform order: the provider (and order type) first, then the order entry on the
    // default table with that provider's menu.
    QCoro::Task<> thirdPartyOrderTap();
    // The bell's count: lines the kitchen displays reported.
    static int kdsLineCount();
    void refreshBell();

    // Orders of an outside delivery platform, in list order.
    static OrderRows thirdPartyOrders(const OrderRows& open);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildHeader();
    void rebuildHeaderButtons();
    void rebuildFloorTabs();
    void rebuildCanvas();
    void rebuildList();
    QWidget* orderCard(const OrderRow& order, QSize size);
    QWidget* scheduledCard(const OrderRow& order, QSize size);
    QWidget* section(const QString& title, int count, QWidget* content);
    bool pushOrderEntry();
    void quickOrder(const QString& orderType);
    // The customer form of a new delivery order; the order entry opens after "Checkout".
    QCoro::Task<> askDeliveryCustomer();
    QCoro::Task<> restoreThirdParty(QString provider);

    Options options_;
    TableController* tables_;
    MenuListController* menu_;
    CustomerRequestService* requests_;
    bool navigating_ = false;
    bool started_ = false;
    bool refreshRunning_ = false;
    QString employeeUuid_;
    std::optional<qint64> lastBack_;

    QWidget* header_ = nullptr;
    QLabel* title_ = nullptr;
    QHBoxLayout* headerButtons_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QScrollArea* canvasScroll_ = nullptr;
    FloorCanvas* canvas_ = nullptr;
    QWidget* floorTabs_ = nullptr;
    QHBoxLayout* floorTabsLayout_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QWidget* viewToggle_ = nullptr;
    QAbstractButton* toggleTables_ = nullptr;
    QAbstractButton* toggleList_ = nullptr;
    QLabel* bellBadge_ = nullptr;
    QWidget* bottomBar_ = nullptr;
    QScrollArea* floorTabsScroll_ = nullptr;
    int listColumns_ = 0;
    QSet<QString> collapsed_;  // titles of the collapsed list sections
};

class TabScreen : public HomeScreen {
    Q_OBJECT
public:
    explicit TabScreen(bool cashOut = false, bool welcomeOnTop = false, QWidget* parent = nullptr);
};

class TabMobileScreen : public HomeScreen {
    Q_OBJECT
public:
    explicit TabMobileScreen(QWidget* parent = nullptr);
};

void registerHomeScreens();

}  // namespace tabrune
