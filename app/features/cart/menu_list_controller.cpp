/*
 * Keeps the state of the order screen in observable fields and applies the rules that change it,
 * handing other work to services made on first use and to the joined ports. Opening an order sets
 * its id and the values it came with, then reads the header, table, token, categories and cart in
 * turn. A loaded cart reaches the fields through applyCart, which refuses a snapshot of another
 * order and then has the totals recomputed. Reads suspend, so getUserDetails compares the order id
 * after its waits, while the item tap and the cart load look at lifetime_.
 */
#include "features/cart/menu_list_controller.h"

#include "core/errors/app_errors.h"
#include "core/session/session.h"
#include "data/repositories/delivery_provider_repository.h"
#include "data/repositories/open_order_repository.h"
#include "data/repositories/order_entry_repository.h"
#include "features/cart/catalog_service.h"
#include "features/cart/local_cache_loader.h"
#include "features/cart/local_cart_loader.h"
#include "features/cart/menu_queries.h"
#include "shared/ui/toasts.h"

#include <QDebug>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace tabrune {

MenuListController::MenuListController() = default;
MenuListController::MenuListController(CartPorts ports) : ports_(std::move(ports)) {}
// The destructor closes as well, so onClose runs twice when the owner has already called it;
// whatever is added there must bear a second run.
MenuListController::~MenuListController() { onClose(); }

void MenuListController::onClose() { cancelNoteController.clear(); }

void MenuListController::navigateToPaymentScreen(QString undoSettlement)
{
    // The payment port may be absent. The tap then leaves a recoverable report and the order stays
    // as it was.
    if (!ports_.payment) {
        AppErrors::report(QStringLiteral("No payment screen is joined to the cart"), {},
                          QStringLiteral("MenuListController.navigateToPaymentScreen"), ErrorSeverity::recoverable);
        return;
    }
    ports_.payment->openPaymentScreen(orderId.get(), std::move(undoSettlement));
}

QCoro::Task<cartport::Json> MenuListController::kdsOrderJson(QString id)
{
    // Inside a coroutine the exception is kept in the task: it surfaces where the caller awaits,
    // not at the call.
    if (!ports_.orderSync)
        throw std::runtime_error("no order sync is joined to the cart");
    co_return co_await ports_.orderSync->kdsOrderJson(std::move(id));
}

QCoro::Task<DbStatus> MenuListController::menuItemTap(QWidget* context, MenuItemTap tap, ItemDialogOpener openDialog)
{
    // The last argument asks for the closed-elsewhere check first; showItemDialog takes the same
    // path without it.
    return openTappedItem(context, std::move(tap), std::move(openDialog), true);
}

QCoro::Task<DbStatus> MenuListController::showItemDialog(QWidget* context, MenuItemTap tap, ItemDialogOpener openDialog)
{
    return openTappedItem(context, std::move(tap), std::move(openDialog), false);
}

QCoro::Task<DbResult<QStringList>> MenuListController::getCondimentListForItem(QString itemUuid)
{
    return MenuQueryService::getCondimentListForItem(std::move(itemUuid));
}

// A refusal that staff are told about, or a screen that has gone, ends with an ok status and no
// line added. The one error made here is a missing dialog opener; otherwise the status is the
// dialog's own.
QCoro::Task<DbStatus> MenuListController::openTappedItem(QWidget* context, MenuItemTap tap, ItemDialogOpener openDialog,
                                                         bool askClosedElsewhere)
{
    if (tap.undoSettlement) {
        Utils::showToast(QStringLiteral("Add Item is not allowed in Undo Settlement Order"));
        co_return DbStatus();
    }
    // The screen's id is taken only while no order is set, so an open order is not replaced. This
    // comes before the check below, which reads orderId.
    if (orderId.get().isEmpty() && !tap.screenOrderId.isEmpty())
        orderId.set(tap.screenOrderId);
    // An order another till closed takes no new line; the check tells staff so itself.
    if (const QString id = orderId.get(); askClosedElsewhere && !id.isEmpty() && ports_.orderSync) {
        const std::weak_ptr<int> alive = lifetime_;
        const QPointer<QWidget> screen(context);
        // Controller and screen can both be destroyed during this wait, so the weak pointer and
        // the QPointer are taken before it. A null context is accepted: its QPointer is null from
        // the start, which is why context itself is tested before screen.
        const bool closed = co_await ports_.orderSync->blockIfClosedElsewhere(id);
        if (closed || alive.expired() || (context && !screen))
            co_return DbStatus();
    }
    if (!openDialog) {
        // The item dialog is the one writer of a tapped item; without it nothing is added.
        const QString message = QStringLiteral("No item dialog is joined to the order screen");
        AppErrors::report(message, {}, QStringLiteral("order_entry.itemTap"), ErrorSeverity::recoverable);
        co_return DbError{0, message};
    }
    // Awaiting here, instead of returning the task, keeps openDialog in this coroutine's frame, so
    // whatever the opener captured lives until the dialog's task ends. No member is read after
    // this point.
    auto open = openDialog(context, std::move(tap.item), std::move(tap.header));
    co_return co_await std::move(open);
}

