#pragma once
// The system's requests to stop the till (SIGTERM, as a shutdown sends it, SIGINT from a
// terminal, SIGHUP when its session ends) end it as closing its window does: the callback runs
// once, on the event loop, never inside the signal handler. A second request while that quit
// is under way ends the process at once, as the signal's default would.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace tabrune::host {

class StopSignals : public QObject {
public:
    explicit StopSignals(std::function<void()> onStop, QObject* parent = nullptr);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signals caught, in the order they are installed.
    static const int kSignals[3];

private:
    void onSignal();

    std::function<void()> onStop_;
    QSocketNotifier* notifier_ = nullptr;
    bool stopping_ = false;
};

}  // namespace tabrune::host
