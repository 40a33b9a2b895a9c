/*
 * Pins the edge cases of the Utils money and text helpers, mainly with tables of inputs and
 * expected results. The random source, the host lookup and the clock behind the snack bar are
 * replaced by test doubles where an exact result is expected. The random source is set for the
 * whole process, so it must be put back before its double goes out of scope. Email validation
 * shows its message on a screen and therefore runs on the screen fixture.
 */
#include "shared/format/format_utils.h"

#include "../screen_fixture.h"
#include "support/host_table.h"

#include "shared/ui/toasts.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace tabrune;
using tabrune::records::Json;

namespace {

// One row: the amount in major units, how many minor units make one of them, and the whole number
// of minor units expected.
struct PaisaCase {
    qint64 subdivision;
    double amount;
    qint64 expected;
};

class ConvertToPaisa : public ::testing::TestWithParam<PaisaCase> {};

TEST_P(ConvertToPaisa, RoundsTheDoubleProductHalfAwayFromZero)
{
    const PaisaCase c = GetParam();
    // The product is rounded as the double it really is, not first repaired to the nearest
    // decimal: 1.005 x 100 falls just below 100.5 and gives 100, while 12.345 x 100 lands on
    // 1234.5 and gives 1235.
    EXPECT_EQ(Utils::convertToPaisa(c.subdivision, c.amount), c.expected) << c.amount << " x " << c.subdivision;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// NaN, infinities and products too wide for qint64 must give 0, because casting such a double to
// an integer is undefined in C++. 1e17 x 100 is 1e19, above the limit of about 9.22e18.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertToPaisa,
    ::testing::Values(PaisaCase{100, 12.345, 1235},   // product exactly 1234.5
                      PaisaCase{100, 1.005, 100},     // product 100.49999999999999
                      PaisaCase{100, 19.99, 1999},    // product 1998.9999999999998
                      PaisaCase{100, 0.005, 1}, PaisaCase{100, -0.005, -1}, PaisaCase{100, -12.345, -1235},
                      PaisaCase{100, 0.0, 0}, PaisaCase{100, -0.0, 0}, PaisaCase{100, kNaN, 0},
                      PaisaCase{100, kInf, 0}, PaisaCase{100, -kInf, 0},
                      PaisaCase{0, 1.23, 123}, PaisaCase{-5, 1.23, 123},  // no subdivision: cents
                      PaisaCase{1000, 1.2345, 1235},                       // three decimals
                      PaisaCase{1, 2.5, 3}, PaisaCase{1, -2.5, -3},
                      PaisaCase{100, 1e300, 0}, PaisaCase{100, 1e17, 0},  // no whole number that wide
                      
                      PaisaCase{100, 5e-324, 0}));

struct AddressCase {
    std::optional<QString> l1, l2, l3, post;
    QString expected;
};

TEST(FormatDeliveryAddress, KeepsTrimmedPartsThatAreNotNull)
{
    // Parts are trimmed before they are judged, so " Null " and "  " drop out without leaving a
    // stray comma. Only a part that is the word null as a whole goes; "nullable road" stays. Under
    // == a null QString equals an empty one, so these rows don't tell the two apart.
    const AddressCase cases[] = {
        {QStringLiteral("12 High St "), std::nullopt, QStringLiteral("null"), QStringLiteral("AB1 2CD"),
         QStringLiteral("12 High St, AB1 2CD")},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, QString()},
        {QStringLiteral("NULL"), QStringLiteral(" Null "), QStringLiteral("  "), QStringLiteral(""), QString()},
        {QStringLiteral("Flat 2"), QStringLiteral("Rose Court"), QStringLiteral("Leeds"), QStringLiteral("LS1"),
         QStringLiteral("Flat 2, Rose Court, Leeds, LS1")},
        {QStringLiteral("nullable road"), std::nullopt, std::nullopt, QStringLiteral("9"),
         QStringLiteral("nullable road, 9")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utils::formatDeliveryAddress(c.l1, c.l2, c.l3, c.post), c.expected);
}

TEST(FormatDeliveryAddress, ReadsAMapInTheTextFormOfItsValues)
{
    // Any JSON that is not an object, including an array, a bare string and null, gives an empty
    // address instead of an exception.
    EXPECT_EQ(Utils::formatDeliveryAddressFrom(Json::array({"a", "b"})), QString());
    EXPECT_EQ(Utils::formatDeliveryAddressFrom(Json("12 High St")), QString());
    EXPECT_EQ(Utils::formatDeliveryAddressFrom(Json()), QString());
    // The number 560001 must be read as text; asking nlohmann for a string there would throw. The
    // null and the empty line vanish as they do in the separate arguments.
    const Json map = Json::parse(R"({"addressLine1":"4 Mill Lane","addressLine2":null,"addressLine3":"",
                                     "pinCode":560001})");
    EXPECT_EQ(Utils::formatDeliveryAddressFrom(map), QStringLiteral("4 Mill Lane, 560001"));
    EXPECT_EQ(Utils::formatDeliveryAddressFrom(Json::object()), QString());
}

