#include "features/item_entry/item_dialog.h"
#include "features/item_entry/misc_item_dialog.h"
#include "features/item_entry/move_item_dialog.h"
#include "item_entry_fixture.h"
#include "shared/ui/toasts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tabrune::item_entry {
namespace {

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
            option.row.set(QStringLiteral("id"), id);
            option.row.set(QStringLiteral("title"), option.title);
            option.row.set(QStringLiteral("price"), *option.price);
            extras.options.push_back(option);
        }
        prepared.groups = {extras};
        return openingDraft(controller(), prepared);
    }

    QPushButton* button(QWidget* root, const QString& name) { return root->findChild<QPushButton*>(name); }

    QWidget window;
};

TEST_F(ItemDialogTest, OptionChipsFollowTheRulesAndTheHeaderFollowsThePrice)
{
    auto* panel = new ItemDialogPanel(controller(), draftWithGroups(), ItemDialogPanel::Mode::add, false);
    showItemDialogPanel(&window, panel);
    EXPECT_EQ(panel->titleText(), QStringLiteral("Flat White - $4.00"));
    button(panel, QStringLiteral("option-0-1"))->click();
    button(panel, QStringLiteral("option-0-3"))->click();
    EXPECT_EQ(panel->titleText(), QStringLiteral("Flat White - $5.00"));
    // A third choice is refused (its message is the option rules' own) and changes nothing.
    button(panel, QStringLiteral("option-0-2"))->click();
    EXPECT_EQ(panel->titleText(), QStringLiteral("Flat White - $5.00"));
    // Options sharing a title stay apart.
    EXPECT_TRUE(panel->draft().options.isChosen(0, 1));
    EXPECT_FALSE(panel->draft().options.isChosen(0, 2));
    EXPECT_TRUE(button(panel, QStringLiteral("option-0-3"))->isChecked());
}

TEST_F(ItemDialogTest, ARequiredGroupLeftEmptyKeepsTheDialogOpenAndStoresNothing)
{
    auto* panel = new ItemDialogPanel(controller(), draftWithGroups(), ItemDialogPanel::Mode::add, false);
    QPointer<DialogRoute> route = showItemDialogPanel(&window, panel);
    QCoro::waitFor(panel->confirm());
    EXPECT_TRUE(ToastHost::visibleBanners(&window).contains(QStringLiteral("Please select at least 1 options in 'Extras'")));
    EXPECT_TRUE(route && !route->isFinished());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable")).toInt(), 0);
}

TEST_F(ItemDialogTest, ADoubleTapOnAddStoresOneLine)
{
    for (const bool phone : {false, true}) {
        SCOPED_TRACE(phone ? "phone" : "till");
        exec(QStringLiteral("DELETE FROM OrderItemTable"));
        auto* panel = new ItemDialogPanel(controller(), draftWithGroups(), ItemDialogPanel::Mode::add, phone);
        QPointer<DialogRoute> route = showItemDialogPanel(&window, panel);
        button(panel, QStringLiteral("option-0-2"))->click();
        auto first = panel->confirm();
        auto second = panel->confirm();
        QCoro::waitFor(std::move(second));
        QCoro::waitFor(std::move(first));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable")).toInt(), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT quantity FROM OrderItemTable")).toInt(), 1);
        EXPECT_TRUE(!route || route->isFinished());
    }
}

// The till's storage full: every page the database may use is taken, so the next row cannot be
// stored (SQLite answers SQLITE_FULL, as on a full disk).
class FullStorage {
public:
    FullStorage()
    {
        auto& db = DatabaseHelper::instance();
        const QString table = QStringLiteral("OrderItemTable");
        (void)QCoro::waitFor(db.rawQuery(QStringLiteral("PRAGMA max_page_count = 1")));
        // Rows of shrinking size fill what room is left in the pages the database already has.
        for (const int size : {3000, 700, 160, 40, 0}) {
            for (int i = 0; i < 1000; ++i) {
                const QString sql = QStringLiteral("INSERT INTO %1 (orderId, itemTitle) VALUES ('filler', ?)").arg(table);
                auto written = QCoro::waitFor(db.execute(sql, {QString(size, QLatin1Char('x'))}));
                if (!written)
                    break;
            }
        }
    }
    ~FullStorage() { (void)QCoro::waitFor(DatabaseHelper::instance().rawQuery(QStringLiteral("PRAGMA max_page_count = 1073741823"))); }
};

