#pragma once
// The stored side of a cart line as the item dialogs use it: the cart line repository of the
// data layer (its OrderItemTable row, its option row, its tax rows and what the open order keeps
// of it), and the cart's line tax split port built on it.

#include "core/database/database_helper.h"
#include "data/repositories/cart_line_repository.h"
#include "data/repositories/order_entry_repository.h"
#include "features/cart/order_ports.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <optional>
#include <vector>

namespace tabrune::item_entry {

using data::NewOrder;
using data::NewOrderLine;
using data::OrderEntryContext;
using data::OrderLineVariation;

using data::CartLineRepository;

using data::AddLineOutcome;
using data::AddLineRequest;
using data::EditLineRequest;
using data::LineTax;
using data::LineTaxSplit;
using data::MiscLineOutcome;
using data::MiscLineRequest;
using data::MoveLineOutcome;
using data::MoveTarget;
using data::TabInfoValues;
using data::TaxShare;

using data::centRound;
using data::ingredientListText;
using data::ingredientNames;
using data::isClosedOrderStatus;
using data::splitLineTax;
using data::taxUuidList;

// The cart's line tax split (its `LineTaxWriter` port): the split of this store, run inside the
// cart's transaction.
class LineTaxSplitWriter : public cartport::LineTaxWriter {
public:
    DbStatus writeLineTax(SqliteConnection& connection, const cartport::LineTaxRequest& request) override;
};

}  // namespace tabrune::item_entry
