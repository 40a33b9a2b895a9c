#pragma once
// How the settlement tells the staff something: a toast, unless a test listens instead.

#include <QString>

#include <functional>

namespace tabrune::settlement {

class Notice {
public:
    // Replaces the toast (tests); null puts the toast back.
    static inline std::function<void(const QString&)> sink;
    static void show(const QString& message);
};

}  // namespace tabrune::settlement
