/*
 * Holds the filter state and the loaded pages of a print job list and draws them as a filterable,
 * scrolling screen. Input in a filter widget calls a controller setter, which stores the value and
 * queries again from the first page. Results land in observables whose listeners rebuild the chips
 * and rows, while a cursor from the last good page lets further pages be appended. Queries are
 * coroutines that can outlive their objects, so they test a shared flag or a QPointer after
 * resuming. The listeners touch the widgets, so these have to be built before the listeners are
 * attached.
 */
#include "features/print_log/printer_history.h"
#include "shared/ui/scroll_area.h"

#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "features/print_log/print_badges.h"
#include "features/print_log/print_job_detail_dialog.h"
#include "shared/ui/assets.h"
#include "shared/widgets/log_widgets.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tabrune::printlog {

using namespace records;
using namespace records::print;

// ---- the controller ----

PrinterHistoryController::PrinterHistoryController(data::PrintJobRepository repo, QObject* parent) : QObject(parent), repo_(repo)
{
    // Gives the callable a default, so that the order column shows no invoice numbers until the
    // screen's maker replaces it. It is asked again for each page request.
    showInvoiceNumber = [] { return false; };
}

// Running coroutines hold their own copy of this shared flag, so it can still be read once the
// controller is gone. Clearing it makes a resumed query stop before it touches a member.
PrinterHistoryController::~PrinterHistoryController() { *alive_ = false; }

PrintHistoryFilter PrinterHistoryController::filter() const
{
    // Built afresh for each request from the current observables. With a window of 3,600,000 ms,
    // `from` becomes the current time minus 3,600,000; when windowMsOf gives nothing, `from` is
    // not assigned.
    PrintHistoryFilter f;
    f.statusGroup = statusGroup.get();
    f.printKind = kind.get();
    f.printerId = printerId.get();
    f.search = PrintHistoryFilter::normalisedSearch(search.get());
    // The window ends at the moment of each page request.
    if (const auto window = kdslog::windowMsOf(timeRange.get()))
        f.from = Clock::instance().nowMs() - *window;
    return f;
}

bool PrinterHistoryController::isFiltered() const
{
    // Filtered means different from what clearFilters restores, so the default range last1 does
    // not count, nor does a search of nothing but spaces. A new filter has to be added in both
    // methods, or the Clear button would stay disabled for it.
    return statusGroup.get() != HistoryStatusGroup::all || kind.get().has_value() || printerId.get().has_value() ||
           !search.get().trimmed().isEmpty() || timeRange.get() != HistoryTimeRange::last1;
}

void PrinterHistoryController::report(const QString& message, const QString& what)
{
    // The word in `what` serves both texts: "printers" gives "Could not load printers." for the
    // screen and "PrinterHistoryController.printers" for the report. The detailed message goes to
    // AppErrors and not to the screen.
    error.set(QStringLiteral("Could not load ") + what + QLatin1Char('.'));
    AppErrors::report(message, QString(), QStringLiteral("PrinterHistoryController.") + what, ErrorSeverity::recoverable);
}

QCoro::Task<> PrinterHistoryController::load()
{
    error.set(std::nullopt);
    // A QCoro task starts running when it is called, so both queries are under way before the
    // first co_await. Awaiting each call directly would make the list wait for the printer names.
    auto names = loadPrinters();
    auto list = refreshList();
    co_await std::move(names);
    co_await std::move(list);
}

QCoro::Task<> PrinterHistoryController::loadPrinters()
{
    // Copied into the coroutine before it can suspend. After the co_await the controller may be
    // gone, and then alive_ itself could not be read, but this copy can.
    const std::shared_ptr<bool> alive = alive_;
    auto found = co_await repo_.historyPrinters();
    if (!*alive)
        co_return;
    if (!found) {
        report(found.error().message, QStringLiteral("printers"));
        co_return;
    }
    printers.set(std::move(*found));
}

