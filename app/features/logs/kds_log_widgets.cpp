/*
 * Shows what was sent to the kitchen displays: a filtered, paged list and a dialog with the full
 * record of one entry. The screen's controller holds the entries, filters and flags as values that
 * can be listened to. Filter widgets call the controller, and its changes come back through two
 * redraws, one for the filters and one for the list. The list redraw keeps the rows already built
 * where it can and appends new ones, so the order of items in the list's layout matters: rows
 * first, then the footer, then a stretch. A tap on a row hands a copy of its entry to the dialog.
 */
#include "features/logs/kds_log_widgets.h"
#include "shared/ui/scroll_area.h"

#include "core/json/bounded_json.h"
#include "core/time/clock.h"
#include "shared/widgets/log_widgets.h"
#include "shared/ui/assets.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/layouts.h"

#include <QComboBox>
#include <QFrame>
#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace tabrune::logs {

using kdslog::HistoryTimeRange;
using kdslog::KdsLogEntry;
using kdslog::KdsLogStatusFilter;

namespace {

const QColor kDark(0x21, 0x21, 0x21);
// Column titles and relative widths of the list.
constexpr LogColumn kColumns[] = {{"KDS", 3},    {"Order Id", 3}, {"POS Order Id", 3}, {"Action", 2}, {"Status", 3},
                               {"Items", 1},  {"Sent At", 3},  {"Duration", 2},     {"Sync", 2}};

// An absent value and an empty text both become a dash, so a cell is not left blank.
QString orDash(const std::optional<QString>& v) { return v && !v->isEmpty() ? *v : QStringLiteral("—"); }

// An action the code knows gets its label. Any other stored text is shown as it is, and a dash
// stands in when there is none.
QString actionText(const KdsLogEntry& e)
{
    if (const auto a = e.action())
        return cartport::labelOf(*a);
    return orDash(e.actionType);
}

QLabel* cellLabel(const QString& text, const QColor& colour = kDark, bool bold = false)
{
    return elidedLabel(text, colour, bold, Qt::AlignCenter);
}

// The detail dialog's rows: a grey label on four tenths, the value on six.
class Body {
public:
    explicit Body(QVBoxLayout* column) : column_(column) {}
    // Starts a titled group; the gap goes above each title except the first, which already has the
    // column's margin.
    void section(const QString& title)
    {
        if (!first_)
            column_->addSpacing(18);
        first_ = false;
        auto* label = new QLabel(title);
        label->setObjectName(QStringLiteral("kds-detail-section"));
        label->setStyleSheet(QStringLiteral("color: #212121; font-weight: 700; font-size: 16px;"));
        column_->addWidget(label);
    }
    // Adds one line. With a `trailing` widget, such as a badge, that widget takes the place of the
    // value and `value` is not shown; without one, an absent or empty value shows as a dash.
    void row(const QString& label, const std::optional<QString>& value, std::optional<QColor> colour = {}, QWidget* trailing = nullptr)
    {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* name = new QLabel(label);
        name->setWordWrap(true);
        name->setStyleSheet(QStringLiteral("color: grey; font-size: 14px;"));
        line->addWidget(name, 4, Qt::AlignTop);
        if (trailing) {
            // The stretch after the widget takes the rest of the six tenths, so a badge keeps its
            // natural width at the left.
            auto* holder = new QHBoxLayout;
            holder->addWidget(trailing, 0, Qt::AlignLeft);
            holder->addStretch(1);
            line->addLayout(holder, 6);
        } else {
            // A value staff may select and copy (an id, an error text).
            QTextEdit* text = selectableWrapText(orDash(value));
            text->setObjectName(QStringLiteral("kds-detail-value"));
            // The value is a text field of its own, so it carries the row's label for screen
            // readers.
            text->setAccessibleName(label);
            text->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; color: %1; font-weight: 600; font-size: 15px; }")
                                    .arg(colour.value_or(kDark).name()));
            line->addWidget(text, 6, Qt::AlignTop);
        }
        column_->addLayout(line);
    }

private:
    QVBoxLayout* column_;
    bool first_ = true;
};

QString fmtTime(std::optional<qint64> ms) { return ms ? logTime(*ms) : QStringLiteral("—"); }
std::optional<QString> number(std::optional<qint64> v) { return v ? std::optional<QString>(QString::number(*v)) : std::nullopt; }

