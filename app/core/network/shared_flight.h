#pragma once
// One job in flight whose result every caller that asks meanwhile shares. The flight always
// lands: when the job throws, every caller that joined it receives the same exception.

#include "core/reactive/next_emission.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <exception>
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
        // Held here: a job that finishes at once has already cleared `state_` when `run` returns.
        std::shared_ptr<State> state = state_;
        if (!state) {
            state = std::make_shared<State>();
            state_ = state;
            run(std::weak_ptr<int>(alive_), state, std::move(work));  // not awaited: it lands through the notifier
        }
        if (!state->landed)
            co_await nextEmission(&state->notifier, &FlightNotifier::landed);
        if (state->failure)
            std::rethrow_exception(state->failure);
        co_return *state->result;
    }

private:
    struct State {
        FlightNotifier notifier;
        std::optional<T> result;
        std::exception_ptr failure;
        bool landed = false;
    };

    template <class Work>
    QCoro::Task<> run(std::weak_ptr<int> alive, std::shared_ptr<State> state, Work work)
    {
        try {
            T value = co_await work();
            state->result = std::move(value);
        } catch (...) {
            state->failure = std::current_exception();
        }
        state->landed = true;
        if (alive.lock() && state_ == state)  // the owner may be gone by now
            state_.reset();
        Q_EMIT state->notifier.landed();
    }

    std::shared_ptr<State> state_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tabrune