QCoro::Task<> PrinterHistoryController::refreshList()
{
    const std::shared_ptr<bool> alive = alive_;
    loading.set(true);
    // Calling an empty std::function throws, so one assigned from outside is tested first and
    // counts as false. No cursor is passed, which makes this a request for the first page.
    auto page = co_await repo_.historyPage(filter(), showInvoiceNumber ? showInvoiceNumber() : false);
    if (!*alive)
        co_return;
    if (page) {
        // set reports whether the value changed. When the same rows come back, refresh is called
        // in its place, so that a reload still reaches the listeners.
        if (!jobs.set(std::move(page->rows)))
            jobs.refresh();
        hasMore.set(page->hasMore);
        cursor_ = page->next;
        error.set(std::nullopt);
    } else {
        // On failure the rows, hasMore and cursor_ keep their earlier values, so a list that was
        // already loaded stays on screen.
        report(page.error().message, QStringLiteral("history"));
    }
    // Cleared last because showList ranks the loading text above the error: with an empty list,
    // the outcome only becomes visible at this change.
    loading.set(false);
}

QCoro::Task<> PrinterHistoryController::loadMore()
{
    // Scrolling near the end can ask repeatedly, so a call is dropped while either query runs or
    // when there is no further page. loadingMore is set before the co_await, so a second call
    // arriving meanwhile stops here.
    if (loading.get() || loadingMore.get() || !hasMore.get() || !cursor_)
        co_return;
    const std::shared_ptr<bool> alive = alive_;
    loadingMore.set(true);
    auto page = co_await repo_.historyPage(filter(), showInvoiceNumber ? showInvoiceNumber() : false, cursor_);
    if (!*alive)
        co_return;
    if (page) {
        // Extends a copy and sets it whole, so listeners see one change: 20 rows held and 20
        // fetched give 40, the new ones last. A failed page leaves cursor_ alone, so the next call
        // asks for the same page again.
        std::vector<PrintJobSummary> all = jobs.get();
        all.insert(all.end(), std::make_move_iterator(page->rows.begin()), std::make_move_iterator(page->rows.end()));
        jobs.set(std::move(all));
        hasMore.set(page->hasMore);
        cursor_ = page->next;
    } else {
        report(page.error().message, QStringLiteral("history"));
    }
    loadingMore.set(false);
}

QCoro::Task<> PrinterHistoryController::setSearch(QString text)
{
    // Trimmed before the comparison, so "A12 " after "A12" runs no query. The comparison also
    // absorbs a second call with the same text, which the clear action relies on.
    text = text.trimmed();
    if (text == search.get().trimmed())
        co_return;
    search.set(text);
    co_await refreshList();
}

QCoro::Task<> PrinterHistoryController::setStatus(HistoryStatusGroup value)
{
    // set returns true only for a changed value, so choosing the active chip again runs no query.
    // setKind, setPrinter and setTimeRange rest on the same rule.
    if (statusGroup.set(value))
        co_await refreshList();
}

QCoro::Task<> PrinterHistoryController::setKind(std::optional<HistoryPrintKind> value)
{
    if (kind.set(value))
        co_await refreshList();
}

QCoro::Task<> PrinterHistoryController::setPrinter(std::optional<QString> id)
{
    if (printerId.set(std::move(id)))
        co_await refreshList();
}

QCoro::Task<> PrinterHistoryController::setTimeRange(HistoryTimeRange range)
{
    if (timeRange.set(range))
        co_await refreshList();
}

QCoro::Task<> PrinterHistoryController::clearFilters()
{
    // Writes the observables directly, because each setter would start a query of its own. The
    // five changes end in one refresh, which runs even if nothing differed.
    statusGroup.set(HistoryStatusGroup::all);
    kind.set(std::nullopt);
    printerId.set(std::nullopt);
    search.set(QString());
    timeRange.set(HistoryTimeRange::last1);
    co_await refreshList();
}

QString historyPosOrderId(const PrintJobSummary& job)
{
    // The two placeholders differ: "N/A" marks a kind that has no order at all, the dash an order
    // ticket whose POS order id is absent or empty.
    if (!kindHasOrder(printKindOf(job.printType, job.encoderName)))
        return QStringLiteral("N/A");
    return job.posOrderId && !job.posOrderId->isEmpty() ? *job.posOrderId : QStringLiteral("—");
}

