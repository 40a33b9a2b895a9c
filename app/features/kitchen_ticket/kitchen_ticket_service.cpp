/*
 * Turns each request about an order's kitchen lines into a KOTBuilder run and hands the run's
 * result back as an outcome. Every public method creates the task of its private Impl counterpart
 * and awaits it through guarded, which converts an exception into the outcome's error text. The
 * Impl methods choose the lines and set the flags of a TicketRun; the builder reads those flags to
 * decide whether printed lines are taken again, stamped, marked or checked for repeats. Settings
 * come through contextSource, which is asked again for every attempt, so a run sees the restaurant
 * and cart as they are at that moment.
 */
#include "features/kitchen_ticket/kitchen_ticket_service.h"

#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "features/cart/menu_list_controller.h"

namespace tabrune::kitchen {

using namespace records::print;
namespace I = db::OrderItemTable;

// Fills the session's values first and lets the cart override them. With no device name in the
// session and a cart till name of "Bar", tillName goes from "POS" to "Bar"; with a null menu it
// stays "POS" and the members taken from the cart keep their defaults.
KitchenContext kitchenContextOf(const MenuListController* menu)
{
    KitchenContext ctx;
    const Session& session = Session::instance();
    ctx.staffName = session.employeeFullName();
    ctx.tillName = session.deviceName.isEmpty() ? QStringLiteral("POS") : session.deviceName;
    if (menu) {
        // One copy is taken, so all the settings below come from the same state of the restaurant
        // detail.
        const records::venue::RestaurentDetailModel detail = menu->restaurantDetail.get();
        if (detail.kotSetup) {
            ctx.kotStyle = detail.kotSetup->kotStyle;
            ctx.showPaymentStamp = detail.kotSetup->showPaymentStamp;
            ctx.printCount = detail.kotSetup->printCount;
            ctx.printOtherStationItem = detail.kotSetup->printOtherStationItem;
        }
        // An unset switch counts as off. deletedImpl needs both kotEnabled and autoPrintKot, so a
        // detail without them prints no order-deleted ticket.
        ctx.kotEnabled = detail.kot.value_or(false);
        ctx.autoPrintKot = detail.autoPrintKot.value_or(false);
        ctx.showYearInvoiceNumber = detail.showYearInvoiceNumber.value_or(false);
        ctx.restaurantId = detail.uuid;
        // An empty name in the cart must not wipe out the one taken from the session.
        if (!menu->employeeName.get().isEmpty())
            ctx.staffName = menu->employeeName.get();
        if (!menu->tillName.get().isEmpty())
            ctx.tillName = menu->tillName.get();
        ctx.orderType = menu->orderType.get();
        ctx.deliveryProviderName = menu->thirdPartyProviderName.get();
        ctx.customerName = menu->customerName.get();
        ctx.mobileNumber = menu->mobileNumber.get();
        ctx.tokenNumber = menu->tokenNumber.get();
    }
    return ctx;
}

// Copies every column as it is except the options, which are reduced to their titles and appended
// as JSON text, the form ticketItem in the builder parses. Options of {title: "No ice"} and
// {price: 2} become [{"title":"No ice"}].
std::vector<DbRow> ticketLinesOfCart(const RowMaps& cartLines)
{
    std::vector<DbRow> rows;
    rows.reserve(static_cast<size_t>(cartLines.size()));
    const QString options = QStringLiteral("customizations");
    for (const RowMap& line : cartLines) {
        std::vector<std::pair<QString, DbValue>> cells;
        cells.reserve(static_cast<size_t>(line.size()));
        for (auto it = line.cbegin(); it != line.cend(); ++it)
            if (it.key() != options)
                cells.emplace_back(it.key(), DbValue::fromVariant(it.value()));
        // The titles of the line's options, as the stored lines carry them to the ticket.
        records::Json titles = records::Json::array();
        // A line without options yields an empty list here, so its cell holds "[]" and not null.
        for (const QVariant& option : line.value(options).toList()) {
            const QVariant title = option.toMap().value(QStringLiteral("title"));
            if (title.isValid() && !title.isNull())
                titles.push_back(records::Json{{"title", title.toString().toStdString()}});
        }
        cells.emplace_back(options, DbValue(QString::fromStdString(titles.dump())));
        rows.emplace_back(std::move(cells));
    }
    return rows;
}

namespace {

// Leaves error empty: a run that returned normally counts as gone through, even when it had
// nothing to print. linesChanged is not carried over, so sendImpl has to test it before calling
// this.
KitchenTicketOutcome outcomeOf(const TicketRunResult& r)
{
    KitchenTicketOutcome o;
    o.queued = r.handedToQueue;
    o.jobIds = r.enqueued.jobIds();
    o.markedLineIds = r.markedLineIds;
    return o;
}

// The lines of an order that was deleted, as the ticket builder reads them; an empty id reads
// nothing.
QCoro::Task<std::vector<DbRow>> loadOrderItems(KOTBuilder& builder, QString orderId)
{
    if (orderId.isEmpty())
        co_return std::vector<DbRow>{};
    co_return co_await builder.loadOrderLines(std::move(orderId));
}

}  // namespace

KitchenTicketService::KitchenTicketService(DatabaseHelper& helper, PrintQueueManager& queue, CartSource cart)
    : helper_(helper), queue_(queue)
{
    // The lambda owns the cart source and does not capture this. A source that is unset or returns
    // null leaves the tickets with the session's values.
    contextSource = [cart = std::move(cart)] { return kitchenContextOf(cart ? cart() : nullptr); };
}

// Makes at most three attempts. If a line changes during the first two and the third goes through,
// the caller sees an ordinary success; a change during the third ends in an error outcome.
QCoro::Task<KitchenTicketOutcome> KitchenTicketService::sendImpl(QString orderId, std::optional<PrintAction> action,
                                                                std::optional<std::vector<DbRow>> orderLines)
{
        KOTBuilder builder(helper_, queue_);
        // A line that changes while its ticket is made (a void stored meanwhile) leaves nothing
        // stored: the tickets are made again from the lines as they are now. The first read may
        // be the lines the caller has just read.
        constexpr int kReads = 3;
        for (int read = 1;; ++read) {
            std::vector<DbRow> all;
            // The caller's rows serve the first attempt alone. They are moved out here, and after
            // a change they would be stale anyway, so later attempts read the database.
            if (read == 1 && orderLines)
                all = std::move(*orderLines);
            else
                all = co_await builder.loadOrderLines(orderId);
            // A line removed before it ever reached the kitchen has nothing to void.
            std::vector<DbRow> lines;
            for (DbRow& l : all) {
                const bool deleted = l.value(QLatin1String(I::deleteFlag)).toString().toLower() == QLatin1String("true");
                // Either a sequence number or a punch time shows that the line was placed. A
                // deleted line with sequence 0 and no punch time is dropped; with a punch time it
                // stays, so the kitchen gets its void.
                const bool placed = l.value(QLatin1String(I::itemSequenceNo)).toInt(0) != 0 ||
                                    KotPunchStamp::parse(l.value(QLatin1String(I::punchAt))) > 0;
                if (!deleted || placed)
                    lines.push_back(std::move(l));
            }
            // includePrinted is not set, which makes the builder pass over lines already marked as
            // printed and lets it check that the lines are still as read.
            TicketRun run;
            run.action = action;
            run.orderId = orderId;
            KitchenContext context = contextSource();
            const TicketRunResult result = co_await builder.run(run, std::move(lines), std::move(context));
            if (!result.linesChanged)
                co_return outcomeOf(result);
            if (read == kReads) {
                // The lines stay owed: the next send or the next start prints them.
                KitchenTicketOutcome outcome;
                outcome.error = QStringLiteral("The lines of order %1 kept changing while its kitchen ticket was made").arg(orderId);
                co_return outcome;
            }
        }
}

// Picks the batch by comparing parsed punch times, then leaves the rest to reprintLinesImpl. If no
// line carries that time, an empty list goes on and no ticket comes of it.
QCoro::Task<KitchenTicketOutcome> KitchenTicketService::reprintImpl(QString orderId, std::optional<qint64> punchTime,
                                                                    PrintAction action)
{
        KOTBuilder builder(helper_, queue_);
        std::vector<DbRow> all = co_await builder.loadOrderLines(orderId);
        std::vector<DbRow> lines;
        for (DbRow& l : all)
            if (!punchTime || KotPunchStamp::parse(l.value(QLatin1String(I::punchAt))) == *punchTime)
                lines.push_back(std::move(l));
        co_return co_await reprintLinesImpl(orderId, std::move(lines), punchTime, action, std::nullopt);
}

QCoro::Task<KitchenTicketOutcome> KitchenTicketService::reprintLinesImpl(
    QString orderId, std::vector<DbRow> lines, std::optional<qint64> punchTime, PrintAction action,
    std::optional<records::orderdetail::OrderDetailModel> historyOrder)
{
        KOTBuilder builder(helper_, queue_);
        TicketRun run;
        run.action = action;
        run.orderId = orderId;
        // A reprint mostly concerns lines the kitchen already has; without this flag the builder
        // would filter them out.
        run.includePrinted = true;
        // Turns off stamping, marking and the queue's suppression of repeats. The last matters
        // because a reprint carries the KOT id of the batch it repeats.
        run.duplicate = true;
        // Without a punch time the batch gets no KOT id and the ticket shows the current time as
        // its order time.
        run.reprintPunchTime = punchTime;
        run.historyOrder = std::move(historyOrder);
        KitchenContext context = contextSource();
        const TicketRunResult result = co_await builder.run(run, std::move(lines), std::move(context));
        co_return outcomeOf(result);
}

QCoro::Task<KitchenTicketOutcome> KitchenTicketService::deletedImpl(QString orderId)
{
        const KitchenContext ctx = contextSource();
        // Tested before any read, so a restaurant without automatic tickets costs no database
        // work. The same ctx is passed to the run below, so the settings tested are the ones
        // printed with.
        if (!ctx.kotEnabled || !ctx.autoPrintKot)
            co_return KitchenTicketOutcome{};
        KOTBuilder builder(helper_, queue_);
        std::vector<DbRow> all = co_await loadOrderItems(builder, orderId);
        std::vector<DbRow> lines;
        for (DbRow& l : all)
            if (KOTBuilder::orderDeleteKotIncludes(l))
                lines.push_back(std::move(l));
        if (lines.empty())
            co_return KitchenTicketOutcome{};
        TicketRun run;
        run.action = PrintAction::orderDelete;
        run.orderId = orderId;
        run.includePrinted = true;
        // Makes the builder treat every chosen line as deleted, whatever its stored flag says.
        run.orderDeleted = true;
        // A fresh id keeps this batch apart from the one that first sent the lines; under their
        // punch time the queue could drop it as a repeat.
        run.kotId = Clock::instance().nowMs();
        const TicketRunResult result = co_await builder.run(run, std::move(lines), ctx);
        co_return outcomeOf(result);
}

namespace {
// Awaiting the task inside the try block is what brings its stored exception out here. The failure
// is reported first, then returned as an outcome that holds nothing but the error text.
QCoro::Task<KitchenTicketOutcome> guarded(QCoro::Task<KitchenTicketOutcome> run, QString tag, ErrorSeverity severity,
                                          bool surface)
{
    KitchenTicketOutcome outcome;
    QString failure;
    try {
        outcome = co_await std::move(run);
    } catch (const std::exception& e) {
        AppErrors::report(e, tag, severity, surface);
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        outcome = KitchenTicketOutcome{};
        outcome.error = failure;
    }
    co_return outcome;
}
}  // namespace

QCoro::Task<KitchenTicketOutcome> KitchenTicketService::sendKitchenTicket(QString orderId, std::optional<PrintAction> action)
{
    // A QCoro task starts running as soon as it is created. An exception raised before guarded
    // awaits it is kept in the task and not thrown at this line.
    auto run = sendImpl(orderId, action, std::nullopt);
    const QString tag = QStringLiteral("KotBuilder.printKOT");
    co_return co_await guarded(std::move(run), tag, ErrorSeverity::critical, true);
}

QCoro::Task<KitchenTicketOutcome> KitchenTicketService::sendKitchenTicketOf(QString orderId, std::vector<DbRow> orderLines,
                                                                            std::optional<PrintAction> action)
{
    // Passing the rows on as a filled optional is the one difference from sendKitchenTicket; an
    // empty vector still counts as given and is not read again.
    auto run = sendImpl(orderId, action, std::move(orderLines));
    const QString tag = QStringLiteral("KotBuilder.printKOT");
    co_return co_await guarded(std::move(run), tag, ErrorSeverity::critical, true);
}

QCoro::Task<KitchenTicketOutcome> KitchenTicketService::reprintKitchenTicket(QString orderId,
                                                                             std::optional<qint64> punchTime,
                                                                             PrintAction action)
{
    auto run = reprintImpl(orderId, punchTime, action);
    const QString tag = QStringLiteral("KotBuilder.rePrintKOT");
    co_return co_await guarded(std::move(run), tag, ErrorSeverity::critical, true);
}

QCoro::Task<KitchenTicketOutcome> KitchenTicketService::reprintLines(
    QString orderId, std::vector<DbRow> lines, std::optional<qint64> punchTime, PrintAction action,
    std::optional<records::orderdetail::OrderDetailModel> historyOrder)
{
    auto run = reprintLinesImpl(orderId, std::move(lines), punchTime, action, std::move(historyOrder));
    const QString tag = QStringLiteral("KotBuilder.rePrintKOT");
    co_return co_await guarded(std::move(run), tag, ErrorSeverity::critical, true);
}

QCoro::Task<KitchenTicketOutcome> KitchenTicketService::printOrderDeletedTicket(QString orderId)
{
    auto run = deletedImpl(orderId);
    const QString tag = QStringLiteral("KotBuilder.printOrderDeletedKot(%1)").arg(orderId);
    // Reported as recoverable and without surfacing, unlike sends and reprints, which are critical
    // and surfaced. The caller still finds the failure in the outcome.
    co_return co_await guarded(std::move(run), tag, ErrorSeverity::recoverable, false);
}

}  // namespace tabrune::kitchen
