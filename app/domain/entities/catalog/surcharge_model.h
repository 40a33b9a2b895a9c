#pragma once
// A holiday surcharge: the day it applies on, the daily window and the percentage.

#include "domain/entities/record/record.h"

namespace tabrune::records::catalog {

struct SurchargeModel {
    Text id;
    Text title;
    Flag availableAllDay;
    Whole holidayDateTimeStamp;
    Whole startTimeStamp;
    Whole endTimeStamp;
    Real percentage;

    // A "SurchargeTable" row: "surId"/"surTitle" text or none; "surAvailableAllDay" true
    // exactly for the text "true"; the three times whole numbers or none; "surPercentage"
    // parsed from its text form, 0.0 when it does not parse or is not finite. Other kinds
    // throw RecordTypeError.
    static SurchargeModel fromMap(const Json& row);
    static SurchargeModel fromMap(const DbRow& row);

    TABRUNE_RECORD_DECLARE(SurchargeModel)
};

}  // namespace tabrune::records::catalog