// ---- the screen ----

namespace {

const QColor kHistDark(0x21, 0x21, 0x21);
// The numbers are stretch shares used by both the titles and row(), which keeps the columns
// aligned. They add up to 22, so Printer gets about 3/22 of the width. row() picks entries by
// position, so a reordering here needs the same one there.
constexpr logs::LogColumn kHistColumns[] = {{"Printer", 3},   {"Order Id", 3},   {"POS Order Id", 3}, {"Type", 2},
                               {"Status", 3},    {"Printed At", 3}, {"Created At", 3},   {"Sync", 2}};

QLabel* histCell(const QString& text, const QColor& colour = kHistDark, bool bold = false)
{
    return logs::elidedLabel(text, colour, bold, Qt::AlignCenter);
}

QString histPrinterOf(const PrintJobSummary& job)
{
    // An empty name counts as absent and falls through to the id, then to the dash, so the cell is
    // not left blank.
    if (job.printerName && !job.printerName->isEmpty())
        return *job.printerName;
    if (job.printerId && !job.printerId->isEmpty())
        return *job.printerId;
    return QStringLiteral("—");
}

QString histOrderIdOf(const PrintJobSummary& job)
{
    return job.backendOrderId && !job.backendOrderId->isEmpty() ? *job.backendOrderId : QStringLiteral("N/A");
}

// buildFilters casts 0 up to these counts to the enums, so they have to match the enums'
// consecutive values. Its marks array also needs one entry per status group.
constexpr int kStatusGroups = 4;
constexpr int kKinds = 10;

}  // namespace

PrinterHistoryScreen::PrinterHistoryScreen(data::PrintJobRepository repo, kitchen::PrintQueueManager* reprintOn, QWidget* parent)
    : QWidget(parent), reprintOn_(reprintOn)
{
    setObjectName(QStringLiteral("printer-history"));
    // A child of the screen, so Qt deletes it along with the screen.
    controller_ = new PrinterHistoryController(repo, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->addStretch(1);
    reload_ = logs::reloadButton(QStringLiteral("printer-history-reload"));
    connect(reload_, &QToolButton::clicked, this, [this] { auto l = controller_->load(); Q_UNUSED(l); });
    top->addWidget(reload_);
    column->addLayout(top);

    buildFilters(column);

    header_ = header();
    column->addWidget(header_);
    scroll_ = verticalScrollArea();
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("printer-history-list"));
    listColumn_ = new QVBoxLayout(body);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(0);
    listColumn_->addStretch(1);
    scroll_->setWidget(body);
    column->addWidget(scroll_, 1);
    empty_ = new QLabel;
    empty_->setObjectName(QStringLiteral("empty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    column->addWidget(empty_, 1);
    // Near the end of the list the next page follows by itself.
    logs::loadMoreNearTheEnd(scroll_, this, [this] {
        auto more = controller_->loadMore();
        Q_UNUSED(more);
    });

    // Rows and filters have separate listeners: paging redraws just the list, while a filter
    // change shows in the chips at once, before its query has finished.
    const auto redraw = [this](const auto&) { showList(); };
    controller_->jobs.listen(this, redraw);
    controller_->loading.listen(this, redraw);
    controller_->loadingMore.listen(this, redraw);
    controller_->hasMore.listen(this, redraw);
    controller_->error.listen(this, redraw);
    const auto chips = [this](const auto&) { showChips(); };
    controller_->statusGroup.listen(this, chips);
    controller_->kind.listen(this, chips);
    controller_->printerId.listen(this, chips);
    controller_->timeRange.listen(this, chips);
    controller_->search.listen(this, chips);
    controller_->printers.listen(this, chips);
    // Nothing has changed yet, so the starting state is drawn by hand. loading begins as true,
    // hence "Loading…" and not the text for an empty history.
    showChips();
    showList();
    QPointer<PrinterHistoryScreen> self(this);
    // Queued, so the first load runs from the event loop after the constructor has returned. This
    // lets the screen's maker set showInvoiceNumber before the first query reads it.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) {
                auto l = self->controller_->load();
                Q_UNUSED(l);
            }
        },
        Qt::QueuedConnection);
}

