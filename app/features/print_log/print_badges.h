#pragma once
// The small pieces the printer and print-log screens share: the outcome badge of a print job,
// the reduction of a printer's health record to a status kind, and the status and latency
// controls placed beside a printer.

#include "domain/entities/print/print_history.h"
#include "domain/entities/print/print_job.h"
#include "domain/entities/print/printer_health.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

namespace tabrune::printlog {

// A mark, a word and the word's colour.
struct BadgeLook {
    QString mark;
    QString word;
    QColor colour;
    bool operator==(const BadgeLook&) const = default;
};

// "Success" (green), "Failed" (red), "Skipped" and "Cancelled" (grey); a job still waiting or
// sending reads "Queued" (grey) or "Printing" (orange). The mark is a dot in the word's colour,
// filled for an outcome and hollow for none (the till has no colour-emoji font).
BadgeLook historyStatusLook(records::print::PrintJobStatus status);
// The outcome badge of a job: the mark, a gap and the bold word at `size`, centred.
class HistoryStatusBadge : public QWidget {
    Q_OBJECT
public:
    explicit HistoryStatusBadge(records::print::PrintJobStatus status, int size = 13, QWidget* parent = nullptr);
};

enum class PrinterStatusKind { online, busy, offline, unknown };

// No record or never checked: unknown; online; likely busy: busy; otherwise offline.
PrinterStatusKind statusKindOf(const std::optional<records::print::PrinterHealth>& health);
// "Online" (green), "In use" (orange), "Offline" (red), "Unknown" (grey, hollow dot).
BadgeLook printerStatusLook(PrinterStatusKind kind);
// A connection time's band: below 100 ms "Good", below 500 "A little slow", else "Slow", each
// followed by " · " and the time ("35 ms", "1.2 s").
BadgeLook latencyBand(qint64 ms);
// What the latency control shows for a record: offline in red, an online printer's band, or
// no mark and "—" in grey.
BadgeLook latencyLook(const std::optional<records::print::PrinterHealth>& health);

// The controls: mark and bold word at `size`, centred, as narrow as their content.
class PrinterStatusIndicator : public QWidget {
    Q_OBJECT
public:
    explicit PrinterStatusIndicator(const std::optional<records::print::PrinterHealth>& health, int size = 14,
                                    QWidget* parent = nullptr);
};
class PrinterLatencyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit PrinterLatencyIndicator(const std::optional<records::print::PrinterHealth>& health, int size = 14,
                                     QWidget* parent = nullptr);
};

// "dd MMM yyyy, HH:mm:ss" in local time; "—" for none.
QString fmtTime(const records::OptionalDateTime& time);
QString fmtTime(const std::optional<qint64>& ms);
// "<n> ms", "<n> bytes"; "—" for none.
QString withUnit(const std::optional<qint64>& value, const QString& unit);

}  // namespace tabrune::printlog