TEST(Shortening, CountsUtf16UnitsAndCutsAtTheLimits)
{
    // Thirty units are still allowed. The 31st causes a cut to 30 plus three dots, hence the size
    // of 33: the result may be longer than the limit.
    const QString thirty(30, QLatin1Char('x'));
    EXPECT_EQ(Utils::truncateText(thirty), thirty);
    const QString cut = Utils::truncateText(thirty + QStringLiteral("y"));
    EXPECT_EQ(cut.size(), 33);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("...")));
    EXPECT_EQ(Utils::truncateText(QString()), QString());

    // The limit here is 8 units and the mark has two dots, so a nine-unit name grows to ten.
    EXPECT_EQ(Utils::shortDeviceName(QStringLiteral("Till-One")), QStringLiteral("Till-One"));
    EXPECT_EQ(Utils::shortDeviceName(QStringLiteral("Till-One2")), QStringLiteral("Till-One.."));
    EXPECT_EQ(Utils::shortDeviceName(QString()), QString());
}

TEST(ReplaceSuperscript, ReplacesThThenTheLoneLetters)
{
    // The pair has to be replaced before the single letters. A lone raised t or h still becomes a
    // plain letter, while other superscripts such as the raised 2 and s are left alone.
    EXPECT_EQ(Utils::replaceSuperscript(QStringLiteral("5\u1D57\u02B0 May")), QStringLiteral("5th May"));
    EXPECT_EQ(Utils::replaceSuperscript(QStringLiteral("1\u1D57 \u02B0")), QStringLiteral("1t h"));
    EXPECT_EQ(Utils::replaceSuperscript(QStringLiteral("x\u00B2 \u02E2")), QStringLiteral("x\u00B2 \u02E2"));
}

TEST(GenerateRandomHex, GivesTwentyFourLowerCaseDigitsFromTheRandomSource)
{
    // Each digit is the random fraction scaled to sixteen values: 0.5 x 16 is 8, and 0.99 x 16 is
    // 15.84, cut down to 15, which is f.
    test::FixedRandom fixed(0.5);
    RandomSource::setInstance(&fixed);
    EXPECT_EQ(Utils::generateRandomHex(), QString(24, QLatin1Char('8')));
    fixed.set(0.99);
    EXPECT_EQ(Utils::generateRandomHex(), QString(24, QLatin1Char('f')));
    // The double lives on this test's stack, so it is taken out before the checks below, which
    // need digits that really vary.
    RandomSource::setInstance(nullptr);
    const QRegularExpression shape(QStringLiteral("^[0-9a-f]{24}$"));
    EXPECT_TRUE(shape.match(Utils::generateRandomHex()).hasMatch());
    EXPECT_NE(Utils::generateRandomHex(), Utils::generateRandomHex());
}