PrinterHistoryScreen::~PrinterHistoryScreen() = default;

void PrinterHistoryScreen::buildFilters(QVBoxLayout* column)
{
    QHBoxLayout* statusRow = nullptr;
    column->addWidget(logs::sidewaysChipRow(&statusRow, 52));
    static const char* const marks[] = {"", "● ", "● ", "○ "};
    for (int i = 0; i < kStatusGroups; ++i) {
        const auto value = static_cast<HistoryStatusGroup>(i);
        statusRow->addWidget(statusChips_.add(QString::fromUtf8(marks[i]) + labelOf(value),
                                              QStringLiteral("history-status-chip-") + QLatin1String(valueName(value)), this,
                                              [this, value] { auto s = controller_->setStatus(value); Q_UNUSED(s); }));
    }
    statusRow->addStretch(1);
    // The kinds wrap onto further lines as needed.
    QLayout* kindRow = nullptr;
    column->addWidget(logs::wrappingChipRow(&kindRow));
    // Starting at -1 puts "All Types" at chip 0 and the kind with value n at chip n + 1, so value
    // 2 is chip 3. showChips uses the same offset to choose the chip.
    for (int i = -1; i < kKinds; ++i) {
        const std::optional<HistoryPrintKind> value = i < 0 ? std::nullopt : std::optional<HistoryPrintKind>(static_cast<HistoryPrintKind>(i));
        kindRow->addWidget(kindChips_.add(value ? labelOf(*value) : QStringLiteral("All Types"),
                                          QStringLiteral("history-kind-chip-") + (value ? QLatin1String(valueName(*value)) : QLatin1String("all")),
                                          this, [this, value] { auto s = controller_->setKind(value); Q_UNUSED(s); }));
    }

    filters_ = new QGridLayout;
    filters_->setSpacing(8);
    searchField_ = new QLineEdit;
    searchField_->setObjectName(QStringLiteral("pos-order-search"));
    searchField_->setPlaceholderText(QStringLiteral("Search POS Order Id / Order Id"));
    // The clear action shows while a search is in force (the committed one, not the text being typed).
    clearSearch_ = logs::addSearchIcons(searchField_, QStringLiteral("history-clear-search"), 18);
    connect(clearSearch_, &QAction::triggered, this, [this] {
        // Dropped first, so text typed just before is not committed after the clear. If clear()
        // changed the field, the textChanged handler has already committed the empty search and
        // setSearch returns early; the explicit call covers a field that was empty already.
        searchPause_.reset();
        searchField_->clear();
        auto s = controller_->setSearch(QString());
        Q_UNUSED(s);
    });
    searchField_->setMinimumHeight(44);
    searchField_->setMinimumWidth(80);
    searchField_->setStyleSheet(QStringLiteral("QLineEdit { font-size: 15px; padding: 4px 8px; border: 1px solid #BDBDBD; border-radius: 6px; background: white; }"));
    // textEdited fires for the user's typing but not for clear() or setText(), so changes made by
    // code do not start the pause.
    connect(searchField_, &QLineEdit::textEdited, this, [this](const QString& text) { typeSearch(text); });
    // textChanged fires for changes by code as well. Emptying the field commits at once instead of
    // after the pause, provided a search is in force.
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty() && !controller_->search.get().isEmpty()) {
            searchPause_.reset();
            auto s = controller_->setSearch(QString());
            Q_UNUSED(s);
        }
    });
    connect(searchField_, &QLineEdit::returnPressed, this, [this] {
        // Enter commits without waiting, and the timer is dropped because its pending text is now
        // settled.
        searchPause_.reset();
        auto s = controller_->setSearch(searchField_->text());
        Q_UNUSED(s);
    });
    const QString boxStyle = logs::filterBoxStyle();
    printerBox_ = new QComboBox;
    printerBox_->setObjectName(QStringLiteral("printer-filter"));
    printerBox_->setStyleSheet(boxStyle);
    // With the policy below, the box asks for room for three characters whatever its items hold,
    // so a long printer name does not widen the filter row.
    printerBox_->setMinimumContentsLength(3);
    printerBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // activated fires for a user's choice and not for setCurrentIndex, so showChips can refill the
    // box without calling back into setPrinter. "All Printers" carries an empty id, which becomes
    // nullopt.
    connect(printerBox_, &QComboBox::activated, this, [this](int index) {
        const QString id = printerBox_->itemData(index).toString();
        auto s = controller_->setPrinter(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
        Q_UNUSED(s);
    });
    timeBox_ = new QComboBox;
    timeBox_->setObjectName(QStringLiteral("date-filter"));
    timeBox_->setStyleSheet(boxStyle);
    timeBox_->setMinimumContentsLength(3);
    timeBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The item index equals the enum value here, and showChips relies on that when it selects the
    // current range by index.
    for (int i = 0; i <= static_cast<int>(HistoryTimeRange::last24); ++i)
        timeBox_->addItem(kdslog::labelOf(static_cast<HistoryTimeRange>(i)), i);
    connect(timeBox_, &QComboBox::activated, this, [this](int index) {
        auto s = controller_->setTimeRange(static_cast<HistoryTimeRange>(timeBox_->itemData(index).toInt()));
        Q_UNUSED(s);
    });
    printerFrame_ = logs::outlinedFilterBox(QStringLiteral("Printer"), printerBox_);
    timeFrame_ = logs::outlinedFilterBox(QStringLiteral("Time"), timeBox_);
    clear_ = new QPushButton(QStringLiteral("⊘ Clear"));
    clear_->setObjectName(QStringLiteral("history-clear"));
    clear_->setMinimumHeight(44);
    clear_->setFlat(true);
    connect(clear_, &QPushButton::clicked, this, [this] {
        searchPause_.reset();
        searchField_->clear();
        auto s = controller_->clearFilters();
        Q_UNUSED(s);
    });
    column->addLayout(filters_);
    placeFilters(false);
}

