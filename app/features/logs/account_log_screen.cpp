/*
 * Shows the recorded account events as a filtered, paged table and opens a detail dialog for a
 * tapped row. The controller holds the filters, the rows read so far and the loading flags. It
 * reads pages from the log service and emits changed(), and the screen answers by building its
 * list anew from that state. Chips, search field and buttons do not touch the list themselves:
 * they call the controller, which starts a fresh first page. A generation counter ties each read
 * to the filters it was started with, so an answer overtaken by a newer load is dropped.
 */
#include "features/logs/account_log_screen.h"
#include "shared/ui/scroll_area.h"

#include "core/time/clock.h"
#include "data/accounts/account_log_service.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/cart/menu_list_controller.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/dialog_route.h"
#include "shared/widgets/log_widgets.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace tabrune::logs {

using records::logs::AccountLog;
using records::logs::AccountLogSource;
using records::logs::AccountLogType;

namespace account_log_impl {

// Stretch per column, shared by the header and the rows so that their cells line up. They add up
// to 20: in a table 860 wide, less 16 of margins, a weight of 3 gets about 127 px before the gaps.
// These weights, the titles and the cells added in row() must keep the same count and order.
const int kWeights[] = {3, 2, 2, 3, 3, 2, 3, 2};
constexpr int kTableMinWidth = 860;
const char* const kTitles[] = {"Account", "Type", "Amount", "Balance Due", "Status", "Employee", "Created At", "Sync"};

// Stands in for an empty value, so a cell or a detail line is not left blank.
QString dash(const QString& v) { return v.isEmpty() ? QStringLiteral("—") : v; }

QLabel* cellText(const QString& text, bool bold = false, const QString& colour = QStringLiteral("#212121"))
{
    auto* l = new QLabel(text);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    // An explicit minimum of 1 overrides the label's own size hint. Without it a long word could
    // widen its cell in one row and push that row's columns out of line with the header.
    l->setMinimumWidth(1);
    l->setMaximumHeight(40);
    l->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;%2").arg(colour, bold ? QStringLiteral(" font-weight: bold;") : QString()));
    return l;
}

QWidget* spinner()
{
    auto* ring = new QProgressBar;
    // An empty range makes Qt draw a moving busy bar instead of a percentage.
    ring->setRange(0, 0);
    ring->setTextVisible(false);
    ring->setFixedSize(120, 6);
    return ring;
}

// A row that reacts to a tap.
class TapRow : public QFrame {
public:
    // The callback may be empty; a tap then does nothing.
    explicit TapRow(std::function<void()> onTap) : onTap_(std::move(onTap)) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that is dragged off the row before the release does not count as a tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

// Turns one JSON value of the event's detail into display text. Null and the empty string both
// give a dash. With `limit` set a number goes through `money`, while a limit stored as text is
// shown as it stands.
QString valueText(const nlohmann::ordered_json& v, bool limit, const std::function<QString(double)>& money)
{
    if (v.is_null())
        return QStringLiteral("—");
    if (limit && v.is_number())
        return money(v.get<double>());
    if (v.is_string())
        return dash(QString::fromStdString(v.get<std::string>()));
    // What is left, such as numbers, booleans, lists and objects, is shown as JSON text: true
    // gives "true" and 12 gives "12".
    return dash(QString::fromStdString(v.dump()));
}

}  // namespace account_log_impl

using namespace account_log_impl;

// ---- controller -------------------------------------------------------------------------

QCoro::Task<> AccountLogController::load()
{
    // The controller may be destroyed while the read is under way, so after the wait this pointer
    // is tested before any member is touched.
    const QPointer<AccountLogController> self(this);
    // Raising the counter makes all earlier reads stale. If a search runs as generation 4 and a
    // chip starts generation 5, the answer to 4 finds 5 in the member and leaves without changing
    // anything, even if it arrives last.
    const int generation = ++generation_;
    loading = true;
    // An overtaken loadMore() returns without clearing its own flag, so it is cleared here;
    // otherwise later pages would stay blocked.
    loadingMore = false;
    // The old rows stay in `logs` until the new page arrives, so a reload keeps them on screen
    // instead of emptying the list.
    Q_EMIT changed();
    data::AccountLogService log = log_;  // a copy in this frame: the read may outlive the owner
    auto reading = log.recent(search, type, 0);
    std::vector<AccountLog> page = co_await std::move(reading);
    if (!self || generation != generation_)
        co_return;
    logs = std::move(page);
    // A full page means there may be more. When the log ends exactly on a page boundary, one more
    // read returns no rows and loadMore() then turns this off.
    hasMore = int(logs.size()) == kPage;
    loading = false;
    Q_EMIT changed();
}

// Appends the next page. It may be called freely, from scrolling as well as from the list's end:
// it does nothing when the last page was short, or while a first page or another further page is
// being read.
QCoro::Task<> AccountLogController::loadMore()
{
    if (!hasMore || loading || loadingMore)
        co_return;
    const QPointer<AccountLogController> self(this);
    // Takes the current generation without raising it: a further page belongs to the load that is
    // in force, and a new load() makes it stale.
    const int generation = generation_;
    loadingMore = true;
    Q_EMIT changed();
    data::AccountLogService log = log_;  // a copy in this frame: the read may outlive the owner
    // The number of rows already held is where the next page begins.
    auto reading = log.recent(search, type, int(logs.size()));
    std::vector<AccountLog> page = co_await std::move(reading);
    // Rows read for the former filters must not be appended to the new list. The flags are left
    // alone here because the newer load() has already set them.
    if (!self || generation != generation_)
        co_return;
    hasMore = int(page.size()) == kPage;
    for (auto& entry : page)
        logs.push_back(std::move(entry));
    loadingMore = false;
    Q_EMIT changed();
}

QCoro::Task<> AccountLogController::setSearch(QString text)
{
    // Spaces at the ends do not count: typing a blank after "Ann" compares equal and starts no
    // read.
    const QString trimmed = text.trimmed();
    if (trimmed == search)
        co_return;
    search = trimmed;
    auto loading = load();
    // No member is used after this wait, so unlike load() this needs no check that the controller
    // still exists.
    co_await std::move(loading);
}

// Choosing the chip already in force starts no read. An empty `next` stands for all types.
QCoro::Task<> AccountLogController::setType(std::optional<AccountLogType> next)
{
    if (next == type)
        co_return;
    type = next;
    auto loading = load();
    co_await std::move(loading);
}

// Resets both filters before a single load. Going through setType() and setSearch() would start
// two reads, the first of them for a half-cleared filter.
QCoro::Task<> AccountLogController::clearFilters()
{
    type.reset();
    search.clear();
    auto loading = load();
    co_await std::move(loading);
}

// ---- screen -----------------------------------------------------------------------------

QString AccountLogScreen::statusText(const AccountLog& e)
{
    // A missing status and an empty one are treated alike. "active" to "blocked" reads "active →
    // blocked", a status before without one after reads "active → —", and a status after alone
    // stands by itself, with a note if the remark is exactly "Auto-approved".
    const QString before = e.statusBefore.value_or(QString());
    const QString after = e.statusAfter.value_or(QString());
    if (before.isEmpty() && after.isEmpty())
        return QStringLiteral("—");
    if (!before.isEmpty())
        return before + QStringLiteral(" → ") + dash(after);
    return e.remark.value_or(QString()) == QLatin1String("Auto-approved") ? after + QStringLiteral(" (Auto-approved)") : after;
}

QString AccountLogScreen::employeeText(const AccountLog& e)
{
    // An event from the admin source shows this fixed text even when it carries an employee name.
    return e.source == AccountLogSource::admin ? QStringLiteral("Admin Panel") : dash(e.employeeName);
}

// Makes a label of a camel-case key by putting a blank before each capital and raising the first
// letter: "phoneNumber" becomes "Phone Number".
QString AccountLogScreen::readableKey(const QString& key)
{
    // The general rule would give "Gst Number" and "Isd Code", so the two keys with abbreviations
    // are answered first.
    if (key == QLatin1String("gstNumber"))
        return QStringLiteral("GST Number");
    if (key == QLatin1String("isdCode"))
        return QStringLiteral("ISD Code");
    QString out;
    for (const QChar c : key) {
        if (c.isUpper())
            out += QLatin1Char(' ');
        out += c;
    }
    if (!out.isEmpty())
        out[0] = out[0].toUpper();
    return out;
}

// Two decimals behind the currency symbol. The symbol is asked for at each call, so a changed one
// shows at the next rebuild; without a symbol function the bare number is shown.
QString AccountLogScreen::money(double amount) const
{
    return (currencySymbol_ ? currencySymbol_() : QString()) + money::fixed(amount, 2, money::Rounding::decimal);
}

// Without a service passed in, the controller gets one over the shared database helper. A given
// service is copied and need not outlive this constructor.
AccountLogScreen::AccountLogScreen(data::AccountLogService* log, std::function<QString()> currencySymbol, QWidget* parent)
    : QWidget(parent), controller_(log ? *log : data::AccountLogService(DatabaseHelper::instance())),
      currencySymbol_(std::move(currencySymbol))
{
    setObjectName(QStringLiteral("accountLog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 4, 12, 8);
    column->setSpacing(8);
    const QPointer<AccountLogScreen> self(this);

    // Header bar: the reload button at its right end.
    auto* header = new QHBoxLayout;
    header->addStretch(1);
    reload_ = reloadButton(QStringLiteral("accountLogReload"));
    connect(reload_, &QToolButton::clicked, this, [self] {
        if (self) {
            // The task starts running at the call and goes on after this handle is dropped. Its
            // result reaches the screen through changed(), so there is nothing to wait for here or
            // at the other places that discard a task.
            auto loading = self->controller_.load();
            Q_UNUSED(loading);
        }
    });
    header->addWidget(reload_);
    column->addLayout(header);

    // The type chips, moved sideways by a finger on a narrow screen.
    QHBoxLayout* chipRow = nullptr;
    column->addWidget(sidewaysChipRow(&chipRow, 48, true));
    // The order matters: rebuild() uses a type's position here as the index of the chip to mark.
    // The empty entry comes first and means no type filter.
    chipKinds_ = {std::nullopt,           AccountLogType::created, AccountLogType::edited,      AccountLogType::statusChanged,
                  AccountLogType::charge, AccountLogType::payment, AccountLogType::clearBalance};
    for (const auto& kind : chipKinds_)
        chipRow->addWidget(chips_.add(kind ? records::labelText(*kind) : QStringLiteral("All Types"),
                                      QStringLiteral("accountLogChip-") + (kind ? records::wireText(*kind) : QStringLiteral("ALL")), this,
                                      [self, kind] {
                                          if (self) {
                                              auto filtering = self->controller_.setType(kind);
                                              Q_UNUSED(filtering);
                                          }
                                      }));
    chipRow->addStretch(1);

    // The search field, a space and "Clear".
    auto* searchRow = new QHBoxLayout;
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("account-log-search"));
    search_->setPlaceholderText(QStringLiteral("Search account name"));
    search_->setMinimumHeight(44);
    // The clear action, behind the text while a search is in force, empties the field and searches
    // for everything.
    clearSearch_ = addSearchIcons(search_, QString(), 20);
    connect(clearSearch_, &QAction::triggered, this, [this] {
        debounce_.reset();
        // Clearing the field would otherwise emit textChanged, whose handler below would start the
        // same search a second time.
        const QSignalBlocker quiet(search_);
        search_->clear();
        auto searching = controller_.setSearch(QString());
        Q_UNUSED(searching);
    });
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid #D0D0D0; border-radius: 8px; padding: 0 8px; font-size: 15px; }"));
    connect(search_, &QLineEdit::textEdited, this, [this] { searchEdited(); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { searchSubmitted(); });
    // A field emptied by hand searches for everything at once.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Runs only while a search is in force. Once the controller's search is empty, an empty
        // field asks for nothing.
        if (text.isEmpty() && !controller_.search.isEmpty())
            searchSubmitted();
    });
    searchRow->addWidget(search_, 2);
    searchRow->addStretch(2);
    clear_ = new QPushButton(QStringLiteral("✕  Clear"));
    clear_->setObjectName(QStringLiteral("accountLogClear"));
    clear_->setMinimumHeight(44);
    clear_->setCursor(Qt::PointingHandCursor);
    clear_->setStyleSheet(QStringLiteral("QPushButton { border: none; font-size: 15px; color: %1; padding: 0 10px; }"
                                         " QPushButton:disabled { color: #BDBDBD; }")
                              .arg(AppColor::mainColor().name()));
    connect(clear_, &QPushButton::clicked, this, [this] { clearTap(); });
    searchRow->addWidget(clear_);
    column->addLayout(searchRow);

    // The header row of the list.
    header_ = new QFrame;
    header_->setObjectName(QStringLiteral("accountLogHeader"));
    header_->setStyleSheet(QStringLiteral("#accountLogHeader { background: #263238; border-radius: 6px; }"));
    auto* headRow = new QHBoxLayout(header_);
    headRow->setContentsMargins(8, 8, 8, 8);
    // The header's side margins equal those of row(), which together with the shared weights keeps
    // titles above their cells.
    for (int i = 0; i < 8; ++i)
        headRow->addWidget(cellText(QString::fromLatin1(kTitles[i]), true, QStringLiteral("white")), kWeights[i]);
    // The header and the list form a table of one width; on a narrow screen it scrolls sideways.
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("accountLogTable"));
    table->setMinimumWidth(kTableMinWidth);
    auto* tableColumn = new QVBoxLayout(table);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->setSpacing(0);
    tableColumn->addWidget(header_);

