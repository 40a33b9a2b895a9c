#include "features/auth/auth_fixture.h"

#include "core/navigation/route_names.h"
#include "core/network/networking_manager.h"
#include "features/auth/auth_screens.h"
#include "features/auth/auth_widgets.h"
#include "features/auth/brand_code_screen.h"
#include "features/auth/brand_pictures.h"
#include "support/report_capture.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

using namespace tabrune;
using Json = nlohmann::ordered_json;
using test::BackOfficeStandIn;

namespace {

// Encodes a real 8 by 8 image in memory, so no picture file has to lie beside the tests. The
// buffer writes straight into the returned array and must be open before the image is saved to it.
QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class BrandCodeTest : public AuthFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it opens the window and creates the navigator that
        // open() pushes onto.
        AuthFixture::SetUp();
        registerAuthScreens(AuthServices{&test::logins()});
        // Pictures of an earlier test would otherwise still lie here; after this, a file found in
        // the folder was written by the running test.
        QDir(BrandPictures::folder()).removeRecursively();
    }
    BrandCodeScreen* open(bool phone = false)
    {
        auto* screen = new BrandCodeScreen(controller(), phone);
        // The object name is passed as the route name too. topName() reads the object name back,
        // which is why the tests can compare it with the routes constants.
        navigator->push(screen, screen->objectName());
        QApplication::processEvents();
        return screen;
    }
    QString url(const char* path) const { return backOffice.baseUrl() + QLatin1String(path); }
    // Builds the lookup's payload. Keys in extra replace those of the same name or are added
    // behind them, so one iconImageUrl gives the three basic keys plus that one.
    Json brand(Json extra = Json::object())
    {
        Json b = {{"uuid", "brand-7"}, {"brandCode", "KEL01"}, {"brandTitle", "Kelvor"}};
        for (auto& [k, v] : extra.items())
            b[k] = v;
        return b;
    }
};

}  // namespace

TEST_F(BrandCodeTest, TheCodeIsTypedInUpperCaseWithoutSpaces)
{
    BrandCodeScreen* s = open();
    QLineEdit* field = s->codeField()->field();
    // Two ways of entry are covered: single key presses turn "ke l" into "KEL", then one inserted
    // piece of text, as a paste would bring, adds "01" without its spaces and tab.
    QTest::keyClicks(field, QStringLiteral("ke l"));
    field->insert(QStringLiteral(" 0 1\t"));
    EXPECT_EQ(field->text(), QStringLiteral("KEL01"));
    EXPECT_EQ(s->codeField()->error(), QString());
    // Emptying the field is enough to raise the error; no lookup is needed for it.
    field->clear();
    EXPECT_EQ(s->codeField()->error(), QStringLiteral("Please enter a valid Brand Code"));
}

