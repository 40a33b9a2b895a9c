/*
 * Runs Windcave purchases, polls, cancels, refunds and recovery queries against a scripted
 * terminal and a scripted back office, and checks what reaches the screen state, the payment log
 * and the back office. Small builders make the terminal's XML answers; startPurchase() brings a
 * reserved transaction to its first prompt, and poll() then feeds one answer to one status query.
 * A scripted answer has to be in place before the call that consumes it. Time-outs run on the
 * fixture's clock, which the tests advance by hand, so a silent terminal costs no real waiting.
 */
#include "card_terminal_fixture.h"

#include "features/card_terminal/card_transaction_service.h"
#include "features/card_terminal/terminal_log.h"
#include "features/card_terminal/terminal_settings.h"

using namespace tabrune;
using namespace tabrune::card_terminal;

namespace {

// The inner text goes in as it stands, without escaping, so callers pass ready-made XML elements.
QByteArray screen(const QString& inner) { return ("<Scr>" + inner + "</Scr>").toUtf8(); }

// An unfinished transaction: Complete is 0 and there is no ReCo or Result. DL1 is what the tests
// expect back as the card status and DL2 as the terminal message; b2 decides whether the CANCEL
// button is offered as enabled.
QByteArray running(const QString& dl1 = QStringLiteral("PRESENT CARD"), bool b2 = true)
{
    return screen(QStringLiteral("<Complete>0</Complete><DL1>%1</DL1><DL2>AMOUNT 12.50</DL2><B1 en=\"0\"></B1>"
                                 "<B2 en=\"%2\">CANCEL</B2>")
                      .arg(dl1, b2 ? QStringLiteral("1") : QStringLiteral("0")));
}

// A finished transaction. The response code is written twice, as ReCo and as RC inside Result,
// while the approval flag goes in separately, so a test can make the two disagree: finished("00",
// "0") carries an approving code with AP 0 and the text DECLINED. The amounts are in cents, so
// AmtA 1250 is the 12.50 of the purchase. Whatever is passed as extra lands after Result, still
// inside Scr.
QByteArray finished(const QString& reCo, const QString& ap, const QString& dl2 = QStringLiteral("THANK YOU"),
                    const QString& extra = {})
{
    return screen(QStringLiteral("<Complete>1</Complete><ReCo>%1</ReCo><DL1>%2</DL1><DL2>%3</DL2>"
                                 "<B1 en=\"0\"></B1><B2 en=\"0\"></B2><Result><RC>%1</RC><RT>%2</RT><AP>%4</AP>"
                                 "<CN>4111........1111</CN><CT>VISA</CT><ST>77</ST><TR>WC-REF-9</TR><AC>AUTH1</AC>"
                                 "<AmtA>1250</AmtA><AmtS>0</AmtS><RRN>RRN5</RRN></Result>%5")
                      .arg(reCo, ap == QStringLiteral("1") ? QStringLiteral("ACCEPTED") : QStringLiteral("DECLINED"),
                           dl2, ap, extra));
}

ScriptedResponse xml(const QByteArray& body) { return ScriptedResponse::text(200, body, "application/xml"); }

}  // namespace

class WindcaveTest : public CardTerminalFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because deviceJson() builds the Url setting from the
        // address of its scripted terminal.
        CardTerminalFixture::SetUp();
        dev = device(deviceJson());
        TerminalSettings::fill(state, dev, QString());
    }

    Json deviceJson() const
    {
        // The user and key hold XML special characters, and the cookie setting has a leading word
        // and stray spaces, so the request tests can see escaping and trimming at work. The serial
        // number and the id differ on purpose of the lookup tests: recovery must find this
        // terminal by either one.
        return Json{{"serialNumber", "WC-SER-1"},
                    {"paymentGateway", "WindCave"},
                    {"deviceName", "Front counter"},
                    {"id", "dev-7"},
                    {"otherPaymentOptionMap",
                     {{"User", "us&er"}, {"WindCaveKey", "wk<1>"}, {"Url", (terminal.baseUrl() + "/pos").toStdString()},
                      {"CurrencyCode", "NZD"}, {"Station", "ST1"}, {"PosVersion", "1.0"}, {"VendorId", "V1"},
                      {"HeaderCookieKey", "Cookie:  AWSALB=abc  "}}}};
    }

    // A purchase reserved as `txnId` and answered with the terminal's first prompt.
    void startPurchase(const std::string& txnId = "TXN-1234")
    {
        state.clearForTransaction();
        reserve(txnId);
        // The answer is queued before the service runs, since the purchase request goes out as
        // part of the call below.
        terminal.queue("POST", "/pos", xml(running()));
        const Json body{{"orderId", "order-5"}, {"transactionAmount", 12.5}, {"deviceName", "WC-SER-1"}};
        const auto result = run(CardTransactionService::getCardTransactionId(nullptr, body, state, front,
                                                                             kWindcaveGateway, {dev}, 12.5));
        ASSERT_EQ(result, CardTxnIdResult::success);
        // Success of the id call does not yet mean that the terminal's answer has been applied, so
        // the helper waits for the prompt to reach the state. A failed ASSERT here leaves this
        // helper but not the test that called it.
        ASSERT_TRUE(test::waitUntil([&] { return state.cardStatus.get() == QStringLiteral("PRESENT CARD"); }));
    }

    // One queued answer for one status query. The result is empty when the answer could not be
    // used, which is why most callers assert has_value() before looking at the state.
    std::optional<WindcaveResponse> poll(const QByteArray& answer)
    {
        terminal.queue("POST", "/pos", xml(answer));
        return run(front.getWindCavePaymentStatus(nullptr));
    }

    // A test that changes the settings replaces this device and has to call
    // TerminalSettings::fill() again, as the state was filled from the earlier one in SetUp().
    records::payment::DeviceItem dev;
};

