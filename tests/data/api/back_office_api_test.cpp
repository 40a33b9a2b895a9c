#include "data/data_fixture.h"

#include "data/api/back_office_api.h"
#include "data/repositories/server_repositories.h"
#include "data/sync/sync_json_log.h"

#include <QUrl>

using namespace tabrune;
using Json = nlohmann::ordered_json;

namespace {

struct Call {
    const char* name;
    QByteArray method;
    std::function<QString()> url;  // the endpoint the operation must use
    std::function<QCoro::Task<ApiResponse>()> invoke;
    QByteArray body;               // exactly as sent
    bool tokenRequired = true;
};

QByteArray pathOf(const QString& url) { return QUrl(url).path(QUrl::FullyEncoded).toUtf8(); }

const Json kForm = Json{{"username", "ann"}, {"password", "pw"}};
const QByteArray kFormText = R"({"username":"ann","password":"pw"})";

std::vector<Call> calls()
{
    AuthApi* auth = &AuthApi::instance();
    OrderSyncApi* orders = &OrderSyncApi::instance();
    ReservationApi* reservations = &ReservationApi::instance();
    TableApi* tables = &TableApi::instance();
    HistoryApi* history = &HistoryApi::instance();
    VoucherApi* vouchers = &VoucherApi::instance();
    SyncRepository* sync = &SyncRepository::instance();
    CustomerRepository* customers = &CustomerRepository::instance();
    CashUpRepository* cashUp = &CashUpRepository::instance();
    const QString orderJson = QStringLiteral(R"({"orderId":"L1"})");
    return {
        {"login", "POST", [] { return AppUrl::LOGIN("b-1"); }, [=] { return auth->login(nullptr, "b-1", kForm); }, kFormText, false},
        {"devicePairingByPin", "POST", [] { return AppUrl::devicePairingByPin(); }, [=] { return auth->devicePairingByPin(nullptr, kForm); }, kFormText, false},
        {"brandCode", "GET", [] { return AppUrl::BRANDCODE("KEL/01"); }, [=] { return auth->brandCode(nullptr, "KEL/01"); }, {}, false},
        {"updateDevice", "PUT", [] { return AppUrl::updateDevice("d-9"); }, [=] { return auth->updateDevice(nullptr, "d-9", kForm); }, kFormText},
        {"getDevices", "GET", [] { return AppUrl::getDevice(); }, [=] { return auth->getDevices(nullptr); }, {}},
        {"getLockCharSet", "GET", [] { return AppUrl::GETLOCKCHARSET(); }, [=] { return auth->getLockCharSet(nullptr); }, {}},
        {"getRestaurantEmployeeList", "GET", [] { return AppUrl::restaurentEmployeeList(); }, [=] { return auth->getRestaurantEmployeeList(nullptr); }, {}},
        {"getRestaurantDetail", "GET", [] { return AppUrl::getRestaurantDetail(); }, [=] { return auth->getRestaurantDetail(nullptr); }, {}},
        {"getApkVersion", "GET", [] { return AppUrl::getApkVersion(); }, [=] { return auth->getApkVersion(nullptr); }, {}, false},
        {"getOrdersForDownSync", "POST", [] { return AppUrl::orderDownSyncList(); }, [=] { return orders->getOrdersForDownSync(nullptr, Json{{"orderIds", {"S1", "S2"}}}); }, R"({"orderIds":["S1","S2"]})"},
        {"getOrderForDownSync", "POST", [] { return AppUrl::orderDownSync("S1"); }, [=] { return orders->getOrderForDownSync(nullptr, "S1"); }, {}},
        {"getLiveOrderStatusMap", "POST", [] { return AppUrl::getLiveOrderStatusMap(); }, [=] { return orders->getLiveOrderStatusMap(nullptr, 0); }, R"({"lastDownSyncTimeStamp":0})"},
        {"incrementBillPrintCount", "PUT", [] { return AppUrl::updateOrderBillCount("S1"); }, [=] { return orders->incrementBillPrintCount(nullptr, "S1"); }, {}},
        {"updateCardTransaction", "POST", [] { return AppUrl::updateCardTransaction(); }, [=] { return orders->updateCardTransaction(nullptr, kForm); }, kFormText},
        {"initiateRefund", "POST", [] { return AppUrl::initiateRefund(); }, [=] { return orders->initiateRefund(nullptr, kForm); }, kFormText},
        {"updateRefundStatus", "POST", [] { return AppUrl::updateRefundStatus(); }, [=] { return orders->updateRefundStatus(nullptr, kForm); }, kFormText},
        {"getReservationList", "POST", [] { return AppUrl::getReservationHistoryList("Live"); }, [=] { return reservations->getReservationList(nullptr, "Live", kForm, false); }, kFormText},
        {"saveReservation", "POST", [] { return AppUrl::saveReservation(); }, [=] { return reservations->saveReservation(nullptr, kForm); }, kFormText},
        {"updateReservationStatus", "PUT", [] { return AppUrl::updateReservationStatus("r-1"); }, [=] { return reservations->updateReservationStatus(nullptr, "r-1", kForm); }, kFormText},
        {"getOccasionList", "GET", [] { return AppUrl::getReservationOccasionList(); }, [=] { return reservations->getOccasionList(nullptr); }, {}},
        {"getTableList", "GET", [] { return AppUrl::tableList(); }, [=] { return tables->getTableList(nullptr); }, {}},
        {"upsertTables", "POST", [] { return AppUrl::updateTableList(); }, [=] { return tables->upsertTables(nullptr, kForm); }, kFormText},
        {"deleteFloor", "DELETE", [] { return AppUrl::floorDelete("f-1"); }, [=] { return tables->deleteFloor(nullptr, "f-1"); }, {}},
        {"addFloor", "POST", [] { return AppUrl::addFloor(); }, [=] { return tables->addFloor(nullptr, kForm); }, kFormText},
        {"getOrderHistory", "POST", [] { return AppUrl::orderHistory(); }, [=] { return history->getOrderHistory(nullptr, kForm); }, kFormText},
        {"getOrderHistoryDetail", "GET", [] { return AppUrl::orderDetails("S1"); }, [=] { return history->getOrderHistoryDetail(nullptr, "S1"); }, {}},
        {"sendBill", "POST", [] { return AppUrl::billSend("S1"); }, [=] { return history->sendBill(nullptr, "S1", kForm); }, kFormText},
        {"getAccountList", "GET", [] { return AppUrl::getAccountList(); }, [=] { return vouchers->getAccountList(nullptr); }, {}},
        {"updateDeviceDetail", "PUT", [] { return AppUrl::deviceDetailUpdate(); }, [=] { return sync->updateDeviceDetail(R"({"a":1})"); }, R"({"a":1})"},
        {"fetchLiveOrders", "GET", [] { return AppUrl::getLiveOrder(); }, [=] { return sync->fetchLiveOrders(nullptr); }, {}},
        {"syncOrder", "POST", [] { return AppUrl::orderSync(); }, [=] { return sync->syncOrder(nullptr, orderJson); }, orderJson.toUtf8()},
        {"validateMenuTimestamp", "GET", [] { return AppUrl::MENUCHECK("1700"); }, [=] { return sync->validateMenuTimestamp(nullptr, "1700"); }, {}},
        {"getCardTransactionId", "POST", [] { return AppUrl::getCardTransactionId(); }, [=] { return sync->getCardTransactionId(nullptr, orderJson); }, orderJson.toUtf8()},
        {"raiseCustomerRequest", "POST", [] { return AppUrl::raiseCustomerRequest(); }, [=] { return sync->raiseCustomerRequest(nullptr, orderJson); }, orderJson.toUtf8()},
        {"completeCustomerRequest", "PUT", [] { return AppUrl::completeCustomerRequest("q-1"); }, [=] { return sync->completeCustomerRequest(nullptr, "q-1"); }, {}},
        {"deviceIsActive", "GET", [] { return AppUrl::deviceIsActive("d-9"); }, [=] { return sync->deviceIsActive(nullptr, "d-9"); }, {}},
        {"fetchDeliveryProviderMenus", "GET", [] { return AppUrl::getDeliveryProviderMenuList(); }, [=] { return sync->fetchDeliveryProviderMenus(nullptr); }, {}},
        {"fetchAssignedDeliveryProviders", "GET", [] { return AppUrl::getAssignedDeliveryProviderList(); }, [=] { return sync->fetchAssignedDeliveryProviders(nullptr); }, {}},
        {"fetchCustomerRequestTypes", "GET", [] { return AppUrl::getCustomerRequestTypes(); }, [=] { return sync->fetchCustomerRequestTypes(nullptr); }, {}},
        {"fetchMenuStructure", "GET", [] { return AppUrl::getMenuStructure(); }, [=] { return sync->fetchMenuStructure(nullptr); }, {}},
        {"fetchMenu", "GET", [] { return AppUrl::GETMENU(); }, [=] { return sync->fetchMenu(nullptr); }, {}},
        {"fetchMenuBuilder", "GET", [] { return AppUrl::getMenuBuilder(); }, [=] { return sync->fetchMenuBuilder(nullptr); }, {}},
        {"fetchCoupons", "GET", [] { return AppUrl::getCoupon(); }, [=] { return sync->fetchCoupons(nullptr); }, {}},
        {"fetchPaymentTypes", "GET", [] { return AppUrl::getPaymentTypeList(); }, [=] { return sync->fetchPaymentTypes(nullptr); }, {}},
        {"fetchSurcharges", "GET", [] { return AppUrl::getSurchargeList(); }, [=] { return sync->fetchSurcharges(nullptr); }, {}},
        {"fetchDietary", "GET", [] { return AppUrl::getDietary(); }, [=] { return sync->fetchDietary(nullptr); }, {}},
        {"fetchComplementaryHeads", "GET", [] { return AppUrl::getComplementaryHeaders(); }, [=] { return sync->fetchComplementaryHeads(nullptr); }, {}},
        {"syncCustomer", "POST", [] { return AppUrl::customerSync(); }, [=] { return customers->syncCustomer(nullptr, kForm); }, kFormText},
        {"syncAddress", "POST", [] { return AppUrl::customerAddressSync(); }, [=] { return customers->syncAddress(nullptr, kForm); }, kFormText},
        {"getCustomerDetail", "GET", [] { return AppUrl::getCustomerDetail("+44", "7700 900"); }, [=] { return customers->getCustomerDetail(nullptr, "+44", "7700 900"); }, {}},
        {"fetchCustomers", "POST", [] { return AppUrl::getCustomer(); }, [=] { return customers->fetchCustomers(nullptr); }, {}},
        {"fetchCustomerAddresses", "POST", [] { return AppUrl::getCustomerAddress(); }, [=] { return customers->fetchCustomerAddresses(nullptr); }, {}},
        {"fetchTokenPrefixList", "GET", [] { return AppUrl::getTokenPrefixList(); }, [=] { return customers->fetchTokenPrefixList(nullptr); }, {}},
        {"fetchIsdList", "GET", [] { return AppUrl::getIsdList(); }, [=] { return customers->fetchIsdList(nullptr); }, {}},
        {"postDayOpening", "POST", [] { return AppUrl::dayOpeningApi("e-1"); }, [=] { return cashUp->postDayOpening(nullptr, "e-1", kForm); }, kFormText},
        {"postDayClosing", "POST", [] { return AppUrl::dayClosingApi("e-1"); }, [=] { return cashUp->postDayClosing(nullptr, "e-1", kForm); }, kFormText},
        {"getEmployeeCashUpList", "POST", [] { return AppUrl::empCashUpList("e-1"); }, [=] { return cashUp->getEmployeeCashUpList(nullptr, "e-1"); }, {}},
        {"getDayOpeningClosingDetail", "GET", [] { return AppUrl::dayOpeningClosingDetailApi("e-1"); }, [=] { return cashUp->getDayOpeningClosingDetail(nullptr, "e-1"); }, {}},
        {"getCashUpSettlement", "GET", [] { return AppUrl::getCashUpSettlement(); }, [=] { return cashUp->getCashUpSettlement(nullptr); }, {}},
        {"syncDayOpenClose", "POST", [] { return AppUrl::syncDayOpenClose(); }, [=] { return cashUp->syncDayOpenClose(nullptr, kForm); }, kFormText},
    };
}

class BackOfficeApi : public DataFixture {};

}  // namespace

