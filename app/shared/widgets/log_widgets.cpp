#include <QPushButton>
#include "shared/widgets/log_widgets.h"

#include "shared/ui/assets.h"

#include <QAbstractScrollArea>
#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QPainter>
#include <QPixmapCache>
#include <QResizeEvent>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tabrune::logs {

namespace {

// Keeps its whole text and shows as much of it as its width allows.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QString text) : full_(std::move(text))
    {
        setText(full_);
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(full_) + 4, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {24, QLabel::minimumSizeHint().height()}; }

    void setFull(const QString& text)
    {
        full_ = text;
        setToolTip(text);
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, width())));
        updateGeometry();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, event->size().width())));
    }

private:
    QString full_;
};

// Lays its text out itself so that a long unbroken word breaks inside the line.
class WrapAnywhereLabel : public QLabel {
public:
    explicit WrapAnywhereLabel(const QString& text) : QLabel(text)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        QSizePolicy policy = sizePolicy();
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layoutHeight(width, nullptr); }
    QSize sizeHint() const override
    {
        const int w = std::min(fontMetrics().horizontalAdvance(text()) + 2, 320);
        return {w, heightForWidth(w)};
    }
    QSize minimumSizeHint() const override { return {24, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        layoutHeight(width(), &painter);
    }

private:
    int layoutHeight(int width, QPainter* painter) const
    {
        QTextLayout layout(text(), font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1, width));
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        if (painter)
            layout.draw(painter, QPointF(0, 0));
        return static_cast<int>(std::ceil(y));
    }
};

}  // namespace

QLabel* wrapAnywhereLabel(const QString& text) { return new WrapAnywhereLabel(text); }

QString logTime(qint64 msSinceEpoch)
{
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

void setElidedText(QLabel* label, const QString& text)
{
    if (auto* elided = dynamic_cast<ElidedLabel*>(label))
        elided->setFull(text);
    else if (label)
        label->setText(text);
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
    const int left = area.left() + std::max(0, (area.width() - width) / 2);
    const QString key = synced ? QStringLiteral("logs/sync-badge/synced") : QStringLiteral("logs/sync-badge/pending");
    QPixmap icon;
    if (!QPixmapCache::find(key, &icon)) {
        icon = assets::tinted(assets::icon(synced ? "cloud_done" : "cloud_upload"), QSize(kSyncIcon, kSyncIcon), colour);
        QPixmapCache::insert(key, icon);
    }
    painter.drawPixmap(left, area.center().y() - kSyncIcon / 2, icon);
    painter.setPen(colour);
    painter.drawText(QRect(left + kSyncIcon + 4, area.top(), area.right() - left - kSyncIcon - 3, area.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

SyncStatusBadge::SyncStatusBadge(bool synced, QWidget* parent) : QWidget(parent), synced_(synced)
{
    setObjectName(synced ? QStringLiteral("badge-synced") : QStringLiteral("badge-pending"));
    setToolTip(synced ? QStringLiteral("Synced") : QStringLiteral("Pending"));
}

QSize SyncStatusBadge::sizeHint() const
{
    QFont bold = font();
    bold.setBold(true);
    return {kSyncIcon + 12 + QFontMetrics(bold).horizontalAdvance(QStringLiteral("Pending")), 28};
}

void SyncStatusBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintSyncStatus(painter, rect(), synced_);
}

QWidget* syncStatusBadge(bool synced) { return new SyncStatusBadge(synced); }

QFrame* logDetailPanel(QWidget* window, const QString& objectName, const QColor& background, QVBoxLayout** column)
{
    auto* panel = new QFrame;
    panel->setObjectName(objectName);
    panel->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; }").arg(objectName, background.name()));
    const QSize area = window->size();
    const bool phone = area.width() < kLogPhoneWidth;
    panel->setFixedSize(phone ? area.width() - 24 : area.width() * 6 / 10, std::max(320, area.height() * 85 / 100));
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    *column = outer;
    return panel;
}

void clearListColumn(QVBoxLayout* column)
{
    while (column->count() > 0) {
        QLayoutItem* item = column->takeAt(0);
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
}

PagedListEnd addPagedListEnd(QVBoxLayout* column, bool loadingMore, bool hasMore, const QString& countText,
                             const PagedListNames& names, QObject* context, std::function<void()> loadMore)
{
    PagedListEnd end;
    if (loadingMore) {
        end.footer = new QLabel(QStringLiteral("Loading…"));
    } else if (hasMore) {
        end.more = new QPushButton(QStringLiteral("Load More  ▾"));
        end.more->setObjectName(names.more);
        end.more->setMinimumHeight(44);
        if (!names.moreStyle.isEmpty())
            end.more->setStyleSheet(names.moreStyle);
        QObject::connect(end.more, &QPushButton::clicked, context, std::move(loadMore));
        column->addWidget(end.more, 0, Qt::AlignHCenter);
    } else {
        end.footer = new QLabel(countText);
    }
    if (end.footer) {
        end.footer->setObjectName(names.footer);
        end.footer->setAlignment(Qt::AlignCenter);
        end.footer->setMinimumHeight(40);
        end.footer->setStyleSheet(QStringLiteral("color: grey; font-size: 12px;"));
        column->addWidget(end.footer);
    }
    return end;
}

QWidget* detailHeader(const QString& title, std::function<void()> close, QLabel** titleLabel)
{
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("detail-header"));
    bar->setStyleSheet(QStringLiteral("QFrame#detail-header { background: #263238; }"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 8, 8);
    QLabel* text = elidedLabel(title, Qt::white, true, Qt::AlignLeft | Qt::AlignVCenter);
    text->setObjectName(QStringLiteral("detail-title"));
    QFont f = text->font();
    f.setPixelSize(18);
    text->setFont(f);
    row->addWidget(text, 1);
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("close"));
    button->setText(QStringLiteral("✕"));
    button->setToolTip(QStringLiteral("Close"));
    button->setMinimumSize(44, 44);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; color: white; font-size: 22px; }"));
    QObject::connect(button, &QToolButton::clicked, button, std::move(close));
    row->addWidget(button);
    if (titleLabel)
        *titleLabel = text;
    return bar;
}

QToolButton* reloadButton(const QString& objectName, const QString& tip)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setText(QStringLiteral("⟳"));
    button->setToolTip(tip);
    button->setMinimumSize(48, 48);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; font-size: 24px; }"));
    return button;
}

void loadMoreNearTheEnd(QAbstractScrollArea* scroll, QObject* context, std::function<void()> loadMore)
{
    QScrollBar* bar = scroll->verticalScrollBar();
    QObject::connect(bar, &QScrollBar::valueChanged, context, [bar, loadMore = std::move(loadMore)](int value) {
        if (bar->maximum() > 0 && bar->maximum() - value <= 240)
            loadMore();
    });
}

}  // namespace tabrune::logs
