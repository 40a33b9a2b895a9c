// The payment screen's Split, Items and Remainder panels and the bill panel, driven offscreen:
// shares chosen on the chips and paid in cash, the section rules after a payment, a line's units
// on the stepper, the balance shown without a negative zero, the bill footer's tax without the
// voided lines, and the kitchen-ticket reprint batches.
#include "features/settlement/settlement_fixture.h"

#include "core/navigation/navigator.h"
#include "data/repositories/settlement_merge_repository.h"
#include "features/bill/kot_reprint_dialog.h"
#include "features/cart/cart_variation_line.h"
#include "features/payment/bill_panel.h"
#include "features/payment/payment_screen.h"
#include "features/payment/split_panels.h"
#include "features/till_sync/lan_fixture.h"
#include "features/till_sync/master_pos.h"
#include "features/till_sync/pos_receiver.h"
#include "features/till_sync/till_order_store.h"
#include "features/till_sync/till_sync_memos.h"
#include "features/till_sync/till_sync_service.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/text_builders.h"
#include "support/navigator_window.h"
#include "support/installed_cart.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace tabrune;
using namespace tabrune::payment;

namespace {

class SplitPanelsScreenTest : public SettlementFixture {
protected:
    void SetUp() override
    {
        SettlementFixture::SetUp();
        window = tabrune::test::navigatorWindow(navigator);
        navigator->push(new QWidget, QStringLiteral("home"));
        window->resize(1280, 720);
        window->show();
    }
    void TearDown() override
    {
        // The panels' taps leave their database reads running; they end before the controller goes.
        drainDatabaseWork();
        window.reset();
        tabrune::test::cart().isUndoSettlement.set(false);
        SettlementFixture::TearDown();
    }

    PaymentScreen* open(const QString& orderId)
    {
        tabrune::test::cart().orderId.set(orderId);
        auto* screen = new PaymentScreen(pc(), orderId);
        navigator->push(screen, QStringLiteral("PaymentTable"));
        auto opened = tabrune::test::start(screen->opened());
        EXPECT_TRUE(tabrune::test::waitUntil([&] { return opened.done(); }));
        EXPECT_TRUE(tabrune::test::waitUntil([&] { return !pc().paymentCartList.get().isEmpty(); }));
        return screen;
    }
    template <class T>
    T* named(const QString& name)
    {
        return window->findChild<T*>(name);
    }
    QAbstractButton* tab(const QString& title) { return named<QAbstractButton>(QStringLiteral("section-") + title); }
    QStringList chipTexts()
    {
        QStringList out;
        for (int i = 0; auto* chip = named<QAbstractButton>(QStringLiteral("splitChip-%1").arg(i)); ++i)
            out << chip->text();
        return out;
    }
    DialogRoute* topDialog() { return DialogRoute::topmost(window.get()); }

    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
};

TEST_F(SplitPanelsScreenTest, SharesTickedOnTheChipsArePaidInCashAndTheRestStaysShared)
{
    order("p1", "Ordered");
    line("p1", 1, "L1", 86.96, 13.04);  // 100.00
    PaymentScreen* screen = open("p1");
    tab("Split")->click();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return pc().paymentIndex.get() == Section::split; }));
    auto* plus = named<QAbstractButton>("splitPlus");
    ASSERT_NE(plus, nullptr);
    plus->click();
    plus->click();
    EXPECT_EQ(named<QLabel>("splitCount")->text(), "3");
    EXPECT_EQ(chipTexts(), (QStringList{"€33.33", "€33.33", "€33.34"}));
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return scalar("SELECT splitCount FROM OrderTable WHERE orderId = 'p1'").toInt() == 3; }));
    named<QAbstractButton>("splitChip-0")->click();  // the only ticked share stays
    EXPECT_EQ(pc().splitSelectedCount.get(), 1);
    named<QAbstractButton>("splitChip-2")->click();
    EXPECT_EQ(pc().splitSelectedCount.get(), 2);

    // Shares 1 and 3: 66.67, taken in cash as 66.70.
    screen->paymentModeTap("Cash");
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return topDialog() != nullptr; }));
    auto* entry = topDialog()->findChild<QLineEdit*>("cashEntry");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "66.70");
    entry->setText("70");
    for (auto* b : topDialog()->findChildren<QAbstractButton*>())
        if (b->text() == "Proceed")
            b->click();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return pc().splitSharesLeft.get() == 1; }));
    EXPECT_EQ(rows("SELECT amount FROM OrderBillSettlement WHERE orderId = 'p1' ORDER BY seqId").size(), 2u);
    EXPECT_NEAR(scalar("SELECT SUM(amount) FROM OrderBillSettlement WHERE orderId = 'p1'").toDouble(), 66.70, 1e-9);
    // The balance left, 100.00 + 0.03 round-off - 66.70 = 33.33, is the one chip left.
    EXPECT_NEAR(pc().remainingAmount.get(), 33.33, 1e-9);
    EXPECT_EQ(chipTexts(), QStringList{"€33.33"});

    // After a split payment only Split and Remainder can be chosen.
    notices.clear();
    tab("Items")->click();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return notices.contains("Only Split or Remainder payment is allowed"); }));
    EXPECT_EQ(pc().paymentIndex.get(), Section::split);
    tab("Remainder")->click();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return pc().paymentIndex.get() == Section::remainder; }));
}

