#include "data/repositories/cart_line_repository.h"

#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "core/time/clock.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_outbox_repository.h"
#include "data/repositories/order_store_support.h"
#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/money/order_totals.h"
#include "domain/entities/record/json_field_text.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace tabrune::data {

namespace {

namespace Items = db::OrderItemTable;
namespace Orders = db::OrderTable;
namespace ItemTaxes = db::ItemTaxTable;
namespace OrderTaxes = db::OrderTaxTable;
namespace Options = db::ItemCustomizationTable;
namespace TaxDetails = db::taxDetails;
namespace MenuItems = db::itemTable;

using column_text::n;
using OJson = nlohmann::ordered_json;

const QString kLineById = QStringLiteral("%1 = ?").arg(n(Items::itemId));
const QString kOrderById = QStringLiteral("%1 = ?").arg(n(Orders::orderId));
// A line that is not voided, by its deleteFlag.
const QString kLiveLine = QStringLiteral("COALESCE(%1, '') != 'true'").arg(n(Items::deleteFlag));
const QString kTaxByLine = QStringLiteral("%1 = ?").arg(n(ItemTaxes::itemId));
const QString kOptionByLine = QStringLiteral("%1 = ?").arg(n(Options::itemId));
const QString kOrderTaxByOrder = QStringLiteral("%1 = ?").arg(n(OrderTaxes::orderId));
const QString kStampCreatedSql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND (%2 IS NULL OR %2 = '')")
                                     .arg(n(Orders::table), n(Orders::createdAt), n(Orders::orderId));
const QString kLiveLinesOfItemSql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3 = ? AND %4 ORDER BY %5 ASC")
                                        .arg(n(Items::table), n(Items::orderId), n(Items::itemUuid), kLiveLine,
                                             n(Items::itemId));
const QString kOptionCellsSql =
    QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(n(Options::optionItems), n(Options::table), n(Options::itemId));
const QString kOrderOfLineSql =
    QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(n(Items::orderId), n(Items::table), n(Items::itemId));
const QString kLineTaxUuidsSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                                     .arg(n(ItemTaxes::taxUuid), n(ItemTaxes::table), n(ItemTaxes::itemId),
                                          n(ItemTaxes::taxId));
const QString kLineOfOrderSql =
    QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3 = ?").arg(n(Items::table), n(Items::itemId), n(Items::orderId));
const QString kOrderTaxSumsSql =
    QStringLiteral("SELECT t.%1 AS %1, MIN(t.%2) AS firstId, MAX(t.%3) AS %3, MAX(t.%4) AS %4, MAX(t.%5) AS %5, "
                   "SUM(t.%6) AS %6, SUM(COALESCE(t.%7, 0)) AS %7 FROM %8 t JOIN %9 i ON i.%10 = t.%11 ")
        .arg(n(ItemTaxes::taxUuid), n(ItemTaxes::taxId), n(ItemTaxes::taxTitle), n(ItemTaxes::taxDescription),
             n(ItemTaxes::taxPercentage), n(ItemTaxes::taxAmount), n(ItemTaxes::taxDiscountAmount),
             n(ItemTaxes::table), n(Items::table))
        .arg(n(Items::itemId), n(ItemTaxes::itemId)) +
    QStringLiteral("WHERE i.%1 = ? AND COALESCE(i.%2, '') != 'true' GROUP BY t.%3 ORDER BY firstId")
        .arg(n(Items::orderId), n(Items::deleteFlag), n(ItemTaxes::taxUuid));
// The live lines of an order with what each adds to the totals.
const QString kLineAmountsSql =
    QStringLiteral("SELECT i.%1 AS amount, i.%2 AS surcharge, "
                   "(SELECT SUM(CAST(t.%3 AS REAL)) FROM %4 t WHERE t.%5 = i.%6) AS tax "
                   "FROM %7 i WHERE i.%8 = ? AND COALESCE(i.%9, '') != 'true'")
        .arg(n(Items::itemPrice), n(Items::itemSurchargeAmount), n(ItemTaxes::taxAmount), n(ItemTaxes::table),
             n(ItemTaxes::itemId), n(Items::itemId), n(Items::table), n(Items::orderId), n(Items::deleteFlag));
const QString kMoveTargetsSql =
    QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9 FROM %10 WHERE %1 != ? ORDER BY %11 DESC")
        .arg(n(Orders::orderId), n(Orders::sno), n(Orders::customerName), n(Orders::orderType), n(Orders::tableUuid),
             n(Orders::orderId1), n(Orders::tokenNumber), n(Orders::tillName), n(Orders::orderStatus))
        .arg(n(Orders::table), n(Orders::createdAt));

DbError cartLineFailure(const QString& message) { return DbError{1, message}; }

// An option row as stored in optionItems: every column kept, "price" as a number.
OJson optionRowJson(const DbRow& row)
{
    OJson out = OJson::object();
    bool hasPrice = false;
    for (const auto& [column, value] : row.cells()) {
        const std::string key = column.toStdString();
        if (column == QLatin1String("price")) {
            hasPrice = true;
            out[key] = numberOf(value, 0.0);
            continue;
        }
        switch (value.type()) {
        case DbValue::Type::Integer: out[key] = *value.integer(); break;
        case DbValue::Type::Real: out[key] = *value.real(); break;
        case DbValue::Type::Text: out[key] = value.toString().toStdString(); break;
        default: out[key] = nullptr; break;
        }
    }
    if (!hasPrice)
        out["price"] = 0.0;
    return out;
}

QString lineOptionCellText(const std::vector<DbRow>& options)
{
    OJson list = OJson::array();
    for (const DbRow& row : options)
        list.push_back(optionRowJson(row));
    return QString::fromStdString(list.dump());
}

// The stored options of a line's option rows, decoded; rows that do not read as lists count as
// no options.
std::vector<OJson> decodeOptionCells(const DbRows& rows)
{
    std::vector<OJson> out;
    for (const DbRow& row : rows) {
        const QByteArray text = row.value(n(Options::optionItems)).toString().toUtf8();
        if (text.trimmed().isEmpty())
            continue;
        auto read = readBoundedJson(text);
        if (!read || !read->is_array())
            continue;
        for (const auto& entry : *read)
            out.push_back(entry);
    }
    return out;
}

// The key an option is compared by: its id, else its uuid, else its title.
QString optionKeyOfOption(const OJson& v)
{
    if (!v.is_object())
        return {};
    for (const char* key : {"id", "uuid"}) {
        if (v.contains(key)) {
            const QString text = records::jsonFieldText(v.at(key));
            if (!text.isEmpty())
                return QString::fromLatin1(key) + QLatin1Char(':') + text;
        }
    }
    return v.contains("title") ? QStringLiteral("title:") + records::jsonFieldText(v.at("title")) : QString();
}

QString optionKeyOfStoredRow(const DbRow& row)
{
    return optionKeyOfOption(optionRowJson(row));
}

DbResult<std::vector<LineTax>> readLineTaxes(SqliteConnection& c, const QStringList& uuids)
{
    std::vector<LineTax> taxes;
    for (const QString& uuid : uuids) {
        auto found = OrderEntryRepository::getTaxDetailByUuid(c, uuid);
        if (!found)
            return found.error();
        if (!found->has_value()) {
            qDebug().noquote() << "⚠ Tax detail not found for UUID:" << uuid;
            continue;
        }
        const DbRow& row = **found;
        taxes.push_back(LineTax{uuid, row.value(n(TaxDetails::taxTitle)).toString(),
                                row.value(n(TaxDetails::taxDescription)).toString(),
                                numberOf(row.value(n(TaxDetails::taxPercentage)), 0.0)});
    }
    return taxes;
}

DbStatus stampOrderTimes(SqliteConnection& c, const QString& orderId, const QString& now)
{
    TABRUNE_DB_TRY(c.update(n(Orders::table), DbValues({{n(Orders::modifiedAt), now}}),
                            kOrderById, {orderId}));
    TABRUNE_DB_TRY(c.execute(kStampCreatedSql,
                             {now, orderId}));
    return {};
}

bool isPlacedLineRow(const DbRow& row)
{
    return wholeOf(row.value(n(Items::itemSequenceNo)), 0) != 0 || wholeOf(row.value(n(Items::punchAt)), 0) >= 1;
}

DbStatus writeLineOptionRow(SqliteConnection& c, qint64 itemId, const QString& localItemId, const std::vector<DbRow>& options)
{
    return c.insert(n(Options::table), DbValues({{n(Options::itemId), itemId},
                                                    {n(Options::localItemId), localItemId},
                                                    {n(Options::optionItems), lineOptionCellText(options)}}));
}

}  // namespace