TEST_F(WindcaveTest, APurchaseIsPostedWithTheReservedIdAndEveryValueEscaped)
{
    startPurchase();
    EXPECT_EQ(state.cardTxnId.get(), QStringLiteral("TXN-1234"));
    EXPECT_EQ(state.cardSaleId.get(), QStringLiteral("SALEID-1234"));
    EXPECT_EQ(state.cardServiceId.get(), QStringLiteral("01234"));
    EXPECT_EQ(state.cardOrderId.get(), QStringLiteral("order-5"));
    const auto sent = terminal.requestsTo("POST", "/pos");
    // Exactly one post: the purchase is not repeated, and no status query has been made yet.
    ASSERT_EQ(sent.size(), 1);
    const QByteArray body = sent.front().body;
    // The device's us&er has to arrive as us&amp;er and wk<1> as wk&lt;1&gt;; unescaped, either
    // would break the attributes of the Scr element.
    EXPECT_TRUE(body.startsWith("<Scr action=\"doScrHIT\" user=\"us&amp;er\" key=\"wk&lt;1&gt;\">\n")) << body.toStdString();
    for (const char* part : {"<Amount>12.50</Amount>", "<Cur>NZD</Cur>", "<TxnType>Purchase</TxnType>", "<Station>ST1</Station>",
                             "<TxnRef>TXN-1234</TxnRef>", "<DeviceId>dev-7</DeviceId>", "<MRef>TXN-1234</MRef>"})
        EXPECT_TRUE(body.contains(part)) << part;
    EXPECT_EQ(sent.front().header("Content-Type"), QByteArray("application/xml"));
    EXPECT_EQ(sent.front().header("Cookie"), QByteArray("AWSALB=abc"));
    EXPECT_TRUE(state.button2Enabled.get());
    EXPECT_EQ(state.terminalMessage.get(), QStringLiteral("AMOUNT 12.50"));
    // The idle lock is held while a request is under way and has to be free again once the
    // terminal has answered.
    EXPECT_EQ(idleLock.holdCount(), 0);
}

TEST_F(WindcaveTest, TheCookieSettingIsSentWithoutItsLeadingCookieWord)
{
    struct Case {
        const char* setting;
        const char* header;
    } cases[] = {
        {" Cookie: AWSALB=x ", "AWSALB=x"},
        {"AWSALB=y", "AWSALB=y"},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // Each case starts from fresh settings and changes just the cookie, then refills the state
        // so that the next purchase works with the new value.
        Json json = deviceJson();
        json["otherPaymentOptionMap"]["HeaderCookieKey"] = c.setting;
        dev = device(json);
        TerminalSettings::fill(state, dev, QString());
        // Requests from the earlier cases stay in the list, so the check is for one more than
        // before and looks at the last one.
        const int before = terminal.requestsTo("POST", "/pos").size();
        startPurchase();
        const auto sent = terminal.requestsTo("POST", "/pos");
        ASSERT_EQ(sent.size(), before + 1);
        // An empty setting must send no cookie at all, which shows here as an empty header value.
        if (c.header)
            EXPECT_EQ(sent.last().header("Cookie"), QByteArray(c.header));
        else
            EXPECT_TRUE(sent.last().header("Cookie").isEmpty());
    }
}

