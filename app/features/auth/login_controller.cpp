/*
 * Passes the sign-in screens' calls on to two services, each made on first use and owned by the
 * controller, and holds that controller in a slot which can swap it for a fresh one. The screens
 * share state through the controller's observable values, so a swap starts them all anew.
 */
#include "features/auth/login_controller.h"

#include "features/device/app_update_service.h"
#include "features/cart/menu_list_controller.h"

namespace tabrune {

LoginController::LoginController(MenuListController& cart) : menuListController(&cart) {}

LoginController::~LoginController()
{
    onClose();
    // What other areas keep beside the controller (the lock screen's side) goes while the
    // controller's values it writes to still exist.
    qDeleteAll(findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly));
}


AuthApiService& LoginController::authApi()
{
    if (!authApi_)
        authApi_ = std::make_unique<AuthApiService>(this);
    return *authApi_;
}

void LoginController::checkLogin() { authApi().checkLogin(); }

void LoginController::getBrandImage() { authApi().getBrandImage(); }

QCoro::Task<> LoginController::getDevices(QWidget* context) { return authApi().getDevices(context); }

QCoro::Task<DeviceBinding> LoginController::updateDevice(nlohmann::ordered_json body, QWidget* context,
                                                         QString serverDeviceId)
{
    return authApi().updateDevice(std::move(body), context, std::move(serverDeviceId));
}

QCoro::Task<bool> LoginController::getRestaurentEmployeeList(QWidget* context)
{
    return authApi().getRestaurentEmployeeList(context);
}

AppUpdateService& LoginController::appUpdate()
{
    // The service gets functions rather than values, so it sees the flag and version as they are
    // when it asks.
    if (!appUpdate_)
        appUpdate_ = std::make_unique<AppUpdateService>([this] { return isForceUpdate.get(); },
                                                        [this] { return publishedVersion.get(); });
    return *appUpdate_;
}

QCoro::Task<AppUpdateService::PublishedVersion> LoginController::getApkVersion(QWidget* context)
{
    return appUpdate().getApkVersion(context);
}

void LoginController::showUpdateDialog(QWidget* context) { appUpdate().showUpdateDialog(context); }

void LoginController::onClose()
{
    // Harmless when no countdown runs or when called twice.
    lockoutTimer.reset();
}

LoginSlot::LoginSlot(std::function<MenuListController&()> cart) : cart_(std::move(cart)) { renew(); }

LoginController& LoginSlot::current()
{
    // The reference is good only until the next renewal; holders that may outlast it need a
    // QPointer, as the device screen has.
    if (!current_)
        renew();
    return *current_;
}

LoginSlot::~LoginSlot() = default;

void LoginSlot::renew()
{
    // The old controller is destroyed before the cart is asked for and the new one built, so the
    // two never exist side by side.
    current_.reset();
    current_ = std::make_unique<LoginController>(cart_());
}


}  // namespace tabrune
