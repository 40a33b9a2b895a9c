/*
 * Fetches delivery providers with their menus and stores them, keeping the network half and the
 * database half apart. A gate read from the restaurant detail decides whether anything is asked,
 * the download fills a ProviderDownload, and write works from that value alone. Nested menu
 * categories are flattened into rows just before they are stored. The two lists fail differently:
 * without providers nothing is written, without menus the providers still are.
 */
#include "features/store_data_sync/delivery_provider_sync.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "core/network/app_url.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/sync_state_repository.h"
#include "data/repositories/server_repositories.h"
#include "domain/entities/record/list_download.h"
#include "domain/entities/venue/restaurent_detail_model.h"
#include "features/cart/menu_list_controller.h"
#include "features/store_data_sync/down_sync.h"

#include <QDebug>

namespace tabrune::sync {

using namespace records::delivery;

namespace {

// Names the JSON kind of an answer for the log line in download, which so shows the shape of the
// packet and not its content.
const char* kindOf(const nlohmann::ordered_json& v)
{
    if (v.is_array())
        return "List";
    if (v.is_object())
        return "Map";
    if (v.is_null())
        return "Null";
    if (v.is_string())
        return "String";
    return "Value";
}

const QString kSyncTag = QStringLiteral("DeliveryProviderSyncService.sync");

// The list of an answer; none when it was refused, is not a list, or one of its maps does not
// read. A map that does not read is the back office's fault, not the link's: it is reported.
template <class R>
std::optional<std::vector<R>> readList(const ApiResponse& answer, QString& error)
{
    if (!answer.status) {
        error = answer.message.isEmpty() ? QStringLiteral("refused") : answer.message;
        return std::nullopt;
    }
    auto read = records::readListDownload<R>(answer.statusCode, answer.data);
    if (!read.ok()) {
        error = read.error;
        // A 200 with a list that still does not read means one of its entries was bad. Any other
        // failure goes back through error alone.
        if (answer.statusCode == 200 && answer.data.is_array())
            AppErrors::report(error, {}, kSyncTag, ErrorSeverity::recoverable);
        return std::nullopt;
    }
    return read.items->toVector();
}

// Adds this category's items, then descends. The top-level title and sequence pass through the
// recursion unchanged, while the sub-category values are replaced at each level: an item under
// Food > Pizza > Large is stored with category Food and sub-category Large, and Pizza is not kept.
void walk(const std::optional<qint64>& categorySequence, const QString& categoryTitle, const QString& menuId,
          const DeliveryProviderMenuCategory& category, std::vector<data::DeliveryProviderMenuRow>& rows,
          const std::optional<qint64>& subSequence, const QString& subTitle)
{
    for (const DeliveryProviderMenuItem& item : category.items) {
        if (!item.itemId || item.itemId->isEmpty())
            continue;
        rows.push_back({menuId, *item.itemId, categoryTitle, subTitle, categorySequence, subSequence, item.sequenceNumber});
    }
    for (const DeliveryProviderMenuCategory& sub : category.subCategoryList)
        walk(categorySequence, categoryTitle, menuId, sub, rows, sub.sequenceNumber, sub.title.value_or(QString()));
}

}  // namespace

bool DeliveryProviderSyncService::isEnabled(const records::venue::RestaurentDetailModel& detail)
{
    return detail.posAllowedThirdPartyDeliveryProvider;
}

bool DeliveryProviderSyncService::isEnabledIn(const QString& restaurantDetailJson)
{
    if (restaurantDetailJson.isEmpty())
        return false;
    const JsonReadResult read = readBoundedJson(restaurantDetailJson.toUtf8());
    if (!read.ok() || !read.value().is_object())
        return false;
    auto detail = records::venue::RestaurentDetailModel::tryFromJson(read.value());
    if (!detail)
        return false;
    qDebug().noquote() << QStringLiteral("🛵 gate: posAllowedThirdPartyDeliveryProvider=%1")
                              .arg(detail->posAllowedThirdPartyDeliveryProvider ? QStringLiteral("true")
                                                                                : QStringLiteral("false"));
    return detail->posAllowedThirdPartyDeliveryProvider;
}

QCoro::Task<bool> DeliveryProviderSyncService::isEnabledFromDb()
{
    // The repository is a local of this coroutine, so it stays alive in the frame while the read
    // is awaited.
    data::SyncStateRepository repository(DatabaseHelper::instance());
    auto reading = repository.restaurantDetailJson();
    const DbResult<std::optional<QString>> rows = co_await std::move(reading);
    if (!rows) {
        AppErrors::report(rows.error().message, {}, QStringLiteral("DeliveryProviderSyncService.isEnabledFromDb"),
                          ErrorSeverity::recoverable);
        co_return false;
    }
    // There are two layers here: the result tells whether the query worked, the optional inside it
    // whether a profile is stored. A till without a profile is an ordinary closed gate and is not
    // reported.
    if (!*rows)
        co_return false;
    co_return isEnabledIn(**rows);
}

QCoro::Task<ProviderDownload> DeliveryProviderSyncService::download(QWidget* context, bool enabled)
{
    ProviderDownload out;
    out.enabled = enabled;
    if (!enabled)
        co_return out;
    // Two calls one after another: what the sync works for is looked up again before the second.
    const sync::SyncOwner owner(context);
    qDebug().noquote() << QStringLiteral("🛵 enabled → calling ") + AppUrl::getAssignedDeliveryProviderList();
    auto asking = SyncRepository::fetchAssignedDeliveryProviders(context);
    const ApiResponse providers = co_await std::move(asking);
    qDebug().noquote() << QStringLiteral("🛵 provider list ← http=%1 success=%2 packet=%3")
                              .arg(providers.statusCode)
                              .arg(providers.status ? QStringLiteral("true") : QStringLiteral("false"))
                              .arg(QLatin1String(kindOf(providers.data)));
    QString error;
    auto providerList = readList<DeliveryProviderModel>(providers, error);
    if (!providerList) {
        qDebug().noquote() << QStringLiteral("🛵 provider list fetch failed (%1) — keeping whatever was stored before").arg(error);
        // The prefix keeps the text non-empty even if the reason were blank, and a non-empty error
        // is what makes ok() false.
        out.error = QStringLiteral("Delivery providers: ") + error;
        co_return out;
    }
    out.providers = std::move(*providerList);
    // The screen may have gone, or the run been stopped, during the first call. The error set here
    // makes ok() false, so write leaves the tables alone although the provider list itself was
    // read.
    if (owner.gone()) {
        out.error = sync::DownSync::stoppedText();
        co_return out;
    }
    auto askingMenus = SyncRepository::fetchDeliveryProviderMenus(owner.context());
    const ApiResponse menus = co_await std::move(askingMenus);
    // The reason for a missing menu list goes to the log and not into out.error, so ok() stays
    // true and the providers are still written.
    auto menuList = readList<DeliveryProviderMenuModel>(menus, error);
    if (!menuList) {
        qDebug().noquote()
            << QStringLiteral("🛵 provider menu fetch failed (%1) — providers stored, menus left as they were").arg(error);
        co_return out;
    }
    out.menusRead = true;
    out.menus = std::move(*menuList);
    co_return out;
}

DbStatus DeliveryProviderSyncService::write(SqliteConnection& c, const ProviderDownload& download)
{
    // This is success and not an error because the down-sync runs its writers one after another
    // and stops at the first error: a closed gate must not cost the other steps their data.
    if (!download.enabled || !download.ok())
        return DbStatus::success();
    if (DbStatus s = data::DeliveryProviderRepository::replaceProvidersIn(c, download.providers); !s)
        return s;
    qDebug().noquote() << QStringLiteral("🛵 stored %1 delivery provider(s)").arg(download.providers.size());
    if (!download.menusRead)
        return DbStatus::success();
    // Attaching follows the replacement, so that the menus go onto the new provider records and
    // not onto ones about to be replaced. It gets the full menu list, including menus that share
    // an id.
    if (auto attached = data::DeliveryProviderRepository::attachMenuToProvidersIn(c, download.menus); !attached)
        return attached.error();
    const auto rows = flattenMenus(download.menus);
    if (DbStatus s = data::DeliveryProviderRepository::replaceMenuRowsIn(c, rows); !s)
        return s;
    qDebug().noquote() << QStringLiteral("🛵 stored %1 provider menu item row(s)").arg(rows.size());
    return DbStatus::success();
}

// False stands for a closed gate as well as for a failed download or write, so the caller cannot
// tell them apart from the result. An exception from any of the three stages is reported and also
// ends as false.
QCoro::Task<bool> DeliveryProviderSyncService::sync(QWidget* context)
{
    try {
        auto gate = isEnabledFromDb();
        const bool enabled = co_await std::move(gate);
        if (!enabled)
            co_return false;
        auto downloading = download(context, true);
        const ProviderDownload got = co_await std::move(downloading);
        if (!got.ok())
            co_return false;
        // The job holds its own copy of the download, so it does not depend on this function's
        // locals when the transaction runs it.
        auto job = [got](SqliteConnection& c) { return write(c, got); };
        auto writing = data::runTransaction(DatabaseHelper::instance(), std::move(job));
        const DbStatus written = co_await std::move(writing);
        if (!written) {
            AppErrors::report(written.error().message, {}, kSyncTag,
                              ErrorSeverity::recoverable);
            co_return false;
        }
        co_return true;
    } catch (const std::exception& e) {
        AppErrors::report(e, kSyncTag, ErrorSeverity::recoverable);
        co_return false;
    }
}

std::vector<data::DeliveryProviderMenuRow> DeliveryProviderSyncService::flattenMenus(
    const std::vector<DeliveryProviderMenuModel>& menus)
{
    std::vector<data::DeliveryProviderMenuRow> rows;
    QSet<QString> seen;
    for (const DeliveryProviderMenuModel& menu : menus) {
        const QString menuId = menu.menuId.value_or(QString());
        if (menuId.isEmpty())
            continue;
        // The first menu with a given id wins and later ones are skipped whole: two providers
        // sharing a menu of 40 items give 40 rows, not 80. The link of the second provider is not
        // lost, since write attaches from the unflattened list.
        if (seen.contains(menuId)) {
            qDebug().noquote() << QStringLiteral("🛵 menu %1 already ingested (shared by \"%2\") — not re-parsing")
                                      .arg(menuId, menu.deliveryProvider.value_or(QString()));
            continue;
        }
        seen.insert(menuId);
        // Items placed directly in a top-level category get an empty sub-category title and no
        // sub-category sequence; the recursion fills both in from the first nested level on.
        for (const DeliveryProviderMenuCategory& category : menu.menuCategoryList)
            walk(category.sequenceNumber, category.title.value_or(QString()), menuId, category, rows, std::nullopt,
                 QString());
    }
    return rows;
}

}  // namespace tabrune::sync