TEST_F(WindcaveTest, AnApprovalIsAppliedReportedOnEveryAnswerAndLoggedOnce)
{
    startPurchase();
    ASSERT_TRUE(poll(finished("00", "1")).has_value());
    EXPECT_EQ(state.cardStatus.get(), QStringLiteral("APPROVED"));
    // The reference the screen settles with is our transaction id once the back office knows it.
    EXPECT_EQ(state.txnReferenceId.get(), QStringLiteral("TXN-1234"));
    // A single approving answer has to give a single report.
    ASSERT_EQ(backOffice.count("POST", kUpdatePath), 1);
    const auto report = readBoundedJson(backOffice.server().requestsTo("POST", kUpdatePath).front().body);
    ASSERT_TRUE(report.ok());
    EXPECT_EQ((*report)["txnReferenceId"], "TXN-1234");
    EXPECT_EQ((*report)["paymentStatus"], "Success");
    EXPECT_EQ((*report)["requestData"], "");
    // The response data is a string holding JSON, not a nested object, and is compared as text, so
    // the order of its keys counts too. Its amounts stay in cents, as the terminal sent them.
    EXPECT_EQ((*report)["responseData"],
              R"({"RC":"00","RT":"ACCEPTED","cardType":"VISA","maskedCard":"4111........1111","authCode":"AUTH1","rrn":"RRN5","amountAuthorised":1250,"amountSurcharge":0})");

    // The same approval again is reported a second time, but the verdict memory still holds one
    // entry, since the transaction is already known.
    ASSERT_TRUE(poll(finished("00", "1")).has_value());
    EXPECT_EQ(backOffice.count("POST", kUpdatePath), 2);
    EXPECT_EQ(windcave.verdictMemorySize(), 1);
}

TEST_F(WindcaveTest, CompleteAnswersDecideOnlyWhenTheyAgreeWithThemselves)
{
    struct Case {
        QByteArray answer;
        QString status;
        int reports;
    } cases[] = {
        {finished("00", "1"), "APPROVED", 1},
        {finished("51", "0"), "DECLINED", 1},
        {finished("00", "0"), "UNKNOWN", 0},  // response code and approval flag contradict each other
        {finished("51", "1"), "UNKNOWN", 0},
        {screen("<Complete>1</Complete><DL1>SEE TERMINAL</DL1><DL2></DL2>"), "SEE TERMINAL", 0},
        {running("SWIPE CARD"), "SWIPE CARD", 0},
    };
    // The back office's count grows across the cases, so the expected number is a running total:
    // it goes to 1, then 2, and stays at 2 for the four answers that decide nothing.
    int reports = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        // All cases use TXN-77, so the service is reset in between; a verdict remembered from one
        // case must not affect the next. The empty status makes sure that the text compared below
        // comes from this answer.
        windcave.resetForTests();
        state.cardTxnId.set(QStringLiteral("TXN-77"));
        state.cardStatus.set({});
        ASSERT_TRUE(poll(c.answer).has_value());
        EXPECT_EQ(state.cardStatus.get(), c.status);
        reports += c.reports;
        EXPECT_EQ(backOffice.count("POST", kUpdatePath), reports);
    }
}

// The screen, the payment log and the back office take one verdict from one answer: ReCo "00"
// without an AP approves all three; without a ReCo the AP decides, and a terminal showing
// "CANCELLED" has declined.
TEST_F(WindcaveTest, TheScreenTheLogAndTheBackOfficeTakeOneVerdict)
{
    // An empty reCo or ap leaves the whole ReCo or AP element out instead of sending it empty. RC
    // is still present in that case, with nothing in it.
    auto answer = [](const QString& reCo, const QString& ap, const QString& dl2) {
        return screen(QStringLiteral("<Complete>1</Complete>%1<DL1>DONE</DL1><DL2>%2</DL2><B1 en=\"0\"></B1><B2 en=\"0\"></B2>"
                                     "<Result><RC>%3</RC><RT></RT>%4<TR>WC-REF-9</TR><AmtA>1250</AmtA></Result>")
                          .arg(reCo.isEmpty() ? QString() : QStringLiteral("<ReCo>%1</ReCo>").arg(reCo), dl2, reCo,
                               ap.isEmpty() ? QString() : QStringLiteral("<AP>%1</AP>").arg(ap)));
    };
    // The screen status and the logged step can differ in detail: for the terminal text CANCELLED
    // the screen shows DECLINED, the log keeps PURCHASE:CANCELLED, and the back office gets
    // Failure.
    struct Case {
        QByteArray answer;
        QString status;
        QString logged;
        const char* reported;
    } cases[] = {
        {answer("00", "", "THANK YOU"), "APPROVED", "PURCHASE:APPROVED", "Success"},
        {answer("", "1", "THANK YOU"), "APPROVED", "PURCHASE:APPROVED", "Success"},
        {answer("", "0", "DECLINED"), "DECLINED", "PURCHASE:DECLINED", "Failure"},
        {answer("", "", "CANCELLED"), "DECLINED", "PURCHASE:CANCELLED", "Failure"},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        // A new transaction id for each case keeps its log steps and its verdict apart from the
        // others. Each case is reported once, so i is also the number of reports expected so far.
        const QString txn = QStringLiteral("TXN-V%1").arg(++i);
        state.cardTxnId.set(txn);
        state.cardStatus.set({});
        ASSERT_TRUE(poll(c.answer).has_value());
        EXPECT_EQ(state.cardStatus.get(), c.status);
        // The log is written in the background, so the step may appear a little after poll() has
        // returned.
        ASSERT_TRUE(test::waitUntil([&] { return steps(txn).contains(c.logged); })) << steps(txn).join(", ").toStdString();
        ASSERT_EQ(backOffice.count("POST", kUpdatePath), i);
        const auto report = readBoundedJson(backOffice.server().requestsTo("POST", kUpdatePath).last().body);
        ASSERT_TRUE(report.ok());
        EXPECT_EQ((*report)["paymentStatus"], c.reported);
    }
}

