#pragma once
// The answer of the back office's application-version check.

#include "domain/entities/record/record.h"

namespace tabrune::records::device {

struct ApkModel {
    Text uuid;
    Text settingKey;
    Flag forceUpdate;
    Real settingValue;

    TABRUNE_RECORD(ApkModel,
        field("uuid", &ApkModel::uuid),
        field("settingKey", &ApkModel::settingKey),
        field("forceUpdate", &ApkModel::forceUpdate),
        field("settingValue", &ApkModel::settingValue))
};

}  // namespace tabrune::records::device
