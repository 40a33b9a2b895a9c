#pragma once
// Pull-to-refresh over a scrolling list: a downward drag or flick that starts while the list is at
// its top, and goes at least `kTriggerPx` down, starts the refresh. A spinner in a white disc
// follows the finger while it pulls, stays at the top while the refresh runs for `kHoldMs` (on
// the till's clock) and goes. Mouse drags and touches both pull (a touch reaches the list as
// the mouse events the platform makes of it). A drag that turned into a pull is no tap: the
// row it started on is not chosen.

#include "core/time/clock.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>

class QAbstractButton;
class QScrollArea;
class QWidget;

namespace tabrune {

class PullToRefresh : public QObject {
public:
    // `area`'s list pulls; the indicator is drawn over `area`. `refresh` runs once per pull.
    PullToRefresh(QScrollArea* area, std::function<void()> refresh);
    ~PullToRefresh() override;

    static constexpr int kTriggerPx = 80;  // how far down a pull must go
    static constexpr int kSlopPx = 12;     // a smaller move is still a tap
    static constexpr qint64 kHoldMs = 2000;

    // The indicator shows (while pulling or refreshing).
    bool isShowing() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(int pulledPx);
    void finish(bool refresh);

    QPointer<QScrollArea> area_;
    std::function<void()> refresh_;
    QWidget* indicator_ = nullptr;
    bool tracking_ = false;
    bool pulling_ = false;
    QPoint start_;
    quint64 pressedAt_ = 0;
    int pulled_ = 0;
    QPointer<QAbstractButton> pressed_;
    std::unique_ptr<ClockTimer> hold_;
};

}  // namespace tabrune
