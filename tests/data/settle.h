#pragma once
// Lets work already on its way come back (database jobs on the worker thread, loopback
// replies): events are processed for a short, bounded real time. A test that must show that
// something did not happen waits for the event that would have to come first instead.

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace tabrune::test {

inline void settle(int realMs = 50)
{
    QDeadlineTimer deadline(realMs);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace tabrune::test
