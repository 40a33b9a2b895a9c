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

private:
    MenuListController& owner_;
    DatabaseHelper& database_;
};

}  // namespace tabrune
