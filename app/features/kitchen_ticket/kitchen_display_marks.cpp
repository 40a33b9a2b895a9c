/*
 * Answers whether some line of an order still has to reach the kitchen displays, and renders such
 * lines as text. hasUnsentLines wraps unsentImpl, which groups the lines by printer and asks
 * prepareFormattedKOTItems for the unsent ones of each printer that has an address. That method
 * reads the mark of each line from the database through getIsKotSend, so the answer follows the
 * stored state and not the rows passed in. updateIsKotSent changes that state and has to be called
 * separately, since checking marks nothing.
 */
#include "features/kitchen_ticket/kitchen_display_marks.h"

#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_rows_repository.h"
#include "data/repositories/printer_health_repository.h"
#include "domain/entities/record/json_value.h"
#include "features/kitchen_ticket/kot_builder.h"
#include "features/cart/item_variation.h"

namespace tabrune::kitchen {

namespace I = db::OrderItemTable;

struct KitchenDisplayMarks::Grouping {
    // A vector and not a hash, so printers keep the order in which the lines first name them.
    std::vector<std::pair<QString, std::vector<DbRow>>> groups;
    QHash<QString, std::optional<QString>> address;  // printer id → address (none: no address)
};

QCoro::Task<KitchenDisplayMarks::Grouping> KitchenDisplayMarks::group(const std::vector<DbRow>& lines)
{
    Grouping g;
    data::PrinterRepository repo(helper_);
    const auto printers = co_await repo.getPrinters();
    if (!printers)
        throw std::runtime_error(printers.error().message.toStdString());
    std::optional<QString> fallback;
    for (const auto& p : *printers) {
        if (!p.id)
            continue;
        // A printer without an address is still entered, with an empty optional; unsentImpl treats
        // it like an id that is not in the table.
        g.address.insert(*p.id, p.ipAddress.is_null() ? std::nullopt : std::optional<QString>(addressText(p.ipAddress)));
        // The first printer flagged as default wins; later ones are ignored.
        if (p.defaultPrinter.value_or(false) && !fallback)
            fallback = *p.id;
    }
    for (const DbRow& line : lines) {
        QStringList ids = KOTBuilder::printerIdsOf(line.value(QLatin1String(I::printerId)));
        if (ids.isEmpty()) {
            // A missing default is an error only once a line needs it; orders whose lines all name
            // a printer pass without one.
            if (!fallback)
                throw std::runtime_error("a line has no printer and no printer is the default");
            ids << *fallback;
        }
        // A line that names the same printer twice would otherwise appear twice in that printer's
        // group.
        ids.removeDuplicates();
        for (const QString& id : ids) {
            auto it = std::find_if(g.groups.begin(), g.groups.end(), [&id](const auto& e) { return e.first == id; });
            if (it == g.groups.end())
                g.groups.push_back({id, {line}});
            else
                it->second.push_back(line);
        }
    }
    co_return g;
}

QCoro::Task<std::optional<QString>> KitchenDisplayMarks::getIsKotSend(QString localItemId)
{
    data::OrderRowsRepository repository(helper_);
    const auto flag = co_await repository.kitchenSentFlag(localItemId);
    if (!flag)
        throw std::runtime_error(flag.error().message.toStdString());
    co_return *flag;
}

QCoro::Task<> KitchenDisplayMarks::updateIsKotSent(QString localItemId)
{
    data::OrderRowsRepository repository(helper_);
    const DbStatus done = co_await repository.markSentToKitchen(localItemId);
    if (!done)
        throw std::runtime_error(done.error().message.toStdString());
}

QCoro::Task<QStringList> KitchenDisplayMarks::prepareFormattedKOTItems(std::vector<DbRow> lines)
{
    QStringList out;
    for (const DbRow& line : lines) {
        const auto sent = co_await getIsKotSend(line.value(QLatin1String(I::localItemId)).toString());
        // Just the exact text "true" counts as sent. A missing mark or another value keeps the
        // line in the output.
        if (sent == QStringLiteral("true"))
            continue;
        const DbValue q = line.value(QLatin1String(I::quantity));
        const DbValue t = line.value(QLatin1String(I::itemTitle));
        QString text = (q.isNull() ? QStringLiteral("1") : q.toString()) + QStringLiteral(" x ") +
                       (t.isNull() ? QStringLiteral("Unknown") : t.toString());
        QVariantMap row;
        for (const auto& [name, value] : line.cells())
            row.insert(name, value.toVariant());
        if (const std::optional<QString> variation = LineVariation::ticketLineForRow(row))
            text += QStringLiteral("\n  ") + *variation;
        text += QLatin1Char('\n');
        // The option titles ("customizations": a JSON list of {"title": ...}).
        QStringList options;
        // An unreadable or absent option list does not fail the line; its text simply ends after
        // the title and variation.
        const JsonReadResult read = readBoundedJson(line.value(QStringLiteral("customizations")).toString().toUtf8());
        if (read && read->is_array())
            for (const auto& option : *read)
                if (option.is_object() && option.contains("title") && !option["title"].is_null())
                    options << QStringLiteral("  > ") + records::jsonText(option["title"]);
        if (!options.isEmpty())
            text += options.join(QLatin1Char('\n')) + QLatin1Char('\n');
        out << text;
    }
    co_return out;
}

QCoro::Task<bool> KitchenDisplayMarks::hasUnsentLines(std::vector<DbRow> lines,
                                                      std::function<void(const QString&)> onNoAddress)
{
    bool answer = false;
    try {
        auto check = unsentImpl(lines, onNoAddress);
        // An exception from the coroutine surfaces at this co_await, so it has to stay inside the
        // try for the failure to be reported and turned into false.
        answer = co_await std::move(check);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("KotBuilder.checkNonPrintedItemExistForKot"), ErrorSeverity::recoverable);
        answer = false;
    }
    co_return answer;
}

QCoro::Task<bool> KitchenDisplayMarks::unsentImpl(std::vector<DbRow> lines, std::function<void(const QString&)> onNoAddress)
{
    {
        const Grouping g = co_await group(lines);
        bool answer = false;
        for (const auto& entry : g.groups) {
            const QString id = entry.first;
            const std::vector<DbRow> mine = entry.second;
            if (!g.address.value(id)) {
                if (onNoAddress)
                    onNoAddress(QStringLiteral("No IP found for printer: %1, skipping...").arg(id));
                continue;
            }
            const QStringList own = co_await prepareFormattedKOTItems(mine);
            answer = !own.isEmpty();
            if (!answer) {
                // The second look covers all lines of the order, so a printer whose own lines are
                // sent still answers true while another station's line is waiting. With line A
                // sent to printer 1 and line B unsent for printer 2, printer 1 gives true as well.
                const QStringList others = co_await prepareFormattedKOTItems(lines);
                answer = !others.isEmpty();
            }
        }
        co_return answer;
    }
}

}  // namespace tabrune::kitchen
