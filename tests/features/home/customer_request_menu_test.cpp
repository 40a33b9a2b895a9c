// The long-press menu of a table and the request chips on its tile.
#include "features/home/customer_request_chips.h"
#include "features/home/raise_request_menu.h"
#include "support/async_helpers.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QWidgetAction>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::home;

namespace {

// Builds a request of table t-1. The label stays empty unless given, so a chip's text then has to
// come from the list of types or from the type key itself.
CustomerRequest request(const char* id, const char* type, const char* label = "")
{
    CustomerRequest r;
    r.requestId = QString::fromLatin1(id);
    r.tableId = QStringLiteral("t-1");
    r.requestType = QString::fromLatin1(type);
    r.requestTypeLabel = QString::fromLatin1(label);
    return r;
}

// show() hands out a task, not the menu, so the menu is looked up among the application's
// top-level widgets by its object name. A hidden menu left from an earlier show() is passed over,
// and null means none is open, which lets this serve as a waiting condition.
QMenu* openMenu()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->objectName() == RaiseRequestMenu::kObjectName && menu->isVisible())
            return menu;
    return nullptr;
}

// Separators are left out; the heading row with the table number counts as a row.
QStringList rowTexts(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            out << a->text();
    return out;
}

}  // namespace

TEST(CustomerRequestChips, OneChipPerTypeLabelledFromTheTypesOrTheRequest)
{
    // The second type has neither label nor icon, so both must be worked out from its key:
    // "CallCaptain" becomes "Call Captain" with the voice icon.
    const QList<CustomerRequestType> types{{QStringLiteral("CleanTable"), QStringLiteral("Wipe down"), QStringLiteral("bx-brush")},
                                           {QStringLiteral("CallCaptain"), QString(), QString()}};
    // Two of the four requests are CleanTable, so three chips remain. "Water" is not among the
    // types and brings its own label.
    const CustomerRequestChips chips({request("r1", "CleanTable"), request("r2", "CleanTable"), request("r3", "CallCaptain"),
                                      request("r4", "Water", "More water")},
                                     types);
    ASSERT_EQ(chips.shown().size(), 3);
    EXPECT_EQ(chips.shown()[0].requestId, QStringLiteral("r1"));  // the first of its type
    struct Case {
        CustomerRequest request;
        QString icon, label;
        QRgb background, foreground;
    };
    // The label is the type's own, then the request's, then the key. Case d has nothing but its
    // key "Gone" left; c and d, both unlisted, share the grey colours and the bell.
    const Case cases[] = {
        {request("a", "CleanTable"), "request_clean", "Wipe down", 0xFFA7F0D2, 0xFF0F3D2E},
        {request("b", "CallCaptain"), "request_voice", "Call Captain", 0xFFFFF0B3, 0xFFB45309},
        {request("c", "Water", "More water"), "request_bell", "More water", 0xFFE5E7EB, 0xFF374151},
        {request("d", "Gone"), "request_bell", "Gone", 0xFFE5E7EB, 0xFF374151},  // a type no longer listed
    };
    for (const Case& c : cases) {
        const auto style = CustomerRequestChips::styleOf(c.request, types);
        EXPECT_EQ(style.icon, c.icon) << c.request.requestType.toStdString();
        EXPECT_EQ(style.label, c.label) << c.request.requestType.toStdString();
        EXPECT_EQ(style.background.rgba(), c.background);
        EXPECT_EQ(style.foreground.rgba(), c.foreground);
    }
    // Three labels do not fit a narrow strip: icons only.
    EXPECT_FALSE(chips.labelsFit(120));
    EXPECT_TRUE(chips.labelsFit(2000));
    // The stored icon name decides before the key does, so a CleanTable type with a voice icon
    // shows the voice.
    EXPECT_EQ(requestIconOf(QStringLiteral("bx-user-voice"), QStringLiteral("CleanTable")), QStringLiteral("request_voice"));
    EXPECT_EQ(requestIconOf(QString(), QStringLiteral("Other")), QStringLiteral("request_bell"));
}

