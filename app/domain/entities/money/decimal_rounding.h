#pragma once
// Money rounding with ties going away from zero. Printing a double with a fixed number of
// decimals (printf, QString::number) sends ties to the even digit and works on the binary
// value, so neither is used for amounts that leave the till.

#include <QString>

namespace tabrune::money {

// The exact binary value of `value` rounded to `decimals` places, a tie going away from
// zero: 0.125 gives "0.13", 12.5 gives "12.50", 0.005 (stored as 0.00500000000000000010...)
// gives "0.01", -2.675 (stored as -2.67499999999999982...) gives "-2.67". No thousands
// separator; a result of zero never carries a minus sign. A non-finite value gives zero.
QString exactFixed(double value, int decimals);

// `value` taken as the shortest decimal text that reads back as the same double (12.345,
// not 12.3449999...), rounded to `decimals` places with ties away from zero: 1.005 gives
// "1.01", -12.345 with two decimals gives "-12.35". For amounts shown to people and kept in
// log texts. A non-finite value gives zero.
QString decimalFixed(double value, int decimals);

// `value` × `multiplier` rounded to the nearest whole number, halves away from zero, where
// `value` is taken as its shortest decimal text: 12.345 × 100 gives 1235, -12.345 × 100
// gives -1235, 19.99 × 100 gives 1999, 0.5 × 1 gives 1. The binary product would give
// 1234.4999999999998 for the first. Saturates at the 64-bit range; a non-finite value
// gives 0.
qint64 scaledHalfAwayFromZero(double value, qint64 multiplier);

}  // namespace tabrune::money
