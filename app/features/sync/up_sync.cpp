#include "features/sync/up_sync.h"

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

QCoro::Task<> NoUpSync::run(QWidget*, SyncController&) { co_return; }

}  // namespace tabrune
