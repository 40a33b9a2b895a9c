/*
 * Lists the orders still waiting to be uploaded and lets the user push them out by hand. `load`
 * reads the waiting orders and their recorded failures through the source's functions, and
 * `showRows` redraws everything from those members and the worker's counters. The failures are
 * matched to rows by local order id, both in the list and in the detail dialog. A change in the
 * worker's pending count or last run triggers another `load`, as does the end of a manual upload.
 * Reads and uploads are coroutines that may outlast the screen, so they check that it still exists
 * after each wait.
 */
#include "features/logs/order_outbox_screen.h"

#include "core/config/app_string.h"
#include "core/errors/app_errors.h"
#include "domain/entities/money/decimal_rounding.h"
#include "shared/widgets/log_widgets.h"
#include "features/cart/menu_list_controller.h"
#include "features/order_sync/order_sync_worker.h"
#include "features/till_sync/master_pos.h"
#include "shared/ui/app_color.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/assets.h"
#include "shared/ui/toasts.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace tabrune::logs {

using records::logs::OrderSyncFailureKind;

namespace {

// A missing column gives an empty string, and so does the literal text "null", so callers need
// only test for empty.
QString text(const DbRow& row, const char* key)
{
    const QString v = row.value(QString::fromLatin1(key)).toString();
    return v == QLatin1String("null") ? QString() : v;
}

// Empty, non-numeric, zero and negative values all read "Not yet"; "1" is the smallest value
// formatted as a time.
QString timeOf(const QString& value)
{
    bool ok = false;
    const qint64 ms = value.toLongLong(&ok);
    return ok && ms >= 1 ? logTime(ms) : QStringLiteral("Not yet");
}

// Tells rows whose order is closed, settled or cancelled, from those that are merely placed.
bool isFinished(const DbRow& row) { return text(row, "pendingKind") == QLatin1String("finished"); }

// The columns of the list: title and relative width.
constexpr LogColumn kOutboxColumns[] = {{"Order", 4}, {"Order Type", 3}, {"Waiting Because", 4}, {"Total", 2}, {"Since", 4}};
// Heights of a table line and of a three-line card. The list items get them directly, so a taller
// row layout needs a larger value here.
constexpr int kOutboxRowHeight = 56;
constexpr int kOutboxCardHeight = 84;
const QColor kOutboxDark(0x21, 0x21, 0x21);

// Same test as in `timeOf`, for choosing between two columns before anything is formatted.
bool isOutboxTime(const QString& value)
{
    bool ok = false;
    return value.toLongLong(&ok) >= 1 && ok;
}

QString plainState(const DbRow& row)
{
    if (!isFinished(row))
        return QStringLiteral("Placed, not uploaded");
    // Among finished orders "Delivered" means settled; any other status, an empty one included, is
    // shown as cancelled.
    return text(row, "orderStatus") == QLatin1String("Delivered") ? QStringLiteral("Settled") : QStringLiteral("Cancelled");
}

// Turns the repository's error result into an exception, so that `load` handles a failed read in
// one catch block.
QCoro::Task<DbRows> localRows()
{
    auto rows = co_await data::OrderOutboxRepository(DatabaseHelper::instance()).pendingOrders();
    if (!rows)
        throw std::runtime_error(rows.error().message.toStdString());
    co_return std::move(*rows);
}

// Keyed by local order id; an order without an entry has no recorded failure.
QCoro::Task<QHash<QString, data::PendingFailure>> localFailures()
{
    auto failures = co_await data::OrderOutboxRepository(DatabaseHelper::instance()).stuckByOrder();
    if (!failures)
        throw std::runtime_error(failures.error().message.toStdString());
    co_return std::move(*failures);
}

}  // namespace

// The getters keep the cart's address and read it when called, so the cart must outlive the source
// and the screen it is moved into. A null worker is allowed.
OrderOutboxSource OrderOutboxSource::local(const MenuListController& cart, order_sync::OrderSyncWorker* worker)
{
    OrderOutboxSource s;
    s.worker = worker;
    s.rows = &localRows;
    s.failures = &localFailures;
    s.currencySymbol = [cart = &cart] { return cart->currencySymbol.get(); };
    s.tillName = [cart = &cart] { return cart->tillName.get(); };
    return s;
}

