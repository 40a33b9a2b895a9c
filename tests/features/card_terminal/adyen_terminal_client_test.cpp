/*
 * Drives a card purchase, its status polls, its abort and its later recovery through the real
 * payment front and Adyen client, with scripted answers in place of the terminal. Requests leave
 * over HTTPS to a local TLS front, which passes them to the plain loopback server whose recorded
 * requests the tests read back. Most tests first make one purchase and then queue an answer for
 * each further exchange. They check the card-flow state, the report to the back office and the
 * steps in the payment log. Reports and log writes finish after the call that caused them, so
 * those checks wait for a count first.
 */
#include "card_terminal_fixture.h"
#include "tls_front.h"

#include "features/card_terminal/card_transaction_service.h"
#include "features/card_terminal/terminal_settings.h"
#include "features/cart/menu_list_controller.h"

using namespace tabrune;
using namespace tabrune::card_terminal;

namespace {

// A status answer whose payment response carries `result` and echoes `txnId`.
QByteArray statusAnswer(const std::string& result, const std::string& txnId = "TXN-1234")
{
    // The sale's id is the echo the client compares with its own transaction, and the POI's id is
    // what recovery returns as the reference. The amount is the authorized one, 12.5, which
    // differs on purpose from the 14.0 that startPurchase requests.
    nlohmann::ordered_json payment{
        {"Response", {{"Result", result}}},
        {"SaleData", {{"SaleTransactionID", {{"TransactionID", txnId}, {"TimeStamp", "2026-12-16T10:00:00.000Z"}}}}},
        {"POIData", {{"POITransactionID", {{"TransactionID", "PSP-881"}, {"TimeStamp", "2026-12-16T10:00:01.000Z"}}}}},
        {"PaymentResult",
         {{"AmountsResp", {{"AuthorizedAmount", 12.5}, {"Currency", "NZD"}}},
          {"PaymentAcquirerData", {{"ApprovalCode", "APP77"}}}}}};
    // Two results are nested here: the outer one says the status query itself worked and stays
    // "Success", while the payment's own result sits in the repeated message.
    // statusAnswer("Failure") is therefore a successful query about a declined payment.
    nlohmann::ordered_json answer{
        {"SaleToPOIResponse",
         {{"MessageHeader", {{"MessageCategory", "TransactionStatus"}}},
          {"TransactionStatusResponse",
           {{"Response", {{"Result", "Success"}}},
            {"RepeatedMessageResponse", {{"RepeatedResponseMessageBody", {{"PaymentResponse", payment}}}}}}}}}};
    return QByteArray::fromStdString(answer.dump());
}

// Here the query itself reports "Failure", with InProgress as its condition and no repeated
// payment inside. A client that looked at the result alone would take a payment still running for
// a declined one.
QByteArray inProgressAnswer()
{
    return R"({"SaleToPOIResponse":{"TransactionStatusResponse":{"Response":{"Result":"Failure","ErrorCondition":"InProgress"}}}})";
}

}  // namespace

// Adds the TLS front and a configured Adyen device to the card terminal fixture. Each test gets a
// fresh instance, so changes to the state, the certificates or the standing answer don't carry
// over.
class AdyenTest : public CardTerminalFixture {
protected:
    void SetUp() override
    {
        CardTerminalFixture::SetUp();
        // The front must be up before deviceJson() is read below, because the device's Url
        // contains the front's address. A skip here leaves SetUp at once and the test body doesn't
        // run.
        if (!tls.start(terminal.port()))
            GTEST_SKIP() << "TLS or the openssl tool is not available here";
        // Standing answer for requests with nothing queued, such as the payment request of
        // startPurchase. It holds no result, so the verdict has to come from a later poll.
        terminal.on("POST", "/sync", ScriptedResponse::json(200, R"({"SaleToPOIResponse":{}})"));
        TerminalSettings::fill(state, device(deviceJson()), QString());
        adyen.setTrustedCertificates(test::TlsFront::certificatePem());
    }

