#pragma once
// The push-messaging and crash-report core plug-in. This platform has no crash-report
// service, so non-fatal reports stay on the machine: kept in memory for "recordedErrors" and
// appended as JSON lines to a file only the user may read.
//
// The file is capped: a report that would take it over `maxFileBytes` first moves it aside to
// the same name with ".1" appended (replacing the one moved aside before), so the reports take
// at most twice the cap on disk, and the newest are always kept. The error and stack texts of a
// report are cut to `kMaxReportTextChars` each.

#include <QString>
#include <QtGlobal>

namespace tabrune::host {

inline constexpr qint64 kReportFileMaxBytes = 1024 * 1024;
inline constexpr int kMaxReportTextChars = 4096;

// The report file; empty: "crash-reports.jsonl" in the user's local data folder. Also
// forgets the records, the custom keys and the initialisation (tests).
void configurePushCore(const QString& reportFile, qint64 maxFileBytes = kReportFileMaxBytes);

// Where a full report file is moved aside.
QString rotatedReportFile(const QString& reportFile);

}  // namespace tabrune::host
