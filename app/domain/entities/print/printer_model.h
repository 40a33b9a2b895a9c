#pragma once
// One configured printer, as the back office lists it and as "PrinterTable" keeps it.

#include "core/database/db_value.h"
#include "domain/entities/record/record.h"

namespace tabrune::records::print {

struct PrinterModel {
    Text id;
    Text name;
    Flag defaultPrinter;  // none from JSON when absent; false from a row
    Loose ipAddress;      // text in practice, carried as received

    TABRUNE_RECORD_DECLARE(PrinterModel)

    // Reads a "PrinterTable" row: "id" and "name" text or null (other kinds throw),
    // "defaultPrinter" true only for the number 1, "ipAddress" as stored.
    static PrinterModel fromMap(const DbRow& row);
};

}  // namespace tabrune::records::print