bool MenuListController::isCaptainTill() const
{
    return tillDeviceType.get().compare(QStringLiteral("NoSettlement"), Qt::CaseInsensitive) == 0;
}

void MenuListController::setListView(bool listView)
{
    // The three fields describe one choice and change together: list view is index 1 and "List",
    // otherwise index 0 and "Tables".
    isListView.set(listView);
    homeViewIndex.set(listView ? 1 : 0);
    homeViewMode.set(listView ? QStringLiteral("List") : QStringLiteral("Tables"));
}

RowMaps MenuListController::sellableItems() const
{
    const QSet<QString>& providerItems = thirdPartyItemUuids.get();
    // Without a provider the whole menu is sold. The same holds while a provider is chosen but its
    // item set is empty, so the list is narrowed only once provider items are loaded.
    if (thirdPartyProviderUuid.get().isEmpty() || providerItems.isEmpty())
        return menuItems.get();
    RowMaps sellable;
    for (const RowMap& row : menuItems.get())
        if (providerItems.contains(row.value(QStringLiteral("uuid")).toString()))
            sellable.push_back(row);
    return sellable;
}

// Derives the categories from the provider's item rows, in the order the titles first appear. Rows
// titled " Drinks " and "Drinks" give one category, with uuid "dp::Drinks" and the sort order of
// the first row; rows with a blank title give none.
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
    // Made on the first call and kept, with this controller passed in by reference, so the service
    // must not be used after the controller is gone. The other service getters below work the same
    // way.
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

// These forwarders hand back the loader's own task. A QCoro task starts when it is called, so the
// read runs even if the caller drops the task, but then nobody sees a returned DbStatus.
QCoro::Task<> MenuListController::getRestaurantDetail() { return localCache().getRestaurantDetail(); }
QCoro::Task<> MenuListController::loadCurrencySymbol() { return localCache().loadCurrencySymbol(); }
QCoro::Task<DbStatus> MenuListController::loadTaxes() { return localCache().loadTaxes(); }
QCoro::Task<DbStatus> MenuListController::preloadItemData() { return localCache().preloadItemData(); }
QCoro::Task<> MenuListController::loadMenuCategoriesFromDb() { return localCache().loadMenuCategoriesFromDb(); }
QCoro::Task<DbStatus> MenuListController::getMenuBuilderValue() { return localCache().getMenuBuilderValue(); }
QCoro::Task<> MenuListController::getPrinterDetail() { return localCache().getPrinterDetail(); }
QCoro::Task<> MenuListController::getSurchargeDetail() { return localCache().getSurchargeDetail(); }

OrderActionsService& MenuListController::orderActions()
{
    if (!orderActions_)
        orderActions_ = std::make_unique<OrderActionsService>(*this);
    return *orderActions_;
}

CartTotalsService& MenuListController::cartTotals()
{
    if (!cartTotals_)
        cartTotals_ = std::make_unique<CartTotalsService>(*this);
    return *cartTotals_;
}

CartMathService& MenuListController::cartMath()
{
    if (!cartMath_)
        cartMath_ = std::make_unique<CartMathService>(*this);
    return *cartMath_;
}

cartport::CartLoaderPort& MenuListController::cartLoader()
{
    // A joined loader takes precedence; the local one is made only when none is joined, and is
    // then reused.
    if (ports_.cartLoader)
        return *ports_.cartLoader;
    if (!localCartLoader_)
        localCartLoader_ = std::make_shared<LocalCartLoader>();
    return *localCartLoader_;
}

// ---- order rules --------------------------------------------------------------------------

