/*
 * Drives the item, misc and move dialogs through their child widgets, found by object name, and
 * compares the outcome with the panel's draft or entry, the messages on screen and the rows in the
 * database. Item dialogs start from a draft made by openingDraft and are shown with
 * ItemDialog::open, whose route tells whether the dialog has finished. Confirming is a coroutine,
 * so the tests wait for it before they read the tables. Tests that run once for the till and once
 * for the phone empty OrderItemTable at the start of each pass, because their row counts start
 * from zero.
 */
#include "features/item_entry/item_dialog.h"
#include "features/item_entry/misc_item_dialog.h"
#include "features/item_entry/move_item_dialog.h"
#include "item_entry_fixture.h"
#include "core/platform/channel_names.h"
#include "core/platform/platform_channels.h"
#include "shared/ui/toasts.h"
#include "support/async_helpers.h"

#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tabrune::item_entry {
namespace {

// Puts the controller on order-1 as a dine-in order before each test. The order type has to suit
// the items used here, whose availabilityPrices list DineIn alone.
class ItemDialogTest : public ItemEntryTest {
protected:
    void SetUp() override
    {
        ItemEntryTest::SetUp();
        window.resize(1280, 720);
        window.show();
        controller().currencySymbol.set(QStringLiteral("$"));
        controller().orderType.set(QStringLiteral("DineIn"));
        controller().orderId.set(QStringLiteral("order-1"));
    }

    // Makes a Flat White at 4.00 with one group, Extras. Its minimum of 1 makes a choice
    // compulsory and its maximum of 2 makes a third choice one too many. The options with ids 1, 2
    // and 3 cost 0.25, 0.50 and 0.75, so the total tells which of them were counted.
    ItemDraft draftWithGroups()
    {
        PreparedItem prepared;
        prepared.title = QStringLiteral("Flat White");
        prepared.itemUuid = QStringLiteral("coffee");
        prepared.item.set(QStringLiteral("availabilityPrices"), QStringLiteral(R"({"DineIn":4.0})"));
        prepared.item.set(QStringLiteral("maximumRetailPrice"), 4.0);
        OptionGroup extras;
        extras.uuid = QStringLiteral("extras");
        extras.title = QStringLiteral("Extras");
        extras.type = QStringLiteral("MultiSelection");
        extras.minimum = 1;
        extras.maximum = 2;
        for (qint64 id = 1; id <= 3; ++id) {
            OptionChoice option;
            option.id = id;
            option.title = QStringLiteral("Same title");   // three options, one title
            option.price = 0.25 * static_cast<double>(id);
            // Each option is described twice, in its own fields and in its row. Keep the two in
            // step, so that code reading either one sees the same option.
            option.row.set(QStringLiteral("id"), id);
            option.row.set(QStringLiteral("title"), option.title);
            option.row.set(QStringLiteral("price"), *option.price);
            extras.options.push_back(option);
        }
        prepared.groups = {extras};
        return openingDraft(controller(), prepared);
    }

    // Returns null when the root has no such child. Option buttons are named option-<group
    // index>-<option id>: option-0-3 is the option with id 3 in the first group, not the fourth
    // button.
    QPushButton* button(QWidget* root, const QString& name) { return root->findChild<QPushButton*>(name); }

