/*
 * Shows refund audit records as a list of cards, read page by page through a source function that
 * the constructor can take in place of the default one. load() starts again at offset 0, while
 * loadMore() appends at the offset equal to the number of rows held. Both go through generation_,
 * loading_, loadingMore_ and hasMore_, so a late answer to a replaced list is dropped. After a
 * successful read showRows() rebuilds the cards from rows_. card() takes its title, colour and
 * mark from lookOf() and turns the note into label and value rows that a click on the head shows
 * or hides.
 */
#include "features/logs/refund_log_screen.h"
#include "shared/ui/assets.h"

#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "shared/ui/button_builders.h"
#include "shared/widgets/log_widgets.h"
#include "data/repositories/refund_repository.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace tabrune::logs {

namespace {

// Stands in the same field as the glyphs in lookOf(); card() compares against it to draw a picture
// instead of text.
constexpr const char* kRefundTimeoutIcon = "timer";  // drawn from "assets/icons/timer.svg"

using Json = nlohmann::ordered_json;

// The page source used when the constructor gets none. A failed read is reported here and becomes
// nullopt, so the callers only need to tell "no page" from "a page", which may be empty.
QCoro::Task<std::optional<DbRows>> refundAuditPage(int offset)
{
    auto page = co_await data::RefundRepository().auditPage(offset, RefundLogScreen::kPage);
    if (!page) {
        AppErrors::report(page.error().message, {}, QStringLiteral("RefundLogScreen.load"), ErrorSeverity::recoverable);
        co_return std::nullopt;
    }
    // The move is spelled out because *page is not a plain local name, so the rows would otherwise
    // be copied.
    co_return std::move(*page);
}

// Strings are shown without their JSON quotes; other values appear as compact JSON, so true gives
// "true" and an array of 1 and 2 gives "[1,2]".
QString valueText(const Json& v)
{
    if (v.is_null())
        return QStringLiteral("-");
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    return QString::fromStdString(v.dump());
}

QLabel* text(const QString& t, const QString& style)
{
    auto* l = new QLabel(t);
    l->setStyleSheet(style);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Adds one row per key, in the order the object holds them. A nested object becomes a heading and
// a grey box filled by a recursive call, with each level indenting its contents by 12 more pixels;
// an array stays on one row as JSON text.
void addDataRows(QVBoxLayout* into, const Json& note, int depth)
{
    for (auto it = note.begin(); it != note.end(); ++it) {
        const QString label = RefundLogScreen::formatKey(QString::fromStdString(it.key()));
        if (it.value().is_object()) {
            auto* heading = text(label, QStringLiteral("font-weight: bold; font-size: 14px; color: #212121;"));
            heading->setContentsMargins(12 * depth, 4, 0, 0);
            into->addWidget(heading);
            auto* box = new QWidget;
            box->setObjectName(QStringLiteral("refundNoteBox"));
            box->setStyleSheet(QStringLiteral("QWidget#refundNoteBox { background: #F5F5F5; border-radius: 6px; }"));
            auto* inner = new QVBoxLayout(box);
            inner->setContentsMargins(8, 6, 8, 6);
            inner->setSpacing(2);
            addDataRows(inner, it.value(), depth + 1);
            into->addWidget(box);
            continue;
        }
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12 * depth, 0, 0, 0);
        auto* key = text(label, QStringLiteral("color: #757575; font-size: 14px;"));
        key->setFixedWidth(150);
        key->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        line->addWidget(key);
        line->addWidget(text(valueText(it.value()), QStringLiteral("color: #212121; font-size: 14px;")), 1);
        into->addWidget(row);
    }
}

}  // namespace

