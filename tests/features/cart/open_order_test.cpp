// Opening an order on the cart: the header it takes from the order's row (and what it never keeps
// of the order open before), the closed-elsewhere refusal of a phone's menu tap (the till's own
// add-item dialog opens without it), the payment screen it
// opens with the screen's undo-settlement text, and the kitchen cancel's line order.
#include "features/cart/cart_fakes.h"
#include "features/cart/order_actions_service.h"

#include <gtest/gtest.h>

namespace tabrune::test {
namespace {

// The payment side, keeping what the cart asked of it.
class RecordingPayment final : public cartport::PaymentPort {
public:
    // Counts the calls instead of keeping a flag, so a test can show that each load of an order
    // clears the discount once more.
    int discountCleared = 0;
    QList<QPair<QString, QString>> opened;  // order id, undo-settlement text
    void setBill(QString, double, double, RowMaps) override {}
    QCoro::Task<> refreshRemainingAmount(QString) override { co_return; }
    void openPaymentScreen(QString orderId, QString undoSettlement) override { opened.push_back({orderId, undoSettlement}); }
    QCoro::Task<bool> settleThirdPartyOrder(QString) override { co_return false; }
    void clearPayBusy() override {}
    void clearDiscountAmount() override { ++discountCleared; }
};

class OpenOrderTest : public KitchenCartFixture {
protected:
    // The base SetUp runs first because it makes the cart and the ports used here. The recording
    // payment then goes into the ports, and a second cart is installed with them so that its calls
    // land in this recorder.
    void SetUp() override
    {
        KitchenCartFixture::SetUp();
        ports.payment = payment;
        // A copy taken while the first cart is still the current one. The new cart is then given
        // the same restaurant settings.
        RestaurentDetailModel detail = cart->restaurantDetail.get();
        cart = &installCart(ports);
        cart->restaurantDetail.set(detail);
    }
    // Writes the row straight to the database, so the cart knows nothing of the order until
    // getUserDetails reads it. A failed assertion in here ends this helper only, not the test that
    // called it.
    void storeOrder(const QString& id, const QString& mobile, const QString& tableInstruction)
    {
        auto inserted = QCoro::waitFor(DatabaseHelper::instance().insert(
            QStringLiteral("OrderTable"), DbValues({{QStringLiteral("orderId"), id},
                                                    {QStringLiteral("orderType"), QStringLiteral("TakeAway")},
                                                    {QStringLiteral("orderStatus"), QStringLiteral("Accepted")},
                                                    {QStringLiteral("mobileNumber"), mobile},
                                                    {QStringLiteral("tableInstruction"), tableInstruction}})));
        ASSERT_TRUE(inserted.ok()) << inserted.error().message.toStdString();
    }
    // An item dialog that only counts how often it was opened.
    ItemDialogOpener countingOpener()
    {
        // The lambda is itself a coroutine, and its captured this lives in the lambda object
        // rather than in the coroutine frame. The opener therefore has to outlive every task it
        // hands out, which is why the tests hold it in a local.
        return [this](QWidget*, RowMap, ItemTapHeader) -> QCoro::Task<DbStatus> {
            ++dialogsOpened;
            co_return DbStatus{};
        };
    }
    // A tap on the latte's tile.
    static MenuItemTap latteTap()
    {
        MenuItemTap tap;
        tap.item = RowMap{{QStringLiteral("uuid"), QStringLiteral("latte")}};
        return tap;
    }
    // Shared between the ports and the fixture: the cart calls it through the port while the tests
    // read its counters. The initializer runs before SetUp, so it is ready when the ports take it.
    std::shared_ptr<RecordingPayment> payment = std::make_shared<RecordingPayment>();
    int dialogsOpened = 0;
};

TEST_F(OpenOrderTest, AnOrderOpensWithItsOwnGuestNeverThePreviousOrdersAndWithoutItsDiscount)
{
    storeOrder(QStringLiteral("tab-1"), QStringLiteral("0211234567"), QStringLiteral("By the window"));
    // The second order has neither a number nor an instruction, so whatever the cart shows for it
    // can only come from the request or from the order before it.
    storeOrder(QStringLiteral("tab-2"), QString(), QString());
    OpenOrderRequest first;
    first.orderId = QStringLiteral("tab-1");
    QCoro::waitFor(cart->getUserDetails(first));
    EXPECT_EQ(cart->mobileNumber.get(), QStringLiteral("0211234567"));
    EXPECT_EQ(cart->tableInstruction.get(), QStringLiteral("By the window"));
    // One load, one clear; the second load below brings the count to 2.
    EXPECT_EQ(payment->discountCleared, 1);

    OpenOrderRequest next;
    next.orderId = QStringLiteral("tab-2");
    QCoro::waitFor(cart->getUserDetails(next));
    EXPECT_EQ(cart->mobileNumber.get(), QString()) << "the first tab's guest does not follow onto the next order";
    // The instruction has to be emptied as well, or the second order would show "By the window".
    EXPECT_EQ(cart->tableInstruction.get(), QString());
    EXPECT_EQ(payment->discountCleared, 2);

    // An empty column takes what the screen opened the order with.
    next.mobileNumber = QStringLiteral("0277654321");
    // The same order is loaded again, this time with a number in the request. The row still holds
    // none, so the request's number shows.
    QCoro::waitFor(cart->getUserDetails(next));
    EXPECT_EQ(cart->mobileNumber.get(), QStringLiteral("0277654321"));
}

TEST_F(OpenOrderTest, AMenuTapOnAnOrderClosedElsewhereOpensNoDialog)
{
    openOrder(QStringLiteral("o-closed"));
    // A reference, so the checks below read the live counter and not its value from before the
    // taps.
    const int& opened = dialogsOpened;
    const ItemDialogOpener opener = countingOpener();
    const MenuItemTap tap = latteTap();
    sync->closedElsewhere = true;
    // The refusal comes back as an ok status: a tap that opens nothing is not an error, and only
    // the counter tells the two outcomes apart.
    ASSERT_TRUE(QCoro::waitFor(cart->menuItemTap(nullptr, tap, opener)).ok());
    EXPECT_EQ(opened, 0);
    sync->closedElsewhere = false;
    // The same tap and opener now open the dialog, which proves that the zero above came from the
    // flag and not from a tap that could never work.
    ASSERT_TRUE(QCoro::waitFor(cart->menuItemTap(nullptr, tap, opener)).ok());
    EXPECT_EQ(opened, 1);
}

TEST_F(OpenOrderTest, TheTillsOwnAddItemDialogOpensWithoutTheClosedElsewhereQuestion)
{
    openOrder(QStringLiteral("o-till"));
    const int& opened = dialogsOpened;
    const ItemDialogOpener opener = countingOpener();
    MenuItemTap tap = latteTap();
    // Stays set for both calls below, so the first shows that showItemDialog does not stop on it,
    // where menuItemTap does.
    sync->closedElsewhere = true;
    ASSERT_TRUE(QCoro::waitFor(cart->showItemDialog(nullptr, tap, opener)).ok());
    EXPECT_EQ(opened, 1) << "the Add of the dialog asks instead";
    // Only this field changes between the two calls. The count staying at 1 is therefore due to
    // the undone settlement, and this refusal too returns ok.
    tap.undoSettlement = true;
    ASSERT_TRUE(QCoro::waitFor(cart->showItemDialog(nullptr, tap, opener)).ok());
    EXPECT_EQ(opened, 1) << "an order reopened by undoing its settlement takes no item";
}

TEST_F(OpenOrderTest, PayOpensThePaymentScreenWithTheScreensUndoSettlementText)
{
    openOrder(QStringLiteral("o-undo"));
    ASSERT_TRUE(add(QStringLiteral("latte"), 1, 4.0).ok());
    // The third argument is the screen's text, which has to reach the payment port unchanged as
    // its second string.
    QCoro::waitFor(cart->payTap(false, QString(), QStringLiteral("true")));
    // Fatal on purpose, since the lines below index the first entry.
    ASSERT_EQ(payment->opened.size(), 1);
    EXPECT_EQ(payment->opened[0].first, QStringLiteral("o-undo"));
    EXPECT_EQ(payment->opened[0].second, QStringLiteral("true"));
}

TEST_F(OpenOrderTest, TheKitchenCancelListsLinesInTheTablesOrderTheUpdateInCourseOrder)
{
    // The scone is a starter, the latte a main: course order puts the scone first.
    for (const auto& [uuid, course] : {std::pair{"latte", "c-main"}, std::pair{"scone", "c-start"}})
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral("UPDATE itemTable SET courseUuid = ? WHERE uuid = ?"),
                                                                      {QString::fromLatin1(course), QString::fromLatin1(uuid)}))
                        .ok());
    // The starter course gets sort order 1 and the main 2, so sorting by course gives scone,
    // latte.
    for (const auto& [uuid, order] : {std::pair{"c-start", 1}, std::pair{"c-main", 2}})
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(QStringLiteral("MenuStructure"),
                                                                     DbValues({{QStringLiteral("uuid"), QString::fromLatin1(uuid)},
                                                                               {QStringLiteral("title"), QString::fromLatin1(uuid)},
                                                                               {QStringLiteral("sortOrder"), order}})))
                        .ok());
    openOrder(QStringLiteral("o-courses"));
    // The latte goes in first, so the order of the stored lines is the reverse of the course
    // order. Added the other way round, both messages would list the same sequence and the test
    // could not tell them apart.
    ASSERT_TRUE(add(QStringLiteral("latte"), 1, 4.0).ok());
    ASSERT_TRUE(add(QStringLiteral("scone"), 1, 3.0).ok());
    const auto titles = [&](bool cancel) {
        // A message that could not be built leaves the list empty, so the comparison fails with a
        // readable difference instead of reading a missing value.
        auto built = QCoro::waitFor(cart->orderActions().buildOrderUpdateMessage(QStringLiteral("o-courses"), cancel));
        QStringList out;
        if (built)
            for (const Json& item : (*built)["itemRequestList"])
                out << QString::fromStdString(item["title"].get<std::string>());
        return out;
    };
    // The flag alone switches the order: false sorts by course, true keeps the sequence in which
    // the lines were added.
    EXPECT_EQ(titles(false), (QStringList{QStringLiteral("scone"), QStringLiteral("latte")}));
    EXPECT_EQ(titles(true), (QStringList{QStringLiteral("latte"), QStringLiteral("scone")}));
}

}  // namespace
}  // namespace tabrune::test
