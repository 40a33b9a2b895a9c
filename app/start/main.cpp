// The application module's entry: the host calls it to create the view it shows. The view
// starts with a progress page; the start order runs once the host has attached its plug-ins
// (on the next turn of the event loop), and the root view takes the page's place.

#include "start/app_entry.h"
#include "core/database/database_helper.h"
#include "core/lifecycle/app_view_controller.h"
#include "core/navigation/navigator.h"
#include "start/module_entry.h"
#include "shared/widgets/progress_page.h"

#include <QPointer>
#include <QTimer>
#include <QtGlobal>

extern "C" Q_DECL_EXPORT tabrune::engine::ViewController* tabrune_app_create_view_controller(
    int width, int height, const tabrune::engine::EngineProject* project) noexcept
{
    // The launch arguments arrive in project->entryPointArguments; the till does not use them.
    auto* created = tabrune::createAppViewController(width, height, project, [](tabrune::Navigator& navigator) {
        navigator.push(new tabrune::ProgressPage, QStringLiteral("progress"));
    });
    auto* controller = dynamic_cast<tabrune::AppViewController*>(created);
    if (!controller)
        return created;
    try {
        // The host releases the view when the till quits (its window closed, or the system asked
        // it to stop): the database closes then, so its file holds every write and no log is left.
        // The close waits for the work the release itself starts (the start removes orders never
        // placed as the view goes): it hangs on a child of the view, whose end comes after every
        // slot of the view's own.
        auto* atRelease = new QObject(controller);
        QObject::connect(atRelease, &QObject::destroyed, [] {
            const tabrune::DbStatus closed = tabrune::DatabaseHelper::instance().close();
            if (!closed)
                qWarning("The database could not be closed: %s", qUtf8Printable(closed.error().message));
        });
        QPointer<tabrune::AppViewController> guard(controller);
        QTimer::singleShot(0, controller, [guard] {
            if (guard)
                tabrune::AppEntry::instance().run(guard.data());  // reports and shows its own failures
        });
    } catch (...) {
        delete controller;
        return nullptr;
    }
    return controller;
}
