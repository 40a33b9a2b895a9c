#include "core/settings/shared_pref.h"
#include "features/bill/bot_logo.h"
#include "support/async_helpers.h"
#include "support/scripted_http_server.h"
#include "support/temp_home.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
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

class BotLogoRefreshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BotLogo::setFolder(home.documents());
        BotLogo::resetForTests();
        SharedPref::unload();
        QCoro::waitFor(SharedPref::warmUp(QDir(home.config()).filePath(QStringLiteral("preferences.ini"))));
        // A 1000 x 200 logo, transparent with a black bar, as PNG.
        QImage logo(1000, 200, QImage::Format_ARGB32);
        logo.fill(Qt::transparent);
        for (int y = 50; y < 150; ++y)
            for (int x = 0; x < 500; ++x)
                logo.setPixel(x, y, qRgba(0, 0, 0, 255));
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
        server.on("GET", "/logo.png", test::ScriptedResponse::text(200, png, "image/png"));
        server.on("GET", "/other.png", test::ScriptedResponse::text(200, png, "image/png"));
        server.on("GET", "/text.png", test::ScriptedResponse::text(200, "not a picture"));
        server.on("GET", "/gone.png", test::ScriptedResponse::text(404, "missing"));
        server.on("GET", "/cut.png", test::ScriptedResponse::closed());
    }
    void TearDown() override
    {
        SharedPref::unload();
        BotLogo::setFolder({});
        BotLogo::resetForTests();
    }
    QString url(const char* path) const { return server.baseUrl() + QLatin1String(path); }
    QString storedUrl() { return QCoro::waitFor(SharedPref::getSharedData(SharedPref::botLogoUrl())).value; }
    int fetches(const QByteArray& path) const
    {
        int n = 0;
        for (const auto& r : server.requests())
            n += r.path == path ? 1 : 0;
        return n;
    }

    test::TempHome home;
    test::ScriptedHttpServer server;
    QByteArray png;
    bool online = true;
    // The direct link as the test chooses it (`online`).
    const BotLogo::DirectLink link = [this]() -> QCoro::Task<bool> { co_return online; };
    const kitchen::EscPosGenerator gen{};
};

TEST_F(BotLogoRefreshTest, DownloadsOncePreparesAndKeepsTheAddress)
{
    QCoro::waitFor(BotLogo::refresh(url("/logo.png"), link));
    ASSERT_TRUE(QFile::exists(BotLogo::file()));
    EXPECT_EQ(storedUrl(), url("/logo.png"));
    QImage stored;
    ASSERT_TRUE(stored.load(BotLogo::file(), "PNG"));
    EXPECT_EQ(stored.size(), QSize(384, 77));  // prepared before it was stored
    const QByteArray raster = BotLogo::rasterFor(gen);
    EXPECT_TRUE(raster.contains(QByteArray("\x1d\x76\x30\x00\x30\x00\x4d\x00", 8)));  // 48 bytes x 77 rows

    // The same address with the file there: nothing fetched again.
    QCoro::waitFor(BotLogo::refresh(url("/logo.png"), link));
    EXPECT_EQ(fetches("/logo.png"), 1);

    // The file gone: fetched again even though the address is the same.
    QFile::remove(BotLogo::file());
    QCoro::waitFor(BotLogo::refresh(url("/logo.png"), link));
    EXPECT_EQ(fetches("/logo.png"), 2);
    EXPECT_TRUE(QFile::exists(BotLogo::file()));
}

TEST_F(BotLogoRefreshTest, FailedDownloadsChangeNothing)
{
    QCoro::waitFor(BotLogo::refresh(url("/logo.png"), link));
    const QByteArray before = BotLogo::rasterFor(gen);
    ASSERT_FALSE(before.isEmpty());
    for (const char* path : {"/gone.png", "/text.png", "/cut.png"}) {
        QCoro::waitFor(BotLogo::refresh(url(path), link));
        EXPECT_EQ(storedUrl(), url("/logo.png")) << path;
        EXPECT_EQ(BotLogo::rasterFor(gen), before) << path;
    }
    online = false;
    QCoro::waitFor(BotLogo::refresh(url("/other.png"), link));
    EXPECT_EQ(fetches("/other.png"), 0);
    EXPECT_EQ(storedUrl(), url("/logo.png"));
}

TEST_F(BotLogoRefreshTest, AnEmptyAddressRemovesTheLogo)
{
    QCoro::waitFor(BotLogo::refresh(url("/logo.png"), link));
    ASSERT_FALSE(BotLogo::rasterFor(gen).isEmpty());
    QCoro::waitFor(BotLogo::refresh(QString(), link));
    EXPECT_FALSE(QFile::exists(BotLogo::file()));
    EXPECT_EQ(storedUrl(), QString());
    EXPECT_TRUE(BotLogo::rasterFor(gen).isEmpty());
}

TEST_F(BotLogoRefreshTest, ACallWhileOneRunsJoinsIt)
{
    server.on("GET", "/logo.png", test::ScriptedResponse::text(200, png, "image/png").after(0));
    const test::StartedVoid first = test::start(BotLogo::refresh(url("/logo.png"), link));
    const test::StartedVoid second = test::start(BotLogo::refresh(url("/other.png"), link));
    ASSERT_TRUE(test::waitUntil([&] { return first.done() && second.done(); }));
    EXPECT_EQ(fetches("/logo.png"), 1);
    EXPECT_EQ(fetches("/other.png"), 0);
    EXPECT_EQ(storedUrl(), url("/logo.png"));
}

}  // namespace
}  // namespace tabrune::testing