// Builds one line from the parts that are filled. Quantity 2, title "Burger" and variation "Large"
// give "2 × Burger · Large"; a missing quantity reads 0. The void mark is returned through
// `voided` and is not part of the text, since the caller draws it.
QString itemLine(const QVariantMap& item, bool& voided)
{
    const QVariant q = item.value(QStringLiteral("quantity"));
    QString text = (q.isValid() && !q.isNull() ? q.toString() : QStringLiteral("0")) + QStringLiteral(" × ") +
                   item.value(QStringLiteral("title")).toString();
    for (const char* key : {"variation", "customizations", "instruction"}) {
        const QVariant v = item.value(QLatin1String(key));
        if (v.isValid() && !v.isNull() && !v.toString().isEmpty())
            text += QStringLiteral(" · ") + v.toString();
    }
    voided = item.value(QStringLiteral("voided")).toBool();
    return text;
}

}  // namespace

// Indents the payload by two spaces a level for reading. Text that the bounded reader refuses is
// returned unchanged, so the dialog can still show what was stored.
QString kdsPayloadText(const QString& payload)
{
    const JsonReadResult read = readBoundedJson(payload.toUtf8());
    if (!read)
        return payload;
    try {
        return QString::fromStdString(read.value().dump(2));
    } catch (const nlohmann::json::exception&) {
        return payload;  // not encodable again (text that is no UTF-8)
    }
}

// Gives the mark, word and colour of a status. "SENT" and "FAILED" are matched exactly; any other
// text, an unknown one included, looks like "Not sent".
KdsStatusLook kdsStatusLook(const QString& status)
{
    if (status == QLatin1String("SENT"))
        return {QStringLiteral("●"), QStringLiteral("Sent"), LogColours::green()};
    if (status == QLatin1String("FAILED"))
        return {QStringLiteral("●"), QStringLiteral("Failed"), LogColours::red()};
    return {QStringLiteral("○"), QStringLiteral("Not sent"), LogColours::grey()};
}

