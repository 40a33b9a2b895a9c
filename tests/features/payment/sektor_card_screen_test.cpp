// The payment screen's Card tender on a till whose terminal is a Sektor one: from the cash-out
// dialog's Proceed through the "Sektor Payment" dialog to the recorded Card settlement and the
// success dialog, with the terminal's certificate taken from the till's setting.
#include "features/card_terminal/sektor_fake_terminal.h"
#include "features/settlement/settlement_fixture.h"

#include "core/navigation/navigator.h"
#include "core/session/session.h"
#include "core/settings/shared_pref.h"
#include "features/card_terminal/sektor_payment_service.h"
#include "features/payment/payment_screen.h"
#include "shared/ui/dialog_route.h"
#include "support/navigator_window.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

using namespace tabrune;
using namespace tabrune::payment;
using tabrune::card_terminal::sektor::SectorPaymentService;

namespace {

// Takes a Card tender through the real payment screen in a shown window, with the fake terminal
// reached by the address and certificate the till has stored. SetUp writes both, since the screen
// builds the flow itself and the test cannot hand them over. A test opens the screen, presses
// Proceed in the cash-out dialog, moves the manual clock while the terminal is polled, and then
// checks widgets, settlement rows and the terminal's requests. Session and settings are shared
// state, so TearDown clears them again.
class SektorCardScreenTest : public SettlementFixture {
protected:
    void SetUp() override
    {
        SettlementFixture::SetUp();
        SectorPaymentService::forgetAllCachedMerchantIds();
        window = tabrune::test::navigatorWindow(navigator);
        navigator->push(new QWidget, QStringLiteral("home"));
        window->resize(1280, 720);
        // The window has to be shown, because button() accepts visible buttons alone.
        window->show();
        ASSERT_TRUE(QCoro::waitFor(SharedPref::setSharedData(SharedPref::sektorTerminalCertificates(),
                                                     QString::fromLatin1(tabrune::test::TestTlsIdentity::terminal().certificatePem)))
                        .ok);
        // The fake terminal's port is known just at run time, so it is filled into the device
        // setting here, before a test creates its screen.
        Session::instance().posPaymentDeviceIds =
            QStringLiteral(R"({"Sektor":[{"serialNumber":"PAX1","paymentGateway":"Sektor","deviceName":"PAX","otherPaymentOptionMap":{"Ip":"127.0.0.1","Port":"%1"}}]})")
                .arg(terminal.port());
    }
    void TearDown() override
    {
        QCoro::waitFor(SharedPref::setSharedData(SharedPref::sektorTerminalCertificates(), QString()));
        Session::instance().posPaymentDeviceIds.clear();
        // The window holds the payment screen, which works on pc(), so it goes before the base
        // fixture. The navigator pointer must not be used after this.
        window.reset();
        SectorPaymentService::forgetAllCachedMerchantIds();
        SettlementFixture::TearDown();
    }

    // Finds a button by its exact text and skips hidden ones, so a button on a covered page is not
    // pressed by mistake. Returns null when there is no match.
    QAbstractButton* button(QWidget* root, const QString& text)
    {
        for (auto* b : root->findChildren<QAbstractButton*>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }
    // 400 rounds of 250 ms are 100 s on the till's clock, less than the 180 s poll limit: a
    // terminal that stays silent fails the wait before the flow itself times out.
    bool driveUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 400; ++i) {
            if (done())
                return true;
            tabrune::test::waitUntil([] { return false; }, 15);
            clock.advance(250);
        }
        return done();
    }

    SektorFakeTerminal terminal;
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
};

TEST_F(SektorCardScreenTest, ACardTenderIsTakenOnTheSektorTerminalAndRecorded)
{
    order("k1", "Ordered");
    line("k1", 1, "L1", 10.00, 2.50);
    auto* screen = new PaymentScreen(pc(), QStringLiteral("k1"));
    navigator->push(screen, QStringLiteral("PaymentTable"));
    auto opened = tabrune::test::start(screen->opened());
    // The screen loads the order asynchronously, so the tender starts after opened() has finished.
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return opened.done(); }));
    // One answer with the payment still open and then the approval, so the dialog has to poll more
    // than once.
    terminal.queries = {SektorFakeTerminal::status(4), SektorFakeTerminal::completed(SektorFakeTerminal::transaction(true, "APPROVED"))};

    DialogRoute* cashOut = screen->showCashInOutDialog(QStringLiteral("Card"), 12.50);
    QAbstractButton* proceed = button(cashOut, QStringLiteral("Proceed"));
    ASSERT_NE(proceed, nullptr);
    proceed->click();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return window->findChild<QWidget*>("sektorPaymentDialog") != nullptr; }));
    // Polling follows the manual clock, so this wait must advance it; the wait for the dialog
    // above needs real time alone.
    ASSERT_TRUE(driveUntil([&] { return window->findChild<QLabel*>("cardPaymentSuccess") != nullptr; })) << notices.join("|").toStdString();
    EXPECT_EQ(window->findChild<QWidget*>("sektorPaymentDialog"), nullptr);  // closed on the approval
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'k1' AND settlementType = 'Card'").toInt(), 1);
    const QString txn = scalar("SELECT paymentTransactionId FROM OrderBillSettlement WHERE orderId = 'k1'").toString();
    EXPECT_TRUE(txn.startsWith("SEK-")) << txn.toStdString();
    const auto posts = terminal.requestsOf(QStringLiteral("transaction"));
    ASSERT_EQ(posts.size(), 1);
    // The 12.50 due, 10.00 + 2.50 tax, reaches the terminal in cents.
    EXPECT_TRUE(posts[0].body.contains(R"("Amount":1250)"));
}

TEST_F(SektorCardScreenTest, TwoTerminalsOfTheGatewayAreNoConfiguration)
{
    order("k2", "Ordered");
    line("k2", 1, "L1", 10.00, 0.0);
    // Replaces the single device from SetUp before the screen is created. With two devices the
    // till cannot tell which terminal to charge.
    Session::instance().posPaymentDeviceIds =
        QStringLiteral(R"({"Sektor":[{"serialNumber":"A","deviceName":"a"},{"serialNumber":"B","deviceName":"b"}]})");
    auto* screen = new PaymentScreen(pc(), QStringLiteral("k2"));
    navigator->push(screen, QStringLiteral("PaymentTable"));
    auto opened = tabrune::test::start(screen->opened());
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return opened.done(); }));
    DialogRoute* cashOut = screen->showCashInOutDialog(QStringLiteral("Card"), 10.00);
    button(cashOut, QStringLiteral("Proceed"))->click();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return notices.contains("Payment Configuration not found"); }));
    // The fake terminal is running and could have answered, so an empty request list shows that
    // the tender stopped before any connection.
    EXPECT_TRUE(terminal.server.requests().isEmpty());
}

}  // namespace
