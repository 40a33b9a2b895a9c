/*
 * Decides whether a new item equals a line already in the cart, and raises that line's quantity if
 * so. findLine loads the order's candidate lines for the item, decodes their option cells and
 * returns the first one cartLineMatches accepts. mergeInto then reprices the whole line at the
 * unit price of the new add and writes it with its taxes through the repository. The two are
 * separate steps: the row found by the first is the input of the second, which takes the old
 * quantity from it without reading the line again.
 */
#include "features/menu/cart_line_merge.h"

#include "core/database/database_helper.h"
#include "core/time/clock.h"
#include "data/repositories/cart_line_repository.h"
#include "features/menu/cart_line_edits.h"
#include "features/menu/menu_list_controller.h"

#include <QDebug>

#include <algorithm>

namespace tabrune {

namespace {

// Puts a list into a comparable form: trimmed, without blanks and sorted, so order and stray
// spaces do not matter. Duplicates stay, so an entry listed twice differs from one listed once.
QStringList sortedNonEmpty(QStringList list)
{
    QStringList out;
    for (const QString& s : list) {
        const QString t = s.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    std::sort(out.begin(), out.end());
    return out;
}


}  // namespace

// Both sides of the option comparison go through this, so a stored option and a new one are equal
// when their keys are, whatever else the maps contain.
QString optionKey(const QVariant& option)
{
    if (option.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = option.toMap();
        const QString uuid = cartline::textOf(map.value(QStringLiteral("uuid")));
        if (!uuid.isEmpty())
            return uuid;
        return cartline::textOf(map.value(QStringLiteral("title")));
    }
    return cartline::textOf(option);
}

QStringList storedIngredients(const QVariant& stored)
{
    QString text = cartline::textOf(stored).trimmed();
    // Without this test the bare text null would come out as an ingredient of that name.
    if (text.isEmpty() || text == QStringLiteral("[]") || text == QStringLiteral("null"))
        return {};
    // Brackets are dropped only as a pair, so a plain comma-separated text works as well. The
    // stored text ["Onion", "Salt"] gives Onion and Salt, as does Onion, Salt.
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
        text = text.mid(1, text.size() - 2);
    QStringList out;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        QString t = piece.trimmed();
        t.remove(QLatin1Char('"'));
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QVariantList decodeOptionItems(const QVariant& stored)
{
    // A null or numeric cell is not a string and ends here, so a line without options compares as
    // having an empty list.
    if (stored.typeId() != QMetaType::QString || stored.toString().trimmed().isEmpty())
        return {};
    const auto json = cartline::readStoredJson(stored.toString());
    if (!json || !json->is_array())
        return {};
    return cartline::variantOfJson(*json).toList();
}

// Each test can only rule the line out, and a match needs all of them to pass. Whether the line
// was already placed is not looked at here; findLine filters that before calling.
bool cartLineMatches(const RowMap& stored, const CartLineAdd& add, const QVariantList& storedOptions)
{
    using cartline::textOf;
    if (textOf(stored.value(QStringLiteral("itemUuid"))) != add.itemUuid)
        return false;
    if (textOf(stored.value(QStringLiteral("deleteFlag"))) == QStringLiteral("true"))
        return false;
    if (textOf(stored.value(QStringLiteral("miscellaneousItem"))) == QStringLiteral("true"))
        return false;
    if (textOf(stored.value(QStringLiteral("itemSpecialInstruction"))).trimmed() != add.instruction.trimmed())
        return false;
    // Any stored value other than the text true counts as not packed, including an empty one.
    if ((textOf(stored.value(QStringLiteral("pack"))) == QStringLiteral("true")) != add.packed)
        return false;
    if (textOf(stored.value(QStringLiteral("itemServeType"))) != add.lineServeType)
        return false;
    if (sortedNonEmpty(storedIngredients(stored.value(QStringLiteral("removeItemIngredientList")))) !=
        sortedNonEmpty(add.removedIngredientList))
        return false;
    const auto storedVariation = LineVariation::fromRow(stored);
    // A missing variation and a missing uuid both become empty text, so two lines without a
    // variation agree. The title is compared too, which separates variations that have no uuid.
    const QString storedUuid = storedVariation ? storedVariation->itemVariationUuid.value_or(QString()) : QString();
    const QString addUuid = add.variation ? add.variation->itemVariationUuid.value_or(QString()) : QString();
    if (storedUuid != addUuid)
        return false;
    const QString storedTitle = storedVariation ? storedVariation->title : QString();
    const QString addTitle = add.variation ? add.variation->title : QString();
    if (storedTitle != addTitle)
        return false;
    QStringList storedKeys;
    for (const QVariant& o : storedOptions)
        storedKeys << optionKey(o);
    QStringList addKeys;
    for (const QVariant& o : add.optionList)
        addKeys << optionKey(o);
    // Sorting makes the order of choosing irrelevant: options A, B equal B, A. Repeats still
    // count, so A, A does not equal A.
    std::sort(storedKeys.begin(), storedKeys.end());
    std::sort(addKeys.begin(), addKeys.end());
    return storedKeys == addKeys;
}

QCoro::Task<DbResult<std::optional<RowMap>>> CartLineMerge::findLine(QString orderId, CartLineAdd add)
{
    // An add without an item uuid can never merge. It reports no match rather than an error, and
    // the caller goes on to insert a line.
    if (orderId.isEmpty() || add.itemUuid.isEmpty())
        co_return std::optional<RowMap>{};
    data::CartLineRepository lines(DatabaseHelper::instance());
    auto candidates = co_await lines.liveLinesOfItem(orderId, add.itemUuid);
    if (!candidates)
        co_return candidates.error();
    for (const data::LineWithOptions& candidate : *candidates) {
        RowMap line = cartline::rowMapOf(candidate.line);
        if (cartline::isPlaced(line))
            continue;
        // A line may have several option cells; their lists are joined so that the comparison sees
        // all its options at once.
        QVariantList options;
        for (const DbValue& cell : candidate.optionCells)
            options += decodeOptionItems(cell.toVariant());
        if (cartLineMatches(line, add, options))
            co_return std::optional<RowMap>(std::move(line));
    }
    co_return std::optional<RowMap>{};
}

QCoro::Task<DbStatus> CartLineMerge::mergeInto(qint64 addedQuantity, RowMap line, MenuListController& controller,
                                               QString taxUuids, double addedGross, double aggregateTaxPercentage)
{
    const qint64 itemId = cartline::numberOf(line.value(QStringLiteral("itemId"))).value_or(0);
    const QString localItemId = cartline::textOf(line.value(QStringLiteral("localItemId")));
    // A missing quantity counts as 0 here, so the merged line then ends up with just the added
    // units.
    const qint64 oldQuantity = cartline::lineQuantity(line, 0);
    // The sum is tested as well as the added part: 9990 plus 9 passes, 9990 plus 10 is refused.
    // This happens before any write, so the stored line stays as it was.
    if (addedQuantity < 1 || addedQuantity > kMaxLineQuantity || oldQuantity + addedQuantity > kMaxLineQuantity)
        co_return DbError{1, QLatin1String(kQuantityMessage)};
    std::shared_ptr<cartport::LineTaxWriter> taxWriter = controller.ports().lineTax;
    if (!taxWriter)
        co_return DbError{1, QStringLiteral("The line tax writer is not set up")};
    const qint64 newQuantity = oldQuantity + addedQuantity;
    // The old units take the new unit price too. With 2 units stored and 1 added for 12.50, the
    // line becomes 12.50 / 1 × 3 = 37.50, whatever the first two cost before.
    const double newGross = cartline::round2(addedGross / static_cast<double>(addedQuantity) * static_cast<double>(newQuantity));
    const double surcharge = controller.calculateSurcharge(newGross, newQuantity);
    cartport::LineTaxRequest request;
    request.orderId = cartline::textOf(line.value(QStringLiteral("orderId")));
    request.localItemId = localItemId;
    request.itemId = itemId;
    request.taxUuids = taxUuids;
    request.grossAmount = newGross;
    request.aggregateTaxPercentage = aggregateTaxPercentage;
    request.pricesIncludeTax = controller.restaurantDetail.get().showItemPriceWithTax.value_or(false);
    const QString modifiedAt = QString::number(Clock::instance().nowMs());
    // The line already exists, so the request is complete and the callback's item id and tax ids
    // are ignored. The taxes applied are those given with this add.
    const data::LinePricer price = [request, taxWriter](SqliteConnection& c, qint64, const QString&) {
        return taxWriter->writeLineTax(c, request);
    };
    data::CartLineRepository lines(DatabaseHelper::instance());
    DbStatus status = co_await lines.requantifyLine(itemId, newQuantity, surcharge, modifiedAt, true, price);
    if (status.ok())
        qDebug().noquote() << QStringLiteral("[CART-MERGE] itemId=%1 qty %2 → %3 (line taxable %4)")
                                  .arg(itemId)
                                  .arg(oldQuantity)
                                  .arg(newQuantity)
                                  .arg(newGross);
    co_return status;
}

}  // namespace tabrune
