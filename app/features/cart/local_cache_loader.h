#pragma once
// Fills the cart and menu controller from the local database: the store's profile and
// settings, the currency, the taxes, the menu items and categories, the categories shown on the
// order screen, the menu-builder setting, the printers and the holiday surcharges. It never
// calls the back office and holds nothing but its owner.

#include "core/database/db_result.h"

#include <QCoro/QCoroTask>

namespace tabrune {

class DatabaseHelper;
class MenuListController;

class LocalCacheLoader {
public:
    explicit LocalCacheLoader(MenuListController& owner);
    LocalCacheLoader(MenuListController& owner, DatabaseHelper& database);

    // These report their failures ("LocalCacheLoader.<name>", recoverable) and return normally.
    QCoro::Task<> getRestaurantDetail();
    QCoro::Task<> loadCurrencySymbol();
    QCoro::Task<> loadMenuCategoriesFromDb();
    QCoro::Task<> getPrinterDetail();
    QCoro::Task<> getSurchargeDetail();
    // These leave a database failure to the caller; the fields keep their values then.
    QCoro::Task<DbStatus> loadTaxes();
    QCoro::Task<DbStatus> preloadItemData();
    QCoro::Task<DbStatus> getMenuBuilderValue();

    // What a category tap prepares, started without waiting: the menu's items and categories are
    // read first when the controller holds no item yet. The category's own items and those of
    // its sub-categories are then counted (a debug line only).
    QCoro::Task<> fetchDataBasedOnCategoryUuid(QString categoryUuid);
    // The same for a sub-category, by its parent category's uuid: the items placed under it.
    QCoro::Task<> fetchDataBasedOnSubCategoryUuid(QString parentCategoryUuid);

private:
    QCoro::Task<> fetchCategoryItems(QString categoryUuid, bool withSubCategories);


    MenuListController& owner_;
    DatabaseHelper& database_;
};

}  // namespace tabrune