void PrinterHistoryScreen::placeFilters(bool phone)
{
    // removeWidget takes a widget out of the layout without deleting it, so the same four can be
    // placed again. On the first call they are not in the grid yet, and it does nothing.
    for (QWidget* w : {static_cast<QWidget*>(searchField_), printerFrame_, timeFrame_, static_cast<QWidget*>(clear_)})
        filters_->removeWidget(w);
    if (phone) {
        // The search gets a line of its own, the two lists share the next.
        filters_->addWidget(searchField_, 0, 0, 1, 3);
        filters_->addWidget(clear_, 0, 3);
        filters_->addWidget(printerFrame_, 1, 0, 1, 2);
        filters_->addWidget(timeFrame_, 1, 2, 1, 2);
        for (int c = 0; c < 4; ++c)
            filters_->setColumnStretch(c, 1);
    } else {
        filters_->addWidget(searchField_, 0, 0);
        filters_->addWidget(printerFrame_, 0, 1);
        filters_->addWidget(timeFrame_, 0, 2);
        filters_->addWidget(clear_, 0, 3);
        // A grid keeps its column stretches, so both branches set all four. Here the search takes
        // two of four shares, each list one, and Clear just the width it needs.
        filters_->setColumnStretch(0, 2);
        filters_->setColumnStretch(1, 1);
        filters_->setColumnStretch(2, 1);
        filters_->setColumnStretch(3, 0);
    }
}

void PrinterHistoryScreen::typeSearch(const QString& text)
{
    pendingSearch_ = text;
    QPointer<PrinterHistoryScreen> self(this);
    // Each keystroke replaces the timer of the one before, so only a pause commits: keys at 0, 200
    // and 400 ms lead to one commit at 750 ms.
    searchPause_ = Clock::instance().startTimer(kSearchPauseMs, [self] {
        if (!self)
            return;
        auto s = self->controller_->setSearch(self->pendingSearch_);
        Q_UNUSED(s);
    });
}

