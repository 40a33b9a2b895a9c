/*
 * Feeds sample log text to PaymentLogRedactor::redact() and compares the whole returned string, so
 * spacing and untouched text count as much as the masked parts. Credentials become a fixed marker,
 * card numbers keep their last four digits, images and signatures shrink to a size note, and long
 * text is cut with a note of what was left out. The calls go straight to the static function,
 * without a fixture or a database.
 */
#include "features/card_payment_log/payment_log_redactor.h"

#include <gtest/gtest.h>

namespace tabrune::paymentlog {
namespace {

struct Case {
    const char* name;
    QString input;
    QString expected;
};

// Digit runs are masked from 14 to 19 digits, so runs of 13 and 20 stay whole. A 14-digit run
// turns into ten asterisks and its last four digits, even with letters directly on both sides.
TEST(PaymentLogRedactorTest, MasksCredentialsImagesAndCardNumbers)
{
    const QString logo5000(5000, QLatin1Char('A'));
    const std::vector<Case> cases = {
        {"empty", QString(), QString()},
        {"16-digit card", "PAN 4111111111111111 ok", "PAN ************1111 ok"},
        {"13 digits kept", "ref 1234567890123", "ref 1234567890123"},
        {"20 digits kept", "ref 12345678901234567890", "ref 12345678901234567890"},
        {"14 and 19 digits", "a12345678901234b 1234567890123456789", "a**********1234b ***************6789"},
        {"user attribute in single quotes", "<Scr user = 'ACME_dev' key=\"abc\">",
         "<Scr user='***REDACTED***' key=\"***REDACTED***\">"},
        {"attribute across lines", "password=\"a\nb\" next", "password=\"***REDACTED***\" next"},
        {"not a word boundary", "mykey='x'", "mykey='x'"},
        {"JSON password any case", R"({"Password" :  "hunter2", "name": "Bo"})",
         R"({"Password": "***REDACTED***", "name": "Bo"})"},
        {"JSON escaped quote in value", R"({"apiKey":"a\"b","x":"y"})", R"({"apiKey": "***REDACTED***","x":"y"})"},
        {"XML key element", "<Scr><Key>secret</Key><Station>1</Station></Scr>",
         "<Scr><Key>***REDACTED***</Key><Station>1</Station></Scr>"},
        {"XML element names are case-sensitive against the list, compared lower-cased",
         "<WindcaveKey>k</WindcaveKey>", "<WindcaveKey>***REDACTED***</WindcaveKey>"},
        {"JSON receipt logo", QStringLiteral("{\"ReceiptLogo\": \"%1\"}").arg(logo5000),
         "{\"ReceiptLogo\": \"[5000 bytes omitted]\"}"},
        {"XML signature", "<Signature>AAAA</Signature>", "<Signature>[4 bytes omitted]</Signature>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaymentLogRedactor::redact(c.input), c.expected) << c.name;
}

// The search must go down into nested elements and past a sibling: the Password sits in a second
// child, after Mid has closed.
TEST(PaymentLogRedactorTest, SecretsInsideOtherElementsAreFound)
{
    EXPECT_EQ(PaymentLogRedactor::redact("<Outer><Mid a><Key>k</Key></Mid><In><Password>p</Password></In></Outer>"),
              "<Outer><Mid a><Key>***REDACTED***</Key></Mid><In><Password>***REDACTED***</Password></In></Outer>");
    EXPECT_EQ(PaymentLogRedactor::redact("<Tx><Signature>ABC</Signature></Tx>"), "<Tx><Signature>[3 bytes omitted]</Signature></Tx>");
}

TEST(PaymentLogRedactorTest, CutsAt8000Characters)
{
    const QString exact(8000, QLatin1Char('x'));
    EXPECT_EQ(PaymentLogRedactor::redact(exact), exact);
    // One character over the limit: the first 8000 are kept and the note is added after them, so
    // the result is longer than 8000.
    const QString longer(8001, QLatin1Char('x'));
    EXPECT_EQ(PaymentLogRedactor::redact(longer), exact + QStringLiteral("\n…[truncated, 1 chars omitted]"));
}

}  // namespace
}  // namespace tabrune::paymentlog
