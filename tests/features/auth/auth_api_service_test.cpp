#include "features/auth/auth_fixture.h"

#include "core/di/container.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "data/reset/app_reset_service.h"
#include "features/auth/start_routing.h"
#include "features/cart/menu_list_controller.h"
#include "support/installed_cart.h"


using namespace tabrune;
using Json = nlohmann::ordered_json;
using test::BackOfficeStandIn;

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class AuthApi : public AuthFixture {};

// One entry of the device list, with the key doubling as its value. `deviceId` names the machine
// the device is bound to; left at null, the field is missing from the entry altogether rather than
// sent as null.
Json device(const char* key, const char* label, Json deviceId = nullptr)
{
    Json d = {{"key", key}, {"value", key}, {"label", label}};
    if (!deviceId.is_null())
        d["deviceId"] = deviceId;
    return d;
}

// Staff entries differ only in uuid and first name. The drawer rights are a JSON list, so a test
// can check that nested data survives being stored.
Json employee(const char* uuid, const char* first)
{
    return Json{{"uuid", uuid}, {"firstName", first}, {"lastName", "Lee"}, {"lockCode", "digest"},
                {"drawerAccess", Json::array({"cashDrawer"})}};
}

}  // namespace

// ---- machine identifier ----

TEST(MachineIdentifier, ThePlatformRecordGivesTheFirstKeyItHolds)
{
    struct Case {
        QVariantMap info;
        const char* id;
    };
    const QString m = QStringLiteral("machineId"), g = QStringLiteral("systemGUID"), n = QStringLiteral("computerName");
    // Each case drops the key that won before, which shows the order: machineId, then systemGUID,
    // then computerName, then a fixed text.
    const std::vector<Case> cases = {
        {{{m, QStringLiteral("m-1")}, {g, QStringLiteral("g-1")}, {n, QStringLiteral("till-pc")}}, "m-1"},
        {{{g, QStringLiteral("g-1")}, {n, QStringLiteral("till-pc")}}, "g-1"},
        {{{n, QStringLiteral("till-pc")}}, "till-pc"},
        {{}, "desktop-unknown"},
        // Only an absent value moves on: a present empty one is taken as it is.
        {{{m, QString()}, {n, QStringLiteral("till-pc")}}, ""},
    };
    // machineIdOf works on the map alone, so this test needs no session, database or back office.
    for (const Case& c : cases)
        EXPECT_EQ(AuthApiService::machineIdOf(c.info), QString::fromLatin1(c.id));
}

TEST_F(AuthApi, TheMachineIdentifierIsThePlatformsAndStaysTheSameAfterALogout)
{
    // The expected value is worked out from the platform the test runs on, so the test holds on
    // any machine.
    const QString platform = AuthApiService::machineIdOf(AuthApiService::platformDeviceInfo());
    const QString first = QCoro::waitFor(AuthApiService::getDeviceId());
    EXPECT_EQ(first, platform);
    EXPECT_FALSE(first.isEmpty());
    // Asking for the identifier also stores it, so later calls have a stored value to return.
    EXPECT_EQ(QCoro::waitFor(SharedPref::getSharedData(SharedPref::deviceId())).value, first);

    // A restart (the session read again from the store) keeps it.
    Session::instance().resetForTests();
    // The reset drops the values in memory only. Loading brings the stored identifier back.
    QCoro::waitFor(Session::instance().load());
    EXPECT_EQ(QCoro::waitFor(AuthApiService::getDeviceId()), first);

    // The logout clears the stored key; the machine is still the same machine, so the device
    // it was bound to is still its own at the next device choice.
    QStringList told;
    std::optional<AppResetService::Link> link;
    // Only the last neighbour is filled in, the one that receives notices. The link sits in an
    // optional so that it can be ended right after the logout.
    link.emplace(AppResetService::Neighbours{{}, {}, {}, {}, [&](const QString& notice) { told << notice; }});
    ASSERT_TRUE(QCoro::waitFor(AppResetService::logout()).ok);
    link.reset();
    // Shows that the logout did clear the value. The equal identifier on the next call is
    // therefore worked out again from the platform, not left over.
    EXPECT_TRUE(Session::instance().deviceId.isEmpty());
    EXPECT_EQ(QCoro::waitFor(AuthApiService::getDeviceId()), first);
}

