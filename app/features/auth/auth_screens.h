#pragma once
// Registers the sign-in screens in the RouteRegistry under their names
// (core/navigation/route_names.h): splash, brand code, login and device choice in their till
// and phone layouts. The routes hand `services` to the screens they build.

#include "features/auth/auth_services.h"

namespace tabrune {

void registerAuthScreens(AuthServices services);

}  // namespace tabrune
