// Cash-up totals and history, and customer accounts.
#include "domain/entities/account/account_model.h"
#include "domain/entities/cashup/cash_up_list_model.h"
#include "domain/entities/cashup/cash_up_model.h"

#include <gtest/gtest.h>

namespace cashup_account_records_test {

using namespace tabrune::records;
using namespace tabrune::records::cashup;
using namespace tabrune::records::account;

namespace {
Json j(const char* text) { return Json::parse(text); }
}  // namespace

TEST(CashUpTotals, EmptyObjectDefaults)
{
    const auto c = CashUpModel::fromJson(j("{}"));
    EXPECT_EQ(c.cashSaleCount, 0.0);
    EXPECT_EQ(c.discountCount, 0.0);
    EXPECT_FALSE(c.cashTipCount.has_value());
    EXPECT_FALSE(c.accountSaleCount.has_value());
    ASSERT_TRUE(c.cashupSettlementModeCount.has_value());
    EXPECT_EQ(c.cashupSettlementModeCount.size(), 0);
    const Json out = c.toJson();
    EXPECT_EQ(out.size(), 21u);
    EXPECT_EQ(out["cashupSettlementModeCount"], Json::object());
    EXPECT_TRUE(out["employeeDetail"].is_null());
    // Built with no arguments every field is none.
    EXPECT_FALSE(CashUpModel().cashSaleCount.has_value());
}

TEST(CashUpTotals, LenientAmountsAndSettlementCounts)
{
    const auto c = CashUpModel::fromJson(j(R"({"cashSaleCount":"12.5","cashOut":"abc","cashTipCount":"abc",
        "cardTipCount":" 3 ","dayOpeningAtTimeStamp":1700.9,
        "cashupSettlementModeCount":{"CARD":1250.7,"CASH":"10","OTHER":true,"NEG":-2.5}})"));
    EXPECT_EQ(c.cashSaleCount, 12.5);
    EXPECT_EQ(c.cashOut, 0.0);
    EXPECT_FALSE(c.cashTipCount.has_value());
    EXPECT_EQ(c.cardTipCount, 3.0);
    EXPECT_EQ(c.dayOpeningAtTimeStamp, 1700);
    // A numeric text is read as its number, not lost as 0.
    EXPECT_EQ(c.cashupSettlementModeCount.json(), j(R"({"CARD":1250,"CASH":10,"OTHER":0,"NEG":-2})"));
    EXPECT_EQ(CashUpModel::fromJson(j(R"({"cashupSettlementModeCount":[1]})")).cashupSettlementModeCount.size(), 0);
    EXPECT_THROW(CashUpModel::fromJson(j(R"({"dayOpeningAtTimeStamp":"1700"})")), RecordTypeError);

    const auto converted = c.copyWith([](CashUpModel& m) { m.cashSaleCount = 0.125; });
    EXPECT_EQ(c.cashSaleCount, 12.5);
    EXPECT_EQ(converted.cashSaleCount, 0.125);
    EXPECT_EQ(converted.cashupSettlementModeCount, c.cashupSettlementModeCount);
    const SaleTotalMap totals = SaleTotalMap::fromJson(j(R"({"Cash":5,"Card":7})"));
    const SaleTotalMap more = totals.copyWith([](SaleTotalMap& t) { t.cash = 9; });
    EXPECT_EQ(totals.cash, 5);
    EXPECT_EQ(more.cash, 9);
    EXPECT_EQ(more.card, 7);
}

TEST(CashUpTotals, SaleTotalsAndPaymentModes)
{
    EXPECT_EQ(SaleTotalMap::fromJson(j(R"({"Cash":1250.9})")).cash, 1250);
    EXPECT_THROW(SaleTotalMap::fromJson(j(R"({"Cash":"1250"})")), RecordTypeError);
    EXPECT_EQ(SaleTotalMap::fromJson(j(R"({"Cash":5})")).toJson(), j(R"({"Complementary":null,"Card":null,"Cash":5,"Account":null})"));
    EXPECT_EQ(SaleTotalMap::fromJson(j(R"({"Complementary":1})")).toString(),
              QStringLiteral("SaleTotalMap(complementary: 1, card: null, cash: null, account: null)"));

    const auto mode = CashUpPaymentModeModel::fromJson(j("{}"));
    EXPECT_EQ(mode.toJson(), j(R"({"key":"","value":"","label":"","amount":0.0})"));
    EXPECT_THROW(CashUpPaymentModeModel::fromJson(j(R"({"label":5})")), RecordTypeError);
}

TEST(CashUpHistory, ReadsDrawerCountsAndLooseTotals)
{
    const auto list = cashUpListModelFromJson(R"([{"tillDrawerCashCount":{"100":2.9,"50":"x","20":"3"},
        "totalCashCount":"12.5","visaCount":{"a":1},"eftPosCount":"7","dayClosingAtTimeStamp":99.9,
        "complementarySaleCount":5},{}])");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].tillDrawerCashCount.json(), j(R"({"100":2,"50":0,"20":3})"));
    EXPECT_EQ(list[0].totalCashCount, 12.5);
    EXPECT_EQ(list[0].toJson()["visaCount"], j(R"({"a":1})"));
    EXPECT_EQ(list[0].toJson()["eftPosCount"], Json("7"));
    EXPECT_EQ(list[0].dayClosingAtTimeStamp, 99);
    EXPECT_FALSE(list[0].complementaryCount.has_value());
    EXPECT_EQ(list[1].toJson()["tillDrawerCashCount"], Json::object());
    EXPECT_EQ(list[1].toJson().size(), 45u);
    EXPECT_FALSE(CashUpListModel::fromJson(j(R"({"totalCashCount":"abc"})")).totalCashCount.has_value());
    EXPECT_THROW(CashUpListModel::fromJson(j(R"({"cashSaleCount":"12.5"})")), RecordTypeError);
    EXPECT_TRUE(cashUpListModelFromJson("[]").empty());
    EXPECT_THROW(cashUpListModelFromJson("{}"), RecordTypeError);
    EXPECT_THROW(cashUpListModelFromJson("[1]"), RecordTypeError);
}

