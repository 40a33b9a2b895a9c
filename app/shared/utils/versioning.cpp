/*
 * Turns version texts into three numbers and a list of pre-release fields, then compares those.
 * Every public comparison goes through parse(), which accepts any text and reports no error: what
 * it cannot read as a number becomes 0.
 */
#include "shared/utils/versioning.h"

namespace tabrune {

namespace {

// Accepts ASCII digits only, so signs, inner spaces and digits of other scripts fail, as does a
// number too large for 64 bits. `value` counts only when the answer is true.
bool isNumber(const QString& field, qint64* value)
{
    if (field.isEmpty())
        return false;
    for (const QChar c : field)
        if (!c.isDigit() || c.unicode() > 0x7f)
            return false;
    bool ok = false;
    *value = field.toLongLong(&ok);
    return ok;
}

// Pre-release fields compare as numbers when both are numbers, numbers before words, words by
// their characters; more fields win when all shared ones are level.
int comparePreRelease(const QStringList& a, const QStringList& b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? 1 : -1);  // a release is above its pre-releases
    // The first differing field decides: "beta.2" is below "beta.10" because 2 < 10, and "beta" is
    // below "beta.1" because it runs out first.
    for (qsizetype i = 0; i < a.size() && i < b.size(); ++i) {
        qint64 x = 0, y = 0;
        const bool xn = isNumber(a[i], &x), yn = isNumber(b[i], &y);
        if (xn && yn) {
            if (x != y)
                return x < y ? -1 : 1;
        } else if (xn != yn) {
            return xn ? -1 : 1;
        } else if (const int c = QString::compare(a[i], b[i], Qt::CaseSensitive); c != 0) {
            return c < 0 ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

Versioning::Parsed Versioning::parse(const QString& version)
{
    Parsed parsed;
    QString text = version.trimmed();
    // The build suffix goes first, since it may hold a dash of its own: "4.0.9+a-b" must not
    // become a pre-release.
    if (const qsizetype plus = text.indexOf(QLatin1Char('+')); plus >= 0)
        text.truncate(plus);
    if (const qsizetype dash = text.indexOf(QLatin1Char('-')); dash >= 0) {
        parsed.preRelease = text.mid(dash + 1).split(QLatin1Char('.'));
        text.truncate(dash);
    }
    const QStringList fields = text.split(QLatin1Char('.'));
    // Missing fields stay 0 and a fourth is ignored: "4.1" reads as 4, 1, 0, and "v4.1.0" as 0, 1,
    // 0.
    for (qsizetype i = 0; i < 3 && i < fields.size(); ++i) {
        qint64 n = 0;
        parsed.numbers[static_cast<size_t>(i)] = isNumber(fields[i].trimmed(), &n) ? n : 0;
    }
    return parsed;
}

std::array<qint64, 3> Versioning::parseSemver(const QString& version)
{
    return parse(version).numbers;
}

int Versioning::compare(const QString& a, const QString& b)
{
    const Parsed x = parse(a);
    const Parsed y = parse(b);
    for (size_t i = 0; i < 3; ++i)
        if (x.numbers[i] != y.numbers[i])
            return x.numbers[i] < y.numbers[i] ? -1 : 1;
    return comparePreRelease(x.preRelease, y.preRelease);
}

bool Versioning::isNewer(const QString& candidate, const QString& current)
{
    // Level versions are not newer, so "4.0.9+80" does not replace "4.0.9+75".
    return compare(candidate, current) > 0;
}

}  // namespace tabrune
