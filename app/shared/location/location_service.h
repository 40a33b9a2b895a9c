#pragma once
// The till's geographic position (and, when asked, its country, state and city), read from
// the platform's geolocation through its channel.

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>

namespace tabrune {

// The map with "latitude", "longitude", "country", "state" and "city" (each null until
// filled), or the text of why the position could not be had.
struct LocationResult {
    QVariantMap location;
    QString error;  // empty on success
    bool ok() const { return error.isEmpty(); }
};

class LocationService {
public:
    static constexpr const char* kServicesDisabled = "Location services are disabled.";
    static constexpr const char* kPermissionDenied = "Location permissions are denied";
    static constexpr const char* kPermissionDeniedForever = "Location permissions are permanently denied.";

    // The position; with `fetchAddress` also the first placemark's country, state and city
    // (a failing look-up is reported as recoverable and leaves them null). A platform without
    // geolocation answers "Location services are disabled.".
    static QCoro::Task<LocationResult> getLocation(bool fetchAddress = false);
};

}  // namespace tabrune
