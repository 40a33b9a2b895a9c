// Refunding from the order history: when the action bar offers "Refund", what the refund dialog
// lists and hands to the refund service, and the whole road on the history screen against the
// local back office (a cash payment refunded once, however often "Process Refund" is tapped).

#include "data/data_fixture.h"

#include "back_office/back_office_server.h"
#include "back_office/restaurant_data.h"
#include "core/network/app_url.h"
#include "core/time/clock.h"
#include "data/api/back_office_api.h"
#include "features/card_terminal/adyen_terminal_client.h"
#include "features/card_terminal/payment_gateway_service.h"
#include "features/card_terminal/windcave_payment_service.h"
#include "features/history/history_refund.h"
#include "features/history/history_screen.h"
#include "features/refund/refund_service.h"
#include "shared/ui/dialog_route.h"
#include "tools/back_office/http_client.h"
#include "support/local_back_office.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::history;
using Json = nlohmann::ordered_json;

namespace {

// The back office's order history, as the start keeps it (it holds nothing).
HistoryApi refundHistoryReads;

// A fixed present moment in milliseconds. The offer test passes it beside each order's creation
// time, so ages are exact and the limit can be tested to the minute without reading the real
// clock.
constexpr qint64 kNow = 1'765'950'000'000;
constexpr qint64 kHour = 3'600'000;

Json payment(qint64 seq, const char* type, qint64 amount, const char* other = "")
{
    return Json{{"seqId", seq}, {"settlementSection", "Payment"}, {"settlementType", type}, {"otherSettlementType", other},
                {"amount", amount}, {"paymentTransactionId", ""}};
}

// `of` is the sequence number of the payment given back. With nullopt the key refundOfSeqId is
// left out of the entry, not written as null, which gives the tests a refund that points at no
// payment.
Json refundOf(qint64 seq, std::optional<qint64> of, const char* type, qint64 amount)
{
    Json r{{"seqId", seq}, {"settlementSection", "REFUND"}, {"settlementType", type}, {"amount", amount}};
    if (of)
        r["refundOfSeqId"] = *of;
    return r;
}

TEST(HistoryRefundOffer, OnlyYoungServerOrdersWithARefundablePaymentForTheRightEmployee)
{
    const Json cash = Json::array({payment(1, "Cash", 1500)});
    const Json young(kNow - kHour);
    const RefundOffer base{true, true, true, young, cash};
    // The offer's members are, in order, the store's switch, the employee's right, whether the
    // order is the server's, its creation time and its settlements. The age limit is strict: 24 h
    // less 60,000 ms is still offered, exactly 24 h is not. A time sent as text counts as its
    // number, so 30 h as text is refused, while a missing, zero or unreadable time sets no limit.
    struct Case {
        const char* what;
        RefundOffer offer;
        bool offered;
    } cases[] = {
        {"a young cash order", base, true},
        {"23 h 59 min old", {true, true, true, Json(kNow - 24 * kHour + 60'000), cash}, true},
        {"24 h old", {true, true, true, Json(kNow - 24 * kHour), cash}, false},
        {"creation time as text", {true, true, true, Json(std::to_string(kNow - 30 * kHour)), cash}, false},
        {"young creation time as text", {true, true, true, Json(std::to_string(kNow - kHour)), cash}, true},
        {"no creation time: no age limit", {true, true, true, Json(), cash}, true},
        {"creation time 0: no age limit", {true, true, true, Json(0), cash}, true},
        {"creation time not a number: no age limit", {true, true, true, Json("yesterday"), cash}, true},
        {"created in the future", {true, true, true, Json(kNow + kHour), cash}, true},
        {"store has refunds off", {false, true, true, young, cash}, false},
        {"employee lacks the right", {true, false, true, young, cash}, false},
        {"a local order", {true, true, false, young, cash}, false},
        {"account and complimentary only", {true, true, true, young, Json::array({payment(1, "Account", 900), payment(2, "Complimentary", 100)})}, false},
        {"no settlements", {true, true, true, young, Json::array()}, false},
        {"settlements not a list", {true, true, true, young, Json("x")}, false},
        {"type compared as written", {true, true, true, young, Json::array({payment(1, "cash", 100)})}, false},
        {"refunded already is still offered", {true, true, true, young, Json::array({payment(1, "Cash", 100), refundOf(2, 1, "Cash", -100)})}, true},
        {"only a refund", {true, true, true, young, Json::array({refundOf(2, 1, "Cash", -100)})}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canShowRefundButton(c.offer, kNow), c.offered) << c.what;
}

TEST(HistoryRefundChoices, PaymentsRefundsAndTheRequestHandedOn)
{
    // a cash and a card payment: the first is chosen
    RefundChoices c = RefundChoices::of(parseSettlements(Json::array({payment(1, "Cash", -1500), payment(2, "Card", 700)})));
    EXPECT_EQ(c.selected, 0);
    EXPECT_FALSE(c.allRefunded);
    // The payment is picked by its index in the choices, not by its sequence number. The reason
    // arrives with blanks around it and is handed on trimmed, and the stored -1500 is handed on
    // without its sign.
    refund::RefundRequest r = refundRequestFor(QStringLiteral("BO-1"), c, 0, QStringLiteral("  cold  "), 100);
    EXPECT_EQ(r.amountMinor, 1500);  // -1500 minor units of 100: 15.00
    EXPECT_EQ(r.paidMinor, 1500);
    EXPECT_EQ(r.settlementSeqId, 1);
    EXPECT_EQ(r.settlementType, "Cash");
    EXPECT_EQ(r.reason, "cold");
    EXPECT_FALSE(refund::refundRequestProblem(r));
    // a subdivision of 0 divides by 1
    EXPECT_EQ(refundRequestFor(QStringLiteral("BO-1"), c, 1, QStringLiteral("x"), 1).amountMinor, 70000);

    // the only cash payment refunded, an account payment beside it: all refunded
    c = RefundChoices::of(parseSettlements(
        Json::array({payment(1, "Cash", 1500), payment(2, "Account", 500), refundOf(3, 1, "Cash", -1500)})));
    // Payment 1 is covered by refund 3, which names it, and an Account payment cannot be refunded
    // at all. So nothing refundable is left, which shows as allRefunded and as the index -1 for no
    // selection.
    EXPECT_TRUE(c.allRefunded);
    EXPECT_EQ(c.selected, -1);
    EXPECT_EQ(c.refunds.size(), 1u);
    EXPECT_FALSE(c.isRefundable(0));
    EXPECT_FALSE(c.isRefundable(1));
    // handed on anyway, the refund service refuses it: nothing is left of the payment
    r = refundRequestFor(QStringLiteral("BO-1"), c, 0, QStringLiteral("again"), 100);
    // 1500 was paid and 1500 is already given back, so 0 is left and the request is refused.
    EXPECT_EQ(r.alreadyRefundedMinor, 1500);
    EXPECT_TRUE(refund::refundRequestProblem(r));

    // a refund naming no payment marks none
    c = RefundChoices::of(parseSettlements(Json::array({payment(1, "Cash", 1500), refundOf(2, std::nullopt, "Cash", -100)})));
    // Without refundOfSeqId the refund cannot be set against payment 1, although both are cash, so
    // the payment stays selectable.
    EXPECT_EQ(c.selected, 0);
    EXPECT_FALSE(c.allRefunded);

    // entries that cannot be read are left out: a sequence number sent as text
    Json bad = payment(1, "Cash", 1500);
    // One unreadable field drops the whole entry. The bare 7 and "x" beside it are not objects and
    // are dropped as well, and a settlements value that is no array gives an empty list.
    bad["seqId"] = "one";
    EXPECT_TRUE(parseSettlements(Json::array({bad, 7, "x"})).empty());
    EXPECT_TRUE(parseSettlements(Json::object()).empty());
}

// ---- on the history screen, against the local back office ----

class HistoryRefund : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        emptyDatabase();
        signInFully();
        test::LocalBackOffice office;
        ASSERT_NO_FATAL_FAILURE(test::startLocalBackOffice(dir.filePath(QStringLiteral("bo.db")), office));
        // The server moves from the local `office` into the member, because it has to go on
        // answering after SetUp returns.
        local = std::move(office.server);
        token = office.token;
        // The address must point at the local server before the sign-in and before anything calls
        // the back office, since its port is known only once it runs.
        AppUrl::baseLive = local->baseUrl();
        signIn(token);
        refunds = std::make_unique<refund::RefundService>(card_terminal::TerminalClients{windcave, adyen}, nullptr);
        refunds->notice = [this](const QString& m) { told << m; };
    }

    // The refund service goes first, while the server it talks to still exists, then the server,
    // and the base fixture's own state last.
    void TearDown() override
    {
        refunds.reset();
        local.reset();
        DataFixture::TearDown();
    }

    // An order paid in cash just now, uploaded to the back office; its back-office id.
    QString uploadCashOrder()
    {
        // Unlike the offer test this uses the till's clock, because the screen judges the order's
        // age itself. Created a minute ago, the order is well inside the 24 hours.
        const qint64 now = Clock::instance().nowMs();
        const Json upload = {{"localOrderId", "L-77"}, {"posOrderId", "77"}, {"orderStatus", "Delivered"}, {"orderTotal", 1850},
                             {"createdAtTimestamp", now - 60'000}, {"orderSettledDateTimestamp", now},
                             {"orderBillSettlementList", Json::array({payment(1, "Cash", 1850)})},
                             {"itemRequestList", Json::array()}};
        const auto stored = test::httpCall("POST", local->baseUrl() + QStringLiteral("/pos/v1/restaurant-employee/sync-order"),
                                           QByteArray::fromStdString(upload.dump()), token.toUtf8());
        // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void. On
        // failure the returned id may be empty, which the first test checks before it goes on.
        EXPECT_EQ(stored.status, 200);
        return QString::fromStdString(stored.packet().value("orderId", ""));
    }

    // The caller owns the returned screen and deletes it. The two switches are captured by value,
    // so they stay as given for the life of the screen.
    HistoryScreen* screen(bool mayRefund, bool storeAllows = true)
    {
        HistoryScreenServices s;
        s.data.api = &refundHistoryReads;
        s.data.database = &DatabaseHelper::instance();
        s.data.canReadServer = []() -> QCoro::Task<bool> { co_return true; };
        s.data.store = [storeAllows] {
            HistoryStore store;
            store.refundAllowed = storeAllows;
            return store;
        };
        s.refunds = refunds.get();
        s.employeeMayRefund = [mayRefund] { return mayRefund; };
        auto* shown = new HistoryScreen(s);
        shown->resize(1280, 800);
        shown->show();
        // The list fills before the detail of its selected order has loaded, so both are waited
        // for. Otherwise a test could act on a screen whose action bar has no order yet.
        EXPECT_TRUE(test::waitUntil([&] {
            return !shown->controller().historyOrders.get().empty() && !shown->controller().isDetailLoading.get();
        }));
        return shown;
    }

    // Selects by the back office's id and waits for the selection to finish. An id that is not
    // listed selects nothing and raises no failure here, so the checks that follow have to show
    // it.
    void selectOrder(HistoryScreen* s, const QString& orderId)
    {
        for (const Datum& d : s->controller().historyOrders.get())
            if (d.orderId.value_or(QString()) == orderId)
                QCoro::waitFor(s->controller().select(d, s));
        test::drainPosted();
    }

    // Counts the audit log's rows for refunds begun, which tells a refund that started from one
    // that was refused before. A failed query gives -1, which matches none of the counts the tests
    // expect.
    int refundsStarted()
    {
        auto found = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
            QStringLiteral("SELECT COUNT(*) AS n FROM OrderAuditLogTable WHERE action = 'refundInitiated'"), {}));
        EXPECT_TRUE(found.ok());
        return found.ok() && !found->empty() ? static_cast<int>(found->front().value(QStringLiteral("n")).toInt()) : -1;
    }

    QTemporaryDir dir;
    std::unique_ptr<back_office::BackOfficeServer> local;
    QString token;
    // Both terminal clients are declared before `refunds`, so they are destroyed after the service
    // that was built with them.
    card_terminal::WindcavePaymentService windcave;
    card_terminal::AdyenTerminalClient adyen;
    std::unique_ptr<refund::RefundService> refunds;
    // Collects the notices the refund service raises, so a test can show that there were none and
    // print them when it fails.
    QStringList told;
};

TEST_F(HistoryRefund, ACashPaymentIsRefundedOnceAndShowsAsRefunded)
{
    const QString orderId = uploadCashOrder();
    ASSERT_FALSE(orderId.isEmpty());
    HistoryScreen* s = screen(true);
    selectOrder(s, orderId);
    ASSERT_TRUE(s->canShowRefundButton());
    auto* button = s->findChild<QPushButton*>(QStringLiteral("history-refund"));
    // The button is looked up again on each turn, because the action bar may be rebuilt while the
    // screen settles and the pointer found first may then be stale or hidden.
    ASSERT_TRUE(test::waitUntil([&] { return (button = s->findChild<QPushButton*>(QStringLiteral("history-refund"))) && button->isVisible(); }));
    button->click();
    DialogRoute* route = DialogRoute::topmost(s->window());
    ASSERT_TRUE(route);
    auto* dialog = qobject_cast<RefundDialog*>(route->panel());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("refund-subtitle"))->text(), orderId + " • Total: $18.50");
    auto* process = dialog->findChild<QPushButton*>(QStringLiteral("refund-process"));

