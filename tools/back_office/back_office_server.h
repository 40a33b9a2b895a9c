#pragma once
// The local back office: the operations the till calls, answered on a loopback port from a
// restaurant's data folder, with what the till uploads kept in the server's own SQLite file.
// Every answer is the envelope {"errorCode", "message", "responsePacket"}; a path it does not
// know gets status 404 and an envelope that names the path. Calls below "/pos/v1/" need an API
// token handed out by the sign-in, the pairing or a token renewal.

#include "back_office/http_listener.h"
#include "back_office/restaurant_data.h"
#include "back_office/upload_store.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tabrune::back_office {

class BackOfficeServer : public QObject {
    Q_OBJECT
public:
    BackOfficeServer(RestaurantData restaurant, QObject* parent = nullptr);
    ~BackOfficeServer() override;

    // Opens the database file and listens on 127.0.0.1 at `port` (0: a free one). A floor plan saved
    // in the database by an earlier run replaces the restaurant's own. False, with errorString(),
    // when either fails.
    bool start(const QString& databaseFile, quint16 port = 0);
    void stop();
    quint16 port() const { return listener_.port(); }
    QString baseUrl() const;  // "http://127.0.0.1:<port>"
    QString errorString() const { return error_; }

    UploadStore& store() { return store_; }
    // Called with "METHOD /path status" after every answer, when set.
    std::function<void(const QString& line)> log;
    // Milliseconds since the epoch; tests may replace it.
    std::function<qint64()> now;

    // The requests answered so far, as "METHOD /path" (the last 1000), for logs and tests.
    QStringList served() const { return served_; }

    // Answers one request (the listener calls it; tests may too).
    QCoro::Task<HttpAnswer> handle(HttpRequest request);

    // Print requests for a till ("POST /office/print-request" checks one and offers it): each
    // is offered to the till it names, whose poll fetches it, until that till answers it. The
    // answers are kept in the database as uploads of the kind "print-request-answer".
    // Offers `request` as it is (an id "PR-<n>" is added when it has none); returns its id.
    QString offerPrintRequest(Json request);
    std::vector<Json> pendingPrintRequests() const { return printRequests_; }

private:
    struct Call;
    QCoro::Task<HttpAnswer> reservationList(const Call& call, QString kind);
    QCoro::Task<HttpAnswer> saveReservation(const Call& call);
    QCoro::Task<HttpAnswer> reservationStatus(const Call& call, QString uuid);
    QCoro::Task<HttpAnswer> route(Call& call);
    QCoro::Task<HttpAnswer> orderHistory(const Call& call);
    QCoro::Task<HttpAnswer> orderHistoryDetail(QString orderId);
    QCoro::Task<HttpAnswer> sendBill(Call& call, QString orderId);
    QCoro::Task<std::optional<Json>> keptOrder(QString orderId);
    static QString uploadKind(const Call& call);
    static QString panelPageTitle(const QString& path);
    QCoro::Task<HttpAnswer> panelPage(const Call& call);
    QCoro::Task<HttpAnswer> restaurantDetail();
    QCoro::Task<HttpAnswer> issueTokens(Json packet, const char* tokenKey, const char* refreshKey);
    QCoro::Task<HttpAnswer> login(Call& call);
    QCoro::Task<HttpAnswer> pairByCode(Call& call);
    QCoro::Task<HttpAnswer> renewToken(Call& call);
    QCoro::Task<HttpAnswer> deviceList();
    QCoro::Task<HttpAnswer> bindDevice(Call& call, QString key);
    QCoro::Task<HttpAnswer> upload(Call& call, QString kind, Json packet);
    // The sales of a day (see day_sales.h) from the kept orders and refunds.
    QCoro::Task<DbResult<Json>> salesOfDay(Json day);
    QCoro::Task<HttpAnswer> dayDetail(QString employeeUuid);
    QCoro::Task<HttpAnswer> dayList(QString employeeUuid);
    QCoro::Task<HttpAnswer> dayOpening(Call& call, QString employeeUuid);
    QCoro::Task<HttpAnswer> dayClosing(Call& call, QString employeeUuid);
    QCoro::Task<HttpAnswer> daySync(Call& call);
    QCoro::Task<HttpAnswer> syncOrder(Call& call);
    QCoro::Task<DbStatus> seedAccounts();
    QCoro::Task<HttpAnswer> syncAccount(Call& call);
    // One kept account (by its back-office id) or, for an empty id, all of them.
    QCoro::Task<HttpAnswer> accountList(QString accountId);
    QCoro::Task<HttpAnswer> printLogs(Call& call);
    QCoro::Task<HttpAnswer> paymentLogs(Call& call);
    QCoro::Task<HttpAnswer> initiateRefund(Call& call);
    QCoro::Task<HttpAnswer> logs(Call& call, QString kind);
    QCoro::Task<HttpAnswer> downSyncOrders(QStringList ids, bool single);
    QCoro::Task<HttpAnswer> liveOrders();
    QCoro::Task<HttpAnswer> orderStatusMap(const Call& call);
    QCoro::Task<HttpAnswer> customerDetails(QString isdCode, QString mobile);
    HttpAnswer media(const QByteArray& path) const;
    Json deviceDetail(const Json& device) const;
    HttpAnswer raiseCustomerRequest(const Call& call);
    // The floor-plan editor's calls; a refusal, or none after the change was made to the floors
    // served. keepFloors then saves the changed floor plan, so a restart serves it again.
    std::optional<HttpAnswer> saveFloor(const Call& call, Json& floor);
    std::optional<HttpAnswer> updateTableLayout(const Call& call);
    std::optional<HttpAnswer> deleteFloor(const QString& floorUuid);
    QCoro::Task<HttpAnswer> keepFloors(Call& call, QString kind, Json packet, QString message);
    HttpAnswer completeCustomerRequest(const QString& requestId);
    HttpAnswer issuePrintRequest(const Call& call);
    HttpAnswer printRequestsFor(const QString& deviceId) const;
    QCoro::Task<HttpAnswer> answerPrintRequest(Call& call);

    RestaurantData restaurant_;
    UploadStore store_;
    bool accountsSeeded_ = false;
    HttpListener listener_;
    QString error_;
    QStringList served_;
    std::map<QString, Json> customerRequests_;  // pending requests by id, kept while running
    qint64 nextRequest_ = 1;
    std::vector<Json> printRequests_;  // offered, not yet answered; kept while running
    qint64 nextPrintRequest_ = 1;
    int inFlight_ = 0;  // requests being answered (their steps may still await the store)
};

// The answer in the envelope; a status other than 200 carries errorCode 1 unless given.
HttpAnswer envelope(const Json& packet, int status = 200, const QString& message = QStringLiteral("Success"),
                    Json errorCode = 0);
HttpAnswer failure(int status, const QString& message);
// A refusal the till shows as it is: status 200, errorCode 1 and the reason as the message.
HttpAnswer refusal(const QString& message);

}  // namespace tabrune::back_office