TEST_F(SplitPanelsScreenTest, PlusAndMinusKeepTheSharesInRange)
{
    order("p2", "Ordered");
    line("p2", 1, "L1", 40.00, 0.0);
    open("p2");
    tab("Split")->click();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return pc().paymentIndex.get() == Section::split; }));
    auto* plus = named<QAbstractButton>("splitPlus");
    auto* minus = named<QAbstractButton>("splitMinus");
    minus->click();  // split by 1: nothing
    EXPECT_EQ(pc().splitSharesLeft.get(), 1);
    EXPECT_EQ(chipTexts(), QStringList{"€40.00"});
    for (int i = 0; i < 3; ++i)
        plus->click();
    // Split by 4 with shares 1 and 2 ticked: minus leaves 3 with share 1 alone.
    named<QAbstractButton>("splitChip-1")->click();
    minus->click();
    EXPECT_EQ(pc().splitSharesLeft.get(), 3);
    EXPECT_EQ(pc().splitSelectedCount.get(), 1);
    EXPECT_TRUE(pc().splitShareChecks.get()[0]);
    EXPECT_FALSE(pc().splitShareChecks.get()[1]);
    // A hundred shares at most.
    pc().splitSharesLeft.set(100);
    notices.clear();
    plus->click();
    EXPECT_EQ(pc().splitSharesLeft.get(), 100);
    EXPECT_TRUE(notices.contains("Total bill should be greater than 0"));
    EXPECT_EQ(chipTexts().size(), 100);
    EXPECT_EQ(chipTexts().front(), "€0.40");
}

TEST_F(SplitPanelsScreenTest, TheRulesOfChoosingASection)
{
    struct Case {
        int target;
        std::optional<QString> paid;
        double tip;
        bool undo;
        QString refusal;
    };
    const QString discount = "Discount cannot be applied after partial payment";
    const std::vector<Case> cases{
        {Section::items, std::nullopt, 0.0, false, ""},
        {Section::discount, QString("Split"), 0.0, false, discount},
        {Section::coupon, QString("Partial"), 0.0, false, discount},
        {Section::items, QString("Split"), 0.0, false, "Only Split or Remainder payment is allowed"},
        {Section::remainder, QString("Split"), 0.0, false, ""},
        {Section::partial, QString("Item"), 0.0, false, "Only Item or Remainder payment is allowed"},
        {Section::items, QString("item"), 0.0, false, ""},
        {Section::split, QString("Remainder"), 0.0, false, "Only Partial or Remainder payment is allowed"},
        {Section::partial, QString("Partial"), 0.0, false, ""},
        {Section::split, QString("Other"), 0.0, false, ""},
        {Section::discount, std::nullopt, 1.00, false, "Please remove the tip first"},
        {Section::coupon, std::nullopt, 0.004, false, ""},
        {Section::split, std::nullopt, 0.0, true, "Settlement change is not allowed in Undo Settlement Order"},
        {Section::remainder, std::nullopt, 0.0, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sectionChangeRefusal(c.target, c.paid, c.tip, c.undo), c.refusal) << c.target << " " << c.paid.value_or("-").toStdString();
}

TEST_F(SplitPanelsScreenTest, ALineOfThreeWithOneUnitPaidIsPaidAUnitAtATime)
{
    order("p3", "Ordered");
    line("p3", 1, "L1", 27.00, 3.00, {{"quantity", qint64(3)}, {"itemTitle", "Flat White"}});  // 30.00
    line("p3", 2, "L2", 5.00, 0.0, {{"itemTitle", "Water"}});
    insert("OrderBillSettlement", {{"orderId", "p3"}, {"seqId", qint64(1)}, {"amount", 10.0}, {"settlementSection", "Item"},
                                   {"paymentStatus", "Success"}, {"settlementType", "Cash"}, {"localOrderItemIds", "L1"},
                                   {"localOrderItemQuantities", R"([{"localOrderItemId":"L1","quantity":1}])"}});
    open("p3");
    // An order first paid by its lines opens on the Items section.
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return pc().paymentIndex.get() == Section::items; }));
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return named<QLabel>("itemPaidUnits-L1") != nullptr; }));
    EXPECT_EQ(named<QLabel>("itemPaidUnits-L1")->text(), "1 of 3 paid");
    EXPECT_EQ(named<QLabel>("itemAmount-L1")->text(), "€20.00");
    named<QAbstractButton>("itemTile-L1")->click();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return named<QLabel>("itemUnits-L1") != nullptr; }));
    EXPECT_EQ(named<QLabel>("itemUnits-L1")->text(), "2 / 2");
    EXPECT_FALSE(named<QAbstractButton>("unitsPlus-L1")->isEnabled());
    named<QAbstractButton>("unitsMinus-L1")->click();
    ASSERT_TRUE(tabrune::test::waitUntil([&] {
        return named<QLabel>("itemUnits-L1") && named<QLabel>("itemUnits-L1")->text() == "1 / 2";
    }));
    EXPECT_EQ(named<QLabel>("itemAmount-L1")->text(), "€10.00");
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return named<QLabel>("row-TotalBill") && named<QLabel>("row-TotalBill")->text() == "€10.00"; }));
    EXPECT_EQ(named<QAbstractButton>("itemsSelectAll")->text().contains("Select All"), true);
    // The Water line alone is selected with Select All too.
    named<QAbstractButton>("itemsSelectAll")->click();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return pc().checkedItemIds.get().size() == 2; }));
    EXPECT_TRUE(named<QAbstractButton>("itemsSelectAll")->text().contains("Deselect All"));
}

