#include "back_office/back_office_server.h"
#include "back_office/http_listener.h"
#include "back_office/media.h"
#include "back_office/restaurant_data.h"
#include "core/database/sqlite_connection.h"
#include "core/network/app_url.h"
#include "domain/entities/catalog/coupon_details.h"
#include "domain/entities/catalog/surcharge_model.h"
#include "domain/entities/customer/customer_response.h"
#include "domain/entities/delivery/delivery_provider_model.h"
#include "domain/entities/device/brand_model.h"
#include "domain/entities/floor/floor_detail_bean.h"
#include "domain/entities/menu/menu_details.h"
#include "domain/entities/menu/menu_structure.h"
#include "domain/entities/payment/payment_type_model.h"
#include "domain/entities/print/printer_model.h"
#include "domain/entities/staff/restaurent_employee_list_model.h"
#include "domain/entities/venue/restaurent_detail_model.h"
#include "features/lock/lock_code.h"

#include "http_client.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

using namespace tabrune;
using namespace tabrune::back_office;
using tabrune::test::httpCall;
using tabrune::test::HttpReply;

namespace {

const QString kSample = QStringLiteral(TABRUNE_SAMPLE_RESTAURANT_DIR);
const QString kEmp = QStringLiteral("/pos/v1/restaurant-employee/");

RestaurantData sample()
{
    QString error;
    auto data = RestaurantData::load(kSample, &error);
    EXPECT_TRUE(data) << error.toStdString();
    return data ? *data : RestaurantData{};
}

QByteArray text(const Json& json) { return QByteArray::fromStdString(json.dump()); }

class BackOffice : public ::testing::Test {
protected:
    void SetUp() override { startServer(); }

    void startServer()
    {
        server = std::make_unique<BackOfficeServer>(sample());
        ASSERT_TRUE(server->start(dir.filePath(QStringLiteral("back_office.db")))) << server->errorString().toStdString();
    }
    void restartServer()
    {
        server.reset();
        startServer();
    }

    HttpReply call(const QByteArray& method, const QString& path, const QByteArray& body = {}, const QByteArray& token = {})
    {
        return httpCall(method, server->baseUrl() + path, body, token);
    }

    // The account's sign-in, answering the API token.
    QByteArray signIn()
    {
        const std::string brand = call("GET", "/auth/brand-detail-by-brand-code/harbour").packet().value("uuid", "");
        Json form = {{"userName", "demo@harbourkitchen.example"}, {"password", "harbour-demo"}};
        const HttpReply login = call("POST", QStringLiteral("/auth/restaurant-login?brandUuid=%1").arg(QString::fromStdString(brand)), text(form));
        EXPECT_EQ(login.status, 200) << login.body.toStdString();
        return QByteArray::fromStdString(login.packet().value("secretKey", ""));
    }

    QTemporaryDir dir;
    std::unique_ptr<BackOfficeServer> server;
};

}  // namespace

TEST(SampleRestaurant, HoldsAWholeRestaurantWhoseReferencesAllResolve)
{
    const RestaurantData d = sample();
    EXPECT_EQ(d.brandCode, QStringLiteral("HARBOUR"));
    EXPECT_EQ(d.devices.size(), 2u);
    ASSERT_EQ(d.employees.size(), 3u);
    const Json& menu = d.menu;
    EXPECT_EQ(menu["categoryDetails"].size(), 8u);
    EXPECT_EQ(menu["itemDetails"].size(), 60u);
    ASSERT_EQ(menu["taxDetails"].size(), 1u);
    EXPECT_EQ(d.floors.size(), 3u);  // Dining Room, Terrace and the hidden floor of the default table
    EXPECT_EQ(d.lists.at("printer-list").size(), 2u);
    EXPECT_GE(d.lists.at("get-payment-mode-list").size(), 2u);
    EXPECT_EQ(d.lists.at("get-assigned-delivery-provider-list").size(), 1u);

    std::set<std::string> categories, groups, taxes, printers, items;
    for (const auto& c : menu["categoryDetails"])
        categories.insert(c["uuid"].get<std::string>());
    for (const auto& g : menu["itemCustomizationDetails"])
        groups.insert(g["uuid"].get<std::string>());
    for (const auto& t : menu["taxDetails"])
        taxes.insert(t["uuid"].get<std::string>());
    for (const auto& p : d.lists.at("printer-list"))
        printers.insert(p["id"].get<std::string>());
    int withVariations = 0, withOptions = 0;
    for (const auto& item : menu["itemDetails"]) {
        const std::string title = item["title"].get<std::string>();
        items.insert(item["uuid"].get<std::string>());
        EXPECT_TRUE(categories.count(item["parentCategoryUuid"].get<std::string>())) << title;
        for (const auto& g : item["itemCustomizationUuids"])
            EXPECT_TRUE(groups.count(g.get<std::string>())) << title;
        for (const auto& t : item["taxUuids"])
            EXPECT_TRUE(taxes.count(t.get<std::string>())) << title;
        for (const auto& p : item["printerIds"])
            EXPECT_TRUE(printers.count(p.get<std::string>())) << title;
        EXPECT_GT(item["availabilityPrices"]["DineIn"].get<double>(), 0.0) << title;
        withVariations += item.contains("itemVariationRefList");
        withOptions += !item["itemCustomizationUuids"].empty();
    }
    EXPECT_EQ(items.size(), 60u);  // no uuid twice
    EXPECT_GE(withVariations, 5);
    EXPECT_GE(withOptions, 10);
    for (const auto& menuOfProvider : d.lists.at("get-delivery-provider-menu-list"))
        for (const auto& category : menuOfProvider["menuCategoryList"])
            for (const auto& placed : category["items"])
                EXPECT_TRUE(items.count(placed["itemId"].get<std::string>()));
}

// Reads every element of `list` with the till's own reader of R.
template <class R>
void readsAll(const Json& list, const char* what)
{
    ASSERT_TRUE(list.is_array()) << what;
    for (const auto& element : list) {
        QString error;
        EXPECT_TRUE(R::tryFromJson(element, &error)) << what << ": " << error.toStdString();
    }
}

TEST(SampleRestaurant, TheTillReadsEveryAnswerWithItsOwnRecords)
{
    using namespace tabrune::records;
    const RestaurantData d = sample();
    QString error;
    EXPECT_TRUE(menu::MenuDetails::tryFromJson(d.menu, &error)) << error.toStdString();
    EXPECT_TRUE(venue::RestaurentDetailModel::tryFromJson(d.restaurantDetail, &error)) << error.toStdString();
    EXPECT_TRUE(device::BrandModel::tryFromJson(d.brandDetail, &error)) << error.toStdString();
    readsAll<staff::RestaurentEmployeList>(d.employees, "employees");
    readsAll<floor::FloorDetailBean>(d.floors, "floors");
    readsAll<menu::MenuStructure>(d.menuStructure, "courses");
    readsAll<print::PrinterModel>(d.lists.at("printer-list"), "printers");
    readsAll<payment::PaymentTypeModel>(d.lists.at("get-payment-mode-list"), "payment modes");
    readsAll<catalog::SurchargeModel>(d.lists.at("get-holiday-surcharge-list"), "surcharges");
    readsAll<CouponDetails>(d.lists.at("staff-coupon-code-list"), "coupons");
    readsAll<delivery::DeliveryProviderModel>(d.lists.at("get-assigned-delivery-provider-list"), "providers");
    readsAll<delivery::DeliveryProviderMenuModel>(d.lists.at("get-delivery-provider-menu-list"), "provider menus");
}

