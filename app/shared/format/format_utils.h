#pragma once
// How the whole till turns money into minor units, joins an address into one line, shortens
// names, cleans superscript letters out of display texts, makes random identifiers and
// checks e-mail addresses. Pure functions of their arguments; bad input (NaN, infinities,
// huge numbers, empty or non-numeric texts, dates out of range) gives each helper's
// fallback, never a crash and never "nan".

#include "domain/entities/record/json_value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace tabrune::Utils {

// Whole minor units of `amount` (major units): the amount times `unitSubdivision` (100 when
// that is not above 0), multiplied in double precision and rounded to a whole number with
// halves away from zero: 12.345 gives 1235 (the product is exactly 1234.5), 1.005 gives
// 100 (the product is 100.49999999999999). 0 for a zero, NaN or infinite amount, and for a
// product outside the 64-bit range.
qint64 convertToPaisa(qint64 unitSubdivision, double amount);

// The four address parts trimmed, without empty ones and without the text "null" in any
// letter case, joined by ", ".
QString formatDeliveryAddress(const std::optional<QString>& line1, const std::optional<QString>& line2,
                              const std::optional<QString>& line3, const std::optional<QString>& postCode);
// The same from a map with "addressLine1", "addressLine2", "addressLine3" and "pinCode"
// (values in their text form, so a numeric post code gives its digits); "" for anything
// that is not a map.
QString formatDeliveryAddressFrom(const records::Json& value);

// Over 30 characters: the first 30 and "...". UTF-16 code units are counted.
QString truncateText(const QString& text);
// 9 characters or more: the first 8 and "..".
QString shortDeviceName(const QString& name);
// "ᵗʰ" to "th", then a lone "ᵗ" to "t" and "ʰ" to "h".
QString replaceSuperscript(QString text);
// 24 lower-case hexadecimal digits from the till's random source (not a secret).
QString generateRandomHex();

// The permissive check of the customer account form. A blank text shows the snack bar
// "Please fill all the details" (main colour, 1000 ms) on `context` and answers false;
// otherwise answers whether the untrimmed text begins with an address.
bool emailValidation(const QString& text, QWidget* context);
// The strict check: the whole text is an address with a top-level domain of two letters or
// more, exactly one "@" with a domain after it, and a domain the name service resolves to an
// address (`HostLookup`, awaited: the screen never waits on it). False without a look-up when
// the text is no address; false when the domain does not resolve or the look-up fails.
QCoro::Task<bool> isValidEmail1(QString text);

// Two decimals of an amount for display and tickets, ties away from zero on the shortest
// decimal form ("12.35" for 12.345); "0.00" for NaN and infinities.
QString amountText(double amount);

// A time stored as milliseconds since the epoch in decimal digits, formatted as local time
// with `pattern` (QDateTime patterns, English day and month names, "AM"/"PM"): for
// example "EEEE dd MMM yyyy, hh:mma" reads "dddd dd MMM yyyy, hh:mmAP". A text that is not
// such a number, or a time outside the years 1 to 9999, comes back unchanged.
QString formatEpochMsText(const QString& text, const QString& pattern);

}  // namespace tabrune::Utils
