/*
 * Turns a print request pushed to this till into kitchen tickets or a bill on its print queue. A
 * request passes through `handle`, which checks it and claims its id, then `dispatch`, which looks
 * at the network and picks the KOT or the BOT path; both fetch the order from the back office
 * first. The request repository is what ties repeated deliveries together: the claim must come
 * before printing and the outcome is stored after it. Refusals travel back as ordinary outcomes
 * with a reason, while exceptions thrown below `dispatch` are turned into one by `handle`. The
 * helpers in the unnamed namespace read the back office's loosely typed JSON and reshape an order
 * line into a cart row.
 */
#include "features/remote_print/push_print_handler.h"

#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/network/connectivity_events.h"
#include "core/time/clock.h"
#include "data/api/back_office_api.h"
#include "data/repositories/printer_health_repository.h"
#include "data/repositories/remote_print_repository.h"
#include "domain/entities/order/order_dtail_model.h"
#include "domain/entities/record/converters.h"
#include "domain/entities/record/json_value.h"
#include "features/bill/print_controller.h"
#include "features/print_queue/print_queue_manager.h"
#include "features/kitchen_ticket/kot_builder.h"
#include "features/cart/item_variation.h"
#include "shared/format/payment_mode.h"

#include <QDebug>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>

namespace tabrune::remote_print {

using records::print::PrintAction;
namespace I = db::OrderItemTable;

// The match is exact, so another spelling or letter case gives Unknown. `handle` refuses Unknown
// before it claims the request id, which is why `dispatch` can take whatever is not PrintBot for a
// kitchen ticket.
QMessageType messageTypeOf(const QString& name)
{
    if (name == QLatin1String("PrintKot"))
        return QMessageType::PrintKot;
    if (name == QLatin1String("PrintBot"))
        return QMessageType::PrintBot;
    return QMessageType::Unknown;
}

namespace {

const QString kTag = QStringLiteral("[PUSH_PRINT] ");

// The common way out for a request that cannot be printed. It is reported as `expected`, unlike
// the faults reported as `recoverable` elsewhere here. The second field of the outcome stays
// false: it is true only when `handle` answers from an earlier record. Below `dispatch`, the
// reason given here is also what `handle` stores with the request.
PrintRequestOutcome refused(const QString& reason)
{
    qDebug().noquote() << kTag + reason;
    AppErrors::report(reason, {}, QStringLiteral("PushPrintHandler.handle"), ErrorSeverity::expected);
    return PrintRequestOutcome{false, false, reason};
}

// Missing key, null and a value that is not an object all give empty text, so callers cannot tell
// them from a field sent empty. The key is checked first because `[]` on a const JSON object needs
// the key to exist.
QString textAt(const Json& map, const char* key)
{
    if (!map.is_object() || !map.contains(key) || map[key].is_null())
        return {};
    return records::jsonText(map[key]);
}

// A number or numeric text at `key`; none when missing or not one.
std::optional<double> numberAt(const Json& map, const char* key)
{
    if (!map.is_object() || !map.contains(key))
        return std::nullopt;
    return records::convert::realOrNone(map[key]);
}

// The JSON type of the value at `key`, for the diagnostic lines.
const char* jsonTypeName(const Json& map, const char* key)
{
    if (!map.is_object() || !map.contains(key))
        return "missing";
    return map[key].type_name();
}

// Goes through text, so " TRUE " sent as a string counts as true, while text such as "1" or "yes"
// does not. A missing flag is false.
bool isTrue(const Json& map, const char* key) { return textAt(map, key).trimmed().toLower() == QLatin1String("true"); }

// What cannot be read as a whole number becomes 0. For punch times this makes 0 the value of lines
// without a usable time, and `handleKotPrint` relies on that when it groups lines and sets the
// ticket number.
qint64 wholeAt(const Json& map, const char* key)
{
    return records::parseWholeText(textAt(map, key).trimmed()).value_or(0);
}

// One line of the back office's order as a row of the till's cart lines, the form the kitchen
// ticket builder reads.
DbRow lineRow(const Json& line)
{
    DbRow row;
    // Only the row falls back to "itemId". `handleKotPrint` matches requested ids against
    // "localItemId" alone, so a line without one can be asked for by its position but not by an
    // id.
    QString localId = textAt(line, "localItemId");
    if (localId.isEmpty())
        localId = textAt(line, "itemId");
    row.set(QLatin1String(I::localItemId), localId);
    row.set(QLatin1String(I::itemUuid), textAt(line, "itemId"));
    if (line.contains("title") && !line["title"].is_null())
        row.set(QLatin1String(I::itemTitle), textAt(line, "title"));
    // The quantity is written as whole-number text with any fraction cut off: 2 and "2.0" both
    // give "2". A missing or non-numeric quantity counts as 1, so the line still shows up on the
    // ticket.
    const auto quantity = numberAt(line, "quantity");
    row.set(QLatin1String(I::quantity), QString::number(quantity ? static_cast<qint64>(*quantity) : 1));
    row.set(QLatin1String(I::printerId), textAt(line, "printerId"));
    // Fixed to false because `handleKotPrint` leaves voided lines out before it calls this.
    row.set(QLatin1String(I::deleteFlag), QStringLiteral("false"));
    row.set(QLatin1String(I::pack), isTrue(line, "pack") ? QStringLiteral("true") : QStringLiteral("false"));
    row.set(QLatin1String(I::miscellaneousItem),
            isTrue(line, "miscellaneousItem") ? QStringLiteral("true") : QStringLiteral("false"));
    row.set(QLatin1String(I::itemSpecialInstruction), textAt(line, "itemSpecialInstruction"));
    // The groups are flattened into one list of title and price, in the order sent. Options
    // without a title are dropped and a missing price becomes 0.0. For example, a group with
    // Cheese at 1.5 and a second group with an unpriced Bacon give two entries, Cheese 1.5 and
    // Bacon 0.0. With no options the column holds an empty JSON array, not nothing.
    Json options = Json::array();
    if (line.contains("itemCustomizations") && line["itemCustomizations"].is_array())
        for (const Json& group : line["itemCustomizations"])
            if (group.is_object() && group.contains("customizationOptions") && group["customizationOptions"].is_array())
                for (const Json& option : group["customizationOptions"]) {
                    const QString title = textAt(option, "title");
                    if (title.isEmpty())
                        continue;
                    options.push_back(Json{{"title", title.toStdString()},
                                           {"price", numberAt(option, "price").value_or(0.0)}});
                }
    row.set(QStringLiteral("customizations"), QString::fromStdString(options.dump()));
    // May arrive as text or as JSON. Text is kept as it is, since dumping it would add quotes and
    // escapes; anything else is stored as its JSON text. When it is missing or null the column is
    // not set.
    if (line.contains("removeItemIngredientList") && !line["removeItemIngredientList"].is_null())
        row.set(QLatin1String(I::removeItemIngredientList),
                line["removeItemIngredientList"].is_string() ? textAt(line, "removeItemIngredientList")
                                                             : QString::fromStdString(line["removeItemIngredientList"].dump()));
    row.set(QLatin1String(I::punchAt), wholeAt(line, "orderPunchTimeStamp"));
    const QString variationUuid = textAt(line, "itemVariationUuid");
    const QString variationTitle = textAt(line, "itemVariationTitle");
    // A variation is read only when the reference is an object; an id or title without one adds
    // nothing to the row. Empty id and title are passed on as none rather than as empty text.
    const Json reference = line.contains("itemVariationRef") ? line["itemVariationRef"] : Json();
    if (reference.is_object()) {
        const auto variation = LineVariation::fromServer(
            variationUuid.isEmpty() ? std::nullopt : std::optional<QString>(variationUuid),
            variationTitle.isEmpty() ? std::nullopt : std::optional<QString>(variationTitle), reference);
        if (variation) {
            const auto cells = variation->toRow();
            for (auto it = cells.constBegin(); it != cells.constEnd(); ++it)
                row.set(it.key(), DbValue::fromVariant(it.value()));
        }
    }
    return row;
}

// Either mark is enough. The flag is compared without regard to letter case, the status exactly.
bool voided(const Json& line)
{
    return isTrue(line, "deleteFlag") || textAt(line, "orderItemStatus") == QLatin1String("Deleted");
}

// Whether a configured printer is on a loopback address, reached without the shop network.
QCoro::Task<bool> anyPrinterOnThisMachine(DatabaseHelper& helper)
{
    data::PrinterRepository repository(helper);
    auto reading = repository.getPrinters();
    const auto printers = co_await std::move(reading);
    // Thrown rather than returned as false, so that unreadable printer records are not mistaken
    // for having no local printer. `handle` catches it and stores the message as the reason.
    if (!printers)
        throw std::runtime_error(printers.error().message.toStdString());
    co_return std::any_of(printers->begin(), printers->end(), [](const auto& p) {
        return !ConnectivityEvents::needsLan(kitchen::addressText(p.ipAddress));
    });
}

}  // namespace

// The cart source is handed on to `tickets_`, from which `handleKotPrint` takes the ticket context
// and `handleBotPrint` the bill printing.
PushPrintHandler::PushPrintHandler(DatabaseHelper& helper, kitchen::PrintQueueManager& queue, kitchen::CartSource cart)
    : helper_(helper), queue_(queue), tickets_(helper, queue, std::move(cart))
{
}

// The parameters are taken by value because the coroutine outlives the call expression; references
// could dangle after the first suspension. The order id and type are checked before the claim, so
// a request refused for either leaves no record and its id remains free.
QCoro::Task<PrintRequestOutcome> PushPrintHandler::handle(QString restaurantId, QMessage message)
{
    qDebug().noquote() << kTag + QStringLiteral("restaurantId=") + restaurantId + QStringLiteral(", messageType=") +
                              message.messageType + QStringLiteral(", orderId=") + message.orderId +
                              QStringLiteral(", itemSeqList=[") + message.itemSequenceNumbers.join(QStringLiteral(", ")) +
                              QStringLiteral("], requestId=") + message.requestId;
    message.orderId = message.orderId.trimmed();
    if (message.orderId.isEmpty())
        co_return refused(QStringLiteral("Print request without an order id"));
    if (messageTypeOf(message.messageType) == QMessageType::Unknown)
        co_return refused(QStringLiteral("Unknown messageType: ") + message.messageType.left(64));

    // A request with an id is claimed before anything prints: a second delivery finds it.
    data::RemotePrintRepository requests(helper_);
    // Without an id there is neither a claim nor a stored outcome, so each delivery of such a
    // request prints again.
    const QString requestId = message.requestId.trimmed();
    if (!requestId.isEmpty()) {
        auto claiming = requests.claim(requestId, message.messageType, message.orderId, Clock::instance().nowMs());
        const auto claimed = co_await std::move(claiming);
        // If the claim cannot be stored nothing is printed, because a second delivery could then
        // not be recognised and would print the ticket twice.
        if (!claimed)
            co_return refused(QStringLiteral("Print request ") + requestId + QStringLiteral(" not recorded: ") +
                              claimed.error().message);
        // A value inside the successful result is the record of an earlier delivery; an empty one
        // means this delivery now holds the claim. An earlier record whose outcome is anything but
        // `kPrinted` is answered as not printed, with its stored reason, and is not tried again.
        if (*claimed) {
            const data::RemotePrintRecord& earlier = **claimed;
            qDebug().noquote() << kTag + QStringLiteral("request ") + requestId + QStringLiteral(" already handled (") +
                                      earlier.outcome + QStringLiteral("), not printing again");
            co_return PrintRequestOutcome{earlier.outcome == QLatin1String(data::RemotePrintRepository::kPrinted), true,
                                          earlier.reason};
        }
    }

    PrintRequestOutcome outcome;
    // Exceptions end here so that the claim is still finished below. Letting one through would
    // leave a claimed record without an outcome, and later deliveries would find only that.
    try {
        auto dispatching = dispatch(restaurantId, message);
        outcome = co_await std::move(dispatching);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PushPrintHandler.handle"), ErrorSeverity::recoverable);
        outcome = PrintRequestOutcome{false, false, QString::fromUtf8(e.what())};
    }
    if (!requestId.isEmpty()) {
        auto finishing = requests.finish(
            requestId,
            QString::fromLatin1(outcome.printed ? data::RemotePrintRepository::kPrinted : data::RemotePrintRepository::kRefused),
            outcome.reason, Clock::instance().nowMs());
        const DbStatus done = co_await std::move(finishing);
        // Only reported: the tickets may already be queued, so failing to store the outcome must
        // not change the answer.
        if (!done)
            AppErrors::report(done.error().message, {}, QStringLiteral("PushPrintHandler.handle"), ErrorSeverity::recoverable);
    }
    co_return outcome;
}

QCoro::Task<PrintRequestOutcome> PushPrintHandler::dispatch(QString, QMessage message)
{
    // An empty optional is logged as unknown, which differs from a known but empty list of
    // connections; `lanUsable` decides what either means.
    const std::optional<QStringList> link = co_await ConnectivityEvents::check();
    qDebug().noquote() << kTag + QStringLiteral("connectivity=") + (link ? link->join(QLatin1Char(',')) : QStringLiteral("unknown"));
    if (!ConnectivityEvents::lanUsable(link)) {
        // Off the shop network only a printer on this machine (a loopback address) is reached.
        auto onThisMachine = anyPrinterOnThisMachine(helper_);
        // One loopback printer is enough to go on, even if this request's lines name other
        // printers. With no printers at all the answer is false and the request is refused.
        if (!co_await std::move(onThisMachine))
            co_return refused(QStringLiteral("This till is not on the shop network (Wi-Fi or Ethernet)"));
    }
    const QMessageType type = messageTypeOf(message.messageType);
    qDebug().noquote() << kTag + QStringLiteral("Dispatching to ") + message.messageType;
    if (type == QMessageType::PrintBot) {
        auto bill = handleBotPrint(message.orderId);
        co_return co_await std::move(bill);
    }
    auto kot = handleKotPrint(message);
    co_return co_await std::move(kot);
}

QCoro::Task<PrintRequestOutcome> PushPrintHandler::handleKotPrint(QMessage message)
{
    // The order as the back office has it.
    auto fetch = OrderSyncApi::getOrderForDownSync(nullptr, message.orderId);
    const ApiResponse answer = co_await std::move(fetch);
    qDebug().noquote() << kTag + QStringLiteral("_fetchOrder API response: errorCode=") + QString::number(answer.statusCode) +
                              QStringLiteral(", success=") + (answer.status ? QStringLiteral("true") : QStringLiteral("false"));
    // Status 200 alone is not enough: the answer must also report success and carry an object,
    // since the code below reads its fields by key.
    if (answer.statusCode != 200 || !answer.status || !answer.data.is_object()) {
        qDebug().noquote() << kTag + QStringLiteral("API error: ") + QString::number(answer.statusCode) + QLatin1Char(' ') +
                                  answer.message.left(200);
        co_return refused(QStringLiteral("The back office does not know order ") + message.orderId.left(64) +
                          QStringLiteral(" (") + QString::number(answer.statusCode) + QLatin1Char(' ') +
                          answer.message.left(200) + QLatin1Char(')'));
    }
    const Json& order = answer.data;
    // A missing or wrongly typed list becomes an empty one, which is refused below as an order
    // without lines.
    const Json lines = order.contains("itemRequestList") && order["itemRequestList"].is_array() ? order["itemRequestList"]
                                                                                              : Json::array();
    // What the back office sent, as the kitchen will be told it.
    for (const Json& raw : lines)
        qDebug().noquote() << kTag + QStringLiteral("raw line: title=") + textAt(raw, "title") +
                                  QStringLiteral(", orderPunchTimeStamp=") + textAt(raw, "orderPunchTimeStamp") +
                                  QStringLiteral(" (") + QString::fromLatin1(jsonTypeName(raw, "orderPunchTimeStamp")) +
                                  QStringLiteral("), createdAtTimestamp=") + textAt(raw, "createdAtTimestamp");
    qDebug().noquote() << kTag + QStringLiteral("order orderPunchTimeStamp=") + textAt(order, "orderPunchTimeStamp") +
                              QStringLiteral(" (") + QString::fromLatin1(jsonTypeName(order, "orderPunchTimeStamp")) +
                              QLatin1Char(')');
    {
        // Logged next to the raw values above: a 0 here beside a non-empty raw value shows a punch
        // time that could not be parsed.
        QStringList parsed;
        for (const Json& raw : lines)
            parsed << QString::number(wholeAt(raw, "orderPunchTimeStamp"));
        qDebug().noquote() << kTag + QStringLiteral("parsed punch times: [") + parsed.join(QStringLiteral(", ")) +
                                  QLatin1Char(']');
    }
    qDebug().noquote() << kTag + QStringLiteral("Order fetched: ") + message.orderId + QStringLiteral(" items=") +
                              QString::number(lines.size());
    qDebug().noquote() << kTag + QStringLiteral("order ids: orderId=") + textAt(order, "orderId") +
                              QStringLiteral(", localOrderId=") + textAt(order, "localOrderId") +
                              QStringLiteral(", posOrderId=") + textAt(order, "posOrderId") +
                              QStringLiteral(", createdAt=") + textAt(order, "createdAtTimestamp") +
                              QStringLiteral(", modifiedAt=") + textAt(order, "modifiedAtTimestamp") +
                              QStringLiteral(", request=[") + message.itemSequenceNumbers.join(QStringLiteral(", ")) +
                              QLatin1Char(']');
    for (const Json& raw : lines)
        qDebug().noquote() << kTag + QStringLiteral("line: title=") + textAt(raw, "title") + QStringLiteral(", punch=") +
                                  textAt(raw, "orderPunchTimeStamp") + QStringLiteral(", localItemId=") +
                                  textAt(raw, "localItemId") + QStringLiteral(", createdAt=") +
                                  textAt(raw, "createdAtTimestamp") + QStringLiteral(", printerId=") +
                                  textAt(raw, "printerId");
    if (lines.empty())
        co_return refused(QStringLiteral("Order ") + message.orderId.left(64) + QStringLiteral(" has no lines"));

    // The requested lines: positions counted from 1, or local line ids.
    QSet<qint64> positions;
    QSet<QString> ids;
    // An entry that reads as a number is taken as a position and never as an id. For example, "2"
    // and "ab-7" give position 2 and id "ab-7". Empty entries are ignored, and positions below 1
    // or past the last line match nothing.
    for (const QString& entry : message.itemSequenceNumbers) {
        bool numeric = false;
        const qint64 n = entry.toLongLong(&numeric);
        if (numeric)
            positions.insert(n);
        else if (!entry.isEmpty())
            ids.insert(entry);
    }
    // These point into `lines`, which is const and lives until the coroutine ends, so they stay
    // valid across the awaits below. Do not turn `lines` into a temporary or change it after this.
    std::vector<const Json*> chosen;
    // Walking the order's lines rather than the request keeps their order and picks a line once
    // even if it was asked for both by position and by id. Entries that are not objects are
    // skipped but still counted: with such an entry second, the next line is still position 3.
    for (size_t i = 0; i < lines.size(); ++i) {
        const Json& line = lines[i];
        if (!line.is_object())
            continue;
        const QString localId = textAt(line, "localItemId");
        if (positions.contains(static_cast<qint64>(i + 1)) || (!localId.isEmpty() && ids.contains(localId)))
            chosen.push_back(&line);
    }
    if (chosen.empty())
        co_return refused(QStringLiteral("No matching items for sequences [") +
                          message.itemSequenceNumbers.join(QStringLiteral(", ")).left(200) + QLatin1Char(']'));
    qDebug().noquote() << kTag + QStringLiteral("KOT: ") + QString::number(chosen.size()) + QStringLiteral(" items to print");
    for (const Json* line : chosen)
        qDebug().noquote() << kTag + QStringLiteral("  ") + textAt(*line, "quantity") + QStringLiteral(" x ") +
                                  textAt(*line, "title") + QStringLiteral(" (localItemId=") + textAt(*line, "localItemId") +
                                  QStringLiteral(", printerId=") + textAt(*line, "printerId") + QLatin1Char(')');

    // There must be a default printer. A line naming a printer this till does not have gets
    // its ticket recorded as skipped (no address); the other tickets print.
    data::PrinterRepository printerRepository(helper_);
    auto reading = printerRepository.getPrinters();
    const auto printers = co_await std::move(reading);
    if (!printers)
        throw std::runtime_error(printers.error().message.toStdString());
    bool hasDefault = false;
    std::optional<QString> defaultPrinter;
    QHash<QString, QString> addressOf;  // printer id → its address (empty: none)
    for (const auto& p : *printers) {
        // A printer without an id cannot be named by a line, so it is neither listed nor taken as
        // the default. Among several marked as default, the first one read wins.
        if (!p.id)
            continue;
        addressOf.insert(*p.id, p.ipAddress.is_null() ? QString() : kitchen::addressText(p.ipAddress).trimmed());
        if (p.defaultPrinter.value_or(false) && !defaultPrinter)
            defaultPrinter = *p.id;
    }
    hasDefault = defaultPrinter.has_value();
    // Refused even if every chosen line names its own printer.
    if (!hasDefault)
        co_return refused(QStringLiteral("This till has no default printer"));

    // Voided lines are not printed; the rest grouped by punch time, earliest first.
    std::map<qint64, std::vector<DbRow>> groups;
    // The map keeps its keys ascending, which gives the printing order: punch times 1700, 0 and
    // 1650 come out as 0, 1650, 1700. Lines without a usable time therefore form one group that
    // goes first.
    for (const Json* line : chosen) {
        if (voided(*line))
            continue;
        DbRow row = lineRow(*line);
        groups[wholeAt(*line, "orderPunchTimeStamp")].push_back(std::move(row));
    }
    if (groups.empty())
        co_return refused(QStringLiteral("Every requested line of order ") + message.orderId.left(64) +
                          QStringLiteral(" is voided"));

    // May be empty when the order does not fit the model. The tickets are still built then, from
    // the rows alone; the bill path refuses in the same case.
    std::optional<records::orderdetail::OrderDetailModel> header = records::orderdetail::OrderDetailModel::tryFromJson(order);
    // The local order id is preferred for the tickets, then the back office's id, then the id the
    // request came with, so the ticket's order id is not empty.
    QString orderId = textAt(order, "localOrderId");
    if (orderId.isEmpty())
        orderId = textAt(order, "orderId");
    if (orderId.isEmpty())
        orderId = message.orderId;
    {
        QStringList times;
        for (const auto& [punch, rows] : groups)
            times << QString::number(punch);
        qDebug().noquote() << kTag + QStringLiteral("punchTime groups: ") + QString::number(groups.size()) +
                                  QStringLiteral(" [") + times.join(QStringLiteral(", ")) + QLatin1Char(']');
        for (const auto& [punch, rows] : groups)
            qDebug().noquote() << kTag + QStringLiteral("  group punchTime=") + QString::number(punch) +
                                      QStringLiteral(": ") + QString::number(rows.size()) + QStringLiteral(" item(s)");
    }

    // The restaurant's ticket settings and this till's staff and name; nothing of the order open
    // on this till's screen belongs on another order's ticket.
    kitchen::KitchenContext context = tickets_.kitchenTickets().contextSource();
    context.orderType.clear();
    context.deliveryProviderName.clear();
    context.customerName.clear();
    context.mobileNumber.clear();
    context.tokenNumber.clear();
    kitchen::KOTBuilder builder(helper_, queue_);
    bool queued = false;
    for (auto& [punch, rows] : groups) {
        qDebug().noquote() << kTag + QStringLiteral("Printing KOT for punchTime=") + QString::number(punch) +
                                  QStringLiteral(", items=") + QString::number(rows.size());
        // The printers of the batch that have no address: their tickets are recorded as skipped.
        QStringList unaddressed;
        for (const DbRow& row : rows) {
            QStringList ids = kitchen::KOTBuilder::printerIdsOf(row.value(QLatin1String(I::printerId)));
            if (ids.isEmpty())
                ids << *defaultPrinter;
            // An id that is not in the hash yields empty text as well, so a printer unknown to
            // this till and one without an address are treated alike. The list serves only the log
            // lines below and takes nothing out of the run.
            for (const QString& id : ids)
                if (addressOf.value(id).isEmpty() && !unaddressed.contains(id))
                    unaddressed << id;
        }
        for (const QString& id : unaddressed)
            qDebug().noquote() << kTag + QStringLiteral("No IP for printer ") + id + QStringLiteral(" — recording SKIPPED");
        kitchen::TicketRun run;
        run.action = PrintAction::onlineKot;
        run.orderId = orderId;
        run.includePrinted = true;
        run.remote = true;
        // The punch time doubles as the ticket number, so a group punched at 1650 gets `kotId`
        // 1650. The group at 0 leaves it unset.
        if (punch >= 1)
            run.kotId = punch;
        run.historyOrder = header;
        // The rows are moved into the run, so the line count and the printer check have to come
        // before this, and `rows` must not be read afterwards.
        auto building = builder.run(run, std::move(rows), context);
        const kitchen::TicketRunResult result = co_await std::move(building);
        qDebug().noquote() << kTag + QStringLiteral("KOT enqueued for punchTime=") + QString::number(punch) +
                                  QStringLiteral(": ") + result.enqueued.toString();
        // One queued ticket in any group makes the whole request count as printed. With two groups
        // where the first is skipped for want of an address and the second is queued, the answer
        // is printed.
        queued = queued || !result.enqueued.queued.isEmpty();
    }
    if (!queued)
        co_return refused(QStringLiteral("No kitchen ticket of order ") + message.orderId.left(64) +
                          QStringLiteral(" could go to a printer with an address"));
    // Printed here means handed to the print queue; nothing has waited for the paper.
    co_return PrintRequestOutcome{true, false, QString()};
}

// Takes only the order id, because a bill covers the whole order: the item list of the request
// plays no part.
QCoro::Task<PrintRequestOutcome> PushPrintHandler::handleBotPrint(QString orderId)
{
    qDebug().noquote() << kTag + QStringLiteral("BOT orderId=") + orderId;
    const HistoryApi history;
    auto fetch = history.getOrderHistoryDetail(nullptr, orderId);
    const ApiResponse answer = co_await std::move(fetch);
    if (answer.statusCode != 200 || !answer.status || !answer.data.is_object()) {
        qDebug().noquote() << kTag + QStringLiteral("History API error: ") + QString::number(answer.statusCode) +
                                  QLatin1Char(' ') + answer.message.left(200);
        co_return refused(QStringLiteral("The back office does not know order ") + orderId.left(64) + QStringLiteral(" (") +
                          QString::number(answer.statusCode) + QLatin1Char(' ') + answer.message.left(200) +
                          QLatin1Char(')'));
    }
    const Json& detail = answer.data;
    // The bill prints from the downloaded record, as the history prints it again: whether or not
    // this till holds the order.
    QString readError;
    const std::optional<records::orderdetail::OrderDetailModel> model =
        records::orderdetail::OrderDetailModel::tryFromJson(detail, &readError);
    if (!model) {
        // An answer in a shape the till cannot read is a fault worth hearing of, not a refusal only.
        AppErrors::report(readError, {}, QStringLiteral("PushPrintHandler.handleBotPrint"), ErrorSeverity::recoverable);
        co_return refused(QStringLiteral("The back office's copy of order ") + orderId.left(64) + QStringLiteral(" could not be read"));
    }
    qDebug().noquote() << kTag + QStringLiteral("BOT fetched OrderDetailModel: orderId=") + model->orderId.value_or(QString()) +
                              QStringLiteral(", posOrderId=") + model->posOrderId.value_or(QString()) + QStringLiteral(", items=") +
                              QString::number(model->foodOrderItems.size());
    // A missing settlement list is passed on as JSON null. Calling `value` needs an object, which
    // the check on the answer above has made sure of.
    const QString mode = paymentModeOf(detail.value("orderBillSettlementList", Json()));
    auto printing = tickets_.bills().printHistoryBill(*model, orderId, mode, PrintAction::onlineBot, QStringLiteral("remote-bill-") + orderId);
    const bill::BillPrintResult printed = co_await std::move(printing);
    // There is no default branch, so a compiler can warn when a new status is added without a
    // case. `error` leaves the switch and is refused below with the printing's own message, cut to
    // 200 characters to keep the stored reason short.
    switch (printed.status) {
    case bill::BillPrintStatus::queued:
        co_return PrintRequestOutcome{true, false, QString()};
    case bill::BillPrintStatus::noOrder:
        co_return refused(QStringLiteral("Order ") + orderId.left(64) + QStringLiteral(" is not stored on this till"));
    case bill::BillPrintStatus::noPrinter:
        co_return refused(QStringLiteral("This till has no bill printer"));
    case bill::BillPrintStatus::notConnected:
        co_return refused(QStringLiteral("This till is not on the shop network (Wi-Fi or Ethernet)"));
    case bill::BillPrintStatus::error:
        break;
    }
    co_return refused(QStringLiteral("The bill of order ") + orderId.left(64) + QStringLiteral(" was not printed: ") +
                      printed.message.left(200));
}

}  // namespace tabrune::remote_print