TEST_F(BackOfficeApi, EveryOperationCallsItsEndpointWithItsMethodAndBodyAndReturnsTheAnswerUnread)
{
    signIn();
    backOffice.server().setFallback(test::BackOfficeStandIn::envelope(Json{{"answer", 7}}));
    for (const Call& c : calls()) {
        SCOPED_TRACE(c.name);
        backOffice.server().clearRecords();
        const ApiResponse r = QCoro::waitFor(c.invoke());
        EXPECT_EQ(r.statusCode, 200);
        EXPECT_TRUE(r.status);
        EXPECT_EQ(r.data, (Json{{"answer", 7}}));
        const auto requests = backOffice.requests();
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].method, c.method);
        EXPECT_EQ(requests[0].path, pathOf(c.url()));
        EXPECT_EQ(requests[0].body, c.body);
        EXPECT_EQ(requests[0].header("Authorization"), QByteArray("tok-1"));
    }
}

TEST_F(BackOfficeApi, OnlyTheOperationsWithoutTokenAreSentWhenSignedOut)
{
    // No API token: the calls that require it end before they are sent.
    for (const Call& c : calls()) {
        SCOPED_TRACE(c.name);
        backOffice.server().clearRecords();
        const ApiResponse r = QCoro::waitFor(c.invoke());
        if (c.tokenRequired) {
            EXPECT_EQ(r.message, QString::fromLatin1(ApiResponse::kSessionEndedMessage));
            EXPECT_TRUE(backOffice.requests().isEmpty());
        } else {
            EXPECT_EQ(backOffice.requests().size(), 1);
        }
    }
}