// A cancel starts the polls' bookkeeping afresh: the first answer after it is written, also
// when it repeats the one before the cancel.
TEST_F(WindcaveTest, ThePollsAfterACancelAreWrittenAfresh)
{
    // Whether or not the terminal answered the cancel, the next poll repeating the one before
    // it is written again.
    const struct {
        const char* txnId;
        ScriptedResponse cancelAnswer;
        bool answered;
        const char* cancelStep;
    } cases[] = {{"TXN-1234", xml(running(QStringLiteral("CANCELLING"))), true, "CANCEL:RESPONSE"},
                 {"TXN-1235", ScriptedResponse::text(500, "busy"), false, "CANCEL:ERROR"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.txnId);
        startPurchase(c.txnId);
        ASSERT_TRUE(poll(running()).has_value());
        terminal.queue("POST", "/pos", c.cancelAnswer);
        // The return value tells whether the terminal answered: the HTTP 500 of the second case
        // gives false and is logged as CANCEL:ERROR.
        EXPECT_EQ(run(front.cancelWindCaveTransaction()), c.answered);
        ASSERT_TRUE(poll(running()).has_value());
        QCoro::waitFor(paymentLog.drain());
        // Both polls carry the same running() answer, and the STATUS:RESPONSE after the cancel
        // step shows that the second one was written as well. The purchase's own answer is logged
        // as PURCHASE:RESPONSE.
        EXPECT_EQ(steps(QString::fromLatin1(c.txnId)),
                  (QStringList{"TXN_ID:INITIATED", "PURCHASE:REQUEST", "PURCHASE:RESPONSE", "STATUS:RESPONSE", "CANCEL:REQUEST",
                               c.cancelStep, "STATUS:RESPONSE"}));
    }
}

TEST_F(WindcaveTest, CancelPressesB2AndALaterApprovalStillCounts)
{
    startPurchase();
    // The purchase's first prompt had B2 enabled, which is what allows the cancel to be sent.
    terminal.queue("POST", "/pos", xml(running(QStringLiteral("CANCELLING"))));
    EXPECT_TRUE(run(front.cancelWindCaveTransaction()));
    const auto sent = terminal.requestsTo("POST", "/pos");
    ASSERT_EQ(sent.size(), 2);
    // The whole body is compared, so the order of the elements matters as well. A cancel is a
    // press of button B2 on the terminal and carries the id of the running purchase, not a new
    // one.
    EXPECT_EQ(sent.last().body,
              QByteArray("<Scr action=\"doScrHIT\" user=\"us&amp;er\" key=\"wk&lt;1&gt;\"><Station>ST1</Station><TxnType>UI</TxnType>"
                         "<UiType>Bn</UiType><Name>B2</Name><Val>CANCEL</Val><TxnRef>TXN-1234</TxnRef></Scr>"));
    // The card was already through: the terminal approves after all.
    ASSERT_TRUE(poll(finished("00", "1")).has_value());
    // Sending a cancel settles nothing by itself; the verdict comes from the finished answer that
    // follows, and an approval is applied and reported as usual.
    EXPECT_EQ(state.cardStatus.get(), QStringLiteral("APPROVED"));
    EXPECT_EQ(backOffice.count("POST", kUpdatePath), 1);
}

TEST_F(WindcaveTest, ACancelledTransactionEndsDeclinedWithTheTerminalsMessage)
{
    startPurchase();
    // The code TC with AP 0 is a decline, and the DL2 text reaches the cashier as the terminal
    // message.
    ASSERT_TRUE(poll(finished("TC", "0", QStringLiteral("CANCELLED"))).has_value());
    EXPECT_EQ(state.cardStatus.get(), QStringLiteral("DECLINED"));
    EXPECT_EQ(state.terminalMessage.get(), QStringLiteral("CANCELLED"));
}

TEST_F(WindcaveTest, CancelWithoutAnEnabledB2IsRefusedWithoutContactingTheTerminal)
{
    // The id is set, so the disabled button is the reason for the refusal. With no answer
    // scripted, the request count proves that nothing was sent.
    state.cardTxnId.set(QStringLiteral("TXN-9"));
    state.button2Enabled.set(false);
    EXPECT_FALSE(run(front.cancelWindCaveTransaction()));
    EXPECT_EQ(terminal.requests().size(), 0);
}

