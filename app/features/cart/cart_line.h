#pragma once
// The rules every part of the till applies to one cart line: a row of "OrderItemTable" as a
// map (the controller's `cartItems`), with its options under "customizations" and its tax
// under "itemTotalTax".
//
// A line's amount has ONE meaning everywhere: "itemPrice" is the line's amount before tax for
// its whole quantity, variation and options included, exactly as the tax split of the item
// dialogs stores it; "itemTotalPrice" is that amount plus the line's tax. Nothing multiplies
// "itemPrice" by the quantity again. The unit price of a line is `lineAmount / quantity`.

#include "core/database/db_value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <optional>

namespace tabrune {

using RowMap = QVariantMap;
using RowMaps = QList<QVariantMap>;

namespace cartline {

// The line's amount before tax, whole quantity (its stored "itemPrice"); 0 when absent or not
// a finite number.
double lineAmount(const RowMap& line);
// The line's surcharge ("itemSurchargeAmount"); 0 when absent or unreadable.
double lineSurcharge(const RowMap& line);
// The line's tax ("itemTotalTax", the sum of its tax rows); 0 when absent or unreadable.
double lineTax(const RowMap& line);
// "quantity" read as a whole number; `fallback` when absent or unreadable. Fractions are cut.
qint64 lineQuantity(const RowMap& line, qint64 fallback = 1);

// "deleteFlag" as text is exactly "true".
bool isVoided(const RowMap& line);
// Numbered by the back office: an "itemSequenceNo" (absent: 0) that is not 0.
bool hasSequenceNumber(const RowMap& line);
// Sent to the kitchen: a sequence number (`hasSequenceNumber`) or a "punchAt" of 1 or more.
bool isPlaced(const RowMap& line);
// Neither voided nor placed.
bool isLiveUnplaced(const RowMap& line);
// "isKotPrint" as text is exactly "true".
bool isPrinted(const RowMap& line);
// "punchAt" missing, empty after trimming, or exactly "0".
bool needsPunchStamp(const RowMap& line);

// A value's number: numbers as they are, numeric texts parsed; none otherwise or when not finite.
std::optional<double> numberOf(const QVariant& value);
// A value's text: none and null give "".
QString textOf(const QVariant& value);

// JSON and map values: objects become maps, arrays lists, numbers keep whole/real.
QVariant variantOfJson(const nlohmann::ordered_json& value);
nlohmann::ordered_json jsonOfVariant(const QVariant& value);
// A stored JSON text read through the bounded reader; none when it is not JSON.
std::optional<nlohmann::ordered_json> readStoredJson(const QString& text);

// A stored row as a line map, one entry per column (the first of two equal names wins).
RowMap rowMapOf(const DbRow& row);

// Amounts rounded to cents with ties away from zero, on the decimal the double stands for.
double round2(double amount);
// Whole cents of an amount (ties away from zero), for sums that must stay exact to the cent.
qint64 cents(double amount);

}  // namespace cartline
}  // namespace tabrune
