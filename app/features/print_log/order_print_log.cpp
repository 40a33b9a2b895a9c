/*
 * Reads an order's KOT jobs, shows them in a dialog that reloads on a timer, and drives the button
 * that opens that dialog. Reads and reprints are coroutines started without waiting for their
 * result, so a widget can be destroyed while one is suspended; a shared flag, cleared in the
 * destructor, tells the resumed coroutine to leave the widget alone. The panel keeps its state in
 * members and rebuilds its rows from them in redraw(), so a change of state has to be followed by
 * a redraw. The free functions hold the rules for failures, texts and reprints, and the rows take
 * their answers from them.
 */
#include "features/print_log/order_print_log.h"
#include "shared/ui/scroll_area.h"

#include "core/config/constant.h"
#include "core/time/clock.h"
#include "features/print_log/detail_rows.h"
#include "features/print_log/print_badges.h"
#include "features/print_log/print_job_detail_dialog.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/toasts.h"
#include "shared/widgets/log_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace tabrune::printlog {

using namespace records;
using namespace records::print;

// A failed read throws instead of returning an empty list, because an empty list means "no
// tickets". Both callers rely on the difference: they catch the exception and leave what is on
// screen unchanged.
QCoro::Task<std::vector<PrintJobSummary>> OrderPrintLogService::kotJobs(QString orderId)
{
    orderId = orderId.trimmed();
    if (orderId.isEmpty())
        co_return {};
    auto read = co_await repo_.byOrder(orderId);
    if (!read)
        throw std::runtime_error(read.error().message.toStdString());
    std::vector<PrintJobSummary> out;
    for (PrintJobSummary& job : *read)
        if (job.printType == PrintType::kot)
            out.push_back(std::move(job));
    co_return out;
}

// Runs the full kotJobs() read, so a blank id gives false and a failed read throws here too.
QCoro::Task<bool> OrderPrintLogService::hasKotJob(QString orderId) { co_return !(co_await kotJobs(std::move(orderId))).empty(); }

bool isFailure(const PrintJobSummary& job)
{
    if (job.status != PrintJobStatus::failed && job.status != PrintJobStatus::skipped)
        return false;
    // A failed or skipped job without this code counts as a failure. The code takes the job out of
    // the failures altogether, so its row shows neither a reason nor a reprint button.
    return job.errorCode != QStringLiteral("EXCLUDED_BY_ADMIN");
}

QString reprintMessage(const kitchen::ReprintOutcome& outcome)
{
    using kitchen::ReprintRefusal;
    // A job id means the reprint was queued, and it wins over any refusal. With neither an id nor
    // a refusal the outcome is read as a general error and gets the last text, as does a refusal
    // that has no text of its own.
    if (outcome.jobId)
        return QStringLiteral("Reprint sent to the printer");
    switch (outcome.refusal.value_or(ReprintRefusal::error)) {
    case ReprintRefusal::noPayload: return QStringLiteral("This ticket was never built, so there is nothing to reprint. Print the KOT again.");
    case ReprintRefusal::noPrinter: return QStringLiteral("No printer is mapped to this station. Set one up in Printer settings.");
    case ReprintRefusal::excludedByAdmin: return QStringLiteral("These items are excluded from the KOT by admin");
    case ReprintRefusal::notFound:
    case ReprintRefusal::notKot: return QStringLiteral("This log entry is no longer available.");
    case ReprintRefusal::error: break;
    }
    return QStringLiteral("Could not queue the reprint. Please try again.");
}

QString punchTime(const PrintJobSummary& job)
{
    // Stays false when there is no KOT id, so a missing id and one that is not a number end the
    // same way. "1700000000000" gives a time; "0", "-5" and "A12" give the dash.
    bool ok = false;
    const qint64 ms = job.kotId ? job.kotId->trimmed().toLongLong(&ok) : 0;
    return ok && ms >= 1 ? logs::logTime(ms) : QStringLiteral("—");
}

