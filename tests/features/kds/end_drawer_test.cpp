// The order status drawer: what it shows of the lines the kitchen displays reported, and what its
// taps do to the kitchen-display order lists.

#include "features/kds/end_drawer.h"
#include "features/kds/kds_order_controller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::kds;
using json = nlohmann::ordered_json;

namespace {

// Runs what is queued, the old cards' deferred deletion included.
void settle()
{
    // The order matters: handling queued events may rebuild the cards and schedule the old ones
    // for deletion. processEvents() does not deliver those deletions, so they are sent explicitly
    // afterwards.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Reports one item as a kitchen display would. The item travels as JSON text inside the message,
// hence the dump(). A failed assertion here leaves only this helper; the test goes on.
void post(KdsOrderController& c, const QString& orderId, const QString& posId, const QString& token, json item)
{
    ASSERT_TRUE(c.addMessage(json{{"orderId", orderId.toStdString()},
                                  {"posId", posId.toStdString()},
                                  {"tokenNumber", token.toStdString()},
                                  {"itemDetailsJson", item.dump()}}));
}

// Collects the labels of one object name in child order. An empty list means there is no such
// label, which the tests use to prove absence.
QStringList texts(const QWidget& root, const QString& objectName)
{
    QStringList out;
    for (const QLabel* l : root.findChildren<QLabel*>(objectName))
        out << l->text();
    return out;
}

// Looks for a label whose whole text matches; a label that merely contains the text does not
// count.
bool showsText(const QWidget& root, const QString& text)
{
    for (const QLabel* l : root.findChildren<QLabel*>())
        if (l->text() == text)
            return true;
    return false;
}

// Gives a test a visible window, its own controller and a record of the order ids handed over by
// taps on cards.
struct DrawerFixture : ::testing::Test {
    void SetUp() override
    {
        window.resize(1280, 720);
        window.show();
    }
    EndDrawer* open()
    {
        EndDrawer* drawer = openEndDrawer(&window, controller, [this](QString id) { tapped << id; });
        settle();
        return drawer;
    }
    QWidget window;
    KdsOrderController controller;
    QStringList tapped;
};

}  // namespace

TEST(EndDrawerTitle, CutAfterTwentyCharactersAndNamedWhenMissing)
{
    const struct {
        std::optional<QString> title;
        const char* shown;
    } cases[] = {
        {QStringLiteral("12345678901234567890"), "12345678901234567890"},
        {QStringLiteral("123456789012345678901"), "12345678901234567890..."},
        {std::nullopt, "Unknown Item"},
        {QString(), "Unknown Item"},
        {QStringLiteral("Chowder"), "Chowder"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(endDrawerItemTitle(c.title), QString::fromUtf8(c.shown)) << c.shown;
}

TEST_F(DrawerFixture, WithoutMessagesOnlyTheHeadingAndNoOrdersYet)
{
    EndDrawer* drawer = open();
    ASSERT_NE(drawer, nullptr);
    EXPECT_TRUE(showsText(*drawer, QStringLiteral("ORDER STATUS")));
    // Comparing whole lists also proves that the notice appears exactly once.
    EXPECT_EQ(texts(*drawer, QStringLiteral("end-drawer-empty")), QStringList{QStringLiteral("No orders yet")});
    EXPECT_TRUE(drawer->findChildren<QWidget*>(QStringLiteral("end-drawer-card")).isEmpty());
    EXPECT_EQ(drawer->findChild<QAbstractButton*>(QStringLiteral("end-drawer-delete-all")), nullptr);
    // One drawer at a time: a second tap on the bell finds the open one.
    EXPECT_EQ(openEndDrawer(&window, controller, {}), drawer);
}

// Three messages make two cards, because lines are grouped by order id. The second message for
// 5012 has an empty token, and the card must still show the "12" that came with the first.
TEST_F(DrawerFixture, CardsShowTokensLinesAndMarksAndATapOpensTheTillsOrder)
{
    post(controller, QStringLiteral("5012"), QStringLiteral("L-7"), QStringLiteral("12"), json{{"title", "Seafood Chowder"}, {"bumped", true}});
    post(controller, QStringLiteral("5012"), QStringLiteral("L-7"), QString(), json{{"title", "Seafood Chowder"}, {"bumped", false}});
    post(controller, QStringLiteral("5013"), QString(), QString(), json{{"bumped", false}});
    EndDrawer* drawer = open();
    const auto cards = drawer->findChildren<QWidget*>(QStringLiteral("end-drawer-card"));
    ASSERT_EQ(cards.size(), 2);
    EXPECT_TRUE(showsText(*cards[0], QStringLiteral("Order ID: 5012")));
    EXPECT_EQ(texts(*cards[0], QStringLiteral("end-drawer-token")), QStringList{QStringLiteral("Token: 12")});
    // Both records of the one item, in arrival order, each with its own mark.
    EXPECT_EQ(texts(*cards[0], QStringLiteral("end-drawer-item")).size(), 2);
    EXPECT_EQ(cards[0]->findChildren<QLabel*>(QStringLiteral("end-drawer-bumped")).size(), 1);
    EXPECT_EQ(cards[0]->findChildren<QLabel*>(QStringLiteral("end-drawer-waiting")).size(), 1);
    // No token received: no token line; no title: "Unknown Item".
    EXPECT_TRUE(texts(*cards[1], QStringLiteral("end-drawer-token")).isEmpty());
    EXPECT_EQ(texts(*cards[1], QStringLiteral("end-drawer-item")), QStringList{QStringLiteral("Unknown Item")});

    QTest::mouseClick(cards[0], Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(cards[1], Qt::LeftButton, {}, QPoint(20, 20));
    // The second order came without a till id, and its tap still reaches the callback, with an
    // empty string. The tap must not rebuild the list either, as both clicks use cards found
    // beforehand.
    EXPECT_EQ(tapped, (QStringList{QStringLiteral("L-7"), QString()}));
}

TEST_F(DrawerFixture, DeletingOneOrAllEmptiesTheListsAtOnceAndLaterMessagesStartAfresh)
{
    post(controller, QStringLiteral("A"), QStringLiteral("L-1"), QStringLiteral("3"), json{{"title", "Pie"}});
    post(controller, QStringLiteral("B"), QStringLiteral("L-2"), QStringLiteral("4"), json{{"title", "Tart"}});
    EndDrawer* drawer = open();
    auto deletes = drawer->findChildren<QToolButton*>(QStringLiteral("end-drawer-delete"));
    ASSERT_EQ(deletes.size(), 2);
    deletes[0]->click();
    settle();
    // An order is spread over three maps with the same key, so a delete has to clear each of them;
    // a leftover token or till id would attach itself to a later order of that id.
    EXPECT_EQ(controller.orderLines.get().count(QStringLiteral("A")), 0u);
    EXPECT_EQ(controller.orderPosIds.get().count(QStringLiteral("A")), 0u);
    EXPECT_EQ(controller.orderTokens.get().count(QStringLiteral("A")), 0u);
    EXPECT_EQ(drawer->findChildren<QWidget*>(QStringLiteral("end-drawer-card")).size(), 1);

    post(controller, QStringLiteral("B"), QStringLiteral("L-2"), QString(), json{{"title", "Tart"}, {"bumped", true}});
    settle();
    // The button is looked up only now, since the deletion and the new message may have replaced
    // the drawer's earlier widgets.
    auto* all = drawer->findChild<QAbstractButton*>(QStringLiteral("end-drawer-delete-all"));
    ASSERT_NE(all, nullptr);
    all->click();
    settle();
    EXPECT_TRUE(controller.orderLines.get().empty());
    EXPECT_TRUE(controller.orderPosIds.get().empty());
    EXPECT_TRUE(controller.orderTokens.get().empty());
    EXPECT_EQ(texts(*drawer, QStringLiteral("end-drawer-empty")), QStringList{QStringLiteral("No orders yet")});

    // Order B had two lines and token "4" before everything was deleted. One "Tart" and no token
    // now prove that nothing old came back; surviving lines would make it three.
    post(controller, QStringLiteral("B"), QStringLiteral("L-2"), QString(), json{{"title", "Tart"}, {"bumped", true}});
    settle();
    const auto cards = drawer->findChildren<QWidget*>(QStringLiteral("end-drawer-card"));
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(texts(*cards[0], QStringLiteral("end-drawer-item")), QStringList{QStringLiteral("Tart")});
    EXPECT_TRUE(texts(*cards[0], QStringLiteral("end-drawer-token")).isEmpty());
}