// Another till pays units of a line while they are ticked here: once its payment is merged in,
// the screen reloads the paid units, drops a selection that is no longer unpaid and says so, so
// the same units are never paid twice. A payment elsewhere that leaves the ticked units unpaid
// keeps the selection.
TEST_F(SplitPanelsScreenTest, UnitsTickedHereAndPaidOnAnotherTillAreNoLongerPaidHere)
{
    order("p4", "Ordered");
    line("p4", 1, "L1", 27.00, 3.00, {{"quantity", qint64(3)}, {"itemTitle", "Flat White"}});  // 30.00
    line("p4", 2, "L2", 5.00, 0.0, {{"itemTitle", "Water"}});
    open("p4");
    tab("Items")->click();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return pc().paymentIndex.get() == Section::items; }));
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return named<QAbstractButton>("itemTile-L1") != nullptr; }));
    named<QAbstractButton>("itemTile-L1")->click();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return named<QLabel>("itemUnits-L1") != nullptr; }));
    named<QAbstractButton>("unitsMinus-L1")->click();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return pc().selectedUnitsOf("L1") == 2; }));
    named<QAbstractButton>("unitsMinus-L1")->click();  // 1 of the 3 units ticked
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return pc().selectedUnitsOf("L1") == 1; }));
    auto paidElsewhere = [&](qint64 seq, double amount, const char* units) {
        insert("OrderBillSettlement", {{"orderId", "p4"}, {"seqId", seq}, {"amount", amount}, {"settlementSection", "Item"},
                                       {"paymentStatus", "Success"}, {"settlementType", "Cash"}, {"localOrderItemIds", "L1"},
                                       {"localOrderItemQuantities", QString::fromLatin1(units)}, {"deviceId", "another-till"}});
        data::SettlementMergeRepository::raiseSettlementsRevision();  // as a merge of its copy does
    };

    // One unit paid there: two are left unpaid, the one ticked stays ticked.
    paidElsewhere(1, 10.0, R"([{"localOrderItemId":"L1","quantity":1}])");
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return pc().paidUnitsOf("L1") == 1; }));
    EXPECT_TRUE(pc().checkedItemIds.get().contains("L1"));
    EXPECT_EQ(pc().selectedUnitsOf("L1"), 1);
    EXPECT_FALSE(notices.contains(PaymentController::kItemsPaidElsewhereMessage));
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return std::abs(pc().remainingAmount.get() - 25.0) < 0.005; }));

    // The other two paid there: the ticked unit is paid, the selection goes and staff are told.
    paidElsewhere(2, 20.0, R"([{"localOrderItemId":"L1","quantity":2}])");
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return notices.contains(PaymentController::kItemsPaidElsewhereMessage); }));
    EXPECT_TRUE(pc().checkedItemIds.get().isEmpty());
    EXPECT_EQ(pc().unpaidUnitsOf("L1"), 0);
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return std::abs(pc().remainingAmount.get() - 5.0) < 0.005; }));
}

