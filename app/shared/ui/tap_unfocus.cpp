#include "shared/ui/tap_unfocus.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

namespace tabrune {

namespace {

bool isEditableTextField(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return false;
}

// The widget or one of its parents is an editable text (a field's clear button is its child).
bool withinEditableTextField(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (isEditableTextField(w))
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

class UnfocusWatch final : public QObject {
public:
    UnfocusWatch()
    {
        setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType())
            pressed(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
        else if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType())
            released();
        return false;
    }

private:
    void pressed(QWidget* target, const QMouseEvent* event)
    {
        // A press ignored by the widget under it goes on to its parents as a copy with the same
        // time stamp: the first delivery of a tap decides.
        if (pending_ && event->timestamp() == lastPressTime_)
            return;
        lastPressTime_ = event->timestamp();
        pending_ = true;
        focusedAtPress_ = QApplication::focusWidget();
        skip_ = !event->spontaneous() || event->globalPosition().toPoint() == QPoint(0, 0);
        // A popup (a field's completer or a list opened from it) belongs to the field it serves.
        onText_ = !skip_ && (withinEditableTextField(target) || (target->window()->windowFlags() & Qt::Popup) == Qt::Popup);
    }

    void released()
    {
        if (!pending_)
            return;
        pending_ = false;
        if (skip_ || onText_)
            return;
        // After the release has reached its target, so that what the tap does comes first; a
        // field that the tap itself gave the focus to (a dialog it opened) keeps it.
        QTimer::singleShot(0, this, [field = focusedAtPress_] {
            QWidget* focused = QApplication::focusWidget();
            if (field && focused == field && isEditableTextField(focused))
                focused->clearFocus();
        });
    }

    QPointer<QWidget> focusedAtPress_;
    quint64 lastPressTime_ = 0;
    bool pending_ = false;
    bool skip_ = false;
    bool onText_ = false;
};

}  // namespace

void TapUnfocus::install()
{
    static QPointer<UnfocusWatch> watch;
    if (!watch && QCoreApplication::instance())
        watch = new UnfocusWatch;
}

}  // namespace tabrune
