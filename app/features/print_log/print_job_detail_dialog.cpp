/*
 * Builds the detail dialog of one print job and, for a failed kitchen ticket, runs its reprint.
 * showPrintJobDetailDialog fills a scrolling column section by section, opens the panel as a
 * DialogRoute and stays suspended until that route is answered. The reprint runs as a separate
 * coroutine started by the button. The two share a flag and a route holder on the heap: the dialog
 * fills the holder once the route exists, and the reprint sets the flag that becomes the dialog's
 * answer.
 */
#include "features/print_log/print_job_detail_dialog.h"
#include "shared/ui/scroll_area.h"

#include "features/print_log/detail_rows.h"
#include "features/print_log/order_print_log.h"
#include "features/print_log/print_badges.h"
#include "features/print_queue/print_queue_manager.h"
#include "shared/ui/app_color.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/toasts.h"
#include "shared/widgets/log_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace tabrune::printlog {

using namespace records;
using namespace records::print;

namespace {

std::optional<QString> jobText(const Text& t) { return t; }

// The dialog's "Reprint": queues the stored ticket again, shows the outcome and closes.
QCoro::Task<> reprintFromDetail(QPointer<QPushButton> button, QPointer<DialogRoute> route, kitchen::PrintQueueManager* queue,
                                QString jobId, std::shared_ptr<bool> queued)
{
    // The button is disabled before the first suspension, so a second click during the reprint
    // ends here.
    if (!button || !button->isEnabled())
        co_return;
    button->setEnabled(false);
    button->setText(QStringLiteral("…"));
    // The dialog may close during this wait, so the button is not touched afterwards and the route
    // is tested again. `queue` is a plain pointer and must outlive the wait.
    const kitchen::ReprintOutcome outcome = co_await queue->reprintKotJob(jobId);
    *queued = outcome.jobId.has_value();
    // By now the flag is written; dismissing comes last because it lets the waiting dialog
    // coroutine go on and read that flag.
    Utils::showToast1(reprintMessage(outcome));
    if (route)
        route->dismiss();
}
// An absent number stays absent, which leaves its display to DetailRows, while 0 still reads "0
// ms".
std::optional<QString> jobNumber(const Whole& w, const QString& unit)
{
    return w ? std::optional<QString>(QString::number(*w) + QLatin1Char(' ') + unit) : std::nullopt;
}

}  // namespace

QString printJobDetailTitle(const PrintJobSummary& job)
{
    // An empty name counts as missing, so the title does not end in a bare separator.
    const QString printer = job.printerName && !job.printerName->isEmpty() ? *job.printerName : QStringLiteral("Unknown printer");
    return labelOf(printKindOf(job.printType, job.encoderName)) + QStringLiteral(" · ") + printer;
}

