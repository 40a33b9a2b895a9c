#pragma once
// Outside delivery platforms: the providers assigned to the restaurant and the menus they
// sell, downloaded from the back office and stored in DeliveryProviderTable and
// DeliveryProviderMenuItemTable for the order screens. Only when the restaurant allows outside
// delivery providers on the till (posAllowedThirdPartyDeliveryProvider).
//
// The down-sync uses it in two halves: `download` reads both lists and writes nothing; `write`
// puts them in place inside the caller's transaction. `sync` does both on its own.

#include "core/database/db_result.h"
#include "core/database/sqlite_connection.h"
#include "data/repositories/delivery_provider_repository.h"
#include "domain/entities/delivery/delivery_provider_model.h"
#include "domain/entities/venue/restaurent_detail_model.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace tabrune::sync {

struct ProviderDownload {
    bool enabled = false;  // false: nothing was asked and nothing is to be written
    QString error;         // why the provider list could not be had (nothing to write); empty when it could
    std::vector<records::delivery::DeliveryProviderModel> providers;
    // False when the menu list could not be had: the providers are stored without menus and
    // the stored menu rows stay as they were.
    bool menusRead = false;
    std::vector<records::delivery::DeliveryProviderMenuModel> menus;

    bool ok() const { return error.isEmpty(); }
};

class DeliveryProviderSyncService {
public:
    // The gate of the restaurant's detail as the cart and menu controller holds it.
    static bool isEnabled(const records::venue::RestaurentDetailModel& detail);
    // The gate as stored in restaurent_Detail; false when nothing is stored or it does not read.
    static QCoro::Task<bool> isEnabledFromDb();
    // The gate of a restaurant-detail JSON text; false when it does not read.
    static bool isEnabledIn(const QString& restaurantDetailJson);

    // Downloads the provider list and then the provider menus. With `enabled` false nothing is
    // asked. A refused or unreadable provider list is an error naming the list; a refused or
    // unreadable menu list only leaves `menusRead` false.
    static QCoro::Task<ProviderDownload> download(QWidget* context, bool enabled);
    // Replaces the providers with the download and, when the menus were read, the menu rows,
    // attaching each menu to its providers; does nothing for a closed gate or an unread
    // provider list. Inside the caller's transaction.
    static DbStatus write(SqliteConnection& c, const ProviderDownload& download);

    // Download and write in one transaction of its own: true when the providers were stored.
    static QCoro::Task<bool> sync(QWidget* context);

    // One row per item placement: the menu, its top-level category and the innermost
    // sub-category that holds the item, depth first; a menu id shared by several providers is
    // read once.
    static std::vector<data::DeliveryProviderMenuRow> flattenMenus(
        const std::vector<records::delivery::DeliveryProviderMenuModel>& menus);
};

}  // namespace tabrune::sync
