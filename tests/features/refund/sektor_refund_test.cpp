// Card refunds on a PAX terminal through its Sektor interface: a fake terminal on loopback
// behind TLS, the back-office stand-in, and the payment log row of the card payment refunded.

#include "features/refund/refund_service.h"

#include "core/session/session.h"
#include "core/settings/shared_pref.h"
#include "features/card_terminal/sektor_fake_terminal.h"
#include "features/card_terminal/sektor_payment_service.h"
#include "features/settlement/settlement_fixture.h"
#include "features/lock/idle_lock_service.h"
#include "features/card_payment_log/payment_log_service.h"
#include "support/async_helpers.h"
#include "support/manual_clock.h"
#include "shared/ui/button_builders.h"

#include <QLabel>
#include <QPushButton>

using namespace tabrune;
using namespace tabrune::refund;
using tabrune::card_terminal::sektor::SectorPaymentService;

namespace {

constexpr const char* kSektorInitiate = "/pos/v1/restaurant-employee/initiate-refund";
constexpr const char* kSektorUpdate = "/pos/v1/restaurant-employee/update-refund-status";

class SektorRefundTest : public SettlementFixture {
protected:
    void SetUp() override
    {
        SettlementFixture::SetUp();
        SectorPaymentService::forgetAllCachedMerchantIds();
        ASSERT_TRUE(QCoro::waitFor(SharedPref::setSharedData(SharedPref::sektorTerminalCertificates(),
                                                     QString::fromLatin1(test::TestTlsIdentity::terminal().certificatePem)))
                        .ok);
        Session::instance().posPaymentDeviceIds =
            QStringLiteral(R"({"Sektor":[{"serialNumber":"PAX1","paymentGateway":"Sektor","deviceName":"PAX","otherPaymentOptionMap":{"Ip":"127.0.0.1","Port":"%1"}}]})")
                .arg(terminal.port());
        backOffice.answer("POST", kSektorInitiate, test::BackOfficeStandIn::envelope(Json{{"refundTxnId", "RF-7"}}));
        backOffice.answer("POST", kSektorUpdate, test::BackOfficeStandIn::envelope(Json::object()));
        insert("PaymentTransactionLogs",
               {{"LogId", "log-SEK-1"}, {"TxnId", "SEK-1"}, {"Gateway", "SEKTOR"}, {"Operation", "PURCHASE"},
                {"Status", "APPROVED"}, {"StartedAt", "1700000000000"}, {"UpdatedAt", "1700000001000"},
                {"OrderId", "L-2"}, {"Amount", 10.13},
                {"TerminalId", QStringLiteral("127.0.0.1:%1").arg(terminal.port())}, {"Steps", "[]"}});
        service = std::make_unique<RefundService>(card_terminal::TerminalClients{windcave, adyen, &idleLock, &paymentLog}, nullptr);
        service->notice = [](const QString&) {};
    }

    void TearDown() override
    {
        service.reset();
        // The payment log's writes and the terminal's answers end before the next test.
        QCoro::waitFor(paymentLog.drain());
        terminal.server.shutDown();
        test::drainPosted();
        QCoro::waitFor(SharedPref::setSharedData(SharedPref::sektorTerminalCertificates(), QString()));
        Session::instance().posPaymentDeviceIds.clear();
        SectorPaymentService::forgetAllCachedMerchantIds();
        SettlementFixture::TearDown();
    }

    RefundOutcome refund()
    {
        RefundRequest r;
        r.orderId = QStringLiteral("BO-2");
        r.settlementSeqId = 1;
        r.settlementType = QStringLiteral("Card");
        r.amountMinor = 1013;
        r.paidMinor = 1013;
        r.originalTxnRef = QStringLiteral("SEK-1");
        r.reason = QStringLiteral("Overcharged");
        return QCoro::waitFor(service->processRefund(nullptr, r));
    }

    Json lastUpdate()
    {
        const auto sent = backOffice.server().requestsTo("POST", kSektorUpdate);
        return sent.isEmpty() ? Json() : Json::parse(sent.back().body.toStdString(), nullptr, false);
    }