QString failureReasonText(const PrintJobSummary& job)
{
    // The most specific text comes first, and text of nothing but spaces counts as missing.
    // Remarks are used just for skipped jobs: a failed job with remarks but no message goes on to
    // its reason's wire text.
    if (job.errorMessage && !job.errorMessage->trimmed().isEmpty())
        return job.errorMessage->trimmed();
    if (job.status == PrintJobStatus::skipped && job.remarks && !job.remarks->trimmed().isEmpty())
        return job.remarks->trimmed();
    if (job.failureReason)
        return wireText(*job.failureReason);
    return QStringLiteral("—");
}

// Tests that a payload size is recorded, not how large it is. A job with a size but an empty
// printer id still cannot be reprinted.
bool canReprint(const PrintJobSummary& job) { return job.payloadSize.has_value() && job.printerId && !job.printerId->isEmpty(); }

// ---- the dialog ----

namespace {

// Titles with their width shares, 17 in total, so a column of 3 gets about 3/17 of the line. row()
// takes the same shares by index for its cells; reordering the columns here means reordering the
// cells there as well.
constexpr logs::LogColumn kKotColumns[] = {{"Printer", 3}, {"Punch Time", 3}, {"Status", 3}, {"Printed At", 3}, {"Created At", 3}, {"Action", 2}};

QString kotPrinterName(const PrintJobSummary& job)
{
    if (job.printerName && !job.printerName->isEmpty())
        return *job.printerName;
    if (job.printerId && !job.printerId->isEmpty())
        return *job.printerId;
    return QStringLiteral("Unknown printer");
}

}  // namespace

