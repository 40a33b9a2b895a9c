#include "features/item_entry/cart_line_store.h"

#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_store_support.h"
#include "domain/entities/money/decimal_rounding.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace tabrune::item_entry {

namespace Items = db::OrderItemTable;
namespace Orders = db::OrderTable;
namespace ItemTaxes = db::ItemTaxTable;
namespace OrderTaxes = db::OrderTaxTable;
namespace Options = db::ItemCustomizationTable;

using data::isTrueFlag;
using data::numberOf;
using data::OrderEntryRepository;
using data::runJob;
using data::runTransaction;
using data::wholeOf;
using OJson = nlohmann::ordered_json;

namespace {

QString col(const char* name) { return QString::fromLatin1(name); }

double twoPlaces(double value) { return centRound(value); }

DbError failure(const QString& message) { return DbError{1, message}; }

// An option row as stored in optionItems: every column kept, "price" as a number.
OJson optionJson(const DbRow& row)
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

QString optionItemsText(const std::vector<DbRow>& options)
{
    OJson list = OJson::array();
    for (const DbRow& row : options)
        list.push_back(optionJson(row));
    return QString::fromStdString(list.dump());
}

// The stored options of a line's option rows, decoded; rows that do not read as lists count as
// no options.
std::vector<OJson> decodeOptionItems(const DbRows& rows)
{
    std::vector<OJson> out;
    for (const DbRow& row : rows) {
        const QByteArray text = row.value(col(Options::optionItems)).toString().toUtf8();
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

QString jsonText(const OJson& v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_null())
        return {};
    return QString::fromStdString(v.dump());
}

// The key an option is compared by: its id, else its uuid, else its title.
QString optionKeyOfJson(const OJson& v)
{
    if (!v.is_object())
        return {};
    for (const char* key : {"id", "uuid"}) {
        if (v.contains(key)) {
            const QString text = jsonText(v.at(key));
            if (!text.isEmpty())
                return QString::fromLatin1(key) + QLatin1Char(':') + text;
        }
    }
    return v.contains("title") ? QStringLiteral("title:") + jsonText(v.at("title")) : QString();
}

QString optionKeyOfRow(const DbRow& row)
{
    return optionKeyOfJson(optionJson(row));
}

DbResult<std::vector<LineTax>> readTaxes(SqliteConnection& c, const QStringList& uuids)
{
    std::vector<LineTax> taxes;
    for (const QString& uuid : uuids) {
        auto found = c.query(QStringLiteral("SELECT uuid, taxTitle, taxDescription, taxPercentage FROM taxDetails "
                                            "WHERE uuid = ? LIMIT 1"),
                             {uuid});
        if (!found)
            return found.error();
        if (found->empty()) {
            qDebug().noquote() << "⚠ Tax detail not found for UUID:" << uuid;
            continue;
        }
        const DbRow& row = found->front();
        taxes.push_back(LineTax{uuid, row.value(QStringLiteral("taxTitle")).toString(),
                                row.value(QStringLiteral("taxDescription")).toString(),
                                numberOf(row.value(QStringLiteral("taxPercentage")), 0.0)});
    }
    return taxes;
}

DbStatus stampOrder(SqliteConnection& c, const QString& orderId, const QString& now)
{
    TABRUNE_DB_TRY(c.update(col(Orders::table), DbValues({{col(Orders::modifiedAt), now}}),
                            QStringLiteral("orderId = ?"), {orderId}));
    TABRUNE_DB_TRY(c.execute(QStringLiteral("UPDATE OrderTable SET createdAt = ? WHERE orderId = ? AND "
                                            "(createdAt IS NULL OR createdAt = '')"),
                             {now, orderId}));
    return {};
}

bool isPlacedRow(const DbRow& row)
{
    return wholeOf(row.value(col(Items::itemSequenceNo)), 0) != 0 || wholeOf(row.value(col(Items::punchAt)), 0) >= 1;
}

// The amount a line added to its order's sub-total: its gross amount for all units. With
// prices that include tax the stored total is that amount; otherwise the stored base is.
double storedLineAmount(const DbRow& line, bool inclusive)
{
    const double percentage = numberOf(line.value(col(Items::aggregateTaxPercentage)), 0.0);
    if (inclusive && percentage > 0)
        return numberOf(line.value(col(Items::itemTotalPrice)), 0.0);
    return numberOf(line.value(col(Items::itemPrice)), 0.0);
}

DbStatus writeOptionRow(SqliteConnection& c, qint64 itemId, const QString& localItemId, const std::vector<DbRow>& options)
{
    return c.insert(col(Options::table), DbValues({{col(Options::itemId), itemId},
                                                    {col(Options::localItemId), localItemId},
                                                    {col(Options::optionItems), optionItemsText(options)}}));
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

DbStatus LineTaxSplitWriter::writeLineTax(SqliteConnection& connection, const cartport::LineTaxRequest& request)
{
    return CartLineStore::priceLineIn(connection, request.orderId, request.localItemId, request.taxUuids, request.itemId,
                                      request.grossAmount, request.aggregateTaxPercentage, request.pricesIncludeTax);
}


// ---- inside a transaction ----

DbResult<LineTaxSplit> CartLineStore::priceLineIn(SqliteConnection& c, const QString& orderId, const QString& localItemId,
                                                  const QString& taxUuids, qint64 itemId, double amount,
                                                  double percentage, bool inclusive)
{
    auto taxes = readTaxes(c, taxUuidList(taxUuids));
    if (!taxes)
        return taxes.error();
    LineTaxSplit split = splitLineTax(amount, percentage, inclusive, *taxes);
    auto priced = c.update(col(Items::table),
                           DbValues({{col(Items::itemPrice), split.base}, {col(Items::itemTotalPrice), split.total}}),
                           QStringLiteral("orderId = ? AND localItemId = ?"), {orderId, localItemId});
    if (!priced)
        return priced.error();
    if (*priced == 0)
        return failure(QStringLiteral("The line to price is not in order ") + orderId);
    TABRUNE_DB_TRY(c.remove(col(ItemTaxes::table), QStringLiteral("itemId = ?"), {itemId}));
    for (const TaxShare& share : split.shares) {
        TABRUNE_DB_TRY(c.insert(col(ItemTaxes::table),
                                DbValues({{col(ItemTaxes::itemId), itemId},
                                          {col(ItemTaxes::localItemId), localItemId},
                                          {col(ItemTaxes::taxUuid), share.tax.uuid},
                                          {col(ItemTaxes::taxTitle), share.tax.title},
                                          {col(ItemTaxes::taxDescription), share.tax.description},
                                          {col(ItemTaxes::taxPercentage), share.tax.percentage},
                                          {col(ItemTaxes::taxAmount), share.amount},
                                          {col(ItemTaxes::taxDiscountAmount), 0.0}})));
    }
    TABRUNE_DB_TRY(rebuildOrderTaxesIn(c, orderId));
    return split;
}

DbStatus CartLineStore::rebuildOrderTaxesIn(SqliteConnection& c, const QString& orderId)
{
    auto sums = c.query(QStringLiteral(
                            "SELECT t.taxUuid AS taxUuid, MIN(t.taxId) AS firstId, MAX(t.taxTitle) AS taxTitle, "
                            "MAX(t.taxDescription) AS taxDescription, MAX(t.taxPercentage) AS taxPercentage, "
                            "SUM(t.taxAmount) AS taxAmount, SUM(COALESCE(t.taxDiscountAmount, 0)) AS taxDiscountAmount "
                            "FROM ItemTaxTable t JOIN OrderItemTable i ON i.itemId = t.itemId "
                            "WHERE i.orderId = ? AND COALESCE(i.deleteFlag, '') != 'true' "
                            "GROUP BY t.taxUuid ORDER BY firstId"),
                        {orderId});
    if (!sums)
        return sums.error();
    TABRUNE_DB_TRY(c.remove(col(OrderTaxes::table), QStringLiteral("orderId = ?"), {orderId}));
    for (const DbRow& row : *sums) {
        TABRUNE_DB_TRY(c.insert(
            col(OrderTaxes::table),
            DbValues({{col(OrderTaxes::orderId), orderId},
                      {col(OrderTaxes::taxUuid), row.value(QStringLiteral("taxUuid"))},
                      {col(OrderTaxes::taxTitle), row.value(QStringLiteral("taxTitle")).toString()},
                      {col(OrderTaxes::taxDescription), row.value(QStringLiteral("taxDescription")).toString()},
                      {col(OrderTaxes::taxPercentage),
                       QString::number(numberOf(row.value(QStringLiteral("taxPercentage")), 0.0), 'f', 1)},
                      {col(OrderTaxes::taxAmount), centRound(numberOf(row.value(QStringLiteral("taxAmount")), 0.0))},
                      {col(OrderTaxes::taxDiscountAmount),
                       centRound(numberOf(row.value(QStringLiteral("taxDiscountAmount")), 0.0))}})));
    }
    return {};
}

DbResult<std::optional<DbRow>> CartLineStore::findEqualLineIn(SqliteConnection& c, const AddLineRequest& add)
{
    const NewOrderLine& line = add.line;
    if (line.orderId.isEmpty() || line.itemUuid.isEmpty())
        return std::optional<DbRow>();
    auto candidates = c.query(QStringLiteral("SELECT * FROM OrderItemTable WHERE orderId = ? AND itemUuid = ? AND "
                                             "COALESCE(deleteFlag, '') != 'true' ORDER BY itemId ASC"),
                              {line.orderId, line.itemUuid});
    if (!candidates)
        return candidates.error();
    QStringList wantedIngredients;
    for (const QString& name : add.removedIngredients)
        if (!name.trimmed().isEmpty())
            wantedIngredients << name.trimmed();
    wantedIngredients.sort();
    QStringList wantedOptions;
    for (const DbRow& option : add.chosenOptions)
        wantedOptions << optionKeyOfRow(option);
    wantedOptions.sort();
    const QString wantedVariationUuid = line.variation ? line.variation->itemVariationUuid : QString();
    const QString wantedVariationTitle = line.variation ? line.variation->variationTitle : QString();
    for (const DbRow& row : *candidates) {
        if (isPlacedRow(row) || isTrueFlag(row.value(col(Items::miscellaneousItem))))
            continue;
        if (row.value(col(Items::itemSpecialInstruction)).toString().trimmed() != line.itemSpecialInstruction.trimmed())
            continue;
        if (isTrueFlag(row.value(col(Items::pack))) != line.pack)
            continue;
        if (row.value(col(Items::itemServeType)).toString() != line.itemServeType)
            continue;
        QStringList storedIngredients = ingredientNames(row.value(col(Items::removeItemIngredientList)).toString());
        storedIngredients.sort();
        if (storedIngredients != wantedIngredients)
            continue;
        const QString storedVariationTitle = row.value(col(Items::variationTitle)).toString();
        const QString storedVariationUuid =
            storedVariationTitle.isEmpty() ? QString() : row.value(col(Items::itemVariationUuid)).toString();
        if (storedVariationUuid != wantedVariationUuid || storedVariationTitle != wantedVariationTitle)
            continue;
        auto optionRows = c.query(QStringLiteral("SELECT optionItems FROM ItemCustomizationTable WHERE itemId = ?"),
                                  {row.value(col(Items::itemId))});
        if (!optionRows)
            return optionRows.error();
        QStringList storedOptions;
        for (const OJson& option : decodeOptionItems(*optionRows))
            storedOptions << optionKeyOfJson(option);
        storedOptions.sort();
        if (storedOptions != wantedOptions)
            continue;
        return std::optional<DbRow>(row);
    }
    return std::optional<DbRow>();
}

// ---- single operations ----

QCoro::Task<DbResult<LineTaxSplit>> CartLineStore::insertItemTax(QString orderId, QString localItemId, QString taxUuids,
                                                                 qint64 itemId, double amount, double percentage,
                                                                 bool inclusive)
{
    auto job = [=](SqliteConnection& c) {
        return priceLineIn(c, orderId, localItemId, taxUuids, itemId, amount, percentage, inclusive);
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbStatus> CartLineStore::deleteItemTaxByItemId(qint64 itemId)
{
    auto job = [itemId](SqliteConnection& c) -> DbStatus {
        auto order = c.scalar(QStringLiteral("SELECT orderId FROM OrderItemTable WHERE itemId = ?"), {itemId});
        if (!order)
            return order.error();
        auto deleted = c.remove(col(ItemTaxes::table), QStringLiteral("itemId = ?"), {itemId});
        if (!deleted)
            return deleted.error();
        qDebug().noquote() << "Deleted" << *deleted << "tax rows of itemId" << itemId;
        if (!order->isNull())
            return rebuildOrderTaxesIn(c, order->toString());
        return {};
    };
    DbStatus status = co_await runTransaction(helper_, std::move(job));
    if (!status)
        AppErrors::report(status.error().message, {},
                          QStringLiteral("update_item_dialog.deleteTaxRecords(itemId=%1)").arg(itemId),
                          ErrorSeverity::recoverable);
    co_return status;
}

QCoro::Task<DbResult<QString>> CartLineStore::getTaxUuidsByItemId(qint64 itemId)
{
    auto job = [itemId](SqliteConnection& c) -> DbResult<QString> {
        auto rows = c.query(QStringLiteral("SELECT taxUuid FROM ItemTaxTable WHERE itemId = ? ORDER BY taxId"), {itemId});
        if (!rows)
            return rows.error();
        QStringList uuids;
        for (const DbRow& row : *rows)
            uuids << row.value(QStringLiteral("taxUuid")).toString();
        return uuids.join(QStringLiteral(", "));
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> CartLineStore::insertItemCustomization(qint64 itemId, QString localItemId,
                                                                     std::vector<DbRow> options)
{
    auto job = [=](SqliteConnection& c) -> DbResult<qint64> {
        return c.insert(col(Options::table), DbValues({{col(Options::itemId), itemId},
                                                        {col(Options::localItemId), localItemId},
                                                        {col(Options::optionItems), optionItemsText(options)}}));
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> CartLineStore::replaceItemCustomization(qint64 itemId, QString localItemId, std::vector<DbRow> options)
{
    auto job = [=](SqliteConnection& c) -> DbStatus {
        TABRUNE_DB_TRY(c.remove(col(Options::table), QStringLiteral("itemId = ?"), {itemId}));
        if (!options.empty())
            return writeOptionRow(c, itemId, localItemId, options);
        return {};
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> CartLineStore::updateItemCustomization(qint64 itemId, std::vector<DbRow> options)
{
    auto job = [=](SqliteConnection& c) -> DbResult<qint64> {
        return c.update(col(Options::table), DbValues({{col(Options::optionItems), optionItemsText(options)}}),
                        QStringLiteral("itemId = ?"), {itemId});
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> CartLineStore::updateItemSurchargeAmount(qint64 itemId, QString orderId, double surcharge)
{
    auto job = [=](SqliteConnection& c) -> DbResult<qint64> {
        return c.update(col(Items::table), DbValues({{col(Items::itemSurchargeAmount), surcharge}}),
                        QStringLiteral("orderId = ? AND itemId = ?"), {orderId, itemId});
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

QCoro::Task<DbStatus> CartLineStore::updateOrderItem(qint64 itemId, QString note, QString modifiedAt, bool pack,
                                                     qint64 quantity)
{
    auto job = [=](SqliteConnection& c) -> DbResult<qint64> {
        return c.update(col(Items::table),
                        DbValues({{col(Items::quantity), quantity},
                                  {col(Items::itemSpecialInstruction), note},
                                  {col(Items::pack), pack ? QStringLiteral("true") : QStringLiteral("false")},
                                  {col(Items::modifiedAt), modifiedAt}}),
                        QStringLiteral("itemId = ?"), {itemId});
    };
    co_return DbStatus(co_await runJob(helper_, std::move(job)));
}

QCoro::Task<DbStatus> CartLineStore::updateOrderSubTotal(QString orderId, double oldAmount, double newAmount)
{
    auto job = [=](SqliteConnection& c) -> DbResult<qint64> {
        return c.execute(QStringLiteral("UPDATE OrderTable SET orderSubTotal = COALESCE(orderSubTotal, 0) + ? "
                                        "WHERE orderId = ?"),
                         {newAmount - oldAmount, orderId});
    };
    co_return DbStatus(co_await runJob(helper_, std::move(job)));
}

QCoro::Task<DbStatus> CartLineStore::updateOrderTotal(qint64 itemId, QString orderId, double amount)
{
    auto job = [=](SqliteConnection& c) -> DbStatus {
        auto total = c.query(QStringLiteral("SELECT orderTotal FROM OrderTable WHERE orderId = ?"), {orderId});
        if (!total)
            return total.error();
        if (total->empty()) {
            qDebug().noquote() << "Order with orderId" << orderId << "not found";
            return {};
        }
        auto taxes = c.scalar(QStringLiteral("SELECT COALESCE(SUM(taxAmount), 0) FROM ItemTaxTable WHERE itemId = ?"),
                              {itemId});
        if (!taxes)
            return taxes.error();
        const double next = twoPlaces(numberOf(total->front().value(col(Orders::orderTotal)), 0.0) - amount -
                                      numberOf(*taxes, 0.0));
        return c.update(col(Orders::table), DbValues({{col(Orders::orderTotal), next}}), QStringLiteral("orderId = ?"),
                        {orderId});
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbStatus> CartLineStore::deleteItemByItemId(qint64 itemId)
{
    auto job = [itemId](SqliteConnection& c) -> DbStatus {
        auto order = c.scalar(QStringLiteral("SELECT orderId FROM OrderItemTable WHERE itemId = ?"), {itemId});
        if (!order)
            return order.error();
        TABRUNE_DB_TRY(c.remove(col(Options::table), QStringLiteral("itemId = ?"), {itemId}));
        TABRUNE_DB_TRY(c.remove(col(ItemTaxes::table), QStringLiteral("itemId = ?"), {itemId}));
        auto deleted = c.remove(col(Items::table), QStringLiteral("itemId = ?"), {itemId});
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

QCoro::Task<DbResult<std::optional<DbRow>>> CartLineStore::getItemDetailsByUuid(QString itemUuid)
{
    auto job = [itemUuid](SqliteConnection& c) -> DbResult<std::optional<DbRow>> {
        auto rows = c.query(QStringLiteral("SELECT * FROM itemTable WHERE uuid = ? LIMIT 1"), {itemUuid});
        if (!rows)
            return rows.error();
        if (rows->empty()) {
            qDebug().noquote() << "No item found with itemUuid:" << itemUuid;
            return std::optional<DbRow>();
        }
        return std::optional<DbRow>(rows->front());
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<DbRow>>> CartLineStore::getItemUuidById(qint64 itemId)
{
    auto job = [itemId](SqliteConnection& c) -> DbResult<std::optional<DbRow>> {
        auto rows = c.query(QStringLiteral("SELECT * FROM OrderItemTable WHERE itemId = ? LIMIT 1"), {itemId});
        if (!rows)
            return rows.error();
        if (rows->empty()) {
            qDebug().noquote() << "No item found with itemId:" << itemId;
            return std::optional<DbRow>();
        }
        return std::optional<DbRow>(rows->front());
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<DbRow>>> CartLineStore::lineOptions(qint64 itemId)
{
    auto job = [itemId](SqliteConnection& c) -> DbResult<std::vector<DbRow>> {
        auto rows = c.query(QStringLiteral("SELECT optionItems FROM ItemCustomizationTable WHERE itemId = ?"), {itemId});
        if (!rows)
            return rows.error();
        std::vector<DbRow> out;
        for (const OJson& option : decodeOptionItems(*rows)) {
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
                    row.set(column, jsonText(value));
            }
            out.push_back(std::move(row));
        }
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

// ---- whole flows ----

QCoro::Task<DbResult<AddLineOutcome>> CartLineStore::addLine(AddLineRequest request)
{
    const bool delivery = request.order.orderType == QLatin1String("HomeDelivery");
    auto job = [&request](SqliteConnection& c) -> DbResult<AddLineOutcome> {
        AddLineOutcome outcome;
        auto created = OrderEntryRepository::insertOrderIn(c, request.order, request.context);
        if (!created)
            return created.error();
        outcome.orderNumber = *created;
        const NewOrderLine& line = request.line;
        std::optional<DbRow> equal;
        if (request.mergeIntoEqualLine) {
            auto found = findEqualLineIn(c, request);
            if (!found)
                return found.error();
            equal = *found;
        }
        if (equal) {
            const qint64 itemId = wholeOf(equal->value(col(Items::itemId)), 0);
            const qint64 had = wholeOf(equal->value(col(Items::quantity)), 0);
            const qint64 q = line.quantity;
            const qint64 now = had + q;
            const double merged = q < 1 ? 0.0 : twoPlaces(request.lineAmount / static_cast<double>(q) *
                                                          static_cast<double>(now));
            TABRUNE_DB_TRY(c.update(
                col(Items::table),
                DbValues({{col(Items::quantity), now},
                          {col(Items::itemSurchargeAmount), centRound(request.surchargePerUnit * static_cast<double>(now))},
                          {col(Items::modifiedAt), line.modifiedAt}}),
                QStringLiteral("itemId = ?"), {itemId}));
            auto priced = priceLineIn(c, line.orderId, equal->value(col(Items::localItemId)).toString(),
                                      request.taxUuids, itemId, merged, line.aggregateTaxPercentage, request.inclusive);
            if (!priced)
                return priced.error();
            qDebug().noquote() << "[CART-MERGE] itemId=" << itemId << "qty" << had << "->" << now << "amount" << merged;
            TABRUNE_DB_TRY(stampOrder(c, line.orderId, line.modifiedAt));
            outcome.itemId = itemId;
            outcome.merged = true;
            outcome.quantity = now;
            return outcome;
        }
        auto itemId = OrderEntryRepository::insertOrderItemIn(c, line);
        if (!itemId)
            return itemId.error();
        auto priced = priceLineIn(c, line.orderId, line.localItemId, request.taxUuids, *itemId, request.lineAmount,
                                  line.aggregateTaxPercentage, request.inclusive);
        if (!priced)
            return priced.error();
        if (request.hasOptionGroups)
            TABRUNE_DB_TRY(writeOptionRow(c, *itemId, line.localItemId, request.chosenOptions));
        TABRUNE_DB_TRY(stampOrder(c, line.orderId, line.modifiedAt));
        outcome.itemId = *itemId;
        outcome.quantity = line.quantity;
        return outcome;
    };
    auto result = co_await runTransaction(helper_, std::move(job));
    if (result && result->orderNumber && delivery && request.context.address && request.context.saveDeliveryAddress)
        request.context.saveDeliveryAddress(request.order.orderId, *request.context.address);
    co_return result;
}

QCoro::Task<DbStatus> CartLineStore::editLine(EditLineRequest request)
{
    auto job = [&request](SqliteConnection& c) -> DbStatus {
        auto rows = c.query(QStringLiteral("SELECT * FROM OrderItemTable WHERE itemId = ? AND orderId = ?"),
                            {request.itemId, request.orderId});
        if (!rows)
            return rows.error();
        if (rows->empty())
            return failure(QStringLiteral("The line is no longer in the order"));
        const DbRow& line = rows->front();
        if (isPlacedRow(line) || isTrueFlag(line.value(col(Items::deleteFlag))))
            return failure(QStringLiteral("The line was sent to the kitchen meanwhile"));
        const QString localItemId = line.value(col(Items::localItemId)).toString();
        const double oldAmount = storedLineAmount(line, request.inclusive);
        TABRUNE_DB_TRY(c.update(col(Items::table), DbValues({{col(Items::itemSurchargeAmount), request.surcharge}}),
                                QStringLiteral("itemId = ?"), {request.itemId}));
        if (request.hasVariations) {
            const auto& v = request.variation;
            DbValues cells({
                {col(Items::itemVariationUuid), v ? DbValue(v->itemVariationUuid) : DbValue()},
                {col(Items::itemVariationTitle), v ? DbValue(v->itemVariationTitle) : DbValue()},
                {col(Items::variationTitle), v ? DbValue(v->variationTitle) : DbValue()},
                {col(Items::variationSequenceNumber), v ? DbValue(v->variationSequenceNumber) : DbValue()},
                {col(Items::variationPrice), v ? DbValue(v->variationPrice) : DbValue()},
                {col(Items::dishPreparationTime),
                 request.dishPreparationTime ? DbValue(*request.dishPreparationTime) : DbValue()},
            });
            TABRUNE_DB_TRY(c.update(col(Items::table), cells, QStringLiteral("itemId = ?"), {request.itemId}));
        }
        if (request.hasVariations || request.hasOptionGroups) {
            TABRUNE_DB_TRY(c.remove(col(Options::table), QStringLiteral("itemId = ?"), {request.itemId}));
            if (request.hasOptionGroups || !request.chosenOptions.empty())
                TABRUNE_DB_TRY(writeOptionRow(c, request.itemId, localItemId, request.chosenOptions));
        }
        auto taxUuids = c.query(QStringLiteral("SELECT taxUuid FROM ItemTaxTable WHERE itemId = ? ORDER BY taxId"),
                                {request.itemId});
        if (!taxUuids)
            return taxUuids.error();
        QStringList uuids;
        for (const DbRow& row : *taxUuids)
            uuids << row.value(QStringLiteral("taxUuid")).toString();
        auto priced = priceLineIn(c, request.orderId, localItemId, uuids.join(QStringLiteral(", ")), request.itemId,
                                  request.newAmount, numberOf(line.value(col(Items::aggregateTaxPercentage)), 0.0),
                                  request.inclusive);
        if (!priced)
            return priced.error();
        TABRUNE_DB_TRY(c.update(
            col(Items::table),
            DbValues({{col(Items::quantity), request.quantity},
                      {col(Items::itemSpecialInstruction), request.note},
                      {col(Items::pack), request.pack ? QStringLiteral("true") : QStringLiteral("false")},
                      {col(Items::modifiedAt), request.modifiedAt},
                      {col(Items::removeItemIngredientList), ingredientListText(request.removedIngredients)}}),
            QStringLiteral("itemId = ?"), {request.itemId}));
        TABRUNE_DB_TRY(c.execute(QStringLiteral("UPDATE OrderTable SET orderSubTotal = COALESCE(orderSubTotal, 0) + ? "
                                                "WHERE orderId = ?"),
                                 {request.newAmount - oldAmount, request.orderId}));
        return stampOrder(c, request.orderId, request.modifiedAt);
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<MiscLineOutcome>> CartLineStore::storeMiscLine(MiscLineRequest request)
{
    auto job = [&request](SqliteConnection& c) -> DbResult<MiscLineOutcome> {
        MiscLineOutcome outcome;
        NewOrderLine line = request.line;
        // The misc uuid is the time of the confirm; a second line stored in the same
        // millisecond takes the next free value, so every misc line keeps its own.
        qint64 stamp = line.miscUuid.toLongLong();
        for (;;) {
            auto taken = c.scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable WHERE miscUuid = ?"),
                                  {QString::number(stamp)});
            if (!taken)
                return taken.error();
            if (taken->toInt(0) == 0)
                break;
            ++stamp;
        }
        line.miscUuid = QString::number(stamp);
        if (!request.replaceLocalItemId.isEmpty()) {
            auto old = c.query(QStringLiteral("SELECT itemId, orderId FROM OrderItemTable WHERE localItemId = ? AND "
                                              "miscellaneousItem = 'true' LIMIT 1"),
                               {request.replaceLocalItemId});
            if (!old)
                return old.error();
            if (old->empty())
                return outcome;
            const DbValue oldItemId = old->front().value(col(Items::itemId));
            line.orderId = old->front().value(col(Items::orderId)).toString();
            TABRUNE_DB_TRY(c.remove(col(ItemTaxes::table), QStringLiteral("itemId = ?"), {oldItemId}));
            TABRUNE_DB_TRY(c.remove(col(Options::table), QStringLiteral("itemId = ?"), {oldItemId}));
            TABRUNE_DB_TRY(c.remove(col(Items::table), QStringLiteral("itemId = ?"), {oldItemId}));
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
        TABRUNE_DB_TRY(stampOrder(c, line.orderId, line.modifiedAt));
        outcome.stored = true;
        outcome.itemId = *itemId;
        outcome.miscUuid = line.miscUuid;
        return outcome;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<MoveTarget>>> CartLineStore::moveTargets(QString sourceOrderId)
{
    auto job = [sourceOrderId](SqliteConnection& c) -> DbResult<std::vector<MoveTarget>> {
        auto rows = c.query(QStringLiteral("SELECT orderId, sno, customerName, orderType, tableUuid, orderId1, "
                                           "tokenNumber, tillName, orderStatus FROM OrderTable WHERE orderId != ? "
                                           "ORDER BY createdAt DESC"),
                            {sourceOrderId});
        if (!rows)
            return rows.error();
        std::vector<MoveTarget> out;
        for (const DbRow& row : *rows) {
            if (isClosedOrderStatus(row.value(col(Orders::orderStatus)).toString()))
                continue;
            MoveTarget t;
            t.orderId = row.value(col(Orders::orderId)).toString();
            const QString sno = row.value(col(Orders::sno)).toString();
            const QString orderId1 = row.value(col(Orders::orderId1)).toString();
            t.orderNum = orderId1.isEmpty() ? sno : orderId1;
            if (!sno.isEmpty() && sno != QLatin1String("0"))
                t.deviceOrderNum = row.value(col(Orders::tillName)).toString() + QLatin1Char('-') + sno;
            t.orderType = row.value(col(Orders::orderType)).toString();
            if (t.orderType == QLatin1String("DineIn"))
                t.orderTypeLabel = QStringLiteral("Dine-In");
            else if (t.orderType == QLatin1String("TakeAway"))
                t.orderTypeLabel = QStringLiteral("Take Away");
            else if (t.orderType == QLatin1String("HomeDelivery"))
                t.orderTypeLabel = QStringLiteral("Delivery");
            else
                t.orderTypeLabel = t.orderType;
            t.displayCustomer = row.value(col(Orders::customerName)).toString();
            t.displayToken = row.value(col(Orders::tokenNumber)).toString();
            out.push_back(std::move(t));
        }
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<MoveLineOutcome>> CartLineStore::moveLine(QString sourceOrderId, qint64 itemId, QString targetOrderId,
                                                               QString newLocalItemId, QString now)
{
    auto job = [&](SqliteConnection& c) -> DbResult<MoveLineOutcome> {
        if (targetOrderId == sourceOrderId)
            return failure(QStringLiteral("A line cannot move into its own order"));
        auto target = c.query(QStringLiteral("SELECT orderStatus FROM OrderTable WHERE orderId = ?"), {targetOrderId});
        if (!target)
            return target.error();
        if (target->empty() || isClosedOrderStatus(target->front().value(col(Orders::orderStatus)).toString()))
            return failure(QStringLiteral("The chosen order is no longer open"));
        auto rows = c.query(QStringLiteral("SELECT * FROM OrderItemTable WHERE itemId = ? AND orderId = ? AND "
                                           "COALESCE(deleteFlag, '') != 'true'"),
                            {itemId, sourceOrderId});
        if (!rows)
            return rows.error();
        if (rows->empty())
            return failure(QStringLiteral("The line is no longer in the order"));
        const DbRow& line = rows->front();
        // The copy keeps every column of the line but its identity, its kitchen state and its
        // times; it counts as placed in the target at once.
        DbValues copy;
        for (const auto& [column, value] : line.cells()) {
            if (column == QLatin1String(Items::itemId))
                continue;
            copy.set(column, value);
        }
        copy.set(col(Items::orderId), targetOrderId);
        copy.set(col(Items::localItemId), newLocalItemId);
        copy.set(col(Items::createdAt), now);
        copy.set(col(Items::modifiedAt), now);
        copy.set(col(Items::itemSequenceNo), qint64(0));
        copy.set(col(Items::punchAt), now);
        copy.set(col(Items::orderItemStatus), QStringLiteral("Accepted"));
        copy.set(col(Items::deleteFlag), QStringLiteral("false"));
        for (const char* cleared : {Items::isKotPrint, Items::isKotSend, Items::itemBumped})
            copy.set(col(cleared), QString());
        if (line.value(col(Items::miscellaneousItem)).isNull())
            copy.set(col(Items::miscellaneousItem), QStringLiteral("false"));
        auto newItemId = c.insert(col(Items::table), copy);
        if (!newItemId)
            return newItemId.error();
        qDebug().noquote() << "[MOVE_ITEM] Inserted item into target order" << targetOrderId << ", newItemId=" << *newItemId;
        auto options = c.query(QStringLiteral("SELECT optionItems FROM ItemCustomizationTable WHERE itemId = ?"), {itemId});
        if (!options)
            return options.error();
        for (const DbRow& row : *options)
            TABRUNE_DB_TRY(c.insert(col(Options::table),
                                    DbValues({{col(Options::itemId), *newItemId},
                                              {col(Options::localItemId), newLocalItemId},
                                              {col(Options::optionItems), row.value(col(Options::optionItems))}})));
        auto taxes = c.query(QStringLiteral("SELECT * FROM ItemTaxTable WHERE itemId = ? ORDER BY taxId"), {itemId});
        if (!taxes)
            return taxes.error();
        double lineTax = 0.0;
        for (const DbRow& row : *taxes) {
            lineTax += numberOf(row.value(col(ItemTaxes::taxAmount)), 0.0);
            TABRUNE_DB_TRY(c.insert(col(ItemTaxes::table),
                                    DbValues({{col(ItemTaxes::itemId), *newItemId},
                                              {col(ItemTaxes::localItemId), newLocalItemId},
                                              {col(ItemTaxes::taxUuid), row.value(col(ItemTaxes::taxUuid))},
                                              {col(ItemTaxes::taxTitle), row.value(col(ItemTaxes::taxTitle))},
                                              {col(ItemTaxes::taxDescription), row.value(col(ItemTaxes::taxDescription))},
                                              {col(ItemTaxes::taxPercentage), row.value(col(ItemTaxes::taxPercentage))},
                                              {col(ItemTaxes::taxAmount), row.value(col(ItemTaxes::taxAmount))},
                                              {col(ItemTaxes::taxDiscountAmount),
                                               row.value(col(ItemTaxes::taxDiscountAmount))}})));
        }
        qDebug().noquote() << "[MOVE_ITEM] Copied" << options->size() << "customizations," << taxes->size()
                           << "tax records";
        TABRUNE_DB_TRY(stampOrder(c, targetOrderId, now));

        MoveLineOutcome outcome;
        outcome.newItemId = *newItemId;
        if (isPlacedRow(line)) {
            const bool wasSent = isTrueFlag(line.value(col(Items::isKotSend)));
            TABRUNE_DB_TRY(c.update(col(Items::table),
                                    DbValues({{col(Items::deleteFlag), QStringLiteral("true")},
                                              {col(Items::isKotPrint), QStringLiteral("false")},
                                              {col(Items::isKotSend), wasSent ? QStringLiteral("false") : QStringLiteral("true")},
                                              {col(Items::modifiedAt), now}}),
                                    QStringLiteral("itemId = ?"), {itemId}));
            TABRUNE_DB_TRY(c.remove(col(ItemTaxes::table), QStringLiteral("itemId = ?"), {itemId}));
            TABRUNE_DB_TRY(c.update(col(Orders::table), DbValues({{col(Orders::isDeletedKotItem), QStringLiteral("true")}}),
                                    QStringLiteral("orderId = ?"), {sourceOrderId}));
            outcome.voidedInSource = true;
        } else {
            const double price = numberOf(line.value(col(Items::itemPrice)), 0.0);
            TABRUNE_DB_TRY(c.execute(QStringLiteral("UPDATE OrderTable SET orderTotal = ROUND(COALESCE(orderTotal, 0) - ?, 2) "
                                                    "WHERE orderId = ?"),
                                     {price + lineTax, sourceOrderId}));
            TABRUNE_DB_TRY(c.remove(col(Options::table), QStringLiteral("itemId = ?"), {itemId}));
            TABRUNE_DB_TRY(c.remove(col(ItemTaxes::table), QStringLiteral("itemId = ?"), {itemId}));
            TABRUNE_DB_TRY(c.remove(col(Items::table), QStringLiteral("itemId = ?"), {itemId}));
        }
        TABRUNE_DB_TRY(stampOrder(c, sourceOrderId, now));
        TABRUNE_DB_TRY(rebuildOrderTaxesIn(c, sourceOrderId));
        TABRUNE_DB_TRY(rebuildOrderTaxesIn(c, targetOrderId));
        qDebug().noquote() << "[MOVE_ITEM] Voided/deleted item from source order" << sourceOrderId;
        return outcome;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbStatus> CartLineStore::updateTabInfo(QString orderId, TabInfoValues values, QString modifiedAt)
{
    auto job = [=](SqliteConnection& c) -> DbResult<qint64> {
        return c.update(col(Orders::table),
                        DbValues({{col(Orders::modifiedAt), modifiedAt},
                                  {col(Orders::cookingInstruction), values.cookingInstruction},
                                  {col(Orders::covers), values.covers},
                                  {col(Orders::tableInstruction), values.tableInstruction},
                                  {col(Orders::customerName), values.customerName},
                                  {col(Orders::mobileNumber), values.mobileNumber}}),
                        QStringLiteral("orderId = ?"), {orderId});
    };
    co_return DbStatus(co_await runJob(helper_, std::move(job)));
}

}  // namespace tabrune::item_entry
