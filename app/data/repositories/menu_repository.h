#pragma once
// The till's local copy of the restaurant's menu: the text form of a downloaded item's
// "itemTable" row (which the menu step of the down-sync writes, the one writer of that table:
// `sync::writeMenuTables`), the course list in "MenuStructure", the reads that fill the cart and
// menu controller, and the item list of one category for the order-entry screen.

#include "core/database/database_helper.h"
#include "domain/entities/menu/menu_details.h"
#include "domain/entities/menu/menu_structure.h"
#include "domain/entities/catalog/surcharge_model.h"
#include "domain/entities/catalog/tax_model.h"

#include <vector>

namespace tabrune::data {

// The titles of the category and sub-category an order line of an item names.
struct ItemCategoryTitles {
    QString parent;
    QString sub;
};

class MenuRepository {
public:
    // The key prefix of a category of an outside delivery provider's menu.
    static inline const QString kProviderCategoryPrefix = QStringLiteral("dp::");

    explicit MenuRepository(DatabaseHelper& helper) : helper_(helper) {}

    // Puts the courses in place of the stored ones (blank uuids skipped; a later course with
    // the same uuid wins); all or nothing.
    QCoro::Task<DbStatus> replaceMenuStructure(std::vector<records::menu::MenuStructure> courses);

    // The top-level categories, with defaults filled in (`withDefaults`) or as stored.
    QCoro::Task<DbResult<std::vector<records::menu::CategoryDetail>>> getCategoryDetails(bool withDefaults);
    // The top-level categories as stored, as the cart's category bar takes them.
    QCoro::Task<DbResult<std::vector<records::menu::CategoryDetail>>> getCategoryDetails11() { return getCategoryDetails(false); }

    QCoro::Task<DbResult<DbRows>> getAllItems();
    QCoro::Task<DbResult<DbRows>> getAllCategories();
    QCoro::Task<DbResult<DbRows>> getAllCurrencyDetails();
    QCoro::Task<DbResult<DbRows>> getRestaurantDetails();
    QCoro::Task<DbResult<std::vector<records::catalog::TaxModel>>> getTaxList();
    QCoro::Task<DbResult<std::vector<records::catalog::SurchargeModel>>> getSurcharges();
    // The first menuBuilderTable row's flag ("" when NULL); "false" when there is none.
    QCoro::Task<DbResult<QString>> getMenuBuilderFlag();
    // The titles of the item's own category and sub-category (the "categoryTable" rows of its
    // row's "parentCategoryUuid" and "subCategoryUuid"), whatever category the screen shows; where
    // the table holds no row of such a uuid (the menu builder's layout keeps its own categories),
    // those of the builder category and sub-category the item is placed under ("parentCategory",
    // "childCategory"). Empty when none is found.
    QCoro::Task<DbResult<ItemCategoryTitles>> categoryTitlesOfItem(DbRow itemRow);
    // The same inside a caller's job.
    static DbResult<ItemCategoryTitles> categoryTitlesOfItemIn(SqliteConnection& connection, const DbRow& itemRow);

    // The text forms of an item row, used by the menu step of the down-sync (the writer of
    // "itemTable"), its benchmark and tests.
    static DbValues itemRow(const records::menu::ItemDetail& item, const std::vector<records::menu::TaxDetail>& taxes,
                            const QHash<QString, const records::menu::ItemCustomizationDetail*>& groups);
    // Puts the downloaded items into `rows` (the "itemTable" rows the menu step writes), one row
    // per item uuid in the order first met. A later item of a uuid already met sets only what an
    // update of a stored item writes (texts, type, categories, image, price, taxes, option groups,
    // preparation time, variations, course, kitchen exclusions); its prices per service type,
    // tags, printers and the other columns written once stay those of the first. Items without
    // a uuid are left out; an item without its all-time flag is an error.
    static DbStatus insertMenuItems(const std::vector<records::menu::ItemDetail>& items,
                                    const std::vector<records::menu::TaxDetail>& taxes,
                                    const QHash<QString, const records::menu::ItemCustomizationDetail*>& groups,
                                    std::vector<DbValues>& rows);
    static QHash<QString, const records::menu::ItemCustomizationDetail*> indexGroups(
        const std::vector<records::menu::ItemCustomizationDetail>& groups);

    // The items the order-entry grid shows under `categoryKey`, each a copy of its item row
    // with "headerTitle", "sortOrder", "itemSequenceNo" and the category title added. Works on
    // the controller's lists only: `sellableItems` (the items that may be sold now),
    // `categories` (the category rows) and, for a provider category ("dp::" + title),
    // `allItems` and the chosen provider's menu rows.
    static DbRows getMenuItemsByCategoryUuid(const QString& categoryKey, const DbRows& sellableItems,
                                             const DbRows& categories, bool menuBuilder, const DbRows& allItems = {},
                                             const DbRows& providerMenuRows = {});

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
