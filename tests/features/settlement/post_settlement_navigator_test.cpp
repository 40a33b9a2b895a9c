// Where the store's "postSettlementScreen" setting leads after a settlement.
#include "domain/entities/venue/restaurent_detail_model.h"
#include "features/settlement/post_settlement_navigator.h"

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::settlement;

TEST(PostSettlementNavigator, TheSettingIsTrimmedAndReadInAnyCase)
{
    struct Case {
        const char* profile;
        PostSettlementScreen screen;
    };
    const Case cases[] = {
        {R"({"postSettlementScreen":" PinScreen "})", PostSettlementScreen::pin},
        {R"({"postSettlementScreen":"pinscreen"})", PostSettlementScreen::pin},
        {R"({"postSettlementScreen":"MENU"})", PostSettlementScreen::menu},
        {R"({"postSettlementScreen":"pin"})", PostSettlementScreen::home},
        {R"({"postSettlementScreen":"home"})", PostSettlementScreen::home},
        {R"({"postSettlementScreen":null})", PostSettlementScreen::home},
        {R"({})", PostSettlementScreen::home},
    };
    for (const Case& c : cases) {
        const auto profile = records::venue::RestaurentDetailModel::fromJson(records::Json::parse(c.profile));
        EXPECT_EQ(PostSettlementNavigator::resolve(profile.postSettlementScreen.value_or(QString())), c.screen) << c.profile;
    }
}
