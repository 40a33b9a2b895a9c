/*
 * Covers the binding of a signed-in till to one of the back office's devices: the list is fetched,
 * offered as tiles, and a tap sends the machine's id and stores the device it gets back. Signing
 * out and the check whether a bound device is still active are tested through the Session they
 * leave behind. Every test starts signed in but unbound. The list has to be scripted before
 * open(), which waits for it to load, and flush() belongs before reading tiles, since replaced
 * widgets linger until their deferred deletion.
 */
#include "features/auth/auth_fixture.h"

#include "core/navigation/route_names.h"
#include "features/auth/auth_screens.h"
#include "features/auth/device_screen.h"
#include "features/auth/setup_code.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace tabrune;
using Json = nlohmann::ordered_json;
using test::BackOfficeStandIn;

namespace {

const QByteArray kListPath = "/pos/v1/restaurant-employee/device-setup/list-in-key-value";

// A null label or device id leaves the key out altogether. That keeps a missing id, as with k1,
// apart from an empty one, as with k4.
Json listedDevice(const char* key, Json label, Json deviceId = nullptr)
{
    Json d = {{"key", key}, {"value", key}};
    if (!label.is_null())
        d["label"] = label;
    if (!deviceId.is_null())
        d["deviceId"] = deviceId;
    return d;
}

class DeviceScreenTest : public AuthFixture {
protected:
    void SetUp() override
    {
        AuthFixture::SetUp();
        registerAuthScreens(AuthServices{&test::logins()});
        signIn();  // machine "machine-42", device "pos-dev-3"
        // Signing in leaves a server device id behind; it is cleared because the screen is for a
        // till that has none yet.
        QCoro::waitFor(Session::instance().setServerDeviceId(QString()));
        QCoro::waitFor(Session::instance().setLoggedIn(true));
    }
    DeviceScreen* open(bool phone = false)
    {
        auto* screen = new DeviceScreen(controller(), phone);
        navigator->pushAndClear(screen, screen->objectName());
        QApplication::processEvents();
        // The screen can be destroyed while the wait below runs events. The guard then turns null
        // and ends the wait instead of leaving a dangling pointer in use.
        QPointer<DeviceScreen> guard(screen);
        EXPECT_TRUE(test::waitUntil([&] { return !guard || !controller().isDeviceListLoading.get(); }));
        // The machine's id is awaited separately, since a finished list does not tell whether the
        // id has been loaded.
        EXPECT_TRUE(test::waitUntil([&] { return !controller().deviceId.get().isEmpty(); }));
        QApplication::processEvents();
        return screen;
    }
    QStringList tiles(QWidget* s)
    {
        QStringList out;
        // Tiles marked as deleting are still children of the screen until Qt removes them, so they
        // are passed over here.
        for (auto* b : s->findChildren<QPushButton*>(QStringLiteral("deviceTile")))
            if (!b->property("deleting").toBool())
                out << b->text();
        return out;
    }
    // Returns the first tile with this text or null. Unlike tiles() it does not pass over tiles
    // marked as deleting, so call flush() first.
    QPushButton* tile(QWidget* s, const QString& text)
    {
        for (auto* b : s->findChildren<QPushButton*>(QStringLiteral("deviceTile")))
            if (b->text() == text)
                return b;
        return nullptr;
    }
    static void flush()
    {
        // processEvents() alone does not carry out deleteLater() calls made outside a running
        // event loop, so the deferred deletions are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
};

}  // namespace

TEST_F(DeviceScreenTest, OffersFreeDevicesAndThoseOfThisMachineOnly)
{
    // k1 and k5 have no device id and are free, and k2 belongs to this machine. k3 belongs to
    // another machine, and k4 shows that an empty id does not count as free. The tiles keep the
    // order of the list.
    backOffice.answer("GET", kListPath,
                      BackOfficeStandIn::envelope(Json::array({listedDevice("k1", "Front"), listedDevice("k2", "Mine", "machine-42"),
                                                               listedDevice("k3", "Other", "machine-7"), listedDevice("k4", "Empty id", ""),
                                                               listedDevice("k5", nullptr)})));
    DeviceScreen* s = open();
    flush();
    EXPECT_EQ(tiles(s), (QStringList{QStringLiteral("Front"), QStringLiteral("Mine"), QStringLiteral("No Label")}));
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("noDevices")), nullptr);
}

