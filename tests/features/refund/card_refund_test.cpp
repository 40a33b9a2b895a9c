// Refunds against the back-office stand-in and a fake Windcave terminal on loopback: the whole
// road from the claim to the back office's confirmation, what is refused before anything starts,
// and the recovery of refunds a stopped till left behind.

#include "features/refund/refund_service.h"

#include "data/repositories/refund_repository.h"
#include "features/settlement/settlement_fixture.h"
#include "features/lock/idle_lock_service.h"
#include "features/card_payment_log/payment_log_service.h"
#include "support/async_helpers.h"
#include "support/async_helpers.h"
#include "support/card_terminal_fakes.h"

#include <QLabel>

using namespace tabrune;
using namespace tabrune::refund;
using tabrune::test::ScriptedResponse;

namespace {

constexpr const char* kInitiate = "/pos/v1/restaurant-employee/initiate-refund";
constexpr const char* kUpdate = "/pos/v1/restaurant-employee/update-refund-status";

class CardRefundTest : public SettlementFixture {
protected:
    void SetUp() override
    {
        SettlementFixture::SetUp();
        Session::instance().employeeUuid = QStringLiteral("emp-7");
        Session::instance().posPaymentDeviceIds =
            QStringLiteral(R"({"WindCave":[{"serialNumber":"WC1","paymentGateway":"WindCave","deviceName":"Front","id":"wc-1",)"
                           R"("otherPaymentOptionMap":{"User":"u","Key":"k","Url":"%1","Station":"77"}}]})")
                .arg(terminal.url());
        backOffice.server().handle("POST", kInitiate, [this](const test::RecordedRequest&) {
            return std::optional<ScriptedResponse>(initiateAnswer);
        });
        backOffice.server().handle("POST", kUpdate, [this](const test::RecordedRequest&) {
            return std::optional<ScriptedResponse>(updateAnswer);
        });
        service = std::make_unique<RefundService>(card_terminal::TerminalClients{windcave, adyen, &idleLock, &paymentLog}, nullptr);
        service->notice = [this](const QString& m) { told << m; };
        insert("PaymentTransactionLogs",
               {{"LogId", "log-TXN-9"}, {"TxnId", "TXN-9"}, {"Gateway", "WINDCAVE"}, {"Operation", "PURCHASE"},
                {"Status", "APPROVED"}, {"StartedAt", "1700000000000"}, {"UpdatedAt", "1700000001000"},
                {"OrderId", "L-1"}, {"Amount", 12.5}, {"TerminalId", "wc-1"}, {"Steps", "[]"}});
    }

    void TearDown() override
    {
        service.reset();
        // The payment log's writes and the terminal's answers end before the next test.
        QCoro::waitFor(paymentLog.drain());
        terminal.server.shutDown();
        test::drainPosted();
        Session::instance().posPaymentDeviceIds.clear();
        SettlementFixture::TearDown();
    }

    static RefundRequest card(qint64 amount = 1250)
    {
        RefundRequest r;
        r.orderId = QStringLiteral("BO-1");
        r.settlementSeqId = 2;
        r.settlementType = QStringLiteral("Card");
        r.amountMinor = amount;
        r.paidMinor = 1250;
        r.originalTxnRef = QStringLiteral("TXN-9");
        r.reason = QStringLiteral(" Cold food ");
        return r;
    }

    RefundOutcome refund(RefundRequest r) { return QCoro::waitFor(service->processRefund(nullptr, std::move(r))); }

    QStringList actions()
    {
        QStringList out;
        for (const DbRow& row : rows(QStringLiteral("SELECT action FROM OrderAuditLogTable ORDER BY id")))
            out << row.value(QStringLiteral("action")).toString();
        return out;
    }

    Json lastUpdate()
    {
        const auto sent = backOffice.server().requestsTo("POST", kUpdate);
        return sent.isEmpty() ? Json() : Json::parse(sent.back().body.toStdString(), nullptr, false);
    }