QStringList MenuListController::availableOrderTypes() const
{
    // An unset flag counts as off. A captain till also needs the matching postpaid permission:
    // with dine-in and takeaway both on but only allowCaptainDineInPostpaid granted, the result is
    // just "DineIn".
    const RestaurentDetailModel& d = restaurantDetail.get();
    const bool captain = isCaptainTill();
    QStringList types;
    if (d.dineIn.value_or(false) && (!captain || d.allowCaptainDineInPostpaid))
        types << QStringLiteral("DineIn");
    if (d.takeaway.value_or(false) && (!captain || d.allowCaptainTakeawayPostpaid))
        types << QStringLiteral("TakeAway");
    if (d.delivery.value_or(false) && (!captain || d.allowCaptainDeliveryPostpaid))
        types << QStringLiteral("HomeDelivery");
    return types;
}

QString MenuListController::defaultOrderType() const
{
    const QStringList types = availableOrderTypes();
    // The preference differs from the order of the list: with "DineIn" and "TakeAway" both
    // available, "TakeAway" wins although it stands second. It is also the answer when no type is
    // available, so the result is never empty but may be a type the list lacks.
    for (const char* preferred : {"TakeAway", "DineIn", "HomeDelivery"})
        if (types.contains(QLatin1String(preferred)))
            return QLatin1String(preferred);
    return QStringLiteral("TakeAway");
}

bool MenuListController::isPrePaidOrder() const { return isPrePaidOrderType(orderType.get(), restaurantDetail.get()); }

bool MenuListController::isPrePaidOrderType(const QString& type, const RestaurentDetailModel& d)
{
    // "Quick Order" is prepaid whatever the settings say; the next three types follow their
    // postpaid switch. The match is exact, letter case included, and an unknown or empty type
    // counts as not prepaid.
    if (type == QStringLiteral("Quick Order"))
        return true;
    if (type == QStringLiteral("TakeAway"))
        return !d.takeAwayPostPaid;
    if (type == QStringLiteral("HomeDelivery"))
        return !d.deliveryPostPaid;
    if (type == QStringLiteral("DineIn"))
        return !d.dineInPostPaid;
    return false;
}

bool MenuListController::isOrderPlaced() const
{
    // One line with a sequence number is enough, so an order stays placed while new lines are
    // added to it. An empty cart is not placed.
    const RowMaps& lines = cartItems.get();
    return std::any_of(lines.begin(), lines.end(), [](const RowMap& line) { return cartline::hasSequenceNumber(line); });
}

QString MenuListController::tillNameLabel() const
{
    // Reads the till device from the session, whereas isCaptainTill reads the tillDeviceType
    // field. Both ignore letter case.
    return Session::instance().tillDevice.toLower() == QStringLiteral("nosettlement") ? QStringLiteral("Captain Till:-")
                                                                                      : QStringLiteral("Cashier Till:-");
}

void MenuListController::clearCart()
{
    // Clears the lines and what was loaded with them, but leaves orderId alone. With orderSno back
    // at 0, the next applied cart may set the serial number again.
    cartItems.set({});
    addedItemTitles.set({});
    cartTaxTotal.set(0);
    cartSurchargeTotal.set(0);
    orderSno.set(0);
}

void MenuListController::clearThirdPartyProvider()
{
    // All four go together: afterwards sellableItems returns the whole menu again and
    // thirdPartyCategories returns nothing.
    thirdPartyProviderUuid.set(QString());
    thirdPartyProviderName.set(QString());
    thirdPartyItemUuids.set({});
    thirdPartyMenuRows.set({});
}

QCoro::Task<DbStatus> MenuListController::loadThirdPartyMenu(QString providerUuid)
{
    auto rows = co_await data::DeliveryProviderRepository(DatabaseHelper::instance()).providerMenuRows(providerUuid);
    // Nothing has been set yet, so after a failed read the provider menu loaded before stays in
    // place.
    if (!rows)
        co_return rows.error();
    RowMaps maps;
    QSet<QString> uuids;
    for (const DbRow& row : *rows) {
        RowMap map;
        for (const QString& column : row.columns())
            map.insert(column, row.value(column).toVariant());
        const QString uuid = row.value(QStringLiteral("itemUuid")).toString();
        // A row without an item uuid still counts for the categories, but it lets no item through
        // sellableItems.
        if (!uuid.isEmpty())
            uuids.insert(uuid);
        maps.push_back(std::move(map));
    }
    thirdPartyMenuRows.set(std::move(maps));
    thirdPartyItemUuids.set(std::move(uuids));
    co_return DbStatus{};
}