TEST_F(AuthApi, AStoredMachineIdentifierIsKept)
{
    // The stored value is not what the platform would give, so getting it back shows that storage
    // goes before the platform.
    signIn();  // "machine-42"
    EXPECT_EQ(QCoro::waitFor(AuthApiService::getDeviceId()), QStringLiteral("machine-42"));
}

// ---- login and brand ----

TEST_F(AuthApi, AnAcceptedLoginAnswersTheAccountRecordWithoutNeedingAToken)
{
    backOffice.answer("POST", "/auth/restaurant-login",
                      BackOfficeStandIn::envelope(Json{{"firstName", "Ann"}, {"lastName", "Lee"}, {"secretKey", "tok-9"},
                                                       {"refreshToken", "rt-9"}, {"userType", "ADMIN"}},
                                                  0, "Welcome"));
    // The blanks around the password are deliberate input: the check on the sent body shows that
    // they are neither trimmed nor changed.
    const Json body = {{"userName", "ann"}, {"password", " pw "}};
    const auto login = QCoro::waitFor(AuthApiService::login(body, nullptr, QStringLiteral("brand-1")));
    ASSERT_TRUE(login.succeeded());
    EXPECT_EQ(*login.firstName, QStringLiteral("Ann"));
    EXPECT_EQ(*login.refreshToken, QStringLiteral("rt-9"));
    const auto* sent = last("POST", "/auth/restaurant-login");
    ASSERT_NE(sent, nullptr);
    // The brand goes in the query of the address, not in the body.
    EXPECT_TRUE(sent->target.endsWith("brandUuid=brand-1"));
    // The bytes can be compared because ordered_json writes the keys in the order they were set.
    EXPECT_EQ(sent->body, QByteArray(R"({"userName":"ann","password":" pw "})"));
    // Nothing is stored by the call itself.
    EXPECT_FALSE(Session::instance().loggedIn);
}

