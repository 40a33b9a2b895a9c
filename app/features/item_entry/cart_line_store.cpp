/*
 * Forwards a line tax request field by field to the cart line repository on the caller's
 * connection, so it joins that connection's transaction.
 */
#include "features/item_entry/cart_line_store.h"

namespace tabrune::item_entry {

DbStatus LineTaxSplitWriter::writeLineTax(SqliteConnection& connection, const cartport::LineTaxRequest& request)
{
    return CartLineRepository::priceLineIn(connection, request.orderId, request.localItemId, request.taxUuids, request.itemId,
                                      request.grossAmount, request.aggregateTaxPercentage, request.pricesIncludeTax);
}


}  // namespace tabrune::item_entry