// Another till's payment of the order merges in while this screen is still opening, after it
// read the paid units: the screen takes it up once it has opened, so those units are not offered
// for payment here again.
TEST_F(SplitPanelsScreenTest, APaymentMergedWhileTheScreenOpensIsTakenUpOnceItHasOpened)
{
    order("p6", "Ordered");
    line("p6", 1, "L1", 27.00, 3.00, {{"quantity", qint64(3)}, {"itemTitle", "Flat White"}});  // 30.00
    line("p6", 2, "L2", 5.00, 0.0, {{"itemTitle", "Water"}});
    // One unit paid here earlier: the screen opens on Items.
    insert("OrderBillSettlement", {{"orderId", "p6"}, {"seqId", qint64(1)}, {"amount", 10.0}, {"settlementSection", "Item"},
                                   {"paymentStatus", "Success"}, {"settlementType", "Cash"}, {"localOrderItemIds", "L1"},
                                   {"localOrderItemQuantities", R"([{"localOrderItemId":"L1","quantity":1}])"}});
    // The other two units are paid on another till just as the screen turns to Items, which it
    // does after reading the paid units and before it has opened.
    QObject watch;
    bool merged = false;
    pc().paymentIndex.listen(&watch, [&](int section) {
        if (merged || section != Section::items)
            return;
        merged = true;
        insert("OrderBillSettlement", {{"orderId", "p6"}, {"seqId", qint64(2)}, {"amount", 20.0}, {"settlementSection", "Item"},
                                       {"paymentStatus", "Success"}, {"settlementType", "Cash"}, {"localOrderItemIds", "L1"},
                                       {"localOrderItemQuantities", R"([{"localOrderItemId":"L1","quantity":2}])"},
                                       {"deviceId", "another-till"}});
        data::SettlementMergeRepository::raiseSettlementsRevision();  // as a merge of its copy does
    });
    open("p6");
    ASSERT_TRUE(merged);
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return pc().paidUnitsOf("L1") == 3; })) << pc().paidUnitsOf("L1");
    EXPECT_EQ(pc().unpaidUnitsOf("L1"), 0);
    EXPECT_TRUE(tabrune::test::waitUntil([&] { return std::abs(pc().remainingAmount.get() - 5.0) < 0.005; }))
        << pc().remainingAmount.get();
}

// Two tills of one restaurant on loopback: this one (the process's database, its payment screen
// open, its LAN server with the inbox and sync service as the start builds them) and another one
// on a database of its own that pushes its copy of the order over the LAN.
class TwoTillsPaymentTest : public SplitPanelsScreenTest {
protected:
    void SetUp() override
    {
        SplitPanelsScreenTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        // Both tills hold the restaurant's LAN secret; the key is bound to its uuid.
        const till_sync::KeyMaterial key = tabrune::test::harbourKey();
        tabrune::test::linkKeyRestaurant();
        Session& session = Session::instance();
        session.tillSyncSecret = key.lanSecret;
        session.brandCodeValue = key.brandCode;
        RestaurentDetailModel store = tabrune::test::cart().restaurantDetail.get();
        store.uuid = key.restaurantUuid;
        tabrune::test::cart().restaurantDetail.set(store);
        till_sync::TillSyncKey::forgetNonces();
        till_sync::FinishedOrdersMemo::unload();

        discovery = std::make_unique<tabrune::test::LinkedDiscovery>(tabrune::test::loopbackDiscoveryInputs());
        storeHere = std::make_unique<till_sync::DatabaseTillOrderStore>(DatabaseHelper::instance());
        inboxHere = std::make_unique<till_sync::TillSyncInbox>(*storeHere);
        serviceHere = std::make_unique<till_sync::TillSyncService>(*storeHere, *inboxHere, &discovery->service);
        receiverHere = std::make_unique<till_sync::PosReceiver>(&discovery->service);
        receiverHere->tills = serviceHere.get();
        ASSERT_TRUE(receiverHere->startServer(QHostAddress::LocalHost, 0, 0));

        other = std::make_unique<DatabaseHelper>(folder.filePath(QStringLiteral("other-till.db")));
        otherStore = std::make_unique<till_sync::DatabaseTillOrderStore>(*other, []() -> QCoro::Task<order_sync::StoredOrderContext> {
            order_sync::StoredOrderContext context;
            context.currencySymbol = QStringLiteral("€");
            context.serverDeviceId = QStringLiteral("till-B");
            co_return context;
        });
        otherInbox = std::make_unique<till_sync::TillSyncInbox>(*otherStore);
        otherInbox->database = other.get();
        otherService = std::make_unique<till_sync::TillSyncService>(*otherStore, *otherInbox, &discovery->service);
        otherService->database = other.get();
        // This till as the other one finds it on the LAN, reporting itself offline: it gets pushes.
        till_sync::NearbyTill here;
        here.ip = QStringLiteral("127.0.0.1");
        here.port = receiverHere->tillPort();
        here.deviceId = QStringLiteral("till-A");
        here.name = QStringLiteral("Front Counter");
        tabrune::test::noteAsSeenByAnotherTill(discovery->service, here);
    }
    void TearDown() override
    {
        receiverHere.reset();
        otherService.reset();
        otherInbox.reset();
        otherStore.reset();
        other.reset();
        serviceHere.reset();
        inboxHere.reset();
        storeHere.reset();
        till_sync::MasterPos::clear();
        discovery.reset();
        till_sync::FinishedOrdersMemo::unload();
        Session::instance().tillSyncSecret.clear();
        SplitPanelsScreenTest::TearDown();
    }
    void insertThere(const QString& table, Cells cells)
    {
        auto done = QCoro::waitFor(other->insert(table, DbValues(std::move(cells))));
        ASSERT_TRUE(done.ok()) << table.toStdString() << ": " << done.error().message.toStdString();
    }

