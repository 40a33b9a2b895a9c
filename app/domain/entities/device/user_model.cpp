#include "domain/entities/device/user_model.h"

namespace tabrune::records::device {

TABRUNE_RECORD_DEFINE(UserModel,
    field("recordId", &UserModel::recordId),
    field("uuid", &UserModel::uuid),
    field("active", &UserModel::active),
    field("error", &UserModel::error).local(),
    field("createdAt", &UserModel::createdAt).out(alwaysNull),
    field("modifiedAt", &UserModel::modifiedAt).out(alwaysNull),
    field("deleted", &UserModel::deleted),
    field("firstName", &UserModel::firstName),
    field("lastName", &UserModel::lastName),
    field("email", &UserModel::email),
    field("mobileNo", &UserModel::mobileNo),
    field("countryCode", &UserModel::countryCode),
    field("password", &UserModel::password).masked(),
    field("passwordTxt", &UserModel::passwordTxt).masked(),
    field("deviceType", &UserModel::deviceType),
    field("deviceMake", &UserModel::deviceMake),
    field("deviceModel", &UserModel::deviceModel),
    field("osVersion", &UserModel::osVersion),
    field("fcmDeviceToken", &UserModel::fcmDeviceToken).masked(),
    field("companyId", &UserModel::companyId),
    field("fbKey", &UserModel::fbKey).masked(),
    field("secretKey", &UserModel::secretKey).masked(),
    field("imageUrl", &UserModel::imageUrl),
    field("userType", &UserModel::userType),
    field("isAdmin", &UserModel::isAdmin),
    field("oneTimePassword", &UserModel::oneTimePassword).masked(),
    field("uniqueKey", &UserModel::uniqueKey),
    field("fullName", &UserModel::fullName),
    field("refferalCode", &UserModel::refferalCode),
    field("mobile", &UserModel::mobile),
    field("otp", &UserModel::otp).masked(),
    field("verificationId", &UserModel::verificationId).masked(),
    field("loggedInCustomerId", &UserModel::loggedInCustomerId),
    field("deviceToken", &UserModel::deviceToken).masked(),
    field("referralCode", &UserModel::referralCode),
    field("method", &UserModel::method),
    field("token", &UserModel::token).masked(),
    field("deviceId", &UserModel::deviceId).local(),
    field("mobileNumber", &UserModel::mobileNumber),
    field("username", &UserModel::username),
    field("updatemobileNumber", &UserModel::updatemobileNumber),
    field("newPassword", &UserModel::newPassword).masked(),
    field("refreshToken", &UserModel::refreshToken).masked(),
    field("gender", &UserModel::gender),
    field("dob", &UserModel::dob),
    field("anv", &UserModel::anv))

Json UserModel::sendLoginRequestModel() const
{
    Json body = Json::object();
    body["userName"] = detail::write(username);
    body["password"] = detail::write(password);
    return body;
}

}  // namespace tabrune::records::device
