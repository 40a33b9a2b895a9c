#include "core/di/container.h"
#include "core/session/session.h"
#include "features/cart/menu_list_controller.h"
#include "support/installed_cart.h"

#include <gtest/gtest.h>

namespace tabrune {
namespace {

class MenuListControllerTest : public ::testing::Test {
protected:
    void TearDown() override { Container::instance().reset(); }
};

TEST_F(MenuListControllerTest, EveryUserFindsTheOneRegisteredController)
{
    MenuListController& first = tabrune::test::cart();
    first.orderId.set(QStringLiteral("order-1"));
    EXPECT_EQ(&tabrune::test::cart(), &first);
    EXPECT_EQ(tabrune::test::cart().orderId.get(), QStringLiteral("order-1"));
}

TEST_F(MenuListControllerTest, TheHomeViewChoiceMovesItsThreeValuesTogether)
{
    MenuListController& menu = tabrune::test::cart();
    EXPECT_EQ(menu.homeViewMode.get(), QStringLiteral("Tables"));
    menu.setListView(true);
    EXPECT_TRUE(menu.isListView.get());
    EXPECT_EQ(menu.homeViewIndex.get(), 1);
    EXPECT_EQ(menu.homeViewMode.get(), QStringLiteral("List"));
    menu.setListView(false);
    EXPECT_EQ(menu.homeViewIndex.get(), 0);
    EXPECT_EQ(menu.homeViewMode.get(), QStringLiteral("Tables"));
}

TEST_F(MenuListControllerTest, ACaptainTillIsKnownInAnyCase)
{
    MenuListController& menu = tabrune::test::cart();
    for (const char* type : {"NoSettlement", "nosettlement", "NOSETTLEMENT"}) {
        menu.tillDeviceType.set(QString::fromLatin1(type));
        EXPECT_TRUE(menu.isCaptainTill()) << type;
    }
    menu.tillDeviceType.set(QStringLiteral("Settlement"));
    EXPECT_FALSE(menu.isCaptainTill());
}

TEST_F(MenuListControllerTest, TheOrdersEmployeeIsTheSignedInOne)
{
    Session& session = Session::instance();
    const Session before = session;
    session.employeeUuid = QStringLiteral("emp-9");
    session.empFirstName = QStringLiteral("Ana");
    session.empLastName = QStringLiteral("Quill");
    MenuListController& menu = tabrune::test::cart();
    menu.employeeUuid.set(QStringLiteral("emp-from-an-earlier-order"));
    menu.employeeName.set(QStringLiteral("Someone Else"));
    menu.takeEmployeeFromSession();
    EXPECT_EQ(menu.employeeUuid.get(), QStringLiteral("emp-9"));
    EXPECT_EQ(menu.employeeName.get(), QStringLiteral("Ana Quill"));
    session = before;
}

}  // namespace
}  // namespace tabrune
