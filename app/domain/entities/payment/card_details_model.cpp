#include "domain/entities/payment/card_details_model.h"

namespace tabrune::records::payment {

TABRUNE_RECORD_DEFINE(OtherPaymentOptionMap,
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

TABRUNE_RECORD_DEFINE(DeviceItem,
    field("serialNumber", &DeviceItem::serialNumber).viaRaw(requiredSerialNumber),
    field("paymentGateway", &DeviceItem::paymentGateway),
    field("deviceName", &DeviceItem::deviceName).viaRaw(requiredDeviceName),
    field("id", &DeviceItem::id),
    field("otherPaymentOptionMap", &DeviceItem::otherPaymentOptionMap))

QString OtherPaymentOptionMap::windcaveRequestKey() const
{
    if (windCaveKey)
        return *windCaveKey;
    return key.value_or(QString());
}

QString OtherPaymentOptionMap::cookieHeaderValue() const
{
    QString value = headerCookieKey.value_or(QString()).trimmed();
    if (value.startsWith(QLatin1String("Cookie:"), Qt::CaseInsensitive))
        value = value.mid(7);
    return value.trimmed();
}

namespace {

QString requiredText(const Json* raw, const char* name)
{
    static const Json kNull;
    const Json& v = raw ? *raw : kNull;
    if (!v.is_string())
        throwTypeError("DeviceItem", name, "text", v);
    return jsonText(v);
}

}  // namespace

QString requiredSerialNumber(const Json* raw) { return requiredText(raw, "serialNumber"); }
QString requiredDeviceName(const Json* raw) { return requiredText(raw, "deviceName"); }

std::vector<std::pair<QString, std::vector<DeviceItem>>> deviceMapFromJson(const Json& map)
{
    std::vector<std::pair<QString, std::vector<DeviceItem>>> out;
    if (!map.is_object())
        return out;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!it.value().is_array())
            continue;
        std::vector<DeviceItem> terminals;
        long index = 0;
        for (const Json& terminal : it.value()) {
            if (!terminal.is_object())
                throwTypeError("DeviceItem", "", "map", terminal);
            try {
                terminals.push_back(DeviceItem::fromJson(terminal));
            } catch (const RecordReadError& e) {
                rethrowWithPath(e, it.key().c_str(), "", index);
            }
            ++index;
        }
        out.emplace_back(QString::fromStdString(it.key()), std::move(terminals));
    }
    return out;
}

}  // namespace tabrune::records::payment
