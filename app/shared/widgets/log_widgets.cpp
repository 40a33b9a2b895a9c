/*
 * Builds the shared pieces of the log screens as plain Qt widgets, layouts and style sheet
 * strings, mostly through free functions that hand back a widget for the caller to place. Private
 * label, text and button classes sit behind those functions and answer the layout system's size
 * questions themselves, so text can shorten or wrap and rows grow with their content. A typical
 * list empties its column, adds rows filled as a card or as columns, then appends a footer or a
 * button for the next page. Little state is kept: the chips' list, the last layout shown, and
 * tinted badge icons in Qt's pixmap cache.
 */
#include <QPushButton>
#include "shared/widgets/log_widgets.h"

#include "shared/ui/assets.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/layouts.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QToolButton>
#include <QPainter>
#include <QPixmapCache>
#include <QResizeEvent>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tabrune::logs {

namespace {

// Keeps its whole text and shows as much of it as its width allows.
class ElidedLabel : public QLabel {
public:
    // The label starts with the whole text and no tool tip; the first resize shortens it, and
    // `elidedLabel` adds the tool tip.
    explicit ElidedLabel(QString text) : full_(std::move(text))
    {
        setText(full_);
    }
    // Measured from `full_`, not from the shortened text on screen. Otherwise each cut would
    // shrink the hint and the label would never ask for its room back. The 4 pixels are slack so
    // that text which just fits is not cut.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(full_) + 4, QLabel::sizeHint().height()}; }
    // A small fixed minimum lets a layout squeeze the label far below its text, which is what
    // makes eliding happen at all.
    QSize minimumSizeHint() const override { return {24, QLabel::minimumSizeHint().height()}; }

    // Shortens to the present width at once, because a new text need not cause a resize. The hint
    // depends on `full_`, so the layout is told to ask again.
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
        // Cuts from `full_` each time; cutting the text already shown could not bring characters
        // back when the label gets wider.
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, event->size().width())));
    }

private:
    QString full_;
};

// Lays its text out itself so that a long unbroken word breaks inside the line.
class WrapAnywhereLabel : public QLabel {
public:
    // The size policy announces that height depends on width, matching `hasHeightForWidth`, so a
    // layout asks `heightForWidth` instead of settling for the hint's height.
    explicit WrapAnywhereLabel(const QString& text) : QLabel(text)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        QSizePolicy policy = sizePolicy();
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layoutHeight(width, nullptr); }
    // Prefers one line up to 320 pixels wide, then wraps. A text 100 pixels long asks for 102 by
    // one line; one of 500 pixels asks for 320 by as many lines as it breaks into there.
    QSize sizeHint() const override
    {
        const int w = std::min(fontMetrics().horizontalAdvance(text()) + 2, 320);
        return {w, heightForWidth(w)};
    }
    QSize minimumSizeHint() const override { return {24, fontMetrics().height()}; }

protected:
    // Replaces QLabel's own painting, which breaks lines only between words. Drawing runs through
    // `layoutHeight`, so the lines painted are the ones the height was computed from.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        layoutHeight(width(), &painter);
    }