void PrinterHistoryScreen::showChips()
{
    statusChips_.choose(static_cast<int>(controller_->statusGroup.get()));
    const auto kind = controller_->kind.get();
    kindChips_.choose(kind ? static_cast<int>(*kind) + 1 : 0);
    printerBox_->clear();
    printerBox_->addItem(QStringLiteral("All Printers"), QString());
    for (const HistoryPrinter& p : controller_->printers.get())
        printerBox_->addItem(p.printerName && !p.printerName->isEmpty() ? *p.printerName : p.printerId, p.printerId);
    const auto id = controller_->printerId.get();
    // findData gives -1 for an id that is not among the items, for instance before the printers
    // have loaded. max turns that into 0, since index -1 would leave the box blank.
    printerBox_->setCurrentIndex(id ? std::max(0, printerBox_->findData(*id)) : 0);
    timeBox_->setCurrentIndex(static_cast<int>(controller_->timeRange.get()));
    clearSearch_->setVisible(!controller_->search.get().isEmpty());
    const bool filtered = controller_->isFiltered();
    clear_->setEnabled(filtered);
    clear_->setStyleSheet(filtered ? QStringLiteral("QPushButton { color: #263238; font-weight: 600; font-size: 14px; }")
                                   : QStringLiteral("QPushButton { color: #BDBDBD; font-size: 14px; }"));
}

QWidget* PrinterHistoryScreen::header() { return logs::columnTitles(QStringLiteral("printer-history-header"), kHistColumns); }

void PrinterHistoryScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Goes on only when the layout switch reports a change. The rows have to be rebuilt then,
    // because row() makes either a card or a line of columns.
    if (!layout_.changed(this))
        return;
    placeFilters(layout_.phone());
    showList();
}

QCoro::Task<> PrinterHistoryScreen::showDetail(QPointer<PrinterHistoryScreen> self, PrintJobSummary job)
{
    // The coroutine waits for a dialog and can outlast the screen, so it is static and tests
    // `self` before and after. The job comes by value, since the list may be rebuilt meanwhile.
    if (!self)
        co_return;
    const bool reprinted = co_await showPrintJobDetailDialog(self, job, self->reprintOn_);
    if (!reprinted || !self)
        co_return;
    // The reprint is listed once it has finished; the next load after it shows it.
    co_await self->controller_->refreshList();
}

QWidget* PrinterHistoryScreen::row(const PrintJobSummary& job)
{
    // rows() finds the list's rows by this name prefix, so the two have to change together.
    QPushButton* rowWidget = logs::listRow(QStringLiteral("history-row-") + job.jobId);
    QPointer<PrinterHistoryScreen> self(this);
    // The job is captured by value because a refresh replaces the vector that the reference points
    // into.
    connect(rowWidget, &QPushButton::clicked, this, [self, job] {
        if (self) {
            auto shown = showDetail(self, job);
            Q_UNUSED(shown);
        }
    });
    const QString kind = labelOf(printKindOf(job.printType, job.encoderName));
    const bool synced = job.syncStatus == SyncStatus::synced;
    if (logs::laidOutForPhone(this)) {
        // A phone has no room for eight columns: each job is a card of three lines.
        QVBoxLayout* card = logs::rowCard(rowWidget);
        auto* top = new QHBoxLayout;
        top->addWidget(new HistoryStatusBadge(job.status, 13), 0);
        top->addWidget(histCell(histPrinterOf(job), kHistDark, true), 1);
        top->addWidget(logs::syncStatusBadge(synced), 0);
        card->addLayout(top);
        card->addWidget(histCell(kind + QStringLiteral(" · ") + histOrderIdOf(job) + QStringLiteral(" · ") + historyPosOrderId(job)));
        card->addWidget(histCell(fmtTime(job.printedAt) + QStringLiteral(" · ") + fmtTime(std::optional<MicroDateTime>(job.createdAt)),
                             logs::LogColours::grey()));
        return rowWidget;
    }
    QHBoxLayout* line = logs::rowColumns(rowWidget);
    // The printer cell is a small column of its own, so the IP address can sit under the name;
    // without an address it holds one line.
    auto* printer = new QWidget;
    auto* printerColumn = new QVBoxLayout(printer);
    printerColumn->setContentsMargins(0, 0, 0, 0);
    printerColumn->setSpacing(0);
    printerColumn->addWidget(histCell(histPrinterOf(job), kHistDark, true));
    if (job.printerIp && !job.printerIp->isEmpty()) {
        QLabel* ip = histCell(*job.printerIp, logs::LogColours::grey());
        QFont f = ip->font();
        f.setPixelSize(11);
        ip->setFont(f);
        printerColumn->addWidget(ip);
    }
    line->addWidget(printer, kHistColumns[0].width);
    line->addWidget(histCell(histOrderIdOf(job)), kHistColumns[1].width);
    line->addWidget(histCell(historyPosOrderId(job)), kHistColumns[2].width);
    line->addWidget(histCell(kind), kHistColumns[3].width);
    line->addWidget(new HistoryStatusBadge(job.status, 13), kHistColumns[4].width);
    line->addWidget(histCell(fmtTime(job.printedAt)), kHistColumns[5].width);
    line->addWidget(histCell(fmtTime(std::optional<MicroDateTime>(job.createdAt))), kHistColumns[6].width);
    line->addWidget(logs::syncStatusBadge(synced), kHistColumns[7].width);
    return rowWidget;
}

