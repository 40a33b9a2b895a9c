// The cart line repository: what the cart and the item dialogs read.
#include "data/repositories/cart_line_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/cart_line_rows.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_store_support.h"
#include "domain/entities/record/json_field_text.h"

#include <QDebug>

namespace tabrune::data {

namespace {

namespace Items = db::OrderItemTable;
namespace Orders = db::OrderTable;
namespace ItemTaxes = db::ItemTaxTable;
namespace Options = db::ItemCustomizationTable;
namespace MenuItems = db::itemTable;

using column_text::n;
using OJson = nlohmann::ordered_json;
using cart_rows::kLiveLine;
using cart_rows::kOptionCellsSql;
using cart_rows::decodeOptionCells;

// The first row of `table` whose `column` holds `value`; none when there is no such row.
DbResult<std::optional<DbRow>> firstRowWhere(SqliteConnection& c, const char* table, const char* column, const DbValue& value,
                                             const char* missingLabel)
{
    // Placeholders can stand for values but not for identifiers, so the table and column names are
    // spliced into the text and have to be schema constants, as both callers pass; only `value` is
    // bound. There is no ORDER BY, so when several rows match, SQLite decides which one comes
    // back.
    auto rows = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? LIMIT 1").arg(n(table), n(column)), {value});
    if (!rows)
        return rows.error();
    // No match is a normal answer: the caller gets a successful result holding an empty optional,
    // and an error only when the query itself failed.
    if (rows->empty()) {
        qDebug().noquote() << QStringLiteral("No item found with %1: ").arg(QLatin1String(missingLabel)) + value.toString();
        return std::optional<DbRow>();
    }
    return std::optional<DbRow>(rows->front());
}

}  // namespace

// Answers the whole menu row, not an order line. `itemUuid` is taken by value so that it lives in
// the coroutine's frame while `co_await` is suspended; a reference parameter could dangle by then.
QCoro::Task<DbResult<std::optional<DbRow>>> CartLineRepository::getItemDetailsByUuid(QString itemUuid)
{
    auto job = [itemUuid](SqliteConnection& c) { return firstRowWhere(c, MenuItems::table, MenuItems::uuid, DbValue(itemUuid), "itemUuid"); };
    co_return co_await runJob(helper_, std::move(job));
}

// `itemId` is the key of an order line here, and the entire stored line comes back, so a caller
// that wants the uuid picks it out of the row.
QCoro::Task<DbResult<std::optional<DbRow>>> CartLineRepository::getItemUuidById(qint64 itemId)
{
    auto job = [itemId](SqliteConnection& c) { return firstRowWhere(c, Items::table, Items::itemId, DbValue(itemId), "itemId"); };
    co_return co_await runJob(helper_, std::move(job));
}

// Turns the JSON in a line's option cells back into rows, one per option and one column per key.
// The cells are decoded together, so options stored in separate rows come out as one flat list.
QCoro::Task<DbResult<std::vector<DbRow>>> CartLineRepository::lineOptions(qint64 itemId)
{
    auto job = [itemId](SqliteConnection& c) -> DbResult<std::vector<DbRow>> {
        auto rows = c.query(kOptionCellsSql, {itemId});
        if (!rows)
            return rows.error();
        std::vector<DbRow> out;
        for (const OJson& option : decodeOptionCells(*rows)) {
            // An element that is not an object has no keys to become columns; it is skipped and
            // the other options are still returned.
            if (!option.is_object())
                continue;
            DbRow row;
            for (const auto& [key, value] : option.items()) {
                const QString column = QString::fromStdString(key);
                // The integer test has to come before the general one, because `is_number` is true
                // for integers too and would turn an id into a double. A stored 12 becomes the
                // qint64 12, 2.5 stays a double, null becomes a default DbValue, and strings,
                // booleans and nested values go through `jsonFieldText`.
                if (value.is_number_integer())
                    row.set(column, static_cast<qint64>(value.get<std::int64_t>()));
                else if (value.is_number())
                    row.set(column, value.get<double>());
                else if (value.is_null())
                    row.set(column, DbValue());
                else
                    row.set(column, records::jsonFieldText(value));
            }
            out.push_back(std::move(row));
        }
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

// The inner join gives one row per tax: a line with two taxes appears twice under its title, and a
// line without tax rows does not appear.
QCoro::Task<DbResult<DbRows>> CartLineRepository::lineTaxRows(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) -> DbResult<DbRows> {
        // The first `arg` call fills %1 to %9 and leaves %10 for the second. COALESCE makes a NULL
        // deleteFlag count as live: `NULL != 'true'` is NULL in SQL, and WHERE would drop that
        // line.
        return c.query(QStringLiteral("SELECT i.%1 AS %1, t.%2 AS %2, t.%3 AS %3 FROM %4 i JOIN %5 t ON t.%6 = i.%7 "
                                      "WHERE i.%8 = ? AND COALESCE(i.%9, '') != 'true' ORDER BY i.%7, t.%10")
                           .arg(n(Items::itemTitle), n(ItemTaxes::taxTitle), n(ItemTaxes::taxAmount), n(Items::table),
                                n(ItemTaxes::table), n(ItemTaxes::itemId), n(Items::itemId), n(Items::orderId),
                                n(Items::deleteFlag))
                           .arg(n(ItemTaxes::taxId)),
                       {orderId});
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<DbRows>> CartLineRepository::liveLines(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) -> DbResult<DbRows> {
        // `kLiveLine` is appended once the placeholders are filled, as the last condition of the
        // WHERE clause. The ORDER BY is formatted on its own, which is why its numbering starts at
        // %1 again.
        return c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND ").arg(n(Items::table), n(Items::orderId)) + kLiveLine
                           + QStringLiteral(" ORDER BY %1").arg(n(Items::itemId)),
                       {orderId});
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<std::pair<DbRow, DbRows>>>> CartLineRepository::miscLine(QString localItemId)
{
    using Found = std::optional<std::pair<DbRow, DbRows>>;
    auto job = [localItemId](SqliteConnection& c) -> DbResult<Found> {
        // The flag condition keeps an ordinary line with the same local id from being opened as a
        // miscellaneous one.
        auto rows = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3 = 'true'")
                                .arg(n(Items::table), n(Items::localItemId), n(Items::miscellaneousItem)),
                            {localItemId});
        if (!rows)
            return rows.error();
        if (rows->empty())
            return Found();
        // Tax rows are found by the numeric itemId, not by the local id given, so the line has to
        // be read first.
        auto taxes = c.query(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = ?")
                                 .arg(n(ItemTaxes::taxUuid), n(ItemTaxes::taxTitle), n(ItemTaxes::taxDescription),
                                      n(ItemTaxes::taxPercentage), n(ItemTaxes::table), n(ItemTaxes::itemId)),
                             {rows->front().value(n(Items::itemId))});
        // A line whose taxes cannot be read is edited without them.
        return Found(std::pair<DbRow, DbRows>(rows->front(), taxes ? *taxes : DbRows()));
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Four queries fill one CartRows, and the first that fails ends the job with its error, so a
// failed read is not mistaken for a cart without options or taxes.
QCoro::Task<DbResult<CartRows>> CartLineRepository::cartRows(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) -> DbResult<CartRows> {
        CartRows out;
        // Voided lines are included here and in the two joins below, unlike in `liveLines`; code
        // that shows or sums these rows has to look at the line's deleteFlag.
        auto lines = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3")
                                 .arg(n(Items::table), n(Items::orderId), n(Items::itemId)),
                             {orderId});
        if (!lines)
            return lines.error();
        out.lines = std::move(*lines);
        // Each option cell carries its itemId so that it can be matched to its line afterwards.
        auto options = c.query(QStringLiteral("SELECT c.%1 AS %1, c.%2 AS %2 FROM %3 c JOIN %4 i ON i.%5 = c.%1 "
                                              "WHERE i.%6 = ? ORDER BY c.%7")
                                   .arg(n(Options::itemId), n(Options::optionItems), n(Options::table), n(Items::table),
                                        n(Items::itemId), n(Items::orderId), n(Options::customizationId)),
                               {orderId});
        if (!options)
            return options.error();
        out.options = std::move(*options);
        auto taxes = c.query(QStringLiteral("SELECT t.%1 AS %1, t.%2 AS %2 FROM %3 t JOIN %4 i ON i.%5 = t.%1 "
                                            "WHERE i.%6 = ?")
                                 .arg(n(ItemTaxes::itemId), n(ItemTaxes::taxAmount), n(ItemTaxes::table), n(Items::table),
                                      n(Items::itemId), n(Items::orderId)),
                             {orderId});
        if (!taxes)
            return taxes.error();
        out.taxes = std::move(*taxes);
        auto sno = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1").arg(n(Orders::sno), n(Orders::table), n(Orders::orderId)),
                           {orderId});
        if (!sno)
            return sno.error();
        // `sno` stays empty both without an order row and with a NULL number, so a missing number
        // can be told from a stored 0.
        if (!sno->empty() && !sno->front().value(n(Orders::sno)).isNull())
            out.sno = sno->front().value(n(Orders::sno)).toInt(0);
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<DbRows>> CartLineRepository::linePlacedStates(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) -> DbResult<DbRows> {
        // deleteFlag is returned rather than filtered on, so voided lines are in the answer too.
        // The rows come in no promised order.
        return c.query(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ?")
                           .arg(n(Items::itemSequenceNo), n(Items::punchAt), n(Items::deleteFlag), n(Items::table),
                                n(Items::orderId)),
                       {orderId});
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<QString>>> CartLineRepository::removedIngredientsText(QString itemId)
{
    auto job = [itemId](SqliteConnection& c) -> DbResult<std::optional<QString>> {
        auto rows = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
                                .arg(n(Items::removeItemIngredientList), n(Items::table), n(Items::itemId)),
                            {itemId});
        if (!rows)
            return rows.error();
        if (rows->empty())
            return std::optional<QString>();
        const DbValue value = rows->front().value(n(Items::removeItemIngredientList));
        // Anything but text, NULL included, is answered like a missing line, with an empty
        // optional. Text comes back in its stored form, such as "[Onion, Garlic]", which
        // `ingredientNames` can take apart.
        if (!value.isText())
            return std::optional<QString>();
        return std::optional<QString>(*value.text());
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<DbValue>>> CartLineRepository::miscLinePrinterIds(QString miscUuid)
{
    auto job = [miscUuid](SqliteConnection& c) -> DbResult<std::optional<DbValue>> {
        auto rows = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
                                .arg(n(Items::printerId), n(Items::table), n(Items::miscUuid)),
                            {miscUuid});
        if (!rows)
            return rows.error();
        if (rows->empty())
            return std::optional<DbValue>();
        // An empty optional means that no line has this uuid. A line whose printerId is NULL gives
        // a filled optional around a null DbValue, so callers have to test both levels.
        return std::optional<DbValue>(rows->front().value(n(Items::printerId)));
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