private:
    // Measures, and also draws when `painter` is given; null means measure only. Lines are stacked
    // by adding each height to `y`, and the sum is rounded up so the last line is not clipped:
    // three lines of 14.4 give 43.2, reported as 44.
    int layoutHeight(int width, QPainter* painter) const
    {
        QTextLayout layout(text(), font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A line width of at least 1 keeps the layout valid while the widget has no width yet.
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

// Selectable text that wraps like WrapAnywhereLabel and is as tall as its lines at its width.
class SelectableWrapText : public QTextEdit {
public:
    explicit SelectableWrapText(const QString& text)
    {
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setContextMenuPolicy(Qt::DefaultContextMenu);
        // `heightForWidth` measures with a zero margin too. The two must stay equal, or the
        // reported height would differ from what the text takes up.
        document()->setDocumentMargin(0);
        viewport()->setAutoFillBackground(false);
        setAttribute(Qt::WA_TranslucentBackground);
        setPlainText(text);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // Connected after the text is set, so it reports later changes: a font or text that alters
        // the document's size makes the parent layout ask for the height again.
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { updateGeometry(); });
    }
    bool hasHeightForWidth() const override { return true; }
    // Lays the text out in a scratch document. Setting the width on the shown document would
    // reflow it and fire `documentSizeChanged`, which asks for a new layout while one is being
    // computed. The font, the wrap mode and the margin are repeated so both break alike, and the
    // frame is taken off the width and added back to the height.
    int heightForWidth(int width) const override
    {
        QTextDocument measure;
        measure.setDefaultFont(document()->defaultFont());
        measure.setDocumentMargin(0);
        QTextOption option = document()->defaultTextOption();
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        measure.setDefaultTextOption(option);
        measure.setPlainText(toPlainText());
        measure.setTextWidth(std::max(1, width - 2 * frameWidth()));
        return static_cast<int>(std::ceil(measure.size().height())) + 2 * frameWidth();
    }
    QSize sizeHint() const override
    {
        const int w = std::min(fontMetrics().horizontalAdvance(toPlainText()) + 4, 320);
        return {w, heightForWidth(w)};
    }
    QSize minimumSizeHint() const override { return {24, fontMetrics().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QTextEdit::resizeEvent(event);
        updateGeometry();
    }
};

}  // namespace

QLabel* wrapAnywhereLabel(const QString& text) { return new WrapAnywhereLabel(text); }

QTextEdit* selectableWrapText(const QString& text) { return new SelectableWrapText(text); }

// The field owns both actions. The returned clear action is connected to nothing here: the caller
// shows it when there is text and handles its trigger.
QAction* addSearchIcons(QLineEdit* field, const QString& clearName, int px)
{
    field->addAction(QIcon(assets::tinted(assets::icon("search"), QSize(px, px), LogColours::grey())), QLineEdit::LeadingPosition);
    QAction* clear = field->addAction(QIcon(assets::tinted(assets::icon("close"), QSize(px, px), LogColours::grey())),
                                      QLineEdit::TrailingPosition);
    if (!clearName.isEmpty())
        clear->setObjectName(clearName);
    clear->setToolTip(QStringLiteral("Clear search"));
    clear->setVisible(false);
    return clear;
}

// The box has no border of its own because `outlinedFilterBox` draws one around box and label
// together.
QString filterBoxStyle()
{
    return QStringLiteral("QComboBox { font-size: 14px; min-height: 26px; padding: 0 4px; border: none; background: white; }");
}

// The box needs its object name before this call, since the frame and label names are derived from
// it once: "status" gives "status-frame" and "status-label". The box becomes a child of the frame.
QFrame* outlinedFilterBox(const QString& label, QComboBox* box)
{
    auto* frame = new QFrame;
    frame->setObjectName(box->objectName() + QStringLiteral("-frame"));
    // The selector carries the frame's name because QLabel is itself a QFrame; a bare QFrame rule
    // would outline the caption as well.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid #BDBDBD; border-radius: 6px; background: white; }")
                             .arg(frame->objectName()));
    auto* inside = new QVBoxLayout(frame);
    inside->setContentsMargins(6, 2, 2, 2);
    inside->setSpacing(0);
    auto* caption = new QLabel(label);
    caption->setObjectName(box->objectName() + QStringLiteral("-label"));
    caption->setStyleSheet(QStringLiteral("color: #757575; font-size: 11px; border: none;"));
    inside->addWidget(caption);
    inside->addWidget(box);
    return frame;
}

