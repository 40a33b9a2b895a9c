#pragma once
// The one controller of sign-in: what the sign-in screens, the device choice, the employee
// sign-in and lock screens and the application's root share. The start makes it in a
// `LoginSlot` and hands the slot to the routes that build those screens; the lock-out logout
// replaces it there with a fresh one, every value at its start.
//
// The sign-in calls of the back office live in `AuthApiService`, which the controller creates
// on first use and keeps for its own life.

#include "core/reactive/observable.h"
#include "features/auth/auth_api_service.h"
#include "core/time/clock.h"
#include "domain/entities/device/apk_model.h"
#include "domain/entities/device/device_model.h"
#include "domain/entities/staff/lock_char_details.h"
#include "domain/entities/staff/restaurent_employee_list_model.h"
#include "domain/entities/venue/restaurent_detail_model.h"
#include "features/device/app_update_service.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace tabrune {

class AppUpdateService;
class MenuListController;

class LoginController : public QObject {
    Q_OBJECT
public:
    // On the start's cart and menu controller.
    explicit LoginController(MenuListController& cart);
    ~LoginController() override;

    // This till's machine identifier, as last read by `AuthApiService::getDeviceId`.
    Observable<QString> deviceId;
    // A layout flag nothing changes: while true the brand-code screen and the menu's category
    // tiles use their smaller sizes.
    Observable<bool> compactLayout{true};
    // A newer version is published; the published version record demands the update.
    Observable<bool> isUpdateAvailable{false};
    Observable<bool> isForceUpdate{false};
    // The brand's pictures (local file paths in their stored text form) and name.
    Observable<QString> brandImage;
    Observable<QString> brandLogo;
    Observable<QString> brandWelcomeImage;
    Observable<QString> brandName;
    // The account's device list is being fetched.
    Observable<bool> isDeviceListLoading{true};
    // The employees' picture cards of the lock screen.
    Observable<QList<records::staff::LockCharDetails>> lockImages;
    // The account's devices offered at the device choice.
    Observable<QList<records::device::DeviceModel>> devices;
    // The cart and menu controller of the start that built it.
    MenuListController* menuListController = nullptr;
    // The restaurant's employees with their lock codes and drawer rights.
    Observable<QList<records::staff::RestaurentEmployeList>> employees;
    // The restaurant record of the lock and accounts screens.
    Observable<records::venue::RestaurentDetailModel> restaurantDetail;
    // The lock screen: cards chosen so far, wrong codes since the last success or lock-out,
    // lock-outs since the last matching code, and the running lock-out's countdown.
    Observable<QList<int>> selectedCards;
    Observable<int> wrongAttempts{0};
    Observable<int> lockoutCount{0};
    Observable<bool> isLockedOut{false};
    Observable<int> lockoutSecondsLeft{0};
    // The one-second tick of the running lock-out; none when no lock-out runs.
    std::unique_ptr<ClockTimer> lockoutTimer;
    // Nothing changes it: the employee sign-in screens show a spinner while it is true and no
    // lock pictures are loaded.
    Observable<bool> lockImagesLoading{true};
    // The application's home screen, as a route name; empty: the page with a progress
    // indicator. `checkLogin` sets the first screen.
    Observable<QString> startScreen;

    AuthApiService& authApi();

    // The first screen: the splash screen when a brand was accepted, else the brand-code screen.
    void checkLogin();
    // Copies the session's brand name and picture paths into the values above.
    void getBrandImage();
    QCoro::Task<> getDevices(QWidget* context);
    // Binds this till to the account's device `serverDeviceId` (the chosen device's key).
    QCoro::Task<DeviceBinding> updateDevice(nlohmann::ordered_json body, QWidget* context, QString serverDeviceId);
    // Fetches and keeps the employee list; true when it was stored.
    QCoro::Task<bool> getRestaurentEmployeeList(QWidget* context);

    // ---- the app update (a service made on first use) ----
    // The lock screen's services (picture cards, lock-code ladder) are the lock area's own
    // (`LockSide`, features/lock), kept beside this controller.
    // The published version's text, set with `isUpdateAvailable` (the update dialog names it).
    Observable<QString> publishedVersion;
    AppUpdateService& appUpdate();
    QCoro::Task<AppUpdateService::PublishedVersion> getApkVersion(QWidget* context);
    void showUpdateDialog(QWidget* context);

    // Stops the lock-out countdown (run when the controller goes).
    void onClose();

private:
    std::unique_ptr<AuthApiService> authApi_;
    std::unique_ptr<AppUpdateService> appUpdate_;
};

// Where the sign-in controller of a started till lives: the start makes the slot (and with it the
// first controller) once the cart controller is built, and the lock-out logout renews it. The
// slot owns the controller; the readers of the staff list (the drawer rights and the bills'
// settings) are linked to the slot by the start.
class LoginSlot {
public:
    // Makes a fresh controller on the cart `cart` gives (the running start's).
    explicit LoginSlot(std::function<MenuListController&()> cart);
    ~LoginSlot();
    LoginSlot(const LoginSlot&) = delete;
    LoginSlot& operator=(const LoginSlot&) = delete;

    // The controller of now.
    LoginController& current();
    // The lock-out logout: the controller goes now, with what it keeps beside it (the lock
    // screen's side), and a fresh one takes its place (a new start: on its cart).
    void renew();

private:
    std::function<MenuListController&()> cart_;
    std::unique_ptr<LoginController> current_;
};

}  // namespace tabrune
