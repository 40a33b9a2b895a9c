/*
 * Shows the log as a scrolling list with counts, a search field and filter chips above it. User
 * actions go to the controller, and its observable values and the appended signal bring the
 * results back to the show functions. List items carry an index into the controller's rows, which
 * the delegate looks up when it paints, so item order and row order must stay the same, with the
 * footer as the extra last item. A finished load rebuilds the list, while a further page only adds
 * to it. Clearing the list destroys the footer item, so its pointer is reset each time.
 */
#include "features/logs/order_sync_log_screen.h"

#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "shared/widgets/log_widgets.h"
#include "features/logs/order_sync_log_badges.h"
#include "features/logs/order_sync_log_detail_dialog.h"
#include "features/cart/menu_list_controller.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/button_builders.h"

#include <QFrame>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QIcon>
#include <QProgressBar>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tabrune::logs {

using records::logs::OrderSyncFailureScope;

namespace {

}  // namespace

namespace {

// The relative widths of the list's columns: status, order, what, failure, tries, first failed,
// synced, upload.
constexpr int kColumnWidths[] = {3, 4, 3, 3, 2, 3, 3, 2};
// Less the 4 px cut off above and below, a row leaves 52 px, which is two lines of 26.
constexpr int kRowHeight = 60;
// Narrower than this (a phone), a row is a card of three lines instead of eight columns.
constexpr int kNarrowWidth = 700;
constexpr int kCardHeight = 86;
constexpr int kRowMargin = 8;
const QColor kSyncLogDark(0x21, 0x21, 0x21);

// Says what the entry is about: the item's title, or the order's type and table, such as "Takeaway
// · Table 4" when both are known. With only one of them there is no separator, and with neither a
// dash marks the cell as empty.
QString whatLine(const OrderSyncFailureLog& log)
{
    if (log.scope == OrderSyncFailureScope::item)
        return log.itemTitle.isEmpty() ? QStringLiteral("—") : log.itemTitle;
    QStringList parts;
    if (!log.orderType.isEmpty())
        parts << log.orderType;
    if (!log.tableNumber.isEmpty())
        parts << QStringLiteral("Table ") + log.tableNumber;
    return parts.isEmpty() ? QStringLiteral("—") : parts.join(QStringLiteral(" · "));
}

// The cells of a row of `width`, left to right.
std::vector<QRect> columnRects(const QRect& row)
{
    const QRect inner = row.adjusted(kRowMargin, 4, -kRowMargin, -4);
    int total = 0;
    for (int w : kColumnWidths)
        total += w;
    std::vector<QRect> cells;
    int left = inner.left();
    int used = 0;
    for (int w : kColumnWidths) {
        used += w;
        // Each edge comes from the running total of widths, so rounding does not add up. The
        // widths sum to 23: in a row 700 px wide the inner width is 684, the first edge lies at
        // 684 * 3 / 23 = 89, the second at 684 * 7 / 23 = 208, and the last exactly at 684.
        // Multiplying before dividing matters, as used / total is 0 in integers until the last
        // column.
        const int right = inner.left() + inner.width() * used / total;
        cells.emplace_back(left + 3, inner.top(), std::max(0, right - left - 6), inner.height());
        left = right;
    }
    return cells;
}

// Sets weight and colour on each call, since the painter keeps them from the call before; the
// delegate saves and restores the painter around a row. The text is shortened with the very font
// it is drawn in, because bold text is wider.
void drawLine(QPainter& painter, const QRect& area, const QString& text, const QColor& colour, bool bold, Qt::Alignment alignment)
{
    QFont font = painter.font();
    font.setBold(bold);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(area, alignment | Qt::AlignVCenter, QFontMetrics(font).elidedText(text, Qt::ElideRight, area.width()));
}

// Paints a row of the list from the entry it shows; rows are painted, not built of widgets, so a
// page of a hundred entries shows at once.
class RowPainter : public QStyledItemDelegate {
public:
    // Keeps a pointer to the controller's vector, not to its elements: a load replaces the
    // contents while the vector itself stays where it is. The list is the delegate's parent and
    // deletes it.
    RowPainter(const std::vector<OrderSyncFailureLog>* rows, QListWidget* list) : QStyledItemDelegate(list), rows_(rows), list_(list) {}

    static bool narrow(const QWidget* list) { return list->width() < kNarrowWidth; }