double centRound(double value)
{
    return static_cast<double>(money::scaled(value, 100, money::Rounding::decimal)) / 100.0;
}

LineTaxSplit splitLineTax(double amount, double percentage, bool inclusive, const std::vector<LineTax>& taxes)
{
    LineTaxSplit split;
    if (inclusive && percentage > 0) {
        split.base = centRound(amount / (1.0 + percentage / 100.0));
        split.tax = centRound(amount - split.base);
    } else {
        split.tax = percentage > 0 ? centRound(amount * percentage / 100.0) : 0.0;
        split.base = amount;
    }
    split.total = centRound(split.base + split.tax);
    if (taxes.empty())
        return split;
    // The taxes' own percentages weigh the shares, so a line percentage that differs from their
    // sum still shares out exactly the line's tax.
    double weight = 0.0;
    for (const LineTax& tax : taxes)
        weight += std::max(0.0, tax.percentage);
    double given = 0.0;
    for (std::size_t i = 0; i < taxes.size(); ++i) {
        double share = 0.0;
        const double left = centRound(split.tax - given);
        if (i + 1 == taxes.size()) {
            share = left;
        } else if (weight > 0 && split.tax > 0) {
            share = std::clamp(centRound(std::max(0.0, taxes[i].percentage) * split.tax / weight), 0.0, left);
        }
        given = centRound(given + share);
        split.shares.push_back(TaxShare{taxes[i], share});
    }
    return split;
}

QStringList taxUuidList(const QString& text)
{
    QStringList out;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QString uuid = part.trimmed();
        if (!uuid.isEmpty())
            out << uuid;
    }
    return out;
}