QString logTime(qint64 msSinceEpoch)
{
    // Without this check a time of 0 would be shown as a date around the start of 1970.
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

// A label of another kind takes the text unshortened, and a null label is ignored. The cast is
// `dynamic_cast` because `ElidedLabel` has no Q_OBJECT macro for `qobject_cast` to use.
void setElidedText(QLabel* label, const QString& text)
{
    if (auto* elided = dynamic_cast<ElidedLabel*>(label))
        elided->setFull(text);
    else if (label)
        label->setText(text);
}

// Centres icon, a 4 pixel gap and text as one block. In an area 100 wide with a text of 50, the
// block is 74 wide and starts 13 from the left. The painter's font and pen are restored, so a
// caller can go on painting with its own.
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
    // The key names only the state, so repaints of many badges share two tinted pixmaps. If the
    // icon's size or colour ever varies, the key must include it, or a stale pixmap would be
    // drawn.
    const QString key = synced ? QStringLiteral("logs/sync-badge/synced") : QStringLiteral("logs/sync-badge/pending");
    QPixmap icon;
    if (!QPixmapCache::find(key, &icon)) {
        icon = assets::tinted(assets::icon(synced ? "cloud_done" : "cloud_upload"), QSize(kSyncIcon, kSyncIcon), colour);
        QPixmapCache::insert(key, icon);
    }
    painter.drawPixmap(left, area.center().y() - kSyncIcon / 2, icon);
    painter.setPen(colour);
    // `QRect::right()` is the last pixel inside the area, one less than left plus width, hence 3
    // here for a gap of 4. The text box ends exactly at the area's right edge.
    painter.drawText(QRect(left + kSyncIcon + 4, area.top(), area.right() - left - kSyncIcon - 3, area.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

SyncStatusBadge::SyncStatusBadge(bool synced, QWidget* parent) : QWidget(parent), synced_(synced)
{
    setObjectName(synced ? QStringLiteral("badge-synced") : QStringLiteral("badge-pending"));
    setToolTip(synced ? QStringLiteral("Synced") : QStringLiteral("Pending"));
}

// Both states measure the word "Pending", in the bold font used for painting, so badges in a list
// have the same width whatever they show.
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

// `window` must not be null. A window of 1000 by 800 gives 600 by 680 with the default
// percentages; one of 400 by 300 gives 376 by 320, since 85 percent of 300 is only 255.
QSize logDialogSize(const QWidget* window, int widthPercent, int heightPercent)
{
    const QSize area = window->size();
    const bool phone = area.width() < kLogPhoneWidth;
    return {phone ? area.width() - 24 : area.width() * widthPercent / 100, std::max(320, area.height() * heightPercent / 100)};
}

// `window` is used just for its size, read once: the panel gets no parent here and does not follow
// later resizes. `column` is written unconditionally and must not be null.
QFrame* logDetailPanel(QWidget* window, const QString& objectName, const QColor& background, QVBoxLayout** column)
{
    auto* panel = new QFrame;
    panel->setObjectName(objectName);
    panel->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; }").arg(objectName, background.name()));
    panel->setFixedSize(logDialogSize(window));
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    *column = outer;
    return panel;
}

bool laidOutForPhone(const QWidget* widget) { return widget->width() > 0 && widget->width() < kLogPhoneWidth; }

// A true answer is given once per crossing because the new state is stored at once, so the caller
// has to rebuild on it. Widths 500, 580, 700 in turn answer true, false, true.
bool PhoneLayoutSwitch::changed(const QWidget* screen)
{
    const int phone = screen->width() < kLogPhoneWidth ? 1 : 0;
    if (phone == shown_)
        return false;
    shown_ = phone;
    return true;
}

namespace {

// Builds one rule and leaves its brace open until the optional font size is added. With the
// default look a chosen chip becomes "QPushButton { background: #263238; color: white;
// font-weight: 700; border: none; border-radius: 16px; padding: 6px 14px; font-size: 14px; }".
QString chipRule(const QString& selector, bool chosen, const ChipLook& look)
{
    const QString border = chosen ? (look.chosenBorder.isValid() ? QStringLiteral("1px solid ") + look.chosenBorder.name() : QStringLiteral("none"))
                                  : QStringLiteral("1px solid ") + look.idleBorder.name();
    QString rule = QStringLiteral("%1 { background: %2; color: %3;%4 border: %5; border-radius: %6px; padding: %7;")
                       .arg(selector, (chosen ? look.chosenFill : look.idleFill).name(), chosen ? QStringLiteral("white") : look.idleText.name(),
                            chosen && look.chosenBold ? QStringLiteral(" font-weight: 700;") : QString(), border)
                       .arg(look.radius)
                       .arg(look.padding);
    if (look.fontSize > 0)
        rule += QStringLiteral(" font-size: %1px;").arg(look.fontSize);
    return rule + QStringLiteral(" }");
}

}  // namespace

QString chipStyle(bool chosen, const ChipLook& look) { return chipRule(QStringLiteral("QPushButton"), chosen, look); }

// The `:checked` selector is more specific, so its rule overrides the idle one while the chip is
// checked, with no code needed to restyle it.
QString checkableChipStyle(const ChipLook& look)
{
    return chipRule(QStringLiteral("QPushButton"), false, look) + chipRule(QStringLiteral("QPushButton:checked"), true, look);
}

// Sets no style sheet: `choose` does that for the chips present when it runs, so call it after the
// last `add`. The list holds plain pointers, and the chips must still exist whenever `choose` is
// called.
QPushButton* FilterChips::add(const QString& text, const QString& objectName, QObject* context, std::function<void()> tap)
{
    auto* chip = new QPushButton(text);
    chip->setObjectName(objectName);
    chip->setMinimumHeight(look_.minHeight);
    if (look_.handCursor)
        chip->setCursor(Qt::PointingHandCursor);
    QObject::connect(chip, &QPushButton::clicked, context, std::move(tap));
    chips_ << chip;
    return chip;
}

// Restyles every chip from the current `look_`, which is how a change made through `look()`
// reaches the screen. An index of -1 leaves them all idle.
void FilterChips::choose(qsizetype index) const
{
    for (qsizetype i = 0; i < chips_.size(); ++i)
        chips_[i]->setStyleSheet(chipStyle(i == index, look_));
}

QWidget* wrappingChipRow(QLayout** row)
{
    auto* holder = new QWidget;
    *row = new WrapLayout(holder, 8);
    // The vertical Minimum policy makes the row's size hint its least height, so a parent layout
    // does not squeeze wrapped lines.
    holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return holder;
}

QScrollArea* sidewaysChipRow(QHBoxLayout** row, int height, bool flick)
{
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the holder fill a wide viewport, yet never go below the chips' minimum width; on a
    // narrow screen that excess is what scrolls.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(flick ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    scroll->setFixedHeight(height);
    scroll->setWidget(holder);
    if (flick) {
        // The nested selector reaches the viewport and the holder inside it; both would otherwise
        // paint over the screen's background.
        scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        QScroller::grabGesture(scroll->viewport(), QScroller::LeftMouseButtonGesture);
    }
    *row = line;
    return scroll;
}

QFrame* columnTitles(const QString& objectName, std::span<const LogColumn> columns, const TitlesLook& look)
{
    auto* band = new QFrame;
    band->setObjectName(objectName);
    const QString corners = look.radius > 0 ? QStringLiteral(" border-radius: %1px;").arg(look.radius) : QString();
    band->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2;%3 }").arg(objectName, look.band.name(), corners));
    band->setMinimumHeight(look.minHeight);
    auto* row = new QHBoxLayout(band);
    // The side margins of 8 and the default spacing of 4 equal those in `rowColumns`. Titles line
    // up with the cells below only while these agree and the row uses the same shares.
    row->setContentsMargins(8, look.vertical, 8, look.vertical);
    if (look.spacing >= 0)
        row->setSpacing(look.spacing);
    // Each width is a stretch factor, not pixels: 2, 1, 1 gives the first column about half.
    // Titles are read as Latin-1, so keep them to plain ASCII.
    for (const LogColumn& c : columns)
        row->addWidget(elidedLabel(QString::fromLatin1(c.title), look.text, true), c.width);
    return band;
}

namespace {
// A button holding a layout: a button's own size knows only its text, so the row is as tall as
// its layout needs at the row's width (wrapped lines included). It tells its list that height
// as its size, not as a height for width, so the list never gives it less than its minimum;
// its width stays the list's to give.
class LayoutRow : public QPushButton {
public:
    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override
    {
        const QSize own = QPushButton::sizeHint();
        return {own.width(), std::max(own.height(), contentHeight())};
    }
    QSize minimumSizeHint() const override
    {
        const QSize own = QPushButton::minimumSizeHint();
        return {own.width(), std::max(own.height(), contentHeight())};
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QPushButton::resizeEvent(event);
        if (event->size().width() != event->oldSize().width() && layout() && layout()->hasHeightForWidth())
            updateGeometry();  // wrapped lines take another height at the new width
    }

private:
    // The height for the row's current width, margins included, or 0 without a layout, in which
    // case the button's own height wins in both hints. As it depends on `width()`, the hints go
    // stale when the width changes, which `resizeEvent` reports.
    int contentHeight() const
    {
        if (!layout())
            return 0;
        return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : layout()->totalSizeHint().height();
    }
};
}  // namespace

// The row comes empty; `rowCard` or `rowColumns` then installs the layout that `LayoutRow` takes
// its height from. Use one of them, once per row, since a widget holds a single layout.
QPushButton* listRow(const QString& objectName, int minHeight)
{
    auto* row = new LayoutRow;
    row->setObjectName(objectName);
    row->setFlat(true);
    row->setMinimumHeight(minHeight);
    row->setStyleSheet(QStringLiteral("QPushButton { background: white; border: none; border-bottom: 1px solid #E0E0E0; text-align: left; }"));
    return row;
}

QVBoxLayout* rowCard(QWidget* row)
{
    auto* card = new QVBoxLayout(row);
    card->setContentsMargins(10, 6, 10, 6);
    card->setSpacing(2);
    return card;
}

QHBoxLayout* rowColumns(QWidget* row)
{
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 4, 8, 4);
    line->setSpacing(4);
    return line;
}