void MenuListController::handleTap(int index, QString title)
{
    // The search is dropped first, so a category tap does not leave old hits on screen.
    searchText.set(QString());
    searchResults.set(emptySearchResults);
    selectedCategoryIndex.set(index);
    const QList<CategoryDetail>& categories = categoryList.get();
    parentTitle.set(title);
    // An index outside the list is a valid call: the title and index are taken,
    // selectedCategoryUuid keeps its value, and the items are read only if none are held.
    if (index < 0 || index >= categories.size()) {
        if (menuItems.get().isEmpty())
            preloadItemData();  // not awaited; the item list shows when it arrives
        return;
    }
    const CategoryDetail& category = categories[index];
    selectedCategoryUuid.set(category.uuid.value_or(QString()));
    // Not awaited: the item list shows when the menu's items arrive.
    const QString parent = category.parentCategoryUuid.value_or(QString());
    // A sub-category is fetched by its parent's uuid, although selectedCategoryUuid above holds
    // its own. An empty parent uuid marks a top category.
    if (!parent.isEmpty())
        localCache().fetchDataBasedOnSubCategoryUuid(parent);
    else
        localCache().fetchDataBasedOnCategoryUuid(category.uuid.value_or(QString()));
}

void MenuListController::takeEmployeeFromSession()
{
    const Session& session = Session::instance();
    employeeUuid.set(session.employeeUuid);
    employeeName.set(session.employeeFullName());
}

namespace {

// A table number as shown: "default" in any letter case shows as nothing.
QString tableNumberShown(const QString& number)
{
    return number.compare(QStringLiteral("default"), Qt::CaseInsensitive) == 0 ? QString() : number;
}

}  // namespace

void MenuListController::takeOrderRowTexts(const DbRow& row)
{
    const std::pair<Observable<QString>*, QString> columns[] = {
        {&customerName, QStringLiteral("customerName")},
        {&mobileNumber, QStringLiteral("mobileNumber")},
        {&tableInstruction, QStringLiteral("tableInstruction")},
        {&cookingInstruction, QStringLiteral("cookingInstruction")},
    };
    for (const auto& [field, column] : columns) {
        // An empty column leaves the field untouched, so the caller must first set the value to
        // fall back to.
        const QString v = row.value(column).toString();
        if (!v.isEmpty())
            field->set(v);
    }
}

void MenuListController::takeStoredToken(const QString& stored, const QString& id)
{
    qDebug().noquote() << QStringLiteral("🔍 tokenNumber: existing='%1', fromDB='%2', orderId=%3")
                              .arg(tokenNumber.get(), stored, id);
    // An order without a stored token leaves tokenNumber as it is.
    if (!stored.isEmpty())
        tokenNumber.set(stored);
}

