#pragma once
// Small pieces the log screens share: the colours that mean the same on every log screen, the
// upload badge, the time format, a label that shortens itself, the filter chips and their rows,
// the list's rows and column titles, and the switch between the phone and the tablet layout.

#include <QColor>
#include <QDateTime>
#include <QLabel>
#include <QString>

#include <functional>
#include <span>

class QPainter;
class QPushButton;
class QObject;
class QVBoxLayout;
class QFrame;

class QAbstractScrollArea;
class QAction;
class QComboBox;
class QLineEdit;
class QHBoxLayout;
class QLayout;
class QScrollArea;
class QTextEdit;
class QToolButton;

namespace tabrune::logs {

// Green: done or with the back office; red: stuck or failed; orange: waiting; grey: neutral.
struct LogColours {
    static QColor green() { return QColor(0x2E, 0x7D, 0x32); }
    static QColor red() { return QColor(0xC6, 0x28, 0x28); }
    static QColor orange() { return QColor(0xEF, 0x6C, 0x00); }
    static QColor grey() { return QColor(0x75, 0x75, 0x75); }
};

// A log search field's icons, `px` square in grey: the search mark in front, and behind the text
// a clear action ("Clear search", named `clearName` when one is given), hidden until the caller
// shows it.
QAction* addSearchIcons(QLineEdit* field, const QString& clearName, int px);

// The filter bars' drop-downs: the box's own look, and the box in an outlined frame (named after
// the box, "-frame") that shows its label (named "-label") above it.
QString filterBoxStyle();
QFrame* outlinedFilterBox(const QString& label, QComboBox* box);

// "dd MMM yyyy, HH:mm:ss" in local time; "—" for 0 or less.
QString logTime(qint64 msSinceEpoch);

// A one-line label in `colour` that ends in "…" when its text does not fit.
QLabel* elidedLabel(const QString& text, const QColor& colour, bool bold = false, Qt::Alignment alignment = Qt::AlignCenter);
// Gives a label made by `elidedLabel` a new whole text.
void setElidedText(QLabel* label, const QString& text);

// A label whose text wraps at word boundaries and, where a word is wider than the line (an id, an
// error text without spaces), anywhere inside it; it never widens its column.
QLabel* wrapAnywhereLabel(const QString& text);

// The same wrapping for a value staff may select and copy (an order id, an error text): plain
// text, read-only, selectable by mouse, touch and keyboard, as tall as its lines, never scrolled
// by itself; its colour and font come from its style sheet ("color: ...; font-size: ...").
QTextEdit* selectableWrapText(const QString& text);

// The upload badge: a green cloud with a tick and "Synced" once the back office acknowledged
// the entry, an orange cloud with an arrow and "Pending" before; icon and label in one colour,
// centred in `area`, the label shortened with "…" when it does not fit.
inline constexpr int kSyncIcon = 20;
void paintSyncStatus(QPainter& painter, const QRect& area, bool synced);
class SyncStatusBadge : public QWidget {
    Q_OBJECT
public:
    explicit SyncStatusBadge(bool synced, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool synced_;
};
QWidget* syncStatusBadge(bool synced);

// Below this width a log screen or dialog is laid out for a phone.
inline constexpr int kLogPhoneWidth = 600;

// Whether `widget` is laid out for a phone: shown and narrower than `kLogPhoneWidth`.
bool laidOutForPhone(const QWidget* widget);

// The layout a log screen was last built for. `changed` tells, at each resize, whether the
// screen crossed `kLogPhoneWidth` (or is sized for the first time) and must be built again.
class PhoneLayoutSwitch {
public:
    bool changed(const QWidget* screen);
    bool phone() const { return shown_ == 1; }

private:
    int shown_ = -1;  // not yet sized
};

// ---- filter chips ----

// How the filter chips of a log screen look: the chosen chip filled (bold text unless
// `chosenBold` is off), the others outlined. The defaults are the slate chips of the KDS and
// print logs; a screen changes the fields it draws otherwise.
struct ChipLook {
    QColor chosenFill = QColor(0x26, 0x32, 0x38);
    QColor chosenBorder;  // none unless valid
    bool chosenBold = true;
    QColor idleFill = QColor(0xF5, 0xF5, 0xF5);
    QColor idleText = QColor(0x21, 0x21, 0x21);
    QColor idleBorder = QColor(0xBD, 0xBD, 0xBD);
    int radius = 16;
    QString padding = QStringLiteral("6px 14px");
    int fontSize = 14;  // pixels; 0: the button's own
    int minHeight = 40;
    bool handCursor = false;
};
// The style sheet of a chip, chosen or not.
QString chipStyle(bool chosen, const ChipLook& look = {});
// The style sheet of a checkable chip that shows itself chosen while checked.
QString checkableChipStyle(const ChipLook& look = {});

// A screen's row of filter chips: each chip runs its `tap`, and `choose` shows which one holds.
class FilterChips {
public:
    explicit FilterChips(ChipLook look = {}) : look_(std::move(look)) {}
    // A chip of `text` named `objectName`, idle until chosen; `context` ends its connection.
    QPushButton* add(const QString& text, const QString& objectName, QObject* context, std::function<void()> tap);
    // Shows the chip at `index` chosen and the others idle (none for an index out of range).
    void choose(qsizetype index) const;
    const QList<QPushButton*>& chips() const { return chips_; }
    // The look the next `choose` draws (a screen whose colours follow the store's changes it).
    ChipLook& look() { return look_; }

private:
    ChipLook look_;
    QList<QPushButton*> chips_;
};

// A row of chips that wraps onto further lines when the screen is narrow; `row` receives the
// layout to add the chips to.
QWidget* wrappingChipRow(QLayout** row);
// A row of chips that scrolls sideways within `height` when the screen is narrow: with a scroll
// bar (`flick` off) or, with `flick`, moved by a finger without one, over the screen's own
// background. `row` (spacing 8) receives the layout to add the chips to.
QScrollArea* sidewaysChipRow(QHBoxLayout** row, int height, bool flick = false);

// ---- list rows ----

// A column of a log list: its title and its share of the width.
struct LogColumn {
    const char* title;
    int width;
};
// The band of a log list's column titles: bold titles, each column its share. The defaults are
// the dark band over a log screen's list.
struct TitlesLook {
    QColor band = QColor(0x26, 0x32, 0x38);
    QColor text = Qt::white;
    int radius = 0;      // rounds the band's corners
    int minHeight = 40;
    int spacing = 4;     // between the titles; below 0 the style's own
    int vertical = 0;    // the margin above and below the titles
};
QFrame* columnTitles(const QString& objectName, std::span<const LogColumn> columns, const TitlesLook& look = {});

// A row of a log list: a flat white button of at least `minHeight` with a hairline under it.
QPushButton* listRow(const QString& objectName, int minHeight = 60);
// The inside of a row on a phone: a card of lines under each other.
QVBoxLayout* rowCard(QWidget* row);
// The inside of a row on a tablet: one line of columns.
QHBoxLayout* rowColumns(QWidget* row);

// The size of a log dialog over `window`: nearly the phone's width, or `widthPercent` of a wider
// window, and `heightPercent` of its height (at least 320 px).
QSize logDialogSize(const QWidget* window, int widthPercent = 60, int heightPercent = 85);

// The frame of a log entry's detail dialog over `window`, sized by `logDialogSize`; its column
// has no margins.
QFrame* logDetailPanel(QWidget* window, const QString& objectName, const QColor& background, QVBoxLayout** column);

// Empties a list column: every item goes, its widgets are deleted later.
void clearListColumn(QVBoxLayout* column);

// The end of a paged log list, after its rows: "Loading…" while the next page loads, a
// "Load More  ▾" button while more pages wait (tapping runs `loadMore`), else `countText`.
struct PagedListEnd {
    QLabel* footer = nullptr;
    QPushButton* more = nullptr;
};
struct PagedListNames {
    QString more;    // the button's object name
    QString footer;  // the footer's object name
    QString moreStyle;  // the button's style sheet; empty: the plain button
};
PagedListEnd addPagedListEnd(QVBoxLayout* column, bool loadingMore, bool hasMore, const QString& countText,
                             const PagedListNames& names, QObject* context, std::function<void()> loadMore);

// The dark header bar of a log's detail dialog: `title` in bold white, cut with "…", and a close
// button running `close`.
QWidget* detailHeader(const QString& title, std::function<void()> close, QLabel** titleLabel = nullptr);

// The "⟳" button at the top of a log list (48 × 48, `tip` as its tool tip).
QToolButton* reloadButton(const QString& objectName, const QString& tip = QStringLiteral("Reload"));
// A reload or refresh button while its read runs: a small ring (16 × 16, stroke 2) in place of
// its "⟳", and no taps; back to "⟳" when `busy` ends.
void showReloading(QToolButton* button, bool busy);

// Runs `loadMore` whenever the list of `scroll` is scrolled to within 240 px of its end, so the
// next page follows by itself; `context` ends the connection.
void loadMoreNearTheEnd(QAbstractScrollArea* scroll, QObject* context, std::function<void()> loadMore);

}  // namespace tabrune::logs