// Finds the first entry whose action matches exactly, including case. An action not in the table
// still gets a card: its raw name as the title, in grey with the info mark.
RefundLogScreen::ActionLook RefundLogScreen::lookOf(const QString& action)
{
    // The stopwatch is a picture of the till's own: the fonts of a till may lack its glyph.
    struct Entry {
        const char* action;
        const char* label;
        const char* color;
        const char* icon;
    };
    static const Entry kLooks[] = {
        {"refundInitiated", "Refund Initiated", "#1E88E5", "▶"},
        {"refundInitiateFailed", "Initiation Failed", "#E53935", "⊘"},
        {"refundTxnIdReceived", "Txn ID Received", "#00897B", "#"},
        {"refundTxnIdFailed", "Txn ID Failed", "#E53935", "!"},
        {"refundTerminalSent", "Sent to Terminal", "#FB8C00", "➤"},
        {"refundApproved", "Refund Approved", "#43A047", "✔"},
        {"refundDeclined", "Refund Declined", "#E53935", "✖"},
        {"refundTimeout", "Terminal Timeout", "#FB8C00", kRefundTimeoutIcon},
        {"refundCancelled", "Refund Cancelled", "#757575", "✕"},
        {"refundBackendUpdated", "Backend Updated", "#43A047", "☁"},
        {"refundBackendUpdateFailed", "Backend Update Failed", "#E53935", "☁"},
        {"refundTerminalError", "Terminal Error", "#E53935", "⚠"},
        {"refundConnectionFailed", "Connection Failed", "#E53935", "⚠"},
    };
    for (const Entry& e : kLooks)
        if (action == QLatin1String(e.action))
            return {QString::fromUtf8(e.label), QString::fromLatin1(e.color), QString::fromUtf8(e.icon)};
    return {action, QStringLiteral("#757575"), QStringLiteral("ℹ")};
}

// Puts a space where a lower-case letter meets a capital, then raises the first letter: "orderId"
// becomes "order Id", then "Order Id". A run of capitals stays together, so "txnID" gives "Txn
// ID".
QString RefundLogScreen::formatKey(const QString& key)
{
    static const QRegularExpression camel(QStringLiteral("([a-z])([A-Z])"));
    QString out = key;
    out.replace(camel, QStringLiteral("\\1 \\2"));
    if (!out.isEmpty())
        out[0] = out[0].toUpper();
    return out;
}