OrderPrintLogPanel::OrderPrintLogPanel(QString orderId, OrderPrintLogService service, kitchen::PrintQueueManager& queue,
                                       std::function<void()> close)
    : toast([](const QString& text) { Utils::showToast1(text); }), orderId_(std::move(orderId)), service_(service), queue_(queue)
{
    setObjectName(QStringLiteral("order-print-log"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#order-print-log { background: white; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QWidget* bar = logs::detailHeader(QStringLiteral("KOT Printing Logs"), std::move(close), &title_);
    auto* reload = new QToolButton;
    reload->setObjectName(QStringLiteral("order-kot-log-reload"));
    reload->setText(QStringLiteral("⟳"));
    reload->setToolTip(QStringLiteral("Reload"));
    reload->setMinimumSize(44, 44);
    reload->setStyleSheet(QStringLiteral("QToolButton { border: none; color: white; font-size: 22px; }"));
    connect(reload, &QToolButton::clicked, this, [this] { auto l = load(); Q_UNUSED(l); });
    // The cast is unchecked and relies on detailHeader() laying its bar out with a QHBoxLayout.
    // Another kind of layout there would make this undefined behaviour.
    static_cast<QHBoxLayout*>(bar->layout())->insertWidget(1, reload);
    outer->addWidget(bar);

    header_ = logs::columnTitles(QStringLiteral("order-kot-log-header"), kKotColumns,
                                 {.band = QColor(0xEC, 0xEF, 0xF1), .text = QColor(0x26, 0x32, 0x38), .minHeight = 36, .spacing = -1});
    outer->addWidget(header_);
    auto* scroll = verticalScrollArea();
    auto* body = new QWidget;
    list_ = new QVBoxLayout(body);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    scroll->setWidget(body);
    scroll_ = scroll;
    outer->addWidget(scroll, 1);
    empty_ = new QLabel;
    empty_->setObjectName(QStringLiteral("empty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setStyleSheet(QStringLiteral("color: grey; font-size: 15px; padding: 16px;"));
    outer->addWidget(empty_, 1);
    loadingSpinner_ = new QWidget;
    loadingSpinner_->setObjectName(QStringLiteral("loading"));
    auto* loadingBox = new QHBoxLayout(loadingSpinner_);
    auto* spinner = new BusySpinner(AppColor::mainColor(), 3);
    spinner->setFixedSize(36, 36);
    loadingBox->addWidget(spinner, 0, Qt::AlignCenter);
    outer->addWidget(loadingSpinner_, 1);
    // Draws the spinner before the first read starts. Both calls must come after the widgets above
    // are built: load() runs at once up to its first suspension and may redraw too, and redraw()
    // uses the title, header, list, empty text and spinner without null checks.
    redraw();
    auto first = load();
    Q_UNUSED(first);
    arm();
}

// Coroutines still waiting hold their own copy of the pointer, so the flag can be read after the
// panel is gone.
OrderPrintLogPanel::~OrderPrintLogPanel() { *alive_ = false; }

// Starts one wait of kPollMs; the callback starts a load and then arms the next wait. The load is
// not awaited, so a slow or failed read does not stop the polling.
void OrderPrintLogPanel::arm()
{
    QPointer<OrderPrintLogPanel> self(this);
    poll_ = Clock::instance().startTimer(kPollMs, [self] {
        if (!self)
            return;
        auto l = self->load();
        Q_UNUSED(l);
        self->arm();
    });
}

QCoro::Task<> OrderPrintLogPanel::load()
{
    // Copied before the first suspension, because after it even reading alive_ would touch a panel
    // that may have been destroyed.
    const std::shared_ptr<bool> alive = alive_;
    std::vector<PrintJobSummary> jobs;
    OrderPrintLogService service = service_;  // outlives the panel while the read runs
    try {
        jobs = co_await service.kotJobs(orderId_);
    } catch (const std::exception&) {
        co_return;  // the last list stays; the next refresh tries again
    }
    if (!*alive)
        co_return;
    // Puts the newest job on top, whereas the service delivers the oldest first. Jobs with an
    // equal creation time keep the order in which they were read, so they do not swap places
    // between refreshes.
    std::stable_sort(jobs.begin(), jobs.end(), [](const PrintJobSummary& a, const PrintJobSummary& b) {
        return a.createdAt.microsecondsSinceEpoch() > b.createdAt.microsecondsSinceEpoch();
    });
    jobs_ = std::move(jobs);
    // The title's order number comes from the newest job that has one. It is cleared first so that
    // it follows the current list: if the newest job has none and the next has "57", the title
    // shows 57.
    posOrderId_.reset();
    for (const PrintJobSummary& job : jobs_)
        if (job.posOrderId && !job.posOrderId->isEmpty()) {
            posOrderId_ = job.posOrderId;
            break;
        }
    // Cleared only after a successful read, so the spinner stays while the first reads fail and
    // the panel does not claim that there are no tickets.
    loading_ = false;
    redraw();
}

QCoro::Task<> OrderPrintLogPanel::reprint(QString jobId)
{
    // A second request for a job whose reprint is still running is dropped, so a double click
    // queues one reprint. Different jobs can be reprinted at the same time.
    if (reprinting_.contains(jobId))
        co_return;
    const std::shared_ptr<bool> alive = alive_;
    reprinting_.insert(jobId);
    redraw();
    const kitchen::ReprintOutcome outcome = co_await queue_.reprintKotJob(jobId);
    if (!*alive)
        co_return;  // closed meanwhile: the reprint stands, no toast
    // Has to happen before the redraw, which asks this set whether the button is busy.
    reprinting_.remove(jobId);
    redraw();
    if (toast)
        toast(reprintMessage(outcome));
    // Fetches the job's new state now rather than at the next poll.
    co_await load();
}

QString OrderPrintLogPanel::titleText() const
{
    return QStringLiteral("KOT Printing Logs") + (posOrderId_ ? QStringLiteral(" · ") + *posOrderId_ : QString());
}

void OrderPrintLogPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Rows are built either as phone cards or as table lines, so crossing that boundary needs a
    // rebuild; other size changes are left to the layouts.
    if (layout_.changed(this))
        redraw();
}

// Builds the second line and the action first, then places the same widgets in a card or in
// columns. The row is a button itself, and the reprint button inside it takes its own clicks, so
// reprinting does not open the details.
QWidget* OrderPrintLogPanel::row(const PrintJobSummary& job)
{
    QPushButton* rowWidget = logs::listRow(QStringLiteral("order-kot-log-row-") + job.jobId, 58);
    QPointer<OrderPrintLogPanel> self(this);
    // The job is captured by value because load() replaces jobs_ while the row may still be on
    // screen or its details open.
    connect(rowWidget, &QPushButton::clicked, this, [self, job] {
        if (self) {
            auto shown = showPrintJobDetailDialog(self, job);
            Q_UNUSED(shown);
        }
    });
    const bool failure = isFailure(job);
    // A failure shows its reason here, other jobs the printer's address if there is one. It stays
    // null when there is neither, which both layouts below check.
    QLabel* below = nullptr;
    if (failure) {
        below = logs::elidedLabel(failureReasonText(job), logs::LogColours::red(), false);
    } else if (job.printerIp && !job.printerIp->isEmpty()) {
        below = logs::elidedLabel(*job.printerIp, logs::LogColours::grey(), false);
    }
    if (below) {
        below->setObjectName(QStringLiteral("below"));
        QFont f = below->font();
        f.setPixelSize(11);
        below->setFont(f);
    }
    QWidget* action = nullptr;
    if (failure) {
        // Read from the panel's set, not from the old button, because the button is thrown away at
        // each redraw while the reprint may run across several of them.
        const bool busy = reprinting_.contains(job.jobId);
        // While its reprint runs the button shows a small white spinner instead of its label.
        auto* button = new QPushButton(busy ? QString() : QStringLiteral("Reprint"));
        button->setObjectName(QStringLiteral("reprint"));
        button->setMinimumHeight(36);
        button->setEnabled(canReprint(job) && !busy);
        const QColor main = AppColor::mainColor();
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: 700; border: none; border-radius: 6px; padding: 4px 10px; }"
                                             " QPushButton:disabled { background: %2; }")
                                  .arg(main.name(), busy ? main.lighter(130).name() : QStringLiteral("#B0BEC5")));
        if (busy) {
            // Keeps the button as wide as with its label, so the row does not shift: the 20 are
            // the 10 px of padding on either side. A label 52 px wide gives 72 px.
            button->setMinimumWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("Reprint")) + 20);
            auto* spin = new QHBoxLayout(button);
            spin->setContentsMargins(0, 0, 0, 0);
            auto* spinner = new BusySpinner(Qt::white, 2);
            spinner->setObjectName(QStringLiteral("reprintSpinner"));
            spinner->setFixedSize(16, 16);
            spin->addWidget(spinner, 0, Qt::AlignCenter);
        }
        const QString id = job.jobId;
        connect(button, &QPushButton::clicked, this, [self, id] {
            if (self) {
                auto r = self->reprint(id);
                Q_UNUSED(r);
            }
        });
        action = button;
    } else {
        action = logs::elidedLabel(QStringLiteral("—"), logs::LogColours::grey());
    }
    if (logs::laidOutForPhone(this)) {
        QVBoxLayout* card = logs::rowCard(rowWidget);
        auto* top = new QHBoxLayout;
        top->addWidget(new HistoryStatusBadge(job.status, 13), 0);
        top->addWidget(logs::elidedLabel(kotPrinterName(job), QColor(0x21, 0x21, 0x21), true), 1);
        top->addWidget(action, 0);
        card->addLayout(top);
        if (below)
            card->addWidget(below);
        card->addWidget(logs::elidedLabel(QStringLiteral("Punched ") + punchTime(job) + QStringLiteral(" · Printed ") + fmtTime(job.printedAt),
                                          logs::LogColours::grey(), false, Qt::AlignLeft));
        rowWidget->setMinimumHeight(card->sizeHint().height());  // a button does not grow with its layout
        return rowWidget;
    }
    QHBoxLayout* line = logs::rowColumns(rowWidget);
    auto* printer = new QWidget;
    auto* pv = new QVBoxLayout(printer);
    pv->setContentsMargins(0, 0, 0, 0);
    pv->setSpacing(0);
    pv->addWidget(logs::elidedLabel(kotPrinterName(job), QColor(0x21, 0x21, 0x21), true));
    if (below)
        pv->addWidget(below);
    line->addWidget(printer, kKotColumns[0].width);
    line->addWidget(logs::elidedLabel(punchTime(job), QColor(0x21, 0x21, 0x21)), kKotColumns[1].width);
    line->addWidget(new HistoryStatusBadge(job.status, 13), kKotColumns[2].width);
    line->addWidget(logs::elidedLabel(fmtTime(job.printedAt), QColor(0x21, 0x21, 0x21)), kKotColumns[3].width);
    line->addWidget(logs::elidedLabel(fmtTime(std::optional<MicroDateTime>(job.createdAt)), QColor(0x21, 0x21, 0x21)), kKotColumns[4].width);
    auto* actionBox = new QHBoxLayout;
    actionBox->addWidget(action, 0, Qt::AlignCenter);
    line->addLayout(actionBox, kKotColumns[5].width);
    return rowWidget;
}