TEST(SampleRestaurant, StoresEveryLockCodeAsTheTillsDigestOfTheEmployeesCards)
{
    const RestaurantData d = sample();
    const QString restaurant = QString::fromStdString(d.restaurantDetail["uuid"].get<std::string>());
    const QList<QList<int>> cards = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    for (std::size_t i = 0; i < d.employees.size(); ++i) {
        const Json& e = d.employees[i];
        EXPECT_FALSE(e.contains("lockCards"));
        EXPECT_EQ(QString::fromStdString(e["lockCode"].get<std::string>()),
                  LockCode::digest(restaurant, LockCode::format(cards[int(i)])));
        EXPECT_EQ(e["lockCode"].get<std::string>().size(), 32u);
    }
    EXPECT_EQ(LockCode::format({3, 12, 100}), QStringLiteral("03-12-100"));
}

TEST(SampleRestaurant, EachLockCardPictureKeepsItsShapeAndItsWholeNameInsideTheCircleTheTillShows)
{
    // The lock screen shows a card's picture inside the circle that touches its edges.
    const RestaurantData d = sample();
    ASSERT_FALSE(d.lockCards.empty());
    for (const Json& card : d.lockCards) {
        const QString name = QString::fromStdString(card.value("name", std::string()));
        const QImage picture = QImage::fromData(back_office::lockCardPicture(card), "PNG");
        ASSERT_EQ(picture.size(), QSize(256, 256)) << name.toStdString();
        int outside = 0;
        int nameInk = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (c.lightness() > 245)
                    continue;
                if (std::hypot(x + 0.5 - 128, y + 0.5 - 128) > 126)
                    ++outside;
                if (y > 150 && qAbs(c.red() - c.green()) < 8 && qAbs(c.green() - c.blue()) < 8)
                    ++nameInk;  // the name is drawn in grey below the shape
            }
        EXPECT_EQ(outside, 0) << name.toStdString() << ": drawn where the till's circle cuts it off";
        EXPECT_GT(nameInk, 100) << name.toStdString() << ": no name below the shape";
    }
}

TEST(SampleRestaurant, AFolderWithAMissingOrBrokenFileIsRefusedWithTheFileNamed)
{
    struct Case {
        const char* file;
        const char* content;  // nullptr: removed
        const char* expected;
    };
    const Case cases[] = {
        {"menu.json", nullptr, "menu.json: cannot be read"},
        {"staff.json", "[{\"uuid\": \"x\", \"lockCards\": [1, 2]}]", "three card numbers"},
        {"brand.json", "{\"brandCode\": ", "brand.json"},
        {"floors.json", "{}", "floors.json: not the expected kind"},
        {"menu.json", "{\"menu\": \"everything\"}", "wrong kind"},
        {"brand.json", "{\"brandCode\": \"X\", \"publishedAppVersion\": \"1\", \"brandDetail\": 5}", "brandDetail"},
    };
    for (const auto& c : cases) {
        QTemporaryDir copy;
        for (const QString& name : QDir(kSample).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(kSample).filePath(name), copy.filePath(name)));
        QFile::remove(copy.filePath(QLatin1String(c.file)));
        if (c.content) {
            QFile f(copy.filePath(QLatin1String(c.file)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        QString error;
        EXPECT_FALSE(RestaurantData::load(copy.path(), &error)) << c.file;
        EXPECT_TRUE(error.contains(QLatin1String(c.expected))) << error.toStdString();
    }
}

TEST(HttpListenerPeers, ServesOnlyThisMachine)
{
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", true},  {"127.8.9.10", true}, {"::1", true},          {"::ffff:127.0.0.1", true},
        {"192.168.1.20", false}, {"10.0.0.1", false}, {"0.0.0.0", false},   {"::", false},
        {"::ffff:10.0.0.1", false}, {"fe80::1", false},
    };
    for (const auto& [address, loopback] : cases)
        EXPECT_EQ(HttpListener::isLoopbackPeer(QHostAddress(QString::fromLatin1(address))), loopback) << address;

    HttpListener listener([](HttpRequest) -> QCoro::Task<HttpAnswer> { co_return HttpAnswer{}; });
    EXPECT_FALSE(listener.listen(QHostAddress::Any, 0));
    EXPECT_TRUE(listener.errorString().contains(QLatin1String("loopback")));
    EXPECT_FALSE(listener.listen(QHostAddress(QStringLiteral("0.0.0.0")), 0));
    EXPECT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
}

TEST_F(BackOffice, AnUnknownPathGetsTheEnvelopeWithAClearError)
{
    const QByteArray token = signIn();
    struct Case {
        QByteArray method;
        QString path;
        QByteArray token;
    };
    const Case cases[] = {
        {"GET", "/no/such/thing", {}},
        {"POST", "/auth/unknown", {}},
        {"GET", kEmp + "menu-item-list/extra", token},
        {"DELETE", kEmp + "menu-item-list", token},
        {"GET", kEmp + "get-order-details/", token},
        {"GET", "/media/nothing.png", {}},
    };
    for (const auto& c : cases) {
        const HttpReply r = call(c.method, c.path, {}, c.token);
        EXPECT_EQ(r.status, 404) << c.path.toStdString();
        ASSERT_TRUE(r.json.is_object()) << r.body.toStdString();
        EXPECT_EQ(r.json["errorCode"], 1);
        EXPECT_TRUE(r.json.contains("responsePacket"));
        if (!c.path.startsWith(QLatin1String("/media/"))) {
            EXPECT_NE(r.message().find(c.path.toStdString()), std::string::npos) << r.message();
        }
    }
}

TEST_F(BackOffice, EmployeeCallsNeedATokenTheSignInHandedOut)
{
    EXPECT_EQ(call("GET", kEmp + "restaurant-employee-list").status, 401);
    EXPECT_EQ(call("GET", kEmp + "restaurant-employee-list", {}, "made-up").status, 401);
    EXPECT_EQ(call("GET", kEmp + "no-such-route").status, 401);  // nothing is told without a token

    const HttpReply wrongBrand = call("GET", "/auth/brand-detail-by-brand-code/NOPE");
    EXPECT_EQ(wrongBrand.status, 400);
    EXPECT_EQ(wrongBrand.message(), "Invalid Brand Code");
    const std::string brand = call("GET", "/auth/brand-detail-by-brand-code/HARBOUR").packet()["uuid"].get<std::string>();
    Json wrong = {{"userName", "demo@harbourkitchen.example"}, {"password", "guess"}};
    const HttpReply refused = call("POST", "/auth/restaurant-login?brandUuid=" + QString::fromStdString(brand), text(wrong));
    EXPECT_EQ(refused.status, 400);
    EXPECT_FALSE(refused.packet().contains("secretKey"));

    const QByteArray token = signIn();
    ASSERT_FALSE(token.isEmpty());
    const HttpReply staff = call("GET", kEmp + "restaurant-employee-list", {}, token);
    EXPECT_EQ(staff.status, 200);
    EXPECT_EQ(staff.json["errorCode"], 0);
    EXPECT_EQ(staff.packet().size(), 3u);
}

// The web panel's three pages, as the till's web view opens them: a plain page for a signed-in
// till's token, a 401 page for any other.
TEST_F(BackOffice, ServesAPlainPageForEachWebPanelPageOfASignedInTill)
{
    const QByteArray token = signIn();
    const QString auth = QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(token)));
    struct Page {
        QString path;
        const char* title;
    };
    const Page pages[] = {
        {"/live-order-list?auth=" + auth + "&orderType=All", "Online Orders"},
        {"/pos-inventory?auth=" + auth + "&employee=emp-1", "Inventory"},
        {"/pos-customer-request?auth=" + auth + "&employee=emp-1", "Customer Requests"},
    };
    for (const Page& page : pages) {
        const HttpReply shown = call("GET", page.path);
        EXPECT_EQ(shown.status, 200) << page.path.toStdString();
        EXPECT_TRUE(shown.body.contains(QByteArray("<h1>") + page.title + "</h1>")) << shown.body.toStdString();
        EXPECT_TRUE(shown.body.contains("Harbour Kitchen")) << shown.body.toStdString();
        const QString path = page.path.section(QLatin1Char('?'), 0, 0);
        EXPECT_EQ(call("GET", path + "?auth=made-up").status, 401) << path.toStdString();
        EXPECT_EQ(call("GET", path).status, 401) << path.toStdString();
    }
}