TEST_F(BrandCodeTest, AnAcceptedCodeStoresTheBrandAndItsPicturesAndOpensTheLogin)
{
    // Each picture address takes another way through the download: the first is served, the second
    // answers 404 and the third consists of two blanks.
    backOffice.answer("GET", "/img/brand.png", test::ScriptedResponse::text(200, pngBytes(), "image/png"));
    backOffice.answer("GET", "/img/logo.png", test::ScriptedResponse::text(404, "missing"));
    QCoro::waitFor(Session::instance().setBrandLogo(QStringLiteral("File: '/old/logo.png'")));
    const Json answer = brand(Json{{"iconImageUrl", url("/img/brand.png").toStdString()},
                                   {"iconLogoUrl", url("/img/logo.png").toStdString()},
                                   {"iconWelcomeImageUrl", "  "}});
    backOffice.answer("GET", "/auth/brand-detail-by-brand-code/KEL01", BackOfficeStandIn::envelope(answer, 0, "Found"));

    BrandCodeScreen* s = open();
    // Typed in lower case while the scripted address ends in KEL01, so the lookup finds its answer
    // only if it uses the converted text.
    s->codeField()->field()->insert(QStringLiteral("kel01"));
    QCoro::waitFor(s->callBrand());

    const Session& session = Session::instance();
    EXPECT_EQ(session.brandCodeValue, QStringLiteral("KEL01"));
    EXPECT_EQ(session.brandUuid, QStringLiteral("brand-7"));
    EXPECT_EQ(session.brandName, QStringLiteral("Kelvor"));
    EXPECT_TRUE(session.brandCodeSet);
    // The picture lands in the till's images folder under a made-up name.
    const QString image = BrandPictures::cleanPath(session.brandImg);
    EXPECT_TRUE(session.brandImg.startsWith(QStringLiteral("File: '")));
    // Both sides are made absolute, so the comparison does not depend on how the folder's path is
    // written.
    EXPECT_EQ(QFileInfo(image).absolutePath(), QFileInfo(BrandPictures::folder()).absoluteFilePath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^brand_[a-z0-9]{6}\\.png$")).match(QFileInfo(image).fileName()).hasMatch());
    EXPECT_TRUE(QFileInfo::exists(image));
    // The missing logo keeps the one stored before; the blank welcome picture is not fetched.
    EXPECT_EQ(session.brandLogo, QStringLiteral("File: '/old/logo.png'"));
    // One request shows that the logo was really asked for: the old value was kept because of the
    // 404, not because the download was skipped.
    EXPECT_EQ(backOffice.count("GET", "/img/logo.png"), 1);
    EXPECT_EQ(controller().brandName.get(), QStringLiteral("Kelvor"));
    EXPECT_EQ(topName(), routes::login);
}

TEST_F(BrandCodeTest, APhoneAcceptanceOpensThePhoneLogin)
{
    backOffice.answer("GET", "/auth/brand-detail-by-brand-code/KEL01", BackOfficeStandIn::envelope(brand()));
    // The brand answer has no picture addresses here, so the phone flag alone accounts for the
    // other login route.
    BrandCodeScreen* s = open(true);
    s->codeField()->field()->insert(QStringLiteral("KEL01"));
    QCoro::waitFor(s->callBrand());
    EXPECT_EQ(topName(), routes::loginMobile);
}

// A brand picture whose download breaks off is reported under the screen's own source; the brand
// is still accepted.
TEST_F(BrandCodeTest, APictureThatCannotBeDownloadedIsReportedUnderTheScreensSource)
{
    for (const bool phone : {false, true}) {
        SCOPED_TRACE(phone ? "phone" : "till");
        backOffice.answer("GET", "/img/broken.png", test::ScriptedResponse::closed());
        const Json answer = brand(Json{{"iconImageUrl", url("/img/broken.png").toStdString()}});
        backOffice.answer("GET", "/auth/brand-detail-by-brand-code/KEL01", BackOfficeStandIn::envelope(answer, 0, "Found"));
        // Created anew in each round and before the screen, so the list compared below holds the
        // reports of that round only.
        test::ReportCapture capture;
        BrandCodeScreen* s = open(phone);
        s->codeField()->field()->insert(QStringLiteral("KEL01"));
        QCoro::waitFor(s->callBrand());
        QCoreApplication::processEvents();
        QStringList reasons;
        for (const QVariant& r : capture.reports)
            reasons << r.toMap().value(QStringLiteral("reason")).toString();
        // Comparing whole lists also demands exactly one report. The two forms of the screen
        // report under different names, so the phone flag selects the expected one.
        EXPECT_EQ(reasons, QStringList{phone ? QStringLiteral("BrandCodeScreenMobile.downloadImage")
                                             : QStringLiteral("BrandCodeScreen.downloadImageBytes")});
        EXPECT_EQ(topName(), phone ? routes::loginMobile : routes::login);
    }
}

TEST_F(BrandCodeTest, RefusedUnusableOrUnreachableCodesStoreNothing)
{
    struct Case {
        const char* name;
        std::optional<test::ScriptedResponse> answer;  // none: the till is offline
        QString code;
        QStringList toasts;
    };
    // A refusal shows the back office's own message and then the general one. An accepted envelope
    // with an empty uuid counts as invalid as well, but brings only the general message.
    const std::vector<Case> cases = {
        {"refused", BackOfficeStandIn::envelope(nullptr, 1, "No such brand"), QStringLiteral("KEL01"),
         {QStringLiteral("No such brand"), QStringLiteral("Invalid Brand Code")}},
        {"no uuid", BackOfficeStandIn::envelope(Json{{"uuid", ""}, {"brandTitle", "K"}}), QStringLiteral("KEL01"),
         {QStringLiteral("Invalid Brand Code")}},
        {"offline", std::nullopt, QStringLiteral("KEL01"), {QStringLiteral("Internet connection is not available")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window per case drops the screens and toasts of the case before, which toasts()
        // and topName() would otherwise still see.
        openWindow({1280, 720});
        // The gate is registered only if none exists yet; later rounds reuse it. Its online state
        // is set in every round, so the order of the cases does not matter.
        NetworkGate* gate = NetworkGate::instance() ? NetworkGate::instance() : registerGate();
        gate->manualOnline.set(c.answer.has_value());
        // Scripted for a single use, so a case cannot be served by the answer of another.
        if (c.answer)
            backOffice.answerOnce("GET", "/auth/brand-detail-by-brand-code/KEL01", *c.answer);
        BrandCodeScreen* s = open();
        s->codeField()->field()->insert(c.code);
        QCoro::waitFor(s->callBrand());
        EXPECT_EQ(toasts(), c.toasts);
        EXPECT_FALSE(Session::instance().brandCodeSet);
        EXPECT_EQ(Session::instance().brandUuid, QString());
        EXPECT_EQ(topName(), routes::brandCode);
    }
}

TEST_F(BrandCodeTest, ALookupThatGotNoVerdictSaysWhyOnceAndNeverCallsTheCodeInvalidOrTheSessionExpired)
{
    struct Case {
        const char* name;
        test::ScriptedResponse answer;
    };
    const std::vector<Case> cases = {
        {"refused access on a fresh till", BackOfficeStandIn::unauthorized()},
        {"server error", BackOfficeStandIn::serverError(500, "Brand service down")},
        {"connection dropped", test::ScriptedResponse::closed()},
    };
    // Declared before the link that refers to it through the callback, so it is destroyed after
    // the link.
    int sessionExpired = 0;
    NetworkingManager::Screens screens;
    screens.sessionExpired = [&](QObject*, std::function<void()>) {
        ++sessionExpired;
        return true;
    };
    // Has to live through the whole loop, so that a session-expired call in any round reaches the
    // counter.
    const NetworkingManager::ScreensLink link(screens);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openWindow({1280, 720});
        NetworkGate* gate = NetworkGate::instance() ? NetworkGate::instance() : registerGate();
        gate->manualOnline.set(true);
        // A standing answer rather than a single one: each retry after a dropped connection must
        // meet the same failure.
        backOffice.answer("GET", "/auth/brand-detail-by-brand-code/KEL01", c.answer);
        BrandCodeScreen* s = open();
        s->codeField()->field()->insert(QStringLiteral("KEL01"));
        // A dropped connection is tried again after the client's back-off: the clock moves it on.
        auto looking = test::start(s->callBrand());
        // Each round waits briefly and then moves the clock by 1000, at most 20 000 in all. The
        // limit makes a lookup that never ends fail at the assertion below instead of hanging the
        // run.
        for (int round = 0; round < 20 && !looking.done(); ++round) {
            test::waitUntil([&] { return looking.done(); }, 200);
            if (!looking.done())
                clock.advance(1000);
        }
        ASSERT_TRUE(looking.done());
        const QStringList shown = toasts();
        // Exactly one toast is allowed; on failure the shown texts are printed, joined by bars.
        EXPECT_EQ(shown.size(), 1) << shown.join(QStringLiteral(" | ")).toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("Invalid Brand Code")));
        EXPECT_EQ(sessionExpired, 0);
        EXPECT_FALSE(NetworkingManager::unauthorizedDialogUp());
        EXPECT_FALSE(Session::instance().brandCodeSet);
        EXPECT_EQ(topName(), routes::brandCode);
    }
}