// An empty source falls back to refundAuditPage. The empty text, the spinner and the scroll area
// share the column with equal stretch, and showRows() keeps exactly one of them visible.
RefundLogScreen::RefundLogScreen(PageSource source, QWidget* parent)
    : QWidget(parent), source_(source ? std::move(source) : PageSource(&refundAuditPage))
{
    setObjectName(QStringLiteral("refundLog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget;
    bar->setStyleSheet(QStringLiteral("background: white;"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 4, 12, 4);
    barRow->addStretch(1);
    refresh_ = logs::reloadButton(QStringLiteral("refundLogRefresh"), QStringLiteral("Refresh"));
    connect(refresh_, &QToolButton::clicked, this, [this] {
        if (!loading_)
            load();  // not awaited
    });
    barRow->addWidget(refresh_);
    column->addWidget(bar);

    empty_ = new QLabel(QStringLiteral("No refund logs found"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setStyleSheet(QStringLiteral("color: grey; font-size: 16px;"));
    column->addWidget(empty_, 1);
    firstLoad_ = new QWidget;
    firstLoad_->setObjectName(QStringLiteral("refundLogFirstLoad"));
    auto* firstLoadRow = new QVBoxLayout(firstLoad_);
    auto* firstSpinner = new BusySpinner(QColor(0x75, 0x75, 0x75), 3);
    firstSpinner->setFixedSize(36, 36);
    firstLoadRow->addWidget(firstSpinner, 0, Qt::AlignCenter);
    column->addWidget(firstLoad_, 1);

    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget;
    list_ = new QVBoxLayout(holder);
    list_->setContentsMargins(12, 8, 12, 8);
    list_->setSpacing(8);
    // The stretch keeps a short list at the top and must remain the last item: showRows() clears
    // down to one item and inserts cards before it.
    list_->addStretch(1);
    scroll_->setWidget(holder);
    column->addWidget(scroll_, 1);
    // The list's last row while a next page is read.
    loadingMoreRow_ = new QWidget;
    loadingMoreRow_->setObjectName(QStringLiteral("refundLogLoadingMore"));
    auto* moreRow = new QHBoxLayout(loadingMoreRow_);
    moreRow->setContentsMargins(0, 8, 0, 8);
    auto* moreSpinner = new BusySpinner(QColor(0x75, 0x75, 0x75), 2);
    moreSpinner->setFixedSize(24, 24);
    moreRow->addWidget(moreSpinner, 0, Qt::AlignCenter);
    loadingMoreRow_->hide();
    // Placed in the outer column and not in list_, since showRows() deletes the widgets it finds
    // there.
    column->addWidget(loadingMoreRow_);
    logs::loadMoreNearTheEnd(scroll_, this, [this] { loadMore(); /* not awaited */ });
    showRows();
    // The first read is queued, so it starts from the event loop after the constructor has
    // returned.
    QPointer<RefundLogScreen> self(this);
    QMetaObject::invokeMethod(this, [self] {
        if (self)
            self->load();  // not awaited
    }, Qt::QueuedConnection);
}

// Each call takes a new generation number, and only the newest call may store its page and clear
// loading_. rows_ is kept during the read, though hidden behind the spinner, so that a failure can
// bring it back.
QCoro::Task<> RefundLogScreen::load()
{
    QPointer<RefundLogScreen> self(this);
    const int generation = ++generation_;
    loading_ = true;
    hasMore_ = true;
    // A next page still on its way belongs to the list this refresh replaces: it is dropped
    // when it comes, and paging starts again from the new first page.
    loadingMore_ = false;
    loadingMoreRow_->hide();
    showRows();
    std::optional<DbRows> page = co_await source_(0);
    // The screen may have been destroyed during the wait, so self is tested before generation_,
    // which is a member, is read.
    if (!self || generation != generation_)
        co_return;
    loading_ = false;
    if (page) {  // a failed read keeps the rows shown
        rows_ = std::move(*page);
        // A full page means there may be more. If the total is an exact multiple of kPage, one
        // further read returns no rows and ends the paging.
        hasMore_ = static_cast<int>(rows_.size()) == kPage;
    }
    showRows();
}

QCoro::Task<> RefundLogScreen::loadMore()
{
    // Repeated calls near the end of the list are ignored, so no two reads use the same offset.
    // During a refresh the offset would still count the old rows.
    if (!hasMore_ || loading_ || loadingMore_)
        co_return;
    QPointer<RefundLogScreen> self(this);
    const int generation = generation_;
    loadingMore_ = true;
    loadingMoreRow_->show();
    std::optional<DbRows> page = co_await source_(static_cast<int>(rows_.size()));
    // Returns without touching the flags: the load() that raised the generation has already reset
    // loadingMore_ and hidden the row.
    if (!self || generation != generation_)
        co_return;
    loadingMore_ = false;
    loadingMoreRow_->hide();
    // hasMore_ stays true after a failure, so a later scroll near the end asks for the same offset
    // again.
    if (!page)
        co_return;
    hasMore_ = static_cast<int>(page->size()) == kPage;
    for (DbRow& row : *page)
        rows_.push_back(std::move(row));
    showRows();
}

// Rebuilds every card from rows_, so details that were open come back closed.
void RefundLogScreen::showRows()
{
    logs::showReloading(refresh_, loading_);
    // Taking an item out of a layout leaves its widget alive, so the widget and the item are each
    // deleted. The count stops at 1 to spare the stretch.
    while (list_->count() > 1) {
        QLayoutItem* item = list_->takeAt(0);
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    const bool none = !loading_ && rows_.empty();
    firstLoad_->setVisible(loading_);
    empty_->setVisible(none);
    scroll_->setVisible(!loading_ && !none);
    if (loading_ || none)
        return;
    int i = 0;
    for (const DbRow& row : rows_)
        list_->insertWidget(i++, card(row));
}

QWidget* RefundLogScreen::card(const DbRow& row)
{
    const QString action = row.value(QStringLiteral("action")).toString();
    const QString orderId = row.value(QStringLiteral("orderId")).toString();
    const QString note = row.value(QStringLiteral("note")).toString();
    const DbValue stamp = row.value(QStringLiteral("timestamp"));
    // The time may be stored as a number or as text, in milliseconds. Text that is not a number
    // gives 0, and values below 1 leave the time line out. For example, "1700000000000" shows as
    // 14 Nov 2023, 22:13:20 on a till set to UTC.
    const qint64 ms = stamp.isInteger() || stamp.isReal() ? stamp.toInt() : stamp.toString().toLongLong();
    const QString when = ms < 1 ? QString()
                                : QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd MMM yyyy, HH:mm:ss"));
    const ActionLook look = lookOf(action);

    auto* cardWidget = new QWidget;
    cardWidget->setObjectName(QStringLiteral("refundLogCard"));
    cardWidget->setStyleSheet(QStringLiteral("QWidget#refundLogCard { background: white; border-radius: 8px; }"));
    auto* column = new QVBoxLayout(cardWidget);
    column->setContentsMargins(12, 10, 12, 10);
    auto* head = new QPushButton;
    head->setObjectName(QStringLiteral("refundLogHead"));
    head->setFlat(true);
    head->setCursor(Qt::PointingHandCursor);
    head->setMinimumHeight(48);
    head->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; background: transparent; }"));
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(look.icon);
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    // The circle is a paler tint of the action's colour: grey #757575 has brightness 117, and 185
    // percent of that is 216, giving #D8D8D8. The radius of 18 is half the 36 pixel side.
    icon->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 18px; font-size: 18px;")
                            .arg(QColor(look.color).lighter(185).name(), look.color));
    // The label was created with the asset's name as its text; setting the pixmap replaces that
    // text.
    if (look.icon == QLatin1String(kRefundTimeoutIcon))
        icon->setPixmap(assets::tinted(assets::icon(kRefundTimeoutIcon), {20, 20}, QColor(look.color)));
    headRow->addWidget(icon);
    auto* titles = new QVBoxLayout;
    auto* label = new QLabel(look.label);
    label->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; font-size: 16px;").arg(look.color));
    titles->addWidget(label);
    if (!orderId.isEmpty()) {
        auto* order = new QLabel(QStringLiteral("Order: ") + orderId);
        order->setStyleSheet(QStringLiteral("color: #616161; font-size: 14px;"));
        titles->addWidget(order);
    }
    if (!when.isEmpty()) {  // under the title, so a phone's narrow card never cuts the label
        auto* time = new QLabel(when);
        time->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 13px;"));
        titles->addWidget(time);
    }
    headRow->addLayout(titles, 1);
    // A push button takes its size hint from its own text and icon, not from a layout inside it,
    // so the height is set by hand, with 16 pixels more for the order line.
    head->setMinimumHeight(orderId.isEmpty() ? 56 : 72);
    column->addWidget(head);

    auto* details = new QWidget;
    details->setObjectName(QStringLiteral("refundLogDetails"));
    auto* detailColumn = new QVBoxLayout(details);
    detailColumn->setContentsMargins(0, 6, 0, 0);
    detailColumn->setSpacing(2);
    // A note that starts with "{" and reads as a JSON object gets a row per key. Anything else,
    // including a broken object, is shown whole in a single "Details" row, and an empty note adds
    // no rows.
    bool structured = false;
    if (note.startsWith(QLatin1Char('{'))) {
        const JsonReadResult read = readBoundedJson(note.toUtf8());
        if (read.ok() && read->is_object()) {
            structured = true;
            addDataRows(detailColumn, *read, 0);
        }
    }
    if (!structured && !note.isEmpty()) {
        Json plain = Json::object();
        plain["Details"] = note.toStdString();
        addDataRows(detailColumn, plain, 0);
    }
    // Hidden explicitly, because otherwise showing the card would show its details too.
    details->setVisible(false);
    column->addWidget(details);
    connect(head, &QPushButton::clicked, details, [details] { details->setVisible(!details->isVisible()); });
    return cardWidget;
}

}  // namespace tabrune::logs
