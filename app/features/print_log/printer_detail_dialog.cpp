/*
 * Shows one printer's health, statistics and recent failures in a dialog that redraws itself as
 * data arrives. PrinterDetailController reads statistics and failures from the repository into
 * observables, while health comes from the worker's own observable. PrinterDetailPanel listens to
 * them and rebuilds the matching section box on a change; arrange moves those same boxes between a
 * one-column and a two-column body. showPrinterDetailDialog creates both objects, starts the load
 * without awaiting it and waits for the route to be answered. The panel owns the controller, so
 * closing the dialog ends both, and a shared alive flag tells unfinished reads to stop.
 */
#include "features/print_log/printer_detail_dialog.h"
#include "shared/ui/scroll_area.h"

#include "core/errors/app_errors.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/print_log/detail_rows.h"
#include "features/print_log/print_badges.h"
#include "features/print_queue/printer_health.h"
#include "shared/ui/dialog_route.h"
#include "shared/widgets/log_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace tabrune::printlog {

using namespace records;
using namespace records::print;

// The repository is taken by reference but copied into `repo_`, so the controller does not depend
// on the caller's object after construction.
PrinterDetailController::PrinterDetailController(QString id, data::PrinterHealthRepository& repo, QObject* parent)
    : QObject(parent), printerId(std::move(id)), repo_(repo)
{
}

// The reads hold their own shared pointer to this flag, so they can still test it once the
// controller is gone.
PrinterDetailController::~PrinterDetailController() { *alive_ = false; }

QCoro::Task<> PrinterDetailController::load()
{
    // QCoro tasks start when called, so both reads are under way before the first wait; awaiting
    // the first call directly would hold back the second. Nothing after the waits touches a
    // member, as the controller may be gone by then.
    auto a = loadStats();
    auto b = loadFailures();
    co_await std::move(a);
    co_await std::move(b);
}

QCoro::Task<> PrinterDetailController::loadStats()
{
    // Copied into the coroutine before the wait, because `alive_` itself disappears with the
    // controller.
    const std::shared_ptr<bool> alive = alive_;
    loadingStats.set(true);
    auto read = co_await repo_.statsFor(printerId);
    // Must come directly after the wait: every line below uses members.
    if (!*alive)
        co_return;
    if (read)
        stats.set(*read);
    else
        AppErrors::report(read.error().message, QString(), QStringLiteral("PrinterDetailController.stats"), ErrorSeverity::recoverable);
    // Cleared last and after failures too. showStats draws the spinner while this is true, so the
    // redraw that follows finds the result already in place.
    loadingStats.set(false);
}

QCoro::Task<> PrinterDetailController::loadFailures()
{
    const std::shared_ptr<bool> alive = alive_;
    loadingFailures.set(true);
    auto read = co_await repo_.failuresPage(printerId);
    if (!*alive)
        co_return;
    if (read) {
        // Set before the entries, so that the footer drawn with the new list already knows whether
        // more exist.
        hasMoreFailures.set(read->hasMore);
        failures.set(std::move(read->entries));
    } else {
        AppErrors::report(read.error().message, QString(), QStringLiteral("PrinterDetailController.failures"), ErrorSeverity::recoverable);
    }
    loadingFailures.set(false);
}

QString successRate(const PrinterStats& stats)
{
    // The rate is taken over finished outcomes and not over `stats.total`: 3 successful and 1
    // failed give 75.0%, whatever the total is. With no outcome the early return avoids a division
    // by zero.
    const qint64 outcomes = stats.successful + stats.failed;
    if (outcomes == 0)
        return QStringLiteral("—");
    return money::fixed(static_cast<double>(stats.successful) * 100.0 / static_cast<double>(outcomes), 1, money::Rounding::decimal) +
           QLatin1Char('%');
}

QString failureLine(const PrintFailureEntry& entry)
{
    QStringList parts;
    if (entry.printType)
        parts << wireText(*entry.printType);
    // The reason has a fixed place even when unknown, so an entry with a type but no reason or
    // code reads as the type followed by " · UNKNOWN".
    parts << (entry.failureReason ? wireText(*entry.failureReason) : QStringLiteral("UNKNOWN"));
    if (entry.errorCode && !entry.errorCode->isEmpty())
        parts << *entry.errorCode;
    return parts.join(QStringLiteral(" · "));
}

QString printerIdOf(const PrinterModel& printer) { return printer.id.value_or(QString()); }