    QTemporaryDir folder;
    std::unique_ptr<tabrune::test::LinkedDiscovery> discovery;
    std::unique_ptr<till_sync::DatabaseTillOrderStore> storeHere;
    std::unique_ptr<till_sync::TillSyncInbox> inboxHere;
    std::unique_ptr<till_sync::TillSyncService> serviceHere;
    std::unique_ptr<till_sync::PosReceiver> receiverHere;
    std::unique_ptr<DatabaseHelper> other;
    std::unique_ptr<till_sync::DatabaseTillOrderStore> otherStore;
    std::unique_ptr<till_sync::TillSyncInbox> otherInbox;
    std::unique_ptr<till_sync::TillSyncService> otherService;
};

// All units of a line are ticked here when the other till takes them in cash and pushes its copy
// over the LAN: the selection goes with "Some selected items were paid on another till", a cash
// tap here pays nothing of that line, and its units stay paid once, by the other till.
TEST_F(TwoTillsPaymentTest, UnitsTickedHereArePaidOnceWhenTheOtherTillPaysThemFirst)
{
    order("p5", "Ordered");
    line("p5", 1, "L1", 27.00, 3.00, {{"quantity", qint64(3)}, {"itemTitle", "Flat White"}});  // 30.00
    line("p5", 2, "L2", 5.00, 0.0, {{"itemTitle", "Water"}});
    // The other till's copy: the same order and lines, and its cash payment of the three units.
    insertThere("currencyTable", {{"uuid", "cur-1"}, {"currencyTitle", "Euro"}, {"currencySubUnitTitle", "Cent"},
                                  {"unitSubdivision", qint64(100)}, {"currencyCode", "EUR"}, {"currencySymbol", "€"},
                                  {"roundOffFactor", 0.1}});
    insertThere("OrderTable", withOverrides({{"orderId", "p5"}, {"sno", qint64(12)}, {"orderType", "DineIn"},
                                             {"orderStatus", "Ordered"}, {"tableUuid", "table-9"}, {"couponDiscountAmount", 0.0},
                                             {"tipAmount", 0.0}, {"empUuid", "emp-7"}, {"createdAt", "1700000000000"},
                                             {"pointOfSale", "PosApp"}},
                                            {{"modifiedAt", "1700000000900"}}));
    insertThere("OrderItemTable", withOverrides(lineCells("p5", "L1", 27.00, 3.00, {{"quantity", qint64(3)}, {"itemTitle", "Flat White"}}),
                                                {{"itemId", qint64(1)}}));
    insertThere("ItemTaxTable", taxCells(1, "L1", 3.00));
    insertThere("OrderItemTable", withOverrides(lineCells("p5", "L2", 5.00, 0.0, {{"itemTitle", "Water"}}), {{"itemId", qint64(2)}}));

    PaymentScreen* screen = open("p5");
    tab("Items")->click();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return pc().paymentIndex.get() == Section::items; }));
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return named<QAbstractButton>("itemTile-L1") != nullptr; }));
    named<QAbstractButton>("itemTile-L1")->click();  // all three units ticked here
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return pc().selectedUnitsOf("L1") == 3; }));

    insertThere("OrderBillSettlement", {{"orderId", "p5"}, {"seqId", qint64(1)}, {"amount", 30.0}, {"settlementSection", "Item"},
                                        {"paymentStatus", "Success"}, {"settlementType", "Cash"}, {"localOrderItemIds", "L1"},
                                        {"localOrderItemQuantities", R"([{"localOrderItemId":"L1","quantity":3}])"},
                                        {"createdAt", "1700000000800"}, {"deviceId", "till-B"}});
    auto pushed = tabrune::test::start(otherService->orderChanged(QStringLiteral("p5")));
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return pushed.done(); }));
    EXPECT_EQ(pushed.result(), 1) << "the other till reached this one over the LAN";
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return notices.contains(PaymentController::kItemsPaidElsewhereMessage); }));
    EXPECT_TRUE(pc().checkedItemIds.get().isEmpty());
    EXPECT_EQ(pc().unpaidUnitsOf("L1"), 0);
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return std::abs(pc().remainingAmount.get() - 5.0) < 0.005; }));

    // A cash tap here now takes nothing of the line the other till paid.
    screen->paymentModeTap("Cash");
    drainDatabaseWork();
    if (DialogRoute* dialog = topDialog()) {
        for (auto* b : dialog->findChildren<QAbstractButton*>())
            if (b->text() == "Proceed")
                b->click();
        drainDatabaseWork();
    }
    const DbRows paid = rows("SELECT deviceId, localOrderItemQuantities FROM OrderBillSettlement WHERE orderId = 'p5' "
                             "AND localOrderItemIds LIKE '%L1%'");
    ASSERT_EQ(paid.size(), 1u) << "the units of L1 are paid once";
    EXPECT_EQ(paid[0].value("deviceId").toString(), "till-B");
}

