#include "data/data_fixture.h"

#include "data/api/back_office_api.h"
#include "data/repositories/server_repositories.h"
#include "data/sync/sync_json_log.h"

#include <QUrl>

using namespace tabrune;
using Json = nlohmann::ordered_json;

namespace {

// One row of the operation table. Both functions are called inside the tests, not while the table
// is built, so building it sends nothing and the same rows serve signed in and signed out.
struct Call {
    const char* name;
    QByteArray method;
    std::function<QString()> url;  // the endpoint the operation must use
    std::function<QCoro::Task<ApiResponse>()> invoke;
    // Compared byte for byte, so key order and spacing count. Empty means that no body may be
    // sent, which holds for some POST and PUT rows as well as for the GET rows.
    QByteArray body;               // exactly as sent
    // Rows that leave this out need a token. Four set it to false: login, devicePairingByPin,
    // brandCode and getApkVersion. The false inside the getReservationList row is an argument of
    // that call, not this flag.
    bool tokenRequired = true;
};

QByteArray pathOf(const QString& url) { return QUrl(url).path(QUrl::FullyEncoded).toUtf8(); }

// Json is the ordered variant, which writes keys in the order they were inserted. The default
// nlohmann type sorts them, which would put password before username and no longer match
// kFormText.
const Json kForm = Json{{"username", "ann"}, {"password", "pw"}};
const QByteArray kFormText = R"({"username":"ann","password":"pw"})";

// Builds the rows in the field order of Call. A new operation needs one row here, and both sweeps
// then pick it up. The first argument passed as nullptr is the same in nearly all rows;
// updateDeviceDetail takes its text alone.
std::vector<Call> calls()
{
    // Static so that the object outlives this function: the lambdas copy the pointer, not the
    // object, and run after the return.
    static HistoryApi api;  // holds nothing; the calls below keep its address
    HistoryApi* history = &api;
    // Operations that take ready-made text must send it unchanged, so their rows expect exactly
    // these bytes in UTF-8. The lambdas hold their own copy of the string.
    const QString orderJson = QStringLiteral(R"({"orderId":"L1"})");
    return {
        {"login", "POST", [] { return AppUrl::LOGIN("b-1"); }, [=] { return AuthApi::login(nullptr, "b-1", kForm); }, kFormText, false},
        {"devicePairingByPin", "POST", [] { return AppUrl::devicePairingByPin(); }, [=] { return AuthApi::devicePairingByPin(nullptr, kForm); }, kFormText, false},
        {"brandCode", "GET", [] { return AppUrl::BRANDCODE("KEL/01"); }, [=] { return AuthApi::brandCode(nullptr, "KEL/01"); }, {}, false},
        {"updateDevice", "PUT", [] { return AppUrl::updateDevice("d-9"); }, [=] { return AuthApi::updateDevice(nullptr, "d-9", kForm); }, kFormText},
        {"getDevices", "GET", [] { return AppUrl::getDevice(); }, [=] { return AuthApi::getDevices(nullptr); }, {}},
        {"getLockCharSet", "GET", [] { return AppUrl::GETLOCKCHARSET(); }, [=] { return AuthApi::getLockCharSet(nullptr); }, {}},
        {"getRestaurantEmployeeList", "GET", [] { return AppUrl::restaurentEmployeeList(); }, [=] { return AuthApi::getRestaurantEmployeeList(nullptr); }, {}},
        {"getRestaurantDetail", "GET", [] { return AppUrl::getRestaurantDetail(); }, [=] { return AuthApi::getRestaurantDetail(nullptr); }, {}},
        {"getApkVersion", "GET", [] { return AppUrl::getApkVersion(); }, [=] { return AuthApi::getApkVersion(nullptr); }, {}, false},
        {"getOrdersForDownSync", "POST", [] { return AppUrl::orderDownSyncList(); }, [=] { return OrderSyncApi::getOrdersForDownSync(nullptr, Json{{"orderIds", {"S1", "S2"}}}); }, R"({"orderIds":["S1","S2"]})"},
        {"getOrderForDownSync", "POST", [] { return AppUrl::orderDownSync("S1"); }, [=] { return OrderSyncApi::getOrderForDownSync(nullptr, "S1"); }, {}},
        {"getLiveOrderStatusMap", "POST", [] { return AppUrl::getLiveOrderStatusMap(); }, [=] { return OrderSyncApi::getLiveOrderStatusMap(nullptr, 0); }, R"({"lastDownSyncTimeStamp":0})"},
        {"incrementBillPrintCount", "PUT", [] { return AppUrl::updateOrderBillCount("S1"); }, [=] { return OrderSyncApi::incrementBillPrintCount(nullptr, "S1"); }, {}},
        {"updateCardTransaction", "POST", [] { return AppUrl::updateCardTransaction(); }, [=] { return OrderSyncApi::updateCardTransaction(nullptr, kForm); }, kFormText},
        {"initiateRefund", "POST", [] { return AppUrl::initiateRefund(); }, [=] { return OrderSyncApi::initiateRefund(nullptr, kForm); }, kFormText},
        {"updateRefundStatus", "POST", [] { return AppUrl::updateRefundStatus(); }, [=] { return OrderSyncApi::updateRefundStatus(nullptr, kForm); }, kFormText},
        {"getReservationList", "POST", [] { return AppUrl::getReservationHistoryList("Live"); }, [=] { return ReservationApi::getReservationList(nullptr, "Live", kForm, false); }, kFormText},
        {"saveReservation", "POST", [] { return AppUrl::saveReservation(); }, [=] { return ReservationApi::saveReservation(nullptr, kForm); }, kFormText},
        {"updateReservationStatus", "PUT", [] { return AppUrl::updateReservationStatus("r-1"); }, [=] { return ReservationApi::updateReservationStatus(nullptr, "r-1", kForm); }, kFormText},
        {"getOccasionList", "GET", [] { return AppUrl::getReservationOccasionList(); }, [=] { return ReservationApi::getOccasionList(nullptr); }, {}},
        {"getTableList", "GET", [] { return AppUrl::tableList(); }, [=] { return TableApi::getTableList(nullptr); }, {}},
        {"upsertTables", "POST", [] { return AppUrl::updateTableList(); }, [=] { return TableApi::upsertTables(nullptr, kForm); }, kFormText},
        {"deleteFloor", "DELETE", [] { return AppUrl::floorDelete("f-1"); }, [=] { return TableApi::deleteFloor(nullptr, "f-1"); }, {}},
        {"addFloor", "POST", [] { return AppUrl::addFloor(); }, [=] { return TableApi::addFloor(nullptr, kForm); }, kFormText},
        {"getOrderHistory", "POST", [] { return AppUrl::orderHistory(); }, [=] { return history->getOrderHistory(nullptr, kForm); }, kFormText},
        {"getOrderHistoryDetail", "GET", [] { return AppUrl::orderDetails("S1"); }, [=] { return history->getOrderHistoryDetail(nullptr, "S1"); }, {}},
        {"sendBill", "POST", [] { return AppUrl::billSend("S1"); }, [=] { return history->sendBill(nullptr, "S1", kForm); }, kFormText},
        {"getAccountList", "GET", [] { return AppUrl::getAccountList(); }, [=] { return VoucherApi::getAccountList(nullptr); }, {}},
        {"updateDeviceDetail", "PUT", [] { return AppUrl::deviceDetailUpdate(); }, [=] { return SyncRepository::updateDeviceDetail(R"({"a":1})"); }, R"({"a":1})"},
        {"fetchLiveOrders", "GET", [] { return AppUrl::getLiveOrder(); }, [=] { return SyncRepository::fetchLiveOrders(nullptr); }, {}},
        {"syncOrder", "POST", [] { return AppUrl::orderSync(); }, [=] { return SyncRepository::syncOrder(nullptr, orderJson); }, orderJson.toUtf8()},
        {"validateMenuTimestamp", "GET", [] { return AppUrl::MENUCHECK("1700"); }, [=] { return SyncRepository::validateMenuTimestamp(nullptr, "1700"); }, {}},
        {"getCardTransactionId", "POST", [] { return AppUrl::getCardTransactionId(); }, [=] { return SyncRepository::getCardTransactionId(nullptr, orderJson); }, orderJson.toUtf8()},
        {"raiseCustomerRequest", "POST", [] { return AppUrl::raiseCustomerRequest(); }, [=] { return SyncRepository::raiseCustomerRequest(nullptr, orderJson); }, orderJson.toUtf8()},
        {"completeCustomerRequest", "PUT", [] { return AppUrl::completeCustomerRequest("q-1"); }, [=] { return SyncRepository::completeCustomerRequest(nullptr, "q-1"); }, {}},
        {"deviceIsActive", "GET", [] { return AppUrl::deviceIsActive("d-9"); }, [=] { return SyncRepository::deviceIsActive(nullptr, "d-9"); }, {}},
        {"fetchDeliveryProviderMenus", "GET", [] { return AppUrl::getDeliveryProviderMenuList(); }, [=] { return SyncRepository::fetchDeliveryProviderMenus(nullptr); }, {}},
        {"fetchAssignedDeliveryProviders", "GET", [] { return AppUrl::getAssignedDeliveryProviderList(); }, [=] { return SyncRepository::fetchAssignedDeliveryProviders(nullptr); }, {}},
        {"fetchCustomerRequestTypes", "GET", [] { return AppUrl::getCustomerRequestTypes(); }, [=] { return SyncRepository::fetchCustomerRequestTypes(nullptr); }, {}},
        {"fetchMenuStructure", "GET", [] { return AppUrl::getMenuStructure(); }, [=] { return SyncRepository::fetchMenuStructure(nullptr); }, {}},
        {"fetchMenu", "GET", [] { return AppUrl::GETMENU(); }, [=] { return SyncRepository::fetchMenu(nullptr); }, {}},
        {"fetchMenuBuilder", "GET", [] { return AppUrl::getMenuBuilder(); }, [=] { return SyncRepository::fetchMenuBuilder(nullptr); }, {}},
        {"fetchCoupons", "GET", [] { return AppUrl::getCoupon(); }, [=] { return SyncRepository::fetchCoupons(nullptr); }, {}},
        {"fetchPaymentTypes", "GET", [] { return AppUrl::getPaymentTypeList(); }, [=] { return SyncRepository::fetchPaymentTypes(nullptr); }, {}},
        {"fetchSurcharges", "GET", [] { return AppUrl::getSurchargeList(); }, [=] { return SyncRepository::fetchSurcharges(nullptr); }, {}},
        {"fetchDietary", "GET", [] { return AppUrl::getDietary(); }, [=] { return SyncRepository::fetchDietary(nullptr); }, {}},
        {"fetchComplementaryHeads", "GET", [] { return AppUrl::getComplementaryHeaders(); }, [=] { return SyncRepository::fetchComplementaryHeads(nullptr); }, {}},
        {"syncCustomer", "POST", [] { return AppUrl::customerSync(); }, [=] { return CustomerRepository::syncCustomer(nullptr, kForm); }, kFormText},
        {"syncAddress", "POST", [] { return AppUrl::customerAddressSync(); }, [=] { return CustomerRepository::syncAddress(nullptr, kForm); }, kFormText},
        {"getCustomerDetail", "GET", [] { return AppUrl::getCustomerDetail("+44", "7700 900"); }, [=] { return CustomerRepository::getCustomerDetail(nullptr, "+44", "7700 900"); }, {}},
        {"fetchCustomers", "POST", [] { return AppUrl::getCustomer(); }, [=] { return CustomerRepository::fetchCustomers(nullptr); }, {}},
        {"fetchCustomerAddresses", "POST", [] { return AppUrl::getCustomerAddress(); }, [=] { return CustomerRepository::fetchCustomerAddresses(nullptr); }, {}},
        {"fetchTokenPrefixList", "GET", [] { return AppUrl::getTokenPrefixList(); }, [=] { return CustomerRepository::fetchTokenPrefixList(nullptr); }, {}},
        {"fetchIsdList", "GET", [] { return AppUrl::getIsdList(); }, [=] { return CustomerRepository::fetchIsdList(nullptr); }, {}},
        {"postDayOpening", "POST", [] { return AppUrl::dayOpeningApi("e-1"); }, [=] { return CashUpRepository::postDayOpening(nullptr, "e-1", kForm); }, kFormText},
        {"postDayClosing", "POST", [] { return AppUrl::dayClosingApi("e-1"); }, [=] { return CashUpRepository::postDayClosing(nullptr, "e-1", kForm); }, kFormText},
        {"getEmployeeCashUpList", "POST", [] { return AppUrl::empCashUpList("e-1"); }, [=] { return CashUpRepository::getEmployeeCashUpList(nullptr, "e-1"); }, {}},
        {"getDayOpeningClosingDetail", "GET", [] { return AppUrl::dayOpeningClosingDetailApi("e-1"); }, [=] { return CashUpRepository::getDayOpeningClosingDetail(nullptr, "e-1"); }, {}},
        {"getCashUpSettlement", "GET", [] { return AppUrl::getCashUpSettlement(); }, [=] { return CashUpRepository::getCashUpSettlement(nullptr); }, {}},
        {"syncDayOpenClose", "POST", [] { return AppUrl::syncDayOpenClose(); }, [=] { return CashUpRepository::syncDayOpenClose(nullptr, kForm); }, kFormText},
    };
}

// An alias of the shared fixture that adds nothing and gives these tests their own suite name.
class BackOfficeApi : public DataFixture {};

}  // namespace

