#include "core/network/app_url.h"

#include <gtest/gtest.h>

using namespace tabrune;

class AppUrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppUrl::baseLive = QStringLiteral("https://api.example.test/v2");
        AppUrl::BASE1 = QStringLiteral("https://panel.example.test");
    }
};

TEST_F(AppUrlTest, FixedPathsFollowTheBaseExactlyOnce)
{
    EXPECT_EQ(AppUrl::refreshToken(), QStringLiteral("https://api.example.test/v2/auth/refresh-token"));
    EXPECT_EQ(AppUrl::GETMENU(), QStringLiteral("https://api.example.test/v2/pos/v1/restaurant-employee/menu-item-list"));
    EXPECT_EQ(AppUrl::getApkVersion(), QStringLiteral("https://api.example.test/v2/guest/get-apk-version/PosApp"));
    EXPECT_EQ(AppUrl::getMenuBuilder(),
              QStringLiteral("https://api.example.test/v2/pos/v1/restaurant-employee/get-menu-builder/PosApp/All"));
    AppUrl::baseLive = QStringLiteral("https://other.example.test");
    EXPECT_EQ(AppUrl::orderSync(), QStringLiteral("https://other.example.test/pos/v1/restaurant-employee/sync-order"));
}

TEST_F(AppUrlTest, AppendedValuesStayOneSegment)
{
    struct Case {
        QString actual;
        const char* expected;
    };
    const Case cases[] = {
        // an id with nothing special stays as it is
        {AppUrl::completeCustomerRequest(QStringLiteral("42")), "https://api.example.test/v2/pos/v1/customer-request/42/complete"},
        // "/", "?" and ".." cannot change the resource
        {AppUrl::BRANDCODE(QStringLiteral("AB/../x?y=1")),
         "https://api.example.test/v2/auth/brand-detail-by-brand-code/AB%2F..%2Fx%3Fy=1"},
        {AppUrl::orderDetails(QStringLiteral("7#top 50%")),
         "https://api.example.test/v2/pos/v1/restaurant-employee/get-order-details/7%23top%2050%25"},
        {AppUrl::orderDownSync(QStringLiteral("..")), "https://api.example.test/v2/pos/v1/restaurant-employee/down-sync-order/%2E%2E"},
        // what a segment may hold goes up unchanged: the ISD code "+44" stays "+44"
        {AppUrl::getCustomerDetail(QStringLiteral("+44"), QStringLiteral("07/700 900")),
         "https://api.example.test/v2/pos/v1/restaurant-employee/get-customer-details/+44/07%2F700%20900"},
        {AppUrl::updateOrderBillCount(QStringLiteral("BO-1001")),
         "https://api.example.test/v2/pos/v1/restaurant-employee/update-order-bill-print-count/BO-1001"},
        {AppUrl::floorDelete(QStringLiteral("f:1@2")), "https://api.example.test/v2/pos/v1/restaurant-employee/delete-floor/f:1@2"},
        {AppUrl::getAccountDetail(QStringLiteral("a b/c")),
         "https://api.example.test/v2/pos/v1/restaurant-employee/get-account-detail/a%20b%2Fc"},
        {AppUrl::getAccountDetail(QStringLiteral("it's(1)!")),
         "https://api.example.test/v2/pos/v1/restaurant-employee/get-account-detail/it's(1)!"},
        {AppUrl::dayOpeningApi(QStringLiteral("é")), "https://api.example.test/v2/pos/v1/restaurant-employee/day-opening/%C3%A9"},
        {AppUrl::getReservationHistoryList(QStringLiteral("Live")), "https://api.example.test/v2/pos/v1/reservation/list/Live"},
        {AppUrl::LOGIN(QStringLiteral("u 1&x=2")), "https://api.example.test/v2/auth/restaurant-login?brandUuid=u+1%26x%3D2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
}

TEST_F(AppUrlTest, WebPanelPagesEncodeQueryValues)
{
    EXPECT_EQ(AppUrl::posInventory(QStringLiteral("tok en+/"), QStringLiteral("emp-1")),
              QStringLiteral("https://panel.example.test/pos-inventory?auth=tok+en%2B%2F&employee=emp-1"));
    EXPECT_EQ(AppUrl::posCustomerRequest(QStringLiteral("t"), QStringLiteral("e")),
              QStringLiteral("https://panel.example.test/pos-customer-request?auth=t&employee=e"));
}
