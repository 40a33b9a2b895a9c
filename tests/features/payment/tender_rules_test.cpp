// The tender buttons' rules and the cash dialog's figures: who may take which tender, the
// amount by section, the cash step with its round-off, what the cash field accepts and the
// change it gives.
#include "features/card_terminal/adyen_terminal_client.h"
#include "features/card_terminal/windcave_payment_service.h"
#include "core/session/session.h"
#include "features/payment/payment_controller.h"
#include "features/payment/sektor_card_entry.h"
#include "features/payment/tender_rules.h"
#include "support/installed_cart_source.h"

#include <gtest/gtest.h>

using namespace tabrune::payment;

// An empty string from deviceRefusal means the tender is allowed, so callers test for emptiness,
// not for a separate flag. NoSettlement stops cash and card alike but still lets Pay Later
// through.
TEST(TenderRules, TheTillsDeviceTypeDecidesWhichTendersItTakes)
{
    EXPECT_EQ(deviceRefusal("Cash", "NoSettlement"), "User not allowed!");
    EXPECT_EQ(deviceRefusal("Card", "NoSettlement"), "User not allowed!");
    EXPECT_EQ(deviceRefusal("Pay Later", "NoSettlement"), "");
    // A blank device type treats the two tenders differently: cash is refused while card is taken.
    EXPECT_EQ(deviceRefusal("Cash", ""), "User not allowed!");
    EXPECT_EQ(deviceRefusal("Card", ""), "");
    EXPECT_EQ(deviceRefusal("Cash", "Till"), "");
}

TEST(TenderRules, TheAmountBySection)
{
    // One TenderInputs is changed step by step, so each check inherits what the earlier ones set.
    // The balance stays at 20.0 throughout, and moving a block changes the state that later checks
    // see.
    TenderInputs in;
    in.remaining = 20.0;
    in.section = Section::remainder;
    EXPECT_EQ(tenderAmountFor("Cash", in).amount, 20.0);
    in.section = Section::partial;
    // The Partial section has no cent of tolerance: 20.01 against 20.00 is refused, while the same
    // figure as an items total is accepted further down.
    in.calcAmount = 20.01;
    in.calcDisplayAmount = 20.01;
    EXPECT_EQ(tenderAmountFor("Cash", in).refusal, "Partial bill cannot be greater than order total bill");
    in.calcAmount = 0.0;
    in.calcDisplayAmount = 0.0;
    EXPECT_EQ(tenderAmountFor("Cash", in).refusal, "Amount should be greater than 0");
    EXPECT_EQ(tenderAmountFor("Card", in).refusal, "Amount should be greater than 0");
    in.calcAmount = 20.0;
    in.calcDisplayAmount = 20.0;
    EXPECT_EQ(tenderAmountFor("Cash", in).amount, 20.0);  // equal to the due: taken
    in.section = Section::split;
    // The amount now comes from splitTotal, although calcAmount still holds 20.0 from the Partial
    // step.
    in.splitTotal = 6.67;
    EXPECT_EQ(tenderAmountFor("Card", in).amount, 6.67);
    // No item has been marked as selected yet, and that alone gives the refusal.
    in.section = Section::items;
    EXPECT_EQ(tenderAmountFor("Cash", in).refusal, "Select the item");
    in.itemsSelected = true;
    // Two cents over the balance is the first refused figure here. At 20.01 the result is the
    // balance of 20.0 itself, not the items total.
    in.itemsTotal = 20.02;
    EXPECT_EQ(tenderAmountFor("Cash", in).refusal, "Items total bill cannot be greater than order total bill");
    in.itemsTotal = 20.01;  // a cent over the balance is the balance
    EXPECT_EQ(tenderAmountFor("Cash", in).amount, 20.0);
    // A zero items total depends on the tender: card is refused with its own message, while cash
    // yields an amount of 0.0.
    in.itemsTotal = 0.0;
    EXPECT_EQ(tenderAmountFor("Card", in).refusal, "Card payment is not possible for 0.00. Settle it with Cash.");
    EXPECT_EQ(tenderAmountFor("Cash", in).amount, 0.0);
}

