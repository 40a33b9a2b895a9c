#include "domain/entities/device/device_model.h"

namespace tabrune::records::device {

TABRUNE_RECORD_DEFINE(DeviceModel,
    field("key", &DeviceModel::key),
    field("value", &DeviceModel::value),
    field("label", &DeviceModel::label),
    field("deviceId", &DeviceModel::deviceId))

std::vector<DeviceModel> deviceModelFromJson(const QByteArray& text)
{
    const Json doc = parseJsonText(text);
    if (!doc.is_array())
        throwTypeError("DeviceModel", "", "list", doc);
    std::vector<DeviceModel> out;
    out.reserve(doc.size());
    long index = 0;
    for (const Json& element : doc) {
        if (!element.is_object())
            throwTypeError("DeviceModel", "", "map", element);
        try {
            out.push_back(DeviceModel::fromJson(element));
        } catch (const RecordReadError& e) {
            rethrowWithPath(e, "DeviceModel", "", index);
        }
        ++index;
    }
    return out;
}

}  // namespace tabrune::records::device