TEST_F(BackOffice, ARenewedTokenReplacesTheRefreshTokenItWasMadeFrom)
{
    signIn();
    const std::string brand = call("GET", "/auth/brand-detail-by-brand-code/HARBOUR").packet()["uuid"].get<std::string>();
    Json form = {{"userName", "demo@harbourkitchen.example"}, {"password", "harbour-demo"}};
    const HttpReply login = call("POST", "/auth/restaurant-login?brandUuid=" + QString::fromStdString(brand), text(form));
    const Json refresh = {{"refreshToken", login.packet()["refreshToken"]}};
    const HttpReply renewed = call("POST", "/auth/refresh-token", text(refresh));
    ASSERT_EQ(renewed.status, 200);
    const QByteArray token = QByteArray::fromStdString(renewed.packet()["secretKey"].get<std::string>());
    EXPECT_EQ(call("GET", kEmp + "get-restaurant-detail", {}, token).status, 200);
    EXPECT_EQ(call("POST", "/auth/refresh-token", text(refresh)).status, 401);  // used once
}

TEST_F(BackOffice, PairingByTheSetupCodeBindsATillAndAnswersBrandLoginAndDevice)
{
    const HttpReply wrong = call("POST", "/auth/device-pairing-by-pin", text({{"pairingPin", "ABC123"}, {"deviceId", "m-1"}}));
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.message(), "Wrong Login Code.");

    const Json request = {{"pairingPin", "hk2026"}, {"deviceType", "POS"}, {"deviceId", "machine-1"},
                          {"appVersion", 1.0}, {"platform", "Android"}};
    const HttpReply paired = call("POST", "/auth/device-pairing-by-pin", text(request));
    ASSERT_EQ(paired.status, 200) << paired.body.toStdString();
    const Json& p = paired.packet();
    EXPECT_EQ(p["brandDetail"]["brandCode"], "HARBOUR");
    EXPECT_FALSE(p["loginDetail"]["secretKey"].get<std::string>().empty());
    EXPECT_FALSE(p["loginDetail"].contains("passwordSha256"));
    const std::string device = p["deviceDetail"]["posDeviceId"].get<std::string>();

    // The same machine pairs again onto its own device; another one gets the other device.
    EXPECT_EQ(call("POST", "/auth/device-pairing-by-pin", text(request)).packet()["deviceDetail"]["posDeviceId"], device);
    Json second = request;
    second["deviceId"] = "machine-2";
    const HttpReply other = call("POST", "/auth/device-pairing-by-pin", text(second));
    EXPECT_NE(other.packet()["deviceDetail"]["posDeviceId"], device);
    second["deviceId"] = "machine-3";
    EXPECT_EQ(call("POST", "/auth/device-pairing-by-pin", text(second)).status, 400);  // two tills in the account

    const QByteArray token = QByteArray::fromStdString(p["loginDetail"]["secretKey"].get<std::string>());
    const HttpReply devices = call("GET", kEmp + "device-setup/list-in-key-value", {}, token);
    ASSERT_EQ(devices.packet().size(), 2u);
    EXPECT_EQ(devices.packet().at(0)["deviceId"], "machine-1");
}

TEST_F(BackOffice, AnswersEveryListTheFirstSyncReads)
{
    const QByteArray token = signIn();
    const std::pair<QString, std::size_t> lists[] = {
        {"menu-structure", 4},     {"get-floor-list", 3},        {"printer-list", 2},
        {"get-payment-mode-list", 5}, {"get-assigned-delivery-provider-list", 1},
        {"get-delivery-provider-menu-list", 1}, {"profile/get-lock-code-character-set", 12},
        {"get-token-prefix-list", 3}, {"get-menu-builder/PosApp/All", 8},
    };
    for (const auto& [path, size] : lists) {
        const HttpReply r = call("GET", kEmp + path, {}, token);
        EXPECT_EQ(r.status, 200) << path.toStdString();
        EXPECT_EQ(r.packet().size(), size) << path.toStdString();
    }
    const HttpReply menu = call("GET", kEmp + "menu-item-list", {}, token);
    EXPECT_EQ(menu.packet()["itemDetails"].size(), 60u);
    const HttpReply customers = call("POST", kEmp + "get-customer-list", {}, token);
    EXPECT_TRUE(customers.packet().is_array());
    EXPECT_EQ(call("GET", kEmp + "is-menu-updated/9999999999999", {}, token).packet(), true);
    EXPECT_EQ(call("GET", kEmp + "is-menu-updated/1", {}, token).packet(), false);

    // Picture URLs name this server, and the pictures are there.
    const HttpReply cards = call("GET", kEmp + "profile/get-lock-code-character-set", {}, token);
    const QString url = QString::fromStdString(cards.packet().at(0)["characterImageUrl"].get<std::string>());
    EXPECT_TRUE(url.startsWith(server->baseUrl() + "/media/lock-card/")) << url.toStdString();
    const HttpReply picture = httpCall("GET", url);
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.contentType, QByteArray("image/png"));
    EXPECT_TRUE(picture.body.startsWith("\x89PNG"));
}

