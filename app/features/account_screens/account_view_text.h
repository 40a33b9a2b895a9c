#pragma once
// The texts the accounts screens show of an account row: its money in the store's currency
// (never "-0.00"), its title and initials, its state, and the four figures of its header.

#include "core/database/db_value.h"

#include <QColor>
#include <QString>

namespace tabrune::account_screens {

// The currency symbol directly followed by the amount with two decimals; a negative amount
// leads with the minus sign ("-$5.00"); an amount that rounds to zero is "$0.00".
QString accountMoney(double amount, const QString& symbol);

// A number of the row: numbers as they are, text parsed, 0 otherwise (also not finite).
double rowNumber(const DbRow& row, const char* column);
QString rowText(const DbRow& row, const char* column);

// The trimmed business name when there is one, else the name.
QString accountTitle(const DbRow& row);
// The first letters of the title's first two words, upper-cased; "?" when there are none.
QString avatarInitials(const QString& title);
QColor avatarColor(const QString& accountType);

struct StatusLook {
    QString text;   // "NA" for a state this till does not know
    QColor color;
    bool chip = true;
};
StatusLook statusLook(const QString& status);
// The list tile's grey line in two parts: the name (or the type), and " · " with a state other
// than Active (empty for an active account), which is never cut.
QString tileSubtitleLead(const DbRow& row);
QString tileStatusTail(const DbRow& row);

struct Figure {
    QString label;
    QString value;
    QString sub;
};
// "Balance Due", "Credit limit", "Last Payment" and "Discount" of the row; `lastPayment` is the
// latest payment row (empty: none), `chargedOrders` the number of charges.
QList<Figure> accountFigures(const DbRow& account, const DbRow& lastPayment, int chargedOrders, const QString& symbol);

}  // namespace tabrune::account_screens
