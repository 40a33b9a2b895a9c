#pragma once
// The desktop till has no push messages, so it asks the back office every 30 s for the print
// requests waiting for it, hands each to the print handler and answers each one ("PRINTED" or
// "REFUSED" with the reason), so the back office stops offering it. A request that is not a
// well-formed print request for this till is logged and refused; one without an id cannot be
// answered and is only logged.

#include "features/remote_print/push_print_handler.h"

#include "core/time/clock.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace tabrune::remote_print {

class RemotePrintPoller {
public:
    explicit RemotePrintPoller(PushPrintHandler& handler);
    ~RemotePrintPoller();

    static constexpr qint64 kPollMs = 30000;
    static constexpr int kMaxRequestsPerPoll = 50;
    static constexpr size_t kMaxRequestBytes = 64 * 1024;

    // Polls now and then every kPollMs until stop(); a second start only changes the restaurant.
    void start(const QString& restaurantId);
    void stop();
    bool running() const { return timer_ != nullptr; }

    // One poll: fetch, handle and answer; the number of requests answered. A poll still running
    // makes this one do nothing (0).
    QCoro::Task<int> pollOnce();

private:
    void arm();
    QCoro::Task<> answer(QString requestId, PrintRequestOutcome outcome);

    PushPrintHandler& handler_;
    QString restaurantId_;
    std::unique_ptr<ClockTimer> timer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool polling_ = false;
};

}  // namespace tabrune::remote_print
