#pragma once
// A payment log on a database file of the test's own, built from the real schema, with a
// manual clock and a signed-in employee on a named till.

#include "data/repositories/repository_fixtures.h"

#include "core/session/session.h"
#include "features/card_payment_log/payment_log_service.h"
#include "support/manual_clock.h"
#include "support/signed_in_staff.h"

#include <memory>

namespace tabrune::testing {

class PaymentLogTest : public RepositoryTest {
protected:
    static constexpr qint64 kStart = 1'700'000'000'000;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        clock.install();
        tabrune::testing::signInStaff({.employeeUuid = QStringLiteral("emp-7"), .firstName = QStringLiteral("Ana"), .lastName = QStringLiteral("Ruiz"),
                              .serverDeviceId = QStringLiteral("srv-dev-3"), .deviceName = QStringLiteral("Till 3")});
        service = std::make_unique<paymentlog::PaymentLogService>(helper());
    }

    void TearDown() override
    {
        await(service->drain());
        service.reset();
        Session::instance().resetForTests();
    }

    void log(records::logs::PaymentLogEvent event, records::logs::PaymentLogOperation op,
             paymentlog::PaymentLogEntry entry = {},
             records::logs::PaymentGateway gateway = records::logs::PaymentGateway::windcave)
    {
        await(service->log(event, gateway, op, std::move(entry)));
    }

    // The stored row of `txnId` as the record reads it.
    records::logs::PaymentTransactionLog row(const QString& txnId)
    {
        const DbRows found = rows(QStringLiteral("SELECT * FROM PaymentTransactionLogs WHERE TxnId = ?"), {txnId});
        EXPECT_EQ(found.size(), 1u) << txnId.toStdString();
        return found.empty() ? records::logs::PaymentTransactionLog{}
                             : records::logs::PaymentTransactionLog::fromMap(found.front());
    }

    DbValue cell(const QString& txnId, const char* column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM PaymentTransactionLogs WHERE TxnId = ?").arg(QLatin1String(column)),
                      {txnId});
    }

    qint64 count() { return scalar(QStringLiteral("SELECT COUNT(*) FROM PaymentTransactionLogs")).toInt(); }

    test::ManualClock clock{kStart};
    std::unique_ptr<paymentlog::PaymentLogService> service;
};

}  // namespace tabrune::testing
