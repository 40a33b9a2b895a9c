#pragma once
// How the settlement and the payment screens tell the staff something: a toast in the till. The
// payment state carries one, given when it is built; a test hands in one that collects.

#include <QString>

#include <functional>

namespace tabrune::settlement {

class Notice {
public:
    // `sink` receives every message; empty: a toast.
    explicit Notice(std::function<void(const QString&)> sink = {});
    // Nothing for an empty message.
    void show(const QString& message) const;

private:
    std::function<void(const QString&)> sink_;
};

}  // namespace tabrune::settlement
