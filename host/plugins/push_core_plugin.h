#pragma once
// The push-messaging and crash-report core plug-in. This platform has no crash-report
// service, so non-fatal reports stay on the machine: kept in memory for "recordedErrors" and
// appended as JSON lines to a file only the user may read.

#include <QString>

namespace tabrune::host {

// The report file; empty: "crash-reports.jsonl" in the user's local data folder. Also
// forgets the records, the custom keys and the initialisation (tests).
void configurePushCore(const QString& reportFile);

}  // namespace tabrune::host
