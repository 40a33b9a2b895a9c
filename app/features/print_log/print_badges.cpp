/*
 * Turns print outcomes, printer health and times into the badges and short texts of the print
 * screens. The display rules are plain functions that return a BadgeLook, and the widgets hand
 * that look to markAndWord, which builds their labels. A health record goes through statusKindOf
 * first, so the status and latency controls judge it alike. The widgets read their input once, in
 * the constructor, so a changed state needs a new widget.
 */
#include "features/print_log/print_badges.h"

#include "core/network/link_quality.h"
#include "shared/widgets/log_widgets.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tabrune::printlog {

using records::print::PrinterHealth;
using records::print::PrintJobStatus;

BadgeLook historyStatusLook(PrintJobStatus status)
{
    using logs::LogColours;
    // A value that matches no case leaves the switch and takes the grey "Unknown" look below.
    switch (status) {
    case PrintJobStatus::printed: return {QStringLiteral("●"), labelOf(records::print::HistoryStatusGroup::success), LogColours::green()};
    case PrintJobStatus::failed: return {QStringLiteral("●"), labelOf(records::print::HistoryStatusGroup::failed), LogColours::red()};
    case PrintJobStatus::skipped: return {QStringLiteral("○"), QStringLiteral("Skipped"), LogColours::grey()};
    case PrintJobStatus::cancelled: return {QStringLiteral("○"), QStringLiteral("Cancelled"), LogColours::grey()};
    case PrintJobStatus::queued: return {QStringLiteral("○"), QStringLiteral("Queued"), LogColours::grey()};
    case PrintJobStatus::processing: return {QStringLiteral("●"), QStringLiteral("Printing"), LogColours::orange()};
    }
    return {QStringLiteral("○"), QStringLiteral("Unknown"), LogColours::grey()};
}

namespace {

// Gives `badge` its layout and labels, so it must be called once, on a widget that has no layout
// yet. The stretches on both sides keep the pair centred at any width.
void markAndWord(QWidget* badge, const BadgeLook& look, int size, const QString& objectName)
{
    badge->setObjectName(objectName);
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch(1);
    // Without a mark no label is added, so the 6 px gap does not push a lone word off centre.
    if (!look.mark.isEmpty()) {
        auto* mark = new QLabel(look.mark);
        mark->setObjectName(QStringLiteral("mark"));
        mark->setStyleSheet(QStringLiteral("font-size: %1px; color: %2;").arg(size).arg(look.colour.name()));
        row->addWidget(mark);
    }
    QLabel* word = logs::elidedLabel(look.word, look.colour, true, Qt::AlignLeft);
    word->setObjectName(QStringLiteral("word"));
    // Starts from the label's own font, so that its weight survives and the pixel size alone
    // changes.
    QFont f = word->font();
    f.setPixelSize(size);
    word->setFont(f);
    row->addWidget(word);
    row->addStretch(1);
}

}  // namespace

HistoryStatusBadge::HistoryStatusBadge(PrintJobStatus status, int size, QWidget* parent) : QWidget(parent)
{
    markAndWord(this, historyStatusLook(status), size, QStringLiteral("history-status-badge"));
}

PrinterStatusKind statusKindOf(const std::optional<PrinterHealth>& health)
{
    // A record without a check time says nothing about the printer yet, so this test comes before
    // `online` is read.
    if (!health || !health->lastCheckedAt)
        return PrinterStatusKind::unknown;
    if (health->online)
        return PrinterStatusKind::online;
    // Reached when the printer is not online: busy explains a failed check, and an online printer
    // does not get here.
    if (health->likelyBusy())
        return PrinterStatusKind::busy;
    return PrinterStatusKind::offline;
}

BadgeLook printerStatusLook(PrinterStatusKind kind)
{
    using logs::LogColours;
    switch (kind) {
    case PrinterStatusKind::online: return {QStringLiteral("●"), QStringLiteral("Online"), LogColours::green()};
    case PrinterStatusKind::busy: return {QStringLiteral("●"), QStringLiteral("In use"), LogColours::orange()};
    case PrinterStatusKind::offline: return {QStringLiteral("●"), QStringLiteral("Offline"), LogColours::red()};
    case PrinterStatusKind::unknown: break;
    }
    return {QStringLiteral("○"), QStringLiteral("Unknown"), LogColours::grey()};
}

BadgeLook latencyBand(qint64 ms)
{
    using logs::LogColours;
    const QString time = QStringLiteral(" · ") + link_quality::formatLatency(ms);
    // The upper limits are exclusive: 99 ms is "Good", 100 ms "A little slow" and 500 ms "Slow".
    if (ms < 100)
        return {QStringLiteral("●"), QStringLiteral("Good") + time, LogColours::green()};
    if (ms < 500)
        return {QStringLiteral("●"), QStringLiteral("A little slow") + time, LogColours::orange()};
    return {QStringLiteral("●"), QStringLiteral("Slow") + time, LogColours::red()};
}

BadgeLook latencyLook(const std::optional<PrinterHealth>& health)
{
    const PrinterStatusKind kind = statusKindOf(health);
    if (kind == PrinterStatusKind::offline)
        return printerStatusLook(kind);
    // The kind `online` implies a record, since statusKindOf answers `unknown` for an empty one;
    // that is why `health` is read without another test.
    if (kind == PrinterStatusKind::online && health->lastConnectionDurationMs)
        return latencyBand(*health->lastConnectionDurationMs);
    // Busy, unknown, and online without a measured duration all end here.
    return {QString(), QStringLiteral("—"), logs::LogColours::grey()};
}

PrinterStatusIndicator::PrinterStatusIndicator(const std::optional<PrinterHealth>& health, int size, QWidget* parent)
    : QWidget(parent)
{
    markAndWord(this, printerStatusLook(statusKindOf(health)), size, QStringLiteral("printer-status"));
}

PrinterLatencyIndicator::PrinterLatencyIndicator(const std::optional<PrinterHealth>& health, int size, QWidget* parent)
    : QWidget(parent)
{
    markAndWord(this, latencyLook(health), size, QStringLiteral("printer-latency"));
}

QString fmtTime(const records::OptionalDateTime& time)
{
    return time ? logs::logTime(time->millisecondsSinceEpoch()) : QStringLiteral("—");
}

QString fmtTime(const std::optional<qint64>& ms) { return ms ? logs::logTime(*ms) : QStringLiteral("—"); }

QString withUnit(const std::optional<qint64>& value, const QString& unit)
{
    // Zero is a value and not a gap: 0 with "ms" gives "0 ms".
    return value ? QString::number(*value) + QLatin1Char(' ') + unit : QStringLiteral("—");
}

}  // namespace tabrune::printlog
