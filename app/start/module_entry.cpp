/*
 * Builds the view controller, checks that its view has a navigation stack and lets the caller fill
 * that stack before handing the controller over. A failure on the way is reported and becomes a
 * null return, so no exception reaches the host.
 */
#include "start/module_entry.h"

#include "core/errors/app_errors.h"
#include "core/lifecycle/app_view_controller.h"

#include <QtGlobal>

#include <exception>
#include <memory>

namespace tabrune {

namespace {

const char* const kEntryName = "tabrune_app_create_view_controller";

void reportFailure(const QString& what) noexcept
{
    // Runs inside catch handlers of a noexcept function, where an escaping exception would end the
    // process. The log line goes first, so it stands even if the report throws.
    try {
        qCritical("%s: the view cannot be created: %s", kEntryName, qUtf8Printable(what));
        AppErrors::report(what, {}, QString::fromLatin1(kEntryName), ErrorSeverity::critical);
    } catch (...) {
    }
}

}  // namespace

engine::ViewController* createAppViewController(int width, int height, const engine::EngineProject* project,
                                                const FirstScreen& firstScreen) noexcept
{
    try {
        if (!project) {
            reportFailure(QStringLiteral("no project was given"));
            return nullptr;
        }
        // Owned here until release(): an early return or a throwing firstScreen destroys the
        // controller.
        auto controller = std::make_unique<AppViewController>(width, height, *project);
        auto* view = qobject_cast<AppView*>(controller->view());
        Navigator* navigator = view ? view->navigator() : nullptr;
        if (!navigator) {
            reportFailure(QStringLiteral("the view has no navigation stack"));
            return nullptr;
        }
        if (firstScreen)
            firstScreen(*navigator);
        return controller.release();
    } catch (const std::exception& e) {
        reportFailure(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportFailure(QStringLiteral("an unknown exception"));
    }
    return nullptr;
}

}  // namespace tabrune