TEST(TenderRules, TheCashDialogRoundsToTenCents)
{
    // The roundOff column is signed, charged minus amount: 12.30 - 12.34 = -0.04 and 12.40 - 12.36
    // = 0.04. The Partial row breaks that relation, since it charges 12.30 for 12.34 and still
    // reports 0.
    struct Case {
        int section;
        double remaining, amount;
        bool advance;
        double charged, roundOff;
    };
    const std::vector<Case> cases{
        {Section::remainder, 12.34, 12.34, false, 12.30, -0.04},
        {Section::remainder, 12.36, 12.36, false, 12.40, 0.04},
        {Section::remainder, 12.35, 12.35, false, 12.30, -0.05},  // a final 5 rounds down
        {Section::remainder, 12.30, 12.30, false, 12.30, 0.0},
        {Section::partial, 20.00, 12.34, false, 12.30, 0.0},      // no round-off on Partial
        {Section::split, 20.00, 12.34, false, 12.30, -0.04},
        {Section::items, 20.00, 12.34, false, 12.30, -0.04},
        {Section::advance, 0.00, 50.03, true, 50.03, 0.0},        // an account advance is not rounded
        {Section::remainder, 0.00, 0.00, false, 0.00, 0.0},
    };
    for (const Case& c : cases) {
        // The fourth argument is the same for each row, so differences between rows come from the
        // section, the amounts and the advance flag.
        const CashDialogAmount got = cashDialogAmount(c.section, c.remaining, c.amount, 100, c.advance);
        // Decimal fractions such as 12.30 have no exact binary form, so the results are compared
        // within a tiny tolerance.
        EXPECT_NEAR(got.amount, c.charged, 1e-9) << c.remaining << " " << c.amount;
        EXPECT_NEAR(got.roundOff, c.roundOff, 1e-9) << c.remaining << " " << c.amount;
    }
    // The sign stands before the currency symbol, and a positive round-off carries an explicit
    // plus.
    EXPECT_EQ(roundOffText(-0.04, "€"), "Round Off: -€0.04");
    EXPECT_EQ(roundOffText(0.04, "£"), "Round Off: +£0.04");
}

TEST(TenderRules, TheCashFieldTakesDigitsAndOnePointOnly)
{
    // Unfinished entries, the empty text and a lone point, must be accepted, or the cashier could
    // not clear the field or begin with a point. Accepting them here does not settle a bill:
    // cashProceedRefusal turns both down against 12.30. A comma is not a decimal separator, and
    // length is limited too, since the long run of nines is refused.
    const std::vector<std::pair<QString, bool>> cases{
        {"", true},          {"20", true},        {"20.5", true},     {"20.55", true},    {".", true},
        {"20.555", false},   {"-5", false},       {"12,50", false},   {"1e3", false},     {"abc", false},
        {"12.3.4", false},   {" 12", false},      {"9999999.99", true}, {"99999999999", false},
    };
    for (const auto& [text, accepted] : cases)
        EXPECT_EQ(acceptsCashEntry(text), accepted) << text.toStdString();
}

TEST(TenderRules, ChangeAndTheShortCashRefusal)
{
    const QString refusal = "Enter cash should not be less than due amount";
    struct Case {
        QString entry;
        double amount;
        double change;
        bool refused;
    };
    // Change is the entry minus the amount, 20 - 12.30 = 7.70, and stays 0 rather than going
    // negative when the entry is short or unreadable. The entry is measured against the due
    // amount, not against zero: "0" is refused for 12.30 but accepted for a bill of 0.0.
    const std::vector<Case> cases{
        {"20", 12.30, 7.70, false},  {"12.30", 12.30, 0.0, false}, {"12.29", 12.30, 0.0, true},
        {"", 12.30, 0.0, true},      {".", 12.30, 0.0, true},      {"0", 12.30, 0.0, true},
        {"abc", 12.30, 0.0, true},   {"-20", 12.30, 0.0, true},    {"12,50", 12.30, 0.0, true},
        {"0", 0.0, 0.0, false},      {"100.05", 99.95, 0.10, false},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(changeFor(c.entry, c.amount), c.change, 1e-9) << c.entry.toStdString();
        // QString compares null and empty as equal, so QString() matches either form of "no
        // refusal".
        EXPECT_EQ(cashProceedRefusal(c.entry, c.amount), c.refused ? refusal : QString()) << c.entry.toStdString();
    }
}

