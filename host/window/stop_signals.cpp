#include "window/stop_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tabrune::host {

namespace {

// The handler only writes the signal's number into this pair; the event loop reads it.
int wakePair[2] = {-1, -1};

void onStopSignal(int number)
{
    const int saved = errno;
    const char byte = static_cast<char>(number);
    if (wakePair[0] >= 0)
        (void)::write(wakePair[0], &byte, 1);
    errno = saved;
}

void setDisposition(int number, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(number, &action, nullptr);
}

}  // namespace

const int StopSignals::kSignals[3] = {SIGTERM, SIGINT, SIGHUP};

StopSignals::StopSignals(std::function<void()> onStop, QObject* parent) : QObject(parent), onStop_(std::move(onStop))
{
    if (wakePair[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wakePair) != 0)
        return;  // one set of handlers per process
    ::fcntl(wakePair[0], F_SETFL, ::fcntl(wakePair[0], F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(wakePair[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::onSignal);
    for (const int number : kSignals)
        setDisposition(number, onStopSignal);
}

StopSignals::~StopSignals()
{
    if (!notifier_)
        return;
    for (const int number : kSignals)
        setDisposition(number, SIG_DFL);
    delete notifier_;
    ::close(wakePair[0]);
    ::close(wakePair[1]);
    wakePair[0] = wakePair[1] = -1;
}

void StopSignals::onSignal()
{
    char bytes[16];
    (void)::read(wakePair[1], bytes, sizeof bytes);
    if (stopping_)
        return;
    stopping_ = true;
    // The next request is not caught: a quit that does not end can still be ended.
    for (const int number : kSignals)
        setDisposition(number, SIG_DFL);
    if (onStop_)
        onStop_();
}

}  // namespace tabrune::host
