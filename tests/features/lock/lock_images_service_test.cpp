/*
 * Runs the lock card service against a scripted back office and a real pictures folder. A load
 * publishes the cards stored on the till and fetches the whole set again when a picture is missing
 * on disk; the sink records the published cards and the loading states. The tests remove files or
 * change the scripted answers between two loads and then compare paths, requests and stored rows.
 * Loading has to end in the failing cases as well as in the good one.
 */
#include "data/data_fixture.h"

#include "data/repositories/customer_store.h"
#include "features/lock/lock_images_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace tabrune;
using Json = nlohmann::ordered_json;

namespace {

// The path is used both to script the answer and to count the requests, so the two cannot drift
// apart.
const QByteArray kCardSetPath = "/pos/v1/restaurant-employee/profile/get-lock-code-character-set";

class LockImagesServiceTest : public DataFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the database, the sign-in and the back office used
        // below belong to it.
        DataFixture::SetUp();
        emptyDatabase();
        signIn();
        // Pictures left by an earlier test would otherwise count as already on disk.
        QDir(LockImagesService::imagesFolder()).removeRecursively();
        RandomSource::setInstance(nullptr);  // real file-name suffixes
        // The body of an answer contains the picture's own path, so a test can tell from a stored
        // file which download it came from.
        for (const char* name : {"/pics/one.png", "/pics/two.png", "/pics/ten.jpg", "/pics/tabrunePos.db"})
            backOffice.server().on("GET", name, test::ScriptedResponse::text(200, QByteArray("picture ") + name, "image/png"));
        // The sink replaces the shown cards on a publish but appends the loading states, so the
        // tests can check the last state.
        service = std::make_unique<LockImagesService>(LockImagesService::Sink{
            [this](LockImagesService::Cards cards) {
                shown = cards;
                ++published;
            },
            [this](bool loading) { loadingStates << loading; }});
    }
    void TearDown() override
    {
        // The service goes before the base fixture is taken down, since its callbacks write to
        // this object.
        service.reset();
        DataFixture::TearDown();
    }

    Json card(int id, const char* seq, const QString& url)
    {
        return Json{{"lockId", id}, {"characterSeq", seq}, {"characterImageUrl", url.toStdString()}};
    }
    void answerCardSet()
    {
        // The third card's picture is named like a database file, to prove that the name in the
        // address never decides where a download is stored.
        Json set = Json::array({card(11, "1", url("/pics/one.png")), card(12, "2", url("/pics/two.png")),
                                card(13, "10", url("/pics/tabrunePos.db"))});
        backOffice.answer("GET", kCardSetPath, test::BackOfficeStandIn::envelope(set));
    }
    // Waits until the load has finished, so the results can be read on the next line.
    void load() { QCoro::waitFor(service->getEmployeeLockImagesListInLocal()); }
    QStringList seqs() const
    {
        QStringList out;
        for (const auto& c : shown)
            out << c.characterSeq.value_or(QString());
        return out;
    }
    QStringList paths() const
    {
        QStringList out;
        for (const auto& c : shown)
            out << c.characterImageUrl.value_or(QString());
        return out;
    }
    // Counts picture downloads only; the request for the card set itself is left out.
    int pictureRequests() const
    {
        int n = 0;
        for (const auto& r : backOffice.requests())
            n += r.path.startsWith("/pics/") ? 1 : 0;
        return n;
    }

    std::unique_ptr<LockImagesService> service;
    LockImagesService::Cards shown;
    int published = 0;
    QList<bool> loadingStates;
};

