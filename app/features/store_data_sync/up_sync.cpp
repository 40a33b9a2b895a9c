/*
 * Keeps the one installed upload in a function-local static that is created on first use, so
 * current() always finds one, and words the error for work left unsent.
 */
#include "features/store_data_sync/up_sync.h"

#include <QString>

namespace tabrune {

namespace {
std::unique_ptr<UpSync>& slot()
{
    static std::unique_ptr<UpSync> installed = std::make_unique<NoUpSync>();
    return installed;
}
}  // namespace

UpSync& UpSync::current() { return *slot(); }

// A null argument brings the default back. Installing destroys the previous upload, so it must not
// happen while that one is running.
void UpSync::install(std::unique_ptr<UpSync> upSync) { slot() = upSync ? std::move(upSync) : std::make_unique<NoUpSync>(); }

namespace {
QString unsentText(int orders, int days)
{
    if (days <= 0)
        return QStringLiteral("%1 finished order(s) could not be uploaded").arg(orders);
    if (orders <= 0)
        return QStringLiteral("%1 cash-up day(s) could not be uploaded").arg(days);
    return QStringLiteral("%1 finished order(s) and %2 cash-up day(s) could not be uploaded").arg(orders).arg(days);
}
}  // namespace

UnsentOrdersError::UnsentOrdersError(int count, int cashUpDays)
    : std::runtime_error(unsentText(count, cashUpDays).toStdString()), count_(count), cashUpDays_(cashUpDays)
{
}

QCoro::Task<> NoUpSync::run(QWidget*, SyncController&) { co_return; }

}  // namespace tabrune
