#include "features/bill/bot_logo.h"
#include "support/temp_home.h"

#include <QImage>

#include <gtest/gtest.h>

namespace tabrune::testing {
namespace {

using namespace bill;

TEST(BotLogo, PreparedSizesFitTheRasterLimits)
{
    struct Case {
        int w, h, tw, th;
    };
    for (const Case& c : std::vector<Case>{{1000, 200, 384, 77}, {100, 50, 320, 160}, {2000, 100, 384, 19}, {3, 3000, 8, 160}}) {
        QImage source(c.w, c.h, QImage::Format_ARGB32);
        source.fill(Qt::transparent);
        const QImage ready = BotLogo::printReady(source);
        EXPECT_EQ(ready.width(), c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(ready.height(), c.th) << c.w << "x" << c.h;
        EXPECT_EQ(ready.format(), QImage::Format_Grayscale8);
        // Transparent parts become white paper.
        EXPECT_EQ(qGray(ready.pixel(0, 0)), 255);
    }
}

TEST(BotLogo, TheStoredLogoPrintsAsACentredRasterOnce)
{
    test::TempHome home;
    BotLogo::setFolder(home.documents());
    BotLogo::resetForTests();
    const kitchen::EscPosGenerator gen;
    EXPECT_TRUE(BotLogo::rasterFor(gen).isEmpty());  // no file: no logo, and none is cached

    // A 16 x 2 logo: the left half black.
    QImage logo(16, 2, QImage::Format_Grayscale8);
    logo.fill(255);
    for (int y = 0; y < 2; ++y)
        std::fill(logo.scanLine(y), logo.scanLine(y) + 8, uchar(0));
    BotLogo::resetForTests();
    ASSERT_TRUE(BotLogo::store(logo));
    BotLogo::resetForTests();  // read back from the file
    const QByteArray raster = BotLogo::rasterFor(gen);
    const QByteArray image("\x1d\x76\x30\x00\x02\x00\x02\x00\xff\x00\xff\x00\n", 13);
    EXPECT_TRUE(raster.endsWith(image));
    EXPECT_TRUE(raster.startsWith(gen.styles(kitchen::PosStyles{false, false, false, kitchen::PosAlign::center})));
    BotLogo::setFolder({});
    BotLogo::resetForTests();
}

TEST(BotLogo, TheAddressComesFromThePrinterSetup)
{
    using J = nlohmann::ordered_json;
    EXPECT_EQ(BotLogo::urlFrom(J::parse(R"({"printerSetup":{"restaurantLogo":" https://x/logo.png "}})")),
              "https://x/logo.png");
    EXPECT_EQ(BotLogo::urlFrom(J::parse(R"({"printerSetup":null})")), "");
    EXPECT_EQ(BotLogo::urlFrom(J::parse(R"([1])")), "");
}

}  // namespace
}  // namespace tabrune::testing
