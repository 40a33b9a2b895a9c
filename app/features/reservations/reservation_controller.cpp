/*
 * Sends the reservation calls and turns their answers into changes of the observables that the
 * screen listens to, or into a message for staff. Each call passes the same two gates: accepted()
 * decides whether it went through, and sayFailure() words the toast when it did not. The two
 * loading calls write members after their wait and so first check that the controller still
 * exists; the two sending calls touch no member after theirs and hand back a plain yes or no.
 */
#include "features/reservations/reservation_controller.h"

#include "core/errors/app_errors.h"
#include "core/network/api_response.h"
#include "data/api/back_office_api.h"
#include "shared/ui/toasts.h"

#include <QPointer>

#include <exception>

namespace tabrune::reservations {

bool accepted(const ApiResponse& answer) { return answer.statusCode == 200 && answer.status; }

QString failureText(const ApiResponse& answer, const QString& what)
{
    // The transport causes are tested before the back office's own message, so that message is
    // used only when none of them applies. With status 500 and a blank message, "load the
    // reservations" becomes "Could not load the reservations (error 500)."
    if (answer.isOffline || answer.statusCode == -2)
        return QStringLiteral("Could not %1: the till is offline.").arg(what);
    if (answer.isTimeout)
        return QStringLiteral("Could not %1: the back office did not answer in time.").arg(what);
    if (answer.isNetworkError || answer.statusCode == -1)
        return QStringLiteral("Could not %1: the back office cannot be reached.").arg(what);
    const QString reason = answer.message.trimmed();
    return reason.isEmpty() ? QStringLiteral("Could not %1 (error %2).").arg(what).arg(answer.statusCode)
                            : QStringLiteral("Could not %1: %2").arg(what, reason);
}

namespace {

void sayFailure(const ApiResponse& answer, const QString& what)
{
    // A call not sent because the session ended needs no word of its own: the till is on its way
    // to the sign-in.
    if (answer.message == QLatin1String(ApiResponse::kSessionEndedMessage))
        return;
    Utils::showErrorToast(failureText(answer, what));
}

}  // namespace

ReservationController::ReservationController(QObject* parent) : QObject(parent) {}

Json ReservationController::listBody(int pageNumber)
{
    // The page number is sent as given; the screen counts its pages from 0.
    return Json{{"pageNumber", pageNumber}, {"pageSize", kPageSize}, {"search", ""}};
}

QCoro::Task<std::optional<ReservationDetails>> ReservationController::getOrderHistoryAndLive(QWidget* context, QString listType,
                                                                                            Json body, bool append,
                                                                                            bool showLoader)
{
    QPointer<ReservationController> self(this);
    // Read before the body is moved into the call, after which it can no longer be relied on. A
    // missing or non-integer pageSize counts as 20.
    const int pageSize = body.is_object() && body.value("pageSize", Json()).is_number_integer() ? body["pageSize"].get<int>()
                                                                                                : kPageSize;
    auto call = ReservationApi::getReservationList(context, listType, std::move(body), showLoader);
    const ApiResponse answer = co_await std::move(call);
    if (!self)
        co_return std::nullopt;
    // On failure the has-more flag also stays as it was, not only the entries.
    if (!accepted(answer)) {
        sayFailure(answer, QStringLiteral("load the reservations"));
        co_return std::nullopt;
    }
    QString error;
    // An answer that is not an object never reaches the parser, so error stays empty and the
    // report below uses its own text.
    const auto details = answer.data.is_object() ? ReservationDetails::tryFromJson(answer.data, &error) : std::nullopt;
    if (!details) {
        AppErrors::report(error.isEmpty() ? QStringLiteral("reservation list is not an object") : error, {},
                          QStringLiteral("ReservationController.parseOccasionList"), ErrorSeverity::recoverable);
        Utils::showErrorToast(QStringLiteral("Could not load the reservations: the back office's answer could not be read."));
        co_return std::nullopt;
    }
    // Copied, because details goes back to the caller with its entries intact.
    std::vector<Datum> entries(details->data.begin(), details->data.end());
    // Counted before the entries are moved away. A full page is taken as a sign that another may
    // follow: 20 of 20 sets the flag, 7 of 20 clears it, and a last page of exactly 20 costs one
    // further request.
    const int received = static_cast<int>(entries.size());
    if (append) {
        // The joined list is built aside and handed to set() in one step, so listeners do not meet
        // a half-extended list.
        std::vector<Datum> all = reservations.get();
        all.insert(all.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
        reservations.set(std::move(all));
    } else {
        reservations.set(std::move(entries));
    }
    (listType == QLatin1String("Live") ? liveHasMore : historyHasMore).set(received >= pageSize);
    co_return details;
}

QCoro::Task<bool> ReservationController::updateReservationStatus(QWidget* context, QString uuid, Json body)
{
    auto call = ReservationApi::updateReservationStatus(context, uuid, std::move(body));
    const ApiResponse answer = co_await std::move(call);
    if (!accepted(answer)) {
        sayFailure(answer, QStringLiteral("change the reservation"));
        co_return false;
    }
    // The back office's own words are shown on success; an empty message brings no toast.
    if (!answer.message.isEmpty())
        Utils::showToast(answer.message);
    co_return true;
}

QCoro::Task<bool> ReservationController::saveReservationDetails(SaveReservationBean reservation, QWidget* context)
{
    // The screen may close during the wait. The booking's result is still returned then; only the
    // snack bar is left out.
    QPointer<QWidget> screen(context);
    try {
        auto call = ReservationApi::saveReservation(context, reservation.toJson());
        const ApiResponse answer = co_await std::move(call);
        if (!accepted(answer)) {
            sayFailure(answer, QStringLiteral("book the table"));
            co_return false;
        }
        // Just this exact text is shown; a booking taken with another message returns true in
        // silence.
        if (answer.message == QLatin1String(kSavedMessage) && screen)
            Utils::showSnackBar(screen, answer.message);
        co_return true;
    } catch (const std::exception& e) {
        // Also reached when building the request throws, not only when the call does; the caller
        // then gets false, as for a refusal.
        AppErrors::report(QString::fromUtf8(e.what()), {}, QStringLiteral("ReservationController.api"), ErrorSeverity::critical);
        Utils::showToast(QStringLiteral("An error occurred: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<> ReservationController::getOccasionList(QWidget* context)
{
    QPointer<ReservationController> self(this);
    auto call = ReservationApi::getOccasionList(context);
    const ApiResponse answer = co_await std::move(call);
    if (!self)
        co_return;
    QStringList titles;
    const Json* list = nullptr;
    // Two shapes are read: an object holding the list under "data", or the bare list itself.
    if (accepted(answer) && answer.data.is_object() && answer.data.contains("data"))
        list = &answer.data["data"];
    else if (accepted(answer) && answer.data.is_array())
        list = &answer.data;  // a plain list of occasions
    // The chosen occasion is left untouched here; only the list is emptied.
    if (!list) {
        occasionList.set({});
        if (!accepted(answer))
            sayFailure(answer, QStringLiteral("load the occasions"));
        co_return;
    }
    if (list->is_array()) {
        for (const Json& entry : *list) {
            // Entries without a text title are skipped, so one odd entry does not cost the others.
            // value() gives null for a missing key instead of throwing.
            if (entry.is_object() && entry.value("title", Json()).is_string())
                titles << QString::fromStdString(entry["title"].get<std::string>());
        }
    }
    // The list goes first, because the screen's listener for the chosen occasion looks the title
    // up in it.
    occasionList.set(titles);
    if (!titles.isEmpty())
        selectedOccasion.set(titles.front());
}

}  // namespace tabrune::reservations