    QWidget window;
};

TEST_F(ItemDialogTest, OptionChipsFollowTheRulesAndTheHeaderFollowsThePrice)
{
    auto* panel = new ItemDialog(controller(), draftWithGroups(), ItemDialog::Mode::add, false);
    ItemDialog::open(&window, panel);
    EXPECT_EQ(panel->titleText(), QStringLiteral("Flat White - $4.00"));
    button(panel, QStringLiteral("option-0-1"))->click();
    button(panel, QStringLiteral("option-0-3"))->click();
    // 4.00 plus 0.25 for option 1 and 0.75 for option 3 makes 5.00. Had the refused option 2 below
    // been counted as well, the title would read 5.50.
    EXPECT_EQ(panel->titleText(), QStringLiteral("Flat White - $5.00"));
    // A third choice is refused (its message is the option rules' own) and changes nothing.
    button(panel, QStringLiteral("option-0-2"))->click();
    EXPECT_EQ(panel->titleText(), QStringLiteral("Flat White - $5.00"));
    // Options sharing a title stay apart.
    EXPECT_TRUE(panel->draft().options.isChosen(0, 1));
    EXPECT_FALSE(panel->draft().options.isChosen(0, 2));
    // The refusal must not push out an earlier choice to make room, so option 3 stays checked.
    EXPECT_TRUE(button(panel, QStringLiteral("option-0-3"))->isChecked());
}

TEST_F(ItemDialogTest, ARequiredGroupLeftEmptyKeepsTheDialogOpenAndStoresNothing)
{
    auto* panel = new ItemDialog(controller(), draftWithGroups(), ItemDialog::Mode::add, false);
    // The QPointer turns null if the route is deleted, so the check below can tell an open dialog
    // from one that is gone without touching a dead object.
    QPointer<DialogRoute> route = ItemDialog::open(&window, panel);
    // Nothing was chosen, so the minimum of 1 is not met and confirm() must end without writing a
    // line.
    QCoro::waitFor(panel->confirm());
    EXPECT_TRUE(ToastHost::visibleBanners(&window).contains(QStringLiteral("Please select at least 1 options in 'Extras'")));
    EXPECT_TRUE(route && !route->isFinished());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable")).toInt(), 0);
}

// A group of a type the till does not know ("Single", as a back office might send it) keeps its
// type: its options are shown but cannot be chosen, and its limits hold nothing back. The unknown
// type is reported once, however often a dialog meets it.
TEST_F(ItemDialogTest, AGroupOfAnUnknownTypeOffersNoChoiceAndHoldsNothingBack)
{
    QStringList reports;
    // The handler writes to the local list of reports, so it is removed again at the end of the
    // test. It keeps only errors with the reason under test but answers each call with success, so
    // that no caller is left waiting for a reply.
    PlatformChannels::instance().setMethodHandler(
        QString::fromLatin1(channels::kPushCore), [&](const QString& method, const QVariant& arguments, engine::ReplyFn reply) {
            if (method == QLatin1String("recordError") &&
                arguments.toMap().value(QStringLiteral("reason")).toString() == QLatin1String("OptionRules.customizationType"))
                reports << arguments.toMap().value(QStringLiteral("error")).toString();
            reply(engine::ChannelReply::success());
        });
    // The item lists egg-style before extras, and the checks below rely on that order: group 0 is
    // egg-style and group 1 is extras.
    insert(QStringLiteral("itemTable"),
           DbValues({{QStringLiteral("uuid"), QStringLiteral("eggs")},
                     {QStringLiteral("title"), QStringLiteral("Eggs on Toast")},
                     {QStringLiteral("availabilityPrices"), QStringLiteral(R"({"DineIn":9.0})")},
                     {QStringLiteral("maximumRetailPrice"), 9.0},
                     {QStringLiteral("itemCustomizationUuids"), QStringLiteral(R"([{"uuid":"egg-style"},{"uuid":"extras"}])")}}));
    // Both types are unknown to the till: "Multiple" is not the "MultiSelection" used by the
    // fixture's own group. Each group has a minimum of 1, which would block the confirm below if
    // it were applied.
    for (auto [uuid, title, type] : {std::tuple{"egg-style", "Egg style", "Single"}, std::tuple{"extras", "Extras", "Multiple"}})
        insert(QStringLiteral("customizationTable"), DbValues({{QStringLiteral("uuid"), QString::fromLatin1(uuid)},
                                                               {QStringLiteral("title"), QString::fromLatin1(title)},
                                                               {QStringLiteral("customizationType"), QString::fromLatin1(type)},
                                                               {QStringLiteral("minimumSelection"), qint64(1)},
                                                               {QStringLiteral("maximumSelection"), qint64(1)}}));
    // The sequence runs on across the groups: Poached gets 1, Scrambled 2 and Bacon 3. Scrambled
    // is later picked as the second option of its group.
    qint64 sequence = 0;
    for (auto [group, title] : {std::pair{"egg-style", "Poached"}, std::pair{"egg-style", "Scrambled"},
                                std::pair{"extras", "Bacon"}})
        insert(QStringLiteral("customizationOptionsTable"), DbValues({{QStringLiteral("customizationUuid"), QString::fromLatin1(group)},
                                                                      {QStringLiteral("title"), QString::fromLatin1(title)},
                                                                      {QStringLiteral("price"), 0.0},
                                                                      {QStringLiteral("active"), qint64(0)},
                                                                      {QStringLiteral("sequenceNumber"), ++sequence}}));
    auto item = QCoro::waitFor(CartLineRepository(DatabaseHelper::instance()).getItemDetailsByUuid(QStringLiteral("eggs")));
    // The result has two layers: ok() tells that the query worked, and *item that a row was found.
    // Only when both hold may **item be read below.
    ASSERT_TRUE(item.ok() && *item);
    PreparedItem prepared = QCoro::waitFor(prepareItem(controller(), **item, QStringLiteral("update_item_dialog")));
    (void)QCoro::waitFor(prepareItem(controller(), **item, QStringLiteral("update_item_dialog")));  // a second dialog
    ASSERT_EQ(prepared.groups.size(), 2u);
    EXPECT_EQ(prepared.groups[0].type, QStringLiteral("Single"));
    EXPECT_EQ(groupHeading(prepared.groups[0]), QStringLiteral("Egg style (Single)"));
    // Two preparations that each meet two unknown types could send four reports. The test first
    // waits for the two it expects, then lets further events run so that a surplus report has a
    // chance to arrive before the exact count is taken.
    EXPECT_TRUE(test::waitUntil([&] { return reports.size() >= 2; }));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(reports.size(), 2) << reports.join(QLatin1Char('\n')).toStdString();  // once per unknown type

    auto* panel = new ItemDialog(controller(), openingDraft(controller(), prepared), ItemDialog::Mode::add, false);
    QPointer<DialogRoute> route = ItemDialog::open(&window, panel);
    // The database hands out the option ids, so they are read from the prepared groups and the
    // button names are built from them.
    const qint64 scrambled = prepared.groups[0].options[1].id;
    const qint64 bacon = prepared.groups[1].options[0].id;
    button(panel, QStringLiteral("option-0-%1").arg(scrambled))->click();
    button(panel, QStringLiteral("option-1-%1").arg(bacon))->click();
    EXPECT_FALSE(panel->draft().options.isChosen(0, scrambled));
    EXPECT_FALSE(panel->draft().options.isChosen(1, bacon));
    // Both groups are still empty although each asks for at least one choice, and the line is
    // stored all the same.
    QCoro::waitFor(panel->confirm());
    // A route that has already been deleted counts as closed, just like one that reports itself
    // finished.
    EXPECT_TRUE(!route || route->isFinished());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable")).toInt(), 1);
    PlatformChannels::instance().removeMethodHandler(QString::fromLatin1(channels::kPushCore));
}

// The item dialogs show the tapped item's own dietary tags: the labels of the keys its row lists,
// none for an item without any (never the tags of the item opened before).
TEST_F(ItemDialogTest, TheDietaryTagsAreThoseOfTheItemOpened)
{
    // Key and value are equal while the label differs, so finding "Vegetarian" rather than "veg"
    // proves that the label was looked up.
    for (auto [key, label] : {std::pair{"veg", "Vegetarian"}, std::pair{"gf", "Gluten free"}})
        insert(QStringLiteral("dietaryTable"), DbValues({{QStringLiteral("dietKey"), QString::fromLatin1(key)},
                                                         {QStringLiteral("dietValue"), QString::fromLatin1(key)},
                                                         {QStringLiteral("dietLabel"), QString::fromLatin1(label)}}));
    // The order of the two items matters: the steak is opened after the salad, so tags left over
    // from the salad would show up on it.
    for (auto [uuid, dietary] : {std::pair{"salad", "[veg, gf]"}, std::pair{"steak", ""}})
        insert(QStringLiteral("itemTable"), DbValues({{QStringLiteral("uuid"), QString::fromLatin1(uuid)},
                                                      {QStringLiteral("title"), QString::fromLatin1(uuid)},
                                                      {QStringLiteral("availabilityPrices"), QStringLiteral(R"({"DineIn":9.0})")},
                                                      {QStringLiteral("maximumRetailPrice"), 9.0},
                                                      {QStringLiteral("dietary"), QString::fromLatin1(dietary)}}));
    const struct {
        const char* uuid;
        QStringList labels;
    } cases[] = {{"salad", {QStringLiteral("Vegetarian"), QStringLiteral("Gluten free")}}, {"steak", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uuid);
        auto item = QCoro::waitFor(CartLineRepository(DatabaseHelper::instance()).getItemDetailsByUuid(QString::fromLatin1(c.uuid)));
        ASSERT_TRUE(item.ok() && *item);
        // Besides returning the item, prepareItem leaves its labels in the controller, where the
        // next line reads them.
        PreparedItem prepared = QCoro::waitFor(prepareItem(controller(), **item, QStringLiteral("item_dialog")));
        QStringList shown = controller().dietLabels.get();
        // Both lists are sorted because the order of the tags is not part of what is checked.
        shown.sort();
        QStringList expected = c.labels;
        expected.sort();
        EXPECT_EQ(shown, expected);
        auto* panel = new ItemDialog(controller(), openingDraft(controller(), prepared), ItemDialog::Mode::add, false);
        QPointer<DialogRoute> route = ItemDialog::open(&window, panel);
        // The heading serves as the sign that the section was built; for an item without tags it
        // must be missing, not just empty.
        bool tagsShown = false;
        for (auto* label : panel->findChildren<QLabel*>())
            tagsShown = tagsShown || label->text() == QLatin1String("Dietary Tags:");
        EXPECT_EQ(tagsShown, !c.labels.isEmpty());
        // Closes this pass's dialog before the next item is opened; the events that follow let the
        // closing take effect.
        if (route)
            route->dismiss();
        QCoreApplication::processEvents();
    }
}

TEST_F(ItemDialogTest, ADoubleTapOnAddStoresOneLine)
{
    // The same steps run against both layouts, since phone is the only argument that differs
    // between the passes.
    for (const bool phone : {false, true}) {
        SCOPED_TRACE(phone ? "phone" : "till");
        exec(QStringLiteral("DELETE FROM OrderItemTable"));
        auto* panel = new ItemDialog(controller(), draftWithGroups(), ItemDialog::Mode::add, phone);
        QPointer<DialogRoute> route = ItemDialog::open(&window, panel);
        // One choice satisfies the required group; without it both confirms would be refused and
        // no line stored.
        button(panel, QStringLiteral("option-0-2"))->click();
        // A QCoro task starts running when it is called, so the first confirm has begun before the
        // second is made, and neither has been waited for. That is the overlap a double tap
        // causes.
        auto first = panel->confirm();
        auto second = panel->confirm();
        QCoro::waitFor(std::move(second));
        QCoro::waitFor(std::move(first));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable")).toInt(), 1);
        // The count alone would miss a second tap that raised the quantity of the existing line to
        // 2.
        EXPECT_EQ(scalar(QStringLiteral("SELECT quantity FROM OrderItemTable")).toInt(), 1);
        EXPECT_TRUE(!route || route->isFinished());
    }
}

// The till's storage full: every page the database may use is taken, so the next row cannot be
// stored (SQLite answers SQLITE_FULL, as on a full disk).
class FullStorage {
public:
    // SQLite does not lower max_page_count below the pages a database already has, so asking for 1
    // freezes it at its present size. Free space inside those pages could still take a row, so the
    // constructor goes on to fill it. The limit lasts as long as the object lives.
    FullStorage()
    {
        auto& db = DatabaseHelper::instance();
        const QString table = QStringLiteral("OrderItemTable");
        (void)QCoro::waitFor(db.rawQuery(QStringLiteral("PRAGMA max_page_count = 1")));
        // Rows of shrinking size fill what room is left in the pages the database already has.
        for (const int size : {3000, 700, 160, 40, 0}) {
            // Each size is inserted until a write fails, then the next smaller one is tried: where
            // 3000 characters no longer fit, 700 may. The final size of 0 uses up the gaps too
            // small for any text. The bound of 1000 rows per size keeps the loop finite.
            for (int i = 0; i < 1000; ++i) {
                // The rows belong to the order 'filler', so a test must count by its own order id
                // while they are in the table.
                const QString sql = QStringLiteral("INSERT INTO %1 (orderId, itemTitle) VALUES ('filler', ?)").arg(table);
                auto written = QCoro::waitFor(db.execute(sql, {QString(size, QLatin1Char('x'))}));
                // A failed insert is the expected end of a size, not an error of the test.
                if (!written)
                    break;
            }
        }
    }
    // Raising the limit lets rows be stored again, but the filler rows stay in the table until
    // something deletes them.
    ~FullStorage() { (void)QCoro::waitFor(DatabaseHelper::instance().rawQuery(QStringLiteral("PRAGMA max_page_count = 1073741823"))); }
};

TEST_F(ItemDialogTest, AFullStorageOnAddSaysSoAndThatNothingWasLost)
{
    for (const bool phone : {false, true}) {
        SCOPED_TRACE(phone ? "phone" : "till");
        // From the second pass on, this also removes the filler rows that the previous pass left
        // behind.
        exec(QStringLiteral("DELETE FROM OrderItemTable"));
        auto* panel = new ItemDialog(controller(), draftWithGroups(), ItemDialog::Mode::add, phone);
        QPointer<DialogRoute> route = ItemDialog::open(&window, panel);
        button(panel, QStringLiteral("option-0-2"))->click();
        {
            // The inner scope sets the order: the storage is full before confirm() runs, and has
            // room again before the same panel is confirmed a second time.
            FullStorage full;
            QCoro::waitFor(panel->confirm());
        }
        // Both phrases must stand in one banner; two banners with one phrase each would not do.
        bool said = false;
        for (const QString& banner : ToastHost::visibleBanners(&window))
            said |= banner.contains(QStringLiteral("storage is full")) && banner.contains(QStringLiteral("Nothing saved before was lost"));
        EXPECT_TRUE(said) << ToastHost::visibleBanners(&window).join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(route && !route->isFinished());  // the dialog stays, with the staff's choices
        // Filtering by order-1 leaves the filler rows out of the count.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'order-1'")).toInt(), 0);
        // With room again, the same tap adds the line.
        QCoro::waitFor(panel->confirm());
        // The option is not tapped again, so the line can be added only because the failed attempt
        // kept the choice and left the panel able to confirm once more.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'order-1'")).toInt(), 1);
    }
}

TEST_F(ItemDialogTest, TheQuantityStopsAtOneAndHasNoUpperLimit)
{
    // The quantity is set in the draft, so a single tap on plus crosses from 9999 to 10000. The
    // label must show all five digits, not a shortened or capped number.
    ItemDraft draft = draftWithGroups();
    draft.quantity = 9999;
    auto* panel = new ItemDialog(controller(), draft, ItemDialog::Mode::add, true);
    ItemDialog::open(&window, panel);
    button(panel, QStringLiteral("plusButton"))->click();
    EXPECT_EQ(panel->draft().quantity, 10000);
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("quantityLabel"))->text(), QStringLiteral("10000"));
    auto* one = new ItemDialog(controller(), draftWithGroups(), ItemDialog::Mode::add, true);
    ItemDialog::open(&window, one);
    // This draft starts at a quantity of 1, where a tap on minus must change nothing rather than
    // reach 0.
    button(one, QStringLiteral("minusButton"))->click();
    EXPECT_EQ(one->draft().quantity, 1);
}