KdsLogStatusBadge::KdsLogStatusBadge(QString status, QWidget* parent) : QWidget(parent), status_(std::move(status))
{
    // The parameter has been moved into `status_` by now, so the member has to be read here.
    const KdsStatusLook look = kdsStatusLook(status_);
    setObjectName(QStringLiteral("kds-status-badge"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // This stretch and the one at the end keep the mark and the word together in the middle of the
    // cell.
    row->addStretch(1);
    auto* mark = new QLabel(look.mark);
    mark->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(look.colour.name()));
    row->addWidget(mark);
    auto* label = elidedLabel(look.label, look.colour, true, Qt::AlignLeft);
    QFont f = label->font();
    f.setPixelSize(13);
    label->setFont(f);
    row->addWidget(label);
    row->addStretch(1);
}

// Builds the whole dialog from one entry, opens it and waits until it is answered. The entry is
// taken by value, so the coroutine owns its copy for as long as it is suspended. Without a context
// there is no window to build on, and it ends at once.
QCoro::Task<> showKdsLogDetailDialog(QWidget* context, KdsLogEntry e)
{
    if (!context)
        co_return;
    QWidget* window = context->window();
    QVBoxLayout* outer = nullptr;
    QFrame* panel = logDetailPanel(window, QStringLiteral("kds-log-detail"), QColor(0xFA, 0xFA, 0xFA), &outer);
    QPointer<DialogRoute> route;

    const auto action = e.action();
    // The header is built before the dialog is open, so its close handler refers to `route`, which
    // is filled at the end of this function. Until then a call does nothing.
    outer->addWidget(detailHeader((action ? cartport::labelOf(*action) : QStringLiteral("KDS Log")) + QStringLiteral(" · ") +
                                      e.kdsIp.value_or(QStringLiteral("Not sent")),
                                  [&route] {
                                      if (route)
                                          route->dismiss();
                                  }));

    auto* scroll = verticalScrollArea();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("detail-body"));
    content->setStyleSheet(QStringLiteral("QWidget#detail-body { background: #FAFAFA; }"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 12, 18, 18);
    column->setSpacing(6);
    Body body(column);

    body.section(QStringLiteral("Send"));
    body.row(QStringLiteral("Status"), {}, {}, new KdsLogStatusBadge(e.status));
    // For an action or message type that is not known, the stored text is shown, so the record
    // still tells what was logged.
    body.row(QStringLiteral("Action"), action ? cartport::labelOf(*action) : e.actionType);
    const auto message = e.message();
    body.row(QStringLiteral("Message"), message ? cartport::labelOf(*message) : e.messageType);
    body.row(QStringLiteral("POS Order Id"), e.posOrderId);
    body.row(QStringLiteral("Order Id"), e.backendOrderId);
    // The table, token, port and remarks get a row only when the entry has them; fields such as
    // the order ids keep their row and show a dash.
    if (e.tableName)
        body.row(QStringLiteral("Table"), e.tableName);
    if (e.tokenNo)
        body.row(QStringLiteral("Token"), e.tokenNo);
    body.row(QStringLiteral("Device Name"), e.deviceName);
    body.row(QStringLiteral("Employee"), e.employeeName);
    body.row(QStringLiteral("Log Id"), e.logId);

    body.section(QStringLiteral("KDS"));
    body.row(QStringLiteral("KDS IP"), e.kdsIp.value_or(QStringLiteral("Not sent")));
    if (e.kdsPort)
        body.row(QStringLiteral("Port"), number(e.kdsPort));
    body.row(QStringLiteral("KDS found at the time"), number(e.kdsDevicesFound));

    // A missing HTTP code is no failure, but any code other than 200 is, 201 included. One of the
    // three signs is enough for the section. Within it a code of 200 is shown too, for instance
    // when the entry has an error code beside it.
    const bool httpFailed = e.httpStatusCode && *e.httpStatusCode != 200;
    if (e.errorCode || e.errorMessage || httpFailed) {
        body.section(QStringLiteral("Failure"));
        if (e.errorCode) {
            const auto reason = e.reason();
            // Red is kept for entries that failed; the reason for one that was not sent has the
            // normal text colour.
            body.row(QStringLiteral("Reason"), reason ? cartport::labelOf(*reason) : *e.errorCode,
                     e.status == QLatin1String("FAILED") ? std::optional<QColor>(LogColours::red()) : std::nullopt);
            body.row(QStringLiteral("Error Code"), e.errorCode);
        }
        if (e.httpStatusCode)
            body.row(QStringLiteral("HTTP Status"), number(e.httpStatusCode));
        if (e.errorMessage)
            body.row(QStringLiteral("Error Message"), e.errorMessage);
    }

    // The number in the title is the entry's own count, while the lines below come from its list
    // of items.
    body.section(QStringLiteral("Items (%1)").arg(e.itemCount));
    const QList<QVariantMap> items = e.items();
    if (items.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No items."));
        none->setStyleSheet(QStringLiteral("color: grey; font-size: 14px;"));
        column->addWidget(none);
    }
    for (const QVariantMap& item : items) {
        // itemLine sets this; it decides between the plain dark line and the red one that begins
        // with VOID.
        bool voided = false;
        const QString text = itemLine(item, voided);
        auto* line = new QLabel(voided ? QStringLiteral("<b>VOID</b> ") + text.toHtmlEscaped() : text.toHtmlEscaped());
        line->setObjectName(QStringLiteral("kds-item-line"));
        line->setWordWrap(true);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg((voided ? LogColours::red() : kDark).name()));
        column->addWidget(line);
    }

    body.section(QStringLiteral("Timing"));
    body.row(QStringLiteral("Created At"), logTime(e.createdAtMs));
    body.row(QStringLiteral("Completed At"), fmtTime(e.completedAtMs));
    body.row(QStringLiteral("Total Duration"), e.durationMs ? QString::number(*e.durationMs) + QStringLiteral(" ms") : QStringLiteral("—"));

    body.section(QStringLiteral("Diagnostics"));
    body.row(QStringLiteral("Payload Size"), e.payloadSize ? QString::number(*e.payloadSize) + QStringLiteral(" bytes") : QStringLiteral("—"));
    body.row(QStringLiteral("Sync Status"), {}, {}, syncStatusBadge(e.isSynced()));
    if (e.remarks)
        body.row(QStringLiteral("Remarks"), e.remarks);
    if (e.payload) {
        auto* toggle = new QPushButton(QStringLiteral("Show data sent  ▾"));
        toggle->setObjectName(QStringLiteral("kds-show-data"));
        toggle->setFlat(true);
        toggle->setMinimumHeight(40);
        toggle->setStyleSheet(QStringLiteral("QPushButton { color: #263238; font-weight: 600; font-size: 14px; text-align: left; }"));
        // The payload is formatted when the dialog is built, and the box stays hidden until the
        // button is pressed.
        auto* box = new QPlainTextEdit(kdsPayloadText(*e.payload));
        box->setObjectName(QStringLiteral("kds-payload"));
        box->setReadOnly(true);
        box->setMinimumHeight(220);
        box->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #ECEFF1; border: none; font-family: monospace; font-size: 12px; }"));
        box->hide();
        // With the box as the context, the connection ends when the box is deleted. The button's
        // text is chosen after the switch, from the state the box has then.
        QObject::connect(toggle, &QPushButton::clicked, box, [toggle, box] {
            box->setVisible(!box->isVisible());
            toggle->setText(box->isVisible() ? QStringLiteral("Hide data sent  ▴") : QStringLiteral("Show data sent  ▾"));
        });
        column->addWidget(toggle, 0, Qt::AlignLeft);
        column->addWidget(box);
    }
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    DialogRoute::Options options;
    options.insetHorizontal = 12;
    route = DialogRoute::open(context, panel, options);
    // The coroutine rests here while the dialog is open, which keeps `route` alive for the close
    // handler.
    co_await DialogRoute::answer(route);
}

