#pragma once
// The till's order-entry screen for one open order: categories and items on the left, the cart
// panel with its header, lines, totals and order buttons on the right.

#include "features/order_entry/cart_actions.h"
#include "features/order_entry/order_entry_hooks.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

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

class MenuScreen : public QWidget {
    Q_OBJECT
public:
    explicit MenuScreen(OrderEntryArgs args, QWidget* parent = nullptr);
    ~MenuScreen() override;
    // Off in tests that fill the controller themselves.
    static inline bool startsByItself = true;

    const OrderEntryArgs& args() const { return args_; }
    // Loads the menu and the open order (the start after the first frame); tests await it.
    QCoro::Task<> start();
    // The close routine: at most one runs at a time.
    QCoro::Task<> closeMenu();
    bool isClosing() const { return closing_; }

    // For tests, the benchmark and the gallery.
    MenuArea* menuArea() const { return menuArea_; }
    CartLineList* cartList() const { return cartList_; }
    TotalsBox* totals() const { return totals_; }
    QLineEdit* searchField() const { return search_; }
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

private:
    QWidget* buildTopBar();
    QWidget* buildCartPanel();
    void rebuildCategories();
    void refreshMenuArea();
    void refreshCart();
    void refreshHeader();
    void refreshFooter();
    void rebuildOrderButtons(ButtonLayout shape, const QString& saveText, const QString& payText, bool busy);
    void onSearchChanged(const QString& text);
    void onItemTap(const RowMap& item);
    void onMiscTap();
    QCoro::Task<> loadCategory(QString uuid);
    QCoro::Task<> chooseOrderType(QString type);
    QCoro::Task<> syncEdit();
    QCoro::Task<> pressSave();
    QCoro::Task<> pressPay();
    QString currentTableUuid() const;
    PlainItemContext itemContext() const;
    CartActionContext actionContext();

    OrderEntryArgs args_;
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
    QPushButton* tabName_ = nullptr;
    QPushButton* editButton_ = nullptr;
    QPushButton* tokenChip_ = nullptr;
    QString loadedCategory_;
    QString loadedOrderType_;
    int loadedMenuSize_ = -1;
    RowMaps categoryRows_;
};

// The phone's order-entry page: the menu side with a category strip and the "Add to Cart" bar.
class MenuMobileScreen : public QWidget {
    Q_OBJECT
public:
    explicit MenuMobileScreen(OrderEntryArgs args, QWidget* parent = nullptr);
    QCoro::Task<> start();
    MenuArea* menuArea() const { return menuArea_; }
    QPushButton* addToCartBar() const { return cartBar_; }
    QPushButton* tokenChipButton() const { return tokenChip_; }
    QPushButton* editButton() const { return edit_; }
    void tapCategory(int indexInControllerList);
    // The back key: saves an order with lines (not awaited) and pops the page.
    void back();

private:
    void rebuildCategories();
    void refreshMenuArea();
    void refreshBar();
    QCoro::Task<> loadCategory(QString uuid);
    OrderEntryArgs args_;
    MenuListController& menu_;
    QScrollArea* categoryStrip_ = nullptr;
    MenuArea* menuArea_ = nullptr;
    QPushButton* cartBar_ = nullptr;
    QPushButton* tokenChip_ = nullptr;
    QPushButton* edit_ = nullptr;
    QString loadedCategory_;
    QString loadedOrderType_;
    RowMaps categoryRows_;
};

// The phone's cart page over the menu page: header, lines, totals, "Save"/"Delete", "Pay" and
// "Close Tab".
class CartMobileScreen : public QWidget {
    Q_OBJECT
public:
    CartMobileScreen(QString customerName, QString orderId, QString tableNumber, QString tableUuid, QString userUuid,
                     QWidget* parent = nullptr);
    QCoro::Task<> start();
    CartLineList* cartList() const { return cartList_; }
    TotalsBox* totals() const { return totals_; }
    QList<QPushButton*> buttons() const;
    QString stripTitle() const;
    QCoro::Task<> pressSave();
    QCoro::Task<> pressCloseTab();
    QCoro::Task<> pressPay();
    void pressDelete();
    void back();

private:
    void refresh();
    void close();
    OrderEntryArgs args_;
    MenuListController& menu_;
    CartLineList* cartList_ = nullptr;
    TotalsBox* totals_ = nullptr;
    QLabel* strip_ = nullptr;
    QWidget* tabBar_ = nullptr;
    QPushButton* tabChip_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* tokenChip_ = nullptr;
    QPushButton* first_ = nullptr;
    QPushButton* pay_ = nullptr;
    QPushButton* closeTab_ = nullptr;
};

// Registers the order-entry routes (an empty order opened by name, for the start and tests).
void registerOrderEntryScreens();

}  // namespace tabrune::order_entry