TEST_F(ItemDialogTest, TheMoveDialogFiltersAndKeepsItsChoice)
{
    // "12" occurs only as the table name of order a, while the order numbers are 11, 15 and 16. A
    // search for "12" that finds one row therefore proves that table names are searched too.
    std::vector<MoveTarget> targets(3);
    targets[0].orderId = QStringLiteral("a");
    targets[0].orderNum = QStringLiteral("11");
    targets[0].tableName = QStringLiteral("12");
    targets[1].orderId = QStringLiteral("b");
    targets[1].orderNum = QStringLiteral("15");
    targets[1].displayCustomer = QStringLiteral("Ann");
    targets[2].orderId = QStringLiteral("c");
    targets[2].orderNum = QStringLiteral("16");
    auto* panel = new MoveItemDialog(QStringLiteral("Tea x1"), QStringLiteral("$3.00"), targets, false);
    DialogRoute::open(&window, panel, {});
    auto* move = panel->findChild<QPushButton*>(QStringLiteral("moveButton"));
    // With no target chosen there is nothing to move to, so the button stays disabled until
    // choose() is called.
    EXPECT_FALSE(move->isEnabled());
    panel->choose(QStringLiteral("b"));
    EXPECT_TRUE(move->isEnabled());
    panel->setSearch(QStringLiteral("12"));
    EXPECT_EQ(panel->shownCount(), 1);
    // This search hides every row, including the chosen b. The choice must survive, so the click
    // below still asks for b.
    panel->setSearch(QStringLiteral("zzz"));
    EXPECT_EQ(panel->shownCount(), 0);
    QString requested;
    QObject::connect(panel, &MoveItemDialog::moveRequested, panel, [&](const QString& id) { requested = id; });
    move->click();
    EXPECT_EQ(requested, QStringLiteral("b"));
}

