#include "shared/print/print_text.h"

#include <gtest/gtest.h>

namespace tabrune::kitchen {
namespace {

TEST(PrintText, FoldsToWhatTheCodePageShowsAndMarksTheRest)
{
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {QStringLiteral("Café crème"), QStringLiteral("Café crème")},  // é and è print as themselves
        {QString::fromUtf8("Łódź"), QString::fromUtf8("Lódz")},
        {QString::fromUtf8("€5 – 2×"), QStringLiteral("EUR5 - 2x")},
        {QString::fromUtf8("Jo\u200Dhn\uFEFF\uFE0F"), QStringLiteral("John")},
        {QString::fromUtf8("Pizza 🍕"), QStringLiteral("Pizza ?")},
        {QString::fromUtf8("a\tb\nc\r"), QString::fromUtf8("a\tb\nc\r")},
        {QString::fromUtf8("\u0007\u007F"), QStringLiteral("??")},
        {QString::fromUtf8("1\u20092"), QStringLiteral("1 2")},
        {QString::fromUtf8("Борщ"), QStringLiteral("????")},  // another script: visible marks, never dropped
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintText::safe(c.in), c.out) << c.in.toStdString();
}

TEST(PrintText, EncodesOneBytePerCharacterInCp437)
{
    EXPECT_EQ(PrintText::encodeCp437(QStringLiteral("é")), QByteArray("\x82"));
    EXPECT_EQ(PrintText::encodeCp437(QStringLiteral("è")), QByteArray("\x8a"));
    EXPECT_EQ(PrintText::encodeCp437(QString::fromUtf8("\u00A0")), QByteArray("\xff"));
    EXPECT_EQ(PrintText::encodeCp437(QString::fromUtf8("€")), QByteArray("?"));  // unfolded: "?"
    EXPECT_TRUE(PrintText::encodeCp437(QString()).isEmpty());
    EXPECT_EQ(PrintText::decodeCp437(QByteArray("\x82\xb0")), QStringLiteral("é?"));
    // Accented letters never vanish on the way to the printer.
    EXPECT_EQ(PrintSafeString::printSafeUnits(QStringLiteral("Café")), QByteArray("Caf\x82"));
}

// A right guillemet is kept by the folding but printed as a double quote, in a line and in a row.
TEST(PrintText, ThePrintedLineShowsARightGuillemetAsADoubleQuote)
{
    const QString text = QString::fromUtf8("«Chef» é");
    EXPECT_EQ(PrintText::safe(text), text);
    const PrintSafeGenerator gen = PrintText::newGenerator();
    const QByteArray line = gen.textSafe(text);
    EXPECT_TRUE(line.endsWith(QByteArray("\xae" "Chef\" \x82\n"))) << line.toHex().toStdString();
    const QByteArray row = gen.rowSafe({PosColumn{text, 12, PosAlign::left, false}});
    EXPECT_TRUE(row.contains(QByteArray("\xae" "Chef\" \x82"))) << row.toHex().toStdString();
    EXPECT_FALSE(row.contains('\xbb'));
}

}  // namespace
}  // namespace tabrune::kitchen