TEST_F(WindcaveTest, ASilentTerminalTimesOutOnTheTillsClockAndReleasesTheHold)
{
    reserve("TXN-1234");
    terminal.on("POST", "/pos", ScriptedResponse::stalled());
    state.cardTxnId.set(QStringLiteral("TXN-1234"));
    auto purchase = test::start(front.sendWindCavePayment({dev}, 12.5));
    // The request must have reached the terminal before the clock moves; advancing earlier could
    // pass the deadline before the time-out had been started.
    ASSERT_TRUE(terminal.waitForRequests(1));
    // While the request waits, the idle lock is held once. After the time-out the count must be
    // back at 0, or the hold would outlive the payment.
    EXPECT_EQ(idleLock.holdCount(), 1);
    EXPECT_FALSE(purchase.done());
    clock.advance(WindcavePaymentService::kRequestTimeoutMs);
    ASSERT_TRUE(test::waitUntil([&] { return purchase.done(); }));
    EXPECT_FALSE(purchase.result().has_value());
    EXPECT_EQ(state.cardStatus.get(), QStringLiteral("TIMEOUT"));
    EXPECT_EQ(idleLock.holdCount(), 0);
}

TEST_F(WindcaveTest, UnusableAnswersDecideNothing)
{
    // The text claims an approval, so a reader that let this body through would change the status;
    // the 300 * 1024 filler characters are what has to get it refused.
    const QByteArray big = screen("<Complete>1</Complete><ReCo>00</ReCo><DL1>" + QString(300 * 1024, QLatin1Char('x')) + "</DL1>");
    // Several of these bodies contain approving values, such as the complete approval sent with
    // HTTP 500, so that acting on any part of an unusable answer would show up as a changed
    // status.
    struct Case {
        ScriptedResponse answer;
        const char* what;
    } cases[] = {
        {xml("<Scr><Complete>1</Complete><ReCo>00</ReCo><Result><AP>1"), "cut off"},
        {ScriptedResponse::json(200, R"({"Complete":"1","ReCo":"00"})"), "JSON"},
        {xml("<!DOCTYPE Scr [<!ENTITY a \"00\">]><Scr><Complete>1</Complete><ReCo>&a;</ReCo></Scr>"), "entity"},
        {xml("<html><body>Gateway login</body></html>"), "another document"},
        {xml(big), "too large"},
        {ScriptedResponse::text(500, finished("00", "1")), "HTTP 500"},
        {ScriptedResponse::closed(), "hang-up"},
    };
    state.cardTxnId.set(QStringLiteral("TXN-55"));
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The prompt is put back before each query, and an unusable answer has to leave it
        // untouched.
        state.cardStatus.set(QStringLiteral("PRESENT CARD"));
        terminal.queue("POST", "/pos", c.answer);
        EXPECT_FALSE(run(front.getWindCavePaymentStatus(nullptr)).has_value());
        EXPECT_EQ(state.cardStatus.get(), QStringLiteral("PRESENT CARD"));
    }
    // A purchase with such an answer waits for the screen's time-out handling, never declines.
    terminal.queue("POST", "/pos", xml("<Scr><Complete>1</Complete><ReCo>51"));
    // A failed poll leaves the status alone, but a failed purchase sets TIMEOUT. The fragment
    // carries the declining code 51, so DECLINED here would mean that a cut-off answer had been
    // believed.
    EXPECT_FALSE(run(front.sendWindCavePayment({dev}, 12.5)).has_value());
    EXPECT_EQ(state.cardStatus.get(), QStringLiteral("TIMEOUT"));
    EXPECT_EQ(backOffice.count("POST", kUpdatePath), 0);
}

TEST_F(WindcaveTest, ReceiptAndSurchargeReachTheState)
{
    state.cardTxnId.set(QStringLiteral("TXN-8"));
    // The receipt width in the answer below is the word "wide", not a number, so this earlier
    // value of 32 has to survive.
    state.terminalReceiptWidth.set(32);
    QByteArray answer = finished("00", "1", QStringLiteral("THANK YOU"), QStringLiteral("<Rcpt>CARD RECEIPT</Rcpt><RcptW>wide</RcptW>"));
    answer.replace("<AmtS>0</AmtS>", "<AmtS>150</AmtS>");
    ASSERT_TRUE(poll(answer).has_value());
    EXPECT_EQ(state.terminalReceipt.get(), QStringLiteral("CARD RECEIPT"));
    EXPECT_EQ(state.terminalReceiptWidth.get(), 32);
    // AmtS is in cents: 150 becomes a surcharge of 1.5 in the state.
    EXPECT_DOUBLE_EQ(state.cardSurchargeAmount.get(), 1.5);
    // Without AmtS the surcharge stays.
    ASSERT_TRUE(poll(running()).has_value());
    EXPECT_DOUBLE_EQ(state.cardSurchargeAmount.get(), 1.5);
    // The next card transaction starts without it (an EFTPOS card after a surcharged credit card
    // carries no card fee).
    TerminalSettings::fill(state, dev, QString());
    EXPECT_DOUBLE_EQ(state.cardSurchargeAmount.get(), 0.0);
    EXPECT_TRUE(state.terminalReceipt.get().isEmpty());  // nor the last card's receipt on its signature slip
}

