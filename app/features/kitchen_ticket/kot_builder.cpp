/*
 * Turns an order's lines into tickets per kitchen printer and hands them to the print queue as one
 * batch. KOTBuilder::run drives the numbered steps in sequence, each passing its result on as a
 * plain struct: sorted lines, printers, menu facts, groups, header, stamp, tickets, batch. The
 * flags of TicketRun steer them all: duplicate repeats an earlier batch, remote prints one given
 * from outside the till, orderDeleted voids everything and includePrinted turns off the filter on
 * printed lines. A failed read of the lines, printers, order row or printed flags throws and ends
 * the run, while missing menu facts or floor plan just leave details off the ticket.
 */
#include "features/kitchen_ticket/kot_builder.h"

#include "core/database/schema/columns.h"
#include "core/json/bounded_json.h"
#include "core/time/clock.h"
#include "data/repositories/course_sort.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/kitchen_ticket_repository.h"
#include "data/repositories/printer_health_repository.h"
#include "domain/entities/record/json_value.h"
#include "features/kitchen_ticket/kot_layout.h"
#include "features/kitchen_ticket/kot_payment_status.h"
#include "features/cart/item_variation.h"
#include "data/repositories/order_rows_repository.h"

#include <QHash>
#include <QLocale>
#include <QSet>

