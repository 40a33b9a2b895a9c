/*
 * Checks how a card payment reserves its transaction id with the back office before the terminal
 * is involved. A scripted back office answers the POST to kTxnIdPath, and the tests then read the
 * returned result, the ids stored in state and the rows of the payment log. A text id is stored
 * together with the sale and service ids derived from it, while an answer without one leaves the
 * id empty and logs an error. reserveFor runs the reservation, so a test has to script the answer
 * before calling it.
 */
#include "card_terminal_fixture.h"

#include "features/card_terminal/card_transaction_service.h"
#include "features/card_terminal/terminal_settings.h"

using namespace tabrune;
using namespace tabrune::card_terminal;
using tabrune::test::BackOfficeStandIn;

class CardTransactionTest : public CardTerminalFixture {
protected:
    // The serial goes into both the body and state.terminalSerial, because the body is what gets
    // posted while the log's TerminalId is expected to show the same terminal.
    CardTxnIdResult reserveFor(const QString& gateway)
    {
        const Json body{{"orderId", "order-5"}, {"transactionAmount", 12.5}, {"deviceName", "SER-1"}};
        state.terminalSerial.set(QStringLiteral("SER-1"));
        return run(CardTransactionService::getCardTransactionId(nullptr, body, state, front, gateway, {}, 12.5));
    }
};

TEST_F(CardTransactionTest, TheReservedIdGivesTheSaleAndServiceIds)
{
    EXPECT_EQ(CardTransactionService::saleIdOf(QStringLiteral("TXN-1234")), QStringLiteral("SALEID-1234"));
    // The service id swaps the prefix for a leading zero, so TXN-1234 gives 01234; an id without
    // that prefix comes back unchanged.
    EXPECT_EQ(CardTransactionService::serviceIdOf(QStringLiteral("TXN-1234")), QStringLiteral("01234"));
    EXPECT_EQ(CardTransactionService::saleIdOf(QStringLiteral("ABC")), QStringLiteral("ABC"));
    EXPECT_EQ(CardTransactionService::serviceIdOf(QStringLiteral("ABC")), QStringLiteral("ABC"));
    EXPECT_EQ(toString(CardTxnIdResult::failedWithOwnFeedback), QStringLiteral("CardTxnIdResult.failedWithOwnFeedback"));
}

TEST_F(CardTransactionTest, AReservationSendsTheBodyAndStoresTheIds)
{
    reserve("TXN-1234");
    EXPECT_EQ(reserveFor(kSektorGateway), CardTxnIdResult::success);
    const auto* sent = last("POST", kTxnIdPath);
    ASSERT_NE(sent, nullptr);
    // Compared byte for byte, so the keys must keep the order in which reserveFor lists them.
    EXPECT_EQ(sent->body, QByteArray(R"({"orderId":"order-5","transactionAmount":12.5,"deviceName":"SER-1"})"));
    EXPECT_EQ(state.cardTxnId.get(), QStringLiteral("TXN-1234"));
    EXPECT_EQ(state.cardSaleId.get(), QStringLiteral("SALEID-1234"));
    EXPECT_EQ(state.cardServiceId.get(), QStringLiteral("01234"));
    EXPECT_EQ(steps("TXN-1234"), QStringList{"TXN_ID:INITIATED"});
    EXPECT_EQ(logColumn("TXN-1234", "Gateway"), QStringLiteral("SEKTOR"));
    EXPECT_EQ(logColumn("TXN-1234", "TerminalId"), QStringLiteral("SER-1"));
    EXPECT_EQ(logColumn("TXN-1234", "ResultText"), QStringLiteral("Transaction id reserved"));
    // Sektor and unknown gateways start nothing on a terminal.
    EXPECT_EQ(terminal.requests().size(), 0);
    reserve("TXN-99");
    EXPECT_EQ(reserveFor(QStringLiteral("Paypal")), CardTxnIdResult::success);
    // A gateway the log has no name for is recorded as POS, and the payment still succeeds.
    EXPECT_EQ(logColumn("TXN-99", "Gateway"), QStringLiteral("POS"));
}

TEST_F(CardTransactionTest, AnAnswerWithoutATextIdReservesNothing)
{
    struct Case {
        nlohmann::ordered_json packet;
        const char* kind;
    } cases[] = {{1234, "number"}, {Json{{"transactionId", "TXN-1"}}, "object"}, {nullptr, "null"}, {"", "empty string"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        backOffice.answer("POST", kTxnIdPath, BackOfficeStandIn::envelope(c.packet));
        EXPECT_EQ(reserveFor(kWindcaveGateway), CardTxnIdResult::failed);
        EXPECT_TRUE(state.cardTxnId.get().isEmpty());
    }
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 4u);
    // With no id from the server the row still needs a key, so it gets a local one. The front row
    // belongs to the first case, hence "(number)" in the reason below.
    EXPECT_TRUE(rows.front().value(QStringLiteral("TxnId")).toString().startsWith(QStringLiteral("LOCAL-")));
    EXPECT_EQ(rows.front().value(QStringLiteral("Status")).toString(), QStringLiteral("ERROR"));
    EXPECT_EQ(rows.front().value(QStringLiteral("FailureReason")).toString(),
              QStringLiteral("Server returned 200 with no transaction id (number) — card payment never reached the terminal"));
    EXPECT_EQ(terminal.requests().size(), 0);
}

TEST_F(CardTransactionTest, RefusedCredentialsAreTheBackOfficesOwnFeedback)
{
    // A 403 is reported apart from other failures, so the caller can tell that the user has
    // already been given a message.
    struct Case {
        int status;
        CardTxnIdResult result;
    } cases[] = {{403, CardTxnIdResult::failedWithOwnFeedback}, {500, CardTxnIdResult::failed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        backOffice.answer("POST", kTxnIdPath, BackOfficeStandIn::envelope(nullptr, 1, "Refused", c.status));
        EXPECT_EQ(reserveFor(kAdyenGateway), c.result);
    }
    const auto rows = logRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(rows.front().value(QStringLiteral("FailureReason")).toString().startsWith(QStringLiteral("Could not reserve a transaction id: 403")));
    EXPECT_EQ(rows.front().value(QStringLiteral("Gateway")).toString(), QStringLiteral("ADYEN"));
}