// Runs in two stages: the request's values are set at once, before the first wait, and the stored
// row then overrides them. Failures are reported here because the task carries no result; one in
// the header, table or token read ends the opening, leaving what was set so far.
QCoro::Task<> MenuListController::getUserDetails(OpenOrderRequest request)
{
    const QString id = request.orderId;
    const auto report = [](const QString& why) {
        AppErrors::report(why, {}, QStringLiteral("MenuListController.getUserDetails"), ErrorSeverity::recoverable);
    };
    takeEmployeeFromSession();
    // The discount of the order opened before is not carried into this one.
    if (ports_.payment)
        ports_.payment->clearDiscountAmount();
    scrollCartToEnd.set(true);
    // The flag arrives as text: " TRUE " counts as true, while an empty text or "1" counts as
    // false.
    isUndoSettlement.set(request.undoSettlement.trimmed().toLower() == QStringLiteral("true"));
    selectedCategoryIndex.set(0);
    // Must be reset before the cart loads, since applyCart takes the serial number only while this
    // is 0.
    orderSno.set(0);
    customerName.set(request.customerName);
    cookingInstruction.set(request.cookingInstruction);
    tableUuid.set(request.tableUuid);
    // Set before the first wait, because the checks after later waits compare orderId with id to
    // notice that another order was opened.
    orderId.set(id);
    openedOrderId.set(id);
    covers.set(QString::number(request.covers));
    data::OrderEntryRepository entries(DatabaseHelper::instance());
    data::OpenOrderRepository orders(DatabaseHelper::instance());
    auto rows = co_await orders.headerRow(id);
    if (!rows) {
        report(rows.error().message);
        co_return;
    }
    if (orderId.get() != id)
        co_return;  // another order was opened meanwhile
    // The read can succeed and still find no row; the order then keeps the request's values and
    // its table title.
    if (*rows) {
        const DbRow& row = **rows;
        const QString type = row.value(QStringLiteral("orderType")).toString();
        const QString table = row.value(QStringLiteral("tableUuid")).toString();
        QString number;
        const bool dineIn = type == QStringLiteral("DineIn");
        // Only a dine-in order with a table is looked up. For the others number stays empty, which
        // clears the title left by the order before.
        if (dineIn && !table.isEmpty()) {
            auto found = co_await entries.getTableNumberByTableId(table);
            if (orderId.get() != id)
                co_return;
            if (!found) {
                report(found.error().message);
                co_return;
            }
            if (*found)
                number = tableNumberShown(found->value());
        }
        tableTitle.set(number);
        orderType.set(type);
        serveType.set(type);
        tableUuid.set(table);
        // An empty column falls back to what the screen opened the order with, never to the
        // order open before (whose guest would follow onto this order and its kitchen ticket).
        mobileNumber.set(request.mobileNumber);
        tableInstruction.set(request.tableInstruction);
        // Comes after the two fallbacks above, as it overwrites them only with text that is not
        // empty.
        takeOrderRowTexts(row);
    } else {
        tableTitle.set(tableNumberShown(request.tableTitle));
        tableInstruction.set(request.tableInstruction);
        mobileNumber.set(request.mobileNumber);
    }
    auto token = co_await entries.getTokenNumber(id);
    if (orderId.get() != id)
        co_return;
    if (!token) {
        report(token.error().message);
        co_return;
    }
    takeStoredToken(*token, id);
    if (!request.mobileNumber.isEmpty() && ports_.customer)
        ports_.customer->takeOpenedMobile(request.mobileNumber);
    // Reports its own failures and returns normally, so the cart below still loads when the
    // categories could not be read.
    co_await loadMenuCategoriesFromDb();
    if (orderId.get() != id)
        co_return;
    const DbStatus loaded = co_await fetchCartData();
    if (!loaded.ok())
        report(loaded.error().message);
}

QStringList MenuListController::parseCondimentList(const QVariant& stored)
{
    // Accepts the forms a stored list can take: a string list, a variant list of strings, or
    // comma-separated text. Anything else gives an empty list.
    if (!stored.isValid() || stored.isNull())
        return {};
    if (stored.typeId() == QMetaType::QStringList)
        return stored.toStringList();
    if (stored.typeId() == QMetaType::QVariantList) {
        QStringList out;
        for (const QVariant& v : stored.toList()) {
            // One entry that is not a string discards the whole list, so a partly read list is
            // never returned.
            if (v.typeId() != QMetaType::QString)
                return {};
            out << v.toString();
        }
        return out;
    }
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString();
        if (text.trimmed().isEmpty())
            return {};
        QStringList out;
        // Pieces are trimmed but empty ones are kept: "salt, ,lime" gives "salt", "" and "lime".
        for (const QString& piece : text.split(QLatin1Char(',')))
            out << piece.trimmed();
        return out;
    }
    return {};
}

void MenuListController::updateCustomizationPrice(Observable<double>& target, double amount)
{
    // Rounding after each step keeps binary drift out of the running price: 1.10 + 2.20 is
    // 3.3000000000000003 as a double and is kept as 3.3. A negative amount takes a price off
    // again.
    target.set(cartline::round2(target.get() + amount));
}

// ---- the cart and its totals ------------------------------------------------------------------

QCoro::Task<DbStatus> MenuListController::fetchCartData()
{
    auto loaded = co_await fetchCartDataFor(orderId.get());
    if (!loaded)
        co_return loaded.error();
    co_return DbStatus{};
}

QCoro::Task<DbResult<cartport::CartSnapshot>> MenuListController::fetchCartDataFor(QString id)
{
    // No id means an empty cart without a database read. applyCart still compares ids, so the
    // shown cart is emptied only while no order is open.
    if (id.isEmpty()) {
        cartport::CartSnapshot empty;
        applyCart(empty);
        co_return empty;
    }
    const std::weak_ptr<int> alive = lifetime_;
    auto loaded = co_await cartLoader().loadCart(id);
    // The controller may be gone once the load ends, so its fields are touched only while
    // lifetime_ lives. A failed load leaves the shown cart alone, and the caller receives the
    // result in either case.
    if (loaded && !alive.expired())
        applyCart(*loaded);
    co_return loaded;
}

