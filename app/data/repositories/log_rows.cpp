#include "data/repositories/log_rows.h"

#include "core/errors/app_errors.h"

#include <QMutex>
#include <QSet>

namespace tabrune::data {

namespace {

// How many set-aside rows are remembered; past it the memory starts again (the report file's
// own cap still holds).
constexpr qsizetype kMaxRemembered = 4096;

}  // namespace

bool setAsideLogRow(const QString& source, const QString& logId, const QString& error)
{
    // The logs are read on the database worker and on the screens' thread alike.
    static QMutex lock;
    static QSet<QString> reported;
    {
        const QMutexLocker locked(&lock);
        const QString key = source + QLatin1Char('\n') + logId;
        if (reported.contains(key))
            return false;
        if (reported.size() >= kMaxRemembered)
            reported.clear();
        reported.insert(key);
    }
    AppErrors::report(QStringLiteral("Log row %1 cannot be read and is set aside: %2").arg(logId, error), QString(), source,
                      ErrorSeverity::recoverable);
    return true;
}

}  // namespace tabrune::data
