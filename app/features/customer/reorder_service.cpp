#include "features/customer/reorder_service.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/menu_repository.h"
#include "data/repositories/order_entry_repository.h"
#include "data/repositories/order_store_support.h"
#include "features/menu/item_variation.h"
#include "features/menu/menu_list_controller.h"

#include <QDebug>
#include <QHash>

#include <cmath>

namespace tabrune {

using records::customer::Item;
using Json = nlohmann::ordered_json;

namespace {

struct MenuRows {
    QHash<QString, DbRow> items;             // by item uuid
    QHash<QString, data::ItemCategoryTitles> categoryTitles;  // by item uuid: its own category's titles
    QHash<QString, std::vector<DbRow>> options;  // by option group uuid, in table order
};

struct ReorderLine {
    data::NewOrderLine line;
    QVariant quantity;  // a fraction stays a fraction
    QString taxUuids;
    double amount = 0.0;
    double aggregateTaxPercentage = 0.0;
    QVariantList optionRows;
};

double priceForOrderType(const DbRow& item, const QString& orderType)
{
    const DbValue stored = item.value(QStringLiteral("availabilityPrices"));
    if (stored.isNull())
        return 0.0;
    const auto prices = cartline::readStoredJson(stored.toString());
    auto priceOf = [&prices](const char* key) -> std::optional<double> {
        if (!prices || !prices->is_object() || !prices->contains(key))
            return std::nullopt;
        const Json& v = (*prices)[key];
        if (v.is_number())
            return v.get<double>();
        if (v.is_string()) {
            bool ok = false;
            const double d = QString::fromStdString(v.get<std::string>()).toDouble(&ok);
            if (ok)
                return d;
        }
        return std::nullopt;
    };
    if (const auto own = priceOf(orderType.toStdString().c_str()))
        return *own;
    if (orderType == QStringLiteral("DineIn"))
        if (const auto takeAway = priceOf("TakeAway"))
            return *takeAway;
    return item.value(QStringLiteral("maximumRetailPrice")).toDouble();
}

QString text(const DbRow& row, const char* column) { return row.value(QLatin1String(column)).toString(); }

QVariantMap mapOf(const DbRow& row)
{
    QVariantMap map;
    for (const QString& column : row.columns())
        map.insert(column, row.value(column).toVariant());
    return map;
}

}  // namespace

QCoro::Task<DbStatus> ReorderService::reorderFunction(MenuListController& cart, QString userUuid,
                                                      std::optional<QString> overrideOrderType)
{
    const std::optional<CustomerOrderModel> past = owner_.selectedOrder.get();
    if (!past || past->items.isEmpty())
        co_return DbStatus{};
    const QString orderId = cart.orderId.get();
    if (orderId.isEmpty())
        co_return DbError{1, QStringLiteral("No order is open")};
    const std::shared_ptr<cartport::LineTaxWriter> taxWriter = cart.ports().lineTax;
    if (!taxWriter)
        co_return DbError{1, QStringLiteral("The line tax writer is not set up")};
    const qint64 startMs = Clock::instance().nowMs();
    const QString start = QString::number(startMs);
    QString orderType = overrideOrderType.value_or(past->orderType.value_or(QString()));
    if (orderType.isEmpty())
        orderType = QStringLiteral("DineIn");
    qDebug().noquote() << QStringLiteral("🌀 Starting reorder for %1 items").arg(past->items.size());

    // The menu rows the past lines need, read at once.
    QStringList itemIds;
    QStringList groupIds;
    for (const Item& item : past->items) {
        if (!item.itemId || item.itemId->isEmpty())
            continue;
        itemIds << *item.itemId;
        for (const auto& group : item.customizations)
            if (group.itemCustomizationId && !group.itemCustomizationId->isEmpty())
                groupIds << *group.itemCustomizationId;
    }
    auto readJob = [itemIds, groupIds](SqliteConnection& c) -> DbResult<MenuRows> {
        MenuRows rows;
        for (const QString& id : itemIds) {
            auto found = c.query(QStringLiteral("SELECT * FROM itemTable WHERE uuid = ? LIMIT 1"), {id});
            if (!found)
                return found.error();
            if (!found->empty()) {
                auto titles = data::MenuRepository::categoryTitlesOfItemIn(c, found->front());
                if (!titles)
                    return titles.error();
                rows.categoryTitles.insert(id, *titles);
                rows.items.insert(id, found->front());
            }
        }
        for (const QString& group : groupIds) {
            if (rows.options.contains(group))
                continue;
            auto found = c.query(QStringLiteral("SELECT * FROM customizationOptionsTable WHERE customizationUuid = ? "
                                                "ORDER BY id"),
                                 {group});
            if (!found)
                return found.error();
            rows.options.insert(group, *found);
        }
        return rows;
    };
    auto menu = co_await data::runJob(DatabaseHelper::instance(), std::move(readJob));
    if (!menu)
        co_return menu.error();

    std::vector<ReorderLine> lines;
    for (const Item& item : past->items) {
        if (!item.itemId || item.itemId->isEmpty())
            continue;
        const QString id = *item.itemId;
        if (!menu->items.contains(id)) {
            qDebug().noquote() << "⚠️ Item not found in DB for UUID: " + id;
            continue;
        }
        const DbRow row = menu->items.value(id);
        double unit = priceForOrderType(row, orderType);
        std::optional<LineVariation> variation;
        std::optional<double> preparation;
        const QList<ItemVariation> variations = ItemVariation::decodeList(row.value(QStringLiteral("itemVariationRefList")).toVariant());
        if (!variations.isEmpty()) {
            const auto pastVariation = LineVariation::fromServer(item.itemVariationUuid, item.itemVariationTitle,
                                                                 item.itemVariationRef.json());
            std::optional<RowMap> pastRow;
            if (pastVariation)
                pastRow = pastVariation->toRow();
            const std::optional<int> index = initialVariationIndex(variations, pastRow);
            if (!index) {
                qDebug().noquote() << "⚠️ Reorder: no matching variant for " + id + " — added without one";
            } else {
                const ItemVariation& chosen = variations[*index];
                const DbValue uuid = row.value(QStringLiteral("itemVariationUuid"));
                const DbValue name = row.value(QStringLiteral("itemVariationTitle"));
                variation = LineVariation::of(uuid.isNull() ? std::nullopt : std::optional<QString>(uuid.toString()),
                                              name.isNull() ? std::nullopt : std::optional<QString>(name.toString()), chosen);
                unit += chosen.price;
                preparation = chosen.dishPreparationTime;
                if (!preparation && !row.value(QStringLiteral("dishPreparationTime")).isNull())
                    preparation = row.value(QStringLiteral("dishPreparationTime")).toDouble();
            }
        }
        // A missing or unusable quantity counts as one; a fraction is kept as it is.
        double quantity = item.quantity;
        if (!std::isfinite(quantity) || quantity <= 0 || quantity > 9999)
            quantity = 1;
        double optionsTotal = 0.0;
        QVariantList optionRows;
        for (const auto& group : item.customizations) {
            if (!group.itemCustomizationId || group.itemCustomizationId->isEmpty())
                continue;
            const std::vector<DbRow> choices = menu->options.value(*group.itemCustomizationId);
            for (const auto& option : group.customizationOptions) {
                const DbRow* priced = nullptr;
                const DbRow* titled = nullptr;
                for (const DbRow& choice : choices) {
                    if (!titled && choice.value(QStringLiteral("title")).toString() == option.title.value_or(QString()))
                        titled = &choice;
                    if (!priced && option.sequenceNumber &&
                        choice.value(QStringLiteral("sequenceNumber")).toInt() == *option.sequenceNumber)
                        priced = &choice;
                }
                if (!option.sequenceNumber || !priced)
                    priced = titled;
                if (priced && !priced->value(QStringLiteral("price")).isNull())
                    optionsTotal += priced->value(QStringLiteral("price")).toDouble();
                if (titled)
                    optionRows.push_back(mapOf(*titled));
            }
        }
        ReorderLine out;
        out.amount = cartline::round2((unit + optionsTotal) * quantity);
        out.aggregateTaxPercentage = row.value(QStringLiteral("aggregateTaxPercentage")).toDouble();
        out.quantity = quantity == std::trunc(quantity) ? QVariant(static_cast<qint64>(quantity)) : QVariant(quantity);
        cart.calculateAmountWithSurchargeTax(unit);
        data::NewOrderLine& line = out.line;
        line.orderId = orderId;
        line.localItemId = data::newUuid();
        line.itemUuid = id;
        line.itemTitle = text(row, "title");
        line.quantity = static_cast<qint64>(std::max(1.0, std::trunc(quantity)));
        line.itemPrice = unit;
        line.itemTotalPrice = QString::number(unit, 'f', 2);
        line.itemSurchargeAmount = cart.calculateSurcharge(out.amount, 1);
        line.miscellaneousItem = QStringLiteral("false");
        line.pack = orderType != QStringLiteral("DineIn");
        line.itemServeType = orderType;
        line.itemSequenceNo = 0;  // a reorder is a new order: nothing of it is placed yet
        line.orderCreatedByUserUuid = userUuid;
        line.createdAt = start;
        line.modifiedAt = start;
        line.parentCategoryId = text(row, "parentCategoryUuid");
        // The titles of the item's own category ("parentCategory" and "childCategory" hold the
        // menu builder's category ids, not titles).
        line.parentTitle = menu->categoryTitles.value(id).parent;
        line.subCategoryId = text(row, "subCategoryUuid");
        line.subTitle = menu->categoryTitles.value(id).sub;
        line.itemType = text(row, "itemType");
        line.description = text(row, "description");
        line.vegNonVeg = text(row, "vegNonVeg");
        line.imageSize = text(row, "imageSize");
        line.itemImageUrl = text(row, "itemImageUrl");
        line.itemImageUrls = text(row, "itemImageUrls");
        line.sticker = text(row, "sticker");
        line.offerApplicable = text(row, "offerApplicable");
        line.printerId = text(row, "printerId");
        line.maximumRetailPrice = row.value(QStringLiteral("maximumRetailPrice")).toDouble();
        line.aggregateTaxPercentage = out.aggregateTaxPercentage;
        if (variation)
            line.variation = data::OrderLineVariation{variation->itemVariationUuid.value_or(QString()),
                                                      variation->itemVariationTitle.value_or(QString()), variation->title,
                                                      variation->sequenceNumber, variation->price};
        line.dishPreparationTime = preparation;
        const QString taxes = text(row, "taxUuids");
        if (!taxes.isEmpty()) {
            const auto decoded = cartline::readStoredJson(taxes);
            if (!decoded || !decoded->is_array()) {
                AppErrors::report(QStringLiteral("taxUuids of %1 is not a JSON list").arg(id), {},
                                  QStringLiteral("ReorderService.parseItemTaxUuids"), ErrorSeverity::recoverable);
            } else {
                QStringList uuids;
                for (const Json& t : *decoded)
                    if (t.is_object() && t.contains("uuid"))
                        uuids << (t["uuid"].is_string() ? QString::fromStdString(t["uuid"].get<std::string>())
                                                        : QString::fromStdString(t["uuid"].dump()));
                out.taxUuids = uuids.join(QStringLiteral(", "));
            }
        }
        out.optionRows = std::move(optionRows);
        lines.push_back(std::move(out));
    }

    data::NewOrder order;
    order.orderId = orderId;
    order.orderType = orderType;
    order.createdAt = start;
    order.modifiedAt = start;
    order.empUuid = cart.employeeUuid.get();
    order.mobileNumber = owner_.mobileField.text();
    order.tokenNumber = cart.tokenNumber.get();
    order.userUuid = userUuid;
    data::OrderEntryContext context;
    context.tillName = cart.tillName.get();
    context.tillUuid = cart.serverDeviceId.get();
    context.deliveryProvider = cart.thirdPartyProviderName.get();
    auto created = co_await data::OrderEntryRepository::instance().insertOrder(order, context);
    if (!created)
        co_return created.error();

    const bool inclusive = cart.restaurantDetail.get().showItemPriceWithTax.value_or(false);
    auto writeJob = [lines, taxWriter, inclusive, orderId, start](SqliteConnection& c) -> DbStatus {
        for (const ReorderLine& l : lines) {
            DbValues row = data::OrderEntryRepository::orderItemRow(l.line);
            row.set(QStringLiteral("quantity"), DbValue::fromVariant(l.quantity));
            auto itemId = c.insert(QStringLiteral("OrderItemTable"), row);
            if (!itemId)
                return itemId.error();
            cartport::LineTaxRequest tax{orderId, l.line.localItemId, *itemId, l.taxUuids, l.amount,
                                         l.aggregateTaxPercentage, inclusive};
            if (const DbStatus taxed = taxWriter->writeLineTax(c, tax); !taxed.ok())
                return taxed;
            if (!l.optionRows.isEmpty()) {
                DbValues cell({{QStringLiteral("itemId"), *itemId},
                               {QStringLiteral("localItemId"), l.line.localItemId},
                               {QStringLiteral("optionItems"), QString::fromStdString(cartline::jsonOfVariant(l.optionRows).dump())}});
                if (auto stored = c.insert(QStringLiteral("ItemCustomizationTable"), cell); !stored)
                    return stored.error();
            }
        }
        // The order's totals from all its live lines, the reordered ones included.
        auto sums = c.query(QStringLiteral(
                                "SELECT COALESCE(SUM(i.itemPrice), 0) AS sub, COALESCE(SUM(i.itemSurchargeAmount), 0) AS sur, "
                                "COALESCE((SELECT SUM(t.taxAmount) FROM ItemTaxTable t JOIN OrderItemTable l ON l.itemId = t.itemId "
                                "WHERE l.orderId = ? AND (l.deleteFlag IS NULL OR l.deleteFlag != 'true')), 0) AS tax "
                                "FROM OrderItemTable i WHERE i.orderId = ? AND (i.deleteFlag IS NULL OR i.deleteFlag != 'true')"),
                            {orderId, orderId});
        if (!sums)
            return sums.error();
        const DbRow& s = sums->front();
        const qint64 sub = cartline::cents(s.value(QStringLiteral("sub")).toDouble());
        const qint64 sur = cartline::cents(s.value(QStringLiteral("sur")).toDouble());
        const qint64 tax = cartline::cents(s.value(QStringLiteral("tax")).toDouble());
        DbValues totals({{QStringLiteral("orderSubTotal"), static_cast<double>(sub) / 100.0},
                         {QStringLiteral("orderTaxTotal"), static_cast<double>(tax) / 100.0},
                         {QStringLiteral("orderSurchargeAmount"), static_cast<double>(sur) / 100.0},
                         {QStringLiteral("orderTotal"), static_cast<double>(sub + tax + sur) / 100.0},
                         {QStringLiteral("modifiedAt"), start}});
        auto updated = c.update(QStringLiteral("OrderTable"), totals, QStringLiteral("orderId = ?"), {orderId});
        if (!updated)
            return updated.error();
        return {};
    };
    const DbStatus written = co_await data::runTransaction(DatabaseHelper::instance(), std::move(writeJob));
    if (!written.ok())
        co_return written;
    (void)(co_await cart.fetchCartDataFor(orderId));
    co_return DbStatus{};
}

}  // namespace tabrune
