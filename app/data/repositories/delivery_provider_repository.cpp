#include "data/repositories/delivery_provider_repository.h"

#include "data/repositories/db_jobs.h"

#include <QDebug>
#include <QHash>

namespace tabrune::data {

using namespace records::delivery;
using records::Json;

namespace {

const QString kProviders = QStringLiteral("DeliveryProviderTable");
const QString kMenuRows = QStringLiteral("DeliveryProviderMenuItemTable");

DbValue optionalWhole(const std::optional<qint64>& v) { return v ? DbValue(*v) : DbValue(); }

// A whole number from a cell (a fraction cut toward zero), or `fallback` for NULL.
DbValue wholeOr(const DbValue& v, qint64 fallback)
{
    if (v.isNull())
        return DbValue(fallback);
    if (auto real = v.real())
        return DbValue(static_cast<qint64>(*real));
    return DbValue(v.toInt(fallback));
}

// A provider's title as menus and orders name it: trimmed and in lower case. Compared here
// rather than in SQL, whose LOWER and TRIM know only ASCII letters and blanks, so that a title
// such as "Ölfood" still finds its own provider.
QString titleKey(const QString& title) { return title.trimmed().toLower(); }

// The uuids of the stored providers whose title has the key.
DbResult<QStringList> providersTitled(SqliteConnection& c, const QString& key)
{
    auto stored = c.query(QStringLiteral("SELECT uuid, title FROM DeliveryProviderTable ORDER BY rowid"));
    if (!stored)
        return stored.error();
    QStringList uuids;
    for (const DbRow& row : *stored)
        if (titleKey(row.value(QStringLiteral("title")).toString()) == key)
            uuids << row.value(QStringLiteral("uuid")).toString();
    return uuids;
}

}  // namespace

DbStatus DeliveryProviderRepository::replaceProvidersIn(SqliteConnection& c,
                                                        const std::vector<DeliveryProviderModel>& providers)
{
    if (auto cleared = c.remove(kProviders); !cleared)
        return cleared.error();
    for (const DeliveryProviderModel& p : providers) {
        if (!p.uuid || p.uuid->isEmpty())
            continue;
        Json availability = Json::array();
        for (const QString& a : p.availabilityList)
            availability.push_back(a.toStdString());
        const DbValues row({{QStringLiteral("uuid"), *p.uuid},
                            {QStringLiteral("title"), p.title.value_or(QString())},
                            {QStringLiteral("availabilityList"), QString::fromStdString(availability.dump())},
                            {QStringLiteral("menuId"), DbValue()},
                            {QStringLiteral("menuTitle"), DbValue()}});
        if (auto done = c.insert(kProviders, row, ConflictAlgorithm::Replace); !done)
            return done.error();
    }
    return DbStatus::success();
}

DbResult<qint64> DeliveryProviderRepository::attachMenuToProvidersIn(SqliteConnection& c,
                                                                     const std::vector<DeliveryProviderMenuModel>& menus)
{
    qint64 changed = 0;
    for (const DeliveryProviderMenuModel& m : menus) {
        const QString name = m.deliveryProvider.value_or(QString()).trimmed();
        if (name.isEmpty())
            continue;
        auto matching = providersTitled(c, titleKey(name));
        if (!matching)
            return matching.error();
        qint64 attached = 0;
        for (const QString& uuid : *matching) {
            auto done = c.execute(QStringLiteral("UPDATE DeliveryProviderTable SET menuId = ?, menuTitle = ? WHERE uuid = ?"),
                                  {DbValue(m.menuId), DbValue(m.menuTitle), uuid});
            if (!done)
                return done.error();
            attached += *done;
        }
        if (attached == 0)
            qDebug().noquote() << QStringLiteral("🛵 menu returned for provider \"%1\" but no provider row matches "
                                                 "that title — the two endpoints disagree")
                                      .arg(name);
        changed += attached;
    }
    return changed;
}

DbStatus DeliveryProviderRepository::replaceMenuRowsIn(SqliteConnection& c, const std::vector<DeliveryProviderMenuRow>& rows)
{
    if (auto cleared = c.remove(kMenuRows); !cleared)
        return cleared.error();
    for (const DeliveryProviderMenuRow& r : rows) {
        const DbValues row({{QStringLiteral("menuId"), r.menuId},
                            {QStringLiteral("itemUuid"), r.itemUuid},
                            {QStringLiteral("categoryTitle"), r.categoryTitle},
                            {QStringLiteral("subCategoryTitle"), r.subCategoryTitle},
                            {QStringLiteral("categorySequence"), optionalWhole(r.categorySequence)},
                            {QStringLiteral("subCategorySequence"), optionalWhole(r.subCategorySequence)},
                            {QStringLiteral("itemSequence"), optionalWhole(r.itemSequence)}});
        if (auto done = c.insert(kMenuRows, row, ConflictAlgorithm::Replace); !done)
            return done.error();
    }
    return DbStatus::success();
}

QCoro::Task<DbStatus> DeliveryProviderRepository::replaceProviders(std::vector<DeliveryProviderModel> providers)
{
    auto job = [providers = std::move(providers)](SqliteConnection& c) { return replaceProvidersIn(c, providers); };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> DeliveryProviderRepository::attachMenuToProviders(std::vector<DeliveryProviderMenuModel> menus)
{
    auto job = [menus = std::move(menus)](SqliteConnection& c) { return attachMenuToProvidersIn(c, menus); };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbStatus> DeliveryProviderRepository::replaceMenuRows(std::vector<DeliveryProviderMenuRow> rows)
{
    auto job = [rows = std::move(rows)](SqliteConnection& c) { return replaceMenuRowsIn(c, rows); };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<DbRows>> DeliveryProviderRepository::getProviders()
{
    auto job = [](SqliteConnection& c) {
        return c.query(QStringLiteral("SELECT * FROM DeliveryProviderTable ORDER BY rowid"));
    };
    co_return co_await runJob(helper_, std::move(job));
}

DbResult<std::optional<QString>> DeliveryProviderRepository::menuIdForProvider(SqliteConnection& c, const QString& providerUuid)
{
    auto value = c.scalar(QStringLiteral("SELECT menuId FROM DeliveryProviderTable WHERE uuid = ? LIMIT 1"),
                          {providerUuid});
    if (!value)
        return value.error();
    if (value->isNull() || value->toString().isEmpty())
        return std::optional<QString>();
    return std::optional<QString>(value->toString());
}

QCoro::Task<DbResult<DbRows>> DeliveryProviderRepository::providerMenuRows(QString providerUuid)
{
    auto job = [providerUuid](SqliteConnection& c) -> DbResult<DbRows> {
        auto menuId = menuIdForProvider(c, providerUuid);
        if (!menuId)
            return menuId.error();
        if (!*menuId)
            return DbRows{};
        return c.query(QStringLiteral(
                           "SELECT m.itemUuid, m.categoryTitle, m.subCategoryTitle, m.categorySequence, "
                           "m.subCategorySequence, m.itemSequence FROM DeliveryProviderMenuItemTable m "
                           "JOIN itemTable i ON i.uuid = m.itemUuid WHERE m.menuId = ? "
                           "ORDER BY COALESCE(m.categorySequence, 999999), m.categoryTitle, "
                           "COALESCE(m.subCategorySequence, 999999), m.subCategoryTitle, "
                           "COALESCE(m.itemSequence, 999999)"),
                       {**menuId});
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> DeliveryProviderRepository::providerItemCount(QString providerUuid)
{
    auto job = [providerUuid](SqliteConnection& c) -> DbResult<qint64> {
        auto menuId = menuIdForProvider(c, providerUuid);
        if (!menuId)
            return menuId.error();
        if (!*menuId)
            return qint64(0);
        auto n = c.scalar(QStringLiteral("SELECT COUNT(DISTINCT m.itemUuid) FROM DeliveryProviderMenuItemTable m "
                                         "WHERE m.menuId = ? AND EXISTS (SELECT 1 FROM itemTable i WHERE i.uuid = m.itemUuid)"),
                          {**menuId});
        if (!n)
            return n.error();
        return n->toInt(0);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<QString>>> DeliveryProviderRepository::providerUuidForTitle(QString title)
{
    const QString name = title.trimmed();
    if (name.isEmpty())
        co_return std::optional<QString>();
    auto job = [name](SqliteConnection& c) -> DbResult<std::optional<QString>> {
        auto matching = providersTitled(c, titleKey(name));
        if (!matching)
            return matching.error();
        if (matching->isEmpty() || matching->front().isEmpty())
            return std::optional<QString>();
        return std::optional<QString>(matching->front());
    };
    co_return co_await runJob(helper_, std::move(job));
}

DbRows DeliveryProviderRepository::providerMenuItems(const QString& categoryKey, const DbRows& allItems,
                                                     const DbRows& menuRows)
{
    const QString category = categoryKey.mid(4);
    QHash<QString, const DbRow*> items;
    for (const DbRow& item : allItems)
        items.insert(item.value(QStringLiteral("uuid")).toString(), &item);
    DbRows out;
    for (const DbRow& placement : menuRows) {
        if (placement.value(QStringLiteral("categoryTitle")).toString().trimmed() != category)
            continue;
        const DbRow* item = items.value(placement.value(QStringLiteral("itemUuid")).toString(), nullptr);
        if (!item)
            continue;
        DbRow row = *item;
        const QString sub = placement.value(QStringLiteral("subCategoryTitle")).toString().trimmed();
        row.set(QStringLiteral("headerTitle"), sub.isEmpty() ? category : sub);
        row.set(QStringLiteral("childCategoryTitle"), sub.isEmpty() ? DbValue() : DbValue(sub));
        row.set(QStringLiteral("parentCategoryTitle"), category);
        row.set(QStringLiteral("sortOrder"), wholeOr(placement.value(QStringLiteral("subCategorySequence")), 9999));
        row.set(QStringLiteral("itemSequenceNo"), wholeOr(placement.value(QStringLiteral("itemSequence")), 9999));
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace tabrune::data
