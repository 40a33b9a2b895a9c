/*
 * Keeps a timer that is re-armed at every tick; each tick, like the first start, launches
 * pollOnce(), which reads a batch of requests, checks every entry it takes up, passes the good
 * ones to the handler and answers one entry before it turns to the next. These polls are launched
 * without being awaited, so one can outlive the poller: a shared flag cleared by the destructor
 * tells a resumed poll to leave before it touches a member. A second flag keeps polls from
 * overlapping when one lasts longer than the interval.
 */
#include "features/remote_print/remote_print_poller.h"

#include "core/errors/app_errors.h"
#include "core/session/session.h"
#include "data/api/back_office_api.h"

#include <QDebug>

namespace tabrune::remote_print {

namespace {

void logRefusal(const QString& what)
{
    AppErrors::report(what, {}, QStringLiteral("RemotePrintPoller.pollOnce"), ErrorSeverity::expected);
}

}  // namespace

RemotePrintPoller::RemotePrintPoller(PushPrintHandler& handler) : handler_(handler) {}

// A suspended poll holds its own pointer to this flag, so on resuming it reads false and returns
// without using members that are gone.
RemotePrintPoller::~RemotePrintPoller()
{
    *alive_ = false;
}

void RemotePrintPoller::start(const QString& restaurantId)
{
    // Stored before the running check and read anew for each request, so a repeated start also
    // reaches a poll already under way.
    restaurantId_ = restaurantId;
    if (timer_)
        return;
    arm();
    auto first = pollOnce();  // not awaited
    Q_UNUSED(first);
}

void RemotePrintPoller::stop()
{
    // Drops only the timer; a poll under way still handles and answers its requests.
    timer_.reset();
}

void RemotePrintPoller::arm()
{
    timer_ = Clock::instance().startTimer(kPollMs, [this] {
        arm();  // the next tick first: the poll below must not delay it
        auto poll = pollOnce();  // not awaited
        Q_UNUSED(poll);
    });
}

QCoro::Task<int> RemotePrintPoller::pollOnce()
{
    if (polling_)
        co_return 0;
    polling_ = true;
    // The pointer is copied, not the value, so the flag can still be read after the poller is
    // destroyed.
    const std::shared_ptr<bool> alive = alive_;
    int answered = 0;
    try {
        auto fetch = RemotePrintApi::pendingRequests();
        const ApiResponse pending = co_await std::move(fetch);
        if (!*alive)
            co_return 0;
        if (pending.statusCode != 200 || !pending.status || !pending.data.is_array()) {
            qDebug().noquote() << QStringLiteral("[PUSH_PRINT] no print requests read (") +
                                      QString::number(pending.statusCode) + QLatin1Char(' ') + pending.message.left(200) +
                                      QLatin1Char(')');
            // This return bypasses the reset at the end of the method; without this line every
            // later poll would return 0 at once.
            polling_ = false;
            co_return 0;
        }
        const Json requests = pending.data;
        int seen = 0;
        for (const Json& entry : requests) {
            // Entries without an id count as well: the 51st entry ends the loop whatever came
            // before it.
            if (++seen > kMaxRequestsPerPoll)
                break;  // the rest waits for the next poll
            const QString requestId = eventText(entry, "requestId").trimmed().left(128);
            if (requestId.isEmpty()) {
                logRefusal(QStringLiteral("Print request without a requestId ignored"));
                continue;
            }
            PrintRequestOutcome outcome;
            bool checked = false;
            const auto message = PushPrintMessage::tryParse(entry);
            const QString mine = Session::instance().serverDeviceId;
            // Tested first, so an oversized request is refused for its size even when it is
            // malformed too. Exactly 65536 bytes still pass.
            if (entry.dump().size() > kMaxRequestBytes) {
                outcome.reason = QStringLiteral("Print request too large");
            } else if (!message) {
                outcome.reason = QStringLiteral("Malformed print request: it needs a \"message\" of PrintKot or "
                                                "PrintBot and an \"orderId\"");
            } else if (!message->isAddressedTo(mine)) {
                outcome.reason = QStringLiteral("Print request for device '") + message->deviceId.left(64) +
                                 QStringLiteral("', not this till");
            } else {
                checked = true;
                auto handling = handler_.handle(restaurantId_, message->toQMessage());
                outcome = co_await std::move(handling);
                if (!*alive)
                    co_return answered;
            }
            if (!checked)  // the handler logs its own refusals
                logRefusal(QStringLiteral("Print request ") + requestId + QStringLiteral(" refused: ") + outcome.reason);
            auto answering = answer(requestId, outcome);
            co_await std::move(answering);
            if (!*alive)
                co_return answered;
            // Refusals count as well, and so do answers the back office did not take.
            ++answered;
        }
    } catch (const std::exception& e) {
        // An exception ends the batch: the entries after the failing one are not reached in this
        // poll.
        AppErrors::report(e, QStringLiteral("RemotePrintPoller.pollOnce"), ErrorSeverity::recoverable);
    }
    if (*alive)
        polling_ = false;
    co_return answered;
}

QCoro::Task<> RemotePrintPoller::answer(QString requestId, PrintRequestOutcome outcome)
{
    Json body = Json::object();
    body["requestId"] = requestId.toStdString();
    // The status follows printed alone, so an outcome that is repeated but not printed goes out as
    // REFUSED with repeated true.
    body["status"] = outcome.printed ? "PRINTED" : "REFUSED";
    body["reason"] = outcome.reason.toStdString();
    body["repeated"] = outcome.repeated;
    auto call = RemotePrintApi::answer(body);
    const ApiResponse sent = co_await std::move(call);
    if (!sent.status)
        qDebug().noquote() << QStringLiteral("[PUSH_PRINT] answer to request ") + requestId +
                                  QStringLiteral(" not taken: ") + sent.message;
}

}  // namespace tabrune::remote_print