OrderOutboxScreen::OrderOutboxScreen(OrderOutboxSource source, QWidget* parent) : QWidget(parent), source_(std::move(source))
{
    setObjectName(QStringLiteral("order-outbox"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    auto* strip = new QHBoxLayout;
    lastRun_ = new QLabel;
    lastRun_->setObjectName(QStringLiteral("last-run"));
    lastRun_->setStyleSheet(QStringLiteral("color: grey;"));
    lastRun_->setWordWrap(true);
    strip->addWidget(lastRun_, 1);
    progress_ = new QLabel;
    strip->addWidget(progress_);
    upload_ = new QPushButton(QStringLiteral("Upload now"));
    upload_->setObjectName(QStringLiteral("upload-now"));
    upload_->setIcon(QIcon(assets::tinted(assets::icon("cloud_upload"), QSize(20, 20), AppColor::mainColor())));
    upload_->setIconSize(QSize(20, 20));
    upload_->setMinimumHeight(44);
    connect(upload_, &QPushButton::clicked, this, [this] { uploadNow(); });
    strip->addWidget(upload_);
    column->addLayout(strip);
    offline_ = new QLabel(QStringLiteral("Offline — these upload automatically when the app is online."));
    offline_->setWordWrap(true);
    offline_->setStyleSheet(QStringLiteral("color: #EF6C00;"));
    column->addWidget(offline_);
    // The column titles over the rows (a phone shows each row as a card without them).
    header_ = columnTitles(QStringLiteral("list-header"), kOutboxColumns, {.minHeight = 0, .spacing = 6, .vertical = 8});
    column->addWidget(header_);
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("rows"));
    list_->setSpacing(0);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setStyleSheet(QStringLiteral("QListWidget { border: none; background: white; }"
                                        "QListWidget::item { border-bottom: 1px solid #E0E0E0; }"));
    // The item's position is used as the index into `rows_`, which holds because `showRows` adds
    // exactly one item per row in the same order.
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { showDetail(list_->row(item)); });
    column->addWidget(list_, 1);
    empty_ = new QLabel;
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setStyleSheet(QStringLiteral("color: grey; font-size: 15px;"));
    column->addWidget(empty_, 1);
    if (order_sync::OrderSyncWorker* worker = source_.worker) {
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // its handle. `load` catches standard exceptions itself, since no caller waits for them
        // here.
        worker->pendingCount.listen(this, [this](const qint64&) { load(); });
        worker->lastDrainAt.listen(this, [this](const std::optional<qint64>&) { load(); });
    }
    // Draws the first state, "Loading…", because `loading_` starts true and there are no rows. The
    // read itself starts from the event loop, after construction, and not at all if the screen is
    // gone by then.
    showRows();
    QTimer::singleShot(0, this, [this] { load(); });
}

// Prefers the server's id, then the till name with the serial number, then the local id. With no
// server id, a till named "Bar" and `sno` 12 give "Bar-12".
QString OrderOutboxScreen::orderLabel(const DbRow& row) const
{
    if (!text(row, "orderId1").isEmpty())
        return text(row, "orderId1");
    if (!text(row, "sno").isEmpty())
        return (source_.tillName ? source_.tillName() : QString()) + QLatin1Char('-') + text(row, "sno");
    return text(row, "orderId");
}

// A recorded failure takes precedence over the order's own state: a settled order whose upload
// lost the link reads as retrying, not as "Settled".
QString OrderOutboxScreen::stateLabel(const DbRow& row) const
{
    const auto failure = failures_.find(text(row, "orderId"));
    if (failure == failures_.end())
        return plainState(row);
    // Only a transport failure counts as retrying and shows its attempts; every other kind is
    // worded as a refusal.
    if (failure->kind == OrderSyncFailureKind::transport)
        return AppString::outboxStateRetrying(failure->attempts);
    return AppString::outboxStateRefused(records::labelText(failure->kind));
}