// ---- the screen ----

KdsLogScreen::KdsLogScreen(kdslog::KdsSendLog log, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kds-log"));
    // The controller is a child of the screen and is deleted with it.
    controller_ = new kdslog::KdsLogController(std::move(log), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->addStretch(1);
    reload_ = logs::reloadButton(QStringLiteral("kds-log-reload"));
    connect(reload_, &QToolButton::clicked, this, [this] { auto loading = controller_->load(); Q_UNUSED(loading); });
    // The spinner is a child of the reload button and lies on it; showList blanks the button's
    // sign while the spinner shows.
    reloadSpinner_ = new BusySpinner(LogColours::grey(), 2, reload_);
    reloadSpinner_->setObjectName(QStringLiteral("kds-log-reload-spinner"));
    reloadSpinner_->setGeometry(13, 13, 22, 22);
    top->addWidget(reload_);
    column->addLayout(top);

    buildFilters(column);

    header_ = header();
    column->addWidget(header_);
    scroll_ = verticalScrollArea();
    listBody_ = new QWidget;
    listBody_->setObjectName(QStringLiteral("kds-log-list"));
    listColumn_ = new QVBoxLayout(listBody_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(0);
    // The list begins with a stretch and no rows. showRows treats whatever follows the built rows
    // as the old end of the list and removes it, so this stretch goes with the first redraw.
    listColumn_->addStretch(1);
    scroll_->setWidget(listBody_);
    column->addWidget(scroll_, 1);
    empty_ = new QLabel;
    empty_->setObjectName(QStringLiteral("empty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setStyleSheet(QStringLiteral("color: grey; font-size: 15px;"));
    column->addWidget(empty_, 1);
    spinner_ = new BusySpinner(LogColours::grey(), 3);
    spinner_->setObjectName(QStringLiteral("kds-log-loading"));
    spinner_->setFixedSize(36, 36);
    // The list, the empty text and this spinner stand in the same column with the same share of
    // the height. showList shows exactly one of them at a time.
    column->addWidget(spinner_, 1, Qt::AlignCenter);
    logs::loadMoreNearTheEnd(scroll_, this, [this] {
        auto more = controller_->loadMore();
        Q_UNUSED(more);
    });

    const auto redraw = [this](const auto&) { showList(); };
    controller_->entries.listen(this, [this](const auto&) {
        // Has to be set before the redraw: showRows uses it to tell new entries from a change of
        // the flags alone.
        entriesChanged_ = true;
        showList();
    });
    controller_->loading.listen(this, redraw);
    controller_->loadingMore.listen(this, redraw);
    controller_->hasMore.listen(this, redraw);
    controller_->error.listen(this, redraw);
    // The filter widgets follow the controller and not the tap itself, so they are also right when
    // a filter is changed from elsewhere, as by "Clear".
    const auto chips = [this](const auto&) { showChips(); };
    controller_->status.listen(this, chips);
    controller_->action.listen(this, chips);
    controller_->kdsIp.listen(this, chips);
    controller_->timeRange.listen(this, chips);
    controller_->search.listen(this, chips);
    controller_->kdsIps.listen(this, chips);
    showChips();
    showList();
    QPointer<KdsLogScreen> self(this);
    // The first load is queued and starts from the event loop, when the constructor has finished.
    // `self` covers a screen deleted before that.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) {
                auto loading = self->controller_->load();
                Q_UNUSED(loading);
            }
        },
        Qt::QueuedConnection);
}

KdsLogScreen::~KdsLogScreen() = default;

// Builds the two rows of chips, the search field, the two drop-downs and the clear button. Their
// handlers just call the controller; what is marked, listed or enabled is set by showChips.
void KdsLogScreen::buildFilters(QVBoxLayout* column)
{
    QLayout* statusRow = nullptr;
    column->addWidget(wrappingChipRow(&statusRow));
    // The chips are added in the order of the enum's values, and showChips uses the value as the
    // chip's position. The loop ends at `notSent`, so a status placed after it would get no chip.
    for (int i = 0; i <= static_cast<int>(KdsLogStatusFilter::notSent); ++i) {
        const auto value = static_cast<KdsLogStatusFilter>(i);
        statusRow->addWidget(statusChips_.add(kdslog::labelOf(value), QStringLiteral("kds-status-chip-%1").arg(i), this,
                                              [this, value] { auto s = controller_->setStatus(value); Q_UNUSED(s); }));
    }
    QLayout* actionRow = nullptr;
    column->addWidget(wrappingChipRow(&actionRow));
    // The round for -1 adds "All Actions", which stands for no filter. Each action's chip is
    // therefore one place behind its value: action 0 is chip 1.
    for (int i = -1; i < cartport::kKdsLogActionCount; ++i) {
        const std::optional<kdslog::KdsLogAction> value =
            i < 0 ? std::nullopt : std::optional<kdslog::KdsLogAction>(static_cast<kdslog::KdsLogAction>(i));
        actionRow->addWidget(actionChips_.add(value ? cartport::labelOf(*value) : QStringLiteral("All Actions"),
                                              QStringLiteral("kds-action-chip-%1").arg(i + 1), this,
                                              [this, value] { auto s = controller_->setAction(value); Q_UNUSED(s); }));
    }

    // On a phone the search takes a line of its own above the drop-downs, so that their texts
    // are not cut; elsewhere all four share one line.
    searchLine_ = new QHBoxLayout;
    searchLine_->setSpacing(8);
    column->addLayout(searchLine_);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    filterLine_ = bar;
    searchField_ = new QLineEdit;
    searchField_->setObjectName(QStringLiteral("kds-order-search"));
    searchField_->setPlaceholderText(QStringLiteral("Search POS Order Id / Order Id"));
    clearSearch_ = addSearchIcons(searchField_, QStringLiteral("kds-clear-search"), 18);
    connect(clearSearch_, &QAction::triggered, this, [this] {
        // The waiting search is dropped first; otherwise text typed just before the tap could be
        // searched for after the field was cleared.
        searchPause_.reset();
        searchField_->clear();
        auto s = controller_->setSearch(QString());
        Q_UNUSED(s);
    });
    searchField_->setMinimumHeight(44);
    searchField_->setMinimumWidth(80);
    searchField_->setStyleSheet(QStringLiteral("QLineEdit { font-size: 15px; padding: 4px 8px; border: 1px solid #BDBDBD; border-radius: 6px; background: white; }"));
    searchPause_.reset();
    // textEdited is sent for typing and not for clear() or setText(), so emptying the field from
    // code does not start the typing pause.
    connect(searchField_, &QLineEdit::textEdited, this, [this](const QString& text) { typeSearch(text); });
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Emptying the field lifts an active search at once, without the pause. With no search
        // active there is nothing to lift and no reload is needed.
        if (text.isEmpty() && !controller_->search.get().isEmpty()) {
            searchPause_.reset();
            auto s = controller_->setSearch(QString());
            Q_UNUSED(s);
        }
    });
    connect(searchField_, &QLineEdit::returnPressed, this, [this] {
        // Enter searches now, so the pause still running is dropped and does not search a second
        // time.
        searchPause_.reset();
        auto s = controller_->setSearch(searchField_->text());
        Q_UNUSED(s);
    });
    bar->addWidget(searchField_, 2);
    const QString boxStyle = filterBoxStyle();
    kdsBox_ = new QComboBox;
    kdsBox_->setObjectName(QStringLiteral("kds-filter"));
    kdsBox_->setStyleSheet(boxStyle);
    kdsBox_->setMinimumContentsLength(3);
    // The width comes from the set minimum of 3 characters and not from the longest entry, so a
    // long address does not push the other filters aside.
    kdsBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // `activated` is sent for a choice made by the user and not when showChips refills the box and
    // sets its index. With currentIndexChanged, each refill would be taken for a new choice.
    connect(kdsBox_, &QComboBox::activated, this, [this](int index) {
        const QString ip = kdsBox_->itemData(index).toString();
        // "All KDS" carries an empty text as its data, which becomes no filter.
        auto s = controller_->setKdsIp(ip.isEmpty() ? std::nullopt : std::optional<QString>(ip));
        Q_UNUSED(s);
    });
    bar->addWidget(outlinedFilterBox(QStringLiteral("KDS"), kdsBox_), 1);
    timeBox_ = new QComboBox;
    timeBox_->setObjectName(QStringLiteral("kds-date-filter"));
    timeBox_->setStyleSheet(boxStyle);
    timeBox_->setMinimumContentsLength(3);
    timeBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The ranges are added from value 0 up, so an item's index equals its enum value; showChips
    // selects by that.
    for (int i = 0; i <= static_cast<int>(HistoryTimeRange::last24); ++i)
        timeBox_->addItem(kdslog::labelOf(static_cast<HistoryTimeRange>(i)), i);
    connect(timeBox_, &QComboBox::activated, this, [this](int index) {
        auto s = controller_->setTimeRange(static_cast<HistoryTimeRange>(timeBox_->itemData(index).toInt()));
        Q_UNUSED(s);
    });
    bar->addWidget(outlinedFilterBox(QStringLiteral("Time"), timeBox_), 1);
    clear_ = new QPushButton(QStringLiteral("Clear"));
    clear_->setObjectName(QStringLiteral("kds-clear"));
    clear_->setMinimumHeight(44);
    clear_->setFlat(true);
    connect(clear_, &QPushButton::clicked, this, [this] {
        // The order is the same as for the clear icon: drop the waiting search, empty the field,
        // then tell the controller, here for all filters together.
        searchPause_.reset();
        searchField_->clear();
        auto s = controller_->clearFilters();
        Q_UNUSED(s);
    });
    bar->addWidget(clear_);
    column->addLayout(bar);
}

