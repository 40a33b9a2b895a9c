#pragma once
// A till's card terminals as the back office names them ("posPaymentDeviceMap"): the
// terminal and its gateway settings. The gateway keys, passwords and cookie key are
// credentials of the restaurant's gateway account: the text forms print them as the mask.

#include "domain/entities/record/record.h"

#include <vector>

namespace tabrune::records::payment {

struct OtherPaymentOptionMap {
    Text user;
    Text key;
    Text windCaveKey;
    Text Url;
    Text CurrencyCode;
    Text Password;
    Text station;
    Text posVersion;
    Text mRef;
    Text vendorId;
    Text headerCookieKey;
    Text sektorIp;
    Text sektorPort;

    TABRUNE_RECORD(OtherPaymentOptionMap,
        field("user", &OtherPaymentOptionMap::user).key("User"),
        field("key", &OtherPaymentOptionMap::key).key("Key").masked(),
        field("windCaveKey", &OtherPaymentOptionMap::windCaveKey).key("WindCaveKey").masked(),
        field("Url", &OtherPaymentOptionMap::Url).key("Url"),
        field("CurrencyCode", &OtherPaymentOptionMap::CurrencyCode).key("CurrencyCode"),
        field("Password", &OtherPaymentOptionMap::Password).key("Password").masked(),
        field("station", &OtherPaymentOptionMap::station).key("Station"),
        field("posVersion", &OtherPaymentOptionMap::posVersion).key("PosVersion"),
        field("mRef", &OtherPaymentOptionMap::mRef).key("MRef"),
        field("vendorId", &OtherPaymentOptionMap::vendorId).key("VendorId"),
        field("headerCookieKey", &OtherPaymentOptionMap::headerCookieKey).key("HeaderCookieKey").masked(),
        field("sektorIp", &OtherPaymentOptionMap::sektorIp).key("Ip"),
        field("sektorPort", &OtherPaymentOptionMap::sektorPort).key("Port"))

    // The Windcave request key: `windCaveKey`, else `key`; none counts as empty text.
    QString windcaveRequestKey() const;
    // The "Cookie" header value: `headerCookieKey` without a leading "Cookie:", trimmed;
    // empty when there is none.
    QString cookieHeaderValue() const;
};

// "serialNumber" and "deviceName" are required texts: missing, null or another kind fails.
QString requiredSerialNumber(const Json* raw);
QString requiredDeviceName(const Json* raw);

// One card terminal of the till. Built from a terminal object of the device map with
// `fromJson` (the building rules); its writer gives the same five keys back.
struct DeviceItem {
    QString serialNumber;
    Text paymentGateway;  // "Adyen", "WindCave" or "Sektor", compared exactly
    QString deviceName;
    Text id;
    Ref<OtherPaymentOptionMap> otherPaymentOptionMap;

    TABRUNE_RECORD(DeviceItem,
        field("serialNumber", &DeviceItem::serialNumber).viaRaw(requiredSerialNumber),
        field("paymentGateway", &DeviceItem::paymentGateway),
        field("deviceName", &DeviceItem::deviceName).viaRaw(requiredDeviceName),
        field("id", &DeviceItem::id),
        field("otherPaymentOptionMap", &DeviceItem::otherPaymentOptionMap))
};

// The stored device map (gateway name to an array of terminal objects) as gateway name to
// terminals, in the object's key order; a gateway whose value is not an array is skipped.
// A terminal that cannot be built fails the whole read (RecordReadError).
std::vector<std::pair<QString, std::vector<DeviceItem>>> deviceMapFromJson(const Json& map);

}  // namespace tabrune::records::payment
