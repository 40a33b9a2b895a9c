/*
 * Finds the size of a window, falling back to the primary screen and then to a fixed size, and
 * keeps one result for the whole process. The first read of a width or height fills it; after that
 * only record() and resetForTests() change it.
 */
#include "shared/ui/dimen.h"

#include "core/navigation/navigator.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <optional>

namespace tabrune {

namespace {
std::optional<QSize> g_kept;
constexpr QSize kFallback{1280, 720};
}  // namespace

QSize Dimen::screenOf(const QWidget* context)
{
    if (!context)
        context = Navigator::instance();
    if (context) {
        // A window with a zero side falls through to the screen.
        const QSize size = context->window()->size();
        if (size.width() > 0 && size.height() > 0)
            return size;
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableSize();
    return kFallback;
}

QSize Dimen::kept()
{
    if (!g_kept)
        g_kept = screenOf(nullptr);
    return *g_kept;
}

int Dimen::dynamicScreenWidth() { return kept().width(); }
int Dimen::dynamicScreenHeight() { return kept().height(); }
void Dimen::record(const QWidget* context) { g_kept = screenOf(context); }
void Dimen::resetForTests() { g_kept.reset(); }

}  // namespace tabrune