    scroll_ = verticalScrollArea();
    auto* content = new QWidget;
    list_ = new QVBoxLayout(content);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    // The layout is already set on the content at this point, as QScrollArea requires of a widget
    // it is given.
    scroll_->setWidget(content);
    QScroller::grabGesture(scroll_->viewport(), QScroller::LeftMouseButtonGesture);
    tableColumn->addWidget(scroll_, 1);
    auto* sideways = new QScrollArea;
    sideways->setObjectName(QStringLiteral("accountLogSideways"));
    sideways->setWidget(table);
    // The table grows with a wide window but does not shrink below its minimum width. In a view
    // 600 px wide, a table of 860 leaves 260 px to scroll sideways.
    sideways->setWidgetResizable(true);
    sideways->setFrameShape(QFrame::NoFrame);
    // Up and down movement belongs to the inner area alone, which keeps the header row in place
    // while the rows move.
    sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideways->setStyleSheet(QStringLiteral("#accountLogSideways, #accountLogSideways > QWidget > QWidget { background: transparent; }"));
    column->addWidget(sideways, 1);
    // May fire repeatedly while the end is in view; loadMore() ignores the calls it cannot use.
    logs::loadMoreNearTheEnd(scroll_, this, [this] {
        auto more = controller_.loadMore();
        Q_UNUSED(more);
    });

