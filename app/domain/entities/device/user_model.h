#pragma once
// The user of a username-and-password sign-in. The till sets only `username` and `password`
// (from the login form); the other fields are carried for the back office's user shape.

#include "domain/entities/record/record.h"

namespace tabrune::records::device {

struct UserModel {
    Loose recordId;
    Text uuid;
    Flag active;
    Text error;
    Loose createdAt;
    Loose modifiedAt;
    Flag deleted;
    Text firstName;
    Text lastName;
    Text email;
    Loose mobileNo;
    Text countryCode;
    Text password;
    Loose passwordTxt;
    Loose deviceType;
    Loose deviceMake;
    Loose deviceModel;
    Loose osVersion;
    Loose fcmDeviceToken;
    Loose companyId;
    Loose fbKey;
    Loose secretKey;
    Text imageUrl;
    Text userType;
    Flag isAdmin;
    Text oneTimePassword;
    Text uniqueKey;
    Text fullName;
    Text refferalCode;
    Loose mobile;
    Text otp;
    Text verificationId;
    Text loggedInCustomerId;
    Text deviceToken;
    Text referralCode;
    Text method;
    Text token;
    Text deviceId;
    Text mobileNumber;
    Text username;
    Text updatemobileNumber;
    Text newPassword;
    Text refreshToken;
    Loose gender;
    Loose dob;
    Loose anv;

    static Json alwaysNull(const Loose&) { return Json(); }

    // Every credential, token and key prints as the mask.
    TABRUNE_RECORD(UserModel,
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

    // The login request body: exactly {"userName", "password"}.
    Json sendLoginRequestModel() const;
};

}  // namespace tabrune::records::device