TEST_F(BackOffice, AnswersEveryAddressTheTillUsesOnItsRoadSoFar)
{
    const QByteArray token = signIn();
    AppUrl::baseLive = server->baseUrl();
    const QString device = QString::fromStdString(sample().devices.at(0)["key"].get<std::string>());
    const std::pair<QByteArray, QString> calls[] = {
        {"GET", AppUrl::getApkVersion()},         {"GET", AppUrl::getDevice()},
        {"GET", AppUrl::deviceIsActive(device)},  {"GET", AppUrl::restaurentEmployeeList()},
        {"GET", AppUrl::getRestaurantDetail()},   {"GET", AppUrl::GETLOCKCHARSET()},
        {"GET", AppUrl::GETMENU()},               {"GET", AppUrl::getMenuBuilder()},
        {"GET", AppUrl::getMenuStructure()},      {"GET", AppUrl::MENUCHECK(QStringLiteral("1765843200000"))},
        {"GET", AppUrl::getCoupon()},             {"GET", AppUrl::getPaymentTypeList()},
        {"GET", AppUrl::getSurchargeList()},      {"GET", AppUrl::getDietary()},
        {"GET", AppUrl::getComplementaryHeaders()}, {"GET", AppUrl::getPrinter()},
        {"GET", AppUrl::getTokenPrefixList()},    {"GET", AppUrl::getIsdList()},
        {"GET", AppUrl::getDeliveryProviderMenuList()}, {"GET", AppUrl::getAssignedDeliveryProviderList()},
        {"GET", AppUrl::getCustomerRequestTypes()}, {"GET", AppUrl::tableList()},
        {"GET", AppUrl::getCashUpSettlement()},   {"GET", AppUrl::getLiveOrder()},
        {"GET", AppUrl::getAccountList()},        {"GET", AppUrl::getReservationOccasionList()},
        {"GET", AppUrl::dayOpeningClosingDetailApi(QStringLiteral("emp 1"))},
        {"POST", AppUrl::getCustomer()},          {"POST", AppUrl::getCustomerAddress()},
        {"POST", AppUrl::empCashUpList(QStringLiteral("emp-1"))}, {"POST", AppUrl::getLiveOrderStatusMap()},
        {"POST", AppUrl::orderDownSyncList()},    {"PUT", AppUrl::deviceDetailUpdate()},
        {"POST", AppUrl::syncPrintLogs()},        {"POST", AppUrl::syncCashUpLogs()},
        {"POST", AppUrl::syncAccountLogs()},      {"POST", AppUrl::syncFirebaseEventLogs()},
        {"POST", AppUrl::syncKdsLogs()},          {"POST", AppUrl::syncPaymentGatewayLogs()},
        {"POST", AppUrl::syncOrderSyncFailureLogs()}, {"POST", AppUrl::customerSync()},
        {"POST", AppUrl::customerAddressSync()},  {"POST", AppUrl::syncDayOpenClose()},
        {"POST", AppUrl::dayOpeningApi(QStringLiteral("emp-1"))}, {"POST", AppUrl::getCardTransactionId()},
        {"POST", AppUrl::updateCardTransaction()}, {"PUT", AppUrl::updateOrderBillCount(QStringLiteral("BO-1"))},
    };
    for (const auto& [method, url] : calls) {
        const HttpReply r = httpCall(method, url, method == "GET" ? QByteArray() : QByteArray("{}"), token);
        EXPECT_EQ(r.status, 200) << method.toStdString() << ' ' << url.toStdString() << ' ' << r.body.left(200).toStdString();
        EXPECT_EQ(r.json.value("errorCode", -1), 0) << url.toStdString();
    }
}

TEST_F(BackOffice, ABodyThatIsNotJsonIsRefusedAndNothingIsKept)
{
    const QByteArray token = signIn();
    for (const QByteArray& body : {QByteArray("{\"orderId\": "), QByteArray("not json"),
                                   QByteArray(300, '[') + QByteArray(300, ']')}) {
        const HttpReply r = call("POST", kEmp + "sync-order", body, token);
        EXPECT_EQ(r.status, 400);
        EXPECT_NE(r.message().find("not JSON"), std::string::npos) << r.message();
    }
    EXPECT_EQ(call("POST", kEmp + "sync-order", "[1, 2]", token).status, 400);
    EXPECT_EQ(QCoro::waitFor(server->store().uploadCount(QString())).valueOr(-1), 0);
}

TEST_F(BackOffice, OversizedOrChunkedRequestsAreRefusedAndTheConnectionClosed)
{
    struct Case {
        QByteArray request;
        int status;
    };
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nX-Fill: " + QByteArray(HttpListener::kMaxHeaderBytes + 10, 'a') + "\r\n\r\n", 431},
        {"POST /auth/refresh-token HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n", 413},
        {"POST /auth/refresh-token HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {"NONSENSE\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server->port());
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(c.request);
        QByteArray answer;
        QEventLoop loop;
        QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] { answer += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        answer += socket.readAll();
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 " + QByteArray::number(c.status))) << answer.left(80).toStdString();
        EXPECT_TRUE(answer.contains("\"errorCode\""));
        EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState);
    }
}

// An order charged to an account names the account by this office's id; a till's own local id,
// an unknown id or none is refused and the order is not kept.
TEST_F(BackOffice, AnAccountChargeMustNameAnAccountByItsOfficeId)
{
    const QByteArray token = signIn();
    const auto charged = [](Json accountId) {
        Json settlement = {{"seqId", 1}, {"settlementType", "Account"}, {"amount", 1341}};
        if (!accountId.is_null())
            settlement["accountId"] = accountId;
        return Json{{"localOrderId", "local-acct"}, {"orderStatus", "Settled"},
                    {"orderBillSettlementList", Json::array({settlement, {{"seqId", 2}, {"settlementType", "Cash"}}})}};
    };
    for (const Json& refused : {Json("hk-acct-0002"), Json("ACC-9999"), Json(""), Json()}) {
        const HttpReply r = call("POST", kEmp + "sync-order", text(charged(refused)), token);
        EXPECT_EQ(r.status, 400) << refused.dump();
    }
    EXPECT_TRUE(QCoro::waitFor(server->store().allOrders()).valueOr(std::vector<Json>{}).empty());
    const HttpReply taken = call("POST", kEmp + "sync-order", text(charged("ACC-0002")), token);
    EXPECT_EQ(taken.status, 200) << taken.body.toStdString();
}