TEST(PaymentKeypad, DigitsOnePointAndTwoDecimals)
{
    // The terminals are declared before the controller and so are destroyed after it.
    tabrune::card_terminal::WindcavePaymentService windcave;
    tabrune::card_terminal::AdyenTerminalClient adyen;
    PaymentController pc({windcave, adyen}, nullptr, tabrune::settlement::Notice(), tabrune::test::installedCartSource());
    // Each sequence starts from a cleared keypad, so no digits carry over. Keys 0 to 9 are digits
    // and -1 is the point.
    auto type = [&pc](std::initializer_list<int> keys) {
        pc.clearKeypad();
        for (int k : keys)
            pc.calculations(k);
    };
    // A leading point gets a zero in front, giving "0.5".
    type({-1, 5});
    EXPECT_EQ(pc.calcInput, "0.5");
    EXPECT_DOUBLE_EQ(pc.calcAmount.get(), 0.5);
    // The 4 would be a third decimal and is dropped, leaving 1.23.
    type({1, -1, 2, 3, 4});
    EXPECT_EQ(pc.calcInput, "1.23");
    EXPECT_DOUBLE_EQ(pc.calcAmount.get(), 1.23);
    type({1, -1, -1, 2});
    EXPECT_EQ(pc.calcInput, "1.2");
    // Leading zeros stay in the text, while the numeric amount reads 7.
    type({0, 0, 7});
    EXPECT_EQ(pc.calcInput, "007");
    EXPECT_DOUBLE_EQ(pc.calcDisplayAmount.get(), 7.0);
    // Keys that are neither a digit nor the point leave the input empty.
    type({12, -3});
    EXPECT_EQ(pc.calcInput, "");
    // A digit replaces a chosen quick percentage and an applied flat discount's flag, also a
    // digit the two decimals refuse; the point leaves them.
    struct Case {
        std::initializer_list<int> keys;
        bool cleared;
    };
    for (const Case& c : {Case{{7}, true}, Case{{1, -1, 2, 3, 4}, true}, Case{{-1}, false}}) {
        pc.clearKeypad();
        // Both values are set again before each key, so the checks after the loop show the effect
        // of the last key alone. In the second case that is the 4, the digit the decimals limit
        // refuses.
        for (int k : c.keys) {
            pc.discountApplied.set(true);
            pc.discountPreset.set(QStringLiteral("10%"));
            pc.calculations(k);
        }
        EXPECT_EQ(pc.discountPreset.get().isEmpty(), c.cleared);
        EXPECT_EQ(!pc.discountApplied.get(), c.cleared);
    }
}

