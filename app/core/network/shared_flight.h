#pragma once
// One job in flight whose result every caller that asks meanwhile shares.

#include <QCoro/QCoroSignal>
#include <QObject>

#include <memory>
#include <optional>

namespace tabrune {

class FlightNotifier : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void landed();
};

template <class T>
class SharedFlight {
public:
    bool inFlight() const { return state_ != nullptr; }

    // Joins the flight in progress, or starts `work` and shares its result.
    template <class Work>
    QCoro::Task<T> join(Work work)
    {
        if (!state_) {
            state_ = std::make_shared<State>();
            auto state = state_;
            run(std::weak_ptr<int>(alive_), state, std::move(work));  // not awaited: it lands through the notifier
        }
        auto state = state_;
        if (!state->result)
            co_await qCoro(&state->notifier, &FlightNotifier::landed);
        co_return *state->result;
    }

private:
    struct State {
        FlightNotifier notifier;
        std::optional<T> result;
    };

    template <class Work>
    QCoro::Task<> run(std::weak_ptr<int> alive, std::shared_ptr<State> state, Work work)
    {
        T value = co_await work();
        state->result = std::move(value);
        if (alive.lock() && state_ == state)  // the owner may be gone by now
            state_.reset();
        Q_EMIT state->notifier.landed();
    }

    std::shared_ptr<State> state_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tabrune
