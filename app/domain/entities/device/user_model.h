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
    TABRUNE_RECORD_DECLARE(UserModel)

    // The login request body: exactly {"userName", "password"}.
    Json sendLoginRequestModel() const;
};

}  // namespace tabrune::records::device
