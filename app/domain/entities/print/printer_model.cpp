#include "domain/entities/print/printer_model.h"

#include "domain/entities/record/row_reading.h"

namespace tabrune::records::print {

TABRUNE_RECORD_DEFINE(PrinterModel,
    field("id", &PrinterModel::id),
    field("name", &PrinterModel::name),
    field("defaultPrinter", &PrinterModel::defaultPrinter),
    field("ipAddress", &PrinterModel::ipAddress))

PrinterModel PrinterModel::fromMap(const DbRow& row)
{
    PrinterModel p;
    p.id = rows::optionalText(row, "PrinterModel", "id");
    p.name = rows::optionalText(row, "PrinterModel", "name");
    const DbValue def = row.value(QStringLiteral("defaultPrinter"));
    p.defaultPrinter = def.isInteger() && *def.integer() == 1;
    p.ipAddress = jsonFromDbValue(row.value(QStringLiteral("ipAddress")));
    return p;
}

}  // namespace tabrune::records::print
