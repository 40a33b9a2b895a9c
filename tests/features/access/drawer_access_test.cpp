/*
 * Checks which drawer sections and actions are open to an employee, from the shape of the stored
 * rights up to what the drawer lists. The rights table calls the rule directly with parsed
 * records. The sign-in test goes through the session's employee uuid and the employee list of the
 * sign-in controller, and the captain test adds the till's type, which narrows the drawer further.
 * Session and container are shared by the whole process, so the fixture resets them around its
 * tests.
 */
#include "core/di/container.h"
#include "core/session/session.h"
#include "features/auth/login_controller.h"
#include "features/access/drawer_access.h"
#include "support/login_slot.h"

#include <gtest/gtest.h>

namespace tabrune {
namespace {

using records::Json;

// Goes through the real parser because a missing drawerAccess and a null one must stay distinct:
// the first restricts nothing, the second grants nothing.
RestaurentEmployeList employeeFrom(const char* json)
{
    return RestaurentEmployeList::fromJson(Json::parse(json));
}

class DrawerAccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Session::instance().resetForTests();
    }
    void TearDown() override
    {
        Session::instance().resetForTests();
        // Clears what the container holds as well, so that an object registered during one test
        // does not serve the next.
        Container::instance().reset();
    }
    // Kept in the fixture so that a test can hand the same list to a second controller after
    // renew().
    QList<RestaurentEmployeList> employees;
};

TEST_F(DrawerAccessTest, RightsTableForTheDiscountAction)
{
    struct Case {
        const char* employee;
        bool allowed;
    };
    // In a map, false and the text "false", trimmed and in any letter case, refuse. Other values
    // such as "no", "0" and the number 0 grant, and a key the map does not hold is refused.
    const Case cases[] = {
        // a list of granted keys: trimmed text form, case matters
        {R"({"uuid": "e", "drawerAccess": ["discount"]})", true},
        {R"({"uuid": "e", "drawerAccess": ["  discount "]})", true},
        {R"({"uuid": "e", "drawerAccess": ["Discount"]})", false},
        {R"({"uuid": "e", "drawerAccess": ["refund"]})", false},
        {R"({"uuid": "e", "drawerAccess": []})", false},
        // a map from key to value
        {R"({"uuid": "e", "drawerAccess": {"discount": true}})", true},
        {R"({"uuid": "e", "drawerAccess": {"discount": false}})", false},
        {R"({"uuid": "e", "drawerAccess": {"discount": "FALSE"}})", false},
        {R"({"uuid": "e", "drawerAccess": {"discount": "false "}})", false},
        {R"({"uuid": "e", "drawerAccess": {"discount": "no"}})", true},
        {R"({"uuid": "e", "drawerAccess": {"discount": "0"}})", true},
        {R"({"uuid": "e", "drawerAccess": {"discount": 0}})", true},
        {R"({"uuid": "e", "drawerAccess": {"refund": true}})", false},
        // no rights sent restricts nothing; a null list grants nothing
        {R"({"uuid": "e"})", true},
        {R"({"uuid": "e", "drawerAccess": null})", false},
        // rights of a shape not understood restrict nothing
        {R"({"uuid": "e", "drawerAccess": "discount"})", true},
        {R"({"uuid": "e", "drawerAccess": "refund"})", true},
        {R"({"uuid": "e", "drawerAccess": 7})", true},
        {R"({"uuid": "e", "drawerAccess": false})", true},
    };
    for (const auto& c : cases) {
        const auto employee = employeeFrom(c.employee);
        EXPECT_EQ(DrawerAccess::allows(employee, ActionPermission::discount), c.allowed) << c.employee;
    }
    // No record at all: every section and action.
    for (DrawerSection s : allDrawerSections())
        EXPECT_TRUE(DrawerAccess::allows(std::nullopt, s)) << toString(s).toStdString();
    for (ActionPermission a : allActionPermissions())
        EXPECT_TRUE(DrawerAccess::allows(std::nullopt, a)) << toString(a).toStdString();
}

