#pragma once
// Two small memories of the change exchange between tills, kept in the settings store:
//
// `FinishedOrdersMemo`: orders finished (delivered or cancelled) here, on another till or by the
// back office during the last 48 hours, with the final status and the earliest finish time.
// The inbox ignores open copies of these orders, and every change set tells the other tills.
//
// `ForeignCustomersMemo`: for 7 days, the uuids of customers and addresses this till took from
// another till. A till that is not the master does not pass them on, and the customer upload
// skips them: the till where they were entered uploads them.
//
// Both are read once from the settings store, then served from memory; every change is
// written through at once. Their operations never await, so they never interleave.

#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace tabrune::till_sync {

struct FinishedOrder {
    QString localOrderId;
    QString status;
    qint64 at = 0;  // ms since the epoch
    nlohmann::ordered_json toJson() const;
    bool operator==(const FinishedOrder&) const = default;
};

class FinishedOrdersMemo {
public:
    static constexpr qint64 kKeepMs = 172'800'000;  // 48 h
    static constexpr char kPrefKey[] = "till_sync_finished_orders";

    // Remembers the order as finished with `status`; `at` none means now. An older finish time
    // already known stays, the status is always the latest one given. A time not later than
    // the 48-hour cut-off records nothing. False only when the settings store refused the write.
    // Nothing is written when the memo already holds the order so.
    static bool remember(const QString& localOrderId, const QString& status, std::optional<qint64> at = std::nullopt);
    // The same for many finishes (an `at` below 1 meaning now), written once: another till's
    // change set names every finish of its last 48 hours.
    static bool rememberAll(const std::vector<FinishedOrder>& finishes);
    static std::optional<FinishedOrder> lookup(const QString& localOrderId);
    static void forget(const QString& localOrderId);
    // Every entry as {"localOrderId", "status", "at"}.
    static nlohmann::ordered_json all();
    static void clear();
    // Now minus 48 hours: also the start of the recent customers and accounts window.
    static qint64 cutoff();
    // Forgets what memory holds (tests; the next use reads the settings store again).
    static void unload();
};

class ForeignCustomersMemo {
public:
    static constexpr qint64 kKeepMs = 604'800'000;  // 7 days
    static constexpr char kPrefKey[] = "till_sync_foreign_customers";

    // Adds the uuids not known yet, with now; empty uuids are passed over.
    static void add(const QStringList& uuids);
    static QSet<QString> uuids();
    static void clear();
    static void unload();
};

}  // namespace tabrune::till_sync
