#pragma once
// The answer of the back office's application-version check.

#include "domain/entities/record/record.h"

namespace tabrune::records::device {

struct ApkModel {
    Text uuid;
    Text settingKey;
    Flag forceUpdate;
    Real settingValue;

    TABRUNE_RECORD_DECLARE(ApkModel)
};

}  // namespace tabrune::records::device
