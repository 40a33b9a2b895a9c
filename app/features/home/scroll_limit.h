#pragma once
// Holds a scroll area's offset at no more than a share of its scroll extent (the phone's tab
// dialog: half while the sign-in layout is compact, the whole extent otherwise). An offset
// beyond the limit is put back right after the current event, once per overshoot. It also
// scrolls the area to a share of its extent a moment after a field is tapped (the instruction
// fields, which the on-screen keyboard would cover).

#include <QObject>
#include <QPointer>

#include <functional>

class QScrollArea;
class QScrollBar;
class QWidget;

namespace tabrune::home {

class ScrollLimit : public QObject {
    Q_OBJECT
public:
    // `share` is read at every check (it may follow an observable flag).
    ScrollLimit(QScrollArea* area, std::function<double()> share);

    // The offset the area may reach now.
    int limit() const;
    // After `delayMs`, scrolls in `durationMs` (ease in and out) to `share` of the extent.
    void scrollToShare(double share, int delayMs = 300, int durationMs = 300);
    // A tap on `field` scrolls to `share` of the extent.
    void scrollOnTap(QWidget* field, double share);
    bool correctionPending() const { return pending_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void check(int value);

    QPointer<QScrollBar> bar_;
    std::function<double()> share_;
    bool pending_ = false;
};

}  // namespace tabrune::home
