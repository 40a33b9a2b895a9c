#pragma once
// A modal dialog drawn inside the till's window: a dimming barrier over the whole window and
// a panel in its middle. Await its answer from a coroutine through its signal, never with a
// nested event loop:
//
//     QPointer<DialogRoute> route = AppDialog::open(...);
//     const DialogResult result = co_await DialogRoute::answer(route);
//
// `finished` is emitted exactly once: with a value when the dialog is closed with one, and
// with none when it is dismissed (close icon, a tap outside, the back action) or destroyed
// unanswered. A closed route deletes itself only after the awaiting coroutine has been
// answered. `DialogRoute::answer(route)` awaits the same signal through a relay that also
// survives the route being destroyed with its window.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace tabrune {

using DialogResult = std::optional<QVariant>;

// Passes a route's answer on; owned by the coroutine that waits for it.
class DialogAnswerRelay : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void answered(tabrune::DialogResult result);
};

class DialogRoute : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool barrierDismissible = true;  // a tap outside the panel closes it without a result
        bool canPop = true;              // the back action (Escape) closes it without a result
        int maxWidth = 0;                // 0: no limit of its own
        int maxHeight = 0;
        int minWidth = 0;
        int insetHorizontal = 40;        // kept free at the window's sides
        int insetVertical = 24;          // kept free at its top and bottom
    };

    // Opens `panel` over the window of `context` and returns the route (owned by the window).
    static DialogRoute* open(QWidget* context, QWidget* panel, Options options);
    ~DialogRoute() override;

    QWidget* panel() const { return panel_; }
    bool isFinished() const { return finished_; }
    const Options& options() const { return options_; }

    // Closes with `result`; later calls do nothing.
    void closeWith(const QVariant& result);
    // Closes without a result.
    void dismiss();
    // Whether a tap outside and the back action may close it (a dialog busy with its action
    // refuses both for a while).
    void setUserClosable(bool barrierDismissible, bool canPop)
    {
        options_.barrierDismissible = barrierDismissible;
        options_.canPop = canPop;
    }

    // The open dialogs of `window`, oldest first.
    static QList<DialogRoute*> openRoutes(QWidget* window);
    static DialogRoute* topmost(QWidget* window);
    // The route holding `widget`, or null.
    static DialogRoute* of(QWidget* widget);
    // Closes the topmost dialog of the window without a result (the "pop the top route" of
    // callers that opened one); false when none is open.
    static bool popTop(QWidget* context);

    // What `route` is closed with, once it is; none when it is already gone.
    static QCoro::Task<DialogResult> answer(QPointer<DialogRoute> route);

    // Places the panel again (after its content changed size).
    void relayoutPanel();

Q_SIGNALS:
    void finished(tabrune::DialogResult result);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DialogRoute(QWidget* window, QWidget* panel, Options options);
    void finish(DialogResult result);

    QWidget* panel_;
    Options options_;
    bool finished_ = false;
    DialogResult result_;
};

}  // namespace tabrune
