#pragma once
// The cart and menu controller: the one object that holds the open order while staff work on
// it, the menu they pick from, and the store's settings the order screens read. Screens rebuild
// from its observable values; services of the order, sign-in, cash-up and account areas read
// and write them directly. One instance per process, found through the container:
// `MenuListController::shared()` returns the registered one or registers a new one.

#include "core/database/db_result.h"
#include "core/reactive/observable.h"
#include "domain/entities/catalog/surcharge_model.h"
#include "domain/entities/catalog/tax_model.h"
#include "domain/entities/menu/menu_details.h"
#include "domain/entities/order/modifications.h"
#include "domain/entities/print/printer_model.h"
#include "domain/entities/venue/restaurent_detail_model.h"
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

using RowMap = QVariantMap;
using RowMaps = QList<QVariantMap>;

class MenuListController {
public:
    MenuListController();
    ~MenuListController();
    MenuListController(const MenuListController&) = delete;
    MenuListController& operator=(const MenuListController&) = delete;

    // The registered controller, or a new one registered now.
    static MenuListController& shared();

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

private:
    std::unique_ptr<CatalogService> catalog_;
    std::unique_ptr<LocalCacheLoader> localCache_;
};

}  // namespace tabrune
