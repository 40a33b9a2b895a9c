/*
 * Builds one order's cart from a single repository read that hands over three row lists, joined in
 * memory by "itemId". Options and taxes are first gathered per line, so the lines are then walked
 * once, in the order they were read. A failed read returns its error and no snapshot, while an
 * option text that cannot be decoded costs its line those options only.
 */
#include "features/cart/local_cart_loader.h"

#include "core/database/database_helper.h"
#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "data/repositories/cart_line_repository.h"
#include "domain/entities/money/order_totals.h"

#include <QHash>

namespace tabrune {

QCoro::Task<DbResult<cartport::CartSnapshot>> LocalCartLoader::loadCart(QString orderId)
{
    data::CartLineRepository repository(DatabaseHelper::instance());
    auto rows = co_await repository.cartRows(orderId);
    if (!rows)
        co_return rows.error();
    const DbRows& lines = rows->lines;
    const DbRows& options = rows->options;
    const DbRows& taxes = rows->taxes;
    QHash<qint64, QVariantList> optionsByLine;
    // Lines often carry the same option text: each text is decoded once.
    QHash<QString, std::optional<QVariantList>> decodedByText;
    for (const DbRow& row : options) {
        const QString text = row.value(QStringLiteral("optionItems")).toString();
        auto known = decodedByText.constFind(text);
        // A failed decode is remembered too, as an empty optional, so the same bad text is parsed
        // once however many rows carry it.
        if (known == decodedByText.constEnd()) {
            std::optional<QVariantList> decodedList;
            if (const auto decoded = cartline::readStoredJson(text); decoded && decoded->is_array()) {
                decodedList.emplace();
                for (const auto& option : *decoded)
                    decodedList->push_back(cartline::variantOfJson(option));
            }
            known = decodedByText.insert(text, std::move(decodedList));
        }
        const qint64 itemId = row.value(QStringLiteral("itemId")).toInt();
        // Reached for text that is not JSON and for JSON that is not an array. Blank text means no
        // options and is skipped without a report.
        if (!known->has_value()) {
            // The line loads without these options; the rest of the cart loads as stored.
            if (!text.trimmed().isEmpty())
                AppErrors::report(QStringLiteral("The options of a line could not be read"), QString(),
                                  QStringLiteral("CartLoaderService.decodeCustomizations(itemId=%1)").arg(itemId),
                                  ErrorSeverity::recoverable);
            continue;
        }
        optionsByLine[itemId] += **known;
    }
    // Summed as whole cents, so no binary fractions pile up: rows of 0.10 and 0.25 give 35, stored
    // on the line as 0.35.
    QHash<qint64, qint64> taxCentsByLine;
    for (const DbRow& row : taxes)
        taxCentsByLine[row.value(QStringLiteral("itemId")).toInt()] +=
            cartline::cents(row.value(QStringLiteral("taxAmount")).toDouble());
    cartport::CartSnapshot snapshot;
    snapshot.orderId = orderId;
    snapshot.sno = rows->sno;
    std::vector<money::LineAmounts> amounts;
    for (const DbRow& row : lines) {
        RowMap line = cartline::rowMapOf(row);
        const qint64 itemId = row.value(QStringLiteral("itemId")).toInt();
        // A line without option rows gets an empty list, and one without tax rows gets 0, so both
        // keys are present on each line.
        line.insert(QStringLiteral("customizations"), optionsByLine.value(itemId));
        const qint64 lineTax = taxCentsByLine.value(itemId);
        line.insert(QStringLiteral("itemTotalTax"), static_cast<double>(lineTax) / 100.0);
        // The amounts are taken from the finished line, so this stays after both inserts and
        // before the line is moved away.
        amounts.push_back(money::LineAmounts{cartline::lineAmount(line), cartline::lineSurcharge(line),
                                             static_cast<double>(lineTax) / 100.0, cartline::isVoided(line)});
        snapshot.lines.push_back(std::move(line));
    }
    const money::OrderTotals totals = money::orderTotalsOf(amounts);
    snapshot.taxTotal = totals.taxTotal();
    snapshot.surchargeTotal = totals.surchargeTotal();
    co_return snapshot;
}

}  // namespace tabrune
