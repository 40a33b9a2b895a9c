#pragma once
// Registers the sign-in screens in the RouteRegistry under their names
// (core/navigation/route_names.h): splash, brand code, login and device choice in their till
// and phone layouts.

namespace tabrune {

void registerAuthScreens();

}  // namespace tabrune
