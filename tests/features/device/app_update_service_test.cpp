/*
 * Checks how the published app version is fetched and read, and how the update dialog behaves when
 * an update is forced or optional. The fetch cases script one back-office answer, wait for
 * getApkVersion and compare both the parsed record and the version text. The dialog cases open the
 * dialog on a test screen, send it real key and mouse events, and flush before looking at what is
 * left open. The service is told whether an update is forced through a callback given to its
 * constructor.
 */
#include "core/network/network_fixture.h"
#include "shared/screen_fixture.h"

#include "features/device/app_update_service.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTest>

using namespace tabrune;
using Json = nlohmann::ordered_json;

namespace {

// Used both to script the answer and to find the recorded request, so the two cannot drift apart.
const QByteArray kVersionPath = "/guest/get-apk-version/PosApp";

class AppUpdateCheck : public NetworkFixture {};

// Whether the task ended with an exception (a blocking wait would not end then).
QCoro::Task<bool> throwsFrom(QCoro::Task<AppUpdateService::PublishedVersion> task)
{
    try {
        // Awaiting rethrows the task's exception in this coroutine, where the handler can turn it
        // into a plain bool.
        co_await std::move(task);
    } catch (const std::exception&) {
        co_return true;
    }
    co_return false;
}

TEST_F(AppUpdateCheck, ThePublishedRecordIsReadFromAnAnswerWithStatus200)
{
    backOffice.answer("GET", kVersionPath,
                      test::BackOfficeStandIn::envelope(Json{{"uuid", "v-1"}, {"settingKey", "POS_APP_VERSION"},
                                                             {"forceUpdate", true}, {"settingValue", 4.2}}));
    AppUpdateService service([] { return false; });
    const auto published = QCoro::waitFor(service.getApkVersion(nullptr));
    const auto& record = published.record;
    EXPECT_EQ(published.versionText, QStringLiteral("4.2"));
    EXPECT_EQ(record.uuid, QStringLiteral("v-1"));
    EXPECT_EQ(record.forceUpdate, true);
    EXPECT_EQ(record.settingValue, 4.2);
    // Sent without the API token: the header goes out, with nothing after its colon.
    const auto sent = backOffice.server().requestsTo("GET", kVersionPath).last();
    EXPECT_TRUE(sent.hasHeader("Authorization"));
    // An empty header value alone would not prove that the header was sent, which is why its
    // presence is checked first.
    EXPECT_TRUE(sent.header("Authorization").isEmpty());
}

// The two failures differ on purpose: a 500 gives an empty record with the text 0.0.0, while a
// successful answer whose data is an array throws.
TEST_F(AppUpdateCheck, AnotherStatusGivesAnEmptyRecordAndDataOfTheWrongShapeIsAnError)
{
    AppUpdateService service([] { return false; });
    backOffice.answer("GET", kVersionPath, test::BackOfficeStandIn::serverError(500, "down"));
    const auto empty = QCoro::waitFor(service.getApkVersion(nullptr));
    EXPECT_EQ(empty.record, records::device::ApkModel{});
    EXPECT_EQ(empty.versionText, QStringLiteral("0.0.0"));

    backOffice.answer("GET", kVersionPath, test::BackOfficeStandIn::envelope(Json::array({1, 2})));
    EXPECT_TRUE(QCoro::waitFor(throwsFrom(service.getApkVersion(nullptr))));
}

TEST_F(AppUpdateCheck, APublishedVersionSentAsTextKeepsItsText)
{
    struct Case {
        Json value;
        QString text;
        // Empty when the text is not a single number. 4.0.10 has none, while 4.10 reads as 4.1 and
        // loses its last zero, so the text has to be kept beside it.
        std::optional<double> number;
    };
    const std::vector<Case> cases = {
        {Json("4.0.10"), QStringLiteral("4.0.10"), std::nullopt},
        {Json("4.10"), QStringLiteral("4.10"), 4.1},
        {Json(5), QStringLiteral("5"), 5.0},
    };
    AppUpdateService service([] { return false; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        backOffice.answer("GET", kVersionPath,
                          test::BackOfficeStandIn::envelope(Json{{"uuid", "v-2"}, {"forceUpdate", false}, {"settingValue", c.value}}));
        const auto published = QCoro::waitFor(service.getApkVersion(nullptr));
        EXPECT_EQ(published.versionText, c.text);
        EXPECT_EQ(published.record.settingValue, c.number);
        EXPECT_EQ(published.record.uuid, QStringLiteral("v-2"));
    }
}

TEST(AppUpdateVersionText, ThePublishedValueKeepsItsText)
{
    EXPECT_EQ(AppUpdateService::versionText(Json("4.10")), QStringLiteral("4.10"));
    EXPECT_EQ(AppUpdateService::versionText(Json(4.2)), QStringLiteral("4.2"));
    // A null value falls back to 0.0.0, the same text that a failed fetch gives.
    EXPECT_EQ(AppUpdateService::versionText(Json()), QStringLiteral("0.0.0"));
}

class UpdateDialog : public test::ScreenFixture {
protected:
    // Escape stands for the back action. sendEvent delivers at once and does not take ownership,
    // so the event can live on the stack.
    void pressBack()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(topDialog(), &press);
        flush();
    }
    void tapOutside()
    {
        // A point near the dialog widget's top left corner counts as outside its visible panel.
        QTest::mouseClick(topDialog(), Qt::LeftButton, {}, QPoint(5, 5));
        flush();
    }
    // Looked up afresh on each call, because the label belongs to whichever dialog is on top. A
    // dialog must be open.
    QLabel* howTo() const { return topDialog()->findChild<QLabel*>(QStringLiteral("updateHowTo")); }
};

TEST_F(UpdateDialog, AForcedUpdateStaysAndSaysWhichVersionIsNeededAndWhatToDo)
{
    // The second callback supplies the version that the instructions name.
    AppUpdateService service([] { return true; }, [] { return QStringLiteral("4.11"); });
    service.showUpdateDialog(screen);
    ASSERT_NE(topDialog(), nullptr);
    EXPECT_EQ(button(QStringLiteral("Close")), nullptr);
    ASSERT_NE(button(QStringLiteral("Update")), nullptr);
    ASSERT_NE(howTo(), nullptr);
    EXPECT_TRUE(howTo()->isVisible());
    EXPECT_TRUE(howTo()->text().contains(QStringLiteral("version 4.11")));
    pressBack();
    ASSERT_NE(topDialog(), nullptr);
    tapOutside();
    ASSERT_NE(topDialog(), nullptr);
    // Even Update leaves a forced dialog open, so none of the ways tried here gets past it.
    QTest::mouseClick(button(QStringLiteral("Update")), Qt::LeftButton);
    flush();
    EXPECT_NE(topDialog(), nullptr);
}

TEST_F(UpdateDialog, AnUpdateThatIsNotForcedClosesWithCloseOrTheBackAction)
{
    bool forced = false;
    AppUpdateService service([&] { return forced; });
    service.showUpdateDialog(screen);
    ASSERT_NE(topDialog(), nullptr);
    // The instructions exist from the start but stay hidden until Update is pressed, unlike in the
    // forced dialog.
    EXPECT_FALSE(howTo()->isVisible());
    tapOutside();
    ASSERT_NE(topDialog(), nullptr);  // a tap outside never closes it
    QTest::mouseClick(button(QStringLiteral("Update")), Qt::LeftButton);
    flush();
    EXPECT_TRUE(howTo()->isVisible());  // what to do, since the till cannot install it itself
    QTest::mouseClick(button(QStringLiteral("Close")), Qt::LeftButton);
    flush();
    EXPECT_EQ(topDialog(), nullptr);

    // The first dialog is gone, so a new one is opened to try the back action on its own.
    service.showUpdateDialog(screen);
    pressBack();
    EXPECT_EQ(topDialog(), nullptr);
}

}  // namespace
