#pragma once
// A signed-in till with an empty database against the back-office stand-in, a card-flow state
// with its front, and a scripted loopback server standing in for the card terminal.

#include "data/data_fixture.h"
#include "core/json/bounded_json.h"
#include "domain/entities/logs/payment_transaction_log.h"
#include "features/card_terminal/adyen_terminal_client.h"
#include "features/card_terminal/card_flow_state.h"
#include "features/card_terminal/payment_gateway_service.h"
#include "features/card_terminal/windcave_payment_service.h"
#include "features/lock/idle_lock_service.h"
#include "features/card_payment_log/payment_log_service.h"

#include "support/scripted_http_server.h"

#include <QRegularExpression>

using tabrune::test::ScriptedResponse;

// Step lists print as their texts.
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << list.join(QStringLiteral(", ")).toStdString(); }

class CardTerminalFixture : public DataFixture {
protected:
    using Json = nlohmann::ordered_json;

    void SetUp() override
    {
        DataFixture::SetUp();
        signInFully();
        emptyDatabase();
    }

    void TearDown() override
    {
        // Work started and not awaited (a report, a purchase) finishes before the fixture goes.
        tabrune::test::drainPosted();
        // Log writes still on their way finish before the fixture's log goes.
        QCoro::waitFor(paymentLog.drain());
        DataFixture::TearDown();
    }

    static constexpr const char* kTxnIdPath = "/pos/v1/restaurant-employee/generate-transaction-id";
    static constexpr const char* kUpdatePath = "/pos/v1/restaurant-employee/update-transaction";

    void reserve(const std::string& id) { backOffice.answer("POST", kTxnIdPath, tabrune::test::BackOfficeStandIn::envelope(id)); }

    static tabrune::records::payment::DeviceItem device(const Json& json)
    {
        return tabrune::records::payment::DeviceItem::fromJson(json);
    }

    // The rows of the payment log, oldest first.
    tabrune::DbRows logRows()
    {
        auto rows = QCoro::waitFor(tabrune::DatabaseHelper::instance().rawQuery(
            QStringLiteral("SELECT * FROM PaymentTransactionLogs ORDER BY Id")));
        return rows.ok() ? *rows : tabrune::DbRows{};
    }

    // "OP:EV" of each step of the transaction's row.
    QStringList steps(const QString& txnId)
    {
        auto rows = QCoro::waitFor(tabrune::DatabaseHelper::instance().rawQuery(
            QStringLiteral("SELECT Steps FROM PaymentTransactionLogs WHERE TxnId = ?"), {txnId}));
        QStringList out;
        if (!rows.ok() || rows->empty())
            return out;
        const auto decoded = tabrune::records::logs::PaymentTransactionLog::decodeSteps(
            rows->front().value(QStringLiteral("Steps")).toString());
        for (const auto& s : decoded)
            out << tabrune::records::wireText(s.operation) + QLatin1Char(':') + tabrune::records::wireText(s.event);
        return out;
    }

    QString logColumn(const QString& txnId, const QString& column)
    {
        auto rows = QCoro::waitFor(tabrune::DatabaseHelper::instance().rawQuery(
            QStringLiteral("SELECT * FROM PaymentTransactionLogs WHERE TxnId = ?"), {txnId}));
        if (!rows.ok() || rows->empty())
            return QStringLiteral("<no row>");
        return rows->front().value(column).toString();
    }

    // A stored payment-log row as recovery hands it to a status query.
    static tabrune::records::logs::PaymentTransactionLog logRow(const QString& txnId, const QString& gatewayTxnId,
                                                                const QString& terminalId)
    {
        tabrune::records::logs::PaymentTransactionLog row;
        row.txnId = txnId;
        if (!gatewayTxnId.isEmpty())
            row.gatewayTxnId = gatewayTxnId;
        row.terminalId = terminalId;
        return row;
    }

    template <class T>
    T run(QCoro::Task<T> task)
    {
        auto started = tabrune::test::start(std::move(task));
        EXPECT_TRUE(tabrune::test::waitUntil([&] { return started.done(); }));
        return started.done() ? started.result() : T{};
    }
    void run(QCoro::Task<> task)
    {
        auto started = tabrune::test::start(std::move(task));
        EXPECT_TRUE(tabrune::test::waitUntil([&] { return started.done(); }));
    }

    // The terminal clients as the start builds them, with the till's idle lock and payment log, and
    // the front over them.
    tabrune::IdleLockService idleLock;
    tabrune::paymentlog::PaymentLogService paymentLog{dataTestDatabase()};
    tabrune::card_terminal::WindcavePaymentService windcave{&idleLock, &paymentLog};
    tabrune::card_terminal::AdyenTerminalClient adyen{&idleLock, &paymentLog};
    tabrune::card_terminal::CardFlowState state;
    tabrune::card_terminal::PaymentGatewayService front{state, {windcave, adyen, &idleLock, &paymentLog}};
    tabrune::test::ScriptedHttpServer terminal;
};
