/*
 * Asks the back office during a down-sync whether this till's device is active, and hands the
 * answer to `MasterPos::applyFromPacket`. The download only fetches the packet; applying it is
 * left to the `afterCommit` callback, so the two halves run at different moments of the sync.
 */
#include "features/till_sync/master_pos_sync.h"

#include "core/errors/app_errors.h"
#include "core/session/session.h"
#include "data/repositories/server_repositories.h"
#include "features/till_sync/master_pos.h"

#include <exception>

namespace tabrune::till_sync {

namespace {

using Json = nlohmann::ordered_json;

const QString kSource = QStringLiteral("SyncScreen.fetchMasterPos");

QCoro::Task<> adoptMaster(std::shared_ptr<const Json> packet)
{
    try {
        MasterPos::applyFromPacket(*packet);
    } catch (const std::exception& e) {
        AppErrors::report(e, kSource, ErrorSeverity::recoverable);
    }
    co_return;
}

QCoro::Task<sync::StepDownload> downloadMasterPos(QWidget* context, std::shared_ptr<sync::DownSyncShared>)
{
    sync::StepDownload d;
    const QString deviceId = Session::instance().serverDeviceId;
    // Without a device id there is nothing to ask about; the step ends with no `afterCommit`, so
    // `MasterPos` is left alone.
    if (deviceId.isEmpty())
        co_return d;
    try {
        auto asking = SyncRepository::deviceIsActive(context, deviceId);
        const ApiResponse answer = co_await std::move(asking);
        if (!answer.status)
            co_return d;
        // Shared ownership keeps the packet alive for the callback, which runs after this
        // coroutine's locals are gone.
        auto packet = std::make_shared<const Json>(answer.data);
        d.afterCommit = [packet] { return adoptMaster(packet); };
    } catch (const std::exception& e) {
        AppErrors::report(e, kSource, ErrorSeverity::recoverable);
    }
    co_return d;
}

}  // namespace

sync::DownSyncStep fetchMasterPosStep()
{
    sync::DownSyncStep step;
    step.name = QStringLiteral("fetchMasterPos");
    step.stage = 1;
    step.download = [](QWidget* context, std::shared_ptr<sync::DownSyncShared> shared) {
        return downloadMasterPos(context, std::move(shared));
    };
    step.alsoInMenuSync = true;
    return step;
}

}  // namespace tabrune::till_sync
