#pragma once
// The last known reachability of one printer: one row of "PrinterHealth".

#include "core/database/db_value.h"
#include "domain/entities/record/record.h"

namespace tabrune::records::print {

struct PrinterHealth {
    QString printerId;
    bool online = false;
    Whole lastSeen;
    Whole lastCheckedAt;
    Whole lastPrintTime;
    Whole lastConnectionDurationMs;
    qint64 consecutiveFailureCount = 0;
    Text lastErrorCode;
    Text lastErrorMessage;
    qint64 updatedAt = 0;

    // Reads a row: "PrinterId" and "UpdatedAt" required; "Online" 1 is online, null counts
    // as 0; "ConsecutiveFailureCount" null counts as 0; a cell of the wrong kind throws.
    static PrinterHealth fromMap(const DbRow& row);
    // The ten columns, "Online" as 1 or 0.
    DbRow toMap() const;

    // Every field but `updatedAt` equal.
    bool sameStateAs(const PrinterHealth& other) const;
    // Not online, probed at least once, the host answered and fewer than 2 failures in a row.
    bool likelyBusy() const;
    // False for none, "E_CONNECT_TIMEOUT" and "E_HOST_UNREACHABLE"; true for any other code.
    static bool hostAnswered(const Text& errorCode);

    // "PrinterHealth(P1, OFFLINE, fails=3, E_CONNECT_TIMEOUT)"
    QString toString() const;
    size_t hash() const;
    friend bool operator==(const PrinterHealth& a, const PrinterHealth& b)
    {
        return a.sameStateAs(b) && a.updatedAt == b.updatedAt;
    }
    friend size_t qHash(const PrinterHealth& h, size_t seed = 0) { return h.hash() ^ seed; }
};

}  // namespace tabrune::records::print
