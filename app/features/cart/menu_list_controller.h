#pragma once
// The cart and menu controller: the one object that holds the open order while staff work on
// it, the menu they pick from, and the store's settings the order screens read. Screens rebuild
// from its observable values; services of the order, sign-in, cash-up and account areas read
// and write them directly. The start order builds it with its ports (`CartPorts`) at each start
// and hands it (or a source of the running start's, to what outlives a start) to the areas it
// builds.

#include "core/database/db_result.h"
#include "core/reactive/observable.h"
#include "domain/entities/catalog/surcharge_model.h"
#include "domain/entities/catalog/tax_model.h"
#include "domain/entities/menu/menu_details.h"
#include "domain/entities/order/modifications.h"
#include "domain/entities/print/printer_model.h"
#include "domain/entities/venue/restaurent_detail_model.h"
#include "features/cart/cart_line.h"
#include "features/cart/cart_totals.h"
#include "features/cart/order_actions_service.h"
#include "features/cart/order_ports.h"
#include "shared/ui/input_builders.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tabrune {

class CatalogService;
class LocalCacheLoader;

using records::menu::CategoryDetail;
using records::ModificationGroup;
using records::catalog::SurchargeModel;
using records::catalog::TaxModel;
using records::print::PrinterModel;
using records::venue::RestaurentDetailModel;


// What the order screen hands over when it opens an order.
struct OpenOrderRequest {
    QString customerName;
    QString cookingInstruction;
    QString tableUuid;
    QString orderId;
    qint64 covers = 0;
    QString tableTitle;
    QString undoSettlement;
    QString mobileNumber;
    QString tableInstruction;
};

// The order's header a tap on a menu item carries to the item dialog (stored with the order's
// first line).
struct ItemTapHeader {
    QString userUuid;
    QString tableUuid;
    QString customerName;
    qint64 covers = 0;
    QString tableInstruction;
    QString cookingInstruction;
    QString mobileNumber;
};

// Opens the item dialog of a tapped menu item and completes when it has closed (the dialog
// stores the line). The order screen hands it in: the dialogs belong to the item-entry area.
using ItemDialogOpener = std::function<QCoro::Task<DbStatus>(QWidget* context, RowMap item, ItemTapHeader header)>;

// A tap on a menu item of the order screen.
struct MenuItemTap {
    RowMap item;
    ItemTapHeader header;
    bool undoSettlement = false;  // the order was reopened by undoing its settlement
    QString screenOrderId;        // becomes the open order when the cart has none (empty: left as it is)
};

class MenuListController {
public:
    // A controller without neighbours: the cart reads its lines from the local store and each
    // action that needs a port reports that it has none.
    MenuListController();
    // The controller with the ports its order actions use, for its whole life.
    explicit MenuListController(CartPorts ports);
    ~MenuListController();
    // Expires with this controller: a step that awaits holds it and, once resumed, touches the
    // controller only while it has not expired (a new session or a test may replace it).
    std::weak_ptr<int> liveness() const { return lifetime_; }
    MenuListController(const MenuListController&) = delete;
    MenuListController& operator=(const MenuListController&) = delete;

    // A captain till takes no payment ("NoSettlement", any case).
    bool isCaptainTill() const;

    // Selects the floor view (false) or the list view (true) of the tables screen.
    void setListView(bool listView);

    // The menu items that may be sold in the open order: with a delivery provider chosen and
    // its item list known, only the provider's items; otherwise every menu item.
    RowMaps sellableItems() const;
    // The categories of the chosen provider's menu: one per category title ("dp::" + title).
    RowMaps thirdPartyCategories() const;

    // ---- the catalog (CatalogService) ----
    QCoro::Task<records::menu::MenuDownload> getMenuDetails(QWidget* context);
    QCoro::Task<> menuUpdate();
    QCoro::Task<bool> showSyncMenuIfNeeded(QString leadIn);
    void searchMenuItems();
    // Runs before the menu-sync prompt opens (the online/offline switch closes its notice).
    std::function<void()> beforeSyncMenuPrompt;

    // ---- the local caches (LocalCacheLoader) ----
    QCoro::Task<> getRestaurantDetail();
    QCoro::Task<> loadCurrencySymbol();
    QCoro::Task<DbStatus> loadTaxes();
    QCoro::Task<DbStatus> preloadItemData();
    QCoro::Task<> loadMenuCategoriesFromDb();
    QCoro::Task<DbStatus> getMenuBuilderValue();
    QCoro::Task<> getPrinterDetail();
    QCoro::Task<> getSurchargeDetail();

    CatalogService& catalog();
    LocalCacheLoader& localCache();
    OrderActionsService& orderActions();
    CartTotalsService& cartTotals();
    CartMathService& cartMath();

    // ---- the neighbours of the order actions (given at construction) ----
    const CartPorts& ports() const { return ports_; }
    cartport::CartLoaderPort& cartLoader();

