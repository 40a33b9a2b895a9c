#pragma once
// The rules every part of the till applies to a customer account's money and state: rounding
// to the cent, what is due and what is held in advance, the account discount, the credit
// check, and the four account states with the balance rule and the back office's hold.
//
// Money is in currency units (doubles). Rounding to two decimals judges the exact value the
// double holds (2.675, stored just below, gives 2.67) with halves away from zero; comparisons
// of owed amounts and limits are made in whole cents, so a charge of exactly the available
// credit is allowed and one cent more is not.

#include "core/database/db_value.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace tabrune::accounts {

inline constexpr char kLess[] = "LESS";  // a charge: the customer owes more
inline constexpr char kAdd[] = "ADD";    // money into the account: a payment or a write-off
inline constexpr char kClearBalance[] = "ClearBalance";
inline constexpr char kPendingSync[] = "PENDING";
inline constexpr char kSynced[] = "SYNCED";

// Rounded to two decimals; a value that is not a number stays not a number.
double round2(double value);
// Whole cents of `value` (binary value, halves away from zero); 0 for a value that is not finite.
qint64 cents(double value);

// Whole minor units for the account JSON: 0, not a number or infinite give 0; otherwise the
// value times the subdivision (100 when below 1) as the double product, halves away from zero.
qint64 toMinorUnits(double value, qint64 subdivision);
// Back from minor units: divided by the subdivision when above 0, unchanged otherwise.
double fromMinorUnits(double minor, qint64 subdivision);

namespace AccountCredit {
// Owed rounded when above 0, else 0 (also for not a number).
double due(double owed);
// Minus owed, rounded, when owed is below 0, else 0.
double advance(double owed);
// amount × percent / 100, rounded.
double discountFor(double amount, double percent);
// amount less its discount, never below 0, rounded.
double chargeFor(double amount, double percent);
// The credit left: limit less owed, rounded.
double available(double limit, double owed);
// Whether a charge of `amount` on an account that owes `owed` stays within `limit`, judged in
// whole cents: owed + amount ≤ limit. A negative or non-finite amount is never allowed.
bool canCharge(double owed, double amount, double limit);
}  // namespace AccountCredit

namespace AccountStatus {
inline constexpr char kPending[] = "PENDING";
inline constexpr char kSuspended[] = "SUSPENDED";
inline constexpr char kActive[] = "ACTIVE";
inline constexpr char kHold[] = "HOLD";

// "PENDING" and "SUSPENDED" belong to the back office (case-sensitive).
bool isAdminOwned(const std::optional<QString>& status);
// True exactly when the stored value's text is "true" (not "1", not the number 1, not "TRUE").
bool isAdminHold(const DbValue& stored);
// The same for a JSON value: the text "true" or the flag true.
bool isAdminHold(const nlohmann::ordered_json& value);
// The status after the balance changed: a back-office state is kept; HOLD under an admin hold
// stays; otherwise HOLD when the rounded owed amount reaches the rounded limit, else ACTIVE.
QString afterBalance(const std::optional<QString>& status, double owed, double limit, bool adminHold = false);
// The admin-hold flag to keep after the back office's copy arrived.
bool adminHoldOnPull(const QString& serverStatus, bool currentFlag, double limit, double owed);
}  // namespace AccountStatus

}  // namespace tabrune::accounts
