#pragma once
// Running coroutines in tests while the test moves a ManualClock: start a task, keep its
// result, and process events until a condition holds (bounded by real time, never a sleep
// for a time-out).

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QMetaObject>

#include <functional>
#include <memory>
#include <optional>

namespace tabrune::test {

template <class T>
class Started {
public:
    bool done() const { return result_->has_value(); }
    const T& result() const { return **result_; }
    std::shared_ptr<std::optional<T>> slot() const { return result_; }

private:
    std::shared_ptr<std::optional<T>> result_ = std::make_shared<std::optional<T>>();
};

namespace detail {
template <class T>
QCoro::Task<> keep(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out)
{
    *out = co_await std::move(task);
}
}  // namespace detail

// Starts `task` (it runs until its first wait now) and keeps its result when it ends.
template <class T>
Started<T> start(QCoro::Task<T> task)
{
    Started<T> started;
    detail::keep(std::move(task), started.slot());
    return started;
}

// The same for a task without a result.
class StartedVoid {
public:
    bool done() const { return *done_; }
    std::shared_ptr<bool> slot() const { return done_; }

private:
    std::shared_ptr<bool> done_ = std::make_shared<bool>(false);
};

namespace detail {
inline QCoro::Task<> keepVoid(QCoro::Task<> task, std::shared_ptr<bool> done)
{
    co_await std::move(task);
    *done = true;
}
}  // namespace detail

inline StartedVoid start(QCoro::Task<> task)
{
    StartedVoid started;
    detail::keepVoid(std::move(task), started.slot());
    return started;
}

// Processes events until `condition` holds or `realMs` of real time passed.
inline bool waitUntil(const std::function<bool()>& condition, int realMs = 5000)
{
    QDeadlineTimer deadline(realMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Processes events until every event already posted to this thread has been delivered: a
// marker posted now is delivered after them (posted events keep their order). Work that
// posts its result (a queued signal, a channel message) is then known to have arrived or not.
inline bool drainPosted(int realMs = 5000)
{
    auto delivered = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [delivered] { *delivered = true; }, Qt::QueuedConnection);
    return waitUntil([&] { return *delivered; }, realMs);
}

}  // namespace tabrune::test
