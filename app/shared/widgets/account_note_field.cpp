#include "shared/widgets/account_note_field.h"

#include <QKeyEvent>
#include <QTextBlock>

#include <algorithm>

namespace tabrune {

AccountNoteField::AccountNoteField(const QString& initial, bool submitOnDone, bool autofocus, QWidget* parent)
    : QPlainTextEdit(parent), submitOnDone_(submitOnDone), autofocus_(autofocus)
{
    setObjectName(QStringLiteral("accountNoteField"));
    setPlaceholderText(QStringLiteral("Why this was done, e.g. paid for the team lunch"));
    setPlainText(initial.left(kMaxLength));
    setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #BDBDBD; border-radius: 6px; font-size: 14px; padding: 4px; }"
                                 "QPlainTextEdit:focus { border-color: #424242; }"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        QString text = toPlainText();
        if (text.size() > kMaxLength) {
            text.truncate(kMaxLength);
            const QSignalBlocker quiet(this);
            setPlainText(text);
            moveCursor(QTextCursor::End);
        }
        fitLines();
        Q_EMIT edited(text);
    });
    fitLines();
}

void AccountNoteField::fitLines()
{
    const int lineHeight = fontMetrics().lineSpacing();
    int lines = 0;
    if (document()->isEmpty()) {  // the hint is read whole
        const int room = std::max(40, viewport()->width() - 8);
        lines = fontMetrics().boundingRect(QRect(0, 0, room, 10 * lineHeight), Qt::TextWordWrap, placeholderText()).height() / lineHeight;
    } else {
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
            lines += b.layout() && b.layout()->lineCount() > 0 ? b.layout()->lineCount() : 1;
    }
    lines = std::clamp(lines, 1, 3);
    const int frame = 2 * frameWidth() + static_cast<int>(document()->documentMargin() * 2) + 8;
    setFixedHeight(lines * lineHeight + frame);
}

void AccountNoteField::keyPressEvent(QKeyEvent* event)
{
    const bool done = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (done && submitOnDone_ && !(event->modifiers() & Qt::ShiftModifier)) {
        Q_EMIT submitted(toPlainText());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void AccountNoteField::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    fitLines();
}

void AccountNoteField::showEvent(QShowEvent* event)
{
    QPlainTextEdit::showEvent(event);
    fitLines();
    if (autofocus_ && !focused_) {
        focused_ = true;
        setFocus(Qt::OtherFocusReason);
        moveCursor(QTextCursor::End);
    }
}

}  // namespace tabrune