TEST_F(LockImagesServiceTest, AFreshSetIsStoredUnderGeneratedNamesInsideTheImagesFolder)
{
    answerCardSet();
    load();
    EXPECT_EQ(backOffice.count("GET", kCardSetPath), 1);
    // The card values are texts, so 10 comes before 2. The tests that use a position rely on this
    // order: 0 is card 1, 1 is card 10 and 2 is card 2.
    EXPECT_EQ(seqs(), (QStringList{"1", "10", "2"}));  // ordered as text
    const QString folder = QFileInfo(LockImagesService::imagesFolder()).canonicalFilePath();
    for (const QString& path : paths()) {
        const QFileInfo file(path);
        ASSERT_TRUE(file.exists()) << path.toStdString();
        EXPECT_EQ(file.canonicalPath(), folder);
        EXPECT_TRUE(file.fileName().startsWith(QLatin1String("lock_"))) << path.toStdString();
        EXPECT_EQ(file.fileName().size(), 5 + 16 + 4) << path.toStdString();  // lock_ + 16 + ".png"/".img"
    }
    // The picture named after the database went under a generated name, not over the database.
    const QString dbPicture = paths().at(1);
    // The ending .db is not kept and becomes .img.
    EXPECT_TRUE(dbPicture.endsWith(QLatin1String(".img")));
    QFile stored(dbPicture);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), QByteArray("picture /pics/tabrunePos.db"));
    ASSERT_FALSE(loadingStates.isEmpty());
    EXPECT_FALSE(loadingStates.last());
}

TEST_F(LockImagesServiceTest, WithEveryPictureOnDiskOpeningMakesNoRequest)
{
    answerCardSet();
    load();
    // The records of the first load are cleared so that the check below sees only the second one.
    backOffice.server().clearRecords();
    const QStringList before = paths();
    load();
    EXPECT_TRUE(backOffice.requests().isEmpty());
    EXPECT_EQ(paths(), before);
}

TEST_F(LockImagesServiceTest, AMissingPictureDownloadsTheWholeSetOnceAndDropsTheOldFiles)
{
    answerCardSet();
    load();
    const QStringList before = paths();
    ASSERT_TRUE(QFile::remove(before.at(0)));
    backOffice.server().clearRecords();
    load();
    EXPECT_EQ(backOffice.count("GET", kCardSetPath), 1);
    // One missing file renews all three pictures, including the two that were still on disk.
    EXPECT_EQ(pictureRequests(), 3);
    const QStringList after = paths();
    ASSERT_EQ(after.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // A renewed picture gets a new name even when its content is the same, so a path kept from
        // before the reload is no longer valid.
        EXPECT_NE(after.at(i), before.at(i));
        EXPECT_TRUE(QFile::exists(after.at(i)));
        EXPECT_FALSE(QFile::exists(before.at(i)));  // earlier card pictures are cleaned up
    }
}

TEST_F(LockImagesServiceTest, APictureThatFailsKeepsItsEarlierFileOrItsAddressAndIsNotFetchedAgainAndAgain)
{
    answerCardSet();
    load();
    const QStringList before = paths();
    // "2" now fails; "1" is missing on disk and fails as well.
    backOffice.server().on("GET", "/pics/two.png", test::ScriptedResponse::text(404, "gone"));
    backOffice.server().on("GET", "/pics/one.png", test::ScriptedResponse::text(503, "busy"));
    ASSERT_TRUE(QFile::remove(before.at(0)));
    backOffice.server().clearRecords();
    load();
    EXPECT_EQ(backOffice.count("GET", kCardSetPath), 1);  // the read-back does not download again
    // A 503 may pass, so the picture is asked for up to the limit of tries; the 404 below counts
    // as final after one.
    EXPECT_EQ(backOffice.server().count("GET", "/pics/one.png"), LockImagesService::kPictureTries);
    EXPECT_EQ(backOffice.server().count("GET", "/pics/two.png"), 1);  // a 404 is not retried
    ASSERT_EQ(seqs(), (QStringList{"1", "10", "2"}));
    // The card is kept with its web address in the picture field, so a reader of that field must
    // expect either a local path or an address.
    EXPECT_EQ(paths().at(0), url("/pics/one.png"));  // no earlier file: keeps its address
    // Cleaning up old files must leave out this one, because its new download failed and the card
    // still points to it.
    EXPECT_EQ(paths().at(2), before.at(2));          // earlier file kept
    EXPECT_TRUE(QFile::exists(before.at(2)));
    EXPECT_FALSE(loadingStates.last());
}