namespace tabrune::kitchen {

using namespace records::print;
namespace I = db::OrderItemTable;
namespace O = db::OrderTable;

namespace {

// Reads flags stored as text: " TRUE " is true, while "1", an empty text and anything else are
// false.
bool flag(const DbValue& v) { return v.toString().trimmed().toLower() == QLatin1String("true"); }
QString text(const DbRow& row, const char* column) { return row.value(QLatin1String(column)).toString(); }

struct PrinterRow {
    QString id;
    std::optional<QString> name;
    // Stays unset when the printer has no address; ticketFor then gives the ticket a failure
    // reason.
    std::optional<QString> ip;
    bool isDefault = false;
};

// Holds copies of the lines, because a line meant for two printers sits in two groups.
struct Group {
    QString printerId;
    std::vector<DbRow> lines;
};

// Appends the line to its printer's group or opens a new one at the end, so groups, and later
// tickets, keep the order in which their printers first appear among the sorted lines.
void addToGroup(std::vector<Group>& groups, const QString& printerId, const DbRow& line, bool asSet)
{
    for (Group& g : groups)
        if (g.printerId == printerId) {
            // On a reprint a line counts once per printer: the same localItemId arriving twice for
            // p1 prints once. Lines with an empty id can't be told apart, so they are all kept.
            if (asSet) {
                const QString id = text(line, I::localItemId);
                for (const DbRow& l : g.lines)
                    if (!id.isEmpty() && text(l, I::localItemId) == id)
                        return;
            }
            g.lines.push_back(line);
            return;
        }
    groups.push_back(Group{printerId, {line}});
}

// Accepts the three forms a stored list may have: a JSON array, bracketed text that is not valid
// JSON, and plain text. Empty text and the word null give an empty list.
QStringList listFromJsonText(const QString& stored)
{
    QStringList out;
    const QString t = stored.trimmed();
    if (t.isEmpty() || t == QLatin1String("null"))
        return out;
    if (t.startsWith(QLatin1Char('['))) {
        const JsonReadResult read = readBoundedJson(t.toUtf8());
        if (read && read->is_array()) {
            // Null elements are skipped, and so are texts that are blank or read "null" once
            // trimmed: ["onion", null, " "] gives just onion.
            for (const Json& e : *read)
                if (!e.is_null())
                    out << records::jsonText(e).trimmed();
            out.removeAll(QString());
            out.removeAll(QStringLiteral("null"));
            return out;
        }
        // Falls back to cutting at commas when the brackets hold no valid JSON. The closing
        // bracket is optional: "[onion, salt]" and "[onion, salt" both give onion and salt.
        QString inner = t.mid(1, t.size() - (t.endsWith(QLatin1Char(']')) ? 2 : 1));
        for (const QString& p : inner.split(QLatin1Char(',')))
            if (!p.trimmed().isEmpty() && p.trimmed() != QLatin1String("null"))
                out << p.trimmed();
        return out;
    }
    // Text without an opening bracket is one entry, commas included.
    out << t;
    return out;
}

// Walks the floors of the stored plan and returns the number of the first table with the given id.
// The result is empty when the plan can't be read, the id is not found or the table has no number;
// callers then print no table number.
QString tableNumberFrom(const QString& layoutJson, const QString& tableUuid)
{
    const JsonReadResult read = readBoundedJson(layoutJson.toUtf8());
    if (!read || !read->is_array())
        return {};
    for (const Json& floor : *read) {
        // A floor without a table list is passed over, so it does not hide the tables of the
        // floors after it.
        if (!floor.is_object() || !floor.contains("floorTableList") || !floor["floorTableList"].is_array())
            continue;
        // Ids are compared as text, so a numeric id in the plan still matches a uuid column
        // holding the same digits.
        for (const Json& table : floor["floorTableList"])
            if (table.is_object() && table.contains("tableId") && records::jsonText(table["tableId"]) == tableUuid &&
                table.contains("tableNumber") && !table["tableNumber"].is_null())
                return records::jsonText(table["tableNumber"]);
    }
    return {};
}


// Lists each item once, however many lines share it, and leaves out lines with a blank item id.
QStringList uuidsOf(const std::vector<DbRow>& lines)
{
    QStringList uuids;
    for (const DbRow& l : lines)
        if (!text(l, I::itemUuid).trimmed().isEmpty())
            uuids << text(l, I::itemUuid);
    uuids.removeDuplicates();
    return uuids;
}

template <class T>
const T& orThrow(const DbResult<T>& read)
{
    // Turns a failed read into an exception that carries the database's message. On success the
    // reference points into the caller's result, which therefore has to be a named variable that
    // outlives it.
    if (!read)
        throw std::runtime_error(read.error().message.toStdString());
    return *read;
}

// ---- 1. The lines, in the order of their menu courses (lines without a course last, ties as
// given): the printer groups and each ticket's items follow it. An order-deleted run prints
// every line as deleted.
QCoro::Task<std::vector<DbRow>> linesInCourseOrder(DatabaseHelper& helper, const TicketRun& run, std::vector<DbRow> lines)
{
    // Changes just this run's copies of the rows. ticketItem later reads the flag from them and so
    // shows each line as deleted.
    if (run.orderDeleted)
        for (DbRow& l : lines)
            l.set(QLatin1String(I::deleteFlag), QStringLiteral("true"));
    // The job owns its own copy of the rows and holds no reference into this coroutine's frame.
    auto sortJob = [input = DbRows(lines.begin(), lines.end())](SqliteConnection& c) {
        return data::CourseSort::sort(c, input);
    };
    const auto sorted = co_await data::runJob(helper, std::move(sortJob));
    const DbRows& rows = orThrow(sorted);
    co_return std::vector<DbRow>(rows.begin(), rows.end());
}

// ---- 2. The printers and the default printer.
struct Printers {
    QHash<QString, PrinterRow> byId;
    // Unset when no printer is flagged as default, in which case run stops without making a
    // ticket.
    std::optional<QString> defaultPrinter;
};

QCoro::Task<Printers> loadPrinters(DatabaseHelper& helper)
{
    data::PrinterRepository printerRepo(helper);
    const auto printers = co_await printerRepo.getPrinters();
    Printers out;
    for (const PrinterModel& p : orThrow(printers)) {
        // A printer without an id can't be named by a line or used as a group key.
        if (!p.id)
            continue;
        PrinterRow row{*p.id, p.name, std::nullopt, p.defaultPrinter.value_or(false)};
        if (!p.ipAddress.is_null())
            row.ip = records::jsonText(p.ipAddress);
        out.byId.insert(*p.id, row);
        // If several printers are flagged as default, the first one in the repository's order
        // wins.
        if (row.isDefault && !out.defaultPrinter)
            out.defaultPrinter = *p.id;
    }
    co_return out;
}

// ---- 3. What the menu says of the lines' items: kept off the kitchen printers, condiments,
// course. Unreadable menu facts leave every item as a plain kitchen item.
struct MenuFacts {
    QSet<QString> excluded;
    QHash<QString, QStringList> condiments;
    QHash<QString, QString> courseTitles;  // of items that belong to a course
};

QCoro::Task<MenuFacts> loadMenuFacts(data::KitchenTicketRepository& repository, const std::vector<DbRow>& lines)
{
    namespace M = db::itemTable;
    const auto menuRows = co_await repository.menuFacts(uuidsOf(lines));
    MenuFacts facts;
    // A failed read is not thrown: the tickets still print, without courses and condiments and
    // with no item held back.
    if (!menuRows)
        co_return facts;
    for (const DbRow& m : *menuRows) {
        const QString uuid = text(m, M::uuid);
        if (!m.value(QStringLiteral("courseTitle")).isNull())
            facts.courseTitles.insert(uuid, m.value(QStringLiteral("courseTitle")).toString());
        // This column marks true as "1", unlike the line flags, which hold the word "true"; flag()
        // would read it as false.
        if (m.value(QLatin1String(M::isKOTExclude)).toString() == QLatin1String("1"))
            facts.excluded.insert(uuid);
        // Stored as comma-separated text with optional brackets: "[Salt, , Pepper]" gives Salt and
        // Pepper, the blank part being dropped.
        QString list = text(m, M::condimentList);
        list.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        QStringList items;
        for (const QString& p : list.split(QLatin1Char(',')))
            if (!p.trimmed().isEmpty())
                items << p.trimmed();
        facts.condiments.insert(uuid, items);
    }
    co_return facts;
}

// ---- 4. The lines grouped by printer: own tickets and tickets of excluded items.
struct PrinterGroups {
    std::vector<Group> own;
    // Kept apart from own so that these lines still get a ticket, flagged as excluded, and are not
    // lost. One printer id can therefore have a group in both lists.
    std::vector<Group> excluded;
};

// A line whose printers are p1 and p2 goes into both groups, and so appears on both tickets.
PrinterGroups groupByPrinter(const std::vector<DbRow>& lines, const QString& defaultPrinter, const MenuFacts& menu,
                             bool asSet)
{
    PrinterGroups groups;
    for (const DbRow& l : lines) {
        QStringList ids = KOTBuilder::printerIdsOf(l.value(QLatin1String(I::printerId)));
        // A line that names no printer goes to the default one, which is why run makes sure of a
        // default before it groups.
        if (ids.isEmpty())
            ids << defaultPrinter;
        auto& target = menu.excluded.contains(text(l, I::itemUuid)) ? groups.excluded : groups.own;
        for (const QString& id : ids)
            addToGroup(target, id, l, asSet);
    }
    return groups;
}

// ---- 5. The ticket's header: the order's row, with the open screen's values where it has none,
// or a history order's own copy for an order this till never stored.
struct TicketHeader {
    // Empty when the order has no stored row; every column then reads as null and the fallbacks
    // apply.
    DbRow order;
    bool stored = false;
    QString orderType;
    QString provider;
    QString customerName;
    QString mobile;
    QString tableUuid;
    QString token;
    QString tableNumber;
    QString tillName;
    QString orderNumber;
    std::optional<KotPaymentStatus> historyPayment;
    QString remoteCreatedAt;  // a remote batch without a punch time prints the order's creation
};

// Overlays the copy's values on a header that readHeader has filled without a stored row. Number
// and provider are replaced only when still empty, whereas the order type, customer and mobile are
// set afresh. Each value has a chain of sources, and the first that is not empty wins.
void applyHistoryOrder(TicketHeader& h, const records::orderdetail::OrderDetailModel& o, const KitchenContext& ctx)
{
    auto textOf = [](const std::optional<QString>& v) { return v.value_or(QString()); };
    auto jsonField = [](const Json& map, const char* key) {
        if (!map.is_object() || !map.contains(key) || map[key].is_null())
            return QString();
        return records::jsonText(map[key]);
    };
    h.historyPayment = paymentStatusOfServerOrder(textOf(o.paymentStatus), o.orderBillSettlementList);
    // Accepts a creation time only if the whole text is a number of at least 1, so a zero or
    // garbled stamp leaves the field empty.
    if (const auto created = records::parseWholeText(records::jsonText(o.createdAtTimestamp)); created && *created >= 1)
        h.remoteCreatedAt = QString::number(*created);
    h.tillName = textOf(o.tillName);
    if (h.tillName.isEmpty() && o.posDeviceDetail)
        h.tillName = textOf(o.posDeviceDetail->parentTitle);
    if (h.tillName.isEmpty())
        h.tillName = ctx.tillName;
    if (h.orderNumber.isEmpty())
        h.orderNumber = textOf(o.posOrderId);
    h.orderType = o.orderType ? *o.orderType : ctx.orderType;
    if (h.provider.isEmpty())
        h.provider = textOf(o.deliveryProvider).trimmed();
    // Table and token are looked up together, and only while neither is known, so a copy can't add
    // a table to a ticket that already has a token.
    if (h.tableNumber.isEmpty() && h.token.trimmed().isEmpty()) {
        if (o.orderType == QStringLiteral("DineIn") && o.tableDetail)
            h.tableNumber = textOf(o.tableDetail->parentTitle);
        // These two names are placeholders, not table numbers, and would mislead the kitchen if
        // printed.
        if (h.tableNumber.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0 ||
            h.tableNumber.compare(QLatin1String("table name"), Qt::CaseInsensitive) == 0)
            h.tableNumber.clear();
        h.token = textOf(o.tokenNumber).trimmed();
    }
    // On a remote run the open screen's customer may have been filled in above. Clearing it keeps
    // that name off someone else's order, even when the copy names nobody.
    h.customerName.clear();
    for (const std::optional<QString>& v : {o.tabName, o.customerName})
        if (h.customerName.isEmpty() && v)
            h.customerName = *v;
    if (h.customerName.isEmpty())
        h.customerName = jsonField(o.customerDetail, "firstName");
    h.mobile.clear();
    for (const std::optional<QString>& v : {o.mobileNumber, o.customerMobile})
        if (h.mobile.isEmpty() && v)
            h.mobile = *v;
    if (h.mobile.isEmpty())
        h.mobile = jsonField(o.customerDetail, "mobile");
}

// Starts from the stored row, fills gaps from the open screen, looks up the table number, and
// turns to the history copy last. That order matters, because applyHistoryOrder tests which fields
// are still empty.
QCoro::Task<TicketHeader> readHeader(data::KitchenTicketRepository& repository, const TicketRun& run,
                                     const KitchenContext& ctx)
{
    const auto row = co_await repository.orderRow(run.orderId);
    TicketHeader h;
    // A failed read throws here; a read that succeeds but finds no row means this till never
    // stored the order.
    if (orThrow(row)) {
        h.order = **row;
        h.stored = true;
    }
    const DbRow& order = h.order;
    // Only a null column falls back. An empty text stored in the row stands as the order's own
    // value.
    auto orText = [&order](const char* column, const QString& fallback) {
        const DbValue v = order.value(QLatin1String(column));
        return v.isNull() ? fallback : v.toString();
    };
    // A reprint tells the kitchen what the order itself holds: the open screen may show another order.
    const KitchenContext none;
    const KitchenContext& screen = run.duplicate ? none : ctx;
    h.orderType = orText(O::orderType, screen.orderType);
    // Unlike the fields read through orText, a blank provider also falls back, not just a null
    // one.
    h.provider = order.value(QLatin1String(O::deliveryProvider)).toString().trimmed();
    if (h.provider.isEmpty())
        h.provider = screen.deliveryProviderName.trimmed();
    h.customerName = orText(O::customerName, screen.customerName);
    h.mobile = orText(O::mobileNumber, screen.mobileNumber);
    h.tableUuid = order.value(QLatin1String(O::tableUuid)).toString();
    h.token = run.duplicate ? order.value(QLatin1String(O::tokenNumber)).toString() : orText(O::tokenNumber, ctx.tokenNumber);
    if (h.orderType == QLatin1String("DineIn") && !h.tableUuid.isEmpty()) {
        // Read just for a dine-in order with a table. If the floor plan can't be read, the number
        // stays empty and the ticket still prints.
        const auto layout = co_await repository.tableLayoutJson();
        if (layout && *layout)
            h.tableNumber = tableNumberFrom(**layout, h.tableUuid);
        if (h.tableNumber.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
            h.tableNumber.clear();
    }
    // The till name falls back to ctx even on a reprint, since it names the till and not anything
    // on the open screen.
    h.tillName = order.value(QLatin1String(O::tillName)).isNull() ? ctx.tillName : text(order, O::tillName);
    h.orderNumber = text(order, O::sno);
    if ((run.duplicate || run.remote) && !h.stored && run.historyOrder) {
        applyHistoryOrder(h, *run.historyOrder, ctx);
        // The back office's batch names an order without the till's number by its own id.
        if (run.remote && h.orderNumber.isEmpty())
            h.orderNumber = run.historyOrder->orderId.value_or(QString());
        // A copy that names its table only by its id shows the table's number in the stored
        // floor plan, as the order history's list shows it.
        const QString copyTable = run.historyOrder->tableUuid.value_or(QString()).trimmed();
        // Tried only when the copy gave neither a table name nor a token, so the floor plan does
        // not override what the copy says itself.
        if (h.tableNumber.isEmpty() && h.token.trimmed().isEmpty() && h.orderType == QLatin1String("DineIn") &&
            !copyTable.isEmpty()) {
            const auto layout = co_await repository.tableLayoutJson();
            if (layout && *layout)
                h.tableNumber = tableNumberFrom(**layout, copyTable);
            if (h.tableNumber.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
                h.tableNumber.clear();
        }
    }
    co_return h;
}

// ---- 6. The batch's KOT id: the punch time of its lines (stamped now on lines without one), the
// newest of those not yet sent when there are any: a till whose clock was set back stamps its new
// lines before the ones already sent, and their batch must not take the id of an earlier batch
// (the queue would drop it as a repeat of that one). A batch of voids only takes the time they
// were voided. A reprint repeats its batch's time.
QCoro::Task<qint64> batchStamp(PrintQueueManager& queue, const TicketRun& run, std::vector<DbRow>& lines, qint64 now)
{
    // Reprints and remote batches return before ensure is reached, so none of their lines gets a
    // punch time. A result of 0 means the batch has no stamp of its own.
    if (run.duplicate)
        co_return run.reprintPunchTime.value_or(0);
    if (run.remote)
        co_return run.kotId.value_or(0);
    qint64 stamp = co_await KotPunchStamp::ensure(queue.database(), lines, now);
    // Holds pointers into lines, so the vector must not grow or shrink while they are in use.
    std::vector<const DbRow*> pending;
    for (const DbRow& l : lines)
        if (!flag(l.value(QLatin1String(I::isKotPrint))))
            pending.push_back(&l);
    qint64 newestPending = 0;
    for (const DbRow* l : pending)
        newestPending = std::max(newestPending, KotPunchStamp::parse(l->value(QLatin1String(I::punchAt))));
    // Say the line already sent was punched at 1000, the clock was then set back and a new line
    // was punched at 900: the pending line alone counts, and the batch takes 900.
    if (newestPending > 0)
        stamp = newestPending;
    // all_of is true for an empty list, so the check on pending keeps a batch with nothing left to
    // send from passing as one of voids.
    const bool onlyVoids = !pending.empty() && std::all_of(pending.begin(), pending.end(), [](const DbRow* l) {
        return flag(l->value(QLatin1String(I::deleteFlag)));
    });
    // Voids at 1500 and 1700 give the batch 1700. Their punch time would repeat the id of the
    // batch that first sent them. An order-deleted run is left out because all its lines were
    // flagged as deleted in step 1.
    if (onlyVoids && !run.orderDeleted) {
        qint64 modified = 0;
        for (const DbRow* l : pending)
            modified = std::max(modified, KotPunchStamp::parse(l->value(QLatin1String(I::modifiedAt))));
        if (modified > 0)
            stamp = modified;
    }
    co_return stamp;
}

// ---- 7. The tickets: one per printer group with lines to print, each with its printer's other
// stations' lines when the restaurant prints them too.
struct TicketInputs {
    // The references point at locals of KOTBuilder::run, so this struct must not outlive that call
    // or be kept by a ticket.
    const TicketRun& run;
    const KitchenContext& ctx;
    const TicketHeader& header;
    const Printers& printers;
    const MenuFacts& menu;
    const PrinterGroups& groups;
    const QHash<QString, bool>& storedPrinted;  // read from the database: a line printed meanwhile is not printed again
    std::optional<KotPaymentStatus> payment;
    TicketIdentity identity;
    qint64 now = 0;
};

// Maps each line id to its stored printed flag. An id without a row reads as not printed, which
// lets lines of an order unknown to this till through.
QCoro::Task<QHash<QString, bool>> storedPrintedFlags(data::KitchenTicketRepository& repository, const QString& orderId)
{
    const auto flags = co_await repository.printedFlags(orderId);
    QHash<QString, bool> out;
    for (const DbRow& f : orThrow(flags))
        out.insert(text(f, I::localItemId), flag(f.value(QLatin1String(I::isKotPrint))));
    co_return out;
}

KotTicketItem ticketItem(const DbRow& l, const TicketInputs& in, const QString& packType)
{
    KotTicketItem item;
    const DbValue q = l.value(QLatin1String(I::quantity));
    // Real numbers go through realText for their printed form, while other types keep their stored
    // text. A null quantity leaves the item's default.
    if (q.isReal())
        item.quantity = records::realText(q.toDouble());
    else if (!q.isNull())
        item.quantity = q.toString();
    const DbValue title = l.value(QLatin1String(I::itemTitle));
    item.itemTitle = title.isNull() ? QStringLiteral("Unknown") : title.toString();
    item.deleted = flag(l.value(QLatin1String(I::deleteFlag)));
    // The variation helper takes a map of column names to values, so all cells of the row are
    // copied into one.
    QVariantMap lineMap;
    for (const auto& [name, value] : l.cells())
        lineMap.insert(name, value.toVariant());
    item.variation = LineVariation::ticketLineForRow(lineMap);
    // A label appears only where the line departs from its order: packed in a dine-in order, or
    // not packed in any other. The two ordinary cases get none.
    const bool packed = flag(l.value(QLatin1String(I::pack)));
    const bool dineIn = packType == QLatin1String("DineIn");
    if (dineIn && packed)
        item.packLabel = QStringLiteral("Pack Item");
    else if (!dineIn && !packed)
        item.packLabel = QStringLiteral("Dine-In Item");
    item.condiments = in.menu.condiments.value(text(l, I::itemUuid));
    const JsonReadResult options = readBoundedJson(text(l, "customizations").toUtf8());
    // Options that are missing or can't be parsed leave the list empty; the item itself still
    // prints.
    if (options && options->is_array())
        for (const Json& o : *options)
            if (o.is_object() && o.contains("title") && !o["title"].is_null())
                item.customizations << records::jsonText(o["title"]);
    item.removedIngredients = listFromJsonText(text(l, I::removeItemIngredientList));
    item.itemSpecialInstruction = text(l, I::itemSpecialInstruction).trimmed();
    return item;
}

// Builds the printable items of one group. excludeMisc is set when the group is shown as another
// station's, so that miscellaneous items stay on their own printer's ticket.
std::vector<KotTicketItem> ticketItems(const std::vector<DbRow>& group, bool excludeMisc, const TicketInputs& in)
{
    // An order type given with the run takes precedence over the header's for the pack labels; the
    // ticket's own order type still comes from the header.
    const QString packType = in.run.orderType.value_or(in.header.orderType);
    std::vector<KotTicketItem> items;
    QStringList uuids;
    for (const DbRow& l : group) {
        const QString id = text(l, I::localItemId);
        // includePrinted turns off both tests, so a reprint or order-deleted run also lists
        // miscellaneous items among the other stations' lines.
        if (!in.run.includePrinted &&
            (in.storedPrinted.value(id) || (excludeMisc && flag(l.value(QLatin1String(I::miscellaneousItem))))))
            continue;
        items.push_back(ticketItem(l, in, packType));
        // Has to grow in step with items: entry n is the item id behind item n, which
        // withMenuCourses needs to find its course.
        uuids << text(l, I::itemUuid);
    }
    return withMenuCourses(std::move(items), uuids, in.menu.courseTitles);
}

// Builds one group's ticket, or nothing if all its lines are already printed; other stations'
// lines alone do not justify a ticket.
std::optional<PreparedTicket> ticketFor(const Group& g, bool isExcluded, const TicketInputs& in, const QString& printedTime)
{
    std::vector<KotTicketItem> mine = ticketItems(g.lines, false, in);
    if (mine.empty())
        return std::nullopt;
    std::vector<KotTicketItem> others;
    // With a burger for p1 and a cola for p2, p1's ticket lists the burger as its own and the cola
    // as another station's. Excluded groups neither show other lines nor appear on other tickets.
    if (in.ctx.printOtherStationItem && !isExcluded)
        for (const Group& o : in.groups.own)
            if (o.printerId != g.printerId) {
                auto more = ticketItems(o.lines, true, in);
                others.insert(others.end(), more.begin(), more.end());
            }
    // An id that matches no known printer gives an empty row, so the ticket has neither name nor
    // address and gets the noIp reason below.
    const PrinterRow printer = in.printers.byId.value(g.printerId);
    QStringList itemTexts, otherTexts;
    for (const auto& i : mine)
        itemTexts << i.toLegacyText();
    for (const auto& i : others)
        otherTexts << i.toLegacyText();
    ReceiptOptions options;
    options.kotItems = std::make_shared<const std::vector<KotTicketItem>>(mine);
    options.kotOtherItems = std::make_shared<const std::vector<KotTicketItem>>(others);
    options.kotPaymentStatus = in.payment;
    options.orderDeleted = in.run.orderDeleted;
    options.orderType = in.header.orderType;
    options.printerName = printer.name.value_or(QString());
    // A reprint shows the time of the batch it repeats, or the current time without one, and a
    // first send shows when the order was created. The remote case that follows replaces either
    // value.
    QString orderTime = in.run.duplicate ? QString::number(in.run.reprintPunchTime.value_or(in.now))
                                         : in.header.order.value(QLatin1String(O::createdAt)).toString();
    if (in.run.remote)
        orderTime = in.run.kotId ? QString::number(*in.run.kotId) : in.header.remoteCreatedAt;
    auto receipt = std::make_shared<const ReceiptWidget>(
        in.ctx.staffName, in.header.provider, in.run.duplicate, itemTexts, in.header.orderNumber, 0, 0, 0, orderTime,
        otherTexts, QString(), QString(), in.header.mobile, printedTime, newUuid(), in.header.customerName,
        in.identity.tableLabel, ReceiptWidget::TaxWiseTotal{}, in.identity.token, options);
    PreparedTicket t;
    t.receipt = receipt;
    // Applies the same printed test as ticketItems, so the ids handed over match the lines shown
    // as this printer's own. The queue marks lines by these ids, and one too many would count a
    // line as sent that no ticket showed.
    for (const DbRow& l : g.lines) {
        const QString id = text(l, I::localItemId);
        if (!in.run.includePrinted && in.storedPrinted.value(id))
            continue;
        if (!id.isEmpty())
            t.localItemIds << id;
        const qint64 punch = KotPunchStamp::parse(l.value(QLatin1String(I::punchAt)));
        if (!text(l, I::itemUuid).isEmpty() && punch > 0)
            t.itemKeys.push_back(KotItemKey{text(l, I::itemUuid), punch});
    }
    t.printerId = g.printerId;
    t.name = printer.name;
    t.ipAddress = printer.ip;
    t.excludedByAdmin = isExcluded;
    // The ticket is kept in the batch together with its reason and not dropped here. Excluded
    // tickets need no address, so they get no reason.
    if (!isExcluded && (!printer.ip || printer.ip->trimmed().isEmpty()))
        t.failureReason = FailureReason::noIp;
    return t;
}

std::vector<PreparedTicket> buildTickets(const TicketInputs& in)
{
    // The fixed English locale keeps the AM/PM text the same whatever language the till runs in.
    const QString printedTime = QLocale(QLocale::English)
                                    .toString(QDateTime::fromMSecsSinceEpoch(in.now), QStringLiteral("dd/MM/yyyy hh:mm AP"));
    std::vector<PreparedTicket> tickets;
    for (const Group& g : in.groups.own)
        if (auto t = ticketFor(g, false, in, printedTime))
            tickets.push_back(std::move(*t));
    for (const Group& g : in.groups.excluded)
        if (auto t = ticketFor(g, true, in, printedTime))
            tickets.push_back(std::move(*t));
    return tickets;
}

// ---- 8. The batch to the print queue; then the lines count as sent only when their ticket was
// queued (or is kept off the kitchen printers). A reprint marks nothing.
KotBatch batchOf(const TicketRun& run, const KitchenContext& ctx, const TicketHeader& header,
                 const TicketIdentity& identity, qint64 stamp, std::vector<PreparedTicket> tickets)
{
    KotBatch batch;
    batch.action = run.action;
    batch.copies = ctx.printCount;
    batch.tillName = header.tillName;
    // An id given with the run comes first, as for an order-deleted ticket; otherwise the stamp is
    // used. A stamp of 0 leaves the batch without an id.
    if (run.kotId)
        batch.kotId = QString::number(*run.kotId);
    else if (stamp >= 1)
        batch.kotId = QString::number(stamp);
    batch.orderId = run.orderId;
    batch.encode = &KOTBuilder::printKOTFunction;
    batch.kotStyle = ctx.kotStyle;
    batch.showPaymentStamp = ctx.showPaymentStamp;
    batch.restaurantId = ctx.restaurantId;
    batch.showYearInvoiceNumber = ctx.showYearInvoiceNumber;
    // A reprint has the id of an earlier batch on purpose, so the check for repeats would swallow
    // it.
    batch.suppressDuplicates = !run.duplicate && !run.remote;
    batch.marksLinesPrinted = !run.duplicate;
    batch.marksQueuedLines = !run.remote;
    // A reprint names neither; the back office's batch names the order's token alone.
    if (!run.duplicate) {
        if (!run.remote)
            batch.tableId = header.tableUuid;
        batch.tokenNo = identity.token;
    }
    batch.tickets = std::move(tickets);
    return batch;
}

}  // namespace

KOTBuilder::KOTBuilder(DatabaseHelper& helper, PrintQueueManager& queue)
    : helper_(helper), queue_(queue)
{
}

// Strips brackets and quotes and cuts at commas, so ["p1", "p2"] gives p1 and p2 and a bare p1
// gives itself. A value that is not text gives an empty list, which groupByPrinter answers with
// the default printer.
QStringList KOTBuilder::printerIdsOf(const DbValue& value)
{
    if (!value.isText())
        return {};
    QString t = value.toString();
    t.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('"'));
    QStringList out;
    for (const QString& p : t.split(QLatin1Char(',')))
        if (!p.trimmed().isEmpty())
            out << p.trimmed();
    return out;
}

bool KOTBuilder::orderDeleteKotIncludes(const DbRow& line)
{
    const bool placed = line.value(QLatin1String(I::itemSequenceNo)).toInt(0) != 0 ||
                        KotPunchStamp::parse(line.value(QLatin1String(I::punchAt))) > 0;
    if (!placed)
        return false;
    const bool deleted = flag(line.value(QLatin1String(I::deleteFlag)));
    const bool printed = flag(line.value(QLatin1String(I::isKotPrint)));
    // Printed and not deleted: the kitchen is working on it and must be told. Deleted and not
    // printed: its void is still owed. If both are set the void has already gone out; if neither
    // is, no ticket for the line was sent.
    return deleted != printed;
}

QCoro::Task<std::vector<DbRow>> KOTBuilder::loadOrderLines(QString orderId)
{
    data::KitchenTicketRepository repository(helper_);
    const auto read = co_await repository.orderLines(orderId);
    const DbRows& rows = orThrow(read);
    // Copies the rows out, since the result they live in ends with this coroutine.
    co_return std::vector<DbRow>(rows.begin(), rows.end());
}

// Runs the steps one after another and returns early when there is no default printer, when no
// ticket has lines, or when the queue finds the lines changed. The result then tells the caller
// how far it got.
QCoro::Task<TicketRunResult> KOTBuilder::run(TicketRun run, std::vector<DbRow> lines, KitchenContext ctx)
{
    TicketRunResult result;
    data::KitchenTicketRepository repository(helper_);
    // What the tickets of a send show of each line, as read: the queue stores them only while
    // the lines are still so.
    const bool checksLines = !run.includePrinted && !run.duplicate && !run.remote;
    QHash<QString, QString> stateRead;
    // Has to happen before the sorting and stamping below, which work on the rows, so that the
    // state recorded is the one that was read.
    if (checksLines)
        for (const DbRow& l : lines)
            stateRead.insert(text(l, I::localItemId), data::KitchenTicketRepository::kitchenStateOf(l));
    lines = co_await linesInCourseOrder(helper_, run, std::move(lines));
    const Printers printers = co_await loadPrinters(helper_);
    // Ends the run even if every line names a printer of its own.
    if (!printers.defaultPrinter)
        co_return result;
    const MenuFacts menu = co_await loadMenuFacts(repository, lines);
    const PrinterGroups groups = groupByPrinter(lines, *printers.defaultPrinter, menu, run.duplicate);
    const TicketHeader header = co_await readHeader(repository, run, ctx);
    const TicketIdentity identity = TicketIdentity::resolve(header.tableNumber, header.token);

    const qint64 now = Clock::instance().nowMs();
    const qint64 stamp = co_await batchStamp(queue_, run, lines, now);
    // The payment state from a history copy comes first; the local order is looked up only without
    // one.
    std::optional<KotPaymentStatus> payment = header.historyPayment;
    if (!payment)
        payment = co_await paymentStatusForLocalOrder(helper_, run.orderId);
    // Read late, just before the tickets are built, to catch lines that were printed during the
    // awaits above.
    const QHash<QString, bool> storedPrinted = co_await storedPrintedFlags(repository, run.orderId);

    std::vector<PreparedTicket> tickets =
        buildTickets(TicketInputs{run, ctx, header, printers, menu, groups, storedPrinted, payment, identity, now});
    if (tickets.empty())
        co_return result;

    // The queue marks the lines the kitchen now has in the write that stores their jobs.
    KotBatch batch = batchOf(run, ctx, header, identity, stamp, std::move(tickets));
    // Pairs each line on a ticket with the state it was read in. A line on two printers' tickets
    // is listed twice, with the same state.
    if (checksLines)
        for (const PreparedTicket& t : batch.tickets)
            for (const QString& id : t.localItemIds)
                batch.linesSeen.push_back(data::KitchenLineSeen{id, stateRead.value(id)});
    result.enqueued = co_await queue_.enqueueKotTickets(std::move(batch));
    // Returns without setting handedToQueue; sendImpl sees linesChanged and starts over with fresh
    // rows.
    if (result.enqueued.linesChanged) {
        result.linesChanged = true;
        co_return result;
    }
    result.handedToQueue = true;
    // A reprint counts as handed over but reports no marked lines, in keeping with
    // marksLinesPrinted being off in its batch.
    if (run.duplicate)
        co_return result;
    result.markedLineIds = result.enqueued.markedLineIds;
    co_return result;
}

}  // namespace tabrune::kitchen
