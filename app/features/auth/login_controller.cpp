#include "features/auth/login_controller.h"

#include "core/di/container.h"
#include "features/menu/menu_list_controller.h"

namespace tabrune {

LoginController::LoginController() : menuListController(&MenuListController::shared()) {}

LoginController::~LoginController() { onClose(); }

LoginController& LoginController::shared()
{
    return *Container::instance().findOrCreate<LoginController>(Lifetime::Permanent);
}

LoginController* LoginController::registered() { return Container::instance().find<LoginController>(); }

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

void LoginController::onClose()
{
    lockoutTimer.reset();
}

}  // namespace tabrune
