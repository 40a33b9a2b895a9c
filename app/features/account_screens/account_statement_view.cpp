/*
 * Builds the on-screen statement of an account: range chips, a list of entries with the newest
 * first, and a closing row. load() fetches the entries and the locally held order items, stores
 * them and calls rebuild(), which picks the waiting page or the list and leaves the rows to
 * buildRows(). Paging, a change between narrow and wide, and opening a row run buildRows() again
 * from the stored state instead of patching widgets. Opening a charge adds itemsPanel(), which
 * starts awaitOrder() when the items are not at hand. Waits can outlast the view, so coroutines
 * hold a QPointer or copy what they need first.
 */
#include "features/account_screens/account_statement_view.h"

#include "core/time/clock.h"
#include "shared/order_json/cart_line.h"
#include "domain/entities/account/account_rules.h"
#include "domain/entities/record/json_field_text.h"
#include "features/account_screens/account_order_detail_service.h"
#include "features/account_screens/account_view_text.h"
#include "features/bill/account_ticket_builder.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/layouts.h"
#include "shared/ui/scroll_area.h"
#include "shared/ui/toasts.h"
#include "shared/widgets/log_widgets.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScroller>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace tabrune::account_screens {

using data::AccountStatement;
using data::AccountStatementEntry;
using data::AccountStatementKind;
using data::AccountStatementService;

namespace statement_view_impl {

// Leaves room for the 40-pixel print button. Rows without a button reserve the same width, so the
// columns before it stay in line.
constexpr int kPrintColumn = 52;
constexpr int kNarrowWidth = 560;  // below: two columns per row (a phone)
// A statement with 250 entries shows 100 rows, then 200, then 250 as the user scrolls towards the
// end.
constexpr int kPage = 100;  // entry rows built at a time
const QString kGreen = QStringLiteral("#2E7D32");
const QString kCouldNotLoad = QStringLiteral("Couldn't load this order. Check the connection.");
const QString kNoItems = QStringLiteral("No items recorded for this order");

// The six cells of a row: date 12, details 43, charges 11, payments 11, balance 12 (shares of
// the width) and the 52-wide print cell; gaps of 8 before details, charges and payments, 20
// before the balance.
QHBoxLayout* cells(const std::array<QWidget*, 6>& cell)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 0, 8, 0);
    row->setSpacing(0);
    // In a row 1000 wide the margins take 20, the gaps 44 and the print cell 52. The remaining 884
    // pixels are shared by weights that total 89, so the details get about 427 and the date about
    // 119.
    static constexpr std::array<int, 5> weights{12, 43, 11, 11, 12};
    static constexpr std::array<int, 5> gaps{0, 8, 8, 8, 20};
    for (std::size_t i = 0; i < 5; ++i) {
        if (gaps[i] > 0)
            row->addSpacing(gaps[i]);
        // A null cell still takes its share of the width as an empty widget, so the columns after
        // it do not shift.
        QWidget* w = cell[i] ? cell[i] : new QWidget;
        // Ignored makes the layout disregard the widget's own size hint, so the weights alone set
        // the widths. Otherwise a long text would widen its column in one row and break the line
        // with the titles.
        w->setSizePolicy(QSizePolicy::Ignored, w->sizePolicy().verticalPolicy());
        w->setMinimumWidth(0);
        row->addWidget(w, weights[i]);
    }
    QWidget* print = cell[5] ? cell[5] : new QWidget;
    auto* box = new QWidget;
    box->setFixedWidth(kPrintColumn);
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(0, 0, 0, 0);
    boxRow->addStretch(1);
    boxRow->addWidget(print);
    row->addWidget(box);
    return row;
}

QLabel* text(const QString& value, const QString& style, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter,
             const QString& name = {});

// A row on a phone: the date, the details taking the rest, the figures one above the other at
// the right, and the print cell.
QHBoxLayout* narrowRow(QWidget* date, QWidget* details, std::initializer_list<QWidget*> figures, QWidget* print)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(10, 8, 6, 8);
    row->setSpacing(8);
    // A fixed date width starts the details at the same place in each narrow row: 10 margin + 88
    // date + 8 spacing = 106, the left margin itemsPanel() uses for its lines.
    date->setFixedWidth(88);
    row->addWidget(date, 0, Qt::AlignTop);
    details->setSizePolicy(QSizePolicy::Ignored, details->sizePolicy().verticalPolicy());
    row->addWidget(details, 1);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    for (QWidget* figure : figures) {
        // A figure can be a single label or, for the balance, a widget holding several. Only a
        // label has a text alignment to set.
        if (auto* label = qobject_cast<QLabel*>(figure))
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        column->addWidget(figure, 0, Qt::AlignRight);
    }
    row->addLayout(column);
    // The closing row has no print button. The space the button would take is kept free, so its
    // figures end near the same edge as those of the rows above.
    if (print)
        row->addWidget(print, 0, Qt::AlignVCenter);
    else
        row->addSpacing(40);
    return row;
}