TEST_F(BackOfficeApi, EveryOperationCallsItsEndpointWithItsMethodAndBodyAndReturnsTheAnswerUnread)
{
    signIn();
    // One answer for whatever path is asked. A wrong endpoint therefore still gets a reply and
    // shows up in the path comparison below, next to the path that was expected.
    backOffice.server().setFallback(test::BackOfficeStandIn::envelope(Json{{"answer", 7}}));
    for (const Call& c : calls()) {
        SCOPED_TRACE(c.name);
        // Records pile up across calls. Clearing them for each row makes the count of one below
        // mean that this operation sent exactly one request, with no repeat and no extra call.
        backOffice.server().clearRecords();
        const ApiResponse r = QCoro::waitFor(c.invoke());
        EXPECT_EQ(r.statusCode, 200);
        EXPECT_TRUE(r.status);
        // The operation has to hand back the data part of the envelope as it came. The same small
        // object is expected from every row, whatever the operation would normally receive.
        EXPECT_EQ(r.data, (Json{{"answer", 7}}));
        const auto requests = backOffice.requests();
        // Has to be an ASSERT, since the lines below index the first request. It ends the whole
        // sweep, while a failed EXPECT lets the remaining rows run; the trace names the row in
        // either case.
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].method, c.method);
        EXPECT_EQ(requests[0].path, pathOf(c.url()));
        EXPECT_EQ(requests[0].body, c.body);
        // Holds for the four rows without the token requirement too: once signed in, they carry
        // the token like the others.
        EXPECT_EQ(requests[0].header("Authorization"), QByteArray("tok-1"));
    }
}