// The misc dialog offers the default printer first, then the others by name, and ticks the
// printers its line was stored with that still exist, or else the default printer.
TEST_F(ItemDialogTest, TheMiscDialogOffersThePrintersAndTicksTheLinesStoredChoice)
{
    // The default printer is named 'b', so putting it before 'A' cannot come from sorting by name
    // alone.
    exec(QStringLiteral("INSERT INTO PrinterTable (id, name, defaultPrinter, ipAddress) VALUES "
                        "(1, 'b', 1, '10.0.0.1'), (2, 'A', 0, '10.0.0.2'), (3, 'c', 0, '10.0.0.3')"));
    struct Case {
        const char* stored;   // printerId of the misc line; null: a new misc item
        QStringList ticked;
    };
    // Printer 9 does not exist. "[3, 9]" therefore ticks 3 alone, while "[9]" has no printer left
    // and falls back to the default, 1, as a new item does.
    for (const Case& c : {Case{nullptr, {QStringLiteral("1")}}, Case{"[3, 9]", {QStringLiteral("3")}},
                          Case{"[9]", {QStringLiteral("1")}}}) {
        // An empty id asks for a new misc item; otherwise it names the line inserted below.
        QString localItemId;
        if (c.stored) {
            localItemId = QStringLiteral("misc-line");
            exec(QStringLiteral("DELETE FROM OrderItemTable"));
            exec(QStringLiteral("INSERT INTO OrderItemTable (orderId, localItemId, miscUuid, miscellaneousItem, itemTitle, "
                                "quantity, itemPrice, printerId) VALUES ('order-1', ?, '1700000000000', 'true', 'Cake', 1, "
                                "5, ?)"),
                 {localItemId, QString::fromLatin1(c.stored)});
        }
        // The coroutine is started but not waited for: it is done only after the dialog has been
        // closed, which this test does itself further down.
        auto opened = test::start(MiscItemDialog::misDialog(&window, controller(), {}, localItemId));
        MiscItemDialog* panel = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            // The search begins afresh at each poll, and hidden panels are skipped because one
            // from an earlier pass may still be a child of the window. Waiting for the box of
            // printer 3 makes sure the printers have been filled in.
            panel = nullptr;
            for (auto* open : window.findChildren<MiscItemDialog*>())
                if (open->isVisible())
                    panel = open;
            auto* last = panel ? panel->findChild<QCheckBox*>(QStringLiteral("misc-printer-3")) : nullptr;
            return last && last->isVisibleTo(panel);
        }));
        QStringList offered;
        QStringList ticked;
        for (auto* box : panel->findChildren<QCheckBox*>()) {
            // Skips the checkboxes that are not printers as well as printer boxes that are not on
            // offer.
            if (!box->objectName().startsWith(QStringLiteral("misc-printer-")) || !box->isVisibleTo(panel))
                continue;
            offered << box->text();
            // The prefix "misc-printer-" is 13 characters long, so "misc-printer-3" leaves the id
            // "3".
            if (box->isChecked())
                ticked << box->objectName().mid(13);
        }
        EXPECT_EQ(offered, (QStringList{QStringLiteral("b (Default)"), QStringLiteral("A"), QStringLiteral("c")}));
        EXPECT_EQ(ticked, c.ticked) << (c.stored ? c.stored : "new");
        // The entry is what gets stored, so it has to agree with the ticked boxes.
        EXPECT_EQ(panel->entry().printerIds, c.ticked);
        // Closing may delete the panel, so it is watched through a QPointer. The wait below needs
        // both the finished coroutine and the vanished panel; otherwise the next pass could find
        // this one.
        QPointer<MiscItemDialog> shown(panel);
        Q_EMIT panel->closeRequested();
        ASSERT_TRUE(test::waitUntil([&] { return opened.done() && (!shown || !shown->isVisible()); }));
    }
}

