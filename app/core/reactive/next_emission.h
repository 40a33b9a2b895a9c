#pragma once
// Waits for the next emission of a signal: `co_await nextEmission(sender, &Sender::signal);`.
//
// The waiting coroutine resumes from the event loop, never inside the emit. Unlike awaiting
// qCoro(sender, &Sender::signal), an emission queued after the wait has ended (the signal fired
// twice before the first delivery, as when a gate is released, taken and released again in one
// turn) is dropped: the queued call holds the wait's shared state, not the awaiter that is gone,
// so it never resumes the coroutine a second time at whatever point it has reached by then.
// The arguments of the signal are not kept. Like qCoro, a sender that is destroyed while a
// coroutine waits never resumes it.

#include <QObject>

#include <coroutine>
#include <memory>

namespace tabrune {

template <class Sender, class Signal>
class NextEmission {
public:
    NextEmission(Sender* sender, Signal signal) : sender_(sender), signal_(signal) {}
    // Moved, never copied: one wait, one state (the compiler may move the awaited object into
    // the coroutine's frame).
    NextEmission(NextEmission&& other) noexcept
        : sender_(other.sender_), signal_(other.signal_), state_(std::move(other.state_))
    {
    }
    NextEmission(const NextEmission&) = delete;
    NextEmission& operator=(const NextEmission&) = delete;
    NextEmission& operator=(NextEmission&&) = delete;
    // A wait that ends with its coroutine (destroyed while suspended) is never resumed.
    ~NextEmission()
    {
        if (!state_)
            return;
        state_->waiting = {};
        QObject::disconnect(state_->connection);
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        state_->waiting = waiting;
        std::shared_ptr<State> state = state_;
        state_->connection = QObject::connect(
            sender_, signal_, sender_,
            [state] {
                const std::coroutine_handle<> resume = state->waiting;
                if (!resume)
                    return;  // a later emission, queued before the first one was delivered
                state->waiting = {};
                QObject::disconnect(state->connection);
                resume.resume();
            },
            Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}

private:
    struct State {
        std::coroutine_handle<> waiting;
        QMetaObject::Connection connection;
    };

    Sender* sender_;
    Signal signal_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

template <class Sender, class Signal>
NextEmission<Sender, Signal> nextEmission(Sender* sender, Signal signal)
{
    return NextEmission<Sender, Signal>(sender, signal);
}

}  // namespace tabrune
