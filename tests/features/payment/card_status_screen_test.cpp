// The payment screen's Card tender on a till whose terminal is a Windcave or an Adyen one: from
// the cash-out dialog's Proceed through the "Card Payment" dialog (its count-down and status
// queries on the till's clock) to the recorded Card settlement, against fake terminals on
// loopback.
#include "features/settlement/settlement_fixture.h"

#include "core/navigation/navigator.h"
#include "core/session/session.h"
#include "core/settings/shared_pref.h"
#include "features/card_terminal/adyen_terminal_client.h"
#include "features/card_terminal/windcave_payment_service.h"
#include "features/lock/idle_lock_service.h"
#include "features/payment/card_status_flow.h"
#include "features/payment/payment_screen.h"
#include "shared/ui/dialog_route.h"
#include "support/card_terminal_fakes.h"
#include "support/navigator_window.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

using namespace tabrune;
using namespace tabrune::payment;
using tabrune::test::FakeAdyenTerminal;
using tabrune::test::FakeWindcaveTerminal;

namespace {

constexpr const char* kTxnIdPath = "/pos/v1/restaurant-employee/generate-transaction-id";

class CardStatusScreenTest : public SettlementFixture {
protected:
    void SetUp() override
    {
        SettlementFixture::SetUp();
        // The Adyen terminal's certificate is the till's setting (the only trust for it).
        ASSERT_TRUE(QCoro::waitFor(SharedPref::setSharedData(SharedPref::adyenTerminalCertificates(),
                                                     QString::fromLatin1(test::TestTlsIdentity::terminal().certificatePem)))
                        .ok);
        window = tabrune::test::navigatorWindow(navigator);
        navigator->push(new QWidget, QStringLiteral("home"));
        window->resize(1280, 720);
        window->show();
    }
    void TearDown() override
    {
        // A flow still asking in the background ends before the next test.
        for (int i = 0; i < 200 && CardStatusFlow::unresolvedOrder(); ++i)
            step(5'000);
        // The terminals go away. A request still waiting for one (an Adyen payment request is
        // answered only when the payment ends; a stalled status query) ends with its time-out.
        windcave.server.shutDown();
        adyen.server.shutDown();
        step(card_terminal::AdyenTerminalClient::kPaymentTimeoutMs);
        EXPECT_TRUE(test::waitUntil([this] { return idleLock.holdCount() == 0; }));
        QCoro::waitFor(SharedPref::setSharedData(SharedPref::adyenTerminalCertificates(), QString()));
        Session::instance().posPaymentDeviceIds.clear();
        window.reset();
        test::drainPosted();
        SettlementFixture::TearDown();
    }

    void useWindcave()
    {
        Session::instance().posPaymentDeviceIds =
            QStringLiteral(R"({"WindCave":[{"serialNumber":"WC-SER-1","paymentGateway":"WindCave","deviceName":"Front","id":"dev-7",)"
                           R"("otherPaymentOptionMap":{"User":"till","WindCaveKey":"k1","Url":"%1","CurrencyCode":"NZD","Station":"ST1"}}]})")
                .arg(windcave.url());
    }
    void useAdyen()
    {
        Session::instance().posPaymentDeviceIds =
            QStringLiteral(R"({"Adyen":[{"serialNumber":"V400m-1","paymentGateway":"Adyen","deviceName":"Bar",)"
                           R"("otherPaymentOptionMap":{"Url":"%1","User":"ws_till","Password":"pw","CurrencyCode":"NZD"}}]})")
                .arg(adyen.url());
    }

    PaymentScreen* openScreen(const QString& orderId)
    {
        auto* screen = new PaymentScreen(pc(), orderId);
        navigator->push(screen, QStringLiteral("PaymentTable"));
        auto opened = test::start(screen->opened());
        EXPECT_TRUE(test::waitUntil([&] { return opened.done(); }));
        return screen;
    }

    QAbstractButton* button(QWidget* root, const QString& name)
    {
        for (auto* b : root->findChildren<QAbstractButton*>())
            if ((b->objectName() == name || b->text() == name) && b->isVisible())
                return b;
        return nullptr;
    }
    // The open status dialog (a closed one may wait for its deletion).
    QWidget* statusDialog()
    {
        auto* panel = window->findChild<QWidget*>(QStringLiteral("cardStatusDialog"));
        return panel && panel->isVisible() ? panel : nullptr;
    }

    // Taps Card for `amount` and proceeds; true once the status dialog is open.
    bool tapCard(PaymentScreen* screen, double amount, const std::string& txnId)
    {
        backOffice.answerOnce("POST", kTxnIdPath, test::BackOfficeStandIn::envelope(txnId));
        DialogRoute* cashOut = screen->showCashInOutDialog(QStringLiteral("Card"), amount);
        QAbstractButton* proceed = button(cashOut, QStringLiteral("Proceed"));
        if (!proceed)
            return false;
        proceed->click();
        return test::waitUntil([&] { return statusDialog() != nullptr; });
    }

    // Lets the event loop run, then moves the till's clock.
    void step(qint64 ms)
    {
        test::waitUntil([] { return false; }, 10);
        clock.advance(ms);
    }
    bool driveUntil(const std::function<bool()>& done, qint64 stepMs = 1'000, int limit = 400)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            step(stepMs);
        }
        return done();
    }