// Rows already on screen stay there during a reload, since "Loading…" is visible only while the
// list is empty.
QCoro::Task<> OrderOutboxScreen::load()
{
    // The screen can be deleted during either wait, for instance when another tab is chosen, so no
    // member may be touched after one before this pointer is checked.
    QPointer<OrderOutboxScreen> self(this);
    loading_ = true;
    showRows();
    try {
        auto reading = source_.rows();
        DbRows rows = co_await std::move(reading);
        if (!self)
            co_return;
        auto failing = source_.failures();
        auto failures = co_await std::move(failing);
        if (!self)
            co_return;
        // Both members are replaced together, after both reads have succeeded. If either read
        // throws, the previous rows and failures stay and still match each other.
        failures_ = std::move(failures);
        rows_ = std::move(rows);
    } catch (const std::exception& error) {
        AppErrors::report(error, QStringLiteral("OrderOutboxScreen._load"), ErrorSeverity::recoverable);
    }
    // Needed besides the checks above: a read that throws jumps past them into the catch block,
    // and the screen may have gone meanwhile.
    if (!self)
        co_return;
    loading_ = false;
    showRows();
}

// Does nothing without a worker or while an upload started here is running, so a second tap cannot
// start another.
QCoro::Task<> OrderOutboxScreen::uploadNow()
{
    order_sync::OrderSyncWorker* worker = source_.worker;
    if (!worker || uploading_)
        co_return;
    // Checked before `uploading_` is set, so the early return leaves the button usable.
    if (!till_sync::MasterPos::canSyncNow()) {
        Utils::showToast(QStringLiteral("App is offline. Check the network, or turn Online on in Store Info → Network."));
        co_return;
    }
    QPointer<OrderOutboxScreen> self(this);
    uploading_ = true;
    showRows();
    try {
        // A failure is reported and then falls through, so that the flag is cleared and the list
        // is read again either way.
        co_await worker->kick(true);
    } catch (const std::exception& error) {
        AppErrors::report(error, QStringLiteral("OrderOutboxScreen._uploadNow"), ErrorSeverity::recoverable);
    }
    if (!self)
        co_return;
    uploading_ = false;
    // Reads the outbox again even after a failed run, because attempts and reasons may have
    // changed. It also redraws the button with the flag cleared.
    co_await load();
}

// With `orderSettledDateTime` "0" and a valid `modifiedAt`, the second is shown; if neither holds
// a time, the result is "Not yet".
QString OrderOutboxScreen::sinceLabel(const DbRow& row)
{
    const QString settled = text(row, "orderSettledDateTime");
    return timeOf(isOutboxTime(settled) ? settled : text(row, "modifiedAt"));
}

// Uses this widget's own width, whereas the detail dialog goes by the window's.
bool OrderOutboxScreen::narrow() const { return width() < kLogPhoneWidth; }

