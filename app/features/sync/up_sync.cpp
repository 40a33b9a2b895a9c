/*
 * Keeps one process-wide uploader: install destroys the one before it, so a reference from
 * current() must not be held across an install, and installing null puts NoUpSync back, whose run
 * ends at once.
 */
#include "features/sync/up_sync.h"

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

void UpSync::install(std::unique_ptr<UpSync> upSync) { slot() = upSync ? std::move(upSync) : std::make_unique<NoUpSync>(); }

UnsentOrdersError::UnsentOrdersError(int count)
    : std::runtime_error(QStringLiteral("%1 finished order(s) could not be uploaded").arg(count).toStdString()), count_(count)
{
}

QCoro::Task<> NoUpSync::run(QWidget*, SyncController&) { co_return; }

}  // namespace tabrune