TEST_F(BrandCodeTest, AnEmptyCodeAsksForTheDetails)
{
    BrandCodeScreen* s = open();
    QCoro::waitFor(s->callBrand());
    // Snack bars are asked for by screen, unlike toasts, which the fixture reads from the window.
    // The missing requests show that the empty code is caught before the network.
    EXPECT_EQ(ToastHost::visibleSnackBars(s), QStringList{QStringLiteral("Please Enter the Details")});
    EXPECT_EQ(backOffice.requests().size(), 0);
}

TEST_F(BrandCodeTest, ASecondProceedReplacesTheSnackBarInsteadOfQueueingIt)
{
    BrandCodeScreen* s = open();
    QCoro::waitFor(s->callBrand());
    // The clock has not moved since the first call, so its bar is still up when this one arrives.
    QCoro::waitFor(s->callBrand());
    EXPECT_EQ(ToastHost::visibleSnackBars(s), QStringList{QStringLiteral("Please Enter the Details")});
    // One bar's time later nothing is left waiting behind it.
    clock.advance(1000);
    QApplication::processEvents();
    EXPECT_EQ(ToastHost::visibleSnackBars(s), QStringList{});
}

TEST_F(BrandCodeTest, TheKeyboardsActionKeyMovesOnWithoutSubmitting)
{
    BrandCodeScreen* s = open();
    QWidget* window = s->window();
    window->show();
    window->activateWindow();
    // Keyboard focus is only reported for an active window; without this wait focusWidget() could
    // be null whatever the key did.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QLineEdit* edit = s->codeField()->field();
    edit->insert(QStringLiteral("KEL01"));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    // The focus went on to a later control; no lookup was started.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_NE(QApplication::focusWidget(), edit);
    // Rules out that the focus left the screen for some other widget of the window.
    EXPECT_TRUE(s->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(backOffice.requests().size(), 0);
    EXPECT_EQ(topName(), routes::brandCode);
}

TEST_F(BrandCodeTest, ABrandWithoutATitleStopsAfterItsCodeAndUuid)
{
    backOffice.answer("GET", "/auth/brand-detail-by-brand-code/KEL01",
                      BackOfficeStandIn::envelope(Json{{"uuid", "brand-7"}}));
    BrandCodeScreen* s = open();
    s->codeField()->field()->insert(QStringLiteral("KEL01"));
    QCoro::waitFor(s->callBrand());
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("Login failed: the brand has no title")});
    // The uuid is already stored when the missing title stops the acceptance, while brandCodeSet
    // stays false. Code that asks whether a brand is set must therefore look at the flag and not
    // at the uuid.
    EXPECT_EQ(Session::instance().brandUuid, QStringLiteral("brand-7"));
    EXPECT_FALSE(Session::instance().brandCodeSet);
    EXPECT_EQ(topName(), routes::brandCode);
}