TEST_F(WindcaveTest, ARefundCarriesItsIdsAndIsNeverReported)
{
    terminal.queue("POST", "/pos", xml(running()));
    // A refund has two references: TxnRef is its own id, and MRef names the earlier payment by the
    // terminal's reference, the WC-REF-9 that finished() gives as TR. In a purchase both carry the
    // transaction id.
    ASSERT_TRUE(run(front.sendWindCaveRefund({dev}, QStringLiteral("REF-TXN-1"), QStringLiteral("WC-REF-9"), 5.0)).has_value());
    const QByteArray body = terminal.requestsTo("POST", "/pos").last().body;
    EXPECT_TRUE(body.contains("<TxnType>Refund</TxnType>"));
    EXPECT_TRUE(body.contains("<TxnRef>REF-TXN-1</TxnRef>"));
    EXPECT_TRUE(body.contains("<MRef>WC-REF-9</MRef>"));
    ASSERT_TRUE(poll(finished("00", "1")).has_value());
    EXPECT_EQ(state.cardStatus.get(), QStringLiteral("APPROVED"));
    // The approval reaches the screen just as for a purchase, but the back office's update path
    // must stay unused.
    EXPECT_EQ(backOffice.count("POST", kUpdatePath), 0);
}

TEST_F(WindcaveTest, TheVerdictMemoryIsEmptiedAtTwoHundred)
{
    // Each pass uses a new id, because a repeated id would not add an entry. After the loop the
    // memory is exactly full.
    for (int i = 0; i < WindcavePaymentService::kVerdictMemory; ++i) {
        state.cardTxnId.set(QStringLiteral("TXN-%1").arg(i));
        terminal.queue("POST", "/pos", xml(finished("51", "0")));
        run(front.getWindCavePaymentStatus(nullptr));
    }
    EXPECT_EQ(windcave.verdictMemorySize(), 200);
    state.cardTxnId.set(QStringLiteral("TXN-new"));
    ASSERT_TRUE(poll(finished("51", "0")).has_value());
    // The entry that no longer fits empties the whole memory and is then stored, so the size falls
    // from 200 to 1 instead of staying at 200 with the oldest entry dropped.
    EXPECT_EQ(windcave.verdictMemorySize(), 1);
}

TEST_F(WindcaveTest, RecoveryAsksTheTerminalThePaymentUsed)
{
    // Recovery does not use the dev member: it looks the terminal up in the session's device map,
    // listed under its gateway, so the map has to be set first.
    Json map{{"WindCave", Json::array({deviceJson()})}};
    QCoro::waitFor(Session::instance().setPosPaymentDeviceIds(QString::fromStdString(map.dump())));

    terminal.queue("POST", "/pos", xml(finished("00", "1")));
    // The query plugs straight into recovery's port.
    const cardrecovery::TerminalStatusQuery port = [this](records::logs::PaymentTransactionLog row) {
        return front.queryWindcaveOutcome(std::move(row));
    };
    const TerminalVerdict approved = run(port(logRow("TXN-1234", "", "dev-7")));
    EXPECT_EQ(approved.kind, TerminalVerdictKind::approved);
    EXPECT_EQ(approved.reference, QStringLiteral("WC-REF-9"));
    EXPECT_EQ(approved.authCode, QStringLiteral("AUTH1"));
    ASSERT_TRUE(approved.amount.has_value());
    // The recovery verdict gives the amount in currency units: the AmtA of 1250 cents reads as
    // 12.5.
    EXPECT_DOUBLE_EQ(*approved.amount, 12.5);
    const QByteArray asked = terminal.requests().last().body;
    EXPECT_TRUE(asked.contains("<TxnType>Status</TxnType>"));
    EXPECT_TRUE(asked.contains("<TxnRef>TXN-1234</TxnRef>"));

    // Recovery keeps apart what the screen merges: a cancelled transaction has its own kind here,
    // though the card status shows DECLINED for it. Contradicting, cut-off and failed answers all
    // give unknown, so none of them can settle a payment.
    struct Case {
        ScriptedResponse answer;
        TerminalVerdictKind kind;
    } cases[] = {
        {xml(running()), TerminalVerdictKind::inProgress},
        {xml(finished("51", "0")), TerminalVerdictKind::declined},
        {xml(finished("TC", "0", QStringLiteral("CANCELLED"))), TerminalVerdictKind::cancelled},
        {xml(finished("00", "0")), TerminalVerdictKind::unknown},
        {xml("<Scr><Complete>1"), TerminalVerdictKind::unknown},
        {ScriptedResponse::text(503, "busy"), TerminalVerdictKind::unknown},
    };
    for (auto& c : cases) {
        terminal.queue("POST", "/pos", c.answer);
        EXPECT_EQ(run(front.queryWindcaveOutcome(logRow("TXN-1234", "", "dev-7"))).kind, c.kind);
    }

    // Another terminal id is not answered by the first Windcave terminal instead.
    const int before = terminal.requests().size();
    EXPECT_EQ(run(front.queryWindcaveOutcome(logRow("TXN-1234", "", "dev-other"))).kind,
              TerminalVerdictKind::unknown);
    // The unchanged count shows that the unknown verdict came without asking a terminal. Asking
    // the wrong one could settle the payment with someone else's answer.
    EXPECT_EQ(terminal.requests().size(), before);

    // A silent terminal: unknown after the status time-out.
    terminal.queue("POST", "/pos", ScriptedResponse::stalled());
    auto silent = test::start(front.queryWindcaveOutcome(logRow("TXN-1234", "", "dev-7")));
    // The count covers all requests of this test, so waiting for one more than before means that
    // this query has arrived and the clock may move.
    ASSERT_TRUE(terminal.waitForRequests(before + 1));
    // Status queries have their own time-out constant, separate from the one for purchases.
    clock.advance(WindcavePaymentService::kStatusTimeoutMs);
    ASSERT_TRUE(test::waitUntil([&] { return silent.done(); }));
    EXPECT_EQ(silent.result().kind, TerminalVerdictKind::unknown);
}