TEST_F(BackOfficeApi, ServerErrorsAndRefusalsComeBackAsTheClientProducedThem)
{
    signIn();
    backOffice.answer("GET", pathOf(AppUrl::getCoupon()), test::BackOfficeStandIn::serverError(503, "Down"));
    const ApiResponse r = QCoro::waitFor(SyncRepository::instance().fetchCoupons(nullptr));
    EXPECT_EQ(r.statusCode, 503);
    EXPECT_EQ(r.message, QStringLiteral("Down"));
    EXPECT_FALSE(r.status);
}

TEST_F(BackOfficeApi, CustomerDetailKeepsThePlusOfTheCountryCode)
{
    signIn();
    QCoro::waitFor(CustomerRepository::instance().getCustomerDetail(nullptr, "+44", "7700"));
    ASSERT_EQ(backOffice.requests().size(), 1);
    EXPECT_TRUE(QUrl::fromPercentEncoding(backOffice.requests()[0].path).endsWith(QStringLiteral("/+44/7700")));
}

TEST_F(BackOfficeApi, DownSyncAnswersAreHandedToTheSyncLog)
{
    signIn();
    SyncJsonLog::instance().entries.set({});
    backOffice.server().setFallback(test::BackOfficeStandIn::envelope(Json::array({Json{{"orderId", "S1"}}})));
    QCoro::waitFor(OrderSyncApi::instance().getOrderForDownSync(nullptr, "S1"));
    QCoro::waitFor(OrderSyncApi::instance().getOrdersForDownSync(nullptr, Json{{"orderIds", {"S1"}}}));
    // Newest first: the entries are the two answers' data.
    const std::vector<SyncJsonEntry> logged = SyncJsonLog::instance().entries.get();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[1].label, QStringLiteral("orderDownSync • list"));
    EXPECT_EQ(Json::parse(logged[1].payload.toStdString())[0]["orderId"], "S1");
    SyncJsonLog::instance().entries.set({});
}

