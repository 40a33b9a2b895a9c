/*
 * Builds small display pieces for logs: time texts, labels that shorten to their width, the sync
 * mark and the frame of a detail view. One function paints the sync mark inside a given rectangle,
 * and the badge widget calls it from its paint event. Colours and the icon size come from shared
 * constants, and the tinted icons are kept in Qt's pixmap cache between paints.
 */
#include "features/logs/log_widgets.h"

#include "shared/ui/assets.h"

#include <QFrame>
#include <QPainter>
#include <QPixmapCache>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace tabrune::logs {

namespace {

// Keeps its whole text and shows as much of it as its width allows.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QString text) : full_(std::move(text))
    {
        setText(full_);
    }
    // Measured from the whole text and not from the shortened one on show, so the label can widen
    // again when room returns.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(full_) + 4, QLabel::sizeHint().height()}; }
    // Lets a layout squeeze the label down to 24 pixels, where a plain QLabel would insist on the
    // width of its text.
    QSize minimumSizeHint() const override { return {24, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, event->size().width())));
    }

private:
    QString full_;
};

}  // namespace

QString logTime(qint64 msSinceEpoch)
{
    // Zero and negative times count as no time and give a dash.
    if (msSinceEpoch <= 0)
        return QStringLiteral("—");
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch).toLocalTime().toString(QStringLiteral("dd MMM yyyy, HH:mm:ss"));
}

QLabel* elidedLabel(const QString& text, const QColor& colour, bool bold, Qt::Alignment alignment)
{
    auto* label = new ElidedLabel(text);
    label->setToolTip(text);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("color: %1;%2").arg(colour.name(), bold ? QStringLiteral(" font-weight: 700;") : QString()));
    return label;
}

void paintSyncStatus(QPainter& painter, const QRect& area, bool synced)
{
    painter.save();
    const QColor colour = synced ? LogColours::green() : LogColours::orange();
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QString text = metrics.elidedText(synced ? QStringLiteral("Synced") : QStringLiteral("Pending"), Qt::ElideRight,
                                            std::max(0, area.width() - kSyncIcon - 4));
    const int width = kSyncIcon + 4 + metrics.horizontalAdvance(text);
    // Centres icon, gap and text together: content 60 wide in an area of 100 starts 20 in, and
    // content wider than the area starts at its left edge.
    const int left = area.left() + std::max(0, (area.width() - width) / 2);
    const QString key = synced ? QStringLiteral("logs/sync-badge/synced") : QStringLiteral("logs/sync-badge/pending");
    QPixmap icon;
    // The cache may drop a pixmap at any time, so a miss tints it again. The key holds only the
    // state, which fixes both icon and colour.
    if (!QPixmapCache::find(key, &icon)) {
        icon = assets::tinted(assets::icon(synced ? "cloud_done" : "cloud_upload"), QSize(kSyncIcon, kSyncIcon), colour);
        QPixmapCache::insert(key, icon);
    }
    painter.drawPixmap(left, area.center().y() - kSyncIcon / 2, icon);
    painter.setPen(colour);
    // QRect::right() is the last pixel inside, so taking off 3 and not 4 makes the text end
    // exactly on the area's edge.
    painter.drawText(QRect(left + kSyncIcon + 4, area.top(), area.right() - left - kSyncIcon - 3, area.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

namespace {

class SyncStatusBadge : public QWidget {
public:
    explicit SyncStatusBadge(bool synced) : synced_(synced)
    {
        setObjectName(synced ? QStringLiteral("badge-synced") : QStringLiteral("badge-pending"));
        setToolTip(synced ? QStringLiteral("Synced") : QStringLiteral("Pending"));
    }
    QSize sizeHint() const override
    {
        QFont bold = font();
        bold.setBold(true);
        // "Pending" is measured in both states, so badges of the same font ask for equal widths.
        return {kSyncIcon + 12 + QFontMetrics(bold).horizontalAdvance(QStringLiteral("Pending")), 28};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintSyncStatus(painter, rect(), synced_);
    }

private:
    bool synced_;
};

}  // namespace

QWidget* syncStatusBadge(bool synced) { return new SyncStatusBadge(synced); }

// The panel has no parent, so the caller must place or own it; the layout handed out through
// `column` belongs to the panel. `window` is read once for its size, and later resizing doesn't
// reach the panel.
QFrame* logDetailPanel(QWidget* window, const QString& objectName, const QColor& background, QVBoxLayout** column)
{
    auto* panel = new QFrame;
    panel->setObjectName(objectName);
    // Selecting by object name keeps the background off child frames, labels included.
    panel->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; }").arg(objectName, background.name()));
    const QSize area = window->size();
    const bool phone = area.width() < kLogPhoneWidth;
    // Off the phone layout, a window of 1200 by 800 gives 720 by 680.
    panel->setFixedSize(phone ? area.width() - 24 : area.width() * 6 / 10, std::max(320, area.height() * 85 / 100));
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    *column = outer;
    return panel;
}

}  // namespace tabrune::logs
