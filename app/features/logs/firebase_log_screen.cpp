/*
 * Lists recently received events as cards, with a count and a reload button above them. A load
 * marks the screen as busy, waits for the loader, stores the rows and redraws; the drawing reads
 * nothing but the members. A resize redraws as well, but only when the width crosses the phone
 * limit.
 */
#include "features/logs/firebase_log_screen.h"

#include "features/event_log/event_log_sync.h"
#include "shared/ui/assets.h"
#include "shared/widgets/log_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tabrune::logs {

// Without a loader the till's own event log is read. The first draw shows the busy bar, as
// `loading_` starts out true, and the read itself waits for the event loop, when the constructor
// is done.
FirebaseLogScreen::FirebaseLogScreen(Loader loader, QWidget* parent)
    : QWidget(parent), loader_(loader ? std::move(loader) : Loader(&eventlog::FirebaseEventLog::recent))
{
    setObjectName(QStringLiteral("firebase-log"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    auto* strip = new QHBoxLayout;
    strip->addStretch(1);
    count_ = new QLabel;
    count_->setStyleSheet(QStringLiteral("color: grey; font-size: 14px;"));
    strip->addWidget(count_);
    reload_ = new QToolButton;
    reload_->setObjectName(QStringLiteral("reload"));
    reload_->setToolTip(QStringLiteral("Reload"));
    reload_->setMinimumSize(48, 48);
    reload_->setStyleSheet(QStringLiteral("QToolButton { border: none; font-size: 22px; }"));
    connect(reload_, &QToolButton::clicked, this, [this] { load(); });
    strip->addWidget(reload_);
    column->addLayout(strip);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    listHost_ = new QWidget;
    list_ = new QVBoxLayout(listHost_);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(6);
    scroll->setWidget(listHost_);
    column->addWidget(scroll, 1);
    rebuild();
    QTimer::singleShot(0, this, [this] { load(); });
}

// Replaces the rows with a fresh read. The redraw before the wait disables the reload button, so a
// second tap cannot start another read beside this one.
QCoro::Task<> FirebaseLogScreen::load()
{
    QPointer<FirebaseLogScreen> self(this);
    loading_ = true;
    rebuild();
    auto reading = loader_();
    std::vector<data::FirebaseEventEntry> rows = co_await std::move(reading);
    // The screen may have been closed during the wait; no member may be touched then.
    if (!self)
        co_return;
    rows_ = std::move(rows);
    loading_ = false;
    rebuild();
}

void FirebaseLogScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (narrow() != builtNarrow_)
        rebuild();
}

void FirebaseLogScreen::rebuild()
{
    // Remembered for two uses: the cards below break their time by it, and resizeEvent compares
    // the new width with it.
    builtNarrow_ = narrow();
    // The rows are replaced when a read is done, so during a reload the earlier count stays in
    // place.
    count_->setText(rows_.empty() ? QString() : QStringLiteral("%1 events in the last 24 hours").arg(rows_.size()));
    reload_->setEnabled(!loading_);
    reload_->setText(loading_ ? QStringLiteral("…") : QStringLiteral("⟳"));
    while (QLayoutItem* item = list_->takeAt(0)) {
        // A stretch item has no widget, and deleting null does nothing.
        delete item->widget();
        delete item;
    }
    if (loading_) {
        // A reload shows the spinner until the new rows are in, also over earlier rows.
        auto* busy = new QProgressBar;
        busy->setObjectName(QStringLiteral("loading"));
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedWidth(120);
        list_->addStretch(1);
        list_->addWidget(busy, 0, Qt::AlignHCenter);
        list_->addStretch(1);
        return;
    }
    // Reached after a finished read only, so the note does not flash up while the first one runs.
    if (rows_.empty()) {
        auto* note = new QLabel(QStringLiteral("No Firebase event received in the last 24 hours."));
        note->setAlignment(Qt::AlignCenter);
        note->setStyleSheet(QStringLiteral("color: grey; font-size: 15px;"));
        list_->addWidget(note, 1);
        return;
    }
    for (const data::FirebaseEventEntry& e : rows_) {
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("event-card"));
        card->setStyleSheet(QStringLiteral("#event-card { background: white; border: 1px solid #E0E0E0; border-radius: 6px; }"));
        card->setMinimumHeight(52);
        // One line: the bell, the event's name, when it came and whether it went up.
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(8, 6, 4, 6);
        row->setSpacing(4);
        auto* bell = new QLabel;
        bell->setPixmap(assets::tinted(assets::icon("bell"), QSize(20, 20), LogColours::grey()));
        row->addWidget(bell);
        auto* type = new QLabel(e.eventType);
        type->setObjectName(QStringLiteral("event-type"));
        type->setTextInteractionFlags(Qt::TextSelectableByMouse);
        type->setWordWrap(true);
        type->setToolTip(e.eventType);
        // The name takes the free width and never pushes the card wider than the screen.
        type->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The policy above ignores the text's own width, so this is the least room left for the
        // name beside the time and the badge.
        type->setMinimumWidth(60);
        type->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 14px;"));
        row->addWidget(type, 1);
        // On a phone a time such as "3 May, 14:05" is broken after the comma and takes two lines;
        // a text without a comma and space stays on one.
        QString time = logTime(e.receivedAtMs);
        if (builtNarrow_)
            time.replace(QStringLiteral(", "), QStringLiteral(",\n"));
        auto* when = new QLabel(time);
        when->setObjectName(QStringLiteral("event-time"));
        when->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        when->setStyleSheet(QStringLiteral("color: grey; font-size: 12px;"));
        row->addWidget(when);
        row->addWidget(syncStatusBadge(e.synced));
        list_->addWidget(card);
    }
    // Takes the free height, so that a few cards stay at the top and keep their size.
    list_->addStretch(1);
}

}  // namespace tabrune::logs