TEST_F(AuthApi, RefusedOrMisshapenLoginAndBrandAnswersGiveEmptyRecordsAndAToast)
{
    // One answer is used for both the login and the brand request of a case.
    struct Case {
        const char* name;
        test::ScriptedResponse answer;
        QString toast;
    };
    // A refusal shows the back office's own message, while the two misshapen packets share a
    // general text. The last packet has a number both in secretKey and in uuid, since it has to be
    // wrong for a login as well as for a brand.
    const std::vector<Case> cases = {
        {"refused", BackOfficeStandIn::envelope(nullptr, 1, "Invalid credentials"), QStringLiteral("Invalid credentials")},
        {"not an object", BackOfficeStandIn::envelope(Json::array({1, 2})),
         QStringLiteral("The back office's answer could not be read. Please try again.")},
        {"wrong kind", BackOfficeStandIn::envelope(Json{{"secretKey", 5}, {"uuid", 5}}),
         QStringLiteral("The back office's answer could not be read. Please try again.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backOffice.answerOnce("POST", "/auth/restaurant-login", c.answer);
        backOffice.answerOnce("GET", "/auth/brand-detail-by-brand-code/KEL01", c.answer);
        EXPECT_FALSE(QCoro::waitFor(AuthApiService::login(Json::object(), nullptr, QStringLiteral("b"))).succeeded());
        EXPECT_TRUE(toasts().contains(c.toast));
        EXPECT_FALSE(QCoro::waitFor(AuthApiService::brandCodeApi(nullptr, QStringLiteral("KEL01"))).brand.accepted());
    }
}

TEST_F(AuthApi, AnOfflineLoginShowsNoToastAndAnswersAnEmptyRecord)
{
    auto* gate = registerGate();
    // With the gate set to offline the call must stop before the network: no request is recorded,
    // and the caller gets the same empty record as after a refusal.
    gate->manualOnline.set(false);
    EXPECT_FALSE(QCoro::waitFor(AuthApiService::login(Json::object(), nullptr, QStringLiteral("b"))).succeeded());
    EXPECT_TRUE(toasts().isEmpty());
    EXPECT_EQ(backOffice.count("POST", "/auth/restaurant-login"), 0);
}

// ---- devices ----

TEST_F(AuthApi, TheDeviceListReplacesTheControllerListAndEndsTheLoading)
{
    signIn();
    backOffice.answerOnce("GET", "/pos/v1/restaurant-employee/device-setup/list-in-key-value",
                          BackOfficeStandIn::envelope(Json::array({device("k1", "Till 1"), device("k2", "Till 2", "m-9")})));
    // The flag is already true before the first call, so a screen opened now shows loading rather
    // than an empty list.
    EXPECT_TRUE(controller().isDeviceListLoading.get());
    QCoro::waitFor(controller().getDevices(nullptr));
    ASSERT_EQ(controller().devices.get().size(), 2);
    // Only the second entry was sent with a deviceId, and it is kept with its own entry.
    EXPECT_EQ(*controller().devices.get()[1].deviceId, QStringLiteral("m-9"));
    EXPECT_FALSE(controller().isDeviceListLoading.get());

    // Refused, or of the wrong shape: the list stays, the loading ends.
    for (const auto& answer : {BackOfficeStandIn::envelope(nullptr, 1, "No access"),
                               BackOfficeStandIn::envelope(Json{{"key", "k"}}),
                               BackOfficeStandIn::envelope(Json::array({Json{{"key", 7}}}))}) {
        // The three answers fail in different places: the error code, an object instead of a list,
        // and an entry whose key is a number. After each the two devices from before are still
        // there.
        backOffice.answerOnce("GET", "/pos/v1/restaurant-employee/device-setup/list-in-key-value", answer);
        QCoro::waitFor(controller().getDevices(nullptr));
        EXPECT_EQ(controller().devices.get().size(), 2);
        EXPECT_FALSE(controller().isDeviceListLoading.get());
    }
}

// ---- binding ----

namespace {
// The last part, k1, is the key of the chosen device, the same one the tests pass to
// updateDevice().
const QByteArray kBindPath = "/pos/v1/restaurant-employee/update-device-id/k1";
}

TEST_F(AuthApi, AnAcceptedBindingStoresTheDeviceEmptiesTheTablesAndOpensTheFirstSync)
{
    signIn();
    // Gives the tables something to lose, so that the count of 0 at the end means the binding
    // emptied them.
    putEmployeeRow();
    Json applied;
    // The first callback gets the packet of an accepted binding, the second a fetched restaurant
    // detail.
    link({[&](const Json& packet) { applied = packet; }, {}});
    // The fields end up in the session: posDeviceId as serverDeviceId, posDeviceTitle as
    // deviceName, tillDeviceType as tillDevice, printerId as billPrinterId.
    const Json packet = {{"posDeviceId", "pos-77"},       {"posDeviceTitle", "Front till"},
                         {"tillDeviceType", "nosettlement"}, {"printerId", "pr-1"},
                         {"posPaymentDeviceMap", {{"a", "t-1"}}}, {"masterPosDeviceId", "pos-1"}};
    backOffice.answer("PUT", kBindPath, BackOfficeStandIn::envelope(packet));

    const Json body = {{"deviceId", "machine-42"}, {"appVersion", 1.0}};
    const DeviceBinding result = QCoro::waitFor(controller().updateDevice(body, nullptr, QStringLiteral("k1")));
    ASSERT_TRUE(result.bound()) << result.message.toStdString();
    // The body is passed on unchanged; the version stays 1.0 and is not shortened to 1.
    EXPECT_EQ(last("PUT", kBindPath)->body, QByteArray(R"({"deviceId":"machine-42","appVersion":1.0})"));
    const Session& s = Session::instance();
    EXPECT_EQ(s.serverDeviceId, QStringLiteral("pos-77"));
    EXPECT_EQ(s.deviceName, QStringLiteral("Front till"));
    EXPECT_EQ(s.tillDevice, QStringLiteral("nosettlement"));
    EXPECT_EQ(s.billPrinterId, QStringLiteral("pr-1"));
    // The map is kept as JSON text, so it has to be parsed again before use.
    EXPECT_EQ(s.posPaymentDeviceIds, QStringLiteral(R"({"a":"t-1"})"));
    // The device id is held in two places, the session and the stored preferences, and both must
    // name the same device.
    EXPECT_EQ(QCoro::waitFor(SharedPref::getSharedData(SharedPref::isDeviceFound())).value, QStringLiteral("pos-77"));
    EXPECT_EQ(applied, packet);
    EXPECT_EQ(rowCount(QString::fromLatin1(db::restaurent_List::table)), 0);
    EXPECT_EQ(topName(), routes::syncAfterBinding);
}

TEST_F(AuthApi, AbsentOptionalBindingValuesKeepOrEmptyWhatTheyShould)
{
    signIn();
    // Old values are set first, since otherwise a kept value and an emptied one would look alike
    // afterwards.
    QCoro::waitFor(Session::instance().setBillPrinterId(QStringLiteral("pr-old")));
    QCoro::waitFor(Session::instance().setPosPaymentDeviceIds(QStringLiteral(R"({"x":1})")));
    QCoro::waitFor(Session::instance().setTillDevice(QStringLiteral("captain")));
    backOffice.answer("PUT", kBindPath, BackOfficeStandIn::envelope(Json{{"posDeviceId", "pos-5"}, {"printerId", ""}}));
    ASSERT_TRUE(QCoro::waitFor(controller().updateDevice(Json::object(), nullptr, QStringLiteral("k1"))).bound());
    const Session& s = Session::instance();
    EXPECT_EQ(s.tillDevice, QString());                 // absent type: empty
    EXPECT_EQ(s.billPrinterId, QStringLiteral("pr-old"));  // empty printer: kept
    // The map was missing from the packet, and the earlier one stays. Of the absent values only
    // the till type is emptied.
    EXPECT_EQ(s.posPaymentDeviceIds, QStringLiteral(R"({"x":1})"));
}

TEST_F(AuthApi, ABindingThatNamesNoDeviceKeepsThePreviousIdAndStillStartsAfresh)
{
    // A missing id and an empty one have to lead to the same result.
    for (const Json& packet : {Json{{"posDeviceTitle", "T"}}, Json{{"posDeviceId", ""}, {"posDeviceTitle", "T"}}}) {
        SCOPED_TRACE(packet.dump());
        emptyDatabase();
        signIn();  // device "pos-dev-3"
        putEmployeeRow();
        bool applied = false;
        link({[&](const Json&) { applied = true; }, {}});
        backOffice.answerOnce("PUT", kBindPath, BackOfficeStandIn::envelope(packet));
        const DeviceBinding result = QCoro::waitFor(controller().updateDevice(Json::object(), nullptr, QStringLiteral("k1")));
        // The binding counts as done even without an id: the title is taken over, the tables are
        // emptied and the first sync opens. Only the device id stays as it was, both in the
        // session and in the preferences.
        ASSERT_TRUE(result.bound()) << result.message.toStdString();
        EXPECT_EQ(Session::instance().serverDeviceId, QStringLiteral("pos-dev-3"));
        EXPECT_EQ(QCoro::waitFor(SharedPref::getSharedData(SharedPref::isDeviceFound())).value, QStringLiteral("pos-dev-3"));
        EXPECT_EQ(Session::instance().deviceName, QStringLiteral("T"));
        EXPECT_EQ(rowCount(QString::fromLatin1(db::restaurent_List::table)), 0);
        EXPECT_TRUE(applied);
        EXPECT_EQ(topName(), routes::syncAfterBinding);
    }
}

TEST_F(AuthApi, ABindingThatCannotBeUsedChangesNothingHere)
{
    struct Case {
        const char* name;
        test::ScriptedResponse answer;
    };
    // The second case has a usable id, but the error code decides. In "map not a map" the id is
    // fine and a later field is wrong; still nothing may be taken over, so the whole packet has to
    // be checked before the first value is written.
    const std::vector<Case> cases = {
        {"refused", BackOfficeStandIn::envelope(nullptr, 1, "Device taken")},
        {"refused with a device id", BackOfficeStandIn::envelope(Json{{"posDeviceId", "pos-9"}}, 3, "No")},
        {"server error", BackOfficeStandIn::serverError(500, "down")},
        {"device id a number", BackOfficeStandIn::envelope(Json{{"posDeviceId", 77}, {"posDeviceTitle", "T"}})},
        {"map not a map", BackOfficeStandIn::envelope(Json{{"posDeviceId", "p"}, {"posPaymentDeviceMap", "x"}})},
        {"packet a list", BackOfficeStandIn::envelope(Json::array({"posDeviceId"}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied and signed in again for each case, so a change made by one answer can't hide
        // behind the state left by another.
        emptyDatabase();
        signIn();  // device "pos-dev-3"
        putEmployeeRow();
        bool applied = false;
        link({[&](const Json&) { applied = true; }, {}});
        backOffice.answerOnce("PUT", kBindPath, c.answer);
        const DeviceBinding result = QCoro::waitFor(controller().updateDevice(Json::object(), nullptr, QStringLiteral("k1")));
        EXPECT_FALSE(result.bound());
        EXPECT_EQ(Session::instance().serverDeviceId, QStringLiteral("pos-dev-3"));
        // The title in the "device id a number" case is valid, so an empty name here shows that no
        // part of a bad packet was stored.
        EXPECT_EQ(Session::instance().deviceName, QString());
        EXPECT_EQ(rowCount(QString::fromLatin1(db::restaurent_List::table)), 1);
        EXPECT_FALSE(applied);
        // The route is the one from before the call: a failed binding does not move staff to
        // another screen.
        EXPECT_EQ(topName(), QStringLiteral("homeScreen"));
    }
}

// ---- employees and restaurant ----

TEST_F(AuthApi, TheEmployeeListIsKeptInTheControllerAndAsOneRow)
{
    signIn();
    // An older list is already stored. The single row found below therefore has to be a
    // replacement, not an addition.
    putEmployeeRow(QStringLiteral(R"([{"uuid":"old"}])"));
    // Status 200 with a list is stored even when the error code is not 0.
    backOffice.answerOnce("GET", "/pos/v1/restaurant-employee/restaurant-employee-list",
                          BackOfficeStandIn::envelope(Json::array({employee("e-1", "Ann"), employee("e-2", "Bo")}), 5, "odd"));
    ASSERT_TRUE(QCoro::waitFor(controller().getRestaurentEmployeeList(nullptr)));
    ASSERT_EQ(controller().employees.get().size(), 2);
    EXPECT_EQ(*controller().employees.get()[1].firstName, QStringLiteral("Bo"));
    auto rows = QCoro::waitFor(DatabaseHelper::instance().query(QString::fromLatin1(db::restaurent_List::table)));
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 1u);
    // The list is stored as JSON text in one column and is read back with the record parser, not
    // compared as text.
    const auto stored = records::staff::employeeListFromJson(
        rows->front().value(QString::fromLatin1(db::restaurent_List::jsonTableData)).toString().toUtf8());
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(*stored[0].uuid, QStringLiteral("e-1"));
    EXPECT_EQ(stored[0].drawerAccess, Json::array({"cashDrawer"}));

    // Refused (status not 200) or misshapen: false, the list and the row stay.
    for (const auto& answer : {BackOfficeStandIn::serverError(500, "down"), BackOfficeStandIn::envelope(Json{{"a", 1}}),
                               BackOfficeStandIn::envelope(Json::array({Json{{"uuid", 5}}}))}) {
        // A server error, an object instead of a list, and a uuid that is a number. The last shows
        // that one bad entry is enough to refuse the list.
        backOffice.answerOnce("GET", "/pos/v1/restaurant-employee/restaurant-employee-list", answer);
        EXPECT_FALSE(QCoro::waitFor(controller().getRestaurentEmployeeList(nullptr)));
        EXPECT_EQ(controller().employees.get().size(), 2);
        EXPECT_EQ(rowCount(QString::fromLatin1(db::restaurent_List::table)), 1);
    }
}

TEST_F(AuthApi, TheRestaurantDetailIsKeptAsItCame)
{
    signIn();
    Json refreshedFrom;
    link({{}, [&](const Json& d) { refreshedFrom = d; }});
    // The timestamp is an ordinary extra field here, included to show that the detail is stored
    // whole.
    const Json detail = {{"uuid", "r-1"}, {"name", "Kelvor"}, {"cashupForceOpenTimeStamp", 5}};
    backOffice.answerOnce("GET", "/pos/v1/restaurant-employee/get-restaurant-detail", BackOfficeStandIn::envelope(detail));
    ASSERT_TRUE(QCoro::waitFor(AuthApiService::restaurantDetail(nullptr)));
    auto rows = QCoro::waitFor(DatabaseHelper::instance().query(QString::fromLatin1(db::restaurent_Detail::table)));
    ASSERT_EQ(rows->size(), 1u);
    // The stored text equals the sent one including the order of its keys, which holds because
    // ordered_json keeps that order.
    EXPECT_EQ(rows->front().value(QString::fromLatin1(db::restaurent_Detail::jsonRestaurentData)).toString(),
              QString::fromStdString(detail.dump()));
    EXPECT_EQ(refreshedFrom, detail);

    // An answer without a packet gives false, and the detail stored before stays, so the till goes
    // on with what it had.
    backOffice.answerOnce("GET", "/pos/v1/restaurant-employee/get-restaurant-detail", BackOfficeStandIn::envelope(nullptr));
    EXPECT_FALSE(QCoro::waitFor(AuthApiService::restaurantDetail(nullptr)));
    EXPECT_EQ(rowCount(QString::fromLatin1(db::restaurent_Detail::table)), 1);
}

// ---- start ----

TEST_F(AuthApi, TheStartScreenFollowsTheStoredSignInState)
{
    // `first` is the screen checkLogin() chooses when the program starts; `afterSplash` is where
    // the splash leads from the same session.
    struct Case {
        bool brand;
        const char* brandUuid;
        bool loggedIn;
        const char* device;
        bool details;
        QString first, afterSplash;
    };
    // The first screen depends on the brand flag alone. After the splash the checks go in order:
    // no brand uuid or no login leads to the login, then no device to the device choice, then no
    // details to the first sync, and only with all of them present to the welcome screen.
    const std::vector<Case> cases = {
        {false, "", false, "", false, routes::brandCode, routes::login},
        // A device found inactive clears the brand uuid and the login, not the brand flag.
        {true, "", false, "d-1", true, routes::splash, routes::login},
        {true, "b-1", false, "d-1", true, routes::splash, routes::login},
        {true, "b-1", true, "", true, routes::splash, routes::deviceChoice},
        {true, "b-1", true, "d-1", true, routes::splash, routes::welcome},
        {true, "b-1", true, "d-1", false, routes::splash, routes::firstSync},
    };
    for (const auto& c : cases) {
        Session& s = Session::instance();
        s.resetForTests();
        s.brandCodeSet = c.brand;
        s.brandUuid = QString::fromLatin1(c.brandUuid);
        s.loggedIn = c.loggedIn;
        s.serverDeviceId = QString::fromLatin1(c.device);
        s.isDetailFound = c.details;
        // A new controller for each case, because its start screen is empty only until
        // checkLogin() has run.
        LoginController fresh(tabrune::test::cart());
        EXPECT_EQ(fresh.startScreen.get(), QString());
        fresh.checkLogin();
        EXPECT_EQ(fresh.startScreen.get(), c.first);
        EXPECT_EQ(StartRouting::afterSplash(s), c.afterSplash);
    }
}

TEST_F(AuthApi, BrandValuesAreCopiedFromTheSession)
{
    QCoro::waitFor(Session::instance().setBrandName(QStringLiteral("Kelvor")));
    // The logo text is copied as it stands, with its "File:" prefix and quotes; getBrandImage()
    // does not turn it into a path.
    QCoro::waitFor(Session::instance().setBrandLogo(QStringLiteral("File: '/x/logo.png'")));
    controller().getBrandImage();
    EXPECT_EQ(controller().brandName.get(), QStringLiteral("Kelvor"));
    EXPECT_EQ(controller().brandLogo.get(), QStringLiteral("File: '/x/logo.png'"));
}

TEST_F(AuthApi, RenewingTheControllerGivesTheNextUserAFreshOne)
{
    LoginController& first = controller();
    // A QPointer becomes null when its object is destroyed. The reference `first` must not be used
    // after the renewal, so this is the only way to see that the old controller is gone.
    QPointer<LoginController> gone(&first);
    first.wrongAttempts.set(2);
    first.startScreen.set(routes::splash);
    // Leaves a lockout running at the moment of the renewal, so the old controller goes away with
    // a timer still started.
    first.lockoutTimer = Clock::instance().startTimer(1000, [] {});
    test::logins().renew();
    EXPECT_TRUE(gone.isNull());
    LoginController& next = controller();
    EXPECT_EQ(next.wrongAttempts.get(), 0);
    EXPECT_EQ(next.startScreen.get(), QString());
    EXPECT_TRUE(next.employees.get().isEmpty());
    EXPECT_TRUE(next.compactLayout.get());
    EXPECT_TRUE(next.isDeviceListLoading.get());
    // The cart is not renewed along with it: the new controller points to the same menu list as
    // before.
    EXPECT_EQ(next.menuListController, &tabrune::test::cart());
}

TEST_F(AuthApi, SigningInAgainKeepsUnsentWorkOfTheSameDeviceAndCopiesItAsideForAnother)
{
    // Two orders the back office never accepted, one paid in cash, taken on "pos-77"; the
    // session then expired and was signed out, and staff sign in again and choose a device.
    struct Case {
        const char* name;
        const char* chosen;
        bool kept;
    };
    // The two cases differ only in the device chosen after the second sign-in. The orders carry
    // "pos-77", so choosing "pos-77" keeps them and "pos-88" does not.
    for (const Case c : {Case{"the same device", "pos-77", true}, Case{"another device", "pos-88", false}}) {
        SCOPED_TRACE(c.name);
        emptyDatabase();
        signIn();
        for (const char* id : {"L-1", "L-2"}) {
            DbValues order;
            order.set(QStringLiteral("orderId"), QString::fromLatin1(id));
            order.set(QStringLiteral("tillUuid"), QStringLiteral("pos-77"));
            order.set(QStringLiteral("modifiedAt"), QStringLiteral("3000"));
            ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(QStringLiteral("OrderTable"), order)).ok());
        }
        // A payment belonging to order L-1, in a table of its own, to show that what goes with an
        // order shares its fate.
        DbValues payment;
        payment.set(QStringLiteral("orderId"), QStringLiteral("L-1"));
        payment.set(QStringLiteral("amount"), 12.5);
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(QStringLiteral("OrderBillSettlement"), payment)).ok());
        QStringList told;
        std::optional<AppResetService::Link> link;
        // The link stays until the binding is done, so a notice given by the logout or by the
        // binding ends up in `told`.
        link.emplace(AppResetService::Neighbours{{}, {}, {}, {}, [&](const QString& notice) { told << notice; }});
        // The logout itself must leave the orders in place. It is the binding that follows which
        // decides about them.
        ASSERT_TRUE(QCoro::waitFor(AppResetService::logout()).ok);
        signIn();

        backOffice.answer("PUT", kBindPath, BackOfficeStandIn::envelope(Json{{"posDeviceId", c.chosen}}));
        const DeviceBinding result = QCoro::waitFor(controller().updateDevice(Json::object(), nullptr, QStringLiteral("k1")));
        link.reset();
        ASSERT_TRUE(result.bound()) << result.message.toStdString();
        if (c.kept) {
            EXPECT_EQ(rowCount(QStringLiteral("OrderTable")), 2);
            EXPECT_EQ(rowCount(QStringLiteral("OrderBillSettlement")), 1);
            // Nothing was moved, so staff are told nothing.
            EXPECT_TRUE(told.isEmpty());
        } else {
            EXPECT_EQ(rowCount(QStringLiteral("OrderTable")), 0);
            ASSERT_EQ(told.size(), 1);
            // The notice ends with the path of the copy, so the path is what follows its last
            // blank. This works as long as the path has no blank in it.
            const QString path = told.front().mid(told.front().lastIndexOf(QLatin1Char(' ')) + 1);
            // Opens the copy as a database of its own, apart from the till's, to show that both
            // orders and the payment can still be read there.
            DatabaseHelper copy(path);
            auto orders = QCoro::waitFor(copy.query(QStringLiteral("OrderTable")));
            ASSERT_TRUE(orders.ok()) << path.toStdString();
            EXPECT_EQ(orders->size(), 2u);
            auto payments = QCoro::waitFor(copy.query(QStringLiteral("OrderBillSettlement")));
            ASSERT_TRUE(payments.ok());
            EXPECT_EQ(payments->size(), 1u);
            // The copy is a file outside the till's database, so emptying the tables for the next
            // case would not remove it.
            QFile::remove(path);
        }
    }
}
