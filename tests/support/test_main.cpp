// Entry of every test executable: one offscreen QApplication for the whole run, so widgets,
// sockets and timers behave as they do in the till.
#include "core/platform/platform_channels.h"

#include <QApplication>
#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Calls still waiting on a plug-in's answer end with their channels, and their callers
    // finish while the event loop is still there: no coroutine is left suspended at exit.
    tabrune::PlatformChannels::instance().clear();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return result;
}
