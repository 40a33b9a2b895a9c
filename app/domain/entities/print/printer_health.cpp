#include "domain/entities/print/printer_health.h"

#include "core/database/schema/columns.h"
#include "domain/entities/record/row_reading.h"

namespace tabrune::records::print {

namespace col = db::PrinterHealth;

namespace {
constexpr const char* kRecord = "PrinterHealth";
}

PrinterHealth PrinterHealth::fromMap(const DbRow& row)
{
    using namespace rows;
    PrinterHealth h;
    h.printerId = requiredText(row, kRecord, col::PrinterId);
    h.online = optionalWhole(row, kRecord, col::Online).value_or(0) == 1;
    h.lastSeen = optionalWhole(row, kRecord, col::LastSeen);
    h.lastCheckedAt = optionalWhole(row, kRecord, col::LastCheckedAt);
    h.lastPrintTime = optionalWhole(row, kRecord, col::LastPrintTime);
    h.lastConnectionDurationMs = optionalWhole(row, kRecord, col::LastConnectionDurationMs);
    h.consecutiveFailureCount = optionalWhole(row, kRecord, col::ConsecutiveFailureCount).value_or(0);
    h.lastErrorCode = optionalText(row, kRecord, col::LastErrorCode);
    h.lastErrorMessage = optionalText(row, kRecord, col::LastErrorMessage);
    h.updatedAt = requiredWhole(row, kRecord, col::UpdatedAt);
    return h;
}

DbRow PrinterHealth::toMap() const
{
    return DbRow({
        {col::PrinterId, printerId},
        {col::Online, static_cast<qint64>(online ? 1 : 0)},
        {col::LastSeen, lastSeen},
        {col::LastCheckedAt, lastCheckedAt},
        {col::LastPrintTime, lastPrintTime},
        {col::LastConnectionDurationMs, lastConnectionDurationMs},
        {col::ConsecutiveFailureCount, consecutiveFailureCount},
        {col::LastErrorCode, lastErrorCode},
        {col::LastErrorMessage, lastErrorMessage},
        {col::UpdatedAt, updatedAt},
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
