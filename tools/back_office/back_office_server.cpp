/*
 * Answers the till's HTTP calls from restaurant data held in memory and from a database. Each
 * request passes through handle, which reads its JSON body, checks the token of "/pos/v1/" paths
 * and awaits route; route tries its conditions from top to bottom, and the first that fits picks
 * the handler. Handlers run as coroutines in one event loop, so other requests may be served at
 * each co_await. Floors, print requests and customer requests are changed in memory, while orders,
 * days, accounts and bookings live in the store. Refunds are kept as uploads and worked into
 * orders and sales whenever these are read.
 */
#include "back_office/back_office_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QScopeGuard>

#include "back_office/day_sales.h"
#include "back_office/envelope.h"
#include "back_office/media.h"
#include "core/json/bounded_json.h"
#include "domain/entities/money/decimal_rounding.h"

#include <QDateTime>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

namespace tabrune::back_office {

namespace {

// The common start of most till paths. Handlers compare whole paths or take one segment after it,
// so the trailing slash is part of the constant.
const QString kEmployee = QStringLiteral("/pos/v1/restaurant-employee/");
// Texts used inside awaited expressions are named here: GCC 12 cannot keep a string literal's
// array in a coroutine's frame.
const QString kAccess = QStringLiteral("access");
// Access and refresh tokens are saved and looked up under separate kinds: handle asks for the
// first, renewToken for the second, so one cannot stand in for the other.
const QString kRefresh = QStringLiteral("refresh");
const QString kDeviceDetailKind = QStringLiteral("device-detail");
const QString kTransactionIdKind = QStringLiteral("settlement:transaction-id");
const QString kOrderKind = QStringLiteral("order");
const QString kPrintLogKind = QStringLiteral("log:print");
const QString kPaymentLogKind = QStringLiteral("log:payment");
// Starts and outcomes of refunds are kept as separate uploads and joined later by "refundTxnId".
// The readers are refundsOf, salesOfDay and bookRefunds.
const QString kRefundKind = QStringLiteral("settlement:refund");
// This text must stay the same as the kind given for "update-refund-status" in kUploads below. The
// till's reports arrive through that table and are read back through this constant; if the two
// differed, no refund would ever count as done.
const QString kRefundStatusKind = QStringLiteral("settlement:refund-status");
const QString kNotAPaymentLog = QStringLiteral("The payment log is not {\"logs\": [...]}");
const QString kFloorKind = QStringLiteral("floor");
const QString kDayOpeningKind = QStringLiteral("settlement:day-opening");
const QString kDayClosingKind = QStringLiteral("settlement:day-closing");
const QString kDaySyncKind = QStringLiteral("day-open-close");
const QString kTableLayoutKind = QStringLiteral("table-layout");
const QString kFloorDeletedKind = QStringLiteral("floor-deleted");
const QString kSuccess = QStringLiteral("Success");
const QString kFloorDeleted = QStringLiteral("Floor deleted");
const QString kNotAPrintLog = QStringLiteral("The print log is not {\"logs\": [...]}");
// The names under which a sign-in or a renewal hands out its tokens. pairByCode writes the same
// two names itself, inside "loginDetail", so a change has to be made in both places.
const char* const kSecretKey = "secretKey";
const char* const kRefreshKey = "refreshToken";

// Uploads kept as they arrive: the path below the employee API, and the kind they are kept as.
const std::pair<const char*, const char*> kUploads[] = {
    {"sync-customer-list", "customer"},
    {"sync-customer-address-list", "customer-address"},
    {"update-transaction", "settlement:card-transaction"},
    {"update-refund-status", "settlement:refund-status"},
    {"sync-bulk-cashup-audit-log", "log:cash-up"},
    {"sync-bulk-account-audit-log", "log:account"},
    {"sync-bulk-firebase-event-log", "log:event"},
    {"sync-bulk-kds-audit-log", "log:kitchen-display"},
    {"sync-bulk-order-sync-failure-log", "log:order-sync-failure"},
};

// Uploads whose path ends in one segment (an employee or order id).
const std::pair<const char*, const char*> kUploadsWithSegment[] = {
    {"update-order-bill-print-count/", "bill-print-count"},
};

// Draws 32 random bytes from the system's generator and writes them as text. That gives 43
// characters without padding, in an alphabet a URL carries unescaped, which matters because
// web-panel pages receive the token in their query.
QString randomToken()
{
    QByteArray bytes(32, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Reads a text or a whole number as text, so an id sent as 42 and one sent as "42" compare equal.
// Anything else, including 4.5, true and null, gives an empty text, which callers treat as
// missing. It accepts a value that is no object, so it can be called on an unread body.
QString textOf(const Json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key))
        return {};
    const Json& v = object[key];
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_number_integer())
        return QString::number(v.get<long long>());
    return {};
}

}  // namespace

// Wraps a packet in the common answer form, where the error code and message travel in the body
// beside the HTTP status.
HttpAnswer envelope(const Json& packet, int status, const QString& message, Json errorCode)
{
    HttpAnswer answer;
    answer.status = status;
    answer.body = envelopeText(packet, errorCode, message);
    return answer;
}

// An error the HTTP status shows as well: the body carries error code 1 and a null packet.
HttpAnswer failure(int status, const QString& message) { return envelope(nullptr, status, message, 1); }

// A request that was understood but declined: HTTP status 200, with error code 1 in the body. A
// caller has to look at the body to tell it from a success.
HttpAnswer refusal(const QString& message) { return envelope(nullptr, 200, message, 1); }

// What one request carries through the handlers. It lives in the coroutine frame of handle, which
// awaits route, so handlers may take it by reference and still use it after their own suspensions.
struct BackOfficeServer::Call {
    HttpRequest request;
    QString path;  // as sent, not decoded
    Json body;     // the JSON body, null when there is none

    // The decoded rest of the path after `prefix`, when the path starts with it and the rest is
    // one non-empty segment.
    std::optional<QString> segmentAfter(const QString& prefix) const
    {
        // Slashes are looked for before decoding, so an encoded slash stays inside the id: after
        // the prefix, "A%2FB" gives "A/B", while "A/B" and an empty rest give no match.
        if (!path.startsWith(prefix))
            return std::nullopt;
        const QString rest = path.mid(prefix.size());
        if (rest.isEmpty() || rest.contains(QLatin1Char('/')))
            return std::nullopt;
        return QUrl::fromPercentEncoding(rest.toUtf8());
    }
    bool is(const char* method, const QString& p) const { return request.method == method && path == p; }
};