// Runs a search when typing pauses. Each keystroke stores the text and replaces the timer in
// `searchPause_`, so the pause starts anew; the callback reads `pendingSearch_` and so searches
// for the latest text.
void KdsLogScreen::typeSearch(const QString& text)
{
    pendingSearch_ = text;
    QPointer<KdsLogScreen> self(this);
    searchPause_ = Clock::instance().startTimer(kSearchPauseMs, [self] {
        if (!self)
            return;
        auto s = self->controller_->setSearch(self->pendingSearch_);
        Q_UNUSED(s);
    });
}

// Sets the filter widgets from the controller's values. It does not write to the controller, so it
// can run on any of the changes it listens to without causing another.
void KdsLogScreen::showChips()
{
    statusChips_.choose(static_cast<int>(controller_->status.get()));
    const auto action = controller_->action.get();
    // The place is one higher than the action's value because "All Actions" stands first.
    actionChips_.choose(action ? static_cast<int>(*action) + 1 : 0);
    // The known addresses may have changed, so the box is filled again. That loses its selection,
    // which is then restored from the controller.
    kdsBox_->clear();
    kdsBox_->addItem(QStringLiteral("All KDS"), QString());
    for (const QString& ip : controller_->kdsIps.get())
        kdsBox_->addItem(ip, ip);
    const auto ip = controller_->kdsIp.get();
    // findData gives -1 for an address that is not in the list, and max turns that into the first
    // item.
    kdsBox_->setCurrentIndex(ip ? std::max(0, kdsBox_->findData(*ip)) : 0);
    timeBox_->setCurrentIndex(static_cast<int>(controller_->timeRange.get()));
    // Depends on the search in force and not on the text in the field, so the icon comes up when
    // the search runs, not at the first keystroke.
    clearSearch_->setVisible(!controller_->search.get().isEmpty());
    clear_->setEnabled(controller_->isFiltered());
    clear_->setStyleSheet(controller_->isFiltered() ? QStringLiteral("QPushButton { color: #263238; font-weight: 600; font-size: 14px; }")
                                                    : QStringLiteral("QPushButton { color: #BDBDBD; font-size: 14px; }"));
}

