#pragma once
// Comparison of dotted version texts ("1.2.3"): only the first three numbers count.

#include <QString>

#include <array>

namespace tabrune {

class Versioning {
public:
    // True when `candidate` is higher than `current`.
    static bool isNewer(const QString& candidate, const QString& current);
    // The first three numbers; a field that is not a whole number counts as 0.
    static std::array<qint64, 3> parseSemver(const QString& version);
};

}  // namespace tabrune