QLabel* text(const QString& value, const QString& style, Qt::Alignment align, const QString& name)
{
    auto* l = new QLabel(value);
    l->setStyleSheet(style);
    l->setAlignment(align);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

// A lenient number of a line map: a number, or text parsed as one, else 0.
double num(const QVariant& v) { return AccountStatementService::num(v); }

// A task that is already finished when it is returned. Print buttons use it when the view is gone,
// so run() has something to await in either case.
QCoro::Task<> nothingToDo() { co_return; }

// The print button of a row: at most one action at a time, a spinner while it runs.
class ReprintButton : public QToolButton {
public:
    ReprintButton(const QString& label, std::function<QCoro::Task<>()> action) : action_(std::move(action))
    {
        setObjectName(QStringLiteral("statementReprint"));
        setToolTip(label);
        setMinimumSize(40, 40);
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        const QColor pink = AppColor::pink();
        setIcon(QIcon(assets::tinted(assets::icon("drawer_printer"), QSize(22, 22), pink)));
        setIconSize(QSize(22, 22));
        setStyleSheet(QStringLiteral("QToolButton { color: %1; background: white; border: 1px solid rgba(%2,%3,%4,102); border-radius: 6px;"
                                     " }")
                          .arg(pink.name())
                          .arg(pink.red())
                          .arg(pink.green())
                          .arg(pink.blue()));
        spinner_ = new BusySpinner(pink, 2, this);
        // Centres the 18-pixel spinner in the 40-pixel button: (40 - 18) / 2 = 11 on each side.
        spinner_->setGeometry(11, 11, 18, 18);
        spinner_->hide();
        connect(this, &QToolButton::clicked, this, [this] {
            auto running = run();  // not awaited: `busy_` keeps a second press out
            Q_UNUSED(running);
        });
    }
    bool busy() const { return busy_; }

private:
    // The list can be rebuilt, and this button deleted with its row, while the action runs. After
    // the wait the button is therefore reached only through `self`.
    QCoro::Task<> run()
    {
        if (busy_)
            co_return;
        QPointer<ReprintButton> self(this);
        setBusy(true);
        auto acting = action_();
        co_await std::move(acting);
        if (self)
            self->setBusy(false);
    }
    // An icon size of 0 hides the printer icon while the spinner stands in its place; the icon
    // itself stays set and returns with its size.
    void setBusy(bool busy)
    {
        busy_ = busy;
        setEnabled(!busy);
        setIconSize(busy ? QSize(0, 0) : QSize(22, 22));
        spinner_->setVisible(busy);
    }

    std::function<QCoro::Task<>()> action_;
    BusySpinner* spinner_ = nullptr;
    bool busy_ = false;
};

// A row that reacts to a tap outside its buttons.
class TapRow : public QFrame {
public:
    // An empty callback makes the row inert: no hand cursor and no reaction to a tap. entryRow()
    // passes one for payments and write-offs, which have no items to open.
    explicit TapRow(std::function<void()> onTap) : onTap_(std::move(onTap))
    {
        if (onTap_)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    // Labels let mouse events pass up to the row, while an enabled button keeps its own clicks, so
    // pressing print does not open the row. A release outside the row does nothing, which lets the
    // user slide off to cancel.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

}  // namespace statement_view_impl

using namespace statement_view_impl;

// `services.statements` may be null: then nothing is loaded and the waiting page stays until
// setStatement() hands over data. Otherwise the first load starts at the very end, when the
// widgets it fills exist.
AccountStatementView::AccountStatementView(AccountStatementViewServices services, QString localAccountId, int revision,
                                           QWidget* parent)
    : QWidget(parent), services_(std::move(services)), localAccountId_(std::move(localAccountId)), revision_(revision)
{
    setObjectName(QStringLiteral("accountStatementView"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the white fill and the border would be missing. The selector by object name keeps the style
    // from spreading to child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#accountStatementView { background: white; border: 1px solid #E0E0E0; border-radius: 8px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    // The toolbar: title, range chips (scrolling sideways when narrow) and the hint.
    auto* toolbar = new QWidget;
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(12, 8, 12, 8);
    bar->setSpacing(12);
    bar->addWidget(text(QStringLiteral("STATEMENT"), QStringLiteral("font-size: 14px; font-weight: bold; color: #212121; letter-spacing: 0.8px;")));
    auto* chipScroll = new QScrollArea;
    chipScroll->setObjectName(QStringLiteral("statementChips"));
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setFixedHeight(44);
    chipScroll->setStyleSheet(QStringLiteral("QScrollArea#statementChips { background: transparent; }"));
    chipScroll->viewport()->setAutoFillBackground(false);
    QScroller::grabGesture(chipScroll->viewport(), QScroller::LeftMouseButtonGesture);  // swiped on a phone
    chipsHost_ = new QWidget;
    chipsHost_->setObjectName(QStringLiteral("statementChipRow"));
    chipsHost_->setStyleSheet(QStringLiteral("#statementChipRow { background: transparent; }"));
    auto* chips = new QHBoxLayout(chipsHost_);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    for (AccountStatementRange r : {AccountStatementRange::days15, AccountStatementRange::days30, AccountStatementRange::days90,
                                    AccountStatementRange::all}) {
        auto* chip = new QPushButton(rangeLabel(r));
        // rebuild() finds the active chip by this name, so the prefix and the use of rangeLabel()
        // must match there.
        chip->setObjectName(QStringLiteral("statementRange-") + rangeLabel(r));
        chip->setFixedHeight(36);
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, r] { chooseRange(r); });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    chipScroll->setWidget(chipsHost_);
    bar->addWidget(chipScroll, 1);
    hint_ = text(QStringLiteral("Tap an order to see its items"), QStringLiteral("font-size: 13px; color: #9E9E9E;"),
                 Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("statementHint"));
    bar->addWidget(hint_);
    column->addWidget(toolbar);

    // The column titles.
    auto* header = new QWidget;
    // Kept as a member because resizeEvent() hides the column titles on narrow widths, where the
    // rows no longer have these columns.
    header_ = header;
    header->setObjectName(QStringLiteral("statementHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#statementHeader { background: #FAFAFA; border-top: 1px solid #E0E0E0; border-bottom: 1px solid #E0E0E0; }"));
    const QString titleStyle = QStringLiteral("font-size: 11px; font-weight: bold; color: #9E9E9E; letter-spacing: 0.5px;");
    QHBoxLayout* titles = cells({text(QStringLiteral("DATE"), titleStyle), text(QStringLiteral("DETAILS"), titleStyle),
                                 text(QStringLiteral("CHARGES"), titleStyle, Qt::AlignRight | Qt::AlignVCenter),
                                 text(QStringLiteral("PAYMENTS"), titleStyle, Qt::AlignRight | Qt::AlignVCenter),
                                 text(QStringLiteral("DUE"), titleStyle, Qt::AlignCenter), nullptr});
    // The side margins equal those of the entry rows; with others the titles would stand off from
    // their columns.
    titles->setContentsMargins(12, 8, 8, 8);
    header->setLayout(titles);
    column->addWidget(header);

    // The body: a progress indicator until a statement is there, then the list.
    auto* bodyHost = new QWidget;
    // The waiting page becomes index 0 and the list index 1. rebuild() switches by these numbers,
    // so the order in which the two are added matters.
    body_ = new QStackedLayout(bodyHost);
    auto* waiting = new QWidget;
    auto* waitingColumn = new QVBoxLayout(waiting);
    auto* busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("statementLoading"));
    // An empty range turns the bar into a moving busy indicator without a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(160, 6);
    waitingColumn->addStretch(1);
    waitingColumn->addWidget(busy, 0, Qt::AlignCenter);
    waitingColumn->addStretch(1);
    body_->addWidget(waiting);
    scroll_ = verticalScrollArea();
    list_ = new QWidget;
    list_->setObjectName(QStringLiteral("statementList"));
    list_->setAttribute(Qt::WA_StyledBackground);
    list_->setStyleSheet(QStringLiteral("#statementList { background: white; }"));
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(0);
    scroll_->setWidget(list_);
    body_->addWidget(scroll_);
    column->addWidget(bodyHost, 1);
    // The test ends the growth once all entries are shown. buildRows() cuts the requested count
    // down to the number of entries, so the last page may be shorter than kPage.
    logs::loadMoreNearTheEnd(scroll_, this, [this] {
        if (statement_ && shownRows_ < static_cast<int>(statement_->entries.size()))
            buildRows(shownRows_ + kPage);
    });

    // Styles the chips and picks the waiting page before any load starts, so the view looks
    // complete even when no load follows.
    rebuild();
    if (services_.statements) {
        auto loading = load();  // not awaited: the view's pointer guards it
        Q_UNUSED(loading);
    }
}

QString AccountStatementView::rangeLabel(AccountStatementRange range)
{
    switch (range) {
    case AccountStatementRange::days15: return QStringLiteral("Last 15 days");
    case AccountStatementRange::days30: return QStringLiteral("Last 30 days");
    case AccountStatementRange::days90: return QStringLiteral("Last 90 days");
    case AccountStatementRange::all: break;
    }
    return QStringLiteral("All time");
}

// Counts back in spans of 24 hours from `now`, not from midnight: 20 March 14:00 less 15 days is 5
// March 14:00. None stands for no lower bound, as "All time" needs.
std::optional<QDateTime> AccountStatementView::rangeStart(AccountStatementRange range, const QDateTime& now)
{
    constexpr qint64 kDay = 86'400;
    switch (range) {
    case AccountStatementRange::days15: return now.addSecs(-15 * kDay);
    case AccountStatementRange::days30: return now.addSecs(-30 * kDay);
    case AccountStatementRange::days90: return now.addSecs(-90 * kDay);
    case AccountStatementRange::all: break;
    }
    return std::nullopt;
}

QString AccountStatementView::rowKey(const AccountStatementEntry& entry)
{
    if (!entry.id.isEmpty())
        return entry.id;
    return QString::number(entry.createdOn) + QLatin1Char('-') + entry.orderId + QLatin1Char('-') + QString::number(entry.amount);
}

// For a payment, the type "Other" gives way to otherPaymentType when that is filled. A balance
// below 0 after the payment adds the last part, so a cash payment that overpays reads "Payment ·
// Cash · Advance".
QString AccountStatementView::details(const AccountStatementEntry& entry)
{
    switch (entry.kind) {
    case AccountStatementKind::charge: return entry.note.isEmpty() ? QStringLiteral("—") : entry.note;
    case AccountStatementKind::writeOff: return QStringLiteral("Balance cleared (written off)");
    case AccountStatementKind::payment: break;
    }
    QString tender = entry.paymentType;
    if (tender == QLatin1String("Other") && !entry.otherPaymentType.isEmpty())
        tender = entry.otherPaymentType;
    QString out = QStringLiteral("Payment");
    if (!tender.isEmpty())
        out += QStringLiteral(" · ") + tender;
    if (entry.runningBalance < 0)
        out += QStringLiteral(" · Advance");
    return out;
}

// A new revision of the same account loads again but keeps the open row; another account closes
// it. With both unchanged nothing happens, so repeated calls with the same values cause no loads.
void AccountStatementView::setAccount(const QString& localAccountId, int revision)
{
    const bool otherAccount = localAccountId != localAccountId_;
    if (!otherAccount && revision == revision_)
        return;
    localAccountId_ = localAccountId;
    revision_ = revision;
    if (otherAccount)
        expandedKey_.reset();
    auto loading = load();  // not awaited
    Q_UNUSED(loading);
}

// rebuild() comes before the load so that the chosen chip lights up at once, while the rows on
// screen stay until the new ones arrive. The early return keeps a second tap on the active chip
// from loading again and closing the open row.
void AccountStatementView::chooseRange(AccountStatementRange range)
{
    if (range == range_)
        return;
    range_ = range;
    expandedKey_.reset();
    rebuild();
    auto loading = load();  // not awaited
    Q_UNUSED(loading);
}

// One key is stored, so opening a row closes the one before. The key is copied into the member
// before buildRows(), because `key` can belong to the callback of a row that is about to be
// cleared.
void AccountStatementView::toggleRow(const QString& key)
{
    if (expandedKey_ && *expandedKey_ == key)
        expandedKey_.reset();
    else
        expandedKey_ = key;
    // Read before the rows are torn down and set again afterwards, so the list does not jump when
    // a row opens or closes.
    const int value = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
    buildRows(shownRows_);
    scroll_->verticalScrollBar()->setValue(value);
}

// Puts a finished statement on screen in the way load() does, without needing a service.
// `loading_` must be false before rebuild(), which would otherwise keep the waiting page.
void AccountStatementView::setStatement(AccountStatement statement, QHash<QString, QVariantList> localItems)
{
    statement_ = std::move(statement);
    localItems_ = std::move(localItems);
    loading_ = false;
    shownRows_ = 0;
    rebuild();
}

// Reads the statement, then the local items, and stores the two together only when both reads
// succeeded, so rows and items come from the same load.
QCoro::Task<> AccountStatementView::load()
{
    if (!services_.statements)
        co_return;
    // Numbers this load. Two quick range taps start loads 1 and 2; if load 1 finishes last, its
    // number no longer equals loadSeq_ and its result is dropped, so the older range cannot
    // replace the newer one.
    const int seq = ++loadSeq_;
    QPointer<AccountStatementView> self(this);
    // The coroutine's own share of the service keeps it alive until both reads are done, even when
    // the view and its share are gone.
    std::shared_ptr<data::AccountStatementService> statements = services_.statements;
    // Fixed at the start: setAccount() can change localAccountId_ during the first wait, and the
    // items must belong to the same account as the statement.
    const QString id = localAccountId_;
    const std::optional<QDateTime> start = rangeStart(range_, Clock::instance().now());
    auto loading = statements->load(id, start);
    DbResult<AccountStatement> statement = co_await std::move(loading);
    if (!self || !statement)
        co_return;  // a failed load changes nothing on screen
    auto reading = statements->localOrderItems(id);
    DbResult<QHash<QString, QVariantList>> items = co_await std::move(reading);
    if (!self || !items || seq != self->loadSeq_)
        co_return;  // gone, failed, or a later load started
    self->statement_ = std::move(statement).value();
    self->localItems_ = std::move(items).value();
    self->loading_ = false;
    // Returns to the first page: rebuild() then asks for max(0, 100) = 100 rows.
    self->shownRows_ = 0;
    self->rebuild();
}

// The rows are made again only when the width crosses kNarrowWidth, not at every step of a resize:
// 559 is narrow, 560 is wide. narrow_ is changed before buildRows(), because entryRow() and
// edgeRow() read it to choose their layout.
void AccountStatementView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    hint_->setVisible(width() >= 640);
    const bool narrow = width() < kNarrowWidth;
    if (narrow == narrow_)
        return;
    narrow_ = narrow;
    header_->setVisible(!narrow);
    // While the waiting page is up there are no rows to redo; the next rebuild() uses the new
    // narrow_ anyway.
    if (statement_ && !loading_) {
        const int value = scroll_->verticalScrollBar()->value();
        buildRows(shownRows_);
        scroll_->verticalScrollBar()->setValue(value);
    }
}

// Brings chips, hint and page in line with the current state and, when the list is shown, scrolls
// it to the top. Callers that want to keep the position use buildRows() directly.
void AccountStatementView::rebuild()
{
    for (auto* chip : chipsHost_->findChildren<QPushButton*>()) {
        const bool on = chip->objectName() == QStringLiteral("statementRange-") + rangeLabel(range_);
        chip->setStyleSheet(on ? QStringLiteral("QPushButton { background: #212121; color: white; border: none; border-radius: 18px;"
                                                " font-size: 14px; font-weight: 600; padding: 0 14px; }")
                               : QStringLiteral("QPushButton { background: white; color: #424242; border: 1px solid #BDBDBD; border-radius: 18px;"
                                                " font-size: 14px; padding: 0 14px; }"));
    }
    hint_->setVisible(width() >= 640);
    if (loading_ || !statement_) {
        body_->setCurrentIndex(0);
        return;
    }
    body_->setCurrentIndex(1);
    // Keeps a list that has already grown: 200 shown rows stay 200, while 0 becomes 100.
    buildRows(std::max(shownRows_, kPage));
    scroll_->verticalScrollBar()->setValue(0);
}

// Clears the list and makes it anew from statement_. shownRows_ is set to the number of rows
// really shown, which is what toggling, resizing and fetching an order pass back in to keep the
// list as long as it was.
void AccountStatementView::buildRows(int upTo)
{
    clearLayout(listLayout_);
    if (!statement_)
        return;
    const auto& entries = statement_->entries;
    shownRows_ = std::min<int>(upTo, static_cast<int>(entries.size()));
    // Newest first.
    for (int i = 0; i < shownRows_; ++i) {
        // The entries are stored oldest first, so the index runs backwards: of 5 entries, i = 0
        // takes index 4 and i = 4 takes index 0.
        const AccountStatementEntry& entry = entries[entries.size() - 1 - static_cast<std::size_t>(i)];
        listLayout_->addWidget(entryRow(entry));
        // The panel is a separate item after its row and not a child of it, so a tap on the items
        // does not close the row.
        if (entry.kind == AccountStatementKind::charge && expandedKey_ && *expandedKey_ == rowKey(entry))
            listLayout_->addWidget(itemsPanel(entry));
    }
    if (entries.empty()) {
        auto* none = text(QStringLiteral("No transactions in this period"), QStringLiteral("font-size: 14px; color: #9E9E9E; padding: 28px;"),
                          Qt::AlignCenter, QStringLiteral("statementEmpty"));
        listLayout_->addWidget(none);
    }
    // The closing totals cover the whole statement, so they wait until the oldest entry is shown.
    // With no entries 0 >= 0 holds, and the closing row appears under the empty message.
    if (shownRows_ >= static_cast<int>(entries.size()))
        listLayout_->addWidget(edgeRow());
    listLayout_->addStretch(1);
}

QString AccountStatementView::money(double amount) const { return accountMoney(amount, services_.currencySymbol); }

// The callbacks hold copies of the key and the entry, not references, because statement_ can be
// replaced while a row or a running print still needs them.
QWidget* AccountStatementView::entryRow(const AccountStatementEntry& entry)
{
    const bool charge = entry.kind == AccountStatementKind::charge;
    const QString key = rowKey(entry);
    const bool expanded = charge && expandedKey_ && *expandedKey_ == key;
    QPointer<AccountStatementView> self(this);
    auto* row = new TapRow(charge ? std::function<void()>([self, key] {
                                       if (self)
                                           self->toggleRow(key);
                                   })
                                  : std::function<void()>());
    row->setObjectName(QStringLiteral("statementRow"));
    row->setProperty("rowKey", key);
    row->setAccessibleName(QStringLiteral("statementRow-") + key);
    row->setStyleSheet(QStringLiteral("QFrame#statementRow { background: %1; border-bottom: 1px solid #EEEEEE; }")
                           .arg(expanded ? QStringLiteral("#F5F5F5") : QStringLiteral("white")));

    const QLocale english(QLocale::English);
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(entry.createdOn);
    auto* date = new QWidget;
    auto* dateColumn = new QVBoxLayout(date);
    dateColumn->setContentsMargins(0, 0, 0, 0);
    dateColumn->setSpacing(1);
    dateColumn->addWidget(text(english.toString(at, QStringLiteral("dd MMM yyyy")),
                               narrow_ ? QStringLiteral("font-size: 12px; color: #424242;") : QStringLiteral("font-size: 13px; color: #424242;")));
    dateColumn->addWidget(text(english.toString(at, QStringLiteral("h:mm AP")), QStringLiteral("font-size: 11px; color: #9E9E9E;")));

    auto* detail = new QWidget;
    auto* detailGrid = new QHBoxLayout(detail);
    detailGrid->setContentsMargins(0, 0, 0, 0);
    detailGrid->setSpacing(4);
    if (charge) {
        auto* arrow = text(expanded ? QStringLiteral("▾") : QStringLiteral("▸"), QStringLiteral("font-size: 14px; color: #616161;"),
                           Qt::AlignLeft | Qt::AlignTop, QStringLiteral("statementArrow"));
        arrow->setFixedWidth(14);
        detailGrid->addWidget(arrow, 0, Qt::AlignTop);
    }
    auto* detailTexts = new QVBoxLayout;
    detailTexts->setSpacing(2);
    auto* what = text(details(entry),
                      charge ? QStringLiteral("font-size: 14px; font-weight: bold; color: #212121;")
                             : QStringLiteral("font-size: 14px; color: #757575;"),
                      Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("statementDetails"));
    what->setWordWrap(true);
    what->setMaximumHeight(what->fontMetrics().lineSpacing() * 2 + 4);  // at most two lines
    detailTexts->addWidget(what);
    if (!entry.remark.isEmpty()) {
        auto* note = text(QStringLiteral("Note: ") + entry.remark, QStringLiteral("font-size: 12px; color: #9E9E9E;"),
                          Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("statementRemark"));
        note->setWordWrap(true);
        note->setMaximumHeight(note->fontMetrics().lineSpacing() * 2 + 4);
        detailTexts->addWidget(note);
    }
    detailGrid->addLayout(detailTexts, 1);

    const QString figure = QStringLiteral("font-size: 14px; font-weight: 500; color: %1;");
    // Both labels are made for each entry, the one that does not apply with empty text, so the
    // wide row keeps all its columns. A write-off goes under payments, as it lowers the balance
    // too.
    auto* charges = text(charge ? money(entry.amount) : QString(), figure.arg(QStringLiteral("#212121")),
                         Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("statementCharge"));
    auto* payments = text(charge ? QString() : money(entry.amount), figure.arg(kGreen), Qt::AlignRight | Qt::AlignVCenter,
                          QStringLiteral("statementPayment"));

    // The balance: owed as money, an advance in green with "ADV".
    auto* balance = new QWidget;
    auto* balanceRow = new QHBoxLayout(balance);
    balanceRow->setContentsMargins(0, 0, 0, 0);
    balanceRow->setSpacing(3);
    balanceRow->addStretch(1);
    if (narrow_)
        balanceRow->addWidget(text(QStringLiteral("Due"), QStringLiteral("font-size: 11px; color: #9E9E9E;")));
    // An advance is shown without its sign: -20 becomes 20 in green with "ADV" beside it. Exactly
    // 0 is shown like an amount owed.
    if (entry.runningBalance >= 0) {
        balanceRow->addWidget(text(money(entry.runningBalance), figure.arg(QStringLiteral("#212121")), Qt::AlignCenter,
                                   QStringLiteral("statementBalance")));
    } else {
        balanceRow->addWidget(text(money(-entry.runningBalance), figure.arg(kGreen), Qt::AlignCenter, QStringLiteral("statementBalance")));
        balanceRow->addWidget(text(QStringLiteral("ADV"), QStringLiteral("font-size: 10px; font-weight: bold; color: %1;").arg(kGreen),
                                   Qt::AlignCenter, QStringLiteral("statementAdvance")));
    }
    balanceRow->addStretch(1);

    QWidget* print = nullptr;
    // The lambda only passes on the task and is no coroutine itself, so its captures are not
    // needed once it has returned: printBill() holds its own copy of the entry. A row can
    // therefore be deleted in the middle of a print.
    if (charge)
        print = new ReprintButton(QStringLiteral("Print Bill"), [self, entry] {
            return self ? self->printBill(entry) : nothingToDo();
        });
    else
        print = new ReprintButton(QStringLiteral("Print Receipt"), [self, entry] {
            return self ? self->printReceipt(entry) : nothingToDo();
        });

    // A narrow row shows only the figure that applies. The other label never gets a parent that
    // would delete it, so it is deleted here.
    if (narrow_) {
        row->setLayout(narrowRow(date, detail, {charge ? charges : payments, balance}, print));
        (charge ? payments : charges)->deleteLater();
        return row;
    }
    QHBoxLayout* grid = cells({date, detail, charges, payments, balance, print});
    grid->setContentsMargins(12, 10, 8, 10);
    row->setLayout(grid);
    return row;
}

// Locally held items win over the cached order detail, which is converted to the same kind of line
// maps. None means that nothing is known yet and makes itemsPanel() fetch the order; an empty
// local list is treated as not held.
std::optional<QVariantList> AccountStatementView::itemsFor(const AccountStatementEntry& entry) const
{
    if (auto it = localItems_.constFind(entry.orderId); it != localItems_.cend() && !it->isEmpty())
        return *it;
    if (services_.orderDetails && !entry.orderId.isEmpty())
        if (auto detail = services_.orderDetails->cached(entry.orderId))
            return AccountOrderDetailPanel::toLocalItems(*detail, services_.subdivision == 0 ? 1 : services_.subdivision);
    return std::nullopt;
}

// Asks the same sources in the same order as itemsFor(), so the figures belong to the lines shown
// above them. The discount comes first and the surcharge second; both are 0 when neither source
// has the order.
std::pair<double, double> AccountStatementView::adjustmentsFor(const AccountStatementEntry& entry) const
{
    if (auto it = localItems_.constFind(entry.orderId); it != localItems_.cend() && !it->isEmpty()) {
        double discount = 0.0;
        double surcharge = 0.0;
        for (const QVariant& v : *it) {
            const QVariantMap line = v.toMap();
            // A voided line adds nothing to the discount or the surcharge, though the panel still
            // lists it struck through.
            if (order_json::isVoidedLine(line))
                continue;
            discount += num(line.value(QStringLiteral("itemDiscount")));
            surcharge += num(line.value(QStringLiteral("itemSurchargeAmount")));
        }
        return {accounts::round2(discount), accounts::round2(surcharge)};
    }
    if (services_.orderDetails && !entry.orderId.isEmpty())
        if (auto detail = services_.orderDetails->cached(entry.orderId)) {
            // Amounts of the order detail are divided by the subdivision, while those of local
            // lines are taken as they are: with a subdivision of 100, 250 becomes 2.50. A
            // subdivision of 0 is read as 1, which avoids a division by zero.
            const double unit = services_.subdivision == 0 ? 1.0 : static_cast<double>(services_.subdivision);
            // A number or its text, read through the one JSON text reader.
            const auto amount = [](const records::Json& j) { return num(QVariant(records::jsonFieldText(j))); };
            return {accounts::round2(amount(detail->couponDiscountAmount) / unit), accounts::round2(amount(detail->orderSurchargeAmount) / unit)};
        }
    return {0.0, 0.0};
}

// Ends in one of four ways: the items with their totals, a failure with "Retry", a progress bar
// while the order is fetched, or the "no items" text. Only the progress bar case starts a fetch,
// and the end of that fetch rebuilds the rows and with them this panel.
QWidget* AccountStatementView::itemsPanel(const AccountStatementEntry& entry)
{
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("statementItems"));
    panel->setStyleSheet(QStringLiteral("QFrame#statementItems { background: #F5F5F5; border-bottom: 1px solid #E0E0E0; }"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 4, 0, 10);
    column->setSpacing(2);
    // One line of the panel: the text under the details, charges and payments columns, its amount
    // under the balance column.
    const bool narrow = narrow_;
    const auto line = [column, narrow](QWidget* what, QWidget* amount) {
        auto* row = new QHBoxLayout;
        // 106 is where narrowRow() starts the details, and 54 is what its print button takes at
        // the right: 8 spacing + 40 button + 6 margin.
        if (narrow) {
            // A phone: the text from the details' edge, its amount at the right.
            row->setContentsMargins(106, 0, 54, 0);
            row->setSpacing(8);
            what->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row->addWidget(what, 1);
            if (amount) {
                if (auto* label = qobject_cast<QLabel*>(amount))
                    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                row->addWidget(amount);
            }
            column->addLayout(row);
            return;
        }
        row->setContentsMargins(12, 0, 8, 0);
        row->setSpacing(0);
        auto* lead = new QWidget;
        lead->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(lead, 12);
        row->addSpacing(8);
        what->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // 65 is 43 + 11 + 11, the shares of details, charges and payments in cells(). With 12
        // before and 12 after it the weights total 89 again, which brings the amount under the
        // balance column.
        row->addWidget(what, 65);
        row->addSpacing(20);
        QWidget* a = amount ? amount : new QWidget;
        a->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(a, 12);
        row->addSpacing(kPrintColumn);
        column->addLayout(row);
    };
    const QString dark = QStringLiteral("font-size: 13px; color: #212121;");
    const QString grey = QStringLiteral("font-size: 13px; color: #9E9E9E;");

    std::optional<QVariantList> lines = itemsFor(entry);
    if (!lines && !entry.orderId.isEmpty()) {
        const QString orderId = entry.orderId;
        // The failure is looked up before anything is fetched. A failed order thus stays failed
        // until "Retry" is pressed; otherwise the rebuild after a failure would start the next
        // fetch at once, over and over.
        if (orderFailed_.value(orderId)) {
            auto* failed = new QWidget;
            auto* failedRow = new QHBoxLayout(failed);
            failedRow->setContentsMargins(0, 0, 0, 0);
            auto* said = text(kCouldNotLoad, QStringLiteral("font-size: 13px; color: #C62828;"), Qt::AlignLeft | Qt::AlignVCenter,
                              QStringLiteral("statementItemsFailed"));
            said->setWordWrap(true);
            failedRow->addWidget(said, 1);
            auto* retry = new QPushButton(QStringLiteral("Retry"));
            retry->setObjectName(QStringLiteral("statementItemsRetry"));
            retry->setMinimumHeight(36);
            retry->setCursor(Qt::PointingHandCursor);
            retry->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1; border-radius: 6px;"
                                                " padding: 0 14px; font-size: 13px; }")
                                     .arg(AppColor::pink().name()));
            QPointer<AccountStatementView> self(this);
            connect(retry, &QPushButton::clicked, this, [self, orderId] {
                if (!self)
                    return;
                auto again = self->awaitOrder(orderId, true);  // not awaited: the view's pointer guards it
                Q_UNUSED(again);
            });
            failedRow->addWidget(retry);
            line(failed, nullptr);
        } else {
            auto* waiting = new QProgressBar;
            waiting->setObjectName(QStringLiteral("statementItemsLoading"));
            waiting->setRange(0, 0);
            waiting->setTextVisible(false);
            waiting->setFixedHeight(4);
            waiting->setMaximumWidth(120);
            auto* holder = new QWidget;
            auto* holderRow = new QHBoxLayout(holder);
            holderRow->setContentsMargins(0, 8, 0, 8);
            holderRow->addWidget(waiting);
            holderRow->addStretch(1);
            line(holder, nullptr);
            // Toggling, paging or resizing can build this panel again while the order is on its
            // way. The mark keeps those rebuilds from starting the same fetch twice.
            if (!orderLoading_.value(orderId)) {
                auto fetching = awaitOrder(orderId, false);  // not awaited
                Q_UNUSED(fetching);
            }
        }
        return panel;
    }
    // Reached only when the entry has no order id: there is nothing to fetch by, so the text is
    // final.
    if (!lines) {
        line(text(kNoItems, grey, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("statementNoItems")), nullptr);
        return panel;
    }

    for (const QVariant& v : *lines) {
        const QVariantMap item = v.toMap();
        const bool gone = order_json::isVoidedLine(item);
        const QVariant q = item.value(QStringLiteral("quantity"));
        // A line with a missing or null quantity counts as 1. A quantity held as text is read too,
        // so "3" gives 3.
        const qint64 quantity = q.isValid() && !q.isNull() ? static_cast<qint64>(num(q)) : 1;
        const auto [net, tax] = AccountStatement::lineAmounts(item, services_.showItemPriceWithTax);
        const QString style = gone ? QStringLiteral("font-size: 13px; color: #9E9E9E; text-decoration: line-through;") : dark;
        auto* title = text(QString::number(quantity) + QStringLiteral(" × ") + item.value(QStringLiteral("itemTitle")).toString(), style,
                           Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("statementItem"));
        title->setWordWrap(true);
        // Net and tax are shown as one figure, rounded after they are added, so two roundings
        // cannot pile up.
        line(title, text(money(accounts::round2(net + tax)), style, Qt::AlignCenter, QStringLiteral("statementItemAmount")));
        const QVariant custom = item.value(QStringLiteral("customizations"));
        // Customizations that are not a list, and options that are not maps, are passed over: odd
        // data costs its option line and not the whole panel.
        if (custom.typeId() == QMetaType::QVariantList)
            for (const QVariant& option : custom.toList())
                if (option.typeId() == QMetaType::QVariantMap)
                    line(text(QStringLiteral("    + ") + option.toMap().value(QStringLiteral("title")).toString(),
                              QStringLiteral("font-size: 12px; color: #9E9E9E;"), Qt::AlignLeft | Qt::AlignVCenter,
                              QStringLiteral("statementOption")),
                         nullptr);
    }
    if (lines->isEmpty())
        line(text(kNoItems, grey, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("statementNoItems")), nullptr);
    const auto [discount, surcharge] = adjustmentsFor(entry);
    // An adjustment of 0 gets no line. The amount's object name is the label's with "Amount"
    // added, as in "statementDiscount" and "statementDiscountAmount".
    const auto summary = [&](const QString& label, double amount, const QString& name) {
        if (amount > 0)
            line(text(label, dark, Qt::AlignLeft | Qt::AlignVCenter, name),
                 text(money(amount), dark, Qt::AlignCenter, name + QStringLiteral("Amount")));
    };
    summary(QStringLiteral("Surcharge"), surcharge, QStringLiteral("statementSurcharge"));
    summary(QStringLiteral("Discount"), discount, QStringLiteral("statementDiscount"));
    summary(QStringLiteral("Account discount"), entry.discountAmount, QStringLiteral("statementAccountDiscount"));
    const QString bold = QStringLiteral("font-size: 13px; font-weight: bold; color: #212121;");
    // Shows the amount stored with the entry and not a sum of the lines above, so it agrees with
    // the charge in the row.
    line(text(QStringLiteral("Charged to account"), bold, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("statementCharged")),
         text(money(entry.amount), bold, Qt::AlignCenter, QStringLiteral("statementChargedAmount")));
    return panel;
}