// The titles take their widths from the same table as the cells in row(), which keeps the two
// aligned.
QWidget* KdsLogScreen::header() { return columnTitles(QStringLiteral("kds-log-header"), kColumns); }

void KdsLogScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The search field is moved and the list redrawn on a change of layout, not at every resize
    // event.
    if (!layout_.changed(this))
        return;
    // The field can be in either line, so it is taken out of both; removing it from a line that
    // does not hold it has no effect.
    searchLine_->removeWidget(searchField_);
    filterLine_->removeWidget(searchField_);
    if (layout_.phone())
        searchLine_->addWidget(searchField_, 1);
    else
        filterLine_->insertWidget(0, searchField_, 2);
    // Rows are built differently for a phone. showRows notices that the layout is another one and
    // builds them all again.
    showList();
}

// Builds one entry as a clickable row: a card of lines on a phone, nine cells under the column
// titles elsewhere.
QWidget* KdsLogScreen::row(const KdsLogEntry& e)
{
    QPushButton* rowWidget = listRow(QStringLiteral("kds-log-row-") + e.logId);
    const auto reason = e.reason();
    // An entry that was not sent shows a dash even if it holds a duration.
    const bool noDuration = !e.durationMs || e.status == QLatin1String("NOT_SENT");
    const QString duration = noDuration ? QStringLiteral("—") : QString::number(*e.durationMs) + QStringLiteral(" ms");
    QPointer<KdsLogScreen> self(this);
    // The handler holds a copy of the entry, because the controller's list can be replaced while
    // this row still stands.
    connect(rowWidget, &QPushButton::clicked, this, [self, e] {
        if (self) {
            auto shown = showKdsLogDetailDialog(self, e);
            Q_UNUSED(shown);
        }
    });
    if (laidOutForPhone(this)) {
        // A phone has no room for the columns: each entry is a card of three lines.
        QVBoxLayout* card = rowCard(rowWidget);
        auto* top = new QHBoxLayout;
        top->addWidget(new KdsLogStatusBadge(e.status), 0);
        top->addWidget(cellLabel(e.kdsIp.value_or(QStringLiteral("Not sent")), kDark, true), 1);
        top->addWidget(syncStatusBadge(e.isSynced()), 0);
        card->addLayout(top);
        card->addWidget(cellLabel(actionText(e) + QStringLiteral(" · ") + e.backendOrderId.value_or(QStringLiteral("N/A"))));
        card->addWidget(cellLabel(logTime(e.createdAtMs) + QStringLiteral(" · %1 item(s) · ").arg(e.itemCount) + duration));
        // The reason is given for entries that did not get through, in red for a failed one and in
        // grey for one that was not sent. A SENT entry shows none, even if a reason is stored.
        if (e.status != QLatin1String("SENT") && reason) {
            auto* why = new QLabel(cartport::labelOf(*reason));
            why->setWordWrap(true);
            why->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;")
                                   .arg((e.status == QLatin1String("FAILED") ? LogColours::red() : LogColours::grey()).name()));
            card->addWidget(why);
        }
        return rowWidget;
    }
    QHBoxLayout* line = rowColumns(rowWidget);

    auto* kds = new QWidget;
    auto* kdsColumn = new QVBoxLayout(kds);
    kdsColumn->setContentsMargins(0, 0, 0, 0);
    kdsColumn->setSpacing(0);
    kdsColumn->addWidget(cellLabel(e.kdsIp.value_or(QStringLiteral("Not sent")), kDark, true));
    if (e.status != QLatin1String("SENT") && reason) {
        auto* why = new QLabel(cartport::labelOf(*reason));
        why->setWordWrap(true);
        why->setAlignment(Qt::AlignCenter);
        // Limits the height of a long reason, so that one entry does not stretch its row far
        // beyond the others.
        why->setMaximumHeight(32);
        why->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;")
                               .arg((e.status == QLatin1String("FAILED") ? LogColours::red() : LogColours::grey()).name()));
        kdsColumn->addWidget(why);
    }
    // Each cell uses its column's width from `kColumns` as its stretch factor. The cells have to
    // be added in the order of that table, or they stand under the wrong title.
    line->addWidget(kds, kColumns[0].width);
    line->addWidget(cellLabel(e.backendOrderId.value_or(QStringLiteral("N/A"))), kColumns[1].width);
    line->addWidget(cellLabel(orDash(e.posOrderId)), kColumns[2].width);
    line->addWidget(cellLabel(actionText(e)), kColumns[3].width);
    line->addWidget(new KdsLogStatusBadge(e.status), kColumns[4].width);
    line->addWidget(cellLabel(QString::number(e.itemCount)), kColumns[5].width);
    line->addWidget(cellLabel(logTime(e.createdAtMs)), kColumns[6].width);
    line->addWidget(cellLabel(duration), kColumns[7].width);
    line->addWidget(syncStatusBadge(e.isSynced()), kColumns[8].width);
    return rowWidget;
}