    SektorFakeTerminal terminal;
    std::unique_ptr<RefundService> service;
};

// The terminal gets the refund in cents under the refund id, and its verdict decides: an
// approval is reported with what the terminal said, a decline (its text never read as an
// approval) is reported "Failed" and pays nothing back.
TEST_F(SektorRefundTest, TheTerminalsVerdictDecides)
{
    struct Case {
        bool success;
        const char* text;
        RefundResult result;
        const char* reported;
        const char* stored;
    };
    const Case cases[] = {
        {true, "APPROVED", RefundResult::done, "Success", "DONE"},
        {false, "NOT APPROVED", RefundResult::declined, "Failed", "FAILED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        exec(QStringLiteral("DELETE FROM RefundRecords"));
        terminal.syncTransaction = SektorFakeTerminal::transaction(c.success, QString::fromLatin1(c.text), 1013);
        const RefundOutcome out = refund();
        EXPECT_EQ(out.result, c.result) << out.message.toStdString();
        EXPECT_EQ(lastUpdate()["refundStatus"], c.reported);
        EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM RefundRecords")), DbValue(c.stored));
        const auto sent = terminal.requestsOf(QStringLiteral("transaction"));
        ASSERT_FALSE(sent.isEmpty());
        const Json body = Json::parse(sent.back().body.toStdString());
        EXPECT_EQ(body["TxnType"], "R");
        EXPECT_EQ(body["Amount"], 1013);
        EXPECT_EQ(body["TxnRef"], "RF-7");
    }
    EXPECT_EQ(lastUpdate()["refundAmount"], 10.13);
    // The decline (the last case) is reported with the terminal's response text.
    EXPECT_EQ(lastUpdate()["gatewayResponse"], (Json{{"responseText", "NOT APPROVED"}}));
}

// The operator's cancel, accepted by the terminal, ends a refund still waiting for the
// terminal's answer at once: the refund is cancelled (its dialog closes), nothing is paid back.
TEST_F(SektorRefundTest, ACancelTheTerminalAcceptsEndsTheWaitingRefund)
{
    terminal.silent.insert(QStringLiteral("transaction"));
    RefundRequest r;
    r.orderId = QStringLiteral("BO-2");
    r.settlementSeqId = 1;
    r.settlementType = QStringLiteral("Card");
    r.amountMinor = 1013;
    r.paidMinor = 1013;
    r.originalTxnRef = QStringLiteral("SEK-1");
    r.reason = QStringLiteral("Overcharged");
    auto running = test::start(service->processRefund(nullptr, r));
    ASSERT_TRUE(test::waitUntil([&] { return !terminal.requestsOf(QStringLiteral("transaction")).isEmpty(); }));
    service->cancelRunning();
    ASSERT_TRUE(test::waitUntil([&] { return running.done(); }));  // no time passed on the till's clock
    EXPECT_EQ(running.result().result, RefundResult::cancelled) << running.result().message.toStdString();
    EXPECT_EQ(terminal.requestsOf(QStringLiteral("canceltransaction")).size(), 1);
    EXPECT_NE(scalar(QStringLiteral("SELECT status FROM RefundRecords")), DbValue("DONE"));
    // The back office is not told of a cancel on the Sektor terminal.
    EXPECT_TRUE(backOffice.server().requestsTo("POST", kSektorUpdate).isEmpty());
}

// Over a screen the refund's dialog tells what the terminal did: an approval reads "Refund
// Approved!" for a second before the dialog closes and the success dialog follows; the
// operator's cancel reads "Cancelling..." while the terminal is asked.
TEST_F(SektorRefundTest, TheDialogTellsWhatTheTerminalDid)
{
    test::ManualClock clock;
    clock.install();
    RefundRequest r;
    r.orderId = QStringLiteral("BO-2");
    r.settlementType = QStringLiteral("Card");
    r.amountMinor = 1013;
    r.paidMinor = 1013;
    r.originalTxnRef = QStringLiteral("SEK-1");
    r.reason = QStringLiteral("Overcharged");
    {
        QWidget screen;
        screen.resize(1280, 720);
        screen.show();
        auto message = [&screen] {
            auto* label = screen.findChild<QLabel*>(QStringLiteral("refundMessage"));
            return label ? label->text() : QString();
        };
        r.settlementSeqId = 1;
        auto running = test::start(service->processRefund(&screen, r));
        ASSERT_TRUE(test::waitUntil([&] { return message() == QStringLiteral("Refund Approved!"); })) << message().toStdString();
        EXPECT_TRUE(test::drainPosted());
        EXPECT_FALSE(running.done());  // the verdict stays on view
        auto* spinner = screen.findChild<BusySpinner*>(QStringLiteral("refundSpinner"));
        ASSERT_NE(spinner, nullptr);
        EXPECT_TRUE(spinner->isHidden());  // the terminal has answered
        EXPECT_TRUE(backOffice.server().requestsTo("POST", kSektorUpdate).isEmpty());
        clock.advance(1000);
        ASSERT_TRUE(test::waitUntil([&] { return running.done(); }));
        EXPECT_EQ(running.result().result, RefundResult::done) << running.result().message.toStdString();
        EXPECT_NE(screen.findChild<QLabel*>(QStringLiteral("refundSuccessTitle")), nullptr);
        test::drainPosted();
        EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("refundMessage")), nullptr);  // the progress dialog went
    }
    {
        QWidget screen;
        screen.resize(1280, 720);
        screen.show();
        terminal.silent.insert(QStringLiteral("transaction"));
        r.settlementSeqId = 2;
        const auto before = terminal.requestsOf(QStringLiteral("transaction")).size();
        auto running = test::start(service->processRefund(&screen, r));
        ASSERT_TRUE(test::waitUntil([&] { return terminal.requestsOf(QStringLiteral("transaction")).size() > before; }));
        auto* cancel = screen.findChild<QPushButton*>(QStringLiteral("refundCancel"));
        ASSERT_NE(cancel, nullptr);
        cancel->click();
        EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("refundMessage"))->text(), QStringLiteral("Cancelling..."));
        ASSERT_TRUE(test::waitUntil([&] { return running.done(); }));
        EXPECT_EQ(running.result().result, RefundResult::cancelled) << running.result().message.toStdString();
        // The accepted cancel ended the waiting refund: its dialog closed, nothing was waited for.
        test::drainPosted();
        EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("refundMessage")), nullptr);
    }
}

}  // namespace