TEST_F(BackOffice, UploadsAndTokensAreKeptAcrossARestart)
{
    const QByteArray token = signIn();
    const Json order = {{"localOrderId", "local-1"}, {"orderId", ""}, {"orderStatus", "Placed"}, {"orderTotal", 42.5}};
    const HttpReply first = call("POST", kEmp + "sync-order", text(order), token);
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    const std::string serverId = first.packet()["orderId"].get<std::string>();
    EXPECT_FALSE(serverId.empty());
    EXPECT_EQ(first.packet()["localOrderId"], "local-1");
    EXPECT_TRUE(first.packet().contains("fyInvoiceNumber"));
    const Json logs = {{"logs", Json::array({{{"line", "printed"}}})}};
    EXPECT_EQ(call("POST", kEmp + "sync-bulk-printer-audit-log", text(logs), token).status, 200);
    EXPECT_EQ(call("POST", kEmp + "day-closing/emp-1", text({{"cash", 120}}), token).status, 200);

    restartServer();

    // The file keeps no usable token, yet the old token still opens the door; the order and the
    // uploads are all there.
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(token)) << name.toStdString();
    }
    const HttpReply live = call("GET", kEmp + "get-restaurant-live-order-list", {}, token);
    ASSERT_EQ(live.status, 200);
    EXPECT_EQ(live.packet(), Json::array({serverId}));
    const HttpReply again = call("POST", kEmp + "down-sync-order/" + QString::fromStdString(serverId), {}, token);
    EXPECT_EQ(again.packet()["orderTotal"], 42.5);
    const HttpReply both = call("POST", kEmp + "down-sync-orders", text({{"orderIds", {serverId, "unknown"}}}), token);
    EXPECT_EQ(both.packet().size(), 1u);
    EXPECT_EQ(QCoro::waitFor(server->store().uploadCount(QStringLiteral("log:print"))).valueOr(-1), 1);
    EXPECT_EQ(QCoro::waitFor(server->store().uploadCount(QStringLiteral("settlement:day-closing"))).valueOr(-1), 1);

    // The same order uploaded again keeps its back-office id; a settled order leaves the live list.
    Json settled = order;
    settled["orderStatus"] = "Settled";
    EXPECT_EQ(call("POST", kEmp + "sync-order", text(settled), token).packet()["orderId"], serverId);
    EXPECT_TRUE(call("GET", kEmp + "get-restaurant-live-order-list", {}, token).packet().empty());
}

// The status map names the orders uploaded since the till's last down-sync, finished ones too:
// that is how a till hears of an order another till closed. A till that starts over (0) gets
// only the live ones.
TEST_F(BackOffice, TheStatusMapNamesTheOrdersChangedSinceTheCutOffFinishedOnesToo)
{
    const QByteArray token = signIn();
    qint64 clockMs = 1'000'000;
    server->now = [&clockMs] { return clockMs; };
    auto upload = [&](const char* localId, const char* status) {
        const HttpReply r = call("POST", kEmp + "sync-order", text({{"localOrderId", localId}, {"orderStatus", status}}), token);
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        return r.packet().value("orderId", std::string());
    };
    const std::string early = upload("early", "Placed");
    const std::string closedEarly = upload("closed-early", "Delivered");
    clockMs = 2'000'000;
    const std::string later = upload("later", "Placed");
    const std::string closedLater = upload("closed-later", "Delivered");
    auto map = [&](Json since) { return call("POST", kEmp + "get-restaurant-live-order-status-map", text({{"lastDownSyncTimeStamp", since}}), token); };

    EXPECT_EQ(map(2'000'000).packet(), Json({{later, "Placed"}, {closedLater, "Delivered"}}));
    EXPECT_EQ(map(0).packet(), Json({{early, "Placed"}, {later, "Placed"}}));
    EXPECT_TRUE(map(2'000'001).packet().empty());
    EXPECT_EQ(map("soon").status, 400);
    (void)closedEarly;
}

// A day of many orders: the map is built in one pass, not by looking through the keys before
// each one (which took minutes at this size and slowed every till's down-sync).
TEST_F(BackOffice, TheStatusMapOfADayOfManyOrdersIsAnsweredAtOnce)
{
    const QByteArray token = signIn();
    constexpr int kOrders = 60'000;
    {
        // Written beside the office's own connection, as one statement.
        auto db = SqliteConnection::open(dir.filePath(QStringLiteral("back_office.db")));
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db->execute(QStringLiteral(
                                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                   "INSERT INTO orders (orderId, localOrderId, invoiceNumber, orderStatus, body, syncedAt) "
                                   "SELECT 'BO-' || (100000 + i), 'L-' || i, 100000 + i, 'Placed', '{}', 5000 FROM n")
                                   .arg(kOrders))
                        .ok());
    }
    QElapsedTimer took;
    took.start();
    const HttpReply answer =
        call("POST", kEmp + "get-restaurant-live-order-status-map", text({{"lastDownSyncTimeStamp", 1}}), token);
    const qint64 ms = took.elapsed();
    ASSERT_EQ(answer.status, 200);
    const Json map = answer.packet();
    ASSERT_EQ(map.size(), std::size_t(kOrders));
    EXPECT_EQ(map.begin().key(), "BO-100001");
    EXPECT_EQ(map["BO-160000"], "Placed");
    EXPECT_LT(ms, 10'000) << "a one-pass answer takes well under a second here";
}

// An order belongs to the till that first uploaded it: its copy names that till however many
// other tills upload it later, so a till that downloads it knows it is not its own.
TEST_F(BackOffice, AnOrderCopyNamesTheTillThatFirstUploadedIt)
{
    const QByteArray token = signIn();
    auto upload = [&](const char* deviceKey) {
        HttpRequest r;
        r.method = "POST";
        r.path = r.target = (kEmp + "sync-order").toUtf8();
        r.headers = {{"Authorization", token}, {"posDeviceId", deviceKey}};
        r.body = text({{"localOrderId", "shared-1"}, {"orderStatus", "Placed"}, {"posDeviceDetail", nullptr}});
        const HttpAnswer answer = QCoro::waitFor(server->handle(r));
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return Json::parse(answer.body.toStdString())["responsePacket"];
    };
    const RestaurantData d = sample();
    const std::string first = d.devices.at(0).value("key", std::string());
    const std::string second = d.devices.at(1).value("key", std::string());
    EXPECT_EQ(upload(first.c_str())["posDeviceDetail"], Json({{"parentUuid", first}, {"parentTitle", "Front Counter"}}));
    EXPECT_EQ(upload(second.c_str())["posDeviceDetail"], Json({{"parentUuid", first}, {"parentTitle", "Front Counter"}}));
}

