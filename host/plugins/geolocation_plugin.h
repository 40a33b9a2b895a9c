#pragma once
// The geolocation plug-in: whether the machine has a location service, the location
// permission (the desktop gives it to every program, so it reads as granted), and the current
// position. The desktop has no reverse geocoding: "placemarkFromCoordinates" answers "not
// implemented", which the application treats as the address step failing.

#include <functional>

class QGeoPositionInfoSource;
class QObject;

namespace tabrune::host {

// Replaces how a position source is made (tests); null: the system's default source. A
// factory that gives null means the machine has no location service.
void setPositionSourceFactory(std::function<QGeoPositionInfoSource*(QObject* parent)> factory);

}  // namespace tabrune::host
