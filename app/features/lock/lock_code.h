#pragma once
// The employee lock code: three picture-card values in tap order, each written in decimal and
// padded to at least two digits, joined by "-" ("07-10-123"). The back office keeps, per
// employee, the MD5 digest of the restaurant's uuid, the code separator, the code, the code
// separator and the uuid again; a code matches the employee whose stored digest equals it.

#include <QList>
#include <QString>

#include <optional>

namespace tabrune {

class LockCode {
public:
    // The two characters around the code in the digest input. The back office computes the
    // employees' stored codes with the same text.
    static constexpr const char* kSeparator = "||";
    // Card values outside this range are refused (the code keeps three digits at most).
    static constexpr int kLargestCardValue = 999;

    static bool isValidCardValue(qint64 value) { return value >= 0 && value <= kLargestCardValue; }
    // A card's "characterSeq" as a card value: whole decimal digits only (surrounding blanks
    // allowed); none for anything else or a value out of range.
    static std::optional<int> cardValue(const QString& characterSeq);

    // "07-10-123"; empty when a value is out of range.
    static QString format(const QList<int>& cards);
    static QString digestInput(const QString& restaurantUuid, const QString& code);
    // MD5 of the UTF-8 bytes, 32 lowercase hexadecimal digits.
    static QString generateMD5(const QString& text);
    // generateMD5(digestInput(...)).
    static QString digest(const QString& restaurantUuid, const QString& code);
};

}  // namespace tabrune
