/*
 * Forwards a peer's unreadable input to AppErrors once per peer, source and kind, remembering
 * those keys in one set shared by the process.
 */
#include "core/errors/peer_input_reports.h"

#include "core/errors/app_errors.h"

#include <QSet>

namespace tabrune {

namespace {

// Counted in UTF-16 units: a 1000-unit error keeps 400 plus the ellipsis.
constexpr qsizetype kMaxErrorChars = 400;

QSet<QString>& reported()
{
    static QSet<QString> set;
    return set;
}

}  // namespace

bool PeerInputReports::report(const QString& peer, const QString& kind, const QString& error, const QString& source)
{
    try {
        // Line breaks separate the parts; without them "ab" + "c" and "a" + "bc" would collide.
        QString key = peer;
        key += QLatin1Char('\n');
        key += source;
        key += QLatin1Char('\n');
        key += kind;
        QSet<QString>& set = reported();
        if (set.contains(key))
            return false;
        // Emptied before the insert, so the set never exceeds the cap; earlier faults can then be
        // reported again.
        if (set.size() >= kMaxRemembered)
            set.clear();
        set.insert(key);
        const QString from = peer.isEmpty() ? QStringLiteral("an unknown peer") : peer;
        // A parser's message quotes what it read, which the peer chose: a short part is enough.
        const QString what = error.size() > kMaxErrorChars ? error.left(kMaxErrorChars) + QStringLiteral("…") : error;
        AppErrors::report(QStringLiteral("%1 (from %2; further input of this kind from it is not reported)").arg(what, from),
                          {}, source, ErrorSeverity::recoverable);
        return true;
    } catch (...) {
        return false;
    }
}

void PeerInputReports::forgetForTests()
{
    reported().clear();
}

}  // namespace tabrune
