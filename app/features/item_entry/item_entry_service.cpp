/*
 * Turns a tapped menu item, a stored cart line, a misc entry or the tab fields into requests for
 * the repositories. A new line goes through `prepareItem`, `openingDraft`, optionally
 * `chooseVariation`, and then `addDraft`; an edit starts with `cartItemTap` and ends in
 * `updateLine`. The draft is the working state in between, while the controller is shared with the
 * screens and gets several of the same values. Input is checked before anything is written, and
 * the cart is reloaded after an item is stored. Refusals and storage failures come back as an
 * EntryOutcome with a text for the user, and storage failures are also reported to AppErrors. The
 * functions are coroutines that hold the controller by reference, so it must outlive them.
 */
#include "features/item_entry/item_entry_service.h"

#include "features/cart/menu_queries.h"
#include "features/item_entry/item_dialog_sections.h"

#include "core/database/storage_failure.h"
#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/menu_repository.h"
#include "data/repositories/open_order_repository.h"
#include "data/repositories/order_store_support.h"

#include <QDebug>
#include <QRegularExpression>

#include <cmath>

namespace tabrune::item_entry {

using data::numberOf;
using data::OrderEntryRepository;
using data::wholeOf;

namespace {

// The clock's milliseconds as decimal text, the form in which the requests carry their timestamps.
QString nowText() { return QString::number(Clock::instance().nowMs()); }

bool inclusivePrices(MenuListController& controller)
{
    // A store that has not set this counts as showing prices without tax.
    return controller.restaurantDetail.get().showItemPriceWithTax.value_or(false);
}

QStringList readUuids(const DbRow& item, const char* column, const QString& tag)
{
    auto uuids = uuidsOfColumn(item.value(QString::fromLatin1(column)).toString());
    // An unreadable column is told apart from an empty list: it is reported under the caller's
    // tag, then treated as empty, so the item can still be opened.
    if (!uuids) {
        AppErrors::report(QStringLiteral("%1 is not a JSON list").arg(QLatin1String(column)), {}, tag,
                          ErrorSeverity::recoverable);
        return {};
    }
    return *uuids;
}

}  // namespace

// A failed reload is reported but not returned. The callers have already stored their change by
// then, and an error shown to the user would invite a second, duplicate entry.
QCoro::Task<> reloadOpenCart(MenuListController& controller)
{
    DbStatus status = co_await controller.fetchCartData();
    if (!status)
        AppErrors::report(status.error().message, {}, QStringLiteral("item_entry.reloadCart"), ErrorSeverity::recoverable);
}

QCoro::Task<bool> closedElsewhere(MenuListController& controller, QString orderId)
{
    auto port = controller.ports().orderSync;
    // Without a sync port there is no other till to ask, so the order counts as open.
    if (!port)
        co_return false;
    const bool closed = co_await port->blockIfClosedElsewhere(orderId);
    co_return closed;
}

// Nothing waits for the payment step, so the outcome of adding an item does not depend on it.
void payInBackground(MenuListController& controller)
{
    controller.payTap(true, QString(), std::nullopt);
}

double ItemDraft::shownPrice() const
{
    // The price of one unit, without the quantity: 8.50 for the item, 1.00 for the variation and
    // 0.75 for options show as 10.25. Rounding comes after the sum, so the parts do not bring in
    // rounding errors of their own.
    return centRound(unitPrice + variation.price() + options.chosenPrice());
}

// Loads the option rows of all groups in one query, then the details of each group, and leaves the
// grouping to `buildOptionGroups`. A failed query for the rows is reported and gives no groups.
QCoro::Task<std::vector<OptionGroup>> MobileItemDialog::setActiveModifications(QStringList customizationUuids)
{
    if (customizationUuids.isEmpty())
        co_return std::vector<OptionGroup>();
    OrderEntryRepository repository(DatabaseHelper::instance());
    auto rows = co_await repository.getCustomizationOptionsByUUIDs(customizationUuids);
    if (!rows) {
        AppErrors::report(rows.error().message, {}, QStringLiteral("DatabaseHelper.fetchBatchCustomizationOptions"),
                          ErrorSeverity::recoverable);
        co_return std::vector<OptionGroup>();
    }
    QHash<QString, DbRow> details;
    for (const QString& uuid : customizationUuids) {
        // A uuid listed twice is looked up once. A detail that cannot be read is stored as an
        // empty row, so there is an entry for each uuid and the failure of one group does not stop
        // the others.
        if (details.contains(uuid))
            continue;
        auto detail = co_await repository.getCustomizationDetailsByUUID(uuid);
        details.insert(uuid, detail ? *detail : DbRow());
    }
    std::vector<DbRow> optionRows(rows->begin(), rows->end());
    co_return buildOptionGroups(optionRows, customizationUuids, details);
}

// The row and the prefix are taken by value because the coroutine outlasts the caller's
// expression; the prefix is still needed for the report after the await. On a failure both titles
// stay empty and the item can be added all the same.
QCoro::Task<data::ItemCategoryTitles> MobileItemDialog::getCategoryTitles(DbRow item, QString sourcePrefix)
{
    data::MenuRepository menus(DatabaseHelper::instance());
    auto reading = menus.categoryTitlesOfItem(std::move(item));
    const DbResult<data::ItemCategoryTitles> titles = co_await std::move(reading);
    if (titles)
        co_return *titles;
    AppErrors::report(titles.error().message, {}, sourcePrefix + QStringLiteral(".categoryTitles"), ErrorSeverity::recoverable);
    co_return data::ItemCategoryTitles{};
}

// Reads what the dialog needs before it is built, one query after the other. It also changes the
// controller: the search text is emptied and the dietary labels are replaced, so two preparations
// must not overlap.
QCoro::Task<PreparedItem> prepareItem(MenuListController& controller, DbRow item, QString sourcePrefix)
{
    PreparedItem prepared;
    prepared.item = item;
    prepared.title = item.value(QStringLiteral("title")).toString();
    prepared.itemUuid = item.value(QStringLiteral("uuid")).toString();
    controller.searchText.set(QString());
    // The line names the item's own category: its title is that category's, never the title of
    // the category the screen happens to show (none at all before the first tap, another one
    // after a search).
    auto reading = MobileItemDialog::getCategoryTitles(item, sourcePrefix);
    const data::ItemCategoryTitles titles = co_await std::move(reading);
    prepared.parentTitle = titles.parent;
    prepared.subTitle = titles.sub;
    QStringList customizations =
        readUuids(item, "itemCustomizationUuids", sourcePrefix + QStringLiteral(".parseItemCustomizationUuids"));
    // For an item with variations the option groups depend on the variation, so the item's own
    // list is replaced by the one that applies on opening. `chooseVariation` swaps the groups
    // again later.
    if (ItemVariationSelection::itemHasVariations(item))
        customizations = ItemVariationSelection::openingCustomizations(item);
    // The uuids travel as one text joined with ", ", the same form `storeMiscItem` builds for its
    // taxes.
    prepared.taxUuids = readUuids(item, "taxUuids", sourcePrefix + QStringLiteral(".parseItemTaxUuids")).join(QStringLiteral(", "));
    prepared.groups = co_await MobileItemDialog::setActiveModifications(customizations);
    // The dialog's "Dietary Tags:" are this item's: an item without any shows none.
    controller.dietLabels.set(co_await MenuQueryService::dietLabelsOfItem(item.value(QStringLiteral("dietary")).toString()));
    co_return prepared;
}

// Derives the starting state from the order type. For a delivery order both flags stay false,
// which is how `quantityRow` knows to mark the delivery tab.
ItemDraft openingDraft(MenuListController& controller, PreparedItem prepared)
{
    ItemDraft draft;
    const QString orderType = controller.orderType.get();
    draft.serveType = orderType;
    draft.dineInFlag = orderType == QLatin1String("DineIn");
    draft.takeawayFlag = orderType == QLatin1String("TakeAway");
    draft.unitPrice = ItemDialogWidgetsExt::updatePrice(controller, prepared.item, draft.serveType);
    draft.variation = ItemVariationSelection::fromItem(prepared.item);
    draft.options = OptionSelection(prepared.groups);
    // Pack starts true for orders that are not dine-in. A dine-in order starts with false, unless
    // the item has a takeaway price and no dine-in price; then the line can be sold just as a
    // takeaway portion and starts packed.
    draft.pack = orderType != QLatin1String("DineIn");
    if (orderType == QLatin1String("DineIn") && !hasPriceFor(prepared.item, QStringLiteral("DineIn")) &&
        hasPriceFor(prepared.item, QStringLiteral("TakeAway")))
        draft.pack = true;
    // The controller keeps what the dialog opened with until the next dialog opens: the misc
    // dialog offers its pack box by the dine-in flag the item dialog left.
    controller.serveType.set(draft.serveType);
    controller.haveHereSelected.set(draft.dineInFlag);
    controller.takeawaySelected.set(draft.takeawayFlag);
    controller.isPack.set(draft.pack);
    // The controller's count is shared between dialogs, so it is put back to 1 and the last item's
    // quantity does not show up here.
    controller.quantity.set(1);
    controller.modificationGroups.set(modificationGroupsOf(prepared.groups));
    // Moved last, because the price, the variation, the options and the groups above are all read
    // from it.
    draft.prepared = std::move(prepared);
    return draft;
}

// The draft is taken by reference and changed after a suspension, so it has to stay alive until
// the task completes. False means the groups could not be had; the draft then keeps its former
// groups and options.
QCoro::Task<bool> chooseVariation(ItemDraft& draft, int index)
{
    auto selecting = draft.variation.select(index);
    std::optional<std::vector<OptionGroup>> groups = co_await std::move(selecting);
    if (!groups)
        co_return false;
    // Copied first and moved into the options afterwards. In the other order the prepared item
    // would receive an emptied list.
    draft.prepared.groups = *groups;
    // The new variation's options start from their defaults (`OptionSelection::resetActiveStates`).
    draft.options = OptionSelection(std::move(*groups));
    co_return true;
}

namespace {

// Applies to the amount of the whole line. A price of 250,000,000 passes once, but five of them
// make 1,250,000,000 and are refused; exactly one billion still passes.
constexpr double kMaxLineAmount = 1e9;

// Returns the first problem as the text to show, or nothing when the draft can be stored. The
// amount comes last and is tested for being finite before it is compared, since comparisons with
// NaN are false and would let it through. An amount of zero is accepted. When the limit is passed
// with more than one unit the message names the quantity, otherwise the price.
std::optional<QString> checkDraft(const ItemDraft& draft)
{
    if (draft.variation.isMissingSelection())
        return draft.variation.missingSelectionMessage();
    if (auto message = draft.options.checkForAdd())
        return message;
    if (draft.quantity < kMinQuantity)
        return QStringLiteral("Enter valid Item Quantity");
    // The quantity has no limit of its own; a line's amount stays within what the money helper
    // holds to the cent (a price read from a damaged menu row stores nothing either).
    if (const double amount = draft.amount(); !std::isfinite(amount) || amount < 0.0)
        return QStringLiteral("Enter a valid price");
    else if (amount > kMaxLineAmount)
        return draft.quantity > 1 ? QStringLiteral("Enter valid Item Quantity") : QStringLiteral("Enter a valid price");
    return std::nullopt;
}

}  // namespace

// Checks run from cheap to costly: the draft itself, the open order, the question to the other
// tills, and on the phone the order's status. Nothing is written until they have passed. The draft
// and header are copies, so the dialog may change or close while this is suspended.
QCoro::Task<EntryOutcome> addDraft(MenuListController& controller, ItemDraft draft, ItemHeader header, bool phone)
{
    if (auto message = checkDraft(draft))
        co_return EntryOutcome{false, *message};
    // Read once before the first suspension and used throughout, so the line goes to the order
    // that was open at the tap even if the controller moves on to another.
    const QString orderId = controller.orderId.get();
    if (orderId.isEmpty())
        co_return EntryOutcome{false, QStringLiteral("No open order")};
    // Both layouts ask whether another till closed the order while the dialog was open.
    const bool closed = co_await closedElsewhere(controller, orderId);
    if (closed)
        co_return EntryOutcome{false, QStringLiteral("This order was closed on another till")};
    if (phone) {
        data::OpenOrderRepository orders(DatabaseHelper::instance());
        auto status = co_await orders.orderStatus(orderId);
        // A failed read or an order without a row does not stop the add; a new order has no row
        // until its first line is stored.
        if (status && *status && **status == QLatin1String("Delivered"))
            co_return EntryOutcome{false, QStringLiteral("This order is already delivered")};
    }
    // Refers into the coroutine's own copy of the draft, so it stays valid across the awaits
    // below.
    const DbRow& item = draft.prepared.item;
    const double amount = draft.amount();
    const double surcharge = controller.calculateSurcharge(amount, draft.quantity);
    const QString now = nowText();

    AddLineRequest request;
    request.order.orderId = orderId;
    request.order.orderType = draft.serveType;
    request.order.tableUuid = header.tableUuid;
    // The first of two steps. The controller's instruction wins; the header's is a fallback that
    // the customer form's special instruction replaces further down when there is one.
    request.order.cookingInstruction =
        controller.cookingInstruction.get().isEmpty() ? header.cookingInstruction : controller.cookingInstruction.get();
    request.order.covers = header.covers;
    request.order.createdAt = now;
    request.order.modifiedAt = now;
    request.order.customerName = header.customerName;
    request.order.mobileNumber = header.mobileNumber;
    request.order.empUuid = controller.employeeUuid.get();
    request.order.userUuid = header.userUuid;
    request.order.tableInstruction = header.tableInstruction;
    request.order.tokenNumber = controller.tokenNumber.get();
    request.order.amount = amount;
    request.order.surcharge = surcharge;
    request.context.tillName = controller.tillName.get();
    request.context.tillUuid = controller.serverDeviceId.get();
    request.context.deliveryProvider = controller.thirdPartyProviderUuid.get();
    request.context.scheduled = controller.isOrderScheduled.get();
    // The time is passed on just when one is set; the scheduled flag above is independent of it.
    if (controller.scheduleDateTime.get())
        request.context.scheduledAtMs = controller.scheduleDateTime.get()->toMSecsSinceEpoch();
    // Has to run before the special instruction is looked at, because it fills the context that
    // text is read from.
    if (const auto customer = controller.ports().customer)
        customer->fillNewOrder(request.context);
    // A new order without a cooking instruction takes the special instruction of the customer
    // form (typed in the takeaway or delivery dialog before the order had a row).
    if (controller.cookingInstruction.get().isEmpty() && !request.context.specialInstruction.isEmpty())
        request.order.cookingInstruction = request.context.specialInstruction;

    NewOrderLine& line = request.line;
    line.orderId = orderId;
    line.localItemId = data::newUuid();
    line.itemUuid = draft.prepared.itemUuid;
    line.orderCreatedByUserUuid = controller.employeeUuid.get();
    line.quantity = draft.quantity;
    line.itemSpecialInstruction = draft.note;
    // The unit price includes the variation but not the options: 8.00 with a variation of 1.50 is
    // stored as 9.50. The chosen options travel separately in the request, and their price is part
    // of the line's amount.
    line.itemPrice = draft.unitPrice + draft.variation.price();
    line.itemTotalPrice = QString::number(amount, 'f', 2);
    line.createdAt = now;
    line.modifiedAt = now;
    line.itemTitle = draft.prepared.title;
    line.pack = draft.pack;
    // A text and not a bool; `storeMiscItem` writes "true" in the same field.
    line.miscellaneousItem = QStringLiteral("false");
    line.parentCategoryId = item.value(QStringLiteral("parentCategoryUuid")).toString();
    line.parentTitle = draft.prepared.parentTitle;
    line.subCategoryId = item.value(QStringLiteral("subCategoryUuid")).toString();
    line.subTitle = draft.prepared.subTitle;
    // Columns that go from the menu row to the line unchanged, as text. To carry one more, add its
    // field and column name as a pair here.
    for (auto [field, column] : {std::pair{&line.itemType, "itemType"}, std::pair{&line.description, "description"},
                                 std::pair{&line.vegNonVeg, "vegNonVeg"}, std::pair{&line.imageSize, "imageSize"},
                                 std::pair{&line.itemImageUrl, "itemImageUrl"}, std::pair{&line.itemImageUrls, "itemImageUrls"},
                                 std::pair{&line.sticker, "sticker"}, std::pair{&line.offerApplicable, "offerApplicable"},
                                 std::pair{&line.printerId, "printerId"}})
        *field = item.value(QString::fromLatin1(column)).toString();
    // A value that is no number is stored as 0.
    line.maximumRetailPrice = numberOf(item.value(QStringLiteral("maximumRetailPrice")), 0.0);
    line.aggregateTaxPercentage = numberOf(item.value(QStringLiteral("aggregateTaxPercentage")), 0.0);
    line.itemServeType = draft.serveType;
    line.itemSurchargeAmount = surcharge;
    line.removeItemIngredientList = ingredientListText(draft.removedIngredients);
    line.variation = draft.variation.line();
    // An item without a chosen variation leaves the preparation time of the line at its default.
    if (line.variation)
        line.dishPreparationTime = draft.variation.dishPreparationTime(item);

    request.taxUuids = draft.prepared.taxUuids;
    request.lineAmount = amount;
    request.inclusive = inclusivePrices(controller);
    request.hasOptionGroups = !draft.options.isEmpty();
    request.chosenOptions = draft.options.chosenRows();
    request.removedIngredients = draft.removedIngredients;
    // On the phone each add stays a line of its own, even when an equal one is there.
    request.mergeIntoEqualLine = !phone;
    // Lets the store work out the surcharge again when a merge changes the quantity. A surcharge
    // of 3.00 on 4 units gives 0.75. `checkDraft` has refused quantities below the minimum, so
    // this does not divide by zero.
    request.surchargePerUnit = surcharge / static_cast<double>(draft.quantity);

    // Raised before the line is stored and the cart reloaded, so the wish to scroll is already in
    // place when the new line appears.
    controller.scrollCartToEnd.set(true);
    CartLineRepository store(DatabaseHelper::instance());
    auto stored = co_await store.addLine(std::move(request));
    if (!stored) {
        qDebug().noquote() << "Error adding item:" << stored.error().message;
        AppErrors::report(stored.error().message, {}, QStringLiteral("item_dialog.addItem"), ErrorSeverity::recoverable);
        co_return EntryOutcome{false, storage::failureText(stored.error(), QStringLiteral("Could not add the item. Please try again."))};
    }
    // Reloaded before the phone's payment step, so that step starts from a cart that has the new
    // line.
    co_await reloadOpenCart(controller);
    QStringList titles = controller.addedItemTitles.get();
    titles << draft.prepared.title;
    controller.addedItemTitles.set(titles);
    if (phone)
        payInBackground(controller);
    co_return EntryOutcome{true, {}};
}

// Rebuilds a draft from a stored line and the item's present menu row. No draft comes back when
// the line or its menu item cannot be read or no longer exists, so the caller has to handle an
// empty result.
QCoro::Task<std::optional<ItemDraft>> MobileItemDialog::cartItemTap(MenuListController& controller, qint64 itemId)
{
    CartLineRepository store(DatabaseHelper::instance());
    auto line = co_await store.getItemUuidById(itemId);
    if (!line || !*line)
        co_return std::nullopt;
    const DbRow row = **line;
    auto item = co_await store.getItemDetailsByUuid(row.value(QStringLiteral("itemUuid")).toString());
    if (!item || !*item)
        co_return std::nullopt;
    PreparedItem prepared;
    prepared.item = **item;
    prepared.title = prepared.item.value(QStringLiteral("title")).toString();
    prepared.itemUuid = prepared.item.value(QStringLiteral("uuid")).toString();
    QStringList customizations = readUuids(prepared.item, "itemCustomizationUuids",
                                           QStringLiteral("mobile_item_dialog.parseItemCustomizationUuids"));
    // The stored line tells which variation was chosen, and that variation decides which option
    // groups are loaded. The order matters: with the item's own list, the stored options might
    // find no group.
    ItemVariationSelection variation = ItemVariationSelection::fromItem(prepared.item, row);
    if (variation.hasVariations())
        customizations = variation.customizationUuids();
    prepared.groups = co_await MobileItemDialog::setActiveModifications(customizations);
    controller.dietLabels.set(co_await MenuQueryService::dietLabelsOfItem(prepared.item.value(QStringLiteral("dietary")).toString()));
    auto stored = co_await store.lineOptions(itemId);

    ItemDraft draft;
    // Uses the controller's serve type and falls back to the order type when that is empty. The
    // flags below follow from it in the same way as in `openingDraft`.
    draft.serveType = controller.serveType.get().isEmpty() ? controller.orderType.get() : controller.serveType.get();
    draft.dineInFlag = draft.serveType == QLatin1String("DineIn");
    draft.takeawayFlag = draft.serveType == QLatin1String("TakeAway");
    // The price shown is the one an update stores: the item's price for the serve type.
    draft.unitPrice = ItemDialogWidgetsExt::updatePrice(controller, prepared.item, draft.serveType);
    draft.variation = variation;
    draft.options = OptionSelection(prepared.groups);
    // The selection starts from the groups' defaults and is then set to what the line holds. If
    // the stored options cannot be read, an empty list is applied.
    draft.options.chooseStored(stored ? *stored : std::vector<DbRow>());
    draft.pack = row.value(QStringLiteral("pack")).toString() == QLatin1String("true");
    // A missing quantity counts as 1, and a stored 0 or negative value is raised to 1, so the
    // dialog opens with a quantity that `checkDraft` accepts.
    draft.quantity = row.contains(QStringLiteral("quantity")) ? std::max<qint64>(1, wholeOf(row.value(QStringLiteral("quantity")), 1)) : 1;
    draft.note = row.value(QStringLiteral("itemSpecialInstruction")).toString();
    // The line's removed ingredients as the cart keeps them for an edit.
    auto removed = co_await MenuQueryService::getRemoveItemIngredientList(QString::number(itemId));
    draft.removedIngredients = removed ? *removed : QStringList{};
    // The controller gets the same list as the draft, so the names taken off a previously edited
    // line do not linger there.
    controller.removedIngredients.set(draft.removedIngredients);
    controller.modificationGroups.set(modificationGroupsOf(prepared.groups));
    // Moved after the last use of the groups, as in `openingDraft`.
    draft.prepared = std::move(prepared);
    co_return draft;
}

// Applies the same checks as an add, then rewrites the line by its id, with no merging into equal
// lines. On a failure the cart is not reloaded and the draft's values are not shown as stored.
QCoro::Task<EntryOutcome> updateLine(MenuListController& controller, qint64 itemId, ItemDraft draft)
{
    if (auto message = checkDraft(draft))
        co_return EntryOutcome{false, *message};
    EditLineRequest request;
    request.orderId = controller.orderId.get();
    request.itemId = itemId;
    request.newAmount = draft.amount();
    // Worked out again from the new amount and quantity, since both may have changed in the
    // dialog.
    request.surcharge = controller.calculateSurcharge(request.newAmount, draft.quantity);
    request.quantity = draft.quantity;
    request.note = draft.note;
    request.pack = draft.pack;
    request.modifiedAt = nowText();
    request.hasVariations = draft.variation.hasVariations();
    request.variation = draft.variation.line();
    request.dishPreparationTime = draft.variation.dishPreparationTime(draft.prepared.item);
    request.hasOptionGroups = !draft.options.isEmpty();
    request.chosenOptions = draft.options.chosenRows();
    request.removedIngredients = draft.removedIngredients;
    request.inclusive = inclusivePrices(controller);
    CartLineRepository store(DatabaseHelper::instance());
    DbStatus status = co_await store.editLine(std::move(request));
    if (!status) {
        AppErrors::report(status.error().message, {}, QStringLiteral("update_item_dialog.updateLine(itemId=%1)").arg(itemId),
                          ErrorSeverity::recoverable);
        co_return EntryOutcome{false, storage::failureText(status.error(), QStringLiteral("Could not update the item. Please try again."))};
    }
    co_await reloadOpenCart(controller);
    co_return EntryOutcome{true, {}};
}

// Returns either the parsed numbers or the text for the first field that fails, in the order name,
// price, tax, quantity. It changes nothing, so it can be called at any time.
std::variant<MiscValues, QString> checkMiscEntry(const MiscEntry& entry)
{
    if (entry.name.isEmpty())
        return QStringLiteral("Enter Item Name");
    if (entry.priceText.isEmpty())
        return QStringLiteral("Enter Price");
    static const QRegularExpression priceShape(QStringLiteral("^[0-9]*\\.?[0-9]*$"));
    bool priceOk = false;
    double price = entry.priceText == QLatin1String(".") ? 0.0 : entry.priceText.toDouble(&priceOk);
    if (entry.priceText == QLatin1String("."))
        priceOk = true;
    // At most 14 characters, digits and one decimal point; a price must stay below a billion.
    if (!priceShape.match(entry.priceText).hasMatch() || entry.priceText.size() > 14 || !priceOk ||
        !std::isfinite(price) || price < 0 || price >= 1e9)
        return QStringLiteral("Enter Price");
    if (entry.taxes.isEmpty())
        return QStringLiteral("Select tax");
    const QString qtyText = entry.quantityText.trimmed();
    bool qtyOk = false;
    // "2.5", words and numbers too large for 64 bits leave the flag false and are refused. Both
    // limits themselves are allowed.
    const qint64 quantity = qtyText.toLongLong(&qtyOk);
    if (qtyText.isEmpty() || !qtyOk || quantity < kMinQuantity || quantity > kMaxMiscQuantity)
        return QStringLiteral("Enter valid Item Quantity");
    return MiscValues{price, quantity};
}

// Adds a misc line, or replaces one when the entry names a line to replace. The serve type is set
// to the order's before the entry is checked, so it changes even when the entry is refused.
QCoro::Task<EntryOutcome> storeMiscItem(MenuListController& controller, MiscEntry entry, ItemHeader header, bool phone)
{
    controller.serveType.set(controller.orderType.get());
    auto checked = checkMiscEntry(entry);
    if (auto* message = std::get_if<QString>(&checked))
        co_return EntryOutcome{false, *message};
    const MiscValues values = std::get<MiscValues>(checked);
    const QString orderId = controller.orderId.get();
    if (orderId.isEmpty())
        co_return EntryOutcome{false, QStringLiteral("No open order")};
    const qint64 nowMs = Clock::instance().nowMs();
    const QString now = QString::number(nowMs);
    // The whole line before surcharge: 3 units at 4.50 make 13.50. This amount goes into the order
    // and the request, while the line's own price stays that of one unit.
    const double gross = values.price * static_cast<double>(values.quantity);
    const double surcharge = controller.calculateSurcharge(gross, values.quantity);
    double aggregate = 0.0;
    QStringList taxIds;
    for (const TaxModel& tax : entry.taxes) {
        // Percentages are added up: taxes of 5 and 2.5 give 7.5. A tax without a uuid counts in
        // this sum but is left out of the id list.
        aggregate += tax.taxPercentage;
        if (!tax.uuid.isEmpty())
            taxIds << tax.uuid;
    }

    MiscLineRequest request;
    // Empty for a new line; otherwise the local id of the line this one takes the place of.
    request.replaceLocalItemId = entry.replaceLocalItemId;
    request.order.orderId = orderId;
    request.order.orderType = controller.orderType.get();
    request.order.tableUuid = header.tableUuid;
    request.order.cookingInstruction = header.cookingInstruction;
    request.order.covers = header.covers;
    request.order.createdAt = now;
    request.order.modifiedAt = now;
    request.order.customerName = header.customerName;
    request.order.mobileNumber = header.mobileNumber;
    request.order.empUuid = controller.employeeUuid.get();
    request.order.userUuid = header.userUuid;
    request.order.tableInstruction = header.tableInstruction;
    request.order.tokenNumber = controller.tokenNumber.get();
    request.order.amount = gross;
    request.order.surcharge = surcharge;
    request.context.tillName = controller.tillName.get();
    request.context.tillUuid = controller.serverDeviceId.get();
    request.context.deliveryProvider = controller.thirdPartyProviderUuid.get();
    request.context.scheduled = controller.isOrderScheduled.get();
    if (const auto customer = controller.ports().customer)
        customer->fillNewOrder(request.context);

    NewOrderLine& line = request.line;
    line.orderId = orderId;
    // The request carries a fresh id in an update too; the line to be replaced is named by
    // `replaceLocalItemId`.
    line.localItemId = data::newUuid();
    // The millisecond text that also serves as the line's creation time, not a random uuid.
    line.miscUuid = now;
    line.miscellaneousItem = QStringLiteral("true");
    line.itemType = QStringLiteral("Recipe");
    line.itemTitle = entry.name;
    line.description = entry.description;
    line.itemSpecialInstruction = entry.instruction;
    line.quantity = values.quantity;
    line.itemPrice = values.price;
    line.itemTotalPrice = QString::number(values.price, 'f', 2);
    line.aggregateTaxPercentage = aggregate;
    line.itemSurchargeAmount = surcharge;
    line.itemServeType = controller.orderType.get();
    line.pack = entry.pack;
    // On the phone the line names no printer. The till encodes the chosen printers together with
    // the default one from the controller's options.
    line.printerId = phone ? QString() : MiscPrinterChoice::encode(entry.printerIds, MiscPrinterChoice::defaultIdOf(controller.miscPrinterOptions.get()));
    line.orderCreatedByUserUuid = controller.employeeUuid.get();
    line.createdAt = now;
    line.modifiedAt = now;
    line.removeItemIngredientList = QString();
    request.taxUuids = taxIds.join(QStringLiteral(", "));
    request.gross = gross;
    request.inclusive = inclusivePrices(controller);

    const bool update = !entry.replaceLocalItemId.isEmpty();
    if (update) {
        qDebug().noquote() << "🟢 Updated item with miscUuid: " + entry.miscUuid;
        qDebug().noquote() << "🟢 Updated item price when update: " + QString::number(values.price);
        qDebug().noquote() << "🟢 Updated item qty when update: " + QString::number(values.quantity);
        qDebug().noquote() << "🟢 Updated taxable when update: " + QString::number(gross);
    }
    CartLineRepository store(DatabaseHelper::instance());
    auto stored = co_await store.storeMiscLine(std::move(request));
    if (!stored) {
        AppErrors::report(stored.error().message, {}, QStringLiteral("MiscItemDialog.confirm"), ErrorSeverity::recoverable);
        co_return EntryOutcome{false, storage::failureText(stored.error(), QStringLiteral("Could not save the item. Please try again."))};
    }
    // Storage worked but no line was written: the one to replace has left the order in the
    // meantime. This is an ordinary refusal, so it is not reported as an error.
    if (!stored->stored)
        co_return EntryOutcome{false, QStringLiteral("This item is no longer in the order")};
    if (!update) {
        qDebug().noquote() << "🟢 Updated item price: " + QString::number(values.price);
        qDebug().noquote() << "🟢 Updated item qty: " + QString::number(values.quantity);
        qDebug().noquote() << "🟢 Updated taxable while insert: " + QString::number(gross);
    }
    QStringList titles = controller.addedItemTitles.get();
    titles << entry.name;
    controller.addedItemTitles.set(titles);
    co_await reloadOpenCart(controller);
    if (phone)
        payInBackground(controller);
    co_return EntryOutcome{true, {}};
}

// Writes the tab fields to the open order first and to the controller second. The texts "abc",
// "2.5", "-1" and "100" are refused, while " 12 " is trimmed and gives 12.
QCoro::Task<EntryOutcome> updateTabInfo(MenuListController& controller, TabInfoValues values, QString coversText)
{
    bool ok = false;
    const qint64 covers = coversText.trimmed().toLongLong(&ok);
    if (coversText == QLatin1String("0") || !ok || covers < 0 || covers > 99)
        co_return EntryOutcome{false, QStringLiteral("Enter Valid Cover")};
    // The parsed number replaces whatever covers the caller put into the values.
    values.covers = covers;
    CartLineRepository store(DatabaseHelper::instance());
    DbStatus status = co_await store.updateTabInfo(controller.orderId.get(), values, nowText());
    if (!status) {
        AppErrors::report(status.error().message, {}, QStringLiteral("ItemDialogWidgetsExt.infoSetOkTap"),
                          ErrorSeverity::recoverable);
        co_return EntryOutcome{false, storage::failureText(status.error(), QStringLiteral("Could not save the tab information. Please try again."))};
    }
    // Reached only after the order was written, so a failed save leaves the screens with the
    // former values. The covers are set from the number, not from the typed text: "05" becomes
    // "5".
    controller.customerName.set(values.customerName);
    controller.covers.set(QString::number(covers));
    controller.cookingInstruction.set(values.cookingInstruction);
    controller.tableInstruction.set(values.tableInstruction);
    controller.mobileNumber.set(values.mobileNumber);
    co_return EntryOutcome{true, {}};
}

}  // namespace tabrune::item_entry
