#include "domain/entities/money/decimal_rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tabrune::money {
namespace {

// A finite decimal: (-1)^negative × digits × 10^exponent, `digits` without leading zeros
// ("0" for zero).
struct Decimal {
    bool negative = false;
    std::string digits = "0";
    int exponent = 0;
};

// Parses the scientific text of std::to_chars ("-1.2345e+01").
Decimal fromScientific(const char* begin, const char* end)
{
    Decimal d;
    const char* p = begin;
    if (p < end && *p == '-') {
        d.negative = true;
        ++p;
    }
    std::string digits;
    int fractionDigits = 0;
    bool afterPoint = false;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        digits.push_back(*p);
        if (afterPoint)
            ++fractionDigits;
    }
    int exp = 0;
    if (p < end && *p == 'e')
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp);
    const size_t firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos)
        return Decimal{};  // zero: "0", exponent 0, never negative
    d.digits = digits.substr(firstNonZero);
    d.exponent = exp - fractionDigits;
    return d;
}

Decimal shortestDecimal(double value)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return fromScientific(buf, res.ptr);
}

Decimal exactDecimal(double value)
{
    // A double's exact decimal expansion has at most 767 significant digits.
    std::vector<char> buf(1024);
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific, 800);
    return fromScientific(buf.data(), res.ptr);
}

// Increments a decimal digit string by one.
std::string incremented(std::string digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return digits;
        }
        *it = '0';
    }
    return "1" + digits;
}

// |d| × 10^decimals rounded to a whole number, half away from zero (or, with `cut`, its
// fraction dropped), as a digit string.
std::string scaledRoundedDigits(const Decimal& d, int decimals, bool cut = false)
{
    const long shift = static_cast<long>(d.exponent) + decimals;
    if (shift >= 0) {
        if (d.digits == "0")
            return "0";
        return d.digits + std::string(static_cast<size_t>(shift), '0');
    }
    const size_t drop = static_cast<size_t>(-shift);
    if (drop > d.digits.size())
        return "0";  // below a tenth of the last place: rounds to zero
    const std::string kept = d.digits.substr(0, d.digits.size() - drop);
    const char firstDropped = d.digits[d.digits.size() - drop];
    std::string result = kept.empty() ? std::string("0") : kept;
    if (!cut && firstDropped >= '5')  // exact digits: 5 and more is at least half, ties go away
        result = incremented(result);
    const size_t nz = result.find_first_not_of('0');
    return nz == std::string::npos ? std::string("0") : result.substr(nz);
}

QString formatScaled(bool negative, const std::string& digits, int decimals)
{
    std::string padded = digits;
    if (padded.size() <= static_cast<size_t>(decimals))
        padded = std::string(static_cast<size_t>(decimals) + 1 - padded.size(), '0') + padded;
    std::string out;
    const bool isZero = digits.find_first_not_of('0') == std::string::npos;
    if (negative && !isZero)
        out.push_back('-');
    out += padded.substr(0, padded.size() - static_cast<size_t>(decimals));
    if (decimals > 0) {
        out.push_back('.');
        out += padded.substr(padded.size() - static_cast<size_t>(decimals));
    }
    return QString::fromLatin1(out.c_str());
}

QString fixedFrom(const Decimal& d, int decimals, bool cut = false)
{
    decimals = std::max(0, decimals);
    return formatScaled(d.negative, scaledRoundedDigits(d, decimals, cut), decimals);
}

// digits × factor for a digit string and a non-negative factor (schoolbook on decimals).
std::string multiplied(const std::string& digits, unsigned long long factor)
{
    if (factor == 0 || digits == "0")
        return "0";
    const std::string f = std::to_string(factor);
    std::vector<unsigned> acc(digits.size() + f.size(), 0);  // little-endian
    for (size_t i = 0; i < digits.size(); ++i) {
        const unsigned a = static_cast<unsigned>(digits[digits.size() - 1 - i] - '0');
        for (size_t j = 0; j < f.size(); ++j)
            acc[i + j] += a * static_cast<unsigned>(f[f.size() - 1 - j] - '0');
    }
    unsigned carry = 0;
    for (unsigned& d : acc) {
        d += carry;
        carry = d / 10;
        d %= 10;
    }
    std::string s;
    for (auto it = acc.rbegin(); it != acc.rend(); ++it)
        s.push_back(static_cast<char>('0' + *it));
    const size_t nz = s.find_first_not_of('0');
    return nz == std::string::npos ? std::string("0") : s.substr(nz);
}

// The two arithmetic recipes first round in double arithmetic to a whole number of the last
// place; what is left to do is exact.
bool isArithmetic(Rounding mode) { return mode == Rounding::nudged || mode == Rounding::product; }