namespace {

QString printerIpText(const PrinterModel& printer)
{
    // The address is held as a JSON value. Strings are handled first because dump() would put
    // quotes around them; null or blank text becomes a dash, and another JSON type is shown in its
    // JSON form, so the number 5 reads "5".
    const auto& ip = printer.ipAddress;
    if (ip.is_string()) {
        const QString text = QString::fromStdString(ip.get<std::string>()).trimmed();
        return text.isEmpty() ? QStringLiteral("—") : text;
    }
    if (ip.is_null())
        return QStringLiteral("—");
    return QString::fromStdString(ip.dump());
}

QWidget* smallSpinner()
{
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("loading"));
    // Equal minimum and maximum of 0 make Qt draw a busy indicator instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(48, 6);
    return bar;
}

// Clears a section box and returns its layout for refilling; the layout itself stays installed.
// The box must come from sectionBox, since the cast result is used without a test.
QVBoxLayout* emptiedColumn(QWidget* box)
{
    auto* column = qobject_cast<QVBoxLayout*>(box->layout());
    while (column->count() > 0) {
        // takeAt hands the item over to the caller, hence the delete at the end of each pass. The
        // widget is a separate object and goes through deleteLater, which waits for the event
        // loop.
        QLayoutItem* item = column->takeAt(0);
        if (QWidget* w = item->widget())
            w->deleteLater();
        else if (QLayout* l = item->layout()) {
            // A row's layout: its widgets go with it.
            std::function<void(QLayout*)> drop = [&drop](QLayout* inner) {
                // Deleting a QLayout does not delete the widgets it arranges, so they are
                // collected from nested layouts first. The lambda captures its own std::function
                // by reference to be able to call itself.
                while (inner->count() > 0) {
                    QLayoutItem* i = inner->takeAt(0);
                    if (QWidget* w = i->widget())
                        w->deleteLater();
                    else if (QLayout* sub = i->layout())
                        drop(sub);
                    delete i;
                }
            };
            drop(l);
        }
        // For a nested layout, `item` and `l` are the same object, so this also deletes the row's
        // emptied layout.
        delete item;
    }
    return column;
}

QWidget* sectionBox(const QString& name)
{
    auto* box = new QWidget;
    box->setObjectName(name);
    // emptiedColumn relies on this being a QVBoxLayout.
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    return box;
}

}  // namespace

