#pragma once
// How much goods-and-services tax an order's payable amount contains once discounts are taken
// off, how much tax a tip contains or must carry, and the two-decimal rounding of these figures.
// Money is in currency units; rates are percentages (15 means 15 %). Pure functions, besides the
// two that read an order's settlements from the till's database.

#include "core/database/database_helper.h"
#include "core/database/db_result.h"
#include "core/database/db_value.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace tabrune {

struct NetGst {
    // Two decimals, halves away from zero, with a tiny nudge so that decimal halves stored
    // slightly low by a double still round up (1.005 gives 1.01); not-a-number gives 0.
    static double round2(double x);

    // The net tax of what the customer pays for goods and surcharge, at the order's effective
    // rate, plus the tax contained in the tip.
    static double compute(double accountDiscount, double itemsTotalWithTax, double discount, double itemsTotalBeforeTax,
                          double surchargeTotal, double taxTotal, double tipAmount = 0.0,
                          std::optional<double> tipPercentage = std::nullopt);

    static double tipGst(std::optional<double> rate, double tipWithTax);
    static double tipEnteredOf(std::optional<double> rate, double tipWithTax);
    static double tipWithGst(std::optional<double> rate, double tipBeforeTax);

    // The sum of the positive `accountDiscountAmount` values of settlement rows.
    static double accountDiscountOf(const std::vector<DbRow>& settlements);

    // The account discount of the stored order `localOrderId` (the sum over its settlements):
    // 0 for an empty id, without a query; a database failure is handed back.
    static QCoro::Task<DbResult<double>> accountDiscountFor(DatabaseHelper& db, QString localOrderId);

    // The account discount of a past order: the till's own settlements of the first of `ids`
    // (none and empty ones skipped) whose sum is positive; when none is, the positive
    // `accountDiscountAmount` of the entries of the back office's `settlements` whose
    // `settlementType` is exactly "Account", in minor units of `unitSubdivision` (100 when not
    // positive). Two decimals; any failure gives 0.
    static QCoro::Task<double> forHistory(DatabaseHelper& db, std::vector<std::optional<QString>> ids,
                                          nlohmann::ordered_json settlements, int unitSubdivision);
    // The same, once the till's own settlements have been read: `tillDiscount` is what they hold.
    static double forHistoryWith(double tillDiscount, const nlohmann::ordered_json& settlements, int unitSubdivision);
};

}  // namespace tabrune
