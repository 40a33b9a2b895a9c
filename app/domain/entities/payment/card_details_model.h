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

    TABRUNE_RECORD_DECLARE(OtherPaymentOptionMap)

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

    TABRUNE_RECORD_DECLARE(DeviceItem)
};

// The stored device map (gateway name to an array of terminal objects) as gateway name to
// terminals, in the object's key order; a gateway whose value is not an array is skipped.
// A terminal that cannot be built fails the whole read (RecordReadError).
std::vector<std::pair<QString, std::vector<DeviceItem>>> deviceMapFromJson(const Json& map);

}  // namespace tabrune::records::payment
