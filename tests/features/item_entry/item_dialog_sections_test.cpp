// The sections of the item dialogs: the removable ingredients and the condiments as the menu
// stores them, the note field with the controller's note mirror, and what the item dialog leaves
// in the controller for the misc dialog.
#include "features/item_entry/item_dialog.h"
#include "features/item_entry/item_dialog_sections.h"
#include "features/item_entry/misc_item_dialog.h"
#include "features/customer/customer_controller.h"
#include "features/customer/customer_order_port.h"
#include "support/installed_cart.h"
#include "support/async_helpers.h"

#include <QCoro/QCoroTimer>
#include "item_entry_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tabrune::item_entry {
namespace {

// Gathers the label texts beneath a section, leaving out the two headings, so what remains is the
// chips in findChildren order. A null section gives an empty list, which lets a caller treat "no
// section built" and "no chips" alike.
QStringList chipTexts(QWidget* section)
{
    QStringList texts;
    if (!section)
        return texts;
    for (QLabel* label : section->findChildren<QLabel*>())
        if (label->text() != QLatin1String("Condiments:") && label->text() != QLatin1String("Dietary Tags:"))
            texts << label->text();
    return texts;
}

TEST(ItemDialogSections, RemovableIngredientsAndCondimentsReadAsTheMenuStoresThem)
{
    // Three spellings give names: a JSON array, a bracketed list without quotes, and one bare
    // name. The rest must give an empty list, including the array that lacks its closing bracket:
    // it yields nothing rather than the "Onion" that could still be read from it.
    const struct {
        const char* stored;
        QStringList names;
    } ingredients[] = {
        {R"(["Onion", "Garlic"])", {QStringLiteral("Onion"), QStringLiteral("Garlic")}},
        {"[Onion, Garlic]", {QStringLiteral("Onion"), QStringLiteral("Garlic")}},
        {"Onion", {QStringLiteral("Onion")}},
        {"[]", {}},
        {"", {}},
        {"null", {}},
        {R"(["Onion")", {}},
    };
    for (const auto& c : ingredients)
        EXPECT_EQ(RemoveIngredientsWidget::namesOf(DbValue(QString::fromUtf8(c.stored))), c.names) << c.stored;

    // Here the brackets are optional, and a value of spaces alone counts as no condiments rather
    // than as one blank chip.
    const struct {
        const char* stored;
        QStringList chips;
    } condiments[] = {
        {"Ketchup, Mayo", {QStringLiteral("Ketchup"), QStringLiteral("Mayo")}},
        {"[Ketchup, Mayo]", {QStringLiteral("Ketchup"), QStringLiteral("Mayo")}},
        {"[]", {}},
        {"  ", {}},
    };
    for (const auto& c : condiments) {
        // The unique_ptr owns the built section and deletes it at the end of each pass; it may
        // hold null for an empty list, which chipTexts accepts.
        std::unique_ptr<QWidget> section(
            ItemDialogWidgetsExt::condimentListFunction(MenuListController::parseCondimentList(QString::fromUtf8(c.stored)), 0));
        EXPECT_EQ(chipTexts(section.get()), c.chips) << c.stored;
    }
}

// The misc confirm runs once however often it is tapped while it stores, and shows a progress
// indicator meanwhile.
TEST(ItemDialogSections, TheConfirmButtonRunsItsActionOnceAtATime)
{
    // Both variables are captured by reference and declared before the button, so they outlive it.
    // The action polls release every 5 ms, which lets the test decide how long the button stays
    // busy.
    int runs = 0;
    bool release = false;
    AsyncTextButton button(
        [&]() -> QCoro::Task<> {
            ++runs;
            while (!release)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        },
        QString(), QStringLiteral("Add"));
    button.resize(200, 52);
    button.show();
    button.click();
    // This click comes while the first action is suspended in its sleep. Without the busy check it
    // would start a second action and runs would be 2.
    button.click();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(button.isBusy());
    EXPECT_TRUE(button.text().isEmpty());
    EXPECT_TRUE(button.findChild<QWidget*>(QStringLiteral("confirmBusy"))->isVisible());
    // Setting the flag does not end the action by itself: the sleeping coroutine has to be woken
    // by the event loop, which waitUntil keeps running.
    release = true;
    ASSERT_TRUE(test::waitUntil([&] { return !button.isBusy(); }));
    EXPECT_EQ(button.text(), QStringLiteral("Add"));
    // release is still true, so this action counts its run and ends without sleeping. It shows
    // that the button accepts a tap again once the first action is over.
    button.click();
    release = true;
    EXPECT_TRUE(test::waitUntil([&] { return !button.isBusy(); }));
    EXPECT_EQ(runs, 2);
}

// Gives each test a shown window and a controller set to order-1, in dollars, at a restaurant that
// offers both dine-in and takeaway. Tests build a Burger with draft() and show it with open().
class ItemDialogSectionsTest : public ItemEntryTest {
protected:
    void SetUp() override
    {
        ItemEntryTest::SetUp();
        window.resize(1280, 720);
        window.show();
        controller().currencySymbol.set(QStringLiteral("$"));
        controller().orderId.set(QStringLiteral("order-1"));
        // The auto makes a copy, so the two flags reach the controller only through the set()
        // below.
        auto detail = controller().restaurantDetail.get();
        detail.dineIn = true;
        detail.takeaway = true;
        controller().restaurantDetail.set(detail);
    }
    // Stores the order type in the controller first, because openingDraft works from the
    // controller as well as the prepared item. The price is 12.0 for either type, so switching the
    // type does not change it.
    ItemDraft draft(const QString& orderType, const QString& ingredients = QString())
    {
        controller().orderType.set(orderType);
        PreparedItem prepared;
        prepared.title = QStringLiteral("Burger");
        prepared.itemUuid = QStringLiteral("burger");
        prepared.item.set(QStringLiteral("availabilityPrices"), QStringLiteral(R"({"DineIn":12.0,"TakeAway":12.0})"));
        prepared.item.set(QStringLiteral("maximumRetailPrice"), 12.0);
        // Without ingredients the column is left out of the row altogether, which differs from
        // storing an empty text.
        if (!ingredients.isEmpty())
            prepared.item.set(QStringLiteral("removeItemIngredientList"), ingredients);
        return openingDraft(controller(), prepared);
    }
    ItemDialog* open(ItemDraft d)
    {
        auto* panel = new ItemDialog(controller(), std::move(d), ItemDialog::Mode::add, false);
        ItemDialog::open(&window, panel);
        QCoreApplication::processEvents();
        return panel;
    }
    QWidget window;
};

// The note's clear icon follows the controller's note mirror, which outlives the dialog: red
// while the field holds text, grey once a new dialog opens with an empty field.
TEST_F(ItemDialogSectionsTest, TheNoteMirrorKeepsTheClearIconUntilItIsTapped)
{
    ItemDialog* panel = open(draft(QStringLiteral("DineIn")));
    auto* note = panel->findChild<QLineEdit*>(QStringLiteral("noteField"));
    auto* clear = panel->findChild<QToolButton*>(QStringLiteral("noteClear"));
    ASSERT_TRUE(note && clear);
    // isVisibleTo asks whether the icon would show if the panel did, so the answer does not depend
    // on the panel itself being on screen.
    EXPECT_FALSE(clear->isVisibleTo(panel));
    note->setText(QStringLiteral("no onions"));
    EXPECT_EQ(controller().noteMirror.get(), QStringLiteral("no onions"));
    EXPECT_TRUE(clear->isVisibleTo(panel));
    EXPECT_TRUE(clear->styleSheet().contains(QStringLiteral("#C62828")));

    // The first dialog has not been closed and nothing has emptied the mirror, which still holds
    // "no onions". That is why the icon shows beside an empty field.
    ItemDialog* next = open(draft(QStringLiteral("DineIn")));
    auto* nextNote = next->findChild<QLineEdit*>(QStringLiteral("noteField"));
    auto* nextClear = next->findChild<QToolButton*>(QStringLiteral("noteClear"));
    ASSERT_TRUE(nextNote && nextClear);
    EXPECT_TRUE(nextNote->text().isEmpty());
    EXPECT_TRUE(nextClear->isVisibleTo(next));
    EXPECT_TRUE(nextClear->styleSheet().contains(QStringLiteral("#9E9E9E")));
    nextClear->click();
    EXPECT_TRUE(controller().noteMirror.get().isEmpty());
    EXPECT_FALSE(nextClear->isVisibleTo(next));
}

TEST_F(ItemDialogSectionsTest, AnIngredientTappedTwiceStaysOnTheLine)
{
    // The list is given in the unquoted form, so the button name also depends on the brackets
    // being stripped: "ingredient-Onion", not "ingredient-[Onion".
    ItemDialog* panel = open(draft(QStringLiteral("DineIn"), QStringLiteral("[Onion, Garlic]")));
    auto* onion = panel->findChild<QPushButton*>(QStringLiteral("ingredient-Onion"));
    ASSERT_NE(onion, nullptr);
    onion->click();
    EXPECT_EQ(panel->draft().removedIngredients, QStringList{QStringLiteral("Onion")});
    onion->click();
    EXPECT_TRUE(panel->draft().removedIngredients.isEmpty());
    // A stored "null" must leave out the whole section, not show one without buttons.
    EXPECT_EQ(open(draft(QStringLiteral("DineIn"), QStringLiteral("null")))->findChild<QWidget*>(QStringLiteral("removeIngredients")),
              nullptr);
}

// The misc dialog offers its pack box by the dine-in flag the last item dialog opened with.
TEST_F(ItemDialogSectionsTest, TheMiscPackBoxFollowsTheDineInFlagTheItemDialogLeft)
{
    // The draft is thrown away because only what draft() leaves in the controller matters; no item
    // dialog is built. The misc dialog is never shown either, hence isVisibleTo.
    for (const auto& [type, shown] : {std::pair{"DineIn", true}, std::pair{"TakeAway", false}}) {
        SCOPED_TRACE(type);
        (void)draft(QString::fromLatin1(type));
        MiscItemDialog misc(controller(), MiscEntry{}, ItemHeader{}, false, false);
        EXPECT_EQ(misc.findChild<QCheckBox*>(QStringLiteral("miscPack"))->isVisibleTo(&misc), shown);
    }
}

// A new order without a cooking instruction takes the special instruction typed in the customer
// form (the takeaway dialog before the order had a row); the order's own instruction wins.
TEST_F(ItemDialogSectionsTest, ANewOrderTakesTheCustomerFormsSpecialInstruction)
{
    CustomerController form;
    CartPorts ports;
    ports.orderSync = orderSync;
    // The port gets a callback that returns the form's address, so it works on this very form and
    // sees the text set further down.
    ports.customer = std::make_shared<CustomerOrderPort>([&form] { return &form; });
    test::installCart(ports);
    controller().orderId.set(QStringLiteral("order-1"));
    form.instructionField.setText(QStringLiteral("Extra napkins"));
    const struct {
        const char* orderId;
        const char* cooking;
        const char* stored;
    } cases[] = {{"order-1", "", "Extra napkins"}, {"order-2", "No chilli", "No chilli"}};
    // The form holds "Extra napkins" throughout. With order-1 the instruction is empty and the
    // form's text is stored; with order-2 "No chilli" is stored although the form's text is still
    // there. Separate order ids keep the second add from landing on the first order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orderId);
        controller().orderId.set(QString::fromLatin1(c.orderId));
        controller().cookingInstruction.set(QString::fromLatin1(c.cooking));
        const EntryOutcome added = QCoro::waitFor(addDraft(controller(), draft(QStringLiteral("TakeAway")), ItemHeader{}, false));
        ASSERT_TRUE(added.done) << added.message.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT cookingInstruction FROM OrderTable WHERE orderId = ?"), {QString::fromLatin1(c.orderId)})
                      .toString(),
                  QString::fromLatin1(c.stored));
    }
}

}  // namespace
}  // namespace tabrune::item_entry