    // no reason: nothing starts
    process->click();
    EXPECT_FALSE(dialog->isProcessing());
    EXPECT_EQ(refundsStarted(), 0);

    dialog->findChild<QPlainTextEdit*>(QStringLiteral("refund-reason"))->setPlainText(QStringLiteral("Wrong order"));
    process->click();
    // The first click must mark the dialog as processing before it returns to the event loop. If
    // it did so later, this click would start a second refund and the count of 1 below would fail.
    process->click();  // a second tap while the first runs
    EXPECT_TRUE(dialog->isProcessing());
    EXPECT_FALSE(process->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isProcessing(); }, 15000));
    EXPECT_EQ(refundsStarted(), 1);
    // "Refund Successful!" over the screen, with the amount; only its OK closes it.
    QLabel* refunded = nullptr;
    // Keeps the last matching label. When there is none the pointer stays null, and the check
    // after it prints the notices collected so far.
    for (QLabel* l : s->window()->findChildren<QLabel*>(QStringLiteral("refundSuccessAmount")))
        refunded = l;
    ASSERT_NE(refunded, nullptr) << told.join('|').toStdString();
    EXPECT_EQ(refunded->text(), QStringLiteral("$18.50 refunded"));
    EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();  // the dialog says it, no toast besides
    // reloaded from the back office: the payment shows as refunded, the refund in the history
    EXPECT_TRUE(dialog->choices().allRefunded);
    ASSERT_EQ(dialog->choices().refunds.size(), 1u);
    EXPECT_EQ(dialog->choices().refunds[0].amount.value_or(0), -1850);
    EXPECT_EQ(process->text(), "All Refunded");
    EXPECT_FALSE(process->isEnabled());
    // the rows shown now (those of the earlier build are hidden until they are deleted)
    const auto shownStatus = [&] {
        for (QLabel* l : dialog->findChildren<QLabel*>(QStringLiteral("refund-status")))
            if (l->isVisible())
                return l->text();
        return QString();
    };
    EXPECT_TRUE(test::waitUntil([&] { return shownStatus() == QStringLiteral("Refunded"); })) << shownStatus().toStdString();
    // The list is read again: the order's entry carries the refund, which the Transactions tab lists
    // as a row of its own, -18.50.
    const auto listedRefund = [&] {
        // Gives the first refund amount in the order's list entry, or 0 while there is none, so
        // the wait ends only when the list has been read again with the refund of -1850.
        for (const Datum& d : s->controller().historyOrders.get())
            if (d.orderId.value_or(QString()) == orderId)
                for (const BillSettlementModel& p : d.settlementList)
                    if (isRefund(p))
                        return p.amount.value_or(0);
        return 0.0;
    };
    EXPECT_TRUE(test::waitUntil([&] { return listedRefund() == -1850; })) << listedRefund();

    // asked again through the service, the back office and the till both refuse a second refund
    refund::RefundRequest again = refundRequestFor(orderId, RefundChoices::of(parseSettlements(Json::array({payment(1, "Cash", 1850)}))), 0,
                                                   QStringLiteral("again"), 100);
    // The request is built from the payment alone, as if no refund were known, so it carries no
    // amount already refunded. The refusal must therefore come from the service looking at the
    // order again, not from the request's own figures.
    const refund::RefundOutcome second = QCoro::waitFor(refunds->processRefund(nullptr, again));
    EXPECT_EQ(second.result, refund::RefundResult::alreadyRefunded);
    EXPECT_EQ(refundsStarted(), 1);
    route->dismiss();
    delete s;
}