TEST(IsValidEmail1, AnAddressPassesOnlyWhenItsDomainResolves)
{
    test::HostTable names;
    // Only these two names resolve. A well-formed address at any other domain must fail on the
    // lookup, not on its shape.
    names.resolve(QStringLiteral("example.com"), QStringLiteral("127.0.0.1"));
    names.resolve(QStringLiteral("mail.example.co.uk"), QStringLiteral("::1"));
    const std::pair<const char*, bool> cases[] = {
        {"user@example.com", true},
        {"first.last+tag@mail.example.co.uk", true},
        {"user@nowhere-at-all.invalid", false},  // the domain does not resolve
        {"user@example.c", false},                // a one-letter top-level domain
        {"user@@example.com", false},
        {"user@example", false},
        {" user@example.com", false},
        {"user@example.com ", false},
        {"", false},
    };
    // Waiting for each task before starting the next keeps the lookups in table order, which the
    // list of asked names below relies on.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(QCoro::waitFor(Utils::isValidEmail1(QString::fromUtf8(text))), expected) << text;
    // Only well-formed addresses are looked up, each by its domain.
    EXPECT_EQ(names.asked(), (QStringList{QStringLiteral("example.com"), QStringLiteral("mail.example.co.uk"),
                                          QStringLiteral("nowhere-at-all.invalid")}));
}

TEST(AmountText, NeverShowsNanAndRoundsTheShortestDecimal)
{
    // Unlike convertToPaisa, this rounds the decimal as written: -1.005 is stored slightly nearer
    // to zero than that, yet gives -1.01 and not -1.00.
    EXPECT_EQ(Utils::amountText(12.345), QStringLiteral("12.35"));
    EXPECT_EQ(Utils::amountText(-1.005), QStringLiteral("-1.01"));
    EXPECT_EQ(Utils::amountText(0), QStringLiteral("0.00"));
    EXPECT_EQ(Utils::amountText(kNaN), QStringLiteral("0.00"));
    EXPECT_EQ(Utils::amountText(kInf), QStringLiteral("0.00"));
    EXPECT_EQ(Utils::amountText(-kInf), QStringLiteral("0.00"));
    // 1e20 does not fit in 64 bits, so the text can't be made by way of a qint64 count of cents.
    EXPECT_EQ(Utils::amountText(1e20), QStringLiteral("100000000000000000000.00"));
}

TEST(FormatEpochMsText, FormatsDigitsAndLeavesEverythingElseUnchanged)
{
    const qint64 ms = 1'767'260'220'000;
    // The expected text is built in the machine's own time zone, so the test holds wherever it
    // runs.
    const QString expected =
        QLocale::c().toString(QDateTime::fromMSecsSinceEpoch(ms).toLocalTime(), QStringLiteral("dd MMM yyyy, hh:mmAP"));
    EXPECT_EQ(Utils::formatEpochMsText(QString::number(ms), QStringLiteral("dd MMM yyyy, hh:mmAP")), expected);
    // Only plain digits in a sensible range are formatted. The row of nines fits in a qint64 but
    // lies millions of years ahead, the last text overflows, and "1e12" is a number yet not all
    // digits.
    for (const char* text : {"", "abc", "12.5", "Friday 01 Jan 2026, 09:23AM", "99999999999999999", "1e12",
                             "123456789012345678901234"})
        EXPECT_EQ(Utils::formatEpochMsText(QString::fromLatin1(text), QStringLiteral("dd MMM yyyy")),
                  QString::fromLatin1(text));
}

class EmailValidation : public test::ScreenFixture {};

TEST_F(EmailValidation, ABlankTextShowsTheSnackBarAndAnAddressBeginningPasses)
{
    EXPECT_FALSE(Utils::emailValidation(QStringLiteral("   "), screen));
    EXPECT_EQ(ToastHost::visibleSnackBars(screen), QStringList{QStringLiteral("Please fill all the details")});
    // The message goes by the manual clock, not by real waiting. It has to be gone here, or the
    // last check of this test would find it.
    clock.advance(1000);
    EXPECT_TRUE(ToastHost::visibleSnackBars(screen).isEmpty());

    // The pattern is tied to the start of the text but not to its end: trailing words pass,
    // whereas a leading space fails.
    EXPECT_TRUE(Utils::emailValidation(QStringLiteral("anna.b@shop.com and more"), screen));
    EXPECT_TRUE(Utils::emailValidation(QStringLiteral("a+b/c@x1.io"), screen));
    EXPECT_FALSE(Utils::emailValidation(QStringLiteral("no-at-sign.com"), screen));
    EXPECT_FALSE(Utils::emailValidation(QStringLiteral(" lead@space.com"), screen));
    EXPECT_TRUE(ToastHost::visibleSnackBars(screen).isEmpty());  // a false answer shows nothing
}

}  // namespace
