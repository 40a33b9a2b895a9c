/*
 * Carries out the till's sign-in calls: brand code, login, device list, device binding, venue
 * profile and employee list. Each call awaits the back office, checks the shape of the answer, and
 * only then fills the login controller's observables, the session or a stored document. Screens
 * and the controller can be destroyed during an await, so they are held through QPointer where
 * they are used afterwards. Binding a device is the strictest path: it checks the answer, empties
 * the working tables, stores the new identity and then replaces the screen stack, in that order.
 * Failures come back as return values, with a toast or an error report on most paths.
 */
#include "features/auth/auth_api_service.h"

#include "core/database/database_helper.h"
#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/session/session.h"
#include "core/settings/shared_pref.h"
#include "data/api/back_office_api.h"
#include "data/reset/app_reset_service.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/document_tables.h"
#include "domain/entities/device/device_model.h"
#include "domain/entities/staff/restaurent_employee_list_model.h"
#include "domain/entities/venue/restaurent_detail_model.h"
#include "features/auth/login_controller.h"
#include "features/auth/start_routing.h"
#include "shared/ui/app_color.h"
#include "shared/ui/toasts.h"

#include <QLoggingCategory>
#include <QSysInfo>

namespace tabrune {

// The category starts at warning level, so the debug line in restaurantDetail appears only when
// logging rules switch it on.
Q_LOGGING_CATEGORY(lcAuth, "tabrune.auth", QtWarningMsg)

using Json = nlohmann::ordered_json;
using records::device::BrandModel;
using records::device::DeviceModel;
using records::device::Login;
using records::staff::RestaurentEmployeList;

namespace {

const QString kUnreadableAnswer = QStringLiteral("The back office's answer could not be read. Please try again.");

// Falls back to the navigator's top screen when the calling screen is null, which is also what a
// QPointer gives once its widget has been destroyed. With no navigator the result is null and
// showAccepted shows nothing.
QWidget* snackBarHost(QWidget* context)
{
    if (context)
        return context;
    Navigator* nav = Navigator::instance();
    return nav ? nav->top() : nullptr;
}

// An accepted answer's message, briefly, in the main colour.
void showAccepted(QWidget* context, const QString& message)
{
    if (QWidget* host = snackBarHost(context))
        Utils::showSnackBar(host, message, SnackBarOptions{AppColor::mainColor(), 1000});
}

// The text of a JSON value that should be text: absent and null give none; numbers and flags
// are refused (the caller turns that into a failure before anything is stored).
struct TextField {
    // True for an empty text too. Callers rely on the difference: an empty device title is stored,
    // while an absent one leaves the stored title alone.
    bool present = false;
    QString text;
};

TextField textField(const Json& object, const char* key)
{
    TextField field;
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return field;
    if (!it->is_string())
        throw std::runtime_error(std::string("\"") + key + "\" is not a text");
    field.present = true;
    field.text = QString::fromStdString(it->get<std::string>());
    return field;
}

// Reports an unreadable record under `source` but shows the user nothing; the toast is left to the
// caller, so a list with a bad element raises one toast and not one per layer.
template <class Record>
std::optional<Record> readRecord(const Json& data, const char* source)
{
    QString error;
    auto record = Record::tryFromJson(data, &error);
    if (!record)
        AppErrors::report(error, {}, QString::fromLatin1(source), ErrorSeverity::recoverable);
    return record;
}

}  // namespace


// Looks in the session, then in the stored preferences, then at the machine itself, and stops at
// the first id that is not empty.
QCoro::Task<QString> AuthApiService::getDeviceId()
{
    Session& session = Session::instance();
    QString id = session.deviceId;
    if (id.isEmpty()) {
        auto stored = co_await SharedPref::getSharedData(SharedPref::deviceId());
        if (stored.ok())
            id = stored.value;
    }
    if (id.isEmpty())
        id = machineIdOf(platformDeviceInfo());
    // Also true when the id came from the preferences, as the session was still empty then; the
    // session is filled and later calls return without reading storage. A failed save is reported,
    // and the id is still returned for this run.
    if (session.deviceId != id) {
        const PrefResult saved = co_await session.setDeviceId(id);
        if (!saved.ok)
            AppErrors::report(saved.error, {}, QStringLiteral("AuthApiService.getDeviceId"), ErrorSeverity::recoverable);
    }
    co_return id;
}

QVariantMap AuthApiService::platformDeviceInfo()
{
    QVariantMap info;
    // Empty values are left out of the map, because machineIdOf takes the mere presence of a key
    // as proof of a usable id.
    if (const QByteArray machine = QSysInfo::machineUniqueId(); !machine.isEmpty())
        info.insert(QStringLiteral("machineId"), QString::fromLatin1(machine));
    if (const QString host = QSysInfo::machineHostName(); !host.isEmpty())
        info.insert(QStringLiteral("computerName"), host);
    return info;
}

QString AuthApiService::machineIdOf(const QVariantMap& deviceInfo)
{
    // The order is the ranking. A map with both machineId and computerName gives the machineId;
    // one with only computerName "TILL-3" gives "TILL-3"; an empty map gives the fixed text below.
    for (const char* key : {"machineId", "systemGUID", "computerName"})
        if (const auto it = deviceInfo.constFind(QString::fromLatin1(key)); it != deviceInfo.cend())
            return it->toString();
    return QStringLiteral("desktop-unknown");
}

// Failure is not thrown: a refused or unreadable answer shows a toast and returns a default Login,
// so the caller has to tell that apart from a filled one.
QCoro::Task<Login> AuthApiService::login(Json body, QWidget* context, QString brandUuid)
{
    QPointer<QWidget> screen(context);
    auto call = AuthApi::login(context, brandUuid, std::move(body));
    const ApiResponse answer = co_await std::move(call);
    if (!answer.status) {
        Utils::showToast(answer.message);
        co_return Login{};
    }
    auto record = readRecord<Login>(answer.data, "AuthApiService.login");
    if (!record) {
        Utils::showToast(kUnreadableAnswer);
        co_return Login{};
    }
    showAccepted(screen.data(), answer.message);
    co_return *record;
}

QCoro::Task<AuthApiService::BrandLookup> AuthApiService::brandCodeApi(QWidget* context, QString brandCode)
{
    QPointer<QWidget> screen(context);
    auto call = AuthApi::brandCode(context, brandCode);
    const ApiResponse answer = co_await std::move(call);
    BrandLookup lookup;
    if (!answer.status) {
        Utils::showToast(answer.message);
        // A verdict is the back office's answer about the code: an envelope that refuses it, or a
        // client error other than refused access. No answer, a time-out, an unreadable answer
        // (-1), 401 to 403 and server errors are no verdict.
        const bool answered = !answer.isNetworkError && !answer.isTimeout && !answer.isOffline && answer.statusCode > 0;
        const bool accessRefused = answer.statusCode >= 401 && answer.statusCode <= 403;
        // Traced for answers with a false status: 404 sets refused, and so does a 200 whose
        // envelope says no; 403 and 503 leave it false, as does a time-out. A caller can then drop
        // a bad code without dropping a good one because the network was down.
        lookup.refused = answered && !accessRefused && answer.statusCode < 500;
        co_return lookup;
    }
    auto record = readRecord<BrandModel>(answer.data, "AuthApiService.brandCodeApi");
    if (!record) {
        Utils::showToast(kUnreadableAnswer);
        co_return lookup;
    }
    showAccepted(screen.data(), answer.message);
    lookup.brand = *record;
    // An answer with a good status can still carry a refusal inside the brand record, so the
    // record has the last word here.
    lookup.refused = !lookup.brand.accepted();
    co_return lookup;
}

// Fetches the venue profile and stores it as one JSON document. It shows no toast on failure; the
// caller learns of it from false alone, and unusable or unstorable data is reported as well.
QCoro::Task<bool> AuthApiService::restaurantDetail(QWidget* context)
{
    auto call = AuthApi::getRestaurantDetail(context);
    const ApiResponse answer = co_await std::move(call);
    if (answer.statusCode != 200 || answer.data.is_null())
        co_return false;
    // A changeable copy, since `answer` is const and the next step takes the secret out. It must
    // come out before `dump`, as the dumped text is what gets stored.
    Json data = answer.data;
    // The LAN secret is never stored with the profile (the data sync keeps it securely).
    (void)records::venue::takeTillSyncSecret(data);
    // An answer that cannot be right is not stored: the last good profile stays.
    if (const QString why = records::venue::unreadableVenueAnswer(data); !why.isEmpty()) {
        AppErrors::report(QStringLiteral("Restaurant detail: ") + why, {}, QStringLiteral("AuthApiService.restaurantDetail"),
                          ErrorSeverity::recoverable);
        co_return false;
    }
    const QString text = QString::fromStdString(data.dump());
    auto stamp = [&](const char* key) {
        // The `contains` test matters beyond the log: indexing a changeable JSON object with a
        // missing key would insert a null, and this same `data` is handed to the logo refresh
        // below.
        if (!data.is_object() || !data.contains(key))
            return QStringLiteral("n/a");
        return QString::fromStdString(data[key].dump());
    };
    qCDebug(lcAuth).noquote() << "restaurant detail: cashupForceOpenTimeStamp=" + stamp("cashupForceOpenTimeStamp") +
                                     " cashupForceCloseTimeStamp=" + stamp("cashupForceCloseTimeStamp");
    const DbStatus stored =
        co_await data::storeDocument(DatabaseHelper::instance(), db::restaurent_Detail::table, db::restaurent_Detail::jsonRestaurentData, text);
    if (!stored.ok()) {
        AppErrors::report(stored.error().message, {}, QStringLiteral("AuthApiService.restaurantDetail"),
                          ErrorSeverity::recoverable);
        co_return false;
    }
    // Runs only after the profile is stored. The hook may be unset, and if it throws the error is
    // reported while the result stays true, because the profile itself was saved.
    if (const auto refreshBillLogo = Link::current().refreshBillLogo) {
        try {
            refreshBillLogo(data);
        } catch (const std::exception& e) {
            AppErrors::report(e, QStringLiteral("AuthApiService.restaurantDetail"), ErrorSeverity::recoverable);
        }
    }
    co_return true;
}

// Hands the packet to the hook that applies the master till; with no hook set, nothing happens.
void AuthApiService::takeMasterPosOf(const Json& packet)
{
    if (const auto& apply = Link::current().applyMasterPos)
        apply(packet);
}

// Sends no request: it copies the brand values the session already holds into the controller's
// observables.
void AuthApiService::getBrandImage()
{
    if (!controller)
        return;
    try {
        const Session& s = Session::instance();
        controller->brandName.set(s.brandName);
        controller->brandImage.set(s.brandImg);
        controller->brandLogo.set(s.brandLogo);
        controller->brandWelcomeImage.set(s.brandWelcomeImage);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("AuthApiService.storeBrandUuid"), ErrorSeverity::recoverable);
    }
}