TEST(Accounts, LenientTimesAndLimit)
{
    struct Case {
        const char* json;
        qint64 created;
    };
    for (const Case& c : {Case{R"({"createdAtTimeStamp":"1700000000000"})", 1700000000000}, Case{R"({"createdAtTimeStamp":17.9})", 17},
                          Case{R"({"createdAtTimeStamp":"12.5"})", 0}, Case{R"({"createdAtTimeStamp":"0x1F"})", 31},
                          Case{R"({})", 0}})
        EXPECT_EQ(AccountModel::fromJson(j(c.json)).createdAtTimeStamp, c.created) << c.json;

    EXPECT_EQ(AccountModel::fromJson(j(R"({"limit":"250.5"})")).limit, 250.5);
    EXPECT_EQ(AccountModel::fromJson(j(R"({"limit":"abc"})")).limit, 0.0);
    const auto a = AccountModel::fromJson(j(R"({"usedLimit":"12","totalClearedBalance":null})"));
    const Json out = a.toJson();
    EXPECT_EQ(out["limit"], Json(0.0));
    EXPECT_EQ(out["usedLimit"], Json("12"));
    EXPECT_EQ(out["accountTransactionList"], Json::array());
    EXPECT_EQ(out.size(), 21u);
}

TEST(Accounts, LedgerIsStrict)
{
    const auto a = AccountModel::fromJson(j(R"({"accountTransactionList":[{"cashIn":12.9,"transactionAmount":"5","clearBalance":true}]})"));
    ASSERT_EQ(a.accountTransactionList.size(), 1);
    EXPECT_EQ(a.accountTransactionList[0].cashIn, 12);
    EXPECT_EQ(a.accountTransactionList[0].toJson()["transactionAmount"], Json("5"));
    EXPECT_EQ(a.accountTransactionList[0].toJson().size(), 21u);
    EXPECT_THROW(AccountModel::fromJson(j(R"({"accountTransactionList":[1]})")), RecordTypeError);
    EXPECT_THROW(AccountTransactionList::fromJson(j(R"({"cashIn":"3"})")), RecordTypeError);
    // Loose amounts compare numerically.
    EXPECT_EQ(AccountTransactionList::fromJson(j(R"({"openingBalance":5})")),
              AccountTransactionList::fromJson(j(R"({"openingBalance":5.0})")));
}

}  // namespace cashup_account_records_test
