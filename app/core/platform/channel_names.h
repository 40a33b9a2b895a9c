#pragma once
// Names of the platform channels the native plug-ins answer on. The host's plug-ins and the
// application both take them from here (the host through engine_api.h). Plug-ins registered
// without a handler are listed in host/plugins/pending_plugins.cpp.

namespace tabrune::channels {

// Secure storage. Methods: "read" {key} -> text or null, "write" {key, value},
// "delete" {key}, "backend" -> "keyring" or "file".
inline constexpr const char* kSecureStorage = "tabrune/secure_storage";

// Connectivity. Methods: "check" -> list of results ("wifi", "ethernet", "mobile", "none",
// "other"); "nextChange" {since: list} -> the list once it differs from `since`.
inline constexpr const char* kConnectivity = "tabrune/connectivity";

// Push messaging and crash reports. Methods: "initializeApp", "setCrashCollectionEnabled"
// {enabled}, "setCustomKey" {key, value}, "recordError" {error, stack, reason, fatal},
// "recordedErrors" -> list of the records kept on this machine.
inline constexpr const char* kPushCore = "tabrune/push_core";

// Permissions. Methods: "openAppSettings". No handler yet (see pending_plugins.cpp).
inline constexpr const char* kPermissions = "tabrune/permissions";

// Geolocation. Methods: "isLocationServiceEnabled" -> bool; "checkPermission" and
// "requestPermission" -> "denied", "deniedForever", "whileInUse" or "always";
// "getCurrentPosition" -> {latitude, longitude}; "placemarkFromCoordinates" {latitude,
// longitude} -> list of {country, administrativeArea, locality}.
inline constexpr const char* kGeolocation = "tabrune/geolocation";

}  // namespace tabrune::channels