QCoro::Task<> AuthApiService::getDevices(QWidget* context)
{
    // A local guarded pointer, tested again after the await. If the controller has gone by then,
    // there is no list and no loading flag left to update.
    QPointer<LoginController> owner = controller;
    if (!owner)
        co_return;
    owner->isDeviceListLoading.set(true);
    auto call = AuthApi::getDevices(context);
    const ApiResponse answer = co_await std::move(call);
    if (!owner)
        co_return;
    if (!answer.status) {
        Utils::showToast(answer.message);
    } else if (!answer.data.is_array()) {
        AppErrors::report(QStringLiteral("the device list is not a JSON array"), {}, QStringLiteral("AuthApiService.getDevices"),
                          ErrorSeverity::recoverable);
        Utils::showToast(kUnreadableAnswer);
    } else {
        QList<DeviceModel> list;
        bool readable = true;
        for (const Json& element : answer.data) {
            auto device = readRecord<DeviceModel>(element, "AuthApiService.getDevices");
            if (!device) {
                // The list is taken whole or not at all: with one unreadable device among five,
                // the controller keeps the devices it had and the user gets a single toast.
                readable = false;
                break;
            }
            list.append(*device);
        }
        if (readable)
            owner->devices.set(list);
        else
            Utils::showToast(kUnreadableAnswer);
    }
    // Reached by the refused, unreadable and accepted branches alike, so the loading sign does not
    // stay on after a bad answer.
    owner->isDeviceListLoading.set(false);
}