// Runs the same table without signIn. For rows that need a token, both halves matter: the caller
// gets the session-ended message, and the server has recorded nothing.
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
            // Just the sending is checked here. No answer is scripted in this test, so the content
            // of the reply is left out of the comparison.
            EXPECT_EQ(backOffice.requests().size(), 1);
        }
    }
}

TEST_F(BackOfficeApi, ServerErrorsAndRefusalsComeBackAsTheClientProducedThem)
{
    signIn();
    // Scripted for this one method and path. The status code and the message must both pass
    // through the repository call unchanged, and status must be false, so a caller can tell a
    // failure from an empty answer.
    backOffice.answer("GET", pathOf(AppUrl::getCoupon()), test::BackOfficeStandIn::serverError(503, "Down"));
    const ApiResponse r = QCoro::waitFor(SyncRepository::fetchCoupons(nullptr));
    EXPECT_EQ(r.statusCode, 503);
    EXPECT_EQ(r.message, QStringLiteral("Down"));
    EXPECT_FALSE(r.status);
}

TEST_F(BackOfficeApi, CustomerDetailKeepsThePlusOfTheCountryCode)
{
    signIn();
    QCoro::waitFor(CustomerRepository::getCustomerDetail(nullptr, "+44", "7700"));
    ASSERT_EQ(backOffice.requests().size(), 1);
    // Decoding first accepts either spelling of the sign: %2B44 and +44 both decode to +44,
    // because percent-decoding leaves a plain plus alone. A plus that had turned into a space, or
    // was lost, would fail.
    EXPECT_TRUE(QUrl::fromPercentEncoding(backOffice.requests()[0].path).endsWith(QStringLiteral("/+44/7700")));
}