    Json deviceJson() const
    {
        // The password contains a colon on purpose: Basic credentials end the user name at the
        // first colon, so "ws_till:pa:ss" still reads as user ws_till with password pa:ss.
        return Json{{"serialNumber", "V400m-324688179"},
                    {"paymentGateway", "Adyen"},
                    {"deviceName", "Bar"},
                    {"otherPaymentOptionMap",
                     {{"Url", (tls.baseUrl() + "/sync").toStdString()}, {"User", "ws_till"}, {"Password", "pa:ss"},
                      {"CurrencyCode", "NZD"}}}};
    }

    // Leaves a purchase TXN-1234 that was sent but not decided, with one request recorded at the
    // terminal. Tests that count requests or log steps build on exactly this state.
    void startPurchase()
    {
        reserve("TXN-1234");
        const Json body{{"orderId", "order-5"}, {"transactionAmount", 12.5}, {"deviceName", "V400m-324688179"}};
        // The last argument is the amount that gets charged: the request carries 14.0, not the
        // 12.5 of the body.
        const auto result = run(CardTransactionService::getCardTransactionId(nullptr, body, state, front, kAdyenGateway, {}, 14.0));
        ASSERT_EQ(result, CardTxnIdResult::success);
        ASSERT_TRUE(terminal.waitForRequests(1));
        // The idle lock is held while an exchange with the terminal runs. Waiting for the request
        // first matters, since the count is also zero before anything is sent.
        ASSERT_TRUE(test::waitUntil([this] { return idleLock.holdCount() == 0; }));
    }

    // The queued answer is used ahead of the standing one. When this returns, the card status can
    // be checked directly, but the report to the back office may still be on its way.
    void poll(const QByteArray& answer)
    {
        terminal.queue("POST", "/sync", ScriptedResponse::json(200, answer));
        run(front.getAdyenPaymentStatus(nullptr));
    }

    // Needs at least one recorded request. A body that can't be read gives a null Json, so the
    // comparisons that follow fail on it.
    Json lastRequestJson()
    {
        auto read = readBoundedJson(terminal.requests().last().body);
        return read.ok() ? *read : Json();
    }

    // As a member of the derived class it is destroyed before the fixture's terminal server, to
    // which it forwards.
    test::TlsFront tls;
};

TEST_F(AdyenTest, ThePaymentRequestGoesOverHttpsWithBasicCredentialsAndTheReservedIds)
{
    startPurchase();
    const auto sent = terminal.requests().front();
    EXPECT_EQ(sent.header("Authorization"), "Basic " + QByteArray("ws_till:pa:ss").toBase64());
    EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/json"));
    const Json request = lastRequestJson()["SaleToPOIRequest"];
    EXPECT_EQ(request["MessageHeader"]["MessageCategory"], "Payment");
    EXPECT_EQ(request["MessageHeader"]["SaleID"], "SALEID-1234");
    EXPECT_EQ(request["MessageHeader"]["POIID"], "V400m-324688179");
    // This id names the payment in later status and abort requests, so the one sent must be the
    // one kept in the state.
    const std::string serviceId = request["MessageHeader"]["ServiceID"];
    EXPECT_EQ(QString::fromStdString(serviceId), state.cardServiceId.get());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z0-9]{10}$")).match(state.cardServiceId.get()).hasMatch());
    EXPECT_EQ(request["PaymentRequest"]["SaleData"]["SaleTransactionID"]["TransactionID"], "TXN-1234");
    // A fixed time can be expected because the stamp follows the test's clock: 1,700,000,000
    // seconds after the epoch is 22:13:20 UTC on 14 November 2023.
    EXPECT_EQ(request["PaymentRequest"]["SaleData"]["SaleTransactionID"]["TimeStamp"], "2023-11-14T22:13:20.000Z");
    EXPECT_EQ(request["PaymentRequest"]["PaymentTransaction"]["AmountsReq"]["Currency"], "NZD");
    EXPECT_EQ(request["PaymentRequest"]["PaymentTransaction"]["AmountsReq"]["RequestedAmount"], 14.0);
    EXPECT_EQ(idleLock.holdCount(), 0);
}

