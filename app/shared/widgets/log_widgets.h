#pragma once
// Small pieces the log screens share: the colours that mean the same on every log screen, the
// upload badge, the time format and a label that shortens itself.

#include <QColor>
#include <QDateTime>
#include <QLabel>
#include <QString>

#include <functional>

class QPainter;
class QPushButton;
class QObject;
class QVBoxLayout;
class QFrame;

class QAbstractScrollArea;
class QToolButton;

namespace tabrune::logs {

// Green: done or with the back office; red: stuck or failed; orange: waiting; grey: neutral.
struct LogColours {
    static QColor green() { return QColor(0x2E, 0x7D, 0x32); }
    static QColor red() { return QColor(0xC6, 0x28, 0x28); }
    static QColor orange() { return QColor(0xEF, 0x6C, 0x00); }
    static QColor grey() { return QColor(0x75, 0x75, 0x75); }
};

// "dd MMM yyyy, HH:mm:ss" in local time; "—" for 0 or less.
QString logTime(qint64 msSinceEpoch);

// A one-line label in `colour` that ends in "…" when its text does not fit.
QLabel* elidedLabel(const QString& text, const QColor& colour, bool bold = false, Qt::Alignment alignment = Qt::AlignCenter);
// Gives a label made by `elidedLabel` a new whole text.
void setElidedText(QLabel* label, const QString& text);

// A label whose text wraps at word boundaries and, where a word is wider than the line (an id, an
// error text without spaces), anywhere inside it; it never widens its column.
QLabel* wrapAnywhereLabel(const QString& text);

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

// The frame of a log entry's detail dialog over `window`: nearly the phone's width, or 60 % of a
// wider window, and 85 % of its height (at least 320 px); its column has no margins.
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

// Runs `loadMore` whenever the list of `scroll` is scrolled to within 240 px of its end, so the
// next page follows by itself; `context` ends the connection.
void loadMoreNearTheEnd(QAbstractScrollArea* scroll, QObject* context, std::function<void()> loadMore);

}  // namespace tabrune::logs