TEST(BrandPictureNames, AreMadeUpFromTheAddressAndNeverLeaveTheFolder)
{
    // A constant 0.0 makes every drawn character an "a", which turns the random part of the names
    // into the predictable "aaaaaa".
    test::FixedRandom random(0.0);
    RandomSource::setInstance(&random);
    EXPECT_EQ(BrandPictures::fileNameFor(QStringLiteral("https://cdn.test/a/logo.PNG")), QStringLiteral("logo_aaaaaa.png"));
    // Decoded, %2F is a slash and the name would climb two folders. The pattern admits neither
    // dots nor slashes before the suffix, and the .db ending must have become .png.
    const QString escaping = BrandPictures::fileNameFor(QStringLiteral("https://cdn.test/a/..%2F..%2FKelvorPos.db"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]+_aaaaaa\\.png$")).match(escaping).hasMatch())
        << escaping.toStdString();
    // An address without a file name falls back to "picture"; the next one shows an ending that is
    // no picture type being replaced by .png.
    EXPECT_EQ(BrandPictures::fileNameFor(QStringLiteral("https://cdn.test/")), QStringLiteral("picture_aaaaaa.png"));
    EXPECT_EQ(BrandPictures::fileNameFor(QStringLiteral("https://cdn.test/x.sh")), QStringLiteral("x_aaaaaa.png"));
    // The source is a local object, so the global pointer has to be cleared before the test
    // returns. The checks above are EXPECTs, which do not leave the function early.
    RandomSource::setInstance(nullptr);
    EXPECT_EQ(BrandPictures::cleanPath(QStringLiteral("File: '/home/o'brien/logo.png' ")), QStringLiteral("/home/obrien/logo.png"));
}