TEST_F(BackOfficeApi, PaymentCallsAreMadeWhileSwitchedOffline)
{
    signIn();
    NetworkGate* gate = registerGate();
    QCoro::waitFor(gate->setManualOnline(false));
    ASSERT_FALSE(NetworkGate::allowsDirect());
    const ApiResponse menu = QCoro::waitFor(SyncRepository::instance().fetchMenu(nullptr));
    EXPECT_TRUE(menu.isOffline);
    const ApiResponse card = QCoro::waitFor(OrderSyncApi::instance().updateCardTransaction(nullptr, Json::object(), false));
    EXPECT_EQ(card.statusCode, 200);
    const ApiResponse id = QCoro::waitFor(SyncRepository::instance().getCardTransactionId(nullptr, "{}"));
    EXPECT_EQ(id.statusCode, 200);
}

// ---- the two stored lists ----

class StoredLists : public DataFixture {};

TEST_F(StoredLists, EmptyTableOrEmptyTextGivesAnEmptyList)
{
    emptyDatabase();
    auto& repo = CustomerRepository::instance();
    auto none = QCoro::waitFor(repo.getIsdList());
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->isEmpty());
    DbValues row;
    row.set(QStringLiteral("isdCodeList"), DbValue(QString()));
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(QStringLiteral("isdCode"), row)).ok());
    auto empty = QCoro::waitFor(repo.getIsdList());
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->isEmpty());
}