TEST_F(AdyenTest, AStatusVerdictIsAppliedAndReportedWithTheStatusRequest)
{
    startPurchase();
    // A status request has a ServiceID of its own, starting with "SID", in its header and names
    // the payment's id in the message reference. Keeping the payment's id before the poll lets the
    // test tell the two apart.
    const QString paymentServiceId = state.cardServiceId.get();
    poll(statusAnswer("Success"));
    EXPECT_EQ(state.cardStatus.get(), QStringLiteral("APPROVED"));
    EXPECT_EQ(state.txnReferenceId.get(), QStringLiteral("TXN-1234"));
    ASSERT_TRUE(state.cardResponse.has_value());
    const Json asked = lastRequestJson()["SaleToPOIRequest"];
    EXPECT_EQ(asked["MessageHeader"]["MessageCategory"], "TransactionStatus");
    EXPECT_TRUE(QString::fromStdString(asked["MessageHeader"]["ServiceID"].get<std::string>()).startsWith("SID"));
    EXPECT_EQ(QString::fromStdString(asked["TransactionStatusRequest"]["MessageReference"]["ServiceID"].get<std::string>()),
              paymentServiceId);
    ASSERT_TRUE(backOffice.server().waitForRequests(2));  // the reservation, then the report
    ASSERT_TRUE(test::waitUntil([&] { return backOffice.count("POST", kUpdatePath) == 1; }));
    const auto report = readBoundedJson(backOffice.server().requestsTo("POST", kUpdatePath).front().body);
    ASSERT_TRUE(report.ok());
    EXPECT_EQ((*report)["txnReferenceId"], "TXN-1234");
    EXPECT_EQ((*report)["paymentStatus"], "Success");
    const std::string requestData = (*report)["requestData"].get<std::string>();
    // Comparing texts works because ordered_json keeps the order of the keys, so parsing the
    // recorded body and dumping it again gives the text that was reported.
    EXPECT_EQ(requestData, lastRequestJson().dump());
    EXPECT_EQ((*report)["responseData"], statusAnswer("Success").toStdString());
}

