// The reader and writer of the units an Item tender paid per cart line.
#include "domain/entities/payment/item_quantity_share.h"

#include <gtest/gtest.h>

using tabrune::records::payment::ItemQuantityShare;

TEST(ItemQuantityShare, UnitCountsAddUpAndEncodeNeverAsAnEmptyList)
{
    // Repeated ids are summed and text counts are accepted, so 2 and "3" give 5 for a; the zero
    // for b leaves no entry.
    const auto units = ItemQuantityShare::parse(
        R"([{"localOrderItemId": "a", "quantity": 2}, {"localOrderItemId": "a", "quantity": "3"}, {"localOrderItemId": "b", "quantity": 0}])");
    EXPECT_EQ(units, (QMap<QString, int>{{"a", 5}}));
    EXPECT_EQ(ItemQuantityShare::parse(R"({"a": 2.9})"), (QMap<QString, int>{{"a", 2}}));
    EXPECT_TRUE(ItemQuantityShare::parse("not json").isEmpty());
    EXPECT_EQ(ItemQuantityShare::encode({}), QString());
    // Zero counts are dropped before writing, which leaves nothing to encode, so the result is a
    // null string and not "[]".
    EXPECT_EQ(ItemQuantityShare::encode({{"a", 0}}), QString());
    EXPECT_EQ(ItemQuantityShare::parse(ItemQuantityShare::encode({{"a", 1}, {"b", 2}})), (QMap<QString, int>{{"a", 1}, {"b", 2}}));
}