TEST_F(LockImagesServiceTest, OfflineTheStoredCardsStayAndNothingIsFetched)
{
    answerCardSet();
    load();
    // The missing file would normally start a download, so the empty request list below is due to
    // being offline.
    ASSERT_TRUE(QFile::remove(paths().at(0)));
    registerGate()->manualOnline.set(false);
    backOffice.server().clearRecords();
    load();
    EXPECT_TRUE(backOffice.requests().isEmpty());
    // A card whose picture is gone is still shown; being offline does not shorten the list.
    EXPECT_EQ(seqs(), (QStringList{"1", "10", "2"}));
    EXPECT_FALSE(loadingStates.last());
    // The download call checks the connection by itself, not only through the load.
    EXPECT_EQ(QCoro::waitFor(LockImagesService::downloadImage(url("/pics/one.png"))), std::nullopt);
    EXPECT_TRUE(backOffice.requests().isEmpty());
}

TEST_F(LockImagesServiceTest, NoCardSetFromTheBackOfficeKeepsTheStoredTableAndEndsLoading)
{
    backOffice.answer("GET", kCardSetPath, test::BackOfficeStandIn::envelope(Json(""), 0));
    load();
    // With nothing stored and nothing delivered the list is empty, and loading must still end so
    // the screen does not wait forever.
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(loadingStates.last());

    answerCardSet();
    load();
    ASSERT_EQ(shown.size(), 3);
    ASSERT_TRUE(QFile::remove(paths().at(0)));
    backOffice.answer("GET", kCardSetPath, test::BackOfficeStandIn::envelope(Json(), 1, "No cards"));
    load();
    EXPECT_EQ(shown.size(), 3);
    // Reads the table directly, since the published list could still be right after the stored
    // rows were lost.
    auto stored = QCoro::waitFor(data::CustomerStore(DatabaseHelper::instance()).getEmployeeLockImages());
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored->size(), 3u);
}

TEST_F(LockImagesServiceTest, OnlyWebAddressesAreFetched)
{
    // Other schemes, plain text and an empty address give no result instead of an error.
    for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/x.png", "not an address", ""})
        EXPECT_EQ(QCoro::waitFor(LockImagesService::downloadImage(QString::fromLatin1(address))), std::nullopt)
            << address;
    const auto saved = QCoro::waitFor(LockImagesService::downloadImage(url("/pics/ten.jpg")));
    ASSERT_TRUE(saved);
    // A single download uses the prefix img_ where the card set uses lock_, and a .jpg ending is
    // kept.
    EXPECT_TRUE(QFileInfo(*saved).fileName().startsWith(QLatin1String("img_")));
    EXPECT_TRUE(saved->endsWith(QLatin1String(".jpg")));
}

TEST_F(LockImagesServiceTest, NothingIsAskedWhileTheTillIsNotSignedInToTheAccount)
{
    answerCardSet();
    // The token is taken away after the answer was scripted, so the missing sign-in alone explains
    // why no request is made.
    QCoro::waitFor(Session::instance().setAuthToken({}));
    backOffice.server().clearRecords();
    load();
    EXPECT_TRUE(backOffice.requests().isEmpty());
    EXPECT_FALSE(loadingStates.last());
}

TEST(LockImagesRandomTest, GeneratedNamesUseLowercaseLettersAndDigits)
{
    const QString name = LockImagesService::generateRandomString(64);
    EXPECT_EQ(name.size(), 64);
    // Only these characters are allowed, so a generated name needs no escaping in a path.
    for (QChar c : name)
        EXPECT_TRUE((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')));
}

}  // namespace