// Fetches an order for its open panel and rebuilds the rows when the answer is there. The detail
// is not handed on: itemsFor() picks it up through cached() during that rebuild.
QCoro::Task<> AccountStatementView::awaitOrder(QString orderId, bool force)
{
    AccountOrderDetailService* orders = services_.orderDetails;
    if (!orders)
        co_return;
    QPointer<AccountStatementView> self(this);
    // Both marks change before the rebuild below. itemsPanel() then finds no failure and a fetch
    // under way, so it shows the progress bar and starts no fetch of its own.
    orderLoading_.insert(orderId, true);
    orderFailed_.remove(orderId);
    // Without `force` the call comes from itemsPanel(), in the middle of buildRows(); a rebuild at
    // this point would clear the list that is just being made.
    if (force)
        buildRows(shownRows_);  // the progress indicator in place of the failure
    auto loading = orders->load(orderId, force);
    const auto detail = co_await std::move(loading);
    if (!self)
        co_return;
    // Removed after success and failure alike; a mark left behind would keep itemsPanel() from
    // fetching this order again.
    self->orderLoading_.remove(orderId);
    if (!detail)
        self->orderFailed_.insert(orderId, true);
    const int value = self->scroll_->verticalScrollBar()->value();
    self->buildRows(self->shownRows_);
    self->scroll_->verticalScrollBar()->setValue(value);
}

