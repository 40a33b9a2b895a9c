// The application module's entry: the host calls it to create the view it shows.

#include "module_entry.h"
#include "core/navigation/navigator.h"
#include "shared/widgets/progress_page.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT tabrune::engine::ViewController* tabrune_app_create_view_controller(
    int width, int height, const tabrune::engine::EngineProject* project) noexcept
{
    // The launch arguments arrive in project->entryPointArguments; the till does not use them.
    return tabrune::createAppViewController(width, height, project, [](tabrune::Navigator& navigator) {
        navigator.push(new tabrune::ProgressPage, QStringLiteral("progress"));
    });
}
