#include "domain/entities/print/print_enums.h"

namespace tabrune::records::print {
namespace {

template <class E>
E fromWireOrThrow(const QString& text)
{
    if (auto v = findWire<E>(QStringView(text)))
        return *v;
    throw RecordArgumentError(QStringLiteral("Unknown ") + QLatin1String(WireEnumTable<E>::typeName)
                              + QStringLiteral(": ") + text);
}

}  // namespace

PrintJobStatus printJobStatusFromWire(const QString& text) { return fromWireOrThrow<PrintJobStatus>(text); }
PrintType printTypeFromWire(const QString& text) { return fromWireOrThrow<PrintType>(text); }
PrinterType printerTypeFromWire(const QString& text) { return fromWireOrThrow<PrinterType>(text); }
FailureReason failureReasonFromWire(const QString& text) { return fromWireOrThrow<FailureReason>(text); }
SyncStatus syncStatusFromWire(const QString& text) { return fromWireOrThrow<SyncStatus>(text); }
PrintAction printActionFromWire(const QString& text) { return fromWireOrThrow<PrintAction>(text); }

}  // namespace tabrune::records::print
