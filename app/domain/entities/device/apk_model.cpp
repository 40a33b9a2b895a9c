#include "domain/entities/device/apk_model.h"

namespace tabrune::records::device {

TABRUNE_RECORD_DEFINE(ApkModel,
    field("uuid", &ApkModel::uuid),
    field("settingKey", &ApkModel::settingKey),
    field("forceUpdate", &ApkModel::forceUpdate),
    field("settingValue", &ApkModel::settingValue))

}  // namespace tabrune::records::device
