/*
 * Tests the dialog that asks which delivery provider an order comes from and, where a provider
 * offers several order types, which type. The fixture stores items, menus and providers in the
 * database and hands matching rows to the dialog: the rows say what is listed, the stored menus
 * say which providers can be chosen. A test opens the dialog, takes its answer as a task before
 * tapping, taps pills found by their text, and turns the finished answer into a choice. The plain
 * functions for types, labels and messages are checked without a window.
 */
#include "features/tables/tables_fixture.h"

#include "features/home/delivery_provider_dialog.h"
#include "shared/ui/dialog_route.h"
#include "support/async_helpers.h"

#include <QAbstractButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tabrune;

namespace {

// The order types are JSON text, as the provider table stores them, not a list.
QVariantMap provider(const QString& uuid, const QString& title, const QString& types)
{
    return {{QStringLiteral("uuid"), uuid}, {QStringLiteral("title"), title}, {QStringLiteral("availabilityList"), types}};
}

class ProviderDialog : public TablesFixture {
protected:
    // The base fixture goes first, since the inserts below need its database. The window is shown
    // because pill() counts visible buttons alone.
    void SetUp() override
    {
        TablesFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(1280, 720);
        window->show();
        // Two platforms with a menu the till knows, one whose menu lists only unknown items.
        exec(QStringLiteral("INSERT INTO itemTable (uuid, title) VALUES ('i1', 'Soup'), ('i2', 'Bread')"));
        exec(QStringLiteral("INSERT INTO DeliveryProviderMenuItemTable (menuId, itemUuid, categoryTitle) VALUES "
                            "('m1', 'i1', 'Mains'), ('m2', 'i2', 'Mains'), ('m3', 'gone', 'Mains')"));
        exec(QStringLiteral("INSERT INTO DeliveryProviderTable (uuid, title, availabilityList, menuId) VALUES "
                            "('p1', 'FoodRunner', '[\"TakeAway\"]', 'm1'), "
                            "('p2', 'EatNow', '[\"DineIn\",\"HomeDelivery\"]', 'm2'), "
                            "('p3', 'Stale', '[\"TakeAway\"]', 'm3')"));
        // The fourth row has no uuid and no counterpart in the database.
        rows = {provider(QStringLiteral("p1"), QStringLiteral("FoodRunner"), QStringLiteral("[\"TakeAway\"]")),
                provider(QStringLiteral("p2"), QStringLiteral("EatNow"), QStringLiteral("[\"DineIn\",\"HomeDelivery\"]")),
                provider(QStringLiteral("p3"), QStringLiteral("Stale"), QStringLiteral("[\"TakeAway\"]")),
                provider(QString(), QStringLiteral("NoId"), QStringLiteral("[\"TakeAway\"]"))};
    }
    void TearDown() override
    {
        // The window goes before the base fixture is torn down, the reverse of SetUp.
        window.reset();
        TablesFixture::TearDown();
    }
    // A failed ASSERT leaves this helper, not the test that called it; the test goes on and is
    // marked as failed.
    void exec(const QString& sql)
    {
        auto done = QCoro::waitFor(DatabaseHelper::instance().execute(sql, {}));
        ASSERT_TRUE(done.ok()) << done.error().message.toStdString();
    }
    // Null both when no dialog is open and when no visible button has the text, so waits can poll
    // it, and a test has to know the button is up before it uses the result.
    QAbstractButton* pill(const QString& text)
    {
        DialogRoute* route = DialogRoute::topmost(window.get());
        if (!route)
            return nullptr;
        for (auto* b : route->findChildren<QAbstractButton*>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }
    // Opens the dialog and waits for the provider list.
    QPointer<DialogRoute> openList()
    {
        QPointer<DialogRoute> route = DeliveryProviderDialog::open(window.get(), rows);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with
        // a result cannot do. The QPointer turns null if the dialog is deleted.
        EXPECT_TRUE(test::waitUntil([&] { return pill(QStringLiteral("FoodRunner")) != nullptr; }));
        return route;
    }
    std::unique_ptr<QWidget> window;
    QList<QVariantMap> rows;
};

}  // namespace

TEST(ProviderOrderTypes, ReadFromTheAvailabilityList)
{
    struct Case {
        const char* stored;
        QStringList types;
    };
    // Null and empty entries are dropped from a list. A bare string, a number, broken JSON and
    // empty text give no types instead of an error.
    const Case cases[] = {
        {R"(["TakeAway"])", {QStringLiteral("TakeAway")}},
        {R"(["TakeAway", null, ""])", {QStringLiteral("TakeAway")}},
        {R"(["DineIn","HomeDelivery"])", {QStringLiteral("DineIn"), QStringLiteral("HomeDelivery")}},
        {R"("TakeAway")", {}},
        {"12", {}},
        {"not json", {}},
        {"", {}},
        {"[[[[", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeliveryProviderDialog::orderTypesFor(
                      {{QStringLiteral("availabilityList"), QString::fromUtf8(c.stored)}}),
                  c.types)
            << c.stored;
    EXPECT_TRUE(DeliveryProviderDialog::orderTypesFor({}).isEmpty());
    EXPECT_EQ(DeliveryProviderDialog::orderTypeLabel(QStringLiteral("DineIn")), QStringLiteral("Dine In"));
    EXPECT_EQ(DeliveryProviderDialog::orderTypeLabel(QStringLiteral("HomeDelivery")), QStringLiteral("Delivery"));
    // StealDeal has no label of its own and reads as "Take Away".
    EXPECT_EQ(DeliveryProviderDialog::orderTypeLabel(QStringLiteral("StealDeal")), QStringLiteral("Take Away"));
    EXPECT_EQ(DeliveryProviderDialog::noMenuMessage(QStringLiteral("  Eat ")), QStringLiteral("No menu is assigned to Eat."));
    EXPECT_EQ(DeliveryProviderDialog::noMenuMessage(QStringLiteral(" ")),
              QStringLiteral("No menu is assigned to this delivery provider."));
}

TEST_F(ProviderDialog, ProvidersWithoutKnownItemsOrWithoutIdAreGreyedAndCannotBeChosen)
{
    QPointer<DialogRoute> route = openList();
    ASSERT_TRUE(route);
    EXPECT_TRUE(pill(QStringLiteral("FoodRunner"))->property("usable").toBool());
    EXPECT_TRUE(pill(QStringLiteral("EatNow"))->property("usable").toBool());
    EXPECT_FALSE(pill(QStringLiteral("Stale"))->property("usable").toBool());
    EXPECT_FALSE(pill(QStringLiteral("NoId"))->property("usable").toBool());
    // The tap on a greyed pill must not finish the dialog.
    QTest::mouseClick(pill(QStringLiteral("Stale")), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(route && !route->isFinished());  // explained by a toast, still open
    // A tap outside keeps it open; nothing was chosen.
    route->setFocus();
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_TRUE(route && !route->isFinished());
    route->dismiss();
}

TEST_F(ProviderDialog, OneOrderTypeAnswersAtOnceSeveralAskForTheTypeAndBackReturns)
{
    // One type: answered at the first tap.
    {
        QPointer<DialogRoute> route = openList();
        // Taken before the tap, because one tap can finish the dialog here. choiceFrom() then
        // reads the answer, which is moved since it is waited for once.
        auto answer = DialogRoute::answer(route);
        QTest::mouseClick(pill(QStringLiteral("FoodRunner")), Qt::LeftButton);
        const auto choice = DeliveryProviderDialog::choiceFrom(QCoro::waitFor(std::move(answer)));
        ASSERT_TRUE(choice);
        EXPECT_EQ(*choice, (DeliveryProviderChoice{QStringLiteral("p1"), QStringLiteral("FoodRunner"), QStringLiteral("TakeAway")}));
    }
    // Two types: their pills, back to the list, then "Delivery" answers "HomeDelivery".
    {
        QPointer<DialogRoute> route = openList();
        auto answer = DialogRoute::answer(route);
        QTest::mouseClick(pill(QStringLiteral("EatNow")), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return pill(QStringLiteral("Dine In")) && pill(QStringLiteral("Delivery")); }));
        // Back returns to the list within the same dialog, so the answer taken at the start still
        // belongs to it.
        QTest::mouseClick(pill(QStringLiteral("←")), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return pill(QStringLiteral("EatNow")) != nullptr; }));
        QTest::mouseClick(pill(QStringLiteral("EatNow")), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return pill(QStringLiteral("Delivery")) != nullptr; }));
        QTest::mouseClick(pill(QStringLiteral("Delivery")), Qt::LeftButton);
        const auto choice = DeliveryProviderDialog::choiceFrom(QCoro::waitFor(std::move(answer)));
        ASSERT_TRUE(choice);
        // The pill's label and the answer differ: "Delivery" is shown, the stored key HomeDelivery
        // is returned.
        EXPECT_EQ(*choice, (DeliveryProviderChoice{QStringLiteral("p2"), QStringLiteral("EatNow"), QStringLiteral("HomeDelivery")}));
    }
    // Closed without a choice: none.
    {
        QPointer<DialogRoute> route = openList();
        auto answer = DialogRoute::answer(route);
        route->dismiss();
        // A dismissed dialog still answers, so the wait ends; the choice is then empty.
        EXPECT_FALSE(DeliveryProviderDialog::choiceFrom(QCoro::waitFor(std::move(answer))));
    }
    // No rows: no dialog.
    EXPECT_FALSE(QCoro::waitFor(DeliveryProviderDialog::show(window.get(), {})));
    EXPECT_EQ(DialogRoute::topmost(window.get()), nullptr);
}