TEST_F(BackOffice, TheFloorPlanSavedFromTheTillIsServedAgainAfterARestart)
{
    const QByteArray token = signIn();
    const Json sampleFloors = call("GET", kEmp + "get-floor-list", {}, token).packet();
    const std::string dining = sampleFloors.at(0)["uuid"].get<std::string>();
    const std::string diningTable1 = sampleFloors.at(0)["floorTableList"].at(0)["uuid"].get<std::string>();
    const std::string terrace = sampleFloors.at(1)["uuid"].get<std::string>();

    // The editor's three calls: a new floor with a table, a table moved, a floor deleted.
    const HttpReply added = call("POST", kEmp + "save-floor",
                                 text({{"floorTitle", "Patio"}, {"floorDimension", {{"width", 800}, {"height", 500}}}}), token);
    ASSERT_EQ(added.status, 200) << added.body.toStdString();
    const std::string patio = added.packet()["uuid"].get<std::string>();
    const Json newTable = {{"tableNumberUuid", ""},
                           {"deleted", false},
                           {"updateTable",
                            {{"tableFloorUuid", patio}, {"tableNumber", "P1"}, {"sittingCapacity", 2}, {"tableType", "RoundTable"},
                             {"tablePosition", {{"positionX", 100}, {"positionY", 120}}}}}};
    EXPECT_EQ(call("POST", kEmp + "update-table-layout",
                   text({{"tableFloorUuid", patio}, {"updateTableLayoutList", Json::array({newTable})}}), token)
                  .json["errorCode"],
              0);
    const Json moved = {{"tableNumberUuid", diningTable1},
                        {"deleted", false},
                        {"updateTable", {{"tableFloorUuid", dining}, {"tablePosition", {{"positionX", 600}, {"positionY", 400}}}}}};
    EXPECT_EQ(call("POST", kEmp + "update-table-layout",
                   text({{"tableFloorUuid", dining}, {"updateTableLayoutList", Json::array({moved})}}), token)
                  .json["errorCode"],
              0);
    EXPECT_EQ(call("DELETE", kEmp + "delete-floor/" + QString::fromStdString(terrace), {}, token).json["errorCode"], 0);
    const Json saved = call("GET", kEmp + "get-floor-list", {}, token).packet();
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved.at(0)["floorTableList"].at(0)["tablePosition"], Json({{"positionX", 600}, {"positionY", 400}}));

    restartServer();

    // The restarted back office serves what the till saved, not its data folder's floors.
    const Json served = call("GET", kEmp + "get-floor-list", {}, token).packet();
    EXPECT_TRUE(served == saved) << "served after the restart: " << served.dump().substr(0, 400);
    // A floor added now gets an id never handed out before the restart.
    const HttpReply another = call("POST", kEmp + "save-floor", text({{"floorTitle", "Bar"}}), token);
    ASSERT_EQ(another.status, 200) << another.body.toStdString();
    EXPECT_NE(another.packet()["uuid"], patio);
    EXPECT_NE(another.packet()["uuid"], served.at(2)["floorTableList"].at(0)["uuid"]);
    EXPECT_EQ(call("GET", kEmp + "get-floor-list", {}, token).packet().size(), 4u);
}

TEST(BackOfficeProgram, ServesTheSampleOnAFreePortAndRefusesBadArguments)
{
    QTemporaryDir dir;
    QProcess program;
    program.start(QStringLiteral(TABRUNE_BACK_OFFICE_PROGRAM),
                  {kSample, QStringLiteral("0"), dir.filePath(QStringLiteral("bo.db"))});
    ASSERT_TRUE(program.waitForStarted(10000));
    QByteArray line;
    while (!line.contains('\n') && program.waitForReadyRead(10000))
        line += program.readAllStandardOutput();
    ASSERT_TRUE(line.startsWith("listening http://127.0.0.1:")) << line.toStdString();
    const QString base = QString::fromUtf8(line.mid(10).trimmed());
    // The program runs in its own process: wait for its answers without blocking our event loop.
    const HttpReply brand = httpCall("GET", base + "/auth/brand-detail-by-brand-code/HARBOUR");
    EXPECT_EQ(brand.status, 200);
    EXPECT_EQ(brand.packet()["brandTitle"], "Harbour Kitchen");
    EXPECT_EQ(httpCall("GET", base + "/nowhere").status, 404);
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(10000));

    const QStringList bad[] = {{}, {kSample, QStringLiteral("port"), dir.filePath(QStringLiteral("x.db"))},
                               {dir.filePath(QStringLiteral("missing")), QStringLiteral("0"), dir.filePath(QStringLiteral("x.db"))}};
    for (const auto& args : bad) {
        QProcess refused;
        refused.start(QStringLiteral(TABRUNE_BACK_OFFICE_PROGRAM), args);
        ASSERT_TRUE(refused.waitForFinished(10000));
        EXPECT_NE(refused.exitCode(), 0) << args.join(' ').toStdString();
        EXPECT_FALSE(refused.readAllStandardError().isEmpty());
    }
}

namespace {

TEST_F(BackOffice, PrintLogAnswerNamesTheJobsItTookAndTheJobsItRefused)
{
    const QByteArray token = signIn();
    const Json logs = {{"logs",
                        Json::array({{{"jobId", "job-1"}, {"status", "PRINTED"}, {"completedAtTimeStamp", 1700000000000}},
                                     {{"jobId", "job-2"}, {"status", "FAILED"}},  // no finish time
                                     {{"line", "no job id"}},
                                     {{"jobId", "job-3"}, {"status", "FAILED"}, {"completedAtTimeStamp", 1700000000001}}})}};
    const HttpReply reply = call("POST", kEmp + "sync-bulk-printer-audit-log", text(logs), token);
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    EXPECT_EQ(reply.packet()["acceptedJobIds"], Json::array({"job-1", "job-3"}));
    EXPECT_EQ(reply.packet()["rejectedJobIds"], Json::array({"job-2"}));
    EXPECT_EQ(QCoro::waitFor(server->store().uploadCount(QStringLiteral("log:print"))).valueOr(-1), 1);

    EXPECT_EQ(call("POST", kEmp + "sync-bulk-printer-audit-log", text({{"logs", "rows"}}), token).status, 400);
    EXPECT_EQ(call("POST", kEmp + "sync-bulk-printer-audit-log", text(logs)).status, 401);
}

TEST_F(BackOffice, TheCustomerLookupAnswersTheUploadedCustomerWithItsAddresses)
{
    const QByteArray token = signIn();
    AppUrl::baseLive = server->baseUrl();
    const Json first = {{"uuid", "cust-1"}, {"isdCode", "+61"}, {"mobile", "0412345678"}, {"firstName", "Ana"}};
    Json renamed = first;
    renamed["firstName"] = "Ana Maria";
    for (const Json& customer : {first, renamed})
        ASSERT_EQ(httpCall("POST", AppUrl::customerSync(), text(customer), token).status, 200);
    const Json home = {{"uuid", "addr-1"}, {"userCustomerUuid", "cust-1"}, {"addressLine1", "1 Quay St"}};
    const Json other = {{"uuid", "addr-9"}, {"userCustomerUuid", "cust-2"}, {"addressLine1", "9 Elsewhere"}};
    for (const Json& address : {home, other})
        ASSERT_EQ(httpCall("POST", AppUrl::customerAddressSync(), text(address), token).status, 200);

    const HttpReply found =
        httpCall("GET", AppUrl::getCustomerDetail(QStringLiteral("+61"), QStringLiteral("0412345678")), {}, token);
    ASSERT_EQ(found.status, 200) << found.body.toStdString();
    EXPECT_EQ(found.packet()["customerDetails"]["firstName"], "Ana Maria");
    ASSERT_EQ(found.packet()["customerAddressDetails"].size(), 1u);
    EXPECT_EQ(found.packet()["customerAddressDetails"][0]["uuid"], "addr-1");
    EXPECT_TRUE(found.packet()["orders"].is_array());
    // The till reads it with its own record.
    EXPECT_TRUE(records::customer::CustomerResponse::tryFromJson(found.packet()).has_value());

    const HttpReply none =
        httpCall("GET", AppUrl::getCustomerDetail(QStringLiteral("+61"), QStringLiteral("0499999999")), {}, token);
    EXPECT_EQ(none.status, 200);
    EXPECT_EQ(none.json.value("errorCode", -1), 0);
    EXPECT_TRUE(none.packet().is_null());
}

TEST_F(BackOffice, EveryOtherLogIsKeptAndItsRowsNamedByLogId)
{
    const QByteArray token = signIn();
    const Json logs = {{"logs", Json::array({{{"logId", "a-1"}, {"eventType", "NewOrder"}}, {{"eventType", "no id"}},
                                             {{"logId", "a-2"}}})}};
    const std::pair<const char*, const char*> routes[] = {
        {"sync-bulk-cashup-audit-log", "log:cash-up"},
        {"sync-bulk-account-audit-log", "log:account"},
        {"sync-bulk-firebase-event-log", "log:event"},
        {"sync-bulk-kds-audit-log", "log:kitchen-display"},
        {"sync-bulk-order-sync-failure-log", "log:order-sync-failure"},
    };
    for (const auto& [path, kind] : routes) {
        const HttpReply reply = call("POST", kEmp + path, text(logs), token);
        ASSERT_EQ(reply.status, 200) << path << ' ' << reply.body.toStdString();
        EXPECT_EQ(reply.packet()["acceptedLogIds"], Json::array({"a-1", "a-2"})) << path;
        EXPECT_EQ(QCoro::waitFor(server->store().uploadCount(QString::fromLatin1(kind))).valueOr(-1), 1) << path;
        EXPECT_EQ(call("POST", kEmp + path, text({{"logs", "rows"}}), token).status, 400) << path;
    }
}

}  // namespace