// Builds one row as a table line or a card. The object names of the cells are the same in both
// forms, so a lookup by name works in either.
QWidget* OrderOutboxScreen::rowWidget(const DbRow& row, bool narrow) const
{
    const double amount = row.value(QStringLiteral("orderTotal")).toFiniteNumber();
    const QString total = (source_.currencySymbol ? source_.currencySymbol() : QString()) +
                          money::fixed(amount, 2, money::Rounding::decimal);
    const auto failure = failures_.find(text(row, "orderId"));
    const bool refused = failure != failures_.end() && failure->kind != OrderSyncFailureKind::transport;
    // Red wins for a refusal, then dark for a closed order, then the main colour. A settled order
    // that is only retrying is therefore dark, not red.
    const QColor stateColour = refused ? LogColours::red() : isFinished(row) ? kOutboxDark : AppColor::mainColor();
    auto cell = [](QLabel* label, const char* name) {
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("outbox-row"));
    box->setAttribute(Qt::WA_TransparentForMouseEvents);  // a tap reaches the list's item
    if (!narrow) {
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(8, 4, 8, 4);
        line->setSpacing(6);
        // The widths act as stretch factors: 4, 3, 4, 2 and 4 make 17 shares, of which the total
        // gets 2. The header is built from the same table, so a change there moves titles and
        // cells together.
        line->addWidget(cell(elidedLabel(orderLabel(row), kOutboxDark, true), "cell-order"), kOutboxColumns[0].width);
        line->addWidget(cell(elidedLabel(text(row, "orderType"), kOutboxDark), "cell-type"), kOutboxColumns[1].width);
        line->addWidget(cell(elidedLabel(stateLabel(row), stateColour), "cell-state"), kOutboxColumns[2].width);
        line->addWidget(cell(elidedLabel(total, kOutboxDark), "cell-total"), kOutboxColumns[3].width);
        line->addWidget(cell(elidedLabel(sinceLabel(row), kOutboxDark), "cell-since"), kOutboxColumns[4].width);
        return box;
    }
    // A card: the order and its total; why it waits; its type and since when.
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(12, 6, 12, 6);
    lines->setSpacing(2);
    auto* first = new QHBoxLayout;
    first->addWidget(cell(elidedLabel(orderLabel(row), kOutboxDark, true, Qt::AlignLeft), "cell-order"), 1);
    first->addWidget(cell(elidedLabel(total, kOutboxDark, true, Qt::AlignRight), "cell-total"));
    lines->addLayout(first);
    lines->addWidget(cell(elidedLabel(stateLabel(row), stateColour, false, Qt::AlignLeft), "cell-state"));
    auto* third = new QHBoxLayout;
    third->addWidget(cell(elidedLabel(text(row, "orderType"), LogColours::grey(), false, Qt::AlignLeft), "cell-type"), 1);
    third->addWidget(cell(elidedLabel(QStringLiteral("Since ") + sinceLabel(row), LogColours::grey(), false, Qt::AlignRight),
                          "cell-since"), 2);
    lines->addLayout(third);
    return box;
}

// Redraws the whole screen from the members and the worker's current values. It reads no data
// itself, so it can be called whenever a flag, the rows or the layout change.
void OrderOutboxScreen::showRows()
{
    order_sync::OrderSyncWorker* worker = source_.worker;
    const auto last = worker ? worker->lastDrainAt.get() : std::nullopt;
    lastRun_->setText(last ? QStringLiteral("Last attempt: ") + logTime(*last) : QString());
    const qint64 total = worker ? worker->drainTotal.get() : 0;
    // With 5 rows and a drain total of 0 this reads "5 waiting"; a total of 7 switches to the
    // progress text, with the worker's done count out of 7. `worker` is not null in that branch,
    // since without one the total is 0.
    progress_->setText(rows_.empty() ? QString()
                       : total >= 1  ? AppString::outboxUploadingProgress(worker->drainDone.get(), total)
                                     : QStringLiteral("%1 waiting").arg(rows_.size()));
    upload_->setEnabled(!uploading_ && !rows_.empty());
    // While the upload started here runs, the icon gives way to a small ring.
    upload_->setIcon(QIcon(assets::tinted(assets::icon(uploading_ ? "circle" : "cloud_upload"), QSize(20, 20), AppColor::mainColor())));
    offline_->setVisible(!rows_.empty() && !till_sync::MasterPos::canSyncNow());
    const bool none = rows_.empty();
    const bool small = narrow();
    // Remembers the form being drawn, which `resizeEvent` compares with the current width.
    shownNarrow_ = small;
    empty_->setVisible(none);
    list_->setVisible(!none);
    header_->setVisible(!none && !small);
    empty_->setText(loading_ ? QStringLiteral("Loading…") : QStringLiteral("Nothing waiting to upload."));
    // Also deletes the old row widgets, so no pointer to one may be kept across a redraw.
    list_->clear();
    for (const DbRow& row : rows_) {
        auto* item = new QListWidgetItem;
        // The height is set by hand because the item does not take it from the widget placed on
        // it.
        item->setSizeHint(QSize(0, small ? kOutboxCardHeight : kOutboxRowHeight));
        list_->addItem(item);
        // The item must already be in the list, or there would be no index to attach the widget
        // to.
        list_->setItemWidget(item, rowWidget(row, small));
    }
}

void OrderOutboxScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Rows are rebuilt only when the width crosses the phone limit; other resizes are left to the
    // layouts.
    if (narrow() != shownNarrow_)
        showRows();
}

// An index outside the list is ignored, including the -1 that `QListWidget::row` gives for an item
// it does not hold.
void OrderOutboxScreen::showDetail(int index)
{
    if (index >= 0 && index < static_cast<int>(rows_.size()))
        showDetail(rows_[static_cast<std::size_t>(index)]);
}

void OrderOutboxScreen::showDetail(const DbRow& row)
{
    // 40 % of the screen wide with a label column of 12 % (a phone: nearly its whole width).
    const int screenWidth = window()->width();
    const bool phone = screenWidth < kLogPhoneWidth;
    // Integer arithmetic rounds down. On a phone a window of 400 gives a dialog of 368 and labels
    // of 128; on a wide screen 1280 gives 512 and 153.
    const int dialogWidth = phone ? screenWidth * 92 / 100 : screenWidth * 40 / 100;
    const int labelWidth = phone ? dialogWidth * 35 / 100 : screenWidth * 12 / 100;
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setColumnStretch(1, 1);
    int line = 0;
    // Adds one label and value line and moves `line` on, so the order of the calls below is the
    // order on screen. An empty value or "null" becomes "-", which keeps the line in place.
    auto add = [&](const QString& label, QString value) {
        if (value.trimmed().isEmpty() || value == QLatin1String("null"))
            value = QStringLiteral("-");
        auto* name = new QLabel(label);
        name->setFixedWidth(labelWidth);
        name->setWordWrap(true);
        name->setStyleSheet(QStringLiteral("color: grey;"));
        auto* v = new QLabel(value);
        v->setWordWrap(true);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(name, line, 0, Qt::AlignTop);
        grid->addWidget(v, line, 1);
        ++line;
    };
    add(QStringLiteral("Order"), orderLabel(row));
    add(QStringLiteral("Server Order Id"), text(row, "orderId1"));
    add(QStringLiteral("Local Order Id"), text(row, "orderId"));
    // Shows the plain state even for a failed order, as the failure gets its own lines below.
    add(QStringLiteral("Waiting Because"), plainState(row));
    const auto failure = failures_.find(text(row, "orderId"));
    // These five lines appear only for an order with a recorded failure; a missing error code is
    // passed on as an empty string and shown as "-".
    if (failure != failures_.end()) {
        add(QStringLiteral("Problem"), records::labelText(failure->kind));
        add(QStringLiteral("Reason"), failure->reason);
        add(QStringLiteral("Error code"), failure->errorCode ? QString::number(*failure->errorCode) : QString());
        add(QStringLiteral("Attempts"), QString::number(failure->attempts));
        add(QStringLiteral("Last attempt"), timeOf(QString::number(failure->lastFailedAt)));
    }
    add(QStringLiteral("Status"), text(row, "orderStatus"));
    add(QStringLiteral("Order Type"), text(row, "orderType"));
    add(QStringLiteral("Token"), text(row, "tokenNumber"));
    const double total = row.value(QStringLiteral("orderTotal")).toFiniteNumber();
    add(QStringLiteral("Total"), (source_.currencySymbol ? source_.currencySymbol() : QString()) +
                                     money::fixed(total, 2, money::Rounding::decimal));
    add(QStringLiteral("Created"), timeOf(text(row, "createdAt")));
    add(QStringLiteral("Last Change"), timeOf(text(row, "modifiedAt")));
    add(QStringLiteral("Settled"), timeOf(text(row, "orderSettledDateTime")));
    AppDialogOptions options;
    options.actions << AppDialogAction::closeWith(QStringLiteral("Close"), QVariant());
    // Equal minimum and maximum fix the dialog's width, so long values wrap instead of widening
    // it.
    options.minWidth = dialogWidth;
    options.maxWidth = dialogWidth;
    AppDialog::open(body, this, QStringLiteral("Waiting to upload"), options);
}

}  // namespace tabrune::logs