TEST_F(BackOfficeApi, DownSyncAnswersAreHandedToTheSyncLog)
{
    signIn();
    // The log must be declared before the link, so that the link, destroyed first, does not
    // outlive the service it points to.
    SyncJsonLogService log;  // the log the start keeps, linked as the start links it
    const SyncJsonLogService::Link linked(&log);
    // The data is an array holding one order, which is why the payload below is read with [0].
    // Both calls get this same answer.
    backOffice.server().setFallback(test::BackOfficeStandIn::envelope(Json::array({Json{{"orderId", "S1"}}})));
    QCoro::waitFor(OrderSyncApi::getOrderForDownSync(nullptr, "S1"));
    QCoro::waitFor(OrderSyncApi::getOrdersForDownSync(nullptr, Json{{"orderIds", {"S1"}}}));
    // Newest first: the entries are the two answers' data.
    const std::vector<SyncJsonEntry> logged = log.entries.get();
    // One entry for each of the two calls. It is an ASSERT because index 1 is read next.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[1].label, QStringLiteral("orderDownSync • list"));
    // The entry keeps the payload as text, so it is parsed again before the order id can be
    // compared.
    EXPECT_EQ(Json::parse(logged[1].payload.toStdString())[0]["orderId"], "S1");
}

// Fetching the menu stands for an ordinary call, which the offline switch stops. Updating a card
// transaction and asking for its id must get through all the same, and so return 200.
TEST_F(BackOfficeApi, PaymentCallsAreMadeWhileSwitchedOffline)
{
    signIn();
    NetworkGate* gate = registerGate();
    QCoro::waitFor(gate->setManualOnline(false));
    // The precondition of the whole test: if the gate still let direct calls pass, the two payment
    // results would show nothing about the offline state.
    ASSERT_FALSE(NetworkGate::allowsDirect());
    const ApiResponse menu = QCoro::waitFor(SyncRepository::fetchMenu(nullptr));
    EXPECT_TRUE(menu.isOffline);
    const ApiResponse card = QCoro::waitFor(OrderSyncApi::updateCardTransaction(nullptr, Json::object(), false));
    EXPECT_EQ(card.statusCode, 200);
    const ApiResponse id = QCoro::waitFor(SyncRepository::getCardTransactionId(nullptr, "{}"));
    EXPECT_EQ(id.statusCode, 200);
}