    connect(&controller_, &AccountLogController::changed, this, [this] { rebuild(); });
    rebuild();
    // The first read waits for the event loop, so it starts after construction has finished, with
    // the changed() connection in place.
    QTimer::singleShot(0, this, [self] {
        if (self) {
            auto loading = self->controller_.load();
            Q_UNUSED(loading);
        }
    });
}

AccountLogScreen::~AccountLogScreen() = default;

void AccountLogScreen::searchEdited()
{
    const QPointer<AccountLogScreen> self(this);
    // Each edit replaces the timer held before, so the search runs once typing has paused for the
    // delay. The text is read when the timer fires, not when it is started.
    debounce_ = Clock::instance().startTimer(kSearchDelayMs, [self] {
        if (!self)
            return;
        auto searching = self->controller_.setSearch(self->search_->text());
        Q_UNUSED(searching);
    });
}

void AccountLogScreen::searchSubmitted()
{
    // Enter searches at once, so the delayed search still waiting is dropped.
    debounce_.reset();
    auto searching = controller_.setSearch(search_->text());
    Q_UNUSED(searching);
}

void AccountLogScreen::clearTap()
{
    // A search still waiting would otherwise run after the filters were cleared and bring the old
    // text back into force.
    debounce_.reset();
    // Keeps textChanged from starting a search of its own, so clearFilters() does the only read.
    const QSignalBlocker quiet(search_);
    search_->clear();
    auto clearing = controller_.clearFilters();
    Q_UNUSED(clearing);
}

