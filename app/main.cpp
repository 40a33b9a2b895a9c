// The application module's entry: the host calls it to create the view it shows.

#include "core/lifecycle/app_view_controller.h"
#include "core/navigation/navigator.h"
#include "shared/dialogs/network_dialogs.h"
#include "shared/widgets/progress_page.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT tabrune::engine::ViewController* tabrune_app_create_view_controller(
    int width, int height, const tabrune::engine::EngineProject* project)
{
    if (!project)
        return nullptr;
    // The back-office client's loader and "Session Expired" dialogs.
    tabrune::installNetworkDialogs();
    auto* controller = new tabrune::AppViewController(width, height, *project);
    // The launch arguments arrive in project->entryPointArguments; the till does not use them.
    controller->view()->findChild<tabrune::Navigator*>()->push(new tabrune::ProgressPage, QStringLiteral("progress"));
    return controller;
}
