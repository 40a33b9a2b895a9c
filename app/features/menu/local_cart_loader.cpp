/*
 * Reads one stored order into a cart snapshot. Three queries fetch its lines, their option texts
 * and their tax rows within one database job; hashes keyed by itemId then join them in memory.
 * Amounts are added up as whole cents and turned back into decimals when they are stored. The
 * first query that fails ends the job with its error, so a caller gets a complete snapshot or
 * none.
 */
#include "features/menu/local_cart_loader.h"

#include "core/database/database_helper.h"
#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"

#include <QHash>

namespace tabrune {

namespace {


}  // namespace

QCoro::Task<DbResult<cartport::CartSnapshot>> LocalCartLoader::loadCart(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) -> DbResult<cartport::CartSnapshot> {
        // This order is also the order of snapshot.lines, since the rows are walked once and
        // appended.
        auto lines = c.query(QStringLiteral("SELECT * FROM OrderItemTable WHERE orderId = ? ORDER BY itemId"), {orderId});
        if (!lines)
            return lines.error();
        // The join limits the rows to this order's lines, and sorting by customizationId fixes the
        // order in which options are appended to a line.
        auto options = c.query(QStringLiteral("SELECT c.itemId AS itemId, c.optionItems AS optionItems "
                                              "FROM ItemCustomizationTable c JOIN OrderItemTable i ON i.itemId = c.itemId "
                                              "WHERE i.orderId = ? ORDER BY c.customizationId"),
                               {orderId});
        if (!options)
            return options.error();
        auto taxes = c.query(QStringLiteral("SELECT t.itemId AS itemId, t.taxAmount AS taxAmount "
                                            "FROM ItemTaxTable t JOIN OrderItemTable i ON i.itemId = t.itemId "
                                            "WHERE i.orderId = ?"),
                             {orderId});
        if (!taxes)
            return taxes.error();
        QHash<qint64, QVariantList> optionsByLine;
        // Lines often carry the same option text: each text is decoded once.
        QHash<QString, std::optional<QVariantList>> decodedByText;
        for (const DbRow& row : *options) {
            const QString text = row.value(QStringLiteral("optionItems")).toString();
            auto known = decodedByText.constFind(text);
            if (known == decodedByText.constEnd()) {
                // Stays without a value when the text cannot be read or is not an array. That
                // result is stored too, so a bad text is also parsed just once; an empty array is
                // a present but empty list.
                std::optional<QVariantList> decodedList;
                if (const auto decoded = cartline::readStoredJson(text); decoded && decoded->is_array()) {
                    decodedList.emplace();
                    for (const auto& option : *decoded)
                        decodedList->push_back(cartline::variantOfJson(option));
                }
                known = decodedByText.insert(text, std::move(decodedList));
            }
            if (!known->has_value())
                continue;
            // A line may have several customization rows; their options end up in one list.
            optionsByLine[row.value(QStringLiteral("itemId")).toInt()] += **known;
        }
        QHash<qint64, qint64> taxCentsByLine;
        for (const DbRow& row : *taxes)
            taxCentsByLine[row.value(QStringLiteral("itemId")).toInt()] +=
                cartline::cents(row.value(QStringLiteral("taxAmount")).toDouble());
        cartport::CartSnapshot snapshot;
        snapshot.orderId = orderId;
        qint64 taxCents = 0;
        qint64 surchargeCents = 0;
        for (const DbRow& row : *lines) {
            RowMap line = cartline::rowMapOf(row);
            const qint64 itemId = row.value(QStringLiteral("itemId")).toInt();
            // value() gives an empty list or 0 for a line without rows, so each line carries both
            // keys by the time lineSurcharge() gets it.
            line.insert(QStringLiteral("customizations"), optionsByLine.value(itemId));
            const qint64 lineTax = taxCentsByLine.value(itemId);
            line.insert(QStringLiteral("itemTotalTax"), static_cast<double>(lineTax) / 100.0);
            // A voided line stays in the snapshot with its own tax but adds nothing to the totals:
            // a live line with 120 cents of tax and a voided one with 80 give a taxTotal of 1.20.
            if (!cartline::isVoided(line)) {
                taxCents += lineTax;
                surchargeCents += cartline::cents(cartline::lineSurcharge(line));
            }
            snapshot.lines.push_back(std::move(line));
        }
        snapshot.taxTotal = static_cast<double>(taxCents) / 100.0;
        snapshot.surchargeTotal = static_cast<double>(surchargeCents) / 100.0;
        return snapshot;
    };
    co_return co_await data::runJob(DatabaseHelper::instance(), std::move(job));
}

}  // namespace tabrune
