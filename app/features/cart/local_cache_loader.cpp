/*
 * Copies the locally stored profile, currency, taxes, menu, printers and surcharges from the
 * database into the owner's observable fields. A loader writes its fields only after its reads
 * succeeded, so a failed read leaves the earlier values in place. Failures take two ways: some
 * loaders catch and report them and tell the caller nothing, while others return a DbStatus that
 * the caller has to check. Loading the currency and the categories also holds the owner's
 * isLoading flag until the work ends.
 */
#include "features/cart/local_cache_loader.h"

#include "core/database/database_helper.h"
#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "data/repositories/menu_repository.h"
#include "data/repositories/printer_health_repository.h"
#include "features/cart/menu_list_controller.h"

#include <QLoggingCategory>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcLocalCache, "tabrune.localcache")

namespace tabrune {

using data::MenuRepository;
using data::PrinterRepository;

namespace {

QString name(const char* column) { return QString::fromLatin1(column); }

void report(const QString& error, const char* operation)
{
    // The operation is typed by hand at each call, so it has to be changed along with a renamed
    // method.
    AppErrors::report(error, {}, QStringLiteral("LocalCacheLoader.") + QLatin1String(operation),
                      ErrorSeverity::recoverable);
}

RowMaps toMaps(const DbRows& rows)
{
    RowMaps maps;
    maps.reserve(static_cast<qsizetype>(rows.size()));
    for (const DbRow& row : rows) {
        // Values are stored under their column names, which is how fetchCategoryItems looks them
        // up later.
        RowMap map;
        for (const auto& [column, value] : row.cells())
            map.insert(column, value.toVariant());
        maps.push_back(map);
    }
    return maps;
}

// Resets the loading flag on every way out.
struct LoadingFlag {
    Observable<bool>& flag;
    explicit LoadingFlag(Observable<bool>& f) : flag(f) { flag.set(true); }
    ~LoadingFlag() { flag.set(false); }
};

}  // namespace

LocalCacheLoader::LocalCacheLoader(MenuListController& owner) : LocalCacheLoader(owner, DatabaseHelper::instance()) {}

LocalCacheLoader::LocalCacheLoader(MenuListController& owner, DatabaseHelper& database)
    : owner_(owner), database_(database)
{
}

QCoro::Task<> LocalCacheLoader::getRestaurantDetail()
{
    try {
        // The repository is a local of the coroutine, so it stays alive across the await on its
        // read.
        MenuRepository store(database_);
        auto read = store.getRestaurantDetails();
        const DbResult<DbRows> rows = co_await std::move(read);
        if (!rows) {
            report(rows.error().message, "getRestaurantDetail");
            co_return;
        }
        // An empty table is no error: nothing is reported and the owner keeps the profile it has.
        if (rows->empty())
            co_return;
        const QString text = rows->front().value(name(db::restaurent_Detail::jsonRestaurentData)).toString();
        const records::venue::RestaurentDetailModel stored =
            records::venue::restaurentDetailModelFromJson(text.toUtf8());
        // A reference to the value the owner holds now, so it must be used before restaurantDetail
        // is set further down.
        const auto& previous = owner_.restaurantDetail.get();
        const auto onOff = [](const records::Flag& flag) { return flag.value_or(false) ? QStringLiteral("on") : QStringLiteral("off"); };
        const auto stamp = [](const records::Whole& at) { return at ? QString::number(*at) : QStringLiteral("none"); };
        qCDebug(lcLocalCache).noquote() << QStringLiteral("profile loaded; dine-in was %1, item images were %2")
                                               .arg(onOff(previous.dineIn), onOff(previous.showImage));
        qCDebug(lcLocalCache).noquote() << QStringLiteral("forced cash-up open at %1, close at %2")
                                               .arg(stamp(stored.cashupForceOpenTimeStamp), stamp(stored.cashupForceCloseTimeStamp));
        // Two to four item tiles per row; anything else shows four.
        const qint64 tiles = stored.posItemTileNumberCount.value_or(0);
        // A missing count reads as 0 and so becomes 4 as well, while 3 is kept. The change goes
        // into a copy for the owner; the stored row is not written.
        const bool tilesFit = tiles >= 2 && tiles <= 4;
        owner_.restaurantDetail.set(
            tilesFit ? stored : stored.copyWith([](auto& profile) { profile.posItemTileNumberCount = 4; }));
    } catch (const std::exception& e) {
        report(QString::fromLocal8Bit(e.what()), "getRestaurantDetail");
    }
}

QCoro::Task<> LocalCacheLoader::loadCurrencySymbol()
{
    // Declared outside the try block, so the flag stays on until a failure has been reported; each
    // way out of the coroutine then switches it off.
    LoadingFlag loading(owner_.isLoading);
    try {
        MenuRepository store(database_);
        auto read = store.getAllCurrencyDetails();
        const DbResult<DbRows> rows = co_await std::move(read);
        if (!rows) {
            report(rows.error().message, "loadCurrencySymbol");
            co_return;
        }
        if (rows->empty())
            co_return;
        namespace col = db::currencyTable;
        // Only the first currency row counts; symbol, subdivision and code all come from it and so
        // belong together.
        const DbRow& first = rows->front();
        owner_.currencySymbol.set(first.value(name(col::currencySymbol)).toString());
        // The fallback is 0, so code that divides by the subdivision has to allow for zero, as
        // LineVariation::fromServer does.
        owner_.unitSubdivision.set(static_cast<int>(first.value(name(col::unitSubdivision)).toInt(0)));
        owner_.currencyCode.set(first.value(name(col::currencyCode)).toString());
    } catch (const std::exception& e) {
        report(QString::fromLocal8Bit(e.what()), "loadCurrencySymbol");
    }
}

QCoro::Task<DbStatus> LocalCacheLoader::loadTaxes()
{
    MenuRepository store(database_);
    auto read = store.getTaxList();
    DbResult<std::vector<records::catalog::TaxModel>> taxes = co_await std::move(read);
    // On an error the earlier tax list stays, whereas a successful read of no taxes empties it.
    // Nothing is caught here, so an exception goes on to the caller.
    if (!taxes)
        co_return taxes.error();
    owner_.taxList.set(QList<records::catalog::TaxModel>(taxes->begin(), taxes->end()));
    co_return DbStatus::success();
}

QCoro::Task<DbStatus> LocalCacheLoader::preloadItemData()
{
    // Both reads are queued at once; the fields change only when both arrived.
    MenuRepository store(database_);
    auto itemsRead = store.getAllItems();
    auto categoriesRead = store.getAllCategories();
    const DbResult<DbRows> items = co_await std::move(itemsRead);
    const DbResult<DbRows> categories = co_await std::move(categoriesRead);
    // Tested only after both awaits, so neither read is still running when an error is returned;
    // if both failed, the items' error is the one reported.
    if (!items)
        co_return items.error();
    if (!categories)
        co_return categories.error();
    owner_.menuItems.set(toMaps(*items));
    owner_.menuCategoryRows.set(toMaps(*categories));
    co_return DbStatus::success();
}

QCoro::Task<> LocalCacheLoader::fetchDataBasedOnCategoryUuid(QString categoryUuid)
{
    // The flag is the only difference from the subcategory form below: with true, items whose
    // subCategoryUuid matches are counted too.
    co_await fetchCategoryItems(std::move(categoryUuid), true);
}

QCoro::Task<> LocalCacheLoader::fetchDataBasedOnSubCategoryUuid(QString parentCategoryUuid)
{
    co_await fetchCategoryItems(std::move(parentCategoryUuid), false);
}

// The uuid is taken by value because it is compared after an await, when a caller's string could
// be gone.
QCoro::Task<> LocalCacheLoader::fetchCategoryItems(QString categoryUuid, bool withSubCategories)
{
    // The database is read only while the owner has no items. This preload is the method's one
    // effect on the owner; the count below goes into the log only.
    if (owner_.menuItems.get().isEmpty()) {
        const DbStatus loaded = co_await preloadItemData();
        if (!loaded) {
            qCDebug(lcLocalCache).noquote() << "menu items not read for category" << categoryUuid << ":"
                                            << loaded.error().message;
            co_return;
        }
    }
    qsizetype count = 0;
    for (const RowMap& item : owner_.menuItems.get()) {
        const bool underParent = item.value(name(db::itemTable::parentCategoryUuid)).toString() == categoryUuid;
        const bool underSub =
            withSubCategories && item.value(name(db::itemTable::subCategoryUuid)).toString() == categoryUuid;
        // An item that matches through both columns still counts once.
        if (underParent || underSub)
            ++count;
    }
    qCDebug(lcLocalCache).noquote() << "Fetched items: " << count;
}

QCoro::Task<> LocalCacheLoader::loadMenuCategoriesFromDb()
{
    LoadingFlag loading(owner_.isLoading);
    try {
        MenuRepository store(database_);
        auto read = store.getCategoryDetails11();
        const DbResult<std::vector<records::menu::CategoryDetail>> stored = co_await std::move(read);
        // The stored categories are read first even when a provider's will replace them, so a
        // failure here also keeps the provider's from being shown.
        if (!stored) {
            report(stored.error().message, "loadMenuCategoriesFromDb");
            co_return;
        }
        QList<records::menu::CategoryDetail> categories(stored->begin(), stored->end());
        // A provider's categories replace the stored ones only when a provider is chosen and its
        // menu rows are there; with either missing, the stored ones stay.
        if (!owner_.thirdPartyProviderUuid.get().isEmpty() && !owner_.thirdPartyMenuRows.get().isEmpty()) {
            categories.clear();
            const RowMaps providerCategories = owner_.thirdPartyCategories();
            for (const RowMap& map : providerCategories) {
                records::menu::CategoryDetail category;
                category.uuid = map.value(QStringLiteral("uuid")).toString();
                category.title = map.value(QStringLiteral("title")).toString();
                const QVariant sort = map.value(QStringLiteral("sortOrder"));
                // A missing sort order is left at the model's default instead of being written as
                // 0.
                if (sort.isValid() && !sort.isNull())
                    category.sortOrder = static_cast<qint64>(sort.toDouble());
                categories.push_back(category);
            }
            qCDebug(lcLocalCache).noquote() << QStringLiteral("provider %1: %2 categories from %3 menu rows")
                                                   .arg(owner_.thirdPartyProviderName.get())
                                                   .arg(categories.size())
                                                   .arg(owner_.thirdPartyMenuRows.get().size());
        }
        // The list is set before the selection, so the selected uuid belongs to a list that is
        // already in place. With no categories the method ends after this and the selection is not
        // touched.
        owner_.categoryList.set(categories);
        if (categories.isEmpty())
            co_return;
        const records::Text firstUuid = categories.front().uuid;
        // The catch below reports this; by then the new list is set, but selectedCategoryUuid
        // keeps its earlier value.
        if (!firstUuid)
            throw std::runtime_error("the first category has no uuid");
        owner_.selectedCategoryUuid.set(*firstUuid);
    } catch (const std::exception& e) {
        report(QString::fromLocal8Bit(e.what()), "loadMenuCategoriesFromDb");
    }
}

QCoro::Task<DbStatus> LocalCacheLoader::getMenuBuilderValue()
{
    MenuRepository store(database_);
    auto read = store.getMenuBuilderFlag();
    const DbResult<QString> flag = co_await std::move(read);
    // The error goes back to the caller and menuBuilderCheck keeps what it had.
    if (!flag)
        co_return flag.error();
    owner_.menuBuilderCheck.set(*flag);
    co_return DbStatus::success();
}

QCoro::Task<> LocalCacheLoader::getPrinterDetail()
{
    try {
        PrinterRepository printers(database_);
        auto read = printers.getPrinters();
        const DbResult<std::vector<records::print::PrinterModel>> stored = co_await std::move(read);
        if (!stored) {
            report(stored.error().message, "getPrinterDetail");
            co_return;
        }
        owner_.printerList.set(QList<records::print::PrinterModel>(stored->begin(), stored->end()));
        // No printer means no default printer: a stale address would send tickets to a printer
        // that is no longer configured.
        QString defaultIp;
        for (const records::print::PrinterModel& printer : *stored) {
            // The first default printer ends the search even when its address is null; the address
            // then stays empty and a second default is not tried.
            if (printer.defaultPrinter.value_or(false)) {
                if (!printer.ipAddress.is_null())
                    defaultIp = records::jsonText(printer.ipAddress);
                break;
            }
        }
        owner_.defaultPrinterIp.set(defaultIp);
    } catch (const std::exception& e) {
        report(QString::fromLocal8Bit(e.what()), "getPrinterDetail");
    }
}

QCoro::Task<> LocalCacheLoader::getSurchargeDetail()
{
    try {
        MenuRepository store(database_);
        auto read = store.getSurcharges();
        const DbResult<std::vector<records::catalog::SurchargeModel>> stored = co_await std::move(read);
        if (!stored) {
            report(stored.error().message, "getSurchargeDetail");
            co_return;
        }
        // With no surcharges left, an applied id could refer to nothing, so it is cleared. With
        // some left it stays here, and CartMathService::calculateSurcharge clears it when none
        // applies.
        if (stored->empty())
            owner_.holidaySurchargeId.set(QString());
        owner_.surchargeList.set(QList<records::catalog::SurchargeModel>(stored->begin(), stored->end()));
    } catch (const std::exception& e) {
        report(QString::fromLocal8Bit(e.what()), "getSurchargeDetail");
    }
}

}  // namespace tabrune
