#pragma once
// Starting a background worker once for the life of the process: when the start order's slot
// holds one already nothing happens; otherwise it is created, kept there and started. A failure, at
// once or later, is reported with the starter's source tag and severity and never reaches the
// caller, so a failing starter never stops the ones after it.

#include "core/errors/app_errors.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace tabrune {

namespace detail {
inline QCoro::Task<> reportLaterFailure(QCoro::Task<> started, QString tag, ErrorSeverity severity)
{
    try {
        co_await std::move(started);
    } catch (const std::exception& e) {
        AppErrors::report(e, tag, severity);
    } catch (...) {
        AppErrors::report(QStringLiteral("unknown error"), {}, tag, severity);
    }
}
}  // namespace detail

// The worker is held by `held`, the slot of the start order that owns it: nothing happens when the
// slot holds one already. Returns the held worker, or null when creating it failed.
template <class T>
T* startPermanentWorker(std::unique_ptr<T>& held, const QString& tag, ErrorSeverity severity,
                        const std::function<std::unique_ptr<T>()>& make = {})
{
    try {
        if (held)
            return held.get();
        if (make)
            held = make();
        else if constexpr (std::is_default_constructible_v<T>)
            held = std::make_unique<T>();
        else
            throw std::logic_error("the worker needs what it is built with");
        if (!held)
            throw std::logic_error("the worker was not built");
        if constexpr (std::is_void_v<decltype(held->start())>) {
            held->start();
        } else {
            detail::reportLaterFailure(held->start(), tag, severity);
        }
        return held.get();
    } catch (const std::exception& e) {
        AppErrors::report(e, tag, severity);
    } catch (...) {
        AppErrors::report(QStringLiteral("unknown error"), {}, tag, severity);
    }
    return held.get();
}

}  // namespace tabrune