// ---- the two stored lists ----

class StoredLists : public DataFixture {};

// Two different ways of having no list, a table without rows and a row whose text is empty. Both
// must succeed with an empty list; ok() is asserted first so that an error cannot pass for
// emptiness.
TEST_F(StoredLists, EmptyTableOrEmptyTextGivesAnEmptyList)
{
    emptyDatabase();
    auto none = QCoro::waitFor(CustomerRepository::getIsdList());
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->isEmpty());
    DbValues row;
    row.set(QStringLiteral("isdCodeList"), DbValue(QString()));
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(QStringLiteral("isdCode"), row)).ok());
    auto empty = QCoro::waitFor(CustomerRepository::getIsdList());
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->isEmpty());
}

// The values are given in descending order on purpose of the check: an ascending sort anywhere on
// the way would return +1 and A first.
TEST_F(StoredLists, AStoredListReadsBackInItsOrder)
{
    emptyDatabase();
    ASSERT_TRUE(QCoro::waitFor(CustomerRepository::insertIsdList({"+91", "+44", "+1"})).ok());
    ASSERT_TRUE(QCoro::waitFor(CustomerRepository::insertTokenPrefixList({"T", "A"})).ok());
    EXPECT_EQ(QCoro::waitFor(CustomerRepository::getIsdList()).value(), (QStringList{"+91", "+44", "+1"}));
    EXPECT_EQ(QCoro::waitFor(CustomerRepository::getTokenPrefixList()).value(), (QStringList{"T", "A"}));
}