TEST_F(DeviceScreenTest, WithoutAFreeDeviceItSaysSoAndOffersARefresh)
{
    backOffice.answerOnce("GET", kListPath, BackOfficeStandIn::envelope(Json::array({listedDevice("k3", "Other", "machine-7")})));
    DeviceScreen* s = open();
    flush();
    EXPECT_TRUE(tiles(s).isEmpty());
    ASSERT_NE(s->findChild<QLabel*>(QStringLiteral("noDevices")), nullptr);
    auto* refresh = s->findChild<QPushButton*>(QStringLiteral("refreshDevices"));
    ASSERT_NE(refresh, nullptr);
    // Scripted before the click, because the first answer was for one use and is already spent.
    backOffice.answerOnce("GET", kListPath, BackOfficeStandIn::envelope(Json::array({listedDevice("k1", "Front")})));
    refresh->click();
    // The refresh finishes some time after the click, so every poll first clears away deleted
    // widgets and then compares the tiles.
    ASSERT_TRUE(test::waitUntil([&] {
        flush();
        return tiles(s) == QStringList{QStringLiteral("Front")};
    }));
}

TEST_F(DeviceScreenTest, ATapBindsTheDeviceOnceWithinTwoSecondsAndOpensTheFirstSync)
{
    backOffice.answer("GET", kListPath, BackOfficeStandIn::envelope(Json::array({listedDevice("k1", "Front")})));
    auto slow = BackOfficeStandIn::envelope(Json{{"posDeviceId", "pos-k1"}, {"posDeviceTitle", "Front"}});
    // Holds the answer back until the clock has moved 3000, so the requests are counted while the
    // binding is still under way.
    slow.after(3000);
    backOffice.answer("PUT", "/pos/v1/restaurant-employee/update-device-id/k1", slow);
    DeviceScreen* s = open(true);
    flush();
    // Guarded, because the tile belongs to the screen and goes with it.
    QPointer<QPushButton> front = tile(s, QStringLiteral("Front"));
    ASSERT_NE(front, nullptr);
    front->click();
    front->click();  // within the two seconds: ignored
    ASSERT_TRUE(backOffice.server().waitForRequests(2));  // the list and one binding
    EXPECT_EQ(backOffice.count("PUT", "/pos/v1/restaurant-employee/update-device-id/k1"), 1);
    const auto* sent = last("PUT", "/pos/v1/restaurant-employee/update-device-id/k1");
    const Json body = Json::parse(sent->body.toStdString());
    // The till sends its own machine id; the id of the device comes back in the answer as
    // posDeviceId.
    EXPECT_EQ(body["deviceId"], "machine-42");
    // The number 1.0 the back office reads there, not the version text.
    EXPECT_TRUE(sent->body.contains(R"("appVersion":1.0)")) << sent->body.toStdString();
    clock.advance(3000);
    ASSERT_TRUE(test::waitUntil([&] { return topName() == routes::syncAfterBinding; }));
    EXPECT_EQ(Session::instance().serverDeviceId, QStringLiteral("pos-k1"));
    // The preference holds the device's id itself, not a yes or no, and must agree with the
    // Session.
    EXPECT_EQ(QCoro::waitFor(SharedPref::getSharedData(SharedPref::isDeviceFound())).value, QStringLiteral("pos-k1"));
}

TEST_F(DeviceScreenTest, OnTheTillATapCountsOnlyWhenItStartedOnAWhollyVisibleTile)
{
    Json list = Json::array();
    // Twelve tiles are more than the list can show at once in the 720 high window. The temporary
    // strings live until the call returns, and the Json object has copied their text by then.
    for (int i = 0; i < 12; ++i)
        list.push_back(listedDevice(("k" + std::to_string(i)).c_str(), ("Till " + std::to_string(i)).c_str()));
    backOffice.answer("GET", kListPath, BackOfficeStandIn::envelope(list));
    // Both bindings would be refused, so a tap that gets through does not leave the screen and the
    // lock can still be examined.
    backOffice.answer("PUT", "/pos/v1/restaurant-employee/update-device-id/k11", BackOfficeStandIn::envelope(nullptr, 1, "No"));
    backOffice.answer("PUT", "/pos/v1/restaurant-employee/update-device-id/k0", BackOfficeStandIn::envelope(nullptr, 1, "No"));
    DeviceScreen* s = open();
    flush();
    QApplication::processEvents();
    // The last tile is scrolled out of the list's sight: a tap on it is ignored.
    QPushButton* hidden = tile(s, QStringLiteral("Till 11"));
    ASSERT_NE(hidden, nullptr);
    // Neither a mouse click nor a click without any press may count for a tile out of sight. The
    // lock staying open shows that the tap was dropped before it took effect.
    QTest::mouseClick(hidden, Qt::LeftButton);
    hidden->click();
    EXPECT_FALSE(s->tapLocked());
    QPushButton* first = tile(s, QStringLiteral("Till 0"));
    QTest::mouseClick(first, Qt::LeftButton);
    // A counted tap takes the lock at once, without waiting for the back office. It is free again
    // when exactly kTapLockMs have passed, not one tick later.
    EXPECT_TRUE(s->tapLocked());
    clock.advance(DeviceScreen::kTapLockMs);
    EXPECT_FALSE(s->tapLocked());
    // Waiting for the request of the visible tile first gives the zero for k11 its weight: by then
    // taps have demonstrably reached the back office.
    ASSERT_TRUE(test::waitUntil([&] { return backOffice.count("PUT", "/pos/v1/restaurant-employee/update-device-id/k0") == 1; }));
    EXPECT_EQ(backOffice.count("PUT", "/pos/v1/restaurant-employee/update-device-id/k11"), 0);
}