TEST_F(SplitPanelsScreenTest, TheBalanceNeverReadsAsANegativeZero)
{
    order("p4", "Ordered");
    line("p4", 1, "L1", 5.00, 0.0);
    open("p4");
    pc().remainingAmount.set(-0.004);
    EXPECT_EQ(named<QLabel>("remainderBalance")->text(), "€0.00");
    EXPECT_FALSE(named<QLabel>("remainderTip")->isVisible());
    pc().tipAmount.set(1.5);
    EXPECT_EQ(named<QLabel>("remainderTip")->text(), "Including Voluntary Tip Amount: €1.50");
}

TEST(BillPanel, TheFooterLeavesVoidedLinesOutOfEveryFigure)
{
    // Two live lines of 10.00 + 1.50 tax and a voided one of 50.00 + 7.50: the GST is the live
    // bill's 3.00, not a rate diluted by the voided line.
    const RowMaps lines{
        {{"localItemId", "A"}, {"itemPrice", 10.0}, {"itemTotalPrice", "11.50"}, {"deleteFlag", "false"}, {"quantity", 1}},
        {{"localItemId", "B"}, {"itemPrice", 10.0}, {"itemTotalPrice", "11.50"}, {"deleteFlag", "false"}, {"quantity", 1}},
        {{"localItemId", "C"}, {"itemPrice", 50.0}, {"itemTotalPrice", "57.50"}, {"deleteFlag", "true"}, {"quantity", 1}},
    };
    const BillFooter f = billFooterOf(lines, 3.00, 0.004, 0.0, 2.00, 0.0);
    EXPECT_DOUBLE_EQ(f.itemTotal, 20.00);
    EXPECT_DOUBLE_EQ(f.gst, 3.00);
    EXPECT_FALSE(f.showSurcharge);
    EXPECT_DOUBLE_EQ(f.total, 25.00);
    // A discount of 2.30 takes its tax share off the GST: 23.00 - 2.30 = 20.70 at 15 % holds 2.70.
    const BillFooter d = billFooterOf(lines, 3.00, 0.0, 2.30, 0.0, 0.0);
    EXPECT_DOUBLE_EQ(d.gst, 2.70);
    EXPECT_DOUBLE_EQ(d.total, 20.70);
}

// Lines priced in fractions of a cent: the footer adds each line in whole cents, as the printed
// bill and the amount asked do (3 x 8.695 is 26.10 there, not 26.085 taken to 26.09).
TEST(BillPanel, TheFootersItemTotalAddsEachLineInWholeCentsAsTheBillDoes)
{
    RowMaps lines;
    for (const char* id : {"A", "B", "C"})
        lines.push_back({{"localItemId", id}, {"itemPrice", 8.695}, {"itemTotalPrice", "10.00"}, {"deleteFlag", "false"},
                         {"quantity", 1}});
    const BillFooter f = billFooterOf(lines, 3.915, 0.0, 0.0, 0.0, 0.0);
    EXPECT_DOUBLE_EQ(f.itemTotal, 26.10);
    EXPECT_DOUBLE_EQ(f.total, 30.02);
}

TEST(BillPanel, RemovedIngredientsAreReadInEveryStoredForm)
{
    struct Case {
        QVariant value;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {QVariant(), {}},
        {QVariant(QStringLiteral("[Onion, , Garlic]")), {"Onion", "Garlic"}},
        {QVariant(QStringLiteral(R"(["Onion"])")), {"Onion"}},
        {QVariant(QStringLiteral("Onion")), {}},
        {QVariant(QStringLiteral(R"({"a":1})")), {}},
        {QVariant(QVariantList{QStringLiteral("Feta"), 3}), {"Feta", "3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buildRemoveItemIngredientList(c.value), c.expected) << c.value.toString().toStdString();
}

TEST_F(SplitPanelsScreenTest, ReprintBatchesAreTheLinesByPunchTimeTickedInTheirOrder)
{
    const RowMaps lines{
        {{"itemTitle", "Soup"}, {"punchAt", "2000"}},  {{"itemTitle", "Bread"}, {"punchAt", " 1000 "}},
        {{"itemTitle", "Wine"}, {"punchAt", "2000"}},  {{"itemTitle", "Tea"}, {"punchAt", ""}},
        {{"itemTitle", "Cake"}, {"punchAt", "0"}},     {{"itemTitle", "Jam"}, {"punchAt", "soon"}},
        {{"itemTitle", "Void"}, {"punchAt", "3000"}, {"deleteFlag", "true"}},
    };
    const auto batches = bill::groupByPunchAt(lines);
    EXPECT_EQ(batches.keys(), (QList<qint64>{1000, 2000, 3000}));
    EXPECT_EQ(batches.value(2000).size(), 2);

    // Ticking the later batch first reprints it first; nothing ticked prints nothing.
    QPointer<DialogRoute> route = bill::KotReprintDialog::open(window.get(), batches);
    ASSERT_NE(route, nullptr);
    route->findChild<QCheckBox*>("kotBatchCheck-2000")->setChecked(true);
    route->findChild<QCheckBox*>("kotBatchCheck-1000")->setChecked(true);
    route->findChild<QCheckBox*>("kotBatchCheck-3000")->setChecked(true);
    route->findChild<QCheckBox*>("kotBatchCheck-3000")->setChecked(false);
    auto answer = tabrune::test::start(DialogRoute::answer(route));
    route->findChild<QAbstractButton*>("kotReprint-RePrintKOT")->click();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return answer.done(); }));
    ASSERT_TRUE(answer.result().has_value());
    EXPECT_EQ(answer.result()->toList(), (QVariantList{qint64(2000), qint64(1000)}));

    QPointer<DialogRoute> none = bill::KotReprintDialog::open(window.get(), batches);
    auto empty = tabrune::test::start(DialogRoute::answer(none));
    none->findChild<QAbstractButton*>("kotReprint-RePrintKOT")->click();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return empty.done(); }));
    EXPECT_TRUE(empty.result()->toList().isEmpty());
}

