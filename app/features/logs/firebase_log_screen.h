#pragma once
// The event log tab: the realtime events received in the last 24 hours, newest first, each with
// its type, when it arrived and whether the back office has it. It loads when built and on Reload.

#include "data/repositories/event_log_repository.h"
#include "shared/widgets/log_widgets.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tabrune::logs {

class FirebaseLogScreen : public QWidget {
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<std::vector<data::FirebaseEventEntry>>()>;
    // `loader` reads the events; the till's event log when not given.
    explicit FirebaseLogScreen(Loader loader = {}, QWidget* parent = nullptr);

    QCoro::Task<> load();
    bool loading() const { return loading_; }
    int rowCount() const { return static_cast<int>(rows_.size()); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    // A phone's width: a card's time stands on two lines so that the event's name keeps its room.
    bool narrow() const { return width() < kLogPhoneWidth; }

    Loader loader_;
    std::vector<data::FirebaseEventEntry> rows_;
    bool loading_ = true;
    bool builtNarrow_ = false;
    QLabel* count_ = nullptr;
    QToolButton* reload_ = nullptr;
    QWidget* listHost_ = nullptr;
    QVBoxLayout* list_ = nullptr;
};

}  // namespace tabrune::logs
