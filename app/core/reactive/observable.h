#pragma once
// An observable value: listeners hear of a change only when the value really changed.
// Listeners are tied to a QObject context and go away with it.

#include <QObject>

#include <functional>
#include <memory>
#include <utility>

namespace tabrune {

class ObservableNotifier : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void changed();
};

template <class T>
class Observable {
public:
    Observable() : notifier_(std::make_unique<ObservableNotifier>()) {}
    explicit Observable(T initial) : value_(std::move(initial)), notifier_(std::make_unique<ObservableNotifier>()) {}
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    const T& get() const { return value_; }
    const T& operator()() const { return value_; }

    // Returns whether the value changed (and listeners ran).
    bool set(T value)
    {
        if (value == value_)
            return false;
        value_ = std::move(value);
        Q_EMIT notifier_->changed();
        return true;
    }

    // Tells listeners even when the value compares equal (for values changed in place).
    void refresh() { Q_EMIT notifier_->changed(); }

    QMetaObject::Connection listen(QObject* context, std::function<void(const T&)> listener)
    {
        return QObject::connect(notifier_.get(), &ObservableNotifier::changed, context,
                                [this, listener = std::move(listener)] { listener(value_); });
    }

    ObservableNotifier* notifier() const { return notifier_.get(); }

private:
    T value_{};
    std::unique_ptr<ObservableNotifier> notifier_;
};

}  // namespace tabrune
