#pragma once
// The sync payload log: the most recent order-sync payloads (what the till sent and what the back
// office answered), newest first, pretty-printed, kept in memory only so that they can be
// inspected while the till runs. At most 100; customer names, phones, e-mail and addresses are
// left out like in every log of the till.
//
// The start keeps one and links it for the static operations that record into it (the order
// down-sync requests and the order upload).

#include "core/lifecycle/scoped_link.h"
#include "core/reactive/observable.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <vector>

namespace tabrune {

struct SyncJsonEntry {
    QDateTime at;
    QString label;
    QString payload;  // two-space indented JSON
    bool operator==(const SyncJsonEntry&) const = default;
};

class SyncJsonLogService {
public:
    static constexpr std::size_t kMaxEntries = 100;
    // The log the static operations record into: the newest live link's (a test links its own).
    using Link = ScopedLink<SyncJsonLogService*>;
    // Records into the linked log; nothing is kept while none is linked.
    static void recordInLinked(const QString& label, const nlohmann::ordered_json& payload);

    // A payload given as JSON text (text that is not JSON is kept as one JSON string).
    void record(const QString& label, const QString& payloadText);
    void record(const QString& label, const nlohmann::ordered_json& payload);

    Observable<std::vector<SyncJsonEntry>> entries;

private:
    void add(const QString& label, QString pretty);
};

}  // namespace tabrune