// Needs statement_ to be set, which buildRows() has checked before it gets here.
QWidget* AccountStatementView::edgeRow()
{
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("statementClosing"));
    row->setStyleSheet(QStringLiteral("QFrame#statementClosing { background: #F0F0F0; }"));
    const QLocale english(QLocale::English);
    auto* date = text(english.toString(statement_->to, QStringLiteral("dd MMM yyyy")),
                      QStringLiteral("font-size: 13px; font-weight: 600; color: #424242;"));
    auto* label = text(QStringLiteral("Closing Balance"), QStringLiteral("font-size: 14px; font-weight: bold; color: #212121;"));
    const QString bold = QStringLiteral("font-size: 14px; font-weight: bold; color: %1;");
    auto* charges = text(money(statement_->chargesTotal()), bold.arg(QStringLiteral("#212121")), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("statementChargesTotal"));
    // Payments and write-offs share a column in the rows, so their totals are added here as well:
    // 40 paid and 10 written off show as 50.
    auto* payments = text(money(accounts::round2(statement_->paymentsTotal() + statement_->writtenOffTotal())), bold.arg(kGreen),
                          Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("statementPaymentsTotal"));
    const double closing = statement_->closingBalance();
    auto* balance = new QWidget;
    auto* balanceRow = new QHBoxLayout(balance);
    balanceRow->setContentsMargins(0, 0, 0, 0);
    balanceRow->setSpacing(3);
    balanceRow->addStretch(1);
    balanceRow->addWidget(text(money(closing < 0 ? -closing : closing), bold.arg(closing < 0 ? kGreen : QStringLiteral("#212121")),
                               Qt::AlignCenter, QStringLiteral("statementClosingBalance")));
    if (closing < 0)
        balanceRow->addWidget(text(QStringLiteral("ADV"), QStringLiteral("font-size: 10px; font-weight: bold; color: %1;").arg(kGreen)));
    balanceRow->addStretch(1);
    if (narrow_) {
        row->setLayout(narrowRow(date, label, {charges, payments, balance}, nullptr));
        return row;
    }
    QHBoxLayout* grid = cells({date, label, charges, payments, balance, nullptr});
    grid->setContentsMargins(12, 12, 8, 12);
    row->setLayout(grid);
    return row;
}