TEST_F(AdyenTest, StatusAnswersDecideOnlyWithAKnownResultForThisTransaction)
{
    startPurchase();
    struct Case {
        QByteArray answer;
        QString status;
        // Running total over the one purchase, not the reports of this row: 0 while in progress, 1
        // after "Failure", still 1 through the three undecided answers, 2 after "Success". Moving
        // a row changes the totals of those after it.
        int reports;
    } cases[] = {
        {inProgressAnswer(), "UNKNOWN", 0},
        {statusAnswer("Failure"), "DECLINED", 1},
        {statusAnswer(""), "UNKNOWN", 1},
        {statusAnswer("Partial"), "UNKNOWN", 1},
        {statusAnswer("Success", "TXN-OTHER"), "UNKNOWN", 1},
        {statusAnswer("Success"), "APPROVED", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        poll(c.answer);
        EXPECT_EQ(state.cardStatus.get(), c.status);
        ASSERT_TRUE(test::waitUntil([&] { return backOffice.count("POST", kUpdatePath) == c.reports; }));
    }
}

TEST_F(AdyenTest, UnreadableOrMissingAnswersLeaveTheStatusAsItWas)
{
    startPurchase();
    state.cardStatus.set(QStringLiteral("UNKNOWN"));
    struct Case {
        // Covers broken bodies, a readable body under a 401 and a closed connection. None of them
        // says anything about the payment, so none may change the status or cause a report.
        ScriptedResponse answer;
        const char* what;
    } cases[] = {
        {ScriptedResponse::json(200, R"({"SaleToPOIResponse":{"TransactionStatusResponse":)"), "cut off"},
        {ScriptedResponse::text(200, "<html>login</html>", "text/html"), "not JSON"},
        {ScriptedResponse::json(200, "[1,2]"), "not an object"},
        {ScriptedResponse::json(401, "{}"), "refused"},
        {ScriptedResponse::closed(), "hang-up"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        terminal.queue("POST", "/sync", c.answer);
        run(front.getAdyenPaymentStatus(nullptr));
        EXPECT_EQ(state.cardStatus.get(), QStringLiteral("UNKNOWN"));
    }
    EXPECT_EQ(backOffice.count("POST", kUpdatePath), 0);
}

TEST_F(AdyenTest, ASilentTerminalTimesOutOnTheTillsClock)
{
    startPurchase();
    state.cardStatus.set(QStringLiteral("UNKNOWN"));
    terminal.queue("POST", "/sync", ScriptedResponse::stalled());
    // Started without waiting, because the poll ends only once the clock is moved below; run()
    // would wait for it in vain.
    auto polling = test::start(front.getAdyenPaymentStatus(nullptr));
    // The purchase was request 1, so the second is the poll. Only when it has arrived is the clock
    // advanced, so that the timeout hits a request under way.
    ASSERT_TRUE(terminal.waitForRequests(2));
    EXPECT_EQ(idleLock.holdCount(), 1);
    clock.advance(AdyenTerminalClient::kStatusTimeoutMs);
    ASSERT_TRUE(test::waitUntil([&] { return polling.done(); }));
    EXPECT_EQ(state.cardStatus.get(), QStringLiteral("UNKNOWN"));
    EXPECT_EQ(idleLock.holdCount(), 0);
}

TEST_F(AdyenTest, BasicCredentialsNeverTravelOverPlainHttp)
{
    // Points past the TLS front straight at the plain server. That server would record a request
    // if one were sent, so the zero below shows the refusal comes before sending.
    state.adyenUrl.set(terminal.baseUrl() + QStringLiteral("/sync"));  // http://
    state.cardTxnId.set(QStringLiteral("TXN-1"));
    run(front.sendAdyenPayment(10.0));
    EXPECT_EQ(state.cardStatus.get(), QStringLiteral("NOT_SENT"));
    EXPECT_FALSE(state.cardProblem.get().isEmpty());
    EXPECT_EQ(terminal.requests().size(), 0);
}

TEST_F(AdyenTest, ACertificateTheTillDoesNotTrustIsRefused)
{
    // The system's trust store does not know the test certificate.
    adyen.setTrustedCertificates({});
    state.cardTxnId.set(QStringLiteral("TXN-1"));
    state.cardStatus.set(QStringLiteral("UNKNOWN"));
    run(front.getAdyenPaymentStatus(nullptr));
    EXPECT_EQ(state.cardStatus.get(), QStringLiteral("UNKNOWN"));
    // The handshake fails before any HTTP is exchanged, so neither the request nor its credentials
    // reach the server behind the front.
    EXPECT_EQ(terminal.requests().size(), 0);
}

TEST_F(AdyenTest, RecoveryAsksTheTerminalThePaymentUsedAndTrustsOnlyAnEcho)
{
    // Recovery has no purchase in the card-flow state to go by: it finds the device in the
    // session's stored map by matching the log row's terminal id with the serial number.
    Json map{{"Adyen", Json::array({deviceJson()})}};
    QCoro::waitFor(Session::instance().setPosPaymentDeviceIds(QString::fromStdString(map.dump())));

    terminal.queue("POST", "/sync", ScriptedResponse::json(200, statusAnswer("Success")));
    const TerminalVerdict approved =
        run(front.queryAdyenOutcome(logRow("TXN-1234", "ABCDEFGHIJ", "V400m-324688179")));
    EXPECT_EQ(approved.kind, TerminalVerdictKind::approved);
    EXPECT_EQ(approved.reference, QStringLiteral("PSP-881"));
    EXPECT_EQ(approved.authCode, QStringLiteral("APP77"));
    ASSERT_TRUE(approved.amount.has_value());
    EXPECT_DOUBLE_EQ(*approved.amount, 12.5);
    const Json asked = lastRequestJson()["SaleToPOIRequest"];
    EXPECT_EQ(asked["MessageHeader"]["SaleID"], "SALEID-1234");
    // Taken from the row's gatewayTxnId, where the payment's ServiceID was kept.
    EXPECT_EQ(asked["TransactionStatusRequest"]["MessageReference"]["ServiceID"], "ABCDEFGHIJ");
    EXPECT_EQ(terminal.requests().last().header("Authorization"), "Basic " + QByteArray("ws_till:pa:ss").toBase64());

    struct Case {
        QByteArray answer;
        TerminalVerdictKind kind;
    } cases[] = {
        {inProgressAnswer(), TerminalVerdictKind::inProgress},
        {statusAnswer("Failure"), TerminalVerdictKind::declined},
        {statusAnswer("Success", "TXN-OTHER"), TerminalVerdictKind::unknown},
        {statusAnswer("Success", ""), TerminalVerdictKind::unknown},
        {statusAnswer("Weird"), TerminalVerdictKind::unknown},
        {"{\"SaleToPOIResponse\":", TerminalVerdictKind::unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        terminal.queue("POST", "/sync", ScriptedResponse::json(200, c.answer));
        EXPECT_EQ(run(front.queryAdyenOutcome(logRow("TXN-1234", "", "V400m-324688179"))).kind, c.kind);
    }
    // Without a ServiceID of the right shape the request asks about the sale id alone.
    EXPECT_FALSE(lastRequestJson()["SaleToPOIRequest"]["TransactionStatusRequest"]["MessageReference"].contains("ServiceID"));

    // Requests add up over the test, so the count is compared with its value before the call. A
    // serial that matches no stored device must not lead to asking a different terminal.
    const int before = terminal.requests().size();
    EXPECT_EQ(run(front.queryAdyenOutcome(logRow("TXN-1234", "ABCDEFGHIJ", "another-serial"))).kind,
              TerminalVerdictKind::unknown);
    EXPECT_EQ(terminal.requests().size(), before);
}

TEST_F(AdyenTest, EveryStepOfAPaymentIsInThePaymentLogInOrder)
{
    startPurchase();
    poll(inProgressAnswer());
    poll(inProgressAnswer());  // the same state again: counted, not written
    poll(statusAnswer("Success"));
    ASSERT_TRUE(test::waitUntil([&] { return backOffice.count("POST", kUpdatePath) == 1; }));
    // Three steps come from startPurchase, one from the first in-progress poll, none from its
    // repeat, two from the approval and one from the report: 3 + 1 + 0 + 2 + 1 = 7. The last is
    // written after the back office has answered, hence the wait.
    ASSERT_TRUE(test::waitUntil([&] { return steps("TXN-1234").size() == 7; }));
    EXPECT_EQ(steps("TXN-1234"), (QStringList{"TXN_ID:INITIATED", "PURCHASE:REQUEST", "PURCHASE:RESPONSE", "STATUS:RESPONSE",
                                              "STATUS:RESPONSE", "PURCHASE:APPROVED", "BACKEND_UPDATE:RESPONSE"}));
    EXPECT_EQ(logColumn("TXN-1234", "Status"), QStringLiteral("APPROVED"));
    EXPECT_EQ(logColumn("TXN-1234", "Gateway"), QStringLiteral("ADYEN"));
    EXPECT_EQ(logColumn("TXN-1234", "OrderId"), QStringLiteral("order-5"));
    EXPECT_EQ(logColumn("TXN-1234", "TerminalId"), QStringLiteral("V400m-324688179"));
    EXPECT_EQ(logColumn("TXN-1234", "AuthCode"), QStringLiteral("APP77"));
    EXPECT_EQ(logColumn("TXN-1234", "BackendUpdate"), QStringLiteral("OK"));
    // The password never reaches the log.
    for (const auto& row : logRows())
        EXPECT_FALSE(row.value(QStringLiteral("Steps")).toString().contains(QStringLiteral("pa:ss")));
}

TEST_F(AdyenTest, AnAbortWaitsForItsAnswerAndALaterApprovalStillCounts)
{
    startPurchase();
    const QString paymentServiceId = state.cardServiceId.get();
    // An empty body with status 200 is enough to count as the terminal's answer to an abort.
    terminal.queue("POST", "/sync", ScriptedResponse::json(200, ""));
    EXPECT_TRUE(run(front.abortAdyenPayment()));
    const Json abort = lastRequestJson()["SaleToPOIRequest"];
    EXPECT_EQ(abort["MessageHeader"]["MessageCategory"], "Abort");
    EXPECT_EQ(abort["AbortRequest"]["MessageReference"]["ServiceID"], paymentServiceId.toStdString());
    EXPECT_EQ(abort["AbortRequest"]["MessageReference"]["SaleID"], "SALEID-1234");
    // The shopper's card was already through.
    poll(statusAnswer("Success"));
    EXPECT_EQ(state.cardStatus.get(), QStringLiteral("APPROVED"));
    ASSERT_TRUE(test::waitUntil([&] { return backOffice.count("POST", kUpdatePath) == 1; }));
    // Three steps of the purchase, two of the abort and three of the approval with its report make
    // 8. The abort doesn't close the row, so its status can still become APPROVED.
    ASSERT_TRUE(test::waitUntil([&] { return steps("TXN-1234").size() == 8; }));
    EXPECT_EQ(steps("TXN-1234"), (QStringList{"TXN_ID:INITIATED", "PURCHASE:REQUEST", "PURCHASE:RESPONSE", "CANCEL:REQUEST",
                                              "CANCEL:RESPONSE", "STATUS:RESPONSE", "PURCHASE:APPROVED",
                                              "BACKEND_UPDATE:RESPONSE"}));
    EXPECT_EQ(logColumn("TXN-1234", "Status"), QStringLiteral("APPROVED"));

    // An abort the terminal does not answer is reported as such.
    terminal.queue("POST", "/sync", ScriptedResponse::stalled());
    auto silent = test::start(front.abortAdyenPayment());
    // The hold shows that the abort is under way; advancing the clock earlier could miss its
    // timeout.
    ASSERT_TRUE(test::waitUntil([&] { return idleLock.holdCount() == 1; }));
    clock.advance(AdyenTerminalClient::kAbortTimeoutMs);
    ASSERT_TRUE(test::waitUntil([&] { return silent.done(); }));
    EXPECT_FALSE(silent.result());
}

TEST_F(AdyenTest, ATerminalWithoutACurrencyChargesInTheStoresCurrency)
{
    Json withoutCurrency = deviceJson();
    withoutCurrency["otherPaymentOptionMap"].erase("CurrencyCode");
    // The third argument is the store's currency and applies only when the device has none. The
    // second fill, with the device's NZD, must also replace the AUD left in the state by this one.
    TerminalSettings::fill(state, device(withoutCurrency), QStringLiteral("AUD"));
    const Json request = AdyenTerminalClient::paymentRequest(state, QStringLiteral("ABCDEFGHIJ"), 9.5, 0);
    EXPECT_EQ(request["SaleToPOIRequest"]["PaymentRequest"]["PaymentTransaction"]["AmountsReq"]["Currency"], "AUD");
    TerminalSettings::fill(state, device(deviceJson()), QStringLiteral("AUD"));
    EXPECT_EQ(AdyenTerminalClient::paymentRequest(state, QStringLiteral("ABCDEFGHIJ"), 9.5, 0)["SaleToPOIRequest"]
                  ["PaymentRequest"]["PaymentTransaction"]["AmountsReq"]["Currency"],
              "NZD");
}
