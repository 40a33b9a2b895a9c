#pragma once
// The few readers that report a failure themselves (and still return a value) send it
// here. The application's error reporting installs a sink at start-up; until then, and in
// processes without one, the report goes to the debug log.

#include <QString>

#include <functional>

namespace tabrune::records {

// `error`: what failed; `sourceTag`: "Class.method" of the reader. Severity is recoverable.
using RecordReportSink = std::function<void(const QString& error, const QString& sourceTag)>;

// Installs the sink and returns the one it replaces (an empty function for the default).
RecordReportSink setRecordReportSink(RecordReportSink sink);
void reportRecoverable(const QString& error, const QString& sourceTag);

}  // namespace tabrune::records