    int cardSettlements(const QString& orderId)
    {
        return scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = ? AND settlementType = 'Card'", {orderId}).toInt();
    }
    QString label(const QString& name)
    {
        auto* l = window->findChild<QLabel*>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    QStringList logSteps(const QString& txnId)
    {
        auto rows = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
            QStringLiteral("SELECT Steps FROM PaymentTransactionLogs WHERE TxnId = ?"), {txnId}));
        QStringList out;
        if (!rows.ok() || rows->empty())
            return out;
        for (const auto& s : records::logs::PaymentTransactionLog::decodeSteps(rows->front().value(QStringLiteral("Steps")).toString()))
            out << records::wireText(s.operation) + QLatin1Char(':') + records::wireText(s.event) + QLatin1Char(':') +
                       s.failureReason.value_or(s.statusText.value_or(QString()));
        return out;
    }

    FakeWindcaveTerminal windcave;
    FakeAdyenTerminal adyen;
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
};

struct VerdictCase {
    const char* name;
    bool adyen;
    bool approved;
};

class CardVerdictTest : public CardStatusScreenTest, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(CardVerdictTest, TheTerminalsVerdictEndsTheDialogAndOnlyAnApprovalIsRecorded)
{
    const VerdictCase c = GetParam();
    const std::string txn = std::string("TXN-") + c.name;
    order("k1", "Ordered");
    line("k1", 1, "L1", 10.00, 2.50);
    if (c.adyen) {
        useAdyen();
        adyen.statuses = {test::adyenInProgress(), test::adyenStatus(c.approved ? "Success" : "Failure", txn)};
    } else {
        useWindcave();
        windcave.statuses = {test::windcaveRunning(QStringLiteral("PROCESSING")), test::windcaveFinished(c.approved)};
    }
    PaymentScreen* screen = openScreen("k1");
    ASSERT_TRUE(tapCard(screen, 12.50, txn)) << notices.join("|").toStdString();
    EXPECT_EQ(label("cardStatusRemaining"), QStringLiteral("Time Remaining: 120s"));
    // One status query every 5 s while the count-down runs.
    ASSERT_TRUE(driveUntil([&] { return statusDialog() == nullptr; })) << notices.join("|").toStdString();
    if (c.approved) {
        // The approval is recorded without the till's clock moving: only the work itself is
        // waited for, however long a loaded machine takes over it.
        ASSERT_TRUE(test::waitUntil([&] { return window->findChild<QLabel*>("cardPaymentSuccess") != nullptr; }, 60'000))
            << notices.join("|").toStdString() << " settled: " << cardSettlements("k1");
        EXPECT_EQ(cardSettlements("k1"), 1);
        EXPECT_EQ(scalar("SELECT paymentTransactionId FROM OrderBillSettlement WHERE orderId = 'k1'").toString(), QString::fromStdString(txn));
        // Linked with its tender: the recovery of interrupted payments never takes it up.
        EXPECT_EQ(scalar("SELECT SettlementLinked FROM PaymentTransactionLogs WHERE TxnId = ?", {QString::fromStdString(txn)}).toInt(), 1);
    } else {
        EXPECT_TRUE(test::waitUntil([&] { return notices.contains("Payment Declined"); })) << notices.join("|").toStdString();
        EXPECT_EQ(cardSettlements("k1"), 0);
        EXPECT_EQ(window->findChild<QLabel*>("cardPaymentSuccess"), nullptr);
    }
    EXPECT_FALSE(CardStatusFlow::unresolvedOrder().has_value());
}

INSTANTIATE_TEST_SUITE_P(Verdicts, CardVerdictTest,
                         ::testing::Values(VerdictCase{"WindcaveApproved", false, true}, VerdictCase{"WindcaveDeclined", false, false},
                                           VerdictCase{"AdyenApproved", true, true}, VerdictCase{"AdyenDeclined", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReservationCase {
    const char* name;
    std::optional<const char*> serverOrderId;  // the order's "orderId1"; none: NULL
    const char* reservedFor;                   // the "orderId" the back office is asked for
};

class CardReservationTest : public CardStatusScreenTest, public ::testing::WithParamInterface<ReservationCase> {};

// The back office reserves the transaction id for the order as it knows it: by its own id once
// it gave the order one, by the till's id before that. The payment goes on as before.
TEST_P(CardReservationTest, TheTransactionIdIsAskedForTheOrderAsTheBackOfficeKnowsIt)
{
    const ReservationCase c = GetParam();
    order("k1", "Ordered", {{"orderId1", c.serverOrderId ? DbValue(QString::fromLatin1(*c.serverOrderId)) : DbValue()}});
    line("k1", 1, "L1", 10.00, 2.50);
    useWindcave();
    windcave.statuses = {test::windcaveFinished(false)};
    PaymentScreen* screen = openScreen("k1");
    ASSERT_TRUE(tapCard(screen, 12.50, std::string("TXN-") + c.name)) << notices.join("|").toStdString();
    std::vector<nlohmann::json> asked;
    for (const test::RecordedRequest& r : backOffice.requests())
        if (r.path == kTxnIdPath)
            asked.push_back(nlohmann::json::parse(r.body.toStdString()));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].value("orderId", std::string()), c.reservedFor);
    EXPECT_DOUBLE_EQ(asked[0].value("transactionAmount", 0.0), 12.50);
    EXPECT_EQ(asked[0].value("deviceName", std::string()), "WC-SER-1");
    ASSERT_TRUE(driveUntil([&] { return statusDialog() == nullptr; })) << notices.join("|").toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return notices.contains("Payment Declined"); })) << notices.join("|").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Orders, CardReservationTest,
                         ::testing::Values(ReservationCase{"Uploaded", "BO-77", "BO-77"}, ReservationCase{"PaddedId", " BO-78 ", "BO-78"},
                                           ReservationCase{"EmptyId", "", "k1"},
                                           ReservationCase{"NeverUploaded", std::nullopt, "k1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CardStatusScreenTest, ASilentWindcaveTerminalTimesOutAfterTheCountDownAndNothingIsRecorded)
{
    order("k1", "Ordered");
    line("k1", 1, "L1", 10.00, 2.50);
    useWindcave();
    windcave.standing.clear();  // status requests are never answered
    PaymentScreen* screen = openScreen("k1");
    ASSERT_TRUE(tapCard(screen, 12.50, "TXN-2"));
    for (int i = 0; i < 120; ++i)
        step(1'000);
    EXPECT_EQ(label("cardStatusRemaining"), QStringLiteral("Time Remaining: 0s"));
    EXPECT_NE(statusDialog(), nullptr);
    step(1'000);  // the tick after 0
    ASSERT_TRUE(test::waitUntil([&] { return statusDialog() == nullptr; })) << notices.join("|").toStdString();
    EXPECT_TRUE(notices.contains("Payment Timeout"));
    EXPECT_EQ(cardSettlements("k1"), 0);
    EXPECT_TRUE(test::waitUntil([&] {
        return logSteps("TXN-2").contains("PURCHASE:TIMEOUT:POS dialog countdown expired after 120s with no verdict");
    })) << logSteps("TXN-2").join("|").toStdString();
    EXPECT_GE(windcave.statusRequests(), 20);
}

TEST_F(CardStatusScreenTest, StaffCancelOnWindcavePressesB2AndEndsTheFlow)
{
    order("k1", "Ordered");
    line("k1", 1, "L1", 10.00, 2.50);
    useWindcave();
    windcave.buttonAnswer = test::windcaveRunning(QStringLiteral("CANCELLING"), false);
    PaymentScreen* screen = openScreen("k1");
    ASSERT_TRUE(tapCard(screen, 12.50, "TXN-3"));
    ASSERT_TRUE(test::waitUntil([&] { return label("cardStatusText") == QStringLiteral("PRESENT CARD"); }));
    button(statusDialog(), QStringLiteral("cardStatusCancel"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return statusDialog() == nullptr; }));
    EXPECT_EQ(windcave.buttons, QStringList{QStringLiteral("B2")});
    EXPECT_TRUE(notices.contains("Payment Cancelled"));
    EXPECT_EQ(cardSettlements("k1"), 0);
    EXPECT_TRUE(test::waitUntil([&] { return logSteps("TXN-3").contains("CANCEL:CANCELLED:Cancelled by operator"); }))
        << logSteps("TXN-3").join("|").toStdString();
}

TEST_F(CardStatusScreenTest, AdyenCancelWaitsForTheAbortAndFollowsTheOutcome)
{
    order("k1", "Ordered");
    line("k1", 1, "L1", 10.00, 2.50);
    useAdyen();
    adyen.abortAnswer.clear();  // the terminal takes its time with the abort
    PaymentScreen* screen = openScreen("k1");
    ASSERT_TRUE(tapCard(screen, 12.50, "TXN-4"));
    button(statusDialog(), QStringLiteral("cardStatusCancel"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return adyen.aborts == 1; }));
    // Until the terminal answers the abort, the dialog stays.
    test::waitUntil([] { return false; }, 100);
    EXPECT_NE(statusDialog(), nullptr);
    EXPECT_FALSE(button(statusDialog(), QStringLiteral("cardStatusCancel"))->isEnabled());
    // The abort request times out unanswered: not cancelled, the flow goes on.
    step(card_terminal::AdyenTerminalClient::kAbortTimeoutMs);
    ASSERT_TRUE(test::waitUntil([&] { return notices.contains("Terminal is processing — the payment cannot be cancelled now"); }));
    EXPECT_NE(statusDialog(), nullptr);
    // A second Cancel is answered: the dialog closes, the outcome is still asked for.
    adyen.abortAnswer = "{}";
    button(statusDialog(), QStringLiteral("cardStatusCancel"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return statusDialog() == nullptr; }));
    EXPECT_TRUE(notices.contains("Payment Cancelled"));
    EXPECT_TRUE(CardStatusFlow::unresolvedOrder().has_value());
    // The terminal's verdict comes only now, so no status query still on its way while the clock
    // moved above can end the payment as declined before the cancel.
    adyen.statuses = {test::adyenStatus("Failure", "TXN-4")};
    ASSERT_TRUE(driveUntil([] { return !CardStatusFlow::unresolvedOrder(); }, 500, 200));
    EXPECT_EQ(cardSettlements("k1"), 0);
}

TEST_F(CardStatusScreenTest, AnAdyenTimeOutAbortsBlocksTheNextTenderAndALateApprovalLandsOnItsOwnOrder)
{
    order("k1", "Ordered");
    line("k1", 1, "L1", 10.00, 2.50);
    order("k2", "Ordered");
    line("k2", 2, "L2", 20.00, 0.0);
    useAdyen();
    PaymentScreen* first = openScreen("k1");
    ASSERT_TRUE(tapCard(first, 12.50, "TXN-5"));
    ASSERT_TRUE(driveUntil([&] { return statusDialog() == nullptr; }));
    EXPECT_TRUE(notices.contains("Payment Timeout"));
    ASSERT_TRUE(test::waitUntil([&] { return adyen.aborts == 1; }));
    EXPECT_EQ(CardStatusFlow::unresolvedOrder().value_or(QString()), QStringLiteral("k1"));

    // Cash on that order waits for the terminal's answer too, without asking the recovery; cash
    // on another order is asked about as usual.
    QStringList asked;
    pc().interruptedCards = CardStatusFlow::unlessItsFlowRuns(settlement::InterruptedCardCheck{
        [&asked](QString orderId) -> QCoro::Task<settlement::InterruptedCards> {
            asked << orderId;
            co_return settlement::InterruptedCards::none;
        }});
    settlement::TenderRequest cash;
    cash.orderId = QStringLiteral("k1");
    cash.paymentType = QStringLiteral("Cash");
    cash.amount = 12.50;
    const settlement::RecordResult held = QCoro::waitFor(pc().paymentRecord().updatePaymentRecord(cash));
    EXPECT_TRUE(held.rows.empty());
    EXPECT_EQ(held.refusal, settlement::InterruptedCardCheck::kUnknownMessage);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(QCoro::waitFor(pc().paymentRecord().interruptedCardRefusal(QStringLiteral("k2"))), std::nullopt);
    EXPECT_EQ(asked, QStringList{QStringLiteral("k2")});
    pc().interruptedCards = {};

    // The waiter moves on to another order; a card tender there waits for the first payment.
    navigator->pop();
    PaymentScreen* second = openScreen("k2");
    const int reserved = backOffice.count("POST", kTxnIdPath);
    DialogRoute* cashOut = second->showCashInOutDialog(QStringLiteral("Card"), 20.00);
    button(cashOut, QStringLiteral("Proceed"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return notices.contains(CardStatusFlow::kBlockedMessage); }));
    EXPECT_EQ(backOffice.count("POST", kTxnIdPath), reserved);
    EXPECT_EQ(statusDialog(), nullptr);

    // The terminal approves after all: recorded on the first order, the open one untouched.
    adyen.statuses = {test::adyenStatus("Success", "TXN-5")};
    ASSERT_TRUE(driveUntil([&] { return cardSettlements("k1") == 1; }, 500, 200));
    EXPECT_EQ(cardSettlements("k2"), 0);
    EXPECT_EQ(pc().orderId.get(), QStringLiteral("k2"));
    EXPECT_NEAR(pc().remainingAmount.get(), 20.00, 0.001);
    ASSERT_TRUE(test::waitUntil([] { return !CardStatusFlow::unresolvedOrder(); }));
    EXPECT_TRUE(notices.contains("A card payment approved late was recorded on its order"));

    // Now a card tender on the second order starts.
    adyen.statuses = {};
    ASSERT_TRUE(tapCard(second, 20.00, "TXN-6"));
    EXPECT_EQ(backOffice.count("POST", kTxnIdPath), reserved + 1);
}

struct SignatureCase {
    const char* name;
    bool approve;
};

class SignatureTest : public CardStatusScreenTest, public ::testing::WithParamInterface<SignatureCase> {};

TEST_P(SignatureTest, TheStaffAnswerToTheSignatureQuestionGoesToTheTerminal)
{
    const SignatureCase c = GetParam();
    order("k1", "Ordered");
    line("k1", 1, "L1", 10.00, 2.50);
    useWindcave();
    windcave.statuses = {test::windcaveRunning(QStringLiteral("SIGNATURE OK?"), true, QStringLiteral("YES"))};
    windcave.standing = test::windcaveRunning(QStringLiteral("SIGNATURE OK?"), true, QStringLiteral("YES"));
    windcave.buttonAnswer = test::windcaveFinished(c.approve);
    PaymentScreen* screen = openScreen("k1");
    ASSERT_TRUE(tapCard(screen, 12.50, "TXN-7"));
    ASSERT_TRUE(driveUntil([&] { return window->findChild<QWidget*>("signatureDialog") != nullptr; }, 1'000, 20));
    // The count-down waits while the staff look at the signature.
    step(10'000);
    QAbstractButton* answer = button(window.get(), c.approve ? QStringLiteral("signatureApprove") : QStringLiteral("signatureReject"));
    ASSERT_NE(answer, nullptr);
    answer->click();
    ASSERT_TRUE(test::waitUntil([&] { return !windcave.buttons.isEmpty(); }));
    EXPECT_EQ(windcave.buttons, QStringList{c.approve ? QStringLiteral("B1") : QStringLiteral("B2")});
    ASSERT_TRUE(driveUntil([&] { return statusDialog() == nullptr; }, 1'000, 20));
    if (c.approve) {
        // The success shows once the tender is recorded, which may be a moment after the dialog.
        ASSERT_TRUE(driveUntil([&] { return window->findChild<QLabel*>("cardPaymentSuccess") != nullptr; }, 100, 50));
        EXPECT_EQ(cardSettlements("k1"), 1);
    } else {
        EXPECT_TRUE(test::waitUntil([&] { return notices.contains("Payment Declined"); }));
        EXPECT_EQ(cardSettlements("k1"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Signatures, SignatureTest,
                         ::testing::Values(SignatureCase{"Approved", true}, SignatureCase{"Rejected", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