// Storing replaces and does not append. One list shrinks from two entries to one and the other
// grows from one to two, so leftovers and merged entries would both be noticed.
TEST_F(StoredLists, ASecondStoredListTakesThePlaceOfTheFirst)
{
    emptyDatabase();
    ASSERT_TRUE(QCoro::waitFor(CustomerRepository::insertIsdList({"+91", "+44"})).ok());
    ASSERT_TRUE(QCoro::waitFor(CustomerRepository::insertIsdList({"+61"})).ok());
    ASSERT_TRUE(QCoro::waitFor(CustomerRepository::insertTokenPrefixList({"T"})).ok());
    ASSERT_TRUE(QCoro::waitFor(CustomerRepository::insertTokenPrefixList({"A", "B"})).ok());
    EXPECT_EQ(QCoro::waitFor(CustomerRepository::getIsdList()).value(), (QStringList{"+61"}));
    EXPECT_EQ(QCoro::waitFor(CustomerRepository::getTokenPrefixList()).value(), (QStringList{"A", "B"}));
    // Reading the list back could also succeed if old rows stayed behind and the reader picked the
    // newest. Counting the rows shows that the first one is really gone.
    auto rows = QCoro::waitFor(DatabaseHelper::instance().query(QStringLiteral("isdCode")));
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(rows->size(), 1u);
}

TEST_F(StoredLists, TextThatIsNotAJsonListIsAnErrorForTheCaller)
{
    emptyDatabase();
    // The first text cannot be parsed at all; the second is valid JSON but an object, not a list.
    // Unlike empty text, both must come back as errors and not as an empty list.
    for (const char* stored : {"not json", R"({"a":1})"}) {
        // Leaves the text under test as the one row in the table, so the second pass cannot fail
        // merely because of the first one's text.
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().deleteAll(QStringLiteral("tokenPrefix"))).ok());
        DbValues row;
        // Written straight into the table, since insertTokenPrefixList takes a list and gives no
        // way to store malformed text.
        row.set(QStringLiteral("tokenPrefixList"), DbValue(QString::fromLatin1(stored)));
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(QStringLiteral("tokenPrefix"), row)).ok());
        EXPECT_FALSE(QCoro::waitFor(CustomerRepository::getTokenPrefixList()).ok()) << stored;
    }
}

