#pragma once
// The edits the order screens make to the open order's lines, each one transaction followed by
// a reload of the cart: add a line (merged into an equal unplaced line when allowed), change a
// line's quantity, delete or void a line.
//
// Quantities are whole numbers from 1 to `kMaxLineQuantity`; anything else is refused with
// `kQuantityMessage` and nothing is written. Amounts are kept to the cent.

#include "core/database/db_result.h"
#include "data/repositories/order_entry_repository.h"
#include "features/menu/cart_line_merge.h"

#include <QCoro/QCoroTask>

namespace tabrune {

class MenuListController;

inline constexpr qint64 kMaxLineQuantity = 9999;
inline constexpr char kQuantityMessage[] = "Enter a quantity from 1 to 9999";

// A new line as an add dialog builds it.
struct NewCartLine {
    data::NewOrderLine line;     // the row; its "itemPrice" is replaced by the tax split
    CartLineAdd match;           // what an equal line must have
    bool mergeAllowed = true;    // the desktop add-item path merges; phone, misc and reorder do not
    QString taxUuids;            // the item's taxes, comma-separated
    double grossAmount = 0.0;    // amount of the whole quantity, options and variation included
    double aggregateTaxPercentage = 0.0;
    QVariantList optionItems;    // the chosen options, stored as the line's one option row
};

struct CartLineAdded {
    qint64 itemId = 0;
    bool merged = false;
};

class CartLineEdits {
public:
    // Adds the line to the open order of `controller` (whose order id is taken now) and reloads
    // the cart. Refused when the order is the one given no longer.
    static QCoro::Task<DbResult<CartLineAdded>> addLine(MenuListController& controller, NewCartLine line);
    // Sets an unplaced line's quantity: amount = unit amount × quantity, surcharge, taxes.
    static QCoro::Task<DbStatus> changeQuantity(MenuListController& controller, qint64 itemId, qint64 quantity);
    // An unplaced line is deleted with its options and taxes; a placed line is voided
    // ("deleteFlag" "true", to be printed again as a void) and the displays told.
    static QCoro::Task<DbStatus> deleteLine(MenuListController& controller, qint64 itemId);
};

}  // namespace tabrune