    // ---- order rules ----
    // The order types this till may open now: "DineIn", "TakeAway", "HomeDelivery" in that
    // order, each when the store offers it and (on a captain till) allows it post-paid.
    QStringList availableOrderTypes() const;
    // The first of "TakeAway", "DineIn", "HomeDelivery" available; "TakeAway" when none is.
    QString defaultOrderType() const;
    bool isPrePaidOrder() const;
    // Whether an order of `type` is paid before it is served in a store with `detail`.
    static bool isPrePaidOrderType(const QString& type, const RestaurentDetailModel& detail);
    bool isThirdPartyOrder() const { return !thirdPartyProviderUuid.get().isEmpty(); }
    // Any cart line whose "itemSequenceNo" (absent: 0) is not 0: a line the back office has
    // numbered. A line only punched is placed (`isPlacedItem`) but does not make the order so.
    bool isOrderPlaced() const;
    static bool isPlacedItem(const RowMap& line) { return cartline::isPlaced(line); }
    // "Captain Till:-" on a captain till, "Cashier Till:-" otherwise.
    QString tillNameLabel() const;
    void clearThirdPartyProvider();
    // The cart holds no line of any order: its lines, their titles, tax and sequence numbers.
    void clearCart();
    QCoro::Task<DbStatus> loadThirdPartyMenu(QString providerUuid);
    // Selects the category at `index` (the search text is emptied) and loads its items.
    void handleTap(int index, QString title);
    // Copies the signed-in employee's uuid and name from the session.
    void takeEmployeeFromSession();
    // A tap on a menu item on the phone: refused with "Add Item is not allowed in Undo Settlement
    // Order" in an order reopened by undoing its settlement; an order closed on another till is
    // refused next (the check shows its own dialog); otherwise the item dialog of `openDialog`
    // (none: nothing is added and the failure is reported and answered).
    QCoro::Task<DbStatus> menuItemTap(QWidget* context, MenuItemTap tap, ItemDialogOpener openDialog);
    // The same tap on the till's own window: the add-item dialog opens without asking about an
    // order closed elsewhere (its Add asks, as every add does).
    QCoro::Task<DbStatus> showItemDialog(QWidget* context, MenuItemTap tap, ItemDialogOpener openDialog);
    // The condiments stored for a menu item.
    static QCoro::Task<DbResult<QStringList>> getCondimentListForItem(QString itemUuid);
    // Opens the payment screen of the open order with the screen's undo-settlement text.
    void navigateToPaymentScreen(QString undoSettlement);
    // The kitchen display document of the open order's lines not yet sent (marks them sent as
    // it builds); an empty object when there is nothing to send.
    QCoro::Task<cartport::Json> kdsOrderJson(QString orderId);
    // Releases what the controller holds for its order screens when the start drops it.
    void onClose();
    // Loads the opened order's header and its cart; failures are reported, never thrown.
    QCoro::Task<> getUserDetails(OpenOrderRequest request);
    static QStringList parseCondimentList(const QVariant& stored);
    // Adds `amount` to `target` and keeps the result to the cent.
    static void updateCustomizationPrice(Observable<double>& target, double amount);

    // ---- the cart and its totals ----
    // Reloads the open order's cart (`cartItems`, `cartTaxTotal`, `cartSurchargeTotal`,
    // `billTotal`). The order id is taken now; a reload that finishes after another order was
    // opened is dropped.
    QCoro::Task<DbStatus> fetchCartData();
    // Reloads the cart of `orderId` and applies it only while that order is still open.
    QCoro::Task<DbResult<cartport::CartSnapshot>> fetchCartDataFor(QString orderId);
    // Puts a loaded cart in place when it belongs to the open order; false otherwise.
    bool applyCart(const cartport::CartSnapshot& snapshot);
    double getItemTotalCartAmount() const;
    double calculateItemTotalCartAmount() const;
    double calculateSurchargeAmount();
    // `cartTotal` = `cartTaxTotal` + the item total.
    void updateCartTotal();
    double calculateSurcharge(double amount, std::optional<qint64> qty = std::nullopt);
    double calculateAmountWithSurchargeTax(double amount);
    double assignAmountWithSurchargeTax(double amount);

    // ---- the order actions (OrderActionsService) ----
    QCoro::Task<> payTap(bool onBackPress, QString buttonAction, std::optional<QString> undoSettlement,
                         bool isPrePaid = false, bool settleDirectly = false);
    QCoro::Task<> sendOrderUpdateToKds(QString orderId,
                                       cartport::KdsLogAction kdsAction = cartport::KdsLogAction::itemVoid);
    QCoro::Task<DbStatus> deleteOrderRecords(QString orderId, bool announceCancel);
    QCoro::Task<> syncOrderDetailsChange(bool isPrePaid);
    QCoro::Task<> printMovedToOrdersKot();
    QCoro::Task<> syncVoidsOnClose();
    QCoro::Task<bool> printVoidedItemsKotOnClose();
    QCoro::Task<DbResult<MenuCloseOutcome>> cleanupOnClose();
    void scheduleSetDialog(QWidget* context, QString orderId, bool isPrePaid = false, QString undoSettle = {});