// Rebuilds the list from the members and shows one of three states: the spinner, the empty text or
// the rows.
void OrderPrintLogPanel::redraw()
{
    logs::setElidedText(title_, titleText());
    // takeAt() hands over the layout item but not its widget, so the two are freed separately. The
    // widget must go through deleteLater(): reprint() redraws from inside the click of a button in
    // one of these rows, and deleting that button at once would destroy it while it is still
    // emitting the signal.
    while (list_->count() > 0) {
        QLayoutItem* item = list_->takeAt(0);
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    const bool none = loading_ || jobs_.empty();
    // The first load shows a spinner, an order without tickets says so.
    empty_->setText(loading_ ? QString() : QStringLiteral("No KOT has been sent to a printer for this order yet."));
    empty_->setVisible(none && !loading_);
    loadingSpinner_->setVisible(loading_);
    scroll_->setVisible(!none);
    // Phone cards have no columns, so the titles would line up with nothing.
    header_->setVisible(!none && !logs::laidOutForPhone(this));
    if (none)
        return;
    for (const PrintJobSummary& job : jobs_)
        list_->addWidget(row(job));
    auto* footer = new QLabel(QStringLiteral("%1 job(s)\nPrint logs are kept on this device for 48 hours.").arg(jobs_.size()));
    footer->setObjectName(QStringLiteral("order-kot-log-footer"));
    footer->setAlignment(Qt::AlignCenter);
    footer->setMinimumHeight(48);
    footer->setStyleSheet(QStringLiteral("color: grey; font-size: 12px;"));
    list_->addWidget(footer);
    list_->addStretch(1);
}

QList<QWidget*> OrderPrintLogPanel::rows() const
{
    QList<QWidget*> out;
    // The list also holds the footer and the stretch. The stretch has no widget, and the footer is
    // passed over by its name.
    for (int i = 0; i < list_->count(); ++i)
        if (QWidget* w = list_->itemAt(i)->widget(); w && w->objectName().startsWith(QLatin1String("order-kot-log-row-")))
            out << w;
    return out;
}

// Asks isHidden() rather than isVisible(), because a label inside a dialog that is not yet shown
// is not visible even when it has been switched on.
QString OrderPrintLogPanel::emptyText() const { return empty_->isHidden() ? QString() : empty_->text(); }

QCoro::Task<> showOrderPrintLogDialog(QWidget* context, QString orderId, OrderPrintLogService service, kitchen::PrintQueueManager& queue)
{
    if (!context)
        co_return;
    // Declared before the panel because the close callback needs it before the route exists. The
    // callback refers to this variable, which lives in the coroutine's frame and so stays valid
    // while the answer is awaited; until open() returns it is null and closing does nothing.
    QPointer<DialogRoute> route;
    auto* panel = new OrderPrintLogPanel(std::move(orderId), service, queue, [&route] {
        if (route)
            route->dismiss();
    });
    panel->setFixedSize(logs::logDialogSize(context->window(), 70, 80));
    DialogRoute::Options options;
    options.insetHorizontal = 12;
    route = DialogRoute::open(context, panel, options);
    co_await DialogRoute::answer(route);
}

// ---- the button ----

OrderPrintLogButton::OrderPrintLogButton(QString orderId, OrderPrintLogService service, kitchen::PrintQueueManager& queue,
                                         QWidget* parent)
    : QWidget(parent), orderId_(std::move(orderId)), service_(service), queue_(queue)
{
    setObjectName(QStringLiteral("order-print-log-button"));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(48);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Matches hasKot_ being false, and must come before refresh(), which changes the visibility
    // only when the answer differs from that field.
    hide();
    auto first = refresh();
    Q_UNUSED(first);
    arm();
}

OrderPrintLogButton::~OrderPrintLogButton() { *alive_ = false; }

void OrderPrintLogButton::arm()
{
    QPointer<OrderPrintLogButton> self(this);
    poll_ = Clock::instance().startTimer(kPollMs, [self] {
        if (!self)
            return;
        auto r = self->refresh();
        Q_UNUSED(r);
        self->arm();
    });
}

void OrderPrintLogButton::setOrderId(QString orderId)
{
    // Setting the same id again costs no read. A new id is looked up at once, and until the answer
    // arrives the button keeps the state of the previous order.
    if (orderId == orderId_)
        return;
    orderId_ = std::move(orderId);
    auto r = refresh();
    Q_UNUSED(r);
}

QCoro::Task<> OrderPrintLogButton::refresh()
{
    if (orderId_.trimmed().isEmpty())
        co_return;
    const std::shared_ptr<bool> alive = alive_;
    bool has = false;
    OrderPrintLogService service = service_;  // outlives the button while the read runs
    try {
        has = co_await service.hasKotJob(orderId_);
    } catch (const std::exception&) {
        co_return;  // keeps its state; the next poll asks again
    }
    // Works in both directions: the button appears with the first KOT job and disappears when a
    // later read finds none. An unchanged answer leaves the layout around it alone.
    if (!*alive || has == hasKot_)
        co_return;
    hasKot_ = has;
    setVisible(has);
}

void OrderPrintLogButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect(), 5, 5);
    painter.setClipPath(clip);
    const QPixmap background = assets::pixmap(Constant::summaryBG(), size());
    if (!background.isNull())
        painter.drawPixmap(0, 0, background);
    else
        painter.fillRect(rect(), QColor(0x26, 0x32, 0x38));
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(15);
    const QString text = QStringLiteral("KOT Printing Logs");
    // Scaled down when the button is narrow.
    const int room = std::max(1, width() - 12);
    // When the text is too wide, the font shrinks in proportion but not below 8 px. At a width of
    // 120 the room is 108; text needing 150 gets 15 * 108 / 150 = 10 px in whole numbers.
    const int needed = QFontMetrics(f).horizontalAdvance(text);
    if (needed > room)
        f.setPixelSize(std::max(8, 15 * room / needed));
    painter.setFont(f);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, text);
}

void OrderPrintLogButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the button cancels the click.
    if (!rect().contains(event->position().toPoint()))
        return;
    // The lambda captures nothing, because captures would end with the lambda object while the
    // coroutine is still suspended. Parameters are copied into the coroutine's frame and last as
    // long as the dialog. The button may be destroyed meanwhile, hence the check before the
    // refresh.
    auto open = [](QPointer<OrderPrintLogButton> self, QString orderId) -> QCoro::Task<> {
        co_await showOrderPrintLogDialog(self, orderId, self->service_, self->queue_);
        if (self)
            co_await self->refresh();
    };
    auto opened = open(QPointer<OrderPrintLogButton>(this), orderId_);
    Q_UNUSED(opened);
}

}  // namespace tabrune::printlog