// The listener's handler keeps a pointer to this object, so the server must outlive the requests
// it has taken; the destructor sees to that.
BackOfficeServer::BackOfficeServer(RestaurantData restaurant, QObject* parent)
    : QObject(parent),
      restaurant_(std::move(restaurant)),
      listener_([this](HttpRequest request) { return handle(std::move(request)); })
{
    // The clock is a replaceable function, and the handlers take their time stamps and time-based
    // ids from it. Reading the system time directly elsewhere would break that.
    now = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

BackOfficeServer::~BackOfficeServer()
{
    stop();
    // A request still awaiting the store would resume into a freed server: let the answers in
    // flight finish first (their database jobs are quick; the wait is bounded all the same).
    QDeadlineTimer deadline(5000);
    // The counter is lowered when a handle coroutine ends. The events have to be processed here
    // because the answers of the store are delivered through this thread's loop; a plain sleep
    // would wait for something that cannot happen.
    while (inFlight_ > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Opens the database, takes over the saved floor plan and only then listens, so that the first
// request already sees the floors as they were last edited. On failure it returns false and leaves
// the reason in error_.
bool BackOfficeServer::start(const QString& databaseFile, quint16 port)
{
    const DbStatus opened = store_.open(databaseFile);
    if (!opened) {
        error_ = QStringLiteral("The database %1 cannot be opened: %2").arg(databaseFile, opened.error().message);
        return false;
    }
    auto savedFloors = store_.savedFloors();
    if (!savedFloors) {
        error_ = QStringLiteral("The database %1: %2").arg(databaseFile, savedFloors.error().message);
        return false;
    }
    // Two layers are unwrapped: the result of the read and whether a plan was ever saved. Without
    // a saved plan the floors from the data files stay in use.
    if (*savedFloors)
        restaurant_.floors = std::move(**savedFloors);
    if (!listener_.listen(QHostAddress::LocalHost, port)) {
        error_ = listener_.errorString();
        return false;
    }
    return true;
}

// Closes the listener only. Requests already being handled run on, which is what the wait in the
// destructor is for.
void BackOfficeServer::stop() { listener_.close(); }

// The port is asked for at each call, so the address has its real port once listening has begun.
QString BackOfficeServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

// The one way in for requests. It takes the request by value, because a reference given by the
// listener might not last until the coroutine resumes.
QCoro::Task<HttpAnswer> BackOfficeServer::handle(HttpRequest request)
{
    ++inFlight_;
    // Lowers the counter however the coroutine ends, early answers included. A path that missed
    // this would leave the destructor waiting until its deadline.
    const auto landed = qScopeGuard([this] { --inFlight_; });
    Call call;
    call.request = std::move(request);
    call.path = QString::fromUtf8(call.request.path);
    const QByteArray method = call.request.method;
    // A log of the calls in the order they came, written before any check, so refused calls are in
    // it too. It holds the latest 1000; the next one pushes out the oldest.
    served_.append(QString::fromLatin1(method) + QLatin1Char(' ') + call.path);
    if (served_.size() > 1000)
        served_.removeFirst();
    // Only POST and PUT bodies are read as JSON. A body that is empty or blank leaves call.body
    // null, and handlers have to expect that. This comes before the token check, so text that is
    // not JSON gets 400 whatever the token.
    if ((method == "POST" || method == "PUT") && !call.request.body.trimmed().isEmpty()) {
        auto read = readBoundedJson(call.request.body);
        if (!read.ok())
            co_return failure(400, QStringLiteral("The request body is not JSON: %1").arg(read.error().message));
        call.body = std::move(read).value();
    }
    // The check hangs on the path's prefix. Sign-in, pairing and renewal are outside it, as a till
    // has no valid access token at that point. A new operation that needs a signed-in till has to
    // be placed below "/pos/v1/".
    if (call.path.startsWith(QLatin1String("/pos/v1/"))) {
        const QString token = QString::fromUtf8(call.request.header("Authorization"));
        const bool known = co_await store_.hasToken(token, kAccess);
        if (!known) {
            HttpAnswer refused;
            refused.status = 401;
            // This answer is a bare message and not the usual envelope, the same text that
            // renewToken gives for an unknown refresh token.
            refused.body = R"({"message":"Unauthorized"})";
            co_return refused;
        }
    }
    HttpAnswer answer = co_await route(call);
    // Addresses in the data files name this server as "{base}".
    answer.body.replace("{base}", baseUrl().toUtf8());
    // Runs after the answer is complete, so the logged status is the one sent. Calls turned away
    // above for their body or token do not get here; they are found in served_.
    if (log)
        log(QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(method), call.path).arg(answer.status));
    co_return answer;
}

// The title of the web-panel page at `path`, or an empty text when the path is no such page.
QString BackOfficeServer::panelPageTitle(const QString& path)
{
    // The path is compared whole and as sent. route asks this function whether a path is a page at
    // all, so the titles must not be empty.
    static const std::pair<const char*, const char*> pages[] = {
        {"/live-order-list", "Online Orders"},
        {"/pos-inventory", "Inventory"},
        {"/pos-customer-request", "Customer Requests"},
    };
    for (const auto& [page, title] : pages)
        if (path == QLatin1String(page))
            return QString::fromLatin1(title);
    return {};
}

// A web-panel page: a plain page that names the restaurant and what the panel would show there,
// for the API token in its "auth" value (an unknown token gets a 401 page).
QCoro::Task<HttpAnswer> BackOfficeServer::panelPage(const Call& call)
{
    // These pages lie outside "/pos/v1/", so handle has not looked at any token. It arrives in the
    // query, and the check is made here; an empty one is refused without asking the store.
    const QUrlQuery query(QString::fromUtf8(call.request.query));
    const QString token = query.queryItemValue(QStringLiteral("auth"), QUrl::FullyDecoded);
    const bool known = !token.isEmpty() && co_await store_.hasToken(token, kAccess);
    HttpAnswer answer;
    answer.contentType = "text/html; charset=utf-8";
    const QString title = panelPageTitle(call.path);
    QString text;
    if (!known) {
        answer.status = 401;
        text = QStringLiteral("<h1>Sign-in needed</h1><p>This page opens from a signed-in till.</p>");
    } else {
        text = QStringLiteral("<h1>%1</h1><p>%2 · the local back office</p>"
                              "<p>The restaurant's web panel shows this page; the local back office has no panel of its own.</p>")
                   .arg(title.toHtmlEscaped(), textOf(restaurant_.brandDetail, "brandTitle").toHtmlEscaped());
    }
    // Both values go into one arg() call, which fills the places in a single pass. With two calls
    // in a row, a "%1" or "%2" inside a title could be taken for a place to fill.
    answer.body = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                 "<body style=\"font-family: sans-serif; margin: 32px;\">%2</body></html>")
                      .arg(title.toHtmlEscaped(), text)
                      .toUtf8();
    co_return answer;
}

// The kind an upload is kept as, or an empty text when the path is no upload. (A plain
// function: GCC 12 cannot keep a loop over an array in a coroutine's frame.)
QString BackOfficeServer::uploadKind(const Call& call)
{
    // The exact paths are tried first, then those that end in an id. The kind's first letters
    // matter to route: kinds beginning with "log:" are answered row by row, the others with an
    // empty object.
    for (const auto& [path, kind] : kUploads)
        if (call.path == kEmployee + QLatin1String(path))
            return QString::fromLatin1(kind);
    // A PUT that reports printed bills never gets this far, since route counts it in the store.
    // What arrives here for that path is a POST, which is kept as it came.
    for (const auto& [prefix, kind] : kUploadsWithSegment)
        if (call.segmentAfter(kEmployee + QLatin1String(prefix)))
            return QString::fromLatin1(kind);
    return {};
}

// Tries the operations one after another; the first whose method and path fit gives the answer. A
// path with an id is taken apart even when the method is wrong, and then simply falls through to
// the later conditions and at last to the 404. New entries must stand above any broader condition
// that would catch them.
QCoro::Task<HttpAnswer> BackOfficeServer::route(Call& call)
{
    const QByteArray method = call.request.method;
    if (method == "HEAD")
        co_return envelope(nullptr);  // reachability probes
    if (call.path.startsWith(QLatin1String("/media/")) && method == "GET")
        co_return media(call.request.path);
    if (method == "GET" && !panelPageTitle(call.path).isEmpty())
        co_return co_await panelPage(call);

    // Sign-in and pairing
    if (call.is("GET", QStringLiteral("/guest/get-apk-version/PosApp"))) {
        Json apk = Json::object();
        apk["uuid"] = "apk-posapp";
        apk["settingKey"] = "PosApp";
        apk["settingValue"] = restaurant_.publishedAppVersion.toStdString();
        apk["forceUpdate"] = false;
        co_return envelope(apk);
    }
    // The code is trimmed and compared without regard to case, so " abc " finds "ABC". It is part
    // of the path because the till knows nothing else about the restaurant yet.
    if (auto code = call.segmentAfter(QStringLiteral("/auth/brand-detail-by-brand-code/")); code && method == "GET") {
        if (code->trimmed().compare(restaurant_.brandCode, Qt::CaseInsensitive) != 0)
            co_return failure(400, QStringLiteral("Invalid Brand Code"));
        co_return envelope(restaurant_.brandDetail);
    }
    if (call.is("POST", QStringLiteral("/auth/restaurant-login")))
        co_return co_await login(call);
    if (call.is("POST", QStringLiteral("/auth/device-pairing-by-pin")))
        co_return co_await pairByCode(call);
    if (call.is("POST", QStringLiteral("/auth/refresh-token")))
        co_return co_await renewToken(call);

    // Devices and the store
    if (call.is("GET", kEmployee + QStringLiteral("device-setup/list-in-key-value")))
        co_return co_await deviceList();
    if (auto key = call.segmentAfter(kEmployee + QStringLiteral("update-device-id/")); key && method == "PUT")
        co_return co_await bindDevice(call, *key);
    // The answer is the same device detail that pairing and binding give, so a till can refresh
    // its settings with this call. A device missing from the data gives 404.
    if (auto key = call.segmentAfter(kEmployee + QStringLiteral("check-device-is-active/")); key && method == "GET") {
        const Json* device = restaurant_.device(*key);
        if (!device)
            co_return failure(404, QStringLiteral("Device %1 is not in this account").arg(*key));
        co_return envelope(deviceDetail(*device));
    }
    if (call.is("PUT", QStringLiteral("/pos/v1/device-detail/update")))
        co_return co_await upload(call, kDeviceDetailKind, Json::object());
    if (call.is("GET", kEmployee + QStringLiteral("restaurant-employee-list")))
        co_return envelope(restaurant_.employees);
    if (call.is("GET", kEmployee + QStringLiteral("get-restaurant-detail")))
        co_return co_await restaurantDetail();
    if (call.is("GET", kEmployee + QStringLiteral("profile/get-lock-code-character-set"))) {
        // The cards are built anew with a picture address for each. "{base}" is replaced in
        // handle, and media() finds the card again by the same "characterSeq", so both must form
        // the file name alike.
        Json cards = Json::array();
        for (const auto& card : restaurant_.lockCards) {
            Json c = Json::object();
            c["lockId"] = card.value("lockId", 0);
            c["characterSeq"] = card.value("characterSeq", std::string());
            c["characterImageUrl"] = "{base}/media/lock-card/" + card.value("characterSeq", std::string()) + ".png";
            cards.push_back(std::move(c));
        }
        co_return envelope(cards);
    }

    // Menu and reference lists
    if (call.is("GET", kEmployee + QStringLiteral("menu-item-list")))
        co_return envelope(restaurant_.menu);
    if (call.is("GET", kEmployee + QStringLiteral("get-menu-builder/PosApp/All")))
        co_return envelope(restaurant_.menuBuilder);
    if (call.is("GET", kEmployee + QStringLiteral("menu-structure")))
        co_return envelope(restaurant_.menuStructure);
    // Compares the till's menu time with that of the menu. With a menu stamped 2000, a till that
    // sends 2000 gets true and one that sends 1999 gets false. A stamp that is no number also gets
    // false, so the till fetches the menu.
    if (auto stamp = call.segmentAfter(kEmployee + QStringLiteral("is-menu-updated/")); stamp && method == "GET") {
        bool ok = false;
        const qint64 tillStamp = stamp->toLongLong(&ok);
        // A menu without a stamp counts as 0, which makes any till stamp from 0 upwards current.
        const qint64 menuStamp = restaurant_.menu.value("modifiedAtTimeStamp", 0LL);
        co_return envelope(ok && tillStamp >= menuStamp);  // true: the till's menu is current
    }
    if (call.is("GET", kEmployee + QStringLiteral("get-floor-list")))
        co_return envelope(restaurant_.floors);
    // The floor operations share one pattern: a plain function checks the request and changes the
    // floors in memory, or gives back a refusal, and keepFloors then saves. There is no suspension
    // between the check and the change, so no other request can come in between.
    if (call.is("POST", kEmployee + QStringLiteral("save-floor"))) {
        Json floor;
        if (auto refused = saveFloor(call, floor))
            co_return *refused;
        co_return co_await keepFloors(call, kFloorKind, floor, kSuccess);
    }
    if (call.is("POST", kEmployee + QStringLiteral("update-table-layout"))) {
        if (auto refused = updateTableLayout(call))
            co_return *refused;
        co_return co_await keepFloors(call, kTableLayoutKind, Json::object(), kSuccess);
    }
    if (auto floorUuid = call.segmentAfter(kEmployee + QStringLiteral("delete-floor/")); floorUuid && method == "DELETE") {
        if (auto refused = deleteFloor(*floorUuid))
            co_return *refused;
        co_return co_await keepFloors(call, kFloorDeletedKind, nullptr, kFloorDeleted);
    }
    // The list is optional in the data; without it the till gets an empty list and no error.
    if (call.is("GET", QStringLiteral("/pos/v1/customer-request/types")))
        co_return envelope(restaurant_.lists.count("customer-request/types") ? restaurant_.lists.at("customer-request/types")
                                                                              : Json::array());
    if (call.is("POST", QStringLiteral("/pos/v1/customer-request/raise")))
        co_return raiseCustomerRequest(call);
    if (call.path.startsWith(QLatin1String("/pos/v1/customer-request/")) && call.path.endsWith(QLatin1String("/complete"))
        && method == "PUT") {
        // Cuts the id out of the middle: 25 is the length of "/pos/v1/customer-request/" and 9
        // that of "/complete". For ".../request-1/complete" this leaves "request-1". Both numbers
        // have to follow if the path changes.
        const QString middle = call.path.mid(25, call.path.size() - 25 - 9);
        if (middle.isEmpty() || middle.contains(QLatin1Char('/')))
            co_return failure(404, QStringLiteral("No such request"));
        co_return completeCustomerRequest(QUrl::fromPercentEncoding(middle.toUtf8()));
    }
    // The fallback keeps the wrapped form {"data": [...]} that this list has in the data files,
    // unlike the plain list used for the request types.
    if (call.is("GET", QStringLiteral("/pos/v1/reservation/occasion-list")))
        co_return envelope(restaurant_.lists.count("reservation/occasion-list")
                               ? restaurant_.lists.at("reservation/occasion-list")
                               : Json{{"data", Json::array()}});
    if (auto kind = call.segmentAfter(QStringLiteral("/pos/v1/reservation/list/")); kind && method == "POST")
        co_return co_await reservationList(call, *kind);
    if (call.is("POST", QStringLiteral("/pos/v1/reservation/save")))
        co_return co_await saveReservation(call);
    if (auto uuid = call.segmentAfter(QStringLiteral("/pos/v1/reservation/update-status/")); uuid && method == "PUT")
        co_return co_await reservationStatus(call, *uuid);
    // Customer accounts: kept in the database, seeded with the sample restaurant's accounts.
    if (call.is("POST", kEmployee + QStringLiteral("sync-account")))
        co_return co_await syncAccount(call);
    // Must stay above the general lookup in the data lists. The data has a list of this very name,
    // which is only the starting stock; served from there, accounts changed since would not be
    // seen.
    if (call.is("GET", kEmployee + QStringLiteral("get-account-list")))
        co_return co_await accountList({});
    if (auto id = call.segmentAfter(kEmployee + QStringLiteral("get-account-detail/")); id && method == "GET")
        co_return co_await accountList(*id);
    // Serves a list of the data files under its own name, for GET and POST, so a new plain list
    // needs data but no code here. Names that have their own handler have to be dealt with above
    // this point.
    if (call.path.startsWith(kEmployee) && (method == "GET" || method == "POST")) {
        const std::string rest = call.path.mid(kEmployee.size()).toStdString();
        if (auto it = restaurant_.lists.find(rest); it != restaurant_.lists.end())
            co_return envelope(it->second);
    }

    // Customers: the lookup by telephone country code and mobile number.
    if (const QString prefix = kEmployee + QStringLiteral("get-customer-details/");
        call.path.startsWith(prefix) && method == "GET") {
        // This path has two parts, so segmentAfter cannot be used. The country code may be empty
        // but the number may not, and both are decoded after the split so that an encoded
        // character cannot change the number of parts.
        const QStringList parts = call.path.mid(prefix.size()).split(QLatin1Char('/'));
        if (parts.size() != 2 || parts[1].isEmpty())
            co_return failure(404, QStringLiteral("No such customer lookup"));
        co_return co_await customerDetails(QUrl::fromPercentEncoding(parts[0].toUtf8()),
                                           QUrl::fromPercentEncoding(parts[1].toUtf8()));
    }

    // Print requests: issued here, fetched and answered by the till they name.
    if (call.is("POST", QStringLiteral("/office/print-request")))
        co_return issuePrintRequest(call);
    // The till is known by its "posDeviceId" header; the path does not name it.
    if (call.is("GET", kEmployee + QStringLiteral("pending-print-requests")))
        co_return printRequestsFor(QString::fromUtf8(call.request.header("posDeviceId")).trimmed());
    if (call.is("POST", kEmployee + QStringLiteral("print-request-answer")))
        co_return co_await answerPrintRequest(call);

    // Orders
    if (call.is("POST", kEmployee + QStringLiteral("sync-order")))
        co_return co_await syncOrder(call);
    // The count is kept with the stored order. An order the store does not have is still answered
    // as a success, with a message that says nothing was counted, so the till has no reason to
    // send it again.
    if (auto id = call.segmentAfter(kEmployee + QStringLiteral("update-order-bill-print-count/")); id && method == "PUT") {
        auto counted = co_await store_.countBillPrinted(*id);
        if (!counted)
            co_return failure(500, counted.error().message);
        // An order never uploaded here (a till's own id before its first upload) counts nothing.
        co_return envelope(nullptr, 200,
                           *counted ? QStringLiteral("Bill print count updated")
                                    : QStringLiteral("Order %1 is not kept here; nothing counted").arg(*id));
    }
    if (call.is("GET", kEmployee + QStringLiteral("get-restaurant-live-order-list")))
        co_return co_await liveOrders();
    if (call.is("POST", kEmployee + QStringLiteral("get-restaurant-live-order-status-map")))
        co_return co_await orderStatusMap(call);
    if (call.is("POST", kEmployee + QStringLiteral("down-sync-orders"))) {
        // Entries that are no texts are passed over. The answer for several orders is a list, so
        // an id without an order is missing from it and causes no error; only the single form
        // below gives 404.
        QStringList ids;
        for (const auto& id : call.body.value("orderIds", Json::array()))
            if (id.is_string())
                ids << QString::fromStdString(id.get<std::string>());
        co_return co_await downSyncOrders(ids, false);
    }
    if (auto id = call.segmentAfter(kEmployee + QStringLiteral("down-sync-order/")); id && method == "POST") {
        const QStringList one(*id);  // built first: GCC 12 cannot keep a braced list in a coroutine's frame
        co_return co_await downSyncOrders(one, true);
    }
    if (call.is("POST", kEmployee + QStringLiteral("order-history-list")))
        co_return co_await orderHistory(call);
    if (auto id = call.segmentAfter(kEmployee + QStringLiteral("get-order-details/")); id && method == "GET")
        co_return co_await orderHistoryDetail(*id);
    if (auto id = call.segmentAfter(kEmployee + QStringLiteral("send-customer-bill-invoice/")); id && method == "POST")
        co_return co_await sendBill(call, *id);
    if (call.is("POST", kEmployee + QStringLiteral("generate-transaction-id"))) {
        // The reserved id is the answer's packet itself, a text.
        const Json packet = QStringLiteral("TXN-%1").arg(now()).toStdString();
        co_return co_await upload(call, kTransactionIdKind, packet);
    }
    // Trading days (cash-up): each kept in the database, one open day per employee.
    if (auto employee = call.segmentAfter(kEmployee + QStringLiteral("day-opening-closing-detail/")); employee && method == "GET")
        co_return co_await dayDetail(*employee);
    if (auto employee = call.segmentAfter(kEmployee + QStringLiteral("employee-cashup-list/")); employee && method == "POST")
        co_return co_await dayList(*employee);
    if (auto employee = call.segmentAfter(kEmployee + QStringLiteral("day-opening/")); employee && method == "POST")
        co_return co_await dayOpening(call, *employee);
    if (auto employee = call.segmentAfter(kEmployee + QStringLiteral("day-closing/")); employee && method == "POST")
        co_return co_await dayClosing(call, *employee);
    if (call.is("POST", kEmployee + QStringLiteral("sync-day-opening-closing")))
        co_return co_await daySync(call);

    if (call.is("POST", kEmployee + QStringLiteral("initiate-refund")))
        co_return co_await initiateRefund(call);
    if (call.is("POST", kEmployee + QStringLiteral("sync-bulk-printer-audit-log")))
        co_return co_await printLogs(call);
    if (call.is("POST", kEmployee + QStringLiteral("sync-bulk-payment-gateway-log")))
        co_return co_await paymentLogs(call);

    // Uploads kept as they arrive
    if (method == "POST" || method == "PUT") {
        // The last resort before the 404. Logs get an answer naming the rows taken, other known
        // uploads an empty packet. Print and payment logs have rules of their own and were handled
        // above.
        const QString kind = uploadKind(call);
        if (kind.startsWith(QLatin1String("log:")))
            co_return co_await logs(call, kind);
        if (!kind.isEmpty())
            co_return co_await upload(call, kind, Json::object());
    }

    co_return failure(404, QStringLiteral("The local back office has no operation %1 %2")
                               .arg(QString::fromLatin1(method), call.path));
}

// ---- print requests ----

QString BackOfficeServer::offerPrintRequest(Json request)
{
    // A request that is no object is wrapped, so "x" becomes {"request": "x"} and can carry an id.
    // As it names no till, printRequestsFor offers it to each till that asks.
    if (!request.is_object())
        request = Json{{"request", std::move(request)}};
    // A usable id given by the caller is kept; a missing, empty or non-text one is replaced by a
    // running number such as "PR-7". The answer of a till is matched by this id, so no request may
    // enter the list without it.
    if (!request.contains("requestId") || !request["requestId"].is_string() ||
        request["requestId"].get<std::string>().empty())
        request["requestId"] = QStringLiteral("PR-%1").arg(nextPrintRequest_++).toStdString();
    const QString id = QString::fromStdString(request["requestId"].get<std::string>());
    // The list is held in memory. A request stays in it, and is handed out at each fetch, until a
    // till has answered it.
    printRequests_.push_back(std::move(request));
    return id;
}

// A print request as the back office's staff would send it: "PrintKot" with the lines, or
// "PrintBot", for one order, to one till.
HttpAnswer BackOfficeServer::issuePrintRequest(const Call& call)
{
    // Checks the fields one by one so that the message names the one that is wrong, then hands the
    // request to offerPrintRequest.
    const Json& body = call.body;
    // Gives an empty text for a body that is no object, a missing key or another type, and trims
    // the rest, so blanks count as missing.
    auto text = [&body](const char* key) {
        return body.is_object() && body.contains(key) && body[key].is_string()
                   ? QString::fromStdString(body[key].get<std::string>()).trimmed()
                   : QString();
    };
    const QString message = text("message");
    if (message != QLatin1String("PrintKot") && message != QLatin1String("PrintBot"))
        return failure(400, QStringLiteral("\"message\" must be \"PrintKot\" or \"PrintBot\""));
    if (text("orderId").isEmpty())
        return failure(400, QStringLiteral("\"orderId\" is missing"));
    if (text("deviceId").isEmpty())
        return failure(400, QStringLiteral("\"deviceId\" (the till that is to print) is missing"));
    // The request is put together from the known fields instead of passing the body on, so other
    // keys in it, a "requestId" for example, do not reach the till and the id is always a new one.
    Json request = Json::object();
    request["message"] = message.toStdString();
    request["orderId"] = text("orderId").toStdString();
    request["deviceId"] = text("deviceId").toStdString();
    request["itemSequenceNumberList"] = body.contains("itemSequenceNumberList") ? body["itemSequenceNumberList"] : Json::array();
    const QString id = offerPrintRequest(std::move(request));
    return envelope(Json{{"requestId", id.toStdString()}}, 200, QStringLiteral("Print request sent"));
}

// The requests waiting for the till `deviceId`, and those that name no till by a text (a till
// refuses those, which ends them).
HttpAnswer BackOfficeServer::printRequestsFor(const QString& deviceId) const
{
    Json list = Json::array();
    for (const Json& request : printRequests_) {
        // Fetching does not remove anything: a till that fails before it has answered finds the
        // request again at its next call.
        const bool named = request.contains("deviceId") && request["deviceId"].is_string();
        if (!named || QString::fromStdString(request["deviceId"].get<std::string>()).trimmed() == deviceId)
            list.push_back(request);
    }
    return envelope(list);
}

// Takes a till's answer, ends the request it names and keeps the answer as an upload.
QCoro::Task<HttpAnswer> BackOfficeServer::answerPrintRequest(Call& call)
{
    const Json& body = call.body;
    const bool readable = body.is_object() && body.contains("requestId") && body["requestId"].is_string() &&
                          body.contains("status") && body["status"].is_string();
    if (!readable)
        co_return failure(400, QStringLiteral("An answer needs \"requestId\" and \"status\""));
    const std::string id = body["requestId"].get<std::string>();
    // Removal goes by the id alone. The status is kept with the upload but not judged, so a till's
    // refusal ends a request just as a print does. An id that matches nothing is accepted too,
    // which lets a till repeat its answer.
    std::erase_if(printRequests_, [&id](const Json& r) {
        return r.contains("requestId") && r["requestId"].is_string() && r["requestId"].get<std::string>() == id;
    });
    auto kept = co_await store_.recordUpload(QStringLiteral("print-request-answer"), call.path, call.request.body, now());
    if (!kept)
        co_return failure(500, kept.error().message);
    co_return envelope(Json{{"requestId", id}});
}

// The restaurant detail with the restaurant's LAN secret: only a signed-in till gets here (every
// "/pos/v1/" call needs a token), and the tills of the restaurant derive their till-to-till key
// from it.
QCoro::Task<HttpAnswer> BackOfficeServer::restaurantDetail()
{
    // A new random text is offered on each call, but the answer carries what the store returns,
    // not the text offered.
    auto secret = co_await store_.tillSyncSecret(randomToken());
    if (!secret)
        co_return failure(500, secret.error().message);
    // The secret is added to a copy. The restaurant data in memory stays without it, and so do the
    // other answers built from that data.
    Json packet = restaurant_.restaurantDetail;
    packet["tillSyncSecret"] = secret->toStdString();
    co_return envelope(packet);
}

// Makes an access and a refresh token, saves both and only then adds them to the packet under the
// names given. The two names are bare pointers, so they must refer to constants that outlast the
// suspensions.
QCoro::Task<HttpAnswer> BackOfficeServer::issueTokens(Json packet, const char* tokenKey, const char* refreshKey)
{
    const QString token = randomToken();
    const QString refresh = randomToken();
    const DbStatus savedToken = co_await store_.saveToken(token, kAccess, now());
    const DbStatus savedRefresh = co_await store_.saveToken(refresh, kRefresh, now());
    // If either token was not saved, neither is given out: a till holding a token the store does
    // not know would be refused at its next call.
    if (!savedToken || !savedRefresh)
        co_return failure(500, QStringLiteral("The sign-in could not be kept"));
    packet[tokenKey] = token.toStdString();
    packet[refreshKey] = refresh.toStdString();
    co_return envelope(packet, 200, QStringLiteral("Login successful"));
}

// Checks the brand, which comes in the query, and then the name and password from the body.
QCoro::Task<HttpAnswer> BackOfficeServer::login(Call& call)
{
    const QUrlQuery query(QString::fromUtf8(call.request.query));
    const QString brandUuid = query.queryItemValue(QStringLiteral("brandUuid"), QUrl::FullyDecoded);
    if (brandUuid != textOf(restaurant_.brandDetail, "uuid"))
        co_return failure(400, QStringLiteral("Unknown brand"));
    if (!restaurant_.passwordMatches(textOf(call.body, "userName"), textOf(call.body, "password")))
        co_return failure(400, QStringLiteral("Invalid username or password"));
    Json packet = Json::object();
    // Copies the named fields only, and only where the account has them; the tokens are added by
    // issueTokens.
    for (const char* key : {"firstName", "lastName", "userType"})
        if (restaurant_.account.contains(key))
            packet[key] = restaurant_.account[key];
    co_return co_await issueTokens(packet, kSecretKey, kRefreshKey);
}

// Pairs a machine with a device of the account by the setup code and signs it in with the same
// answer.
QCoro::Task<HttpAnswer> BackOfficeServer::pairByCode(Call& call)
{
    if (!restaurant_.setupCodeMatches(textOf(call.body, "pairingPin")))
        co_return failure(400, QStringLiteral("Wrong Login Code."));
    const QString machine = textOf(call.body, "deviceId");
    // This machine's device when it has one, else the first device bound to no machine.
    auto bindings = co_await store_.deviceBindings();
    if (!bindings)
        co_return failure(500, bindings.error().message);
    // Suppose A is bound to m1, B is free and C is bound to m2. Machine m2 passes over A, notes B
    // as the first free one, then meets its own C and stops there. Machine m3 gets B. The loop
    // must therefore go on after a free device is found, or m2 would be given a second one.
    const Json* chosen = nullptr;
    for (const auto& device : restaurant_.devices) {
        const QString key = textOf(device, "key");
        auto bound = bindings->find(key);
        // An empty machine id never counts as a match, even against a device that was bound with
        // an empty id; such a machine can only take a free device.
        if (bound != bindings->end() && bound->second == machine && !machine.isEmpty()) {
            chosen = &device;
            break;
        }
        if (!chosen && bound == bindings->end())
            chosen = &device;
    }
    if (!chosen)
        co_return failure(400, QStringLiteral("Every till of this account is in use"));
    const QString chosenKey = textOf(*chosen, "key");
    // The binding is stored before the tokens are made, so a failed binding leaves no tokens
    // behind. The pointer to the chosen device stays good over the suspensions because nothing in
    // this server changes the device list.
    const DbStatus bound = co_await store_.bindDevice(chosenKey, machine);
    if (!bound)
        co_return failure(500, bound.error().message);
    const QString token = randomToken();
    const QString refresh = randomToken();
    const DbStatus savedToken = co_await store_.saveToken(token, kAccess, now());
    const DbStatus savedRefresh = co_await store_.saveToken(refresh, kRefresh, now());
    if (!savedToken || !savedRefresh)
        co_return failure(500, QStringLiteral("The pairing could not be kept"));
    Json login = restaurant_.account;
    login["secretKey"] = token.toStdString();
    login["refreshToken"] = refresh.toStdString();
    Json packet = Json::object();
    packet["brandDetail"] = restaurant_.brandDetail;
    packet["loginDetail"] = std::move(login);
    packet["deviceDetail"] = deviceDetail(*chosen);
    co_return envelope(packet, 200, QStringLiteral("Device paired"));
}

// Exchanges a refresh token for a new pair. A token not known as a refresh token gets the same 401
// as a call without sign-in.
QCoro::Task<HttpAnswer> BackOfficeServer::renewToken(Call& call)
{
    const QString refresh = textOf(call.body, "refreshToken");
    const bool known = co_await store_.hasToken(refresh, kRefresh);
    if (!known) {
        HttpAnswer refused;
        refused.status = 401;
        refused.body = R"({"message":"Unauthorized"})";
        co_return refused;
    }
    // The old token is dropped before the new pair is issued, so a till has to keep the refresh
    // token of this answer for its next renewal.
    const DbStatus dropped = co_await store_.dropToken(refresh);
    (void)dropped;
    co_return co_await issueTokens(Json::object(), kSecretKey, kRefreshKey);
}

// The form in which a till gets its own device from pairing, binding and the activity check. The
// title falls back from "posDeviceTitle" to "value" and then to an empty text.
Json BackOfficeServer::deviceDetail(const Json& device) const
{
    Json detail = Json::object();
    detail["posDeviceId"] = device.value("key", std::string());
    detail["posDeviceTitle"] = device.value("posDeviceTitle", device.value("value", std::string()));
    detail["tillDeviceType"] = device.value("tillDeviceType", std::string());
    detail["printerId"] = device.value("printerId", std::string());
    detail["posPaymentDeviceMap"] = device.value("posPaymentDeviceMap", Json::object());
    // The two keys are copied only when the data has them, so a device without a master has no
    // such keys at all instead of empty ones.
    for (const char* key : {"masterPosDeviceId", "masterPosDeviceName"})
        if (device.contains(key))
            detail[key] = device[key];
    return detail;
}

// Joins the devices of the data files with the bindings in the store. A free device has null as
// its "deviceId", so the key is there in either case.
QCoro::Task<HttpAnswer> BackOfficeServer::deviceList()
{
    auto bindings = co_await store_.deviceBindings();
    if (!bindings)
        co_return failure(500, bindings.error().message);
    Json list = Json::array();
    for (const auto& device : restaurant_.devices) {
        Json entry = Json::object();
        for (const char* key : {"key", "value", "label"})
            entry[key] = device.value(key, std::string());
        auto bound = bindings->find(textOf(device, "key"));
        entry["deviceId"] = bound == bindings->end() ? Json() : Json(bound->second.toStdString());
        list.push_back(std::move(entry));
    }
    co_return envelope(list);
}

// Binds the device the till picked by key, without a search for a free one. The device must exist
// in the data and the request must name the machine, or nothing is stored.
QCoro::Task<HttpAnswer> BackOfficeServer::bindDevice(Call& call, QString key)
{
    const Json* device = restaurant_.device(key);
    if (!device)
        co_return failure(404, QStringLiteral("Device %1 is not in this account").arg(key));
    const QString machine = textOf(call.body, "deviceId");
    if (machine.isEmpty())
        co_return failure(400, QStringLiteral("The request names no \"deviceId\""));
    const DbStatus bound = co_await store_.bindDevice(key, machine);
    if (!bound)
        co_return failure(500, bound.error().message);
    co_return envelope(deviceDetail(*device), 200, QStringLiteral("Device updated"));
}

// Runs after a floor function has accepted its change. It saves the whole plan, which start()
// loads again after a restart, and keeps the request itself as an upload of the given kind. The
// packet is passed through as the answer.
QCoro::Task<HttpAnswer> BackOfficeServer::keepFloors(Call& call, QString kind, Json packet, QString message)
{
    // The floors served were changed before this first await, so saves reach the database in the
    // order the changes were made and the last one holds them all.
    const DbStatus saved = co_await store_.saveFloors(restaurant_.floors, now());
    if (!saved)
        co_return failure(500, QStringLiteral("The floor plan could not be kept: %1").arg(saved.error().message));
    const DbStatus kept = co_await store_.recordUpload(kind, call.path, call.request.body, now());
    if (!kept)
        co_return failure(500, QStringLiteral("The upload could not be kept: %1").arg(kept.error().message));
    co_return envelope(packet, 200, message);
}

// Finds a customer by mobile number in the customers the tills uploaded and adds the addresses
// that belong to that customer. The uploads are read afresh at each call.
QCoro::Task<HttpAnswer> BackOfficeServer::customerDetails(QString isdCode, QString mobile)
{
    // The customers and addresses the tills uploaded, the latest upload of each uuid winning.
    const DbResult<QStringList> customers = co_await store_.uploadBodies(QStringLiteral("customer"));
    const DbResult<QStringList> addresses = co_await store_.uploadBodies(QStringLiteral("customer-address"));
    if (!customers || !addresses)
        co_return failure(500, QStringLiteral("The customers could not be read"));
    std::optional<Json> found;
    for (const QString& body : *customers) {
        const JsonReadResult read = readBoundedJson(body.toUtf8());
        if (!read || !read->is_object() || textOf(*read, "mobile") != mobile)
            continue;
        // The country code decides only when both sides have one. A lookup for "61" finds a
        // customer kept without a code, and a lookup without a code finds any, but "61" does not
        // find one kept as "64".
        if (!isdCode.isEmpty() && !textOf(*read, "isdCode").isEmpty() && textOf(*read, "isdCode") != isdCode)
            continue;
        found = *read;  // a later upload of that number replaces an earlier one
    }
    // An unknown number is a success with a null packet, so the till can tell it from a failed
    // read.
    if (!found)
        co_return envelope(nullptr);  // no customer has that number
    const QString uuid = textOf(*found, "uuid");
    std::vector<Json> kept;
    for (const QString& body : *addresses) {
        const JsonReadResult read = readBoundedJson(body.toUtf8());
        if (!read || !read->is_object() || uuid.isEmpty() || textOf(*read, "userCustomerUuid") != uuid)
            continue;
        const QString id = textOf(*read, "uuid");
        // An address uploaded again takes the place of its earlier version and keeps its position
        // in the list. One without a uuid cannot be matched, so each such upload is added as an
        // entry of its own.
        auto same = std::find_if(kept.begin(), kept.end(), [&](const Json& a) { return !id.isEmpty() && textOf(a, "uuid") == id; });
        if (same != kept.end())
            *same = *read;
        else
            kept.push_back(*read);
    }
    Json packet = Json::object();
    packet["customerDetails"] = *found;
    packet["customerAddressDetails"] = Json(kept);
    packet["orders"] = Json::array();
    co_return envelope(packet);
}

namespace {

// An employee's name as the restaurant lists it ("First Last"), empty for one it does not list.
QString employeeNameOf(const Json& employees, const QString& uuid)
{
    // An empty uuid never matches, not even an employee listed without one. Trimming takes care of
    // a missing part: a first name alone gives "Ana" and not "Ana ".
    for (const Json& employee : employees)
        if (!uuid.isEmpty() && textOf(employee, "uuid") == uuid)
            return (textOf(employee, "firstName") + QLatin1Char(' ') + textOf(employee, "lastName")).trimmed();
    return {};
}

}  // namespace

// Gathers what a day's figures are made of, the kept orders, the successful refunds and the
// accounts, and leaves the sums to daySales. A failed read is passed on as the error, so no caller
// shows sums from half the data.
QCoro::Task<DbResult<Json>> BackOfficeServer::salesOfDay(Json day)
{
    auto orders = co_await store_.allOrders();
    if (!orders)
        co_return orders.error();
    auto requests = co_await store_.uploadBodies(kRefundKind);
    if (!requests)
        co_return requests.error();
    auto outcomes = co_await store_.uploadsReceived(kRefundStatusKind);
    if (!outcomes)
        co_return outcomes.error();
    // Each refund that was reported a success, at the time of its first success.
    std::vector<ReportedRefund> refunds;
    for (const auto& [body, receivedAt] : *outcomes) {
        const auto outcome = readBoundedJson(body.toUtf8());
        if (!outcome || !outcome->is_object() || textOf(*outcome, "refundStatus") != QLatin1String("Success"))
            continue;
        const QString id = textOf(*outcome, "refundTxnId");
        // An outcome is joined to its start by the refund id. The start is the one initiateRefund
        // kept with that id, and it carries the order and the amount; an outcome with no matching
        // start is left out.
        for (const QString& text : *requests) {
            const auto request = readBoundedJson(text.toUtf8());
            if (request && request->is_object() && !id.isEmpty() && textOf(*request, "refundTxnId") == id) {
                refunds.push_back({*request, receivedAt});
                break;
            }
        }
    }
    auto accounts = co_await store_.accounts({});
    if (!accounts)
        co_return accounts.error();
    co_return daySales(day, *orders, refunds, *accounts);
}

// Answers with the employee's open day and its sales so far. The sales are worked out for the
// answer, not stored with the day here.
QCoro::Task<HttpAnswer> BackOfficeServer::dayDetail(QString employeeUuid)
{
    auto day = co_await store_.openDay(employeeUuid);
    if (!day)
        co_return failure(500, day.error().message);
    if (!*day)
        co_return envelope(Json::object());  // {}: no day is open for the employee
    // The open day carries what the employee has sold in it so far.
    auto sales = co_await salesOfDay(**day);
    if (!sales)
        co_return failure(500, sales.error().message);
    co_return envelope(withDaySales(**day, *sales));
}

// Lists the employee's days as the store has them, without working out sales again.
QCoro::Task<HttpAnswer> BackOfficeServer::dayList(QString employeeUuid)
{
    auto days = co_await store_.days(employeeUuid);
    if (!days)
        co_return failure(500, days.error().message);
    Json list = Json::array();
    for (auto& day : *days)
        list.push_back(std::move(day));
    co_return envelope(list);
}

// Opens a day for an employee. The request is kept first, so an opening that is refused further
// down can still be looked up later.
QCoro::Task<HttpAnswer> BackOfficeServer::dayOpening(Call& call, QString employeeUuid)
{
    const DbStatus kept = co_await store_.recordUpload(kDayOpeningKind, call.path, call.request.body, now());
    if (!kept)
        co_return failure(500, kept.error().message);
    // An opening without a usable balance starts at 0 and is not refused.
    double balance = 0.0;
    if (call.body.is_object() && call.body.contains("dayOpeningBalance") && call.body["dayOpeningBalance"].is_number())
        balance = call.body["dayOpeningBalance"].get<double>();
    // Written as "not at least 0" because a value that is not a number fails every comparison and
    // so is refused as well. Accepted are 0 up to and including 1e9.
    if (!(balance >= 0) || balance > 1e9)
        co_return refusal(QStringLiteral("The opening balance is not valid"));
    auto day = co_await store_.openNewDay(employeeUuid, employeeNameOf(restaurant_.employees, employeeUuid), balance, now());
    if (!day)
        co_return refusal(day.error().message);
    co_return envelope(*day, 200, QStringLiteral("Day opened"));
}

// Serves two purposes: a request that names a day by uuid may correct one already closed,
// otherwise the employee's open day is closed. Here, too, the request is kept before anything is
// decided.
QCoro::Task<HttpAnswer> BackOfficeServer::dayClosing(Call& call, QString employeeUuid)
{
    const DbStatus kept = co_await store_.recordUpload(kDayClosingKind, call.path, call.request.body, now());
    if (!kept)
        co_return failure(500, kept.error().message);
    // A closing that names a day already closed is its correction.
    if (call.body.is_object() && !textOf(call.body, "uuid").isEmpty()) {
        auto correcting = store_.correctClosedDay(employeeUuid, call.body, now());
        auto corrected = co_await std::move(correcting);
        if (!corrected)
            co_return failure(500, corrected.error().message);
        // An empty result means that the uuid is no closed day to correct, and the request goes on
        // as an ordinary closing. That is why a closing may carry the uuid of the open day.
        if (*corrected) {
            Json packet = Json::object();
            packet["cashOrderRoundOffAmount"] = (**corrected).value("cashOrderRoundOffAmount", Json(0));
            co_return envelope(packet, 200, QStringLiteral("Day updated"));
        }
    }
    // The day's own round-off (minor units), summed from its orders before it closes.
    auto open = co_await store_.openDay(employeeUuid);
    if (!open)
        co_return failure(500, open.error().message);
    // The sales have to be worked out while the day is still open, since openDay would not find it
    // after the closing. With no open day the value stays 0 and the refusal below is the answer.
    Json roundOff = 0;
    if (*open) {
        auto sales = co_await salesOfDay(**open);
        if (!sales)
            co_return failure(500, sales.error().message);
        roundOff = sales->value("cashOrderRoundOffAmount", Json(0));
    }
    auto day = co_await store_.closeOpenDay(employeeUuid, call.body, now());
    if (!day)
        co_return failure(500, day.error().message);
    if (!*day)
        co_return refusal(QStringLiteral("No open day to close"));
    Json packet = Json::object();
    packet["cashOrderRoundOffAmount"] = roundOff;
    co_return envelope(packet, 200, QStringLiteral("Day closed"));
}

// Takes over a day that a till recorded itself. The raw request is kept in any case; a day is made
// of it only when it names an employee and an opening time.
QCoro::Task<HttpAnswer> BackOfficeServer::daySync(Call& call)
{
    const DbStatus kept = co_await store_.recordUpload(kDaySyncKind, call.path, call.request.body, now());
    if (!kept)
        co_return failure(500, kept.error().message);
    // A record that names no employee or opening time is kept as it came (above) and nothing
    // more: it is no day of anyone.
    const bool names = call.body.is_object() && call.body.contains("employeeUuid") &&
                       call.body.contains("dayOpeningAtTimeStamp");
    if (!names)
        co_return envelope(Json::object(), 200, QStringLiteral("Kept; no day named"));
    // The record names its employee by id: the day keeps the employee's name, as a day opened
    // here does, so its ticket says whose day it was.
    Json record = call.body;
    // The name comes from the staff list and overwrites whatever the till sent. For an employee
    // who is not listed it becomes an empty text.
    record["employeeName"] = employeeNameOf(restaurant_.employees, textOf(record, "employeeUuid")).toStdString();
    auto day = co_await store_.syncDay(record, now());
    if (!day)
        co_return refusal(day.error().message);
    co_return envelope(*day);
}

// Keeps the body exactly as it arrived and answers with the packet the caller prepared. The packet
// is not stored, so whatever must be found again later has to be in the body.
QCoro::Task<HttpAnswer> BackOfficeServer::upload(Call& call, QString kind, Json packet)
{
    const DbStatus kept = co_await store_.recordUpload(kind, call.path, call.request.body, now());
    if (!kept)
        co_return failure(500, QStringLiteral("The upload could not be kept: %1").arg(kept.error().message));
    co_return envelope(packet);
}

namespace {

// What the refunds of one settlement came to so far: the refund id still open (handed out and not
// reported failed or cancelled) and whether one was reported a success.
struct SettlementRefunds {
    // Empty when no refund is open. Since a new start is only kept when none is open, the
    // settlement does not gather several under way.
    QString openTxnId;
    bool succeeded = false;
};

// Works out where the refunds of one settlement stand by going through the kept uploads, with no
// state of its own.
SettlementRefunds refundsOf(const QStringList& started, const QStringList& outcomes, const QString& orderId, qint64 seqId)
{
    // A later outcome replaces an earlier one of the same id: "Failed" followed by "Success"
    // counts as a success.
    std::map<QString, QString> statusById;
    for (const QString& text : outcomes) {
        const auto outcome = readBoundedJson(text.toUtf8());
        if (outcome && outcome->is_object())
            statusById[textOf(*outcome, "refundTxnId")] = textOf(*outcome, "refundStatus");
    }
    SettlementRefunds out;
    for (const QString& text : started) {
        const auto request = readBoundedJson(text.toUtf8());
        if (!request || !request->is_object() || textOf(*request, "orderId") != orderId ||
            request->value("settlementSeqId", Json(0)) != Json(seqId))
            continue;
        // No outcome yet, or one with another word such as "Pending", leaves the refund open.
        // "Failed" and "Cancelled" leave neither mark, so the settlement may be tried again with a
        // new id.
        const QString id = textOf(*request, "refundTxnId");
        const QString status = statusById.count(id) ? statusById[id] : QString();
        if (status == QLatin1String("Success"))
            out.succeeded = true;
        else if (status != QLatin1String("Failed") && status != QLatin1String("Cancelled"))
            out.openTxnId = id;
    }
    return out;
}

}  // namespace

// A refund is started once per settlement: asked again while it is open, the same refund id comes
// back (a till that retries or restarts never gets a second one); once it was reported a success
// the settlement is refused. Each start is kept with the id it was given.
QCoro::Task<HttpAnswer> BackOfficeServer::initiateRefund(Call& call)
{
    const Json& body = call.body;
    const QString orderId = textOf(body, "orderId");
    const Json amount = body.is_object() ? body.value("refundAmount", Json()) : Json();
    const Json seq = body.is_object() ? body.value("settlementSeqId", Json()) : Json();
    // The amount's type is tested before its value, because get<double>() throws on a text. The
    // settlement number must be a whole number, as it is compared with the "seqId" of a payment
    // later on.
    if (orderId.isEmpty() || !amount.is_number() || amount.get<double>() <= 0 || textOf(body, "refundReason").isEmpty() ||
        !seq.is_number_integer())
        co_return failure(400, QStringLiteral("A refund needs an order id, an amount above 0, a reason and a settlement"));
    auto started = co_await store_.uploadBodies(kRefundKind);
    auto outcomes = co_await store_.uploadBodies(kRefundStatusKind);
    if (!started || !outcomes)
        co_return failure(500, QStringLiteral("The refunds could not be read"));
    // Decides between three answers: 409 for a settlement already given back, the same id again
    // for an open one, and a new id otherwise.
    const SettlementRefunds earlier = refundsOf(*started, *outcomes, orderId, seq.get<qint64>());
    if (earlier.succeeded)
        co_return failure(409, QStringLiteral("This payment was already refunded"));
    if (!earlier.openTxnId.isEmpty())
        co_return envelope(Json{{"refundTxnId", earlier.openTxnId.toStdString()}});
    // Made of the time and the count of starts kept so far, for example "RF-1700000000000-4" when
    // three were kept before.
    const QString id = QStringLiteral("RF-%1-%2").arg(now()).arg(started->size() + 1);
    // The id is written into the copy that is stored, since the till's own request has none and
    // later outcomes refer to it. The copy is stored before the answer goes out; an id handed out
    // but not kept would make a retry start a second refund.
    Json kept = body;
    kept["refundTxnId"] = id.toStdString();
    const DbStatus done = co_await store_.recordUpload(kRefundKind, call.path, QByteArray::fromStdString(kept.dump()), now());
    if (!done)
        co_return failure(500, QStringLiteral("The refund could not be kept: %1").arg(done.error().message));
    co_return envelope(Json{{"refundTxnId", id.toStdString()}});
}

namespace {

// The answer to a print log: a row is taken when it names its job, its status and when it
// finished; any other row that names its job is refused by id, so the till can set it aside.
Json printLogAnswer(const Json& logs)
{
    // A row ends in one of three ways: without a job id it is in neither list, with all three
    // fields it is accepted, and otherwise it is rejected. A job with a status but no finishing
    // time is thus rejected.
    Json accepted = Json::array();
    Json rejected = Json::array();
    for (const Json& row : logs) {
        const QString jobId = textOf(row, "jobId");
        if (jobId.isEmpty())
            continue;
        const bool complete = row.contains("status") && row["status"].is_string() &&
                              row.contains("completedAtTimeStamp") && row["completedAtTimeStamp"].is_number_integer();
        if (complete)
            accepted.push_back(jobId.toStdString());
        else
            rejected.push_back(jobId.toStdString());
    }
    Json packet = Json::object();
    packet["acceptedJobIds"] = accepted;
    packet["rejectedJobIds"] = rejected;
    return packet;
}

// An object whose "logs", when present, is a list (an empty object carries no rows).
bool isPrintLog(const Json& body)
{
    // Used for the payment and other logs as well as for the print log. A null body, from a
    // request sent without one, does not pass.
    return body.is_object() && (!body.contains("logs") || body["logs"].is_array());
}

}  // namespace

// Works out the answer first and then keeps the log. The body is stored whole, rejected rows
// included, and the row lists are sent only if that succeeded.
QCoro::Task<HttpAnswer> BackOfficeServer::printLogs(Call& call)
{
    if (!isPrintLog(call.body))
        co_return failure(400, kNotAPrintLog);
    Json packet = printLogAnswer(call.body.contains("logs") ? call.body["logs"] : Json::array());
    co_return co_await upload(call, kPrintLogKind, std::move(packet));
}

// The answer to a payment log: every row that names its log and its transaction is taken,
// and named by its log id in "acceptedLogIds".
QCoro::Task<HttpAnswer> BackOfficeServer::paymentLogs(Call& call)
{
    if (!isPrintLog(call.body))
        co_return failure(400, kNotAPaymentLog);
    Json accepted = Json::array();
    if (call.body.contains("logs"))
        for (const Json& row : call.body["logs"]) {
            const QString logId = textOf(row, "logId");
            // A row lacking one of the two ids is still in the stored body but is not named in the
            // answer, so the till can see which rows were taken.
            if (!logId.isEmpty() && !textOf(row, "txnId").isEmpty())
                accepted.push_back(logId.toStdString());
        }
    Json packet = Json::object();
    packet["acceptedLogIds"] = std::move(accepted);
    co_return co_await upload(call, kPaymentLogKind, std::move(packet));
}

// Any other log: every row that names its log id is kept and named in "acceptedLogIds".
QCoro::Task<HttpAnswer> BackOfficeServer::logs(Call& call, QString kind)
{
    if (!isPrintLog(call.body))
        co_return failure(400, QStringLiteral("The log is not {\"logs\": [...]}"));
    // Asks for the log id alone, unlike the payment log above. With no "logs" key the answer is an
    // empty list and the body is kept all the same.
    Json accepted = Json::array();
    if (call.body.contains("logs"))
        for (const Json& row : call.body["logs"]) {
            const QString logId = textOf(row, "logId");
            if (!logId.isEmpty())
                accepted.push_back(logId.toStdString());
        }
    Json packet = Json::object();
    packet["acceptedLogIds"] = std::move(accepted);
    co_return co_await upload(call, kind, std::move(packet));
}

// Puts the accounts of the data files into the store before accounts are first used. The handlers
// that read or change accounts call it, so no order of calls is asked of the till.
QCoro::Task<DbStatus> BackOfficeServer::seedAccounts()
{
    if (accountsSeeded_)
        co_return DbStatus::success();
    Json seeds = Json::array();
    if (auto it = restaurant_.lists.find("get-account-list"); it != restaurant_.lists.end())
        seeds = it->second;
    auto seeding = store_.seedAccounts(std::move(seeds), now());
    const DbStatus seeded = co_await std::move(seeding);
    // The flag is set only after a success, so a failed attempt is repeated by the next request
    // instead of leaving the accounts missing until a restart.
    if (seeded)
        accountsSeeded_ = true;
    co_return seeded;
}

QCoro::Task<HttpAnswer> BackOfficeServer::syncAccount(Call& call)
{
    if (!call.body.is_object())
        co_return failure(400, QStringLiteral("The account is not a JSON object"));
    // The starting accounts go in before the till's account is stored, so the change meets the
    // account it is about and is not followed by older data from the files.
    if (const DbStatus seeded = co_await seedAccounts(); !seeded)
        co_return failure(500, seeded.error().message);
    const DbStatus kept = co_await store_.recordUpload(QStringLiteral("account"), call.path, call.request.body, now());
    if (!kept)
        co_return failure(500, kept.error().message);
    auto stored = co_await store_.storeAccount(call.body, now());
    if (!stored)
        co_return refusal(stored.error().message);
    Json packet = Json::object();
    // Returns the id and time from the stored record and not from the request. Orders refer to the
    // account by this id, and syncOrder refuses one it does not know.
    packet["accountId"] = (*stored)["accountId"];
    packet["updatedAt"] = (*stored)["modifiedAtTimeStamp"];
    co_return envelope(packet, 200, QStringLiteral("Account synced"));
}

// One handler for two operations: an empty id gives the list of accounts, an id gives that single
// account as an object or a refusal if there is none.
QCoro::Task<HttpAnswer> BackOfficeServer::accountList(QString accountId)
{
    if (const DbStatus seeded = co_await seedAccounts(); !seeded)
        co_return failure(500, seeded.error().message);
    auto found = co_await store_.accounts(accountId);
    if (!found)
        co_return failure(500, found.error().message);
    if (!accountId.isEmpty()) {
        if (found->empty())
            co_return refusal(QStringLiteral("Account not found"));
        co_return envelope(found->front());
    }
    Json list = Json::array();
    for (Json& a : *found)
        list.push_back(std::move(a));
    co_return envelope(list);
}

// Keeps the upload, checks the accounts the order is charged to and then stores the order. The
// answer is the order as the store returned it, with the ids it now has there.
QCoro::Task<HttpAnswer> BackOfficeServer::syncOrder(Call& call)
{
    if (!call.body.is_object())
        co_return failure(400, QStringLiteral("The order is not a JSON object"));
    const DbStatus kept = co_await store_.recordUpload(kOrderKind, call.path, call.request.body, now());
    if (!kept)
        co_return failure(500, kept.error().message);
    // The uploading till, as its request names it.
    const QString deviceId = QString::fromUtf8(call.request.header("posDeviceId")).trimmed();
    // Stays null when the request has no device header. A device that is not in the data is still
    // named by its id, with an empty title.
    Json origin;
    if (!deviceId.isEmpty()) {
        QString title;
        for (const Json& device : restaurant_.devices)
            if (textOf(device, "key") == deviceId)
                title = textOf(device, "posDeviceTitle").isEmpty() ? textOf(device, "value") : textOf(device, "posDeviceTitle");
        origin = Json{{"parentUuid", deviceId.toStdString()}, {"parentTitle", title.toStdString()}};
    }
    // An account charge names the account by the id this office gave it.
    for (const Json& settlement : call.body.value("orderBillSettlementList", Json::array())) {
        // Only settlements on an account are checked. This is done before storeOrder, so an order
        // that charges an unknown account is not stored, though its upload has been kept by then.
        if (!settlement.is_object() || textOf(settlement, "settlementType") != QLatin1String("Account"))
            continue;
        const QString accountId = textOf(settlement, "accountId");
        if (accountId.isEmpty())
            co_return failure(400, QStringLiteral("An account settlement names no account"));
        // Repeating this for each account settlement costs little, as it returns at once after the
        // first success.
        if (const DbStatus seeded = co_await seedAccounts(); !seeded)
            co_return failure(500, seeded.error().message);
        auto known = co_await store_.accounts(accountId);
        if (!known)
            co_return failure(500, known.error().message);
        if (known->empty())
            co_return failure(400, QStringLiteral("Account %1 not found").arg(accountId));
    }
    auto copy = co_await store_.storeOrder(call.body, now(), std::move(origin));
    if (!copy)
        co_return failure(400, copy.error().message);
    co_return envelope(*copy, 200, QStringLiteral("Order synced"));
}

namespace {
// Declared ahead because downSyncOrders needs it, while the definition stands below with the code
// for the order history. Both are in the unnamed namespace of this file and so are the same
// function.
void bookRefunds(Json& order, const QString& orderId, const QStringList& started,
                 const std::vector<std::pair<QString, qint64>>& outcomes);
}  // namespace

// Gives the orders back to a till with their refunds. The flag chooses between one order as an
// object, with 404 when it is missing, and a list.
QCoro::Task<HttpAnswer> BackOfficeServer::downSyncOrders(QStringList ids, bool single)
{
    auto found = co_await store_.orders(ids);
    if (!found)
        co_return failure(500, found.error().message);
    auto started = co_await store_.uploadBodies(kRefundKind);
    auto outcomes = co_await store_.uploadsReceived(kRefundStatusKind);
    if (!started || !outcomes)
        co_return failure(500, QStringLiteral("The refunds could not be read"));
    // The refunds are added to the orders just read and are not written back. Each read works them
    // out anew, so a later report shows up without touching the stored order.
    for (Json& order : *found)
        bookRefunds(order, textOf(order, "orderId"), *started, *outcomes);
    if (single) {
        if (found->empty())
            co_return failure(404, QStringLiteral("Order %1 not found").arg(ids.value(0)));
        co_return envelope(found->front());
    }
    Json list = Json::array();
    for (auto& order : *found)
        list.push_back(std::move(order));
    co_return envelope(list);
}

namespace {

// The keys of an order that one entry of the order history carries.
const char* const kHistoryKeys[] = {
    "orderId", "localOrderId", "posOrderId", "uuid", "orderType", "pointOfSell", "deliveryProvider", "orderStatus",
    "tableUuid", "tableDetail", "posDeviceDetail", "tokenNumber", "discountType", "discountValue", "couponDiscountAmount",
    "orderRoundOffAmount", "orderTotal", "orderTaxTotal",
    "tipAmount", "paymentStatus", "fyInvoiceNumber", "schedule", "createdAtTimestamp", "modifiedAtTimestamp",
    "orderSyncedDateTimestamp", "orderSettledDateTimestamp"};

// One entry of the order history from a kept order (amounts in minor units, as uploaded).
Json historyEntry(const Json& order)
{
    // Copies just the listed keys that are present, which keeps the order's lines out of the list;
    // the detail call supplies them.
    Json entry = Json::object();
    for (const char* key : kHistoryKeys)
        if (order.contains(key))
            entry[key] = order[key];
    // An order may name its table under "tableId" only. It is passed on as "tableUuid", and one
    // that has this key already keeps it.
    if (!entry.contains("tableUuid") && order.contains("tableId"))
        entry["tableUuid"] = order["tableId"];
    entry["orderBillSettlementList"] = order.value("orderBillSettlementList", Json::array());
    return entry;
}

// The time an order is sorted by: when it was settled, else when it was created. A missing value,
// a text and a 0 are passed over, and an order with neither gets 0 and comes last.
qint64 historyTime(const Json& order)
{
    for (const char* key : {"orderSettledDateTimestamp", "createdAtTimestamp"}) {
        const Json& v = order.contains(key) ? order[key] : Json();
        if (v.is_number_integer() && v.get<qint64>() > 0)
            return v.get<qint64>();
    }
    return 0;
}

}  // namespace

namespace {

// Books the refunds of `orderId` reported a success on the order, as a back office does: each a
// refund settlement of the order's list (a negative amount in minor units, naming the payment it
// gave back by its sequence number, made when its first success was reported), listed once
// however often the order is read; an order whose every payment was given back is "Refunded" in
// its payment status (its order status stays as it was: the order was served).
void bookRefunds(Json& order, const QString& orderId, const QStringList& started,
                 const std::vector<std::pair<QString, qint64>>& outcomes)
{
    std::map<QString, QString> statusById;
    std::map<QString, qint64> succeededAt;
    for (const auto& [text, receivedAt] : outcomes) {
        const auto outcome = readBoundedJson(text.toUtf8());
        if (!outcome || !outcome->is_object())
            continue;
        const QString id = textOf(*outcome, "refundTxnId");
        const QString status = textOf(*outcome, "refundStatus");
        statusById[id] = status;
        // emplace does nothing when the id is already there, so the time stays that of the first
        // success, even though statusById above takes the latest word on each refund.
        if (status == QLatin1String("Success"))
            succeededAt.emplace(id, receivedAt);
    }
    // This is a reference into the order, created if the key is missing. What is added below
    // therefore becomes part of the order itself.
    Json& list = order["orderBillSettlementList"];
    if (!list.is_array())
        list = Json::array();
    const auto isRefund = [](const Json& s) {
        return s.is_object() && textOf(s, "settlementSection").compare(QLatin1String("refund"), Qt::CaseInsensitive) == 0;
    };
    // Finds the highest sequence number in use and the refunds already in the list. With payments
    // 1 and 2 the first refund booked becomes 3. Remembering the booked ids keeps a refund that
    // the order brought along from being added again.
    qint64 nextSeq = 0;
    std::set<QString> booked;
    for (const Json& s : list) {
        if (s.is_object() && s.value("seqId", Json()).is_number_integer())
            nextSeq = std::max(nextSeq, s["seqId"].get<qint64>());
        if (isRefund(s))
            booked.insert(textOf(s, "paymentTransactionId"));
    }
    for (const QString& text : started) {
        const auto request = readBoundedJson(text.toUtf8());
        if (!request || !request->is_object() || textOf(*request, "orderId") != orderId)
            continue;
        const QString id = textOf(*request, "refundTxnId");
        // The id is marked as booked only after the status test has passed, as the conditions are
        // evaluated from left to right. A second start with the same id then finds it marked and
        // is skipped.
        if (!statusById.count(id) || statusById[id] != QLatin1String("Success") || !booked.insert(id).second)
            continue;
        const Json seq = request->value("settlementSeqId", Json(0));
        // A copy, not a pointer: adding to the list further down may move its elements. It stays
        // null when no payment has that number, and the refund is then booked as "Cash".
        Json paid;
        for (const Json& s : list)
            if (s.is_object() && !isRefund(s) && s.value("seqId", Json()) == seq)
                paid = s;
        const Json amount = request->value("refundAmount", Json(0.0));
        Json refund = Json::object();
        refund["seqId"] = ++nextSeq;
        refund["createdAtTimestamp"] = succeededAt.count(id) ? succeededAt[id] : qint64(0);
        refund["settlementSection"] = "refund";
        refund["settlementType"] = paid.is_object() ? paid.value("settlementType", Json("Cash")) : Json("Cash");
        refund["otherSettlementType"] = paid.is_object() ? paid.value("otherSettlementType", Json("")) : Json("");
        // The request gives the amount in whole currency units, while settlements are kept in
        // hundredths, and a refund counts against the order: 12.50 becomes -1250.
        refund["amount"] = -money::scaled(amount.is_number() ? amount.get<double>() : 0.0, 100, money::Rounding::decimal);
        refund["paymentTransactionId"] = id.toStdString();
        refund["refundOfSeqId"] = seq;
        refund["paymentStatus"] = "Success";
        list.push_back(std::move(refund));
    }
    // Every payment given back: the order's money is all refunded.
    std::set<std::string> refundedSeqs;
    // The numbers are compared through their JSON text, so whatever type they have they can be
    // kept in a set; a payment's number 2 and a refund's reference 2 both read "2".
    for (const Json& s : list)
        if (isRefund(s))
            refundedSeqs.insert(s.value("refundOfSeqId", Json()).dump());
    // Needed beside the other flag because an order without payments would otherwise pass as
    // wholly refunded. With payments 1 and 2 and a refund of 1 only, the payment status stays as
    // it was.
    bool anyPayment = false;
    bool allRefunded = true;
    for (const Json& s : list) {
        if (!s.is_object() || isRefund(s))
            continue;
        anyPayment = true;
        allRefunded = allRefunded && refundedSeqs.count(s.value("seqId", Json()).dump()) > 0;
    }
    if (anyPayment && allRefunded)
        order["paymentStatus"] = "Refunded";
}

}  // namespace

QCoro::Task<HttpAnswer> BackOfficeServer::orderHistory(const Call& call)
{
    // Pages are counted from 0. textOf accepts the number as a number or as a text, and anything
    // unreadable becomes page 0. A size of 0 or less becomes 20, and one above 250 is cut to 250.
    const int pageNumber = std::max(0, static_cast<int>(textOf(call.body, "pageNumber").toInt()));
    int pageSize = static_cast<int>(textOf(call.body, "pageSize").toInt());
    if (pageSize <= 0)
        pageSize = 20;
    pageSize = std::min(pageSize, 250);
    const QString search = textOf(call.body, "search").trimmed().toLower();
    auto kept = co_await store_.allOrders();
    if (!kept)
        co_return failure(500, kept.error().message);
    // Two sources are put together: the past orders of the data files, copied because they are
    // served again and again, and the orders in the store, which can be moved out of the result.
    std::vector<Json> orders;
    for (const Json& order : restaurant_.pastOrders)
        orders.push_back(order);
    for (auto& order : *kept)
        orders.push_back(std::move(order));
    std::vector<Json> matching;
    for (auto& order : orders) {
        // The search looks for the text anywhere in one of three numbers, without regard to case.
        // An empty search keeps every order.
        if (!search.isEmpty() && !textOf(order, "orderId").toLower().contains(search)
            && !textOf(order, "posOrderId").toLower().contains(search)
            && !textOf(order, "fyInvoiceNumber").toLower().contains(search))
            continue;
        matching.push_back(std::move(order));
    }
    // Newest first. The sort is stable, so orders with the same time keep their order and do not
    // jump between pages from one call to the next.
    std::stable_sort(matching.begin(), matching.end(),
                     [](const Json& a, const Json& b) { return historyTime(a) > historyTime(b); });
    auto started = co_await store_.uploadBodies(kRefundKind);
    auto outcomes = co_await store_.uploadsReceived(kRefundStatusKind);
    if (!started || !outcomes)
        co_return failure(500, QStringLiteral("The refunds could not be read"));
    Json page = Json::array();
    // Page 2 with a size of 20 starts at 40 and ends before 60. The numbers are widened before
    // they are multiplied, and a page past the end gives an empty list.
    const size_t from = static_cast<size_t>(pageNumber) * static_cast<size_t>(pageSize);
    for (size_t i = from; i < matching.size() && i < from + static_cast<size_t>(pageSize); ++i) {
        // The entry is reduced and given its refunds only for the orders on this page, which
        // spares the work for the rest.
        Json entry = historyEntry(matching[i]);
        bookRefunds(entry, textOf(entry, "orderId"), *started, *outcomes);
        page.push_back(std::move(entry));
    }
    const qint64 total = static_cast<qint64>(matching.size());
    // The number of pages is rounded up: 41 orders with a size of 20 give (41 + 19) / 20 = 3, and
    // none give 0.
    co_return envelope(Json{{"currentPage", pageNumber},
                            {"pageSize", pageSize},
                            {"totalPages", (total + pageSize - 1) / pageSize},
                            {"totalItems", total},
                            {"data", std::move(page)}});
}

QCoro::Task<std::optional<Json>> BackOfficeServer::keptOrder(QString orderId)
{
    // The data files are searched first, so a past order wins over a stored one of the same id.
    for (const Json& order : restaurant_.pastOrders)
        if (textOf(order, "orderId") == orderId)
            co_return order;
    // A till names an order by its own id where it kept no other (a charge on an account's
    // ledger, reprinted from the statement once the order left the till).
    auto found = co_await store_.order(orderId);
    // A failed read gives the same empty result as an unknown order, and the callers answer 404 to
    // both.
    if (!found)
        co_return std::nullopt;
    co_return *found;
}

// Turns a kept order into the form of the order detail. The work is done on a copy, so neither the
// data files' orders nor the store change.
QCoro::Task<HttpAnswer> BackOfficeServer::orderHistoryDetail(QString orderId)
{
    const std::optional<Json> order = co_await keptOrder(orderId);
    if (!order)
        co_return failure(404, QStringLiteral("Order %1 not found").arg(orderId));
    // The detail is the order as kept, its lines under the detail's name, its table by the
    // detail's name too, with its refunds.
    Json detail = *order;
    if (!detail.contains("tableUuid") && detail.contains("tableId"))
        detail["tableUuid"] = detail["tableId"];
    // Lines that already stand under the detail's name are left as they are. The old key is
    // removed in either case, so that the lines do not appear twice.
    if (!detail.contains("foodOrderItems"))
        detail["foodOrderItems"] = detail.value("itemRequestList", Json::array());
    detail.erase("itemRequestList");
    // A till uploads some of a line's lists and flags as texts; the detail carries them as such.
    if (detail["foodOrderItems"].is_array())
        for (Json& line : detail["foodOrderItems"]) {
            if (!line.is_object())
                continue;
            for (const char* key : {"itemImageUrls", "taxes", "removeItemIngredientList", "itemCustomizations"})
                if (line.contains(key) && line[key].is_string()) {
                    // A text holding a list is replaced by that list. One that cannot be read, or
                    // that holds something else, becomes an empty list, so the field is a list
                    // afterwards either way.
                    const auto list = readBoundedJson(QByteArray::fromStdString(line[key].get<std::string>()));
                    line[key] = list && list->is_array() ? *list : Json::array();
                }
            // Only the exact text "true" gives true; any other text gives false. A value that is a
            // flag already is not touched.
            for (const char* key : {"offerApplicable", "pack"})
                if (line.contains(key) && line[key].is_string())
                    line[key] = line[key].get<std::string>() == "true";
            // Who took the line, as the detail names it: the employee's id and name.
            const QString taker = textOf(line, "orderCreatedByUserUuid");
            // An existing detail is kept. A line that names no employee gets none, and an employee
            // who is not on the staff list appears with the id and an empty name.
            if (!line.contains("orderCreatedByUserDetail") && !taker.isEmpty())
                line["orderCreatedByUserDetail"] =
                    Json{{"parentUuid", taker.toStdString()},
                         {"parentTitle", employeeNameOf(restaurant_.employees, taker).toStdString()}};
        }
    auto started = co_await store_.uploadBodies(kRefundKind);
    auto outcomes = co_await store_.uploadsReceived(kRefundStatusKind);
    if (!started || !outcomes)
        co_return failure(500, QStringLiteral("The refunds could not be read"));
    bookRefunds(detail, orderId, *started, *outcomes);
    co_return envelope(detail);
}

// Nothing is sent out by this handler: the request is kept as an upload and answered. The order
// must exist and one of the two addresses must be given.
QCoro::Task<HttpAnswer> BackOfficeServer::sendBill(Call& call, QString orderId)
{
    const std::optional<Json> order = co_await keptOrder(orderId);
    if (!order)
        co_return failure(404, QStringLiteral("Order %1 not found").arg(orderId));
    const QString email = textOf(call.body, "email").trimmed();
    const QString mobile = textOf(call.body, "mobile").trimmed();
    if (email.isEmpty() && mobile.isEmpty())
        co_return refusal(QStringLiteral("Give an e-mail address or a mobile number"));
    const Json packet = Json{{"orderId", orderId.toStdString()}};
    HttpAnswer kept = co_await upload(call, QStringLiteral("send-bill"), packet);
    // The status shows whether the upload was kept. On a failure its own answer goes back, so the
    // till is not told that the bill was sent.
    co_return kept.status == 200 ? envelope(packet, 200, QStringLiteral("Bill sent successfully")) : kept;
}

// Gives ids only; the till fetches the orders themselves with a down-sync.
QCoro::Task<HttpAnswer> BackOfficeServer::liveOrders()
{
    auto ids = co_await store_.liveOrderIds();
    if (!ids)
        co_return failure(500, ids.error().message);
    Json list = Json::array();
    for (const auto& id : *ids)
        list.push_back(id.toStdString());
    co_return envelope(list);
}

// Answers with a map from order id to status, from which the till can see what to fetch.
QCoro::Task<HttpAnswer> BackOfficeServer::orderStatusMap(const Call& call)
{
    // The orders changed since the till's last down-sync, finished ones included, so that a
    // till hears of an order another till closed.
    // Without a cut-off, every live order.
    const Json since = call.body.is_object() && call.body.contains("lastDownSyncTimeStamp") ? call.body["lastDownSyncTimeStamp"] : Json(0);
    if (!since.is_number())
        co_return failure(400, QStringLiteral("lastDownSyncTimeStamp must be a number"));
    // The time may also come as a number with a fraction, which is cut off. It is in milliseconds.
    const qint64 sinceMs = since.is_number_integer() ? since.get<qint64>() : static_cast<qint64>(since.get<double>());
    auto statuses = co_await store_.orderStatusesSince(sinceMs);
    if (!statuses)
        co_return failure(500, statuses.error().message);
    // Appended in one pass: the object's own operator[] looks through every key before it, and
    // a day of thousands of orders made each answer cost millions of comparisons. A later row of
    // the same id still wins, as it did.
    Json map = Json::object();
    // An ordered JSON object is a list of pairs underneath, and the pairs are added to it
    // directly. This goes around the object's own check for keys already present, so the index
    // kept beside it is what prevents doubles.
    auto& entries = static_cast<std::vector<std::pair<const std::string, Json>>&>(map.get_ref<Json::object_t&>());
    std::unordered_map<std::string, std::size_t> at;
    at.reserve(statuses->size());
    for (const auto& [id, status] : *statuses) {
        std::string key = id.toStdString();
        if (const auto found = at.find(key); found != at.end()) {
            // The row takes over the value at the place of the first one; the key and its position
            // stay.
            entries[found->second].second = status.toStdString();
            continue;
        }
        // The index is noted before the entry is added, when the size is still the place it will
        // get. The key is copied here and moved in the next line, so the two must not change
        // places.
        at.emplace(key, entries.size());
        entries.emplace_back(std::move(key), status.toStdString());
    }
    co_return envelope(map);
}

// Draws the pictures on request; no image file is read here. The path is used as sent, without the
// leading "/media/".
HttpAnswer BackOfficeServer::media(const QByteArray& path) const
{
    const QString name = QString::fromUtf8(path.mid(int(qstrlen("/media/"))));
    HttpAnswer answer;
    answer.contentType = "image/png";
    if (name.startsWith(QLatin1String("lock-card/")) && name.endsWith(QLatin1String(".png"))) {
        // 10 is the length of "lock-card/" and 14 adds the 4 of ".png", so "lock-card/A1.png"
        // gives "A1". A card that is not in the data falls through to the 404 at the end.
        const QString seq = name.mid(10, name.size() - 14);
        for (const auto& card : restaurant_.lockCards)
            if (textOf(card, "characterSeq") == seq) {
                answer.body = lockCardPicture(card);
                return answer;
            }
    }
    const QString title = textOf(restaurant_.brandDetail, "brandTitle");
    const QString colour = textOf(restaurant_.brandDetail, "brandColour").isEmpty()
                               ? QStringLiteral("#1F6F50")
                               : textOf(restaurant_.brandDetail, "brandColour");
    if (name == QLatin1String("brand/image.png")) {
        answer.body = brandPicture(title, colour, 640, 360);
        return answer;
    }
    if (name == QLatin1String("brand/logo.png")) {
        // Takes the first letter of each word and at most three of them: "Harbour Street Dining
        // Room" becomes "HSD". Double blanks make no empty words.
        QString initials;
        for (const QString& word : title.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            initials += word.left(1).toUpper();
        answer.body = brandPicture(initials.left(3), colour, 256, 256);
        return answer;
    }
    if (name == QLatin1String("brand/welcome.png")) {
        answer.body = brandPicture(QStringLiteral("Welcome to ") + title, colour, 1280, 720);
        return answer;
    }
    return failure(404, QStringLiteral("No picture %1").arg(name));
}

}  // namespace tabrune::back_office

namespace tabrune::back_office {

namespace {

// A fresh id for a floor or table the editor adds: random, so ids handed out before a restart
// are never handed out again.
std::string newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

}  // namespace

// A new floor with a fresh id and no tables: {"floorTitle", "floorDimension"}.
std::optional<HttpAnswer> BackOfficeServer::saveFloor(const Call& call, Json& floor)
{
    // A title that could be read also proves that the body is an object, which value() needs
    // further down; a body of another kind has been refused by then.
    const Json& body = call.body;
    const QString title = textOf(body, "floorTitle");
    if (title.isEmpty())
        return refusal(QStringLiteral("floorTitle is required"));
    floor = Json::object();
    floor["uuid"] = newId();
    floor["active"] = true;
    floor["deleted"] = false;
    floor["floorTitle"] = title.toStdString();
    // A dimension that is missing or no object becomes an empty object, so the key always holds an
    // object.
    Json dimension = body.value("floorDimension", Json::object());
    if (!dimension.is_object())
        dimension = Json::object();
    floor["floorDimension"] = dimension;
    floor["floorTableList"] = Json::array();
    // From here on the floor is part of the plan being served. The same object goes back to the
    // caller as the answer, so the editor learns the new id.
    restaurant_.floors.push_back(floor);
    return std::nullopt;
}

// A floor's tables as the editor sends them: new ones (no "tableNumberUuid") get an id, known
// ones are changed or, with "deleted" true, removed. Nothing changes unless the floor exists
// and every entry is understood.
std::optional<HttpAnswer> BackOfficeServer::updateTableLayout(const Call& call)
{
    const Json& body = call.body;
    // Read before the body's type is checked, which is possible because textOf accepts any value.
    const std::string floorUuid = textOf(body, "tableFloorUuid").toStdString();
    if (!body.is_object() || !body.value("updateTableLayoutList", Json()).is_array())
        return refusal(QStringLiteral("updateTableLayoutList is required"));
    Json* floor = nullptr;
    for (Json& f : restaurant_.floors)
        if (f.value("uuid", std::string()) == floorUuid)
            floor = &f;
    if (!floor)
        return refusal(QStringLiteral("Unknown floor"));
    // The changes are made on a copy of the tables that replaces the floor's list after the last
    // entry. A refusal halfway leaves the plan as it was. Later entries see the work of earlier
    // ones, so a table removed by one is unknown to the next.
    Json tables = floor->value("floorTableList", Json::array());
    for (const Json& entry : body["updateTableLayoutList"]) {
        const Json update = entry.is_object() ? entry.value("updateTable", Json()) : Json();
        if (!update.is_object())
            return refusal(QStringLiteral("An entry has no updateTable"));
        const std::string uuid = textOf(entry, "tableNumberUuid").toStdString();
        const bool deleted = entry.value("deleted", Json()).is_boolean() && entry["deleted"].get<bool>();
        // An entry without an id never matches, so it ends as a new table. An id that is given but
        // not found is refused instead of being added under that id.
        auto found = std::find_if(tables.begin(), tables.end(),
                                  [&](const Json& t) { return !uuid.empty() && t.value("uuid", std::string()) == uuid; });
        if (!uuid.empty() && found == tables.end())
            return refusal(QStringLiteral("Unknown table %1").arg(QString::fromStdString(uuid)));
        // Removal uses the id alone, yet the entry still needs an "updateTable" object, as that
        // was checked first. A new table marked as deleted is simply passed over.
        if (deleted) {
            if (found != tables.end())
                tables.erase(found);
            continue;
        }
        Json table = found != tables.end() ? *found : Json::object();
        if (found == tables.end()) {
            const std::string id = newId();
            // A new table gets the same id under both names, because other parts look for a table
            // by either, as raiseCustomerRequest does.
            table["uuid"] = id;
            table["tableId"] = id;
            table["active"] = true;
            table["deleted"] = false;
            table["qrCode"] = "";
            table["scaleX"] = 1.0;
            table["scaleY"] = 1.0;
        }
        // Only the keys present in the update are written, so an editor that moves a table need
        // not repeat its number or its seats. Other keys in the update are ignored.
        for (const char* key : {"tableNumber", "sittingCapacity", "maximumCapacity", "tableType", "tablePosition",
                                "tableDimension"})
            if (update.contains(key))
                table[key] = update[key];
        // Written again on each change, so the table carries the present floor's id and title.
        table["tableFloorDetail"] = Json{{"parentUuid", floorUuid}, {"parentTitle", floor->value("floorTitle", Json())}};
        if (found != tables.end())
            *found = table;
        else
            tables.push_back(table);
    }
    (*floor)["floorTableList"] = tables;
    return std::nullopt;
}

// A floor goes with its tables, in one step.
std::optional<HttpAnswer> BackOfficeServer::deleteFloor(const QString& floorUuid)
{
    auto& floors = restaurant_.floors;
    for (auto it = floors.begin(); it != floors.end(); ++it)
        if (it->value("uuid", std::string()) == floorUuid.toStdString()) {
            // The function returns right after the removal, since the iterator is no longer valid
            // and the loop must not go on with it.
            floors.erase(it);
            return std::nullopt;
        }
    return refusal(QStringLiteral("Unknown floor"));
}

// Table bookings: pages of the live ones (asked for or approved) and of the past ones.
QCoro::Task<HttpAnswer> BackOfficeServer::reservationList(const Call& call, QString kind)
{
    // "Past" and "History" ask for the same list; only "Live" makes a difference to the store.
    if (kind != QLatin1String("Live") && kind != QLatin1String("Past") && kind != QLatin1String("History"))
        co_return failure(404, QStringLiteral("No such reservation list"));
    const Json& body = call.body;
    // Reads a whole number or takes the fallback, then holds it within the range: a page size of
    // 500 becomes 200, 0 becomes 1, and a text gives the default 20. The range is applied before
    // the value is made an int, so a huge number cannot wrap around.
    const auto whole = [&body](const char* key, int fallback, int low, int high) {
        const Json value = body.is_object() ? body.value(key, Json()) : Json();
        if (!value.is_number_integer())
            return fallback;
        return static_cast<int>(std::clamp<qint64>(value.get<qint64>(), low, high));
    };
    const int pageNumber = whole("pageNumber", 0, 0, 1'000'000);
    const int pageSize = whole("pageSize", 20, 1, 200);
    auto page = co_await store_.reservations(kind == QLatin1String("Live"), pageNumber, pageSize);
    if (!page)
        co_return failure(500, page.error().message);
    Json packet = Json::object();
    packet["currentPage"] = pageNumber;
    packet["pageSize"] = pageSize;
    // Rounded up as in the order history, so 41 bookings with a size of 20 make 3 pages. The size
    // is at least 1 here, so the division is always possible.
    packet["totalPages"] = (page->totalItems + pageSize - 1) / pageSize;
    packet["totalItems"] = page->totalItems;
    packet["data"] = Json(page->entries);
    co_return envelope(packet);
}

// A new booking: a name, a mobile number, a party of 1 to 999 and a time are required.
QCoro::Task<HttpAnswer> BackOfficeServer::saveReservation(const Call& call)
{
    const Json& body = call.body;
    // Gives an empty text for anything that is no text. The value itself is not trimmed; only the
    // two required fields are tested without their blanks.
    const auto text = [&body](const char* key) {
        const Json value = body.is_object() ? body.value(key, Json()) : Json();
        return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
    };
    if (!body.is_object() || text("reservedForName").trimmed().isEmpty() || text("reservedForMobile").trimmed().isEmpty())
        co_return failure(400, QStringLiteral("A name and a mobile number are required"));
    const Json people = body.value("numberOfPeople", Json());
    // The type is tested first, so 4.5 and "4" are refused and the conversion is reached only with
    // a whole number.
    if (!people.is_number_integer() || people.get<qint64>() < 1 || people.get<qint64>() > 999)
        co_return failure(400, QStringLiteral("The number of people must be from 1 to 999"));
    const Json when = body.value("reservationDateTimeStamp", Json());
    if (!when.is_number_integer() || when.get<qint64>() <= 0)
        co_return failure(400, QStringLiteral("A reservation time is required"));
    // The booking is built field by field. Its id and its flags are set here and not taken from
    // the request.
    Json reservation = Json::object();
    reservation["uuid"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    reservation["active"] = true;
    reservation["deleted"] = false;
    reservation["restaurantDetail"] = Json{{"parentUuid", restaurant_.restaurantDetail.value("uuid", Json())},
                                           {"parentTitle", restaurant_.restaurantDetail.value("restaurantTitle", Json())}};
    reservation["reservationId"] = nullptr;  // numbered by the store
    for (const char* key : {"reservedForName", "reservedForEmail", "reservedForMobile"})
        reservation[key] = text(key).toStdString();
    reservation["numberOfPeople"] = people;
    reservation["occasion"] = text("occasion").toStdString();
    reservation["reservationDateTimeStamp"] = when;
    // A booking without a status starts as "Requested".
    const QString status = text("bookingStatus");
    reservation["bookingStatus"] = (status.isEmpty() ? QStringLiteral("Requested") : status).toStdString();
    reservation["specialInstruction"] = text("specialInstruction").toStdString();
    // Only a real true or false is taken over; anything else means not paid.
    reservation["paid"] = body.value("paid", Json()).is_boolean() ? body["paid"] : Json(false);
    reservation["pointOfSell"] = text("pointOfSell").toStdString();
    // The answer is the booking as the store returns it and not the object built here, because the
    // number is given there.
    auto saved = co_await store_.saveReservation(std::move(reservation));
    if (!saved)
        co_return failure(500, saved.error().message);
    co_return envelope(*saved, 200, QStringLiteral("Record has been created successfully."));
}

// A booking's next state, with the note staff gave.
QCoro::Task<HttpAnswer> BackOfficeServer::reservationStatus(const Call& call, QString uuid)
{
    // The states a booking may be set to, spelt exactly as they must arrive. Which state follows
    // which is not checked here.
    static const QStringList known = {QStringLiteral("Requested"), QStringLiteral("Approved"), QStringLiteral("Rejected"),
                                      QStringLiteral("CheckIn"), QStringLiteral("Cancelled"), QStringLiteral("NotShow")};
    const Json& body = call.body;
    const Json status = body.is_object() ? body.value("bookingStatus", Json()) : Json();
    if (!status.is_string() || !known.contains(QString::fromStdString(status.get<std::string>())))
        co_return failure(400, QStringLiteral("Unknown booking status"));
    // The status could be read, so the body is known to be an object at this point and value() may
    // be called on it. A missing note becomes an empty text.
    const Json note = body.value("note", Json());
    // Named first: a temporary passed into an awaited call does not outlive the call's first
    // suspension with this compiler.
    const QString newStatus = QString::fromStdString(status.get<std::string>());
    const QString noteText = note.is_string() ? QString::fromStdString(note.get<std::string>()) : QString();
    auto changing = store_.setReservationStatus(uuid, newStatus, noteText);
    auto changed = co_await std::move(changing);
    if (!changed)
        co_return failure(500, changed.error().message);
    // The store tells a failed write from a booking it did not find, and only the second is
    // answered with 404.
    if (!*changed)
        co_return failure(404, QStringLiteral("No such reservation"));
    co_return envelope(nullptr, 200, QStringLiteral("Reservation status updated successfully."));
}

// A request raised at a table: answered with its id, the table's number and the type's label.
HttpAnswer BackOfficeServer::raiseCustomerRequest(const Call& call)
{
    const Json& body = call.body;
    if (!body.is_object() || !body.value("tableId", Json()).is_string() || !body.value("requestType", Json()).is_string())
        return failure(400, QStringLiteral("tableId and requestType are required"));
    const std::string tableKey = body["tableId"].get<std::string>();
    const std::string type = body["requestType"].get<std::string>();
    // The table may be named by its uuid or its table id, so both are compared on all floors. Null
    // afterwards means that no table fits.
    Json table;
    for (const Json& floor : restaurant_.floors)
        for (const Json& t : floor.value("floorTableList", Json::array()))
            if (t.value("uuid", Json()) == tableKey || t.value("tableId", Json()) == tableKey)
                table = t;
    if (table.is_null())
        return failure(400, QStringLiteral("Unknown table"));
    // Stays null when the type is not in the list or has no label, and both are answered as an
    // unknown type. Without a list of types in the data no request can be raised.
    Json label;
    if (auto it = restaurant_.lists.find("customer-request/types"); it != restaurant_.lists.end())
        for (const Json& t : it->second)
            if (t.value("key", Json()) == type)
                label = t.value("label", Json());
    if (label.is_null())
        return failure(400, QStringLiteral("Unknown request type"));
    Json request = Json::object();
    // Numbered as "request-1", "request-2" and so on. The open requests are held in memory, not in
    // the store.
    request["uuid"] = QStringLiteral("request-%1").arg(nextRequest_++).toStdString();
    request["tableId"] = table.value("tableId", Json());
    request["tableNumber"] = table.value("tableNumber", Json());
    request["requestType"] = type;
    request["requestTypeLabel"] = label;
    request["requestStatus"] = "Pending";
    // Kept under its own id, which is what completeCustomerRequest looks for when the till reports
    // the request as done.
    customerRequests_[QString::fromStdString(request["uuid"].get<std::string>())] = request;
    return envelope(request);
}

HttpAnswer BackOfficeServer::completeCustomerRequest(const QString& requestId)
{
    auto it = customerRequests_.find(requestId);
    if (it == customerRequests_.end())
        return failure(404, QStringLiteral("No such request"));
    // Copied before the entry is erased, as the iterator does not survive that. A completed
    // request is gone from the map, so completing it a second time gives 404.
    Json done = it->second;
    done["requestStatus"] = "Completed";
    customerRequests_.erase(it);
    return envelope(done);
}

}  // namespace tabrune::back_office