double arithmeticWhole(double value, double multiplier, Rounding mode)
{
    const double shifted = mode == Rounding::nudged ? (value + 0.000000001) * multiplier : value * multiplier;
    const double whole = std::round(shifted);  // halves away from zero
    return whole == 0.0 ? 0.0 : whole;         // no negative zero
}

double powerOfTen(int decimals)
{
    double p = 1.0;
    for (int i = 0; i < decimals; ++i)
        p *= 10.0;
    return p;
}

Decimal decimalOf(double value, Rounding mode)
{
    return mode == Rounding::binary ? exactDecimal(value) : shortestDecimal(value);
}

// The fast form of the decimal mode, for the amounts a till sees: the same shortest digits as
// `shortestDecimal`, worked in 128-bit whole numbers instead of digit strings. |value| × 10^... ×
// multiplier rounded half away from zero, with its sign; none when a figure leaves the range
// (the caller then takes the digit-string path, which gives the same answer for every value).
__extension__ typedef unsigned __int128 Wide;

std::optional<qint64> fastDecimalScaled(double value, unsigned long long multiplier, bool cut = false)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const char* p = buf;
    const bool negative = p < res.ptr && *p == '-';
    if (negative)
        ++p;
    unsigned long long digits = 0;
    int fractionDigits = 0;
    bool afterPoint = false;
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        digits = digits * 10 + static_cast<unsigned long long>(*p - '0');  // at most 17 digits
        if (afterPoint)
            ++fractionDigits;
    }
    int exp = 0;
    if (p < res.ptr && *p == 'e')
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exp);
    const int exponent = exp - fractionDigits;
    Wide n = static_cast<Wide>(digits) * multiplier;  // below 2^57 × 2^64
    if (exponent >= 0) {
        for (int i = 0; i < exponent; ++i) {
            if (n > (~static_cast<Wide>(0)) / 10)
                return std::nullopt;
            n *= 10;
        }
    } else {
        if (exponent < -38)
            return std::nullopt;
        Wide divisor = 1;
        for (int i = 0; i < -exponent; ++i)
            divisor *= 10;
        const Wide kept = n / divisor;
        const Wide rest = n % divisor;
        // The first dropped digit is 5 or more exactly when the rest is at least half.
        n = kept + (!cut && rest >= divisor - rest ? 1 : 0);
    }
    if (n > static_cast<Wide>(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    const qint64 magnitude = static_cast<qint64>(n);
    return negative ? -magnitude : magnitude;
}

// 10^decimals for the places the fast forms take; none beyond them.
std::optional<unsigned long long> tenTo(int decimals)
{
    if (decimals < 0 || decimals > 18)
        return std::nullopt;
    unsigned long long p = 1;
    for (int i = 0; i < decimals; ++i)
        p *= 10;
    return p;
}

QString formatWhole(qint64 units, int decimals)
{
    const bool negative = units < 0;
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(units)
                                                  : static_cast<unsigned long long>(units);
    return formatScaled(negative, std::to_string(magnitude), decimals);
}

// Below 2^63 every double's whole number, rounded with ties away from zero, is std::round's and
// fits a 64-bit integer; that is the exact binary value rounded.
constexpr double kTwoTo63 = 9223372036854775808.0;

// The fast form of the binary mode: |value| × 10^decimals of the exact binary value, rounded half
// away from zero, with its sign. The product's rounding error is recovered exactly with a fused
// multiply-add (a×p = s + e), so the half is judged on the exact product. None when the product
// reaches 2^50, where its error could reach a quarter (the digit-string path takes those).
std::optional<qint64> fastBinaryScaled(double value, int decimals)
{
    if (decimals < 0 || decimals > 15)
        return std::nullopt;
    const double p = powerOfTen(decimals);  // exact up to 10^22
    const double a = std::fabs(value);
    const double s = a * p;
    if (!(s < 1125899906842624.0))  // 2^50; also NaN
        return std::nullopt;
    if (s < 0.25)
        return 0;  // the exact product is below 0.375: no residual needed (nor one that underflows)
    const double e = std::fma(a, p, -s);  // exact, |e| <= 1/8 below 2^50
    const double whole = std::floor(s);
    const double fraction = s - whole;  // exact
    double n = whole;
    // From a quarter up, fraction - 0.5 is exact; the exact product's fraction reaches the half
    // when (fraction - 0.5) + e >= 0.
    if (fraction >= 0.25 && fraction - 0.5 >= -e)
        n = whole + 1;
    const auto magnitude = static_cast<qint64>(n);
    return value < 0 ? -magnitude : magnitude;
}

}  // namespace

