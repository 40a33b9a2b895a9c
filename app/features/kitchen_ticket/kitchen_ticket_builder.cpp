/*
 * Turns the lines of one order into kitchen tickets, one per printer, hands them to the print
 * queue and flags the lines whose tickets were taken. loadOrderLines reads the rows and adds the
 * "customizations" cell that run later prints from. run works on its own copy of the lines: it
 * sorts them by course, groups them by printer, collects header, table and payment data, and
 * rereads the printed flags just before building. The flags are written after the queue has
 * answered, so a run that throws earlier leaves them as they were and can be repeated.
 */
#include "features/kitchen_ticket/kitchen_ticket_builder.h"

#include "core/database/schema/columns.h"
#include "core/json/bounded_json.h"
#include "core/time/clock.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/printer_health_repository.h"
#include "domain/entities/record/json_value.h"
#include "features/kitchen_ticket/kot_layout.h"
#include "features/kitchen_ticket/kot_payment_status.h"
#include "features/menu/item_variation.h"
#include "features/order_sync/kds_order_json.h"

#include <QLocale>
#include <QSet>

namespace tabrune::kitchen {

using namespace records::print;
namespace I = db::OrderItemTable;
namespace O = db::OrderTable;

namespace {

// Accepts "true" in any case and with blanks around it, so " True " is set. A "1" is not, which is
// why isKOTExclude is compared on its own in run.
bool flag(const DbValue& v) { return v.toString().trimmed().toLower() == QLatin1String("true"); }
QString text(const DbRow& row, const char* column) { return row.value(QLatin1String(column)).toString(); }

struct PrinterRow {
    QString id;
    // The name and the address stay optional because a printer row may lack either; a missing
    // address later becomes a noIp failure on the ticket.
    std::optional<QString> name;
    std::optional<QString> ip;
    bool isDefault = false;
};

// The lines bound for one printer, in the order they were added, which is the course order that
// run sets up beforehand.
struct Group {
    QString printerId;
    std::vector<DbRow> lines;
};

// Appends the line to the printer's group, or opens a new group at the end, so groups stay in
// order of first use. With asSet a line id is held once per group; lines without an id cannot be
// compared and are added each time.
void addToGroup(std::vector<Group>& groups, const QString& printerId, const DbRow& line, bool asSet)
{
    for (Group& g : groups)
        if (g.printerId == printerId) {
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

// Reads a stored list that may be JSON, bracketed plain text or a single bare value. The text
// ["Onion","null"] gives Onion, [Onion, Garlic] gives two entries, and No onion gives one. Blank
// text and null give an empty list.
QStringList listFromJsonText(const QString& stored)
{
    QStringList out;
    const QString t = stored.trimmed();
    if (t.isEmpty() || t == QLatin1String("null"))
        return out;
    if (t.startsWith(QLatin1Char('['))) {
        const JsonReadResult read = readBoundedJson(t.toUtf8());
        if (read && read->is_array()) {
            for (const Json& e : *read)
                if (!e.is_null())
                    out << records::jsonText(e).trimmed();
            // Trimming can leave empty entries, and a null may have been stored as the word;
            // neither may print as an ingredient.
            out.removeAll(QString());
            out.removeAll(QStringLiteral("null"));
            return out;
        }
        // Reached when the text opens with a bracket but is not a readable JSON array. The closing
        // bracket is cut only if present: "[a, b]" has 6 characters and keeps 4, "[a, b" has 5 and
        // also keeps 4, both giving "a, b".
        QString inner = t.mid(1, t.size() - (t.endsWith(QLatin1Char(']')) ? 2 : 1));
        for (const QString& p : inner.split(QLatin1Char(',')))
            if (!p.trimmed().isEmpty() && p.trimmed() != QLatin1String("null"))
                out << p.trimmed();
        return out;
    }
    out << t;
    return out;
}

// Searches each floor's floorTableList for the table and returns its number, or an empty string
// when the layout is unreadable or has no such table. For
// [{"floorTableList":[{"tableId":"t7","tableNumber":"12"}]}] and t7 the result is 12. A matching
// table without a number does not end the search.
QString tableNumberFrom(const QString& layoutJson, const QString& tableUuid)
{
    const JsonReadResult read = readBoundedJson(layoutJson.toUtf8());
    if (!read || !read->is_array())
        return {};
    for (const Json& floor : *read) {
        if (!floor.is_object() || !floor.contains("floorTableList") || !floor["floorTableList"].is_array())
            continue;
        for (const Json& table : floor["floorTableList"])
            if (table.is_object() && table.contains("tableId") && records::jsonText(table["tableId"]) == tableUuid &&
                table.contains("tableNumber") && !table["tableNumber"].is_null())
                return records::jsonText(table["tableNumber"]);
    }
    return {};
}

}  // namespace

// A null queue selects the shared PrintQueueManager, so queue_ can be used without a check. Both
// helper and queue are held by reference or pointer and must outlive the builder.
KitchenTicketBuilder::KitchenTicketBuilder(DatabaseHelper& helper, PrintQueueManager* queue)
    : helper_(helper), queue_(queue ? queue : &PrintQueueManager::instance())
{
}

// Splits the stored printer ids by dropping brackets and quotes, then cutting at commas:
// ["12","15"] gives 12 and 15. Repeated ids are kept. A value that is not text gives an empty
// list, which callers treat as a line without a printer.
QStringList KitchenTicketBuilder::printerIdsOf(const DbValue& value)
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

// Decides whether a line belongs on the ticket that tells the kitchen the whole order is deleted.
// It must see the stored deleteFlag, so it has to be asked before that flag is overwritten on the
// row, as run does on its own copy.
bool KitchenTicketBuilder::orderDeleteIncludes(const DbRow& line)
{
    // A sequence number or a punch time shows that the line was placed; a line with neither is
    // left out.
    const bool placed = line.value(QLatin1String(I::itemSequenceNo)).toInt(0) != 0 ||
                        PrintQueueManager::parsePunch(line.value(QLatin1String(I::punchAt))) > 0;
    if (!placed)
        return false;
    const bool deleted = flag(line.value(QLatin1String(I::deleteFlag)));
    const bool printed = flag(line.value(QLatin1String(I::isKotPrint)));
    // The two flags must differ. Live and printed: the kitchen has the line and must be told.
    // Voided and not printed: the void is still to be announced. Live and unprinted was not
    // flagged as printed, and voided and printed has been dealt with.
    return deleted != printed;
}

// Loads the order's lines in rowid order and gives each a "customizations" cell built from its
// option rows. Everything is read in one job, and a failed query for one line fails the whole load
// with an exception, so no ticket is built from half the options.
QCoro::Task<std::vector<DbRow>> KitchenTicketBuilder::loadOrderLines(QString orderId)
{
    namespace C = db::ItemCustomizationTable;
    const QString linesSql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY rowid")
                                 .arg(QLatin1String(I::table), QLatin1String(I::orderId));
    const QString optionsSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                   .arg(QLatin1String(C::optionItems), QLatin1String(C::table), QLatin1String(C::localItemId));
    auto job = [linesSql, optionsSql, orderId](SqliteConnection& c) -> DbResult<DbRows> {
        auto lines = c.query(linesSql, {orderId});
        if (!lines)
            return lines.error();
        for (DbRow& line : *lines) {
            auto options = c.query(optionsSql, {line.value(QLatin1String(I::localItemId))});
            if (!options)
                return options.error();
            Json titles = Json::array();
            for (const DbRow& o : *options) {
                const JsonReadResult read = readBoundedJson(o.value(QLatin1String(C::optionItems)).toString().toUtf8());
                // An option row that cannot be parsed is passed over; the line keeps the titles of
                // its other rows.
                if (!read)
                    continue;
                // A row may hold a list or a single object. Wrapping the single object lets the
                // loop below handle both: {"title":"Cheese"} becomes [{"title":"Cheese"}].
                const Json list = read->is_array() ? *read : Json::array({*read});
                for (const Json& option : list)
                    if (option.is_object() && option.contains("title") && !option["title"].is_null())
                        titles.push_back(Json{{"title", records::jsonText(option["title"]).toStdString()}});
            }
            // Stored as JSON text so that it travels in the row like a column. A line without
            // options gets an empty array, not a missing cell.
            line.set(QStringLiteral("customizations"), QString::fromStdString(titles.dump()));
        }
        return lines;
    };
    auto read = co_await data::runJob(helper_, std::move(job));
    if (!read)
        throw std::runtime_error(read.error().message.toStdString());
    co_return std::vector<DbRow>(read->begin(), read->end());
}

// Builds and queues the tickets of one run. The result stays at its defaults, with handedToQueue
// not set here, when there is no default printer or no line is left to print. Database errors
// throw, apart from the menu and table layout reads, which merely leave their details off the
// ticket.
QCoro::Task<TicketRunResult> KitchenTicketBuilder::run(TicketRun run, std::vector<DbRow> lines, KitchenContext ctx)
{
    TicketRunResult result;
    // Every line is shown as voided on the ticket of a deleted order. The change is made on this
    // copy of the rows; the database is not touched.
    if (run.orderDeleted)
        for (DbRow& l : lines)
            l.set(QLatin1String(I::deleteFlag), QStringLiteral("true"));

    // The lines in the order of their menu courses (lines without a course last, ties as
    // given): the printer groups and each ticket's items follow it.
    {
        // The job carries its own copy of the lines, and the sorted result replaces them below.
        // Grouping copies rows in sequence, so the sort has to come first.
        auto sortJob = [input = DbRows(lines.begin(), lines.end())](SqliteConnection& c) {
            return order_sync::courseSorted(c, input);
        };
        const auto sorted = co_await data::runJob(helper_, std::move(sortJob));
        if (!sorted)
            throw std::runtime_error(sorted.error().message.toStdString());
        lines.assign(sorted->begin(), sorted->end());
    }

    // Printers, the default printer and the kitchen-excluded items.
    data::PrinterRepository printerRepo(helper_);
    const auto printers = co_await printerRepo.getPrinters();
    if (!printers)
        throw std::runtime_error(printers.error().message.toStdString());
    QHash<QString, PrinterRow> printerMap;
    std::optional<QString> defaultPrinter;
    for (const PrinterModel& p : *printers) {
        if (!p.id)
            continue;
        PrinterRow row{*p.id, p.name, std::nullopt, p.defaultPrinter.value_or(false)};
        if (!p.ipAddress.is_null())
            row.ip = records::jsonText(p.ipAddress);
        printerMap.insert(*p.id, row);
        // With several printers flagged as default the first one listed is used.
        if (row.isDefault && !defaultPrinter)
            defaultPrinter = *p.id;
    }
    // Without a default printer the run ends here, even if every line names a printer of its own.
    // Nothing is queued and no line is marked.
    if (!defaultPrinter)
        co_return result;

    QStringList uuids;
    // The check trims but the stored text is kept as it is, because the lookups further down use
    // the untrimmed uuid as their key.
    for (const DbRow& l : lines)
        if (!text(l, I::itemUuid).trimmed().isEmpty())
            uuids << text(l, I::itemUuid);
    uuids.removeDuplicates();
    namespace M = db::itemTable;
    auto menuJob = [uuids](SqliteConnection& c) -> DbResult<DbRows> {
        // An order without menu items needs no query; an empty result leaves the three tables
        // below empty.
        if (uuids.isEmpty())
            return DbRows{};
        QStringList marks;
        DbArgs args;
        // Placeholders and arguments grow together, so their counts match and the uuids are bound,
        // not pasted into the SQL.
        for (const QString& u : uuids) {
            marks << QStringLiteral("?");
            args.emplace_back(u);
        }
        namespace C = db::MenuStructure;
        // The LEFT JOIN keeps items that have no course. Their courseTitle is NULL and they get no
        // entry in courseTitles, though their exclusion and condiments still count.
        return c.query(QStringLiteral("SELECT i.%1 AS %1, i.%2 AS %2, i.%3 AS %3, c.%4 AS courseTitle FROM %5 i "
                                      "LEFT JOIN %6 c ON c.%7 = i.%8 WHERE i.%1 IN (%9)")
                           .arg(QLatin1String(M::uuid), QLatin1String(M::isKOTExclude), QLatin1String(M::condimentList),
                                QLatin1String(C::title), QLatin1String(M::table), QLatin1String(C::table),
                                QLatin1String(C::uuid), QLatin1String(M::courseUuid), marks.join(QStringLiteral(", "))),
                       args);
    };
    const auto menuRows = co_await data::runJob(helper_, std::move(menuJob));
    QSet<QString> excluded;
    QHash<QString, QStringList> condiments;
    QHash<QString, QString> courseTitles;  // of items that belong to a course
    // A failed menu read does not stop the ticket: no line then counts as excluded, and condiments
    // and course titles stay off the paper.
    if (menuRows) {
        for (const DbRow& m : *menuRows) {
            const QString uuid = text(m, M::uuid);
            if (!m.value(QStringLiteral("courseTitle")).isNull())
                courseTitles.insert(uuid, m.value(QStringLiteral("courseTitle")).toString());
            if (m.value(QLatin1String(M::isKOTExclude)).toString() == QLatin1String("1"))
                excluded.insert(uuid);
            QString list = text(m, M::condimentList);
            // The list is cut at commas after its square brackets are dropped, so [Ketchup, Mayo]
            // gives Ketchup and Mayo.
            list.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            QStringList items;
            for (const QString& p : list.split(QLatin1Char(',')))
                if (!p.trimmed().isEmpty())
                    items << p.trimmed();
            condiments.insert(uuid, items);
        }
    }

    // Group by printer: own tickets and tickets of excluded items.
    std::vector<Group> own, excludedGroups;
    for (const DbRow& l : lines) {
        QStringList ids = printerIdsOf(l.value(QLatin1String(I::printerId)));
        if (ids.isEmpty())
            ids << *defaultPrinter;
        // Excluded items get groups of their own, so a printer can end up with two tickets: one
        // for its normal lines and one that is marked excludedByAdmin.
        auto& target = excluded.contains(text(l, I::itemUuid)) ? excludedGroups : own;
        // A line with two printers goes into both groups. On a reprint the group acts as a set,
        // keeping a line id from appearing twice on the same ticket.
        for (const QString& id : ids)
            addToGroup(target, id, l, run.duplicate);
    }

    // The order's header.
    auto headerJob = [orderId = run.orderId](SqliteConnection& c) -> DbResult<DbRows> {
        return c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? LIMIT 1").arg(QLatin1String(O::table), QLatin1String(O::orderId)),
                       {orderId});
    };
    const auto header = co_await data::runJob(helper_, std::move(headerJob));
    if (!header)
        throw std::runtime_error(header.error().message.toStdString());
    // An order that is not stored yields an empty row, so the lookups below fall through to the
    // context or to the history copy.
    const DbRow order = header->empty() ? DbRow() : header->front();
    // Falls back just for NULL. A stored empty string stands, so a name that was cleared is not
    // refilled from the context.
    auto orText = [&order](const char* column, const QString& fallback) {
        const DbValue v = order.value(QLatin1String(column));
        return v.isNull() ? fallback : v.toString();
    };
    QString orderType = orText(O::orderType, ctx.orderType);
    QString provider = order.value(QLatin1String(O::deliveryProvider)).toString().trimmed();
    // Unlike the fields read through orText, a blank provider also falls back to the context.
    if (provider.isEmpty())
        provider = ctx.deliveryProviderName.trimmed();
    QString customerName = orText(O::customerName, ctx.customerName);
    QString mobile = orText(O::mobileNumber, ctx.mobileNumber);
    const QString tableUuid = order.value(QLatin1String(O::tableUuid)).toString();
    // A reprint takes the token from the stored order alone; the context belongs to the screen
    // that is open and may carry another token.
    QString token = run.duplicate ? order.value(QLatin1String(O::tokenNumber)).toString()
                                  : orText(O::tokenNumber, ctx.tokenNumber);
    QString tableNumber;
    if (orderType == QLatin1String("DineIn") && !tableUuid.isEmpty()) {
        auto layoutJob = [](SqliteConnection& c) {
            return c.query(QStringLiteral("SELECT %1 FROM %2 LIMIT 1")
                               .arg(QLatin1String(db::table_List::jsonTableData), QLatin1String(db::table_List::table)));
        };
        const auto layout = co_await data::runJob(helper_, std::move(layoutJob));
        // An unreadable layout or an unknown table leaves the number empty, and the ticket is then
        // identified by what else is known.
        if (layout && !layout->empty())
            tableNumber = tableNumberFrom(layout->front().value(QLatin1String(db::table_List::jsonTableData)).toString(), tableUuid);
        // The name "default" is a placeholder in the layout and is not printed as a table.
        if (tableNumber.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
            tableNumber.clear();
    }
    QString tillName = order.value(QLatin1String(O::tillName)).isNull() ? ctx.tillName : text(order, O::tillName);
    QString orderNumber = text(order, O::sno);
    std::optional<KotPaymentStatus> historyPayment;
    if (run.duplicate && header->empty() && run.historyOrder) {
        // An order opened from the history that this till never stored: its own copy speaks.
        const records::orderdetail::OrderDetailModel& h = *run.historyOrder;
        auto textOf = [](const std::optional<QString>& v) { return v.value_or(QString()); };
        auto jsonField = [](const Json& map, const char* key) {
            if (!map.is_object() || !map.contains(key) || map[key].is_null())
                return QString();
            return records::jsonText(map[key]);
        };
        // Set here so that the local payment lookup further down is skipped; the order has no
        // stored header to look at.
        historyPayment = paymentStatusOfServerOrder(textOf(h.paymentStatus), h.orderBillSettlementList);
        // The till name is tried in three places: the order's own field, its device's parentTitle,
        // then the context.
        tillName = textOf(h.tillName);
        if (tillName.isEmpty() && h.posDeviceDetail)
            tillName = textOf(h.posDeviceDetail->parentTitle);
        if (tillName.isEmpty())
            tillName = ctx.tillName;
        if (orderNumber.isEmpty())
            orderNumber = textOf(h.posOrderId);
        orderType = h.orderType ? *h.orderType : ctx.orderType;
        if (provider.isEmpty())
            provider = textOf(h.deliveryProvider).trimmed();
        if (tableNumber.isEmpty() && token.trimmed().isEmpty()) {
            if (h.orderType == QStringLiteral("DineIn") && h.tableDetail)
                tableNumber = textOf(h.tableDetail->parentTitle);
            // The history copy knows a second placeholder besides "default", and both are cleared
            // before the label is resolved.
            if (tableNumber.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0 ||
                tableNumber.compare(QLatin1String("table name"), Qt::CaseInsensitive) == 0)
                tableNumber.clear();
            token = textOf(h.tokenNumber).trimmed();
        }
        customerName.clear();
        // The tab name comes before the customer name, and the first one that is not empty is
        // kept. The firstName in customerDetail is the last resort.
        for (const std::optional<QString>& v : {h.tabName, h.customerName})
            if (customerName.isEmpty() && v)
                customerName = *v;
        if (customerName.isEmpty())
            customerName = jsonField(h.customerDetail, "firstName");
        mobile.clear();
        for (const std::optional<QString>& v : {h.mobileNumber, h.customerMobile})
            if (mobile.isEmpty() && v)
                mobile = *v;
        if (mobile.isEmpty())
            mobile = jsonField(h.customerDetail, "mobile");
    }
    // Resolved after both the stored order and the history copy have had their say, since table
    // and token together decide the label.
    const TicketIdentity identity = TicketIdentity::resolve(tableNumber, token);

    // The batch's KOT id: the punch time of its lines.
    const qint64 now = Clock::instance().nowMs();
    // Zero means that no time is known; the batch then gets no KOT id from the stamp.
    qint64 stamp = 0;
    if (run.duplicate) {
        stamp = run.reprintPunchTime.value_or(0);
    } else {
        stamp = co_await queue_->ensurePunchStamp(lines, now);
        std::vector<const DbRow*> pending;
        for (const DbRow& l : lines)
            if (!flag(l.value(QLatin1String(I::isKotPrint))))
                pending.push_back(&l);
        // The empty check is needed because all_of is true for an empty range, which would make a
        // run without pending lines look like a void ticket.
        const bool onlyVoids = !pending.empty() && std::all_of(pending.begin(), pending.end(), [](const DbRow* l) {
            return flag(l->value(QLatin1String(I::deleteFlag)));
        });
        // A ticket that holds nothing but voids takes its id from the latest change and not from
        // the punch time of the original lines. Voids modified at 1000 and 2000 give 2000; without
        // a readable time the stamp from the queue stays. A deleted order keeps the punch stamp.
        if (onlyVoids && !run.orderDeleted) {
            qint64 modified = 0;
            for (const DbRow* l : pending)
                modified = std::max(modified, PrintQueueManager::parsePunch(l->value(QLatin1String(I::modifiedAt))));
            if (modified > 0)
                stamp = modified;
        }
    }
    std::optional<KotPaymentStatus> payment = historyPayment;
    if (!payment)
        payment = co_await paymentStatusForLocalOrder(helper_, run.orderId);

    // Which lines print, read from the database: a line printed meanwhile is not printed again.
    QHash<QString, bool> storedPrinted;
    {
        auto flagsJob = [orderId = run.orderId](SqliteConnection& c) {
            return c.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                               .arg(QLatin1String(I::localItemId), QLatin1String(I::isKotPrint), QLatin1String(I::table),
                                    QLatin1String(I::orderId)),
                           {orderId});
        };
        const auto flags = co_await data::runJob(helper_, std::move(flagsJob));
        if (!flags)
            throw std::runtime_error(flags.error().message.toStdString());
        // A line id that is not stored has no entry, and looking it up gives false, so such a line
        // prints.
        for (const DbRow& f : *flags)
            storedPrinted.insert(text(f, I::localItemId), flag(f.value(QLatin1String(I::isKotPrint))));
    }
    // The run may override the order type for the pack labels; the receipt itself still gets the
    // order's type.
    const QString packType = run.orderType.value_or(orderType);
    // Converts a group's rows into ticket items and drops those that must not print. excludeMisc
    // also leaves out miscellaneous items and is used for the other stations' part.
    auto prepare = [&](const std::vector<DbRow>& group, bool excludeMisc) {
        std::vector<KotTicketItem> items;
        for (const DbRow& l : group) {
            const QString id = text(l, I::localItemId);
            // includePrinted switches off both filters. A deleted order does not do so by itself:
            // lines already stored as printed appear on its ticket only when the run also sets
            // includePrinted.
            if (!run.includePrinted && (storedPrinted.value(id) || (excludeMisc && flag(l.value(QLatin1String(I::miscellaneousItem))))))
                continue;
            KotTicketItem item;
            const DbValue q = l.value(QLatin1String(I::quantity));
            // Real numbers go through realText and other values through toString. A NULL leaves
            // the item's default quantity in place.
            if (q.isReal())
                item.quantity = records::realText(q.toDouble());
            else if (!q.isNull())
                item.quantity = q.toString();
            const DbValue title = l.value(QLatin1String(I::itemTitle));
            item.itemTitle = title.isNull() ? QStringLiteral("Unknown") : title.toString();
            item.deleted = flag(l.value(QLatin1String(I::deleteFlag)));
            QVariantMap lineMap;
            for (const auto& [name, value] : l.cells())
                lineMap.insert(name, value.toVariant());
            item.variation = LineVariation::ticketLineForRow(lineMap);
            const bool packed = flag(l.value(QLatin1String(I::pack)));
            const bool dineIn = packType == QLatin1String("DineIn");
            // Only the exception to the order type is labelled: a packed line in a dine-in order,
            // or an unpacked line in an order of another type. A packed takeaway line and an
            // unpacked dine-in line print without a label.
            if (dineIn && packed)
                item.packLabel = QStringLiteral("Pack Item");
            else if (!dineIn && !packed)
                item.packLabel = QStringLiteral("Dine-In Item");
            item.condiments = condiments.value(text(l, I::itemUuid));
            const JsonReadResult options = readBoundedJson(text(l, "customizations").toUtf8());
            if (options && options->is_array())
                for (const Json& o : *options)
                    if (o.is_object() && o.contains("title") && !o["title"].is_null())
                        item.customizations << records::jsonText(o["title"]);
            item.removedIngredients = listFromJsonText(text(l, I::removeItemIngredientList));
            item.itemSpecialInstruction = text(l, I::itemSpecialInstruction).trimmed();
            const auto course = courseTitles.constFind(text(l, I::itemUuid));
            if (course != courseTitles.constEnd())
                item.courseTitle = *course;
            items.push_back(item);
        }
        return items;
    };

    // The English locale fixes the AM/PM text whatever the till's language is; half past three in
    // the afternoon prints as 03:30 PM. The time is that of this run, also on a reprint.
    const QString printedTime =
        QLocale(QLocale::English).toString(QDateTime::fromMSecsSinceEpoch(now), QStringLiteral("dd/MM/yyyy hh:mm AP"));
    std::vector<PreparedTicket> tickets;
    auto build = [&](const Group& g, bool isExcluded) {
        std::vector<KotTicketItem> mine = prepare(g.lines, false);
        // A printer whose lines were all filtered out gets no ticket, not even to list the other
        // stations' items.
        if (mine.empty())
            return;
        std::vector<KotTicketItem> others;
        // The other stations' items are taken from the normal groups, so excluded items do not
        // show up there, and an excluded ticket has no such part. A line shared by two other
        // printers is listed once for each.
        if (ctx.printOtherStationItem && !isExcluded)
            for (const Group& o : own)
                if (o.printerId != g.printerId) {
                    auto more = prepare(o.lines, true);
                    others.insert(others.end(), more.begin(), more.end());
                }
        // An id that is not in the printer table gives an empty row; its missing address leads to
        // noIp below.
        const PrinterRow printer = printerMap.value(g.printerId);
        QStringList itemTexts, otherTexts;
        for (const auto& i : mine)
            itemTexts << i.toLegacyText();
        for (const auto& i : others)
            otherTexts << i.toLegacyText();
        ReceiptOptions options;
        options.kotItems = std::make_shared<const std::vector<KotTicketItem>>(mine);
        options.kotOtherItems = std::make_shared<const std::vector<KotTicketItem>>(others);
        options.kotPaymentStatus = payment;
        options.orderDeleted = run.orderDeleted;
        options.orderType = orderType;
        options.printerName = printer.name.value_or(QString());
        // A reprint shows the punch time it was asked for, or the current time without one; other
        // tickets show when the order was created.
        const QString orderTime = run.duplicate ? QString::number(run.reprintPunchTime.value_or(now))
                                                : order.value(QLatin1String(O::createdAt)).toString();
        auto receipt = std::make_shared<const ReceiptWidget>(
            ctx.staffName, provider, run.duplicate, itemTexts, orderNumber, 0, 0, 0, orderTime, otherTexts, QString(),
            QString(), mobile, printedTime, newUuid(), customerName, identity.tableLabel, ReceiptWidget::TaxWiseTotal{},
            identity.token, options);
        PreparedTicket t;
        t.receipt = receipt;
        for (const DbRow& l : g.lines) {
            const QString id = text(l, I::localItemId);
            // The same test as in prepare for the printer's own items, so localItemIds names the
            // lines on the paper. If the two drifted apart, a line could be marked as printed
            // without having been on a ticket.
            if (!run.includePrinted && storedPrinted.value(id))
                continue;
            if (!id.isEmpty())
                t.localItemIds << id;
            const qint64 punch = PrintQueueManager::parsePunch(l.value(QLatin1String(I::punchAt)));
            // A key needs both an item uuid and a punch time; lines lacking either are still
            // printed and marked through localItemIds.
            if (!text(l, I::itemUuid).isEmpty() && punch > 0)
                t.itemKeys.push_back(KotItemKey{text(l, I::itemUuid), punch});
        }
        t.printerId = g.printerId;
        t.name = printer.name;
        t.ipAddress = printer.ip;
        t.excludedByAdmin = isExcluded;
        // The ticket is still passed to the queue, with the reason attached. An excluded ticket
        // gets no such reason, as it is not meant for a kitchen printer.
        if (!isExcluded && (!printer.ip || printer.ip->trimmed().isEmpty()))
            t.failureReason = FailureReason::noIp;
        tickets.push_back(std::move(t));
    };
    // Normal tickets go first and excluded ones after them; ticketStatus is later matched by this
    // order.
    for (const Group& g : own)
        build(g, false);
    for (const Group& g : excludedGroups)
        build(g, true);
    if (tickets.empty())
        co_return result;

    KotBatch batch;
    batch.action = run.action;
    batch.copies = ctx.printCount;
    batch.tillName = tillName;
    // An id given by the run comes first, then the stamp. A reprint with neither an id nor a punch
    // time has stamp 0 and leaves kotId unset.
    if (run.kotId)
        batch.kotId = QString::number(*run.kotId);
    else if (stamp >= 1)
        batch.kotId = QString::number(stamp);
    batch.orderId = run.orderId;
    batch.encode = &encodeKot;
    batch.kotStyle = ctx.kotStyle;
    batch.showPaymentStamp = ctx.showPaymentStamp;
    batch.restaurantId = ctx.restaurantId;
    batch.showYearInvoiceNumber = ctx.showYearInvoiceNumber;
    // A reprint repeats a ticket on purpose, so the suppression is switched off for it. It also
    // leaves tableId and tokenNo unset.
    batch.suppressDuplicates = !run.duplicate;
    if (!run.duplicate) {
        batch.tableId = tableUuid;
        batch.tokenNo = identity.token;
    }
    // Copied before the tickets are moved into the batch, because the line ids are needed again
    // once the queue has answered.
    std::vector<PreparedTicket> sent = tickets;
    batch.tickets = std::move(tickets);
    result.enqueued = co_await queue_->enqueueKotTickets(std::move(batch));
    result.handedToQueue = true;
    // A reprint does not change which lines count as printed, so it ends before the marking.
    if (run.duplicate)
        co_return result;

    // Lines count as sent only when their ticket was queued (or is kept off the kitchen printers).
    QStringList marked;
    // Ticket and status are paired by index, and the loop stops at the shorter list; a ticket
    // without a status leaves its lines unmarked.
    for (size_t i = 0; i < sent.size() && i < result.enqueued.ticketStatus.size(); ++i) {
        const auto status = result.enqueued.ticketStatus[i];
        // An excluded ticket is expected to be skipped, and marking its lines keeps them from
        // coming up as unprinted in the next run. Lines of a ticket that was skipped for another
        // reason are not added here.
        if (status == PrintJobStatus::queued || (status == PrintJobStatus::skipped && sent[i].excludedByAdmin))
            marked << sent[i].localItemIds;
    }
    // A line that went to two printers is listed under both tickets and needs a single
    // placeholder.
    marked.removeDuplicates();
    if (!marked.isEmpty()) {
        auto markJob = [marked](SqliteConnection& c) -> DbStatus {
            QStringList marks;
            // The value for SET is bound first and the ids follow, matching the order of the
            // placeholders in the statement.
            DbArgs args{QStringLiteral("true")};
            for (const QString& id : marked) {
                marks << QStringLiteral("?");
                args.emplace_back(id);
            }
            return c.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 IN (%4)")
                                 .arg(QLatin1String(I::table), QLatin1String(I::isKotPrint), QLatin1String(I::localItemId),
                                      marks.join(QStringLiteral(", "))),
                             args);
        };
        const DbStatus done = co_await data::runJob(helper_, std::move(markJob));
        // The tickets are already in the queue at this point, so the exception reports that the
        // marks are missing, not that printing failed.
        if (!done)
            throw std::runtime_error(done.error().message.toStdString());
    }
    result.markedLineIds = marked;
    co_return result;
}

}  // namespace tabrune::kitchen
