#pragma once
// The figures of a day's closing: what the till recorded (POS) beside what staff counted, for
// cash, cards and the cash-up settlement modes, with their differences and the two grand
// totals a closing is sent and stored with. Pure arithmetic over the closing's typed texts:
// an empty or unreadable entry counts 0, an absent record figure counts 0.
//
//   POS cash     = cash sales + cash account settlements − cash-out
//   actual cash  = drawer count − float + petty cash receipts   (cash-out counted here only)
//   POS card     = card sales + card account settlements
//   actual card  = Eftpos + Visa + Master Card + Other Card
//   settlement   = the modes' POS amounts (minor units ÷ subdivision) against the typed amounts;
//                  an amount under a label no mode counts stands as recorded on both sides
//   grand totals = cash + card + settlement (+ complimentary in the stored/sent totals)
//   discounts    = the day's order discounts (manual and coupons): shown beside the totals as
//                  information, never added to them (no money was taken for them)
// Differences are POS less actual, signed; a closing is matched below 0.005.

#include "domain/entities/cashup/cash_up_list_model.h"
#include "domain/entities/cashup/cash_up_model.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tabrune::cashup {

// The drawer's denominations, always in this order.
inline constexpr std::array<double, 10> kDenominations{100, 50, 20, 10, 5, 2, 1, 0.5, 0.2, 0.1};
// The largest count a field takes (ten characters of digits is the field's own limit).
inline constexpr int kCountMaxChars = 10;

// "100.0", "50.0" … "0.5", "0.2", "0.1": a denomination as the closing record names it.
QString denominationKey(double denomination);
// A typed amount: its number, 0 when empty or not a finite number.
double typedAmount(const QString& text);
// A typed piece count: a whole number from 0, 0 when empty or not one.
qint64 typedCount(const QString& text);
// Whether a typed amount/count is acceptable as it stands (empty counts as acceptable).
bool acceptableAmount(const QString& text);
bool acceptableCount(const QString& text);

struct SettlementEntry {
    QString key;
    QString label;
    double pos = 0.0;  // currency units
    QString typed;     // what staff entered
};

struct ClosingInputs {
    records::cashup::CashUpModel day;
    std::array<QString, 10> counts;  // per denomination, in kDenominations order
    QString pettyCash;
    QString actualCashOut;
    std::array<QString, 4> cards;  // Eftpos, Visa, Master Card, Other Card
    std::vector<SettlementEntry> settlement;
    // Minor units per currency unit of the day's settlement-mode amounts (0 counts as 1).
    int settlementUnit = 1;
    // The currency's minor units per unit (none counts as 100): the closing's amounts go out
    // rounded to its decimals.
    std::optional<int> subdivision;
};

struct ClosingTotals {
    std::vector<std::pair<double, qint64>> drawer;  // denomination → pieces, every denomination
    double drawerCount = 0.0;
    double actualCashTake = 0.0;  // drawer less float
    double posCash = 0.0;
    double actualCash = 0.0;
    double cashDifference = 0.0;
    double posCard = 0.0;
    double actualCard = 0.0;
    double cardDifference = 0.0;
    double posSettlement = 0.0;
    double actualSettlement = 0.0;
    double settlementDifference = 0.0;
    std::vector<std::pair<QString, double>> settlementCounts;  // label → typed amount
    double complimentary = 0.0;
    double discounts = 0.0;  // the day's order discounts, outside every total
    double expected = 0.0;  // POS grand total with complimentary (stored, sent)
    double counted = 0.0;   // actual grand total with complimentary
    double expectedWithout = 0.0;
    double countedWithout = 0.0;

    double difference() const { return expected - counted; }
    bool matched() const;
};

ClosingTotals closingTotals(const ClosingInputs& in);

// The closing's figures under the names the cash-up screens know them by, from one set of
// totals: a getter named get… gives the figure's display text (symbol straight before two
// decimals) or its number; the grand totals without "1" count complimentary sales, with "1" not.
class CashUpTotalsExt {
public:
    CashUpTotalsExt(const ClosingInputs& in, QString symbol) : totals_(closingTotals(in)), symbol_(std::move(symbol)) {}

    const ClosingTotals& totals() const { return totals_; }
    // Denomination → counted pieces, every denomination (zero counts too).
    const std::vector<std::pair<double, qint64>>& updateTillDrawerCount() const { return totals_.drawer; }
    // The value of the counted notes and coins.
    double calculateGrandTotal() const { return totals_.drawerCount; }
    QString getActualCashTake() const;
    QString getPosTotalCash() const;
    QString getActualTotalCash() const;
    QString getCardTabRuneTotal() const;
    QString getCardActualTotal() const;
    // The settlement modes as recorded and as entered (currency units).
    double getTotalSettlementAmountWithUnit() const { return totals_.posSettlement; }
    double getSettlementActualTotal() const { return totals_.actualSettlement; }
    // Label → entered amount; modes sharing a label keep the later mode's amount.
    const std::vector<std::pair<QString, double>>& getCashupSettlementModeCount() const { return totals_.settlementCounts; }
    double getExpectedTotalCash() const { return totals_.expected; }
    double getActualTotalTake() const { return totals_.counted; }
    double getExpectedTotalCash1() const { return totals_.expectedWithout; }
    double getActualTotalTake1() const { return totals_.countedWithout; }

private:
    ClosingTotals totals_;
    QString symbol_;
};

// The closing as the back office takes it (and as a correction is built on): the counted
// figures, the real match and the remark as entered.
struct ClosingExtras {
    double cashRoundOff = 0.0;
    double cashTip = 0.0;
    double cardTip = 0.0;
    QString remark;
};
nlohmann::ordered_json closingBody(const ClosingInputs& in, const ClosingTotals& totals, const ClosingExtras& extras);
// The drawer's stored text form: "{100.0: 2, 50.0: 0, …}".
QString drawerText(const std::vector<std::pair<double, qint64>>& drawer);

// Money as the screen shows it: the symbol straight before two decimals (minus after it).
QString moneyText(const QString& symbol, double amount);
// Two decimals, no symbol.
QString amountText(double amount);

// A day of the list as the screen and the ticket read it; the local table's rows are turned
// into the same record.
// Whether a closed day may still be corrected: closed, with a closing (else opening) time
// above 0 no more than 48 hours before `nowMs`.
bool withinCorrectionWindow(const records::cashup::CashUpListModel& day, qint64 nowMs);

// The screen's time text: "05/03/2025 6:05 PM", empty for none.
QString dayTimeText(std::optional<qint64> ms);

}  // namespace tabrune::cashup