// On the phone a new misc item opens the phone's add form; a misc line tapped in the phone's cart
// opens the update form with its label and its kitchen printers, as on the till.
TEST_F(ItemDialogTest, OnThePhoneAMiscLineOpensTheUpdateFormAndANewItemTheAddForm)
{
    // misDialog is given no phone flag, so the narrow window is what makes this the phone case.
    window.resize(400, 860);
    // The "&" in the name is there for the shortcut check below: a checkbox text treats a single
    // "&" as the mark of a shortcut key.
    exec(QStringLiteral("INSERT INTO PrinterTable (id, name, defaultPrinter, ipAddress) VALUES (1, 'Bar & Receipts', 1, '10.0.0.1')"));
    exec(QStringLiteral("INSERT INTO OrderItemTable (orderId, localItemId, miscUuid, miscellaneousItem, itemTitle, quantity, "
                        "itemPrice, printerId) VALUES ('order-1', 'misc-line', '1700000000000', 'true', 'Cake', 1, 5, '')"));
    struct Case {
        const char* localItemId;
        const char* label;
        bool printers;
    };
    // The empty id leads to the add form, which has no printer boxes; the stored line leads to the
    // update form, which has them.
    for (const Case& c : {Case{"", "Add", false}, Case{"misc-line", "Update", true}}) {
        auto opened = test::start(MiscItemDialog::misDialog(&window, controller(), {}, QString::fromLatin1(c.localItemId)));
        MiscItemDialog* panel = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            panel = nullptr;
            for (auto* open : window.findChildren<MiscItemDialog*>())
                if (open->isVisible())
                    panel = open;
            return panel != nullptr;
        }));
        auto* confirm = panel->findChild<QPushButton*>(QStringLiteral("confirmButton"));
        ASSERT_TRUE(confirm);
        EXPECT_EQ(confirm->accessibleName(), QString::fromLatin1(c.label)) << c.localItemId;
        if (c.printers) {
            QCheckBox* box = nullptr;
            // The printers may appear after the panel does, so the box is looked up again at each
            // poll.
            EXPECT_TRUE(test::waitUntil([&] {
                box = panel->findChild<QCheckBox*>(QStringLiteral("misc-printer-1"));
                return box && box->isVisibleTo(panel);
            })) << c.localItemId;
            // The printer's name is shown as written: its "&" is no keyboard shortcut.
            if (box) {
                // In a Qt label "&&" shows as a plain "&" and gives no shortcut, so an empty
                // mnemonic means the name was escaped.
                EXPECT_TRUE(QKeySequence::mnemonic(box->text()).isEmpty());
            }
        } else {
            EXPECT_FALSE(panel->findChild<QCheckBox*>(QStringLiteral("misc-printer-1")));
        }
        QPointer<MiscItemDialog> shown(panel);
        Q_EMIT panel->closeRequested();
        ASSERT_TRUE(test::waitUntil([&] { return opened.done() && (!shown || !shown->isVisible()); }));
    }
}