    Observable<QList<TaxModel>> taxList;
    Observable<QList<TaxModel>> miscSelectedTaxes;
    bool syncMenuPromptOpen = false;
    TextController cancelNoteController;
    Observable<QString> tillDeviceType;
    Observable<QString> holidaySurchargeId;
    Observable<QString> tillName;
    Observable<QString> serverDeviceId;
    Observable<bool> isUndoSettlement{false};
    Observable<bool> scrollCartToEnd{true};
    Observable<bool> isListView{false};
    Observable<int> homeViewIndex{0};
    Observable<QString> homeViewMode{QStringLiteral("Tables")};
    Observable<std::optional<QDateTime>> scheduleDateTime;
    Observable<QList<SurchargeModel>> surchargeList;
    Observable<QList<PrinterModel>> printerList;
    Observable<QStringList> kdsDevices;
    Observable<QString> tableTitle;
    Observable<QString> employeeUuid;
    Observable<QString> employeeName;
    Observable<QString> orderType;
    Observable<QString> defaultPrinterIp;
    Observable<RestaurentDetailModel> restaurantDetail;
    Observable<QString> thirdPartyProviderUuid;
    Observable<QString> thirdPartyProviderName;
    Observable<RowMaps> deliveryProviders;
    Observable<QSet<QString>> thirdPartyItemUuids;
    Observable<RowMaps> thirdPartyMenuRows;
    Observable<bool> isOrderScheduled{false};
    Observable<bool> isPack{false};
    Observable<RowMaps> miscPrinterOptions;
    Observable<QStringList> miscSelectedPrinterIds;
    Observable<bool> scheduleChosen{false};
    Observable<RowMaps> menuItems;
    Observable<RowMaps> menuCategoryRows;
    Observable<int> selectedCategoryIndex{0};
    Observable<QString> currencySymbol;
    Observable<QString> currencyCode;
    Observable<QStringList> dietLabels;
    // The item dialog's note as last typed: kept between openings (the dialog empties only its
    // field when it opens); its clear icon shows while this holds text.
    Observable<QString> noteMirror;
    Observable<QStringList> removedIngredients;
    Observable<double> cartTotal{0.0};
    Observable<int> unitSubdivision{100};
    Observable<QString> customerName;
    Observable<QString> menuBuilderCheck;
    Observable<QString> cookingInstruction;
    Observable<QString> tableUuid;
    Observable<QString> orderId;
    Observable<QString> defaultTableUuid;
    Observable<QString> openedOrderId;
    QSet<QString> movedToOrderIds;
    Observable<QString> covers;
    Observable<QString> tableInstruction;
    Observable<QString> mobileNumber;
    Observable<QString> tokenNumber;
    Observable<int> orderSno{0};
    Observable<bool> haveHereSelected{true};
    Observable<bool> takeawaySelected{false};
    Observable<int> quantity{1};
    Observable<bool> isLoading{true};
    Observable<bool> isCartLoading{true};
    Observable<QStringList> addedItemTitles;
    Observable<RowMaps> cartItems;
    Observable<QList<CategoryDetail>> categoryList;
    Observable<QString> selectedCategoryUuid;
    Observable<QString> parentTitle;
    Observable<QList<ModificationGroup>> modificationGroups;
    Observable<QString> searchText;
    Observable<RowMaps> searchResults;
    const RowMaps emptySearchResults;
    Observable<QString> serveType;
    Observable<double> cartTaxTotal{0.0};
    Observable<double> cartSurchargeTotal{0.0};
    Observable<double> cartDiscountAmount{0.0};
    Observable<double> billTotal{0.0};
    Observable<double> price{0.0};
    Observable<double> amountWithSurchargeTax{0.0};
    Observable<double> customizationPrice{0.0};
    // True at rest; false while a kitchen ticket run prints, so two runs never overlap.
    Observable<bool> kotGate{true};

private:
    QCoro::Task<DbStatus> openTappedItem(QWidget* context, MenuItemTap tap, ItemDialogOpener openDialog,
                                         bool askClosedElsewhere);
    void takeOrderRowTexts(const DbRow& row);
    void takeStoredToken(const QString& stored, const QString& id);

    std::unique_ptr<CatalogService> catalog_;
    std::unique_ptr<LocalCacheLoader> localCache_;
    std::unique_ptr<OrderActionsService> orderActions_;
    std::unique_ptr<CartTotalsService> cartTotals_;
    std::unique_ptr<CartMathService> cartMath_;
    std::shared_ptr<cartport::CartLoaderPort> localCartLoader_;
    CartPorts ports_;
    // Expires with the controller: a cart load that resumes after the controller was replaced
    // (a new session, a test's fresh controller) touches nothing.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace tabrune
