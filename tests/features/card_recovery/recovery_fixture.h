#pragma once
// A signed-in till with an open order of 23.00 (20.00 and 3.00 tax), a payment log row of a
// card purchase the till lost track of, and a recovery service whose Windcave terminal is a
// fake of the test.

#include "features/card_recovery/payment_recovery_service.h"

#include "features/settlement/settlement_fixture.h"
#include "support/installed_cart_source.h"

using namespace tabrune;
using namespace tabrune::cardrecovery;
using namespace tabrune::records::logs;

inline constexpr const char* kOrder = "order-r";
inline constexpr const char* kTxn = "TXN-R1";

// A terminal of the test: answers the scripted verdicts in turn (the last one stays) and
// keeps the rows it was asked about.
struct FakeTerminal {
    std::vector<TerminalVerdict> verdicts{TerminalVerdict::of(TerminalVerdictKind::unknown)};
    std::vector<PaymentTransactionLog> asked;

    TerminalStatusQuery query()
    {
        return [this](PaymentTransactionLog row) -> QCoro::Task<TerminalVerdict> {
            asked.push_back(row);
            const std::size_t i = std::min(asked.size(), verdicts.size()) - 1;
            co_return verdicts[i];
        };
    }
};

inline TerminalVerdict approvedFor(double amount, std::optional<double> cashOut = {}, std::optional<double> surcharge = {})
{
    TerminalVerdict v = TerminalVerdict::of(TerminalVerdictKind::approved);
    v.amount = amount;
    v.cashOutAmount = cashOut;
    v.surchargeAmount = surcharge;
    v.authCode = "AUTH77";
    v.reference = "GW-9";
    return v;
}

class PaymentRecoveryTest : public SettlementFixture {
protected:
    void SetUp() override
    {
        SettlementFixture::SetUp();
        order(kOrder, "Ordered");
        line(kOrder, 1, "L1", 20.0, 3.0);
        makeService();
    }

    // An empty till again with the open order of 23.00 (one case of a table of cases).
    void startAgain()
    {
        emptyDatabase();
        currency();
        order(kOrder, "Ordered");
        line(kOrder, 1, "L1", 20.0, 3.0);
    }

    // The service as the start builds it, asking the fake Windcave terminal.
    void makeService()
    {
        service = std::make_unique<PaymentRecoveryService>();
        service->cartSource = tabrune::test::installedCartSource();  // as the start hands it in
        service->reachable = []() -> QCoro::Task<bool> { co_return true; };
        service->paymentScreenHoldsCard = [] { return false; };
        service->notice = pc().notice;
        service->setTerminalQuery(PaymentGateway::windcave, windcave.query());
    }

    void TearDown() override
    {
        service.reset();
        SettlementFixture::TearDown();
    }

    // A card purchase the till lost track of: started 10 minutes ago, quiet for a minute.
    void stranded(const QString& txn, const QString& status, const QString& gateway = "WINDCAVE",
                  const QString& orderId = kOrder, std::optional<double> amount = 23.0)
    {
        const qint64 now = clock.nowMs();
        insert("PaymentTransactionLogs",
               {{"LogId", "log-" + txn}, {"TxnId", txn}, {"Gateway", gateway}, {"Operation", "PURCHASE"},
                {"Status", status}, {"StartedAt", QString::number(now - 600'000)},
                {"UpdatedAt", QString::number(now - 60'000)}, {"OrderId", orderId}, {"Amount", DbValue(amount)},
                {"TerminalId", "10.0.0.7:5643"}, {"EmployeeUuid", "emp-7"}, {"Steps", "[]"}});
    }

    void runCycle()
    {
        service->start();
        ASSERT_TRUE(test::waitUntil([&] { return !service->isRunning(); }));
        service->stop();
    }

    DbValue logCell(const QString& txn, const char* column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM PaymentTransactionLogs WHERE TxnId = ?").arg(QLatin1String(column)), {txn});
    }

    DbRows cardSettlements()
    {
        return rows(QStringLiteral("SELECT * FROM OrderBillSettlement WHERE orderId = ? ORDER BY seqId"), {QString(kOrder)});
    }

    FakeTerminal windcave;
    std::unique_ptr<PaymentRecoveryService> service;
};

