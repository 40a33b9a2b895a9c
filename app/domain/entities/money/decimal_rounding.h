#pragma once
// The till's one money rounding helper. Ties always go away from zero; the named mode says
// which value is rounded, so each mode has exactly one result for a value such as 2.675
// (stored as the double 2.67499999999999982236431605997495353221893310546875):
//   Rounding::decimal  the decimal the double stands for, its shortest text that reads back
//                      as the same double (what a person typed or the back office wrote):
//                      2.675 gives 2.68, 1.005 gives 1.01, -12.345 gives -12.35.
//   Rounding::binary   the exact binary value of the double: 2.675 gives 2.67, 0.005 (stored
//                      as 0.00500000000000000010...) gives 0.01, 0.125 gives 0.13. Used where a
//                      peer's format asks for the stored value (the card terminal's amount).
// Two recipes work on the double arithmetic itself, for figures whose calculation the back office
// fixes step by step (the order's net tax):
//   Rounding::nudged   (value + 0.000000001) × 10^places, rounded: decimal halves that doubles
//                      store slightly low go up (1.005 gives 1.01), and -0.005 gives 0.
//   Rounding::product  value × 10^places as the double product, rounded: 1.005 gives 1.00,
//                      1.115 gives 1.12 (stored below 1.115, its product is exactly 111.5).
// One mode drops the fraction instead of rounding, where a figure is cut to its places:
//   Rounding::cut      the decimal the double stands for (as Rounding::decimal), the places
//                      beyond the last kept one dropped, toward zero: 0.29 at 2 places gives
//                      0.29 (the double product 0.29 × 100 is 28.999999999999996), 0.299 gives
//                      0.29, -1.239 gives -1.23. Every cut of money is this mode.
// Printing a double with a fixed number of decimals (printf, QString::number) sends ties to the
// even digit and works on the binary value, so neither is used for amounts.

#include <QString>

namespace tabrune::money {

enum class Rounding { decimal, binary, nudged, product, cut };

// `value` rounded to `decimals` places as text: no thousands separator, a result of zero never
// carries a minus sign, a non-finite value gives zero ("0.00").
QString fixed(double value, int decimals, Rounding mode);

// `value` × `multiplier` rounded to a whole number: with Rounding::decimal 12.345 × 100 gives
// 1235 (the binary product would be 1234.4999999999998), with Rounding::binary 2.675 × 100 gives
// 267. Always the same digits as `fixed` with as many decimals as `multiplier` has zeros.
// Saturates at the 64-bit range; a non-finite value gives 0.
qint64 scaled(double value, qint64 multiplier, Rounding mode);

// `value` rounded to `decimals` places as a double (the whole number of `scaled` over 10^decimals).
double rounded(double value, int decimals, Rounding mode);

// The digit-string forms that `fixed` and `scaled` fall back to, for every value; the two above
// take a shorter road for ordinary amounts with the same results (the tests hold them alike).
namespace exact {
QString fixed(double value, int decimals, Rounding mode);
qint64 scaled(double value, qint64 multiplier, Rounding mode);
}  // namespace exact

}  // namespace tabrune::money