TEST_F(BackOffice, TheRestaurantDetailCarriesTheLanSecretOnlyToASignedInTillAndKeepsItAcrossARestart)
{
    EXPECT_EQ(call("GET", kEmp + "get-restaurant-detail").status, 401);
    // Nothing answered without a token holds it.
    const HttpReply brand = call("GET", "/auth/brand-detail-by-brand-code/harbour");
    EXPECT_FALSE(brand.body.contains("tillSyncSecret"));

    const QByteArray token = signIn();
    const HttpReply first = call("GET", kEmp + "get-restaurant-detail", {}, token);
    ASSERT_EQ(first.status, 200);
    const std::string secret = first.packet().value("tillSyncSecret", "");
    EXPECT_GE(secret.size(), 40u);  // 32 random bytes
    EXPECT_EQ(first.packet().value("uuid", ""), "320d6aea-7d82-51ae-8a1f-79dd06e73722");
    // Every till of the restaurant gets the same secret, also after a restart.
    EXPECT_EQ(call("GET", kEmp + "get-restaurant-detail", {}, signIn()).packet().value("tillSyncSecret", ""), secret);
    restartServer();
    EXPECT_EQ(call("GET", kEmp + "get-restaurant-detail", {}, token).packet().value("tillSyncSecret", ""), secret);
}


// A settlement gets one refund id: asked again while that refund is open (a till retrying or
// restarted), the same id comes back; a refund reported failed frees the settlement for a new id;
// one reported a success refuses any further refund of it. Bad requests are refused.
TEST_F(BackOffice, ARefundIdIsHandedOutOncePerSettlement)
{
    const QByteArray token = signIn();
    const Json request = {{"orderId", "BO-1"}, {"refundAmount", 12.5}, {"refundReason", "Cold food"},
                          {"paymentGateway", ""}, {"originalTxnRef", ""}, {"settlementSeqId", 2}};
    const QString path = kEmp + "initiate-refund";
    const HttpReply first = call("POST", path, text(request), token);
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    const std::string id = first.packet().value("refundTxnId", std::string());
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(call("POST", path, text(request), token).packet().value("refundTxnId", std::string()), id);

    const auto outcome = [&](const std::string& txn, const char* status) {
        const Json u = {{"orderId", "BO-1"}, {"refundTxnId", txn}, {"refundStatus", status}, {"refundAmount", 12.5}};
        return call("POST", kEmp + "update-refund-status", text(u), token).status;
    };
    EXPECT_EQ(outcome(id, "Failed"), 200);
    const std::string second = call("POST", path, text(request), token).packet().value("refundTxnId", std::string());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, id);
    EXPECT_EQ(outcome(second, "Success"), 200);
    EXPECT_EQ(call("POST", path, text(request), token).status, 409);

    Json other = request;
    other["settlementSeqId"] = 3;  // another settlement of the same order
    EXPECT_EQ(call("POST", path, text(other), token).status, 200);
    for (const char* key : {"orderId", "refundReason"}) {
        Json bad = request;
        bad[key] = "";
        EXPECT_EQ(call("POST", path, text(bad), token).status, 400) << key;
    }
    Json zero = request;
    zero["refundAmount"] = 0;
    EXPECT_EQ(call("POST", path, text(zero), token).status, 400);
    EXPECT_EQ(QCoro::waitFor(server->store().uploadCount(QStringLiteral("settlement:refund"))).valueOr(-1), 3);
    EXPECT_EQ(QCoro::waitFor(server->store().uploadCount(QStringLiteral("settlement:refund-status"))).valueOr(-1), 2);
}