TEST_F(DeviceScreenTest, SigningOutForgetsTheAccountSessionAndOpensTheLogin)
{
    backOffice.answer("GET", kListPath, BackOfficeStandIn::envelope(Json::array()));
    DeviceScreen* s = open();
    QCoro::waitFor(s->signOut());
    const Session& session = Session::instance();
    EXPECT_FALSE(session.loggedIn);
    EXPECT_EQ(session.authToken, QString());
    EXPECT_EQ(session.refreshToken, QString());
    EXPECT_EQ(session.serverDeviceId, QString());
    // The brand code and the machine's id belong to the till rather than the account, so they
    // outlast the sign-out and the login can follow directly.
    EXPECT_EQ(session.brandCodeValue, QStringLiteral("KELV01"));
    EXPECT_EQ(session.deviceId, QStringLiteral("machine-42"));
    EXPECT_EQ(topName(), routes::login);
}

TEST_F(DeviceScreenTest, AnInactiveDeviceSignsTheAccountOutAndAnActiveOneRefreshesItsDetails)
{
    QCoro::waitFor(Session::instance().setServerDeviceId(QStringLiteral("pos-dev-3")));
    // Given a value so that finding it empty at the end proves that the inactive device cleared
    // it.
    QCoro::waitFor(Session::instance().setBrandUuid(QStringLiteral("brand-1")));
    const QByteArray path = "/pos/v1/restaurant-employee/check-device-is-active/pos-dev-3";
    Json seen;
    // The first callback receives the device details of the answer; it must be linked before the
    // check that is to call it.
    link({[&](const Json& d) { seen = d; }, {}});
    // This answer names no posDeviceId, and the stored id has to stay as it was. All four steps
    // use the same address, so each scripts its answer for one use.
    backOffice.answerOnce("GET", path, BackOfficeStandIn::envelope(Json{{"posDeviceTitle", "Renamed"}, {"masterPosDeviceId", "m"}}));
    QCoro::waitFor(DeviceActivationService::isDeviceActive(nullptr, QStringLiteral("pos-dev-3")));
    EXPECT_EQ(Session::instance().deviceName, QStringLiteral("Renamed"));
    EXPECT_EQ(Session::instance().serverDeviceId, QStringLiteral("pos-dev-3"));
    EXPECT_EQ(seen["masterPosDeviceId"], "m");

    // Loosely typed: a numbered device id is stored as its digits, a map in place of a title
    // is passed over.
    backOffice.answerOnce("GET", path, BackOfficeStandIn::envelope(Json{{"posDeviceId", 3}, {"posDeviceTitle", Json::object()}}));
    QCoro::waitFor(DeviceActivationService::isDeviceActive(nullptr, QStringLiteral("pos-dev-3")));
    EXPECT_EQ(Session::instance().serverDeviceId, QStringLiteral("3"));
    EXPECT_EQ(Session::instance().deviceName, QStringLiteral("Renamed"));
    // The numbered answer replaced the id with "3"; it is put back so the next steps start from
    // the bound device again.
    QCoro::waitFor(Session::instance().setServerDeviceId(QStringLiteral("pos-dev-3")));

    // A server error says nothing about the device, so the account must stay signed in.
    backOffice.answerOnce("GET", path, BackOfficeStandIn::serverError(500, "down"));
    QCoro::waitFor(DeviceActivationService::isDeviceActive(nullptr, QStringLiteral("pos-dev-3")));
    EXPECT_TRUE(Session::instance().loggedIn);

    // An accepted envelope without a payload is what marks the device as inactive; only this case
    // leads to the sign-out.
    backOffice.answerOnce("GET", path, BackOfficeStandIn::envelope(nullptr));
    QCoro::waitFor(DeviceActivationService::isDeviceActive(nullptr, QStringLiteral("pos-dev-3")));
    EXPECT_TRUE(toasts().contains(QStringLiteral("This device is inactive. Please contact your administrator.")));
    EXPECT_FALSE(Session::instance().loggedIn);
    EXPECT_EQ(Session::instance().brandUuid, QString());
    EXPECT_EQ(Session::instance().authToken, QString());
    EXPECT_EQ(topName(), routes::login);
}
