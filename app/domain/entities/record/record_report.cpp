/*
 * Keeps one process-wide sink behind a mutex; reports go to it, or to the debug log while it is
 * empty.
 */
#include "domain/entities/record/record_report.h"

#include <QDebug>

#include <mutex>

namespace tabrune::records {

namespace {
std::mutex& sinkMutex()
{
    static std::mutex m;
    return m;
}
RecordReportSink& currentSink()
{
    static RecordReportSink sink;
    return sink;
}
}  // namespace

RecordReportSink setRecordReportSink(RecordReportSink sink)
{
    std::lock_guard lock(sinkMutex());
    RecordReportSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

void reportRecoverable(const QString& error, const QString& sourceTag)
{
    RecordReportSink sink;
    {
        // The sink is copied under the lock and called after its release, so a sink may itself
        // report or install another sink without deadlocking.
        std::lock_guard lock(sinkMutex());
        sink = currentSink();
    }
    try {
        if (sink) {
            sink(error, sourceTag);
            return;
        }
        qDebug().noquote() << QStringLiteral("[%1] %2").arg(sourceTag, error);
    } catch (...) {
        // Reporting never fails its caller.
    }
}

}  // namespace tabrune::records
