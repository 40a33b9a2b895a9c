#pragma once
// A tax of the catalog, read from a "taxDetails" row.

#include "domain/entities/record/record.h"

namespace tabrune::records::catalog {

// Written as a whole number when it has no fraction (15), as a real otherwise (12.5).
Json percentageToJson(const double& v);

struct TaxModel {
    QString uuid;
    QString taxTitle;
    Text taxDescription;
    // Percent. Whole on the wire and in rows; a fractional rate (12.5) is kept as it is
    // rather than refusing the row, which would fail the whole tax list.
    double taxPercentage = 0;

    // A "taxDetails" row (or a map with its column names): "uuid" and "taxTitle" must be
    // text; "taxDescription" text or none; "taxPercentage" a number or none (0). Anything
    // else throws RecordTypeError.
    static TaxModel fromMap(const Json& row);
    static TaxModel fromMap(const DbRow& row);
    static TaxModel fromJson(const Json& json) { return fromMap(json); }

    TABRUNE_RECORD_DECLARE_WITH_READER(TaxModel)
};

}  // namespace tabrune::records::catalog