// `entry` is taken by value, because the row it came from can be gone after the first wait.
QCoro::Task<> AccountStatementView::printBill(AccountStatementEntry entry)
{
    // What is needed after a wait is copied first: the toast still shows when the view is gone.
    AccountOrderDetailService* orders = services_.orderDetails;
    const std::function<void(QString)> notice = services_.notice;
    const auto say = [notice](const QString& message) {
        if (notice)
            notice(message);
        else
            Utils::showToast(message);
    };
    if (entry.orderId.isEmpty() || !orders) {
        say(kCouldNotLoad);
        co_return;
    }
    // An answer here ends the job with its own message, so the bill is not printed a second time
    // from the order detail. Only when there is none is the order loaded and printed from that
    // detail.
    auto local = orders->printLocalBill(entry.orderId);
    const std::optional<AccountBillPrint> printed = co_await std::move(local);
    if (printed) {
        say(printed->message);
        co_return;
    }
    auto loading = orders->load(entry.orderId);
    const auto detail = co_await std::move(loading);
    if (!detail) {
        say(kCouldNotLoad);
        co_return;
    }
    auto printing = orders->printBill(*detail);
    const AccountBillPrint result = co_await std::move(printing);
    say(result.message);
}

// Payments and write-offs both come here and are looked up again by account and entry id. Without
// a ticket builder `printed` stays false, so the user gets the failure message instead of silence.
QCoro::Task<> AccountStatementView::printReceipt(AccountStatementEntry entry)
{
    bill::AccountTicketBuilder* tickets = services_.tickets;
    const std::function<void(QString)> notice = services_.notice;
    // Taken before the wait along with the other locals. Nothing after the wait reads a member, so
    // the message still appears when the view has been closed.
    const QString accountId = localAccountId_;
    bool printed = false;
    if (tickets) {
        auto printing = tickets->reprintPayment(accountId, entry.id);
        printed = co_await std::move(printing);
    }
    const QString message = printed ? QStringLiteral("Receipt sent to printer") : QStringLiteral("Couldn't print this receipt");
    if (notice)
        notice(message);
    else
        Utils::showToast(message);
}

}  // namespace tabrune::account_screens
