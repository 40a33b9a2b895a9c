#include "core/platform/wake_lock.h"

#include <QGuiApplication>
#include <QLibrary>

namespace tabrune {

namespace {

// The X screen-saver extension's calls, taken from the system's library when the till runs:
// a machine without it simply keeps its own screen settings.
using QueryVersionFn = int (*)(Display*, int*, int*);
using SuspendFn = void (*)(Display*, int);
using FlushFn = int (*)(Display*);

bool holdX11Screen(Display* display)
{
    static QLibrary saver(QStringLiteral("Xss"), 1);
    static QLibrary xlib(QStringLiteral("X11"), 6);
    const auto queryVersion = reinterpret_cast<QueryVersionFn>(saver.resolve("XScreenSaverQueryVersion"));
    const auto suspend = reinterpret_cast<SuspendFn>(saver.resolve("XScreenSaverSuspend"));
    const auto flush = reinterpret_cast<FlushFn>(xlib.resolve("XFlush"));
    if (!queryVersion || !suspend || !flush)
        return false;
    // The hold exists from version 1.1 of the extension; an older server would refuse the request.
    int major = 0;
    int minor = 0;
    if (!queryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 1))
        return false;
    suspend(display, 1);
    flush(display);
    return true;
}

}  // namespace

bool WakeLock::enable()
{
    static bool held = false;
    if (held)
        return true;
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        return false;
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display())
        return false;
    held = holdX11Screen(x11->display());
    return held;
}

}  // namespace tabrune
