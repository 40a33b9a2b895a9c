/*
 * Turns card texts into checked numbers, joins them into a code and hashes that together with the
 * restaurant's uuid, keeping no state between the calls.
 */
#include "features/lock/lock_code.h"

#include <QCryptographicHash>
#include <QStringList>

namespace tabrune {

std::optional<int> LockCode::cardValue(const QString& characterSeq)
{
    const QString text = characterSeq.trimmed();
    // Nine digits always fit an int, so toInt() below cannot overflow. Leading zeros count towards
    // the length.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    // Only ASCII digits pass, so "+5", "-5" and "1.0" are refused while "007" gives 7.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const int value = text.toInt();
    if (!isValidCardValue(value))
        return std::nullopt;
    return value;
}

QString LockCode::format(const QList<int>& cards)
{
    QStringList parts;
    for (int value : cards) {
        // One bad value empties the whole code instead of shortening it; an empty list gives an
        // empty string too.
        if (!isValidCardValue(value))
            return {};
        parts << QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    }
    return parts.join(QLatin1Char('-'));
}

QString LockCode::digestInput(const QString& restaurantUuid, const QString& code)
{
    const QString separator = QString::fromLatin1(kSeparator);
    return restaurantUuid + separator + code + separator + restaurantUuid;
}

QString LockCode::generateMD5(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString LockCode::digest(const QString& restaurantUuid, const QString& code)
{
    return generateMD5(digestInput(restaurantUuid, code));
}

}  // namespace tabrune