TEST_F(ItemDialogTest, AFullStorageOnAddSaysSoAndThatNothingWasLost)
{
    for (const bool phone : {false, true}) {
        SCOPED_TRACE(phone ? "phone" : "till");
        exec(QStringLiteral("DELETE FROM OrderItemTable"));
        auto* panel = new ItemDialogPanel(controller(), draftWithGroups(), ItemDialogPanel::Mode::add, phone);
        QPointer<DialogRoute> route = showItemDialogPanel(&window, panel);
        button(panel, QStringLiteral("option-0-2"))->click();
        {
            FullStorage full;
            QCoro::waitFor(panel->confirm());
        }
        bool said = false;
        for (const QString& banner : ToastHost::visibleBanners(&window))
            said |= banner.contains(QStringLiteral("storage is full")) && banner.contains(QStringLiteral("Nothing saved before was lost"));
        EXPECT_TRUE(said) << ToastHost::visibleBanners(&window).join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(route && !route->isFinished());  // the dialog stays, with the staff's choices
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'order-1'")).toInt(), 0);
        // With room again, the same tap adds the line.
        QCoro::waitFor(panel->confirm());
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'order-1'")).toInt(), 1);
    }
}

TEST_F(ItemDialogTest, TheQuantityStaysBetweenOneAndItsLimit)
{
    ItemDraft draft = draftWithGroups();
    draft.quantity = kMaxQuantity;
    auto* panel = new ItemDialogPanel(controller(), draft, ItemDialogPanel::Mode::add, true);
    showItemDialogPanel(&window, panel);
    button(panel, QStringLiteral("plusButton"))->click();
    EXPECT_EQ(panel->draft().quantity, kMaxQuantity);
    auto* one = new ItemDialogPanel(controller(), draftWithGroups(), ItemDialogPanel::Mode::add, true);
    showItemDialogPanel(&window, one);
    button(one, QStringLiteral("minusButton"))->click();
    EXPECT_EQ(one->draft().quantity, 1);
}

TEST_F(ItemDialogTest, TheMoveDialogFiltersAndKeepsItsChoice)
{
    std::vector<MoveTarget> targets(3);
    targets[0].orderId = QStringLiteral("a");
    targets[0].orderNum = QStringLiteral("11");
    targets[0].tableName = QStringLiteral("12");
    targets[1].orderId = QStringLiteral("b");
    targets[1].orderNum = QStringLiteral("15");
    targets[1].displayCustomer = QStringLiteral("Ann");
    targets[2].orderId = QStringLiteral("c");
    targets[2].orderNum = QStringLiteral("16");
    auto* panel = new MoveItemPanel(QStringLiteral("Tea x1"), QStringLiteral("$3.00"), targets, false);
    DialogRoute::open(&window, panel, {});
    auto* move = panel->findChild<QPushButton*>(QStringLiteral("moveButton"));
    EXPECT_FALSE(move->isEnabled());
    panel->choose(QStringLiteral("b"));
    EXPECT_TRUE(move->isEnabled());
    panel->setSearch(QStringLiteral("12"));
    EXPECT_EQ(panel->shownCount(), 1);
    panel->setSearch(QStringLiteral("zzz"));
    EXPECT_EQ(panel->shownCount(), 0);
    QString requested;
    QObject::connect(panel, &MoveItemPanel::moveRequested, panel, [&](const QString& id) { requested = id; });
    move->click();
    EXPECT_EQ(requested, QStringLiteral("b"));
}

TEST_F(ItemDialogTest, TheMiscDialogKeepsOnePrinterAndTheTaxChoiceRefusesNone)
{
    auto* panel = new MiscItemPanel(controller(), MiscEntry{}, {}, false, false);
    DialogRoute::open(&window, panel, {});
    MiscPrinters printers;
    printers.printers = {RowMap{{QStringLiteral("id"), QStringLiteral("1")}, {QStringLiteral("name"), QStringLiteral("Kitchen")},
                                {QStringLiteral("defaultPrinter"), 1}}};
    printers.chosen = {QStringLiteral("1")};
    panel->setPrinters(printers);
    QCoreApplication::processEvents();
    auto* kitchen = panel->findChild<QCheckBox*>(QStringLiteral("misc-printer-1"));
    ASSERT_TRUE(kitchen);
    kitchen->click();
    EXPECT_TRUE(ToastHost::visibleToasts(ToastHost::window()).contains(QStringLiteral("Select at least one printer for the KOT")));
    EXPECT_EQ(panel->entry().printerIds, QStringList{QStringLiteral("1")});
    // Nothing typed: the first check answers.
    QCoro::waitFor(panel->confirm());
    EXPECT_TRUE(ToastHost::visibleToasts(ToastHost::window()).contains(QStringLiteral("Enter Item Name")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable")).toInt(), 0);

    TaxChoicePanel taxes({}, {});
    EXPECT_FALSE(taxes.accept());
    EXPECT_TRUE(ToastHost::visibleToasts(ToastHost::window()).contains(QStringLiteral("Select the Tax")));
}

}  // namespace
}  // namespace tabrune::item_entry
