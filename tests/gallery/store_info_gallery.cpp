// The store information screen's Employee, Holiday Surcharge and Settings tabs with sample data.
#include "core/session/session.h"
#include "features/access/drawer_access.h"
#include "features/store_info/store_info_screen.h"
#include "features/auth/login_controller.h"
#include "gallery.h"
#include "support/login_slot.h"

#include <QDateTime>

namespace tabrune::gallery {
namespace {

using records::Json;

// Builds the services the screen is given, as closures over fixed data, and also writes to two
// process-wide places, the login list and the session. Both writes have to be done before the
// screen is built from the result, and they stay in force after this returns.
StoreInfoServices sampleServices()
{
    // Parsed on the first call only; the later gallery entries reuse the same list.
    static const QList<RestaurentEmployeList> staff = {RestaurentEmployeList::fromJson(Json::parse(
        R"({"uuid": "g-2", "firstName": "Maya", "lastName": "Chen", "drawerAccess": ["history","logs","cashUp","refund","discount"]})"))};
    test::logins().current().employees.set(staff);
    // Has to equal the uuid in the staff list above: "g-2" picks out Maya Chen, whose drawerAccess
    // holds five rights. With another id the session would point at nobody in the list.
    Session::instance().employeeUuid = QStringLiteral("g-2");
    StoreInfoServices s;
    s.restaurantDetail = [] {
        return std::optional(records::venue::RestaurentDetailModel::fromJson(Json::parse(
            R"({"restaurantTitle": "Harbour Kitchen", "restaurantOwnerDetail": {"mobile": "0412 555 018", "email": "owner@harbourkitchen.example"},
                "addressDetail": {"addressLine1": "12 Wharf Street, Pyrmont"}})")));
    };
    s.employeeFullName = [] { return QStringLiteral("Maya Chen"); };
    s.tillName = [] { return QStringLiteral("Front Till"); };
    s.tillNameLabel = [] { return QStringLiteral("Cashier Till:-"); };
    // The lambda captures nothing, so the coroutine depends on no outside object while it runs;
    // the three models are built inside it on each call.
    s.surcharges = []() -> QCoro::Task<std::vector<records::catalog::SurchargeModel>> {
        records::catalog::SurchargeModel christmas;
        christmas.title = QStringLiteral("Christmas Day");
        // Midnight in the machine's local time zone, in milliseconds, so the stored number differs
        // between zones while the local date stays 25 December.
        christmas.holidayDateTimeStamp = QDateTime(QDate(2026, 12, 25), QTime(0, 0)).toMSecsSinceEpoch();
        christmas.availableAllDay = true;
        christmas.percentage = 15.0;
        records::catalog::SurchargeModel late;
        late.title = QStringLiteral("Late night");
        late.availableAllDay = false;
        // The limited surcharge gets both ends of its span, 22:00 to 23:59 local time on one day.
        // The two all-day ones set neither end.
        late.startTimeStamp = QDateTime(QDate(2026, 1, 1), QTime(22, 0)).toMSecsSinceEpoch();
        late.endTimeStamp = QDateTime(QDate(2026, 1, 1), QTime(23, 59)).toMSecsSinceEpoch();
        late.percentage = 7.25;
        records::catalog::SurchargeModel everyDay;  // applies now: shown filled, with its "On" pill
        everyDay.title = QStringLiteral("Service charge for large groups");
        everyDay.availableAllDay = true;
        everyDay.percentage = 10.0;
        co_return std::vector{christmas, late, everyDay};
    };
    // A pair of reader and writer. The writer answers true whatever it is passed and stores
    // nothing, so a later read still gives true here, and false for the pair below.
    s.cashUpRequired = {[]() -> QCoro::Task<bool> { co_return true; }, [](bool) -> QCoro::Task<bool> { co_return true; }};
    s.autoApproveAccounts = {[]() -> QCoro::Task<bool> { co_return false; }, [](bool) -> QCoro::Task<bool> { co_return true; }};
    // A pointer to the same object that received the staff list above, so the screen and this
    // setup share one login state.
    s.logins = &test::logins();
    return s;
}

// Shared by the three entries below, which differ only in the tab they pass.
void storeInfo(Stage& s, StoreInfoTab tab)
{
    auto* screen = new StoreInfoScreen(sampleServices());
    // Chosen before the push, so the screen is already on the wanted tab when the navigator
    // receives it.
    screen->select(tab);
    s.navigator->push(screen, QStringLiteral("StoreInfoScreen"));
}

TABRUNE_GALLERY("store-info-employee", [](Stage& s) { storeInfo(s, StoreInfoTab::employee); });
TABRUNE_GALLERY("store-info-surcharge", [](Stage& s) { storeInfo(s, StoreInfoTab::holidaySurcharge); });
TABRUNE_GALLERY("store-info-settings", [](Stage& s) { storeInfo(s, StoreInfoTab::settings); });

}  // namespace
}  // namespace tabrune::gallery
