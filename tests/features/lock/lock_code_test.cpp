/*
 * Checks the three steps from a tapped card to the stored lock code with tables of fixed inputs
 * and results. A card's text becomes a number, the chosen numbers become a dash-joined code, and
 * that code is hashed together with the restaurant's uuid. Input out of range gives an empty
 * result instead of an error.
 */
#include "features/lock/lock_code.h"

#include <gtest/gtest.h>

namespace tabrune {
namespace {

TEST(LockCodeTest, CardsArePaddedToTwoDigitsAndJoinedInTapOrder)
{
    struct Case {
        QList<int> cards;
        const char* code;
    };
    // Two digits are the least and not the most: 7 becomes 07, while 123 stays as it is. One card
    // outside 0 to 999 makes the whole code empty.
    const Case cases[] = {
        {{7, 10, 123}, "07-10-123"},
        {{1, 1, 1}, "01-01-01"},  // the same card three times
        {{0, 99, 100}, "00-99-100"},
        {{999, 5, 42}, "999-05-42"},
        {{-1, 2, 3}, ""},    // refused
        {{1000, 2, 3}, ""},  // refused
    };
    for (const auto& c : cases)
        EXPECT_EQ(LockCode::format(c.cards), QString::fromLatin1(c.code)) << c.code;
}

TEST(LockCodeTest, DigestIsMd5OfUuidSeparatorCodeSeparatorUuidInLowercaseHex)
{
    // The text before hashing is checked on its own, so a wrong separator or order shows up here
    // and not only as a different hash.
    EXPECT_EQ(LockCode::digestInput(QStringLiteral("r-1"), QStringLiteral("07-10-123")),
              QStringLiteral("r-1||07-10-123||r-1"));
    EXPECT_EQ(LockCode::digest(QStringLiteral("r-1"), QStringLiteral("07-10-123")),
              QStringLiteral("77041e9786bbb1493e07d22b324376cd"));
    // A restaurant without uuid: the empty text in both places.
    EXPECT_EQ(LockCode::digest(QString(), QStringLiteral("01-01-01")),
              QStringLiteral("63a0857a7ae8f0613476ee2bb695d69c"));
    EXPECT_EQ(LockCode::generateMD5(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(LockCode::generateMD5(QStringLiteral("ü")), QStringLiteral("c03410a5204b21cd8229ff754688d743"));  // UTF-8
}

TEST(LockCodeTest, CardValuesAreWholeDecimalNumbersWithinRange)
{
    struct Case {
        const char* seq;
        std::optional<int> value;
    };
    // Spaces around the number and leading zeros are accepted, so 007 gives 7. Signs, fractions,
    // letters and digits of other scripts are refused, as are 1000 and a number too large for an
    // int.
    const Case cases[] = {
        {"1", 1},        {"10", 10},           {" 7 ", 7},          {"007", 7},           {"999", 999},
        {"1000", {}},    {"-3", {}},           {"", {}},            {"1a", {}},           {"1.5", {}},
        {"٣", {}},       {"99999999999", {}},  {"😀", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LockCode::cardValue(QString::fromUtf8(c.seq)), c.value) << c.seq;
}

}  // namespace
}  // namespace tabrune
