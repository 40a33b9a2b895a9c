#include "shared/utils/versioning.h"

#include <QStringList>

namespace tabrune {

std::array<qint64, 3> Versioning::parseSemver(const QString& version)
{
    std::array<qint64, 3> parts{0, 0, 0};
    const QStringList fields = version.split(QLatin1Char('.'));
    for (int i = 0; i < 3 && i < fields.size(); ++i) {
        bool ok = false;
        const qint64 n = fields[i].trimmed().toLongLong(&ok);
        parts[static_cast<size_t>(i)] = ok ? n : 0;
    }
    return parts;
}

bool Versioning::isNewer(const QString& candidate, const QString& current)
{
    const auto a = parseSemver(candidate);
    const auto b = parseSemver(current);
    for (size_t i = 0; i < 3; ++i)
        if (a[i] != b[i])
            return a[i] > b[i];
    return false;
}

}  // namespace tabrune
