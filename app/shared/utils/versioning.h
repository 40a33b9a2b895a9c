#pragma once
// Comparison of version texts as the till and the back office write them: "4.0.9", "4.0.9+75"
// (a build number), "4.1.0-beta.2" (a pre-release). Precedence follows semantic versioning:
// the first three dotted numbers, then a pre-release sorts before its release; a build suffix
// after "+" never makes one version newer than another.

#include <QString>
#include <QStringList>

#include <array>

namespace tabrune {

class Versioning {
public:
    struct Parsed {
        std::array<qint64, 3> numbers{0, 0, 0};
        QStringList preRelease;  // the dot-separated fields after "-"; empty for a release
    };

    // True when `candidate` is higher than `current`.
    static bool isNewer(const QString& candidate, const QString& current);
    // The first three numbers, the build suffix left out; a field that is not a whole number
    // counts as 0.
    static std::array<qint64, 3> parseSemver(const QString& version);
    static Parsed parse(const QString& version);
    // -1, 0 or 1 as `a` is lower than, level with or higher than `b`.
    static int compare(const QString& a, const QString& b);
};

}  // namespace tabrune