TEST_F(StoredLists, AStoredListReadsBackInItsOrder)
{
    emptyDatabase();
    auto& repo = CustomerRepository::instance();
    ASSERT_TRUE(QCoro::waitFor(repo.insertIsdList({"+91", "+44", "+1"})).ok());
    ASSERT_TRUE(QCoro::waitFor(repo.insertTokenPrefixList({"T", "A"})).ok());
    EXPECT_EQ(QCoro::waitFor(repo.getIsdList()).value(), (QStringList{"+91", "+44", "+1"}));
    EXPECT_EQ(QCoro::waitFor(repo.getTokenPrefixList()).value(), (QStringList{"T", "A"}));
}

TEST_F(StoredLists, ASecondStoredListTakesThePlaceOfTheFirst)
{
    emptyDatabase();
    auto& repo = CustomerRepository::instance();
    ASSERT_TRUE(QCoro::waitFor(repo.insertIsdList({"+91", "+44"})).ok());
    ASSERT_TRUE(QCoro::waitFor(repo.insertIsdList({"+61"})).ok());
    ASSERT_TRUE(QCoro::waitFor(repo.insertTokenPrefixList({"T"})).ok());
    ASSERT_TRUE(QCoro::waitFor(repo.insertTokenPrefixList({"A", "B"})).ok());
    EXPECT_EQ(QCoro::waitFor(repo.getIsdList()).value(), (QStringList{"+61"}));
    EXPECT_EQ(QCoro::waitFor(repo.getTokenPrefixList()).value(), (QStringList{"A", "B"}));
    auto rows = QCoro::waitFor(DatabaseHelper::instance().query(QStringLiteral("isdCode")));
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(rows->size(), 1u);
}

TEST_F(StoredLists, TextThatIsNotAJsonListIsAnErrorForTheCaller)
{
    emptyDatabase();
    for (const char* stored : {"not json", R"({"a":1})"}) {
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().deleteAll(QStringLiteral("tokenPrefix"))).ok());
        DbValues row;
        row.set(QStringLiteral("tokenPrefixList"), DbValue(QString::fromLatin1(stored)));
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(QStringLiteral("tokenPrefix"), row)).ok());
        EXPECT_FALSE(QCoro::waitFor(CustomerRepository::instance().getTokenPrefixList()).ok()) << stored;
    }
}
