/*
 * Runs the home screen's loads as coroutines, one after another, and puts the results into the
 * shared menu, customer and table controllers that the widgets read. The start-up sequence goes
 * from the restaurant's detail to the orders, the floor plan and the device check, and stops early
 * once the screen is gone. Two shorter reloads repeat just the orders and then the floor plan; the
 * one for outside changes keeps a flag so that two of its runs never overlap. Because the screen
 * can close during any wait, weak pointers tell the code whether it may go on.
 */
#include "features/home/home_loading.h"

#include "core/errors/app_errors.h"
#include "core/session/session.h"
#include "data/repositories/delivery_provider_repository.h"
#include "data/repositories/server_repositories.h"
#include "features/auth/device_screen.h"
#include "features/customer/customer_controller.h"
#include "features/home/home_cells.h"
#include "features/cart/menu_list_controller.h"
#include "features/store_data_sync/delivery_provider_sync.h"
#include "features/tables/table_controller.h"

#include <QPointer>

namespace tabrune {

namespace {

// Where a failed load is reported from: the step of the phone's or the wide home screen.
QString screenStep(bool phone, const char* step)
{
    // For example, the phone with step "eventRefresh" gives "TabsScreenMobile.eventRefresh".
    return (phone ? QStringLiteral("TabsScreenMobile.") : QStringLiteral("TabsScreen.")) + QLatin1String(step);
}

}  // namespace

// The screen becomes the QObject parent, so this object is deleted with it, even while one of its
// loads is waiting.
HomeLoading::HomeLoading(HomeServices services, bool phone, QWidget* screen)
    : QObject(screen), services_(std::move(services)), phone_(phone), screen_(screen)
{
}

// Stops with false at the first check that finds the screen gone. A failed order load does not
// stop it: the error is reported as recoverable and the floor plan is still read.
QCoro::Task<bool> HomeLoading::callApi()
{
    // Turns null when the screen deletes this object during a wait; a local survives in the
    // coroutine frame, while members do not.
    QPointer<HomeLoading> self(this);
    // Schedule choices left in the menu controller are cleared before the first wait, so an order
    // started while the loads run does not pick them up.
    services_.menu.isOrderScheduled.set(false);
    services_.menu.scheduleChosen.set(false);
    services_.menu.scheduleDateTime.set(std::nullopt);
    employeeUuid_ = Session::instance().employeeUuid;
    co_await services_.menu.getRestaurantDetail();
    if (!self)
        co_return false;
    // Has to follow getRestaurantDetail, which supplies the uuid. A missing uuid is passed on as
    // an empty text, and without a callback this step is skipped.
    if (services_.startRealtime)
        services_.startRealtime(services_.menu.restaurantDetail.get().uuid.value_or(QString()));
    co_await services_.menu.getSurchargeDetail();
    if (!self)
        co_return false;
    co_await services_.menu.getPrinterDetail();
    if (!self)
        co_return false;
    if (!phone_) {
        if (sync::DeliveryProviderSyncService::isEnabled(services_.menu.restaurantDetail.get())) {
            auto providers = co_await data::DeliveryProviderRepository(DatabaseHelper::instance()).getProviders();
            if (!self)
                co_return false;
            // A failed read gives an empty list, the same as a restaurant with the feature off, so
            // no earlier list stays behind.
            services_.menu.deliveryProviders.set(providers ? home::rowsAsMaps(*providers) : RowMaps{});
        } else {
            services_.menu.deliveryProviders.set({});
        }
    }
    // The stored calling codes and token prefixes, each with its first entry chosen, for the
    // customer and token forms of the orders started here.
    const auto offer = [](const DbResult<QStringList>& stored, Observable<QStringList>& list, Observable<QString>& chosen) {
        // A failed or empty read leaves both the list and the choice as they were. With "+44" and
        // "+1" stored, the choice becomes "+44".
        if (stored && !stored->isEmpty()) {
            list.set(*stored);
            chosen.set(stored->front());
        }
    };
    auto codes = co_await CustomerRepository::getIsdList();
    if (!self)
        co_return false;
    offer(codes, services_.customers.isdCodeList, services_.customers.selectedIsdCode);
    auto prefixes = co_await CustomerRepository::getTokenPrefixList();
    if (!self)
        co_return false;
    offer(prefixes, services_.customers.tokenPrefixList, services_.customers.selectedTokenPrefix);
    const DbStatus orders = co_await services_.tables.printAllOrders();
    if (!orders)
        AppErrors::report(orders.error().message, {}, screenStep(phone_, "callApi"), ErrorSeverity::recoverable);
    if (!self)
        co_return false;
    (void)co_await services_.tables.getTableListData(false);
    if (!self)
        co_return false;
    (void)co_await services_.menu.getMenuBuilderValue();
    if (!self)
        co_return false;
    co_await services_.menu.loadCurrencySymbol();
    if (!self)
        co_return false;
    const Session& session = Session::instance();
    services_.menu.tillName.set(session.deviceName.isEmpty() ? QStringLiteral("POS") : session.deviceName);
    services_.menu.serverDeviceId.set(session.serverDeviceId);
    services_.menu.tillDeviceType.set(session.tillDevice);
    const QString serverDeviceId = session.serverDeviceId;
    // A till without a server device id skips the activation check. Whatever the check finds, the
    // result is true as long as the screen is still there.
    if (!serverDeviceId.isEmpty()) {
        co_await DeviceActivationService::isDeviceActive(screen_, serverDeviceId);
        if (!self)
            co_return false;
    }
    co_return true;
}

QCoro::Task<> HomeLoading::callApiData()
{
    QPointer<HomeLoading> self(this);
    // The table controller is not owned by this object and can go away on its own, so it gets its
    // own weak pointer, tested along with self after the wait.
    QPointer<TableController> tables(&services_.tables);
    // The orders first: a table drawn as taken must find its orders when it is tapped.
    const DbStatus orders = co_await services_.tables.printAllOrders();
    if (!orders)
        AppErrors::report(orders.error().message, {}, screenStep(phone_, "callApiData"), ErrorSeverity::recoverable);
    if (self && tables)
        (void)co_await tables->getTableListData(true);
}

QCoro::Task<> HomeLoading::triggerEventRefresh()
{
    // A call during a running refresh returns at once and is not queued.
    if (refreshRunning_)
        co_return;
    QPointer<HomeLoading> self(this);
    QPointer<TableController> tables(&services_.tables);
    // Set before the first wait, so a second call on the same thread already sees it.
    refreshRunning_ = true;
    const DbStatus orders = co_await services_.tables.printAllOrders();
    if (!orders)
        AppErrors::report(orders.error().message, {}, screenStep(phone_, "eventRefresh"), ErrorSeverity::recoverable);
    if (self && tables)
        (void)co_await tables->getTableListData(false);
    // Needs just the table controller, so the flag goes back even when the screen closed
    // meanwhile. It is a text, not a bool.
    if (tables)
        tables->eventFlag.set(QStringLiteral("false"));
    // Cleared last: a refresh asked for while the event flag changes still finds this one running
    // and returns.
    if (self)
        refreshRunning_ = false;
}

}  // namespace tabrune