// Binds the till to a device. The outcome tells the caller where it stopped: `refused` when the
// back office said no, `failed` when the answer could not be used or the old data could not be
// emptied, `bound` when everything ran through. In the first two cases this method has not changed
// the session.
QCoro::Task<DeviceBinding> AuthApiService::updateDevice(Json body, QWidget* context, QString serverDeviceId)
{
    QPointer<LoginController> owner = controller;
    auto call = AuthApi::updateDevice(context, serverDeviceId, std::move(body));
    const ApiResponse answer = co_await std::move(call);
    if (!answer.status) {
        Utils::showToast(answer.message);
        co_return DeviceBinding{DeviceBinding::Outcome::refused, answer.message};
    }

    // Every value is checked before anything is stored: an answer of the wrong shape changes
    // nothing here.
    const Json data = answer.data.is_object() ? answer.data : Json::object();
    TextField posDeviceId, posDeviceTitle, tillDeviceType, printerId;
    // Empty when the map is absent or null, and the stored payment devices then stay. An empty map
    // is a value of its own and is stored as "{}".
    std::optional<Json> paymentDevices;
    try {
        // `data` was replaced by an empty object in this case, which would read as an answer with
        // no fields and go on to the wipe; the throw stops that.
        if (!answer.data.is_object())
            throw std::runtime_error("the device answer is not a JSON object");
        posDeviceId = textField(data, "posDeviceId");
        posDeviceTitle = textField(data, "posDeviceTitle");
        tillDeviceType = textField(data, "tillDeviceType");
        printerId = textField(data, "printerId");
        if (auto it = data.find("posPaymentDeviceMap"); it != data.end() && !it->is_null()) {
            if (!it->is_object())
                throw std::runtime_error("\"posPaymentDeviceMap\" is not a map");
            paymentDevices = *it;
        }
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("AuthApiService.updateDevice"), ErrorSeverity::recoverable);
        Utils::showToast(kUnreadableAnswer);
        co_return DeviceBinding{DeviceBinding::Outcome::failed, kUnreadableAnswer};
    }
    // An answer that names no device keeps the device id the till already has; an empty id
    // counts as none, so the till is never left bound to nothing.
    Session& s = Session::instance();
    // For example, with the till bound to "D7", an answer with an empty or missing posDeviceId
    // gives "D7" as the bound device, and one naming "D9" gives "D9".
    const bool namesDevice = posDeviceId.present && !posDeviceId.text.isEmpty();
    const QString boundDevice = namesDevice ? posDeviceId.text : s.serverDeviceId;

    // The previous binding's working data goes first (its unsent work kept for this same
    // device, or copied aside): when it cannot be emptied, the till stays bound as it was.
    auto emptying = AppResetService::emptyWorkingTables(QStringLiteral("signing the till in to a device"), boundDevice);
    const WipeOutcome cleared = co_await std::move(emptying);
    // Nothing of the new binding has been written yet, so returning here needs no undoing.
    if (!cleared.ok) {
        const QString message = QStringLiteral("The till's data could not be reset: ") + cleared.error;
        AppErrors::report(message, {}, QStringLiteral("AuthApiService.updateDevice"), ErrorSeverity::critical);
        Utils::showToast(message);
        co_return DeviceBinding{DeviceBinding::Outcome::failed, message};
    }

    if (namesDevice)
        co_await s.setServerDeviceId(posDeviceId.text);
    if (posDeviceTitle.present)
        co_await s.setDeviceName(posDeviceTitle.text);
    // Written even when the answer names no type, then as an empty text, so the type of the
    // previous binding does not linger. The title and printer id around it are left alone when
    // absent.
    co_await s.setTillDevice(tillDeviceType.text);
    if (printerId.present && !printerId.text.isEmpty())
        co_await s.setBillPrinterId(printerId.text);
    if (paymentDevices)
        co_await s.setPosPaymentDeviceIds(QString::fromStdString(paymentDevices->dump()));
    // Comes after the session's new values, so the hook runs with the new binding in place.
    takeMasterPosOf(data);
    // The login controller may have gone during the awaits. Both branches lead to the same route,
    // so the till moves on either way.
    if (owner)
        owner->authApi().navigateToWelcomeScreen();
    else
        StartRouting::replaceStackWith(routes::syncAfterBinding);
    co_return DeviceBinding{DeviceBinding::Outcome::bound, answer.message};
}