// Draws the list and its surroundings from the controller's state: the reload button, then the
// choice between spinner, text and list, then the rows and finally what follows them.
void KdsLogScreen::showList()
{
    const auto& entries = controller_->entries.get();
    reload_->setEnabled(!controller_->loading.get());
    reload_->setText(controller_->loading.get() ? QString() : QStringLiteral("⟳"));
    reloadSpinner_->setVisible(controller_->loading.get());
    QString emptyText;
    if (entries.empty()) {
        // Loading is tested before the error, so a message from an earlier attempt is not shown
        // while a new one runs.
        if (controller_->loading.get())
            emptyText = QString();  // the spinner shows
        else if (controller_->error.get())
            emptyText = *controller_->error.get();
        else
            emptyText = controller_->isFiltered() ? QStringLiteral("No KDS log entries match these filters.")
                                                  : QStringLiteral("No KDS log entries yet.");
    }
    empty_->setText(emptyText);
    empty_->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;")
                              .arg((controller_->error.get() && !controller_->loading.get() ? LogColours::red() : LogColours::grey()).name()));
    // The large spinner is for a load with nothing to show yet. During a reload over existing rows
    // they stay in view, and the reload button has its own spinner.
    const bool firstLoad = entries.empty() && controller_->loading.get();
    spinner_->setVisible(firstLoad);
    empty_->setVisible(entries.empty() && !firstLoad);
    scroll_->setVisible(!entries.empty());
    header_->setVisible(!entries.empty() && !laidOutForPhone(this));

    // Comes before the footer is added: it removes the old footer and stretch and leaves the rows
    // alone in the layout, so the new end lands right behind them.
    showRows();
    PagedListEnd end;
    if (!entries.empty())
        end = addPagedListEnd(listColumn_, controller_->loadingMore.get(), controller_->hasMore.get(), QStringLiteral("%1 entries").arg(entries.size()),
                              {QStringLiteral("kds-load-more"), QStringLiteral("kds-log-footer"), QString()}, this,
                              [this] { auto m = controller_->loadMore(); Q_UNUSED(m); });
    if (controller_->loadingMore.get() && end.footer) {
        // A further page on its way: a small spinner in place of the footer's text.
        end.footer->setText(QString());
        auto* more = new BusySpinner(LogColours::grey(), 2);
        more->setObjectName(QStringLiteral("kds-log-loading-more"));
        more->setFixedSize(24, 24);
        // The stretch is not there yet, so count() - 1 is the place of the last item, and the
        // spinner goes in just before it. With 101 items it takes index 100.
        listColumn_->insertWidget(listColumn_->count() - 1, more, 0, Qt::AlignHCenter);
        end.footer->hide();
    }
    // The widgets of the last redraw were removed by showRows, so both pointers are set anew each
    // time.
    footer_ = end.footer;
    more_ = end.more;
    // Added last, below the footer; it keeps a short list at the top.
    listColumn_->addStretch(1);
    clear_->setEnabled(controller_->isFiltered());
}