QString ingredientListText(const QStringList& names)
{
    return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QStringList ingredientNames(const QString& stored)
{
    QString text = stored.trimmed();
    if (text.isEmpty() || text == QLatin1String("[]") || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return {};
    if (text.startsWith(QLatin1Char('[')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char(']')))
        text.chop(1);
    QStringList out;
    for (QString part : text.split(QLatin1Char(','))) {
        part = part.trimmed().remove(QLatin1Char('"'));
        if (!part.isEmpty())
            out << part;
    }
    return out;
}

bool isClosedOrderStatus(const QString& status)
{
    static const QStringList closed = {
        QStringLiteral("Delivered"),      QStringLiteral("CancelByAdmin"), QStringLiteral("CancelByRestaurant"),
        QStringLiteral("CancelByCustomer"), QStringLiteral("CancelByPos"), QStringLiteral("Refunded"),
        QStringLiteral("Completed"),      QStringLiteral("Rejected"),
    };
    return closed.contains(status.trimmed(), Qt::CaseInsensitive);
}

bool isSettledOrderStatus(const QString& status)
{
    return status.trimmed().compare(QLatin1String("Delivered"), Qt::CaseInsensitive) == 0;
}

// ---- inside a transaction ----

DbResult<LineTaxSplit> CartLineRepository::priceLineIn(SqliteConnection& c, const QString& orderId, const QString& localItemId,
                                                  const QString& taxUuids, qint64 itemId, double amount,
                                                  double percentage, bool inclusive)
{
    auto taxes = readLineTaxes(c, taxUuidList(taxUuids));
    if (!taxes)
        return taxes.error();
    LineTaxSplit split = splitLineTax(amount, percentage, inclusive, *taxes);
    auto priced = c.update(n(Items::table),
                           DbValues({{n(Items::itemPrice), split.base}, {n(Items::itemTotalPrice), split.total}}),
                           QStringLiteral("%1 = ? AND %2 = ?").arg(n(Items::orderId), n(Items::localItemId)), {orderId, localItemId});
    if (!priced)
        return priced.error();
    if (*priced == 0)
        return cartLineFailure(QStringLiteral("The line to price is not in order ") + orderId);
    TABRUNE_DB_TRY(c.remove(n(ItemTaxes::table), kTaxByLine, {itemId}));
    for (const TaxShare& share : split.shares) {
        TABRUNE_DB_TRY(c.insert(n(ItemTaxes::table),
                                DbValues({{n(ItemTaxes::itemId), itemId},
                                          {n(ItemTaxes::localItemId), localItemId},
                                          {n(ItemTaxes::taxUuid), share.tax.uuid},
                                          {n(ItemTaxes::taxTitle), share.tax.title},
                                          {n(ItemTaxes::taxDescription), share.tax.description},
                                          {n(ItemTaxes::taxPercentage), share.tax.percentage},
                                          {n(ItemTaxes::taxAmount), share.amount},
                                          {n(ItemTaxes::taxDiscountAmount), 0.0}})));
    }
    TABRUNE_DB_TRY(rebuildOrderTaxesIn(c, orderId));
    return split;
}

DbStatus CartLineRepository::rebuildOrderTaxesIn(SqliteConnection& c, const QString& orderId)
{
    auto sums = c.query(kOrderTaxSumsSql,
                        {orderId});
    if (!sums)
        return sums.error();
    TABRUNE_DB_TRY(c.remove(n(OrderTaxes::table), kOrderTaxByOrder, {orderId}));
    for (const DbRow& row : *sums) {
        TABRUNE_DB_TRY(c.insert(
            n(OrderTaxes::table),
            DbValues({{n(OrderTaxes::orderId), orderId},
                      {n(OrderTaxes::taxUuid), row.value(n(ItemTaxes::taxUuid))},
                      {n(OrderTaxes::taxTitle), row.value(n(TaxDetails::taxTitle)).toString()},
                      {n(OrderTaxes::taxDescription), row.value(n(TaxDetails::taxDescription)).toString()},
                      {n(OrderTaxes::taxPercentage),
                       QString::number(numberOf(row.value(n(TaxDetails::taxPercentage)), 0.0), 'f', 1)},
                      {n(OrderTaxes::taxAmount), centRound(numberOf(row.value(n(ItemTaxes::taxAmount)), 0.0))},
                      {n(OrderTaxes::taxDiscountAmount),
                       centRound(numberOf(row.value(n(ItemTaxes::taxDiscountAmount)), 0.0))}})));
    }
    return {};
}

CartLineAdd CartLineAdd::of(const AddLineRequest& add)
{
    CartLineAdd out;
    out.itemUuid = add.line.itemUuid;
    out.instruction = add.line.itemSpecialInstruction;
    out.packed = add.line.pack;
    out.lineServeType = add.line.itemServeType;
    out.removedIngredientList = add.removedIngredients;
    out.variation = add.line.variation;
    out.optionList = add.chosenOptions;
    return out;
}

bool cartLineMatches(const DbRow& line, const CartLineAdd& add, const std::vector<OJson>& storedOptions)
{
    if (line.value(n(Items::itemUuid)).toString() != add.itemUuid)
        return false;
    if (isTrueFlag(line.value(n(Items::deleteFlag))) || isTrueFlag(line.value(n(Items::miscellaneousItem))))
        return false;
    if (line.value(n(Items::itemSpecialInstruction)).toString().trimmed() != add.instruction.trimmed())
        return false;
    if (isTrueFlag(line.value(n(Items::pack))) != add.packed)
        return false;
    if (line.value(n(Items::itemServeType)).toString() != add.lineServeType)
        return false;
    QStringList storedIngredients = ingredientNames(line.value(n(Items::removeItemIngredientList)).toString());
    QStringList wantedIngredients;
    for (const QString& name : add.removedIngredientList)
        if (!name.trimmed().isEmpty())
            wantedIngredients << name.trimmed();
    storedIngredients.sort();
    wantedIngredients.sort();
    if (storedIngredients != wantedIngredients)
        return false;
    const QString storedVariationTitle = line.value(n(Items::variationTitle)).toString();
    const QString storedVariationUuid =
        storedVariationTitle.isEmpty() ? QString() : line.value(n(Items::itemVariationUuid)).toString();
    if (storedVariationUuid != (add.variation ? add.variation->itemVariationUuid : QString()))
        return false;
    if (storedVariationTitle != (add.variation ? add.variation->variationTitle : QString()))
        return false;
    QStringList storedKeys;
    for (const OJson& option : storedOptions)
        storedKeys << optionKeyOfOption(option);
    QStringList wantedKeys;
    for (const DbRow& option : add.optionList)
        wantedKeys << optionKeyOfStoredRow(option);
    storedKeys.sort();
    wantedKeys.sort();
    return storedKeys == wantedKeys;
}

DbResult<std::optional<DbRow>> CartLineMerge::findLine(SqliteConnection& c, const QString& orderId, const CartLineAdd& add)
{
    if (orderId.isEmpty() || add.itemUuid.isEmpty())
        return std::optional<DbRow>();
    auto candidates = c.query(kLiveLinesOfItemSql, {orderId, add.itemUuid});
    if (!candidates)
        return candidates.error();
    for (const DbRow& row : *candidates) {
        if (isPlacedLineRow(row))
            continue;
        auto optionRows = c.query(kOptionCellsSql, {row.value(n(Items::itemId))});
        if (!optionRows)
            return optionRows.error();
        if (cartLineMatches(row, add, decodeOptionCells(*optionRows)))
            return std::optional<DbRow>(row);
    }
    return std::optional<DbRow>();
}

DbResult<qint64> CartLineMerge::mergeInto(SqliteConnection& c, qint64 addedQuantity, const DbRow& line,
                                         const QString& taxUuids, double addedGross, double percentage,
                                         bool inclusive, double surchargePerUnit, const QString& modifiedAt)
{
    const qint64 itemId = wholeOf(line.value(n(Items::itemId)), 0);
    const QString localItemId = line.value(n(Items::localItemId)).toString();
    const qint64 had = wholeOf(line.value(n(Items::quantity)), 0);
    const qint64 now = had + addedQuantity;
    const double perUnit = addedQuantity < 1 ? 0.0 : addedGross / static_cast<double>(addedQuantity);
    const double gross = centRound(perUnit * static_cast<double>(now));
    TABRUNE_DB_TRY(c.update(n(Items::table),
                            DbValues({{n(Items::quantity), now},
                                      {n(Items::itemSurchargeAmount), centRound(surchargePerUnit * static_cast<double>(now))},
                                      {n(Items::modifiedAt), modifiedAt}}),
                            kLineById, {itemId}));
    auto priced = CartLineRepository::priceLineIn(c, line.value(n(Items::orderId)).toString(), localItemId, taxUuids,
                                                  itemId, gross, percentage, inclusive);
    if (!priced)
        return priced.error();
    qDebug().noquote() << QStringLiteral("[CART-MERGE] itemId=%1 qty %2 \u2192 %3 (line taxable %4)")
                              .arg(itemId)
                              .arg(had)
                              .arg(now)
                              .arg(QString::number(gross, 'f', 2));
    return now;
}

// ---- single operations ----

QCoro::Task<DbResult<LineTaxSplit>> CartLineRepository::insertItemTax(QString orderId, QString localItemId, QString taxUuids,
                                                                 qint64 itemId, double amount, double percentage,
                                                                 bool inclusive)
{
    auto job = [=](SqliteConnection& c) {
        return priceLineIn(c, orderId, localItemId, taxUuids, itemId, amount, percentage, inclusive);
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<QString>> CartLineRepository::getTaxUuidsByItemId(qint64 itemId)
{
    auto job = [itemId](SqliteConnection& c) -> DbResult<QString> {
        auto rows = c.query(kLineTaxUuidsSql, {itemId});
        if (!rows)
            return rows.error();
        QStringList uuids;
        for (const DbRow& row : *rows)
            uuids << row.value(n(ItemTaxes::taxUuid)).toString();
        return uuids.join(QStringLiteral(", "));
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> CartLineRepository::insertItemCustomization(qint64 itemId, QString localItemId,
                                                                     std::vector<DbRow> options)
{
    auto job = [=](SqliteConnection& c) -> DbResult<qint64> {
        return c.insert(n(Options::table), DbValues({{n(Options::itemId), itemId},
                                                        {n(Options::localItemId), localItemId},
                                                        {n(Options::optionItems), lineOptionCellText(options)}}));
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> CartLineRepository::replaceItemCustomization(qint64 itemId, QString localItemId, std::vector<DbRow> options)
{
    auto job = [=](SqliteConnection& c) -> DbStatus {
        TABRUNE_DB_TRY(c.remove(n(Options::table), kOptionByLine, {itemId}));
        if (!options.empty())
            return writeLineOptionRow(c, itemId, localItemId, options);
        return {};
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> CartLineRepository::updateItemCustomization(qint64 itemId, std::vector<DbRow> options)
{
    auto job = [=](SqliteConnection& c) -> DbResult<qint64> {
        return c.update(n(Options::table), DbValues({{n(Options::optionItems), lineOptionCellText(options)}}),
                        kLineById, {itemId});
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> CartLineRepository::updateItemSurchargeAmount(qint64 itemId, QString orderId, double surcharge)
{
    auto job = [=](SqliteConnection& c) -> DbResult<qint64> {
        return c.update(n(Items::table), DbValues({{n(Items::itemSurchargeAmount), surcharge}}),
                        QStringLiteral("%1 = ? AND %2 = ?").arg(n(Items::orderId), n(Items::itemId)), {orderId, itemId});
    };
    auto changed = co_await runJob(helper_, std::move(job));
    if (!changed) {
        AppErrors::report(changed.error().message, {}, QStringLiteral("update_item_dialog.updateItemSurcharge"),
                          ErrorSeverity::recoverable);
        co_return changed.error();
    }
    if (*changed == 0)
        qDebug().noquote() << "No item found with itemUuid:" << itemId << "to update surcharge.";
    co_return DbStatus{};
}

QCoro::Task<DbStatus> CartLineRepository::updateOrderItem(qint64 itemId, QString note, QString modifiedAt, bool pack,
                                                     qint64 quantity)
{
    auto job = [=](SqliteConnection& c) -> DbResult<qint64> {
        return c.update(n(Items::table),
                        DbValues({{n(Items::quantity), quantity},
                                  {n(Items::itemSpecialInstruction), note},
                                  {n(Items::pack), pack ? QStringLiteral("true") : QStringLiteral("false")},
                                  {n(Items::modifiedAt), modifiedAt}}),
                        kLineById, {itemId});
    };
    co_return DbStatus(co_await runJob(helper_, std::move(job)));
}

QCoro::Task<DbStatus> CartLineRepository::storeOrderTotals(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) { return storeOrderTotalsIn(c, orderId); };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbStatus> CartLineRepository::deleteItemByItemId(qint64 itemId)
{
    auto job = [itemId](SqliteConnection& c) -> DbStatus {
        auto order = c.scalar(kOrderOfLineSql, {itemId});
        if (!order)
            return order.error();
        TABRUNE_DB_TRY(c.remove(n(Options::table), kOptionByLine, {itemId}));
        TABRUNE_DB_TRY(c.remove(n(ItemTaxes::table), kTaxByLine, {itemId}));
        auto deleted = OrderEntryRepository::deleteRecordRegistration(c, itemId);
        if (!deleted)
            return deleted.error();
        qDebug().noquote() << "Deleted" << *deleted << "line(s) with itemId" << itemId;
        if (!order->isNull())
            return rebuildOrderTaxesIn(c, order->toString());
        return {};
    };
    DbStatus status = co_await runTransaction(helper_, std::move(job));
    if (!status)
        AppErrors::report(status.error().message, {}, QStringLiteral("update_item_dialog.deleteItem(itemId=%1)").arg(itemId),
                          ErrorSeverity::recoverable);
    co_return status;
}

namespace {
// The first row of `table` whose `column` holds `value`; none when there is no such row.
DbResult<std::optional<DbRow>> firstRowWhere(SqliteConnection& c, const char* table, const char* column, const DbValue& value)
{
    auto rows = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? LIMIT 1").arg(n(table), n(column)), {value});
    if (!rows)
        return rows.error();
    if (rows->empty()) {
        qDebug().noquote() << "No item found with" << column << ":" << value.toString();
        return std::optional<DbRow>();
    }
    return std::optional<DbRow>(rows->front());
}
}  // namespace

QCoro::Task<DbResult<std::optional<DbRow>>> CartLineRepository::getItemDetailsByUuid(QString itemUuid)
{
    auto job = [itemUuid](SqliteConnection& c) { return firstRowWhere(c, MenuItems::table, MenuItems::uuid, DbValue(itemUuid)); };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<DbRow>>> CartLineRepository::getItemUuidById(qint64 itemId)
{
    auto job = [itemId](SqliteConnection& c) { return firstRowWhere(c, Items::table, Items::itemId, DbValue(itemId)); };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<DbRow>>> CartLineRepository::lineOptions(qint64 itemId)
{
    auto job = [itemId](SqliteConnection& c) -> DbResult<std::vector<DbRow>> {
        auto rows = c.query(kOptionCellsSql, {itemId});
        if (!rows)
            return rows.error();
        std::vector<DbRow> out;
        for (const OJson& option : decodeOptionCells(*rows)) {
            if (!option.is_object())
                continue;
            DbRow row;
            for (const auto& [key, value] : option.items()) {
                const QString column = QString::fromStdString(key);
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

// ---- whole flows ----

QCoro::Task<DbResult<AddLineOutcome>> CartLineRepository::addLine(AddLineRequest request)
{
    const bool delivery = request.order.orderType == QLatin1String("HomeDelivery");
    auto job = [&request](SqliteConnection& c) -> DbResult<AddLineOutcome> {
        AddLineOutcome outcome;
        auto created = OrderEntryRepository::insertOrderIn(c, request.order, request.context);
        if (!created)
            return created.error();
        outcome.orderNumber = *created;
        const NewOrderLine& line = request.line;
        if (request.mergeIntoEqualLine) {
            auto equal = CartLineMerge::findLine(c, line.orderId, CartLineAdd::of(request));
            if (!equal)
                return equal.error();
            if (*equal) {
                auto now = CartLineMerge::mergeInto(c, line.quantity, **equal, request.taxUuids, request.lineAmount,
                                                    line.aggregateTaxPercentage, request.inclusive,
                                                    request.surchargePerUnit, line.modifiedAt);
                if (!now)
                    return now.error();
                TABRUNE_DB_TRY(stampOrderTimes(c, line.orderId, line.modifiedAt));
                outcome.itemId = wholeOf((*equal)->value(n(Items::itemId)), 0);
                outcome.merged = true;
                outcome.quantity = *now;
                return outcome;
            }
        }
        auto itemId = OrderEntryRepository::insertOrderItemIn(c, line);
        if (!itemId)
            return itemId.error();
        auto priced = priceLineIn(c, line.orderId, line.localItemId, request.taxUuids, *itemId, request.lineAmount,
                                  line.aggregateTaxPercentage, request.inclusive);
        if (!priced)
            return priced.error();
        if (request.hasOptionGroups)
            TABRUNE_DB_TRY(writeLineOptionRow(c, *itemId, line.localItemId, request.chosenOptions));
        TABRUNE_DB_TRY(stampOrderTimes(c, line.orderId, line.modifiedAt));
        outcome.itemId = *itemId;
        outcome.quantity = line.quantity;
        return outcome;
    };
    auto result = co_await runTransaction(helper_, std::move(job));
    if (result && result->orderNumber && delivery && request.context.address && request.context.saveDeliveryAddress)
        request.context.saveDeliveryAddress(request.order.orderId, *request.context.address);
    co_return result;
}

QCoro::Task<DbStatus> CartLineRepository::editLine(EditLineRequest request)
{
    auto job = [&request](SqliteConnection& c) -> DbStatus {
        auto rows = c.query(kLineOfOrderSql,
                            {request.itemId, request.orderId});
        if (!rows)
            return rows.error();
        if (rows->empty())
            return cartLineFailure(QStringLiteral("The line is no longer in the order"));
        const DbRow& line = rows->front();
        if (isPlacedLineRow(line) || isTrueFlag(line.value(n(Items::deleteFlag))))
            return cartLineFailure(QStringLiteral("The line was sent to the kitchen meanwhile"));
        const QString localItemId = line.value(n(Items::localItemId)).toString();
        TABRUNE_DB_TRY(c.update(n(Items::table), DbValues({{n(Items::itemSurchargeAmount), request.surcharge}}),
                                kLineById, {request.itemId}));
        if (request.hasVariations)
            TABRUNE_DB_TRY(OrderEntryRepository::updateOrderItemVariation(c, request.dishPreparationTime, request.itemId,
                                                                           request.variation));
        if (request.hasVariations || request.hasOptionGroups) {
            TABRUNE_DB_TRY(c.remove(n(Options::table), kOptionByLine, {request.itemId}));
            if (request.hasOptionGroups || !request.chosenOptions.empty())
                TABRUNE_DB_TRY(writeLineOptionRow(c, request.itemId, localItemId, request.chosenOptions));
        }
        auto taxUuids = c.query(kLineTaxUuidsSql,
                                {request.itemId});
        if (!taxUuids)
            return taxUuids.error();
        QStringList uuids;
        for (const DbRow& row : *taxUuids)
            uuids << row.value(n(ItemTaxes::taxUuid)).toString();
        auto priced = priceLineIn(c, request.orderId, localItemId, uuids.join(QStringLiteral(", ")), request.itemId,
                                  request.newAmount, numberOf(line.value(n(Items::aggregateTaxPercentage)), 0.0),
                                  request.inclusive);
        if (!priced)
            return priced.error();
        TABRUNE_DB_TRY(c.update(
            n(Items::table),
            DbValues({{n(Items::quantity), request.quantity},
                      {n(Items::itemSpecialInstruction), request.note},
                      {n(Items::pack), request.pack ? QStringLiteral("true") : QStringLiteral("false")},
                      {n(Items::modifiedAt), request.modifiedAt}}),
            kLineById, {request.itemId}));
        TABRUNE_DB_TRY(OrderEntryRepository::updateRemoveItemIngredientList(c, request.itemId, request.removedIngredients));
        TABRUNE_DB_TRY(storeOrderTotalsIn(c, request.orderId));
        return stampOrderTimes(c, request.orderId, request.modifiedAt);
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<MiscLineOutcome>> CartLineRepository::storeMiscLine(MiscLineRequest request)
{
    auto job = [&request](SqliteConnection& c) -> DbResult<MiscLineOutcome> {
        MiscLineOutcome outcome;
        NewOrderLine line = request.line;
        // The misc uuid is the time of the confirm; a second line stored in the same
        // millisecond takes the next free value, so every misc line keeps its own.
        qint64 stamp = line.miscUuid.toLongLong();
        for (;;) {
            auto taken = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(n(Items::table), n(Items::miscUuid)),
                                  {QString::number(stamp)});
            if (!taken)
                return taken.error();
            if (taken->toInt(0) == 0)
                break;
            ++stamp;
        }
        line.miscUuid = QString::number(stamp);
        if (!request.replaceLocalItemId.isEmpty()) {
            auto old = c.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? AND %5 = 'true' LIMIT 1")
                                   .arg(n(Items::itemId), n(Items::orderId), n(Items::table), n(Items::localItemId),
                                        n(Items::miscellaneousItem)),
                               {request.replaceLocalItemId});
            if (!old)
                return old.error();
            if (old->empty())
                return outcome;
            const DbValue oldItemId = old->front().value(n(Items::itemId));
            line.orderId = old->front().value(n(Items::orderId)).toString();
            TABRUNE_DB_TRY(c.remove(n(ItemTaxes::table), kTaxByLine, {oldItemId}));
            TABRUNE_DB_TRY(c.remove(n(Options::table), kOptionByLine, {oldItemId}));
            TABRUNE_DB_TRY(OrderEntryRepository::deleteRecordRegistration(c, oldItemId.toInt(-1)));
        } else {
            auto created = OrderEntryRepository::insertOrderIn(c, request.order, request.context);
            if (!created)
                return created.error();
        }
        auto itemId = OrderEntryRepository::insertOrderItemIn(c, line);
        if (!itemId)
            return itemId.error();
        auto priced = priceLineIn(c, line.orderId, line.localItemId, request.taxUuids, *itemId, request.gross,
                                  line.aggregateTaxPercentage, request.inclusive);
        if (!priced)
            return priced.error();
        TABRUNE_DB_TRY(stampOrderTimes(c, line.orderId, line.modifiedAt));
        outcome.stored = true;
        outcome.itemId = *itemId;
        outcome.miscUuid = line.miscUuid;
        return outcome;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<MoveTarget>>> CartLineRepository::moveTargets(QString sourceOrderId)
{
    auto job = [sourceOrderId](SqliteConnection& c) -> DbResult<std::vector<MoveTarget>> {
        auto rows = c.query(kMoveTargetsSql,
                            {sourceOrderId});
        if (!rows)
            return rows.error();
        std::vector<MoveTarget> out;
        for (const DbRow& row : *rows) {
            if (isClosedOrderStatus(row.value(n(Orders::orderStatus)).toString()))
                continue;
            MoveTarget t;
            t.orderId = row.value(n(Orders::orderId)).toString();
            const QString sno = row.value(n(Orders::sno)).toString();
            const QString orderId1 = row.value(n(Orders::orderId1)).toString();
            t.orderNum = orderId1.isEmpty() ? sno : orderId1;
            if (!sno.isEmpty() && sno != QLatin1String("0"))
                t.deviceOrderNum = row.value(n(Orders::tillName)).toString() + QLatin1Char('-') + sno;
            t.orderType = row.value(n(Orders::orderType)).toString();
            if (t.orderType == QLatin1String("DineIn"))
                t.orderTypeLabel = QStringLiteral("Dine-In");
            else if (t.orderType == QLatin1String("TakeAway"))
                t.orderTypeLabel = QStringLiteral("Take Away");
            else if (t.orderType == QLatin1String("HomeDelivery"))
                t.orderTypeLabel = QStringLiteral("Delivery");
            else
                t.orderTypeLabel = t.orderType;
            t.displayCustomer = row.value(n(Orders::customerName)).toString();
            t.displayToken = row.value(n(Orders::tokenNumber)).toString();
            out.push_back(std::move(t));
        }
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

DbResult<MoveLineOutcome> CartLineRepository::moveLineIn(SqliteConnection& c, const QString& sourceOrderId, qint64 itemId,
                                                         const QString& targetOrderId, const QString& newLocalItemId,
                                                         const QString& now)
{
    auto rows = c.query(kLineOfOrderSql + QStringLiteral(" AND ") + kLiveLine,
                        {itemId, sourceOrderId});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return cartLineFailure(QStringLiteral("The line is no longer in the order"));
    const DbRow& line = rows->front();
    // The copy keeps every column of the line but its identity, its kitchen state and its
    // times; it counts as placed in the target at once.
    DbValues copy;
    for (const auto& [column, value] : line.cells()) {
        if (column == QLatin1String(Items::itemId))
            continue;
        copy.set(column, value);
    }
    copy.set(n(Items::orderId), targetOrderId);
    copy.set(n(Items::localItemId), newLocalItemId);
    copy.set(n(Items::createdAt), now);
    copy.set(n(Items::modifiedAt), now);
    copy.set(n(Items::itemSequenceNo), qint64(0));
    copy.set(n(Items::punchAt), now);
    copy.set(n(Items::orderItemStatus), QStringLiteral("Accepted"));
    copy.set(n(Items::deleteFlag), QStringLiteral("false"));
    for (const char* cleared : {Items::isKotPrint, Items::isKotSend, Items::itemBumped})
        copy.set(n(cleared), QString());
    if (line.value(n(Items::miscellaneousItem)).isNull())
        copy.set(n(Items::miscellaneousItem), QStringLiteral("false"));
    auto newItemId = c.insert(n(Items::table), copy);
    if (!newItemId)
        return newItemId.error();
    qDebug().noquote() << "[MOVE_ITEM] Inserted item into target order" << targetOrderId << ", newItemId=" << *newItemId;
    auto options = c.query(kOptionCellsSql, {itemId});
    if (!options)
        return options.error();
    for (const DbRow& row : *options)
        TABRUNE_DB_TRY(c.insert(n(Options::table),
                                DbValues({{n(Options::itemId), *newItemId},
                                          {n(Options::localItemId), newLocalItemId},
                                          {n(Options::optionItems), row.value(n(Options::optionItems))}})));
    auto taxes = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3").arg(n(ItemTaxes::table), n(ItemTaxes::itemId), n(ItemTaxes::taxId)), {itemId});
    if (!taxes)
        return taxes.error();
    for (const DbRow& row : *taxes) {
        TABRUNE_DB_TRY(c.insert(n(ItemTaxes::table),
                                DbValues({{n(ItemTaxes::itemId), *newItemId},
                                          {n(ItemTaxes::localItemId), newLocalItemId},
                                          {n(ItemTaxes::taxUuid), row.value(n(ItemTaxes::taxUuid))},
                                          {n(ItemTaxes::taxTitle), row.value(n(ItemTaxes::taxTitle))},
                                          {n(ItemTaxes::taxDescription), row.value(n(ItemTaxes::taxDescription))},
                                          {n(ItemTaxes::taxPercentage), row.value(n(ItemTaxes::taxPercentage))},
                                          {n(ItemTaxes::taxAmount), row.value(n(ItemTaxes::taxAmount))},
                                          {n(ItemTaxes::taxDiscountAmount),
                                           row.value(n(ItemTaxes::taxDiscountAmount))}})));
    }
    qDebug().noquote() << "[MOVE_ITEM] Copied" << options->size() << "customizations," << taxes->size()
                       << "tax records";
    TABRUNE_DB_TRY(stampOrderTimes(c, targetOrderId, now));

    MoveLineOutcome outcome;
    outcome.newItemId = *newItemId;
    if (isPlacedLineRow(line)) {
        const bool wasSent = isTrueFlag(line.value(n(Items::isKotSend)));
        TABRUNE_DB_TRY(c.update(n(Items::table),
                                DbValues({{n(Items::deleteFlag), QStringLiteral("true")},
                                          {n(Items::isKotPrint), QStringLiteral("false")},
                                          {n(Items::isKotSend), wasSent ? QStringLiteral("false") : QStringLiteral("true")},
                                          {n(Items::modifiedAt), now}}),
                                kLineById, {itemId}));
        TABRUNE_DB_TRY(c.remove(n(ItemTaxes::table), kTaxByLine, {itemId}));
        TABRUNE_DB_TRY(c.update(n(Orders::table), DbValues({{n(Orders::isDeletedKotItem), QStringLiteral("true")}}),
                                kOrderById, {sourceOrderId}));
        outcome.voidedInSource = true;
    } else {
        TABRUNE_DB_TRY(c.remove(n(Options::table), kOptionByLine, {itemId}));
        TABRUNE_DB_TRY(c.remove(n(ItemTaxes::table), kTaxByLine, {itemId}));
        TABRUNE_DB_TRY(OrderEntryRepository::deleteRecordRegistration(c, itemId));
    }
    return outcome;
}

QCoro::Task<DbResult<MoveLineOutcome>> CartLineRepository::moveLine(QString sourceOrderId, qint64 itemId, QString targetOrderId,
                                                               QString newLocalItemId, QString now)
{
    auto job = [&](SqliteConnection& c) -> DbResult<MoveLineOutcome> {
        if (targetOrderId == sourceOrderId)
            return cartLineFailure(QStringLiteral("A line cannot move into its own order"));
        auto target = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(n(Orders::orderStatus), n(Orders::table), n(Orders::orderId)), {targetOrderId});
        if (!target)
            return target.error();
        if (target->empty() || isClosedOrderStatus(target->front().value(n(Orders::orderStatus)).toString()))
            return cartLineFailure(QStringLiteral("The chosen order is no longer open"));
        auto outcome = moveLineIn(c, sourceOrderId, itemId, targetOrderId, newLocalItemId, now);
        if (!outcome)
            return outcome.error();
        // Both orders' totals and tax rows follow their lines.
        TABRUNE_DB_TRY(storeOrderTotalsIn(c, sourceOrderId));
        TABRUNE_DB_TRY(storeOrderTotalsIn(c, targetOrderId));
        TABRUNE_DB_TRY(stampOrderTimes(c, sourceOrderId, now));
        TABRUNE_DB_TRY(rebuildOrderTaxesIn(c, sourceOrderId));
        TABRUNE_DB_TRY(rebuildOrderTaxesIn(c, targetOrderId));
        // The back office must hear of both orders, whatever happens to the till next.
        TABRUNE_DB_TRY(OrderOutboxRepository::holdForUpload(c, sourceOrderId));
        TABRUNE_DB_TRY(OrderOutboxRepository::holdForUpload(c, targetOrderId));
        qDebug().noquote() << "[MOVE_ITEM] Voided/deleted item from source order" << sourceOrderId;
        return *outcome;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

namespace {

DbError mergeRefusal(const QString& message) { return DbError{kMergeRefused, message}; }

const QString kPaidOrdersSql =
    QStringLiteral("SELECT %1 FROM %2 WHERE (%3 = 'Success' OR %4 = 'Account') GROUP BY %1 HAVING SUM(IFNULL(%5, 0)) > 0")
        .arg(n(db::OrderBillSettlement::orderId), n(db::OrderBillSettlement::table), n(db::OrderBillSettlement::paymentStatus),
             n(db::OrderBillSettlement::settlementType), n(db::OrderBillSettlement::amount));

const QString kOrderPaidSql =
    QStringLiteral("SELECT SUM(IFNULL(%1, 0)) AS paid FROM %2 WHERE %3 = ? AND (%4 = 'Success' OR %5 = 'Account') "
                   "HAVING SUM(IFNULL(%1, 0)) > 0")
        .arg(n(db::OrderBillSettlement::amount), n(db::OrderBillSettlement::table), n(db::OrderBillSettlement::orderId),
             n(db::OrderBillSettlement::paymentStatus), n(db::OrderBillSettlement::settlementType));

// Why `orderId` cannot take part in a merge now, or empty when it can.
DbResult<QString> mergeRefusalOf(SqliteConnection& c, const QString& orderId, bool isTarget)
{
    auto row = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(n(Orders::orderStatus), n(Orders::table), n(Orders::orderId)),
                       {orderId});
    if (!row)
        return row.error();
    if (row->empty() || isClosedOrderStatus(row->front().value(n(Orders::orderStatus)).toString()))
        return isTarget ? QStringLiteral("The chosen order is no longer open") : QStringLiteral("This order is no longer open");
    auto paid = c.query(kOrderPaidSql, {orderId});
    if (!paid)
        return paid.error();
    if (!paid->empty())
        return QStringLiteral("An order that has taken payment can't be merged");
    return QString();
}

}  // namespace

QCoro::Task<DbResult<MergeOutcome>> CartLineRepository::mergeLines(MergeRequest request)
{
    auto job = [request](SqliteConnection& c) -> DbResult<MergeOutcome> {
        if (request.sourceOrderId.isEmpty() || request.targetOrderId.isEmpty())
            return mergeRefusal(QStringLiteral("Select an order to merge into"));
        if (request.sourceOrderId == request.targetOrderId)
            return mergeRefusal(QStringLiteral("An order cannot be merged into itself"));
        if (request.itemIds.isEmpty())
            return mergeRefusal(QStringLiteral("Move at least one item"));
        if (request.newLocalItemIds.size() != request.itemIds.size())
            return mergeRefusal(QStringLiteral("Every moved line needs a new id"));
        for (const bool target : {false, true}) {
            auto refusal = mergeRefusalOf(c, target ? request.targetOrderId : request.sourceOrderId, target);
            if (!refusal)
                return refusal.error();
            if (!refusal->isEmpty())
                return mergeRefusal(*refusal);
        }
        const QString now = QString::number(request.mergeTime);
        MergeOutcome outcome;
        for (qsizetype i = 0; i < request.itemIds.size(); ++i) {
            auto moved = moveLineIn(c, request.sourceOrderId, request.itemIds[i], request.targetOrderId,
                                    request.newLocalItemIds[i], now);
            if (!moved) {
                // A line another till took meanwhile: nothing of this merge is kept.
                if (moved.error().message == QLatin1String("The line is no longer in the order"))
                    return mergeRefusal(QStringLiteral("An item of this order changed meanwhile. Nothing was merged."));
                return moved.error();
            }
            ++outcome.moved;
            outcome.voidedInSource = outcome.voidedInSource || moved->voidedInSource;
        }
        TABRUNE_DB_TRY(storeOrderTotalsIn(c, request.targetOrderId));
        TABRUNE_DB_TRY(storeOrderTotalsIn(c, request.sourceOrderId));
        TABRUNE_DB_TRY(rebuildOrderTaxesIn(c, request.targetOrderId));
        TABRUNE_DB_TRY(rebuildOrderTaxesIn(c, request.sourceOrderId));
        TABRUNE_DB_TRY(stampOrderTimes(c, request.sourceOrderId, now));
        auto left = c.query(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE %2 = ? AND ").arg(n(Items::table), n(Items::orderId)) + kLiveLine,
                            {request.sourceOrderId});
        if (!left)
            return left.error();
        outcome.sourceEmptied = left->empty() || left->front().value(QStringLiteral("n")).toString().toInt() == 0;
        qDebug().noquote() << "[MERGE] moved" << outcome.moved << "line(s) from" << request.sourceOrderId << "into"
                           << request.targetOrderId << (outcome.sourceEmptied ? "(source emptied)" : "");
        return outcome;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<QSet<QString>>> CartLineRepository::paidOrderIds()
{
    auto job = [](SqliteConnection& c) -> DbResult<QSet<QString>> {
        auto rows = c.query(kPaidOrdersSql, {});
        if (!rows)
            return rows.error();
        QSet<QString> ids;
        for (const DbRow& row : *rows) {
            const QString id = row.value(n(db::OrderBillSettlement::orderId)).toString();
            if (!id.isEmpty())
                ids.insert(id);
        }
        return ids;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<DbRows>> CartLineRepository::otherOpenOrders(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) -> DbResult<DbRows> {
        return c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 != ? AND %3 NOT IN "
                                      "('Delivered','CancelByAdmin','CancelByRestaurant','CancelByCustomer','CancelByPos') "
                                      "ORDER BY %4 DESC")
                           .arg(n(Orders::table), n(Orders::orderId), n(Orders::orderStatus), n(Orders::createdAt)),
                       {orderId});
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<DbRows>> CartLineRepository::lineTaxRows(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) -> DbResult<DbRows> {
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
        return c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND ").arg(n(Items::table), n(Items::orderId)) + kLiveLine
                           + QStringLiteral(" ORDER BY %1").arg(n(Items::itemId)),
                       {orderId});
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> CartLineRepository::updateTabInfo(QString orderId, TabInfoValues values, QString modifiedAt)
{
    auto job = [=](SqliteConnection& c) -> DbResult<qint64> {
        return c.update(n(Orders::table),
                        DbValues({{n(Orders::modifiedAt), modifiedAt},
                                  {n(Orders::cookingInstruction), values.cookingInstruction},
                                  {n(Orders::covers), values.covers},
                                  {n(Orders::tableInstruction), values.tableInstruction},
                                  {n(Orders::customerName), values.customerName},
                                  {n(Orders::mobileNumber), values.mobileNumber}}),
                        kOrderById, {orderId});
    };
    co_return DbStatus(co_await runJob(helper_, std::move(job)));
}

DbStatus CartLineRepository::storeOrderTotalsIn(SqliteConnection& c, const QString& orderId)
{
    auto lines = c.query(kLineAmountsSql, {orderId});
    if (!lines)
        return lines.error();
    std::vector<money::LineAmounts> amounts;
    amounts.reserve(lines->size());
    for (const DbRow& row : *lines)
        amounts.push_back(money::LineAmounts{numberOf(row.value(QStringLiteral("amount")), 0.0),
                                             numberOf(row.value(QStringLiteral("surcharge")), 0.0),
                                             numberOf(row.value(QStringLiteral("tax")), 0.0), false});
    const money::OrderTotals totals = money::orderTotalsOf(amounts);
    return c.update(n(Orders::table),
                    DbValues({{n(Orders::orderSubTotal), totals.itemTotal()},
                              {n(Orders::orderTaxTotal), totals.taxTotal()},
                              {n(Orders::orderSurchargeAmount), totals.surchargeTotal()},
                              {n(Orders::orderTotal), totals.billTotal()},
                              {n(Orders::modifiedAt), QString::number(Clock::instance().nowMs())}}),
                    kOrderById, {orderId});
}

DbResult<QString> CartLineRepository::lineTaxUuidsIn(SqliteConnection& c, qint64 itemId)
{
    auto rows = c.query(kLineTaxUuidsSql, {itemId});
    if (!rows)
        return rows.error();
    QStringList uuids;
    for (const DbRow& row : *rows)
        uuids << row.value(n(ItemTaxes::taxUuid)).toString();
    return uuids.join(QStringLiteral(", "));
}

// ---- the cart's line edits ----

QCoro::Task<DbResult<std::optional<std::pair<DbRow, DbRows>>>> CartLineRepository::miscLine(QString localItemId)
{
    using Found = std::optional<std::pair<DbRow, DbRows>>;
    auto job = [localItemId](SqliteConnection& c) -> DbResult<Found> {
        auto rows = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3 = 'true'")
                                .arg(n(Items::table), n(Items::localItemId), n(Items::miscellaneousItem)),
                            {localItemId});
        if (!rows)
            return rows.error();
        if (rows->empty())
            return Found();
        auto taxes = c.query(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = ?")
                                 .arg(n(ItemTaxes::taxUuid), n(ItemTaxes::taxTitle), n(ItemTaxes::taxDescription),
                                      n(ItemTaxes::taxPercentage), n(ItemTaxes::table), n(ItemTaxes::itemId)),
                             {rows->front().value(n(Items::itemId))});
        // A line whose taxes cannot be read is edited without them.
        return Found(std::pair<DbRow, DbRows>(rows->front(), taxes ? *taxes : DbRows()));
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> CartLineRepository::deleteUnplacedLine(QString orderId, qint64 itemId,
                                                             std::function<bool(const DbRow&)> isPlaced,
                                                             QString placedRefusal)
{
    auto job = [orderId, itemId, isPlaced, placedRefusal](SqliteConnection& c) -> DbStatus {
        // The line may have been placed meanwhile by another writer: then it stays.
        auto placed = c.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                                  .arg(n(Items::itemSequenceNo), n(Items::punchAt), n(Items::table), n(Items::itemId)),
                              {itemId});
        if (!placed)
            return placed.error();
        if (placed->empty())
            return {};
        if (isPlaced(placed->front()))
            return DbError{0, placedRefusal};
        TABRUNE_DB_TRY(c.remove(n(ItemTaxes::table), kTaxByLine, {itemId}));
        TABRUNE_DB_TRY(c.remove(n(Options::table), kOptionByLine, {itemId}));
        TABRUNE_DB_TRY(OrderEntryRepository::deleteRecordRegistration(c, itemId));
        return storeOrderTotalsIn(c, orderId);
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbStatus> CartLineRepository::voidPlacedLine(QString orderId, QString localItemId, qint64 itemId, QString now)
{
    auto job = [orderId, localItemId, itemId, now](SqliteConnection& c) -> DbStatus {
        TABRUNE_DB_TRY(OrderEntryRepository::markItemAsDeleted(c, localItemId, orderId, now));
        TABRUNE_DB_TRY(c.remove(n(ItemTaxes::table), kTaxByLine, {itemId}));
        TABRUNE_DB_TRY(OrderEntryRepository::markOrderKOTAsDeleted(c, orderId));
        // The back office must hear of the void, whatever happens to the till next.
        TABRUNE_DB_TRY(OrderOutboxRepository::holdForUpload(c, orderId));
        return storeOrderTotalsIn(c, orderId);
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbStatus> CartLineRepository::removeLines(QList<qint64> itemIds, std::function<DbStatus(SqliteConnection&)> after)
{
    auto job = [itemIds, after](SqliteConnection& c) -> DbStatus {
        for (qint64 itemId : itemIds) {
            TABRUNE_DB_TRY(c.remove(n(Options::table), kOptionByLine, {itemId}));
            TABRUNE_DB_TRY(c.remove(n(ItemTaxes::table), kTaxByLine, {itemId}));
            TABRUNE_DB_TRY(OrderEntryRepository::deleteRecordRegistration(c, itemId));
        }
        return after ? after(c) : DbStatus{};
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<CartRows>> CartLineRepository::cartRows(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) -> DbResult<CartRows> {
        CartRows out;
        auto lines = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3")
                                 .arg(n(Items::table), n(Items::orderId), n(Items::itemId)),
                             {orderId});
        if (!lines)
            return lines.error();
        out.lines = std::move(*lines);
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
        if (!sno->empty() && !sno->front().value(n(Orders::sno)).isNull())
            out.sno = sno->front().value(n(Orders::sno)).toInt(0);
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<DbRows>> CartLineRepository::linePlacedStates(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) -> DbResult<DbRows> {
        return c.query(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ?")
                           .arg(n(Items::itemSequenceNo), n(Items::punchAt), n(Items::deleteFlag), n(Items::table),
                                n(Items::orderId)),
                       {orderId});
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> CartLineRepository::stampUnpunchedLines(QString orderId, PunchStamp how)
{
    auto job = [orderId, how](SqliteConnection& c) -> DbResult<qint64> {
        if (how.requireOrder) {
            auto exists = c.query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(n(Orders::table), n(Orders::orderId)),
                                  {orderId});
            if (!exists)
                return exists.error();
            if (exists->empty())
                return DbError{0, QStringLiteral("The order has no stored row")};
        }
        qint64 stamp = how.now;
        if (how.keepFirstPunch) {
            auto rows = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                                    .arg(n(Items::punchAt), n(Items::table), n(Items::orderId), n(Items::itemId)),
                                {orderId});
            if (!rows)
                return rows.error();
            for (const DbRow& row : *rows) {
                bool ok = false;
                const qint64 v = row.value(n(Items::punchAt)).toString().toLongLong(&ok);
                if (ok && v > 0) {
                    stamp = v;
                    break;
                }
            }
        }
        TABRUNE_DB_TRY(c.update(n(Items::table), DbValues({{n(Items::punchAt), QString::number(stamp)}}),
                                QStringLiteral("%1 = ? AND %2 IS NOT NULL %4AND (%3 IS NULL OR TRIM(%3) = '' OR %3 = '0')")
                                    .arg(n(Items::orderId), n(Items::localItemId), n(Items::punchAt),
                                         how.skipBlankLineIds ? QStringLiteral("AND %1 != '' ").arg(n(Items::localItemId))
                                                              : QString()),
                                {orderId}));
        if (how.storeTotals)
            TABRUNE_DB_TRY(storeOrderTotalsIn(c, orderId));
        return stamp;
    };
    co_return co_await runTransaction(helper_, std::move(job));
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
        return std::optional<DbValue>(rows->front().value(n(Items::printerId)));
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
