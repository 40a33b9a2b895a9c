#pragma once
// The rules of the payment screen's tender buttons and of the cash dialog, as plain functions:
// which tender a till may take, the amount a tender pays on each section, the cash dialog's
// rounded amount and round-off, what the cash entry accepts and the change it gives.

#include <QString>

#include <optional>

namespace tabrune::payment {

// "User not allowed!" when the till's device type refuses the tender: a till that takes no
// payments ("NoSettlement") refuses everything but "Pay Later"; a till without a device type
// refuses "Cash". Empty when allowed.
QString deviceRefusal(const QString& label, const QString& tillDeviceType);

struct TenderInputs {
    int section = 3;
    double remaining = 0.0;
    double calcAmount = 0.0;
    double calcDisplayAmount = 0.0;
    std::optional<double> confirmedAdvance;  // set when the tap is an account advance tender
    double splitTotal = 0.0;   // the ticked split shares together
    bool itemsSelected = false;  // a line with units to pay is ticked
    double itemsTotal = 0.0;   // the Items section's "Total Bill"
};

struct TenderAmount {
    std::optional<double> amount;  // none: refused
    QString refusal;
};

// The amount a "Cash", "Card" or "Other" tender takes on the section: the ticked shares on
// Split, the selected units' total on Items (refused when it is above the balance by more than a
// cent, when nothing is ticked, and on Card when it is 0; at most the balance), the keypad amount
// on Partial, the balance on Remainder.
TenderAmount tenderAmountFor(const QString& label, const TenderInputs& in);

// The cash dialog's amount: rounded to the cash step (the round-off kept on a part payment only
// on the Split and Items sections); an account advance is not rounded.
struct CashDialogAmount {
    double amount = 0.0;
    double roundOff = 0.0;  // currency units; 0: no round-off line
};
CashDialogAmount cashDialogAmount(int section, double remaining, double amount, int subdivision, bool isAdvance);

// What the cash received field accepts: digits with at most one point and two decimals, at most
// 10 characters (so no sign, comma, letter or absurd figure gets in).
bool acceptsCashEntry(const QString& text);
// The change due for `entry` against `amount` (0 when not above 0 or unreadable).
double changeFor(const QString& entry, double amount);
// "Enter cash should not be less than due amount" for an empty, unreadable or short entry;
// empty when the cash covers the amount.
QString cashProceedRefusal(const QString& entry, double amount);

// "Round Off: +$0.04" / "-$0.05" with the store's symbol.
QString roundOffText(double roundOff, const QString& currencySymbol);

}  // namespace tabrune::payment