    // Items without an entry index, such as the footer, keep the size set on the item. A width of
    // 0 is enough because a vertical list view stretches its rows to the viewport.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!index.data(OrderSyncLogScreen::kEntryRole).isValid())
            return QStyledItemDelegate::sizeHint(option, index);
        return {0, narrow(list_) ? kCardHeight : kRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // For an item without the role toInt() gives 0, which would pass for the first entry;
        // hence the test of isValid() as well. The range test covers an index that the rows no
        // longer reach.
        const int at = index.data(OrderSyncLogScreen::kEntryRole).toInt();
        if (!index.data(OrderSyncLogScreen::kEntryRole).isValid() || at < 0 || at >= static_cast<int>(rows_->size())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const OrderSyncFailureLog& log = (*rows_)[static_cast<std::size_t>(at)];
        painter->save();
        painter->fillRect(option.rect, Qt::white);
        painter->setPen(QColor(0xE0, 0xE0, 0xE0));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        if (narrow(list_)) {
            paintCard(*painter, option.rect, log);
            painter->restore();
            return;
        }
        const std::vector<QRect> cells = columnRects(option.rect);
        const auto top = [](const QRect& r) { return QRect(r.left(), r.top(), r.width(), r.height() / 2); };
        const auto bottom = [](const QRect& r) { return QRect(r.left(), r.top() + r.height() / 2, r.width(), r.height() - r.height() / 2); };

        OrderStuckBadge::paint(*painter, cells[0], log.status);

        const QString main = !log.serverOrderId.isEmpty() ? log.serverOrderId
                             : !log.localOrderId.isEmpty() ? log.localOrderId
                                                           : QStringLiteral("—");
        // With both ids known the server's stands above the local one; a single id has the cell to
        // itself and is centred over its whole height.
        if (!log.serverOrderId.isEmpty() && !log.localOrderId.isEmpty()) {
            drawLine(*painter, top(cells[1]), main, kSyncLogDark, true, Qt::AlignHCenter);
            drawLine(*painter, bottom(cells[1]), log.localOrderId, LogColours::grey(), false, Qt::AlignHCenter);
        } else {
            drawLine(*painter, cells[1], main, kSyncLogDark, true, Qt::AlignHCenter);
        }

        OrderSyncScopeChip::paint(*painter, top(cells[2]), log.scope);
        drawLine(*painter, bottom(cells[2]), whatLine(log), LogColours::grey(), false, Qt::AlignLeft);

        if (log.errorCode) {
            drawLine(*painter, top(cells[3]), records::labelText(log.failureKind), kSyncLogDark, true, Qt::AlignLeft);
            drawLine(*painter, bottom(cells[3]), QStringLiteral("code %1").arg(*log.errorCode), LogColours::grey(), false, Qt::AlignLeft);
        } else {
            drawLine(*painter, cells[3], records::labelText(log.failureKind), kSyncLogDark, true, Qt::AlignLeft);
        }

        drawLine(*painter, cells[4], QString::number(log.attempts), log.attempts >= 4 ? LogColours::red() : kSyncLogDark, true, Qt::AlignHCenter);
        drawLine(*painter, cells[5], logTime(log.firstFailedAt), kSyncLogDark, false, Qt::AlignHCenter);
        if (log.resolvedAt)
            drawLine(*painter, cells[6], logTime(*log.resolvedAt), LogColours::green(), true, Qt::AlignHCenter);
        else
            drawLine(*painter, cells[6], QStringLiteral("—"), LogColours::grey(), false, Qt::AlignHCenter);
        OrderSyncUploadBadge::paint(*painter, cells[7], log.uploadStatus);
        painter->restore();
    }

private:
    // Three lines: status, order and upload; scope, failure and tries; first failure and what.
    static void paintCard(QPainter& painter, const QRect& rect, const OrderSyncFailureLog& log)
    {
        const QRect inner = rect.adjusted(12, 6, -12, -6);
        const int line = inner.height() / 3;
        const QRect first(inner.left(), inner.top(), inner.width(), line);
        const QRect second(inner.left(), inner.top() + line, inner.width(), line);
        // The last line takes what the division by three leaves over: a card of 86 px has 74
        // inside its margins, split into 24, 24 and 26.
        const QRect third(inner.left(), inner.top() + 2 * line, inner.width(), inner.height() - 2 * line);
        constexpr int kBadge = 104;
        OrderStuckBadge::paint(painter, QRect(first.left(), first.top(), kBadge, first.height()), log.status);
        OrderSyncUploadBadge::paint(painter, QRect(first.right() - kBadge, first.top(), kBadge, first.height()), log.uploadStatus);
        const QString main = !log.serverOrderId.isEmpty() ? log.serverOrderId
                             : !log.localOrderId.isEmpty() ? log.localOrderId
                                                           : QStringLiteral("—");
        // The order id gets what the two badges leave, with 6 px of air on both sides. In a card
        // 360 px wide the inner width is 336, so 336 - 2 * 110 = 116 px remain and a longer id is
        // elided.
        drawLine(painter, first.adjusted(kBadge + 6, 0, -kBadge - 6, 0), main, kSyncLogDark, true, Qt::AlignHCenter);

        constexpr int kChip = 56;
        OrderSyncScopeChip::paint(painter, QRect(second.left(), second.top(), kChip, second.height()), log.scope);
        constexpr int kTries = 80;
        QString failure = records::labelText(log.failureKind);
        if (log.errorCode)
            failure += QStringLiteral(" · code %1").arg(*log.errorCode);
        drawLine(painter, second.adjusted(kChip + 4, 0, -kTries, 0), failure, kSyncLogDark, true, Qt::AlignLeft);
        drawLine(painter, QRect(second.right() - kTries, second.top(), kTries, second.height()),
                 QStringLiteral("%1 tries").arg(log.attempts), log.attempts >= 4 ? LogColours::red() : kSyncLogDark, true, Qt::AlignRight);

        // Times and description are joined into one string before it is elided, so on a narrow
        // card the description at the end is cut first.
        QString when = logTime(log.firstFailedAt);
        if (log.resolvedAt)
            when += QStringLiteral(" → ") + logTime(*log.resolvedAt);
        drawLine(painter, third, when + QStringLiteral(" · ") + whatLine(log), LogColours::grey(), false, Qt::AlignLeft);
    }

    const std::vector<OrderSyncFailureLog>* rows_;
    QListWidget* list_;
};

}  // namespace

// Builds the widgets first and subscribes to the controller's values last, so that no listener
// meets a widget that does not exist yet.
OrderSyncLogScreen::OrderSyncLogScreen(OrderSyncLogSource source, QWidget* parent)
    : QWidget(parent), controller_(new OrderSyncLogController(std::move(source), this))
{
    setObjectName(QStringLiteral("order-sync-log"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(6);

    // Top strip: the counts over the whole log and the reload button, right-aligned.
    auto* strip = new QHBoxLayout;
    strip->addStretch(1);
    stuckLabel_ = new QLabel;
    stuckLabel_->setObjectName(QStringLiteral("stuck-count"));
    stuckLabel_->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 15px;").arg(LogColours::red().name()));
    strip->addWidget(stuckLabel_);
    notSyncedLabel_ = new QLabel;
    notSyncedLabel_->setObjectName(QStringLiteral("not-synced-count"));
    notSyncedLabel_->setStyleSheet(QStringLiteral("color: grey; font-size: 15px; margin-left: 12px;"));
    strip->addWidget(notSyncedLabel_);
    reload_ = new QToolButton;
    reload_->setObjectName(QStringLiteral("reload"));
    reload_->setToolTip(QStringLiteral("Reload"));
    reload_->setText(QStringLiteral("⟳"));
    reload_->setMinimumSize(48, 48);
    reload_->setStyleSheet(QStringLiteral("QToolButton { border: none; font-size: 22px; }"));
    connect(reload_, &QToolButton::clicked, this, [this] { load(); });
    strip->addWidget(reload_);
    column->addLayout(strip);

    // Filter bar: the search field, then the status chips and "Clear".
    auto* searchRow = new QHBoxLayout;
    searchField_ = new QLineEdit;
    searchField_->setObjectName(QStringLiteral("order-sync-log-search"));
    searchField_->setPlaceholderText(QStringLiteral("Search order id, invoice, table, item or reason"));
    searchField_->addAction(QIcon(assets::tinted(assets::icon("search"), QSize(20, 20), LogColours::grey())), QLineEdit::LeadingPosition);
    searchField_->setMinimumHeight(44);
    connect(searchField_, &QLineEdit::textChanged, this, [this] { onSearchChanged(); });
    connect(searchField_, &QLineEdit::returnPressed, this, [this] {
        // Enter searches at once; the waiting pause is dropped so that it does not ask for the
        // same search again.
        searchPause_.reset();
        setSearch(searchField_->text());
    });
    searchRow->addWidget(searchField_, 1);
    clearSearch_ = new QToolButton;
    clearSearch_->setObjectName(QStringLiteral("clear-search"));
    clearSearch_->setToolTip(QStringLiteral("Clear search"));
    clearSearch_->setIcon(QIcon(assets::tinted(assets::icon("close"), QSize(20, 20), LogColours::grey())));
    clearSearch_->setMinimumSize(44, 44);
    clearSearch_->setAutoRaise(true);
    connect(clearSearch_, &QToolButton::clicked, this, [this] {
        searchPause_.reset();
        // QLineEdit emits textChanged for changes made by code too. Without the blocker clear()
        // would start a new pause, and the empty search would be asked for twice.
        const QSignalBlocker quiet(searchField_);
        searchField_->clear();
        setSearch(QString());
    });
    searchRow->addWidget(clearSearch_);
    column->addLayout(searchRow);

    auto* chips = new QHBoxLayout;
    // The order all, pending, synced is relied on elsewhere: the status listener and
    // setStatusFilter() match chips to statuses by position. A new filter has to go to the same
    // place in all three arrays.
    const std::pair<QString, std::optional<OrderStuckStatus>> filters[] = {
        {QStringLiteral("All"), std::nullopt},
        {records::labelText(OrderStuckStatus::pending), OrderStuckStatus::pending},
        {records::labelText(OrderStuckStatus::synced), OrderStuckStatus::synced},
    };
    for (const auto& [label, status] : filters) {
        auto* chip = new QPushButton(label);
        chip->setCheckable(true);
        chip->setMinimumHeight(40);
        chip->setChecked(!status);
        chip->setStyleSheet(checkableChipStyle({.chosenFill = QColor(0x21, 0x21, 0x21), .chosenBorder = QColor(0xBD, 0xBD, 0xBD), .idleFill = Qt::white,
                                                .radius = 18, .padding = QStringLiteral("0 16px"), .fontSize = 0}));
        const auto chosen = status;
        connect(chip, &QPushButton::clicked, this, [this, chosen] { setStatusFilter(chosen); });
        chips->addWidget(chip);
        chips_.push_back(chip);
    }
    clearAll_ = new QPushButton(QStringLiteral("Clear"));
    clearAll_->setObjectName(QStringLiteral("clear-filters"));
    clearAll_->setIcon(QIcon(assets::tinted(assets::icon("close"), QSize(16, 16), QColor(0x21, 0x21, 0x21))));
    clearAll_->setFlat(true);
    clearAll_->setMinimumHeight(40);
    connect(clearAll_, &QPushButton::clicked, this, [this] {
        searchPause_.reset();
        const QSignalBlocker quiet(searchField_);
        searchField_->clear();
        clearFilters();
    });
    chips->addWidget(clearAll_);
    chips->addStretch(1);
    column->addLayout(chips);

    // The list: a header of column titles, one row per entry and a footer.
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("rows"));
    list_->setSpacing(0);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setUniformItemSizes(false);
    list_->setItemDelegate(new RowPainter(&controller_->rows(), list_));
    list_->setStyleSheet(QStringLiteral("QListWidget { border: none; background: white; }"));
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The position in the list equals the index in the rows. The footer comes after them: with
        // 100 rows it is item 100, fails the range test and opens nothing.
        const int i = list_->row(item);
        if (i >= 0 && i < static_cast<int>(rows().size()))
            openDetail(rows()[static_cast<std::size_t>(i)]);
    });
    logs::loadMoreNearTheEnd(list_, this, [this] {
        controller_->loadMore();  // pages only when no load or page runs
    });
    listHeader_ = listHeader();
    column->addWidget(listHeader_);
    column->addWidget(list_, 1);
    empty_ = new QLabel;
    empty_->setObjectName(QStringLiteral("empty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setStyleSheet(QStringLiteral("color: grey; font-size: 15px;"));
    column->addWidget(empty_, 1);
    firstLoad_ = new BusySpinner(AppColor::mainColor(), 4);
    firstLoad_->setObjectName(QStringLiteral("loading"));
    firstLoad_->setFixedSize(44, 44);
    firstLoad_->hide();
    column->addWidget(firstLoad_, 1, Qt::AlignCenter);

    // Every part follows the controller's values.
    OrderSyncLogController& c = *controller_;
    c.loading.listen(this, [this](bool) { showLoading(); });
    c.loadingMore.listen(this, [this](bool) { showFooter(); });
    c.stuckCount.listen(this, [this](qint64) { showCounts(); });
    c.notSyncedCount.listen(this, [this](qint64) { showCounts(); });
    c.search.listen(this, [this](const QString&) { showFilters(); });
    c.statusFilter.listen(this, [this](const std::optional<OrderStuckStatus>& status) {
        const std::optional<OrderStuckStatus> order[] = {std::nullopt, OrderStuckStatus::pending, OrderStuckStatus::synced};
        for (std::size_t i = 0; i < chips_.size(); ++i)
            chips_[i]->setChecked(order[i] == status);
        showFilters();
    });
    connect(&c, &OrderSyncLogController::appended, this, [this](int from) {
        // Adds only the new items, so the existing ones need not be rebuilt. If 50 entries join
        // 100, from is 100 and items 100 to 149 are added.
        for (int i = from; i < static_cast<int>(rows().size()); ++i)
            addRow(i);
    });
    // The controller starts out with loading true and no rows, so this first pass shows the
    // spinner rather than the empty text.
    showCounts();
    showRows();
    // Runs from the event loop after the constructor has returned; with this as its context the
    // timer does nothing if the screen is gone by then.
    QTimer::singleShot(0, this, [this] { load(); });
}

OrderSyncLogScreen::~OrderSyncLogScreen() = default;

void OrderSyncLogScreen::setStatusFilter(std::optional<OrderStuckStatus> status)
{
    // A click on the chip already in force changes nothing in the controller, so no listener would
    // run to check it again; that is why the chips are set back before the new status is asked
    // for.
    const std::optional<OrderStuckStatus> order[] = {std::nullopt, OrderStuckStatus::pending, OrderStuckStatus::synced};
    for (std::size_t i = 0; i < chips_.size(); ++i)
        chips_[i]->setChecked(order[i] == controller_->statusFilter.get());  // a click toggles the chip: put it back
    // The returned task is not awaited. A QCoro task starts at once and goes on without its
    // handle, and the outcome arrives through the observables.
    controller_->setStatus(status);
}

void OrderSyncLogScreen::setSearch(const QString& text) { controller_->setSearch(text); }

void OrderSyncLogScreen::clearFilters() { controller_->clearFilters(); }

void OrderSyncLogScreen::onSearchChanged()
{
    // Typing waits for a pause before it searches; each keystroke starts the pause again.
    searchPause_ = Clock::instance().startTimer(kSearchPauseMs, [self = QPointer<OrderSyncLogScreen>(this)] {
        // The timer may fire after the screen is gone, hence the guard. The text is read now, not
        // when the key was pressed.
        if (self)
            self->setSearch(self->searchField_->text());
    });
}

void OrderSyncLogScreen::showLoading()
{
    const bool busy = controller_->loading.get();
    // Only the button is locked during a load; a new search or filter may still start one, which
    // then replaces the load that is running.
    reload_->setEnabled(!busy);
    reload_->setText(busy ? QStringLiteral("…") : QStringLiteral("⟳"));
    showRows();
}

void OrderSyncLogScreen::showCounts()
{
    const qint64 stuck = controller_->stuckCount.get();
    const qint64 notSynced = controller_->notSyncedCount.get();
    stuckLabel_->setText(QStringLiteral("%1 stuck").arg(stuck));
    stuckLabel_->setVisible(stuck != 0);
    notSyncedLabel_->setText(QStringLiteral("%1 Not synced").arg(notSynced));
    notSyncedLabel_->setVisible(notSynced != 0);
}

void OrderSyncLogScreen::showFilters()
{
    clearSearch_->setVisible(!controller_->search.get().isEmpty());
    clearAll_->setVisible(isFiltered());
}

QWidget* OrderSyncLogScreen::listHeader()
{
    static_assert(kRowMargin == 8, "the titles stand over the painted columns");
    const char* titles[] = {"Status", "Order", "What", "Failure", "Tries", "First failed", "Synced", "Sync"};
    // Titles and widths are matched by index, so there must be as many titles as columns, here
    // eight. The spacing of 6 equals the 3 px that columnRects() leaves on each side of an edge.
    std::vector<LogColumn> columns;
    for (std::size_t i = 0; i < std::size(titles); ++i)
        columns.push_back({titles[i], kColumnWidths[i]});
    return columnTitles(QStringLiteral("list-header"), columns, {.minHeight = 0, .spacing = 6, .vertical = 6});
}

void OrderSyncLogScreen::addRow(int index)
{
    // Rows go before the footer, which stays the last item.
    auto* item = new QListWidgetItem;
    const OrderSyncFailureLog& log = rows()[static_cast<std::size_t>(index)];
    // The index stays right because rows are only added at the end until a load replaces them, and
    // the list is then rebuilt.
    item->setData(kEntryRole, index);
    item->setData(kKeyRole, QStringLiteral("order-sync-log-row-") + log.logId);
    item->setToolTip(records::labelText(log.failureKind) + QStringLiteral(": ") + (log.reason.isEmpty() ? QStringLiteral("—") : log.reason));
    // With 100 rows the footer is item 100; entry 100 goes in there and moves the footer to 101.
    const int at = footer_ ? list_->row(footer_) : list_->count();
    list_->insertItem(at, item);
}

void OrderSyncLogScreen::showFooter()
{
    // The item is made once per rebuild and stays; only the widget on it is replaced, and
    // setItemWidget() disposes of the former one.
    if (!footer_) {
        footer_ = new QListWidgetItem;
        footer_->setFlags(Qt::ItemIsEnabled);
        footer_->setSizeHint(QSize(0, 64));
        list_->addItem(footer_);
    }
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("footer"));
    auto* row = new QHBoxLayout(box);
    row->addStretch(1);
    if (controller_->loadingMore.get()) {
        auto* busy = new QProgressBar;
        busy->setRange(0, 0);
        busy->setFixedWidth(120);
        busy->setTextVisible(false);
        row->addWidget(busy);
    } else if (hasMore()) {
        auto* more = new QPushButton(QStringLiteral("Load More"));
        more->setObjectName(QStringLiteral("load-more"));
        more->setIcon(QIcon(assets::tinted(assets::icon("arrow_down"), QSize(18, 18), QColor(0x21, 0x21, 0x21))));
        more->setMinimumHeight(44);
        more->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #757575; border-radius: 6px; padding: 0 18px; background: white; }"));
        connect(more, &QPushButton::clicked, this, [this] { loadMore(); });
        row->addWidget(more);
    } else {
        // Reached only when no further page is expected, so the number is not that of a partly
        // loaded list.
        auto* count = new QLabel(QStringLiteral("%1 entries").arg(rows().size()));
        count->setStyleSheet(QStringLiteral("color: grey; font-size: 13px;"));
        row->addWidget(count);
    }
    row->addStretch(1);
    list_->setItemWidget(footer_, box);
}

void OrderSyncLogScreen::showRows()
{
    showFilters();
    const bool none = rows().empty();
    // A load with nothing to show yet: the spinner; a reload keeps the rows it has.
    firstLoad_->setVisible(none && loading());
    empty_->setVisible(none && !loading());
    list_->setVisible(!none);
    listHeader_->setVisible(!none && !RowPainter::narrow(list_));
    if (none) {
        empty_->setText(isFiltered() ? QStringLiteral("Nothing matches that search.")
                                     : QStringLiteral("No orders have failed to sync in the last 24 hours."));
        // Deletes the items, the footer among them, so the pointer has to be reset at once or the
        // next showFooter() would use a deleted item.
        list_->clear();
        footer_ = nullptr;
        return;
    }
    if (loading())
        return;  // a reload keeps the old rows until the new ones arrive
    // Read before clear(), which empties the list and loses its scroll position.
    const int keep = list_->verticalScrollBar()->value();
    list_->clear();
    footer_ = nullptr;
    // The footer goes in first, because addRow() places each row right before it.
    showFooter();
    for (int i = 0; i < static_cast<int>(rows().size()); ++i)
        addRow(i);
    list_->verticalScrollBar()->setValue(keep);
}

void OrderSyncLogScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A phone shows cards without the column titles; a row's height follows.
    listHeader_->setVisible(!rows().empty() && !RowPainter::narrow(list_));
    // Has the view ask for the item sizes again, as the delegate's answer changes from 60 to 86 px
    // when the list gets narrower than 700.
    list_->doItemsLayout();
}

// The footer is an item of the list but not an entry, so it is not counted.
int OrderSyncLogScreen::rowCount() const { return footer_ ? list_->count() - 1 : list_->count(); }

void OrderSyncLogScreen::openDetail(const OrderSyncFailureLog& log)
{
    // The entry is copied into the dialog's coroutine, so a reload may replace the rows while the
    // dialog is open. The currency symbol is read at this moment and stays as it is in the open
    // dialog.
    showOrderSyncLogDetailDialog(this, controller_->currencySymbol(), log);
}

}  // namespace tabrune::logs