// Builds the header and the three section boxes, draws them once, then subscribes to changes. The
// body is not built here: `wide_` starts at -1, so the first resize event makes arrange create it.
PrinterDetailPanel::PrinterDetailPanel(PrinterModel printer, std::unique_ptr<PrinterDetailController> controller,
                                       kitchen::PrinterHealthWorker* health, std::function<void()> close)
    : printer_(std::move(printer)), controller_(std::move(controller)), health_(health)
{
    setObjectName(QStringLiteral("printer-detail"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#printer-detail, QWidget#printer-detail QScrollArea, QWidget#printer-detail QScrollArea > QWidget > QWidget { background: white; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const QString name = printer_.name && !printer_.name->isEmpty() ? *printer_.name : QStringLiteral("Printer");
    outer->addWidget(logs::detailHeader(name, std::move(close)));
    // The boxes must exist before the show methods run, as these write straight into them. They
    // have no parent until arrange places them in a body.
    healthBox_ = sectionBox(QStringLiteral("printer-health-section"));
    statsBox_ = sectionBox(QStringLiteral("printer-stats-section"));
    failuresBox_ = sectionBox(QStringLiteral("printer-failures-section"));
    showHealth();
    showStats();
    showFailures();
    if (health_)
        health_->healthById.listen(this, [this](const auto&) { showHealth(); });
    // The generic parameter lets one handler serve observables of different value types; the value
    // is ignored because showStats reads the current state from the controller.
    const auto stats = [this](const auto&) { showStats(); };
    controller_->stats.listen(this, stats);
    controller_->loadingStats.listen(this, stats);
    const auto failures = [this](const auto&) { showFailures(); };
    controller_->failures.listen(this, failures);
    controller_->loadingFailures.listen(this, failures);
    controller_->hasMoreFailures.listen(this, failures);
}

// Destroying `controller_` here clears the alive flag, which stops reads that are still waiting.
PrinterDetailPanel::~PrinterDetailPanel() = default;

void PrinterDetailPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void PrinterDetailPanel::arrange()
{
    // Kept as 0 or 1 so that it can be compared with the initial -1. A width of 639 gives 0 and
    // 640 gives 1, and the body is rebuilt only when this result changes, not on every resize.
    const int wide = width() >= kWideBody ? 1 : 0;
    if (wide == wide_)
        return;
    wide_ = wide;
    // Detached before the old body goes, because Qt deletes children with their parent. The boxes
    // keep their rows and the pointers to them stay valid across the rebuild.
    for (QWidget* box : {healthBox_, statsBox_, failuresBox_})
        box->setParent(nullptr);
    if (body_) {
        layout()->removeWidget(body_);
        // Deferred, since this runs inside a resize event.
        body_->deleteLater();
    }
    auto scrolled = [](QWidget* content) {
        auto* scroll = verticalScrollArea();
        scroll->setWidget(content);
        return scroll;
    };
    auto column = [](std::initializer_list<QWidget*> parts, const QString& title = {}) {
        auto* holder = new QWidget;
        auto* v = new QVBoxLayout(holder);
        v->setContentsMargins(18, 12, 18, 18);
        v->setSpacing(14);
        for (QWidget* part : parts)
            v->addWidget(part);
        if (!title.isEmpty()) {
            auto* heading = new QLabel(title);
            heading->setStyleSheet(QStringLiteral("color: #212121; font-weight: 700; font-size: 16px;"));
            // Puts the heading right above the last part: with three parts the count is 3 and it
            // goes in at index 2, before the failures. This has to precede addStretch, which would
            // raise the count by one.
            v->insertWidget(v->count() - 1, heading);
        }
        v->addStretch(1);
        return holder;
    };
    // The two columns scroll separately and share the width 5 to 4. The failures heading sits
    // outside its scroll area and so stays in view; in the narrow body it scrolls with the rest.
    if (wide_) {
        body_ = new QWidget;
        auto* row = new QHBoxLayout(body_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(scrolled(column({healthBox_, statsBox_})), 5);
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::VLine);
        divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
        row->addWidget(divider);
        auto* right = new QWidget;
        auto* rv = new QVBoxLayout(right);
        rv->setContentsMargins(18, 12, 18, 12);
        auto* heading = new QLabel(QStringLiteral("Recent Failures"));
        heading->setStyleSheet(QStringLiteral("color: #212121; font-weight: 700; font-size: 16px;"));
        rv->addWidget(heading);
        auto* listHolder = new QWidget;
        auto* lv = new QVBoxLayout(listHolder);
        lv->setContentsMargins(0, 0, 0, 0);
        lv->addWidget(failuresBox_);
        lv->addStretch(1);
        rv->addWidget(scrolled(listHolder), 1);
        row->addWidget(right, 4);
    } else {
        body_ = scrolled(column({healthBox_, statsBox_, failuresBox_}, QStringLiteral("Recent Failures")));
    }
    body_->setObjectName(wide_ ? QStringLiteral("printer-detail-wide") : QStringLiteral("printer-detail-narrow"));
    // The cast matches the layout set in the constructor and is needed for the stretch argument,
    // which QLayout::addWidget lacks. Stretch 1 gives the body the height left by the header.
    static_cast<QVBoxLayout*>(layout())->addWidget(body_, 1);
}

void PrinterDetailPanel::showHealth()
{
    QVBoxLayout* column = emptiedColumn(healthBox_);
    // Stays empty without a worker or without an entry for this printer; the section is still
    // drawn, with status "Unknown" and dashes for the times and the duration.
    std::optional<PrinterHealth> record;
    if (health_) {
        const auto& all = health_->healthById.get();
        if (const auto it = all.find(printerIdOf(printer_)); it != all.end())
            record = it.value();
    }
    DetailRows rows(column, 4, 5);
    rows.section(QStringLiteral("Current Health"));
    rows.row(QStringLiteral("Status"), new PrinterStatusIndicator(record, 14));
    rows.row(QStringLiteral("IP Address"), printerIpText(printer_));
    // The port is the health service's constant, not a setting of this printer.
    rows.row(QStringLiteral("Port"), QString::number(kitchen::PrinterHealthService::kPort));
    rows.row(QStringLiteral("Last Seen"), fmtTime(record ? record->lastSeen : std::nullopt));
    rows.row(QStringLiteral("Last Print Time"), fmtTime(record ? record->lastPrintTime : std::nullopt));
    rows.row(QStringLiteral("Last Connection Duration"), withUnit(record ? record->lastConnectionDurationMs : std::nullopt, QStringLiteral("ms")));
    // An error code kept from an earlier check is hidden while the printer is online; a busy
    // printer, which is not online either, still shows it.
    if (record && !record->online && record->lastErrorCode)
        rows.row(QStringLiteral("Last Error"), record->lastErrorCode, logs::LogColours::red());
}

void PrinterDetailPanel::showStats()
{
    QVBoxLayout* column = emptiedColumn(statsBox_);
    // Loading is tested first, so the spinner replaces older figures during a read.
    if (controller_->loadingStats.get()) {
        column->addWidget(smallSpinner());
        return;
    }
    const auto& stats = controller_->stats.get();
    // No statistics yet, or the read failed: the box stays empty, without a heading.
    if (!stats)
        return;
    DetailRows rows(column, 4, 5);
    rows.section(QStringLiteral("Statistics"));
    rows.row(QStringLiteral("Total Print Jobs"), QString::number(stats->total));
    rows.row(QStringLiteral("Successful Prints"), QString::number(stats->successful));
    rows.row(QStringLiteral("Failed Prints"), QString::number(stats->failed));
    rows.row(QStringLiteral("Success Rate"), successRate(*stats));
    if (stats->earliestCreatedAt) {
        auto* since = new QLabel(QStringLiteral("Since ") + fmtTime(stats->earliestCreatedAt));
        since->setObjectName(QStringLiteral("since"));
        since->setStyleSheet(QStringLiteral("color: grey; font-style: italic; font-size: 12px;"));
        column->addWidget(since);
    }
}

void PrinterDetailPanel::showFailures()
{
    QVBoxLayout* column = emptiedColumn(failuresBox_);
    const auto& failures = controller_->failures.get();
    // Entries take precedence over the loading state: the spinner appears only while the list is
    // empty.
    if (failures.empty()) {
        if (controller_->loadingFailures.get()) {
            column->addWidget(smallSpinner());
        } else {
            auto* none = new QLabel(QStringLiteral("No failures recorded."));
            none->setObjectName(QStringLiteral("no-failures"));
            none->setStyleSheet(QStringLiteral("color: grey; font-size: 14px;"));
            column->addWidget(none);
        }
        return;
    }
    for (const PrintFailureEntry& entry : failures) {
        auto* tile = new QWidget;
        tile->setObjectName(QStringLiteral("failure-tile"));
        auto* v = new QVBoxLayout(tile);
        v->setContentsMargins(0, 6, 0, 6);
        v->setSpacing(2);
        // Wrapping the value in an optional selects the fmtTime overload that takes milliseconds.
        auto* when = new QLabel(fmtTime(std::optional<qint64>(entry.completedAt)));
        when->setStyleSheet(QStringLiteral("color: #212121; font-weight: 700; font-size: 14px;"));
        v->addWidget(when);
        QLabel* line = logs::wrapAnywhereLabel(failureLine(entry));
        line->setObjectName(QStringLiteral("failure-line"));
        line->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(logs::LogColours::red().name()));
        v->addWidget(line);
        if (entry.errorMessage && !entry.errorMessage->isEmpty()) {
            // Two limits bound a long message: its first 160 characters, then the height of two
            // text lines plus 4 px. At a line height of 15 px that is 34 px.
            QLabel* message = logs::wrapAnywhereLabel(entry.errorMessage->left(160));
            message->setMaximumHeight(message->fontMetrics().height() * 2 + 4);
            message->setStyleSheet(QStringLiteral("color: grey; font-size: 12px;"));
            v->addWidget(message);
        }
        column->addWidget(tile);
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
        column->addWidget(divider);
    }
    // When more failures exist their total is not known here, so the text names the page size;
    // otherwise the list is complete and its own length is the count.
    auto* footer = new QLabel(controller_->hasMoreFailures.get()
                                  ? QStringLiteral("Showing the %1 most recent").arg(controller_->pageSize)
                                  : QStringLiteral("%1 failure(s)").arg(failures.size()));
    footer->setObjectName(QStringLiteral("failures-footer"));
    footer->setAlignment(Qt::AlignCenter);
    footer->setStyleSheet(QStringLiteral("color: grey; font-size: 12px;"));
    column->addWidget(footer);
}

QCoro::Task<> showPrinterDetailDialog(QWidget* context, PrinterModel printer, data::PrinterHealthRepository repo,
                                      kitchen::PrinterHealthWorker* health)
{
    if (!context)
        co_return;
    QPointer<DialogRoute> route;
    // The id is read before `printer` is moved into the panel below.
    auto controller = std::make_unique<PrinterDetailController>(printerIdOf(printer), repo);
    // The plain pointer is taken before ownership moves to the panel, which keeps the controller
    // at the same address.
    PrinterDetailController* loading = controller.get();
    auto* panel = new PrinterDetailPanel(std::move(printer), std::move(controller), health,
                                         [&route] {
                                             if (route)
                                                 route->dismiss();
                                         });
    panel->setFixedSize(logs::logDialogSize(context->window(), 70));
    auto load = loading->load();  // runs with the panel; its alive flag ends it with the dialog
    Q_UNUSED(load);
    DialogRoute::Options options;
    options.insetHorizontal = 12;
    route = DialogRoute::open(context, panel, options);
    // The wait also keeps `route` alive in this coroutine's frame, where the header's close
    // callback refers to it.
    co_await DialogRoute::answer(route);
}

}  // namespace tabrune::printlog