    test::FakeWindcaveTerminal terminal;
    ScriptedResponse initiateAnswer = test::BackOfficeStandIn::envelope(Json{{"refundTxnId", "RF-1"}});
    ScriptedResponse updateAnswer = test::BackOfficeStandIn::envelope(Json::object());
    std::unique_ptr<RefundService> service;
    QStringList told;
};

// An approved card refund is reported to the back office and is done once it confirms; the
// same settlement asked again is refused as refunded, without asking the back office again.
TEST_F(CardRefundTest, AnApprovedRefundIsDoneOnceAndNeverTwice)
{
    terminal.statuses = {test::windcaveFinished(true)};
    const RefundOutcome out = refund(card());
    EXPECT_EQ(out.result, RefundResult::done) << out.message.toStdString();
    EXPECT_EQ(out.message, QStringLiteral("Refund Successful! $12.50 refunded"));
    EXPECT_EQ(actions(), (QStringList{"refundInitiated", "refundTxnIdReceived", "refundTerminalSent", "refundApproved",
                                      "refundBackendUpdated"}));
    const Json started = Json::parse(backOffice.server().requestsTo("POST", kInitiate).front().body.toStdString());
    EXPECT_EQ(started["refundAmount"], 12.5);
    EXPECT_EQ(started["refundReason"], "Cold food");
    EXPECT_EQ(started["paymentGateway"], "WindCave");
    EXPECT_EQ(started["originalTxnRef"], "TXN-9");
    EXPECT_EQ(started["settlementSeqId"], 2);
    EXPECT_EQ(lastUpdate()["refundStatus"], "Success");
    EXPECT_EQ(lastUpdate()["refundTxnId"], "RF-1");
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM RefundRecords")), DbValue("DONE"));

    const RefundOutcome again = refund(card());
    EXPECT_EQ(again.result, RefundResult::alreadyRefunded);
    EXPECT_EQ(backOffice.server().count("POST", kInitiate), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RefundRecords")), DbValue(qint64(1)));
}

// A decline (also one that reads "NOT APPROVED") pays nothing back, tells the back office
// "Failed" and frees the settlement for another refund.
TEST_F(CardRefundTest, ADeclineFreesTheSettlement)
{
    QByteArray declined = test::windcaveFinished(false);
    declined.replace("DECLINED", "NOT APPROVED");
    terminal.statuses = {declined};
    const RefundOutcome out = refund(card());
    EXPECT_EQ(out.result, RefundResult::declined);
    EXPECT_EQ(lastUpdate()["refundStatus"], "Failed");
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM RefundRecords")), DbValue("FAILED"));

    terminal.statuses = {test::windcaveFinished(true)};
    EXPECT_EQ(refund(card()).result, RefundResult::done);
}

// A refund paid back whose report the back office refused is not shown as done: it is kept as
// such and reported again by the recovery, which then finishes it.
TEST_F(CardRefundTest, AnUnconfirmedRefundIsReportedAgain)
{
    terminal.statuses = {test::windcaveFinished(true)};
    updateAnswer = test::BackOfficeStandIn::envelope(Json(), 1);  // answered, not taken
    const RefundOutcome out = refund(card());
    EXPECT_EQ(out.result, RefundResult::notConfirmed);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM RefundRecords")), DbValue("BACKEND_UPDATE_FAILED"));
    EXPECT_TRUE(actions().contains(QStringLiteral("refundBackendUpdateFailed")));

    updateAnswer = test::BackOfficeStandIn::envelope(Json::object());
    EXPECT_EQ(QCoro::waitFor(service->recoverPending()), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM RefundRecords")), DbValue("DONE"));
    EXPECT_EQ(backOffice.server().count("POST", kInitiate), 1);
}

// A till stopped after the refund went to the terminal asks the terminal on its next start and
// records the approval it missed.
TEST_F(CardRefundTest, ARefundLeftAtTheTerminalIsAskedAboutAndRecorded)
{
    data::RefundRepository repo;
    records::payment::RefundRecord rec;
    rec.orderId = "BO-1";
    rec.settlementSeqId = 2;
    rec.settlementType = "Card";
    rec.amountMinor = 1250;
    rec.paidMinor = 1250;
    rec.reason = "Cold food";
    rec.originalTxnRef = "TXN-9";
    rec.gateway = "WindCave";
    rec.terminalId = "wc-1";
    rec.createdAt = clock.nowMs();
    auto claimed = QCoro::waitFor(repo.claim(rec));
    ASSERT_TRUE(claimed.ok());
    ASSERT_TRUE(QCoro::waitFor(repo.update(claimed->record.id, RefundStatus::atTerminal, clock.nowMs(), QStringLiteral("RF-1"))).ok());
    terminal.standing = test::windcaveFinished(true);

    EXPECT_EQ(QCoro::waitFor(service->recoverPending()), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM RefundRecords")), DbValue("DONE"));
    EXPECT_EQ(lastUpdate()["refundStatus"], "Success");
    EXPECT_EQ(backOffice.server().count("POST", kInitiate), 0);
}

// What is refused before the back office or a terminal hears of it.
TEST_F(CardRefundTest, RefusedBeforeAnythingStarts)
{
    struct Case {
        const char* name;
        std::function<void(RefundRequest&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"more than paid", [](RefundRequest& r) { r.amountMinor = 1300; },
         "A refund cannot be more than was paid and not yet refunded ($12.50)"},
        {"zero", [](RefundRequest& r) { r.amountMinor = 0; }, "A refund must be more than 0"},
        {"a payment of another till", [](RefundRequest& r) { r.originalTxnRef = QStringLiteral("TXN-ELSEWHERE"); },
         "This card payment was not taken on this till: refund it on the till that took it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefundRequest r = card();
        c.change(r);
        const RefundOutcome out = refund(r);
        EXPECT_EQ(out.result, RefundResult::refused);
        EXPECT_EQ(out.message, QString::fromUtf8(c.message));
    }
    EXPECT_EQ(backOffice.server().count("POST", kInitiate), 0);
    EXPECT_TRUE(actions().isEmpty());
    EXPECT_EQ(terminal.server.requests().size(), 0);
}

// A cash refund never touches a terminal and is done once the back office confirms.
TEST_F(CardRefundTest, ACashRefundIsDoneThroughTheBackOffice)
{
    RefundRequest r = card(800);
    r.settlementType = QStringLiteral("Cash");
    r.originalTxnRef.clear();
    const RefundOutcome out = refund(r);
    EXPECT_EQ(out.result, RefundResult::done);
    EXPECT_EQ(actions(), (QStringList{"refundInitiated", "refundTxnIdReceived", "refundCashOtherSuccess", "refundBackendUpdated"}));
    EXPECT_EQ(lastUpdate()["refundAmount"], 8.0);
    EXPECT_EQ(terminal.server.requests().size(), 0);
}

// Money handed back over a screen ends with "Refund Successful!" and the amount, which only its
// OK closes: a refund the back office confirmed, and cash handed back whose confirmation is still
// to be retried (that one also says so). Without a screen the staff hear it as a message.
TEST_F(CardRefundTest, CashHandedBackEndsWithTheSuccessDialog)
{
    struct Case {
        const char* name;
        bool confirmed;
        QStringList told;
    };
    const Case cases[] = {
        {"confirmed", true, {}},
        {"not confirmed yet", false, {"$14.30 refunded, but the back office could not be told yet; it will be retried"}},
    };
    qint64 seq = 2;
    for (const Case& c : cases) {
        told.clear();
        updateAnswer = c.confirmed ? test::BackOfficeStandIn::envelope(Json::object()) : test::BackOfficeStandIn::envelope(Json(), 1);
        QWidget screen;
        screen.resize(1280, 720);
        screen.show();
        RefundRequest r = card(1430);
        r.settlementType = QStringLiteral("Cash");
        r.settlementSeqId = seq++;
        r.paidMinor = 1430;
        r.originalTxnRef.clear();
        QCoro::waitFor(service->processRefund(&screen, r));
        QLabel* amount = screen.findChild<QLabel*>(QStringLiteral("refundSuccessAmount"));
        ASSERT_NE(amount, nullptr) << c.name;
        EXPECT_EQ(amount->text(), QStringLiteral("$14.30 refunded")) << c.name;
        EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("refundSuccessTitle"))->text(), QStringLiteral("Refund Successful!"));
        EXPECT_EQ(told, c.told) << c.name;
    }
    told.clear();
    RefundRequest r = card(1430);
    r.settlementType = QStringLiteral("Cash");
    r.settlementSeqId = seq;
    r.paidMinor = 1430;
    r.originalTxnRef.clear();
    updateAnswer = test::BackOfficeStandIn::envelope(Json::object());
    EXPECT_EQ(refund(r).result, RefundResult::done);
    EXPECT_EQ(told, QStringList{"Refund Successful! $14.30 refunded"});
}

// A card refund the terminal approved went back to the card: over a screen it ends with
// "Refund Successful!" also while the back office's confirmation is still to be retried (staff
// are told that too).
TEST_F(CardRefundTest, ACardRefundTheTerminalApprovedEndsWithTheSuccessDialog)
{
    terminal.statuses = {test::windcaveFinished(true)};
    updateAnswer = test::BackOfficeStandIn::envelope(Json(), 1);  // answered, not taken
    QWidget screen;
    screen.resize(1280, 720);
    screen.show();
    const RefundOutcome out = QCoro::waitFor(service->processRefund(&screen, card()));
    EXPECT_EQ(out.result, RefundResult::notConfirmed);
    QLabel* amount = screen.findChild<QLabel*>(QStringLiteral("refundSuccessAmount"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->text(), QStringLiteral("$12.50 refunded"));
    EXPECT_EQ(told, (QStringList{"$12.50 refunded, but the back office could not be told yet; it will be retried"}));
}

}  // namespace