namespace {

// Our headers of a request, in the order they came (the HTTP stack's own left out).
QList<QByteArray> ourHeaders(const test::RecordedRequest& sent)
{
    const QList<QByteArray> ours{"Content-Type", "Authorization", "appType", "employeeUuid", "appVersion",
                                 "posDeviceId", "brandcode", "deviceid", "currentTimeStamp"};
    QList<QByteArray> order;
    for (const QByteArray& name : sent.headerNames())
        for (const QByteArray& o : ours)
            if (name.compare(o, Qt::CaseInsensitive) == 0)
                order << o;
    return order;
}

}  // namespace

TEST_F(BackOfficeApi, UploadsAndTheAccountSyncSendTheEightUploadHeadersOnceWithinThirtySeconds)
{
    signIn();
    const QList<QByteArray> eight{"Content-Type", "Authorization", "appType", "employeeUuid",
                                  "appVersion",   "posDeviceId",   "brandcode", "deviceid"};
    backOffice.answer("POST", pathOf(AppUrl::syncPrintLogs()), test::BackOfficeStandIn::envelope(Json::object()));
    backOffice.answer("POST", pathOf(AppUrl::syncKdsLogs()), test::BackOfficeStandIn::envelope(Json::object()));
    const Json logs{{"logs", Json::array()}};
    ASSERT_TRUE(QCoro::waitFor(LogUploadApi().syncLogs(AppUrl::syncPrintLogs(), logs)).status);
    // The time stamp is among the names that ourHeaders looks for, so an upload that added it
    // unasked would give nine entries and fail here.
    EXPECT_EQ(ourHeaders(backOffice.requests().last()), eight);
    // The kitchen-display log adds the time stamp after them.
    ASSERT_TRUE(QCoro::waitFor(LogUploadApi().syncLogs(AppUrl::syncKdsLogs(), logs, true)).status);
    EXPECT_EQ(ourHeaders(backOffice.requests().last()), eight + QList<QByteArray>{"currentTimeStamp"});
    // The expected value comes from the fixture's clock, which has not been advanced since the
    // upload, so the two numbers match exactly.
    EXPECT_EQ(backOffice.requests().last().header("currentTimeStamp"), QByteArray::number(clock.nowMs()));

    // A back office that never answers: one attempt, given up after 30 s (a read too).
    const QByteArray detail = pathOf(AppUrl::getAccountDetail(QStringLiteral("A-1")));
    backOffice.answer("GET", detail, test::ScriptedResponse::stalled());
    // Started without waiting for its end: no answer will come, and the clock has to be moved by
    // hand while the call is pending.
    auto reading = test::start(VoucherApi::getAccountDetail(QStringLiteral("A-1")));
    // The records are not cleared in this test, so the third request is this read, after the two
    // uploads. Waiting for it ensures that the request is out before the clock moves.
    ASSERT_TRUE(backOffice.server().waitForRequests(3));
    // Checks both sides of the limit: still pending at 29999 ms, finished once one more
    // millisecond makes it 30000.
    clock.advance(29999);
    EXPECT_FALSE(reading.done());
    clock.advance(1);
    // The call finishes through the event loop, so its end is awaited and not expected at once
    // after the clock moves.
    ASSERT_TRUE(test::waitUntil([&] { return reading.done(); }));
    // A timeout sets both flags, so callers that test just for a network error see it as well.
    EXPECT_TRUE(reading.result().isTimeout);
    EXPECT_TRUE(reading.result().isNetworkError);
    // Another minute passes so that a delayed retry would have time to show; the count of one
    // proves that none was sent.
    clock.advance(60000);
    EXPECT_EQ(backOffice.count("GET", detail), 1);

    // Signed out: not sent.
    QCoro::waitFor(Session::instance().setAuthToken(QString()));
    const ApiResponse out = QCoro::waitFor(VoucherApi::syncAccount(Json::object()));
    EXPECT_EQ(out.message, QString::fromLatin1(ApiResponse::kSessionEndedMessage));
    EXPECT_EQ(backOffice.requests().size(), 3);
}