TEST_F(SplitPanelsScreenTest, TheKotButtonNeedsTheStoresKitchenTickets)
{
    order("p5", "Ordered");
    line("p5", 1, "L1", 5.00, 0.0);
    open("p5");
    auto* kot = named<QAbstractButton>("printKot");
    ASSERT_NE(kot, nullptr);
    EXPECT_EQ(kot->text(), "RePrint KOT");  // the line was punched
    notices.clear();
    kot->click();
    EXPECT_TRUE(notices.contains("Please contact admin"));
    EXPECT_EQ(topDialog(), nullptr);
}

// A pre-paid order (a takeaway, here all but a dine-in with its post-paid switch) offers no
// kitchen ticket before it is paid: it prints once the payment is taken.
TEST_F(SplitPanelsScreenTest, APrePaidOrderOffersNoKitchenTicketBeforeItsPayment)
{
    RestaurentDetailModel store = tabrune::test::cart().restaurantDetail.get();
    store.dineInPostPaid = true;
    tabrune::test::cart().restaurantDetail.set(store);
    const struct {
        const char* orderId;
        const char* type;
        bool offered;
    } cases[] = {{"pre-1", "TakeAway", false}, {"pre-2", "HomeDelivery", false}, {"post-1", "DineIn", true}};
    qint64 rowId = 0;
    for (const auto& c : cases) {
        order(c.orderId, "Ordered");
        line(c.orderId, ++rowId, QStringLiteral("L-") + QString::fromLatin1(c.orderId), 5.00, 0.0);
        tabrune::test::cart().orderType.set(QString::fromLatin1(c.type));
        PaymentScreen* screen = open(c.orderId);
        auto* kot = screen->findChild<QAbstractButton*>("printKot");
        EXPECT_EQ(kot && kot->isVisible(), c.offered) << c.type;
        navigator->pop();
        drainDatabaseWork();
    }
}

// "View Bill" heads the bill with the order's serial, as the screen's header shows it, and lists
// a line's size under it as the cart does.
TEST_F(SplitPanelsScreenTest, TheViewedBillShowsTheOrdersSerialAndEachLinesSize)
{
    order("vb-1", "Ordered");
    line("vb-1", 1, "L1", 6.40, 0.58, {{"variationTitle", "Large"}, {"itemVariationTitle", "Size"}, {"itemTitle", "Flat White"}});
    line("vb-1", 2, "L2", 9.50, 0.86, {{"itemTitle", "Banana Bread"}});
    open("vb-1");
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return !pc().displaySerialNumber.get().isEmpty(); }));
    const BillView view = QCoro::waitFor(loadBillView(pc(), QStringLiteral("vb-1")));
    EXPECT_EQ(view.serialNumber, QStringLiteral("T-1"));
    OrderBillPanel panel(view, false);
    EXPECT_EQ(panel.findChild<QLabel*>("billSerial")->text(), QStringLiteral("T-1"));
    QStringList sizes;
    for (CartVariationLine* v : panel.findChildren<CartVariationLine*>())
        if (!v->text().isEmpty())
            sizes << v->text();
    EXPECT_EQ(sizes, QStringList{QStringLiteral("Size: Large")});
}