// `takeAt` hands the item over, so it is deleted here. Widgets go through `deleteLater` because
// the clearing may be started by a click on one of them, whose handler is still running. Until the
// event loop deletes them they remain children of their parent.
void clearListColumn(QVBoxLayout* column)
{
    while (column->count() > 0) {
        QLayoutItem* item = column->takeAt(0);
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
}

// Appends to the column, so call it after the rows. Loading takes precedence over `hasMore`, which
// removes the button while a page is on its way. Exactly one of the result's two pointers is set,
// so check before using either.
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
    // The button is its own context, so the connection and whatever `close` captured last as long
    // as the button does.
    QObject::connect(button, &QToolButton::clicked, button, std::move(close));
    row->addWidget(button);
    // Lets the caller change the title later through `setElidedText`; pass null when it stays
    // fixed.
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

// The ring is made on the first busy call, then found by name and only shown or hidden. Adding it
// to the layout makes it a direct child of the button, which that search relies on. A button that
// already has a layout must have a QHBoxLayout, because the cast is unchecked.
void showReloading(QToolButton* button, bool busy)
{
    auto* ring = button->findChild<BusySpinner*>(QStringLiteral("reload-spinner"), Qt::FindDirectChildrenOnly);
    if (busy && !ring) {
        ring = new BusySpinner(QColor(0x26, 0x32, 0x38), 2);
        ring->setObjectName(QStringLiteral("reload-spinner"));
        ring->setFixedSize(16, 16);
        auto* centre = button->layout() ? static_cast<QHBoxLayout*>(button->layout()) : new QHBoxLayout(button);
        centre->setContentsMargins(0, 0, 0, 0);
        centre->addWidget(ring, 0, Qt::AlignCenter);
    }
    if (ring)
        ring->setVisible(busy);
    // The text is emptied so that it does not show behind the ring. The symbol put back must match
    // the one `reloadButton` sets.
    button->setText(busy ? QString() : QStringLiteral("⟳"));
    button->setEnabled(!busy);
}

void loadMoreNearTheEnd(QAbstractScrollArea* scroll, QObject* context, std::function<void()> loadMore)
{
    QScrollBar* bar = scroll->verticalScrollBar();
    QObject::connect(bar, &QScrollBar::valueChanged, context, [bar, loadMore = std::move(loadMore)](int value) {
        // With a maximum of 1000, a value of 759 does nothing and 760 loads. A maximum of 0 means
        // nothing to scroll, so a list being emptied does not trigger a load. Each further move
        // inside the zone calls `loadMore` again, so it must tolerate calls while a page is still
        // loading.
        if (bar->maximum() > 0 && bar->maximum() - value <= 240)
            loadMore();
    });
}

}  // namespace tabrune::logs