TEST_F(WindcaveTest, EveryStepOfAPaymentIsInThePaymentLogInOrder)
{
    startPurchase();
    ASSERT_TRUE(poll(running()).has_value());
    ASSERT_TRUE(poll(finished("00", "1")).has_value());
    ASSERT_TRUE(poll(finished("00", "1")).has_value());
    // The repeated approval adds a second STATUS:RESPONSE and a second BACKEND_UPDATE:RESPONSE,
    // but PURCHASE:APPROVED appears once: the verdict is logged the first time it is reached.
    EXPECT_EQ(steps("TXN-1234"),
              (QStringList{"TXN_ID:INITIATED", "PURCHASE:REQUEST", "PURCHASE:RESPONSE", "STATUS:RESPONSE", "STATUS:RESPONSE",
                           "PURCHASE:APPROVED", "BACKEND_UPDATE:RESPONSE", "STATUS:RESPONSE", "BACKEND_UPDATE:RESPONSE"}));
    EXPECT_EQ(logColumn("TXN-1234", "Status"), QStringLiteral("APPROVED"));
    EXPECT_EQ(logColumn("TXN-1234", "Gateway"), QStringLiteral("WINDCAVE"));
    // The gateway's id is the terminal's own reference from TR, while the row itself is found by
    // the till's transaction id.
    EXPECT_EQ(logColumn("TXN-1234", "GatewayTxnId"), QStringLiteral("WC-REF-9"));
    EXPECT_EQ(logColumn("TXN-1234", "AuthCode"), QStringLiteral("AUTH1"));
    EXPECT_EQ(logColumn("TXN-1234", "TerminalId"), QStringLiteral("dev-7"));
    EXPECT_EQ(logColumn("TXN-1234", "OrderId"), QStringLiteral("order-5"));
    EXPECT_DOUBLE_EQ(logColumn("TXN-1234", "Amount").toDouble(), 12.5);
    // The terminal key never reaches the log.
    EXPECT_FALSE(logColumn("TXN-1234", "Steps").contains(QStringLiteral("wk&lt;1&gt;")));
}

TEST_F(WindcaveTest, ASilentPurchaseIsLoggedAsATimeOutNotADecline)
{
    terminal.on("POST", "/pos", ScriptedResponse::stalled());
    state.cardTxnId.set(QStringLiteral("TXN-31"));
    auto purchase = test::start(front.sendWindCavePayment({dev}, 12.5));
    ASSERT_TRUE(terminal.waitForRequests(1));
    clock.advance(WindcavePaymentService::kRequestTimeoutMs);
    ASSERT_TRUE(test::waitUntil([&] { return purchase.done(); }));
    // The purchase is sent directly, without reserving an id, so the list has no TXN_ID:INITIATED
    // step. The time-out takes the place of a response and no verdict follows.
    EXPECT_EQ(steps("TXN-31"), (QStringList{"PURCHASE:REQUEST", "PURCHASE:TIMEOUT"}));
    EXPECT_EQ(logColumn("TXN-31", "Status"), QStringLiteral("TIMEOUT"));
}