TEST(PaymentKeypad, TheCardTerminalsComeFromTheSessionsDeviceText)
{
    tabrune::card_terminal::WindcavePaymentService windcave;
    tabrune::card_terminal::AdyenTerminalClient adyen;
    PaymentController pc({windcave, adyen}, nullptr, tabrune::settlement::Notice(), tabrune::test::installedCartSource());
    // The session is shared by the whole process, so its device text is kept here and put back at
    // the end; otherwise later tests would read this one's text.
    const QString kept = tabrune::Session::instance().posPaymentDeviceIds;
    // The first gateway of the text is the one in use, with its first terminal; an entry that is
    // not a list is skipped.
    tabrune::Session::instance().posPaymentDeviceIds = QStringLiteral(
        R"({"Note": "x", "WindCave": [{"serialNumber": "W1", "paymentGateway": "WindCave", "deviceName": "Front", "id": "7",)"
        R"( "otherPaymentOptionMap": null}, {"serialNumber": "W2", "paymentGateway": null, "deviceName": "Back", "id": null,)"
        R"( "otherPaymentOptionMap": null}], "Sektor": [{"serialNumber": "S1", "paymentGateway": "Sektor", "deviceName": "Bar",)"
        R"( "id": null, "otherPaymentOptionMap": {"ip": "10.0.0.9", "port": "5643"}}]})");
    pc.getCardIdList();
    // This is an ASSERT because the next lines index both entries. "Note" holds a string, so two
    // gateways remain of three keys.
    ASSERT_EQ(pc.cardDevices.get().size(), 2u);
    EXPECT_EQ(pc.cardDevices.get()[0].first, "WindCave");
    EXPECT_EQ(pc.cardDevices.get()[1].first, "Sektor");
    EXPECT_EQ(pc.paymentGateway.get(), "WindCave");
    ASSERT_TRUE(pc.selectedDevice.get().has_value());
    EXPECT_EQ(pc.selectedDevice.get()->serialNumber, "W1");
    // Two terminals for the gateway in use: no card payment can choose one.
    EXPECT_EQ(pc.paymentGatewayDevices().size(), 2u);
    EXPECT_FALSE(chooseCardTerminal(pc.paymentGateway.get(), pc.paymentGatewayDevices()).has_value());
    // A blank text: no terminals, and the gateway and terminal stay as they were.
    for (const QString& blank : {QString(), QStringLiteral("  ")}) {
        // The expectations below rely on the earlier load having set WindCave and its terminal.
        tabrune::Session::instance().posPaymentDeviceIds = blank;
        pc.getCardIdList();
        EXPECT_TRUE(pc.cardDevices.get().empty());
        EXPECT_EQ(pc.paymentGateway.get(), "WindCave");
        ASSERT_TRUE(pc.selectedDevice.get().has_value());
    }
    tabrune::Session::instance().posPaymentDeviceIds = kept;
}

TEST(PaymentKeypad, TheKotButtonReprintsOnlyWhenEveryLineWasPunched)
{
    tabrune::card_terminal::WindcavePaymentService windcave;
    tabrune::card_terminal::AdyenTerminalClient adyen;
    PaymentController pc({windcave, adyen}, nullptr, tabrune::settlement::Notice(), tabrune::test::installedCartSource());
    // An invalid QVariant leaves the punchAt key out altogether, which lets the table tell a
    // missing time from a blank or zero one.
    auto line = [](const QVariant& punchAt) {
        QVariantMap m{{QStringLiteral("localItemId"), QStringLiteral("l")}};
        if (punchAt.isValid())
            m.insert(QStringLiteral("punchAt"), punchAt);
        return m;
    };
    const QVariantMap punched = line(QStringLiteral("1767000000000"));
    struct Case {
        tabrune::RowMaps lines;
        bool reprint;
    };
    // An empty list does not count as fully punched. The time may be text or a number, but "0",
    // blanks and a missing key all mean not punched, and one such line is enough, whether first or
    // last.
    const QList<Case> cases{
        {{}, false},
        {{punched}, true},
        {{punched, line(qlonglong(1767000000001))}, true},
        {{punched, line(QStringLiteral("0"))}, false},
        {{punched, line(QStringLiteral("   "))}, false},
        {{line(QVariant()), punched}, false},
    };
    for (const Case& c : cases) {
        // The flag starts at the opposite of the expected value, so a call that left it untouched
        // would fail in each row.
        pc.isReprintKot.set(!c.reprint);
        pc.getReprintKotStatus(c.lines);
        EXPECT_EQ(pc.isReprintKot.get(), c.reprint) << c.lines.size();
    }
}

TEST(PaymentKeypad, AConfirmedAdvanceMatchesWithinHalfACent)
{
    tabrune::card_terminal::WindcavePaymentService windcave;
    tabrune::card_terminal::AdyenTerminalClient adyen;
    PaymentController pc({windcave, adyen}, nullptr, tabrune::settlement::Notice(), tabrune::test::installedCartSource());
    // Before an advance is confirmed, no match is reported for 50.0.
    EXPECT_FALSE(pc.isConfirmedAdvance(50.0));
    pc.confirmedAdvance = 50.0;
    // The difference of 0.004 is under the 0.005 limit, and the 0.006 below is over it.
    EXPECT_TRUE(pc.isConfirmedAdvance(50.004));
    EXPECT_FALSE(pc.isConfirmedAdvance(50.006));
}