TEST(RaiseRequestMenu, ARowRaisesItsTypeOrCompletesTheTablesPendingOneAndDismissalChoosesNothing)
{
    QWidget screen;
    screen.resize(800, 600);
    screen.show();
    const QList<CustomerRequestType> types{{QStringLiteral("CleanTable"), QStringLiteral("Clean Table"), QString()},
                                           {QStringLiteral("Napkins"), QString(), QString()}};
    QMap<QString, CustomerRequest> pending{{QStringLiteral("CleanTable"), request("r9", "CleanTable")}};

    // The task has to run on while the test works the menu, so it is started here and its result
    // is read after done() turns true.
    auto chooseNapkins = test::start(RaiseRequestMenu::show(&screen, QPoint(100, 100), pending, QStringLiteral("5"), types));
    ASSERT_TRUE(test::waitUntil([] { return openMenu() != nullptr; }, 5000));
    QMenu* menu = openMenu();
    EXPECT_EQ(rowTexts(menu), (QStringList{"Table 5", "Raise: Clean Table", "Raise: Napkins"}));
    // At least 240 wide, its window cut to round corners of radius 10 (no see-through corners).
    EXPECT_GE(menu->width(), 240);
    const QRegion shape = menu->mask();
    // (10, 10) is the centre of the corner's arc and inside the shape; (0, 0) lies about 14.1 away
    // from it, beyond the radius of 10, and is cut off.
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(menu->width() - 1, menu->height() - 1)));
    EXPECT_TRUE(shape.contains(QPoint(10, 10)));
    EXPECT_TRUE(shape.contains(QPoint(menu->width() / 2, 0)));
    // The pending type's row ends with the green "Complete" pill; the other row has none.
    const QList<QLabel*> pills = menu->findChildren<QLabel*>(QStringLiteral("completePill"));
    ASSERT_EQ(pills.size(), 1);
    EXPECT_EQ(pills.front()->text(), QStringLiteral("Complete"));
    EXPECT_TRUE(pills.front()->styleSheet().contains(QStringLiteral("#157F4F")));
    // A tap anywhere on a row chooses it and closes the menu.
    auto* napkins = qobject_cast<QWidgetAction*>(menu->findChild<QAction*>(QStringLiteral("raiseRequest_Napkins")));
    // The row is a widget inside the menu, so the click goes to that widget; the action itself has
    // no area to hit.
    ASSERT_TRUE(napkins && napkins->defaultWidget());
    QTest::mouseClick(napkins->defaultWidget(), Qt::LeftButton, {}, QPoint(30, 20));
    ASSERT_TRUE(test::waitUntil([&] { return chooseNapkins.done(); }, 5000));
    ASSERT_TRUE(chooseNapkins.result().has_value());
    EXPECT_EQ(chooseNapkins.result()->type.key, QStringLiteral("Napkins"));
    EXPECT_FALSE(chooseNapkins.result()->pending);

    auto complete = test::start(RaiseRequestMenu::show(&screen, QPoint(100, 100), pending, QStringLiteral("5"), types));
    ASSERT_TRUE(test::waitUntil([] { return openMenu() != nullptr; }, 5000));
    menu = openMenu();
    // Hiding comes before the trigger here, so show() must not settle on "dismissed" as soon as
    // the menu hides, or the choice that follows would be lost.
    menu->hide();  // the row reports itself after the menu hides
    menu->findChild<QAction*>(QStringLiteral("completeRequest_CleanTable"))->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return complete.done(); }, 5000));
    // For a type the table already waits for, the result carries the request to complete, here r9;
    // for Napkins above it was empty.
    ASSERT_TRUE(complete.result() && complete.result()->pending);
    EXPECT_EQ(complete.result()->pending->requestId, QStringLiteral("r9"));

    auto dismissed = test::start(RaiseRequestMenu::show(&screen, QPoint(100, 100), {}, QStringLiteral("5"), {}));
    ASSERT_TRUE(test::waitUntil([] { return openMenu() != nullptr; }, 5000));
    menu = openMenu();
    EXPECT_EQ(rowTexts(menu), (QStringList{"Table 5", "No requests set up. Sync the device to load them."}));
    // No row is triggered after this hide, so the result is empty.
    menu->hide();
    ASSERT_TRUE(test::waitUntil([&] { return dismissed.done(); }, 5000));
    EXPECT_FALSE(dismissed.result().has_value());
}
