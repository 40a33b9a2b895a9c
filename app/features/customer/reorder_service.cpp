/*
 * Rebuilds the selected past order as lines of the open order, priced from today's menu.
 * reorderFunction reads the menu rows of all past items and option groups in one call, then builds
 * the lines in memory with reorderedLine, which gets its figures from the price, variation and
 * option helpers. Only when every line is built does it insert the order row, then the lines with
 * their taxes, and at last reload the cart. ReorderContext fixes the order id, type, user and time
 * once, so the order row and its lines agree.
 */
#include "features/customer/reorder_service.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "data/repositories/order_entry_repository.h"
#include "data/repositories/order_store_support.h"
#include "data/repositories/reorder_repository.h"
#include "features/cart/item_variation.h"
#include "features/cart/menu_list_controller.h"
#include "domain/entities/record/converters.h"

#include <QDebug>
#include <QHash>

#include <cmath>

namespace tabrune {

using records::customer::Item;
using Json = nlohmann::ordered_json;

namespace {

// Tries the order type's own price, then for DineIn the TakeAway price, then maximumRetailPrice.
// With {"TakeAway": 90} and a maximum of 100, DineIn costs 90 and any other type without its own
// entry costs 100. An entry that realOrNone turns down counts as missing. A null
// availabilityPrices gives 0 before any of these steps.
double priceForOrderType(const DbRow& item, const QString& orderType)
{
    const DbValue stored = item.value(QStringLiteral("availabilityPrices"));
    if (stored.isNull())
        return 0.0;
    const auto prices = cartline::readStoredJson(stored.toString());
    auto priceOf = [&prices](const char* key) -> std::optional<double> {
        if (!prices || !prices->is_object() || !prices->contains(key))
            return std::nullopt;
        return records::convert::realOrNone((*prices)[key]);
    };
    // The temporary std::string lives until the whole call has ended, so the pointer stays valid
    // inside priceOf.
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


// The past lines' items and option groups, to read their menu rows at once.
struct PastIds {
    QStringList items;
    QStringList groups;
};

PastIds pastIdsOf(const CustomerOrderModel& past)
{
    PastIds ids;
    for (const Item& item : past.items) {
        // reorderFunction skips the same items, so each id it looks up later was asked for here.
        // Repeated ids are kept: an item on two past lines is listed twice.
        if (!item.itemId || item.itemId->isEmpty())
            continue;
        ids.items << *item.itemId;
        for (const auto& group : item.customizations)
            if (group.itemCustomizationId && !group.itemCustomizationId->isEmpty())
                ids.groups << *group.itemCustomizationId;
    }
    return ids;
}

// The variation of today's menu matching the past line's, with its price and preparation time.
struct ChosenVariation {
    std::optional<LineVariation> variation;
    double price = 0.0;
    std::optional<double> preparation;
};

ChosenVariation chosenVariation(const Item& item, const DbRow& row, const QString& id)
{
    ChosenVariation out;
    const QList<ItemVariation> variations = ItemVariation::decodeList(row.value(QStringLiteral("itemVariationRefList")).toVariant());
    // The empty result adds 0 to the unit price and leaves the new line without a variation.
    if (variations.isEmpty())
        return out;
    const auto pastVariation =
        LineVariation::fromServer(item.itemVariationUuid, item.itemVariationTitle, item.itemVariationRef.json());
    std::optional<RowMap> pastRow;
    if (pastVariation)
        pastRow = pastVariation->toRow();
    const std::optional<int> index = initialVariationIndex(variations, pastRow);
    // The past variation may have left the menu. The item is still ordered then, at its base price
    // and with no variation.
    if (!index) {
        qDebug().noquote() << "⚠️ Reorder: no matching variant for " + id + " — added without one";
        return out;
    }
    const ItemVariation& chosen = variations[*index];
    // The uuid and title come from today's menu row, not from the past line. A null column stays
    // nullopt and does not become an empty text here.
    const DbValue uuid = row.value(QStringLiteral("itemVariationUuid"));
    const DbValue name = row.value(QStringLiteral("itemVariationTitle"));
    out.variation = LineVariation::of(uuid.isNull() ? std::nullopt : std::optional<QString>(uuid.toString()),
                                      name.isNull() ? std::nullopt : std::optional<QString>(name.toString()), chosen);
    out.price = chosen.price;
    out.preparation = chosen.dishPreparationTime;
    // The variation's own time wins and the item's fills in only when that is missing. With both
    // missing the value stays unset, not 0.
    if (!out.preparation && !row.value(QStringLiteral("dishPreparationTime")).isNull())
        out.preparation = row.value(QStringLiteral("dishPreparationTime")).toDouble();
    return out;
}

// The past line's options found in today's option groups: their price (by sequence number, else by
// title) and the rows stored with the line (by title).
struct ChosenOptions {
    double total = 0.0;
    QVariantList rows;
};

ChosenOptions chosenOptions(const Item& item, const data::ReorderMenuRows& menu)
{
    ChosenOptions out;
    for (const auto& group : item.customizations) {
        if (!group.itemCustomizationId || group.itemCustomizationId->isEmpty())
            continue;
        // `priced` and `titled` below point into this list, so it has to live for the whole option
        // loop.
        const std::vector<DbRow> choices = menu.options.value(*group.itemCustomizationId);
        for (const auto& option : group.customizationOptions) {
            const DbRow* priced = nullptr;
            const DbRow* titled = nullptr;
            for (const DbRow& choice : choices) {
                // The first row with the title wins, and so does the first with the number. An
                // option without a title is compared as an empty text.
                if (!titled && choice.value(QStringLiteral("title")).toString() == option.title.value_or(QString()))
                    titled = &choice;
                if (!priced && option.sequenceNumber && choice.value(QStringLiteral("sequenceNumber")).toInt() == *option.sequenceNumber)
                    priced = &choice;
            }
            // The price follows the number where it can, while the stored row follows the title.
            // Take a past "Cheese" with number 2 where today's number 2 is "Extra cheese" at 30:
            // 30 is added to the total, but no row is stored, as no title matches. If the number
            // is gone and the title is still there, both come from the title's row.
            if (!option.sequenceNumber || !priced)
                priced = titled;
            if (priced && !priced->value(QStringLiteral("price")).isNull())
                out.total += priced->value(QStringLiteral("price")).toDouble();
            if (titled)
                out.rows.push_back(mapOf(*titled));
        }
    }
    return out;
}

// The uuids of the item's taxes as the line tax split takes them ("a, b").
QString taxUuidsOf(const DbRow& row, const QString& id)
{
    const QString taxes = text(row, "taxUuids");
    // An item with no taxes is normal and is not reported, unlike a text that is not a list. Both
    // give a line with no tax uuids, and the reorder goes on.
    if (taxes.isEmpty())
        return {};
    const auto decoded = cartline::readStoredJson(taxes);
    if (!decoded || !decoded->is_array()) {
        AppErrors::report(QStringLiteral("taxUuids of %1 is not a JSON list").arg(id), {},
                          QStringLiteral("ReorderService.parseItemTaxUuids"), ErrorSeverity::recoverable);
        return {};
    }
    QStringList uuids;
    // [{"uuid":"a"},{"uuid":"b"}] gives "a, b". Entries without a uuid are passed over. One that
    // is not a text is dumped as JSON, because get<std::string>() would throw on it.
    for (const Json& t : *decoded)
        if (t.is_object() && t.contains("uuid"))
            uuids << (t["uuid"].is_string() ? QString::fromStdString(t["uuid"].get<std::string>())
                                            : QString::fromStdString(t["uuid"].dump()));
    return uuids.join(QStringLiteral(", "));
}

// What the new lines share: the open order, its type, who reorders and when.
struct ReorderContext {
    QString orderId;
    QString orderType;
    QString userUuid;
    QString start;
};

// One past line as a new, unplaced line at today's price for the order type.
data::ReorderedLine reorderedLine(const Item& item, const QString& id, const data::ReorderMenuRows& menu,
                                  MenuListController& cart, const ReorderContext& ctx)
{
    // The caller has already checked that menu.items holds this id.
    const DbRow row = menu.items.value(id);
    const ChosenVariation variation = chosenVariation(item, row, id);
    const double unit = priceForOrderType(row, ctx.orderType) + variation.price;
    // A missing or unusable quantity counts as one; a fraction is kept as it is.
    double quantity = item.quantity;
    // NaN is false in both comparisons, so it needs the isfinite test. The upper bound is still
    // allowed: 9999 stays, 10000 becomes 1.
    if (!std::isfinite(quantity) || quantity <= 0 || quantity > 9999)
        quantity = 1;
    const ChosenOptions options = chosenOptions(item, menu);

    data::ReorderedLine out;
    // With a base price of 100, a variation of 20, options of 15 and a quantity of 2, unit is 120
    // and the amount is (120 + 15) * 2 = 270. The line's itemPrice below stays 120, so the options
    // count in the amount but not in the item price.
    out.amount = cartline::round2((unit + options.total) * quantity);
    out.aggregateTaxPercentage = row.value(QStringLiteral("aggregateTaxPercentage")).toDouble();
    // A whole quantity is passed as an integer, 2.0 as 2, while 1.5 stays a real number.
    out.quantity = quantity == std::trunc(quantity) ? QVariant(static_cast<qint64>(quantity)) : QVariant(quantity);
    cart.calculateAmountWithSurchargeTax(unit);
    data::NewOrderLine& line = out.line;
    line.orderId = ctx.orderId;
    // A new id for each line keeps two lines of the same item apart. The line's tax is written
    // under this id too.
    line.localItemId = data::newUuid();
    line.itemUuid = id;
    line.itemTitle = text(row, "title");
    // The line holds a whole number of at least 1: 2.5 gives 2 and 0.5 gives 1. The fraction lives
    // on in out.quantity and out.amount.
    line.quantity = static_cast<qint64>(std::max(1.0, std::trunc(quantity)));
    line.itemPrice = unit;
    line.itemTotalPrice = QString::number(unit, 'f', 2);
    line.itemSurchargeAmount = cart.calculateSurcharge(out.amount, 1);
    line.miscellaneousItem = QStringLiteral("false");
    line.pack = ctx.orderType != QStringLiteral("DineIn");
    line.itemServeType = ctx.orderType;
    line.itemSequenceNo = 0;  // a reorder is a new order: nothing of it is placed yet
    line.orderCreatedByUserUuid = ctx.userUuid;
    line.createdAt = ctx.start;
    line.modifiedAt = ctx.start;
    line.parentCategoryId = text(row, "parentCategoryUuid");
    // The titles of the item's own category ("parentCategory" and "childCategory" hold the
    // menu builder's category ids, not titles).
    line.parentTitle = menu.categoryTitles.value(id).parent;
    line.subCategoryId = text(row, "subCategoryUuid");
    line.subTitle = menu.categoryTitles.value(id).sub;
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
    if (const auto& v = variation.variation)
        line.variation = data::OrderLineVariation{v->itemVariationUuid.value_or(QString()),
                                                  v->itemVariationTitle.value_or(QString()), v->title, v->sequenceNumber,
                                                  v->price};
    line.dishPreparationTime = variation.preparation;
    out.taxUuids = taxUuidsOf(row, id);
    // With no option found, optionItems is left untouched and no empty list is written.
    if (!options.rows.isEmpty())
        out.optionItems = QString::fromStdString(cartline::jsonOfVariant(options.rows).dump());
    return out;
}

// The order row the reorder opens, with the cart's till and delivery provider.
QCoro::Task<DbStatus> insertReorderOrder(MenuListController& cart, const ReorderContext& ctx, QString mobileNumber)
{
    data::NewOrder order;
    order.orderId = ctx.orderId;
    order.orderType = ctx.orderType;
    order.createdAt = ctx.start;
    order.modifiedAt = ctx.start;
    order.empUuid = cart.employeeUuid.get();
    order.mobileNumber = mobileNumber;
    order.tokenNumber = cart.tokenNumber.get();
    order.userUuid = ctx.userUuid;
    data::OrderEntryContext context;
    context.tillName = cart.tillName.get();
    context.tillUuid = cart.serverDeviceId.get();
    context.deliveryProvider = cart.thirdPartyProviderName.get();
    // The port is optional. Without it the customer, instruction and address keep the context's
    // defaults, and the order is inserted all the same.
    if (const auto customer = cart.ports().customer)
        customer->fillNewOrder(context);
    auto created = co_await data::OrderEntryRepository(DatabaseHelper::instance()).insertOrder(order, context);
    if (!created)
        co_return created.error();
    co_return DbStatus{};
}

}  // namespace

QCoro::Task<DbStatus> ReorderService::reorderFunction(MenuListController& cart, QString userUuid,
                                                      std::optional<QString> overrideOrderType)
{
    const std::optional<CustomerOrderModel> past = owner_.selectedOrder.get();
    // Nothing to reorder counts as success, and no order row is created.
    if (!past || past->items.isEmpty())
        co_return DbStatus{};
    // The cart already has the id, but the row for it is inserted only further down.
    const QString orderId = cart.orderId.get();
    if (orderId.isEmpty())
        co_return DbError{1, QStringLiteral("No order is open")};
    const std::shared_ptr<cartport::LineTaxWriter> taxWriter = cart.ports().lineTax;
    // Checked before the first write, so a missing writer cannot leave an order behind without its
    // lines.
    if (!taxWriter)
        co_return DbError{1, QStringLiteral("The line tax writer is not set up")};
    ReorderContext ctx;
    ctx.orderId = orderId;
    ctx.userUuid = userUuid;
    ctx.start = QString::number(Clock::instance().nowMs());
    // The override wins, then the past order's type, then DineIn. An override that is an empty
    // text ends as DineIn too, not as the past type.
    ctx.orderType = overrideOrderType.value_or(past->orderType.value_or(QString()));
    if (ctx.orderType.isEmpty())
        ctx.orderType = QStringLiteral("DineIn");
    qDebug().noquote() << QStringLiteral("🌀 Starting reorder for %1 items").arg(past->items.size());

    data::ReorderRepository repository(DatabaseHelper::instance());
    const PastIds ids = pastIdsOf(*past);
    auto menu = co_await repository.menuRows(ids.items, ids.groups);
    if (!menu)
        co_return menu.error();

    std::vector<data::ReorderedLine> lines;
    for (const Item& item : past->items) {
        if (!item.itemId || item.itemId->isEmpty())
            continue;
        // An item that has left the menu is dropped with a debug line, and the others are still
        // ordered.
        if (!menu->items.contains(*item.itemId)) {
            qDebug().noquote() << "⚠️ Item not found in DB for UUID: " + *item.itemId;
            continue;
        }
        lines.push_back(reorderedLine(item, *item.itemId, *menu, cart, ctx));
    }

    // The order row goes in ahead of the lines that carry its id. If it fails, no line is added.
    const DbStatus created = co_await insertReorderOrder(cart, ctx, owner_.mobileField.text());
    if (!created.ok())
        co_return created;

    const bool inclusive = cart.restaurantDetail.get().showItemPriceWithTax.value_or(false);
    // The callback holds its own copies, among them a share in the tax writer, which so lives as
    // long as the callback does. It writes through the connection it is handed, so the tax can
    // join the work addLines is doing there.
    auto writeTax = [taxWriter, inclusive, orderId](SqliteConnection& c, const data::ReorderedLine& l, qint64 itemId) {
        cartport::LineTaxRequest tax{orderId, l.line.localItemId, itemId, l.taxUuids, l.amount, l.aggregateTaxPercentage,
                                     inclusive};
        return taxWriter->writeLineTax(c, tax);
    };
    const DbStatus written = co_await repository.addLines(orderId, std::move(lines), writeTax, ctx.start);
    if (!written.ok())
        co_return written;
    (void)(co_await cart.fetchCartDataFor(orderId));
    // The reload's result was dropped on purpose just above: the lines are stored by then, so a
    // cart that fails to reload does not turn the reorder into an error.
    co_return DbStatus{};
}

}  // namespace tabrune
