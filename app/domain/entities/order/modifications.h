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

    TABRUNE_RECORD(ModificationOption,
        field("title", &ModificationOption::title).local(),
        field("price", &ModificationOption::price).local(),
        field("active", &ModificationOption::active).local(),
        field("iconUrl", &ModificationOption::iconUrl).local(),
        field("sequenceNumber", &ModificationOption::sequenceNumber).local())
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

    TABRUNE_RECORD(ModificationGroup,
        field("headerTitle", &ModificationGroup::headerTitle).local(),
        field("UUid", &ModificationGroup::UUid).local(),
        field("description", &ModificationGroup::description).local(),
        field("sortOrder", &ModificationGroup::sortOrder).local(),
        field("iconUrl", &ModificationGroup::iconUrl).local(),
        field("customizationType", &ModificationGroup::customizationType).local(),
        field("options", &ModificationGroup::options).local(),
        field("minimumSelection", &ModificationGroup::minimumSelection).local(),
        field("maximumSelection", &ModificationGroup::maximumSelection).local())
};

}  // namespace tabrune::records