namespace exact {

QString fixed(double value, int decimals, Rounding mode)
{
    if (!std::isfinite(value))
        return fixedFrom(Decimal{}, decimals);
    if (isArithmetic(mode)) {
        decimals = std::max(0, decimals);
        const double whole = arithmeticWhole(value, powerOfTen(decimals), mode);
        if (!std::isfinite(whole))
            return fixedFrom(Decimal{}, decimals);
        const Decimal d = exactDecimal(whole);  // a whole number: its digits are exact
        return formatScaled(d.negative, scaledRoundedDigits(d, 0), decimals);
    }
    return fixedFrom(decimalOf(value, mode), decimals, mode == Rounding::cut);
}

qint64 scaled(double value, qint64 multiplier, Rounding mode)
{
    if (!std::isfinite(value) || multiplier == 0)
        return 0;
    if (isArithmetic(mode)) {
        const double whole = arithmeticWhole(value, static_cast<double>(multiplier), mode);
        if (!std::isfinite(whole))
            return 0;
        if (whole >= 9.2233720368547758e18)
            return std::numeric_limits<qint64>::max();
        if (whole <= -9.2233720368547758e18)
            return std::numeric_limits<qint64>::min();
        return static_cast<qint64>(whole);
    }
    Decimal d = decimalOf(value, mode);
    const bool negativeFactor = multiplier < 0;
    const unsigned long long factor = negativeFactor ? 0ULL - static_cast<unsigned long long>(multiplier)
                                                     : static_cast<unsigned long long>(multiplier);
    d.digits = multiplied(d.digits, factor);
    const bool negative = d.negative != negativeFactor;
    const std::string whole = scaledRoundedDigits(d, 0, mode == Rounding::cut);
    constexpr qint64 maxValue = std::numeric_limits<qint64>::max();
    if (whole.size() > 19)
        return negative ? std::numeric_limits<qint64>::min() : maxValue;
    unsigned long long magnitude = 0;
    for (char c : whole) {
        const unsigned long long next = magnitude * 10 + static_cast<unsigned long long>(c - '0');
        if (next / 10 != magnitude)
            return negative ? std::numeric_limits<qint64>::min() : maxValue;
        magnitude = next;
    }
    if (negative) {
        if (magnitude > static_cast<unsigned long long>(maxValue))
            return std::numeric_limits<qint64>::min();
        return -static_cast<qint64>(magnitude);
    }
    return magnitude > static_cast<unsigned long long>(maxValue) ? maxValue : static_cast<qint64>(magnitude);
}

}  // namespace exact

QString fixed(double value, int decimals, Rounding mode)
{
    if (std::isfinite(value)) {
        if (mode == Rounding::decimal || mode == Rounding::cut) {
            if (const auto p = tenTo(decimals))
                if (const auto units = fastDecimalScaled(value, *p, mode == Rounding::cut))
                    return formatWhole(*units, decimals);
        } else if (mode == Rounding::binary && decimals == 0 && std::fabs(value) < kTwoTo63) {
            return formatWhole(static_cast<qint64>(std::round(value)), 0);
        } else if (mode == Rounding::binary) {
            if (const auto units = fastBinaryScaled(value, decimals))
                return formatWhole(*units, decimals);
        }
    }
    return exact::fixed(value, decimals, mode);
}

qint64 scaled(double value, qint64 multiplier, Rounding mode)
{
    if ((mode == Rounding::decimal || mode == Rounding::cut) && multiplier > 0 && std::isfinite(value))
        if (const auto units = fastDecimalScaled(value, static_cast<unsigned long long>(multiplier), mode == Rounding::cut))
            return *units;
    return exact::scaled(value, multiplier, mode);
}

double rounded(double value, int decimals, Rounding mode)
{
    if (!std::isfinite(value))
        return 0.0;
    decimals = std::clamp(decimals, 0, 15);
    const double p = powerOfTen(decimals);
    if (isArithmetic(mode)) {
        const double whole = arithmeticWhole(value, p, mode);
        return std::isfinite(whole) ? whole / p : 0.0;
    }
    if (mode == Rounding::binary) {
        // The whole number over 10^decimals: one correctly rounded division, the double nearest
        // the decimal result, as reading its text would give.
        if (const auto units = fastBinaryScaled(value, decimals)) {
            const double r = static_cast<double>(*units) / p;
            return r == 0.0 ? 0.0 : r;
        }
    }
    const double r = QString(fixed(value, decimals, mode)).toDouble();
    return r == 0.0 ? 0.0 : r;
}

}  // namespace tabrune::money