// Builds the whole list anew from the controller's state at each changed(). It only reads that
// state; changing it here through the controller would lead straight back into this method.
void AccountLogScreen::rebuild()
{
    const AccountLogController& c = controller_;
    // The distance from the start is the chip's index: no type gives 0, charge gives 4.
    chips_.choose(std::find(chipKinds_.begin(), chipKinds_.end(), c.type) - chipKinds_.begin());
    showReloading(reload_, c.loading);  // a small ring in its place while the first page loads
    clear_->setEnabled(c.isFiltered());
    clearSearch_->setVisible(!c.search.isEmpty());
    for (int i = 0; i < list_->count(); ++i)
        if (QWidget* w = list_->itemAt(i)->widget())
            w->hide();  // gone at once; deleted once the event loop runs
    clearListColumn(list_);
    const bool empty = c.logs.empty();
    header_->setVisible(!empty);
    // Without rows there are no columns to keep: the note or the spinner sits in the middle of
    // the window, not of a table wider than a phone.
    if (QWidget* table = header_->parentWidget())
        table->setMinimumWidth(empty ? 0 : kTableMinWidth);
    // Must come before the test for an empty list alone, or the first load would claim that there
    // is no activity. When rows are present, only the reload button shows that a load is running.
    if (c.loading && empty) {
        list_->addStretch(1);
        list_->addWidget(spinner(), 0, Qt::AlignCenter);
        list_->addStretch(1);
        return;
    }
    if (empty) {
        auto* none = new QLabel(c.isFiltered() ? QStringLiteral("No account activity matches these filters.")
                                               : QStringLiteral("No account activity yet."));
        none->setObjectName(QStringLiteral("accountLogEmpty"));
        none->setStyleSheet(QStringLiteral("color: #757575; font-size: 16px;"));
        list_->addStretch(1);
        list_->addWidget(none, 0, Qt::AlignCenter);
        list_->addStretch(1);
        return;
    }
    for (const AccountLog& entry : c.logs)
        list_->addWidget(row(entry));
    const QPointer<AccountLogScreen> self(this);
    // The figure counts the rows read so far, not all the events in the log, so it grows with each
    // page.
    addPagedListEnd(list_, c.loadingMore, c.hasMore, QStringLiteral("%1 event(s)").arg(c.logs.size()),
                    {QStringLiteral("accountLogMore"), QStringLiteral("accountLogFooter"), QString()}, this, [self] {
                        if (self) {
                            auto more = self->controller_.loadMore();
                            Q_UNUSED(more);
                        }
                    });
    list_->addStretch(1);
}