// Brings the rows in line with the entries and reuses what it can. `builtIds_` holds the log ids
// of the rows in the layout, in order, and those rows are the layout's first items. If 100 rows
// stand and 200 entries begin with the same 100 ids, only entries 100 to 199 get new rows.
void KdsLogScreen::showRows()
{
    const auto& entries = controller_->entries.get();
    const int phone = laidOutForPhone(this) ? 1 : 0;
    // Tells whether the rows already built are still the beginning of the entries. Fewer entries
    // than rows, or one differing id, means that they are not.
    const auto builtFirst = [&] {
        if (builtIds_.size() > qsizetype(entries.size()))
            return false;
        for (qsizetype i = 0; i < builtIds_.size(); ++i)
            if (builtIds_[i] != entries[std::size_t(i)].logId)
                return false;
        return true;
    };
    // The rows stay while only the flags change or a further page was added after them; a new
    // first page or another layout builds the list again.
    const bool keep = phone == builtAsPhone_ && builtFirst()
                      && (!entriesChanged_ || qsizetype(entries.size()) > builtIds_.size());
    // Equal ids do not prove equal contents. When the entries were replaced by a list of the same
    // length, the rows are built again, since a status may have changed; when nothing but a flag
    // changed, they stay.
    if (keep) {
        // Items are taken from the end until just the rows are left. The widgets are deleted
        // later, from the event loop, as a button among them may be the one whose click led here.
        while (listColumn_->count() > builtIds_.size()) {  // the old footer and stretch
            QLayoutItem* item = listColumn_->takeAt(listColumn_->count() - 1);
            if (QWidget* w = item->widget())
                w->deleteLater();
            delete item;
        }
    } else {
        clearListColumn(listColumn_);
        builtIds_.clear();
    }
    // Starts behind the rows that were kept, or at 0 after the list was cleared. Id and row are
    // added together, which keeps `builtIds_` true to the layout.
    for (std::size_t i = std::size_t(builtIds_.size()); i < entries.size(); ++i) {
        listColumn_->addWidget(row(entries[i]));
        builtIds_ << entries[i].logId;
    }
    builtAsPhone_ = phone;
    // Cleared once the rows match the entries, so that the next redraw for a flag leaves them
    // alone.
    entriesChanged_ = false;
}

// The layout also holds the footer and the stretch, so the rows are picked out by the start of
// their object name.
QList<QWidget*> KdsLogScreen::rows() const
{
    QList<QWidget*> out;
    for (int i = 0; i < listColumn_->count(); ++i)
        if (QWidget* w = listColumn_->itemAt(i)->widget(); w && w->objectName().startsWith(QLatin1String("kds-log-row-")))
            out << w;
    return out;
}

// isVisible is false while the window is not shown yet; isHidden tells whether the label itself
// was hidden. Checking both gives the text also before the screen is on display.
QString KdsLogScreen::emptyText() const { return empty_->isVisible() || !empty_->isHidden() ? empty_->text() : QString(); }

// When there is a button for more entries its text is given, otherwise the footer's, and an empty
// text if the list has neither.
QString KdsLogScreen::footerText() const
{
    if (more_)
        return more_->text();
    return footer_ ? footer_->text() : QString();
}

}  // namespace tabrune::logs
