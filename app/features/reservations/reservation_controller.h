#pragma once
// The reservation screen's state and its four back-office calls: a page of the live or past
// reservations, a reservation's status change, a new booking and the list of occasions. The till
// keeps no reservation of its own; everything is asked of the back office.
//
// A call counts as done only when the back office answered HTTP 200 with errorCode 0; every other
// outcome is said to staff once, when it happens.

#include "core/reactive/observable.h"
#include "domain/entities/reservation/reservation_details.h"
#include "domain/entities/reservation/save_reservation_bean.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

class QWidget;

namespace tabrune {

struct ApiResponse;

namespace reservations {

using records::reservation::Datum;
using records::reservation::ReservationDetails;
using records::reservation::SaveReservationBean;
using Json = nlohmann::ordered_json;

class ReservationController : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    static constexpr const char* kSavedMessage = "Record has been created successfully.";

    // The reservations through the back office's calls (`ReservationApi`).
    explicit ReservationController(QObject* parent = nullptr);

    Observable<QStringList> occasionList;
    Observable<QString> selectedOccasion;
    Observable<QString> statusToSend;
    Observable<QString> dateText;  // "dd-MM-yyyy"
    Observable<QString> timeText;  // "h:mm AM"
    Observable<QString> selectedTab{QStringLiteral("Live")};
    Observable<std::vector<Datum>> reservations;
    Observable<int> livePageNumber{0};
    Observable<int> historyPageNumber{0};
    Observable<bool> liveHasMore{true};
    Observable<bool> historyHasMore{true};
    Observable<bool> isLoadingMore{false};

    // One page of the "Live" or "Past" list; replaces the shown entries, or adds to them with
    // `append`. None when the call failed (the entries stay as they were).
    QCoro::Task<std::optional<ReservationDetails>> getOrderHistoryAndLive(QWidget* context, QString listType, Json body,
                                                                          bool append = false, bool showLoader = true);
    // Sends {"bookingStatus", "note"} for the reservation `uuid`; true when the back office took it.
    QCoro::Task<bool> updateReservationStatus(QWidget* context, QString uuid, Json body);
    // Sends a new booking; true when the back office took it.
    QCoro::Task<bool> saveReservationDetails(SaveReservationBean reservation, QWidget* context);
    // Fills the occasions (the first becomes the chosen one); empty when the call failed.
    QCoro::Task<> getOccasionList(QWidget* context);

    // The request body of a list page: {"pageNumber", "pageSize": 20, "search": ""}.
    static Json listBody(int pageNumber);

private:
};

// Whether an answer is the back office's yes: HTTP 200 and errorCode 0.
bool accepted(const ApiResponse& answer);
// What staff are told when a call of `what` ("load the reservations", ...) did not go through.
QString failureText(const ApiResponse& answer, const QString& what);

}  // namespace reservations
}  // namespace tabrune