bool MenuListController::applyCart(const cartport::CartSnapshot& snapshot)
{
    // A load can finish after another order was opened; its snapshot is dropped here and false
    // tells the caller so.
    if (snapshot.orderId != orderId.get())
        return false;
    // A line that did not change keeps the shared copy the screens already hold, so that the
    // next comparisons of the list (here and in each screen) stop at the first look.
    RowMaps lines = snapshot.lines;
    const RowMaps& shown = cartItems.get();
    // Lines are matched by position: after a removal in the middle, the later ones no longer line
    // up and keep their fresh copies.
    for (qsizetype i = 0; i < lines.size() && i < shown.size(); ++i)
        if (lines[i] == shown[i])
            lines[i] = shown[i];
    cartItems.set(std::move(lines));
    cartTaxTotal.set(snapshot.taxTotal);
    cartSurchargeTotal.set(snapshot.surchargeTotal);
    // The serial number is learnt once per order: 0 means not yet known.
    if (orderSno.get() == 0 && !snapshot.orderId.isEmpty())
        orderSno.set(static_cast<int>(snapshot.sno.value_or(0)));
    // Comes last, when the lines, tax and surcharge of the new cart are all set.
    cartTotals().recompute();
    return true;
}

double MenuListController::getItemTotalCartAmount() const
{
    return computeCartTotals(cartItems.get(), 0.0).itemTotal;
}

double MenuListController::calculateItemTotalCartAmount() const { return getItemTotalCartAmount(); }
double MenuListController::calculateSurchargeAmount() { return cartTotals().calculateSurchargeAmount(); }

void MenuListController::updateCartTotal()
{
    // Works from cartItems and cartTaxTotal as they stand and loads nothing, so both must be up to
    // date before the call.
    cartTotal.set(billTotalOf(cartTaxTotal.get(), calculateItemTotalCartAmount(), 0.0));
}

double MenuListController::calculateSurcharge(double amount, std::optional<qint64> qty)
{
    return cartMath().calculateSurcharge(amount, qty);
}

double MenuListController::calculateAmountWithSurchargeTax(double amount)
{
    return cartMath().calculateAmountWithSurchargeTax(amount);
}

double MenuListController::assignAmountWithSurchargeTax(double amount)
{
    return cartMath().assignAmountWithSurchargeTax(amount);
}

// ---- the order actions ----------------------------------------------------------------------

QCoro::Task<> MenuListController::payTap(bool onBackPress, QString buttonAction, std::optional<QString> undoSettlement,
                                         bool isPrePaid, bool settleDirectly)
{
    // The order actions from here on run in the service; the texts are moved into it, and its task
    // goes back to the caller to await.
    return orderActions().payTap(onBackPress, std::move(buttonAction), std::move(undoSettlement), isPrePaid,
                                 settleDirectly);
}

QCoro::Task<> MenuListController::sendOrderUpdateToKds(QString id, cartport::KdsLogAction kdsAction)
{
    return orderActions().sendOrderUpdateToKds(std::move(id), kdsAction);
}

QCoro::Task<DbStatus> MenuListController::deleteOrderRecords(QString id, bool announceCancel)
{
    return orderActions().deleteOrderRecords(std::move(id), announceCancel);
}

QCoro::Task<> MenuListController::syncOrderDetailsChange(bool isPrePaid)
{
    return orderActions().syncOrderDetailsChange(isPrePaid);
}

QCoro::Task<> MenuListController::printMovedToOrdersKot() { return orderActions().printMovedToOrdersKot(); }
QCoro::Task<> MenuListController::syncVoidsOnClose() { return orderActions().syncVoidsOnClose(); }
QCoro::Task<bool> MenuListController::printVoidedItemsKotOnClose() { return orderActions().printVoidedItemsKotOnClose(); }
QCoro::Task<DbResult<MenuCloseOutcome>> MenuListController::cleanupOnClose() { return orderActions().cleanupOnClose(); }

void MenuListController::scheduleSetDialog(QWidget* context, QString id, bool isPrePaid, QString undoSettle)
{
    orderActions().scheduleSetDialog(context, std::move(id), isPrePaid, std::move(undoSettle));
}

}  // namespace tabrune