void PrinterHistoryScreen::showList()
{
    const auto& jobs = controller_->jobs.get();
    const bool loading = controller_->loading.get();
    logs::showReloading(reload_, loading);
    QString text;
    QColor colour = logs::LogColours::grey();
    // An empty list shows one text, in the order loading, error, nothing found. With rows present
    // the whole label is hidden, so a failed further page does not replace the list.
    if (jobs.empty()) {
        if (loading) {
            text = QStringLiteral("Loading…");
        } else if (controller_->error.get()) {
            text = *controller_->error.get();
            colour = logs::LogColours::red();
        } else {
            text = controller_->isFiltered() ? QStringLiteral("No print jobs match these filters.") : QStringLiteral("No print jobs yet.");
        }
    }
    empty_->setText(text);
    empty_->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(colour.name()));
    empty_->setVisible(jobs.empty());
    scroll_->setVisible(!jobs.empty());
    // The titles belong to the column layout, so they are hidden above phone cards and above an
    // empty list.
    header_->setVisible(!jobs.empty() && !logs::laidOutForPhone(this));

    // The column is emptied, trailing stretch included, and rebuilt on each pass; the stretch
    // added at the end keeps a short list at the top.
    logs::clearListColumn(listColumn_);
    for (const PrintJobSummary& job : jobs)
        listColumn_->addWidget(row(job));
    logs::PagedListEnd end;
    if (!jobs.empty())
        end = logs::addPagedListEnd(listColumn_, controller_->loadingMore.get(), controller_->hasMore.get(), QStringLiteral("%1 job(s)").arg(jobs.size()),
                              {QStringLiteral("history-load-more"), QStringLiteral("printer-history-footer"), QString()}, this,
                              [this] { auto m = controller_->loadMore(); Q_UNUSED(m); });
    // The previous footer and button went with the cleared column, so both pointers are replaced
    // on each pass, also when there are no jobs. footerText reads them later.
    footer_ = end.footer;
    more_ = end.more;
    listColumn_->addStretch(1);
    clear_->setEnabled(controller_->isFiltered());
}

QList<QWidget*> PrinterHistoryScreen::rows() const
{
    QList<QWidget*> out;
    // Stretches have no widget, and the footer and load-more button have other names, so only job
    // rows pass, in the order shown.
    for (int i = 0; i < listColumn_->count(); ++i)
        if (QWidget* w = listColumn_->itemAt(i)->widget(); w && w->objectName().startsWith(QLatin1String("history-row-")))
            out << w;
    return out;
}

// isHidden tells whether the label itself was hidden, so the answer is right even while the screen
// as a whole is not shown.
QString PrinterHistoryScreen::emptyText() const { return empty_->isHidden() ? QString() : empty_->text(); }

QString PrinterHistoryScreen::footerText() const
{
    if (more_)
        return more_->text();
    return footer_ ? footer_->text() : QString();
}

}  // namespace tabrune::printlog