// A refund reported a success is a settlement of its order in the history list and in the
// order's detail, dated when its success was reported (the till's Transactions list shows that
// time), its amount negative, naming the payment it gave back.
TEST_F(BackOffice, ARefundShowsInTheHistoryAtTheTimeItSucceeded)
{
    qint64 clockMs = 1'797'000'000'000;
    server->now = [&clockMs] { return clockMs; };
    const QByteArray token = signIn();
    const Json order = {{"localOrderId", "till-r1"}, {"orderStatus", "Delivered"}, {"orderTotal", 2280},
                        {"createdAtTimestamp", clockMs},
                        {"orderBillSettlementList", Json::array({{{"seqId", 1}, {"settlementType", "Cash"}, {"amount", 2280},
                                                                 {"createdAtTimestamp", clockMs}}})}};
    const HttpReply uploaded = call("POST", kEmp + "sync-order", text(order), token);
    ASSERT_EQ(uploaded.status, 200) << uploaded.body.toStdString();
    const std::string orderId = uploaded.packet().value("orderId", std::string());
    clockMs += 60'000;
    const Json request = {{"orderId", orderId}, {"refundAmount", 22.8}, {"refundReason", "Cold food"},
                          {"paymentGateway", ""}, {"originalTxnRef", ""}, {"settlementSeqId", 1}};
    const std::string txn = call("POST", kEmp + "initiate-refund", text(request), token).packet().value("refundTxnId", std::string());
    ASSERT_FALSE(txn.empty());
    clockMs += 5'000;
    const qint64 succeededAt = clockMs;
    const Json outcome = {{"orderId", orderId}, {"refundTxnId", txn}, {"refundStatus", "Success"}, {"refundAmount", 22.8}};
    ASSERT_EQ(call("POST", kEmp + "update-refund-status", text(outcome), token).status, 200);
    clockMs += 60'000;

    const auto refundOf = [](const Json& detail) {
        for (const Json& s : detail.value("orderBillSettlementList", Json::array()))
            if (s.value("settlementSection", std::string()) == "refund")
                return s;
        return Json();
    };
    const HttpReply list = call("POST", kEmp + "order-history-list", text({{"pageNumber", 0}, {"pageSize", 20}}), token);
    ASSERT_EQ(list.status, 200) << list.body.toStdString();
    Json listed;
    for (const Json& entry : list.packet().value("data", Json::array()))
        if (entry.value("orderId", std::string()) == orderId)
            listed = entry;
    const HttpReply detail = call("GET", kEmp + QStringLiteral("get-order-details/") + QString::fromStdString(orderId), {}, token);
    ASSERT_EQ(detail.status, 200) << detail.body.toStdString();
    // The order's copy as the tills download it carries the refund too, as a back office books it
    // on its order: its only payment given back, its payment status is "Refunded", its order
    // status stays "Delivered" (the tills count a refunded order as finished either way).
    const HttpReply copy = call("POST", kEmp + QStringLiteral("down-sync-order/") + QString::fromStdString(orderId), {}, token);
    ASSERT_EQ(copy.status, 200) << copy.body.toStdString();
    for (const Json& order : {listed, detail.packet(), copy.packet()}) {
        const Json refund = refundOf(order);
        ASSERT_TRUE(refund.is_object()) << order.dump();
        EXPECT_EQ(refund.value("createdAtTimestamp", qint64(-1)), succeededAt);
        EXPECT_EQ(refund.value("amount", 0), -2280);
        EXPECT_EQ(refund.value("refundOfSeqId", 0), 1);
        EXPECT_EQ(refund.value("settlementType", std::string()), "Cash");
        EXPECT_EQ(order.value("orderBillSettlementList", Json::array()).size(), 2u) << order.dump();
        EXPECT_EQ(order.value("paymentStatus", std::string()), "Refunded") << order.dump();
        EXPECT_EQ(order.value("orderStatus", std::string()), "Delivered") << order.dump();
    }

    // An order paid twice with one payment given back keeps its payment status.
    const Json split = {{"localOrderId", "till-r2"}, {"orderStatus", "Delivered"}, {"paymentStatus", "Completed"},
                        {"orderTotal", 3000}, {"createdAtTimestamp", clockMs},
                        {"orderBillSettlementList",
                         Json::array({{{"seqId", 1}, {"settlementType", "Cash"}, {"amount", 1500}, {"createdAtTimestamp", clockMs}},
                                      {{"seqId", 2}, {"settlementType", "Card"}, {"amount", 1500}, {"createdAtTimestamp", clockMs}}})}};
    const std::string splitId = call("POST", kEmp + "sync-order", text(split), token).packet().value("orderId", std::string());
    ASSERT_FALSE(splitId.empty());
    const Json half = {{"orderId", splitId}, {"refundAmount", 15.0}, {"refundReason", "Cold food"},
                       {"paymentGateway", ""}, {"originalTxnRef", ""}, {"settlementSeqId", 1}};
    const std::string halfTxn = call("POST", kEmp + "initiate-refund", text(half), token).packet().value("refundTxnId", std::string());
    ASSERT_FALSE(halfTxn.empty());
    ASSERT_EQ(call("POST", kEmp + "update-refund-status",
                   text({{"orderId", splitId}, {"refundTxnId", halfTxn}, {"refundStatus", "Success"}, {"refundAmount", 15.0}}), token)
                  .status,
              200);
    const Json halfCopy =
        call("POST", kEmp + QStringLiteral("down-sync-order/") + QString::fromStdString(splitId), {}, token).packet();
    EXPECT_EQ(halfCopy.value("orderBillSettlementList", Json::array()).size(), 3u) << halfCopy.dump();
    EXPECT_EQ(halfCopy.value("paymentStatus", std::string()), "Completed") << halfCopy.dump();
}


TEST_F(BackOffice, APrintedBillCountsOnTheKeptOrderByEitherOfItsIds)
{
    const QByteArray token = signIn();
    const HttpReply uploaded =
        call("POST", kEmp + "sync-order", text({{"localOrderId", "till-9"}, {"orderStatus", "Placed"}}), token);
    ASSERT_EQ(uploaded.status, 200) << uploaded.body.toStdString();
    const QString orderId = QString::fromStdString(uploaded.packet().value("orderId", ""));
    auto count = [&] {
        const HttpReply copy = call("POST", kEmp + "down-sync-order/" + orderId, {}, token);
        return copy.packet().value("orderBillPrintCount", 0);
    };
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(call("PUT", kEmp + "update-order-bill-print-count/" + orderId, {}, token).status, 200);
    EXPECT_EQ(count(), 1);
    // an order the till has no back-office id for yet is named by its own id
    EXPECT_EQ(call("PUT", kEmp + "update-order-bill-print-count/till-9", {}, token).status, 200);
    EXPECT_EQ(count(), 2);
    const HttpReply unknown = call("PUT", kEmp + "update-order-bill-print-count/BO-404", {}, token);
    EXPECT_NE(unknown.body.indexOf("BO-404"), -1) << unknown.body.toStdString();
    EXPECT_EQ(count(), 2);
}

// An account's ledger names a charged order by the till's own id; once the order has left the
// till, its statement asks for the order's details by that id.
TEST_F(BackOffice, AnOrdersDetailsAreAnsweredByEitherOfItsIds)
{
    const QByteArray token = signIn();
    const HttpReply uploaded = call("POST", kEmp + "sync-order",
                                    text({{"localOrderId", "till-charged-1"}, {"orderStatus", "Delivered"}, {"orderTotal", 2450}}), token);
    ASSERT_EQ(uploaded.status, 200) << uploaded.body.toStdString();
    const std::string orderId = uploaded.packet().value("orderId", std::string());
    for (const QString& asked : {QString::fromStdString(orderId), QStringLiteral("till-charged-1")}) {
        const HttpReply detail = call("GET", kEmp + QStringLiteral("get-order-details/") + asked, {}, token);
        ASSERT_EQ(detail.status, 200) << asked.toStdString() << " " << detail.body.toStdString();
        EXPECT_EQ(detail.packet().value("orderId", std::string()), orderId);
        EXPECT_EQ(detail.packet().value("localOrderId", std::string()), "till-charged-1");
    }
    EXPECT_EQ(call("GET", kEmp + QStringLiteral("get-order-details/till-unknown"), {}, token).status, 404);
}