void AuthApiService::navigateToWelcomeScreen()
{
    // Opens the sync that follows a binding, and replaces the stack so that going back does not
    // return to the sign-in screens.
    StartRouting::replaceStackWith(routes::syncAfterBinding);
}

QCoro::Task<bool> AuthApiService::getRestaurentEmployeeList(QWidget* context)
{
    QPointer<LoginController> owner = controller;
    auto call = AuthApi::getRestaurantEmployeeList(context);
    const ApiResponse answer = co_await std::move(call);
    if (answer.statusCode != 200) {
        Utils::showToast(answer.message);
        co_return false;
    }
    if (!answer.data.is_array()) {
        AppErrors::report(QStringLiteral("the employee list is not a JSON array"), {},
                          QStringLiteral("AuthApiService.getRestaurentEmployeeList"), ErrorSeverity::recoverable);
        Utils::showToast(kUnreadableAnswer);
        co_return false;
    }
    QList<RestaurentEmployeList> employees;
    for (const Json& element : answer.data) {
        auto employee = readRecord<RestaurentEmployeList>(element, "AuthApiService.getRestaurentEmployeeList");
        // One unreadable employee gives up the whole list before anything is published or stored,
        // so the former list stays complete. An empty array is accepted and stored as an empty
        // list.
        if (!employee) {
            Utils::showToast(kUnreadableAnswer);
            co_return false;
        }
        employees.append(*employee);
    }
    // Without a controller the list is not stored either, and the caller gets false.
    if (!owner)
        co_return false;
    // Published before it is stored: if the store then fails, the result is false although the
    // screens already show the new employees.
    owner->employees.set(employees);
    // The stored text is written from the records that were read, not copied from the answer as
    // restaurantDetail does with the venue profile.
    const QString text = QString::fromUtf8(records::staff::employeeListToJson(
        records::List<RestaurentEmployeList>(std::vector<RestaurentEmployeList>(employees.begin(), employees.end()))));
    const DbStatus stored =
        co_await data::storeDocument(DatabaseHelper::instance(), db::restaurent_List::table, db::restaurent_List::jsonTableData, text);
    if (!stored.ok()) {
        AppErrors::report(stored.error().message, {}, QStringLiteral("AuthApiService.getRestaurentEmployeeList"),
                          ErrorSeverity::recoverable);
        co_return false;
    }
    co_return true;
}

// Only chooses the first screen from what the session holds; no request is sent and no sign-in is
// attempted.
void AuthApiService::checkLogin()
{
    if (controller)
        controller->startScreen.set(StartRouting::firstScreen(Session::instance()));
}

}  // namespace tabrune
