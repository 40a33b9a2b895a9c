/*
 * Answers small questions about the till and the sellable menu from the controller's observable
 * values, and forwards catalog and cache work to two helper services. Each helper is created on
 * first use, gets a reference to this controller, and lives as long as it does. The forwarding
 * methods hold no logic of their own.
 */
#include "features/menu/menu_list_controller.h"

#include "core/di/container.h"
#include "features/menu/catalog_service.h"
#include "features/menu/local_cache_loader.h"

#include <QSet>

namespace tabrune {

// Constructor and destructor are defined here because the unique_ptr members need the full service
// types, which the header only forward-declares.
MenuListController::MenuListController() = default;
MenuListController::~MenuListController() = default;

MenuListController& MenuListController::shared()
{
    return *Container::instance().findOrCreate<MenuListController>();
}

bool MenuListController::isCaptainTill() const
{
    return tillDeviceType.get().compare(QStringLiteral("NoSettlement"), Qt::CaseInsensitive) == 0;
}

void MenuListController::setListView(bool listView)
{
    // The three values describe one choice and have to agree: true gives index 1 and "List", false
    // gives index 0 and "Tables", which are also the starting values.
    isListView.set(listView);
    homeViewIndex.set(listView ? 1 : 0);
    homeViewMode.set(listView ? QStringLiteral("List") : QStringLiteral("Tables"));
}

RowMaps MenuListController::sellableItems() const
{
    const QSet<QString>& providerItems = thirdPartyItemUuids.get();
    // An empty item set counts as not known yet, so the whole menu is returned rather than
    // nothing.
    if (thirdPartyProviderUuid.get().isEmpty() || providerItems.isEmpty())
        return menuItems.get();
    RowMaps sellable;
    for (const RowMap& row : menuItems.get())
        if (providerItems.contains(row.value(QStringLiteral("uuid")).toString()))
            sellable.push_back(row);
    return sellable;
}

// Categories keep the order in which their titles first appear, and sortOrder comes from that
// first row. Titles are trimmed before they are compared, so " Pizza" and "Pizza" give one
// category, "dp::Pizza"; case still matters, and rows with a blank title are skipped.
RowMaps MenuListController::thirdPartyCategories() const
{
    RowMaps categories;
    QSet<QString> seen;
    for (const RowMap& row : thirdPartyMenuRows.get()) {
        const QString title = row.value(QStringLiteral("categoryTitle")).toString().trimmed();
        if (title.isEmpty() || seen.contains(title))
            continue;
        seen.insert(title);
        categories.push_back(RowMap{{QStringLiteral("uuid"), QStringLiteral("dp::") + title},
                                    {QStringLiteral("title"), title},
                                    {QStringLiteral("sortOrder"), row.value(QStringLiteral("categorySequence"))}});
    }
    return categories;
}

CatalogService& MenuListController::catalog()
{
    if (!catalog_)
        catalog_ = std::make_unique<CatalogService>(*this);
    return *catalog_;
}

LocalCacheLoader& MenuListController::localCache()
{
    if (!localCache_)
        localCache_ = std::make_unique<LocalCacheLoader>(*this);
    return *localCache_;
}

QCoro::Task<records::menu::MenuDownload> MenuListController::getMenuDetails(QWidget* context)
{
    return catalog().getMenuDetails(context);
}

QCoro::Task<> MenuListController::menuUpdate() { return catalog().menuUpdate(); }

QCoro::Task<bool> MenuListController::showSyncMenuIfNeeded(QString leadIn)
{
    return catalog().showSyncMenuIfNeeded(std::move(leadIn), beforeSyncMenuPrompt);
}

void MenuListController::searchMenuItems() { catalog().searchMenuItems(); }

// These hand back the service's own task instead of awaiting it, so the helper is created, if
// needed, during the call itself.
QCoro::Task<> MenuListController::getRestaurantDetail() { return localCache().getRestaurantDetail(); }
QCoro::Task<> MenuListController::loadCurrencySymbol() { return localCache().loadCurrencySymbol(); }
QCoro::Task<DbStatus> MenuListController::loadTaxes() { return localCache().loadTaxes(); }
QCoro::Task<DbStatus> MenuListController::preloadItemData() { return localCache().preloadItemData(); }
QCoro::Task<> MenuListController::loadMenuCategoriesFromDb() { return localCache().loadMenuCategoriesFromDb(); }
QCoro::Task<DbStatus> MenuListController::getMenuBuilderValue() { return localCache().getMenuBuilderValue(); }
QCoro::Task<> MenuListController::getPrinterDetail() { return localCache().getPrinterDetail(); }
QCoro::Task<> MenuListController::getSurchargeDetail() { return localCache().getSurchargeDetail(); }

}  // namespace tabrune
