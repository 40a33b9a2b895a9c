#pragma once
// What the sign-in screens are given when their routes build them, filled by the start.

#include <functional>

namespace tabrune {

class LoginSlot;

struct AuthServices {
    // Where the routes find the sign-in controller of now (renewed by the lock-out logout).
    LoginSlot* logins = nullptr;
    // Ends the program: the till layout's login screen, on a second back request within two
    // seconds. Empty: the request does nothing.
    std::function<void()> exitApplication;
};

}  // namespace tabrune