QWidget* AccountLogScreen::row(const AccountLog& entry)
{
    const QPointer<AccountLogScreen> self(this);
    // The tap handler keeps its own copy, because the controller's rows are replaced or moved when
    // a page arrives, which would leave a reference dangling.
    const AccountLog copy = entry;
    auto* frame = new TapRow([self, copy] {
        if (self)
            showAccountLogDetailDialog(self, copy, [self](double v) { return self ? self->money(v) : QString::number(v, 'f', 2); });
    });
    frame->setObjectName(QStringLiteral("account-log-row-") + entry.logId);
    frame->setStyleSheet(QStringLiteral("#%1 { background: white; border-bottom: 1px solid #E0E0E0; }").arg(frame->objectName()));
    auto* r = new QHBoxLayout(frame);
    r->setContentsMargins(8, 8, 8, 8);
    auto* account = new QVBoxLayout;
    account->setSpacing(2);
    QLabel* name = elidedLabel(dash(entry.accountName), QColor(0x21, 0x21, 0x21), true);
    account->addWidget(name);
    // Absent and empty order numbers both fail this test, so the dereference below has a value.
    if (!entry.orderNumber.value_or(QString()).isEmpty()) {
        auto* order = new QLabel(QStringLiteral("Order ") + *entry.orderNumber);
        order->setAlignment(Qt::AlignCenter);
        order->setStyleSheet(QStringLiteral("font-size: 11px; color: #9E9E9E;"));
        account->addWidget(order);
    }
    r->addLayout(account, kWeights[0]);
    r->addWidget(cellText(records::labelText(entry.logType)), kWeights[1]);
    r->addWidget(cellText(entry.amount ? money(*entry.amount) : QStringLiteral("—")), kWeights[2]);
    // One recorded balance is enough to show the pair. The missing one counts as 0 in this cell,
    // while the detail dialog shows a dash for it.
    const bool balances = entry.balanceBefore || entry.balanceAfter;
    r->addWidget(cellText(balances ? money(entry.balanceBefore.value_or(0)) + QStringLiteral(" → ") + money(entry.balanceAfter.value_or(0))
                                   : QStringLiteral("—")),
                 kWeights[3]);
    r->addWidget(cellText(statusText(entry)), kWeights[4]);
    r->addWidget(cellText(employeeText(entry)), kWeights[5]);
    r->addWidget(cellText(logTime(entry.createdAt)), kWeights[6]);
    r->addWidget(syncStatusBadge(entry.syncStatus == records::logs::AccountLogSyncStatus::synced), kWeights[7]);
    return frame;
}

