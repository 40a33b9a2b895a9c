// Flattening the outside providers' menus into placements.
#include "features/store_data_sync/delivery_provider_sync.h"

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::sync;
using records::delivery::DeliveryProviderMenuModel;
using Json = nlohmann::ordered_json;

namespace {

// Builds provider menus from JSON and checks how flattenMenus turns their category trees into flat
// placement rows, then checks the switch that isEnabledIn reads from the restaurant detail. menu()
// goes through fromJson, so the tests cover the reading of the provider's answer as well as the
// flattening. A row carries its top category, the sub-category closest to the item, and the
// sequence numbers of both and of the item.
DeliveryProviderMenuModel menu(const std::string& provider, const std::string& id, Json categories)
{
    return DeliveryProviderMenuModel::fromJson(
        {{"deliveryProvider", provider}, {"menuId", id}, {"menuTitle", "M"}, {"menuCategoryList", std::move(categories)}});
}

TEST(DeliveryProviderSync, TheInnermostSubCategoryNamesAnItemAtAnyDepth)
{
    // The tree is Food (1) > Pizza (2) > Vegan (3), with "top" directly under Food and "deep"
    // under Vegan. The entry that has a name but no itemId yields no row, which leaves two.
    const Json deep = Json::array({{{"sequenceNumber", 1}, {"title", "Food"},
                                    {"items", Json::array({{{"itemId", "top"}, {"sequenceNumber", 4}}, {{"itemName", "no id"}}})},
                                    {"subCategoryList",
                                     Json::array({{{"sequenceNumber", 2}, {"title", "Pizza"},
                                                   {"subCategoryList",
                                                    Json::array({{{"sequenceNumber", 3}, {"title", "Vegan"},
                                                                  {"items", Json::array({{{"itemId", "deep"}, {"sequenceNumber", 9}}})}}})}}})}}});
    const auto rows = DeliveryProviderSyncService::flattenMenus({menu("Wolt", "m-1", deep)});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].itemUuid, QStringLiteral("top"));
    EXPECT_EQ(rows[0].subCategoryTitle, QString());
    // An item directly under its category has no sub-category sequence at all, which is kept apart
    // from a sequence of 0.
    EXPECT_FALSE(rows[0].subCategorySequence.has_value());
    EXPECT_EQ(rows[1].itemUuid, QStringLiteral("deep"));
    EXPECT_EQ(rows[1].categoryTitle, QStringLiteral("Food"));
    EXPECT_EQ(rows[1].categorySequence, std::optional<qint64>(1));
    // Pizza, the level in between, leaves no trace: title and sequence both come from Vegan.
    EXPECT_EQ(rows[1].subCategoryTitle, QStringLiteral("Vegan"));
    EXPECT_EQ(rows[1].subCategorySequence, std::optional<qint64>(3));
    EXPECT_EQ(rows[1].itemSequence, std::optional<qint64>(9));
}

TEST(DeliveryProviderSync, AMenuSharedByTwoProvidersIsReadOnceAndMenusWithoutIdAreSkipped)
{
    const Json one = Json::array({{{"title", "Mains"}, {"items", Json::array({{{"itemId", "a"}}})}},
                                  {{"title", "Specials"}, {"items", Json::array({{{"itemId", "a"}}})}}});
    // Each menu holds two placements, so reading all three would give six rows. The second "m-1"
    // repeats an id already read and the third has an empty id, so two rows remain.
    const auto rows = DeliveryProviderSyncService::flattenMenus(
        {menu("Wolt", "m-1", one), menu("Bolt", "m-1", one), menu("Other", "", one)});
    ASSERT_EQ(rows.size(), 2u);  // one item in two categories: two placements, told apart by the category
    EXPECT_EQ(rows[0].categoryTitle, QStringLiteral("Mains"));
    EXPECT_EQ(rows[1].categoryTitle, QStringLiteral("Specials"));
}

TEST(DeliveryProviderSync, TheGateReadsTheRestaurantDetail)
{
    EXPECT_TRUE(DeliveryProviderSyncService::isEnabledIn(QStringLiteral(R"({"posAllowedThirdPartyDeliveryProvider":true})")));
    EXPECT_FALSE(DeliveryProviderSyncService::isEnabledIn(QStringLiteral(R"({"posAllowedThirdPartyDeliveryProvider":false})")));
    // A detail that does not parse, or is absent, reads as switched off.
    EXPECT_FALSE(DeliveryProviderSyncService::isEnabledIn(QStringLiteral("{")));
    EXPECT_FALSE(DeliveryProviderSyncService::isEnabledIn(QString()));
}

}  // namespace