// An approval without a result element tells no amounts: the log keeps the purchase's amount
// (never 0.00) and marks the row approved.
TEST_F(WindcaveTest, AnApprovalWithoutAResultKeepsThePurchasesAmount)
{
    startPurchase();
    // The ReCo of 00 is enough to approve, even with no Result and therefore no AP, AmtA or
    // reference to read.
    ASSERT_TRUE(poll(screen(QStringLiteral("<Complete>1</Complete><ReCo>00</ReCo><DL1>ACCEPTED</DL1><DL2>THANK YOU</DL2>")))
                    .has_value());
    EXPECT_EQ(state.cardStatus.get(), QStringLiteral("APPROVED"));
    QCoro::waitFor(paymentLog.drain());
    EXPECT_TRUE(steps("TXN-1234").contains(QStringLiteral("PURCHASE:APPROVED")));
    EXPECT_EQ(logColumn("TXN-1234", "Status"), QStringLiteral("APPROVED"));
    EXPECT_DOUBLE_EQ(logColumn("TXN-1234", "Amount").toDouble(), 12.5);
    // No result: nothing to report to the back office.
    EXPECT_EQ(backOffice.count("POST", kUpdatePath), 0);
}

// A payment the screen gave up on is logged last with the terminal's serial number (the
// reservation's and the screen's own steps carry it; the terminal's posts carry its id): the
// recovery still asks that terminal, never none.
TEST_F(WindcaveTest, RecoveryAsksNoTerminalWhoseSettingsAreIncomplete)
{
    // Both an empty string and a null have to count as a missing setting. One setting is spoiled
    // at a time, so each is shown to be required by itself.
    struct Case {
        const char* name;
        const char* key;
        Json value;
    } cases[] = {
        {"no endpoint", "Url", Json("")},
        {"no user", "User", nullptr},
        {"no key", "WindCaveKey", nullptr},
        {"no station", "Station", Json("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json device = deviceJson();
        device["otherPaymentOptionMap"][c.key] = c.value;
        Json map{{"WindCave", Json::array({device})}};
        QCoro::waitFor(Session::instance().setPosPaymentDeviceIds(QString::fromStdString(map.dump())));
        const int before = terminal.requests().size();
        const TerminalVerdict verdict = run(front.queryWindcaveOutcome(logRow("TXN-1234", "", "dev-7")));
        EXPECT_EQ(verdict.kind, TerminalVerdictKind::unknown);
        // Incomplete settings must be noticed before anything is sent, so the terminal sees no
        // further request.
        EXPECT_EQ(terminal.requests().size(), before);
    }
    // The request key falls back to "Key" when "WindCaveKey" is none.
    Json device = deviceJson();
    device["otherPaymentOptionMap"]["WindCaveKey"] = nullptr;
    device["otherPaymentOptionMap"]["Key"] = "plain-key";
    Json map{{"WindCave", Json::array({device})}};
    QCoro::waitFor(Session::instance().setPosPaymentDeviceIds(QString::fromStdString(map.dump())));
    // The answer is an approval, so the approved verdict below shows that the request was really
    // sent with the fallback key and not refused as in the cases above.
    terminal.queue("POST", "/pos", xml(finished("00", "1")));
    EXPECT_EQ(run(front.queryWindcaveOutcome(logRow("TXN-1234", "", "dev-7"))).kind, TerminalVerdictKind::approved);
    EXPECT_TRUE(terminal.requests().last().body.contains("key=\"plain-key\""));
}

TEST_F(WindcaveTest, RecoveryFindsTheTerminalByTheSerialTheScreenLogged)
{
    Json map{{"WindCave", Json::array({deviceJson()})}};
    QCoro::waitFor(Session::instance().setPosPaymentDeviceIds(QString::fromStdString(map.dump())));
    // The purchase creates the log row that the step below is added to.
    startPurchase();
    // This step stands for the screen's countdown running out. It takes its terminal id from
    // state.terminalSerial, so the row's latest terminal id becomes WC-SER-1 in place of dev-7.
    TerminalStep gaveUp;
    gaveUp.event = records::logs::PaymentLogEvent::timeout;
    gaveUp.gateway = records::logs::PaymentGateway::windcave;
    gaveUp.operation = records::logs::PaymentLogOperation::purchase;
    gaveUp.correlationId = state.cardTxnId.get();
    gaveUp.terminalId = state.terminalSerial.get();
    gaveUp.failureReason = QStringLiteral("countdown expired");
    QCoro::waitFor(logTerminalStep(&paymentLog, gaveUp));
    // The log has to be drained before the column is read, or the row might still show the earlier
    // terminal id.
    QCoro::waitFor(paymentLog.drain());
    ASSERT_EQ(logColumn("TXN-1234", "TerminalId"), QStringLiteral("WC-SER-1"));

    terminal.queue("POST", "/pos", xml(finished("00", "1")));
    // The row passed on holds the serial number that was just logged, while the session's device
    // has dev-7 as its id, so the lookup has to match on the serial number as well.
    const TerminalVerdict verdict = run(front.queryWindcaveOutcome(logRow("TXN-1234", "", logColumn("TXN-1234", "TerminalId"))));
    EXPECT_EQ(verdict.kind, TerminalVerdictKind::approved) << verdict.detail.toStdString();
    EXPECT_TRUE(terminal.requests().last().body.contains("<TxnType>Status</TxnType>"));
}
