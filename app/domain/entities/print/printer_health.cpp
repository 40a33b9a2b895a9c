#include "domain/entities/print/printer_health.h"

#include "core/database/schema/columns.h"
#include "domain/entities/record/row_reading.h"

namespace tabrune::records::print {

namespace healthCol = db::PrinterHealth;

namespace {
constexpr const char* kHealthRecord = "PrinterHealth";
}

PrinterHealth PrinterHealth::fromMap(const DbRow& row)
{
    using namespace rows;
    PrinterHealth h;
    h.printerId = requiredText(row, kHealthRecord, healthCol::PrinterId);
    h.online = optionalWhole(row, kHealthRecord, healthCol::Online).value_or(0) == 1;
    h.lastSeen = optionalWhole(row, kHealthRecord, healthCol::LastSeen);
    h.lastCheckedAt = optionalWhole(row, kHealthRecord, healthCol::LastCheckedAt);
    h.lastPrintTime = optionalWhole(row, kHealthRecord, healthCol::LastPrintTime);
    h.lastConnectionDurationMs = optionalWhole(row, kHealthRecord, healthCol::LastConnectionDurationMs);
    h.consecutiveFailureCount = optionalWhole(row, kHealthRecord, healthCol::ConsecutiveFailureCount).value_or(0);
    h.lastErrorCode = optionalText(row, kHealthRecord, healthCol::LastErrorCode);
    h.lastErrorMessage = optionalText(row, kHealthRecord, healthCol::LastErrorMessage);
    h.updatedAt = requiredWhole(row, kHealthRecord, healthCol::UpdatedAt);
    return h;
}

DbRow PrinterHealth::toMap() const
{
    return DbRow({
        {healthCol::PrinterId, printerId},
        {healthCol::Online, static_cast<qint64>(online ? 1 : 0)},
        {healthCol::LastSeen, lastSeen},
        {healthCol::LastCheckedAt, lastCheckedAt},
        {healthCol::LastPrintTime, lastPrintTime},
        {healthCol::LastConnectionDurationMs, lastConnectionDurationMs},
        {healthCol::ConsecutiveFailureCount, consecutiveFailureCount},
        {healthCol::LastErrorCode, lastErrorCode},
        {healthCol::LastErrorMessage, lastErrorMessage},
        {healthCol::UpdatedAt, updatedAt},
    });
}

bool PrinterHealth::sameStateAs(const PrinterHealth& o) const
{
    return printerId == o.printerId && online == o.online && lastSeen == o.lastSeen && lastCheckedAt == o.lastCheckedAt
        && lastPrintTime == o.lastPrintTime && lastConnectionDurationMs == o.lastConnectionDurationMs
        && consecutiveFailureCount == o.consecutiveFailureCount && lastErrorCode == o.lastErrorCode
        && lastErrorMessage == o.lastErrorMessage;
}

bool PrinterHealth::hostAnswered(const Text& errorCode)
{
    if (!errorCode)
        return false;
    return *errorCode != QLatin1String("E_CONNECT_TIMEOUT") && *errorCode != QLatin1String("E_HOST_UNREACHABLE");
}

bool PrinterHealth::likelyBusy() const
{
    return !online && lastCheckedAt.has_value() && hostAnswered(lastErrorCode) && consecutiveFailureCount < 2;
}

QString PrinterHealth::toString() const
{
    QString out = QStringLiteral("PrinterHealth(") + printerId + QStringLiteral(", ")
        + (online ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE")) + QStringLiteral(", fails=")
        + QString::number(consecutiveFailureCount);
    if (lastErrorCode)
        out += QStringLiteral(", ") + *lastErrorCode;
    out += QLatin1Char(')');
    return out;
}

size_t PrinterHealth::hash() const
{
    using detail::hashCombine;
    using detail::hashOf;
    size_t h = hashOf(printerId);
    for (size_t v : {hashOf(online), hashOf(lastSeen), hashOf(lastCheckedAt), hashOf(lastPrintTime),
                     hashOf(lastConnectionDurationMs), hashOf(consecutiveFailureCount), hashOf(lastErrorCode),
                     hashOf(lastErrorMessage), hashOf(updatedAt)})
        h = hashCombine(h, v);
    return h;
}

}  // namespace tabrune::records::print
