#pragma once
// The order screen for one open order, in two layouts:
//   - tablet: categories and items on the left, the cart panel with its header, lines, totals
//     and order buttons on the right;
//   - phone: the menu page (a category strip, the items and the "Add to Cart" bar), whose bar
//     pushes the same screen's cart page (header, lines, totals, "Save"/"Delete", "Pay" and
//     "Close Tab") over it.
// Every layout reads the one cart controller of its services and runs the same actions.

#include "features/order_entry/cart_actions.h"
#include "features/order_entry/order_entry_services.h"
#include "features/order_entry/order_entry_widgets.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tabrune {
class MenuListController;
}

namespace tabrune::order_entry {

class CartLineList;
class MenuArea;
class TotalsBox;

enum class OrderLayout {
    tablet,     // menu and cart side by side
    phoneMenu,  // the phone's menu page
    phoneCart,  // the phone's cart page, pushed over its menu page
};

class MenuScreen : public QWidget {
    Q_OBJECT
public:
    MenuScreen(OrderEntryServices& services, OrderEntryArgs args, OrderLayout layout, QWidget* parent = nullptr);
    ~MenuScreen() override;

    OrderLayout layout() const { return layout_; }
    bool isPhone() const { return layout_ != OrderLayout::tablet; }
    const OrderEntryArgs& args() const { return args_; }
    // The cart controller the screen shows (its services').
    MenuListController& cart() const { return menu_; }
    // Loads the menu and the open order (the start after the first frame); tests await it.
    QCoro::Task<> start();
    // The close routine of the tablet layout: at most one runs at a time.
    QCoro::Task<> closeMenu();
    bool isClosing() const { return closing_; }

    // For tests, the benchmark and the gallery (null where the layout has no such part).
    MenuArea* menuArea() const { return menuArea_; }
    CartLineList* cartList() const { return cartList_; }
    TotalsBox* totals() const { return totals_; }
    QLineEdit* searchField() const { return search_; }
    QPushButton* addToCartBar() const { return cartBar_; }
    // The number the "Add to Cart" bar's badge shows (empty where the layout has no bar).
    QString cartBadge() const;
    QPushButton* tokenChipButton() const { return tokenChip_; }
    QPushButton* editButton() const { return editButton_; }
    // The order buttons shown.
    QList<QPushButton*> orderButtons() const;
    QString kotNoteText() const;
    QString stripTitle() const;
    QString tokenChip() const;
    QString tabName() const;
    void tapCategory(int indexInControllerList);
    void tapOrderStrip();
    void tapTabName();
    void tapTokenChip();
    void tapEdit();
    // The phone cart page's buttons.
    QCoro::Task<> pressSave();
    QCoro::Task<> pressPay();
    QCoro::Task<> pressCloseTab();
    void pressDelete();
    // The phone's back key: saves an order with lines (not awaited) and pops the page.
    void back();

protected:
    // The back key (Escape on a keyboard): the till screen runs its close routine and never
    // leaves by itself; the phone pages go back as their back button does.
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTopBar();
    QWidget* buildCartPanel();
    // The cart's lines with their taps and actions (the tablet's rows also move lines).
    CartLineList* buildCartList();
    QWidget* buildPhoneMenuBar();
    void buildPhoneCartPage(QVBoxLayout* column);
    void rebuildCategories();
    void refreshMenuArea();
    void refreshCart();
    // Scrolls the cart to its last line when the cart asks for it (an order opened, a line added
    // or deleted), once the reload has ended.
    void scrollCartIfAsked();
    void refreshHeader();
    void refreshFooter();
    void refreshPhoneBar();
    void refreshPhoneCart();
    // The tax breakdown of the open order.
    void showTaxInfoDialog();
    void rebuildOrderButtons(ButtonLayout shape, const QString& saveText, const QString& payText, bool busy);
    void onSearchChanged(const QString& text);
    void onItemTap(const RowMap& item);
    void onMiscTap();
    QCoro::Task<> openMisc();
    void openTabInfoOnPhone();
    // Reads what the order stored and opens the tab information dialog with it.
    QCoro::Task<> openTabInfo();
    void popIfOnTop();
    QCoro::Task<> chooseOrderType(QString type);
    QCoro::Task<> syncEdit();
    QCoro::Task<> pressTabletSave();
    QCoro::Task<> pressTabletPay();
    QCoro::Task<> pressPhoneSave();
    QString currentTableUuid() const;
    PlainItemContext itemContext() const;
    CartLineRow::Options cartLineOptions() const;
    CartActionContext actionContext();
    bool prePaid() const;

    OrderEntryServices& services_;
    OrderEntryArgs args_;
    OrderLayout layout_;
    MenuListController& menu_;
    bool closing_ = false;
    QTimer searchDebounce_;
    QLineEdit* search_ = nullptr;
    QToolButton* clear_ = nullptr;
    QScrollArea* categoryScroll_ = nullptr;
    QWidget* detail_ = nullptr;
    MenuArea* menuArea_ = nullptr;
    QLabel* noMenu_ = nullptr;
    CartLineList* cartList_ = nullptr;
    TotalsBox* totals_ = nullptr;
    QWidget* buttonRow_ = nullptr;
    QLabel* kotNote_ = nullptr;
    QString buttonsKey_;
    QLabel* strip_ = nullptr;
    QLabel* stripEdit_ = nullptr;
    QWidget* stripSpacer_ = nullptr;
    QPushButton* tabName_ = nullptr;
    QPushButton* editButton_ = nullptr;
    QPushButton* tokenChip_ = nullptr;
    QPushButton* cartBar_ = nullptr;
    QLabel* cartCount_ = nullptr;  // the bar's badge: the number of cart lines
    QPushButton* first_ = nullptr;
    QPushButton* pay_ = nullptr;
    QPushButton* closeTab_ = nullptr;
    QString loadedCategory_;
    QString loadedOrderType_;
    int loadedMenuSize_ = -1;
    RowMaps categoryRows_;
    // The screen's search for kitchen displays, while it runs.
    std::shared_ptr<void> displayScan_;
    int buildCount_ = 0;
};

// The phone's menu page and its cart page: the order screen in those layouts.
class MenuMobileScreen : public MenuScreen {
public:
    MenuMobileScreen(OrderEntryServices& services, OrderEntryArgs args, QWidget* parent = nullptr)
        : MenuScreen(services, std::move(args), OrderLayout::phoneMenu, parent)
    {
    }
};
class CartMobileScreen : public MenuScreen {
public:
    CartMobileScreen(OrderEntryServices& services, OrderEntryArgs args, QWidget* parent = nullptr)
        : MenuScreen(services, std::move(args), OrderLayout::phoneCart, parent)
    {
    }
};

// The order screen's routes (an empty order opened by name, for the start and tests): the tablet
// layout, and the phone's menu page.
void registerOrderEntryScreens(std::shared_ptr<OrderEntryServices> services);

}  // namespace tabrune::order_entry
