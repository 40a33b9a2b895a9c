#pragma once
// Outside delivery providers and the menus they sell: the provider list, which menu each
// provider uses, the placement of items in those menus, and the item list of one category of
// a provider's menu for the order-entry screen.

#include "core/database/database_helper.h"
#include "domain/entities/delivery/delivery_provider_model.h"

#include <optional>
#include <vector>

namespace tabrune::data {

// One placement of an item in a provider's menu, as the delivery-provider sync flattens it.
struct DeliveryProviderMenuRow {
    QString menuId;
    QString itemUuid;
    QString categoryTitle;
    QString subCategoryTitle;  // empty for an item placed directly in the top-level category
    std::optional<qint64> categorySequence;
    std::optional<qint64> subCategorySequence;
    std::optional<qint64> itemSequence;
};

class DeliveryProviderRepository {
public:
    explicit DeliveryProviderRepository(DatabaseHelper& helper) : helper_(helper) {}

    // Puts the providers in place of the stored ones in one transaction; providers without a
    // uuid are skipped. Every provider is left without a menu until `attachMenuToProviders`.
    QCoro::Task<DbStatus> replaceProviders(std::vector<records::delivery::DeliveryProviderModel> providers);
    // Gives each provider named by a menu (matched on the trimmed, lower-cased title) that
    // menu's id and title; all in one transaction. The number of providers changed.
    QCoro::Task<DbResult<qint64>> attachMenuToProviders(std::vector<records::delivery::DeliveryProviderMenuModel> menus);
    // Puts the menu rows in place of the stored ones in one transaction.
    QCoro::Task<DbStatus> replaceMenuRows(std::vector<DeliveryProviderMenuRow> rows);

    // The same three writes inside the caller's transaction (they open none of their own).
    static DbStatus replaceProvidersIn(SqliteConnection& c,
                                       const std::vector<records::delivery::DeliveryProviderModel>& providers);
    static DbResult<qint64> attachMenuToProvidersIn(SqliteConnection& c,
                                                    const std::vector<records::delivery::DeliveryProviderMenuModel>& menus);
    static DbStatus replaceMenuRowsIn(SqliteConnection& c, const std::vector<DeliveryProviderMenuRow>& rows);

    QCoro::Task<DbResult<DbRows>> getProviders();
    // The provider's menu id (none when it has none), inside the caller's job.
    static DbResult<std::optional<QString>> menuIdForProvider(SqliteConnection& c, const QString& providerUuid);
    // The provider's menu rows of items the till knows, in menu order (missing sequences last).
    QCoro::Task<DbResult<DbRows>> providerMenuRows(QString providerUuid);
    QCoro::Task<DbResult<qint64>> providerItemCount(QString providerUuid);
    QCoro::Task<DbResult<std::optional<QString>>> providerUuidForTitle(QString title);

    // The items of the provider category `categoryKey` ("dp::" + title): copies of the item
    // rows of `allItems` in the order of `menuRows`, with the group heading and sequences set.
    static DbRows providerMenuItems(const QString& categoryKey, const DbRows& allItems, const DbRows& menuRows);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
