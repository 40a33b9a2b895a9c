/*
 * Checks the small state rules of the controller that the whole till shares: its single instance,
 * the linked home-view values, when a line or an order counts as placed, the till type and the
 * employee. The tests get the controller from tabrune::test::cart() and do not construct one. The
 * container is reset after each test so that values set on the controller do not carry over; the
 * session is a separate singleton, and the test that changes it puts it back itself.
 */
#include "core/di/container.h"
#include "core/session/session.h"
#include "features/cart/menu_list_controller.h"
#include "support/installed_cart.h"

#include <gtest/gtest.h>

namespace tabrune {
namespace {

class MenuListControllerTest : public ::testing::Test {
protected:
    // GoogleTest runs this even after a fatal assertion, so a failing test does not leave its
    // controller registered for the next one.
    void TearDown() override { Container::instance().reset(); }
};

TEST_F(MenuListControllerTest, EveryUserFindsTheOneRegisteredController)
{
    MenuListController& first = tabrune::test::cart();
    first.orderId.set(QStringLiteral("order-1"));
    // The addresses are compared because an equal order id alone could also come from a copy.
    EXPECT_EQ(&tabrune::test::cart(), &first);
    EXPECT_EQ(tabrune::test::cart().orderId.get(), QStringLiteral("order-1"));
}

TEST_F(MenuListControllerTest, TheHomeViewChoiceMovesItsThreeValuesTogether)
{
    MenuListController& menu = tabrune::test::cart();
    // The starting value is checked before any call: it has to agree with what setListView(false)
    // sets further down.
    EXPECT_EQ(menu.homeViewMode.get(), QStringLiteral("Tables"));
    menu.setListView(true);
    EXPECT_TRUE(menu.isListView.get());
    EXPECT_EQ(menu.homeViewIndex.get(), 1);
    EXPECT_EQ(menu.homeViewMode.get(), QStringLiteral("List"));
    menu.setListView(false);
    EXPECT_EQ(menu.homeViewIndex.get(), 0);
    EXPECT_EQ(menu.homeViewMode.get(), QStringLiteral("Tables"));
}

// An order is placed once the back office has numbered one of its lines; a line only punched
// is placed itself, which does not make the order so.
TEST_F(MenuListControllerTest, AnOrderIsPlacedOnceALineHasASequenceNumber)
{
    // An invalid QVariant means that the key is left out of the line, which is a different input
    // from a stored zero.
    struct Case {
        QVariant sequence;
        QVariant punchAt;
        bool linePlaced;
        bool orderPlaced;
    };
    // A sequence of 0 and a punch time of "0" count the same as missing keys. A real punch time
    // places the line but not the order; sequence 4 places both, even without a punch time.
    const Case cases[] = {
        {QVariant(), QVariant(), false, false},
        {QVariant(qint64(0)), QVariant(QStringLiteral("0")), false, false},
        {QVariant(qint64(0)), QVariant(QStringLiteral("1798605126674")), true, false},
        {QVariant(qint64(4)), QVariant(), true, true},
    };
    MenuListController& menu = tabrune::test::cart();
    for (const Case& c : cases) {
        RowMap line;
        if (c.sequence.isValid())
            line.insert(QStringLiteral("itemSequenceNo"), c.sequence);
        if (c.punchAt.isValid())
            line.insert(QStringLiteral("punchAt"), c.punchAt);
        EXPECT_EQ(MenuListController::isPlacedItem(line), c.linePlaced) << c.sequence.toString().toStdString();
        // The line under test comes second, behind one that is not placed, so a check that looked
        // at the first line alone would miss the last case.
        menu.cartItems.set({RowMap{{QStringLiteral("itemSequenceNo"), qint64(0)}}, line});
        EXPECT_EQ(menu.isOrderPlaced(), c.orderPlaced) << c.sequence.toString().toStdString();
    }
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
    // A copy of the whole session, put back in the last statement. The checks in between are
    // non-fatal, so they cannot leave the test before the restore.
    const Session before = session;
    session.employeeUuid = QStringLiteral("emp-9");
    session.empFirstName = QStringLiteral("Ana");
    session.empLastName = QStringLiteral("Quill");
    MenuListController& menu = tabrune::test::cart();
    // Filled with another employee first, so that the call has to overwrite and not merely fill
    // empty fields.
    menu.employeeUuid.set(QStringLiteral("emp-from-an-earlier-order"));
    menu.employeeName.set(QStringLiteral("Someone Else"));
    menu.takeEmployeeFromSession();
    EXPECT_EQ(menu.employeeUuid.get(), QStringLiteral("emp-9"));
    EXPECT_EQ(menu.employeeName.get(), QStringLiteral("Ana Quill"));
    session = before;
}

}  // namespace
}  // namespace tabrune