// The Partial keypad is laid out as the Discount keypad: 7 8 9 on top, 0 . C at the bottom.
TEST_F(SplitPanelsScreenTest, ThePartialKeypadRunsFromSevenEightNineDownToZeroPointClear)
{
    order("kp-1", "Ordered");
    line("kp-1", 1, "L1", 10.00, 0.0);
    PaymentScreen* screen = open("kp-1");
    ASSERT_NE(tab("Partial"), nullptr);
    tab("Partial")->click();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return pc().paymentIndex.get() == Section::partial; }));
    QCoreApplication::processEvents();
    const QStringList rows[] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"0", ".", "C"}};
    const auto at = [&](const QString& key) {
        auto* b = screen->findChild<QAbstractButton*>(QStringLiteral("key-") + key);
        EXPECT_NE(b, nullptr) << key.toStdString();
        return b ? b->mapTo(screen, QPoint(0, 0)) : QPoint();
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            const QPoint p = at(rows[r][c]);
            if (c > 0) {
                EXPECT_EQ(p.y(), at(rows[r][c - 1]).y()) << rows[r][c].toStdString();
                EXPECT_GT(p.x(), at(rows[r][c - 1]).x()) << rows[r][c].toStdString();
            }
            if (r > 0) {
                EXPECT_GT(p.y(), at(rows[r - 1][c]).y()) << rows[r][c].toStdString();
            }
        }
}

// The Remainder panel's close mark asks about what the order has: a coupon, or a discount.
TEST_F(SplitPanelsScreenTest, RemovingACouponAsksAboutTheCouponAndADiscountAboutTheDiscount)
{
    order("rc-1", "Ordered");
    line("rc-1", 1, "L1", 20.00, 0.0);
    open("rc-1");
    const struct {
        const char* couponUuid;
        const char* question;
    } cases[] = {{"coupon-5", "Are you sure you want to remove Coupon?"}, {"", "Are you sure you want to remove Discount?"}};
    for (const auto& c : cases) {
        pc().couponCodeUuid.set(QString::fromLatin1(c.couponUuid));
        pc().couponDiscountAmount.set(5.0);
        auto* close = named<QAbstractButton>("remainderRemoveDiscount");
        ASSERT_NE(close, nullptr);
        ASSERT_TRUE(tabrune::test::waitUntil([&] { return close->isVisible(); }));
        close->click();
        ASSERT_TRUE(tabrune::test::waitUntil([&] { return topDialog() != nullptr; }));
        QStringList texts;
        for (QLabel* l : topDialog()->findChildren<QLabel*>())
            texts << l->text();
        for (TextBox* t : topDialog()->findChildren<TextBox*>())
            texts << t->text();
        EXPECT_TRUE(texts.contains(QString::fromLatin1(c.question))) << texts.join('|').toStdString();
        topDialog()->dismiss();
        ASSERT_TRUE(tabrune::test::waitUntil([&] { return topDialog() == nullptr; }));
    }
}

// "Other" opens the payment types of the store for what is due: Proceed without a type is refused
// and keeps the dialog; with "Gift voucher" the order is paid by it, its settlement names the type,
// and the bill prints it as the payment mode.
TEST_F(SplitPanelsScreenTest, OtherPaysWithTheChosenPaymentTypeOfTheStore)
{
    for (const auto& [key, label] : {std::pair{"Account", "Customer account"}, std::pair{"Voucher", "Gift voucher"}})
        insert("PaymentTypeTable", {{"paymentKey", key}, {"paymentValue", key}, {"paymentLabel", label}});
    order("ot-1", "Ordered");
    line("ot-1", 1, "L1", 12.34, 0.0);
    PaymentScreen* screen = open("ot-1");
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return pc().paymentLabels.get().size() == 2; }));
    screen->paymentModeTap("Other");
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return topDialog() != nullptr; }));
    auto* chooser = topDialog()->findChild<QComboBox*>("paymentTypeChooser");
    ASSERT_NE(chooser, nullptr);
    QStringList offered;
    for (int i = 0; i < chooser->count(); ++i)
        offered << chooser->itemText(i);
    EXPECT_EQ(offered, (QStringList{"Customer account", "Gift voucher"}));
    auto* title = topDialog()->findChild<TextBox*>("dialogTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Amount Due: €12.34");
    const auto proceed = [&] {
        for (auto* b : topDialog()->findChildren<QAbstractButton*>())
            if (b->text() == "Proceed")
                b->click();
    };
    chooser->setCurrentIndex(-1);
    notices.clear();
    proceed();
    EXPECT_TRUE(notices.contains("Select the payment type"));
    ASSERT_NE(topDialog(), nullptr);  // still open
    chooser->setCurrentIndex(chooser->findText("Gift voucher"));
    proceed();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return rows("SELECT * FROM OrderBillSettlement WHERE orderId = 'ot-1'").size() == 1; }));
    const DbRow paid = rows("SELECT * FROM OrderBillSettlement WHERE orderId = 'ot-1'").front();
    EXPECT_EQ(paid.value("settlementType").toString(), "Other");
    EXPECT_EQ(paid.value("otherSettlementType").toString(), "Gift voucher");
    EXPECT_DOUBLE_EQ(paid.value("amount").toDouble(), 12.34);
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return !printer->bills.isEmpty(); }));
    EXPECT_EQ(printer->bills, QStringList{"ot-1/Gift voucher"});
}

}  // namespace
