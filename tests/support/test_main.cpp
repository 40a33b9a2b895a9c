// Entry of every test executable: one offscreen QApplication for the whole run, so widgets,
// sockets and timers behave as they do in the till.
#include "core/platform/platform_channels.h"
#include "host_table.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // as the till does, for the web view
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    // No name is resolved unless a test says so: nothing leaves loopback.
    tabrune::test::HostTable noNames;
    const int result = RUN_ALL_TESTS();
    // Calls still waiting on a plug-in's answer end with their channels, and their callers
    // finish while the event loop is still there: no coroutine is left suspended at exit.
    tabrune::PlatformChannels::instance().clear();
    // Work still on its way when the last test ended (a database answer, a queued call) finishes
    // before the application goes: the event loop turns until it has stayed idle for 50 ms
    // (at most 3 s), so no flow is left suspended half-way.
    QEventLoop drain;
    QElapsedTimer spent;
    spent.start();
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 50 && spent.elapsed() < 3000) {
        QCoreApplication::sendPostedEvents();
        if (drain.processEvents(QEventLoop::AllEvents))
            idle.restart();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return result;
}