TEST_F(DrawerAccessTest, OpeningTheCashDrawerSectionFollowsTheSignedInEmployee)
{
    // One employee has rights as a list and the other as a map, so both shapes are followed
    // through the sign-in path. Ann is granted cashUp by being listed; Bob is refused it by a
    // false value.
    employees = {employeeFrom(R"({"uuid": "ann", "drawerAccess": ["cashUp", "refund"]})"),
                 employeeFrom(R"({"uuid": "bob", "drawerAccess": {"cashUp": false, "logs": true}})")};
    test::logins().current().employees.set(employees);

    // nobody signed in: everything
    EXPECT_FALSE(DrawerAccess::current());
    EXPECT_TRUE(DrawerAccess::currentAllowsSection(DrawerSection::cashUp));
    for (ActionPermission a : allActionPermissions())
        EXPECT_TRUE(DrawerAccess::currentAllowsAction(a)) << toString(a).toStdString();

    Session::instance().employeeUuid = QStringLiteral("ann");
    // Stops here if no record is found: an absent record allows everything, so the two grants
    // below would pass for the wrong reason.
    ASSERT_TRUE(DrawerAccess::current());
    EXPECT_TRUE(DrawerAccess::currentAllowsSection(DrawerSection::cashUp));
    EXPECT_TRUE(DrawerAccess::currentAllowsAction(ActionPermission::refund));
    EXPECT_FALSE(DrawerAccess::currentAllowsAction(ActionPermission::voidItem));

    // the answer is computed afresh: another employee signs in
    Session::instance().employeeUuid = QStringLiteral("bob");
    EXPECT_FALSE(DrawerAccess::currentAllowsSection(DrawerSection::cashUp));
    EXPECT_TRUE(DrawerAccess::currentAllowsSection(DrawerSection::logs));

    // a signed-in employee the list does not hold, or a list not loaded: everything
    Session::instance().employeeUuid = QStringLiteral("carol");
    EXPECT_FALSE(DrawerAccess::current());
    EXPECT_TRUE(DrawerAccess::currentAllowsSection(DrawerSection::cashUp));
    EXPECT_TRUE(DrawerAccess::currentAllowsAction(ActionPermission::voidItem));
    // After renew() the current controller has no employee list. Bob, refused cashUp above, is
    // therefore allowed it until the list is set again.
    test::logins().renew();
    Session::instance().employeeUuid = QStringLiteral("bob");
    EXPECT_TRUE(DrawerAccess::currentAllowsSection(DrawerSection::cashUp));  // a fresh controller: no list yet
    // By default the rights come from the sign-in controller's employee list.
    test::logins().current().employees.set(employees);
    EXPECT_FALSE(DrawerAccess::currentAllowsSection(DrawerSection::cashUp));
    // Bob's map does not mention discount at all, which refuses it just as a false value would.
    EXPECT_FALSE(DrawerAccess::currentAllowsAction(ActionPermission::discount));
}

TEST_F(DrawerAccessTest, ACaptainTillOffersOnlyLogsReservationAndLogout)
{
    // Grants every section by its key, so that whatever the drawer hides below is due to the
    // till's type and not to the employee's rights.
    Json all = Json::array();
    for (DrawerSection s : allDrawerSections())
        all.push_back(key(s).toStdString());
    Json record = {{"uuid", "ann"}, {"drawerAccess", all}};
    employees = {RestaurentEmployeList::fromJson(record)};
    test::logins().current().employees.set(employees);
    Session::instance().employeeUuid = QStringLiteral("ann");

    struct Till {
        const char* type;
        bool captain;
    };
    // Letter case does not matter in the type, but a hyphen or a space makes it a different one,
    // and an empty type counts as an ordinary till.
    for (const Till t : {Till{"nosettlement", true}, Till{"NoSettlement", true}, Till{"NOSETTLEMENT", true},
                         Till{"no-settlement", false}, Till{"no settlement", false}, Till{"", false}}) {
        Session::instance().tillDevice = QString::fromLatin1(t.type);
        EXPECT_EQ(DrawerAccess::isNoSettlementDevice(), t.captain) << t.type;
        QStringList shown;
        // The names are collected in the order of allDrawerSections(), so the comparison below
        // fixes the order of the captain's entries too.
        for (DrawerSection s : allDrawerSections())
            if (DrawerAccess::drawerShows(s))
                shown << label(s);
        if (t.captain)
            EXPECT_EQ(shown, (QStringList{"Logs", "Reservation", "Logout"})) << t.type;
        else
            EXPECT_EQ(shown.size(), 11) << t.type;
    }
}

TEST_F(DrawerAccessTest, KeysLabelsAndTextForms)
{
    // The key is the text looked up in an employee's drawerAccess, so changing one would detach
    // rights already stored. The label is display text and may differ: the discount action shows
    // as "Discount & Coupon".
    EXPECT_EQ(key(DrawerSection::printersAndKds), QStringLiteral("printersAndKds"));
    EXPECT_EQ(label(DrawerSection::printersAndKds), QStringLiteral("Printers & KDS"));
    EXPECT_EQ(label(ActionPermission::discount), QStringLiteral("Discount & Coupon"));
    EXPECT_EQ(toString(ActionPermission::deleteOrder), QStringLiteral("ActionPermission.deleteOrder"));
    EXPECT_EQ(toString(DrawerSection::cashUp), QStringLiteral("DrawerSection.cashUp"));
    // Other tests loop over these two lists, so a value missing from one would go unchecked there;
    // the sizes catch that. A new section also changes the 11 expected of an ordinary till.
    EXPECT_EQ(allDrawerSections().size(), 11);
    EXPECT_EQ(allActionPermissions().size(), 4);
}

}  // namespace
}  // namespace tabrune
