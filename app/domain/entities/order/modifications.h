#pragma once
// A cart line's chosen options grouped by customisation, for the item dialogs. Built in
// memory from local rows; never exchanged as JSON.

#include "domain/entities/record/record.h"

namespace tabrune::records {

struct ModificationOption {
    Text title;
    Real price;
    bool active = false;
    Text iconUrl;
    Whole sequenceNumber;

    TABRUNE_VALUE_RECORD_DECLARE(ModificationOption)
};

struct ModificationGroup {
    QString headerTitle;
    QString UUid;
    QString description;
    QString sortOrder;
    QString iconUrl;
    QString customizationType;
    List<ModificationOption> options;
    qint64 minimumSelection = 0;
    qint64 maximumSelection = 0;

    TABRUNE_VALUE_RECORD_DECLARE(ModificationGroup)
};

}  // namespace tabrune::records
