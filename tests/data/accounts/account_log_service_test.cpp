/*
 * Logs one charge twice through the account log service, first with its ledger table in place and
 * then with the table dropped, and counts the AccountLogs rows after each call. The first call
 * proves that the setup can log at all, so the unchanged count after the second comes from the
 * missing ledger alone.
 */
#include "data/accounts/account_log_service.h"
#include "data/repositories/repository_fixtures.h"

namespace tabrune::testing {
namespace {

class AccountLogServiceTest : public RepositoryTest {};

// A movement whose ledger cannot be read is not logged with balances of 0.
TEST_F(AccountLogServiceTest, AMovementWhoseLedgerCannotBeReadLeavesNoEntry)
{
    insertRow(QStringLiteral("accountTable"), DbValues({{QStringLiteral("localAccountId"), QStringLiteral("A-1")},
                                                        {QStringLiteral("name"), QStringLiteral("Harbour Crew")},
                                                        {QStringLiteral("accountLimit"), 500.0}}));
    const DbRow charge({{"localAccountId", QStringLiteral("A-1")}, {"localAccountTransactionId", QStringLiteral("T-1")},
                        {"transactionType", QStringLiteral("LESS")}, {"transactionAmount", 30.0},
                        {"orderID", QStringLiteral("O-1")}, {"note", QStringLiteral("17")}});
    // The charge is in the ledger before it is logged, as the ledger writer stores it.
    insertRow(QStringLiteral("accountTransactionTable"), DbValues({{QStringLiteral("localAccountId"), QStringLiteral("A-1")},
                                                                   {QStringLiteral("localAccountTransactionId"), QStringLiteral("T-1")},
                                                                   {QStringLiteral("transactionType"), QStringLiteral("LESS")},
                                                                   {QStringLiteral("transactionAmount"), 30.0}}));
    data::AccountLogService log(helper());
    await(log.logTransaction(charge));
    // The charge is already in the ledger, so the sum of 30 is the balance after it, and the
    // balance before is 30 - 30 = 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM AccountLogs WHERE BalanceBefore = 0 AND BalanceAfter = 30")).toInt(), 1)
        << "a readable ledger is logged";

    // With the table gone the ledger query fails, which is not the same as finding no rows.
    exec(QStringLiteral("DROP TABLE accountTransactionTable"));
    await(log.logTransaction(charge));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM AccountLogs")).toInt(), 1);
    // A failed read taken for an empty ledger would show up here.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM AccountLogs WHERE BalanceAfter = 0")).toInt(), 0);
}

}  // namespace
}  // namespace tabrune::testing