TEST_F(ItemDialogTest, TheMiscDialogKeepsOnePrinterAndTheTaxChoiceRefusesNone)
{
    auto* panel = new MiscItemDialog(controller(), MiscEntry{}, {}, false, false);
    DialogRoute::open(&window, panel, {});
    MiscPrinterSelection printers;
    // There is exactly one printer and it is selected, so a tap on its box would leave the kitchen
    // ticket without a printer.
    printers.printers = {RowMap{{QStringLiteral("id"), QStringLiteral("1")}, {QStringLiteral("name"), QStringLiteral("Kitchen")},
                                {QStringLiteral("defaultPrinter"), 1}}};
    printers.selected = {QStringLiteral("1")};
    panel->setPrinters(printers);
    QCoreApplication::processEvents();
    auto* kitchen = panel->findChild<QCheckBox*>(QStringLiteral("misc-printer-1"));
    ASSERT_TRUE(kitchen);
    kitchen->click();
    EXPECT_TRUE(ToastHost::visibleToasts(ToastHost::window()).contains(QStringLiteral("Select at least one printer for the KOT")));
    // The tap was refused, so the entry must still hold printer 1 and not just show the message.
    EXPECT_EQ(panel->entry().printerIds, QStringList{QStringLiteral("1")});
    // Nothing typed: the first check answers.
    QCoro::waitFor(panel->confirm());
    EXPECT_TRUE(ToastHost::visibleToasts(ToastHost::window()).contains(QStringLiteral("Enter Item Name")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable")).toInt(), 0);

    // With empty arguments nothing is chosen, so accept() must return false and say why instead of
    // passing on an empty choice.
    TaxChoicePanel taxes({}, {});
    EXPECT_FALSE(taxes.accept());
    EXPECT_TRUE(ToastHost::visibleToasts(ToastHost::window()).contains(QStringLiteral("Select the Tax")));
}

}  // namespace
}  // namespace tabrune::item_entry