// Builds the dialog for one event. All texts are made during this call, so neither the entry nor
// `money` is kept, and an open dialog does not follow later changes. Fields without a value are
// mostly left out, while the basic ones show a dash.
DialogRoute* AccountLogScreen::showAccountLogDetailDialog(QWidget* context, const AccountLog& e, std::function<QString(double)> money)
{
    QWidget* window = context->window();
    QVBoxLayout* column = nullptr;
    QFrame* panel = logDetailPanel(window, QStringLiteral("accountLogDetail"), Qt::white, &column);
    // Appended to the panel's existing style, since setting the new rule alone would discard what
    // logDetailPanel() gave it.
    panel->setStyleSheet(panel->styleSheet() + QStringLiteral(" QFrame#accountLogDetail { border-radius: 12px; }"));
    // The dark header with the title and the close mark.
    auto* head = new QFrame;
    head->setObjectName(QStringLiteral("accountLogDetailHead"));
    head->setStyleSheet(QStringLiteral("#accountLogDetailHead { background: #263238; border-top-left-radius: 12px; border-top-right-radius: 12px; }"));
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(16, 8, 8, 8);
    QLabel* title = elidedLabel(records::labelText(e.logType) + QStringLiteral(" · ") + dash(e.accountName), Qt::white, true, Qt::AlignLeft | Qt::AlignVCenter);
    title->setObjectName(QStringLiteral("accountLogDetailTitle"));
    headRow->addWidget(title, 1);
    auto* close = new QToolButton;
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Close"));
    close->setMinimumSize(44, 44);
    close->setStyleSheet(QStringLiteral("QToolButton { border: none; color: white; font-size: 20px; }"));
    headRow->addWidget(close);
    column->addWidget(head);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: white; }"));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("accountLogDetailBody"));
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(16, 12, 16, 16);
    rows->setSpacing(6);
    // The object names here and in `line` are made from the visible text, so rewording a heading
    // or label also changes the name by which its widget can be found.
    const auto section = [rows](const QString& heading) {
        auto* h = new QLabel(heading);
        h->setObjectName(QStringLiteral("section-") + heading);
        h->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: #212121; padding-top: 8px;"));
        rows->addWidget(h);
    };
    const auto line = [rows](const QString& label, const QString& value) {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("field-") + label);
        auto* r = new QHBoxLayout(w);
        r->setContentsMargins(0, 0, 0, 0);
        auto* l = new QLabel(label);
        l->setWordWrap(true);
        l->setStyleSheet(QStringLiteral("font-size: 14px; color: #757575;"));
        auto* v = new QLabel(value);
        v->setObjectName(QStringLiteral("value"));
        v->setWordWrap(true);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        v->setStyleSheet(QStringLiteral("font-size: 14px; color: #212121;"));
        r->addWidget(l, 4);
        r->addWidget(v, 6);
        rows->addWidget(w);
    };
    // Folds an absent text into an empty one, so each optional field below needs a single test.
    const auto text = [](const records::Text& t) { return t.value_or(QString()); };
    section(QStringLiteral("Event"));
    line(QStringLiteral("Type"), records::labelText(e.logType));
    line(QStringLiteral("Source"), records::wireText(e.source));
    line(QStringLiteral("Account"), dash(e.accountName));
    line(QStringLiteral("Account Id"), dash(e.accountId));
    if (!text(e.orderNumber).isEmpty())
        line(QStringLiteral("Order"), text(e.orderNumber));
    if (!text(e.localOrderId).isEmpty())
        line(QStringLiteral("Order Id"), text(e.localOrderId));
    QStringList payment;
    // Only the parts that are present are joined: "Other" and "Voucher" give "Other - Voucher",
    // and one alone stands without the separator.
    for (const QString& p : {text(e.paymentType), text(e.otherPaymentType)})
        if (!p.isEmpty())
            payment << p;
    if (!payment.isEmpty())
        line(QStringLiteral("Payment"), payment.join(QStringLiteral(" - ")));
    if (e.amount)
        line(QStringLiteral("Amount"), money(*e.amount));
    // Both lines appear as soon as either balance is known, so a missing side is visible as a
    // dash.
    if (e.balanceBefore || e.balanceAfter) {
        line(QStringLiteral("Balance Due Before"), e.balanceBefore ? money(*e.balanceBefore) : QStringLiteral("—"));
        line(QStringLiteral("Balance Due After"), e.balanceAfter ? money(*e.balanceAfter) : QStringLiteral("—"));
    }
    if (e.creditLimit)
        line(QStringLiteral("Credit Limit"), money(*e.creditLimit));
    if (!text(e.statusBefore).isEmpty())
        line(QStringLiteral("Status Before"), text(e.statusBefore));
    if (!text(e.statusAfter).isEmpty())
        line(QStringLiteral("Status After"), text(e.statusAfter));
    if (!text(e.localAccountTransactionId).isEmpty())
        line(QStringLiteral("Transaction Id"), text(e.localAccountTransactionId));
    if (!text(e.remark).isEmpty())
        line(QStringLiteral("Remark"), text(e.remark));
    if (e.logType == AccountLogType::created || e.logType == AccountLogType::edited) {
        const std::optional<records::Json> detail = e.detailMap();
        // No detail, something other than an object, or an empty object adds no section, which
        // avoids a heading with nothing under it.
        if (detail && detail->is_object() && !detail->empty()) {
            section(e.logType == AccountLogType::created ? QStringLiteral("Profile") : QStringLiteral("Changes"));
            for (const auto& [key, value] : detail->items()) {
                // Only the value under this key is an amount of money; other numbers are shown as
                // written.
                const bool limit = key == "limit";
                QString shown;
                // An object with both "from" and "to" is a change, anything else a plain value.
                // With "$" as the symbol, a limit going from 500 to 800 reads "$500.00 → $800.00",
                // and a plain limit of 500 reads "$500.00".
                if (value.is_object() && value.contains("from") && value.contains("to"))
                    shown = valueText(value["from"], limit, money) + QStringLiteral(" → ") + valueText(value["to"], limit, money);
                else
                    shown = valueText(value, limit, money);
                line(readableKey(QString::fromStdString(key)), shown);
            }
        }
    }
    section(QStringLiteral("Recorded"));
    line(QStringLiteral("Employee"), employeeText(e));
    line(QStringLiteral("Device"), dash(e.deviceName));
    line(QStringLiteral("Created At"), logTime(e.createdAt));
    line(QStringLiteral("Sync Status"), e.syncStatus == records::logs::AccountLogSyncStatus::synced ? QStringLiteral("Synced") : QStringLiteral("Pending"));
    line(QStringLiteral("Log Id"), e.logId);
    rows->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    DialogRoute::Options options;
    options.barrierDismissible = true;
    // The panel is nearly the phone's width: the route's usual side margin would push it off the edge.
    options.insetHorizontal = 12;
    DialogRoute* route = DialogRoute::open(context, panel, options);
    QPointer<DialogRoute> guard(route);
    // Connected only now because the route does not exist when the button is made. The route is
    // also the connection's context, so the connection ends with it.
    QObject::connect(close, &QToolButton::clicked, route, [guard] {
        if (guard)
            guard->dismiss();
    });
    return route;
}

}  // namespace tabrune::logs
