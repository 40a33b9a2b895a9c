#include "domain/entities/device/login.h"

namespace tabrune::records::device {

TABRUNE_RECORD_DEFINE(Login,
    field("firstName", &Login::firstName),
    field("lastName", &Login::lastName),
    field("secretKey", &Login::secretKey).masked(),
    field("refreshToken", &Login::refreshToken).masked(),
    field("userType", &Login::userType))

}  // namespace tabrune::records::device
