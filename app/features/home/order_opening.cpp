/*
 * Each flow here writes one order's values into the shared cart controller and then ends, unless
 * it stops early, in the one method that puts the order-entry screen on the navigator's stack. The
 * values must be set before that push, because nothing is handed to the screen itself but its
 * route. New orders get a fresh id and an empty opened-order id, while existing ones carry their
 * own id in both. Flows that wait for a dialog or a look-up are coroutines, and they check that
 * this object still exists before going on. A busy flag, raised by the push and lowered when the
 * screen closes, turns away a second opening.
 */
#include "features/home/order_opening.h"

#include "features/tables/quick_order_service.h"

#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "data/repositories/delivery_provider_repository.h"
#include "features/customer/customer_controller.h"
#include "features/customer/customer_dialog.h"
#include "features/home/delivery_provider_dialog.h"
#include "features/home/home_cells.h"
#include "features/cart/menu_list_controller.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/toasts.h"

#include <QDebug>
#include <QSet>
#include <QUuid>

namespace tabrune {

using tables::FloorTableList;

namespace {

// A key the row does not hold reads as an empty string, so the callers below overwrite the cart's
// old value even when the order has none.
QString orderText(const OrderRow& row, const char* key) { return row.value(QLatin1String(key)).toString(); }

QString newOrderId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

}  // namespace

// The home screen becomes the QObject parent, so this object is deleted with it; that is why the
// coroutines below hold a QPointer to themselves across each wait.
OrderOpening::OrderOpening(HomeServices services, QWidget* screen)
    : QObject(screen), services_(std::move(services)), screen_(screen)
{
}

// Returns true only once the screen has been pushed. The busy flag then stays raised until the
// close handler lowers it, so callers must not raise it themselves before calling.
bool OrderOpening::pushOrderEntry()
{
    if (navigating_)
        return false;
    Navigator* nav = Navigator::instance();
    // Without a global navigator, the nearest one among the home screen's ancestors is used.
    if (!nav) {
        for (QWidget* w = screen_->parentWidget(); w && !nav; w = w->parentWidget())
            nav = qobject_cast<Navigator*>(w);
    }
    if (!nav)
        return false;
    navigating_ = true;
    // A phone-sized till opens the phone's menu screen.
    const QString route = nav->layout() == LayoutKind::Phone ? routes::orderEntryMobile : routes::orderEntry;
    QWidget* screen = services_.createScreen ? services_.createScreen(route) : RouteRegistry::create(route);
    if (!screen) {
        // Lowered again because no screen exists whose closing would do it; otherwise every later
        // opening would be refused.
        navigating_ = false;
        Utils::showToast(QStringLiteral("Order entry is not available"));
        return false;
    }
    QPointer<OrderOpening> self(this);
    QPointer<QWidget> pushed(screen);
    QPointer<Navigator> stack(nav);
    // Shared by the two connections below, which each hold a copy of the handler: whichever fires
    // first does the work and the other finds it done.
    auto closed = std::make_shared<bool>(false);
    // The order entry has closed once it left the stack (or was destroyed): refresh once.
    auto onClosed = [self, closed] {
        if (!self || *closed)
            return;
        *closed = true;
        self->navigating_ = false;
        // The covers are reset and the flag lowered before the signal, so a slot that opens
        // another order at once is not refused.
        self->services_.tables.selectedCovers.set(0);
        Q_EMIT self->orderEntryClosed();
    };
    connect(screen, &QObject::destroyed, this, onClosed);
    // The top also changes when something is laid over the order entry; it is then still on the
    // stack, its index is 0 or more, and this does not count as closing. The pointers are guarded
    // because this connection lasts as long as this object, beyond the pushed screen.
    connect(nav, &Navigator::topChanged, this, [pushed, stack, onClosed] {
        if (!pushed || !stack || stack->indexOf(pushed) < 0)
            onClosed();
    });
    nav->push(screen, route);
    return true;
}

bool OrderOpening::startTab(const FloorTableList& table, const QString& name, const QString& covers,
                            const QString& mobile, const QString& instruction, const QString& specialInstruction)
{
    if (navigating_)
        return false;
    bool ok = false;
    // Only a whole number above zero is kept, in plain form: " 04 " becomes "4", while "0", "-2",
    // "two" and an empty text all leave the covers empty.
    const int guests = covers.trimmed().toInt(&ok);
    services_.menu.orderType.set(QStringLiteral("DineIn"));
    services_.menu.serveType.set(QStringLiteral("DineIn"));
    services_.menu.orderId.set(newOrderId());
    services_.menu.openedOrderId.set(QString());
    services_.menu.isUndoSettlement.set(false);
    services_.menu.tokenNumber.set(QString());
    services_.menu.customerName.set(name.trimmed());
    services_.menu.covers.set(ok && guests > 0 ? QString::number(guests) : QString());
    services_.menu.mobileNumber.set(home::mobileDigits(mobile));
    // A customer found before takes the number typed for the tab, with the calling code chosen.
    if (!mobile.trimmed().isEmpty() && services_.customers.foundCustomer.get()) {
        // The record is copied, changed and set back whole, so the new values go through the
        // field's own setter.
        records::customer::CustomerModel found = *services_.customers.foundCustomer.get();
        found.isdCode = services_.customers.selectedIsdCode.get();
        found.mobile = mobile;
        services_.customers.foundCustomer.set(found);
    }
    services_.menu.tableInstruction.set(instruction);
    services_.menu.cookingInstruction.set(specialInstruction.trimmed());
    services_.menu.tableUuid.set(table.tableId.value_or(QString()));
    services_.menu.tableTitle.set(table.tableNumber.value_or(QString()));
    // A tab on a table is no platform order, so the provider and its menu rows left by an earlier
    // one are emptied.
    services_.menu.thirdPartyProviderName.set(QString());
    services_.menu.thirdPartyProviderUuid.set(QString());
    services_.menu.thirdPartyItemUuids.set({});
    services_.menu.thirdPartyMenuRows.set({});
    return pushOrderEntry();
}

// The first two kinds differ only in the customer question. A kind not named here does nothing.
void OrderOpening::phoneOrderKind(const QString& kind)
{
    if (kind == QLatin1String("QSR Order"))
        quickOrder(QStringLiteral("TakeAway"));  // straight to the menu, as a takeaway
    else if (kind == QLatin1String("Takeaway Order"))
        quickOrder(QStringLiteral("TakeAway"), true);
    else if (kind == QLatin1String("Delivery Order"))
        quickOrder(QStringLiteral("HomeDelivery"), true);
}

void OrderOpening::quickOrder(const QString& orderType, bool askCustomerFirst)
{
    // The header's takeaway and delivery orders are quick orders of their own type, chosen also
    // when the store has no default table; a quick order takes the till's default type.
    if (!orderType.isEmpty()) {
        // No platform's menu on a takeaway or delivery, also when no default table is found.
        services_.menu.clearThirdPartyProvider();
        services_.menu.orderType.set(orderType);
    }
    if (!QuickOrderService::seed(services_.tables, services_.menu, services_.customers)) {
        Utils::showToast1(QStringLiteral("Please create default table"));
        return;
    }
    if (!orderType.isEmpty()) {
        // Set a second time so that the requested type holds whatever the seeding left there; the
        // first setting covers the early return above.
        services_.menu.orderType.set(orderType);
        services_.menu.serveType.set(orderType);
        qDebug().noquote() << QStringLiteral("✅ Found tableId: ") + services_.menu.defaultTableUuid.get();
    }
    // A new order carries no surcharge of the order before it.
    services_.menu.cartSurchargeTotal.set(0.0);
    // A delivery asks for the customer even without the flag, a takeaway only with it, and an
    // empty type goes straight to the menu unless the flag is set.
    const bool delivery = orderType == QLatin1String("HomeDelivery");
    if (delivery || askCustomerFirst) {
        // The customer first; closing the form opens nothing.
        services_.menu.scheduleDateTime.set(std::nullopt);
        // The task starts running when it is called, and dropping its handle does not cancel it,
        // so this method returns while the form is still open.
        auto ask = askCustomer(delivery);
        Q_UNUSED(ask);
        return;
    }
    pushOrderEntry();
}

bool OrderOpening::quickOrderMenu(bool askCanRaise)
{
    // Asked before the seeding, so a refusal here leaves the cart as it was.
    if (navigating_ || (askCanRaise && !QuickOrderService::canRaise(services_.menu)))
        return false;
    if (!QuickOrderService::seed(services_.tables, services_.menu, services_.customers))
        return false;
    return pushOrderEntry();
}

namespace {
// Gives the form's callback the task it must return. The callback stays a plain function that way,
// and reads its captures at once instead of after a suspension.
QCoro::Task<> noFurtherStep() { co_return; }
}  // namespace

QCoro::Task<> OrderOpening::askCustomer(bool delivery)
{
    QPointer<OrderOpening> self(this);
    CustomerDialogRequest request;
    request.delivery = delivery;
    request.detailsRequired = true;
    request.userUuid = services_.menu.employeeUuid.get();
    auto show = showTakeawayDeliveryDialog(screen_, services_.menu, services_.customers, request, [self](QString, QString mobile) {
        if (self) {
            self->services_.menu.mobileNumber.set(mobile);
            // The name comes from the form's field, trimmed, and not from the callback's first
            // argument.
            self->services_.menu.customerName.set(self->services_.customers.nameField.text().trimmed());
            self->pushOrderEntry();
        }
        return noFurtherStep();
    });
    (void)co_await std::move(show);
}

// The provider is taken by value because the text is still needed after the wait for the look-up.
// A blank one clears the provider left by the order before.
QCoro::Task<> OrderOpening::restoreThirdParty(QString provider)
{
    MenuListController* menu = &services_.menu;  // permanent: outlives this screen
    provider = provider.trimmed();
    if (provider.isEmpty()) {
        menu->clearThirdPartyProvider();
        co_return;
    }
    menu->thirdPartyProviderName.set(provider);
    auto uuid = co_await data::DeliveryProviderRepository(DatabaseHelper::instance()).providerUuidForTitle(provider);
    // Two different misses are treated alike: the look-up gave no result, or it gave one without a
    // uuid.
    if (!uuid || !*uuid) {
        qDebug().noquote() << QStringLiteral("🛵 reopened order names provider \"%1\" but no provider row matches — "
                                             "menu left unfiltered")
                                  .arg(provider);
        // The provider's title stands in for its uuid, so the order still carries a provider
        // although no menu rows are loaded for it.
        menu->thirdPartyProviderUuid.set(provider);
        menu->thirdPartyItemUuids.set({});
        menu->thirdPartyMenuRows.set({});
        co_return;
    }
    menu->thirdPartyProviderUuid.set(**uuid);
    auto loading = menu->loadThirdPartyMenu(**uuid);
    (void)co_await std::move(loading);
}

QCoro::Task<> OrderOpening::thirdPartyOrderTap()
{
    QPointer<OrderOpening> self(this);
    const RowMaps providers = services_.menu.deliveryProviders.get();
    if (providers.isEmpty()) {
        Utils::showToast(QStringLiteral("No delivery provider is set up for this restaurant."));
        co_return;
    }
    // Providers and default table are checked before the dialog, so nobody is asked for a choice
    // that could not be used.
    const auto table = tables::findDefaultTable(services_.tables.allFloorList.get());
    if (!table) {
        Utils::showToast1(QStringLiteral("Please create default table"));
        co_return;
    }
    auto asked = DeliveryProviderDialog::show(screen_, providers);
    const std::optional<DeliveryProviderChoice> choice = co_await std::move(asked);
    // A cancelled dialog ends here with the cart untouched, as its first change comes after this
    // point.
    if (!choice || !self)
        co_return;
    MenuListController* menu = &services_.menu;
    menu->defaultTableUuid.set(table->tableId.value_or(QString()));
    menu->orderId.set(newOrderId());
    menu->openedOrderId.set(QString());
    menu->isUndoSettlement.set(false);
    services_.customers.clearAll();
    menu->thirdPartyProviderUuid.set(choice->uuid);
    menu->thirdPartyProviderName.set(choice->title);
    menu->orderType.set(choice->orderType);
    menu->serveType.set(choice->orderType);
    auto loaded = menu->loadThirdPartyMenu(choice->uuid);
    (void)co_await std::move(loaded);
    // The home screen may have gone while the menu was loading, and the push needs this object.
    if (!self)
        co_return;
    menu->tableTitle.set(QString());
    menu->tableUuid.set(QString());
    menu->tokenNumber.set(QString());
    menu->customerName.set(QString());
    menu->covers.set(QString());
    menu->mobileNumber.set(QString());
    menu->cookingInstruction.set(QString());
    menu->tableInstruction.set(QString());
    menu->isOrderScheduled.set(false);
    qDebug().noquote() << QStringLiteral("🛵 third-party order: provider=\"%1\" type=%2 orderId=%3")
                              .arg(choice->title, choice->orderType, menu->orderId.get());
    pushOrderEntry();
}

// The row is taken by value, since a reference could dangle once the look-up suspends this
// coroutine.
QCoro::Task<bool> OrderOpening::openOrder(OrderRow order)
{
    if (navigating_)
        co_return false;
    QPointer<OrderOpening> self(this);
    navigating_ = true;  // held across the provider look-up: a second tap does nothing
    const QString provider = orderText(order, "deliveryProvider");
    co_await restoreThirdParty(provider);
    if (!self)
        co_return false;
    // Lowered because the push refuses while it is raised. Nothing suspends between here and the
    // push, so no second tap can slip in.
    navigating_ = false;
    // Every value of the order's header is the opened order's own: nothing of the tab opened
    // before (its mobile number, its table instruction) is carried over.
    services_.menu.orderType.set(orderText(order, "orderType"));
    services_.menu.serveType.set(orderText(order, "orderType"));
    services_.menu.tokenNumber.set(QString());
    services_.menu.orderId.set(orderText(order, "orderId"));
    // Equal to the order id for an existing order, where the new-order flows leave it empty.
    services_.menu.openedOrderId.set(orderText(order, "orderId"));
    services_.menu.customerName.set(orderText(order, "customerName"));
    services_.menu.covers.set(orderText(order, "covers"));
    services_.menu.cookingInstruction.set(orderText(order, "cookingInstruction"));
    services_.menu.mobileNumber.set(orderText(order, "mobileNumber"));
    services_.menu.tableInstruction.set(orderText(order, "tableInstruction"));
    services_.menu.tableUuid.set(orderText(order, "tableUuid"));
    // The phone's order list of a table names that table; the other openings name none.
    services_.menu.tableTitle.set(orderText(order, "_tableLabel"));
    // Only the text "true" counts; a missing value reads as empty and gives false.
    services_.menu.isUndoSettlement.set(orderText(order, "undoSettlement") == QLatin1String("true"));
    co_return pushOrderEntry();
}

// Runs without a wait, so unlike the opening above it need not hold the busy flag before the push.
void OrderOpening::openScheduled(const OrderRow& order)
{
    if (navigating_)
        return;
    services_.menu.tokenNumber.set(QString());
    services_.menu.orderId.set(orderText(order, "orderId"));
    services_.menu.openedOrderId.set(orderText(order, "orderId"));
    services_.menu.customerName.set(orderText(order, "customerName"));
    services_.menu.covers.set(orderText(order, "covers"));
    services_.menu.cookingInstruction.set(orderText(order, "cookingInstruction"));
    // Opened without a mobile number or a table instruction: none of the tab before stays.
    services_.menu.mobileNumber.set(QString());
    services_.menu.tableInstruction.set(QString());
    services_.menu.tableUuid.set(orderText(order, "tableUuid"));
    services_.menu.tableTitle.set(QString());
    pushOrderEntry();
}

}  // namespace tabrune