TEST_F(HistoryRefund, WithoutTheRightOrTheStoresSwitchNoRefundIsOffered)
{
    const QString orderId = uploadCashOrder();
    // Each pair turns off one of the two switches and leaves the other on, so either alone is
    // enough to withhold the button.
    for (auto [right, store] : {std::pair{false, true}, std::pair{true, false}}) {
        HistoryScreen* s = screen(right, store);
        selectOrder(s, orderId);
        EXPECT_FALSE(s->canShowRefundButton()) << right << store;
        // The condition is never true, so this just runs the event loop for 50 ms. A button built
        // late would then be found by the check after it.
        test::waitUntil([] { return false; }, 50);
        EXPECT_FALSE(s->findChild<QPushButton*>(QStringLiteral("history-refund"))) << right << store;
        delete s;
    }
    // the right withdrawn after the dialog opened: the refund does not start
    bool right = true;
    HistoryScreenServices svc;
    svc.data.api = &refundHistoryReads;
    svc.data.database = &DatabaseHelper::instance();
    svc.data.canReadServer = []() -> QCoro::Task<bool> { co_return true; };
    svc.data.store = [] {
        HistoryStore st;
        st.refundAllowed = true;
        return st;
    };
    svc.refunds = refunds.get();
    svc.employeeMayRefund = [&right] { return right; };
    auto* s = new HistoryScreen(svc);
    s->resize(1280, 800);
    s->show();
    ASSERT_TRUE(test::waitUntil([&] { return !s->controller().historyOrders.get().empty() && !s->controller().isDetailLoading.get(); }));
    selectOrder(s, orderId);
    RefundDialog* dialog = s->showRefundDialog();
    ASSERT_TRUE(dialog);
    right = false;
    dialog->findChild<QPlainTextEdit*>(QStringLiteral("refund-reason"))->setPlainText(QStringLiteral("Wrong order"));
    dialog->findChild<QPushButton*>(QStringLiteral("refund-process"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isProcessing(); }, 10000));
    // The dialog was opened while the right was held and has a reason filled in, so the withdrawn
    // right is what stops it: the right is asked for again when the refund is processed.
    EXPECT_EQ(refundsStarted(), 0);
    EXPECT_FALSE(dialog->choices().allRefunded);
    if (DialogRoute* route = DialogRoute::topmost(s->window()))
        route->dismiss();
    delete s;
}

}  // namespace
