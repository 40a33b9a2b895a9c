#pragma once
// The home screen a signed-in till works from: `TabScreen` on a till-sized screen and
// `TabMobileScreen` on a phone (its order kinds in the header's ⋮ menu, the Tables/List switch
// under the header). A header with the order buttons, then either the floor view
// (the selected floor's tables on a canvas, floor tabs below) or the list view (the open
// orders as cards in sections). Tapping a free table starts a tab on it; tapping an occupied
// one lists its orders, from where an order is opened or moved to another table.
//
// The order-entry screen is opened by its route name with the order's values put into the
// menu controller first; one order-entry screen at a time (the navigating flag), and the
// floor and the lists reload when it closes.
//
// The screen lays out and draws; its jobs are its own classes: `HomeLoading` (the back-office
// calls and reloads), `OrderOpening` (the flows that open the order entry) and `TableActions`
// (a table's dialogs: start, its orders, item details, switch table, requests) and
// `HomeOrderList` (the list view's sections and cards); the painted tiles and canvas are in
// table_tile.h. It receives what it uses as `HomeServices`.

#include "features/home/home_services.h"
#include "features/home/table_tile.h"
#include "features/tables/table_controller.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QStackedWidget;
class QScrollArea;
class QHBoxLayout;
class QVBoxLayout;

namespace tabrune {

class HomeLoading;
class HomeOrderList;
class MenuListController;
class OrderOpening;
class ElidedLine;
class TableActions;

class HomeScreen : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool phone = false;
        bool cashOut = false;
        bool welcomeOnTop = false;
        bool startOnShow = true;  // runs the start-up after the first frame (off: previews, tests)
    };
    HomeScreen(Options options, HomeServices services, QWidget* parent = nullptr);
    ~HomeScreen() override;

    // ---- start-up and refresh ----
    QCoro::Task<> startUp();
    QCoro::Task<> callApi();
    QCoro::Task<> callApiData();
    QCoro::Task<> triggerEventRefresh();
    bool refreshRunning() const;

    // ---- orders ----
    // A tap on a table tile: the start dialog on a free table, its orders on an occupied one.
    void tableTapped(const tables::FloorTableList& table);
    // Prepares the menu controller for a new tab on `table` and opens the order entry.
    bool startTab(const tables::FloorTableList& table, const QString& name, const QString& covers,
                  const QString& mobile = {}, const QString& instruction = {});
    // Opens an existing order in the order entry.
    QCoro::Task<bool> openOrder(OrderRow order);
    void openStartDialog(const tables::FloorTableList& table);
    QCoro::Task<> openTableOrders(tables::FloorTableList table);
    void openSwitchDialog(const QString& orderId, const QString& currentTableId);
    // The live lines of an order with their kitchen state ("Item Details").
    QCoro::Task<> getOrderItemList(QString orderId);
    // After the confirmation: moves the order and refreshes this screen (no new screen).
    QCoro::Task<TableSwitchOutcome> confirmSwitch(QString orderId, QString currentTableId, tables::FloorTableList target);
    QCoro::Task<> showRaiseMenu(tables::FloorTableList table, QPoint globalPos);

    bool navigating() const;
    bool isListView() const;
    void setListView(bool list);
    FloorCanvas* canvas() const { return canvas_; }
    QWidget* listView() const { return list_; }
    void rebuild();

    // A platform order: the provider (and order type) first, then the order entry on the
    // default table with that provider's menu.
    QCoro::Task<> thirdPartyOrderTap();
    // The bell's count: lines the kitchen displays reported.
    int kdsLineCount() const;
    void refreshBell();

    // Orders of an outside delivery platform, in list order.
    static OrderRows thirdPartyOrders(const OrderRows& open);
    // The phone header's order kinds offered by the store's settings ("QSR Order",
    // "Takeaway Order", "Delivery Order") and their popup (deleted when closed).
    QStringList phoneOrderKinds() const;
    // The phone header's title for the current width.
    QString phoneTitleText() const;
    QMenu* orderKindMenu();
    OrderOpening& opening() { return *opening_; }
    TableActions& actions() { return *actions_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildHeader();
    void rebuildHeaderButtons();
    int headerButtonRoom() const;  // the width the till header leaves its order buttons
    void rebuildFloorTabs();
    void rebuildCanvas();
    void rebuildList();
    // Shows the floor or the list body without touching what the view switch marks.
    void showBody(bool list);
    void placeBellBadge();

    Options options_;
    HomeServices services_;
    TableController* tables_;
    MenuListController* menu_;
    CustomerRequestService* requests_;
    HomeLoading* loading_;
    OrderOpening* opening_;
    TableActions* actions_;
    HomeOrderList* orders_;
    bool started_ = false;
    std::optional<qint64> lastBack_;

    QWidget* header_ = nullptr;
    ElidedLine* title_ = nullptr;
    QString wholeTitle_;  // the header's title before it is cut to the header's room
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
    QWidget* bell_ = nullptr;
    QWidget* toggleRow_ = nullptr;
    int toggleFontPx_ = 16;
    QWidget* bottomBar_ = nullptr;
    QScrollArea* floorTabsScroll_ = nullptr;
    int listColumns_ = 0;
};

class TabScreen : public HomeScreen {
    Q_OBJECT
public:
    explicit TabScreen(HomeServices services, bool cashOut = false, bool welcomeOnTop = false, QWidget* parent = nullptr);
};

class TabMobileScreen : public HomeScreen {
    Q_OBJECT
public:
    explicit TabMobileScreen(HomeServices services, QWidget* parent = nullptr);
};

// The two home routes, each building its screen with `services`.
void registerHomeScreens(HomeServices services);

}  // namespace tabrune