QCoro::Task<bool> showPrintJobDetailDialog(QWidget* context, PrintJobSummary job, kitchen::PrintQueueManager* reprintOn)
{
    if (!context)
        co_return false;
    QVBoxLayout* outer = nullptr;
    QFrame* panel = logs::logDetailPanel(context->window(), QStringLiteral("print-job-detail"), QColor(0xFA, 0xFA, 0xFA), &outer);
    // Still empty while the panel is built. The header's callback captures it by reference, to
    // find the route that is assigned further down; a copy taken here would stay empty.
    QPointer<DialogRoute> route;
    outer->addWidget(logs::detailHeader(printJobDetailTitle(job), [&route] {
        if (route)
            route->dismiss();
    }));

    auto* scroll = verticalScrollArea();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("detail-body"));
    // The selector names this one widget, so the background is not inherited as a rule by the
    // labels and badges inside it.
    content->setStyleSheet(QStringLiteral("QWidget#detail-body { background: #FAFAFA; }"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 12, 18, 18);
    column->setSpacing(6);
    DetailRows rows(column, 4, 6);

    const HistoryPrintKind kind = printKindOf(job.printType, job.encoderName);
    rows.section(QStringLiteral("Job"));
    rows.row(QStringLiteral("Status"), new HistoryStatusBadge(job.status, 13));
    rows.row(QStringLiteral("Print Type"), labelOf(kind));
    rows.row(QStringLiteral("Action"), job.actionType ? std::optional<QString>(labelText(*job.actionType)) : std::nullopt);
    rows.row(QStringLiteral("Device Name"), jobText(job.deviceName));
    rows.row(QStringLiteral("Employee"), jobText(job.employeeName));
    // Order ids get their rows by the kind of print, even when the ids themselves are absent;
    // kinds without an order skip both.
    if (kindHasOrder(kind)) {
        rows.row(QStringLiteral("POS Order Id"), jobText(job.posOrderId));
        rows.row(QStringLiteral("Order Id"), jobText(job.backendOrderId));
    }
    // Unlike the rows above, the KOT, request, encoder and remarks rows are left out altogether
    // when their text is missing or empty.
    if (job.kotId && !job.kotId->isEmpty())
        rows.row(QStringLiteral("KOT Id"), job.kotId);
    rows.row(QStringLiteral("Job Id"), job.jobId);
    if (job.parentJobId && !job.parentJobId->isEmpty())
        rows.row(QStringLiteral("Request Id"), job.parentJobId);

    rows.section(QStringLiteral("Printer"));
    rows.row(QStringLiteral("Printer Name"), jobText(job.printerName));
    rows.row(QStringLiteral("Printer IP"), jobText(job.printerIp));
    rows.row(QStringLiteral("Printer Id"), jobText(job.printerId));

    // An empty message counts as none, so it cannot bring up the "Failure" heading by itself.
    const bool hasMessage = job.errorMessage && !job.errorMessage->isEmpty();
    if (job.failureReason || job.errorCode || hasMessage) {
        rows.section(QStringLiteral("Failure"));
        if (job.failureReason)
            rows.row(QStringLiteral("Failure Reason"), wireText(*job.failureReason), logs::LogColours::red());
        if (job.errorCode)
            rows.row(QStringLiteral("Error Code"), job.errorCode, logs::LogColours::red());
        if (hasMessage)
            rows.row(QStringLiteral("Error Message"), job.errorMessage);
    }

    rows.section(QStringLiteral("Timing"));
    // `createdAt` is wrapped in an optional to fit fmtTime; the other times are passed as they
    // are.
    rows.row(QStringLiteral("Created At"), fmtTime(std::optional<MicroDateTime>(job.createdAt)));
    rows.row(QStringLiteral("Processing At"), fmtTime(job.processingAt));
    rows.row(QStringLiteral("Printed At"), fmtTime(job.printedAt));
    rows.row(QStringLiteral("Completed At"), fmtTime(job.completedAt));

    rows.section(QStringLiteral("Diagnostics"));
    rows.row(QStringLiteral("Connection Time"), jobNumber(job.connectionTimeMs, QStringLiteral("ms")));
    rows.row(QStringLiteral("Send Time"), jobNumber(job.sendTimeMs, QStringLiteral("ms")));
    rows.row(QStringLiteral("Total Duration"), jobNumber(job.totalDurationMs, QStringLiteral("ms")));
    // Three states: "Yes", "No", and no value when the job does not say whether a socket was
    // connected.
    rows.row(QStringLiteral("Socket Connected"),
             job.socketConnected ? std::optional<QString>(*job.socketConnected ? QStringLiteral("Yes") : QStringLiteral("No")) : std::nullopt);
    rows.row(QStringLiteral("Payload Size"), jobNumber(job.payloadSize, QStringLiteral("bytes")));
    rows.row(QStringLiteral("Bytes Sent"), jobNumber(job.bytesSent, QStringLiteral("bytes")));
    if (job.encoderName && !job.encoderName->isEmpty())
        rows.row(QStringLiteral("Encoder"), job.encoderName);
    // The badge knows two states, so a status other than `synced` shows as not synced.
    rows.row(QStringLiteral("Sync Status"), logs::syncStatusBadge(job.syncStatus == SyncStatus::synced));
    if (job.remarks && !job.remarks->isEmpty())
        rows.row(QStringLiteral("Remarks"), job.remarks);
    // Must follow the last row: the stretch takes the spare height and keeps the rows at the top.
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // Shared ownership lets a reprint that is still running write its result even after this
    // coroutine has ended.
    const auto queued = std::make_shared<bool>(false);
    // The click handler is connected before the route exists, so it holds this shared slot and
    // reads the route from it at the time of the click.
    const auto shownRoute = std::make_shared<QPointer<DialogRoute>>();
    if (reprintOn && job.printType == PrintType::kot && isFailure(job)) {
        auto* bar = new QWidget;
        bar->setObjectName(QStringLiteral("detail-actions"));
        bar->setStyleSheet(QStringLiteral("QWidget#detail-actions { background: white; border-top: 1px solid #E0E0E0; }"));
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(18, 10, 18, 10);
        row->addStretch(1);
        auto* reprint = new QPushButton(QStringLiteral("Reprint"));
        reprint->setObjectName(QStringLiteral("detail-reprint"));
        reprint->setMinimumSize(140, 48);
        // The bar appears for each failed kitchen ticket when a queue is given; canReprint decides
        // only whether the button can be pressed.
        reprint->setEnabled(canReprint(job));
        reprint->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-size: 16px; font-weight: 600; "
                                              "border-radius: 6px; padding: 0 20px; } QPushButton:disabled { background: #BDBDBD; }")
                                   .arg(AppColor::css(AppColor::mainColor())));
        row->addWidget(reprint);
        outer->addWidget(bar);
        // With the button as context object the connection ends with it. The handler owns copies
        // of the job id and the shared holders, but `reprintOn` stays a plain pointer.
        QObject::connect(reprint, &QPushButton::clicked, reprint,
                         [button = QPointer<QPushButton>(reprint), shownRoute, reprintOn, id = job.jobId, queued] {
                             // The task is not awaited: a QCoro coroutine starts at the call and
                             // continues after its handle is dropped.
                             auto running = reprintFromDetail(button, *shownRoute, reprintOn, id, queued);
                             Q_UNUSED(running);
                         });
    }

    DialogRoute::Options options;
    options.insetHorizontal = 12;
    // Both route holders are filled before the wait below, during which the close and "Reprint"
    // clicks are handled and need them.
    route = DialogRoute::open(context, panel, options);
    *shownRoute = route;
    co_await DialogRoute::answer(route);
    // Read after the route is answered, so a reprint that dismissed the dialog has already set it.
    co_return *queued;
}

}  // namespace tabrune::printlog
