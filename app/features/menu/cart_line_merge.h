#pragma once
// Adding an item that is already in the cart with exactly the same choices raises the
// quantity of that line instead of adding a second one, as long as the line was not sent to
// the kitchen. `CartLineMerge::findLine` finds the line, `mergeInto` raises it; the merge, its
// surcharge and its tax rewrite are one transaction.

#include "core/database/db_result.h"
#include "features/menu/cart_line.h"
#include "features/menu/item_variation.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace tabrune {

class MenuListController;

// The line about to be added.
struct CartLineAdd {
    QString itemUuid;
    QString instruction;
    bool packed = false;
    QString lineServeType;
    QStringList removedIngredientList;
    std::optional<LineVariation> variation;
    QVariantList optionList;  // maps with "uuid" and "title", or any value naming the option
};

// Whether a stored line equals the new line (same item, instruction, pack, serve type,
// removed ingredients, variation and options; never a voided or misc line).
bool cartLineMatches(const RowMap& stored, const CartLineAdd& add, const QVariantList& storedOptions);
// The option's key: a map's "uuid", else its "title"; any other value's text.
QString optionKey(const QVariant& option);
// A stored "removeItemIngredientList" as a list: brackets, quotes and empty pieces dropped.
QStringList storedIngredients(const QVariant& stored);
// One "optionItems" cell decoded; an empty list for anything but a JSON list.
QVariantList decodeOptionItems(const QVariant& stored);

class CartLineMerge {
public:
    // The oldest unplaced, live line of the order equal to `add`, or none.
    static QCoro::Task<DbResult<std::optional<RowMap>>> findLine(QString orderId, CartLineAdd add);
    // Raises `line` by `addedQuantity` units priced like this add (`addedGross` is the amount of
    // the added units, options and variation included): quantity, amount, surcharge, modifiedAt
    // and the line's and order's taxes, in one transaction. The cart is not reloaded.
    static QCoro::Task<DbStatus> mergeInto(qint64 addedQuantity, RowMap line, MenuListController& controller,
                                           QString taxUuids, double addedGross, double aggregateTaxPercentage);
};

}  // namespace tabrune
